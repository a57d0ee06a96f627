// The application functions of the Harrier and Merlin over USB: the chunked transport of posted and
// requested messages, the message vocabulary, the profile zip and the settings built on them.

#include "qv/device/QVDevCtlFalcon.h"

#include "ByteOrder.h"

#include "qv/Paths.h"
#include "qv/device/DevLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>

namespace qv::device {

using namespace bytes;

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFalcon";
// The two data limits leave room for a header within a 4096-byte block. A posted chunk of 4056
// bytes follows 40 parameter bytes, and reply data of 4076 bytes follows the 20-byte reply head
// (kHead). If either header changes size, its limit has to change with it.
constexpr uint32_t kPostChunk = 4056, kReplyData = 4076, kBlock = 4096, kHead = 20;

// Fills the parameter block that precedes the payload: a 16-byte tag copied without its
// terminator, four numbers at offsets 16 to 28, and the kind at 36. Bytes 32 to 35 and 37 to 39
// are not written, so the caller must pass a zeroed buffer of at least 40 bytes.
void params40(uint8_t* p, uint32_t code, uint32_t a, uint32_t b, uint32_t c, uint8_t kind) {
    std::memcpy(p, "EXEC APP FUNC   ", 16);
    putBe(p + 16, code);
    putBe(p + 20, a);
    putBe(p + 24, b);
    putBe(p + 28, c);
    p[36] = kind;
}
// Messages to the device use the compact form, while the indented form is for profile text handed
// back to callers.
QByteArray toJson(const QVariantMap& m, bool pretty = false) {
    return QJsonDocument(QJsonObject::fromVariantMap(m))
        .toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
}
// On a duplicate key the value from add replaces the one in base. Callers rely on this: merging
// connector_id in last overrides a connector_id that came with the parameters.
QVariantMap merged(QVariantMap base, const QVariantMap& add) {
    for (auto it = add.begin(); it != add.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}
} // namespace

// State of one posted chunk. total covers the whole message including its other part, offset is
// the position of this chunk in that total, and length is its size. chunk is a borrowed pointer,
// so the caller's buffer must outlive the exchange.
struct QVDevCtlFalcon::PostRecord {
    uint32_t code = 0;
    const uint8_t* chunk = nullptr;
    uint32_t total = 0, offset = 0, length = 0;
    QByteArray reply;
    uint8_t kind = 1;
    // Chooses one of the polling schedules in postExecAppFunc, which compares it with 3000000 and
    // 500000. Another value gets the default schedule, so a new number here does not produce a new
    // delay by itself.
    uint32_t busyWait = 200000;
};

// Used in both directions. offset and chunkLength go in as the next wanted position and the most
// bytes to accept, and come back as what the device reported, so the caller has to set them again
// before the next exchange.
struct QVDevCtlFalcon::GetRecord {
    uint32_t code = 0;
    QByteArray chunk; // received
    uint32_t total = 0, offset = 0, chunkLength = kReplyData;
    QByteArray request;
    uint8_t kind = 1;
};

// Accepts nothing but a JSON object at the root, so an array fails just like malformed text. On
// failure out keeps its old content, and on success it is replaced rather than merged.
bool QVDevCtlFalcon::DecodeJson(const QByteArray& bytes, QVariantMap* out) {
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) return false;
    *out = d.object().toVariantMap();
    return true;
}

// Without a panel host the result is an empty map, and the messages below then go out with an
// empty connector_id instead of failing.
QVariantMap QVDevCtlFalcon::ConnectorId() const {
    QVTouchPanelHost* p = PanelHost();
    return p ? p->connectorId() : QVariantMap();
}

// --- transport

uint32_t QVDevCtlFalcon::postExecAppFunc(PostRecord& r) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    // The zero fill matters because params40 leaves some of the 40 header bytes unwritten.
    std::vector<uint8_t> p(40 + size_t(r.length), 0);
    params40(p.data(), r.code, r.total, r.offset, r.length, r.kind);
    // An empty message arrives here with length 0 and possibly a null chunk, so the copy is
    // skipped.
    if (r.length) std::memcpy(p.data() + 40, r.chunk, r.length);
    uint32_t rc = SendDiag("Exec App Func Info", p.data(), uint32_t(p.size()), !m_bQuietAppData);
    if (rc != QV_OK) return rc;
    std::vector<uint8_t> b(kBlock);
    // The chunk is sent once and just the receive is repeated while the device reports busy. busy
    // starts at -1, so the first busy answer counts as 0 in the limits below.
    for (int busy = -1;;) {
        uint32_t got = 0;
        rc = ReceiveDiag("Exec App Func Info", b.data(), kBlock, &got, !m_bQuietAppData);
        if (rc != QV_OK) return rc;
        // This check has to precede the header reads and also keeps got - kHead from wrapping
        // below zero.
        if (got < kHead) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
        const uint32_t announced = getBe(b.data() + 4);
        // The body is cut to the smallest of the announced size, the bytes received after the
        // head, and 4076. With 500 announced and 120 received, 100 bytes are kept. It is stored
        // before the status is judged, so that a failing exchange still passes its body up, where
        // error_code may be read from it.
        r.reply = QByteArray(reinterpret_cast<const char*>(b.data() + kHead),
                             int(std::min<uint32_t>(announced, std::min(got - kHead, kReplyData))));
        const uint8_t status = b[0];
        if (status == 0) return QV_OK;
        // Not ready gives the same code as running out of polls. postExecAppProcessForTamarack
        // repeats the message on that code, so both cases are retried there.
        if (status == 0x11) return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Device is not ready");
        if (status != 0x81) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        ++busy;
        bool again;
        // The sleep comes before the limit check, so the last busy answer also costs a delay. Here
        // the eighth busy answer gives up, after 8 x 3 s = 24 s. The 500 ms schedule gives up on
        // the seventh, after 3.5 s.
        if (r.busyWait == 3000000) {
            m_clock->sleepMillis(3000);
            again = busy <= 6;
        } else if (r.busyWait == 500000) {
            m_clock->sleepMillis(500);
            again = busy <= 5;
        } else {
            // The default schedule gives up on the tenth busy answer, after 10 x 200 ms = 2 s. For
            // code 7 with data, the first three waits are 200 ms and the remaining seven are 3 s,
            // about 21.6 s together.
            m_clock->sleepMillis(busy >= 3 && r.code == 7 && r.length != 0 ? 3000 : 200);
            again = busy < 9;
        }
        if (!again) return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Exceed MAX_RETRY");
    }
}

uint32_t QVDevCtlFalcon::getExecAppFunc(GetRecord& r) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device not created");
    const uint32_t n = uint32_t(r.request.size());
    std::vector<uint8_t> p(40 + size_t(n), 0);
    // The request length fills both the total and the length field, while the offset field names
    // the reply position wanted. The whole request therefore travels again with each exchange.
    params40(p.data(), r.code, n, r.offset, n, r.kind);
    if (n) std::memcpy(p.data() + 40, r.request.constData(), n);
    uint32_t rc = SendDiag("Get Exec App Func Info", p.data(), uint32_t(p.size()));
    if (rc != QV_OK) return rc;
    // Room for the wanted data plus the head: 4096 bytes for a first exchange, or 120 when 100
    // bytes of the reply remain.
    const uint32_t allocation = std::min(r.chunkLength, kReplyData) + kHead;
    std::vector<uint8_t> b(allocation);
    // Polls again without resending the request. The tenth busy answer ends the loop, after nine
    // waits of 200 ms.
    for (int ask = 1;; ++ask) {
        uint32_t got = 0;
        rc = ReceiveDiag("Get Exec App Func Info", b.data(), allocation, &got, !m_bQuietAppData);
        if (rc != QV_OK) return rc;
        if (got < kHead) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "DataIn size is incorrect");
        const uint8_t status = b[0];
        if (status == 0x81) {
            if (ask >= 10) return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Exceed MAX_RETRY");
            m_clock->sleepMillis(200);
            continue;
        }
        if (status == 0x11) return QV_DEVFAIL(kSrc, QV_ERR_BUSY_EXCEEDED, "Device is not ready");
        // Set before the status check because doGetExecAppFunc looks at total after a failure to
        // decide whether an error body is worth returning.
        r.total = getBe(b.data() + 4);
        if (status != 0) {
            // A failing reply is cut by its total, not by the chunk length field used on success,
            // and is kept so that the caller can read an error document from it.
            r.chunk = QByteArray(reinterpret_cast<const char*>(b.data() + kHead),
                                 int(std::min(r.total, got - kHead)));
            return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "Data Status not good");
        }
        // Both fields now hold the device's own figures. The caller compares offset with the bytes
        // it already has, so the value it asked for must not be kept here.
        r.offset = getBe(b.data() + 8);
        r.chunkLength = getBe(b.data() + 12);
        r.chunk = QByteArray(reinterpret_cast<const char*>(b.data() + kHead),
                             int(std::min(r.chunkLength, got - kHead)));
        return QV_OK;
    }
}

uint32_t QVDevCtlFalcon::doPostExecAppFunc(uint32_t code, const uint8_t* data, uint32_t n, QByteArray* reply,
                                           uint8_t kind, uint32_t other, uint32_t busyWait) {
    PostRecord r;
    r.code = code;
    r.kind = kind;
    r.busyWait = busyWait;
    // Both parts of a two-part message announce the same total, and the binary part (kind 2)
    // starts where the JSON part ended. With 300 bytes of JSON and a 9000-byte zip, the JSON goes
    // at offset 0 of 9300, and the zip follows in chunks of 4056, 4056 and 888 at offsets 300,
    // 4356 and 8412.
    r.total = n + other;
    r.offset = kind == 2 ? other : 0;
    uint32_t remaining = n, at = 0, rc = QV_OK;
    // The body runs at least once, so a message without data still produces one exchange of length
    // 0.
    do {
        r.length = std::min(remaining, kPostChunk);
        r.chunk = data ? data + at : nullptr;
        rc = postExecAppFunc(r);
        if (rc != QV_OK) break;
        r.offset += r.length;
        at += r.length;
        remaining -= r.length;
    } while (remaining > 0);
    // Handed over on failure too. Replies are not joined: the caller gets the one from the last
    // exchange that delivered a body.
    if (reply) *reply = r.reply;
    return rc;
}

uint32_t QVDevCtlFalcon::doGetExecAppFunc(uint32_t code, const uint8_t* request, uint32_t n,
                                          QByteArray* reply, uint8_t kind) {
    if (reply) reply->clear();
    // A request is not split like a posted message, so it has to fit into one block beside its 40
    // parameter bytes.
    if (n > kPostChunk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "The request is too long");
    GetRecord r;
    r.code = code;
    r.kind = kind;
    r.request = QByteArray(reinterpret_cast<const char*>(request), int(n));
    QByteArray out;
    uint32_t received = 0, rc;
    for (;;) {
        r.offset = received;
        rc = getExecAppFunc(r);
        // A total of 0 ends the loop as a success with an empty reply.
        if (rc != QV_OK || r.total == 0) break;
        // The scanner's announced size is capped, and every exchange must bring the next bytes.
        if (r.total > kMaxStreamReply) {
            rc = QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "The reply is too long");
            break;
        }
        // An empty chunk would make the loop ask for the same position forever, and a wrong offset
        // would join bytes in the wrong order. The sum is taken in 64 bits so that it cannot wrap
        // before it is compared with the total.
        if (r.chunk.isEmpty() || r.offset != received ||
            uint64_t(received) + uint64_t(r.chunk.size()) > r.total) {
            rc = QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "The reply chunk does not continue the reply");
            break;
        }
        out.append(r.chunk);
        received += uint32_t(r.chunk.size());
        if (received >= r.total) break;
        // getExecAppFunc overwrote this field with the device's length, so it is computed anew. A
        // reply of 10000 bytes arrives as 4076, 4076 and 1848.
        r.chunkLength = std::min(r.total - received, kReplyData);
        // Emptied so that a transport failure in the next exchange does not hand out this chunk as
        // if it were an error body.
        r.chunk.clear();
    }
    if (rc == QV_OK && r.total > 0) {
        if (reply) *reply = out;
        return rc;
    }
    // After a failure the last chunk, not the joined reply, goes to the caller, who may find an
    // error_code in it. Busy failures are left out because their chunk is not an answer. A
    // successful reply of total 0 also reaches this line and stays empty.
    if (r.total >= 21 && rc != QV_ERR_BUSY_EXCEEDED && reply) *reply = r.chunk.left(int(kReplyData));
    return rc;
}

// --- messages

uint32_t QVDevCtlFalcon::postExecAppProcessForTamarack(uint32_t mode, const QVariantMap& params,
                                                       QVariantMap* reply, uint8_t kind, uint32_t other) {
    // Turns a caller's mode into a message code and a JSON document, posts it with retries and
    // decodes the answer. Modes and codes are separate numberings: mode 0x1007 goes out as code 1,
    // for example, while mode 5 happens to be code 5 as well.
    const QVariantMap C = ConnectorId();
    QByteArray bytes;
    uint32_t code = 0, wait = 200000;
    auto doc = [](const QVariantMap& parameters, const char* m) {
        return QVariantMap{{"parameters", parameters}, {"mode", m}};
    };
    // Raw parts were serialised by DoSetProfileInfoForTamarack and go out unchanged. Mode 0x100006
    // appears in both forms: a nonzero other marks one half of a two-part message, while zero
    // means the document is still to be built in the switch.
    const bool raw = mode == 0x1001 || (mode == 0x100006 && other != 0);
    if (raw) {
        const QByteArray data = params.value(kind == 2 ? "BinaryData" : "JsonData").toByteArray();
        const uint32_t size = params.value(kind == 2 ? "BinarySize" : "JsonSize").toUInt();
        // The stated size may be smaller than the data, which is then truncated, but it may be
        // neither zero nor larger.
        if (size == 0 || size > uint32_t(data.size()))
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "raw part size");
        bytes = data.left(int(size));
        code = 7;
    } else {
        QVariantMap d;
        switch (mode) {
        case 0x100006:
            code = 7, d = doc(merged(params, {{"connector_id", C}}), "change");
            break;
        case 2:
            code = 2, d = doc(params, "register");
            break;
        case 5:
            code = 5, d = doc({{"connector_id", C}}, "delete");
            break;
        case 0x1002:
            code = 4, d = doc({{"connector_id", C}, {"target", "device_resource"}}, "keep_alive");
            break;
        case 0x1007:
            code = 1, d = doc(merged(params, {{"connector_id", C}}), "apply");
            break;
        case 0x1008: {
            QVariantMap p{{"connector_id", C}};
            // Of the caller's parameters just profile_info is passed on in this mode, and the
            // others are dropped.
            if (params.contains("profile_info")) p.insert("profile_info", params.value("profile_info"));
            code = 7, d = doc(p, "sync");
            break;
        }
        case 0x100A:
            code = 21, d = doc(params, "apply");
            break;
        case 0x100D:
            code = 28, wait = 500000, d = doc(merged(params, {{"connector_id", C}}), "check");
            break;
        case 29:
            code = 29, d = doc({{"connector_id", C}, {"target", 1}}, "create");
            break;
        case 32:
            code = 32, d = doc({{"local_id", C.value("local_id")}}, "delete");
            break;
        case 33:
            code = 33, d = doc({{"other_info", params}}, "begin");
            break;
        case 0x100002:
            // Shares code 10 and the document layout with the next case. The difference is the
            // wait value, which selects both the 3 s polling and the smaller number of attempts
            // below.
            code = 10, wait = 3000000, d = doc({{"connector_id", C}, {"server", params}}, "apply");
            break;
        case 0x100003:
            code = 10, d = doc({{"connector_id", C}, {"server", params}}, "apply");
            break;
        case 0x100005:
            code = 14;
            // Only an ntp target gets the long schedule; other targets use the default one.
            wait = params.value("target").toString() == "ntp" ? 3000000 : 200000;
            d = doc(merged(params, {{"connector_id", C}}), "check");
            break;
        default:
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "postExecAppProcessForTamarack unkown uMode");
        }
        bytes = toJson(d);
    }
    // The proxy message carries a password in its JSON: its data phases stay out of the command log.
    m_bQuietAppData = mode == 0x100003;
    QByteArray answer;
    uint32_t rc = QV_OK;
    // The long schedule can already spend 24 s per chunk, so it gets 4 attempts instead of 15. A
    // one-chunk message that stays busy then ends after roughly 96 s of waiting.
    const int tries = wait >= 3000000 ? 4 : 15;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        rc = doPostExecAppFunc(code, reinterpret_cast<const uint8_t*>(bytes.constData()),
                               uint32_t(bytes.size()), &answer, kind, other, wait);
        // Just the busy code is retried, and a retry posts this part again from its first chunk.
        // Other errors end the loop at once.
        if (rc != QV_ERR_BUSY_EXCEEDED || attempt == tries) break;
        answer.clear();
        QV_DEVLOG(kSrc, rc,
                  ("========postExecAppProcessForTamarack DoProfileConfiguration usb retry times: " +
                   std::to_string(attempt) + " uMessageCode = " + QByteArray::number(code, 16).toStdString())
                      .c_str());
        m_clock->sleepMillis(200);
    }
    // The flag is a member read by the transport functions. The loop above has no return, so this
    // line is reached after failures too, and later messages are logged normally again.
    m_bQuietAppData = false;
    if (rc != QV_OK && rc != QV_ERR_BUSY_EXCEEDED)
        QV_DEVLOG(kSrc, rc, "postExecAppProcessForTamarack failed");
    // An empty answer, or one that is not a JSON object, leaves the caller's map as it was.
    if (reply && !answer.isEmpty()) DecodeJson(answer, reply);
    if (rc != QV_OK) {
        // A nonzero error_code from the device replaces the transport code. The returned number
        // may thus be the device's own, and a caller that passes no reply map does not get it.
        if (reply && reply->value("error_code").toLongLong() != 0) rc = reply->value("error_code").toUInt();
        QV_DEVLOG(kSrc, rc, "postExecAppProcessForTamarack is failed");
        return rc;
    }
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getExecAppProcessForTamarack(uint32_t mode, QVariantMap request, QVariantMap* reply,
                                                      uint8_t kind) {
    const QVariantMap C = ConnectorId();
    // Works on request, which is a by-value copy, so the caller's map is not changed. An empty
    // account_id is left out rather than sent as an empty string.
    auto addIds = [&](bool account) {
        request.insert("local_id", C.value("local_id"));
        if (account && !C.value("account_id").toString().isEmpty())
            request.insert("account_id", C.value("account_id"));
    };
    // Modes without a case go out as their own code with the request untouched, which is how the
    // settings functions use modes 0 and 9.
    uint32_t code = mode;
    switch (mode) {
    case 1:
        code = 6, addIds(true);
        break;
    case 2:
        code = 8, addIds(false);
        break;
    case 10:
        code = 20, request.insert("target", "wizard_status");
        break;
    case 30:
        code = 30, addIds(true), request.insert("target", 1);
        break;
    case 0x100000:
        code = 3, addIds(true);
        break;
    default:
        break;
    }
    const QByteArray bytes = toJson(request);
    // The replies of mode 30 carry the authentication key.
    m_bQuietAppData = mode == 30;
    QByteArray answer;
    uint32_t rc = QV_OK;
    // The answer needs no clearing between attempts because doGetExecAppFunc empties it on entry.
    for (int attempt = 1; attempt <= 15; ++attempt) {
        rc = doGetExecAppFunc(code, reinterpret_cast<const uint8_t*>(bytes.constData()),
                              uint32_t(bytes.size()), &answer, kind);
        if (rc != QV_ERR_BUSY_EXCEEDED || attempt == 15) break;
        QV_DEVLOG(kSrc, rc,
                  ("========getExecAppProcessForTamarack DoProfileConfiguration usb retry times: " +
                   std::to_string(attempt))
                      .c_str());
        m_clock->sleepMillis(200);
    }
    m_bQuietAppData = false;
    if (rc != QV_OK && rc != QV_ERR_BUSY_EXCEEDED) QV_DEVLOG(kSrc, rc, "getExecAppProcessForTamarack failed");
    if (reply) {
        // The profile zip of mode 1 comes through here: it fails to decode as JSON and is stored
        // under BinaryData, where DoGetProfileInfoForTamarack looks for it. An empty JSON object
        // is stored the same way.
        if (!answer.isEmpty()) {
            // A reply that is not JSON is kept as it came.
            if (!DecodeJson(answer, reply) || reply->isEmpty()) reply->insert("BinaryData", answer);
        } else {
            QV_DEVLOG(kSrc, rc, "recvData = NULL");
        }
    }
    if (rc != QV_OK) {
        // As with posting, the device's error_code wins over the transport code.
        // DoGetProfileInfoForTamarack depends on this when it tests for 1 and 2.
        if (reply && reply->value("error_code").toLongLong() != 0) rc = reply->value("error_code").toUInt();
        QV_DEVLOG(kSrc, rc, "getExecAppProcessForTamarack is failed");
        return rc;
    }
    return QV_OK;
}

// Converts the typed request into a QVariantMap and posts it as a single JSON part.
uint32_t QVDevCtlFalcon::PostExecAppProcess(uint32_t function, const AppRequest& request) {
    QVariantMap params;
    for (const auto& [key, value] : request) {
        const QString k = QString::fromStdString(key);
        if (auto s = std::get_if<std::string>(&value))
            params.insert(k, QString::fromStdString(*s));
        else if (auto i = std::get_if<int64_t>(&value))
            params.insert(k, qlonglong(*i));
        else if (auto b = std::get_if<bool>(&value))
            params.insert(k, *b);
    }
    // The reply is not returned, but it has to be passed so that the device's error_code can
    // become the return value.
    QVariantMap reply;
    return postExecAppProcessForTamarack(function, params, &reply, 1, 0);
}

// --- profiles

uint32_t QVDevCtlFalcon::DoSetProfileInfoForTamarack(const QByteArray& text, uint32_t mode,
                                                     QVariantMap* reply, const QVariantMap& info,
                                                     const QVariantMap& change) {
    QVariantMap P;
    // Empty text is allowed and leaves P empty, while text that is not a JSON object stops the
    // call before anything is sent.
    if (!text.isEmpty() && !DecodeJson(text, &P))
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "postProfileForTAMARACK ConvertCharToDictionary failed");
    const QVariantMap C = ConnectorId();
    uint32_t rc;
    if (mode == 0x1001 || (mode == 0x100006 && !text.isEmpty())) {
        // The raw path of postExecAppProcessForTamarack does not add the connector id, so the
        // complete document is built here.
        const QVariantMap doc =
            mode == 0x100006
                ? QVariantMap{{"parameters", merged(change, {{"connector_id", C}})}, {"mode", "change"}}
                : QVariantMap{{"parameters", QVariantMap{{"connector_id", C}}}, {"mode", "apply"}};
        const QByteArray json = toJson(doc);
        QByteArray zip;
        if (!text.isEmpty()) {
            rc = ConvertProfileDataToZipData(P, info, &zip);
            if (rc != QV_OK) return rc;
        }
        // The JSON part has to announce the size of the zip that follows. Without a zip the value
        // is 1, so 200 bytes of JSON announce a total of 201, and no binary part is sent.
        const uint32_t other = zip.isEmpty() ? 1 : uint32_t(zip.size());
        rc = postExecAppProcessForTamarack(mode, {{"JsonData", json}, {"JsonSize", json.size()}}, reply, 1,
                                           other);
        if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "postExecAppProcessForTamarack json is failed");
        // The zip goes second and passes the JSON size as its other part, which gives it the same
        // total and a starting offset right behind the JSON. If it fails, the JSON part is not
        // posted again here.
        if (!zip.isEmpty())
            rc = postExecAppProcessForTamarack(mode, {{"BinaryData", zip}, {"BinarySize", zip.size()}}, reply,
                                               2, uint32_t(json.size()));
    } else if (mode == 4109 || mode == 4104) {
        // 4109 and 4104 are 0x100D and 0x1008 in the switch of postExecAppProcessForTamarack,
        // which wraps P into the document.
        rc = postExecAppProcessForTamarack(mode, P, reply, 1, 0);
    } else if (mode == 0x100006) {
        // A change without profile text needs no zip. Passing 0 as other makes the callee build
        // the document from change.
        rc = postExecAppProcessForTamarack(0x100006, change, reply, 1, 0);
    } else {
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "DoSetProfileInfoForTamarack unknown mode");
    }
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "DoSetProfileInfo is failed");
    return rc;
}

uint32_t QVDevCtlFalcon::DoGetProfileInfoForTamarack(QByteArray* text, uint32_t mode, QVariantMap* info) {
    QVariantMap R;
    const uint32_t rc = getExecAppProcessForTamarack(mode, {}, &R, 1);
    if (rc == QV_OK) {
        // BinaryData is present when the answer was not a JSON object, which for this mode is
        // taken to be the profile zip.
        if (mode == 1 && R.contains("BinaryData")) {
            QVariantMap profile, extra;
            bool hasProfile = false, hasInfo = false;
            const uint32_t z = ConvertZipDataToProfileData(R.value("BinaryData").toByteArray(), &profile,
                                                           &extra, &hasProfile, &hasInfo);
            if (z != QV_OK) return z;
            // An archive without profile.json is still a success, and text then keeps its former
            // value. Values from info.json are merged into info and win over existing keys.
            if (hasProfile && text) *text = toJson(profile, true);
            if (hasInfo && info) *info = merged(*info, extra);
            return QV_OK;
        }
        if (mode == 1) QV_DEVLOG(kSrc, rc, "profileData is NULL");
        if (text) *text = toJson(R, true);
        return QV_OK;
    }
    if (mode == 1) {
        // Done for failures as well, so the extension data of an error reply reaches the caller
        // even when the call fails.
        if (info && R.contains("extension")) *info = merged(*info, R.value("extension").toMap());
        // For this mode codes 1 and 2 count as having no profile: the caller gets success and an
        // empty JSON object. Other codes are reported as failures.
        if (rc == 1 || rc == 2) {
            QV_DEVLOG(kSrc, rc, "profileData is NULL");
            if (text) *text = toJson({}, true);
            return QV_OK;
        }
    }
    return QV_DEVFAIL(kSrc, rc, "DoGetProfileInfoForTAMARACK is failed");
}

// --- settings

uint32_t QVDevCtlFalcon::GetSystemSettingForTAMARACK(QString* name) {
    QVariantMap reply;
    const uint32_t rc = getExecAppProcessForTamarack(0, {{"system", "parsed"}}, &reply);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "GetSystemSettingForTAMARACK failed");
    // A level missing from the reply yields an empty map or string, so the name can come back
    // empty with QV_OK.
    if (name) *name = reply.value("parsed").toMap().value("system").toMap().value("scanner_name").toString();
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getWifiModeForTamarack(int64_t* mode) {
    QVariantMap reply;
    const uint32_t rc = getExecAppProcessForTamarack(9, {{"system", "base_conf"}}, &reply);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "GetWifiMode failed");
    const QVariantMap conf = reply.value("system").toMap().value("base_conf").toMap();
    // A usage mode of 0 gives 3 whatever wifi_mode_device says, and a missing nw_usage_mode also
    // reads as 0. With usage mode 1 and wifi_mode_device 2 the result is 2.
    if (mode)
        *mode =
            conf.value("nw_usage_mode").toLongLong() == 0 ? 3 : conf.value("wifi_mode_device").toLongLong();
    return QV_OK;
}

uint32_t QVDevCtlFalcon::getDeviceDetailInfoForTamarack(QVariantMap* dictionary) {
    QVariantMap reply;
    const uint32_t rc = getExecAppProcessForTamarack(9, {{"network", "wlan"}}, &reply);
    QVariantMap ap;
    // Leaves out missing and empty values, so a key in the result means that the device supplied
    // something.
    auto put = [&](const char* key, const QVariant& v) {
        if (v.isValid() && !v.toString().isEmpty()) ap.insert(key, v);
    };
    if (rc == QV_OK && reply.contains("network") && reply.value("network").toMap().contains("wlan")) {
        const QVariantMap W = reply.value("network").toMap().value("wlan").toMap();
        const QVariantList profiles = W.value("profile").toList();
        if (!profiles.isEmpty()) {
            // Just the first profile in the list is reported.
            const QVariantMap p = profiles.first().toMap();
            put(falconkeys::WiFiSSID, p.value("ssid"));
            put(falconkeys::WiFiAuthType, p.value("auth"));
            put(falconkeys::WiFiCipherType, p.value("cipher"));
            put(falconkeys::WiFiEapType, p.value("eap").toMap().value("eap_mode"));
            put(falconkeys::WiFiPhase2Type, p.value("eap").toMap().value("phase2auth"));
        }
        if (W.contains("status")) {
            const QVariantMap s = W.value("status").toMap();
            if (s.contains("wireless_signal_strength"))
                ap.insert(falconkeys::WiFiSignalLevel, s.value("wireless_signal_strength"));
            ap.insert(falconkeys::WiFiAPConnectStatus,
                      s.value("ap_connection_status").toString() == "connecting" ? 1 : 0);
        }
        if (W.contains("interface"))
            put(falconkeys::WiFiIPv4Info, W.value("interface").toMap().value("ipv4_addr"));
    }
    // Inserted before the error check, so after a failed query the caller's dictionary holds an
    // empty entry in place of an older one.
    if (dictionary) dictionary->insert(falconkeys::WiFiAPInfo, ap);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "getDeviceDetailInfoForTamarack failed");
    return QV_OK;
}

uint32_t QVDevCtlFalcon::setNetworkDetailsForTamarack(const QVariantMap& d) {
    QVariantMap H;
    if (d.contains(falconkeys::ProxyEnabled)) H.insert("mode", d.value(falconkeys::ProxyEnabled));
    // The host is sent only when the proxy is enabled with the value 1 and a name is given,
    // whereas the port and password follow the presence of their keys.
    if (d.value(falconkeys::ProxyEnabled).toInt() == 1 &&
        !d.value(falconkeys::ProxyName).toString().isEmpty())
        H.insert("host", d.value(falconkeys::ProxyName));
    if (d.contains(falconkeys::ProxyPort)) H.insert("port", d.value(falconkeys::ProxyPort));
    // Authentication is derived from the user name: a nonempty name sets auth to 1, and an empty
    // or missing one sends 0 explicitly.
    if (!d.value(falconkeys::ProxyUserName).toString().isEmpty()) {
        H.insert("auth", 1);
        H.insert("user", d.value(falconkeys::ProxyUserName));
    } else {
        H.insert("auth", 0);
    }
    if (d.contains(falconkeys::ProxyPassword)) H.insert("password", d.value(falconkeys::ProxyPassword));
    QVariantMap reply;
    // Mode 0x100003 matters here, since it is the one that sets m_bQuietAppData while the password
    // is being posted.
    const uint32_t rc =
        postExecAppProcessForTamarack(0x100003, {{"proxy", QVariantMap{{"http", H}}}}, &reply, 1, 0);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "setNetworkDetailsForTamarack failed");
    return rc;
}

// --- the profile zip

namespace {

// A private work folder, removed with everything in it when the object goes.
struct WorkFolder {
    // Stays empty when no folder could be made. Users must test this before building paths from
    // it, and the destructor then removes nothing.
    std::string path;
    WorkFolder() {
        const std::string parent = qv::paths::runtimeDir();
        if (!parent.empty()) path = qv::paths::makeTempDir(parent, "profilezip");
    }
    ~WorkFolder() {
        if (path.empty()) return;
        // FTW_DEPTH visits the content before its folder, because remove fails on a folder that is
        // not empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
        nftw(
            path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }
};

// Creates the file for the owner alone and fails if the path already exists, so nothing is
// overwritten. A failed write can leave a partial file, which goes away with the WorkFolder.
bool writeNew(const std::string& path, const QByteArray& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ssize_t at = 0;
    // write may take fewer bytes than offered, so the loop continues from where it stopped.
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n <= 0) break;
        at += n;
    }
    // close stands first in the condition so that the descriptor is released even after a short
    // write, and its own failure counts as a failed write.
    return ::close(fd) == 0 && at == bytes.size();
}

// A file that cannot be opened looks the same as an empty one. Both callers treat empty content as
// an error.
QByteArray readAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

uint32_t QVDevCtlFalcon::ConvertProfileDataToZipData(const QVariantMap& profile, const QVariantMap& info,
                                                     QByteArray* zip) {
    if (!zip) return QV_ERR_GENERAL;
    WorkFolder work;
    if (work.path.empty()) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "no work folder");
    const std::string archive = work.path + "/zipfile.zip";
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!z) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip_open failed");
    // zip_source_buffer is told not to free its data and keeps just the pointer. libzip reads it
    // in zip_close, so these arrays must live until then.
    const QByteArray docs[2] = {toJson(profile), toJson(info)};
    const char* names[2] = {"profile.json", "info.json"};
    for (int i = 0; i < 2; ++i) {
        zip_source_t* s = zip_source_buffer(z, docs[i].constData(), zip_uint64_t(docs[i].size()), 0);
        if (!s || zip_file_add(z, names[i], s, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add takes over the source, so it is freed here only when
            // adding failed.
            if (s) zip_source_free(s);
            zip_discard(z);
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip_file_add failed");
        }
    }
    // The archive is written to disk at this point, so it can be read back only afterwards. A
    // failed zip_close leaves the handle open, hence the discard.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip_close failed");
    }
    *zip = readAll(archive);
    return zip->isEmpty() ? QV_ERR_GENERAL : QV_OK;
}

uint32_t QVDevCtlFalcon::ConvertZipDataToProfileData(const QByteArray& data, QVariantMap* profile,
                                                     QVariantMap* info, bool* hasProfile, bool* hasInfo) {
    *hasProfile = *hasInfo = false;
    WorkFolder work;
    if (work.path.empty()) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "no work folder");
    const std::string archive = work.path + "/zipfile.zip";
    const std::string folder = work.path + "/zipfile";
    if (!writeNew(archive, data) || ::mkdir(folder.c_str(), 0700) != 0)
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "cannot write the work file");
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "not a zip archive");
    // Declared after work, so it is destroyed first: the archive is closed before its folder is
    // removed, on each return path below. zip_discard writes nothing back.
    struct Close {
        zip_t* z;
        ~Close() { zip_discard(z); }
    } close{z};
    const zip_int64_t n = zip_get_num_entries(z, 0);
    // Every entry is checked before anything is written.
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The valid bits tell whether name and size were really filled in; without them the checks
        // below would read unset fields.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "damaged zip entry");
        const std::string name = st.name;
        // Plain file names pass, so info.json is accepted and x/info.json is not. One refused
        // entry rejects the whole archive, even if it is not among the two that are read later.
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos ||
            name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            st.size > uint64_t(kMaxZipEntry))
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "refused zip entry");
    }
    for (int k = 0; k < 2; ++k) {
        const char* name = k == 0 ? "profile.json" : "info.json";
        const zip_int64_t index = zip_name_locate(z, name, 0);
        // A missing entry is not an error; its flag stays false and the caller decides what that
        // means.
        if (index < 0) continue;
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
        if (!f) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip_fopen failed");
        QByteArray bytes;
        char buf[16384];
        zip_int64_t got;
        // The limit is applied to the unpacked bytes as well as to the size stated in the archive.
        // The buffer can pass the limit by up to one 16384-byte read before the loop stops, and
        // the check below then refuses the entry.
        while ((got = zip_fread(f, buf, sizeof buf)) > 0 && bytes.size() <= kMaxZipEntry)
            bytes.append(buf, int(got));
        zip_fclose(f);
        if (got < 0 || bytes.size() > kMaxZipEntry)
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip entry unreadable");
        const std::string path = folder + "/" + name;
        if (!writeNew(path, bytes)) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "cannot unpack");
        QVariantMap doc;
        // An empty entry fails here, because empty text is not a JSON object.
        if (!DecodeJson(readAll(path), &doc))
            return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "zip entry is not JSON");
        // Outputs are set after their entry has decoded. If info.json then fails, profile is
        // already filled, so callers must check the return code before using either map.
        if (k == 0)
            *profile = doc, *hasProfile = true;
        else
            *info = doc, *hasInfo = true;
    }
    return QV_OK;
}

} // namespace qv::device
