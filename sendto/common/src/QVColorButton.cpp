#include "sendto/common/QVColorButton.h"

namespace qv::sendto {

std::optional<QVButtonStyle> buttonStyleFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<QVButtonStyle>(raw);
}

} // namespace qv::sendto
