/*
 * Turns a scan-mode message into a QVProfileError code and shows it as a warning through
 * QVProfileMessage, with callbacks for the answer and for help; a second function shows ready-made
 * text.
 */
#include "qv/profiles/detail/ScanModeMessages.h"

#include "qv/profiles/main/QVProfileMessage.h"

namespace qv::profiles {

// Stops the build if the two first-button numbers ever differ.
static_assert(kScanModeFirstButton == kAlertFirstButtonReturn);

void showScanModeMessage(QWidget* window, ScanModeMessage message, std::function<void(int)> answer,
                         std::function<void()> help) {
    QVProfileError e;
    switch (message) {
    case ScanModeMessage::toEScan:
        e.value = QVProfileError::QVUIErrorCode::typeEscan;
        break;
    case ScanModeMessage::toEScanForCloud:
        e.value = QVProfileError::QVUIErrorCode::typeEScanForCloud;
        break;
    case ScanModeMessage::toNormalForCloud:
        e.value = QVProfileError::QVUIErrorCode::typeNormalScan;
        break;
    }
    QVProfileMessage::AlertDelegate delegate;
    // Without help the delegate stays empty; otherwise the lambda drops the alert argument, which
    // help does not take.
    if (help) delegate = [help](const QVAlert&) { help(); };
    QVProfileMessage::showMessage(window, e, {}, QVProfileMessage::AlertStyle::Warning, std::move(answer),
                                  nullptr, delegate);
}

void showScanModeAlert(const QString& text) {
    QVProfileMessage::showAlertMessage(text, QVProfileMessage::AlertStyle::Warning, QString());
}

} // namespace qv::profiles
