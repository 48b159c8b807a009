// The round trip: the bundled precinct and the GIS test GeoPackage exported with swde-export, read back
// through the driver and compared with their sources feature by feature (every attribute, every vertex
// within 1e-9 m, every arc on its circle with its sweep and its middle within 1e-6 m), then written again
// by the driver from its own reading, which gives the same file byte for byte.
#include "GdalTestSupport.h"
#include "GeometryPieces.h"
#include "GisTestLayers.h"
#include "JsonLinesReader.h"
#include "TestSupport.h"
#include "common/SwdeText.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Both tests export a source into a scratch directory with the swde-export tool, open the result
// through the driver, and walk the source in its own order while taking the next feature of the
// matching layer, so they rely on a layer returning its records in the order of export. The
// GeoPackage is compared with GDAL's own reading of it; for the precinct the expected values come
// from running the exporter's configuration over the source objects. At the end the dataset is
// closed and the file written again under this same fixed time, without which the bytes could not
// be expected to match.
const char* const kTimestamp = "2015-03-07T09:05:03";

// Single quotes keep blanks and special characters literal for the shell; the text itself must
// hold no single quote, which would end the quoting.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

/// Runs swde-export in `dir` with `args`; its exit status.
int RunExport(const std::string& dir, const std::string& args) {
    // The tool runs inside the scratch directory, so bare file names in args resolve there, and it
    // does not start if the cd fails. Its output lands in export.txt, which the tests print when
    // the status is not 0.
    return RunCommand("cd " + Quote(dir) + " && " + Quote(SWDE_EXPORT_TOOL) + " " + args +
                      " > export.txt 2>&1");
}

/// ogr2ogr -f SWDE of the driver's reading of `swd`, with the configuration `config`.
void ExpectTheSameFileWrittenAgain(const std::string& swd, const std::string& config,
                                   const std::string& dir) {
    std::string errors;
    // The coordinate system and the timestamp repeat what the first export was given. dir is
    // joined to the file name as it is, so it must end in a separator.
    ASSERT_TRUE(Translate(dir + "again.swd", swd,
                          {"-f", "SWDE", "-dsco", "CONFIG=" + config, "-dsco", "COORD_SYS=2000-6", "-dsco",
                           std::string("TIMESTAMP=") + kTimestamp},
                          &errors))
        << errors;
    // The check is on the raw bytes, line ends included; only the diff printed on failure goes
    // through ToLf.
    std::string original = ReadFile(swd), again = ReadFile(dir + "again.swd");
    EXPECT_EQ(again, original) << Diff(ToLf(original), ToLf(again));
}

// A moment to the whole second. Parts left unset are zero, so a date alone equals the same date at
// midnight.
struct Time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const Time& o) const {
        return year == o.year && month == o.month && day == o.day && hour == o.hour && minute == o.minute &&
               second == o.second;
    }
};

// The seconds arrive as a float and are truncated, 3.9 becoming 3, and the zone is read but
// dropped, so values that differ only in a fraction of a second or in the zone compare equal.
Time TimeOf(const OGRFeature& f, int i) {
    Time t;
    int zone = 0;
    float second = 0;
    f.GetFieldAsDateTime(i, &t.year, &t.month, &t.day, &t.hour, &t.minute, &second, &zone);
    t.second = static_cast<int>(second);
    return t;
}

// --- The GIS test GeoPackage --------------------------------------------------------------------------

// Every field of the source feature has its value in the feature read back; a null header flag is the
// exporter's default.
void CompareFields(const OGRFeature& source, const OGRFeature& read, const std::string& where) {
    const OGRFeatureDefn& defn = *source.GetDefnRef();
    for (int i = 0; i < defn.GetFieldCount(); ++i) {
        const std::string name = defn.GetFieldDefn(i)->GetNameRef();
        // appCode chooses the layer a feature is written to, and the test uses it to find that
        // layer, so it is not looked for among the attributes.
        if (name == "appCode")
            continue;
        const int k = read.GetFieldIndex(name.c_str());
        // A failed ASSERT leaves this function only; the caller still goes on to compare the
        // geometry.
        ASSERT_GE(k, 0) << where << ": no field " << name;
        const std::string at = where + ", field " + name;
        // GetFieldAsInteger gives 0 for a null field, so a null in the source matches a 0 read
        // back. The check for nulls below would reject that pair, hence the early branch.
        if (name == "headerFlag") {
            EXPECT_EQ(source.GetFieldAsInteger(i), read.GetFieldAsInteger(k)) << at;
            continue;
        }
        // A value must be null on both sides or on neither, after which testing the source alone
        // is enough.
        ASSERT_EQ(source.IsFieldSetAndNotNull(i), read.IsFieldSetAndNotNull(k)) << at;
        if (!source.IsFieldSetAndNotNull(i))
            continue;
        switch (defn.GetFieldDefn(i)->GetType()) {
        case OFTReal:
            // Equality is exact, with no tolerance: the number written to the file must give back
            // the same double.
            EXPECT_EQ(source.GetFieldAsDouble(i), read.GetFieldAsDouble(k)) << at;
            break;
        case OFTInteger:
        case OFTInteger64:
            EXPECT_EQ(source.GetFieldAsInteger64(i), read.GetFieldAsInteger64(k)) << at;
            break;
        case OFTDate:
        case OFTDateTime:
            EXPECT_TRUE(TimeOf(source, i) == TimeOf(read, k)) << at << ": " << read.GetFieldAsString(k);
            break;
        default:
            EXPECT_STREQ(source.GetFieldAsString(i), read.GetFieldAsString(k)) << at;
        }
    }
}

// A line record holds its line straight through the points of its arcs, as swde-export writes it.
void CompareGeometry(const OGRGeometry* source, const OGRGeometry* read, bool line,
                     const std::string& where) {
    // A missing or an empty source geometry must read back as no geometry at all. Once this holds,
    // a non-null read also means a non-null source, which the next block dereferences.
    ASSERT_EQ(source == nullptr || source->IsEmpty(), read == nullptr) << where;
    if (read) {
        // The line flag is applied to the source only; the geometry read back is taken as it
        // stands.
        EXPECT_EQ(ComparePieces(PiecesOf(*source, line), PiecesOf(*read)), "") << where;
    }
}

TEST(RoundTrip, TheGisTestGeoPackageReadsBackAsItsSourceAndWritesTheSameFile) {
    ScratchDir dir;
    RegisterGdalWithSwde();
    // The export names swde.ini without a directory, so the configuration has to lie in the
    // scratch directory where the tool runs.
    WriteFile(dir.File("swde.ini"), ReadFile(DataPath("cli/gis/swde.ini")));
    WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("cli/swde-id.ini")));
    ASSERT_EQ(WriteGisSource(dir.File("layers.gpkg"), "GPKG", AllLayers()), "");
    ASSERT_EQ(RunExport(dir.Path(), std::string("-c swde.ini -o layers.swd --coord-sys 2000-6 --timestamp ") +
                                        kTimestamp + " layers.gpkg"),
              0)
        << ReadFile(dir.File("export.txt"));

    GDALDatasetUniquePtr source(GDALDataset::Open(dir.File("layers.gpkg").c_str(), GDAL_OF_VECTOR));
    GDALDatasetUniquePtr read = OpenSwde(dir.File("layers.swd"));
    ASSERT_TRUE(source && read);
    int compared = 0;
    for (OGRLayer* layer : source->GetLayers()) {
        for (auto& feature : *layer) {
            // A source layer with an appCode field can feed several layers of the SWDE file, each
            // feature naming its own; without that field the name of the source layer is the type.
            const int code = feature->GetFieldIndex("appCode");
            const std::string type = code >= 0 ? feature->GetFieldAsString(code) : layer->GetName();
            OGRLayer* back = read->GetLayerByName(type.c_str());
            ASSERT_NE(back, nullptr) << type;
            // The reading position of each layer is kept between calls and never reset here, so
            // features of one type must follow each other as in the source, even when they come
            // from different source layers.
            OGRFeatureUniquePtr readBack(back->GetNextFeature());
            ASSERT_TRUE(readBack) << type;
            std::string where =
                std::string(layer->GetName()) + " feature " + std::to_string(feature->GetFID());
            CompareFields(*feature, *readBack, where);
            CompareGeometry(feature->GetGeometryRef(), readBack->GetGeometryRef(), type == "G5LIN", where);
            ++compared;
        }
    }
    // The count catches a loop that ended early or met no features, which would otherwise pass
    // with nothing compared.
    EXPECT_EQ(compared, 11);
    read.reset();
    ExpectTheSameFileWrittenAgain(dir.File("layers.swd"), dir.File("swde.ini"), dir.Path());
}

// --- The bundled precinct -----------------------------------------------------------------------------

/// What the configuration makes of a host object's attributes: the values of its value methods, the
/// SWDE values of its dictionaries.
class CPrecinctConfig {
public:
    // The exporter serves only as the holder of the configuration and of its conversions; this
    // class opens no export with it.
    explicit CPrecinctConfig(const std::string& configDir)
        : exporter("unused.swd", "unused.log", snItems, hostNumber, exported, "", "2000-6", "", "", "", "") {
        // The name must be set before ReadCfg, which is given the directory and the name of the
        // identification file but not this one.
        exporter.SetIniFName("swde.ini");
        // Only a fatal error clears ok; a lesser one still counts as a configuration that was
        // read.
        ok = !exporter.ReadCfg(configDir.c_str(), "", "swde-id.ini").IsFatal();
    }
    bool ok = false;

    const CSwgCodeConv* Conversion(const CSwdeObject& object) {
        return exporter.FindCodeConv(object.appCode);
    }

    /// `object` with the attributes its value methods compute.
    CSwdeObject Computed(const CSwdeObject& object) {
        // The value methods work on a copy, so the caller's object keeps what the reader gave it.
        // Without a conversion the copy comes back unchanged.
        CSwdeObject copy = object;
        if (const CSwgCodeConv* conv = Conversion(object)) {
            EXPECT_EQ(SwdeApplyValueMethods(exporter, *conv, copy).GetCode(), 0);
        }
        return copy;
    }

    /// The attribute conversion of `name` for `conv`, its own or its group's.
    const CSwgAttrConv* Attr(const CSwgCodeConv& conv, const std::string& name) const {
        // The type's own attributes come first and so take precedence over a group's attribute of
        // the same name. Then the groups of the configuration are searched in order and the first
        // match wins; nullptr means no attribute has the name.
        for (const CSwgAttrConv& attr : conv.attrs) {
            if (attr.name.view() == name)
                return &attr;
        }
        for (const CSwgCodeConv& group : exporter.groups) {
            for (const CSwgAttrConv& attr : group.attrs) {
                if (attr.name.view() == name)
                    return &attr;
            }
        }
        return nullptr;
    }

    /// The text an attribute's dictionary gives for a host text (Windows-1250), as UTF-8.
    std::string Translated(const CSwdeObject& object, const CSwgAttrConv& attr, const std::string& text) {
        // Methods 1 to 100 go through a dictionary. For others, such as 0 or 101, the text is only
        // recoded, the value methods having been applied by Computed.
        if (attr.method < 1 || attr.method > 100)
            return SwdeCp1250ToUtf8(text);
        CString value;
        bool matched = false, report = false;
        EXPECT_EQ(exporter
                      .GetDictMultiVal(object.appCode, attr.name, attr.method, text.c_str(), nullptr, value,
                                       matched, &report)
                      .GetCode(),
                  0);
        return SwdeCp1250ToUtf8(value.view());
    }

private:
    // These must stay declared before exporter: its constructor takes them, and members are
    // initialised in the order of declaration and destroyed in reverse.
    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0, exported = 0;
    CFileSWDE20 exporter;
};

Time TimeOfText(const std::string& text) {
    Time t;
    // The %*c skips whichever single character parts date from time, a T or a blank. A bare
    // 2014-05-12 stops the scan after three numbers and leaves the time at zero; the date itself
    // must use hyphens.
    std::sscanf(text.c_str(), "%d-%d-%d%*c%d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                &t.second);
    return t;
}

void CompareAttr(const CSwdeAttr& attr, const std::string& text, const OGRFeature& read, int k,
                 const std::string& at) {
    // The caller comes here only for attributes the source object has, so a null means a lost
    // value.
    ASSERT_TRUE(read.IsFieldSetAndNotNull(k)) << at;
    switch (read.GetFieldDefnRef(k)->GetType()) {
    case OFTReal:
        // A value held as a number is compared directly. Otherwise its text is parsed, and
        // std::stod throws on a text that does not start with a number, which fails the test.
        EXPECT_EQ(attr.valueKind == kValueNumber ? attr.number : std::stod(text), read.GetFieldAsDouble(k))
            << at;
        break;
    case OFTInteger64:
        // A number is expected rounded to the nearest integer, halves away from zero, so 2.5 is
        // expected as 3.
        EXPECT_EQ(attr.valueKind == kValueNumber ? std::llround(attr.number) : std::stoll(text),
                  read.GetFieldAsInteger64(k))
            << at;
        break;
    case OFTDate:
    case OFTDateTime: {
        Time expected;
        if (attr.valueKind == kValueDate)
            expected = {attr.date.year, attr.date.month,  attr.date.day,
                        attr.date.hour, attr.date.minute, attr.date.second};
        else
            expected = TimeOfText(text);
        // A date field has no time of day, so 2015-03-02 08:00:00 is expected as that day at
        // midnight.
        if (read.GetFieldDefnRef(k)->GetType() == OFTDate)
            expected.hour = expected.minute = expected.second = 0;
        EXPECT_TRUE(expected == TimeOf(read, k)) << at << ": " << read.GetFieldAsString(k);
        break;
    }
    default:
        EXPECT_EQ(text, read.GetFieldAsString(k)) << at;
    }
}

// Every attribute the configuration writes has the value it makes of the source's; attributes the
// source lacks are null.
void CompareAttributes(CPrecinctConfig& config, const CSwdeObject& object, const OGRFeature& read,
                       const std::string& where) {
    const CSwgCodeConv* conv = config.Conversion(object);
    ASSERT_NE(conv, nullptr) << where;
    CSwdeObject computed = config.Computed(object);
    // The map points into computed.attrs, so computed must outlive it unchanged. If a name occurs
    // twice, the later attribute is the one compared.
    std::map<std::string, const CSwdeAttr*> given;
    for (const CSwdeAttr& attr : computed.attrs)
        given[attr.name] = &attr;
    const OGRFeatureDefn& defn = *read.GetDefnRef();
    for (int k = 4; k < defn.GetFieldCount(); ++k) {
        const std::string name = defn.GetFieldDefn(k)->GetNameRef();
        const CSwgAttrConv* attrConv = config.Attr(*conv, name);
        if (!attrConv)
            continue; // a relation's field
        auto found = given.find(name);
        if (found == given.end()) {
            EXPECT_FALSE(read.IsFieldSetAndNotNull(k)) << where << ", field " << name;
            continue;
        }
        // The order matters: the text already comes from the value methods, and the dictionary is
        // applied to their result.
        std::string text = config.Translated(object, *attrConv, found->second->text);
        CompareAttr(*found->second, text, read, k, where + ", field " + name);
    }
}

void CompareRelations(const CSwdeObject& object, const OGRFeature& read, const std::string& where) {
    std::map<std::string, std::string> expected;
    for (const CSwdeRel& rel : object.rels) {
        // A local identifier decides the kind of the relation; the two global ones are used only
        // when it is empty.
        bool local = rel.localId[0] != '\0';
        // Relations of one name share a field, their identifiers joined by blanks in source order:
        // local 5 and 8 give "5 8", while the global pairs A B and C D give "A B C D".
        std::string& text = expected[(local ? "L_" : "G_") + SwdeCp1250ToUtf8(rel.name)];
        text += (text.empty() ? "" : " ") +
                (local ? std::string(rel.localId) : std::string(rel.globalId1) + " " + rel.globalId2);
    }
    for (const auto& [field, text] : expected)
        EXPECT_EQ(read.GetFieldAsString(field.c_str()), text) << where << ", field " << field;
}

TEST(RoundTrip, TheBundledPrecinctReadsBackAsItsSourceAndWritesTheSameFile) {
    ScratchDir dir;
    RegisterGdalWithSwde();
    const std::string precinct = std::string(SWDE20_SOURCE_DIR) + "/examples/precinct/";
    // The configuration and the objects stay in the source tree, so their paths must be absolute
    // to be found from the scratch directory.
    ASSERT_EQ(RunExport(dir.Path(), "-c " + Quote(precinct + "swde.ini") +
                                        " -o precinct.swd --coord-sys 2000-6 --tr 1412 --to 'Jan Kowalski' "
                                        "--zn swde20 --sn TR=1412 --timestamp " +
                                        kTimestamp + " " + Quote(precinct + "objects.jsonl")),
              0)
        << ReadFile(dir.File("export.txt"));
    CPrecinctConfig config(precinct);
    ASSERT_TRUE(config.ok);
    GDALDatasetUniquePtr read = OpenSwde(dir.File("precinct.swd"));
    ASSERT_TRUE(read);

    // The stream belongs to the test, which closes it after the loop, when the reader is no longer
    // used.
    std::FILE* in = std::fopen((precinct + "objects.jsonl").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    CJsonLinesReader objects(in, "objects.jsonl");
    CSwdeObject object;
    int compared = 0;
    // The loop ends on any status other than Object, be it the end of the input or an error; the
    // count below reveals a reading cut short.
    while (objects.Next(object) == CInputSource::Status::Object) {
        OGRLayer* layer = read->GetLayerByName(object.appCode);
        ASSERT_NE(layer, nullptr) << object.appCode;
        OGRFeatureUniquePtr feature(layer->GetNextFeature());
        ASSERT_TRUE(feature) << object.appCode;
        const std::string where = std::string(object.appCode) + " " + object.ident;
        // The reader holds texts in Windows-1250 and GDAL gives UTF-8, so the expected side is
        // recoded first.
        EXPECT_STREQ(feature->GetFieldAsString("ident"), SwdeCp1250ToUtf8(object.ident).c_str()) << where;
        EXPECT_STREQ(feature->GetFieldAsString("ident2"), SwdeCp1250ToUtf8(object.ident2).c_str()) << where;
        EXPECT_EQ(feature->GetFieldAsInteger("headerFlag"), object.headerFlag ? 1 : 0) << where;
        CompareAttributes(config, object, *feature, where);
        CompareRelations(object, *feature, where);
        const int base = config.Conversion(object)->baseType;
        if (base != 1 && !object.vertices.IsEmpty()) {
            ASSERT_NE(feature->GetGeometryRef(), nullptr) << where;
            EXPECT_EQ(ComparePieces(PiecesOfVertices(object.vertices, base == 4),
                                    PiecesOf(*feature->GetGeometryRef())),
                      "")
                << where;
        }
        ++compared;
    }
    std::fclose(in);
    EXPECT_EQ(compared, 14);
    read.reset();
    // The values read back are already converted, and this second writing goes by a configuration
    // of its own, not the one used for the export.
    ExpectTheSameFileWrittenAgain(dir.File("precinct.swd"), DataPath("gdal/precinct-swde.ini"), dir.Path());
}

} // namespace
