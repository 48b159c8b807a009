// CFileSWDE20IniRead: finding and loading the configuration, merging the user copy and the alternative
// copy over it, and the identification number file read before it.
#include "config/CFileSWDE20IniRead.h"

#include "common/COrvIniFileBuff.h"
#include "config/CSwdeCfgReader.h"
#include "config/CSwdeValueFields.h"
#include "report/SwdeMessages.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool FileExists(const COrvString& path) {
    std::error_code ignored;
    return !path.IsEmpty() && std::filesystem::exists(std::filesystem::path(path.std()), ignored);
}

// 3008 for a file that is not there, 3020 for one that cannot be read or is not text; the detail of
// 3020 gives the line of a NUL byte when that was the reason.
COrvError LoadFile(COrvIniFileBuff& ini, const COrvString& path) {
    if (!FileExists(path))
        return ORV_ERR(COrvError(SwdeFormatMsg(kMsgNoFileInSysDir, {path}), nullptr, kErrGeneral, false));
    if (ini.LoadIniFile())
        return COrvError();
    COrvString message = SwdeFormatMsg(kMsgFileRead, {path});
    if (ini.GetFailLine() == 0)
        return ORV_ERR(COrvError(message, nullptr, kErrGeneral, false));
    COrvString where = path + ":" + std::to_string(ini.GetFailLine()).c_str();
    return ORV_ERR(COrvError(message, where.c_str(), kErrGeneral, false));
}

bool IsIdNumberKey(const COrvString& key) {
    return key.Left(6).CompareNoCase("NUMBER") == 0;
}

} // namespace

COrvError CFileSWDE20IniRead::ReadCfg(const CString& sysDir, const CString& altDir, const CString& idFile,
                                      CString& zrValue) {
    COrvError err = ReadAppNum(sysDir, idFile, zrValue);
    if (err.IsFatal())
        return ORV_ERR(err);
    COrvString configPath = sysDir + iniName;
    COrvIniFileBuff ini(configPath);
    err = LoadFile(ini, configPath);
    if (err.GetCode() != 0)
        return ORV_ERR(err);
    // A copy that is missing or unreadable is simply not merged.
    configPath = sysDir + "Users" + iniName;
    (void)ini.MergeIniFile(configPath, 2);
    // Without an alternative directory the bare name would name a file in whatever directory the
    // process runs in; there is then no alternative copy.
    configPath = altDir + iniName;
    if (!altDir.IsEmpty())
        (void)ini.MergeIniFile(configPath, 2);
    CSwdeCfgReader reader(*this, ini, configPath);
    return ORV_ERR(reader.ReadSections());
}

COrvError CFileSWDE20IniRead::ReadAppNum(const CString& dir, const CString& file, CString& zrValue) {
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
