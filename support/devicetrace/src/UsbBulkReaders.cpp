// The USB readers that fetch large or numerous records in many exchanges: the flash management
// table, the flash logs and dumps of the two controllers, memory dumps, shading data, the scanner's
// operating-system logs and its stored profiles.

#include "qv/devicetrace/RAVEN_USBSetting.h"

#include "MemoryRegions.h"
#include "qv/Clock.h"

#include <algorithm>
#include <cstring>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void putBE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void putBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}
void putLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool send(const std::vector<uint8_t>& request) {
    return RAVEN_USBSetting::sendDiagnostic(request.data(), uint32_t(request.size()));
}

bool receive(std::vector<uint8_t>* buffer, size_t size) {
    buffer->assign(size, 0);
    return RAVEN_USBSetting::receiveDiagnosticResult(buffer->data(), uint32_t(size));
}

std::vector<uint8_t> keyword(const char* kw, size_t size = 16) {
    std::vector<uint8_t> r(size, 0);
    std::memcpy(r.data(), kw, 16);
    return r;
}

QByteArray bytesOf(const std::vector<uint8_t>& v, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(std::min(size, v.size())));
}

void pause(uint64_t micros) {
    Clock::shared()->sleepMicros(micros);
}

} // namespace

int64_t RAVEN_USBSetting::GetFlashInfo(const QString& modelName) {
    if (isEmmcModel()) return kUsbOk;
    static const QStringList soc{"Quvindra Raven",  "Quvindra Curlew",  "Quvindra Gannet", "Quvindra Robin",
                                 "Quvindra Falcon", "Quvindra Kestrel", "Quvindra Condor", "Quvindra Plover"};
    const bool isSoc = soc.contains(modelName);
    if (!isSoc && modelName != QLatin1String("Quvindra Osprey")) {
        syslog(LOG_ERR, "GetFlashInfo fail. Unavailable Device.");
        return kUsbUnavailableDevice;
    }
    const uint8_t area = isSoc ? 0xFA : 0xFB;
    const uint8_t firstLength = isSoc ? 4 : 2;
    if (!send({area, 0x81, 0x00, firstLength})) return kUsbSendFailed;
    std::vector<uint8_t> first;
    if (!receive(&first, firstLength)) return kUsbReceiveFailed;
    const uint32_t blocks = isSoc ? be16(first.data() + 2) : first[1];
    if (isSoc && blocks == 0) {
        syslog(LOG_NOTICE, "szRecv.byTtlBlk is Zero.");
        return kUsbOk;
    }
    constexpr uint32_t kTableArea = 17378;
    // A table larger than the area is asked for and kept as far as the area reaches.
    const uint32_t tableLength = std::min<uint32_t>(uint16_t(blocks * 16 + (isSoc ? 4 : 2)), kTableArea);
    if (!send({area, 0x81, uint8_t(tableLength >> 8), uint8_t(tableLength)})) return kUsbSendFailed;
    std::vector<uint8_t> table(kTableArea, 0);
    if (!receiveDiagnosticResult(table.data(), tableLength)) return kUsbReceiveFailed;
    if (isSoc) {
        table[2] = uint8_t(blocks);
        table[3] = uint8_t(blocks >> 8);
    }
    writeFile(QStringLiteral("FlashInfo") + (isSoc ? QStringLiteral("(SOC)") : QStringLiteral("(Main)")) +
                  QStringLiteral(".bin"),
              bytesOf(table, tableLength), true);
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetFlashLog(int controller, int variant) {
    return flashRecords(controller, variant, false);
}

int64_t RAVEN_USBSetting::GetFlashDump(int controller, int variant) {
    return flashRecords(controller, variant, true);
}

int64_t RAVEN_USBSetting::flashRecords(int controller, int variant, bool dump) {
    if (controller != 1 && controller != 2) return kUsbOk;
    if (controller == 2 && isEmmcModel()) return kUsbOk;
    if (controller == 1 && variant == 1 && !(dump ? supportScfReadingDump() : supportScfBootLog()))
        return kUsbOk;
    if (controller == 2 && variant == 1 && !(dump ? supportAcfBootDump() : supportAcfBootLog()))
        return kUsbOk;
    struct Keys {
        const char *start, *count, *length, *data, *end;
    };
    static const Keys keys[4] = {
        {"GET DUMP START  ", "GET DEV DUMP NUM", "GET DEV DUMP LEN", "GET DEV DUMP DAT", "GET DUMP END    "},
        {"GET ADMP START  ", "GET DEV ADMP NUM", "GET DEV ADMP LEN", "GET DEV ADMP DAT", "GET ADMP END    "},
        {"GET LOGM START  ", "GET DEV LOGM NUM", "GET DEV LOGM LEN", "GET DEV LOGM DAT", "GET LOGM END    "},
        {"GET ALGM START  ", "GET DEV ALGM NUM", "GET DEV ALGM LEN", "GET DEV ALGM DAT", "GET ALGM END    "},
    };
    const Keys& k = keys[(dump ? 0 : 2) + (controller - 1)];
    const char* stem = controller == 1 ? "Scf" : "Acf";
    const char* kind = dump ? (variant == 0   ? "Dump"
                               : variant == 1 ? (controller == 1 ? "ReadingDump" : "BootDump")
                                              : "XXXXDump")
                            : (variant == 0   ? "Log"
                               : variant == 1 ? "BootLog"
                                              : "XXXXLog");
    std::vector<uint8_t> answer;
    if (!send(keyword(k.start))) return kUsbSendFailed;
    if (!receive(&answer, 2)) return kUsbReceiveFailed;
    if (answer[0] == 0) return kUsbOk;
    if (!send(keyword(k.count))) return kUsbSendFailed;
    if (!receive(&answer, 4)) return kUsbReceiveFailed;
    const uint32_t count = answer[0];
    if (count == 0) return kUsbOk;
    auto end = [&]() -> int64_t {
        if (!send(keyword(k.end))) return kUsbSendFailed;
        return receive(&answer, 2) ? kUsbOk : kUsbReceiveFailed;
    };
    for (uint32_t index = 0; index < count; ++index) {
        std::vector<uint8_t> request = keyword(k.length, 20);
        request[16] = uint8_t(index);
        request[17] = uint8_t(variant);
        if (!send(request)) return kUsbSendFailed;
        if (!receive(&answer, 4)) return kUsbReceiveFailed;
        const uint32_t length = be32(answer.data());
        if (length == 0) return end();
        if (length > kMaxRecordBytes) {
            syslog(LOG_ERR, "The scanner announced a flash record of %u bytes, more than it can hold.",
                   length);
            return kUsbReceiveFailed;
        }
        const uint32_t blocks = (length + 511) / 512;
        std::vector<uint8_t> record(size_t(length + 1) & ~size_t(1), 0);
        for (uint32_t block = 0; block < blocks; ++block) {
            uint32_t chunk = 512;
            if (block + 1 == blocks) {
                chunk = length % 512 == 0 ? 512 : length % 512;
                chunk = (chunk + 1) & ~1u;
            }
            std::vector<uint8_t> data = keyword(k.data, 28);
            data[16] = uint8_t(index);
            data[17] = uint8_t(variant);
            putBE16(data.data() + 22, chunk);
            putBE32(data.data() + 24, block * 512);
            if (!send(data)) return kUsbSendFailed;
            if (!receiveDiagnosticResult(record.data() + size_t(block) * 512, chunk))
                return kUsbReceiveFailed;
        }
        writeFile(QString::asprintf("%s%s%03u.bin", stem, kind, index), bytesOf(record, length), false);
    }
    return end();
}

int64_t RAVEN_USBSetting::GetMemoryDump(const QString& modelName) {
    const MemoryRow* row = memoryRow(modelName);
    if (!row) {
        syslog(LOG_ERR, "GetMemoryDump fail. Unavailable Device.");
        return kUsbUnavailableDevice;
    }
    std::vector<uint8_t> area(32768, 0);
    for (size_t index = 0; index < row->regions.size(); ++index) {
        const Region& region = row->regions[index];
        QByteArray data;
        uint8_t head[12];
        putLE32(head, uint32_t(index));
        putLE32(head + 4, region.address);
        putLE32(head + 8, region.size);
        data.append(reinterpret_cast<const char*>(head), sizeof head);
        for (uint32_t offset = 0; offset < region.size; offset += row->chunk) {
            const uint32_t chunk = std::min(row->chunk, region.size - offset);
            std::vector<uint8_t> request = keyword("DEBUG,RAM,RED   ", 22);
            putBE32(request.data() + 16, region.address + offset);
            putBE16(request.data() + 20, chunk);
            if (!send(request)) return kUsbSendFailed;
            std::fill(area.begin(), area.end(), 0);
            if (!receiveDiagnosticResult(area.data(), chunk)) return kUsbReceiveFailed;
            data.append(reinterpret_cast<const char*>(area.data()), chunk);
        }
        writeFile(QString::asprintf("MemDump%02zu.bin", index), data, true);
    }
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetShading() {
    for (uint8_t mode = 0; mode < 4; ++mode) {
        std::vector<uint8_t> request = keyword("GET CLIB DAT LEN", 17);
        request[16] = mode;
        if (!send(request)) return kUsbSendFailed;
        std::vector<uint8_t> answer;
        if (!receive(&answer, 4)) return kUsbReceiveFailed;
        const uint32_t count = be32(answer.data());
        if (count == 0) continue;
        if (count > kMaxRecordBytes / 1024) return kUsbReceiveFailed;
        std::vector<uint8_t> data(size_t(count) * 1024, 0);
        for (uint32_t block = 0; block < count; ++block) {
            std::vector<uint8_t> blockRequest = keyword("GET CLIB DAT    ", 32);
            blockRequest[16] = mode;
            blockRequest[22] = 0x04;
            blockRequest[23] = 0x00;
            putBE32(blockRequest.data() + 28, block * 1024);
            if (!send(blockRequest)) return kUsbSendFailed;
            if (!receiveDiagnosticResult(data.data() + size_t(block) * 1024, 1024)) return kUsbReceiveFailed;
        }
        writeFile(QStringLiteral("Shading_Mode%1.bin").arg(mode), bytesOf(data, data.size()), false);
    }
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetEMMCLinuxLog() {
    constexpr uint32_t kAnswer = 4100, kPiece = 4080;
    for (const char* target : {"trace", "panic"}) {
        if (target[0] == 'p') pause(1000000);
        const QByteArray json = QByteArray("{\"target\":\"") + target + "\"}";
        auto request = [&](uint32_t offset) {
            std::vector<uint8_t> r = keyword("EXEC APP FUNC   ", 59);
            putBE32(r.data() + 16, 24);
            putBE32(r.data() + 20, 19);
            putBE32(r.data() + 24, offset);
            putBE32(r.data() + 28, 19);
            r[36] = 0x01;
            std::memcpy(r.data() + 40, json.constData(), size_t(json.size()));
            return r;
        };
        std::vector<uint8_t> answer;
        // One piece at `offset`: the request, then its answer once the scanner has it ready.
        auto piece = [&](uint32_t offset, bool first) -> int64_t {
            if (!send(request(offset))) return kUsbSendFailed;
            pause(100000);
            if (!receive(&answer, kAnswer) || answer[0] == 0x10) return kUsbReceiveFailed;
            if (first) {
                for (int again = 0; answer[0] == 0x11; ++again) {
                    if (again >= 110) return kUsbReceiveFailed;
                    if (!send(request(offset))) return kUsbSendFailed;
                    pause(100000);
                    if (!receive(&answer, kAnswer) || answer[0] == 0x10) return kUsbReceiveFailed;
                }
            }
            if (answer[0] == 0x81) {
                for (int poll = 0; answer[0] == 0x81; ++poll) {
                    if (poll >= 2049) return kUsbReceiveFailed;
                    pause(100000);
                    if (!receive(&answer, kAnswer)) return kUsbReceiveFailed;
                }
                if (answer[0] != 0) return kUsbReceiveFailed;
            }
            return kUsbOk;
        };
        if (const int64_t code = piece(0, true)) return code;
        const uint32_t total = be32(answer.data() + 4);
        if (total > kMaxRecordBytes) return kUsbReceiveFailed;
        QByteArray archive;
        uint32_t next = 0;
        for (int requests = 0;; ++requests) {
            const uint32_t pieceOffset = be32(answer.data() + 8);
            const uint32_t pieceLength = be32(answer.data() + 12);
            if (pieceLength > kPiece) return kUsbReceiveFailed;
            archive.append(reinterpret_cast<const char*>(answer.data() + 20), pieceLength);
            if (uint64_t(archive.size()) > total) return kUsbReceiveFailed;
            next = pieceOffset + pieceLength;
            if (next >= total) break;
            if (requests >= 2049) return kUsbReceiveFailed;
            if (const int64_t code = piece(next, false)) return code;
        }
        writeFile(QStringLiteral("LinuxLog_data(%1).tgz").arg(QLatin1String(target)), archive, false);
    }
    return kUsbOk;
}

int64_t RAVEN_USBSetting::GetSupportData(int64_t timeLimitSeconds, const QString& scannerPath) {
    constexpr uint32_t kPiece = 4080;
    const QByteArray path = scannerPath.toUtf8().left(4079);
    QByteArray data;
    bool any = false;
    int64_t code = kUsbOk;
    std::vector<uint8_t> request(4116, 0), answer(4100, 0);
    for (uint32_t piece = 0; piece < 2048; ++piece) {
        std::fill(request.begin(), request.end(), 0);
        setPlistCmdHead(request.data(), 4096);
        setPlistSendInnerData(request.data(), 5, kPiece);
        putLE32(request.data() + 28, piece * kPiece);
        std::memcpy(request.data() + 36, path.constData(), size_t(path.size()));
        code = cmdExec(timeLimitSeconds, request.data(), uint32_t(request.size()), answer.data(),
                       uint32_t(answer.size()), QStringLiteral("GetSupportData"));
        if (code != 0) {
            syslog(LOG_ERR, "GetSupportData command failed...%ld", long(code));
            break;
        }
        const uint32_t more = le32(answer.data() + 12);
        const uint32_t length = le32(answer.data() + 16);
        if (length > kPiece) break;
        any = true;
        data.append(reinterpret_cast<const char*>(answer.data() + 20), length);
        if (more == 0 || length < kPiece) break;
    }
    if (any) writeFile(QStringLiteral("LinuxLog_data.tgz"), data, false);
    return code;
}

int64_t RAVEN_USBSetting::GetProfileInformation(const QString& modelName) {
    if (isEmmcModel() ||
        (modelName != QLatin1String("Quvindra Falcon") && modelName != QLatin1String("Quvindra Condor")))
        return kUsbOk;
    auto phase = [](uint8_t number, size_t size) {
        std::vector<uint8_t> r = keyword("SETUP PROF INFO ", size);
        r[16] = number;
        return r;
    };
    std::vector<uint8_t> answer;
    // Receives `size` bytes until the scanner is no longer busy: 0 when it answered done.
    auto settle = [&](size_t size, bool anyStatusEnds) -> int64_t {
        if (!receive(&answer, size)) return kUsbReceiveFailed;
        for (int poll = 0; answer[0] == 0x81; ++poll) {
            if (poll >= 120) return kUsbReceiveFailed;
            pause(1000000);
            if (!receive(&answer, size)) return kUsbReceiveFailed;
        }
        return answer[0] == 0 || anyStatusEnds ? kUsbOk : kUsbReceiveFailed;
    };
    std::vector<uint8_t> open = phase(0, 32);
    open[27] = 0x10;
    if (!send(open)) return kUsbSendFailed;
    if (const int64_t code = settle(4, false)) return code;
    std::vector<uint8_t> prepare = phase(1, 48);
    prepare[27] = 0x10;
    prepare[32] = 1;
    if (!send(prepare)) return kUsbSendFailed;
    if (const int64_t code = settle(4, false)) return code;
    if (!send(phase(2, 32))) return kUsbSendFailed;
    if (const int64_t code = settle(8, true)) return code;
    const uint32_t size = be32(answer.data() + 4);
    if (size > kMaxRecordBytes) return kUsbAppRejected;
    std::vector<uint8_t> profile(size_t(size) + 32, 0);
    constexpr uint32_t kChunk = 32760;
    for (uint32_t offset = 0; offset < size; offset += kChunk) {
        const uint32_t chunk = std::min(kChunk, size - offset);
        std::vector<uint8_t> data = phase(3, 32);
        putBE32(data.data() + 20, offset);
        putBE16(data.data() + 26, chunk);
        if (!send(data)) return kUsbSendFailed;
        if (const int64_t code = settle(chunk + 8, false)) return code;
        std::memcpy(profile.data() + offset, answer.data() + 8, chunk);
    }
    writeFile(QStringLiteral("Profile.bin"), bytesOf(profile, profile.size()), false);
    if (!send(phase(4, 32))) return kUsbSendFailed;
    return settle(4, true);
}

} // namespace qv::devicetrace
