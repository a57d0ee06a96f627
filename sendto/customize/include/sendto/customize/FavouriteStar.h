#pragma once

// The favourite star of an application entry, drawn the same in the quick menu and in its
// customisation window. It follows the appearance at the time it is made.

#include <QIcon>

namespace qv::customize {

// The star, `side` points: filled when the entry is a favourite, an outline (white in the dark) when
// not.
QIcon favouriteStarIcon(bool favourite, int side = 20);

} // namespace qv::customize
