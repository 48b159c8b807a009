// The report file and the error register.
#include "report/CSwdeReport.h"

#include "common/SwdeText.h"
#include "swde20/CSwdeClock.h"
#include "swde20/SwdeMessages.h"

namespace swde20 {

namespace {
// The text form compares keys over 33 characters, the error-object form over 32.
constexpr size_t kTextFormKeyChars = 33;
constexpr size_t kErrorFormKeyChars = 32;
} // namespace

CSwdeReport::CSwdeReport(CSwdeFileIO& io_, const COrvString& path_) : io(io_), path(path_) {}

CSwdeReport::~CSwdeReport() {
    if (file)
        (void)io.Close(file);
}

COrvError CSwdeReport::Open() {
    return ORV_ERR(SwdeFileOpen(io, path, "a+t", file));
}

COrvError CSwdeReport::Close() {
    return ORV_ERR(SwdeFileClose(io, file, path));
}

COrvError CSwdeReport::PrintHead(const COrvDateTime& now) {
    if (!file)
        return COrvError();
    COrvString banner =
        SwdeFormatMsg(kMsgReportBanner, {CSwdeClock::DateText(now), CSwdeClock::TimeText(now)});
    if (!io.Write(file, banner.c_str(), banner.size())) {
        FILE* failed = file;
        file = nullptr;
        (void)io.Close(failed);
        return COrvError(SwdeMessage(kMsgReportWrite), nullptr, kErrGeneral, false);
    }
    return COrvError();
}

// True when the message is to be printed: code 0 always, any other code only when no entry of the register
// matches it, and then it is registered.
bool CSwdeReport::Registers(int code, const char* objCode, const char* item, size_t keyChars) {
    if (code == 0)
        return true;
    if (index.Contains(reg, code, objCode, item, keyChars))
        return false;
    CSwdeErrReg entry;
    entry.code = code;
    SwdeCopyField(entry.objCode, SwdeView(objCode));
    SwdeCopyField(entry.item, SwdeView(item));
    index.Add(entry, reg.Add(entry));
    return true;
}

bool CSwdeReport::IsTextSuppressed(int code, const char* objCode, const char* item) const {
    return code != 0 && index.Contains(reg, code, objCode, item, kTextFormKeyChars);
}

// A failed write stops the reporting; the messages that follow are lost.
void CSwdeReport::Write(const std::string& text) {
    if (!file)
        return;
    if (!io.Write(file, text.data(), text.size())) {
        FILE* failed = file;
        file = nullptr;
        (void)io.Close(failed);
    }
}

void CSwdeReport::PrintError(const COrvError& error, const char* objCode, const char* item, bool warning) {
    if (!Registers(error.GetCode(), objCode, item, kErrorFormKeyChars))
        return;
    COrvString message = error.GetMessage();
    COrvString detail = error.GetDetail();
    message.Trim();
    detail.Trim();
    std::string text = SwdeMessage(warning ? kMsgWarningCaption : kMsgErrorCaption).std() + "\n";
    if (!message.IsEmpty())
        text += message.std() + "\n";
    if (!detail.IsEmpty())
        text += detail.std() + "\n";
    Write(text);
}

// A key of 33 characters or more never matches its stored copy of 32: such a message is printed every
// time, as the register has always behaved.
void CSwdeReport::PrintText(COrvString& text, int code, const char* objCode, const char* item, bool newLine) {
    if (!Registers(code, objCode, item, kTextFormKeyChars))
        return;
    text.Trim();
    std::string out = "\n";
    if (!text.IsEmpty()) {
        out += text.std();
        if (newLine)
            out += "\n";
    }
    Write(out);
}

} // namespace swde20
