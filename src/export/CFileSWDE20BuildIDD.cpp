// The identifier builder the host calls: parcel, building, boundary point and other identifiers in the
// dotted form of the SWDE file, composed from a unit, a zero-filled precinct, a sheet, a number and a prefix.
#include "swde20/CFileSWDE20.h"

#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <string>

namespace swde20 {

namespace {

// The host is meant to pass texts; a null pointer is taken as the empty text rather than read.
const char* Text(const char* text) {
    return text ? text : "";
}

/// `text` prefixed with '0' up to four characters; a longer text stays whole.
std::string ZeroFill4(const char* text) {
    std::string filled = Text(text);
    if (filled.size() < 4)
        filled.insert(0, 4 - filled.size(), '0');
    return filled;
}

/// A boundary point identifier: the prefix decides whether the unit or the alternative unit leads, and
/// whether the precinct is written.
COrvError BuildPointIdd(const char* prefix, const char* altUnit, const char* unit,
                        const std::string& precinct, const char* number, COrvString& identifier) {
    int index = COrvToken::FindStr(kPointPrefixTokens, kPointPrefixCount, prefix);
    if (index < 1)
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgBadPointPrefix, {prefix}), nullptr, kErrGeneral, false))
            .SetCategory(SwdeErrorCategory::Object);
    int value = kPointPrefixTokens[index].value;
    if (value >= 71 && value <= 73) {
        if (prefix[0] == 'D')
            identifier.Format("%s.%s.%s.%s", prefix, unit, precinct.c_str(), number);
        else
            identifier.Format("%s.%s.%s", prefix, unit, number);
    } else {
        identifier.Format("%s.%s.%s", prefix, altUnit, number);
    }
    return COrvError();
}

} // namespace

COrvError CFileSWDE20::BuildIDD(int method, const char* prefix, const char* altUnit, const char* unit,
                                const char* precinct, const char* sheet, const char* number,
                                COrvString& identifier) {
    prefix = Text(prefix);
    unit = Text(unit);
    sheet = Text(sheet);
    number = Text(number);
    const std::string p = ZeroFill4(precinct);
    switch (method) {
    case kMethodPrefixedId:
        identifier.Format("%s.%s.%s.%s", unit, p.c_str(), prefix, number);
        return COrvError();
    case kMethodUnitNumberId:
        identifier.Format("%s.%s", unit, ZeroFill4(number).c_str());
        return COrvError();
    case kMethodParcelId:
        if (*sheet)
            identifier.Format("%s.%s.AR_%s.%s", unit, p.c_str(), sheet, number);
        else
            identifier.Format("%s.%s.%s", unit, p.c_str(), number);
        return COrvError();
    case kMethodBuildingId:
        if (*sheet)
            identifier.Format("%s.%s.AR_%s.%s_BUD", unit, p.c_str(), sheet, number);
        else
            identifier.Format("%s.%s.%s_BUD", unit, p.c_str(), number);
        return COrvError();
    case kMethodUnitPrefixId:
        identifier.Format("%s.%s.%s", unit, prefix, number);
        return COrvError();
    case kMethodPointId:
        return BuildPointIdd(prefix, Text(altUnit), unit, p, number, identifier);
    case kMethodNumberOnlyId:
        identifier = number;
        return COrvError();
    default:
        break;
    }
    // An unknown method is a configuration slip, not a reason to stop the export: warn once per method.
    COrvString text = SwdeFormatMsg(kMsgUnknownIdMethod, {method, iniName});
    PrintErrMsg(text, kWarnUnknownIdMethod, std::to_string(method).c_str(), nullptr, true);
    return COrvError();
}

} // namespace swde20
