// The settings of one swde-export run, as the command line gave them and already checked: texts meant
// for the library are Windows-1250, paths are as the user typed them.
#pragma once

#include "common/COrvArray.h"
#include "common/COrvTypes.h"
#include "common/CSwdeFileIO.h"
#include "export/CSwdeSNItemVal.h"

#include <string>
#include <vector>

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
    std::vector<std::string> layers;      ///< empty: every layer, in the source's order
    std::string where;                    ///< attribute filter of every layer read; empty: none
    std::string targetSrs;                ///< empty: coordinates as the source holds them
    std::vector<std::string> openOptions; ///< NAME=VALUE open options of the driver
    std::string codeField = "appCode";    ///< the object code's field; a layer without it gives its name
    std::string identField = "ident";
    std::string ident2Field = "ident2";
    std::string headerFlagField = "headerFlag";
    std::vector<std::string> ignoredFields; ///< fields never read
    bool swapXy = true;                     ///< write the source's second coordinate first
};

struct ExportOptions {
    std::string input; ///< "-" for standard input
    InputFormat inputFormat = InputFormat::JsonLines;
    GisOptions gis;
    std::string config;
    std::string output;
    std::string idFile;  ///< empty: swde-id.ini beside the configuration
    std::string altDir;  ///< empty: no alternative copy
    std::string report;  ///< empty: the output's path with ".log" appended
    std::string tempDir; ///< empty: the output's directory

    // Constructor texts, Windows-1250.
    std::string coordSys;
    std::string snTR, snTO, snZN, snZR;
    COrvArray<CSwdeSNItemVal> snItems;

    bool clockFixed = false;
    COrvDateTime clock;
    SwdeEol eol = SwdeEol::CrLf;
    bool skipFailures = false;
    bool progress = false;
    bool quiet = false;
    int threads = 0; ///< 0: one per core, up to a few

    // The test hook (SWDE20_FAULT): faults injected into the library's file layer, and a line with the
    // counts of its calls at the end of the run.
    bool faultHook = false;
    CSwdeFileIO::Faults faults;
};
