// The mapping of a GIS source onto SWDE objects, read from a TOML file: which layers (or queries) give
// which object code, and which fields give the identifiers, the attributes and the relations. It knows
// nothing of GDAL: the GIS reader matches it against a source's layers and fields, and anything else that
// maps layers onto objects can use it as well.
//
//     [[layer]]
//     source = "dzialki"          # or sql = "SELECT ..."
//     code = "G5DZE"
//     ident = "id"
//     where = "obreb = '0001'"
//     srs = "EPSG:2177"
//     [layer.attributes]
//     G5NOS = "numer"             # a field, or "=text" for a constant
//     [layer.relations]
//     G5RDZE = "dzialka_id"
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SwdeConfigNames;

/// A value of the mapping: the name of a source field, or a constant ("=text" in the file).
struct SwdeMapValue {
    std::string text;        ///< the field's name or the constant, UTF-8
    bool isConstant = false; ///< `text` is the value itself
    int line = 0;            ///< of the file; 0: not given
    bool Given() const { return line > 0; }
};

/// One attribute or relation of a mapped layer: the SWDE code and where its value comes from. A global
/// relation takes its two identifiers from `value` and `value2`, or without `value2` pairs of
/// blank-separated identifiers from `value`.
struct SwdeMapItem {
    std::string code; ///< UTF-8
    SwdeMapValue value;
    SwdeMapValue value2;
    int line = 0;
};

/// One [[layer]] table of the file.
struct SwdeMapLayer {
    int line = 0;       ///< of its [[layer]] header
    std::string source; ///< the source's layer or table; empty when `sql` gives the features
    std::string sql;    ///< a query of the source's own SQL
    std::string code;   ///< the SWDE object code of its features
    int codeLine = 0;
    SwdeMapValue ident, ident2, headerFlag; ///< fields; not given: none
    std::string where;                      ///< attribute filter; empty: none
    int whereLine = 0;
    std::string srs; ///< the CRS of its coordinates, in place of the layer's own; empty: the layer's
    int srsLine = 0;
    std::vector<SwdeMapItem> attributes;      ///< in the order of the file
    std::vector<SwdeMapItem> relations;       ///< local references
    std::vector<SwdeMapItem> globalRelations; ///< global references

    /// "layer 'dzialki'" or "layer 'sql' (line 7)" for messages.
    std::string Label() const;
};

/// A mapping file, parsed and checked.
class CLayerMapping {
public:
    /// Reads the file `path`. On failure returns false with "<path>:<line>: <problem>" in `problem`.
    bool Load(const std::string& path, std::string& problem);
    /// Parses `text` as the content of the file `path` (which only names it in messages).
    bool Parse(std::string_view text, const std::string& path, std::string& problem);

    /// Checks the codes against the configuration `configName`: each layer's object code must be one of
    /// its objects, each attribute and relation one that object exports. False with the first problem.
    bool Check(const SwdeConfigNames& names, const std::string& configName, std::string& problem) const;

    const std::string& Path() const { return path; }
    const std::vector<SwdeMapLayer>& Layers() const { return layers; }
    /// "<path>:<line>" for messages.
    std::string At(int line) const;

private:
    std::string path;
    std::vector<SwdeMapLayer> layers;
};
