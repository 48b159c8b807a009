// The inside of COgrSource, shared by its reading in the run's thread (OgrSource.cpp) and on threads of
// its own (OgrSourceThreads.cpp). Reading a feature has two halves: fetching it from GDAL, which one
// thread does in the order of the layers (a layer's handle serves one thread), and turning it into a
// host object, which any thread may do with its own copies of what keeps state between features (the
// field plans' caches, the coordinate transformations).
#pragma once

#include "OgrFields.h"
#include "OgrSource.h"
#include "OgrSourceArrow.h"
#include "RecordBuilding.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>
#include <vector>

struct COgrTransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using COgrTransformPtr = std::unique_ptr<OGRCoordinateTransformation, COgrTransformDeleter>;

struct COgrLayerState {
    OGRLayer* layer = nullptr;
    bool isQuery = false; // a result set of the data set, released with it
    std::string name;
    std::string where;
    const SwdeMapLayer* map = nullptr; // its mapping, or null
    std::vector<std::string> ignored;  // fields not fetched
    std::unique_ptr<COgrFieldMap> fields;
    COgrTransformPtr transform;
    bool arrow = false;            // read through GDAL's Arrow stream where it starts
    long long withoutGeometry = 0; // line and area features handed to the run without one
};

/// One unit fetched, and what its conversion made of it.
struct COgrUnit {
    enum class Kind { Feature, LayerEnd, ReadError, End };
    Kind kind = Kind::End;
    // Its fields and geometry (ISO WKB), copied out of the feature, which the fetching thread releases at
    // once: its memory then goes back where it came from, with nothing of it in other processors' caches.
    COgrFieldValues values;
    std::vector<unsigned char> wkb;
    bool hasGeometry = false;
    size_t layer = 0;
    long long fid = 0;  // its id, or its 1-based position in the layer
    long long read = 0; // features fetched from all layers with it
    // GDAL's state once it was fetched: the conversion starts from it, as it does in one thread.
    CPLErr lastType = CE_None;
    CPLErrorNum lastNumber = CPLE_None;
    std::string lastText;
    std::string failures;           // GDAL's errors while it was fetched and converted
    std::vector<std::string> notes; // GDAL's warnings then, when it is read on threads
    size_t bytes = 0;               // what it holds in flight, roughly

    CInputSource::Status status = CInputSource::Status::End;
    std::string message; // after Error, Rejected and ReadError
    int transliterated = 0;
    bool withoutGeometry = false; // a line or area feature without geometry
    CSwdeObject object;
    bool isBuilt = false; // its record is in `built`, not its object in `object`
    CBuiltObject built;
};

/// What one converting thread keeps between features: its own copies of each layer's field plan and
/// coordinate transformation, and of the caches of object codes.
struct COgrConvertRoom {
    std::vector<std::unique_ptr<COgrFieldMap>> fields;
    std::vector<COgrTransformPtr> transforms;
    std::string lastCode;
    int lastBase = 0;
    CRecordBuilder::Cache cache;
};

/// Where the GDAL messages of one thread go: warnings to `notes` (when null, to the source's notes at
/// once), errors to `failures`.
struct COgrCatch {
    COgrSource* source = nullptr;
    std::vector<std::string>* notes = nullptr;
    std::string* failures = nullptr;
};

struct COgrSource::Impl {
    std::string displayName;
    GisOptions options;
    GDALDatasetUniquePtr dataset;
    std::vector<COgrLayerState> layers;
    bool swapXy = true;
    std::function<void(const std::string&)> note; // the source's notes

    // The system coordinates are written in: --t-srs, else the EPSG code of --coord-sys; none for a local
    // system, whose coordinates are written as the source holds them.
    OGRSpatialReference target;
    bool hasTarget = false;
    std::string targetLabel; // "--coord-sys 2000-6" or "--t-srs EPSG:2177"
    std::string targetName;  // its name for messages, made once: threads must not ask the system for it

    // The fetching side.
    size_t current = 0;      // the layer being read
    bool started = false;    // its filter and fields are set for reading
    long long position = 0;  // features read from it
    long long read = 0;      // features read from all layers
    long long total = 0;     // features of all layers
    bool totalKnown = false; // counted, and every layer could count its features
    COgrArrowLayer arrow;    // the layer's stream, when it is read so
    bool arrowOn = false;

    // The run's side: the unit it was handed last.
    size_t shownLayer = 0;
    long long shownFid = 0, shownRead = 0;

    // Reading in the run's thread.
    COgrCatch mainCatch;
    COgrUnit mainUnit;
    COgrConvertRoom mainRoom;

    ~Impl();
    bool SetTarget(CSourceProblem& problem);
    bool SelectLayers(bool countFeatures, CSourceProblem& problem);
    OGRLayer* FindLayer(const std::string& name);
    std::string LayerList();
    bool AddLayer(OGRLayer& layer, const SwdeMapLayer* map, bool isQuery, bool countFeatures,
                  CSourceProblem& problem);
    bool CheckFilter(COgrLayerState& state, const std::string& at, CSourceProblem& problem);
    bool PlanFields(COgrLayerState& state, const std::string& at, CSourceProblem& problem);
    bool MakeTransform(COgrLayerState& state, CSourceProblem& problem);
    void StartLayer(COgrLayerState& state);
    void EndLayer(COgrLayerState& state);
    std::string MapAt(const SwdeMapLayer* map, int line) const;

    /// On the fetching thread: the next feature, the end of a layer, of the source or its failure.
    void Fetch(COgrUnit& out);
    bool FetchRow(COgrLayerState& state, COgrUnit& out);
    void Capture(const OGRFeature& feature, const COgrLayerState& state, COgrUnit& out) const;
    /// In the thread that opened the source, once per converting thread: copies of what conversions
    /// change.
    COgrConvertRoom MakeRoom() const;
    /// On any thread: the feature of `unit` as a host object, and with `builder` its record.
    void Convert(COgrUnit& unit, COgrConvertRoom& room, const CRecordBuilder* builder) const;
    int BaseTypeOf(const CSwdeObject& object, COgrConvertRoom& room) const;
    CInputSource::Status Judge(const OGRGeometry* geometry, COgrUnit& unit, COgrConvertRoom& room,
                               std::string& problem) const;
    std::string WhereOf(size_t layer, long long fid) const;
};
