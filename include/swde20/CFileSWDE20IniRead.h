// CFileSWDE20IniRead: the configuration of an export, read from an INI file with a user copy and an
// alternative copy merged over it. It is the base class of the exporter CFileSWDE20.
#pragma once

#include "swde20/COrvArray.h"
#include "swde20/COrvError.h"
#include "swde20/COrvString.h"
#include "swde20/SwdeApi.h"
#include "swde20/SwdeConfigRecords.h"

namespace swde20 {

class COrvIniFileBuff;

/// The configuration tables and their reader.
class SWDE20_API CFileSWDE20IniRead {
public:
    CFileSWDE20IniRead() = default;
    CFileSWDE20IniRead(const CFileSWDE20IniRead&) = default;
    CFileSWDE20IniRead& operator=(const CFileSWDE20IniRead&) = default;
    virtual ~CFileSWDE20IniRead() = default;

    /// Sets the configuration file name (without directory).
    void SetIniFName(const char* name) { iniName = name; }
    /// True from construction; nothing in the library changes it.
    bool IsInitialization() const { return inInitialization; }

    /// Reads the identification number file `sysDir` + `idFile` into `zrValue`, then the configuration
    /// `sysDir` + iniName with the copies `sysDir` + "Users" + iniName and `altDir` + iniName (none when
    /// `altDir` is empty) merged over it, and appends what it finds to the tables. The first error ends
    /// the reading; an error about a line carries "file:line" of that line as its detail.
    COrvError ReadCfg(const COrvString& sysDir, const COrvString& altDir, const COrvString& idFile,
                      COrvString& zrValue);

    COrvString iniName;
    COrvArray<CSwdeItemVal> snConf;
    COrvArray<CCoorSyst> coordSyst;
    COrvArray<CDict> dicts;
    COrvArray<CSwgCodeConv> groups;
    COrvArray<CSwgCodeConv> objects;
    char separator = ',';
    bool inInitialization = true;

protected:
    /// Reads the "ZR" value of the [IDENTIFICATION_NUMBER] section of `dir` + `file`.
    COrvError ReadAppNum(const COrvString& dir, const COrvString& file, COrvString& zrValue);
};

} // namespace swde20
