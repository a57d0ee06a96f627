#pragma once

// The marks both entry views draw on an entry: the favourite star, the settings cog and the "new"
// badge. They follow the appearance at the time they are made.

#include <QIcon>
#include <QPixmap>

namespace qv::quickmenu {

// The star, `side` points: filled when the entry is a favourite, an outline (white in the dark) when
// not.
QIcon favouriteStarIcon(bool favourite, int side = 20);
// The cog of an entry's settings, `side` points (white in the dark).
QIcon settingsCogIcon(int side = 20);
// The red "new" badge with its word, in a square of `side` points.
QPixmap newBadgePixmap(int side = 36);

} // namespace qv::quickmenu
