// The exporter's messages as the terminal shows them, in the tool's English: its warnings, from what its
// error register keeps of them, and the rejections of objects whose geometry the record cannot carry.
// The report keeps the exporter's own texts.
#pragma once

#include <string>
#include <string_view>

namespace swde20 {
class COrvError;
struct CSwdeErrReg;
} // namespace swde20

/// The terminal's line for a warning of the exporter: its code and the two keys it was printed under.
std::string ToolWarningText(const swde20::CSwdeErrReg& entry);

/// The reason of a rejected object for the terminal: the English form of the exporter's message where
/// the tool knows it (the vertex counts a record's base type takes), else the message itself. UTF-8.
std::string ToolRejectionText(const swde20::COrvError& error);

/// A rejected object as the terminal and the report name it: "WHERE: object CODE IDENT" (UTF-8; the
/// code and identifier are the object's Windows-1250 fields).
std::string ToolObjectShown(const std::string& where, std::string_view appCode, std::string_view ident);

/// The exporter's error of a rejected object with `shown` (ToolObjectShown) after its detail, as the
/// report prints it.
swde20::COrvError ToolRejectionForReport(const swde20::COrvError& error, const std::string& shown);
