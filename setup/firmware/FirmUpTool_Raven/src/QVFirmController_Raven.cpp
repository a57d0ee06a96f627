// The Raven's USB flash update: every area of the image laid into a buffer of the area's flash size
// filled with 0xFF, written unit by unit (blocks behind the image data that read back erased end
// their area), read back and compared, then a new flash information record, checked in its turn.

#include "qv/firmware/QVFirmController.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"
#include "qv/plist/QtPlist.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace qv::firmware {

namespace {

constexpr uint32_t kFail = 0xFFFFFFFF;
constexpr uint32_t KiB = 1024, MiB = 1024 * 1024;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The five areas the Raven's sequence writes, with their image regions and buffer sizes.
enum Area { aLoad, aScfMain, aAcfBoot, aAcfImage, aAcfRoot, kAreas };
constexpr uint8_t kAreaKind[kAreas] = {kBlockLoadInfo, kBlockScfMain, kBlockAcfBoot, kBlockAcfImage,
                                       kBlockAcfRoot};
constexpr uint32_t kRavenBuffer[kAreas] = {128 * KiB, 10 * MiB, 128 * KiB, 10 * MiB, 30 * MiB};
constexpr uint32_t kRobinBuffer[kAreas] = {256 * KiB, 6 * MiB, 256 * KiB, 6 * MiB + 256 * KiB, 13 * MiB};
constexpr uint32_t kRobinVariant1Root = 14 * MiB;
constexpr uint32_t kUnknownVariant = uint32_t(-13);

int areaOfKind(uint8_t kind) {
    for (int a = 0; a < kAreas; ++a)
        if (kAreaKind[a] == kind) return a;
    return -1;
}

struct Block {
    uint16_t version = 0, checksum = 0;
    uint32_t address = 0;
    uint32_t sizeKiB = 0;
    uint8_t kind = 0;
    uint8_t checkWord[4] = {0, 0, 0, 0};
    bool written = false;
};

int hexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return 0;
}

} // namespace

QString QVFirmController::firmVer() const {
    const QVariant v = m_fileInputs.startFile.value(QStringLiteral("FirmVer"));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

uint32_t QVFirmController::CM_FlashUpdatePaddingMain() {
    return flashUpdatePadding<FLASHDATASOC>();
}

uint32_t QVFirmController::CM_FlashUpdatePaddingMain_KESTREL() {
    return flashUpdatePadding<FLASHDATASOC_KESTREL>();
}

uint32_t QVFirmController::CM_FlashUpdatePaddingMain_ROBIN() {
    return flashUpdatePadding<FLASHDATASOCEX>();
}

// The Raven's sequence; the Kestrel's, which has its own record form, always starts the firm-up and
// keeps one step for the whole write; the Robin's, with 16-bit block sizes, checks that the file and
// the image are made for its hardware variant and counts its data in 256-KiB units.
template <typename Rec> uint32_t QVFirmController::flashUpdatePadding() {
    constexpr bool kestrel = std::is_same_v<Rec, FLASHDATASOC_KESTREL>;
    constexpr bool robin = std::is_same_v<Rec, FLASHDATASOCEX>;
    auto targetInfo = [this](FLASHVERSIONSOC* v, Rec* r) {
        if constexpr (kestrel)
            return CM_GetTargetFlashInfo_KESTREL(v, r);
        else if constexpr (robin)
            return CM_GetTargetFlashInfo_ROBIN(v, r);
        else
            return CM_GetTargetFlashInfo(v, r);
    };
    auto clearInfo = [this](const Rec* r) {
        if constexpr (kestrel)
            return CM_FlashInformationClearSOC_KESTREL(r);
        else if constexpr (robin)
            return CM_FlashInformationClearSOC_ROBIN(r);
        else
            return CM_FlashInformationClearSOC(r);
    };
    auto sendInfo = [this](Rec* r) {
        if constexpr (kestrel)
            return CM_FlashInformationSend_KESTREL(r);
        else if constexpr (robin)
            return CM_FlashInformationSend_ROBIN(r);
        else
            return CM_FlashInformationSend(r);
    };
    auto readInfo = [this](Rec* r) {
        if constexpr (kestrel)
            return CM_GetFlashInfomationData_KESTREL(r);
        else if constexpr (robin)
            return CM_GetFlashInfomationData_ROBIN(r);
        else
            return CM_GetFlashInfomationData(r);
    };
    const std::string kPrefix = robin ? "CM_FlashUpdatePaddingMain_ROBIN: " : "CM_FlashUpdatePaddingMain: ";
    auto trace = [&](const std::string& text) {
        if (logMode()) FIRMLOG(0, (kPrefix + text).c_str());
    };
    trace("CM_FlashUpdatePaddingMain Start");
    m_bfirmUpdateStatus = true;
    tag_CBProgressPrm_st& P = g_stCBProgressPrm;
    startProgress(&P, 1, robin ? 8 : 1);
    m_bUpdateFailed = false;
    const bool forced = m_updateMode == 1;
    QVDevCtlRaven* dev = m_RavenDevCtl;

    auto finish = [&](uint32_t code, double progress, const std::string& text, bool endFirst) {
        if (!text.empty()) FIRMLOG(code, (kPrefix + text).c_str());
        if (endFirst) CM_FlashWriteEnd();
        if (dev) dev->UnlockDeviceNow();
        m_bfirmUpdateStatus = false;
        // A Robin of an unknown hardware variant tells so in place of the failure.
        if (progress == double(kProgressFailed) && code == kUnknownVariant)
            progress = -13;
        else if (progress == double(kProgressFailed))
            m_bUpdateFailed = true;
        progressNotification(progress);
        trace("CM_FlashUpdatePaddingMain End");
        return code;
    };
    auto failed = [&](uint32_t code, const std::string& text, bool endFirst = false) {
        return finish(code, kProgressFailed, text, endFirst);
    };
    if (!dev) return failed(kFirmErrGeneral, "no device control");
    dev->LockDeviceRetry();
    if (robin) {
        // A scanner in Red mode takes its firmware to the eMMC, not through this sequence.
        Curlew_DEVICE_STATUS status{};
        const uint32_t st = dev->GetDeviceStatus(&status);
        if (st != 0 || dev->emmcUpdateFlag())
            return failed(st != 0 ? st : kFail, "Update GetDeviceStatus Or Red err: " + std::to_string(st));
    }

    const QString path = getUpdateFileName(m_fileInputs);
    if (path.isEmpty()) return failed(kFail, "getUpdateFileName err: lpszFileName == nil");
    const QString version = firmVer();
    if (version.isEmpty()) return failed(kFail, "getFileVersion err:");

    P.nStatus = 1;
    UpdateCB(&P);
    trace("CM_GetTargetFlashInfo Start");
    auto scanner = std::make_unique<FLASHVERSIONSOC>();
    auto info = std::make_unique<Rec>();
    std::memset(scanner.get(), 0, sizeof *scanner);
    std::memset(info.get(), 0, sizeof *info);
    uint32_t rc = targetInfo(scanner.get(), info.get());
    if (rc != 0) return failed(rc, "CM_GetTargetFlashInfo err: " + std::to_string(rc));
    const QString scannerMain =
        QString::fromLatin1(scanner->mainVersion, int(strnlen(scanner->mainVersion, 4)));
    const int variant = dev->hardwareVariant();
    const bool gates = robin ? !forced && !isBootMode() : !forced;
    if (robin && gates) {
        // A file named for the other variant is refused before anything else.
        const QStringList parts = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).split(QLatin1Char('_'));
        if (parts.size() >= 2) {
            if (variant == 0 && parts.first().compare(QLatin1String("Robin"), Qt::CaseInsensitive) != 0)
                return failed(kFail, "file err: BCP file");
            if (variant == 1 && parts.first().compare(QLatin1String("Robin-1"), Qt::CaseInsensitive) != 0)
                return failed(kFail, "file err: not BCP file");
            if (variant != 0 && variant != 1) return failed(kUnknownVariant, "file err: new firm");
        }
    }
    if (gates && QString::compare(scannerMain, version, Qt::CaseInsensitive) >= 0)
        return finish(kFail, kProgressNoUpdate,
                      "caseInsensitiveCompare err: cmpRst == NSOrderedSame || cmpRst == NSOrderedDescending",
                      false);
    trace("Firm Main Version: " + scannerMain.toStdString());

    // The block table, in host order.
    trace("Atribute Block Number Start");
    auto kept = std::make_unique<Rec>(*info);
    const size_t count = std::min<size_t>(info->count, Rec::kCapacity);
    std::vector<Block> blocks(count);
    int first[kAreas], number[kAreas];
    std::fill(first, first + kAreas, -1);
    std::fill(number, number + kAreas, 0);
    uint64_t areaKiB[kAreas] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const FlashEntry& e = info->entries[i];
        Block& b = blocks[i];
        b.version = e.version(), b.checksum = e.checksum(), b.address = e.address();
        b.sizeKiB = robin ? uint32_t(e.b[8] | e.b[14] << 8) : e.sizeKiB();
        b.kind = e.kind();
        std::memcpy(b.checkWord, e.checkWord(), 4);
        const int a = areaOfKind(b.kind);
        if (a < 0) continue;
        if (first[a] < 0) first[a] = int(i);
        ++number[a];
        areaKiB[a] += b.sizeKiB;
    }

    trace("BinFile parse Start");
    const std::optional<QByteArray> loaded = loadSourceFileData(path);
    if (!loaded) return failed(kFail, "loadSourceFileData err: lpData == NULL");
    const uint8_t* img = reinterpret_cast<const uint8_t*>(loaded->constData());
    const uint32_t size = uint32_t(loaded->size());
    if (size < 0x200) return failed(kFail, "loadSourceFileData err: dwSize < 0x200");
    if (robin) {
        // The image's marks of its hardware variant, whatever the update mode.
        const char mark = variant == 0 ? '0' : variant == 1 ? '1' : 0;
        if (!mark) return failed(kUnknownVariant, "check sub version err: new firm");
        if (img[0x73] != mark || img[0xB3] != mark)
            return failed(kFail, variant == 0 ? "check sub version err: BCP file"
                                              : "check sub version err: not BCP file");
    }

    // The image must hold as its header says before anything reaches the scanner: sections in the
    // file without gaps, each region inside its area, the scanner's blocks of an area inside the
    // area's buffer.
    BinImageHeader header;
    std::string why;
    if (!parseBinHeader(img, size, &header) || !checkBinLayout(header, size, &why))
        return failed(kFail, "the image file is damaged: " + why);
    const uint32_t start[kAreas] = {le32(img + 0x58), le32(img + 0xD0), le32(img + 0x110), le32(img + 0x150),
                                    le32(img + 0x190)};
    const uint32_t end[kAreas] = {le32(img + 0x90), le32(img + 0x110), le32(img + 0x150), le32(img + 0x190),
                                  robin ? le32(img + 0x1A8) : size};
    uint32_t buffer[kAreas];
    for (int i = 0; i < kAreas; ++i)
        buffer[i] = robin ? kRobinBuffer[i] : kRavenBuffer[i];
    if (robin && variant == 1) buffer[aAcfRoot] = kRobinVariant1Root;
    uint32_t length[kAreas];
    uint32_t place[kAreas] = {0, 0, 0, 0, 0};
    if (first[aScfMain] >= 0) place[aScfMain] = le32(img + 0xC0) - blocks[size_t(first[aScfMain])].address;
    for (int a = 0; a < kAreas; ++a) {
        length[a] = end[a] - start[a];
        if (end[a] < start[a] || end[a] > size || uint64_t(place[a]) + length[a] > buffer[a] ||
            areaKiB[a] * KiB > buffer[a])
            return failed(kFail, "the image file's areas do not fit the scanner's flash");
    }

    // Sub versions of the image against the scanner's.
    trace("Sub Version Check Start");
    static const struct {
        uint32_t offset;
        int slot;
        const char* name;
    } kSubs[] = {{0xB0, kSubScfMain, "SCF MAIN"},
                 {0xF0, kSubAcfBoot, "ACF BOOT"},
                 {0x130, kSubAcfImage, "ACF IMAGE"},
                 {0x170, kSubAcfRoot, "ACF ROOT"}};
    if (gates) {
        for (const auto& sub : kSubs)
            if (std::memcmp(img + sub.offset, scanner->subVersion[sub.slot], 8) < 0)
                return finish(kFail, kProgressNoUpdate, std::string("check sub version err: ") + sub.name,
                              false);
    }

    // The time estimate.
    trace("Update Percent Start");
    const uint32_t a = length[aLoad] >> 16, b = length[aScfMain] >> 16, c = length[aAcfBoot] >> 16,
                   d = length[aAcfImage] >> 16;
    const uint32_t root = length[aAcfRoot];
    const int64_t k = root < 0x20400 ? root >> 12 : (((root >> 10) - 128) >> 6) + 32;
    const int64_t n = a + b + c + d + k;
    const int64_t w = ((k - 32) / 112) * 30500;
    const int64_t total =
        int64_t((n - k) / 86.0 * 22900 + 6000 + 69500 + double(w) + n / 230.0 * 8000 + 20000);
    P.ullOnePercentTime = uint64_t(total / 100);
    P.nUpdateTotalTime = int32_t(total);
    const int64_t step2 = int64_t(n / 230.0 * 8000) + w + 89500;
    const int64_t step4 = int64_t(n / 230.0 * 8000) + w + 20000;
    int64_t dataBlocks[kAreas] = {0, length[aScfMain] >> 16, 0, length[aAcfImage] >> 16, k};
    if (robin) {
        const int64_t ra = length[aLoad] >> 18, rb = length[aScfMain] >> 18, rg = length[aAcfImage] >> 18,
                      rh = length[aAcfRoot] >> 18;
        const int64_t robinTotal =
            int64_t((ra + rb) / 10.0 * 13000 + 6000 + (length[aAcfImage] / 0x380000) * 18000 +
                    (rh / 31) * 37000 + (rg + rh + ra + rb) / 55.0 * 14500 + 1500 + 20000);
        P.ullOnePercentTime = uint64_t(robinTotal / 100);
        P.nUpdateTotalTime = int32_t(robinTotal);
        dataBlocks[aScfMain] = rb, dataBlocks[aAcfImage] = rg, dataBlocks[aAcfRoot] = rh;
    }

    trace("Write Data Putup Start");
    std::vector<uint8_t> area[kAreas];
    for (int i = 0; i < kAreas; ++i) {
        area[i].assign(buffer[i], 0xFF);
        std::memcpy(area[i].data() + place[i], img + start[i], length[i]);
    }

    if (kestrel || robin || QString::compare(QStringLiteral("0N00"), scannerMain, Qt::CaseInsensitive) <= 0) {
        trace("FIRMUP START");
        if ((rc = CM_FirmUpStart()) != 0) return failed(rc, "CM_FirmUpStart err: " + std::to_string(rc));
    }
    if ((rc = CM_GETXferFSize()) != 0) return failed(rc, "CM_GETXferFSize err: " + std::to_string(rc));
    const uint32_t xfer = dev->transferSize() ? dev->transferSize() : 32;
    P.nStatus = 2;
    UpdateCB(&P);
    if ((rc = CM_FlashWriteStart()) != 0) return failed(rc, "CM_FlashWriteStart err: " + std::to_string(rc));
    if ((rc = clearInfo(kept.get())) != 0)
        return failed(rc, "CM_FlashInformationClearSOC err: " + std::to_string(rc), true);

    auto rebase = [&](int64_t time, uint32_t step) {
        const int percent = std::min(P.nCurrentPercent, 99);
        P.ullOnePercentTime = uint64_t(time / (100 - percent));
        P.nUpdateTotalTime = int32_t(time);
        P.ullStartTime = getCurrentTimes();
        P.nStep = step;
        P.nBasePercent = P.nCurrentPercent;
        P.ullLastNotifyTime = 0;
    };

    // The padding write loop.
    trace("Flash Write Start");
    size_t cursor[kAreas] = {0, 0, 0, 0, 0};
    for (size_t L = 0; L < count; ++L) {
        const int ar = areaOfKind(blocks[L].kind);
        if (ar < 0) continue;
        if (!kestrel && !robin && L == 542) rebase(step2, 2);
        if (!kestrel && !robin && L == 574) rebase(step4, 4);
        if (robin && (L == 67 || L == 92)) {
            // The Robin's steps keep the time per percent.
            P.ullStartTime = getCurrentTimes();
            P.nStep = L == 67 ? 16 : 32;
            P.nBasePercent = P.nCurrentPercent;
            P.ullLastNotifyTime = 0;
        }
        const uint32_t bsize = blocks[L].sizeKiB;
        const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
        uint32_t done = 0;
        bool skipRest = false;
        for (uint32_t p = 0; p < units && done < bsize; ++p) {
            const uint32_t chunk = std::min(bsize - done, xfer);
            const uint16_t offset = uint16_t(p * xfer);
            const uint8_t* data = area[ar].data() + cursor[ar];
            cursor[ar] += size_t(chunk) * KiB;
            const bool always = ar == aLoad || ar == aAcfBoot;
            if (!always && int64_t(L) > first[ar] + dataBlocks[ar]) {
                std::vector<uint8_t> read(size_t(chunk) * KiB, 0);
                if ((rc = CM_FlashReadByUnit(read.data(), uint16_t(L), offset, uint16_t(chunk))) != 0)
                    return failed(rc, "CM_FlashReadByUnit err: " + std::to_string(rc), true);
                if (std::all_of(read.begin(), read.end(), [](uint8_t x) { return x == 0xFF; })) {
                    skipRest = true;
                    break;
                }
            }
            if ((rc = CM_FlashWriteByUnit(data, uint16_t(L), offset, uint16_t(chunk))) != 0)
                return failed(rc, "CM_FlashWriteByUnit err: " + std::to_string(rc), true);
            done += chunk;
            P.nStatus = 2;
            UpdateCB(&P);
            blocks[L].written = true;
        }
        // The rest of this area is erased already: go on after its last block.
        if (skipRest) L = std::max<size_t>(L, size_t(first[ar] + number[ar] - 1));
    }

    // Read back what was written and compare.
    trace("Flash Read Check Start");
    P.nStatus = 3;
    UpdateCB(&P);
    size_t check[kAreas] = {0, 0, 0, 0, 0};
    for (size_t L = 0; L < count; ++L) {
        if (!blocks[L].written) continue;
        const int ar = areaOfKind(blocks[L].kind);
        const uint32_t bsize = blocks[L].sizeKiB;
        const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
        const uint32_t chunk = std::min(xfer, bsize);
        std::vector<uint8_t> read(size_t(chunk) * KiB, 0);
        for (uint32_t r = 0; r < units; ++r) {
            if ((rc = CM_FlashReadByUnit(read.data(), uint16_t(L), uint16_t(r * xfer), uint16_t(chunk))) != 0)
                return failed(rc, "CM_FlashReadByUnit err: " + std::to_string(rc), true);
            if (std::memcmp(read.data(), area[ar].data() + check[ar], read.size()) != 0)
                return failed(kFail, "compare Flash Write err: " + std::to_string(L), true);
            check[ar] += read.size();
            P.nStatus = 3;
            UpdateCB(&P);
        }
    }

    // Finishing time, then the new information record.
    if (robin && P.nCurrentPercent >= 100) P.nCurrentPercent = 99;
    P.ullOnePercentTime = uint64_t(20000 / (100 - std::min(P.nCurrentPercent, 99)));
    P.nUpdateTotalTime = 20000;
    P.ullStartTime = getCurrentTimes();
    P.nStep = 0;
    P.nBasePercent = P.nCurrentPercent;
    P.ullLastNotifyTime = 0;

    trace("Flash Information Send Start");
    auto fresh = std::make_unique<Rec>();
    std::memset(fresh.get(), 0, sizeof *fresh);
    fresh->head[0] = 0xFA, fresh->head[1] = 0x01;
    const uint8_t vHigh = uint8_t(version.size() > 1 ? version.at(1).unicode() - 0x40 : 0);
    const uint8_t vLow =
        uint8_t(version.size() > 3 ? hexDigit(version.at(2)) << 4 | hexDigit(version.at(3)) : 0);
    size_t sumCursor[kAreas] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        uint8_t* e = fresh->entries[i].b;
        e[0] = vHigh, e[1] = vLow;
        const int ar = areaOfKind(blocks[i].kind);
        if (ar > aLoad) {
            const uint8_t* data = area[ar].data() + sumCursor[ar];
            const uint16_t sum = blockChecksum(data, size_t(blocks[i].sizeKiB) * KiB);
            sumCursor[ar] += size_t(blocks[i].sizeKiB) * KiB;
            e[2] = uint8_t(sum >> 8), e[3] = uint8_t(sum);
            std::memcpy(e + 4, data, 4);
        } else {
            e[2] = uint8_t(blocks[i].checksum >> 8), e[3] = uint8_t(blocks[i].checksum);
            std::memcpy(e + 4, blocks[i].checkWord, 4);
        }
    }
    auto sent = std::make_unique<Rec>(*fresh);
    if ((rc = sendInfo(fresh.get())) != 0)
        return failed(rc, "CM_FlashInformationSend err: " + std::to_string(rc), true);
    trace("Flash Information Read Check Start");
    if ((rc = readInfo(kept.get())) != 0) return failed(rc, std::string(), true);
    for (size_t i = 0; i < Rec::kCapacity; ++i) {
        const uint8_t* got = kept->entries[i].b;
        const uint8_t* want = sent->entries[i].b;
        if (std::memcmp(got, want, 4) != 0 || std::memcmp(got + 10, want + 4, 4) != 0)
            return failed(kFail, "compare flash information err: " + std::to_string(i), true);
    }

    trace("Flash Write End Call Start");
    P.nStatus = 4;
    UpdateCB(&P);
    if ((rc = CM_FlashWriteEnd()) != 0)
        return failed(rc, "CM_FlashWriteEnd err: " + std::to_string(rc), true);
    dev->UnlockDeviceNow();
    if (m_sink) m_sink->finishing(P.nFuncType);
    trace("Sleep 20s Start");
    for (int i = 0; i < 100; ++i) {
        m_clock->sleepMillis(200);
        P.nStatus = 4;
        UpdateCB(&P);
    }
    m_bfirmUpdateStatus = false;
    P.nStatus = 5;
    UpdateCB(&P);
    trace("CM_FlashUpdatePaddingMain End");
    return 0;
}

} // namespace qv::firmware

namespace qv::firmware {

namespace {
// The Falcon's seven areas, their image regions (header offsets of the start and end values) and
// buffer sizes.
enum FalconArea { fLoad, fScfMain, fAcfBoot, fAcfImage, fAcfRoot, fFirmUpRoot, fFpga, kFalconAreas };
constexpr uint8_t kFalconKind[kFalconAreas] = {
    kBlockLoadInfo, kBlockScfMain, kBlockAcfBoot, kBlockAcfImage, kBlockAcfRoot, kBlockFirmUpRoot, 0x14};
constexpr uint32_t kFalconBuffer[kFalconAreas] = {256 * KiB, 7 * MiB,  3 * MiB, 5 * MiB,
                                                  86 * MiB,  11 * MiB, 6 * MiB};
constexpr uint32_t kFalconStart[kFalconAreas] = {0x58, 0xD0, 0x110, 0x150, 0x190, 0x210, 0x290};
constexpr uint32_t kFalconEnd[kFalconAreas] = {0x90, 0x110, 0x150, 0x190, 0x210, 0x250, 0x2A8};
constexpr uint32_t kNotReady = 0xFFFFFFFD;
constexpr uint64_t kReadyLimitMicros = 1500ull * 1000 * 1000;

int falconAreaOfKind(uint8_t kind, bool fpga) {
    for (int a = 0; a < kFalconAreas; ++a)
        if (kFalconKind[a] == kind) return a == fFpga && !fpga ? -1 : a;
    return -1;
}
} // namespace

uint32_t QVFirmController::CM_FlashUpdatePaddingMain_FALCON() {
    return falconPadding<FLASHDATASOC_FALCON>();
}

uint32_t QVFirmController::CM_FlashUpdatePaddingMain_PLOVER() {
    return falconPadding<FLASHDATASOC_PLOVER>();
}

// The Falcon's sequence; the Plover's has no FPGA, checks its device status as the Robin does,
// takes the version from the image file's name and "UpdateMode" from the tool's bundle, counts its
// estimate from the scanner's blocks and ends with its own snapshot sequence.
template <typename Rec> uint32_t QVFirmController::falconPadding() {
    constexpr bool plover = std::is_same_v<Rec, FLASHDATASOC_PLOVER>;
    auto targetInfo = [this](FLASHVERSIONSOC* v, Rec* r) {
        if constexpr (plover)
            return CM_GetTargetFlashInfo_PLOVER(v, r);
        else
            return CM_GetTargetFlashInfo_FALCON(v, r);
    };
    auto clearInfo = [this](const Rec* r) {
        if constexpr (plover)
            return CM_FlashInformationClearSOC_PLOVER(r);
        else
            return CM_FlashInformationClearSOC_FALCON(r);
    };
    auto sendInfo = [this](Rec* r) {
        if constexpr (plover)
            return CM_FlashInformationSend_PLOVER(r);
        else
            return CM_FlashInformationSend_FALCON(r);
    };
    auto readInfo = [this](Rec* r) {
        if constexpr (plover)
            return CM_GetFlashInfomationData_PLOVER(r);
        else
            return CM_GetFlashInfomationData_FALCON(r);
    };
    const std::string kPrefix =
        plover ? "CM_FlashUpdatePaddingMain_PLOVER: " : "CM_FlashUpdatePaddingMain_FALCON: ";
    auto trace = [&](const std::string& text) {
        if (logMode()) FIRMLOG(0, (kPrefix + text).c_str());
    };
    trace(plover ? "CM_FlashUpdatePaddingMain_PLOVER Start" : "CM_FlashUpdatePaddingMain_FALCON Start");
    m_bfirmUpdateStatus = true;
    tag_CBProgressPrm_st& P = g_stCBProgressPrm;
    startProgress(&P, 1, 8);
    m_bUpdateFailed = false;
    const bool forced =
        plover
            ? qv::plist::variantAsInteger(m_bundleInfo.value(QStringLiteral("UpdateMode"))).value_or(0) == 1
            : m_updateMode == 1;
    QVDevCtlRaven* dev = m_RavenDevCtl;
    auto finish = [&](uint32_t code, double progress, const std::string& text) {
        if (!text.empty()) FIRMLOG(code, (kPrefix + text).c_str());
        if (dev) dev->UnlockDeviceNow();
        m_bfirmUpdateStatus = false;
        if (progress == double(kProgressFailed)) m_bUpdateFailed = true;
        progressNotification(progress);
        trace(plover ? "CM_FlashUpdatePaddingMain_PLOVER End" : "CM_FlashUpdatePaddingMain_FALCON End");
        return code;
    };
    auto failed = [&](uint32_t code, const std::string& text) { return finish(code, kProgressFailed, text); };
    if (!dev) return failed(kFirmErrGeneral, "no device control");
    dev->LockDeviceRetry();
    const bool fpga = !plover && dev->hardwareVariant() == 2;
    if (plover) {
        // A scanner in Red mode takes its firmware to the eMMC, not through this sequence.
        Curlew_DEVICE_STATUS status{};
        const uint32_t st = dev->GetDeviceStatus(&status);
        if (st != 0 || dev->emmcUpdateFlag())
            return failed(st != 0 ? st : kFail, "Update GetDeviceStatus Or Red err: " + std::to_string(st));
    }

    const QString path = getUpdateFileName(m_fileInputs);
    if (path.isEmpty()) return failed(kFail, "getUpdateFileName err: lpszFileName == nil");
    QString version;
    if (plover) {
        if (getFileVersion(path, m_deviceType, &version) == kNoFileVersion)
            return failed(kFail, "getFileVersion err: dwFileVL == 0xFFFFFFFF");
    } else {
        version = firmVer();
        if (version.isEmpty()) return failed(kFail, "getFileVersion err");
    }
    P.nStatus = 1;
    UpdateCB(&P);
    auto scanner = std::make_unique<FLASHVERSIONSOC>();
    auto info = std::make_unique<Rec>();
    std::memset(scanner.get(), 0, sizeof *scanner);
    std::memset(info.get(), 0, sizeof *info);
    uint32_t rc = targetInfo(scanner.get(), info.get());
    if (rc != 0) return failed(rc, "CM_GetTargetFlashInfo err: " + std::to_string(rc));
    const QString scannerMain =
        QString::fromLatin1(scanner->mainVersion, int(strnlen(scanner->mainVersion, 4)));
    const int startMode = int(m_fileInputs.startFile.value(QStringLiteral("UpdateMode")).toLongLong());
    const bool gates =
        !forced && !isBootMode() && (plover || !(m_deviceType == kDevFalcon && startMode == 2));
    if (gates && QString::compare(scannerMain, version, Qt::CaseInsensitive) >= 0)
        return finish(kFail, kProgressNoUpdate,
                      "caseInsensitiveCompare err: cmpRst == NSOrderedSame || cmpRst == NSOrderedDescending");

    auto kept = std::make_unique<Rec>(*info);
    const size_t count = std::min<size_t>(info->count, Rec::kCapacity);
    std::vector<Block> blocks(count);
    int first[kFalconAreas], number[kFalconAreas];
    std::fill(first, first + kFalconAreas, -1);
    std::fill(number, number + kFalconAreas, 0);
    uint64_t areaKiB[kFalconAreas] = {};
    for (size_t i = 0; i < count; ++i) {
        const FlashEntry& e = info->entries[i];
        Block& b = blocks[i];
        b.version = e.version(), b.checksum = e.checksum(), b.address = e.address();
        b.sizeKiB = uint32_t(e.b[8] | e.b[14] << 8);
        b.kind = e.kind();
        std::memcpy(b.checkWord, e.checkWord(), 4);
        const int a = falconAreaOfKind(b.kind, fpga);
        if (a < 0) continue;
        if (first[a] < 0) first[a] = int(i);
        ++number[a];
        areaKiB[a] += b.sizeKiB;
    }

    const std::optional<QByteArray> loaded = loadSourceFileData(path);
    if (!loaded) return failed(kFail, "loadSourceFileData err: lpData == NULL");
    const uint8_t* img = reinterpret_cast<const uint8_t*>(loaded->constData());
    const uint32_t size = uint32_t(loaded->size());
    if (size < 0x300) return failed(kFail, "loadSourceFileData err: dwSize < 0x300");

    // Every region inside the file and its area before anything reaches the scanner.
    uint32_t start[kFalconAreas], length[kFalconAreas], place[kFalconAreas] = {};
    if (first[fScfMain] >= 0) place[fScfMain] = le32(img + 0xC0) - blocks[size_t(first[fScfMain])].address;
    for (int a = 0; a < kFalconAreas; ++a) {
        start[a] = le32(img + kFalconStart[a]);
        const uint32_t end = le32(img + kFalconEnd[a]);
        length[a] = a == fFpga && !fpga ? 0 : end - start[a];
        if (a == fFpga && !fpga) continue;
        if (end < start[a] || end > size || start[a] < 0x300 ||
            uint64_t(place[a]) + length[a] > kFalconBuffer[a] || areaKiB[a] * KiB > kFalconBuffer[a])
            return failed(kFail, "the image file's areas do not fit the scanner's flash");
    }
    FIRMLOG(0, (kPrefix + "Firm FPGA Prg Sub Version: " +
                std::string(scanner->subVersion[kSubFpgaProgram],
                            strnlen(scanner->subVersion[kSubFpgaProgram], 8)))
                   .c_str());
    static const struct {
        uint32_t offset;
        int slot;
        const char* name;
    } kSubs[] = {{0xB0, kSubScfMain, "SCF MAIN"},
                 {0xF0, kSubAcfBoot, "ACF BOOT"},
                 {0x130, kSubAcfImage, "ACF IMAGE"},
                 {0x170, kSubAcfRoot, "ACF ROOT"},
                 {0x1F0, kSubFirmUpRoot, "ACF ROOT(for FirmUp)"}};
    if (gates) {
        for (const auto& sub : kSubs)
            if (std::memcmp(img + sub.offset, scanner->subVersion[sub.slot], 8) < 0)
                return finish(kFail, kProgressNoUpdate, std::string("check sub version err: ") + sub.name);
    }

    // The estimate, in 256-KiB units.
    const double l = length[fLoad] >> 18, m = length[fScfMain] >> 18, bt = length[fAcfBoot] >> 18,
                 im = length[fAcfImage] >> 18, rt = length[fAcfRoot] >> 18, fr = length[fFirmUpRoot] >> 18;
    const double pf = fpga ? double(uint32_t(length[fFpga] >> 18)) : 0;
    // The snapshot's share (an end before its start counts nothing, never a wrapped length).
    const uint32_t snapStart = le32(img + 0x250), snapEnd = le32(img + 0x2A8);
    const double q = snapEnd > snapStart ? double((snapEnd - snapStart) >> 17) : 0;
    const bool condor = m_deviceType == kDevCondor;
    const double w[5] = {condor ? 16000. : 10000., condor ? 20000. : 13000., condor ? 30000. : 20000.,
                         condor ? 430000. : 280000., condor ? 70000. : 40000.};
    const double f = condor ? pf * 0.125 * 10000 : 0;
    const int64_t total = int64_t(bt / 12 * w[0] + m / 12 * w[1] + im / 19 * w[2] + rt / 268 * w[3] +
                                  fr / 39 * w[4] + (l + m + im + rt + fr + pf) / 349 * 85000 +
                                  q / 256 * 250000 + q / 256 * 30000 + 6000 + 6000 + 1000 + 20000 + f);
    int64_t estimate = total;
    if (plover) {
        std::map<uint8_t, double> c;
        for (const Block& b : blocks)
            c[b.kind] += 1;
        estimate =
            int64_t(c[0x00] / 24 * 13000 + 6000 + c[0x01] / 316 * 280000 + c[0x81] / 24 * 10000 +
                    c[0x02] / 21 * 20000 + c[0x82] / 44 * 40000 + 1000 +
                    (c[0x10] + c[0x00] + c[0x01] + c[0x02] + c[0x82] + c[0x83]) / 349 * 85000 +
                    (c[0x12] + c[0x13]) / 256 * 250000 + (c[0x12] + c[0x13]) / 256 * 30000 + 6000 + 20000);
    }
    P.ullOnePercentTime = uint64_t(estimate / 100);
    P.nUpdateTotalTime = int32_t(estimate);
    const int64_t dataBlocks[kFalconAreas] = {0,
                                              length[fScfMain] >> 18,
                                              0,
                                              length[fAcfImage] >> 18,
                                              length[fAcfRoot] >> 18,
                                              length[fFirmUpRoot] >> 18,
                                              int64_t(length[fFpga] >> 18)};

    std::vector<uint8_t> area[kFalconAreas];
    for (int a = 0; a < kFalconAreas; ++a) {
        if (a == fFpga && !fpga) continue;
        area[a].assign(kFalconBuffer[a], 0xFF);
        std::memcpy(area[a].data() + place[a], img + start[a], length[a]);
    }

    if ((rc = CM_FirmUpStart()) != 0) return failed(rc, "CM_FirmUpStart err: " + std::to_string(rc));
    if ((rc = CM_GETXferFSize()) != 0) return failed(rc, "CM_GETXferFSize err: " + std::to_string(rc));
    const uint32_t xfer = dev->transferSize() ? dev->transferSize() : 32;
    P.nStatus = 2;
    UpdateCB(&P);
    if ((rc = CM_FlashWriteStart()) != 0) return failed(rc, "CM_FlashWriteStart err: " + std::to_string(rc));
    rc = clearInfo(kept.get());
    if (rc != 0)
        return failed(rc, std::string(plover ? "CM_FlashInformationClearSOC_PLOVER err: "
                                             : "CM_FlashInformationClearSOC_FALCON err: ") +
                              std::to_string(rc));

    // Four passes: SCF main and ACF root; the FPGA; ACF image, ACF boot and the firm-up root; the
    // load information. An area's padding found erased ends its writing and its check.
    size_t cursor[kFalconAreas] = {};
    size_t erasedAt[kFalconAreas];
    std::fill(erasedAt, erasedAt + kFalconAreas, SIZE_MAX);
    const std::vector<std::vector<int>> passes = {
        {fScfMain, fAcfRoot}, {fFpga}, {fAcfImage, fAcfBoot, fFirmUpRoot}, {fLoad}};
    for (const std::vector<int>& pass : passes) {
        for (size_t L = 0; L < count; ++L) {
            const int ar = falconAreaOfKind(blocks[L].kind, fpga);
            if (ar < 0 || std::find(pass.begin(), pass.end(), ar) == pass.end()) continue;
            const uint32_t bsize = blocks[L].sizeKiB;
            const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
            uint32_t done = 0;
            bool skipRest = false;
            for (uint32_t p = 0; p < units && done < bsize; ++p) {
                const uint32_t chunk = std::min(bsize - done, xfer);
                const uint16_t offset = uint16_t(p * xfer);
                const uint8_t* data = area[ar].data() + cursor[ar];
                cursor[ar] += size_t(chunk) * KiB;
                const bool always = ar == fLoad || ar == fAcfBoot;
                if (!always && int64_t(L) > first[ar] + dataBlocks[ar]) {
                    std::vector<uint8_t> read(size_t(chunk) * KiB, 0);
                    if ((rc = CM_FlashReadByUnit(read.data(), uint16_t(L), offset, uint16_t(chunk))) != 0)
                        return failed(rc, "CM_FlashReadByUnit err: " + std::to_string(rc));
                    if (std::all_of(read.begin(), read.end(), [](uint8_t x) { return x == 0xFF; })) {
                        skipRest = true;
                        break;
                    }
                }
                if ((rc = CM_FlashWriteByUnit(data, uint16_t(L), offset, uint16_t(chunk))) != 0)
                    return failed(rc, "CM_FlashWriteByUnit err: " + std::to_string(rc));
                done += chunk;
                P.nStatus = 2;
                UpdateCB(&P);
            }
            if (skipRest) {
                erasedAt[ar] = L;
                L = std::max<size_t>(L, size_t(first[ar] + number[ar] - 1));
            }
        }
    }

    // The check walks every block of these areas, up to where an area was found erased.
    P.nStatus = 3;
    UpdateCB(&P);
    size_t check[kFalconAreas] = {};
    for (size_t L = 0; L < count; ++L) {
        const int ar = falconAreaOfKind(blocks[L].kind, fpga);
        if (ar < 0) continue;
        if (L == erasedAt[ar]) {
            L = std::max<size_t>(L, size_t(first[ar] + number[ar] - 1));
            continue;
        }
        const uint32_t bsize = blocks[L].sizeKiB;
        const uint32_t units = xfer > bsize ? 1 : bsize / xfer;
        const uint32_t chunk = std::min(xfer, bsize);
        std::vector<uint8_t> read(size_t(chunk) * KiB, 0);
        for (uint32_t r = 0; r < units; ++r) {
            if ((rc = CM_FlashReadByUnit(read.data(), uint16_t(L), uint16_t(r * xfer), uint16_t(chunk))) != 0)
                return failed(rc, "CM_FlashReadByUnit err: " + std::to_string(rc));
            if (check[ar] + read.size() > area[ar].size() ||
                std::memcmp(read.data(), area[ar].data() + check[ar], read.size()) != 0)
                return failed(kFail, "compare Flash Write err: " + std::to_string(L));
            check[ar] += read.size();
            P.nStatus = 3;
            UpdateCB(&P);
        }
    }

    // The new information record: every block of the areas written gets its sum.
    auto fresh = std::make_unique<Rec>();
    std::memset(fresh.get(), 0, sizeof *fresh);
    fresh->head[0] = 0xFA, fresh->head[1] = 0x01;
    const uint8_t vHigh = uint8_t(version.size() > 1 ? version.at(1).unicode() - 0x40 : 0);
    const uint8_t vLow =
        uint8_t(version.size() > 3 ? hexDigit(version.at(2)) << 4 | hexDigit(version.at(3)) : 0);
    size_t sumCursor[kFalconAreas] = {};
    for (size_t i = 0; i < count; ++i) {
        uint8_t* e = fresh->entries[i].b;
        e[0] = vHigh, e[1] = vLow;
        const int ar = falconAreaOfKind(blocks[i].kind, fpga);
        const size_t bytes = size_t(blocks[i].sizeKiB) * KiB;
        if (ar >= 0 && sumCursor[ar] + bytes <= area[ar].size()) {
            const uint8_t* data = area[ar].data() + sumCursor[ar];
            const uint16_t sum = blockChecksum(data, bytes);
            sumCursor[ar] += bytes;
            e[2] = uint8_t(sum >> 8), e[3] = uint8_t(sum);
            std::memcpy(e + 4, data, 4);
        } else {
            e[2] = uint8_t(blocks[i].checksum >> 8), e[3] = uint8_t(blocks[i].checksum);
            std::memcpy(e + 4, blocks[i].checkWord, 4);
        }
    }
    auto sent = std::make_unique<Rec>(*fresh);
    if ((rc = sendInfo(fresh.get())) != 0)
        return failed(rc, "CM_FlashInformationSend err: " + std::to_string(rc));
    rc = readInfo(kept.get());
    if (rc != 0) return failed(rc, std::string());
    for (size_t i = 0; i < Rec::kCapacity; ++i) {
        const uint8_t* got = kept->entries[i].b;
        const uint8_t* want = sent->entries[i].b;
        if (std::memcmp(got, want, 4) != 0 || std::memcmp(got + 10, want + 4, 4) != 0)
            return failed(kFail, "compare flash information err: " + std::to_string(i));
    }
    for (auto& a : area)
        std::vector<uint8_t>().swap(a);

    // The snapshot area, in the same write session.
    if ((rc = plover ? CM_FlashUpdateSnapShotPaddingMain_Plover() : CM_FlashUpdateSnapShotPaddingMain()) !=
        0) {
        m_bUpdateFailed = true;
        return failed(rc, "CM_FlashUpdateSnapShotPaddingMain err: " + std::to_string(rc));
    }
    dev->UnlockDeviceNow();
    for (int i = 0; i < 100; ++i) {
        m_clock->sleepMillis(200);
        P.nStatus = 4;
        UpdateCB(&P);
    }
    // The scanner restarts with the new firmware; it must answer ready again.
    const uint64_t waited = getCurrentTimes();
    for (;;) {
        dev->LockDeviceRetry();
        const uint32_t ready = dev->TestUnitReady();
        dev->UnlockDeviceNow();
        if (ready == 0) break;
        if (getCurrentTimes() - waited > kReadyLimitMicros) return failed(kNotReady, std::string());
        m_clock->sleepMillis(1000);
    }
    m_bfirmUpdateStatus = false;
    if (m_sink) m_sink->finishing(P.nFuncType);
    P.nStatus = 5;
    UpdateCB(&P);
    trace(plover ? "CM_FlashUpdatePaddingMain_PLOVER End" : "CM_FlashUpdatePaddingMain_FALCON End");
    return 0;
}

} // namespace qv::firmware
