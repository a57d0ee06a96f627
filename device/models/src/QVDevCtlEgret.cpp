/*
 * Maps two product ids to fixed product names, each padded with spaces to 16 characters; any other
 * id yields a null pointer.
 */
#include "qv/device/QVDevCtlEgret.h"

namespace qv::device {

QVDevCtlEgret::~QVDevCtlEgret() = default;

const char* QVDevCtlEgret::EgretProductName(uint16_t pid) {
    switch (pid) {
    case 0x11A2:
        return "Quvindra Egret  ";
    case 0x128C:
        return "Quvindra Egreti ";
    default:
        return nullptr;
    }
}

const char* QVDevCtlEgret::ExpectedProductName(uint16_t pid) const {
    return EgretProductName(pid);
}

} // namespace qv::device
