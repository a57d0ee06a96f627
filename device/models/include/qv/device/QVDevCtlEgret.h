#pragma once

// The Egret and Egreti desktop scanners: the Thrush command set and memory access, with their own
// product names in the opening's condition check.

#include "qv/device/QVDevCtlThrush.h"

namespace qv::device {

class QVDevCtlEgret : public QVDevCtlThrush {
public:
    using QVDevCtlThrush::QVDevCtlThrush;
    ~QVDevCtlEgret() override;

    // The 16-character product name an Egret or Egreti reports, or null for another product.
    static const char* EgretProductName(uint16_t productId);

protected:
    const char* ExpectedProductName(uint16_t productId) const override;
};

} // namespace qv::device
