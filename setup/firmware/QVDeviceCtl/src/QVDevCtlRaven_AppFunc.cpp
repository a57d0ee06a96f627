// The application-function exchange of the Harrier and Merlin over USB ("EXEC APP FUNC": JSON
// requests out, replies back in chunks) and their USB keep-alive thread.

#include "qv/firmware/QVDevCtlRaven.h"

#include "qv/device/DevLog.h"
#include "qv/firmware/FirmCommon.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace qv::firmware {

using namespace qv::device;

namespace {

constexpr char kSrc[] = "QVDeviceCtl/QVDevCtlRaven_AppFunc";
constexpr int kMaxBusyReceives = 10;
constexpr int kMaxProcessTries = 15;
constexpr uint32_t kReplyHeader = 20;
// No application reply comes near this; a larger total is not believed.
constexpr uint32_t kMaxReplyTotal = 16u << 20;

void putBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

uint32_t getBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<uint8_t> requestList(uint32_t function, uint32_t total, uint32_t offset, const uint8_t* data,
                                 uint32_t length, uint8_t type) {
    std::vector<uint8_t> p(size_t(40) + length, 0);
    std::memcpy(p.data(), "EXEC APP FUNC   ", 16);
    putBe32(p.data() + 16, function);
    putBe32(p.data() + 20, total);
    putBe32(p.data() + 24, offset);
    putBe32(p.data() + 28, length);
    p[36] = type;
    if (length) std::memcpy(p.data() + 40, data, length);
    return p;
}

} // namespace

uint32_t QVDevCtlRaven::getExecAppFunc(tag_get_execappfunc_st* r) {
    if (r->requestLength > kRequestChunk || r->chunkLength > kReplyChunk)
        return QV_DEVFAIL(kSrc, kFirmErrGeneral, "The request does not fit its record");
    const std::vector<uint8_t> p =
        requestList(r->function, r->requestLength, r->offset, r->requestData, r->requestLength, r->type);
    uint32_t rc = SendParams("Get Exec App Func Info", p.data(), uint32_t(p.size()), true);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    const uint32_t allocation = kReplyHeader + r->chunkLength;
    const uint8_t cdb[6] = {0x1C, 0, uint8_t(allocation >> 16), uint8_t(allocation >> 8), uint8_t(allocation),
                            0};
    std::vector<uint8_t> reply(allocation, 0);
    for (int attempt = 0; attempt < kMaxBusyReceives; ++attempt) {
        uint32_t got = 0;
        rc = Exchange("Get Exec App Func Info", cdb, 6, DataPhase::In, reply.data(), allocation, &got, 0);
        if (rc != QV_OK) return rc;
        if (got < kReplyHeader) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
        const uint32_t after = got - kReplyHeader;
        switch (reply[0]) {
        case 0x81:
            m_clock->sleepMillis(1500);
            continue;
        case 0x11:
            return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Device is not ready");
        case 0x00: {
            r->total = getBe32(&reply[4]);
            r->offset = getBe32(&reply[8]);
            r->chunkLength = getBe32(&reply[12]);
            const uint32_t n = std::min({r->chunkLength, after, kReplyChunk});
            std::memcpy(r->replyData, &reply[kReplyHeader], n);
            r->chunkLength = std::min(r->chunkLength, n);
            return QV_OK;
        }
        default:
            r->total = getBe32(&reply[4]);
            if (r->total != 0) std::memcpy(r->replyData, &reply[kReplyHeader], std::min(after, kReplyChunk));
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        }
    }
    return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Exceed MAX_RETRY");
}

uint32_t QVDevCtlRaven::doGetExecAppFunc(uint32_t function, const uint8_t* request, uint32_t requestLength,
                                         std::vector<uint8_t>* reply, uint8_t type) {
    reply->clear();
    if (requestLength > kRequestChunk) return QV_DEVFAIL(kSrc, kFirmErrGeneral, "The request is too long");
    auto r = std::make_unique<tag_get_execappfunc_st>();
    std::memset(r.get(), 0, sizeof *r);
    r->function = function;
    if (requestLength) std::memcpy(r->requestData, request, requestLength);
    r->requestLength = requestLength;
    r->type = type;
    r->chunkLength = kReplyChunk;
    uint32_t received = 0; // reply bytes placed so far
    for (;;) {
        r->offset = received;
        const uint32_t rc = getExecAppFunc(r.get());
        if (rc != QV_OK) {
            reply->clear();
            if (rc != kErrNotReadyReply && r->total >= 21) {
                const uint32_t n = std::min(r->total, kReplyChunk);
                reply->assign(r->replyData, r->replyData + n);
            }
            return rc;
        }
        if (r->total == 0) return QV_OK;
        if (r->total > kMaxReplyTotal) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "The reply is too large");
        // The chunk goes where the reply puts it; the whole reply never grows past the total.
        if (uint64_t(r->offset) + r->chunkLength > r->total || r->chunkLength == 0)
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "The reply chunk lies outside the reply");
        if (reply->size() < r->offset + r->chunkLength) reply->resize(r->offset + r->chunkLength, 0);
        std::memcpy(reply->data() + r->offset, r->replyData, r->chunkLength);
        received = r->offset + r->chunkLength;
        if (received >= r->total) {
            reply->resize(r->total, 0);
            return QV_OK;
        }
        r->chunkLength = std::min(r->total - received, kReplyChunk);
        std::memset(r->replyData, 0, sizeof r->replyData);
    }
}

uint32_t QVDevCtlRaven::postExecAppFunc(tag_post_execappfunc_st* r) {
    if (r->chunkLength > kRequestChunk)
        return QV_DEVFAIL(kSrc, kFirmErrGeneral, "The chunk does not fit its record");
    const std::vector<uint8_t> p =
        requestList(r->function, r->total, r->chunkOffset, r->chunkData, r->chunkLength, r->type);
    uint32_t rc = SendParams("Exec App Func Info", p.data(), uint32_t(p.size()), true);
    if (rc != QV_OK && rc != QV_ERR_STATUS_NOT_GOOD) return rc;
    const uint8_t cdb[6] = {0x1C, 0, 0, 0, uint8_t(kReplyHeader), 0};
    for (int attempt = 0; attempt < kMaxBusyReceives; ++attempt) {
        uint8_t reply[kReplyHeader] = {0};
        uint32_t got = 0;
        rc = Exchange("Exec App Func Info", cdb, 6, DataPhase::In, reply, kReplyHeader, &got, 0);
        if (rc != QV_OK) return rc;
        if (got < kReplyHeader) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
        r->replySize = getBe32(reply + 4);
        switch (reply[0]) {
        case 0x00:
            return QV_OK;
        case 0x81:
            m_clock->sleepMillis(1500);
            continue;
        case 0x11:
            return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Device is not ready");
        default:
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        }
    }
    return QV_DEVFAIL(kSrc, kErrNotReadyReply, "Exceed MAX_RETRY");
}

uint32_t QVDevCtlRaven::doPostExecAppFunc(uint32_t function, const uint8_t* body, uint32_t bodyLength,
                                          std::vector<uint8_t>* reply, uint8_t type, uint32_t offset) {
    reply->clear();
    auto r = std::make_unique<tag_post_execappfunc_st>();
    std::memset(r.get(), 0, sizeof *r);
    r->function = function;
    r->type = type;
    r->total = bodyLength + offset;
    r->chunkOffset = type == 2 ? offset : 0;
    uint32_t rc = QV_OK;
    uint32_t done = 0;
    do {
        const uint32_t n = std::min(bodyLength - done, kRequestChunk);
        r->chunkLength = n;
        if (n) std::memcpy(r->chunkData, body + done, n);
        rc = postExecAppFunc(r.get());
        if (rc != QV_OK) break;
        done += n;
        r->chunkOffset += n;
    } while (done < bodyLength);
    reply->assign(std::min(r->replySize, kReplyChunk), 0);
    return rc;
}

uint32_t QVDevCtlRaven::getExecAppProcessForTamarack(uint32_t mode, QVariantMap* request, QVariantMap* reply,
                                                     uint8_t type) {
    uint32_t function = mode;
    if (mode == 10) {
        request->insert(QStringLiteral("target"), QStringLiteral("wizard_status"));
        function = 20;
    }
    QByteArray json;
    if (ConvertDictionarytoChar(*request, &json, false) != 0)
        return QV_DEVFAIL(kSrc, kFirmErrGeneral,
                          "getExecAppProcessForTamarack ConvertDictionarytoChar failed");
    std::vector<uint8_t> data;
    uint32_t rc = QV_OK;
    for (int attempt = 0; attempt < kMaxProcessTries; ++attempt) {
        rc = doGetExecAppFunc(function, reinterpret_cast<const uint8_t*>(json.constData()),
                              uint32_t(json.size()), &data, type);
        if (rc != kErrNotReadyReply) break;
        data.clear();
        const std::string line =
            "========getExecAppProcessForTamarack DoProfileConfiguration usb retry times: " +
            std::to_string(attempt);
        QV_DEVLOG(kSrc, rc, line.c_str());
        m_clock->sleepMillis(200);
    }
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "getExecAppProcessForTamarack failed");
    if (!data.empty()) {
        ConvertCharToDictionary(reply, reinterpret_cast<const char*>(data.data()), data.size());
        if (reply->isEmpty())
            reply->insert(QStringLiteral("BinaryData"),
                          QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    } else {
        QV_DEVLOG(kSrc, rc, "recvData = NULL");
    }
    return rc;
}

uint32_t QVDevCtlRaven::DoGetProfileInfoForTamarack(QByteArray* text, uint32_t mode) {
    QVariantMap request, reply;
    uint32_t rc = getExecAppProcessForTamarack(mode, &request, &reply, 1);
    if (rc == QV_OK) return ConvertDictionarytoChar(reply, text, true);
    const qint64 code = reply.value(QStringLiteral("error_code")).toLongLong();
    if (code != 0) rc = uint32_t(code);
    return QV_DEVFAIL(kSrc, rc, "DoGetProfileInfoForTAMARACK is failed");
}

uint32_t QVDevCtlRaven::postExecAppProcessForTamarack(uint32_t mode, const QVariantMap& parameters,
                                                      QVariantMap* reply, uint8_t type, uint32_t offset) {
    if (mode != 4106) return QV_DEVFAIL(kSrc, kFirmErrGeneral, "postExecAppProcessForTamarack unkown uMode");
    const QVariantMap request = {{QStringLiteral("parameters"), parameters},
                                 {QStringLiteral("mode"), QStringLiteral("apply")}};
    QByteArray json;
    if (ConvertDictionarytoChar(request, &json, false) != 0)
        return QV_DEVFAIL(kSrc, kFirmErrGeneral,
                          "postExecAppProcessForTamarack ConvertDictionarytoChar failed");
    std::vector<uint8_t> data;
    uint32_t rc = QV_OK;
    for (int attempt = 0; attempt < kMaxProcessTries; ++attempt) {
        rc = doPostExecAppFunc(21, reinterpret_cast<const uint8_t*>(json.constData()), uint32_t(json.size()),
                               &data, type, offset);
        if (rc != kErrNotReadyReply) break;
        data.clear();
        const std::string line =
            "========postExecAppProcessForTamarack DoProfileConfiguration usb retry times: " +
            std::to_string(attempt);
        QV_DEVLOG(kSrc, rc, line.c_str());
        m_clock->sleepMillis(200);
    }
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "postExecAppProcessForTamarack failed");
    if (!data.empty())
        ConvertCharToDictionary(reply, reinterpret_cast<const char*>(data.data()), data.size());
    return rc;
}

// --- keep-alive

uint32_t QVDevCtlRaven::startKeepAliveThreadForTamarack() {
    if (m_keepAliveRunning) return QV_OK;
    m_keepAliveRunning = true;
    try {
        m_keepAliveThread = std::thread(keepAliveForTamarack, this);
    } catch (const std::system_error&) {
        m_keepAliveRunning = false;
        return QV_DEVFAIL(kSrc, QV_ERR_THREAD, "Create thread");
    }
    return QV_OK;
}

void QVDevCtlRaven::DestroyKeepAliveThreadForTamarack() {
    if (!m_keepAliveRunning.exchange(false)) return;
    m_clock->wakeAll();
    if (m_keepAliveThread.joinable()) m_keepAliveThread.join();
}

void QVDevCtlRaven::keepAliveForTamarack(QVDevCtlRaven* d) {
    QV_DEVLOG(kSrc, 0, "KeepAliveUSB Thread start");
    int tick = 50;
    while (d->m_keepAliveRunning) {
        if (d->m_bDeviceOpened && d->m_nConnectionType == 1) {
            if (tick < 99) {
                ++tick;
            } else {
                if (d->LockDeviceWait(true)) {
                    RavenHardwareStatus st{};
                    const uint32_t rc = d->GetHardwareStatus(&st);
                    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "KeepAliveUSB is failed");
                    d->UnlockDevice();
                }
                tick = 0;
            }
        }
        const uint64_t deadline = d->m_clock->nowMicros() + 100 * 1000;
        d->m_clock->waitUntilMicros(deadline, d->m_keepAliveRunning);
    }
    QV_DEVLOG(kSrc, 0, "KeepAliveUSB Thread end");
}

} // namespace qv::firmware
