/*
 * Runs profile exchanges with a busy-retry loop and decodes the small replies they bring back. The
 * USB function drives the start, set, execute, get and end steps itself, while the network
 * function repeats one callback. Both empty the reply before each try and again on failure, so a
 * caller never sees bytes of an earlier attempt. The decoders work on plain bytes without a device
 * and check the length before they read.
 */
#include "ProfileExchange.h"

#include "QVLog/QVLog.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace qv::resident::connection {

using namespace exchange;

uint32_t DoProfileConfigurationUsb(ProfileUsbSteps& device, uint32_t code, const std::vector<uint8_t>& send,
                                   std::vector<uint8_t>* reply, qv::Clock& clock, int* attempts) {
    if (!reply) return kFailure;
    const uint32_t sendSize = uint32_t(send.size());
    uint32_t rc = 0;
    // Only kBusyUsb leads to another attempt. Fifteen attempts have fourteen pauses of 200 ms
    // between them, so at most 2.8 s are spent waiting.
    for (int attempt = 1; attempt <= kUsbAttempts; ++attempt) {
        if (attempts) *attempts = attempt;
        reply->clear();
        rc = device.StartProfileInfo(code, sendSize);
        if (rc == 0) {
            rc = device.DoSetProfileInfo(code, send.empty() ? nullptr : send.data(), sendSize);
            uint32_t length = 0;
            if (rc == 0) rc = device.ExecProfileInfo(&length);
            // The stated length counts the 16-byte header, so the limit does too. The check comes
            // before the allocation, because the length is the device's word alone.
            if (rc == 0 && length > kMaxReplyBytes + kReplyHeaderBytes) {
                QVLOG_ERROR("The scanner stated a profile reply of %u bytes; it is refused.", length);
                rc = kFailure;
            }
            if (rc == 0) {
                // A reply without payload is read into no buffer at all.
                const uint32_t payload = length > kReplyHeaderBytes ? length - kReplyHeaderBytes : 0;
                // The payload is the stated length less the header: 20 gives 4 bytes, 16 or less
                // gives none.
                reply->assign(payload, 0);
                rc = device.DoGetProfileInfo(code, payload ? reply->data() : nullptr, payload, sendSize);
            }
            // An exchange that was started is ended even when a step failed. The first error is
            // kept, and the end's own code counts only if the steps before it succeeded.
            const uint32_t end = device.EndSetupProfileInfo();
            if (rc == 0) rc = end;
        }
        if (rc == 0) return 0;
        reply->clear();
        if (rc != kBusyUsb) return rc;
        QVLOG_INFO("========DoProfileConfiguration usb retry times: %d", attempt);
        if (attempt < kUsbAttempts) clock.sleepMillis(kRetryIntervalMs);
    }
    return rc;
}

uint32_t DoProfileConfigurationNetwork(const NetworkProfileCall& call, uint32_t code,
                                       const std::vector<uint8_t>& send, std::vector<uint8_t>* reply,
                                       qv::Clock& clock, int* calls) {
    if (!reply || !call) return kFailure;
    uint32_t rc = 0;
    for (int n = 1; n <= kNetworkCalls; ++n) {
        if (calls) *calls = n;
        reply->clear();
        rc = call(code, send, reply);
        if (rc != kBusyNetwork) break;
        QVLOG_INFO("========DoProfileConfiguration wifi retry times: %d", n);
        if (n < kNetworkCalls) clock.sleepMillis(kRetryIntervalMs);
    }
    // The loop is left on success, on another error or after the last busy answer. A successful
    // call with an oversized reply becomes kFailure.
    if (rc != 0 || reply->size() > kMaxReplyBytes) {
        reply->clear();
        return rc != 0 ? rc : kFailure;
    }
    return 0;
}

uint32_t profileSaveModeFromReply(const std::vector<uint8_t>& reply, const char* firmware,
                                  size_t firmwareLength, bool singleMode, bool secondMode, int* mode) {
    if (reply.size() < 4 || !mode) return kFailure;
    uint32_t v;
    std::memcpy(&v, reply.data(), 4);
    if (v == 0) {
        *mode = 0;
    } else if (v == 1) {
        char version[4] = {0, 0, 0, 0};
        // At most four characters are copied and the rest stays zero, so a missing or short
        // version such as "0W" sorts before "0W00" and gives mode 1.
        if (firmware) std::memcpy(version, firmware, std::min<size_t>(strnlen(firmware, firmwareLength), 4));
        if (std::memcmp(version, "0W00", 4) < 0)
            *mode = 1;
        else if (singleMode)
            *mode = 2 + (secondMode ? 1 : 0);
        else if (secondMode)
            *mode = 1;
    }
    return 0;
}

// The JSON form writes only `mode`; `snapshot` then keeps the value the caller gave it.
uint32_t wizardModeFromReply(const std::vector<uint8_t>& reply, bool tamarack, int* mode, int* snapshot) {
    if (reply.size() < 2 || !mode || !snapshot) return kFailure;
    if (!tamarack) {
        *mode = reply[0];
        *snapshot = reply[1];
        return 0;
    }
    // The text ends at its first NUL or at the reply's end, whichever comes first.
    const char* text = reinterpret_cast<const char*>(reply.data());
    const QByteArray json(text, qsizetype(strnlen(text, reply.size())));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        QVLOG_WARN("DoGetWizardMode tamarack convert to char failed");
        return kFailure;
    }
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("result_code")).isDouble()) {
        QVLOG_WARN("DoGetWizardMode tamarack RESULT_CODE is nil");
        return kFailure;
    }
    const int result = o.value(QStringLiteral("result_code")).toInt();
    // The scanner's own nonzero result becomes the return value and `mode` stays untouched.
    if (result != 0) return uint32_t(result);
    if (!o.value(QStringLiteral("wizard_status")).isDouble()) {
        QVLOG_WARN("DoGetWizardMode tamarack WIZARD_STATUS is nil");
        return kFailure;
    }
    *mode = o.value(QStringLiteral("wizard_status")).toInt();
    return 0;
}

QString hostInfoFromStatus(const uint8_t* status, size_t length) {
    if (!status || length <= kStatusHostInfo) return {};
    const char* text = reinterpret_cast<const char*>(status + kStatusHostInfo);
    return QString::fromUtf8(text, qsizetype(strnlen(text, length - kStatusHostInfo)));
}

bool hostIdFromStatus(const uint8_t* status, size_t length, uint64_t* hostId) {
    // The id takes bytes 48 to 55, so the record needs at least 56 bytes.
    if (!status || !hostId || length < kStatusHostId + 8) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = (v << 8) | status[kStatusHostId + i];
    *hostId = v;
    return true;
}

} // namespace qv::resident::connection
