/*
 * Builds the example's layers in memory, one function for each, and returns them together as a
 * list. A layer gives its name, geometry type and fields, then its rows, whose values are text in
 * the order of the fields, with nullptr where there is none. Rows refer to each other by plain
 * identifiers, such as DZ.1 or ADR.1, so a change to one has to be followed through the other
 * layers.
 */
#include "WorkedExample.h"

namespace swdetest {

namespace {

// Shared by the layers with geometry; those of type wkbNone leave it out. Coordinates are written
// easting first, as in 6543100 5712100.
const char* const kSrs = "EPSG:2177";

// The parcels: their identifier is built from the precinct and the number (the configuration's method),
// and the remarks, which nobody exports, hold characters an SWDE file cannot.
GisLayer Parcels() {
    // The first parcel has a hole, given as its second ring, and the two parcels share the edge at
    // easting 6543180. Each ring ends by repeating its first point.
    return {
        "dzialki",
        wkbMultiPolygon,
        {{"ID", OFTString},
         {"numer", OFTString},
         {"obreb", OFTString},
         {"pow", OFTReal},
         {"data_wpisu", OFTDate},
         {"kw", OFTString},
         {"adres_id", OFTString},
         {"operat", OFTString},
         {"uwagi", OFTString}},
        {{{"DZ.1", "12/3", "0003", "4800.5", "2014-05-12", "LD1M/00012345/6", "ADR.1", "P.1061.2015.42",
           "„stara” granica – do weryfikacji…"},
          "MULTIPOLYGON (((6543100 5712100,6543180 5712100,6543180 5712160,6543100 5712160,6543100 5712100),"
          "(6543120 5712120,6543140 5712120,6543140 5712140,6543120 5712120)))"},
         {{"DZ.2", "13", "0003", "1963.25", "2015-01-20", "LD1M/00012346/3", "ADR.2", "P.1061.2015.42",
           nullptr},
          "MULTIPOLYGON (((6543180 5712100,6543240 5712100,6543240 5712160,6543180 5712160,"
          "6543180 5712100)))"}},
        kSrs};
}

// The building stands in DZ.1, clear of the hole: its top is at 5712118 and the hole starts at
// 5712120. Its identifier is stored whole and repeats the parcel's precinct and number, 0003 and
// 12/3.
GisLayer Buildings() {
    return {"budynki",
            wkbMultiPolygon,
            {{"id", OFTString},
             {"identyfikator", OFTString},
             {"funkcja", OFTInteger},
             {"kondygnacje", OFTInteger},
             {"dzialka_id", OFTString},
             {"uwagi", OFTString}},
            {{{"BUD.1", "106101_1.0003.12/3.1_BUD", "1", "2", "DZ.1", "Budynek w złym stanie"},
              "MULTIPOLYGON (((6543110 5712110,6543125 5712110,6543125 5712118,6543110 5712118,"
              "6543110 5712110)))"}},
            kSrs};
}

// Both points are corners of DZ.1, and the second is a corner of DZ.2 too.
GisLayer BoundaryPoints() {
    return {"punkty_graniczne",
            wkbPoint,
            {{"id", OFTString},
             {"nr_punktu", OFTString},
             {"zrodlo", OFTInteger},
             {"stabilizacja", OFTInteger},
             {"operat", OFTString}},
            {{{"PZG.1", "106101_1.0003.101", "1", "1", "P.1061.2015.42"}, "POINT (6543100 5712100)"},
             {{"PZG.2", "106101_1.0003.102", "1", "2", "P.1061.2015.42"}, "POINT (6543180 5712100)"}},
            kSrs};
}

// Land-use and classification contours in one layer, told apart by `rodzaj`.
GisLayer Contours() {
    // Rows with U fill `oznaczenie`, and the row with K fills `uzytek` and `klasa` instead.
    // `numer` is unique only within a kind: UZG.1 and KKL.1 have the same one. KKL.1 and UZG.2
    // also share one shape, the upper half of both parcels.
    return {"kontury",
            wkbMultiPolygon,
            {{"id", OFTString},
             {"rodzaj", OFTString},
             {"numer", OFTString},
             {"oznaczenie", OFTString},
             {"uzytek", OFTString},
             {"klasa", OFTString}},
            {{{"UZG.1", "U", "106101_1.0003.1", "B", nullptr, nullptr},
              "MULTIPOLYGON (((6543100 5712100,6543240 5712100,6543240 5712130,6543100 5712130,"
              "6543100 5712100)))"},
             {{"KKL.1", "K", "106101_1.0003.1", nullptr, "R", "IIIa"},
              "MULTIPOLYGON (((6543100 5712130,6543240 5712130,6543240 5712160,6543100 5712160,"
              "6543100 5712130)))"},
             {{"UZG.2", "U", "106101_1.0003.2", "R", nullptr, nullptr},
              "MULTIPOLYGON (((6543100 5712130,6543240 5712130,6543240 5712160,6543100 5712160,"
              "6543100 5712130)))"}},
            kSrs};
}

// The rows end after their values, as there is no geometry to give. `adres_id` of the parcels
// points at these identifiers.
GisLayer Addresses() {
    return {"adresy",
            wkbNone,
            {{"id", OFTString}, {"miejscowosc", OFTString}, {"ulica", OFTString}, {"numer", OFTString}},
            {{{"ADR.1", "Łódź", "Piotrkowska", "12"}}, {{"ADR.2", "Łódź", "Świętej Teresy", "7a"}}}};
}

// What QGIS keeps beside the layers when their styles are saved into the GeoPackage.
GisLayer Styles() {
    // The one row describes the `dzialki` layer by name, and its flag is an integer field with the
    // boolean subtype.
    return {"layer_styles",
            wkbNone,
            {{"f_table_name", OFTString},
             {"f_geometry_column", OFTString},
             {"styleName", OFTString},
             {"styleQML", OFTString},
             {"useAsDefault", OFTInteger, OFSTBoolean}},
            {{{"dzialki", "geom", "dzialki",
               "<qgis version=\"3.28.4-Firenze\"><renderer-v2 type=\"singleSymbol\"/>"
               "</qgis>",
               "1"}}}};
}

} // namespace

// Every call builds the layers anew, so a caller may change its copy.
std::vector<GisLayer> WorkedExampleLayers() {
    return {Parcels(), Buildings(), BoundaryPoints(), Contours(), Addresses(), Styles()};
}

} // namespace swdetest
