// However many threads read a GIS source, swde-export writes the SWDE file, the report and the messages
// of a run in one thread and ends with its status: over layers of many batches with reprojected
// features, features rejected, skipped and without geometry, and a layer's end in the middle of a batch.
#include "GisFixture.h"
#include "GisTestLayers.h"

#include <deque>
#include <string>
#include <vector>

using namespace swdetest;

namespace {

class GisThreads : public GisRun {
protected:
    // Field texts live here as long as the layers that point to them.
    const char* Text(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }

    // Points in another system, reprojected on the way; every 97th is of two parts and cannot be written.
    GisLayer ReprojectedPoints(int count) {
        GisLayer layer{"G5PZG", wkbUnknown, {{"ident", OFTString}, {"G5NRP", OFTString}}, {}, "EPSG:2180"};
        for (int i = 1; i <= count; ++i) {
            std::string x = std::to_string(450000 + i), y = std::to_string(420000 + i % 300);
            const char* wkt = i % 97 == 0 ? Text("MULTIPOINT ((" + x + " " + y + "),(1 2))")
                                          : Text("POINT (" + x + " " + y + ")");
            layer.features.push_back({{Text("P." + std::to_string(i)), Text(std::to_string(i))}, wkt});
        }
        return layer;
    }

    // Lines, every 50th without geometry and every 71st of two parts.
    GisLayer Lines(int count) {
        GisLayer layer{"G5LIN", wkbUnknown, {{"ident", OFTString}, {"G5NAZ", OFTString}}, {}, "EPSG:2177"};
        for (int i = 1; i <= count; ++i) {
            std::string x = std::to_string(6543100 + i);
            const char* wkt = i % 50 == 0   ? nullptr
                              : i % 71 == 0 ? Text("MULTILINESTRING ((" + x + " 5712300,1 2),(3 4,5 6))")
                                            : Text("LINESTRING (" + x + " 5712300," + x + " 5712350)");
            layer.features.push_back(
                {{Text("L." + std::to_string(i)), Text("Rów " + std::to_string(i))}, wkt});
        }
        return layer;
    }

    // Objects of a code the configuration lacks, which the exporter rejects.
    GisLayer Unknown(int count) {
        GisLayer layer{"G5XYZ", wkbNone, {{"ident", OFTString}}, {}};
        for (int i = 1; i <= count; ++i)
            layer.features.push_back({{Text("X." + std::to_string(i))}});
        return layer;
    }

    struct Outcome {
        ToolResult result;
        std::string swde, report;
    };
    Outcome RunWith(int threads, std::vector<std::string> extra) {
        std::remove(dir.File("out.swd").c_str());
        std::remove(dir.File("out.swd.log").c_str());
        extra.insert(extra.end(), {"--threads", std::to_string(threads)});
        Outcome outcome{Run("src.gpkg", extra), ReadFile(dir.File("out.swd")),
                        ReadFile(dir.File("out.swd.log"))};
        return outcome;
    }
    void ExpectSameForAllThreads(const std::vector<std::string>& extra,
                                 const std::vector<std::string>& told) {
        Outcome single = RunWith(1, extra);
        // The terminal shows the first messages, the report all of them.
        for (const std::string& part : told)
            EXPECT_TRUE(Contains(single.result.err + single.report, part)) << part << "\n" << single.report;
        for (int threads : {2, 3, 4, 5, 8, 16}) {
            Outcome run = RunWith(threads, extra);
            EXPECT_EQ(run.result.status, single.result.status) << threads;
            EXPECT_EQ(run.result.err, single.result.err) << threads;
            EXPECT_TRUE(run.swde == single.swde) << threads << " threads: another SWDE file";
            EXPECT_TRUE(run.report == single.report) << threads << " threads: another report";
        }
    }

    std::deque<std::string> texts;
};

TEST_F(GisThreads, EveryCountOfThreadsGivesTheRunOfOne) {
    std::vector<GisLayer> layers = AllLayers();
    layers.erase(layers.begin() + 1, layers.begin() + 3); // their codes come again below
    layers.insert(layers.begin() + 1, ReprojectedPoints(1500));
    layers.push_back(Lines(900));
    layers.push_back(Unknown(150));
    Write("src.gpkg", layers);
    const std::vector<std::string> told = {
        "layer 'G5PZG': reprojected from EPSG:2180",
        "src.gpkg: layer 'G5PZG', feature 97: geometry: a MULTIPOINT of 2 parts cannot be written",
        "src.gpkg: layer 'G5LIN', feature 71: geometry: a MULTILINESTRING of 2 parts",
        "layer 'G5LIN': 18 features of line or area types have no geometry: exported without it",
        "src.gpkg: layer 'G5XYZ', feature 150: object G5XYZ X.150"};
    ExpectSameForAllThreads({"--skip-failures"}, told);
    ExpectSameForAllThreads({"--skip-failures", "--strict"}, {"no geometry: G5LIN is a line type (RL)"});
}

// A GeoPackage layer without a filter is read through GDAL's Arrow stream, a filtered one feature by
// feature: both give the same values, dates and geometries.
TEST_F(GisThreads, StreamedLayersGiveWhatFeaturesGive) {
    std::vector<GisLayer> layers = AllLayers();
    const char* stamps[] = {"2015-03-02 08:00:00.750+02", "1969-12-31 23:59:59", "2015-03-02 08:00:00Z",
                            nullptr};
    for (size_t i = 0; i < layers[0].features.size(); ++i)
        layers[0].features[i].values[7] = stamps[i % 4];
    GisLayer& points = layers[1];
    points.fields[2] = {"G5ZRD", OFTInteger64};
    points.fields[3] = {"G5STB", OFTInteger, OFSTInt16};
    points.features[0].values[2] = "9007199254740991";
    points.features[0].values[3] = "-7";
    points.features[1].values[2] = "-12";
    points.features[1].values[3] = "32767";
    Write("src.gpkg", layers);
    Outcome streamed = RunWith(1, {});
    Outcome featured = RunWith(1, {"--where", "1 = 1"});
    ASSERT_EQ(streamed.result.status, 0) << streamed.result.err;
    EXPECT_EQ(featured.result.status, 0) << featured.result.err;
    EXPECT_TRUE(streamed.swde == featured.swde) << Diff(featured.swde, streamed.swde);
    EXPECT_TRUE(Contains(streamed.swde, "D, G5DTW, D,2015.03.02-08:00:00")) << streamed.swde;
    EXPECT_TRUE(Contains(streamed.swde, "D, G5ZRD, D,9007199254740991")) << streamed.swde;
}

} // namespace
