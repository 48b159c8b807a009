// Compiling the configuration tables into the model of an export run.
#include "config/CSwdeCompiledConfig.h"

#include "common/SwdeBytes.h"
#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <cstring>
#include <unordered_set>

namespace swde20 {

namespace {

// Texts the records print are printed as "%s" prints them: up to their first zero byte.
std::string Printed(const COrvString& text) {
    return std::string(text.c_str());
}

CSwdeCompiledAttr CompileAttr(const CSwgAttrConv& conv) {
    CSwdeCompiledAttr attr;
    attr.name = conv.name.std();
    attr.type = conv.type;
    attr.method = conv.method;
    const SwdeAttrTypeRule* type = SwdeAttrTypeOf(conv.type);
    // The method is tested before the type, so a date attribute with method 5 is translated
    // through dictionary 5 instead of being normalised as a date.
    if (conv.method >= kFirstDictMethod && conv.method <= kLastDictMethod)
        attr.rule = SwdeValueRule::Dictionary;
    else if (type && type->textIsDate)
        attr.rule = SwdeValueRule::DateText;
    // An unknown attribute type leaves `type` null and gets no number or date form; compiling goes
    // on, since UnwritableReason refuses the conversion for it.
    attr.number = conv.method == kMethodWholeNumber ? SwdeNumberForm::Whole
                  : type                            ? type->number
                                                    : SwdeNumberForm::None;
    attr.date = type ? type->date : SwdeDateForm::None;
    return attr;
}

bool IsWrittenRelation(int type) {
    return type == kRelR || type == kRelS || type == kRelA;
}

// Why the records of a conversion cannot be written, as a text of the message table, or empty when they
// can: codes that would break their lines, and types the SP section and the record header need.
// Relations of types other than R, S, A and E are neither written nor declared.
COrvString UnwritableReason(const CSwgCodeConv& conv) {
    const std::string_view appType = SwdeField(conv.appType);
    if (!SwdeIsWritableCode(appType))
        return SwdeFormatMsg(kMsgCaptionBadCode, {COrvString(appType)});
    // CheckBaseTypes passes over conversions whose base type is out of range, so they get this far
    // and are marked here.
    if (conv.baseType < kBaseRD || conv.baseType > kBaseRO)
        return SwdeMessage(kMsgCaptionNoBaseType);
    for (const CSwgAttrConv& attr : conv.attrs) {
        if (!SwdeIsWritableCode(attr.name.view()))
            return SwdeFormatMsg(kMsgCaptionBadCode, {attr.name});
        if (!SwdeAttrTypeOf(attr.type))
            return SwdeFormatMsg(kMsgCaptionNoAttrType, {attr.name});
    }
    for (const CSwgRelConv& rel : conv.rels) {
        // A bad name in a relation of another type does not block the conversion, as that name
        // reaches no line.
        if ((IsWrittenRelation(rel.type) || rel.type == kRelE) && !SwdeIsWritableCode(rel.name.view()))
            return SwdeFormatMsg(kMsgCaptionBadCode, {rel.name});
    }
    return COrvString();
}

CSwdeCompiledConversion CompileConversion(const CSwgCodeConv& conv, const COrvString& iniName) {
    CSwdeCompiledConversion out;
    out.appType = std::string(SwdeField(conv.appType));
    out.baseType = conv.baseType;
    std::unordered_set<std::string> names;
    for (const CSwgAttrConv& attr : conv.attrs) {
        out.attrs.push_back(CompileAttr(attr));
        // Names are compared exactly: "A", "B", "A" clears the flag at the third insert and it
        // stays cleared, while "a" and "A" count as distinct.
        out.distinctNames = names.insert(attr.name.std()).second && out.distinctNames;
    }
    for (const CSwgRelConv& rel : conv.rels) {
        CSwdeCompiledRel compiled;
        compiled.name = rel.name.std();
        compiled.type = rel.type;
        compiled.written = IsWrittenRelation(rel.type);
        // Taken before the push_back below, so the size is this relation's own position: with two
        // relations stored, an "E" relation gets 2.
        if (rel.type == kRelE)
            out.declaredRels.push_back(static_cast<int>(out.rels.size()));
        out.rels.push_back(std::move(compiled));
    }
    // An unwritable conversion is still returned with its attributes and relations, so positions
    // keep matching the `objects` table; the text in `unwritable` is what marks it.
    COrvString reason = UnwritableReason(conv);
    if (!reason.IsEmpty())
        out.unwritable = SwdeFormatMsg(kMsgUnwritableConversion, {COrvString(out.appType), iniName, reason});
    return out;
}

} // namespace

int CSwdeCompiledConversion::FindRel(std::string_view name) const {
    // The sizes are compared first because SameSmall is given a single length for both texts.
    for (size_t i = 0; i < rels.size(); ++i) {
        const std::string& rel = rels[i].name;
        if (rel.size() == name.size() && swde_bytes::SameSmall(rel.data(), name.data(), name.size()))
            return static_cast<int>(i);
    }
    return -1;
}

void CSwdeCompiledConfig::Compile(const CFileSWDE20IniRead& tables) {
    // Set before the loop, because CompileConversion quotes the name in its messages.
    iniName = tables.iniName;
    conversions.clear();
    appTypes.clear();
    for (const CSwgCodeConv& conv : tables.objects) {
        conversions.push_back(CompileConversion(conv, iniName));
        // `appTypes` grows in step with `conversions`, so a position found in one is valid in the
        // other. Nothing is sorted here: Find relies on `objects` arriving in collation order, as
        // SortObjects leaves it.
        appTypes.emplace_back(SwdeField(conv.appType));
    }
    dicts.clear();
    for (const CDict& dict : tables.dicts) {
        CSwdeCompiledDict entries;
        entries.number = dict.number;
        // emplace leaves an existing key alone, so "A" to "1" followed by "A" to "2" keeps "1".
        // Host values that differ only behind a zero byte share one key.
        for (const CDictField& field : dict.fields)
            entries.byHostValue.emplace(Printed(field.hostValue1), Printed(field.swdeValue));
        dicts.push_back(std::move(entries));
    }
}

// The search compares with strcoll, so the collation locale must still be the one the table was
// sorted under, or existing types can be missed.
int CSwdeCompiledConfig::Find(std::string_view appCode) const {
    return SwdeSearchAppType(
        static_cast<int>(appTypes.size()), [this](int i) { return appTypes[static_cast<size_t>(i)].c_str(); },
        appCode);
}

const CSwdeCompiledDict* CSwdeCompiledConfig::Dict(int number) const {
    // When two dictionaries share a number, the earlier one is returned. The pointer refers into
    // `dicts` and does not outlive the next Compile.
    for (const CSwdeCompiledDict& dict : dicts) {
        if (dict.number == number)
            return &dict;
    }
    return nullptr;
}

} // namespace swde20
