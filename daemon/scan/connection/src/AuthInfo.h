#pragma once

// Authentication information with the scanner: the keys a scanner hands this computer, kept per
// serial number in the keyring; the decoding of the scanner's result replies; and the admission
// request, which asks the scanner for a challenge, waits up to 60 s for the user to accept it on
// the scanner's panel and keeps the key it receives.

#include "qv/Clock.h"
#include "qv/keychain/Keychain.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qv::resident::connection {

namespace auth {
inline constexpr uint32_t kStartRefused = 0x4002;    // the scanner refused to start (its answer 2)
inline constexpr uint32_t kResultFailed = 0x4003;    // result missing, empty or a failure status
inline constexpr uint32_t kStillGenerating = 0x4004; // generation still running
inline constexpr uint32_t kStatusGenerating = 4097;
inline constexpr size_t kKeyBytes = 64;
inline constexpr size_t kUsbRecordBytes = 84;
inline constexpr size_t kUsbKeyOffset = 20;

// The key of a USB result record (84 bytes, the key from byte 20) as Base64 text; empty when the
// record is shorter.
QString keyFromUsbRecord(const uint8_t* record, size_t length);
// The result reply {"auth_info": {"status", "data"}} of the Tamarack family: 0 with the key,
// kStillGenerating, or kResultFailed. `status` is written whenever the reply has one.
uint32_t parseTamarackResult(const QVariantMap& reply, uint32_t* status, QString* key);
// The 64-byte proof buffer of a key text: up to 64 decoded bytes, the rest zero; false for text
// that is not Base64.
bool proofBufferFromKey(const QString& key, uint8_t (&buffer)[kKeyBytes]);
} // namespace auth

// The keys per serial number. They live in the keyring, never in a file; keys an older version
// kept in its key file are moved into the keyring on first use and the file is removed.
class AuthKeyStore {
public:
    // `store` defaults to the process's keyring; `legacyFile` to the older key file.
    explicit AuthKeyStore(qv::keychain::Store* store = nullptr, QString legacyFile = QString());
    QString key(const QString& serial);
    bool setKey(const QString& serial, const QString& key);
    bool remove(const QString& serial);

private:
    void importLegacyLocked();
    qv::keychain::Attributes item(const QString& serial) const;
    qv::keychain::Store& store() const;

    qv::keychain::Store* m_store;
    QString m_legacyFile;
    bool m_imported = false;
    std::mutex m_mutex;
};

// The scanner's side of the admission (the scan controller's device commands).
class AuthDevice {
public:
    virtual ~AuthDevice() = default;
    virtual uint32_t generate(QString* challenge) = 0;
    virtual uint32_t result(uint32_t* state, QString* key, const QString& challenge) = 0;
    virtual uint32_t cancel(const QString& challenge) = 0;
};

class QVAuthInfoRequest {
public:
    enum Outcome : int { kAdmitted = 0, kFailed = 1, kNotAdmitted = 2, kNotAllowed = 3 };
    static constexpr double kAdmissionWaitSeconds = 60;
    static constexpr int kPollMs = 100;

    QVAuthInfoRequest(AuthDevice& device, AuthKeyStore& keys, qv::Clock* clock = nullptr);
    ~QVAuthInfoRequest();

    // Starts the Wi-Fi admission on its own thread, cancelling a running one first. `reply` gets
    // the outcome on that thread; a cancelled request sends nothing.
    void start(const QString& serial, const QString& productName, std::function<void(int outcome)> reply);
    // Cancels the running request and waits for it (it checks after each device command).
    void cancel();
    bool running() const { return m_running.load(); }

    // The admission itself: the outcome, or -1 when it was cancelled (nothing is to be sent).
    int admit(const QString& serial, const QString& productName, const std::atomic<bool>& cancelled);

private:
    AuthDevice& m_device;
    AuthKeyStore& m_keys;
    qv::Clock* m_clock;
    std::thread m_thread;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
};

} // namespace qv::resident::connection
