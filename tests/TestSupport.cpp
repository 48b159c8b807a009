/*
 * Gives the tests directories of their own, byte-exact file access, text helpers and a ready
 * exporter. ExporterFixture places the exporter's files in its ScratchDir and fixes the clock, so
 * repeated runs write the same date and time. A test then reads the result with ReadFile, evens
 * out line ends with ToLf where needed, and shows Diff on a mismatch. ReadFile returns an empty
 * text for a file it can't open.
 */
#include "TestSupport.h"

#include "common/SwdeText.h"
#include "swde20/legacy.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace swdetest {

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    fs::path base = fs::path(SWDE20_TEST_BINARY_DIR) / "scratch";
    fs::create_directories(base);
    // create_directory returns false if the directory exists, so one left by an earlier process
    // with the same number is skipped and the next counter value tried. Other failures throw.
    for (;;) {
        fs::path candidate = base / ("t" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        if (fs::create_directory(candidate)) {
            path = candidate.string() + "/";
            break;
        }
    }
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all does not throw for file system errors, which must not leave a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::u8path(path), ec); // UTF-8, as the test programs run on Windows too
}

std::string DataPath(const std::string& name) {
    return std::string(SWDE20_TEST_DATA) + "/" + name;
}

std::string PrintableBytes(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative, and shifting it would then give an index outside the digit
        // table. Byte B3 gives the digits at 11 and 3.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string ToLf(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only a CR directly before an LF is dropped; a lone CR stays, so "\r\r\n" becomes "\r\n".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Compares lines by position without realigning, so after an inserted line the following ones show
// as different too. At most 40 differences are listed.
std::string Diff(const std::string& expected, const std::string& actual) {
    std::vector<std::string> a = Lines(expected), b = Lines(actual);
    std::ostringstream out;
    size_t n = a.size() > b.size() ? a.size() : b.size();
    int shown = 0;
    for (size_t i = 0; i < n && shown < 40; ++i) {
        const std::string* la = i < a.size() ? &a[i] : nullptr;
        const std::string* lb = i < b.size() ? &b[i] : nullptr;
        if (la && lb && *la == *lb)
            continue;
        out << "line " << (i + 1) << ":\n  expected: " << (la ? *la : "<none>")
            << "\n  actual:   " << (lb ? *lb : "<none>") << "\n";
        ++shown;
    }
    return out.str();
}

// The host-owned members and the directory are declared before the exporter, so they exist when it
// is built and outlive it.
ExporterFixture::ExporterFixture(const char* coordSys) {
    exporter = std::make_unique<CFileSWDE20>(OutPath().c_str(), ReportPath().c_str(), snItems, hostNumber,
                                             exportedCount, dir.Path().c_str(), coordSys, "TR1",
                                             "Jan Kowalski", "swde20", "ZR1");
    CCoorSyst system;
    system.code = "2000/18";
    // Library text is Windows-1250, as the configuration reader would deliver it.
    std::string description;
    SwdeUtf8ToCp1250("układ 2000 strefa 6", description);
    system.description = description;
    system.name = "2000";
    exporter->coordSyst.Add(system);
    COrvDateTime when;
    when.year = 2015;
    when.month = 3;
    when.day = 7;
    when.hour = 9;
    when.minute = 5;
    when.second = 3;
    exporter->Clock().SetFixed(when);
}

// The alphabet must not be empty, as its size is the divisor. The same seed gives the same text.
std::string RandomBytes(std::mt19937& rng, size_t length, const std::string& alphabet) {
    std::string text(length, '\0');
    for (char& c : text)
        c = alphabet[rng() % alphabet.size()];
    return text;
}

} // namespace swdetest
