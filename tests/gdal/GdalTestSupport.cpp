/*
 * Helps tests compose SWDE text, open it through GDAL, convert it with GDAL's vector translation
 * and compare geometries as text. Opening and converting both register the drivers first, which
 * takes effect once per process. During a conversion an error capture sits on GDAL's handler
 * stack, and its messages help decide whether the conversion succeeded.
 */
#include "GdalTestSupport.h"

#include "CheckFixture.h"
#include "OgrSwdeDriver.h"

#include <gdal_utils.h>
#include <ogr_geometry.h>

#include <cstdlib>
#include <mutex>
#include <sys/wait.h>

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

// Each non-empty argument must end with its own line break, since the closing "SX;" is appended
// directly.
std::string SwdeBody(const std::string& sp, const std::string& st, const std::string& so) {
    return "SWDE.w.2.00.(C) GUGiK 2000;\n\nSN;\n  NS, TR, 1412\n  NS, UX, 2000/18\nSX;\n\nSP;\n" + sp +
           "SX;\n\nST;\n" + st + "SX;\n\nSO;\n" + so + "SX;\n";
}

// GDAL keeps this object's address until the destructor pops the handler, so captures must end in
// reverse order of creation.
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

// Naming a single driver makes the result null when it cannot open the file, even if another
// driver could.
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

bool Translate(const std::string& target, const std::string& source, const std::vector<std::string>& args,
               std::string* errors) {
    RegisterGdalWithSwde();
    ErrorCapture capture;
    std::vector<std::string> texts = args;
    std::vector<char*> argv;
    // The options call takes writable strings, so the pointers go into the local copy, which must
    // outlive them.
    for (std::string& text : texts)
        argv.push_back(&text[0]);
    argv.push_back(nullptr);
    GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    GDALDatasetH in = GDALOpenEx(source.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    GDALDatasetH out = nullptr;
    if (options && in) {
        int usageError = 0;
        out = GDALVectorTranslate(target.c_str(), nullptr, 1, &in, options, &usageError);
    }
    // Closing can flush pending output and raise errors, so it comes before the messages are read.
    if (out)
        GDALClose(out);
    if (in)
        GDALClose(in);
    GDALVectorTranslateOptionsFree(options);
    if (errors)
        *errors = capture.Texts(CE_Warning) + capture.Texts(CE_Failure);
    // A failure message gives false even when a dataset was made; warnings do not.
    return out && capture.Texts(CE_Failure).empty();
}

// Gives -1 when the command did not exit normally, for example when a signal ended it.
int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    // Copies the text, trimming each fraction: "1.500" becomes "1.5", and "2.000" becomes "2",
    // losing its point too.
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
        // The loop's increment then lands just past the digits already handled.
        i = end - 1;
    }
    return out;
}

} // namespace swdetest
