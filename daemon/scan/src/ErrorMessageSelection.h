#pragma once

// Which texts the scan error window shows for an error: the head line, the main message, the help
// link and the visibility of its extra parts, chosen from the code, the secondary code, the model
// and a few settings of the scan. The texts behind the keys live in the string table.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::resident::scan {

struct ErrorKeyInputs {
    int32_t code = 0;      // the displayed code E
    int64_t secondary = 0; // the secondary code U
    int hardwareType = 0;  // H
    bool longPage = false;
    int docType = 0;
    int documentFileFormat = 0; // "File Format" of document type 1
    bool support500DocLen = false;
    bool resolutionExcellent = false;
    std::optional<int> lastPaperMode; // nullopt: the read failed (counts as 0)
    bool forceMergeDue = false;
};

// How the head line's text is made from its key.
enum class HeadForm {
    Plain,                   // the key's text
    FormatCode,              // formatted with E
    FormatSecondary,         // formatted with U
    FormatModel,             // formatted with the model name of H
    FormatDisconnectedModel, // formatted with the model name of the disconnected device
    TimeoutText,             // "TIMEOUTHEAD" + U as 0x%.8lx + "TIMEOUTTAIL"
    UnknownText,             // "UNKNOWERRHEAD" + U as 0x%.8lx + "UNKNOWERRTAIL"
};

struct ErrorKeys {
    QString headKey;
    HeadForm headForm = HeadForm::Plain;
    uint32_t mainKey = 0;        // K
    QString troubleText;         // empty: the layout's text is kept
    QString helpLinkKey;         // the help page's key
    bool helpLinkIsText = false; // the link is the text of helpLinkKey itself ("ForceMergeURL")
    bool troubleShown = false;
    bool sheetCountsShown = true;
};

// Eight lower-case hexadecimal digits.
QString numericKey(uint32_t value);

ErrorKeys selectErrorKeys(const ErrorKeyInputs& in);

// Every code the scan error window is opened with: the message numbers that the scanner's and the
// image server's codes convert to, the codes of the run's own steps and windows, the registration
// engine's codes and the crop and combine codes as the window shows them. Each has its texts in the
// string table for every scanner model.
const std::vector<int32_t>& shownErrorCodes();

} // namespace qv::resident::scan
