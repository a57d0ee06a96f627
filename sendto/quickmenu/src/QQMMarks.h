#pragma once

// The marks both entry views draw on an entry: the favourite star, the settings cog and the "new"
// badge. They follow the appearance at the time they are made.

#include "sendto/customize/FavouriteStar.h"

#include <QIcon>
#include <QPixmap>

namespace qv::quickmenu {

// The favourite star, shared with the customisation window.
using qv::customize::favouriteStarIcon;
// The cog of an entry's settings, `side` points (white in the dark).
QIcon settingsCogIcon(int side = 20);
// The red "new" badge with its word, in a square of `side` points.
QPixmap newBadgePixmap(int side = 36);

} // namespace qv::quickmenu
