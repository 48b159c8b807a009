// Records built on a source's threads.
#include "RecordBuilding.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"

#include <cmath>

// Coordinates reprojected or computed by a GIS carry all 15 digits the format writes; --precision keeps
// as many decimals as the data has (centimetres in cadastral data).
void ToolRoundCoordinates(CSwdeObject& object, int precision) {
    if (precision < 0)
        return;
    const double scale = std::pow(10.0, precision);
    auto round = [scale](double& value) {
        if (std::isfinite(value) && value < kSwdeNoValue)
            value = std::round(value * scale) / scale;
    };
    for (CSwdeVertex& vertex : object.vertices) {
        round(vertex.pos.x);
        round(vertex.pos.y);
        round(vertex.pos.z);
    }
}

// The conversion is looked up in the tables as the run looks it up for the values it computes; the search
// only reads them.
void CRecordBuilder::Look(std::string_view code, Cache& cache) const {
    cache.code.assign(code);
    cache.conv = exporter.FindCodeConv(cache.code.c_str());
    cache.identifiers = cache.landUse = false;
    for (int i = 0; cache.conv && i < cache.conv->attrs.GetSize(); ++i) {
        const SwdeMethodRule* rule = SwdeMethodOf(cache.conv->attrs[i].method);
        cache.identifiers = cache.identifiers || (rule && rule->kind == SwdeMethodKind::Identifier);
        cache.landUse = cache.landUse || (rule && rule->kind == SwdeMethodKind::LandUse);
    }
    cache.known = true;
}

bool CRecordBuilder::Build(CSwdeObject& object, CBuiltObject& out, Cache& cache) const {
    const std::string_view code = SwdeField(object.appCode);
    if (!cache.known || cache.code != code)
        Look(code, cache);
    if (cache.landUse)
        return false;
    ToolRoundCoordinates(object, precision);
    out.hasConversion = cache.conv != nullptr;
    out.valuesError =
        cache.identifiers ? swde20::SwdeApplyIdentifierMethods(exporter, *cache.conv, object) : COrvError();
    if (out.valuesError.GetCode() == 0)
        swde20::SwdeBuildRecord(exporter, object, out.built);
    out.appCode.assign(code);
    out.ident.assign(SwdeField(object.ident));
    return true;
}
