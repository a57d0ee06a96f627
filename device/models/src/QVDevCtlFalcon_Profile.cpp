// The touch-panel class's profile-information stream: a request stream written in chunks, executed
// by the scanner, its reply stream read back in chunks, and the exchange closed.

#include "qv/device/QVDevCtlFalcon.h"

#include "ByteOrder.h"

#include "qv/device/DevLog.h"

#include <cstdlib>
#include <cstring>

namespace qv::device {

using namespace bytes;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";
constexpr uint32_t kWriteChunk = 32768 - 32;
constexpr uint32_t kReadChunk = 32768 - 8;
constexpr int kMaxAttempts = 15;
constexpr int kBusyAsks = 10;

// The 32-byte command header of a step.
void header(uint8_t* p, uint8_t step, uint32_t offset, uint32_t length) {
    std::memcpy(p, "SETUP PROF INFO ", 16);
    p[16] = step;
    putBe(p + 20, offset);
    putBe(p + 24, length);
}
} // namespace

uint32_t QVDevCtlFalcon::ProfileBusyLoop(const char* logName, uint8_t* reply, uint32_t replyLength) {
    for (int ask = 0; ask < kBusyAsks; ++ask) {
        uint32_t got = 0;
        const uint32_t rc = ReceiveDiag(logName, reply, replyLength, &got);
        if (rc != QV_OK) return rc;
        const uint8_t state = got ? reply[0] : 0xFF;
        if (state == 0) {
            if (got < replyLength) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
            return QV_OK;
        }
        if (state == 0x81) return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Device is not ready");
        if (state != 1) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        m_clock->sleepMillis(100);
    }
    return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Exceed MAX_RETRY");
}

uint32_t QVDevCtlFalcon::ProfileStep(const char* logName, const uint8_t* params, uint32_t paramsLength,
                                     uint8_t* reply, uint32_t replyLength) {
    if (IsType(50)) return QV_ERR_NOT_AVAILABLE;
    const uint32_t rc = SendDiag(logName, params, paramsLength);
    if (rc != QV_OK) return rc;
    return ProfileBusyLoop(logName, reply, replyLength);
}

uint32_t QVDevCtlFalcon::StartProfileInfo(uint32_t code, uint32_t length) {
    uint8_t p[48] = {0};
    header(p, 0, 0, length + 16);
    putLe32(p + 32, code);
    putLe32(p + 44, length);
    uint8_t reply[24] = {0};
    const uint32_t rc = ProfileStep("Start Setup Profile Info", p, 48, reply, 24);
    if (rc != QV_OK) return rc;
    if (getLe32(reply + 12) != 0) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Operate Result Error");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::SetSetupProfileInfo(uint32_t code, const uint8_t* data, uint32_t length,
                                             uint32_t offset, uint32_t chunk, bool first) {
    std::vector<uint8_t> p(32 + size_t(chunk), 0);
    header(p.data(), 1, offset, chunk);
    if (first) {
        putLe32(p.data() + 32, code);
        putLe32(p.data() + 44, length);
        if (chunk > 16) std::memcpy(p.data() + 48, data, chunk - 16);
    } else if (chunk) {
        std::memcpy(p.data() + 32, data + (offset - 16), chunk);
    }
    uint8_t reply[24] = {0};
    const uint32_t rc = ProfileStep("Set Setup Profile Info", p.data(), uint32_t(p.size()), reply, 24);
    if (rc != QV_OK) return rc;
    if (first && getLe32(reply + 12) != 0) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Operate Result Error");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::DoSetProfileInfo(uint32_t code, const uint8_t* data, uint32_t length) {
    const uint64_t stream = uint64_t(length) + 16;
    for (uint64_t offset = 0; offset < stream;) {
        const uint32_t chunk = uint32_t(std::min<uint64_t>(stream - offset, kWriteChunk));
        const uint32_t rc = SetSetupProfileInfo(code, data, length, uint32_t(offset), chunk, offset == 0);
        if (rc != QV_OK) return rc;
        offset += chunk;
    }
    return QV_OK;
}

uint32_t QVDevCtlFalcon::ExecProfileInfo(uint32_t* replyLength) {
    uint8_t p[32] = {0};
    header(p, 2, 0, 0);
    uint8_t reply[8] = {0};
    const uint32_t rc = ProfileStep("Exec Setup Profile Info", p, 32, reply, 8);
    if (rc == QV_OK && replyLength) *replyLength = getBe(reply + 4);
    return rc;
}

uint32_t QVDevCtlFalcon::GetProfileInfo(uint32_t code, uint8_t* chunk, uint32_t chunkLength, uint32_t offset,
                                        uint32_t length, bool first) {
    uint8_t p[48] = {0};
    header(p, 3, offset, chunkLength);
    putLe32(p + 32, code);
    putLe32(p + 44, length);
    std::vector<uint8_t> reply(size_t(chunkLength) + 8, 0);
    const uint32_t rc = ProfileStep("Get Setup Profile Info", p, 48, reply.data(), chunkLength + 8);
    if (rc != QV_OK) return rc;
    if (first && chunkLength >= 8) {
        const uint32_t result = getLe32(reply.data() + 12);
        if (result == 1) return QV_DEVFAIL(kSrc, QV_ERR_OPERATE_RESERVE, "Operate Result Error(Reserve)");
        if (result != 0) {
            if (code == 0x100D || code == 0x1001)
                return QV_DEVFAIL(kSrc, result, "Operate Result Error(other)");
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Operate Result Error");
        }
    }
    if (chunkLength) std::memcpy(chunk, reply.data() + 8, chunkLength);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::DoGetProfileInfo(uint32_t code, uint8_t* buffer, uint32_t length,
                                          uint32_t replyLength) {
    uint32_t offset = 0;
    do {
        const uint32_t chunk = std::min(replyLength - offset, kReadChunk);
        std::vector<uint8_t> b(chunk ? chunk : 1, 0);
        const uint32_t rc = GetProfileInfo(code, b.data(), chunk, offset, length, offset == 0);
        if (rc != QV_OK) return rc;
        if (offset == 0) {
            if (chunk > 16 && buffer) std::memcpy(buffer, b.data() + 16, chunk - 16);
        } else if (buffer) {
            std::memcpy(buffer + (offset - 16), b.data(), chunk);
        }
        offset += chunk;
        if (chunk == 0) break;
    } while (offset < replyLength);
    return QV_OK;
}

uint32_t QVDevCtlFalcon::EndSetupProfileInfo() {
    uint8_t p[32] = {0};
    header(p, 4, 0, 0);
    uint8_t reply[8] = {0};
    return ProfileStep("End Setup Profile Info", p, 32, reply, 8);
}

uint32_t QVDevCtlFalcon::ProfileConfiguration(uint32_t code, const uint8_t* data, uint32_t length,
                                              uint8_t** reply, uint32_t* replyLength) {
    if (IsType(50)) return QV_ERR_NOT_AVAILABLE;
    if (!reply) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "no reply pointer");
    uint32_t rc = QV_OK;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        uint32_t L = 0;
        rc = StartProfileInfo(code, length);
        if (rc == QV_OK) {
            rc = DoSetProfileInfo(code, data, length);
            if (rc == QV_OK) rc = ExecProfileInfo(&L);
            if (rc != QV_OK) EndSetupProfileInfo();
        }
        if (rc == QV_OK && L > 16) {
            if (!replyLength) {
                EndSetupProfileInfo();
                return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "no reply length");
            }
            // The announced length comes from the scanner: it is capped before anything is allocated.
            if (L - 16 > kMaxStreamReply) {
                EndSetupProfileInfo();
                return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "The reply stream is too long");
            }
            *replyLength = L - 16;
            *reply = static_cast<uint8_t*>(std::calloc(L - 16, 1));
            if (!*reply) {
                EndSetupProfileInfo();
                return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "no memory");
            }
        }
        if (rc == QV_OK) {
            rc = DoGetProfileInfo(code, L > 16 ? *reply : nullptr, length, L);
            const uint32_t end = EndSetupProfileInfo();
            if (rc == QV_OK) rc = end;
            if (rc == QV_OK) return QV_OK;
        }
        if (replyLength) *replyLength = 0;
        if (L > 16) {
            std::free(*reply);
            *reply = nullptr;
        }
        if (rc != QV_ERR_BUSY_EXCEEDED) return rc;
        QV_DEVLOG(kSrc, rc,
                  ("========ProfileConfiguration usb retry times: " + std::to_string(attempt)).c_str());
        m_clock->sleepMillis(200);
    }
    return rc;
}

} // namespace qv::device
