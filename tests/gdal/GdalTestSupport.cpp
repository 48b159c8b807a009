#include "GdalTestSupport.h"

#include "CheckFixture.h"
#include "OgrSwdeDriver.h"

#include <ogr_geometry.h>

#include <mutex>

namespace swdetest {

void RegisterGdalWithSwde() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        SwdeRegisterOgrDriver();
    });
}

std::string SwdeFileOf(const std::string& utf8Body) {
    return checkfixture::BuildFile(utf8Body);
}

std::string SwdeBody(const std::string& sp, const std::string& st, const std::string& so) {
    return "SWDE.w.2.00.(C) GUGiK 2000;\n\nSN;\n  NS, TR, 1412\n  NS, UX, 2000/18\nSX;\n\nSP;\n" + sp +
           "SX;\n\nST;\n" + st + "SX;\n\nSO;\n" + so + "SX;\n";
}

ErrorCapture::ErrorCapture() {
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum, const char* text) {
            static_cast<ErrorCapture*>(CPLGetErrorHandlerUserData())->entries.push_back({level, text});
        },
        this);
}

ErrorCapture::~ErrorCapture() {
    CPLPopErrorHandler();
}

std::string ErrorCapture::Texts(CPLErr level) const {
    std::string out;
    for (const Entry& e : entries) {
        if (e.level == level)
            out += e.text + "\n";
    }
    return out;
}

GDALDatasetUniquePtr OpenSwde(const std::string& path, const std::vector<std::string>& openOptions) {
    RegisterGdalWithSwde();
    const char* drivers[] = {"SWDE", nullptr};
    std::vector<const char*> options;
    for (const std::string& option : openOptions)
        options.push_back(option.c_str());
    options.push_back(nullptr);
    return GDALDatasetUniquePtr(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR, drivers, options.data(), nullptr));
}

std::string Wkt(const OGRGeometry* geometry, int decimals) {
    if (!geometry)
        return "(none)";
    OGRWktOptions options;
    options.variant = wkbVariantIso;
    options.format = OGRWktFormat::F;
    options.precision = decimals;
    options.round = true;
    std::string wkt = geometry->exportToWkt(options);
    // Trailing zeros of the fixed decimals are noise in expectations.
    std::string out;
    for (size_t i = 0; i < wkt.size(); ++i) {
        out += wkt[i];
        if (wkt[i] != '.')
            continue;
        size_t end = i + 1;
        while (end < wkt.size() && wkt[end] >= '0' && wkt[end] <= '9')
            ++end;
        size_t last = end;
        while (last > i + 1 && wkt[last - 1] == '0')
            --last;
        if (last == i + 1)
            out.pop_back();
        else
            out.append(wkt, i + 1, last - i - 1);
        i = end - 1;
    }
    return out;
}

} // namespace swdetest
