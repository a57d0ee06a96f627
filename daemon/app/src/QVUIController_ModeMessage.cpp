// The device-mode message: shown when a scanner reports a changed device mode that its stored
// record and firmware say the user has not been told about yet. The default-profile message: shown
// once after the store made a connected scanner's default profiles.

#include "Alerts.h"
#include "QVUIController.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

namespace qv::resident {

namespace {
QString daemonIcon() {
    return QString::fromStdString(qv::paths::joinPath(qv::paths::resourceDir("QvhResident"), "AppIcon.png"));
}
} // namespace

// Only a change to mode 2 or 3 is worth a message. A scanner without a stored mode is due at once,
// before its type and firmware are looked at; a stored 2 or 3 means the user has been told.
bool QVUIController::isDeviceModeChangedMessageDue(int mode, const QString& serial) const {
    if (mode != 2 && mode != 3) return false;
    const QVariant stored = m_config->deviceValue(kDevDeviceMode, serial);
    if (!stored.isValid()) return true;
    const int d = stored.toInt();
    if (d == 2 || d == 3) return false;
    const QVariant type = m_config->deviceValue(kDevDeviceType, serial);
    const QVariant firmware = m_config->deviceValue(kDevFirmwareVersion, serial);
    if (!type.isValid() || !firmware.isValid()) {
        QVLOG_WARN("numDeviceType or strFirmVersion is nil.");
        return false;
    }
    const int t = type.toInt();
    const QString f = firmware.toString();
    // Type 17 with firmware above "0V00" is due only from stored mode 0. With stored mode 1,
    // "0V01" gives no message, while "0V00" does.
    if (t == 17 && f.compare(QLatin1String("0V00")) > 0 && d != 0) return false;
    // Type 19 needs at least "0D00", compared as text. It and all types other than 17 must also
    // have stored mode 0, by the test that follows.
    if (t == 19 && f.compare(QLatin1String("0D00")) < 0) return false;
    if (d != 0 && t != 17) return false;
    return true;
}

QVariantMap QVUIController::deviceModeChangedMessage() const {
    return {{"Icon", daemonIcon()},
            {"Message", localizedString(QStringLiteral("DeviceModeChangedMessage"))},
            {"TxtCancel", localizedString(QStringLiteral("ErrBtnQuit"))},
            {"TxtOK", localizedString(QStringLiteral("DeviceModeChangedOK"))},
            {"HelpURL", getHelpURL(QStringLiteral("DeviceModeChangedURL"),
                                   m_config->lastConnectDeviceValue(kDevDeviceType).isValid()
                                       ? m_config->lastConnectDeviceValue(kDevDeviceType).toInt()
                                       : -1)}};
}

void QVUIController::checkAndOpenDeviceModeChangedWindow(int mode, const QString& serial) {
    if (!isDeviceModeChangedMessageDue(mode, serial)) return;
    // The map lives only until this method returns, and the controller is given its address. The
    // due test comes first, so nothing is built or logged when no message is needed.
    const QVariantMap message = deviceModeChangedMessage();
    if (m_pCheckScanMessageController)
        m_pCheckScanMessageController->openDeviceModeChangedWithRecievedData(&message);
    else
        QVLOG_WARN("The message program is not available; the device-mode message is not shown.");
}

QVariantMap QVUIController::defaultProfileMessage(const QString& text) const {
    return {{"Icon", daemonIcon()},
            {"Message", text},
            {"TxtOK", localizedString(QStringLiteral("SheetWindowOkText"))}};
}

void QVUIController::checkAndOpenDefaultProfileWindow(const QString& text) {
    const QVariantMap message = defaultProfileMessage(text);
    if (m_pCheckScanMessageController)
        m_pCheckScanMessageController->openDefaultProfileMessageWithRecievedData(&message);
    else
        QVLOG_WARN("The message program is not available; the default-profile message is not shown.");
}

QString QVUIController::defaultProfileMessageText() const {
    // A synchronization setting of exactly 1 picks the text for synchronized profiles; a missing
    // setting reads as 0 and picks the plain one.
    return localizedString(m_config->commonValue(kComProfileSync).toInt() == 1
                               ? QStringLiteral("CreateDefaultProfileMessageSync")
                               : QStringLiteral("CreateDefaultProfileMessage"));
}

void QVUIController::openDefaultProfileMessageIfMade(bool allowed) {
    // The exchange reads and clears the flag in one step, so two callers cannot both show the
    // message. It runs only when allowed is true; a call that is not allowed leaves the flag set
    // for a later one.
    if (allowed && m_isShowDefaultProfileMessage.exchange(false))
        checkAndOpenDefaultProfileWindow(defaultProfileMessageText());
}

} // namespace qv::resident
