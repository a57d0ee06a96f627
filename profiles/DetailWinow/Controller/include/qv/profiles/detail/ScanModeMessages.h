#pragma once

// The confirmations of a scan-mode change (to v-ozav, to v-ozav for a cloud profile, back to normal
// scan for a cloud profile) and its one-button alerts, shown through the profile messages.

#include <QString>

#include <functional>

class QWidget;

namespace qv::profiles {

enum class ScanModeMessage { toEScan, toEScanForCloud, toNormalForCloud };
inline constexpr int kScanModeFirstButton = 1000;
// `help`, when given, answers the message's help button in place of the messages' shared delegate.
void showScanModeMessage(QWidget* window, ScanModeMessage message, std::function<void(int)> answer,
                         std::function<void()> help);
void showScanModeAlert(const QString& text);

} // namespace qv::profiles
