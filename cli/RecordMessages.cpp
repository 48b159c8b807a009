/*
 * Turns what the exporter recorded or returned into text for the terminal and the report. Warnings
 * are worded by their code from the two keys kept in the register entry. A rejection carries only
 * finished text, so Arguments matches that text against the exporter's own message pattern and
 * recovers the values, which ToolRejectionText puts into an English sentence. ToolObjectShown
 * makes the object's label, which ToolRejectionForReport adds to an error's detail.
 */
#include "RecordMessages.h"

#include "ToolText.h"
#include "common/SwdeText.h"
#include "swde20/CSwdeErrReg.h"
#include "swde20/SwdeMessages.h"
#include "swde20/legacy.h"

#include <cstring>
#include <vector>

// The code decides what the two keys stand for: the first is a dictionary under kWarnNoDictValue
// and a method under kWarnUnknownIdMethod, where the second is not shown. A code without a case
// keeps its number and both keys, so nothing is lost.
std::string ToolWarningText(const CSwdeErrReg& entry) {
    std::string first = ToolTextForTerminal(SwdeField(entry.objCode));
    std::string second = ToolTextForTerminal(SwdeField(entry.item));
    switch (entry.code) {
    case kWarnNoAttribute:
        return first + ": objects without a value of the attribute " + second +
               ", which the configuration writes (left out)";
    case kWarnNoRelation:
        return first + ": relation " + second + " is not one of the object's in the configuration (left out)";
    case kWarnNoDictValue:
        return "dictionary " + first + " has no entry for the value '" + second + "' (written empty)";
    case kWarnValueChanged:
        return first + ": the land-use value '" + second + "' was changed by a dictionary";
    case kWarnValueNotHeld:
        return first + ": a value the type of the attribute " + second + " cannot hold (written empty)";
    case kWarnRelationWithoutTarget:
        return first + ": object " + second + " has a relation that names no target (left out)";
    case kWarnUnknownIdMethod:
        return "the configuration names an unknown identifier method " + first;
    default:
        return "warning " + std::to_string(entry.code) + " (" + first + ", " + second + ")";
    }
}

namespace {

// The arguments of `text` when it is message `id` filled in: the pieces of the message between its
// placeholders ("%1", "%2!d!", "%s", "%d") must follow one another in `text`, the first at its start
// and the last at its end.
bool Arguments(const std::string& text, int id, std::vector<std::string>& args) {
    const char* pattern = SwdeMessageUtf8(id);
    if (!pattern)
        return false;
    // Starts with one empty piece, so there is one piece more than placeholders, and a pattern
    // that begins or ends with a placeholder has an empty first or last piece.
    std::vector<std::string> pieces(1);
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%' && p[1] == '!') {
            pieces.back() += '!';
            ++p;
        } else if (*p == '%' && p[1] != '\0') {
            ++p;
            // For "%2!d!" p moves to the closing '!', which the loop then steps over. Without a
            // closing '!' only the digit is skipped and the rest counts as text.
            if (*p >= '1' && *p <= '9' && p[1] == '!') {
                const char* end = std::strchr(p + 2, '!');
                p = end ? end : p;
            }
            pieces.emplace_back();
        } else {
            pieces.back() += *p;
        }
    }
    if (text.compare(0, pieces[0].size(), pieces[0]) != 0)
        return false;
    size_t at = pieces[0].size();
    args.clear();
    for (size_t i = 1; i < pieces.size(); ++i) {
        // A middle piece is taken at its first occurrence from `at`, the last one at the end of
        // the text. With "has %1 of %2" and "has 5 of 12" the pieces are "has ", " of " and "":
        // the first argument is "5", `at` becomes 9, and the empty last piece sits at 11, which
        // leaves "12".
        size_t next = i + 1 == pieces.size() ? text.size() - pieces[i].size() : text.find(pieces[i], at);
        if (next == std::string::npos || next < at || text.compare(next, pieces[i].size(), pieces[i]) != 0)
            return false;
        args.push_back(text.substr(at, next - at));
        at = next + pieces[i].size();
    }
    // Decides only for a pattern without placeholders, where the text must equal the single piece.
    return at == text.size();
}

} // namespace

// The patterns are tried in turn, and the argument count is checked before a[...] is indexed, so a
// message whose placeholders differ falls through to the exporter's own text.
std::string ToolRejectionText(const COrvError& error) {
    const std::string text = ToolTextForTerminal(error.GetMessage().view());
    std::vector<std::string> a;
    if (Arguments(text, kMsgPointVertices, a) && a.size() == 1)
        return "a point record (RP) holds one vertex, the object has " + a[0];
    if (Arguments(text, kMsgLineVertices, a) && a.size() == 1)
        return "a line record (RL) needs two vertices or more, the object has " + a[0];
    if (Arguments(text, kMsgLineParts, a) && a.size() == 1)
        return "a line record (RL) is one line, but vertex " + a[0] +
               " starts another part (a contour mark after the first vertex)";
    if (Arguments(text, kMsgContourPoints, a) && a.size() == 2)
        return "contour " + a[0] + " has " + a[1] + " points, a contour needs three or more";
    if (Arguments(text, kMsgClosingPointMoved, a) && a.size() == 6)
        return "the last vertex (" + a[0] + ") has the first vertex's point id '" + a[1] +
               "' but other coordinates (X=" + a[2] + ", Y=" + a[3] + " instead of X=" + a[4] +
               ", Y=" + a[5] + "), so it is no closing repetition";
    // Only this fallback shows the error's detail; the English sentences above leave it out.
    std::string shown = text;
    if (!error.GetDetail().IsEmpty())
        shown += " " + ToolTextForTerminal(error.GetDetail().view());
    return shown;
}

std::string ToolObjectShown(const std::string& where, std::string_view appCode, std::string_view ident) {
    std::string shown = where + ": object " + ToolTextForTerminal(appCode);
    if (!ident.empty())
        shown += " " + ToolTextForTerminal(ident);
    return shown;
}

// Builds a new error with the same message, code and warning flag. The line break goes in only
// after an existing detail, so the label starts on its own line without a blank one before it.
COrvError ToolRejectionForReport(const COrvError& error, const std::string& shown) {
    COrvString detail = error.GetDetail();
    if (!detail.IsEmpty())
        detail += "\n";
    detail += ToolTextForReport(shown).c_str();
    return COrvError(error.GetMessage(), detail.c_str(), error.GetCode(), error.IsWarning());
}
