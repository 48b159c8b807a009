// Shared by the configuration tests: a system directory with the identification number file, an
// alternative directory, and one-line descriptions of the configuration records for comparisons.
#pragma once

#include "TestBuilders.h"
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/CFileSWDE20IniRead.h"
#include "swde20/legacy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace swdetest {

/// A short printable name for a case of a parameterised test: line ends shown as " | ", other control
/// and non-ASCII bytes as '.', at most 60 characters.
inline std::string Label(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= 60)
            break;
        if (c == '\n')
            out += " | ";
        else if (c != '\r')
            out += (c >= 32 && c < 127) ? c : '.';
    }
    return out;
}

/// sysDir with "id.ini" and the main file "swde.ini", altDir below it.
struct ConfigDirs {
    ConfigDirs() {
        std::filesystem::create_directories(dir.File("alt"));
        Id("[IDENTIFICATION_NUMBER]\nNUMBER=1,P.1\n");
    }
    std::string Sys() const { return dir.Path(); }
    std::string Alt() const { return dir.File("alt/"); }
    std::string MainPath() const { return Sys() + "swde.ini"; }
    std::string UsersPath() const { return Sys() + "Usersswde.ini"; }
    std::string AltPath() const { return Alt() + "swde.ini"; }
    void Main(const std::string& text) const { WriteFile(MainPath(), text); }
    void Users(const std::string& text) const { WriteFile(UsersPath(), text); }
    void AltCopy(const std::string& text) const { WriteFile(AltPath(), text); }
    void Id(const std::string& text) const { WriteFile(Sys() + "id.ini", text); }

    COrvError Read(CFileSWDE20IniRead& cfg) {
        cfg.SetIniFName("swde.ini");
        return cfg.ReadCfg(Sys().c_str(), Alt().c_str(), "id.ini", zr);
    }

    ScratchDir dir;
    CString zr = "before";
};

inline std::string Describe(const CSwgAttrConv& a) {
    return a.name.std() + "|" + std::to_string(a.type) + "|" + std::to_string(a.method) + "|" +
           a.param1.std() + "|" + a.param2.std() + "|" + a.param3.std() + "|" + a.param4.std() + "|" +
           a.param5.std();
}

inline std::string Describe(const CSwgRelConv& r) {
    return r.name.std() + "|" + std::to_string(r.type) + "|" + r.param1.std() + "|" + r.param2.std();
}

/// "hostCode|name|appType|tableNo|baseType|membership|p1|p2|p3|p4", then one line per attribute and
/// relation.
inline std::string Describe(const CSwgCodeConv& c) {
    std::string out = std::string(SwdeField(c.hostCode)) + "|" + std::string(SwdeField(c.name)) + "|" +
                      std::string(SwdeField(c.appType)) + "|" + std::to_string(c.tableNo) + "|" +
                      std::to_string(c.baseType) + "|" + std::to_string(c.membership) + "|" + c.param1.std() +
                      "|" + c.param2.std() + "|" + c.param3.std() + "|" + c.param4.std();
    for (const CSwgAttrConv& a : c.attrs)
        out += "\n A " + Describe(a);
    for (const CSwgRelConv& r : c.rels)
        out += "\n R " + Describe(r);
    return out;
}

inline std::string Describe(const CDict& d) {
    std::string out = "NUMBER " + std::to_string(d.number) + " method " + std::to_string(d.method);
    for (const CDictField& f : d.fields) {
        out += "\n V " + f.swdeValue.std() + "|" + std::to_string(f.code1) + "|" + f.hostValue1.std() + "|" +
               std::to_string(f.code2) + "|" + f.hostValue2.std() + "|" + std::to_string(f.code3) + "|" +
               f.extra.std();
    }
    return out;
}

/// Every table of a configuration, for whole comparisons.
inline std::string Describe(const CFileSWDE20IniRead& cfg) {
    std::string out;
    for (const CSwdeItemVal& item : cfg.snConf)
        out += "SN " + item.name.std() + "|" + item.value.std() + "\n";
    for (const CCoorSyst& system : cfg.coordSyst)
        out += "CS " + system.code.std() + "|" + system.description.std() + "|" + system.name.std() + "\n";
    for (const CDict& dict : cfg.dicts)
        out += Describe(dict) + "\n";
    for (const CSwgCodeConv& group : cfg.groups)
        out += "GROUP " + Describe(group) + "\n";
    for (const CSwgCodeConv& object : cfg.objects)
        out += "OBJECT " + Describe(object) + "\n";
    return out;
}

} // namespace swdetest
