// Reading SWDE files through the driver, registered in the test program: layers, fields and their
// types, geometry with arcs and holes, the checksum, files of other producers, and the two ways of
// reading features (layer by layer, and the whole file in its order).
#include "CheckFixture.h"
#include "GdalTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <string>
#include <vector>

using namespace swdetest;

namespace {

// Builds SWDE files from short text sections, writes each into a scratch directory, opens it with
// the driver and checks what OGR returns. The section and record constants are combined by
// SwdeBody, and the fixture's helpers all end in Open, which writes the bytes and remembers the
// path. Tests that look at messages create their ErrorCapture before opening, since it collects
// only what is raised while it lives. Damage meant to break the checksum is done to the finished
// bytes, other changes before the checksum is computed.
const char* const kSp = "  B, G5NOS, ZN,;\n  B, G5PEW, FL,,;\n  B, G5WRT, NO,;\n  B, G5DWR, DN,;\n"
                        "  B, G5DTW, DH,;\n  B, G5GDZ, HR,;\n  B, G5NRP, ZN,;\n  B, G5MSC, ZN,;\n"
                        "  W, G5RADR;\n  W, G5RKRG;\n";
// The order of the types fixes the layer numbers used below: G5DZE is layer 0, G5PZG layer 1 and
// G5ADR layer 2. Their bases RO, RP and RD stand for an area, a point and no geometry.
const char* const kSt =
    "TD, G5DZE, RO;\n  TP, G5NOS;\n  TP, G5PEW;\n  TP, G5WRT;\n  TP, G5DWR;\n  TP, G5DTW;\n"
    "  TP, G5GDZ;\n  WR, G5RADR;\n  WR, G5RKRG;\nX;\n"
    "TD, G5PZG, RP;\n  TP, G5NRP;\nX;\nTD, G5ADR, RD;\n  TP, G5MSC;\nX;\n";
// One value for each attribute type of kSp, so that each conversion is exercised. The relation
// G5RADR occurs twice to show how repeated values share a field, and the three points are not
// closed in the file.
const char* const kParcel =
    "RO,,G5DZE,DZ.1,P.1,11;\n  GL;\n  K,+;\n  P, G,5712100,6543100,;\n"
    "  P, G,5712100,6543180,;\n  P, G,5712160,6543180,;\n  PZ;\n  GX;\n"
    "  D, G5NOS, D,12/3\n  D, G5PEW, D,4800.5\n  D, G5WRT, D,48500\n"
    "  D, G5DWR, D,2014.05.12\n  D, G5DTW, D,2015.03.02-08:00:00\n  D, G5GDZ, D,09:05:03\n"
    "  WL, G5RADR, ADR.1;\n  WL, G5RADR, ADR.2;\n"
    "  WG, G5RKRG, PL.PZGiK.994, P.1412.2015.17;\nX;\n";
// Tests that need distinct records replace the first "PZG.1", which is the identifier in the
// header line; the type code before it does not match that text.
const char* const kPoint = "RP,,G5PZG,PZG.1,,12;\n  P, G,5712100,6543100,187.25;\n"
                           "  D, G5NRP, D,141201_1.0001.101\nX;\n";
// Has letters outside ASCII, which must survive the way to ISO-8859-2 and back, and no geometry
// lines.
const char* const kAddress = "RD,,G5ADR,ADR.1,,12;\n  D, G5MSC, D,Łódź\nX;\n";

// The parameterised fixtures below derive from this one to use the same helpers.
class SwdeRead : public ::testing::Test {
protected:
    void SetUp() override { RegisterGdalWithSwde(); }

    /// Writes the bytes of a file and opens it.
    GDALDatasetUniquePtr Open(const std::string& bytes, const std::vector<std::string>& options = {}) {
        // A new name for each call lets one test keep several data sets open without overwriting a
        // file still in use.
        path = dir.File("in" + std::to_string(++files) + ".swd");
        WriteFile(path, bytes);
        return OpenSwde(path, options);
    }
    GDALDatasetUniquePtr OpenBody(const std::string& body) { return Open(SwdeFileOf(body)); }

    /// A file of one object type G5X of base `base` whose one record holds the geometry lines `lines`.
    GDALDatasetUniquePtr OpenGeometry(const std::string& base, const std::string& lines) {
        // The SP section is empty and the type has no attributes, so the shape depends on the base
        // and the geometry lines alone.
        return OpenBody(
            SwdeBody("", "TD, G5X, " + base + ";\nX;\n", base + ",,G5X,X.1,,12;\n" + lines + "X;\n"));
    }

    // Gives "name:Type" pairs in the order of the layer, so one comparison covers names, types and
    // order.
    static std::string FieldList(OGRLayer& layer) {
        std::string out;
        OGRFeatureDefn& defn = *layer.GetLayerDefn();
        for (int i = 0; i < defn.GetFieldCount(); ++i)
            out += std::string(i ? " " : "") + defn.GetFieldDefn(i)->GetNameRef() + ":" +
                   OGRFieldDefn::GetFieldTypeName(defn.GetFieldDefn(i)->GetType());
        return out;
    }

    // Data sets are locals of the tests, so they are closed before this member is destroyed.
    ScratchDir dir;
    // The file written last; the checksum test looks for it in the messages.
    std::string path;
    int files = 0;
};

TEST_F(SwdeRead, EachObjectTypeOfStIsALayerWithTheFieldsOfItsAttributesAndRelations) {
    auto ds = OpenBody(SwdeBody(kSp, kSt, std::string(kParcel) + kPoint + kAddress));
    ASSERT_TRUE(ds);
    ASSERT_EQ(ds->GetLayerCount(), 3);
    OGRLayer& parcels = *ds->GetLayer(0);
    EXPECT_STREQ(parcels.GetName(), "G5DZE");
    EXPECT_EQ(parcels.GetGeomType(), wkbPolygon);
    // Four fixed fields come first, then the attributes in the order of ST: FL gives Real, NO
    // Integer64, DN Date, DH DateTime and HR Time. SP and ST declare both relations alike; the
    // prefixes L_ and G_ match the WL and WG lines of the record.
    EXPECT_EQ(FieldList(parcels), "ident:String ident2:String headerFlag:Integer base:String G5NOS:String "
                                  "G5PEW:Real G5WRT:Integer64 G5DWR:Date G5DTW:DateTime G5GDZ:Time "
                                  "L_G5RADR:String G_G5RKRG:String");
    // The point record has a height, so its layer is 3D, while the parcel's empty heights leave a
    // plain polygon layer.
    EXPECT_EQ(ds->GetLayer(1)->GetGeomType(), wkbPoint25D);
    EXPECT_EQ(ds->GetLayer(2)->GetGeomType(), wkbNone);
    EXPECT_EQ(FieldList(*ds->GetLayer(2)),
              "ident:String ident2:String headerFlag:Integer base:String G5MSC:String");
    EXPECT_EQ(parcels.GetFeatureCount(), 1);
    // None of the sections passed in holds a TR item; the value comes from what SwdeBody puts
    // before them.
    EXPECT_STREQ(ds->GetMetadataItem("TR"), "1412");

    OGRFeatureUniquePtr f(parcels.GetNextFeature());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetFID(), 1);
    EXPECT_STREQ(f->GetFieldAsString("ident"), "DZ.1");
    EXPECT_STREQ(f->GetFieldAsString("ident2"), "P.1");
    EXPECT_EQ(f->GetFieldAsInteger("headerFlag"), 1);
    EXPECT_STREQ(f->GetFieldAsString("base"), "RO");
    EXPECT_STREQ(f->GetFieldAsString("G5NOS"), "12/3");
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("G5PEW"), 4800.5);
    EXPECT_EQ(f->GetFieldAsInteger64("G5WRT"), 48500);
    // OGR prints dates with slashes, so the text differs from the file's dots although the date is
    // the same.
    EXPECT_STREQ(f->GetFieldAsString("G5DWR"), "2014/05/12");
    EXPECT_STREQ(f->GetFieldAsString("G5DTW"), "2015/03/02 08:00:00");
    EXPECT_STREQ(f->GetFieldAsString("G5GDZ"), "09:05:03");
    // Repeated relations are joined with a space in file order; a WG line does the same with its
    // two parts.
    EXPECT_STREQ(f->GetFieldAsString("L_G5RADR"), "ADR.1 ADR.2");
    EXPECT_STREQ(f->GetFieldAsString("G_G5RKRG"), "PL.PZGiK.994 P.1412.2015.17");
    // The file's northing, easting pairs come out swapped, and the first point is repeated to
    // close the ring.
    EXPECT_EQ(Wkt(f->GetGeometryRef()),
              "POLYGON ((6543100 5712100,6543180 5712100,6543180 5712160,6543100 5712100))");

    OGRFeatureUniquePtr point(ds->GetLayer(1)->GetNextFeature());
    EXPECT_EQ(Wkt(point->GetGeometryRef()), "POINT Z (6543100 5712100 187.25)");
    OGRFeatureUniquePtr address(ds->GetLayer(2)->GetNextFeature());
    EXPECT_STREQ(address->GetFieldAsString("G5MSC"), "Łódź");
    EXPECT_EQ(address->GetGeometryRef(), nullptr);
}

TEST_F(SwdeRead, TheCoordinateSystemOfUxHasItsEpsgCodeAndTheEastingComesFirst) {
    auto ds = OpenBody(SwdeBody(kSp, kSt, kParcel));
    ASSERT_TRUE(ds);
    OGRLayer& parcels = *ds->GetLayer(0);
    const OGRSpatialReference* srs = parcels.GetSpatialRef();
    ASSERT_NE(srs, nullptr);
    EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "2177");
    // EPSG defines this system with the northing first; {2, 1} tells OGR that the first coordinate
    // of the data is the system's second axis, the easting. Without it a reprojection would swap
    // the two.
    EXPECT_EQ(srs->GetDataAxisToSRSAxisMapping(), (std::vector<int>{2, 1}));
    OGREnvelope extent;
    // FALSE asks for the extent without forcing a scan, so the layer must have it at hand.
    ASSERT_EQ(parcels.GetExtent(&extent, FALSE), OGRERR_NONE);
    // X holds the easting and Y the northing; the three points span 5712100 to 5712160 in Y.
    EXPECT_EQ(extent.MinX, 6543100);
    EXPECT_EQ(extent.MaxY, 5712160);

    ErrorCapture errors;
    std::string body = SwdeBody(kSp, kSt, kParcel);
    // The name is exchanged in the body, before SwdeFileOf computes the checksum, so the only
    // thing wrong is the unknown system. The file must still open, with a warning and no spatial
    // reference.
    auto local = OpenBody(body.replace(body.find("2000/18"), 7, "LOKALNY"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->GetLayer(0)->GetSpatialRef(), nullptr);
    EXPECT_NE(errors.Texts(CE_Warning).find("the coordinate system LOKALNY has no EPSG code"),
              std::string::npos);
}

// One record's geometry lines and the WKT expected of them, "(none)" when the feature has no
// geometry.
struct GeometryCase {
    const char* name;
    const char* base;
    const char* lines;
    const char* wkt;
};
// GoogleTest finds this overload by the argument's type and shows the case's name in a failure
// instead of its bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

// Coordinates in the file are northing, easting; in OGR easting, northing. The arc of the area writer's
// example, from (0, 10) through (5, 15) to (10, 10) about (5, 10), comes in two halves that join into one
// circular string through the middle point; a lone arc line gets its middle from its radius.
const GeometryCase kGeometries[] = {
    {"Square", "RO",
     "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  P, G,10,10,;\n  P, G,10,0,;\n  PZ;\n  GX;\n",
     "POLYGON ((0 0,10 0,10 10,0 10,0 0))"},
    {"ArcHalves", "RO",
     "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  OAM, -5;\n  P, G,5,15,;\n  OAM, -5;\n  P, G,10,10,;\n"
     "  P, G,10,0,;\n  PZ;\n  GX;\n",
     "CURVEPOLYGON (COMPOUNDCURVE ((0 0,10 0),CIRCULARSTRING (10 0,15 5,10 10),(10 10,0 10,0 0)))"},
    {"LoneArc", "RO", "  GL;\n  K,+;\n  P, G,0,10,;\n  OAM, -5;\n  P, G,5,15,;\n  P, G,5,0,;\n  PZ;\n  GX;\n",
     "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (10 0,13.535534 1.464466,15 5),(15 5,0 5,10 0)))"},
    {"LoneMajorArc", "RO", "  GL;\n  K,+;\n  P, G,0,10,;\n  OAD, -5;\n  P, G,5,15,;\n  PZ;\n  GX;\n",
     "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (10 0,18.535534 -3.535534,15 5),(15 5,10 0)))"},
    // A closing arc runs from the last point back to the first.
    {"ClosingArc", "RO",
     "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  OAM, 5;\n  P, G,-5,5,;\n  OAM, 5;\n  PZ;\n  GX;\n",
     "CURVEPOLYGON (COMPOUNDCURVE ((0 0,10 0),CIRCULARSTRING (10 0,5 -5,0 0)))"},
    {"Hole", "RO",
     "  GL;\n  K,+;\n  P, G,0,0,;\n  P, G,0,10,;\n  P, G,10,10,;\n  PZ;\n  GX;\n"
     "  GL;\n  K,-;\n  P, G,1,2,;\n  P, G,1,3,;\n  P, G,2,3,;\n  PZ;\n  GX;\n",
     "POLYGON ((0 0,10 0,10 10,0 0),(2 1,3 1,3 2,2 1))"},
    {"Line", "RL", "  GL;\n  P, G,0,0,1.5;\n  P, G,0,10,2;\n  P, G,5,15,;\n  GX;\n",
     "LINESTRING Z (0 0 1.5,10 0 2,15 5 nan)"},
    {"LineWithArc", "RL",
     "  GL;\n  P, G,0,10,;\n  OAM, -5;\n  P, G,5,15,;\n  OAM, -5;\n  P, G,10,10,;\n  GX;\n",
     "COMPOUNDCURVE (CIRCULARSTRING (10 0,15 5,10 10))"},
    {"PointWithoutCoordinates", "RP", "  P, G,,,;\n", "(none)"},
};

class SwdeGeometry : public SwdeRead, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(SwdeGeometry, RecordsGiveTheirShapesWithArcsThroughTheirMiddlePoints) {
    auto ds = OpenGeometry(GetParam().base, GetParam().lines);
    ASSERT_TRUE(ds);
    OGRFeatureUniquePtr f(ds->GetLayer(0)->GetNextFeature());
    ASSERT_TRUE(f);
    // LoneArc and LoneMajorArc have the same arc ends, (10,0) and (15,5), and the same radius of
    // 5. OAM puts the centre at (10,5) and the middle at (13.535534,1.464466); OAD puts them at
    // (15,0) and (18.535534,-3.535534).
    EXPECT_EQ(Wkt(f->GetGeometryRef()), GetParam().wkt);
}

INSTANTIATE_TEST_SUITE_P(Records, SwdeGeometry, ::testing::ValuesIn(kGeometries), CaseName<GeometryCase>);

// Two areas, the second holding a hole and an island in it that holds a hole of its own: each inner
// contour goes to the smallest outer one around it, wherever it stands in the record.
TEST_F(SwdeRead, InnerContoursGoToTheSmallestOuterContourAroundThem) {
    // The pairs are written in file order, northing first, so the expected WKT shows each of them
    // swapped.
    auto contour = [](const char* sign, std::vector<std::pair<int, int>> points) {
        std::string lines = std::string("  GL;\n  K,") + sign + ";\n";
        for (auto [x, y] : points)
            lines += "  P, G," + std::to_string(x) + "," + std::to_string(y) + ",;\n";
        return lines + "  PZ;\n  GX;\n";
    };
    // The hole at 31 to 32 lies inside both the area 20 to 40 and the island 30 to 35, and must go
    // to the island as the smaller one. It stands before every outer contour, so holes can be
    // assigned only once the whole record has been read.
    std::string lines = contour("-", {{31, 31}, {31, 32}, {32, 32}}) +
                        contour("+", {{0, 0}, {0, 10}, {10, 10}}) +
                        contour("+", {{20, 20}, {20, 40}, {40, 40}, {40, 20}}) +
                        contour("-", {{22, 22}, {22, 38}, {38, 38}, {38, 22}}) +
                        contour("+", {{30, 30}, {30, 35}, {35, 35}, {35, 30}});
    auto ds = OpenGeometry("RO", lines);
    ASSERT_TRUE(ds);
    // Several outer contours in one record make the whole layer a multipolygon layer; the parcel
    // with one contour gives wkbPolygon.
    EXPECT_EQ(ds->GetLayer(0)->GetGeomType(), wkbMultiPolygon);
    OGRFeatureUniquePtr f(ds->GetLayer(0)->GetNextFeature());
    EXPECT_EQ(Wkt(f->GetGeometryRef()), "MULTIPOLYGON (((0 0,10 0,10 10,0 0)),"
                                        "((20 20,40 20,40 40,20 40,20 20),(22 22,38 22,38 38,22 38,22 22)),"
                                        "((30 30,35 30,35 35,30 35,30 30),(31 31,32 31,32 32,31 31)))");
}

struct ChecksumCase {
    const char* name;
    const char* from; ///< the text of a good file that is replaced, its last one
    const char* to;
    const char* problem;
};
void PrintTo(const ChecksumCase& c, std::ostream* os) {
    *os << c.name;
}

// The first case changes the contents under an intact checksum line. The second turns that line
// into a comment by putting "C;" before it, and the third spoils its number with a letter; both
// end in the same message.
const ChecksumCase kChecksums[] = {
    {"Wrong", "D,12/3", "D,12/4", "does not match the contents"},
    {"Missing", "SWDEXC,", "C;SWDEXC,", "no well-formed checksum line"},
    {"Malformed", "SWDEXC,", "SWDEXC,x", "no well-formed checksum line"},
};

class SwdeChecksum : public SwdeRead, public ::testing::WithParamInterface<ChecksumCase> {};

TEST_P(SwdeChecksum, AFaultyChecksumFailsTheOpenUnlessItIsNotToBeVerified) {
    std::string bytes = SwdeFileOf(SwdeBody(kSp, kSt, kParcel));
    // Works on the finished bytes, so the checksum is not computed anew. Searching from the end
    // finds the checksum line itself and not an earlier occurrence of the text.
    bytes.replace(bytes.rfind(GetParam().from), std::string(GetParam().from).size(), GetParam().to);
    {
        ErrorCapture errors;
        // Open sets `path` before the driver runs, so the checks below look for the name of this
        // very file.
        EXPECT_FALSE(Open(bytes));
        std::string failure = errors.Texts(CE_Failure);
        EXPECT_NE(failure.find(path + ":"), std::string::npos) << failure;
        EXPECT_NE(failure.find(GetParam().problem), std::string::npos) << failure;
        EXPECT_NE(failure.find("VERIFY_CHECKSUM=NO"), std::string::npos) << failure;
    }
    // The block above has ended the first capture, so this one holds only the messages of the
    // second opening. That opening writes the same bytes under a new name, and `path` follows.
    ErrorCapture errors;
    auto ds = Open(bytes, {"VERIFY_CHECKSUM=NO"});
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->GetLayer(0)->GetFeatureCount(), 1);
    // With verification off, the fault is still reported with the file's name, but as a warning,
    // and the features can be read.
    EXPECT_NE(errors.Texts(CE_Warning).find(path + ":"), std::string::npos) << errors.Texts(CE_Warning);
}

INSTANTIATE_TEST_SUITE_P(Files, SwdeChecksum, ::testing::ValuesIn(kChecksums), CaseName<ChecksumCase>);

// LF line ends, blank lines and comments, an unknown SN item, lower-case codes in the records, a type ST
// lacks, attributes SP or ST lack, Windows-1250 letters left in the file and a value that is no date.
TEST_F(SwdeRead, FilesOfOtherProducersAreReadWithWarnings) {
    // SP and ST are cut down on purpose: G5XXX and G5MSC are missing from SP, G5DWR is declared
    // but not listed for its type, and G5ADR is missing from ST.
    std::string body =
        SwdeBody("  B, G5NOS, ZN,;\n  B, G5DWR, DN,;\n", "TD, G5DZE, RO;\n  TP, G5NOS;\nX;\n",
                 "\nC; a comment\nRO,,g5dze,DZ.1,,12;\n  D, g5nos, D,12/3\n  D, G5DWR, D,wczoraj\n"
                 "  D, G5XXX, D,\x01x\nX;\nRD,,G5ADR,ADR.1,,12;\n  D, G5MSC, D,ŚWIĘTA\nX;\n");
    // The first "SX;" closes the SN section, so the extra item becomes its last line; a length of
    // 0 makes this an insertion.
    body.replace(body.find("SX;"), 0, "  NS, QQ, unknown item\n");
    std::string iso = checkfixture::ToIso(body);
    // The byte alone is not valid UTF-8, so the body holds \x01 in its place until the conversion
    // is done. The exchange must come before WithChecksum, or the file would fail on its checksum.
    iso.replace(iso.find('\x01'), 1, "\x9C"); // Windows-1250 ś, as a writer left it
    std::string bytes = checkfixture::WithChecksum(iso);
    ErrorCapture errors;
    auto ds = Open(bytes);
    ASSERT_TRUE(ds) << errors.Texts(CE_Failure);
    ASSERT_EQ(ds->GetLayerCount(), 2);
    // A type found only in the records gets a layer after those of ST.
    EXPECT_STREQ(ds->GetLayer(1)->GetName(), "G5ADR");
    OGRLayer& parcels = *ds->GetLayer(0);
    // Attributes listed in ST come first, those found only in records after them. G5DWR is
    // declared as a date, but "wczoraj" makes its field a String so that the value is kept.
    EXPECT_EQ(FieldList(parcels), "ident:String ident2:String headerFlag:Integer base:String G5NOS:String "
                                  "G5DWR:String G5XXX:String");
    OGRFeatureUniquePtr f(parcels.GetNextFeature());
    ASSERT_TRUE(f);
    EXPECT_STREQ(f->GetFieldAsString("G5NOS"), "12/3");
    EXPECT_STREQ(f->GetFieldAsString("G5DWR"), "wczoraj");
    EXPECT_STREQ(f->GetFieldAsString("G5XXX"), "śx");
    std::string warnings = errors.Texts(CE_Warning);
    // Each message is searched for separately, so neither their order nor further warnings matter.
    for (const char* expected :
         {"object type G5ADR is not defined in ST", "attribute G5XXX is not declared in SP",
          "attribute G5DWR is not listed for object type G5DZE",
          "is not of its type DN; the attribute is read as text"})
        EXPECT_NE(warnings.find(expected), std::string::npos) << expected << "\n" << warnings;
    // The std::string makes this a comparison of texts, not of pointers.
    EXPECT_EQ(ds->GetMetadataItem("QQ"), std::string("unknown item"));
}

TEST_F(SwdeRead, TheDataSetHandsOutEveryRecordInTheOrderOfTheFile) {
    auto ds = OpenBody(SwdeBody(kSp, kSt, std::string(kPoint) + kParcel + kAddress + kPoint));
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->TestCapability(ODsCRandomLayerRead));
    std::string order;
    // The second round must repeat the first exactly, which shows that ResetReading goes back to
    // the start of the whole file.
    for (int round = 0; round < 2; ++round) {
        ds->ResetReading();
        OGRLayer* layer = nullptr;
        // Features from the data set belong to the caller, hence the delete.
        while (OGRFeature* f = ds->GetNextFeature(&layer, nullptr, nullptr, nullptr)) {
            order += std::string(layer->GetName()) + "." + std::to_string(f->GetFID()) + " ";
            delete f;
        }
    }
    // FIDs count within each layer, not over the file: the fourth record is the second point and
    // gets FID 2, though it has the same identifier as the first.
    EXPECT_EQ(order, "G5PZG.1 G5DZE.1 G5ADR.1 G5PZG.2 G5PZG.1 G5DZE.1 G5ADR.1 G5PZG.2 ");
}

TEST_F(SwdeRead, LayersReadTheirRecordsInAnyOrderAndFilterThem) {
    std::string second = kPoint;
    second.replace(second.find("PZG.1"), 5, "PZG.2");
    auto ds = OpenBody(SwdeBody(kSp, kSt, std::string(kPoint) + kParcel + second));
    ASSERT_TRUE(ds);
    OGRLayer& points = *ds->GetLayer(1);
    // Taken by its FID before anything has been read in sequence.
    OGRFeatureUniquePtr f(points.GetFeature(2));
    ASSERT_TRUE(f);
    EXPECT_STREQ(f->GetFieldAsString("ident"), "PZG.2");
    // A FID past the last record gives null.
    EXPECT_EQ(points.GetFeature(3), nullptr);
    ASSERT_EQ(points.SetAttributeFilter("ident = 'PZG.2'"), OGRERR_NONE);
    EXPECT_EQ(points.GetFeatureCount(), 1);
    points.ResetReading();
    OGRFeatureUniquePtr filtered(points.GetNextFeature());
    ASSERT_TRUE(filtered);
    // The filter hides features without renumbering them: the only one left keeps FID 2.
    EXPECT_EQ(filtered->GetFID(), 2);
    EXPECT_EQ(points.GetNextFeature(), nullptr);
}

// Far more than the reader holds at once: records found again by moving the file, backwards too.
TEST_F(SwdeRead, RecordsOfALargeFileAreFoundAgainInAnyOrder) {
    std::string so;
    for (int i = 1; i <= 3000; ++i) {
        std::string point = kPoint;
        // The addresses in between make point n record 2n - 1 of the file, and the longer numbers
        // make records of different lengths, so a position cannot be worked out from the FID
        // alone.
        so += point.replace(point.find("PZG.1"), 5, "PZG." + std::to_string(i)) + kAddress;
    }
    auto ds = OpenBody(SwdeBody(kSp, kSt, so));
    ASSERT_TRUE(ds);
    OGRLayer& points = *ds->GetLayer(1);
    ASSERT_EQ(points.GetFeatureCount(), 3000);
    // Last, first, middle, nearly last, second: the jumps go both ways, and a wrong position would
    // show in the identifier.
    for (GIntBig fid : {GIntBig(3000), GIntBig(1), GIntBig(1500), GIntBig(2999), GIntBig(2)}) {
        OGRFeatureUniquePtr f(points.GetFeature(fid));
        ASSERT_TRUE(f) << fid;
        EXPECT_EQ(f->GetFieldAsString("ident"), "PZG." + std::to_string(fid));
    }
}

} // namespace
