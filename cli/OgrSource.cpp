// Reading a GIS source through GDAL's C++ API. GDAL's own messages are caught while the source lives:
// failures become the source's problems, warnings its notes, so nothing reaches the terminal in GDAL's
// style beside the tool's.
#include "OgrSource.h"

#include "OgrFields.h"
#include "OgrGeometry.h"
#include "ToolText.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace {

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using TransformPtr = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

struct LayerState {
    OGRLayer* layer = nullptr;
    std::string name;
    std::unique_ptr<COgrFieldMap> fields;
    TransformPtr transform;
};

std::string LastGdalError() {
    std::string text = CPLGetLastErrorMsg();
    return text.empty() ? std::string("GDAL gave no reason") : text;
}

std::string Quoted(const std::string& utf8) {
    return "'" + ToolTextShown(utf8) + "'";
}

void RegisterDrivers() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

bool HasOption(const std::vector<std::string>& options, const char* name) {
    size_t length = std::char_traits<char>::length(name);
    return std::any_of(options.begin(), options.end(), [&](const std::string& option) {
        return option.size() > length && option[length] == '=' && EQUALN(option.c_str(), name, length);
    });
}

GDALDataset* OpenDataset(const std::string& name, const std::vector<std::string>& openOptions) {
    std::vector<const char*> list;
    for (const std::string& option : openOptions)
        list.push_back(option.c_str());
    list.push_back(nullptr);
    return GDALDataset::Open(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
                             list.data(), nullptr);
}

bool MakeTransform(OGRLayer& layer, const std::string& targetSrs, TransformPtr& transform,
                   std::string& problem) {
    const OGRSpatialReference* layerSrs = layer.GetSpatialRef();
    // GeoPackage layers without a coordinate system report the placeholders of its srs_id 0 and -1.
    const char* srsName = layerSrs ? layerSrs->GetName() : nullptr;
    if (!layerSrs || (srsName && STARTS_WITH_CI(srsName, "Undefined "))) {
        problem =
            "layer " + Quoted(layer.GetName()) + " has no coordinate system, so --t-srs cannot reproject it";
        return false;
    }
    // Both ends in the order GIS sources keep, easting first, whatever the authorities define; the tool
    // swaps the axes itself afterwards.
    OGRSpatialReference source(*layerSrs), target;
    source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (target.SetFromUserInput(targetSrs.c_str()) != OGRERR_NONE) {
        problem = "--t-srs " + Quoted(targetSrs) + ": " + LastGdalError();
        return false;
    }
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    transform.reset(OGRCreateCoordinateTransformation(&source, &target));
    if (!transform) {
        problem = "layer " + Quoted(layer.GetName()) + ": no transformation to --t-srs " + Quoted(targetSrs) +
                  ": " + LastGdalError();
        return false;
    }
    return true;
}

// Fields the tool never reads are not fetched at all; names a layer lacks are left out, as OGR refuses them.
void IgnoreFields(OGRLayer& layer, const std::vector<std::string>& names) {
    std::vector<const char*> list = {"OGR_STYLE"};
    for (const std::string& name : names) {
        if (layer.GetLayerDefn()->GetFieldIndex(name.c_str()) >= 0)
            list.push_back(name.c_str());
    }
    list.push_back(nullptr);
    (void)layer.SetIgnoredFields(list.data());
}

} // namespace

struct COgrSource::Impl {
    std::string displayName;
    std::string where;
    GDALDatasetUniquePtr dataset;
    std::vector<LayerState> layers;
    bool swapXy = true;
    bool handlerPushed = false;

    size_t current = 0;      // the layer being read
    long long position = 0;  // features read from it
    long long fid = 0;       // of the feature last read
    long long read = 0;      // features read from all layers
    long long total = 0;     // features of all layers
    bool totalKnown = false; // counted, and every layer could count its features

    bool AddLayer(OGRLayer& layer, const GisOptions& options, bool countFeatures, std::string& problem);
    bool SelectLayers(const GisOptions& options, bool countFeatures, std::string& problem);
};

bool COgrSource::Impl::AddLayer(OGRLayer& layer, const GisOptions& options, bool countFeatures,
                                std::string& problem) {
    LayerState state;
    state.layer = &layer;
    state.name = layer.GetName();
    if (!options.where.empty() && layer.SetAttributeFilter(options.where.c_str()) != OGRERR_NONE) {
        problem =
            "layer " + Quoted(state.name) + ": --where " + Quoted(options.where) + ": " + LastGdalError();
        return false;
    }
    if (!options.targetSrs.empty() && !MakeTransform(layer, options.targetSrs, state.transform, problem))
        return false;
    IgnoreFields(layer, options.ignoredFields);
    state.fields = std::make_unique<COgrFieldMap>(*layer.GetLayerDefn(), state.name, options);
    if (countFeatures) {
        GIntBig count = layer.GetFeatureCount(TRUE);
        totalKnown = totalKnown && count >= 0;
        total += std::max<GIntBig>(count, 0);
    }
    layer.ResetReading();
    layers.push_back(std::move(state));
    return true;
}

bool COgrSource::Impl::SelectLayers(const GisOptions& options, bool countFeatures, std::string& problem) {
    if (options.layers.empty()) {
        for (int i = 0; i < dataset->GetLayerCount(); ++i) {
            if (!AddLayer(*dataset->GetLayer(i), options, countFeatures, problem))
                return false;
        }
        if (layers.empty())
            problem = displayName + " holds no vector layer";
        return !layers.empty();
    }
    for (size_t i = 0; i < options.layers.size(); ++i) {
        const std::string& name = options.layers[i];
        auto given = options.layers.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::find(options.layers.begin(), given, name) != given) {
            problem = "--layer " + Quoted(name) + " is given twice";
            return false;
        }
        OGRLayer* layer = dataset->GetLayerByName(name.c_str());
        if (!layer) {
            problem = displayName + " has no layer " + Quoted(name) + " (its layers:";
            for (int k = 0; k < dataset->GetLayerCount(); ++k)
                problem += std::string(k ? ", " : " ") + Quoted(dataset->GetLayer(k)->GetName());
            problem += dataset->GetLayerCount() == 0 ? " none)" : ")";
            return false;
        }
        if (!AddLayer(*layer, options, countFeatures, problem))
            return false;
    }
    return true;
}

COgrSource::COgrSource() : impl(std::make_unique<Impl>()) {}

COgrSource::~COgrSource() {
    impl->layers.clear();
    impl->dataset.reset();
    if (impl->handlerPushed)
        CPLPopErrorHandler();
}

std::unique_ptr<COgrSource> COgrSource::Open(const std::string& name, const GisOptions& options,
                                             bool countFeatures, NoteHandler notes, CSourceProblem& problem) {
    std::unique_ptr<COgrSource> source(new COgrSource());
    source->SetNoteHandler(std::move(notes));
    if (!source->Prepare(name, options, countFeatures, problem.text))
        return nullptr;
    return source;
}

bool COgrSource::Prepare(const std::string& name, const GisOptions& options, bool countFeatures,
                         std::string& problem) {
    RegisterDrivers();
    PushNoteHandler();
    impl->handlerPushed = true;
    impl->displayName = OgrDisplayName(name);
    impl->swapXy = options.swapXy;
    impl->where = options.where;
    impl->totalKnown = countFeatures;
    std::vector<std::string> openOptions = options.openOptions;
    impl->dataset.reset(OpenDataset(name, openOptions));
    // A CSV file's geometry column (WKT) is its geometry; without this option it would also be an
    // attribute, a text longer than any attribute holds.
    if (impl->dataset && impl->dataset->GetDriver() &&
        EQUAL(impl->dataset->GetDriver()->GetDescription(), "CSV") &&
        !HasOption(openOptions, "KEEP_GEOM_COLUMNS")) {
        openOptions.push_back("KEEP_GEOM_COLUMNS=NO");
        impl->dataset.reset(OpenDataset(name, openOptions));
    }
    if (!impl->dataset) {
        problem = "cannot open " + impl->displayName + " as a GIS source: " + LastGdalError();
        return false;
    }
    return impl->SelectLayers(options, countFeatures, problem);
}

// GDAL keeps its error handlers per thread: each thread that reads the source sends the warnings of its
// reads to the source's notes.
void COgrSource::PushNoteHandler() {
    CPLPushErrorHandlerEx(
        [](CPLErr level, CPLErrorNum, const char* text) {
            auto* self = static_cast<COgrSource*>(CPLGetErrorHandlerUserData());
            if (level == CE_Warning && text)
                self->Note(std::string("GDAL: ") + text);
        },
        this);
}

void COgrSource::AttachThread() {
    PushNoteHandler();
}

void COgrSource::DetachThread() {
    CPLPopErrorHandler();
}

CInputSource::Status COgrSource::Next(CSwdeObject& object) {
    while (impl->current < impl->layers.size()) {
        LayerState& state = impl->layers[impl->current];
        CPLErrorReset();
        OGRFeatureUniquePtr feature(state.layer->GetNextFeature());
        if (!feature) {
            if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) {
                message =
                    impl->displayName + ": layer " + Quoted(state.name) + ": read error: " + LastGdalError();
                // Most drivers check an attribute filter only when they first read with it.
                if (impl->position == 0 && !impl->where.empty())
                    message += " (the layer's first read, with --where " + Quoted(impl->where) + ")";
                return Status::ReadError;
            }
            ++impl->current;
            impl->position = 0;
            continue;
        }
        ++impl->read;
        ++impl->position;
        impl->fid = feature->GetFID() == OGRNullFID ? impl->position : feature->GetFID();
        ResetSwdeObject(object);
        std::string problem;
        OGRGeometry* geometry = feature->GetGeometryRef();
        bool ok = state.fields->Fill(*feature, object, problem);
        if (ok && geometry && state.transform && geometry->transform(state.transform.get()) != OGRERR_NONE) {
            problem = "geometry: cannot be reprojected to --t-srs: " + LastGdalError();
            ok = false;
        }
        if (ok && geometry)
            ok = OgrGeometryToVertices(*geometry, impl->swapXy, object.vertices, problem);
        if (!ok) {
            message = Where() + ": " + problem;
            return Status::Error;
        }
        return Status::Object;
    }
    return Status::End;
}

std::string COgrSource::Where() const {
    size_t layer = std::min(impl->current, impl->layers.size() - 1);
    return impl->displayName + ": layer " + Quoted(impl->layers[layer].name) + ", feature " +
           std::to_string(impl->fid);
}

std::string COgrSource::PositionKey() const {
    return "L" + std::to_string(impl->current) + "." + std::to_string(impl->fid);
}

double COgrSource::Fraction() const {
    if (!impl->totalKnown)
        return -1;
    if (impl->total == 0 || impl->read >= impl->total)
        return 1;
    return static_cast<double>(impl->read) / static_cast<double>(impl->total);
}

bool OgrCheckSrs(const std::string& srs, std::string& problem) {
    RegisterDrivers();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    OGRSpatialReference reference;
    bool ok = reference.SetFromUserInput(srs.c_str()) == OGRERR_NONE;
    if (!ok)
        problem = LastGdalError();
    CPLPopErrorHandler();
    return ok;
}
