// The settings of one swde-export run, as the command line gave them and already checked: texts meant
// for the library are Windows-1250, paths are as the user typed them.
#pragma once

#include "common/COrvArray.h"
#include "common/COrvTypes.h"
#include "common/CSwdeFileIO.h"
#include "export/CSwdeSNItemVal.h"

#include <string>

/// Exit statuses of swde-export.
enum ToolExit {
    kExitOk = 0,      ///< every object was exported
    kExitFailed = 1,  ///< no complete SWDE file was written
    kExitUsage = 2,   ///< the command line was wrong
    kExitPartial = 3, ///< the SWDE file was written, but some objects or input lines were left out
};

struct ExportOptions {
    std::string input; ///< "-" for standard input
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
};
