// The runtime's reading of a receipt: which of the page's recognised lines give which field, and
// printed dates read as year, month and day.
#pragma once

#include "CardRules.h"

namespace opqv {

// The receipt's fields by entry of the receipt record (kReceiptEntry...).
using ReceiptValues = std::array<std::optional<CardValue>, kReceiptEntryCount>;
// `dayFirst`: numeric dates are written day first where the country does so; `homeCurrency`: the
// currency of a receipt that prints no sign or code (empty for none), whose amounts have no decimals
// when it is the yen or the won.
ReceiptValues ReadReceiptLines(const std::vector<CardLine>& lines, bool dayFirst,
                               const std::wstring& homeCurrency);

struct Date {
    int year, month, day;
    size_t at, length; // where the date stands in the text
};
// The first date of the text: year first with "-", "/", "." or the Japanese characters, or two numbers
// and a four-digit year, or a day, a month's name and a year; nothing for an impossible date.
std::optional<Date> DateIn(const std::wstring& text, bool dayFirst);

} // namespace opqv
