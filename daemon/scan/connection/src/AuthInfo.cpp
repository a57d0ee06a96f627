/*
 * Obtains a scanner's key and keeps it in the keyring. A request runs its admission on a worker
 * thread: it has the device generate a challenge, polls for the result, and on success hands the
 * key to the key store before reporting the outcome. The key store serialises its work with one
 * mutex and brings in the older key file before its first lookup or change. The free functions at
 * the top translate between scanner records, reply maps, key text and the proof buffer, and hold
 * no state.
 */
#include "AuthInfo.h"

#include "QVCommonFunc.h"
#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace qv::resident::connection {

namespace auth {

// The key ends at byte 20 + 64 = 84, so the length check keeps the read inside the record. The 64
// bytes become 88 characters of Base64.
QString keyFromUsbRecord(const uint8_t* record, size_t length) {
    if (!record || length < kUsbRecordBytes) return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(record + kUsbKeyOffset), qsizetype(kKeyBytes)).toBase64());
}

uint32_t parseTamarackResult(const QVariantMap& reply, uint32_t* status, QString* key) {
    if (reply.isEmpty()) {
        QVLOG_WARN("Do Get Generate Auth Info Result failed");
        return kResultFailed;
    }
    const QVariantMap info = reply.value(QStringLiteral("auth_info")).toMap();
    if (info.isEmpty()) {
        QVLOG_WARN("Do Get Generate Auth Info is null");
        return kResultFailed;
    }
    bool ok = false;
    const uint32_t s = info.value(QStringLiteral("status")).toUInt(&ok);
    if (!ok) {
        QVLOG_WARN("Do Get Generate Auth Info status error");
        return kResultFailed;
    }
    // Written before the value is judged, so a caller also sees the status of a running or failed
    // generation. `key` is touched only on success.
    if (status) *status = s;
    if (s == kStatusGenerating) return kStillGenerating;
    if (s != 0) {
        QVLOG_WARN("Do Get Generate Auth Info status error");
        return kResultFailed;
    }
    if (key) *key = info.value(QStringLiteral("data")).toString();
    return 0;
}

// The buffer is cleared first, so text that fails to decode leaves zeros and no remains of an
// earlier key. A shorter key is padded with zeros and a longer one is cut at 64 bytes.
bool proofBufferFromKey(const QString& key, uint8_t (&buffer)[kKeyBytes]) {
    std::memset(buffer, 0, sizeof buffer);
    const auto decoded =
        QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    std::memcpy(buffer, decoded.decoded.constData(), std::min(size_t(decoded.decoded.size()), sizeof buffer));
    return true;
}

} // namespace auth

namespace {
constexpr char kKeyService[] = "Quvindra Zove Scanner Authentication";
constexpr char kKeyDescription[] = "Quvindra Zove Scanner Authentication Key";
} // namespace

AuthKeyStore::AuthKeyStore(qv::keychain::Store* store, QString legacyFile)
    : m_store(store), m_legacyFile(legacyFile.isEmpty() ? qv::config::QVCommonFunc::deviceAuthCodePlistPath()
                                                        : std::move(legacyFile)) {}

qv::keychain::Store& AuthKeyStore::store() const {
    return m_store ? *m_store : qv::keychain::defaultStore();
}

// Saving, finding and removing all build their attributes here. A change to any of them would
// leave keys already stored under the old attributes out of reach.
qv::keychain::Attributes AuthKeyStore::item(const QString& serial) const {
    return {serial.toStdString(), serial.toStdString(), kKeyDescription, kKeyService};
}

// The caller holds m_mutex. The flag is set before the work, so one object tries the import once;
// if a save fails the file stays, and a later store object can try again.
void AuthKeyStore::importLegacyLocked() {
    if (m_imported) return;
    m_imported = true;
    if (m_legacyFile.isEmpty() || !QFile::exists(m_legacyFile)) return;
    const QVariantMap codes = qv::plist::readPlist(m_legacyFile).toMap();
    bool all = true;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        const QString code = it.value().toString();
        // Skipped entries leave `all` true, so an entry without a serial or a key does not hold
        // back the removal of the file.
        if (it.key().isEmpty() || code.isEmpty()) continue;
        if (store().save(item(it.key()), code.toStdString()) != qv::keychain::kSuccess) all = false;
    }
    // The file goes only once every key it held is in the keyring.
    if (all && !QFile::remove(m_legacyFile)) QVLOG_WARN("The older key file could not be removed.");
    if (!all) QVLOG_WARN("Some stored scanner keys could not be moved into the keyring.");
}

QString AuthKeyStore::key(const QString& serial) {
    if (serial.isEmpty()) return {};
    std::lock_guard lock(m_mutex);
    importLegacyLocked();
    std::string secret;
    if (store().find(item(serial), &secret) != qv::keychain::kSuccess) return {};
    return QString::fromStdString(secret);
}

bool AuthKeyStore::setKey(const QString& serial, const QString& key) {
    if (serial.isEmpty() || key.isEmpty()) return false;
    std::lock_guard lock(m_mutex);
    importLegacyLocked();
    return store().save(item(serial), key.toStdString()) == qv::keychain::kSuccess;
}

bool AuthKeyStore::remove(const QString& serial) {
    if (serial.isEmpty()) return false;
    std::lock_guard lock(m_mutex);
    // The import comes first because a key still in the older file would otherwise return to the
    // keyring after its removal. A key that was not there counts as removed.
    importLegacyLocked();
    const int rc = store().remove(item(serial));
    return rc == qv::keychain::kSuccess || rc == qv::keychain::kItemNotFound;
}

QVAuthInfoRequest::QVAuthInfoRequest(AuthDevice& device, AuthKeyStore& keys, qv::Clock* clock)
    : m_device(device), m_keys(keys), m_clock(clock ? clock : qv::Clock::shared().get()) {}

QVAuthInfoRequest::~QVAuthInfoRequest() {
    cancel();
}

// The flag must be up before the join, or the worker would poll on until its time is over. It is
// lowered only after the join, ready for the next start. `reply` must not call this, since it runs
// on the very thread that is joined here.
void QVAuthInfoRequest::cancel() {
    m_cancelled = true;
    m_clock->wakeAll();
    if (m_thread.joinable()) m_thread.join();
    m_cancelled = false;
}

void QVAuthInfoRequest::start(const QString& serial, const QString& productName,
                              std::function<void(int outcome)> reply) {
    // Also needed when the last request has ended by itself: its thread is still joinable, and
    // assigning over a joinable std::thread terminates the process.
    cancel();
    m_running = true;
    m_thread = std::thread([this, serial, productName, reply = std::move(reply)] {
        const int outcome = admit(serial, productName, m_cancelled);
        if (outcome >= 0 && reply) reply(outcome);
        // Cleared after the reply, so running() is still true while `reply` executes.
        m_running = false;
    });
}

int QVAuthInfoRequest::admit(const QString& serial, const QString& productName,
                             const std::atomic<bool>& cancelled) {
    // Both names are compared exactly, the trailing space of the second included. They decide
    // which result codes are understood below.
    const bool harrier = productName == QLatin1String("Quvindra Harrier");
    const bool plover = !harrier && productName == QLatin1String("Quvindra Plover ");
    QString challenge;
    const uint32_t started = m_device.generate(&challenge);
    int outcome = kFailed;
    if (cancelled) {
        m_device.cancel(challenge);
        return -1;
    }
    if (started != 0) {
        outcome =
            (harrier && started == auth::kStartRefused) || (plover && started == 21) ? kNotAllowed : kFailed;
        return outcome;
    }
    const double begin = m_clock->now();
    for (;;) {
        uint32_t state = 0;
        QString key;
        const uint32_t rc = m_device.result(&state, &key, challenge);
        if (cancelled) {
            m_device.cancel(challenge);
            return -1;
        }
        const bool waiting =
            (plover && rc == 22) || (harrier && rc == auth::kStillGenerating) || (!plover && !harrier);
        if (waiting) {
            // The time is judged after the read, so an answer that arrives right at the limit
            // still counts. With 100 ms between polls, 60 s allow at most about 600 reads.
            if (m_clock->now() - begin < kAdmissionWaitSeconds) {
                m_clock->sleepMillis(kPollMs);
                continue;
            }
            // States 1 and 2 end the request without a cancel to the device, here as well as
            // below.
            if (state != 1 && state != 2) m_device.cancel(challenge);
            return kNotAdmitted;
        }
        // Admission counts only once the key is stored: an empty key or a keyring error turns it
        // into kFailed.
        if (rc == 0) return m_keys.setKey(serial, key) ? kAdmitted : kFailed;
        if (state == 1 || state == 2) return kNotAdmitted;
        if (rc == 32) {
            m_device.cancel(challenge);
            return kNotAdmitted;
        }
        if (plover && rc == 16) return kNotAdmitted;
        return kFailed;
    }
}

} // namespace qv::resident::connection
