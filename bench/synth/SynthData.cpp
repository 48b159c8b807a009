// The synthetic county: object types, the configuration that exports them, and the generator of object i.
// Texts are written here in UTF-8 and turned into Windows-1250, as a host keeps them.
#include "SynthData.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace swdesynth {

namespace {

using K = FieldKind;

// The shared group of the configuration: every type carries creation and update date-times.
const SynthAttr kCreated{"G5DTW", "DH", 0, K::DateTime};
const SynthAttr kUpdated{"G5DTU", "DH", 0, K::DateTime};

// The order of the rows matters: CSynthData::TypeOf picks them by position, 0 for parcels, 1 for
// buildings, 2 for boundary points and 3 for addresses. A nonzero third value of an attribute must
// be the number of an entry in Dictionaries(). The generator in SynthObjects.cpp adds its
// attributes by the same codes, so a code changed here has to be changed there too.
std::vector<SynthType> MakeTypes() {
    return {
        {"G5DZE",
         "DZ",
         "RO",
         {{"G5IDD", "ZN", 0, K::Text},
          {"G5IDR", "ZN", 0, K::Text},
          {"G5NOS", "ZN", 0, K::Text},
          {"G5WRT", "NO", 0, K::Integer},
          {"G5DWR", "DN", 0, K::DateText},
          {"G5PEW", "FL", 0, K::Real},
          {"G5DZP", "NO", 0, K::Integer},
          {"G5RZN", "ZN", 0, K::Text},
          {"G5DWW", "DN", 0, K::DateText},
          {"G5OFU", "ZN", 1, K::Dictionary},
          {"G5SPO", "NO", 5, K::Dictionary},
          {"G5STA", "NO", 0, K::Integer},
          {"G5NRK", "ZN", 0, K::Text},
          {"G5NZD", "ZN", 0, K::Text},
          kCreated,
          kUpdated},
         {{"G5RADR", "A"}, {"G5RPWŁ", "R"}, {"G5RPWD", "E"}, {"G5RKRG", "S"}, {"G5RJDR", "R"}}},
        {"G5BUD",
         "BUD",
         "RO",
         {{"G5IDB", "ZN", 0, K::Text},
          {"G5FUZ", "NO", 2, K::Dictionary},
          {"G5WRT", "NO", 0, K::Integer},
          {"G5DWR", "DN", 0, K::DateText},
          {"G5RBB", "NO", 0, K::Integer},
          {"G5RBM", "NO", 0, K::Integer},
          {"G5PEW", "FL", 0, K::Real},
          {"G5LKP", "FL", 0, K::Real},
          {"G5LKN", "FL", 0, K::Real},
          {"G5PEU", "FL", 0, K::Real},
          {"G5SCN", "NO", 0, K::Integer},
          {"G5NAZ", "ZN", 0, K::Text},
          {"G5ZRD", "NO", 5, K::Dictionary},
          {"G5STA", "NO", 0, K::Integer},
          kCreated,
          kUpdated},
         {{"G5RADR", "A"},
          {"G5RPWŁ", "R"},
          {"G5RKRG", "S"},
          {"G5RDOK", "R"},
          {"G5RJDR", "R"},
          {"G5RDZE", "R"}}},
        {"G5PZG",
         "PZG",
         "RP",
         {{"G5NRP", "ZN", 0, K::Text},
          {"G5OZR", "ZN", 0, K::Text},
          {"G5STB", "NO", 4, K::Dictionary},
          {"G5ZRD", "NO", 5, K::Dictionary},
          {"G5BPP", "NO", 6, K::Dictionary},
          {"G5RZG", "NO", 0, K::Integer},
          {"G5IDP", "ZN", 0, K::Text},
          {"G5DWP", "DN", 0, K::DateText},
          {"G5ISD", "ZN", 0, K::Text},
          {"G5STA", "NO", 0, K::Integer},
          kCreated,
          kUpdated},
         {{"G5RKRG", "S"}}},
        {"G5ADR",
         "ADR",
         "RD",
         {{"G5TAR", "NO", 0, K::Integer},
          {"G5NAZ", "ZN", 0, K::Text},
          {"G5KRJ", "ZN", 0, K::Text},
          {"G5WJD", "ZN", 0, K::Text},
          {"G5PWJ", "ZN", 0, K::Text},
          {"G5GMN", "ZN", 0, K::Text},
          {"G5ULC", "ZN", 0, K::Text},
          {"G5NRA", "ZN", 0, K::Text},
          {"G5NRL", "ZN", 0, K::Text},
          {"G5MSC", "ZN", 0, K::Text},
          {"G5KOD", "ZN", 0, K::Text},
          {"G5PCZ", "ZN", 0, K::Text},
          kCreated,
          kUpdated},
         {}},
    };
}

// Compares the text of the code, since each type holds its own copies of the two shared
// attributes.
bool IsShared(const SynthAttr& attr) {
    return std::strcmp(attr.name, kCreated.name) == 0 || std::strcmp(attr.name, kUpdated.name) == 0;
}

} // namespace

// Used twice: ConfigText writes the entries into the configuration, and the generator picks host
// values from them for coded attributes. Both sides thus agree on the spelling. The pick is made
// modulo the number of entries, so a dictionary must not be empty, and adding or removing an entry
// changes the objects of the same seed.
const std::vector<Dictionary>& Dictionaries() {
    static const std::vector<Dictionary> dicts = {
        {1,
         "Oznaczenia użytków",
         {{"R", "grunty orne"},
          {"Ł", "łąki trwałe"},
          {"Ps", "pastwiska trwałe"},
          {"B", "tereny mieszkaniowe"},
          {"Bi", "inne tereny zabudowane"},
          {"dr", "drogi"},
          {"W", "grunty pod rowami"},
          {"Ls", "lasy"},
          {"Lz", "grunty zadrzewione i zakrzewione"},
          {"S", "sady"},
          {"N", "nieużytki"}}},
        {2,
         "Funkcje budynków",
         {{"1", "mieszkalny"},
          {"2", "przemysłowy"},
          {"3", "transportu i łączności"},
          {"4", "handlowo-usługowy"},
          {"5", "oświaty, nauki i kultury"},
          {"6", "zbiornik, silos"},
          {"8", "gospodarczy"}}},
        {4,
         "Sposób stabilizacji",
         {{"1", "znak z kamienia"},
          {"2", "pal drewniany"},
          {"3", "rurka metalowa"},
          {"5", "niestabilizowany"}}},
        {5,
         "Źródło danych",
         {{"1", "pomiar na osnowę"},
          {"2", "pomiar fotogrametryczny"},
          {"3", "digitalizacja mapy"},
          {"4", "wektoryzacja"},
          {"9", "inne"}}},
        {6,
         "Błąd położenia punktu",
         {{"1", "do 0,10 m"},
          {"2", "od 0,11 do 0,30 m"},
          {"3", "od 0,31 do 0,60 m"},
          {"4", "od 0,61 do 1,50 m"},
          {"5", "od 1,51 do 3,00 m"},
          {"6", "powyżej 3,00 m"}}},
    };
    return dicts;
}

namespace {

// Throws on a character that Windows-1250 lacks, so a wrong text in the tables stops the run
// instead of giving a damaged configuration.
std::string Cp1250(const char* utf8) {
    std::string out;
    if (!SwdeUtf8ToCp1250(utf8, out))
        throw std::runtime_error(std::string("not Windows-1250: ") + utf8);
    return out;
}

// A field of the INI that may hold the separator is quoted.
std::string IniField(const char* text) {
    // For example, "oświaty, nauki i kultury" gets quotes and "lasy" stays bare. Quotes inside the
    // text are not escaped, so the host values must hold none.
    return std::strchr(text, ',') ? std::string("\"") + text + "\"" : std::string(text);
}

// Writes a NUMBER line for each dictionary, followed by its V lines. The first dictionary begins
// with NUMBER=1,Oznaczenia użytków,,0 and V=1,R,,grunty orne,,,, in that order.
void AppendDictionaries(std::string& ini) {
    ini += "\n[DICTIONARY]\n";
    for (const Dictionary& dict : Dictionaries()) {
        // The title goes out without quotes, unlike the host values, so it must hold no comma.
        ini += "NUMBER=" + std::to_string(dict.number) + "," + dict.title + ",,0\n";
        // The entry count starts again at 1 for each dictionary.
        int k = 1;
        for (const auto& [swde, host] : dict.entries)
            ini += "V=" + std::to_string(k++) + "," + swde + ",," + IniField(host) + ",,,,\n";
    }
}

// Writes the section of one type: the C line with its codes, then an A line for each attribute of
// its own and an R line for each relation. The parcel section starts with C=DZ,G5DZE,G5DZE,1,RO,1
// and empty fields after that.
void AppendObject(std::string& ini, const SynthType& type) {
    ini += std::string("\n[OBJECT]\nC=") + type.hostCode + "," + type.appType + "," + type.appType + ",1," +
           type.baseType + ",1,,,,,,\n";
    for (const SynthAttr& attr : type.attrs) {
        if (IsShared(attr))
            continue; // joins every type through table 1
        // Whole metres of building storeys are written without decimals.
        const char* method = std::strcmp(attr.name, "G5LKN") == 0 ? "108" : "";
        // The third field holds either the dictionary number or the method, and the dictionary
        // wins. This gives A=G5OFU,ZN,1, for a coded attribute, A=G5LKN,FL,108, for the one with a
        // method and A=G5IDD,ZN,, for a plain one.
        std::string dict = attr.dict ? std::to_string(attr.dict) : method;
        ini += std::string("A=") + attr.name + "," + attr.type + "," + dict + ",\n";
    }
    for (const auto& [name, relType] : type.rels)
        ini += std::string("R=") + name + "," + relType + ",,\n";
}

} // namespace

// Built on the first call and kept until the program ends, so references to a type and pointers
// from FindAttr stay valid.
const std::vector<SynthType>& Types() {
    static const std::vector<SynthType> types = MakeTypes();
    return types;
}

// Compares bytes, so case matters. The pointer leads into `type` and lives as long as it does.
const SynthAttr* FindAttr(const SynthType& type, const char* name) {
    for (const SynthAttr& attr : type.attrs) {
        if (std::strcmp(attr.name, name) == 0)
            return &attr;
    }
    return nullptr;
}

// Joins the header, the dictionaries, the shared group and the types in UTF-8 and converts the
// whole text once at the end. Converting parts earlier would mix two encodings in one string, and
// the last conversion would then work on text that is no longer UTF-8.
std::string ConfigText() {
    std::string ini = "; Configuration of the synthetic county of the benchmarks (Windows-1250).\n\n"
                      "[SN SECTION]\n"
                      "VALUE1=TN,Starostwo Powiatowe w Mińsku Mazowieckim\n"
                      "VALUE2=ZD,Powiat miński - zbiór syntetyczny\n"
                      "VALUE3=OP,Pomiar wydajności eksportu\n\n"
                      "[COORDINATE SYSTEM]\n"
                      "V=2000/18,układ 2000 strefa 6,2000-6\n"
                      "V=1992,układ 1992,1992\n";
    AppendDictionaries(ini);
    // The two codes are spelled out again here and must match kCreated and kUpdated. AppendObject
    // leaves those out of every type, so this group is the only place where the configuration
    // names them.
    ini += "\n[GROUP]\nC=1\nA=G5DTW,DH,,\nA=G5DTU,DH,,\n";
    for (const SynthType& type : Types())
        AppendObject(ini, type);
    return Cp1250(ini.c_str());
}

// Plain ASCII, which is the same in UTF-8 and Windows-1250, so it needs no conversion.
std::string IdFileText() {
    return "[IDENTIFICATION_NUMBER]\nNUMBER0=0\nNUMBER=1,GK-I.6640.2015.117\n";
}

} // namespace swdesynth
