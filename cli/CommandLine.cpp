// The command line of swde-export: CLI11 reads the options, the checks below turn them into settings the
// library can take (Windows-1250 texts, the SN items, the clock) or into a usage error.
#include "CommandLine.h"

#include "InputOpen.h"
#include "LayerMapping.h"
#include "OutputTarget.h"
#include "StandardStreams.h"
#include "ToolPaths.h"
#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/CSwdeClock.h"
#include "swde20/legacy.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <vector>

#ifndef SWDE20_VERSION
// Stands in when the build defines no version, so that --version always has text to append to
// "swde-export ".
#define SWDE20_VERSION "unknown"
#endif

namespace {

// ParseCommandLine puts this text before kFooter when GisInputAvailable() holds, so it ends with a
// blank line to part the two. It is a raw string: line breaks and quotes are printed as they
// stand, and a closing parenthesis directly followed by a double quote would end it early.
const char* const kGisFooter =
    R"(GIS sources: INPUT may be any vector source GDAL opens: a GeoPackage, Shapefile, GeoJSON,
  FlatGeobuf or CSV file with WKT, or a connection string such as "PG:dbname=ewid host=db schemas=ewid".
  --map FILE names the layers read and their fields, in TOML (see docs/gis-sources.md):
    [[layer]]
    source = "dzialki"          # or sql = "SELECT ..."; where = "..." and srs = "EPSG:..." too
    code = "G5DZE"
    ident = "id"
    attributes = { G5NOS = "numer", G5PEW = "pow", G5ZRD = "=1" }
    relations = { G5RADR = "adres_id" }
  A name the source or the configuration lacks ends the run with status 2, naming the mapping's line.
  Without --map each feature is one object: appCode from the code field, else the layer's name; ident,
  ident2 and headerFlag from fields of those names; a field L_<relation> holds local references,
  G_<relation> pairs of global identifiers; a field named after an attribute the object's conversion
  writes is that attribute, the other fields are not read. Polygons give outer and inner contours, curves
  arcs, Z the height; the axes are swapped so that the northing comes first (--no-swap-xy keeps the
  source's order). Layers in another coordinate system than the one of --coord-sys (PL-2000 zones,
  PL-1992 and the 1965 zones by their SN codes) are reprojected to it; a layer without one is taken as
  being in it, with a warning (--s-srs names it).

)";

// Printed at the end of --help in either kind of build. It spells out defaults, limits and exit
// codes that are set elsewhere in code, so a change to one of those, such as the clock order in
// Clock() or the names taken by FixedSnItem, needs a change here too.
const char* const kFooter = R"(Input: JSON Lines in UTF-8, one object per line; blank lines are skipped.
  {"appCode": "G5DZE", "ident": "PL.1234", "ident2": "P.1", "headerFlag": false,
   "vertices": [{"pointId": "1", "x": 5712345.67, "y": 6543210.12, "z": null, "kind": 0, "flags": 256}],
   "attrs": [{"name": "G5IDD", "text": "141201_1.0001.12/3"}, {"name": "G5PEW", "number": 1234.5},
             {"name": "G5DWR", "date": "2014-05-12T10:20:30"}, {"name": "G5XYZ", "valueKind": 2}],
   "rels": [{"name": "G5RJDG", "localId": "L.7"},
            {"name": "G5RKRG", "globalId1": "PL.1", "globalId2": "K.2"}]}
  Only appCode is required; absent members take their defaults, an absent or null coordinate means no
  value. An attribute holds one of text, number (null: no value) or date (YYYY-MM-DD, optionally with
  T and HH:MM:SS), or only a valueKind. Unknown members, wrong types, out-of-range integers, control
  characters, characters the SWDE file cannot hold (unless --transliterate gives their ASCII forms),
  numbers of magnitude 1e30 or more and texts longer than their field are errors that name the line
  and the member.

Files: the configuration's directory is the system directory: the user copy "Users<name>" and, by
  default, the identification number file swde-id.ini are looked for there (with --zr it is not read).
  The SWDE file is written under a temporary name beside OUTPUT and renamed to OUTPUT only when it is
  complete, keeping the permissions of the file it replaces, so an existing OUTPUT is never replaced by
  an incomplete file; a run that rejected or skipped all it read writes none (an empty input gives a
  file of no object). "-o -" (standard output), a device, a FIFO or /dev/stdout get the complete file
  copied to them, and need -r. The report (OUTPUT.log) is
  appended to, in Windows-1250 unless --report-encoding utf-8, never through a symbolic link. An OUTPUT
  or report that is a file the run reads (INPUT, the configuration, the identification file, the
  mapping) is refused. SIGINT, SIGTERM and SIGHUP end the run with its temporary files removed.

Messages: the first ten messages and the first ten distinct warnings are printed as they arise, then a
  summary; all of them are in the report.

SN section: every item appears once. --sn NAME=VALUE replaces the item NAME: TO, ZN and ZR take the
  place of --to, --zn and --zr, DN and HR set the date and the time, any other item replaces the default
  (TR from --tr, UX and OS from the coordinate system, NX N, NY E, NZ H, UH ORTOMETRYCZNY, HZ KRONSZTADT)
  and the configuration's item of that name.

Clock: --timestamp, else SOURCE_DATE_EPOCH (seconds since 1970, UTC), else the local clock.

Exit status:
  0  every object was exported
  1  no complete SWDE file was written (configuration, input or file error, or every object rejected or skipped)
  2  usage error (nothing written)
  3  the SWDE file was written, but objects were rejected or input lines or features skipped (see the
     report), a write to the report failed, or with --strict the run gave warnings
  129, 130, 143  interrupted by SIGHUP, SIGINT or SIGTERM (no SWDE file written))";

// One --sn or --sn-disabled argument as typed: the NAME=VALUE text is still whole and in UTF-8,
// and enabled records which of the two options gave it. SnItems splits and converts it after
// parsing.
struct SnArgument {
    std::string text;
    bool enabled;
};

class UsageError {
public:
    explicit UsageError(std::ostream& err_) : err(err_) {}
    // The result is always false, so a check can print its message and fail in one statement:
    // return usage(...). The checks stop at the first problem, which keeps it to one message a
    // run.
    bool operator()(const std::string& text) {
        err << "swde-export: " << text << "\nRun with --help for more information.\n";
        failed = true;
        return false;
    }
    bool failed = false;

private:
    std::ostream& err;
};

// A constructor text of the library: Windows-1250, one line, any length.
bool LibraryText(const char* option, const std::string& utf8, std::string& out, UsageError& usage) {
    std::string problem;
    // The 0 stands for no length limit, unlike the calls in SnItems, which pass the size of the
    // field to fill. The option name is put before the problem because the conversion does not
    // know where its text came from.
    if (ToolTextToCp1250(utf8, 0, out, problem))
        return true;
    return usage(std::string(option) + ": " + problem);
}

// The items the SN section always writes from the run's own values: an item of one of these names
// takes the place of that value, so that the section holds each item once.
bool FixedSnItem(const std::string& name, const std::string& value, ExportOptions& options,
                 UsageError& usage) {
    // The two arrays run in parallel, and the index 2 tested below means ZR, so a new entry must
    // go into both at the same place and must not move ZR.
    std::string* values[] = {&options.snTO, &options.snZN, &options.snZR};
    const char* names[] = {"TO", "ZN", "ZR"};
    for (size_t i = 0; i < 3; ++i) {
        if (name == names[i]) {
            *values[i] = value;
            // ZR given as an SN item counts as --zr does, and the identification number file is
            // then not read. The "or" keeps a true already set from raw.zrGiven when the item is
            // TO or ZN.
            options.zrGiven = options.zrGiven || i == 2;
            return true;
        }
    }
    // DN and HR are the date and the time of the run's clock, which the report's banner shows too.
    COrvDateTime given;
    // SnItems passes on five names only and three of them have returned above, so a name other
    // than DN is HR here.
    bool date = name == "DN";
    // ToolParseDate is asked for a whole date and time in the HR case, so a dummy day is put in
    // front: HR=08:15:00 is parsed as 2000-01-01T08:15:00. Only the hour, minute and second are
    // taken from it below, and the dummy day never reaches the clock.
    if (date ? !ToolParseDate(value, false, given) : !ToolParseDate("2000-01-01T" + value, true, given))
        return usage("--sn " + name + "='" + ToolTextShown(value) + "': expected the " +
                     (date ? "date YYYY-MM-DD" : "time HH:MM:SS"));
    // An item sets half of the clock, so the other half needs a base: the fixed clock if there is
    // one, else the present moment. With --timestamp 2014-05-12T10:20:30 and --sn HR=08:15:00 the
    // result is 2014-05-12T08:15:00.
    if (!options.clockFixed)
        options.clock = CSwdeClock().Now();
    COrvDateTime& clock = options.clock;
    if (date) {
        clock.year = given.year;
        clock.month = given.month;
        clock.day = given.day;
    } else {
        clock.hour = given.hour;
        clock.minute = given.minute;
        clock.second = given.second;
    }
    // Marks the clock as settled, so that a later DN or HR item builds on this one. Without it, HR
    // after DN would load the present moment again and lose the date just set.
    options.clockFixed = true;
    return true;
}

// Works through the arguments in the order given and stops at the first bad one. Items for the
// run's own values go to FixedSnItem and the others are added to options.snItems. It must run
// after Clock() and after the LibraryText calls in Settle, since an item here replaces what those
// have set.
bool SnItems(const std::vector<SnArgument>& arguments, ExportOptions& options, UsageError& usage) {
    for (const SnArgument& argument : arguments) {
        const char* option = argument.enabled ? "--sn" : "--sn-disabled";
        size_t eq = argument.text.find('=');
        // The first equals sign splits the text, so a value may hold more of them: A=B=C gives the
        // name A and the value B=C. An empty name is refused, an empty value is let through to the
        // conversion.
        if (eq == std::string::npos || eq == 0)
            return usage(std::string(option) + " '" + ToolTextShown(argument.text) +
                         "': expected NAME=VALUE");
        CSwdeSNItemVal item;
        std::string name, value, problem;
        // The limit is the size of the item's own field, so a name or value too long for it is
        // reported here and not cut when it is copied.
        if (!ToolTextToCp1250(argument.text.substr(0, eq), sizeof item.name, name, problem))
            return usage(std::string(option) + " name: " + problem);
        if (!ToolTextToCp1250(argument.text.substr(eq + 1), sizeof item.value, value, problem))
            return usage(std::string(option) + " value of " + ToolTextShown(argument.text.substr(0, eq)) +
                         ": " + problem);
        // These names must be the ones FixedSnItem handles: it takes whatever is not TO, ZN, ZR or
        // DN for a time. They never reach options.snItems, and the enabled mark plays no part for
        // them.
        if (name == "TO" || name == "ZN" || name == "ZR" || name == "DN" || name == "HR") {
            if (!FixedSnItem(name, value, options, usage))
                return false;
            continue;
        }
        SwdeCopyField(item.name, name);
        SwdeCopyField(item.value, value);
        item.enabled = argument.enabled;
        options.snItems.Add(item);
    }
    return true;
}

// Picks the first source present: the --timestamp text, then SOURCE_DATE_EPOCH. With neither,
// options.clock and clockFixed stay as they are, and the local time is taken later, for instance
// by FixedSnItem when a DN or HR item needs a base.
bool Clock(const std::string& timestamp, const char* sourceDateEpoch, ExportOptions& options,
           UsageError& usage) {
    if (!timestamp.empty()) {
        if (!ToolParseDate(timestamp, true, options.clock))
            return usage("--timestamp '" + ToolTextShown(timestamp) + "': expected YYYY-MM-DDTHH:MM:SS");
        // Set only after a successful parse; FixedSnItem relies on it to know that options.clock
        // holds a usable date and time.
        options.clockFixed = true;
    } else if (sourceDateEpoch && *sourceDateEpoch) {
        // A variable that is set but empty counts as not set, so it does not reach this parse; any
        // other text that is no number of seconds is a usage error, not a reason to fall back on
        // the local clock.
        if (!ToolParseEpoch(sourceDateEpoch, options.clock))
            return usage("SOURCE_DATE_EPOCH '" + ToolTextShown(sourceDateEpoch) +
                         "': expected a number of seconds since 1970-01-01 UTC");
        options.clockFixed = true;
    }
    return true;
}

// What the run writes, before anything is: a target it cannot write, or a file it reads, is refused.
bool Paths(const ExportOptions& options, UsageError& usage) {
    std::error_code ec;
    COutputTarget target;
    std::string problem;
    // Both calls explain a failure in problem. ToolCheckWrites is reached only when the target
    // could be resolved, so the message is about the first thing that went wrong.
    if (!target.Resolve(options.output, problem) || !ToolCheckWrites(options, problem))
        return usage(problem);
    // A device or a FIFO has no directory of its own for the report (/dev/null.log).
    if (target.WritesThrough() && options.report.empty())
        return usage("--output " + options.output + ": the SWDE file goes to " + target.Shown() +
                     ", which is no file; name the report with --report");
    // The assignment inside the condition is meant: problem takes the answer about standard input,
    // and an empty answer means that it can be read.
    if (options.input == "-" && !(problem = ToolStandardInputProblem()).empty())
        return usage("INPUT -: " + problem);
    // Passing ec makes the test return false on a file system error instead of throwing, so an
    // unreadable path ends as "not a directory" with the usage status.
    if (!options.tempDir.empty() && !std::filesystem::is_directory(ToolFsPath(options.tempDir), ec))
        return usage("--temp-dir " + options.tempDir + ": not a directory");
    if (!options.altDir.empty() && !std::filesystem::is_directory(ToolFsPath(options.altDir), ec))
        return usage("--alt-dir " + options.altDir + ": not a directory");
    return true;
}

// Option values that still need checking or conversion before they become settings.
struct RawArguments {
    // The initial values are what an option not given leaves behind. They must be among the words
    // the IsMember checks accept, because Settle and SourceSettings compare the same strings.
    std::string timestamp, eol = "crlf", reportEncoding = "windows-1250", coordSys, tr, to, zn, zr;
    std::vector<SnArgument> sn;
    std::string inputFormat = "auto";
    std::vector<std::string> gisGiven; // the GIS options given, to refuse them for JSON Lines
    // Kept apart from the text of zr because an empty --zr is still a given one; the text alone
    // could not tell the two cases apart.
    bool zrGiven = false;
};

// ParseCommandLine asks CLI11 for the count of each name here, and CLI11 throws for a name it does
// not know, outside the try block. So each entry must be an option that AddGisOptions registers.
// The order matters a little: the first entry given is the one named when INPUT turns out to be
// JSON Lines.
const char* const kGisOptions[] = {
    "--map",          "--layer",      "--where",       "--t-srs",        "--s-srs",
    "--oo",           "--code-field", "--ident-field", "--ident2-field", "--header-flag-field",
    "--ignore-field", "--no-swap-xy"};

// What a mapping says for every layer it reads.
const char* const kMappedOptions[] = {"--layer",       "--where",        "--code-field",
                                      "--ident-field", "--ident2-field", "--header-flag-field",
                                      "--ignore-field"};

// The field options: a layer read must have the field such an option names.
const char* const kFieldOptions[] = {"--code-field", "--ident-field", "--ident2-field",
                                     "--header-flag-field"};

// A name GDAL opens without a file of that name: a connection string ("PG:...") or a virtual path.
bool LooksLikeConnection(const std::string& input) {
    // A colon anywhere is enough, so a drive path such as C:\data\a.jsonl passes as well. That
    // only makes kInputCheck lenient: SourceSettings tests for an existing file again once the
    // input is known to be JSON Lines.
    return input.find(':') != std::string::npos || input.rfind("/vsi", 0) == 0;
}

// CLI::ExistingFile's test with the path read as UTF-8, which CLI11 does not do on Windows.
std::string ExistingFileProblem(const std::string& path) {
    std::error_code ec;
    // The overload with ec does not throw; a path whose status cannot be read comes out as one
    // that does not exist. Only directories are refused after that, so a FIFO or a device is
    // accepted as input.
    const std::filesystem::file_status status = std::filesystem::status(ToolFsPath(path), ec);
    if (!std::filesystem::exists(status))
        return "File does not exist: " + path;
    if (std::filesystem::is_directory(status))
        return "File is actually a directory: " + path;
    return std::string();
}

// JSON Lines come from a file or standard input; a GIS source may also be a directory or a connection.
const CLI::Validator kInputCheck(
    [](std::string& value) {
        // CLI11 takes an empty string as success and any other text as the error to print. The
        // input format is not settled yet at this point, so with GIS support anything that exists
        // or looks like a connection passes, and SourceSettings applies the stricter rule for JSON
        // Lines.
        std::error_code ec;
        if (value == "-" || (GisInputAvailable() &&
                             (std::filesystem::exists(ToolFsPath(value), ec) || LooksLikeConnection(value))))
            return std::string();
        return ExistingFileProblem(value);
    },
    "");

// Binds the options to fields of options by reference, as the other Add functions do with options
// and raw, so these objects must outlive app.parse, which fills them.
void AddFileOptions(CLI::App& app, ExportOptions& options) {
    app.add_option("INPUT", options.input,
                   GisInputAvailable() ? "JSON Lines file of objects, - for standard input, or a GIS source"
                                       : "JSON Lines file of objects, or - for standard input")
        ->type_name(GisInputAvailable() ? "SOURCE|-" : "FILE|-")
        ->required()
        ->check(kInputCheck);
    app.add_option("-c,--config", options.config,
                   "INI configuration; its directory is the system directory, its file name the "
                   "configuration name")
        ->type_name("FILE")
        ->required();
    app.add_option("-o,--output", options.output, "SWDE file to write; - for standard output (needs -r)")
        ->type_name("FILE")
        ->required();
    app.add_option("--id-file", options.idFile,
                   "identification number file (default: swde-id.ini in the configuration's directory)")
        ->type_name("FILE");
    app.add_option("--alt-dir", options.altDir,
                   "directory of the alternative configuration copy merged last (default: none)")
        ->type_name("DIR");
    app.add_option("-r,--report", options.report, "report file, appended to (default: OUTPUT.log)")
        ->type_name("FILE");
    app.add_option("--temp-dir", options.tempDir,
                   "directory of the temporary object file (default: OUTPUT's)")
        ->type_name("DIR");
}

// The SN items are collected as they are parsed, so that both options keep one common order.
void AddSnOptions(CLI::App& app, RawArguments& raw) {
    app.add_option("--coord-sys", raw.coordSys,
                   "name of the configuration's coordinate system for the SN section")
        ->type_name("NAME");
    app.add_option("--tr", raw.tr,
                   "SN value TR, used when neither an --sn item nor the configuration gives one");
    app.add_option("--to", raw.to, "SN value TO (the person who made the file)");
    app.add_option("--zn", raw.zn, "SN value ZN (the name of the source system)");
    app.add_option("--zr", raw.zr,
                   "SN value ZR; wins over the identification number file, which is then not read");
    // Makes the callback for both SN options: the flag is copied into the callback, while raw is
    // held by reference and collects the arguments of both in one list.
    auto item = [&raw](bool enabled) {
        return [&raw, enabled](const std::string& value) { raw.sn.push_back({value, enabled}); };
    };
    // With trigger_on_parse the callback runs at each occurrence, not once after the whole line is
    // read. So --sn A=1 --sn-disabled B=2 --sn C=3 is stored as A, B, C, which one list per option
    // could not show.
    app.add_option_function<std::string>(
           "--sn", item(true),
           "SN item, enabled; replaces the item of that name (TR, TO, ZN, ZR, OS, DN, ...; repeatable)")
        ->type_name("NAME=VALUE")
        ->trigger_on_parse();
    app.add_option_function<std::string>("--sn-disabled", item(false),
                                         "SN item of the host, not enabled (only ZD heeds it)")
        ->type_name("NAME=VALUE")
        ->trigger_on_parse();
}

void AddRunOptions(CLI::App& app, ExportOptions& options, RawArguments& raw) {
    app.add_option("--timestamp", raw.timestamp, "fixes the clock of the run (banner, DN, HR)")
        ->type_name("YYYY-MM-DDTHH:MM:SS");
    // The check admits the two exact words only, which lets Settle test for "lf" and take the rest
    // as crlf. The empty description keeps the list of words out of the help, where the type name
    // already shows it.
    app.add_option("--eol", raw.eol, "line ends of the SWDE file and the report (default: crlf)")
        ->type_name("crlf|lf")
        ->check(CLI::IsMember({"crlf", "lf"}).description(""));
    app.add_option("--report-encoding", raw.reportEncoding,
                   "encoding of the report's text (default: windows-1250, as the exporter writes it)")
        ->type_name("windows-1250|utf-8")
        ->check(CLI::IsMember({"windows-1250", "utf-8"}).description(""));
    app.add_option("--precision", options.precision,
                   "rounds the coordinates written to N decimals (default: as they come)")
        ->type_name("N")
        ->check(CLI::Range(0, 9).description(""));
    app.add_flag("--transliterate", options.transliterate,
                 "texts holding characters the SWDE file cannot („ ” – … € ...) "
                 "get their ASCII forms instead of refusing the object; the changed texts are counted");
    app.add_flag("--skip-failures", options.skipFailures,
                 "report and skip input lines or features that give no object, instead of ending the run");
    app.add_flag("--strict", options.strict,
                 "a run with warnings ends with status 3 (the SWDE file is written)");
    app.add_flag("--progress", options.progress, "show progress on standard error");
    app.add_flag("-q,--quiet", options.quiet, "print nothing but the reason of a failed run");
    app.add_option(
           "--threads", options.threads,
           "threads of the run: the input is read and parsed, and its records built, beside the export; 1 "
           "does everything in one thread (default: one per core, at most 4)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    // CLI11 reports --version, like --help, by throwing from app.parse, with an exit code of 0;
    // the catch in ParseCommandLine turns that into kExitOk.
    app.set_version_flag("--version", std::string("swde-export ") + SWDE20_VERSION);
}

// Options given more than once that keep every value, in their order.
template <typename Target>
CLI::Option* Collect(CLI::App& app, const char* name, Target& target, const char* text) {
    // Each occurrence appends one value while the line is parsed. The callback holds target by
    // reference, so the vector must live until app.parse returns; the option is returned so that
    // the caller can still set its type name.
    return app
        .add_option_function<std::string>(
            name, [&target](const std::string& value) { target.push_back(value); }, text)
        ->trigger_on_parse();
}

void AddGisOptions(CLI::App& app, ExportOptions& options) {
    GisOptions& gis = options.gis;
    app.add_option("--map", options.mapFile,
                   "mapping of layers and fields onto objects (TOML; see docs/gis-sources.md)")
        ->type_name("FILE");
    Collect(app, "--layer", gis.layers,
            "layer to read (repeatable; default: every layer but QGIS's layer_styles, in the source's order)")
        ->type_name("NAME");
    app.add_option("--where", gis.where, "attribute filter of the layers read, as OGR takes it")
        ->type_name("EXPR");
    app.add_option("--t-srs", gis.targetSrs,
                   "coordinate system to write (EPSG:2177, WKT, ...); with a --coord-sys system of a known "
                   "EPSG code it must be that one")
        ->type_name("SRS");
    app.add_option("--s-srs", gis.sourceSrs,
                   "coordinate system of the source, in place of what its layers declare (srs of a mapped "
                   "layer wins)")
        ->type_name("SRS");

    Collect(app, "--oo", gis.openOptions, "open option of the GDAL driver (repeatable)")
        ->type_name("NAME=VALUE");
    app.add_option("--code-field", gis.codeField,
                   "field of the object code (default: appCode, else the "
                   "layer's name)")
        ->type_name("NAME");
    app.add_option("--ident-field", gis.identField, "field of the ident (default: ident)")->type_name("NAME");
    app.add_option("--ident2-field", gis.ident2Field, "field of the ident2 (default: ident2)")
        ->type_name("NAME");
    app.add_option("--header-flag-field", gis.headerFlagField,
                   "field of the header flag (default: headerFlag)")
        ->type_name("NAME");
    Collect(app, "--ignore-field", gis.ignoredFields, "field left out (repeatable)")->type_name("NAME");
    // A flag function gets the number of times the flag was given, which does not matter here:
    // once or more turns the swap off, and nothing on the command line turns it on again.
    app.add_flag_function(
        "--no-swap-xy", [&gis](std::int64_t) { gis.swapXy = false; },
        "write the source's coordinates in its own order (default: the second one first)");
}

void AddSourceOptions(CLI::App& app, ExportOptions& options, RawArguments& raw) {
    // Without GIS support the GIS options are not registered at all, so UnknownOption refuses
    // --map and the like by name, and "gis" is no accepted format. ParseCommandLine must not ask
    // for their counts in such a build.
    if (!GisInputAvailable()) {
        app.add_option("--input-format", raw.inputFormat, "how INPUT is read (this build: jsonl only)")
            ->type_name("auto|jsonl")
            ->check(CLI::IsMember({"auto", "jsonl"}).description(""));
        return;
    }
    app.add_option("--input-format", raw.inputFormat,
                   "how INPUT is read (default: jsonl for -, *.jsonl and *.ndjson, else gis)")
        ->type_name("auto|jsonl|gis")
        ->check(CLI::IsMember({"auto", "jsonl", "gis"}).description(""));
    AddGisOptions(app, options);
}

bool Listed(const std::string& name, const char* const* names, size_t count) {
    return std::find(names, names + count, name) != names + count;
}

// With --map the mapping names the layers and fields, and the options that would name them are refused.
bool MappingSettings(const RawArguments& raw, ExportOptions& options, UsageError& usage) {
    if (options.mapFile.empty())
        return true;
    // Only the options in kMappedOptions clash with a mapping; --t-srs, --s-srs, --oo and
    // --no-swap-xy may be given beside it. This is checked before the mapping is loaded, so the
    // clash is reported even if the file is faulty too.
    for (const std::string& given : raw.gisGiven) {
        if (Listed(given, kMappedOptions, std::size(kMappedOptions)))
            return usage(given + ": the mapping " + options.mapFile +
                         " names the layers and their fields (give it in its [[layer]] tables)");
    }
    auto mapping = std::make_shared<CLayerMapping>();
    std::string problem;
    // The mapping is read while the command line is still being checked, so a mistake in it ends
    // the run with the usage status before anything is written.
    if (!mapping->Load(options.mapFile, problem))
        return usage("--map: " + problem);
    options.gis.mapping = std::move(mapping);
    return true;
}

// Checks the GIS options from the cheapest to the dearest: their form first, then the coordinate
// systems, and last the mapping, which reads a file.
bool GisSettings(const RawArguments& raw, ExportOptions& options, UsageError& usage) {
    for (const std::string& option : options.gis.openOptions) {
        if (option.find('=') == std::string::npos || option[0] == '=')
            return usage("--oo '" + ToolTextShown(option) + "': expected NAME=VALUE");
    }
    // An empty name here comes from an option given an empty value, such as --ident-field "". It
    // is refused at once, as no field could match it.
    const std::string* names[] = {&options.gis.codeField, &options.gis.identField, &options.gis.ident2Field,
                                  &options.gis.headerFlagField};
    for (const std::string* name : names) {
        if (name->empty())
            return usage("a field option names no field");
    }
    // Records which field options were given and not merely left at their defaults: a field that
    // is named must exist in a layer read, while a default one may be missing.
    for (const std::string& given : raw.gisGiven) {
        if (Listed(given, kFieldOptions, std::size(kFieldOptions)))
            options.gis.namedFieldOptions.push_back(given);
    }
    std::string problem;
    // Both coordinate systems go through the same test. An empty text means that the option was
    // not given, and it is passed over.
    for (auto [option, srs] :
         {std::pair{"--t-srs", &options.gis.targetSrs}, {"--s-srs", &options.gis.sourceSrs}}) {
        if (!srs->empty() && !CheckTargetSrs(*srs, problem))
            return usage(std::string(option) + " '" + ToolTextShown(*srs) + "': " + problem);
    }
    return MappingSettings(raw, options, usage);
}

bool SourceSettings(const RawArguments& raw, ExportOptions& options, UsageError& usage) {
    // The IsMember check leaves "auto" as the only other word, and then the format is guessed from
    // the name of the input.
    options.inputFormat = raw.inputFormat == "jsonl" ? InputFormat::JsonLines
                          : raw.inputFormat == "gis" ? InputFormat::Gis
                                                     : GuessInputFormat(options.input);
    if (options.inputFormat == InputFormat::JsonLines) {
        // GIS options have no effect on JSON Lines, so they are refused rather than silently
        // ignored. The front of the list is the first in the order of kGisOptions, not in that of
        // the command line.
        if (!raw.gisGiven.empty())
            return usage(raw.gisGiven.front() + ": applies to GIS sources, but INPUT is read as JSON Lines "
                                                "(--input-format gis reads it as a GIS source)");
        std::string input = options.input;
        // Repeats the file test because kInputCheck may have let a directory or a text with a
        // colon through as a possible GIS source. Standard input has no file to test.
        std::string missing = input == "-" ? std::string() : ExistingFileProblem(input);
        return missing.empty() || usage("INPUT: " + missing);
    }
    if (options.input == "-")
        return usage("INPUT: standard input is read as JSON Lines only (GDAL reads /vsistdin/)");
    return GisSettings(raw, options, usage);
}

// Turns the parsed texts into settings and stops at the first error, so on false options may be
// partly filled and must not be used for a run.
bool Settle(const RawArguments& raw, const char* sourceDateEpoch, ExportOptions& options, UsageError& usage) {
    options.eol = raw.eol == "lf" ? SwdeEol::Lf : SwdeEol::CrLf;
    options.reportEncoding = raw.reportEncoding == "utf-8" ? ReportEncoding::Utf8 : ReportEncoding::Cp1250;
    options.gis.transliterate = options.transliterate;
    options.gis.strict = options.strict;
    // Must come before SnItems, which may turn the value on for a ZR item; set afterwards, it
    // would wipe that out.
    options.zrGiven = raw.zrGiven;
    // The GIS side gets the name in UTF-8 as typed; options.coordSys gets the same name converted
    // to Windows-1250 below.
    options.gis.systemName = raw.coordSys;
#if defined(_WIN32)
    if (options.transliterate)
        return usage("--transliterate: not available on Windows, whose C library gives no ASCII forms");
#endif
    // The order carries meaning. Clock comes before SnItems so that DN and HR change the clock it
    // has set, and --to, --zn and --zr are stored before SnItems so that an item of the same name
    // wins: --to A --sn TO=B gives B.
    return SourceSettings(raw, options, usage) && Paths(options, usage) &&
           Clock(raw.timestamp, sourceDateEpoch, options, usage) &&
           LibraryText("--coord-sys", raw.coordSys, options.coordSys, usage) &&
           LibraryText("--tr", raw.tr, options.snTR, usage) &&
           LibraryText("--to", raw.to, options.snTO, usage) &&
           LibraryText("--zn", raw.zn, options.snZN, usage) &&
           LibraryText("--zr", raw.zr, options.snZR, usage) && SnItems(raw.sn, options, usage);
}

// CLI11 checks the required options before it looks at unknown ones, which would tell "swde-export --foo"
// that INPUT is required: unknown options are looked for first. An option's value is passed over.
std::string UnknownOption(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // What follows a bare -- is positional, even if it starts with a dash.
        if (arg == "--")
            break;
        // A lone dash is a value, standard input or output, not an option.
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        const bool longName = arg[1] == '-';
        // Cuts off an attached value: --eol=lf is looked up as --eol, and -oout.swde as -o. For
        // joined short flags only the first letter is looked at here; app.parse deals with the
        // rest.
        const std::string name = longName ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        const CLI::Option* option = app.get_option_no_throw(name);
        if (!option)
            return name;
        const bool valueAttached = longName ? arg.find('=') != std::string::npos : arg.size() > 2;
        // Skips the option's value when it is the next argument, so that a value with a dash is
        // not taken for an option: in --precision -1 the -1 is passed over, and the range check
        // then refuses it. Flags have a type size of 0 and skip nothing.
        if (option->get_type_size() != 0 && !valueAttached)
            ++i;
    }
    return std::string();
}

} // namespace

// Returns -1 when options is complete and the run should go on; any other result is the exit
// status to end with, kExitOk after --help or --version and kExitUsage after an error.
int ParseCommandLine(int argc, const char* const* argv, const char* sourceDateEpoch, ExportOptions& options,
                     std::ostream& out, std::ostream& err) {
    CLI::App app{
        GisInputAvailable()
            ? "Writes an SWDE 2.0 file from host objects given as JSON Lines or read from a GIS source."
            : "Writes an SWDE 2.0 file from host objects given as JSON Lines.",
        "swde-export"};
    app.get_formatter()->column_width(32);
    // Off on every system: on Windows, CLI11 would take a path such as /data/objects.jsonl for an option.
    app.allow_windows_style_options(false);
    RawArguments raw;
    AddFileOptions(app, options);
    AddSourceOptions(app, options, raw);
    AddSnOptions(app, raw);
    AddRunOptions(app, options, raw);
    app.footer(GisInputAvailable() ? std::string(kGisFooter) + kFooter : std::string(kFooter));
    UsageError usage(err);
    // Needs all options registered, since it looks each name up in app; a call before the Add
    // functions would find every option unknown.
    std::string unknown = UnknownOption(app, argc, argv);
    if (!unknown.empty()) {
        (void)usage("unknown option '" + ToolTextShown(unknown) + "'");
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints help and version to out and errors to err. CLI11 has many error codes of
        // its own; all but 0 become the single usage status that the help text promises.
        return app.exit(e, out, err) == 0 ? kExitOk : kExitUsage;
    }
    // Done after the parse, when the counts are known. The test for GIS support comes first in the
    // condition, because asking for the count of an unregistered option would throw.
    for (const char* name : kGisOptions) {
        if (GisInputAvailable() && app.count(name) > 0)
            raw.gisGiven.push_back(name);
    }
    // Taken from the count and not from the text, so that an empty --zr still keeps the
    // identification number file from being read.
    raw.zrGiven = app.count("--zr") > 0;
    return Settle(raw, sourceDateEpoch, options, usage) ? -1 : kExitUsage;
}
