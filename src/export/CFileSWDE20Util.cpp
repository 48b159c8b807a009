// Land-use attribute synthesis the host calls: two designation texts are normalised through the dictionary
// of simplified designations, joined, and split into three values through the class designation dictionary.
// The three values are kept in the exporter until the host clears them for the next object.
#include "export/CFileSWDE20Impl.h"

#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

namespace swde20 {

namespace {

const char* Text(const char* text) {
    return text ? text : "";
}

const CDict* FindDictByMethod(const COrvArray<CDict>& dicts, int method) {
    for (const CDict& dict : dicts) {
        if (dict.method == method)
            return &dict;
    }
    return nullptr;
}

/// A then B then the suffix, with "-" between two non-empty parts; equal parts are written once.
COrvString JoinDesignation(const COrvString& partA, const COrvString& partB, const char* suffix) {
    if (partA == partB)
        return partB + suffix;
    COrvString joined = partA;
    if (!partA.IsEmpty() && !partB.IsEmpty())
        joined += "-";
    joined += partB;
    joined += suffix;
    return joined;
}

void SelectUtilValue(int method, const COrvString& value1, const COrvString& value2, const COrvString& value3,
                     COrvString& attrValue) {
    switch (method) {
    case kMethodUseFirst:
    case kMethodUseFirstAlt:
        attrValue = value1;
        break;
    case kMethodUseSecond:
        attrValue = value2;
        break;
    case kMethodUseThird:
        attrValue = value3;
        break;
    default:
        break;
    }
}

} // namespace

COrvError CFileSWDE20::GetUtilAttrib(const COrvString& objCode, int method, COrvString& attrValue,
                                     const COrvString& useAttr, const char* useText, int /*useType*/,
                                     const COrvString& classAttr, const char* classText, int /*classType*/,
                                     const COrvString& /*suffixAttr*/, const char* suffixText,
                                     int /*suffixType*/) {
    if (impl->isUtilReady) {
        SelectUtilValue(method, impl->utilDict1, impl->utilDict2, impl->utilDict3, attrValue);
        return COrvError();
    }
    // A host text missing from the simplified dictionary is used as it stands; one that the dictionary
    // rewrites is reported, so the user sees which designations were changed on the way out.
    auto normalise = [&](const COrvString& attr, const char* value, COrvString& part) -> COrvError {
        part = value;
        if (part.IsEmpty())
            return COrvError();
        const CDict* simplified = FindDictByMethod(dicts, kDictSimplifiedUse);
        if (!simplified)
            return ORV_ERR(
                       COrvError(SwdeMessage(kMsgNoSimplifiedUseDict), "", kErrNoSimplifiedUseDict, false))
                .SetCategory(SwdeErrorCategory::Object);
        COrvString translation;
        bool matched = false;
        bool report = false;
        COrvError err = GetDictVal(objCode, attr, simplified->number, value, translation, matched, &report);
        if (err.GetCode() != 0 || !matched)
            return ORV_ERR(err);
        if (translation.Compare(value) != 0) {
            COrvString text = SwdeFormatMsg(kMsgValueChanged, {attr, value, translation, objCode});
            PrintErrMsg(text, kWarnValueChanged, objCode, value, true);
        }
        part = translation;
        return COrvError();
    };
    COrvString partA, partB;
    COrvError err = normalise(useAttr, Text(useText), partA);
    if (err.GetCode() == 0)
        err = normalise(classAttr, Text(classText), partB);
    if (err.GetCode() != 0)
        return ORV_ERR(err);

    const CDict* classes =
        FindDictByMethod(dicts, method == kMethodUseFirstAlt ? kDictUseClassesAlt : kDictUseClasses);
    if (!classes)
        return ORV_ERR(COrvError(SwdeMessage(kMsgNoUseClassDict), "", kErrNoUseClassDict, false))
            .SetCategory(SwdeErrorCategory::Object);
    COrvString value1, value2, value3;
    bool matched = false;
    err = GetReverseDictFldContent(classes->number, objCode, JoinDesignation(partA, partB, Text(suffixText)),
                                   matched, nullptr, &value1, &value2, &value3);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    impl->utilDict1 = value1;
    impl->utilDict2 = value2;
    impl->utilDict3 = value3;
    impl->isUtilReady = true;
    SelectUtilValue(method, impl->utilDict1, impl->utilDict2, impl->utilDict3, attrValue);
    return COrvError();
}

} // namespace swde20
