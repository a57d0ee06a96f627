// The overhead scanner's USB flash update: its Motorola S-record image laid into one buffer filled
// with 0xFF, blocks 9 to 48 written and read back, then a new flash information record with the
// written blocks' sums, checked in its turn.

#include "qv/firmware/QVFirmController.h"

#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/FirmImage.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qv::firmware {

namespace {
constexpr uint32_t kFail = 0xFFFFFFFF;
constexpr size_t kImageBuffer = 0x190000;
constexpr uint16_t kFirstBlock = 9, kLastBlock = 48;
constexpr size_t kBlockBytes = 32 * 1024;
constexpr size_t kEntries = 149;

// Lays the S-record image into `buffer`: a data record at 0x10000 or above goes to the current
// position for 0x10000, to 0x70000 for 0x400000, else as far behind the last record as its address
// is; false when a record would leave the buffer.
bool layMotImage(const uint8_t* text, size_t size, std::vector<uint8_t>* buffer) {
    size_t offset = 0, position = 0;
    uint32_t previous = 0;
    bool stored = false;
    while (offset < size) {
        MotRecord r;
        const int type = GetOneRecodeDataMot(text, size, offset, &r);
        if (type == kMotDecodeFailed) return false;
        offset += r.consumed;
        if (type >= 7) break;
        if (type < 1 || type > 3 || r.address < 0x10000) continue;
        int64_t at;
        if (r.address == 0x10000)
            at = stored ? int64_t(position) : 0;
        else if (r.address == 0x400000)
            at = 0x70000;
        else
            at = int64_t(position) + (int64_t(r.address) - int64_t(previous));
        if (at < 0 || uint64_t(at) + r.dataLength > buffer->size()) return false;
        std::memcpy(buffer->data() + at, r.data, r.dataLength);
        position = size_t(at);
        previous = r.address;
        stored = true;
    }
    return true;
}
} // namespace

uint32_t QVFirmController::CM_FlashUpdatePaddingMain_Gannet() {
    const std::string kPrefix = "CM_FlashUpdatePaddingMain_Gannet: ";
    auto trace = [&](const std::string& text) {
        if (logMode()) FIRMLOG(0, (kPrefix + text).c_str());
    };
    trace("CM_FlashUpdatePaddingMain_Gannet Start");
    m_bfirmUpdateStatus = true;
    tag_CBProgressPrm_st& P = g_stCBProgressPrm;
    startProgress(&P, 1, 0);
    m_bUpdateFailed = false;
    const bool forced = m_updateMode == 1;
    QVDevCtlGannet* dev = m_GannetDevCtl;
    qv::device::QVUSBDriver* driver = dev ? dev->Driver() : nullptr;
    bool writing = false;

    auto finish = [&](uint32_t code, double progress, const std::string& text) {
        if (!text.empty()) FIRMLOG(code, (kPrefix + text).c_str());
        if (writing) CM_FlashWriteEnd_Gannet();
        if (driver) driver->UnlockDevice();
        m_bfirmUpdateStatus = false;
        if (progress == double(kProgressFailed)) m_bUpdateFailed = true;
        progressNotification(progress);
        trace("CM_FlashUpdatePaddingMain_Gannet End");
        return code;
    };
    auto failed = [&](uint32_t code, const std::string& text) { return finish(code, kProgressFailed, text); };
    if (!dev || !driver) return failed(kFirmErrGeneral, "no device control");
    while (driver->LockDevice() == kErrLockBusy)
        m_clock->sleepMillis(3);

    const QString path = getUpdateFileName(m_fileInputs);
    if (path.isEmpty()) return failed(kFail, "getUpdateFileName err: lpszFileName == nil");
    const QString version = firmVer();
    if (version.isEmpty()) return failed(kFail, "getFileVersion err:");
    P.nStatus = 1;
    UpdateCB(&P);

    auto scanner = std::make_unique<FLASHVERSIONSOC>();
    auto info = std::make_unique<FLASHDATA>();
    std::memset(scanner.get(), 0, sizeof *scanner);
    std::memset(info.get(), 0, sizeof *info);
    uint32_t rc = CM_GetTargetFlashInfo_Gannet(scanner.get(), info.get());
    if (rc != 0) return failed(rc, "CM_GetTargetFlashInfo_Gannet err: " + std::to_string(rc));
    const QString scannerMain =
        QString::fromLatin1(scanner->mainVersion, int(strnlen(scanner->mainVersion, 4)));
    if (!forced && QString::compare(scannerMain, version, Qt::CaseInsensitive) >= 0)
        return finish(kFail, kProgressNoUpdate,
                      "caseInsensitiveCompare err: cmpRst == NSOrderedSame || cmpRst == NSOrderedDescending");

    // The whole image must decode before anything reaches the scanner.
    const std::optional<QByteArray> loaded = loadSourceFileData(path);
    if (!loaded) return failed(kFail, "loadSourceFileData err: lpData == NULL");
    const auto* text = reinterpret_cast<const uint8_t*>(loaded->constData());
    std::string why;
    if (!checkMotImage(text, size_t(loaded->size()), &why))
        return failed(kFail, "the image file is damaged: " + why);
    std::vector<uint8_t> image(kImageBuffer, 0xFF);
    if (!layMotImage(text, size_t(loaded->size()), &image))
        return failed(kFail, "the image file does not fit the scanner's flash");

    P.nUpdateTotalTime = 47300;
    P.ullOnePercentTime = 473;
    P.nStatus = 2;
    UpdateCB(&P);
    if ((rc = CM_FlashWriteStart_Gannet()) != 0)
        return failed(rc, "CM_FlashWriteStart_Gannet err: " + std::to_string(rc));
    writing = true;
    for (uint16_t block = kFirstBlock; block <= kLastBlock; ++block) {
        const uint8_t* data = image.data() + size_t(block - kFirstBlock) * kBlockBytes;
        if ((rc = CM_FlashWriteByUnit_Gannet(data, block, 32)) != 0)
            return failed(rc, "CM_FlashWriteByUnit_Gannet err: " + std::to_string(rc));
        P.nStatus = 2;
        UpdateCB(&P);
    }
    P.nStatus = 3;
    std::vector<uint8_t> read(kBlockBytes, 0);
    for (uint16_t block = kFirstBlock; block <= kLastBlock; ++block) {
        if ((rc = CM_FlashReadByUnit_Gannet(read.data(), block, 32)) != 0)
            return failed(rc, "CM_FlashReadByUnit_Gannet err: " + std::to_string(rc));
        if (std::memcmp(read.data(), image.data() + size_t(block - kFirstBlock) * kBlockBytes, kBlockBytes) !=
            0)
            return failed(kFail, "compare Flash Write err: " + std::to_string(block));
        P.nStatus = 3;
        UpdateCB(&P);
    }

    P.ullOnePercentTime = uint64_t(20000 / (100 - std::min(P.nCurrentPercent, 99)));
    P.nUpdateTotalTime = 20000;
    P.ullStartTime = getCurrentTimes();
    P.nStep = 0;
    P.nBasePercent = P.nCurrentPercent;
    P.ullLastNotifyTime = 0;

    // The new record: the written blocks' sums, the others' as the scanner had them.
    auto fresh = std::make_unique<FLASHDATA>();
    std::memset(fresh.get(), 0, sizeof *fresh);
    fresh->head = info->head;
    fresh->count = info->count;
    for (size_t i = 0; i < kEntries; ++i) {
        uint8_t* e = fresh->entries[i].b;
        const uint8_t* was = info->entries[i].b;
        e[0] = was[0], e[1] = was[1];
        if (i >= kFirstBlock && i <= kLastBlock) {
            uint32_t sum = 0;
            const uint8_t* data = image.data() + (i - kFirstBlock) * kBlockBytes;
            for (size_t k = 0; k < kBlockBytes; ++k)
                sum += data[k];
            e[2] = uint8_t(sum >> 8), e[3] = uint8_t(sum);
        } else {
            e[2] = was[2], e[3] = was[3];
        }
    }
    auto sent = std::make_unique<FLASHDATA>(*fresh);
    if ((rc = CM_FlashInformationSend_Gannet(fresh.get())) != 0)
        return failed(rc, "CM_FlashInformationSend_Gannet err: " + std::to_string(rc));
    if ((rc = CM_GetFlashInfomationData_Gannet(info.get())) != 0) return failed(rc, std::string());
    for (size_t i = 0; i < kEntries; ++i)
        if (std::memcmp(info->entries[i].b, sent->entries[i].b, 4) != 0)
            return failed(kFail, "compare flash information err: " + std::to_string(i));

    P.nStatus = 4;
    UpdateCB(&P);
    if ((rc = CM_FlashWriteEnd_Gannet()) != 0) {
        FIRMLOG(rc, (kPrefix + "CM_FlashWriteEnd_Gannet err: " + std::to_string(rc)).c_str());
        return failed(rc, std::string());
    }
    writing = false;
    driver->UnlockDevice();
    if (m_sink) m_sink->finishing(P.nFuncType);
    for (int i = 0; i < 100; ++i) {
        m_clock->sleepMillis(200);
        P.nStatus = 4;
        UpdateCB(&P);
    }
    m_bfirmUpdateStatus = false;
    P.nStatus = 5;
    UpdateCB(&P);
    trace("CM_FlashUpdatePaddingMain_Gannet End");
    return 0;
}

} // namespace qv::firmware
