// CSwdeExportSession: one export through the library as the GDAL driver drives it, from its creation
// options: the configuration and its coordinate system, the SN items the data set's metadata gives, the
// report, each object, and the SWDE file written under a temporary name and moved into place when it is
// complete. Problems come back as texts (UTF-8) for the driver's CPLErrors.
#pragma once

#include "ExportOptions.h"
#include "swde20/COrvTypes.h"
#include "swde20/CSwdeFileIO.h"
#include "swde20/CSwdeSNItemVal.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace swde20 {
class CFileSWDE20;
class CSwdeObject;
struct CSwgCodeConv;
} // namespace swde20
class CLayerMapping;
class CPendingOutput;

/// The creation options, checked for their form; paths as the user gave them.
struct SwdeWriteSettings {
    std::string output;
    std::string config;
    std::string coordSys; ///< UTF-8, a name of the configuration's coordinate systems
    std::string mapFile;  ///< empty: layers and fields named with the codes
    std::string report;   ///< empty: the output's path with ".log"
    std::string idFile;   ///< empty: swde-id.ini beside the configuration
    bool clockFixed = false;
    COrvDateTime clock;
    SwdeEol eol = SwdeEol::CrLf;
    int precision = -1; ///< decimals of the coordinates written; -1: as they come
    bool transliterate = false;
};

/// SN items as a data set's metadata holds them: name and value, UTF-8.
using SwdeSnMetadata = std::vector<std::pair<std::string, std::string>>;

class CSwdeExportSession {
public:
    explicit CSwdeExportSession(SwdeWriteSettings settings);
    ~CSwdeExportSession();
    CSwdeExportSession(const CSwdeExportSession&) = delete;
    CSwdeExportSession& operator=(const CSwdeExportSession&) = delete;

    /// Checks what the options name before anything is written: the configuration reads and has the
    /// coordinate system, the mapping reads and its codes are the configuration's.
    bool Check(std::string& problem);
    /// Begins the export: the configuration with the SN items of `sn`, the report with its banner, the
    /// temporary files.
    bool Start(const SwdeSnMetadata& sn, std::string& problem);
    bool Started() const { return started; }

    /// How GIS layers fill objects: the configuration's names, the mapping, the target system.
    const GisOptions& Gis() const { return gis; }
    /// The record base type (1 RD, 2 RP, 3 RL, 4 RO) of an object code, or 0 for a code without conversion.
    int BaseOf(const std::string& utf8Code);

    /// Exports one object; `where` names its feature. False when it is rejected, with `problem`; `fatal`
    /// then tells that the export cannot go on (a write failed).
    bool Export(CSwdeObject& object, const std::string& where, std::string& problem, bool& fatal);
    /// Counts a feature that gave no object.
    void CountRejected() { ++rejected; }
    /// The warnings of the exporter that are new since the last call, one text each.
    std::vector<std::string> NewWarnings();

    /// Writes the SWDE file and moves it into place (after Start). False when no file was written, with
    /// `problem`.
    bool Finish(std::string& problem);

private:
    bool Configure(const std::string& exportPath, const SwdeSnMetadata& sn, bool readIdFile,
                   std::string& problem);
    bool ReadConfiguration(std::string& problem);
    bool ChooseSystem(std::string& problem);
    void TakeSnItems(const SwdeSnMetadata& sn);
    bool LeftToWriter(const std::string& name, const std::string& value) const;
    COrvError ComputeValues(CSwdeObject& object);
    void Abandon();

    SwdeWriteSettings settings;
    std::string sysDir, iniName, idFile, reportPath, coordSys, snTO, snZN, snZR;
    bool zrGiven = false;
    std::shared_ptr<const CLayerMapping> mapping;
    GisOptions gis;
    std::unique_ptr<CPendingOutput> pending;

    // Host-owned values the exporter keeps references to.
    COrvArray<CSwdeSNItemVal> snItems;
    int hostNumber = 0;
    int exportedCount = 0;
    std::unique_ptr<CFileSWDE20> exporter;
    bool started = false, exportOpen = false, broken = false;
    long rejected = 0;
    int warningsSeen = 0;
    // Per object code: its conversion when one of its attributes has a value method, else null.
    std::unordered_map<std::string, const CSwgCodeConv*> computing;
};
