// The snapshot area update: its header blocks are first written cleared to 0xFF and only get the real
// header once the data and the flash information have been written and checked.

#include "qv/firmware/QVFirmController.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::firmware {

namespace {

constexpr uint32_t kFail = 0xFFFFFFFF;
constexpr uint32_t KiB = 1024;
constexpr uint8_t kSnapHeader = 0x12, kSnapData = 0x13;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return 0;
}

} // namespace

uint32_t QVFirmController::CM_FlashUpdateSnapShotPaddingMain() {
    return snapshotSequence(false);
}

uint32_t QVFirmController::CM_FlashUpdateSnapShotPaddingMain_Plover() {
    return snapshotSequence(true);
}

uint32_t QVFirmController::snapshotSequence(bool plover) {
    auto trace = [&](const std::string& text) {
        if (logMode()) FIRMLOG(0, text.c_str());
    };
    trace("CM_FlashUpdatePaddingSnapShotMain Start");
    m_bUpdateFailed = false;
    tag_CBProgressPrm_st& P = g_stCBProgressPrm;
    const bool forced = m_updateMode == 1;
    auto failure = [&](uint32_t code, const std::string& text) {
        if (!text.empty()) FIRMLOG(code, text.c_str());
        CM_FlashWriteEndSnapShot();
        m_bUpdateFailed = true;
        progressNotification(kProgressFailed);
        FIRMLOG(code, "CM_FlashUpdateSnapShotPaddingMain ERROR End");
        return code;
    };
    auto codeText = [](const char* what, uint32_t rc) {
        return std::string(what) + std::to_string(int32_t(rc));
    };

    const QString path = getUpdateFileName(m_fileInputs);
    if (path.isEmpty()) return failure(kFail, "getUpdateFileName err: lpszFileName == nil");
    QString version;
    if (m_deviceType == kDevPlover || m_deviceType == kDevCondor) {
        version = firmVer();
        if (version.isEmpty()) return failure(kFail, "getFileVersion err:");
    } else if (getFileVersion(path, m_deviceType, &version) == kNoFileVersion) {
        return failure(kFail, "getFileVersion err: dwFileVL == 0xFFFFFFFF");
    }

    auto scanner = std::make_unique<FLASHVERSIONSOC>();
    auto info = std::make_unique<FLASHDATASOC_SNAPSHOT>();
    std::memset(scanner.get(), 0, sizeof *scanner);
    std::memset(info.get(), 0, sizeof *info);
    uint32_t rc = CM_GetTargetFlashInfoSnapShot(scanner.get(), info.get());
    if (rc != 0) return failure(rc, codeText("CM_GetTargetFlashInfo err: ", rc));
    auto kept = std::make_unique<FLASHDATASOC_SNAPSHOT>(*info);
    struct Block {
        uint32_t sizeKiB;
        uint8_t kind;
        uint16_t checksum;
        uint8_t checkWord[4];
    };
    const size_t count = std::min<size_t>(info->count, FLASHDATASOC_SNAPSHOT::kCapacity);
    std::vector<Block> blocks(count);
    uint64_t kib[2] = {0, 0};
    for (size_t i = 0; i < count; ++i) {
        const FlashEntry& e = info->entries[i];
        blocks[i].sizeKiB = plover ? uint32_t(e.b[8] | e.b[14] << 8) : e.b[8];
        blocks[i].kind = e.kind();
        blocks[i].checksum = e.checksum();
        std::memcpy(blocks[i].checkWord, e.checkWord(), 4);
        if (e.kind() == kSnapHeader) kib[0] += blocks[i].sizeKiB;
        if (e.kind() == kSnapData) kib[1] += blocks[i].sizeKiB;
    }

    const std::optional<QByteArray> loaded = loadSourceFileData(path);
    if (!loaded) return failure(kFail, "loadSourceFileData err: lpData == NULL");
    const uint8_t* img = reinterpret_cast<const uint8_t*>(loaded->constData());
    const size_t size = size_t(loaded->size());
    if (size < 0x300) return failure(kFail, "loadSourceFileData err: dwSize < 0x300");
    const uint8_t* subVersion = img + 0x230;
    const uint32_t length = le32(img + 0x248), offset = le32(img + 0x250);
    const bool modeTwoFalcon =
        m_deviceType == kDevFalcon && m_fileInputs.startFile.value(QStringLiteral("UpdateMode")).toInt() == 2;
    if (!(isBootMode() || forced || modeTwoFalcon) &&
        std::memcmp(subVersion, scanner->subVersion[kSubSnapshot], 8) < 0) {
        FIRMLOG(kFail, "check sub version err: SNAPSHOT");
        CM_FlashWriteEndSnapShot();
        progressNotification(kProgressNoUpdate);
        FIRMLOG(kFail, "CM_FlashUpdateSnapShotPaddingMain ERROR End");
        return kFail;
    }

    // The header and data buffers; the snapshot image must lie in the file and fit its area.
    const size_t headerSize = (plover ? 256 : 128) * KiB;
    const size_t dataSize = plover ? 0x3F80000 : 0x1FC0000;
    if (uint64_t(offset) + length > size || (length > 0x40000 && length - 0x40000 > dataSize) ||
        kib[0] * KiB > headerSize || kib[1] * KiB > dataSize)
        return failure(kFail, "the image file's snapshot area does not fit the scanner's flash");
    std::vector<uint8_t> header(headerSize, 0xFF), clear(headerSize, 0xFF), data(dataSize, 0xFF);
    std::memcpy(header.data(), img + offset, std::min<size_t>(length, 128 * KiB));
    std::memcpy(header.data() + 16, subVersion, 8);
    for (int i = 0; i < 8; ++i) {
        header[32 + size_t(i)] = img[0x258 + 7 - i];
        header[48 + size_t(i)] = img[0x260 + 7 - i];
    }
    if (length > 0x40000) std::memcpy(data.data(), img + offset + 0x40000, length - 0x40000);

    if ((rc = CM_GETXferFSize()) != 0) return failure(rc, codeText("CM_GETXferFSize err: ", rc));
    const uint32_t xfer = m_RavenDevCtl && m_RavenDevCtl->transferSize() ? m_RavenDevCtl->transferSize() : 32;
    if ((rc = CM_FlashWriteStartSnapShot()) != 0)
        return failure(rc, codeText("CM_FlashWriteStartSnapShot err: ", rc));

    // Every unit of every block of `kind` from `source`, its cursor running on across the blocks.
    auto writeKind = [&](uint8_t kind, const std::vector<uint8_t>& source, bool report) -> uint32_t {
        size_t cursor = 0;
        for (size_t L = 0; L < count; ++L) {
            if (blocks[L].kind != kind) continue;
            const uint32_t bsize = blocks[L].sizeKiB;
            const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
            uint32_t done = 0;
            for (uint32_t p = 0; p < units && done < bsize; ++p) {
                const uint32_t chunk = std::min(bsize - done, xfer);
                const uint32_t r = CM_FlashWriteSnapShotByUnit(source.data() + cursor, uint16_t(L),
                                                               uint16_t(p * xfer), uint16_t(chunk));
                if (r != 0) return r;
                cursor += size_t(chunk) * KiB;
                done += chunk;
                if (report) {
                    P.nStatus = 2;
                    UpdateCB(&P);
                }
            }
        }
        return 0;
    };
    auto compareInformation = [&](const FLASHDATASOC_SNAPSHOT& sent) -> uint32_t {
        std::memset(kept.get(), 0, sizeof *kept);
        uint32_t r = CM_GetFlashInfomationDataSnapShot(kept.get());
        if (r != 0) return r;
        for (size_t i = 0; i < FLASHDATASOC_SNAPSHOT::kCapacity; ++i) {
            const uint8_t* got = kept->entries[i].b;
            const uint8_t* want = sent.entries[i].b;
            if (std::memcmp(got, want, 4) != 0 || std::memcmp(got + 10, want + 4, 4) != 0) {
                FIRMLOG(kFail, ("compare flash information err: " + std::to_string(i)).c_str());
                return kFail;
            }
        }
        return 0;
    };

    trace("CM_FlashUpdateSnapShotPaddingMain: Flash Write (Header Clear) Start");
    if ((rc = writeKind(kSnapHeader, clear, true)) != 0)
        return failure(rc, codeText("CM_FlashWriteSnapShotByUnit err: ", rc));
    if ((rc = CM_FlashInformationClearSOC_SnapShot(kept.get())) != 0)
        return failure(rc, codeText("CM_FlashInformationClearSOC_SnapShot err: ", rc));
    trace("CM_FlashUpdateSnapShotPaddingMain: Flash Write Start");
    if ((rc = writeKind(kSnapData, data, true)) != 0)
        return failure(rc, codeText("CM_FlashWriteSnapShotByUnit err: ", rc));

    trace("CM_FlashUpdateSnapShotPaddingMain: Flash Read Check Start");
    P.nStatus = 3;
    UpdateCB(&P);
    size_t check = 0;
    for (size_t L = 0; L < count; ++L) {
        if (blocks[L].kind != kSnapHeader && blocks[L].kind != kSnapData) continue;
        const uint32_t bsize = blocks[L].sizeKiB;
        const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
        const uint32_t chunk = std::min(xfer, bsize);
        std::vector<uint8_t> read(size_t(chunk) * KiB, 0);
        for (uint32_t r = 0; r < units; ++r) {
            if ((rc = CM_FlashReadSnapShotByUnit(read.data(), uint16_t(L), uint16_t(r * xfer),
                                                 uint16_t(chunk))) != 0)
                return failure(rc, codeText("CM_FlashReadSnapShotByUnit err: ", rc));
            if (blocks[L].kind == kSnapData) {
                if (std::memcmp(read.data(), data.data() + check, read.size()) != 0)
                    return failure(kFail, "compare Flash Write err: " + std::to_string(L));
                check += read.size();
            }
            P.nStatus = 3;
            UpdateCB(&P);
        }
    }

    // The new information record: the header's checksums are those of the real header.
    auto fresh = std::make_unique<FLASHDATASOC_SNAPSHOT>();
    std::memset(fresh.get(), 0, sizeof *fresh);
    fresh->head[0] = 0xF9, fresh->head[1] = 0x01;
    const uint8_t vHigh = uint8_t(version.size() > 1 ? version.at(1).unicode() - 0x40 : 0);
    const uint8_t vLow =
        uint8_t(version.size() > 3 ? hexDigit(version.at(2)) << 4 | hexDigit(version.at(3)) : 0);
    size_t cursor[2] = {0, 0};
    for (size_t i = 0; i < count; ++i) {
        uint8_t* e = fresh->entries[i].b;
        e[0] = vHigh, e[1] = vLow;
        const int which = blocks[i].kind == kSnapHeader ? 0 : blocks[i].kind == kSnapData ? 1 : -1;
        if (which >= 0) {
            const uint8_t* bytes = (which == 0 ? header.data() : data.data()) + cursor[which];
            const uint16_t sum = blockChecksum(bytes, size_t(blocks[i].sizeKiB) * KiB);
            cursor[which] += size_t(blocks[i].sizeKiB) * KiB;
            e[2] = uint8_t(sum >> 8), e[3] = uint8_t(sum);
            std::memcpy(e + 4, bytes, 4);
        } else {
            e[2] = uint8_t(blocks[i].checksum >> 8), e[3] = uint8_t(blocks[i].checksum);
            std::memcpy(e + 4, blocks[i].checkWord, 4);
        }
    }
    auto sent = std::make_unique<FLASHDATASOC_SNAPSHOT>(*fresh);
    if ((rc = CM_FlashInformationSendSnapShot(fresh.get())) != 0)
        return failure(rc, codeText("CM_FlashInformationSend err: ", rc));
    if ((rc = compareInformation(*sent)) != 0) return failure(rc, std::string());

    trace("CM_FlashUpdateSnapShotPaddingMain: Flash Write Send(Header) Call Start");
    if ((rc = writeKind(kSnapHeader, header, false)) != 0)
        return failure(rc, codeText("CM_FlashWriteSnapShotByUnit err: ", rc));
    if ((rc = compareInformation(*sent)) != 0) return failure(rc, std::string());
    if ((rc = CM_FlashWriteEndSnapShot()) != 0) return failure(rc, codeText("CM_FlashWriteEnd err: ", rc));
    trace("CM_FlashUpdateSnapShotPaddingMain End");
    return 0;
}

} // namespace qv::firmware
