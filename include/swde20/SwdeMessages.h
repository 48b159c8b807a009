// The message table of the library and its formatter. Texts are kept in UTF-8 in the source and handed
// out as Windows-1250 bytes, the code page of all text inside the library.
#pragma once

#include "swde20/COrvString.h"
#include "swde20/SwdeApi.h"

#include <cstdint>
#include <initializer_list>

namespace swde20 {

/// Message numbers of the table.
enum SwdeMsgId {
    kMsgFileOpen = 3001,
    kMsgFileClose = 3002,
    kMsgWarningCaption = 3003,
    kMsgErrorCaption = 3004,
    kMsgExportWrite = 3005,
    kMsgReportWrite = 3006,
    kMsgNoCodeInfo = 3007,
    kMsgNoFileInSysDir = 3008,
    kMsgReadingConfig = 3009,
    kMsgUnknownAttrType = 3010,
    kMsgUnknownBaseType = 3011,
    kMsgFieldConversion = 3012,
    kMsgCaptionMembership = 3013,
    kMsgEmptyAppType = 3014,
    kMsgCaptionTableNo = 3015,
    kMsgNoValueAfterEq = 3016,
    kMsgNoAttribute = 3017,
    kMsgNoDictionary = 3018,
    kMsgCaptionMethodNo = 3019,
    kMsgFileRead = 3020,
    kMsgTempOpen = 3021,
    kMsgNoCoordSystem = 3022,
    kMsgUnknownIdMethod = 3023,
    kMsgLastPointArc = 3024,
    kMsgContourBothKinds = 3025,
    kMsgNoGroupTable = 3026,
    kMsgReportBanner = 3027,
    kMsgNoDictValue = 3028,
    kMsgNoSimplifiedUseDict = 3029,
    kMsgValueChanged = 3030,
    kMsgNoUseClassDict = 3031,
    kMsgCaptionCreationMethod = 3032,
    kMsgFieldOutOfRange = 3033,
    kMsgNoReverseDictValue = 3034,
    kMsgBadPointPrefix = 3035,
    kMsgBadCoordinates = 3036,
    kMsgUnwritableConversion = 3037,
    kMsgCaptionBadCode = 3038,
    kMsgCaptionNoBaseType = 3039,
    kMsgCaptionNoAttrType = 3040,
    kMsgControlCharInValue = 3041,
    kMsgUnwritableSnItem = 3042,
    kMsgCaptionControlChar = 3043,
    kMsgBaseTypeConflict = 3044,
    kMsgNotCp1250 = 3045,
    kMsgPointVertices = 3046,
    kMsgLineVertices = 3047,
    kMsgLineParts = 3048,
    kMsgContourPoints = 3049,
    kMsgClosingPointMoved = 3050,
    kMsgNumberNotHeld = 3051,
    kMsgDateNotHeld = 3052,
    kMsgCallOrder = 3053,
    kMsgRelationWithoutTarget = 3054,
    kMsgNoRelation = 3387,
    kMsgUnknownRelType = 3388,
};

/// Codes carried by errors and printed warnings.
enum SwdeErrCode {
    kErrGeneral = 1,
    kWarnNoAttribute = 1002,
    kErrNoConversion = 1003,
    kWarnUnknownIdMethod = 1004,
    kWarnValueChanged = 1005,
    kWarnNoRelation = 1009,
    kWarnNoDictValue = 1010,
    kWarnValueNotHeld = 1011,
    kWarnRelationWithoutTarget = 1012,
    kErrNoReverseDictValue = 1019,
    kErrNoSimplifiedUseDict = 1021,
    kErrNoUseClassDict = 1022,
    kErrNoDictionary = 1023,
};

/// True for the codes of the warnings the exporter prints to the report while it writes records.
SWDE20_API bool SwdeIsWarningCode(int code);

/// The UTF-8 text of message `id`, or null when the table has no such message.
SWDE20_API const char* SwdeMessageUtf8(int id);
/// The Windows-1250 text of message `id` (empty when unknown).
SWDE20_API COrvString SwdeMessage(int id);

/// One argument of SwdeFormat: a text, an integer or a double.
struct SWDE20_API SwdeFmtArg {
    enum Kind { kText, kInt, kDouble } kind;
    const char* text = "";
    int64_t integer = 0;
    double real = 0;

    SwdeFmtArg(const char* t) : kind(kText), text(t ? t : "") {}
    SwdeFmtArg(const COrvString& t) : kind(kText), text(t.c_str()) {}
    SwdeFmtArg(int v) : kind(kInt), integer(v) {}
    SwdeFmtArg(long v) : kind(kInt), integer(v) {}
    SwdeFmtArg(long long v) : kind(kInt), integer(v) {}
    SwdeFmtArg(double v) : kind(kDouble), real(v) {}
};

/// Formats a message text. printf style: "%s" and "%d" (also "%i", "%u", "%ld", "%%") take the next
/// argument in turn. Positional style: "%1".."%9" take that argument, "%2!d!" / "%2!ld!" / "%1!s!" with a
/// format, and "%!" is a literal "!". Every argument is written in its own kind (a text as text, an integer
/// in decimal, a double as "%.15lg"), so a mismatched placeholder never reads a wrong type, and a
/// placeholder without an argument is written as nothing.
SWDE20_API COrvString SwdeFormat(const char* pattern, std::initializer_list<SwdeFmtArg> args);
/// Formats message `id` of the table with `args`.
SWDE20_API COrvString SwdeFormatMsg(int id, std::initializer_list<SwdeFmtArg> args);

} // namespace swde20
