// Splitting of SWDE lines and the tests of their fields.
#include "SwdeLineSyntax.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace swdesyntax {

namespace {

// Adds to `count` instead of setting it, so that IsNumber can total the digits on both sides of
// the point: "12.5" and ".125" both give 3, while "." gives 0 and is refused.
size_t SkipDigits(std::string_view s, size_t i, size_t& count) {
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++count;
    return i;
}

size_t SkipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return i;
}

// Every keyword a line of the format can begin with.
constexpr std::string_view kKeywords[] = {
    "SN", "SP", "ST", "SO", "SX", "SXC", "SWDEXC", "NS", "NU", "B",   "W",   "TD", "TP", "WR", "X", "XC",
    "RD", "RP", "RL", "RO", "GL", "K",   "P",      "PZ", "GX", "OAM", "OAD", "D",  "WL", "WG", "C"};

bool IsKeyword(std::string_view word) {
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

/// The keyword of a line that begins at `at` (blanks before it skipped), followed by ',' or ';'.
std::string_view LineStartAt(std::string_view s, size_t at) {
    at = SkipBlanks(s, at);
    // The keyword needs a ',' or ';' after it, so ordinary words behind a line's ';' are not taken
    // for a new line. Text such as "; GX;" yields "GX", and "; GX" yields nothing.
    size_t stop = s.find_first_of(",;", at);
    if (stop == std::string_view::npos)
        return {};
    std::string_view word = Trim(s.substr(at, stop - at));
    return IsKeyword(word) ? word : std::string_view();
}

/// After `keyword` at `at` in a value: ", CODE," and, for an attribute, " D," (or for a relation a ';'
/// further on): the start of a data or relation line as writers put it.
bool DataLineAt(std::string_view s, size_t at, std::string_view keyword) {
    size_t i = SkipBlanks(s, at + keyword.size());
    if (i >= s.size() || s[i] != ',')
        return false;
    i = SkipBlanks(s, i + 1);
    size_t codeStart = i;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != ',' && s[i] != ';')
        ++i;
    // Demands a code of 1 to 32 characters. The bound keeps a long run of free text between two
    // commas from passing as a code.
    if (i == codeStart || i - codeStart > 32)
        return false;
    i = SkipBlanks(s, i);
    if (i >= s.size() || s[i] != ',')
        return false;
    // A relation line ends in ';', so one must follow somewhere after the code. In a value, "see
    // WL, abc, x" is plain text, while "see WL, abc, 7;" counts as a merged line.
    if (keyword == "WL" || keyword == "WG")
        return s.find(';', i) != std::string_view::npos;
    if (keyword != "D")
        return true;
    i = SkipBlanks(s, i + 1);
    // For "D" the type word must come too: "D, NAME, D," matches but "D, NAME, text" does not.
    // This keeps a lone letter D among commas in a value from being reported.
    return i < s.size() && s[i] == 'D' && SkipBlanks(s, i + 1) < s.size() && s[SkipBlanks(s, i + 1)] == ',';
}

size_t FindDataLineInValue(std::string_view value, std::string_view& keyword) {
    static constexpr std::string_view kDataKeywords[] = {"D", "NS", "NU", "WL", "WG"};
    for (size_t at = 0; at < value.size(); ++at) {
        // A keyword counts only at the start of the value or after a blank. In "AND, X, D,v" the D
        // that ends "AND" is therefore passed over, although the text after it has the right form.
        if (at > 0 && !IsBlank(value[at - 1]))
            continue;
        for (std::string_view kw : kDataKeywords) {
            if (value.compare(at, kw.size(), kw) == 0 && DataLineAt(value, at, kw)) {
                keyword = kw;
                return at;
            }
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

bool IsNumber(std::string_view s) {
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    size_t digits = 0;
    i = SkipDigits(s, i, digits);
    if (i < s.size() && s[i] == '.')
        i = SkipDigits(s, i + 1, digits);
    // At least one digit is needed on either side of the point, so "5." and ".5" pass but "+", "."
    // and "e5" fail. An exponent needs digits of its own, which are counted apart from these.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        i = SkipDigits(s, i, expDigits);
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

bool IsInteger(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    return IsDigits(s);
}

double ToNumber(std::string_view s) {
    // std::from_chars takes a leading '-' but no leading '+', which IsNumber allows; without this
    // step "+5" would be read as 0.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double value = 0;
    // from_chars reads ".5" and "5." as printf writes them; a value out of range stays 0.
    (void)std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

bool IsCode(std::string_view s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) { return IsBlank(c) || c == ';'; });
}

bool IsDataKeyword(std::string_view kw) {
    return kw == "D" || kw == "NS" || kw == "NU";
}

void ParseLine(std::string_view text, ParsedLine& pl) {
    pl.text = text;
    pl.fields.clear();
    pl.semicolon = false;
    pl.semicolonAt = std::string_view::npos;
    size_t begin = SkipBlanks(text, 0);
    pl.keywordEnd = text.find_first_of(",;", begin);
    pl.keyword = Trim(text.substr(begin, pl.keywordEnd == std::string_view::npos ? std::string_view::npos
                                                                                 : pl.keywordEnd - begin));
    // Data lines leave here with `fields` empty and `semicolon` false, because their values may
    // hold commas and ';' as text. Code that handles them must go through SplitData and not index
    // `fields`.
    if (IsDataKeyword(pl.keyword))
        return;
    size_t semi = pl.keywordEnd != std::string_view::npos && text[pl.keywordEnd] == ';'
                      ? pl.keywordEnd
                      : text.find(';', begin);
    pl.semicolon = semi != std::string_view::npos;
    pl.semicolonAt = semi;
    std::string_view content = text.substr(0, semi);
    // Gives one field more than there are commas before the ';', empty ones included: "B, NAME,
    // FL,,;" makes five fields, the last two empty, and "SN;" makes one. HasShape relies on this
    // count, and `fields` has at least one entry after any line that is not a data line.
    for (size_t pos = 0;;) {
        size_t comma = content.find(',', pos);
        pl.fields.push_back(Trim(content.substr(pos, comma == std::string_view::npos ? comma : comma - pos)));
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
}

bool HasShape(const ParsedLine& pl, size_t count) {
    return pl.semicolon && pl.fields.size() == count;
}

bool SplitData(const ParsedLine& pl, std::string_view& name, std::string_view& rest) {
    if (pl.keywordEnd == std::string_view::npos || pl.text[pl.keywordEnd] != ',')
        return false;
    std::string_view tail = pl.text.substr(pl.keywordEnd + 1);
    size_t comma = tail.find(',');
    if (comma == std::string_view::npos)
        return false;
    name = Trim(tail.substr(0, comma));
    rest = tail.substr(comma + 1);
    return true;
}

size_t FindMergedLine(const ParsedLine& pl, std::string_view& keyword) {
    if (IsDataKeyword(pl.keyword)) {
        std::string_view name, rest;
        if (!SplitData(pl, name, rest))
            return std::string_view::npos;
        // `rest` is a view into `pl.text`, so the difference of the two pointers is its position
        // in the line. This holds only as long as SplitData returns parts of the same text and no
        // copies.
        size_t valueAt = static_cast<size_t>(rest.data() - pl.text.data());
        if (pl.keyword == "D") { // "D, NAME, D,value": the value begins after the third comma
            size_t comma = rest.find(',');
            if (comma == std::string_view::npos)
                return std::string_view::npos;
            valueAt += comma + 1;
        }
        size_t at = FindDataLineInValue(pl.text.substr(valueAt), keyword);
        return at == std::string_view::npos ? at : valueAt + SkipBlanks(pl.text, valueAt + at);
    }
    if (!pl.semicolon || pl.keyword == "C") // a comment line is free text
        return std::string_view::npos;
    // Only a known keyword after the first ';' counts as a second line. In "GL;K,+;" the ';' is at
    // 2, so the result is position 3 with the keyword "K".
    std::string_view word = LineStartAt(pl.text, pl.semicolonAt + 1);
    if (word.empty())
        return std::string_view::npos;
    keyword = word;
    return SkipBlanks(pl.text, pl.semicolonAt + 1);
}

} // namespace swdesyntax
