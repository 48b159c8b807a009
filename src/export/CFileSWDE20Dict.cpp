// Dictionary translation: host values to SWDE values through the configured dictionaries, the reverse
// lookup of an SWDE value, and the text form of date values.
#include "swde20/CFileSWDE20.h"

#include "common/SwdeNumFormat.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <cstdio>
#include <string>

namespace swde20 {

namespace {

// Register keys and message arguments hold at most 32 characters of a host value.
constexpr size_t kKeyChars = 32;

const CDict* FindDict(const COrvArray<CDict>& dicts, int dictNo) {
    for (const CDict& dict : dicts) {
        if (dict.number == dictNo)
            return &dict;
    }
    return nullptr;
}

std::string KeyText(const char* text) {
    std::string key(text ? text : "");
    if (key.size() > kKeyChars)
        key.resize(kKeyChars);
    return key;
}

// A miss is silent when an earlier lookup of the caller already matched, or when the caller asked for no
// report; the outputs then stay as they are.
bool MissIsSilent(bool matched, const bool* report) {
    return matched || (report && !*report);
}

} // namespace

/// Translates a host value, or a pair when `hostValue2` is given, through dictionary `dictNo`.
COrvError CFileSWDE20::GetDictMultiVal(const COrvString& objCode, const COrvString& attrName, int dictNo,
                                       const char* hostValue1, const char* hostValue2, COrvString& value,
                                       bool& matched, bool* report) {
    const CDict* dict = FindDict(dicts, dictNo);
    if (!dict) {
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoDictionary, {objCode, attrName}), "", kErrNoDictionary,
                                 false))
            .SetCategory(SwdeErrorCategory::Object);
    }
    // A null first value is taken as the empty text rather than read.
    const char* first = hostValue1 ? hostValue1 : "";
    for (const CDictField& field : dict->fields) {
        if (field.hostValue1.Compare(first) != 0)
            continue;
        if (hostValue2 && field.hostValue2.Compare(hostValue2) != 0)
            continue;
        value = field.swdeValue;
        matched = true;
        return ORV_ERR(COrvError());
    }
    if (MissIsSilent(matched, report))
        return ORV_ERR(COrvError());
    value.Empty();
    std::string item = KeyText(first);
    COrvString text =
        SwdeFormatMsg(kMsgNoDictValue, {iniName, dictNo, item.c_str(), KeyText(hostValue2).c_str()});
    PrintErrMsg(text, kWarnNoDictValue, std::to_string(dictNo).c_str(), item.c_str(), true);
    return ORV_ERR(COrvError());
}

/// Translates one host value through dictionary `dictNo`.
COrvError CFileSWDE20::GetDictVal(const COrvString& objCode, const COrvString& attrName, int dictNo,
                                  const char* hostValue, COrvString& value, bool& matched, bool* report) {
    COrvError err = GetDictMultiVal(objCode, attrName, dictNo, hostValue, nullptr, value, matched, report);
    return ORV_ERR(err);
}

/// Finds the entry of dictionary `dictNo` whose SWDE value is `swdeValue` (ignoring case) and hands back
/// its host values and extra text through the pointers that are not null.
COrvError CFileSWDE20::GetReverseDictFldContent(int dictNo, const COrvString& objCode,
                                                const COrvString& swdeValue, bool& matched, bool* report,
                                                COrvString* hostValue1, COrvString* hostValue2,
                                                COrvString* extra) {
    const CDict* dict = FindDict(dicts, dictNo);
    if (!dict)
        return ORV_ERR(COrvError(SwdeMessage(kMsgNoUseClassDict), "", kErrNoUseClassDict, false))
            .SetCategory(SwdeErrorCategory::Object);
    for (const CDictField& field : dict->fields) {
        if (field.swdeValue.CompareNoCase(swdeValue) != 0)
            continue;
        if (hostValue1)
            *hostValue1 = field.hostValue1;
        if (hostValue2)
            *hostValue2 = field.hostValue2;
        if (extra)
            *extra = field.extra;
        matched = true;
        return ORV_ERR(COrvError());
    }
    if (MissIsSilent(matched, report))
        return ORV_ERR(COrvError());
    for (COrvString* output : {hostValue1, hostValue2, extra}) {
        if (output)
            output->Empty();
    }
    return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoReverseDictValue, {iniName, dictNo, swdeValue, objCode}), "",
                             kErrNoReverseDictValue, false))
        .SetCategory(SwdeErrorCategory::Object);
}

} // namespace swde20
