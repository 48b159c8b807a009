// Land-use attribute synthesis the host calls: two designation texts are normalised through the dictionary
// of simplified designations, joined, and split into three values through the class designation dictionary.
// The three values are kept in the exporter until the host clears them for the next object.
#include "export/CFileSWDE20.h"

#include "common/SwdeMessages.h"

namespace {

enum UtilDictMethod { kDictUseClasses = 101, kDictSimplifiedUse = 102, kDictUseClassesAlt = 103 };

enum UtilAttrMethod { kUtilFirst = 111, kUtilSecond = 112, kUtilThird = 113, kUtilFirstAlt = 117 };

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
CString JoinDesignation(const CString& partA, const CString& partB, const char* suffix) {
    if (partA == partB)
        return partB + suffix;
    CString joined = partA;
    if (!partA.IsEmpty() && !partB.IsEmpty())
        joined += "-";
    joined += partB;
    joined += suffix;
    return joined;
}

void SelectUtilValue(int method, const CString& value1, const CString& value2, const CString& value3,
                     CString& attrValue) {
    switch (method) {
    case kUtilFirst:
    case kUtilFirstAlt:
        attrValue = value1;
        break;
    case kUtilSecond:
        attrValue = value2;
        break;
    case kUtilThird:
        attrValue = value3;
        break;
    default:
        break;
    }
}

} // namespace

COrvError CFileSWDE20::GetUtilAttrib(const CString& objCode, int method, CString& attrValue,
                                     const CString& useAttr, const char* useText, int /*useType*/,
                                     const CString& classAttr, const char* classText, int /*classType*/,
                                     const CString& /*suffixAttr*/, const char* suffixText,
                                     int /*suffixType*/) {
    if (isUtilReady) {
        SelectUtilValue(method, utilDict1, utilDict2, utilDict3, attrValue);
        return COrvError();
    }
    // A host text missing from the simplified dictionary is used as it stands; one that the dictionary
    // rewrites is reported, so the user sees which designations were changed on the way out.
    auto normalise = [&](const CString& attr, const char* value, CString& part) -> COrvError {
        part = value;
        if (part.IsEmpty())
            return COrvError();
        const CDict* simplified = FindDictByMethod(dicts, kDictSimplifiedUse);
        if (!simplified)
            return ORV_ERR(
                COrvError(SwdeMessage(kMsgNoSimplifiedUseDict), "", kErrNoSimplifiedUseDict, false));
        CString translation;
        bool matched = false;
        bool report = false;
        COrvError err = GetDictVal(objCode, attr, simplified->number, value, translation, matched, &report);
        if (err.GetCode() != 0 || !matched)
            return ORV_ERR(err);
        if (translation.Compare(value) != 0) {
            CString text = SwdeFormatMsg(kMsgValueChanged, {attr, value, translation, objCode});
            PrintErrMsg(text, kWarnValueChanged, objCode, value, true);
        }
        part = translation;
        return COrvError();
    };
    CString partA, partB;
    COrvError err = normalise(useAttr, Text(useText), partA);
    if (err.GetCode() == 0)
        err = normalise(classAttr, Text(classText), partB);
    if (err.GetCode() != 0)
        return ORV_ERR(err);

    const CDict* classes =
        FindDictByMethod(dicts, method == kUtilFirstAlt ? kDictUseClassesAlt : kDictUseClasses);
    if (!classes)
        return ORV_ERR(COrvError(SwdeMessage(kMsgNoUseClassDict), "", kErrNoUseClassDict, false));
    CString value1, value2, value3;
    bool matched = false;
    err = GetReverseDictFldContent(classes->number, objCode, JoinDesignation(partA, partB, Text(suffixText)),
                                   matched, nullptr, &value1, &value2, &value3);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    utilDict1 = value1;
    utilDict2 = value2;
    utilDict3 = value3;
    isUtilReady = true;
    SelectUtilValue(method, utilDict1, utilDict2, utilDict3, attrValue);
    return COrvError();
}
