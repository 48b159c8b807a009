// The two halves of Export for tools that build records on threads of their own.
#include "export/SwdeBuiltRecords.h"

#include "export/CFileSWDE20Impl.h"

namespace swde20 {

// Splits an export into a build step that reads the exporter through a const reference and a
// commit step that changes it. SwdeBuildRecord fills a CSwdeBuiltRecord with the record, its
// encoded text and a bit summary of its lists, and SwdeExportBuilt later hands that same object to
// Commit. Both reach `impl` through the peer specialisation.
struct BuiltRecordsTag;

template <> struct CFileSWDE20Peer<BuiltRecordsTag> {
    static const CFileSWDE20::Impl& Of(const CFileSWDE20& exporter) { return *exporter.impl; }
    static CFileSWDE20::Impl& Of(CFileSWDE20& exporter) { return *exporter.impl; }
};

using Peer = CFileSWDE20Peer<BuiltRecordsTag>;

namespace {

bool AddBit(uint64_t& mask, int position) {
    // Position 63 is the last that fits; shifting a 64-bit value by 64 would be undefined.
    if (position < 0 || position >= 64)
        return false;
    mask |= uint64_t{1} << position;
    return true;
}

CSwdeBuiltRecord::Summary SwdeSummarize(const CSwdeRecord& record) {
    CSwdeBuiltRecord::Summary summary;
    bool complete = true;
    for (int a : record.attrsUsed)
        complete = AddBit(summary.attrs, a) && complete;
    for (int r : record.relsUsed)
        complete = AddBit(summary.rels, r) && complete;
    for (const CSwdeRecordWarning& warning : record.warnings) {
        // The kind is tested first, so the index of another warning never lands in `missing`.
        complete = warning.kind == CSwdeRecordWarning::Kind::MissingAttr &&
                   AddBit(summary.missing, warning.index) && complete;
    }
    summary.complete = complete;
    return summary;
}

} // namespace

void SwdeBuildRecord(const CFileSWDE20& exporter, const CSwdeObject& object, CSwdeBuiltRecord& built) {
    const auto& impl = Peer::Of(exporter);
    impl.Build(object, built);
    if (built.conversion >= 0 && built.error.GetCode() == 0) {
        impl.sink.Encode(built.record.text, built.encoded);
        built.summary = SwdeSummarize(built.record);
    }
}

COrvError SwdeExportBuilt(CFileSWDE20& exporter, CSwdeBuiltRecord& built) {
    return Peer::Of(exporter).Commit(built).SetCategory(SwdeErrorCategory::Object);
}

} // namespace swde20
