// The names a configuration knows, in UTF-8: its object codes and, for each, the attributes and relations
// its conversion exports. A mapping and the fields of a GIS layer are checked against them, and a field
// that no conversion reads is not read at all.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace swde20 {
class CFileSWDE20IniRead;
}
using swde20::CFileSWDE20IniRead;

struct SwdeConfigNames {
    struct Object {
        /// The attribute codes the conversion writes, and the attributes its value methods read.
        std::vector<std::string> attrs;
        std::vector<std::string> rels;
        /// The record base type of the code's (first) conversion: 1 RD, 2 RP, 3 RL, 4 RO.
        int baseType = 0;
        bool HasAttr(const std::string& code) const;
        bool HasRel(const std::string& code) const;
    };
    std::map<std::string, Object> objects; ///< by object code (application type)

    /// The object of `code`, or null when the configuration has none.
    const Object* Find(const std::string& code) const;
    /// The names of the object conversions of `config`, as it was read.
    static SwdeConfigNames Of(const CFileSWDE20IniRead& config);
};
