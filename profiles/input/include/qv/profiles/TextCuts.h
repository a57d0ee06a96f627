#pragma once

// Lengths and cuts of texts in UTF-16 units that never split a composed character sequence.

#include <QString>

namespace qv::profiles {

int lengthD(const QString& text); // UTF-16 units of the canonical decomposition
// The first n units, or fewer so that the grapheme holding unit n - 1 stays whole.
QString substringToIndexEnsureCharacterIntegrity(const QString& text, int n);
// The same counted in units of the canonical decomposition.
QString substringDToIndexEnsureCharacterIntegrity(const QString& text, int n);

} // namespace qv::profiles
