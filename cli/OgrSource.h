// A GIS source read through GDAL/OGR: any vector data set GDAL opens (GeoPackage, Shapefile, GeoJSON,
// FlatGeobuf, CSV with WKT, a PostGIS connection string, ...). Its layers are read one after the other,
// each feature becoming one host object (see OgrFields.h and OgrGeometry.h for the mapping).
#pragma once

#include "ExportOptions.h"
#include "GisName.h"
#include "InputSource.h"

#include <functional>
#include <memory>
#include <string>

struct COgrCatch;
struct COgrUnit;

/// The features of a GIS source's layers as host objects.
class COgrSource : public CInputSource {
public:
    using NoteHandler = std::function<void(const std::string&)>;

    /// Opens the data set `name` and prepares its layers: the selection (the mapping's, --layer's or
    /// every layer but QGIS's style table), the attribute filters, the reprojections and the field plans.
    /// With `countFeatures` the features are counted first, for Fraction(). Warnings of GDAL and the
    /// notes of the reprojections go to `notes`. With `options.threads` above one the features are
    /// fetched on a thread of their own and turned into objects on threads - 1 others. On failure returns
    /// null and describes the problem: a usage problem when the command line or the mapping names what the
    /// source lacks.
    static std::unique_ptr<COgrSource> Open(const std::string& name, const GisOptions& options,
                                            bool countFeatures, NoteHandler notes, CSourceProblem& problem);
    ~COgrSource() override;

    Status Next(CSwdeObject& object) override;
    /// "<source>: layer '<name>', feature <fid>"; a feature without an id is given its 1-based position.
    std::string Where() const override;
    std::string PositionKey() const override;
    const char* UnitName() const override { return "feature"; }
    double Fraction() const override;
    /// Once lent, the converting threads build the records of the objects they convert.
    void SetRecordBuilder(const CRecordBuilder* builder) override;

private:
    struct Impl;
    struct Threads;
    COgrSource();
    bool Prepare(const std::string& name, const GisOptions& options, bool countFeatures,
                 CSourceProblem& problem);
    static void PushCatch(COgrCatch& place);
    bool Deliver(COgrUnit& unit, CSwdeObject& object, Status& status);
    void StartThreads(int converters);
    Status NextFromThreads(CSwdeObject& object);

    std::unique_ptr<Impl> impl;
    std::unique_ptr<Threads> threads; // null: read in the run's thread
    bool handlerPushed = false;
};

/// Checks a coordinate system as --t-srs takes it (an EPSG code, WKT, a PROJ string, ...).
bool OgrCheckSrs(const std::string& srs, std::string& problem);
