// Export: one host object becomes one record of the SO section. The record builder makes its text from
// the compiled conversion; the exporter reports its warnings, stores it in the temporary object file
// and hands what it used to the SP and ST collectors.
#include "export/CFileSWDE20Impl.h"

#include "common/SwdeText.h"
#include "swde20/SwdeKeywords.h"
#include "swde20/SwdeMessages.h"

#include <string>

namespace swde20 {

namespace {

void Collect(COrvArray<CSwdeSPInfo>& collection, SwdeSPKind kind, const std::string& name, int type) {
    CSwdeSPInfo info;
    info.kind = kind;
    info.name = name;
    info.type = type;
    collection.Add(std::move(info));
}

} // namespace

/// Writes the object's record; on any error nothing of it reaches the output, nothing is collected and the
/// host's counter stays as it was. A failed write is a write error; any other refuses the object.
COrvError CFileSWDE20::Export(CSwdeObject& object) {
    return impl->Export(object).SetCategory(SwdeErrorCategory::Object);
}

COrvError CFileSWDE20::Impl::Export(CSwdeObject& object) {
    Build(object, built);
    return ORV_ERR(Commit(built));
}

// Reads nothing but the compiled configuration, so that records can be built on several threads at once.
void CFileSWDE20::Impl::Build(const CSwdeObject& object, CSwdeBuiltRecord& out) const {
    const std::string_view appCode = SwdeField(object.appCode);
    out.conversion = compiled.Find(appCode);
    out.record.Clear();
    out.encoded.ready = false;
    out.summary.complete = false;
    if (out.conversion < 0) {
        out.error = ORV_ERR(
            COrvError(SwdeFormatMsg(kMsgNoCodeInfo, {compiled.IniName(), std::string(appCode).c_str()}), "",
                      kErrNoConversion, false));
        return;
    }
    const CSwdeCompiledConversion& conv = compiled.Conversion(out.conversion);
    if (!conv.unwritable.IsEmpty())
        out.error = ORV_ERR(COrvError(conv.unwritable, nullptr, kErrGeneral, false));
    else
        out.error = ORV_ERR(CSwdeRecordBuilder::Build(object, conv, compiled, out.record));
}

COrvError CFileSWDE20::Impl::Commit(CSwdeBuiltRecord& record) {
    // After a failed write the exporter answers with a write error instead of writing anywhere.
    if (!sink.IsTemp())
        return ORV_ERR(writeFailed ? owner.ErrorFileWrite() : OutOfOrder("Export", "FileExpOpen"));
    if (record.conversion < 0)
        return record.error;
    // A summary tells a record that has nothing to warn of and no name to add by a look at its masks.
    const CSwdeBuiltRecord::Summary& summary = record.summary;
    const ConversionUse& use = conversionUse[static_cast<size_t>(record.conversion)];
    if (!summary.complete || (summary.missing & ~use.warnedMask) != 0)
        PrintRecordWarnings(record.conversion, record.record);
    if (record.error.GetCode() != 0)
        return record.error;
    // A record is stored whole, so an object that fails halfway leaves nothing in the output.
    if (!sink.StoreEncoded(record.record.text, record.encoded))
        return ORV_ERR(owner.ErrorFileWrite());
    if (!summary.complete || !use.merged || (summary.attrs & ~use.attrMask) != 0 ||
        (summary.rels & ~use.relMask) != 0)
        StoreRecordUse(record.conversion, record.record);
    ++exportedCount;
    return COrvError();
}

namespace {

void SetBit(uint64_t& mask, int position) {
    if (position >= 0 && position < 64)
        mask |= uint64_t{1} << position;
}

} // namespace

// Each warning goes through the register, which lets a message through once per code and keys; it is
// formatted only when the register lets it through.
void CFileSWDE20::Impl::PrintRecordWarnings(int convIndex, const CSwdeRecord& record) {
    const CSwdeCompiledConversion& conv = compiled.Conversion(convIndex);
    for (const CSwdeRecordWarning& warning : record.warnings) {
        using Kind = CSwdeRecordWarning::Kind;
        if (warning.kind == Kind::MissingAttr) {
            WarnMissingAttr(convIndex, warning.index);
            continue;
        }
        const COrvString appType(conv.appType);
        if (warning.kind == Kind::MissingRel) {
            const COrvString name(warning.item);
            if (!reporter.IsTextSuppressed(kWarnNoRelation, appType, name)) {
                COrvString text = SwdeFormatMsg(kMsgNoRelation, {name, appType});
                reporter.PrintText(text, kWarnNoRelation, appType, name, true);
            }
        } else if (warning.kind == Kind::NoTarget) {
            WarnNoTarget(conv, warning);
        } else if (warning.kind == Kind::NoDictValue) {
            const std::string dictNo = std::to_string(warning.dictNo);
            COrvString text = SwdeFormatMsg(kMsgNoDictValue,
                                            {compiled.IniName(), warning.dictNo, warning.item.c_str(), ""});
            reporter.PrintText(text, kWarnNoDictValue, dictNo.c_str(), warning.item.c_str(), true);
        } else {
            const CSwdeCompiledAttr& attr = conv.attrs[static_cast<size_t>(warning.index)];
            const COrvString name(attr.name);
            if (reporter.IsTextSuppressed(kWarnValueNotHeld, appType, name))
                continue;
            COrvString text =
                SwdeFormatMsg(warning.kind == Kind::NumberNotHeld ? kMsgNumberNotHeld : kMsgDateNotHeld,
                              {name, SwdeTokenWord(kAttrTypeTokens, kAttrTypeCount, attr.type), appType});
            reporter.PrintText(text, kWarnValueNotHeld, appType, name, true);
        }
    }
}

// A relation left out for want of a target is warned once per object type and identifier, so every
// object that lost one is named.
void CFileSWDE20::Impl::WarnNoTarget(const CSwdeCompiledConversion& conv, const CSwdeRecordWarning& warning) {
    const COrvString appType(conv.appType);
    if (reporter.IsTextSuppressed(kWarnRelationWithoutTarget, appType, warning.item.c_str()))
        return;
    const std::string& name = conv.rels[static_cast<size_t>(warning.index)].name;
    COrvString text = SwdeFormatMsg(kMsgRelationWithoutTarget,
                                    {name.c_str(), warning.item.c_str(), warning.item2.c_str(), appType});
    reporter.PrintText(text, kWarnRelationWithoutTarget, appType, warning.item.c_str(), true);
}

// A missing attribute is warned once per type and name. Once the register holds its key it does so for
// the rest of the run, which the conversion remembers (a key too long for the register is warned every
// time).
void CFileSWDE20::Impl::WarnMissingAttr(int convIndex, int attr) {
    ConversionUse& use = conversionUse[static_cast<size_t>(convIndex)];
    const CSwdeCompiledConversion& conv = compiled.Conversion(convIndex);
    if (use.warned.empty())
        use.warned.assign(conv.attrs.size(), 0);
    char& warned = use.warned[static_cast<size_t>(attr)];
    if (warned)
        return;
    const COrvString appType(conv.appType);
    const COrvString name(conv.attrs[static_cast<size_t>(attr)].name);
    if (!reporter.IsTextSuppressed(kWarnNoAttribute, appType, name)) {
        COrvString text = SwdeFormatMsg(kMsgNoAttribute, {name, appType});
        reporter.PrintText(text, kWarnNoAttribute, appType, name, true);
    }
    warned = reporter.IsTextSuppressed(kWarnNoAttribute, appType, name);
    if (warned)
        SetBit(use.warnedMask, attr);
}

// What a record used goes to the SP and ST lists: the attributes it wrote, the relations it wrote and the
// conversion's relations of type "E", which every record declares. A record that uses no name for the
// first time in its conversion changes neither list.
void CFileSWDE20::Impl::StoreRecordUse(int convIndex, const CSwdeRecord& record) {
    ConversionUse& use = conversionUse[static_cast<size_t>(convIndex)];
    const CSwdeCompiledConversion& conv = compiled.Conversion(convIndex);
    if (use.attrs.empty()) {
        use.attrs.assign(conv.attrs.size(), 0);
        use.rels.assign(conv.rels.size(), 0);
    }
    bool usesNew = !use.merged;
    for (int a : record.attrsUsed)
        usesNew = usesNew || !use.attrs[static_cast<size_t>(a)];
    for (int r : record.relsUsed)
        usesNew = usesNew || !use.rels[static_cast<size_t>(r)];
    if (!usesNew)
        return;
    COrvArray<CSwdeSPInfo> collection;
    for (int a : record.attrsUsed) {
        Collect(collection, kSPAttribute, conv.attrs[static_cast<size_t>(a)].name,
                conv.attrs[static_cast<size_t>(a)].type);
        use.attrs[static_cast<size_t>(a)] = 1;
        SetBit(use.attrMask, a);
    }
    for (int r : record.relsUsed) {
        Collect(collection, kSPRelation, conv.rels[static_cast<size_t>(r)].name, 0);
        use.rels[static_cast<size_t>(r)] = 1;
        SetBit(use.relMask, r);
    }
    for (int r : conv.declaredRels)
        Collect(collection, kSPRelation, conv.rels[static_cast<size_t>(r)].name, 0);
    sections.Take(collection, COrvString(conv.appType), conv.baseType);
    use.merged = true;
}

} // namespace swde20
