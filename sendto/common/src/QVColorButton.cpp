/*
 * Conversions behind the send-to buttons: a raw number becomes a style only within its range, a
 * packed colour is split into its channels, and appkit answers for the appearance.
 */
#include "sendto/common/QVColorButton.h"

#include "qv/appkit/Appearance.h"

namespace qv::sendto {

std::optional<QVButtonStyle> buttonStyleFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<QVButtonStyle>(raw);
}

QColor colorWithHex(unsigned hex, double alpha) {
    return QColor::fromRgbF(float(((hex >> 16) & 0xFF) / 255.0), float(((hex >> 8) & 0xFF) / 255.0),
                            float((hex & 0xFF) / 255.0), float(alpha));
}

bool isDarkMode() {
    return appkit::isDarkModeOC();
}

} // namespace qv::sendto
