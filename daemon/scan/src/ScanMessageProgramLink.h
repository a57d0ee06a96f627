#pragma once

// The coordinator's check-scan message link over the message program's controller.

#include "CheckScanMessageLink.h"

#include <memory>

namespace qv::resident::scan {

class QVCheckScanMessageController;

// The link of a coordinator (its factory for QVUIController::setCheckScanMessageLinkFactory).
std::unique_ptr<QVCheckScanMessageLink> makeCheckScanMessageLink(QVUIController* ui);
// The controller behind a link made here (null for any other link).
QVCheckScanMessageController* checkScanMessageControllerOf(QVCheckScanMessageLink* link);

} // namespace qv::resident::scan
