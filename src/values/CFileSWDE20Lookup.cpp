// Lookups that tie a host object to the configuration: the code conversion of an application type, the
// word of a record base type, and the table of code names.
#include "export/CFileSWDE20.h"

#include "common/SwdeText.h"
#include "config/SwdeKeywords.h"

#include <cstring>

namespace {

// Room for an application type of at most 32 characters and its terminating zero.
constexpr size_t kAppTypeKey = 33;

// The table was sorted with the collating order over at most 33 characters, so the search compares the
// same way. A field that may lack its terminating zero is copied into a terminated buffer first; one whose
// last byte is zero ends inside it and is compared where it is.
int CompareAppType(const char (&field)[kAppTypeKey], const char* key) {
    if (field[kAppTypeKey - 1] == '\0')
        return std::strcoll(field, key);
    char bounded[kAppTypeKey + 1];
    SwdeCopyField(bounded, SwdeField(field));
    return std::strcoll(bounded, key);
}

} // namespace

/// Binary search of the sorted `objects` for the application type; `convIndex` is -1 when none has it.
COrvError CFileSWDE20::GetCodeConvByAppType(const char* appType, int& convIndex) {
    convIndex = CodeConvIndex(SwdeView(appType));
    return ORV_ERR(COrvError());
}

int CFileSWDE20::CodeConvIndex(std::string_view appType) const {
    char key[kAppTypeKey];
    SwdeCopyField(key, appType);
    int low = 0;
    int high = objects.GetSize() - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        int order = CompareAppType(objects[mid].appType, key);
        if (order == 0)
            return mid;
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

/// The record base type word of the conversion; any other value leaves `text` as it was.
COrvError CFileSWDE20::GetBaseType(const CSwgCodeConv& codeConv, CString& text) {
    const char* word = SwdeTokenWord(kBaseTypeTokens, kBaseTypeCount, codeConv.baseType);
    if (*word != '\0')
        text = word;
    return ORV_ERR(COrvError());
}

/// The code name stored with `id`, or an empty text. The returned text is not to be written to.
char* CFileSWDE20::GetCodeName(const COrvId& id) {
    for (CSwdeCodeName& entry : codeNames) {
        if (entry.id == id) {
            // The name holds at most 7 characters; a host that filled all 8 bytes is cut, never overread.
            entry.name[sizeof entry.name - 1] = '\0';
            return entry.name;
        }
    }
    static const char kNone[1] = "";
    return const_cast<char*>(kNone);
}

const CSwgCodeConv* CFileSWDE20::FindCodeConv(const char* appType) {
    int convIndex = -1;
    (void)GetCodeConvByAppType(appType, convIndex);
    return convIndex >= 0 && convIndex < objects.GetSize() ? &objects[convIndex] : nullptr;
}
