/*
 * Flattens the configuration's object conversions into a lookup table keyed by object code. Of
 * walks each conversion once, turning Windows-1250 names into UTF-8 and collecting them through
 * AddName, which keeps first-seen order without duplicates. Find and the Has methods then answer
 * from that table by exact, case-sensitive comparison, without going back to the configuration.
 */
#include "ConfigNames.h"

#include "common/SwdeText.h"
#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/SwdeValueMethods.h"
#include "swde20/legacy.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void AddName(std::vector<std::string>& names, std::string_view cp1250) {
    std::string name = SwdeCp1250ToUtf8(cp1250);
    if (!name.empty() && !Listed(names, name))
        names.push_back(name);
}

// A value method's parameter names an attribute of the object unless it is empty or a literal ("=...").
void AddMethodInputs(std::vector<std::string>& names, const CSwgAttrConv& attr) {
    if (!SwdeIsValueMethod(attr.method))
        return;
    for (const COrvString* param : {&attr.param1, &attr.param2, &attr.param3, &attr.param4, &attr.param5}) {
        // The emptiness test must come first, since it guards the read of character 0. A parameter
        // "=5" adds nothing, while "ABC" adds the attribute ABC.
        if (!param->IsEmpty() && param->view()[0] != '=')
            AddName(names, param->view());
    }
}

} // namespace

bool SwdeConfigNames::Object::HasAttr(const std::string& code) const {
    return Listed(attrs, code);
}

bool SwdeConfigNames::Object::HasRel(const std::string& code) const {
    return Listed(rels, code);
}

const SwdeConfigNames::Object* SwdeConfigNames::Find(const std::string& code) const {
    auto found = objects.find(code);
    // The pointer refers into the map, so it is valid only while this SwdeConfigNames and the
    // entry exist.
    return found == objects.end() ? nullptr : &found->second;
}

SwdeConfigNames SwdeConfigNames::Of(const CFileSWDE20IniRead& config) {
    SwdeConfigNames names;
    for (const CSwgCodeConv& conv : config.objects) {
        // Conversions sharing a code merge into one entry, which exists even if they list no
        // attributes or relations.
        Object& object = names.objects[SwdeCp1250ToUtf8(SwdeField(conv.appType))];
        // Zero means not yet set, so the first nonzero base type stays.
        if (object.baseType == 0)
            object.baseType = conv.baseType;
        for (const CSwgAttrConv& attr : conv.attrs) {
            AddName(object.attrs, attr.name.view());
            AddMethodInputs(object.attrs, attr);
        }
        for (const CSwgRelConv& rel : conv.rels)
            AddName(object.rels, rel.name.view());
    }
    return names;
}
