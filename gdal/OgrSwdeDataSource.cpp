// Opening an SWDE file: the first pass, its findings as CPLErrors, the layers in the order of their
// object types, the coordinate system from the SN item UX.
#include "OgrSwdeDataSource.h"

#include "CoordSystems.h"
#include "OgrSwdeLayer.h"
#include "SwdeLineSyntax.h"
#include "SwdeValues.h"

#include <cpl_error.h>
#include <ogr_spatialref.h>

namespace {

/// Findings of the first pass shown one by one; the rest are counted.
constexpr size_t kShownNotes = 20;

// With verification on, ReportNotes leaves these notes out of the warnings, because it reports the
// checksum itself as the error that fails the open.
bool IsChecksumProblem(SwdeReadCode code) {
    return code == SwdeReadCode::BadChecksum || code == SwdeReadCode::MissingChecksum;
}

} // namespace

// Constructor and destructor are defined here, not in the header, because the header only declares
// COgrSwdeLayer and destroying the vector of layers needs the complete type.
COgrSwdeDataSource::COgrSwdeDataSource() = default;
COgrSwdeDataSource::~COgrSwdeDataSource() = default;

bool COgrSwdeDataSource::Open(const char* filePath, VSILFILE* file, bool verifyChecksum) {
    path = filePath;
    SetDescription(filePath);
    CSwdeLineSource source(
        [file](char* out, size_t capacity) {
            return static_cast<long long>(VSIFReadL(out, 1, capacity, file));
        },
        [file](uint64_t offset) { return VSIFSeekL(file, offset, SEEK_SET) == 0; });
    (void)VSIFSeekL(file, 0, SEEK_SET);
    // The notes are only collected during the pass; ReportNotes decides afterwards which of them
    // to print.
    const bool read =
        index.Build(std::move(source), [this](const CSwdeIndex::Note& note) { notes.push_back(note); });
    // Closed before the result is looked at, so the handle taken over is released on success and
    // on failure alike. Later reads of records go through cursors that open the path again.
    VSIFCloseL(file);
    if (!read) {
        CPLError(CE_Failure, CPLE_FileIO, "%s: read error", path.c_str());
        return false;
    }
    if (!ReportNotes(verifyChecksum))
        return false;
    OGRSpatialReference* srs = SystemSrs();
    // The layers keep the order of index.Types(), and GetNextFeature relies on it: the number from
    // index.TypeOf is used directly as an index into layers.
    for (const SwdeTypePlan& plan : index.Types())
        layers.push_back(std::make_unique<COgrSwdeLayer>(*this, plan, srs));
    // Gives up the reference SystemSrs returned; a layer that keeps the system needs a reference
    // of its own.
    if (srs)
        srs->Release();
    SetSnMetadata();
    return true;
}

// The findings go out as warnings, the first ones one by one; a missing, malformed or wrong checksum
// fails the open unless it is not to be verified.
bool COgrSwdeDataSource::ReportNotes(bool verifyChecksum) {
    size_t shown = 0;
    for (const CSwdeIndex::Note& note : notes) {
        if (IsChecksumProblem(note.code) && verifyChecksum)
            continue;
        // Counts past the limit as well, so the difference below is the number held back: 27 notes
        // give 20 warnings and then "7 more findings".
        if (++shown <= kShownNotes)
            CPLError(CE_Warning, CPLE_AppDefined, "%s:%zu: %s", path.c_str(), note.line, note.text.c_str());
    }
    if (shown > kShownNotes)
        CPLError(CE_Warning, CPLE_AppDefined, "%s: %zu more findings like these (swde-check lists them all)",
                 path.c_str(), shown - kShownNotes);
    notes.clear();
    // Taken from the index and not from the notes, so the result does not depend on which notes
    // were shown.
    std::string problem;
    if (!index.HasChecksum())
        problem = "the file has no well-formed checksum line \"SWDEXC,n;\"";
    else if (index.StatedChecksum() != index.ComputedChecksum())
        problem = "checksum " + std::to_string(index.StatedChecksum()) +
                  " does not match the contents (computed " + std::to_string(index.ComputedChecksum()) + ")";
    if (!verifyChecksum || problem.empty())
        return true;
    CPLError(CE_Failure, CPLE_AppDefined,
             "%s: %s; the file is not read (open option VERIFY_CHECKSUM=NO reads it all the same)",
             path.c_str(), problem.c_str());
    return false;
}

// The SN item UX names the coordinate system; the well-known Polish systems have EPSG codes. GIS software
// keeps the easting first whatever the EPSG definition's order.
OGRSpatialReference* COgrSwdeDataSource::SystemSrs() const {
    // There is no break at a match, so the last UX item wins when there are several; user items of
    // that name do not count. The caller owns the reference returned, and null means layers
    // without a system.
    std::string code;
    for (const SwdeSnItem& item : index.SnItems()) {
        if (!item.user && item.name == "UX")
            code = std::string(swdesyntax::Trim(item.value));
    }
    if (code.empty())
        return nullptr;
    const std::string epsg = SwdeEpsgOfSystem(code);
    auto* srs = new OGRSpatialReference();
    if (epsg.empty() || srs->SetFromUserInput(epsg.c_str()) != OGRERR_NONE) {
        srs->Release();
        CPLError(CE_Warning, CPLE_AppDefined,
                 "%s: the coordinate system %s has no EPSG code this driver knows; the layers have none",
                 path.c_str(), SwdeToUtf8(code).c_str());
        return nullptr;
    }
    // The geometry code passes p.y as x and p.x as y, easting first. Without this setting GDAL
    // would follow the axis order of the EPSG definition and could take the two the other way
    // round.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

void COgrSwdeDataSource::SetSnMetadata() {
    // User items are included here, unlike in SystemSrs. When a name occurs twice, the later value
    // replaces the earlier.
    for (const SwdeSnItem& item : index.SnItems())
        SetMetadataItem(SwdeToUtf8(item.name).c_str(), SwdeToUtf8(item.value).c_str());
}

OGRLayer* COgrSwdeDataSource::GetLayer(int i) {
    return i >= 0 && static_cast<size_t>(i) < layers.size() ? layers[static_cast<size_t>(i)].get() : nullptr;
}

int COgrSwdeDataSource::TestCapability(const char* capability) {
    return EQUAL(capability, ODsCRandomLayerRead) || EQUAL(capability, ODsCCurveGeometries) ||
           EQUAL(capability, ODsCZGeometries);
}

// This cursor is separate from the one of GetNextFeature, so reading single records for a layer
// does not move the place reached in file order.
const SwdeRecord* COgrSwdeDataSource::RecordAt(const SwdeRecordRef& ref) {
    if (!layerCursor) {
        layerCursor = std::make_unique<CSwdeRecordCursor>();
        if (!layerCursor->Open(path)) {
            // Dropping the cursor makes the next call try to open the file again instead of
            // reading from one that never opened.
            layerCursor.reset();
            return nullptr;
        }
    }
    return layerCursor->Read(ref);
}

void COgrSwdeDataSource::ResetReading() {
    // Without a cursor the next GetNextFeature opens a new one and starts from the beginning of
    // the file; the counters go back with it, so a second reading gives the same FIDs.
    cursor.reset();
    nextFid.assign(layers.size(), 0);
}

OGRFeature* COgrSwdeDataSource::GetNextFeature(OGRLayer** belonging, double* progress,
                                               GDALProgressFunc progressFn, void* progressData) {
    if (belonging)
        *belonging = nullptr;
    if (!cursor) {
        cursor = std::make_unique<CSwdeRecordCursor>();
        nextFid.assign(layers.size(), 0);
        if (!cursor->Open(path))
            return nullptr;
    }
    while (const SwdeRecord* record = cursor->Next()) {
        const int type = index.TypeOf(*record);
        if (type < 0)
            continue;
        COgrSwdeLayer& layer = *layers[static_cast<size_t>(type)];
        // The number is taken before the filters are asked, so a feature's FID does not depend on
        // them: if the filter rejects the first of three records of a type, the other two still
        // come out as 2 and 3. FIDs begin at 1 in each layer.
        std::unique_ptr<OGRFeature> feature =
            layer.BuildFeature(*record, ++nextFid[static_cast<size_t>(type)]);
        if (!layer.PassesFilters(*feature))
            continue;
        if (belonging)
            *belonging = &layer;
        if (progress)
            *progress = cursor->Fraction();
        // On a cancel the feature just built is freed by its unique_ptr; otherwise ownership
        // passes to the caller at release.
        if (progressFn && !progressFn(cursor->Fraction(), "", progressData)) {
            CPLError(CE_Failure, CPLE_UserInterrupt, "interrupted by the user");
            return nullptr;
        }
        return feature.release();
    }
    if (progress)
        *progress = 1.0;
    return nullptr;
}
