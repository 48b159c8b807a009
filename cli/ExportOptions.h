// The settings of one swde-export run, as the command line gave them and already checked: texts meant
// for the library are Windows-1250, paths are as the user typed them.
#pragma once

#include "swde20/COrvArray.h"
#include "swde20/COrvTypes.h"
#include "swde20/CSwdeFileIO.h"
#include "swde20/CSwdeSNItemVal.h"
#include "swde20/legacy.h"

#include <memory>
#include <string>
#include <vector>

class CLayerMapping;
struct SwdeConfigNames;

/// Exit statuses of swde-export.
enum ToolExit {
    kExitOk = 0,      ///< every object was exported
    kExitFailed = 1,  ///< no complete SWDE file was written
    kExitUsage = 2,   ///< the command line was wrong
    kExitPartial = 3, ///< the SWDE file was written, but some objects or input lines were left out
};

/// How INPUT is read.
enum class InputFormat {
    JsonLines, ///< one JSON object per line
    Gis,       ///< any vector source that GDAL/OGR opens: a file, a directory or a connection string
};

/// The reading and mapping of a GIS source. Names are UTF-8, as OGR gives them.
struct GisOptions {
    std::vector<std::string> layers; ///< empty: every layer, in the source's order
    std::string where;               ///< attribute filter of every layer read; empty: none
    std::string targetSrs;           ///< --t-srs; empty: none given
    std::string sourceSrs;           ///< --s-srs: the CRS of layers that declare none; empty: none
    /// The EPSG code of the --coord-sys system ("EPSG:2177"), empty for a local system: layers in
    /// another CRS are reprojected to it.
    std::string systemSrs;
    std::string systemName;               ///< --coord-sys, UTF-8, for messages
    std::vector<std::string> openOptions; ///< NAME=VALUE open options of the driver
    std::string codeField = "appCode";    ///< the object code's field; a layer without it gives its name
    std::string identField = "ident";
    std::string ident2Field = "ident2";
    std::string headerFlagField = "headerFlag";
    std::vector<std::string> ignoredFields; ///< fields never read
    /// The field options given on the command line (--code-field, ...): a layer must have those fields.
    std::vector<std::string> namedFieldOptions;
    bool swapXy = true;         ///< write the source's second coordinate first
    bool transliterate = false; ///< texts the SWDE file cannot hold are given in ASCII where they can be
    bool strict = false;        ///< line and area features without geometry are rejected, not warned of
    int threads = 1;            ///< above 1: features are read on threads of their own (--threads)
    /// The --map file, parsed and checked against the configuration; null: layers and fields are named
    /// with the codes.
    std::shared_ptr<const CLayerMapping> mapping;
    /// The codes of the configuration: which fields of a layer without mapping are exported.
    std::shared_ptr<const SwdeConfigNames> configNames;
};

/// How the report is written.
enum class ReportEncoding { Cp1250, Utf8 };

struct ExportOptions {
    std::string input; ///< "-" for standard input
    InputFormat inputFormat = InputFormat::JsonLines;
    GisOptions gis;
    std::string mapFile; ///< --map; empty: none
    std::string config;
    std::string output;
    std::string idFile;  ///< empty: swde-id.ini beside the configuration
    std::string altDir;  ///< empty: no alternative copy
    std::string report;  ///< empty: the output's path with ".log" appended
    std::string tempDir; ///< empty: the output's directory

    // Constructor texts, Windows-1250.
    std::string coordSys;
    std::string snTR, snTO, snZN, snZR;
    bool zrGiven = false; ///< --zr (or --sn ZR=): the identification number file is not read
    COrvArray<CSwdeSNItemVal> snItems;

    bool clockFixed = false;
    COrvDateTime clock;
    SwdeEol eol = SwdeEol::CrLf;
    ReportEncoding reportEncoding = ReportEncoding::Cp1250;
    int precision = -1;         ///< decimals of the coordinates written; -1: as they come
    bool strict = false;        ///< a run with warnings ends with kExitPartial
    bool transliterate = false; ///< texts the SWDE file cannot hold are written in ASCII where they can be
    bool skipFailures = false;
    bool progress = false;
    bool quiet = false;
    int threads = 0; ///< 0: one per core, up to a few

    // The test hook (SWDE20_FAULT): faults injected into the library's file layer, and a line with the
    // counts of its calls at the end of the run.
    bool faultHook = false;
    CSwdeFileIO::Faults faults;
};
