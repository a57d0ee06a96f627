#pragma once

// The converter's small rules on texts.

#include <QString>

namespace qv::reg {

// The text without its leading characters (grapheme clusters) that hold any code point of `set`;
// empty when every character is trimmed.
QString leftTrimmingCharacters(const QString& text, const QString& set);

} // namespace qv::reg
