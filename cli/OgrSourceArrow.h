// A GeoPackage layer read through GDAL's Arrow stream: batches of rows, column by column, which GDAL
// reads several times as fast as it hands out features one by one. Each row gives what a feature gives
// the conversion (its id, the values of the fields read, its geometry as WKB), so the run is that of a
// layer read feature by feature. Only layers whose fields all come through the stream as OGR gives them
// are read so; a row without geometry is fetched again as a feature, so that a geometry GDAL cannot
// read is told as such, not taken for none.
#pragma once

#include "OgrFields.h"

#include <ogr_recordbatch.h>

#include <string>
#include <vector>

class OGRLayer;

class COgrArrowLayer {
public:
    COgrArrowLayer() = default;
    ~COgrArrowLayer();
    COgrArrowLayer(const COgrArrowLayer&) = delete;
    COgrArrowLayer& operator=(const COgrArrowLayer&) = delete;

    /// Whether `layer` of data set driver `driver` may be read so with the plan `plan` (its filter and
    /// fetched fields already set).
    static bool Suits(OGRLayer& layer, const char* driver, const COgrFieldMap& plan);
    /// Starts reading `layer` from its beginning; false, with nothing started, when its stream does not
    /// have the columns expected.
    bool Start(OGRLayer& layer, const COgrFieldMap& plan);

    enum class Row { Feature, End, Failed };
    /// The next row: its id, its values and its geometry (`hasGeometry`, `wkb`); `refetch` when it has
    /// none and is to be fetched again as a feature. Failed: GDAL's reason in `problem`.
    Row Next(long long& fid, COgrFieldValues& values, std::vector<unsigned char>& wkb, bool& hasGeometry,
             bool& refetch, std::string& problem);
    void Stop();

private:
    struct Column {
        int field = -1; // its field, -1 for the id and the geometry
        std::string kind;
        int type = 0;
    };
    bool Map(OGRLayer& layer, const COgrFieldMap& plan);
    void Value(const Column& column, const ArrowArray& array, long long row, COgrFieldValues& values) const;

    bool started = false;
    ArrowArrayStream stream{};
    ArrowSchema schema{};
    ArrowArray batch{};
    long long row = 0;
    size_t fields = 0;
    std::vector<Column> columns;
    int fidColumn = -1, geometryColumn = -1;
};
