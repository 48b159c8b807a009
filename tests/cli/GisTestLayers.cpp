/*
 * Builds, from string literals, five small layers that the tests write to a GeoPackage and run
 * through swde-export. Each function returns its layer by value: name, geometry type, fields, then
 * features as a row of texts with an optional WKT geometry. A row is matched to the fields by
 * position alone, with nullptr for a null, so a field added or moved means editing each row.
 * Layers refer to each other by ident.
 */
#include "GisTestLayers.h"

namespace swdetest {

// Two identifiers in one text, parted by a space, as "ADR.1 ADR.2" are in the parcels' local
// relation.
const char* const kGisTestCode = "PL.PZGiK.1061 P.1061.2015.42";

// Parcels: a polygon with a hole, a multipolygon, a curve polygon with a circular hole, a multisurface;
// null fields, dates, Polish letters and relations of both kinds.
GisLayer Parcels() {
    // The layer type is wkbUnknown because the rows mix four geometry types. Tests overwrite
    // values[7], the G5DTW column, by index, so it must stay eighth. The hole of DZ.3 is an arc
    // whose first and last points coincide: its middle point lies opposite, giving a full circle
    // of radius 10 around 6543130 5712190.
    return {"G5DZE",
            wkbUnknown,
            {{"ident", OFTString},
             {"ident2", OFTString},
             {"headerFlag", OFTInteger, OFSTBoolean},
             {"G5IDD", OFTString},
             {"G5NOS", OFTString},
             {"G5DWR", OFTDate},
             {"G5PEW", OFTReal},
             {"G5DTW", OFTDateTime},
             {"L_G5RADR", OFTString},
             {"G_G5RKRG", OFTString}},
            {{{"DZ.1", nullptr, "1", "106101_1.0003.12/3", "LD1M/00012345/6", "2014-05-12", "4800.5",
               "2015-03-02 08:00:00", "ADR.1 ADR.2", kGisTestCode},
              "POLYGON ((6543100 5712100,6543180 5712100,6543180 5712160,6543100 5712160,6543100 5712100),"
              "(6543120 5712120,6543140 5712120,6543140 5712140,6543120 5712120))"},
             {{"DZ.2", "P.2", "0", "106101_1.0003.13", nullptr, nullptr, nullptr, "2015-03-02 08:00:00",
               nullptr, kGisTestCode},
              "MULTIPOLYGON (((6543200 5712100,6543260 5712100,6543260 5712160,6543200 5712100)),"
              "((6543300 5712100,6543360 5712100,6543360 5712160,6543300 5712160,6543300 5712100),"
              "(6543310 5712110,6543320 5712110,6543320 5712120,6543310 5712110)))"},
             {{"DZ.3", "Ż.3", nullptr, "106101_1.0003.14", "Księga Łąkowa", "2013-11-30", "1963.5", nullptr,
               "ADR.1", nullptr},
              "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (6543100 5712200,6543130 5712230,6543160 5712200),"
              "(6543160 5712200,6543160 5712170,6543100 5712170,6543100 5712200)),"
              "CIRCULARSTRING (6543120 5712190,6543140 5712190,6543120 5712190))"},
             {{"DZ.4", nullptr, nullptr, "106101_1.0003.15", nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr},
              "MULTISURFACE (CURVEPOLYGON (CIRCULARSTRING (6543400 5712100,6543450 5712150,6543500 5712100,"
              "6543450 5712050,6543400 5712100)),((6543520 5712100,6543560 5712100,6543560 5712140,6543520 "
              "5712100)))"}},
            "EPSG:2177"};
}

// Both points stand on corners of parcel DZ.1. A test retypes fields[2] and fields[3] and replaces
// their values by index.
GisLayer Points() {
    return {
        "G5PZG",
        wkbPoint25D,
        {{"ident", OFTString},
         {"G5NRP", OFTString},
         {"G5ZRD", OFTInteger},
         {"G5STB", OFTInteger},
         {"G5DTW", OFTDateTime},
         {"G_G5RKRG", OFTString}},
        {{{"PZG.1", "106101_1.0003.101", "1", "1", "2015-03-02 08:00:00", kGisTestCode},
          "POINT Z (6543100 5712100 187.25)"},
         {{"PZG.2", "106101_1.0003.102", "1", nullptr, nullptr, nullptr}, "POINT Z (6543180 5712100 186.5)"}},
        "EPSG:2177"};
}

// Lines; a line record is written straight through an arc's points.
GisLayer Lines() {
    return {"G5LIN",
            wkbUnknown,
            {{"ident", OFTString}, {"G5NAZ", OFTString}},
            {{{"LIN.1", "Rów melioracyjny"}, "LINESTRING (6543100 5712300,6543150 5712320,6543200 5712300)"},
             {{"LIN.2", "Ścieżka"},
              "COMPOUNDCURVE ((6543100 5712400,6543150 5712400),"
              "CIRCULARSTRING (6543150 5712400,6543175 5712425,6543200 5712400))"}},
            "EPSG:2177"};
}

// No geometry and no reference system; the idents are those that DZ.1 and DZ.3 name in L_G5RADR.
GisLayer Addresses() {
    return {"G5ADR",
            wkbNone,
            {{"ident", OFTString}, {"G5MSC", OFTString}, {"G5ULC", OFTString}, {"G5NRA", OFTString}},
            {{{"ADR.1", "Łódź", "Świętej Anny", "12"}}, {{"ADR.2", "Łódź", "Żeromskiego", "7a"}}}};
}

// A layer not named after a code: the code comes from a field.
GisLayer Buildings() {
    // The building lies inside DZ.1, clear of its hole, and L_G5RDZE names that parcel.
    return {"budynki",
            wkbPolygon,
            {{"appCode", OFTString},
             {"ident", OFTString},
             {"G5IDB", OFTString},
             {"G5FUZ", OFTInteger64},
             {"G5LKN", OFTReal},
             {"L_G5RDZE", OFTString}},
            {{{"G5BUD", "BUD.1", "106101_1.0003.12_BUD", "1", "2.5", "DZ.1"},
              "POLYGON ((6543110 5712110,6543115 5712110,6543115 5712118,6543110 5712118,6543110 5712110))"}},
            "EPSG:2177"};
}

// The order matters: a test takes the points as layers[1] and erases positions 1 and 2 to drop
// points and lines.
std::vector<GisLayer> AllLayers() {
    return {Parcels(), Points(), Lines(), Addresses(), Buildings()};
}

} // namespace swdetest
