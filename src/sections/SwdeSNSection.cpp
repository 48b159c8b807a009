// The SN section writer and the check of its texts before a run starts.
#include "sections/SwdeSNSection.h"

#include "common/SwdeText.h"
#include "swde20/SwdeMessages.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace swde20 {

namespace {

// Each host item first empties the name of every equal entry already in the list, earlier host
// items included, and then goes in at the next front position. Emptied entries stay as nameless
// gaps. Host A=1, B=2, A=3 over configured B=9, C=4 gives "", B=2, A=3, "", C=4, so B, A and C are
// written.
void MergeHostItems(COrvArray<CSwdeItemVal>& conf, const COrvArray<CSwdeSNItemVal>& host) {
    int insertAt = 0;
    for (const CSwdeSNItemVal& item : host) {
        std::string_view name = SwdeField(item.name);
        for (CSwdeItemVal& listed : conf) {
            if (listed.name.view() == name)
                listed.name.Empty();
        }
        // Only "ZD" looks at `enabled`; when it is off, the entries emptied above get no successor
        // and the list ends up without a ZD.
        if (name != "ZD" || item.enabled) {
            CSwdeItemVal copy;
            copy.name = COrvString(name);
            copy.value = COrvString(SwdeField(item.value));
            conf.InsertAt(insertAt++, copy);
        }
    }
}

// Entries emptied by the merge no longer match, so this must run after MergeHostItems. The
// comparison is case-sensitive.
bool HasItem(const COrvArray<CSwdeItemVal>& conf, const char* name) {
    for (const CSwdeItemVal& item : conf) {
        if (item.name.Compare(name) == 0)
            return true;
    }
    return false;
}

// A line "  NS, name, value" as "%s" prints its texts.
std::string ItemLine(const char* name, const char* value) {
    return std::string("  NS, ") + name + ", " + value + "\n";
}

// An empty result means the item can be written. A nameless item passes whatever its value holds,
// as the writer skips it.
COrvString UnwritableItem(std::string_view name, std::string_view value) {
    if (name.empty())
        return COrvString();
    if (!SwdeIsWritableCode(name))
        return SwdeFormatMsg(kMsgCaptionBadCode, {COrvString(name)});
    size_t control = SwdeFindControlChar(value);
    // Going through unsigned char keeps a byte from 0x80 up from being reported as a negative
    // number.
    if (control != std::string_view::npos)
        return SwdeFormatMsg(kMsgCaptionControlChar,
                             {static_cast<int>(static_cast<unsigned char>(value[control]))});
    return COrvString();
}

} // namespace

COrvError SwdeWriteSNSection(CSwdeLineSink& out, COrvArray<CSwdeItemVal>& conf,
                             const COrvArray<CSwdeSNItemVal>& host, const CSwdeSNValues& values) {
    COrvError err = out.Line("\nSN;\n");
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    MergeHostItems(conf, host);
    // The first failed line stops this loop and, through the same test of `err`, everything after
    // it.
    for (int i = 0; i < conf.GetSize() && err.GetCode() == 0; ++i) {
        if (!conf[i].name.IsEmpty())
            err = out.Line(ItemLine(conf[i].name, conf[i].value));
    }
    struct FixedItem {
        const char* name;
        bool replaceable; // left out when the list has an item of this name
        const char* value;
    };
    const FixedItem fixedItems[] = {
        {"TR", true, values.tr},    {"TO", false, values.to},
        {"ZN", false, values.zn},   {"ZR", false, values.zr},
        {"UX", true, values.code},  {"OS", true, values.description},
        {"NX", true, "N"},          {"NY", true, "E"},
        {"NZ", true, "H"},          {"UH", true, "ORTOMETRYCZNY"},
        {"HZ", true, "KRONSZTADT"},
    };
    for (const FixedItem& item : fixedItems) {
        // With UX in the list the fixed UX is left out; with TO in the list both lines are
        // written, the fixed one later. An empty value still gets its line.
        if (err.GetCode() == 0 && !(item.replaceable && HasItem(conf, item.name)))
            err = out.Line(ItemLine(item.name, item.value));
    }
    // One reading serves both items, so the date and the time belong to the same moment.
    char line[96];
    const COrvDateTime& now = values.now;
    if (err.GetCode() == 0) {
        std::snprintf(line, sizeof line, "  NS, DN, %04d-%02d-%02d\n", now.year, now.month, now.day);
        err = out.Line(line);
    }
    if (err.GetCode() == 0) {
        // Fields are padded with zeros: 9, 5, 3 prints as 09:05:03.
        std::snprintf(line, sizeof line, "  NU, HR, %02d:%02d:%02d\n", now.hour, now.minute, now.second);
        err = out.Line(line);
    }
    // After a failure the section stays without its end mark, while `conf` is already merged.
    if (err.GetCode() == 0)
        err = out.Line("SX;\n");
    return ORV_ERR(err);
}

// Works on the lists before they are merged, so a configured item that the host would replace can
// still fail the check, as can a ZD that is not enabled.
COrvError SwdeCheckSNTexts(const COrvArray<CSwdeItemVal>& conf, const COrvArray<CSwdeSNItemVal>& host,
                           const CSwdeSNValues& values, const CCoorSyst* system) {
    COrvString reason;
    std::string_view failed;
    auto check = [&](std::string_view name, std::string_view value) {
        // The first failure wins: later items are skipped, so `failed` keeps the name that belongs
        // to `reason`.
        if (reason.IsEmpty()) {
            reason = UnwritableItem(name, value);
            failed = name;
        }
    };
    for (const CSwdeItemVal& item : conf)
        check(item.name.view(), item.value.view());
    for (const CSwdeSNItemVal& item : host)
        check(SwdeField(item.name), SwdeField(item.value));
    check("TR", values.tr.view());
    check("TO", values.to.view());
    check("ZN", values.zn.view());
    check("ZR", values.zr.view());
    // Only the coordinate system the run names is written.
    if (system) {
        check("UX", system->code.view());
        check("OS", system->description.view());
    }
    if (reason.IsEmpty())
        return COrvError();
    return ORV_ERR(COrvError(SwdeFormatMsg(kMsgUnwritableSnItem, {COrvString(failed), reason}), nullptr,
                             kErrGeneral, false));
}

} // namespace swde20
