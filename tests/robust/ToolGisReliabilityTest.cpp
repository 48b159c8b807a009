// swde-export run as a process over GIS sources a user did not make for it: geometries a record's base
// type cannot carry, features whose geometry GDAL dropped or could not read, values the SWDE file cannot
// hold, and databases that refuse the connection or never answer, also when the run is interrupted
// meanwhile. Each case says what the run must end with.
#include "GisSources.h"
#include "RobustSupport.h"
#include "ToolProcess.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace swdetest;
using robust::CaseName;
using robust::Contains;

namespace {

// The configuration of the GIS tests: G5DZE an area type (RO), G5LIN a line type (RL), G5PZG points.
class GisTool : public ::testing::Test {
protected:
    GisTool() {
        WriteFile(dir.File("swde.ini"), ReadFile(DataPath("cli/gis/swde.ini")));
        WriteFile(dir.File("swde-id.ini"), ReadFile(DataPath("cli/swde-id.ini")));
    }
    ToolResult Run(const std::string& input, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(input);
        return RunTool(dir.Path(), args);
    }
    bool NoTemporaryFiles() const { return robust::NoTemporaryFiles(dir.Path()); }
    ScratchDir dir;
};

GisLayer Layer(const char* name, std::vector<GisFeature> features) {
    GisLayer layer(name, wkbUnknown, {{"ident", OFTString}}, std::move(features), "EPSG:2177");
    // No R-tree, whose triggers would check a geometry the tests spoil on purpose.
    layer.creationOptions = {"SPATIAL_INDEX=NO"};
    return layer;
}

const char* const kSquare = "POLYGON ((6543100 5712100,6543180 5712100,6543180 5712180,6543100 5712100))";

// Spoils the geometry blob of the feature `ident` of a GeoPackage layer, so that GDAL cannot read it.
std::string SpoilGeometry(const std::string& path, const char* layer, const char* ident) {
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
    if (!dataset)
        return "cannot open " + path;
    std::string sql = std::string("UPDATE \"") + layer +
                      "\" SET geom = X'4750000300000000FFFF' WHERE ident = '" + ident + "'";
    dataset->ExecuteSQL(sql.c_str(), nullptr, nullptr);
    return std::string();
}

// ---------------------------------------------------------------------------------------------------
// Geometries and values the run refuses or reports, by the base type of the object code.

struct GisCase {
    const char* name;
    std::vector<GisLayer> layers;
    std::vector<std::string> args;
    int status;
    const char* err;
    const char* report;          ///< part of the report, UTF-8; may be empty
    const char* spoil = nullptr; ///< the ident of a feature of G5DZE whose geometry is spoilt
};

void PrintTo(const GisCase& c, std::ostream* os) {
    *os << c.name;
}

class GisGeometries : public GisTool, public ::testing::WithParamInterface<GisCase> {};

TEST_P(GisGeometries, AreRefusedOrReportedClearly) {
    const GisCase& c = GetParam();
    ASSERT_EQ(WriteGisSource(dir.File("in.gpkg"), "GPKG", c.layers), "");
    if (c.spoil) {
        ASSERT_EQ(SpoilGeometry(dir.File("in.gpkg"), "G5DZE", c.spoil), "");
    }
    ToolResult result = Run("in.gpkg", c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    EXPECT_TRUE(Contains(ReadFile(dir.File("out.swd.log")), robust::Cp1250(c.report)));
    if (c.status == 0 || c.status == 3) {
        robust::CheckVerdict verdict = robust::CheckSwde(ReadFile(dir.File("out.swd")));
        EXPECT_TRUE(verdict.valid && verdict.checksumRight) << verdict.report;
    }
    EXPECT_TRUE(NoTemporaryFiles());
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, GisGeometries,
    ::testing::Values(
        GisCase{
            "multipolygon_given_to_a_line_type",
            {Layer("G5LIN",
                   {{{"LIN.1"},
                     "MULTIPOLYGON (((6543100 5712100,6543180 5712100,6543180 5712180,6543100 5712100)),"
                     "((6543300 5712100,6543380 5712100,6543380 5712180,6543300 5712100)))"}})},
            {},
            1,
            "in.gpkg: layer 'G5LIN', feature 1: geometry: a MULTIPOLYGON of 2 rings cannot be written as one "
            "line: G5LIN is a line type (RL), whose record holds one line",
            ""},
        GisCase{
            "polygon_with_a_hole_given_to_a_line_type_is_skipped",
            {Layer("G5LIN", {{{"LIN.1"},
                              "POLYGON ((6543100 5712100,6543180 5712100,6543180 5712180,6543100 5712100),"
                              "(6543120 5712110,6543140 5712110,6543140 5712130,6543120 5712110))"},
                             {{"LIN.2"}, "LINESTRING (6543100 5712300,6543150 5712320)"}})},
            {"--skip-failures"},
            3,
            "geometry: a POLYGON of 2 rings cannot be written as one line: G5LIN is a line type (RL), whose "
            "record holds one line (feature skipped)",
            "geometry: a POLYGON of 2 rings cannot be written as one line"},
        GisCase{
            "features_without_geometry_are_warned_of_once_per_layer",
            {Layer("G5DZE", {{{"DZ.1"}, nullptr}, {{"DZ.2"}, "POLYGON EMPTY"}, {{"DZ.3"}, kSquare}}),
             Layer("G5LIN", {{{"LIN.1"}, nullptr}})},
            {},
            0,
            "warning: in.gpkg: layer 'G5DZE': 2 features of line or area types have no geometry: exported "
            "without it (--strict rejects them)",
            "layer 'G5LIN': 1 feature of a line or area type has no geometry"},
        GisCase{
            "features_without_geometry_are_rejected_under_strict",
            {Layer("G5DZE", {{{"DZ.1"}, nullptr}, {{"DZ.3"}, kSquare}})},
            {"--strict"},
            3,
            "in.gpkg: layer 'G5DZE', feature 1: object G5DZE DZ.1 rejected: no geometry: G5DZE is an area "
            "type (RO), and --strict rejects its objects without one",
            "1 feature of a line or area type has no geometry: rejected (--strict)"},
        GisCase{"unreadable_geometry_is_rejected_with_the_reason",
                {Layer("G5DZE", {{{"DZ.1"}, kSquare}, {{"DZ.3"}, kSquare}})},
                {},
                3,
                "in.gpkg: layer 'G5DZE', feature 1: object G5DZE DZ.1 rejected: geometry: unreadable: ",
                "geometry: unreadable: ",
                "DZ.1"},
        GisCase{
            "line_given_to_a_point_type",
            {Layer("G5PZG", {{{"PZG.1"}, "LINESTRING (6543100 5712100,6543150 5712120)"},
                             {{"PZG.2"}, "POINT (6543100 5712100)"}})},
            {},
            3,
            "in.gpkg: layer 'G5PZG', feature 1: object G5PZG PZG.1 rejected: a point record (RP) holds one "
            "vertex, the object has 2",
            "Rekord punktowy (RP) może mieć tylko jeden punkt geometrii (punktów obiektu: 2)!"},
        GisCase{"ring_of_two_points_given_to_an_area_type",
                {Layer("G5DZE", {{{"DZ.1"}, "POLYGON ((6543100 5712100,6543180 5712100,6543100 5712100))"},
                                 {{"DZ.3"}, kSquare}})},
                {},
                3,
                "object G5DZE DZ.1 rejected: contour 1 has 2 points, a contour needs three or more",
                "Kontur 1 obiektu wymaga co najmniej trzech punktów (punktów konturu: 2)!"},
        GisCase{
            "coordinate_beyond_the_format",
            {Layer("G5DZE", {{{"DZ.1"},
                              "POLYGON ((1e300 5712100,6543180 5712100,6543180 5712180,1e300 "
                              "5712100))"}})},
            {},
            1,
            "geometry: vertex 1 has the first coordinate 1e+300; coordinates must be finite and below 1e30",
            ""},
        GisCase{"number_beyond_the_format",
                {GisLayer("G5DZE", wkbPolygon, {{"ident", OFTString}, {"G5PEW", OFTReal}},
                          {{{"DZ.1", "1e300"}, kSquare}}, "EPSG:2177")},
                {},
                1,
                "field 'G5PEW': the number 1e+300 cannot be written (numbers are finite and below 1e30)",
                ""}),
    CaseName<GisCase>);

// A GeoJSON ring that is no ring reaches the tool without geometry: GDAL drops it without a word.
TEST_F(GisTool, AMalformedGeoJsonRingIsWarnedOf) {
    WriteFile(dir.File("G5DZE.geojson"),
              R"({"type": "FeatureCollection", "features": [)"
              R"({"type": "Feature", "properties": {"ident": "DZ.1"}, "geometry": {"type": "Polygon", )"
              R"("coordinates": [[6543100, 5712100], [6543180, 5712100]]}}]})");
    ToolResult result = Run("G5DZE.geojson", {"--s-srs", "EPSG:2177"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "layer 'G5DZE': 1 feature of a line or area type has no geometry"))
        << result.err;
    result = Run("G5DZE.geojson", {"--s-srs", "EPSG:2177", "--strict"});
    EXPECT_EQ(result.status, 1) << result.err; // the only object is rejected: no file
    EXPECT_TRUE(Contains(result.err, "object G5DZE DZ.1 rejected: no geometry")) << result.err;
}

// ---------------------------------------------------------------------------------------------------
// Databases: a refused connection is one line; a server that never answers ends the run after the
// connect timeout the tool adds; a signal meanwhile ends the run at once, its files removed.

/// A TCP port of this host that accepts connections and never answers.
class SilentServer {
public:
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (client >= 0)
            ::close(client);
        if (fd >= 0)
            ::close(fd);
    }
    /// Waits up to `ms` milliseconds for a client and keeps its connection open, unanswered.
    bool AcceptClient(int ms) {
        pollfd pending{fd, POLLIN, 0};
        if (::poll(&pending, 1, ms) != 1)
            return false;
        client = ::accept(fd, nullptr, nullptr);
        return client >= 0;
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string Connection() const {
        return "PG:host=127.0.0.1 port=" + std::to_string(port) + " dbname=ewid user=ewid password=secret";
    }
    int port = 0;

private:
    int fd = -1;
    int client = -1;
};

TEST_F(GisTool, ARefusedConnectionIsOneLine) {
    std::string connection;
    {
        SilentServer gone; // its port, once closed, refuses
        connection = gone.Connection();
    }
    ToolResult result = Run(connection);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "swde-export: connecting to PG:host=127.0.0.1")) << result.err;
    EXPECT_FALSE(Contains(result.err, "secret")) << result.err;
    size_t at = result.err.find("error: cannot open PG:");
    ASSERT_NE(at, std::string::npos) << result.err;
    std::string line = result.err.substr(at, result.err.find('\n', at) - at);
    EXPECT_TRUE(Contains(line, "no SWDE file written")) << "the reason is one line: " << result.err;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
}

TEST_F(GisTool, AServerThatNeverAnswersEndsTheRunAfterTheConnectTimeout) {
    SilentServer server;
    ASSERT_NE(server.port, 0);
    ToolResult result = Run(server.Connection());
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "(waiting 10 s at most: connect_timeout)")) << result.err;
    EXPECT_TRUE(Contains(result.err, "timeout expired")) << result.err;
    EXPECT_TRUE(NoTemporaryFiles());
}

struct WaitCase {
    const char* name;
    std::vector<int> signals; ///< sent one after the other
    int status;
    const char* err;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class GisInterrupted : public GisTool, public ::testing::WithParamInterface<WaitCase> {};

// The database's library waits through a signal: a second one, or the grace period, ends the process at
// once, the temporary files removed.
TEST_P(GisInterrupted, EndsAtOnceWithItsFilesRemoved) {
    const WaitCase& c = GetParam();
    SilentServer server;
    ASSERT_NE(server.port, 0);
    ToolRunning run(dir.Path(), {"-c", "swde.ini", "-o", "out.swd", "--coord-sys", "2000-6",
                                 "--report-encoding", "utf-8", server.Connection() + " connect_timeout=60"});
    ASSERT_TRUE(run.WaitForFileStartingWith(dir.Path(), "out.swd.part-"));
    ASSERT_TRUE(run.WaitForFileStartingWith(dir.Path(), "swde-report."));
    // Signalled before it connects, the run stops between steps; only inside the connection does the
    // database's library wait through a signal.
    ASSERT_TRUE(server.AcceptClient(60000));
    for (int signal : c.signals) {
        run.Signal(signal);
        ::usleep(200000);
    }
    ToolResult result = run.Wait();
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    EXPECT_TRUE(NoTemporaryFiles());
    EXPECT_FALSE(FileExists(dir.File("out.swd")));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, GisInterrupted,
    ::testing::Values(WaitCase{"second_signal", {SIGINT, SIGINT}, 130, "interrupted by SIGINT a second time"},
                      WaitCase{"grace_period",
                               {SIGTERM},
                               143,
                               "interrupted by SIGTERM, and the run did not stop in time; ended at once"}),
    CaseName<WaitCase>);

} // namespace
