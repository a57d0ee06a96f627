#pragma once

// The push buttons the send-to programs paint themselves. They are the home application's buttons
// (a rounded press area, hover, a click callback, a repeating held-press callback and colour styles
// for the light and dark appearance); this header gives them the send-to names.

#include "dazu/common/UI/QVButtons.h"

#include <QColor>

#include <optional>

namespace qv::sendto {

using qv::dazu::QVBaseButton;
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;
using qv::dazu::QVColorImageButton;

// The style of a stored raw value: 0 to 3, none for any other value.
std::optional<QVButtonStyle> buttonStyleFromRaw(int raw);
// A colour from 0xRRGGBB and an alpha.
QColor colorWithHex(unsigned hex, double alpha = 1.0);
// The system shows the dark appearance.
bool isDarkMode();

} // namespace qv::sendto
