// Fuzz target of the mapping file (--map): arbitrary bytes read as one. A mapping that is accepted must
// hold what its readers rely on: every layer with a source or a query (not both) and a code, every value
// with the line it came from; a refused one must say why, with its line.
#include "LayerMapping.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckValue(const SwdeMapValue& value) {
    if (value.Given() && !value.isConstant && value.text.empty())
        std::abort();
}

void CheckLayer(const SwdeMapLayer& layer) {
    if (layer.line <= 0 || layer.source.empty() == layer.sql.empty() || layer.code.empty() ||
        layer.codeLine <= 0)
        std::abort();
    for (const SwdeMapValue* value : {&layer.ident, &layer.ident2, &layer.headerFlag})
        CheckValue(*value);
    for (const auto* items : {&layer.attributes, &layer.relations, &layer.globalRelations}) {
        for (const SwdeMapItem& item : *items) {
            if (item.code.empty() || item.line <= 0 || !item.value.Given())
                std::abort();
            CheckValue(item.value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLayerMapping mapping;
    std::string problem;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!mapping.Parse(text, "map.toml", problem)) {
        if (problem.rfind("map.toml:", 0) != 0 || !mapping.Layers().empty())
            std::abort();
        return 0;
    }
    if (mapping.Layers().empty())
        std::abort();
    for (const SwdeMapLayer& layer : mapping.Layers())
        CheckLayer(layer);
    return 0;
}
