// The runtime's reading of a business card: which of the page's recognised lines is which field.
#pragma once

#include "ocrhub/OutsideRuntime.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace opqv {

// One recognised line of the page, in reading order.
struct CardLine {
    std::wstring text;
    _OcrRect rect{};
};

// A field found on the card: its text and the rectangle it was read from.
struct CardValue {
    std::wstring text;
    _OcrRect rect{};
    bool operator==(const CardValue& o) const { return text == o.text; }
};

// The card's fields by entry of the card record (kCardEntry...); `cjk` for Japanese, Chinese and
// Korean cards, whose names and companies are written without spaces.
using CardValues = std::array<std::optional<CardValue>, kCardEntryCount>;
CardValues ReadCardLines(const std::vector<CardLine>& lines, bool cjk);

// The line as dates, amounts and numbers are read in: full-width letters, digits and signs as their
// ASCII forms, and the dashes and long-vowel marks that recognition gives for a hyphen as "-".
std::wstring Folded(const std::wstring& line);

} // namespace opqv
