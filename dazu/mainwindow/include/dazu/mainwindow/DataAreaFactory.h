#pragma once

// The maker of the main window's data area (the content area beside the metadata panel by default;
// see ContentArea.h).

#include <functional>

class QWidget;

namespace qv::dazu {

std::function<QWidget*(QWidget* parent)>& dataAreaFactory();

} // namespace qv::dazu
