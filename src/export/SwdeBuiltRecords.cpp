// The two halves of Export for tools that build records on threads of their own.
#include "export/SwdeBuiltRecords.h"

#include "export/CFileSWDE20Impl.h"

namespace swde20 {

struct BuiltRecordsTag;

template <> struct CFileSWDE20Peer<BuiltRecordsTag> {
    static const CFileSWDE20::Impl& Of(const CFileSWDE20& exporter) { return *exporter.impl; }
    static CFileSWDE20::Impl& Of(CFileSWDE20& exporter) { return *exporter.impl; }
};

using Peer = CFileSWDE20Peer<BuiltRecordsTag>;

void SwdeBuildRecord(const CFileSWDE20& exporter, const CSwdeObject& object, CSwdeBuiltRecord& built) {
    const auto& impl = Peer::Of(exporter);
    impl.Build(object, built);
    if (built.conversion >= 0 && built.error.GetCode() == 0)
        impl.sink.Encode(built.record.text, built.encoded);
}

COrvError SwdeExportBuilt(CFileSWDE20& exporter, CSwdeBuiltRecord& built) {
    return Peer::Of(exporter).Commit(built).SetCategory(SwdeErrorCategory::Object);
}

} // namespace swde20
