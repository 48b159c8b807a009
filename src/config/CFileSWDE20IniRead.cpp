// CFileSWDE20IniRead: finding and loading the configuration, merging the user copy and the alternative
// copy over it, and the identification number file read before it.
#include "swde20/CFileSWDE20IniRead.h"

#include "config/COrvIniFileBuff.h"
#include "config/CSwdeCfgReader.h"
#include "config/CSwdeValueFields.h"
#include "swde20/SwdeMessages.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace swde20 {

namespace {

bool FileExists(const COrvString& path) {
    if (path.IsEmpty())
        return false;
#if defined(_WIN32)
    // The path is in the ANSI code page, as fopen takes it; std::filesystem would read its bytes as
    // Latin-1 and miss a folder such as "Szablony Łódź".
    struct _stat64 status;
    return _stat64(path.c_str(), &status) == 0;
#else
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(path.std()), ignored);
#endif
}

// Why the buffer's last load or merge failed: 3045 for a UTF-8 file holding a character Windows-1250
// lacks, else 3020 (a file that cannot be read or is not text); the detail gives the line when known.
COrvError LoadError(const COrvIniFileBuff& ini) {
    const COrvString& path = ini.GetFailPath();
    COrvString message;
    if (ini.GetFailure() == COrvIniFileBuff::Failure::NotCp1250) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ini.GetFailChar()));
        message = SwdeFormatMsg(kMsgNotCp1250, {path, code, ini.GetFailLine()});
    } else {
        message = SwdeFormatMsg(kMsgFileRead, {path});
    }
    if (ini.GetFailLine() == 0)
        return COrvError(message, nullptr, kErrGeneral, false);
    COrvString where = path + ":" + std::to_string(ini.GetFailLine()).c_str();
    return COrvError(message, where.c_str(), kErrGeneral, false);
}

// 3008 for a file that is not there, else LoadError's message when it cannot be loaded.
COrvError LoadFile(COrvIniFileBuff& ini, const COrvString& path) {
    if (!FileExists(path))
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoFileInSysDir, {path}), nullptr, kErrGeneral, false));
    if (ini.LoadIniFile())
        return COrvError();
    return ORV_ERR(LoadError(ini));
}

// A copy that is missing or cannot be read is simply not merged; one saved in UTF-8 with a character
// Windows-1250 lacks would lose that character, which the user must hear of.
COrvError MergeCopy(COrvIniFileBuff& ini, const COrvString& path) {
    if (ini.MergeIniFile(path, 2) || ini.GetFailure() != COrvIniFileBuff::Failure::NotCp1250)
        return COrvError();
    return ORV_ERR(LoadError(ini));
}

bool IsIdNumberKey(const COrvString& key) {
    return key.Left(6).CompareNoCase("NUMBER") == 0;
}

} // namespace

COrvError CFileSWDE20IniRead::ReadCfg(const COrvString& sysDir, const COrvString& altDir,
                                      const COrvString& idFile, COrvString& zrValue) {
    COrvError err = ReadAppNum(sysDir, idFile, zrValue);
    if (err.IsFatal())
        return ORV_ERR(err);
    COrvString configPath = sysDir + iniName;
    COrvIniFileBuff ini(configPath);
    err = LoadFile(ini, configPath);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    configPath = sysDir + "Users" + iniName;
    err = MergeCopy(ini, configPath);
    // Without an alternative directory the bare name would name a file in whatever directory the
    // process runs in; there is then no alternative copy.
    configPath = altDir + iniName;
    if (err.GetCode() == 0 && !altDir.IsEmpty())
        err = MergeCopy(ini, configPath);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    CSwdeCfgReader reader(*this, ini, configPath);
    return ORV_ERR(reader.ReadSections());
}

COrvError CFileSWDE20IniRead::ReadAppNum(const COrvString& dir, const COrvString& file, COrvString& zrValue) {
    COrvString path = dir + file;
    COrvIniFileBuff ini(path);
    COrvError err = LoadFile(ini, path);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    if (!ini.FindSection("IDENTIFICATION_NUMBER", false, 1))
        return COrvError();
    while (ini.StepIniBuffKeyVal()) {
        if (!IsIdNumberKey(ini.GetKey()))
            continue;
        CSwdeValueFields fields(ini.GetValue(), separator);
        COrvString number;
        if (fields.Next(number) && fields.Next(number) && !number.IsEmpty()) {
            zrValue = number;
            break;
        }
    }
    return COrvError();
}

} // namespace swde20
