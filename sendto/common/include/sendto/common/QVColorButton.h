#pragma once

// The push buttons the send-to programs paint themselves. They are the home application's buttons
// (a rounded press area, hover, a click callback, a repeating held-press callback and colour styles
// for the light and dark appearance); this header gives them the send-to names.

#include "dazu/common/UI/QVButtons.h"

#include <optional>

namespace qv::sendto {

using qv::dazu::QVBaseButton;
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;

// The style of a stored raw value: 0 to 3, none for any other value.
std::optional<QVButtonStyle> buttonStyleFromRaw(int raw);

} // namespace qv::sendto
