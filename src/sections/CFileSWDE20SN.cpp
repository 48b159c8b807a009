// The SN section: the file's description items. The host's items and the configured ones come first,
// then the fixed items, most of which an item of the same name replaces, then the date and time.
#include "common/SwdeMessages.h"
#include "common/SwdeText.h"
#include "export/CFileSWDE20.h"

#include <string_view>

namespace {

// Merges the host's items in front of the configured ones, in the host's order. Of several items with
// one name only the last one inserted keeps its name; a host "ZD" that is not enabled only clears the
// others. The configured list keeps the result for the rest of the run.
void MergeHostItems(COrvArray<CSwdeItemVal>& conf, const COrvArray<CSwdeSNItemVal>& host) {
    int insertAt = 0;
    for (const CSwdeSNItemVal& item : host) {
        std::string_view name = SwdeField(item.name);
        for (CSwdeItemVal& listed : conf) {
            if (listed.name.view() == name)
                listed.name.Empty();
        }
        if (name != "ZD" || item.enabled) {
            CSwdeItemVal copy;
            copy.name = CString(name);
            copy.value = CString(SwdeField(item.value));
            conf.InsertAt(insertAt++, copy);
        }
    }
}

bool HasItem(const COrvArray<CSwdeItemVal>& conf, const char* name) {
    for (const CSwdeItemVal& item : conf) {
        if (item.name.Compare(name) == 0)
            return true;
    }
    return false;
}

// Why the item cannot be written, or empty. Items without a name are never written.
CString UnwritableItem(std::string_view name, std::string_view value) {
    if (name.empty())
        return CString();
    if (!SwdeIsWritableCode(name))
        return SwdeFormatMsg(kMsgCaptionBadCode, {CString(name)});
    size_t control = SwdeFindControlChar(value);
    if (control != std::string_view::npos)
        return SwdeFormatMsg(kMsgCaptionControlChar,
                             {static_cast<int>(static_cast<unsigned char>(value[control]))});
    return CString();
}

} // namespace

COrvError CFileSWDE20::CheckSNTexts() const {
    CString reason;
    std::string_view failed;
    auto check = [&](std::string_view name, std::string_view value) {
        if (reason.IsEmpty()) {
            reason = UnwritableItem(name, value);
            failed = name;
        }
    };
    for (const CSwdeItemVal& item : snConf)
        check(item.name.view(), item.value.view());
    for (const CSwdeSNItemVal& item : snItems)
        check(SwdeField(item.name), SwdeField(item.value));
    check("TR", snTR.view());
    check("TO", snTO.view());
    check("ZN", snZN.view());
    check("ZR", snZR.view());
    // Only the coordinate system the run names is written.
    for (const CCoorSyst& system : coordSyst) {
        if (system.name.CompareNoCase(coordSysName) == 0) {
            check("UX", system.code.view());
            check("OS", system.description.view());
            break;
        }
    }
    if (reason.IsEmpty())
        return COrvError();
    return ORV_ERR(COrvError(SwdeFormatMsg(kMsgUnwritableSnItem, {CString(failed), reason}), nullptr,
                             kErrGeneral, false));
}

COrvError CFileSWDE20::WriteSNSection(const CString& code, const CString& description) {
    COrvError err = OutPrintfCRC("\nSN;\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    MergeHostItems(snConf, snItems);
    for (int i = 0; i < snConf.GetSize() && err.GetCode() == 0; ++i) {
        if (!snConf[i].name.IsEmpty())
            err = OutPrintfCRC(true, "  NS, %s, %s\n", snConf[i].name.c_str(), snConf[i].value.c_str());
    }
    struct FixedItem {
        const char* name;
        bool replaceable; // left out when the list has an item of this name
        const char* value;
    };
    const FixedItem fixedItems[] = {
        {"TR", true, snTR}, {"TO", false, snTO},           {"ZN", false, snZN},        {"ZR", false, snZR},
        {"UX", true, code}, {"OS", true, description},     {"NX", true, "N"},          {"NY", true, "E"},
        {"NZ", true, "H"},  {"UH", true, "ORTOMETRYCZNY"}, {"HZ", true, "KRONSZTADT"},
    };
    for (const FixedItem& item : fixedItems) {
        if (err.GetCode() == 0 && !(item.replaceable && HasItem(snConf, item.name)))
            err = OutPrintfCRC(true, "  NS, %s, %s\n", item.name, item.value);
    }
    // One reading serves both items, so the date and the time belong to the same moment.
    COrvDateTime now = clock.Now();
    if (err.GetCode() == 0)
        err = OutPrintfCRC(true, "  NS, DN, %04d-%02d-%02d\n", now.year, now.month, now.day);
    if (err.GetCode() == 0)
        err = OutPrintfCRC(true, "  NU, HR, %02d:%02d:%02d\n", now.hour, now.minute, now.second);
    if (err.GetCode() == 0)
        err = OutPrintfCRC("SX;\n", true);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    return COrvError();
}
