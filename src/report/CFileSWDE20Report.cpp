// The report file: its banner, the two ways of printing a message, the error register that lets each
// distinct message through once, and the reaction to a failed write of the export file.
#include "export/CFileSWDE20.h"

#include "common/SwdeMessages.h"
#include "common/SwdeText.h"

#include <cstring>

namespace {
// The text form compares keys over 33 characters, the error-object form over 32.
constexpr size_t kTextFormKeyChars = 33;
constexpr size_t kErrorFormKeyChars = 32;
} // namespace

COrvError CFileSWDE20::FileRepOpen() {
    COrvError err = FileOpen(reportPath, "a+t", repFile);
    return ORV_ERR(err);
}

COrvError CFileSWDE20::FileRepClose() {
    COrvError err = FileClose(repFile, reportPath);
    return ORV_ERR(err);
}

COrvError CFileSWDE20::PrintRepHead() {
    if (!repFile)
        return COrvError();
    COrvDateTime now = clock.Now();
    COrvString banner =
        SwdeFormatMsg(kMsgReportBanner, {CSwdeClock::DateText(now), CSwdeClock::TimeText(now)});
    if (!fileIO.Write(repFile, banner.c_str(), banner.size())) {
        FILE* failed = repFile;
        repFile = nullptr;
        (void)fileIO.Close(failed);
        return COrvError(SwdeMessage(kMsgReportWrite), nullptr, kErrGeneral, false);
    }
    return COrvError();
}

// True when the message is to be printed: code 0 always, any other code only when no entry of the register
// matches it. Keys are compared over `keyChars` characters; a null key matches any stored key.
bool CFileSWDE20::RegisterMessage(int code, const char* objCode, const char* item, size_t keyChars) {
    if (code == 0)
        return true;
    if (errRegIndex.Contains(errReg, code, objCode, item, keyChars))
        return false;
    CSwdeErrReg entry;
    entry.code = code;
    SwdeCopyField(entry.objCode, SwdeView(objCode));
    SwdeCopyField(entry.item, SwdeView(item));
    errReg.Add(entry);
    errRegIndex.Sync(errReg);
    return true;
}

bool CFileSWDE20::IsTextMessageSuppressed(int code, const char* objCode, const char* item) {
    return code != 0 && errRegIndex.Contains(errReg, code, objCode, item, kTextFormKeyChars);
}

void CFileSWDE20::WriteReport(const std::string& text) {
    if (!repFile)
        return;
    if (!fileIO.Write(repFile, text.data(), text.size())) {
        FILE* failed = repFile;
        repFile = nullptr;
        (void)fileIO.Close(failed);
    }
}

void CFileSWDE20::PrintErrMsg(COrvError errorValue, const char* objCode, const char* item, bool warning) {
    if (!RegisterMessage(errorValue.GetCode(), objCode, item, kErrorFormKeyChars))
        return;
    COrvString message = errorValue.GetMessage();
    COrvString detail = errorValue.GetDetail();
    message.Trim();
    detail.Trim();
    std::string text = SwdeMessage(warning ? kMsgWarningCaption : kMsgErrorCaption).std() + "\n";
    if (!message.IsEmpty())
        text += message.std() + "\n";
    if (!detail.IsEmpty())
        text += detail.std() + "\n";
    WriteReport(text);
}

void CFileSWDE20::PrintErrMsg(CString& text, int code, const char* objCode, const char* item, bool newLine) {
    // A key of 33 characters or more never matches its stored copy of 32: such a message is printed
    // every time, as the register has always behaved.
    if (!RegisterMessage(code, objCode, item, kTextFormKeyChars))
        return;
    text.Trim();
    std::string out = "\n";
    if (!text.IsEmpty()) {
        out += text.std();
        if (newLine)
            out += "\n";
    }
    WriteReport(out);
}

COrvError CFileSWDE20::ErrorFileWrite() {
    COrvError err = ORV_ERR(COrvError(SwdeMessage(kMsgExportWrite), nullptr, kErrGeneral, false));
    PrintErrMsg(err, nullptr, nullptr, false);
    (void)FileExpClose(false);
    return err;
}
