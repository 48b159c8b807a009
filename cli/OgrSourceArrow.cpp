// The columns of GDAL's Arrow stream (the Arrow C data interface): an id column first, then one per
// field fetched in the layer's order, then the geometry as WKB. Dates come as days and date-times as
// milliseconds since 1970, taken from the parts GDAL parsed, whatever their zone, which is what the
// conversion reads of a feature's date.
#include "OgrSourceArrow.h"

#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstring>

namespace {

// The Arrow format of a field GDAL gives as it gives the feature's value, or null.
const char* KindOf(const OGRFieldDefn& field) {
    // The letters are format codes of the Arrow C data interface. Map compares them with the
    // stream's schema and Value picks the type it reads by them, so a kind added here needs its
    // branch in Value. Null keeps the whole layer off the stream.
    switch (field.GetType()) {
    case OFTInteger:
        return field.GetSubType() == OFSTBoolean ? "b" : field.GetSubType() == OFSTInt16 ? "s" : "i";
    case OFTInteger64:
        return "l";
    case OFTReal:
        return field.GetSubType() == OFSTNone ? "g" : nullptr; // a float32 would lose digits
    case OFTString:
        return "u";
    case OFTDate:
        return "tdD";
    case OFTDateTime:
        return "tsm:";
    default:
        return nullptr;
    }
}

// Validity is one bit per row, lowest bit first, counted from the array's own offset: with offset
// 0, row 10 is bit 2 of byte 1. An array without nulls may leave the bitmap out, hence the null
// test.
bool IsSet(const ArrowArray& array, long long row) {
    const auto* valid = static_cast<const unsigned char*>(array.buffers[0]);
    const long long at = row + array.offset;
    return !valid || (valid[at / 8] >> (at % 8)) & 1;
}

// T must have the width of the column's format, as nothing here checks it. Booleans are packed as
// bits and cannot be read this way.
template <typename T> T At(const ArrowArray& array, long long row) {
    return static_cast<const T*>(array.buffers[1])[row + array.offset];
}

// The bytes of row `row` of a utf8 or binary column.
std::string_view Bytes(const ArrowArray& array, long long row) {
    // Row r lies between offsets r and r + 1: offsets 0, 3, 3, 8 make row 1 empty and row 2 five
    // bytes long. The view points into the batch and dies with its release.
    const int32_t* offsets = static_cast<const int32_t*>(array.buffers[1]) + array.offset;
    const char* data = static_cast<const char*>(array.buffers[2]);
    return std::string_view(data + offsets[row], static_cast<size_t>(offsets[row + 1] - offsets[row]));
}

// Year, month and day of a count of days since 1970-01-01 in the proleptic Gregorian calendar.
void CivilDay(long long days, int& year, int& month, int& day) {
    // Counts from 0000-03-01 instead, so that a leap day ends its year. Day 0 becomes 719468: era
    // 4, day 135080 of it, year 369, day 306 of that year, month index 10, which gives 1970-01-01.
    days += 719468;
    // An era is 400 years, 146097 days. The subtraction makes the division round down for days
    // before year 0.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Rounds down where C++ rounds towards zero, so that times before 1970 fall on the right day: -1
// ms is day -1, with 86399999 ms left in it, 23:59:59.999.
long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

COgrArrowLayer::~COgrArrowLayer() {
    Stop();
}

bool COgrArrowLayer::Suits(OGRLayer& layer, const char* driver, const COgrFieldMap& plan) {
    const OGRFeatureDefn& defn = *layer.GetLayerDefn();
    if (!driver || !EQUAL(driver, "GPKG") || defn.GetGeomFieldCount() > 1 ||
        !layer.TestCapability(OLCFastGetArrowStream))
        return false;
    // One field without a kind rules out the layer. Map relies on this test, since it makes a
    // string of KindOf's result, which must not be null.
    for (int index : plan.UsedFields()) {
        if (!KindOf(*defn.GetFieldDefn(index)))
            return false;
    }
    return true;
}

// The stream must name the columns expected, in their order, with the kinds expected.
bool COgrArrowLayer::Map(OGRLayer& layer, const COgrFieldMap& plan) {
    const OGRFeatureDefn& defn = *layer.GetLayerDefn();
    std::vector<int> used = plan.UsedFields();
    std::vector<Column> expected;
    expected.push_back(Column{-1, "l", 0});
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const OGRFieldDefn& field = *defn.GetFieldDefn(i);
        if (field.IsIgnored())
            continue;
        // The search needs UsedFields in ascending order. A field fetched but not read gets -2: it
        // holds its place in the column order, but its name and format go unchecked and Next skips
        // it.
        const bool read = std::binary_search(used.begin(), used.end(), i);
        expected.push_back(Column{read ? i : -2, read ? KindOf(field) : "", field.GetType()});
    }
    const bool geometry = defn.GetGeomFieldCount() == 1 && !defn.GetGeomFieldDefn(0)->IsIgnored();
    if (geometry)
        expected.push_back(Column{-1, "z", 0});
    if (schema.n_children != static_cast<int64_t>(expected.size()))
        return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        const ArrowSchema& child = *schema.children[i];
        const bool named = expected[i].field < 0 ||
                           std::strcmp(child.name, defn.GetFieldDefn(expected[i].field)->GetNameRef()) == 0;
        // The format must match exactly. "Z" or "U", with 64-bit offsets, is refused because Bytes
        // reads 32-bit ones, and so is a date-time format that names a zone.
        if (!named || (!expected[i].kind.empty() && expected[i].kind != child.format))
            return false;
    }
    // From here on a column's index is also its child's index in every batch, which Next relies
    // on.
    columns = std::move(expected);
    fidColumn = 0;
    geometryColumn = geometry ? static_cast<int>(columns.size()) - 1 : -1;
    fields = static_cast<size_t>(defn.GetFieldCount());
    return true;
}

bool COgrArrowLayer::Start(OGRLayer& layer, const COgrFieldMap& plan) {
    // GDAL allows one active stream per layer, so an earlier one is released first.
    Stop();
    const char* options[] = {"INCLUDE_FID=YES", "MAX_FEATURES_IN_BATCH=1024", nullptr};
    if (!layer.GetArrowStream(&stream, const_cast<char**>(options)))
        return false;
    // Set before the schema is asked for, so that Stop also releases the stream when the schema or
    // the mapping fails.
    started = true;
    if (stream.get_schema(&stream, &schema) != 0 || !Map(layer, plan)) {
        Stop();
        return false;
    }
    return true;
}

// May be called at any time and repeatedly: a zeroed structure has no release callback, so nothing
// is released twice.
void COgrArrowLayer::Stop() {
    if (batch.release)
        batch.release(&batch);
    if (schema.release)
        schema.release(&schema);
    if (started && stream.release)
        stream.release(&stream);
    started = false;
    batch = ArrowArray{};
    schema = ArrowSchema{};
    stream = ArrowArrayStream{};
    row = 0;
}

void COgrArrowLayer::Value(const Column& column, const ArrowArray& array, long long r,
                           COgrFieldValues& values) const {
    // A null leaves the field as Begin left it.
    if (!IsSet(array, r))
        return;
    const char kind = column.kind[0];
    if (kind == 'u') {
        values.SetText(column.field, Bytes(array, r));
    } else if (kind == 'g') {
        values.SetReal(column.field, At<double>(array, r));
    } else if (kind == 'l') {
        values.SetInteger(column.field, column.type, At<int64_t>(array, r));
    } else if (kind == 'i') {
        values.SetInteger(column.field, column.type, At<int32_t>(array, r));
    } else if (kind == 's') {
        values.SetInteger(column.field, column.type, At<int16_t>(array, r));
    } else if (kind == 'b') {
        const auto* bits = static_cast<const unsigned char*>(array.buffers[1]);
        const long long at = r + array.offset;
        values.SetInteger(column.field, column.type, (bits[at / 8] >> (at % 8)) & 1);
    } else {
        int parts[6] = {};
        float second = 0;
        long long days = At<int32_t>(array, r);
        // Both date kinds begin with 't', so the whole format tells them apart. The days read
        // above count for "tdD" only; here they are replaced by those derived from the 64-bit
        // milliseconds.
        if (column.kind == "tsm:") {
            const long long ms = At<int64_t>(array, r);
            days = FloorDiv(ms, 86400000);
            const long long inDay = ms - days * 86400000;
            parts[3] = static_cast<int>(inDay / 3600000);
            parts[4] = static_cast<int>(inDay / 60000 % 60);
            second = static_cast<float>(inDay % 60000) / 1000.0f;
        }
        CivilDay(days, parts[0], parts[1], parts[2]);
        values.SetDate(column.field, column.type, parts, second);
    }
}

COgrArrowLayer::Row COgrArrowLayer::Next(long long& fid, COgrFieldValues& values,
                                         std::vector<unsigned char>& wkb, bool& hasGeometry, bool& refetch,
                                         std::string& problem) {
    // Needs a successful Start. It is a loop because a batch may hold no rows, which does not end
    // the stream.
    while (!batch.release || row >= batch.length) {
        if (batch.release)
            batch.release(&batch);
        batch = ArrowArray{};
        row = 0;
        if (stream.get_next(&stream, &batch) != 0) {
            // The text belongs to the stream and may be null, so it is copied before anything else
            // is asked of the stream.
            const char* why = stream.get_last_error(&stream);
            problem = why && *why ? why : "";
            return Row::Failed;
        }
        // A successful call that leaves no release callback is how an Arrow stream marks its end.
        if (!batch.release)
            return Row::End;
    }
    const long long r = row++;
    fid = At<int64_t>(*batch.children[fidColumn], r);
    // Sized by all fields of the layer, not by the columns, because values are set under the
    // layer's field indexes.
    values.Begin(fields);
    for (const Column& column : columns) {
        if (column.field >= 0)
            Value(column, *batch.children[&column - columns.data()], r, values);
    }
    hasGeometry = false;
    refetch = false;
    // The caller's buffer may still hold the previous row's geometry, which a row without one must
    // not inherit.
    wkb.clear();
    if (geometryColumn >= 0) {
        const ArrowArray& geometry = *batch.children[geometryColumn];
        hasGeometry = IsSet(geometry, r);
        refetch = !hasGeometry;
        if (hasGeometry) {
            std::string_view bytes = Bytes(geometry, r);
            wkb.assign(bytes.begin(), bytes.end());
        }
    }
    return Row::Feature;
}
