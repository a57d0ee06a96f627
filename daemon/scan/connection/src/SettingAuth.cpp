// The scanner's side of the authentication information: starting its generation, cancelling it,
// reading its result and proving a stored key, on the touch-panel class over USB (the Harrier's
// application functions), the telegram class (Plover and Robin) and the REST family's class.
#include "SettingCommands.h"

#include "ConnectorInfo.h"
#include "ModelTable.h"
#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

namespace {

// Function numbers for the Harrier over USB: 29 is posted to start the generation, 30 is read to
// fetch its result.
constexpr uint32_t kGenerateAuthInfo = 29, kAuthInfoResult = 30;
constexpr uint32_t kDeviceAnswerRefused = 2;

// Passes the code through unchanged, so a command can be logged and returned in one statement; 0
// logs nothing.
uint32_t logged(uint32_t rc, const char* text) {
    if (rc != 0) QVLOG_ERROR("%s (0x%X)", text, rc);
    return rc;
}

bool ploverOrRobin(uint8_t t) {
    return t == kHwPlover || t == kHwRobin;
}

} // namespace

// Answers a challenge with a response made from it and the connector's local_id. When no response
// can be made the map is empty, so the request goes out without the field instead of with a blank
// one.
QVariantMap QVSettingCommands::challengeRequest(const QString& challenge) const {
    const QString localId = connectorIdOf(m_connectorInfo ? m_connectorInfo(1) : QVariantMap())
                                .value(QStringLiteral("local_id"))
                                .toString();
    const QString response = config::QVCommonFunc::createChallengeResponse(challenge, localId);
    return response.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("response"), response}};
}

// Tries the USB panel class, then the telegram class, then the REST class. The first one open
// decides: an open USB panel scanner other than the Harrier is refused and does not fall through
// to Wi-Fi. Only the REST branch fills `challenge`, and `lockDevice` matters only to the telegram
// branch, since the other two take the lock regardless.
uint32_t QVSettingCommands::DoGenerateAuthInfo(QString* challenge, bool lockDevice) {
    if (testMode()) return 0;
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (f->HardwareType() != kHwHarrier) return kSettingRefused;
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        QVariantMap reply;
        const uint32_t rc = f->postExecAppProcessForTamarack(kGenerateAuthInfo, {}, &reply, 1, 0);
        unlockDevice(f);
        logged(rc, "Do Generate Auth Info failed");
        // Answer 2 becomes auth::kStartRefused, so the caller can tell a refused start from other
        // errors, which pass unchanged.
        return rc == kDeviceAnswerRefused ? auth::kStartRefused : rc;
    }
    if (device::QVDevCtlRavenWifi* w = ravenWifi()) {
        if (!ploverOrRobin(w->HardwareType())) return kSettingRefused;
        if (lockDevice)
            if (const uint32_t rc = lock(w); rc != 0) return rc;
        const uint32_t rc = w->DoGenerateAuthInfo();
        if (lockDevice) unlockDevice(w);
        return logged(rc, "Do Generate Auth Info failed");
    }
    device::QVDevCtlTamarack* t = tamarackWifi();
    // The REST class writes its challenge through this pointer, so a null one is refused before
    // the device is locked.
    if (!t || !challenge) return kSettingRefused;
    if (const uint32_t rc = lock(t); rc != 0) return rc;
    QVariantMap reply;
    const uint32_t rc = t->DoGenerateAuthInfo({}, &reply, challenge);
    unlockDevice(t);
    logged(rc, "Do Generate Auth Info failed");
    return rc == kDeviceAnswerRefused ? auth::kStartRefused : rc;
}

// The REST class is asked first here and needs the challenge of the running generation to name it.
// The telegram class cancels without one.
uint32_t QVSettingCommands::DoGenerateAuthInfoCancel(const QString& challenge) {
    if (testMode()) return 0;
    if (device::QVDevCtlTamarack* t = tamarackWifi()) {
        if (challenge.isEmpty()) return kSettingRefused;
        if (const uint32_t rc = lock(t); rc != 0) return rc;
        QVariantMap reply;
        const uint32_t rc = t->DoGenerateAuthInfoCancel(challengeRequest(challenge), &reply);
        unlockDevice(t);
        return logged(rc, "Do Generate Auth Info Cancel failed");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w || !ploverOrRobin(w->HardwareType())) return kSettingRefused;
    if (const uint32_t rc = lock(w); rc != 0) return rc;
    const uint32_t rc = w->DoGenerateAuthInfoCancel();
    unlockDevice(w);
    return logged(rc, "Do Generate Auth Info Cancel failed");
}

// Each branch leaves its raw answer in one place: `reply` for a map, `record` for the USB record
// or `key64` for the telegram class's key. The decoding after the branches chooses among them by
// model and `fromRecord`, and it runs after the lock has been given back.
uint32_t QVSettingCommands::DoGetGenerateAuthInfoResult(uint32_t* status, QString* key,
                                                        const QString& challenge, bool lockDevice) {
    if (!status || !key) return kSettingRefused;
    if (testMode()) return 0;
    const bool harrier = hardwareType() == kHwHarrier;
    QVariantMap reply;
    uint8_t record[auth::kUsbRecordBytes] = {0};
    uint8_t key64[auth::kKeyBytes] = {0};
    bool fromRecord = false;
    if (connectionKind() == 1) {
        device::QVDevCtl* p = primary();
        if (!p || !p->DeviceOpened()) return kSettingRefused;
        auto* f = dynamic_cast<device::QVDevCtlFalcon*>(p);
        if (!f) return kSettingRefused;
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        const uint32_t rc = harrier ? f->getExecAppProcessForTamarack(kAuthInfoResult, {}, &reply)
                                    : f->Usb_Get_GenerateAuthInfoResult(record);
        unlockDevice(f);
        if (rc != 0) return logged(rc, "Do Get Generate Auth Info Result failed");
        fromRecord = !harrier;
    } else if (device::QVDevCtlTamarack* t = tamarackWifi()) {
        if (const uint32_t rc = lock(t); rc != 0) return rc;
        const uint32_t rc = t->DoGenerateAuthInfoResult(challengeRequest(challenge), &reply);
        unlockDevice(t);
        if (rc != 0) return logged(rc, "Do Generate Auth Info Result failed");
    } else {
        device::QVDevCtlRavenWifi* w = ravenWifi();
        if (!w || !ploverOrRobin(w->HardwareType())) return kSettingRefused;
        // With `lockDevice` false the caller already holds the lock, so it is neither taken nor
        // released here.
        if (lockDevice)
            if (const uint32_t rc = lock(w); rc != 0) return rc;
        const uint32_t rc = w->DoGenerateAuthInfoResult(key64);
        if (lockDevice) unlockDevice(w);
        if (rc != 0) return logged(rc, "Do Generate Auth Info Result failed");
    }
    // These answers carry no state, so `status` keeps what the caller put there; only the
    // Harrier's map is parsed for one.
    if (!harrier) {
        *key = fromRecord ? auth::keyFromUsbRecord(record, sizeof record)
                          : QString::fromLatin1(
                                QByteArray(reinterpret_cast<const char*>(key64), sizeof key64).toBase64());
        return 0;
    }
    return auth::parseTamarackResult(reply, status, key);
}

// Proves a stored key on the telegram class; other connections are refused. The buffer is made
// from the key before the lock is taken, so the device is held only for the command itself.
uint32_t QVSettingCommands::DoGenerateAuthInfoCheck(const QString& key, bool lockDevice) {
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w || !ploverOrRobin(w->HardwareType())) return kSettingRefused;
    uint8_t buffer[auth::kKeyBytes];
    auth::proofBufferFromKey(key, buffer);
    if (lockDevice)
        if (const uint32_t rc = lock(w); rc != 0) return rc;
    const uint32_t rc = w->DoCheckAuthInfo(buffer);
    if (lockDevice) unlockDevice(w);
    return logged(rc, "Do Generate Auth Info Check failed");
}

// --- the admission's view of these commands

uint32_t SettingsAuthDevice::generate(QString* challenge) {
    // The lock is taken inside each command, so the device stays free for others between two calls
    // of the admission.
    return m_commands.DoGenerateAuthInfo(challenge, true);
}
uint32_t SettingsAuthDevice::result(uint32_t* state, QString* key, const QString& challenge) {
    return m_commands.DoGetGenerateAuthInfoResult(state, key, challenge, true);
}
uint32_t SettingsAuthDevice::cancel(const QString& challenge) {
    return m_commands.DoGenerateAuthInfoCancel(challenge);
}

} // namespace qv::resident::connection
