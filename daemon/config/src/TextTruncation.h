#pragma once

// Cutting texts to a limit without breaking a character. Lengths are UTF-16 units of the string or,
// for the "D" forms, units of its canonical decomposition (NFD).

#include <QString>

namespace qv::config {

// The first n units, cut before a composed character sequence that unit n - 1 does not end.
QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n);
// The length of the canonical decomposition.
qsizetype lengthD(const QString& text);
// The longest character-safe prefix whose decomposed length is at most n; the whole string when
// even its first unit decomposes to more than n.
QString substringDToIndexEnsureCharacterIntegrity(const QString& text, qsizetype n);

} // namespace qv::config
