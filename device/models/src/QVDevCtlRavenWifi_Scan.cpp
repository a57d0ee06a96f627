// The Wi-Fi device class's scan cycle: pre-read mode, scan parameters and window, the job, the
// sheets and their images, image information and the paper checks between sheets.

#include "qv/device/QVDevCtlRavenWifi.h"

#include "qv/device/DevLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlRavenWifi";

constexpr uint32_t kAuto = 0x8001, kCustom = 0x8002, kLong = 0x8003, kCardSmall = 0x8036;

void putBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
int jpegKey(const QVariantMap& info, const char* key) {
    return info.value(QString::fromLatin1(key)).toInt();
}
uint16_t windowResolution(uint16_t r) {
    return (r == 200 || r == 300 || r == 600) ? r : 150;
}
} // namespace

bool QVDevCtlRavenWifi::CombinedTransfer() const {
    const uint8_t t = m_ucHardWareType;
    return m_props.paperSize == kLong || (m_props.xRes == 600 && m_props.yRes == 600) ||
           ((t == 17 || t == 19) && m_scan.feedModeSelector == 2);
}

uint32_t QVDevCtlRavenWifi::DoScanModeSetting() {
    const uint32_t rc = DoSetPreReadMode();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "SetPreReadMode failed");
    return rc;
}

uint32_t QVDevCtlRavenWifi::PreReadArea(uint32_t* width, uint32_t* length) const {
    const uint8_t t = m_ucHardWareType;
    const uint32_t code = m_props.paperSize;
    static constexpr uint32_t known[] = {1, 2, 3, 4, 5, 7, 13, 52, 53, kAuto, kCustom, kLong, kCardSmall};
    if (std::find(std::begin(known), std::end(known), code) == std::end(known))
        return QV_DEVFAIL(kSrc, QV_ERR_PAGE_SIZE,
                          (t == 16 || t == 32) ? "Proper page size" : "Page size error");
    if (t == 17 || t == 19) {
        *width = 10448;
        const bool longPaper =
            m_scan.feedModeSelector == 2 || (t == 19 && m_bLongPaperBit && m_scan.commonValue49 == 1);
        *length = longPaper ? (m_props.yRes == 600 ? 17828 : 145216) : 17628;
        return QV_OK;
    }
    if (t == 50) {
        *width = 10368;
        *length = m_scan.paperPath != 0 ? 17424 : code == kLong ? 145024 : 17232;
        return QV_OK;
    }
    const bool robin = t == 32;
    struct Area {
        uint32_t code, w, l, robinW, robinL;
    };
    static constexpr Area table[] = {
        {1, 9921, 14032, 9936, 14032},      {2, 8598, 12142, 8608, 12144},
        {3, 10200, 13200, 10208, 13200},    {4, 10200, 16800, 10208, 16800},
        {5, 6992, 9921, 6992, 9920},        {7, 6047, 8598, 6048, 8600},
        {13, 4961, 6992, 4960, 6992},       {52, 4724, 6992, 4736, 6992},
        {53, 10448, 4724, 10368, 4724},     {kCardSmall, 10448, 4724, 10368, 4724},
        {kLong, 10448, 41424, 10368, 42307}};
    if (code == kCustom) {
        *width = uint32_t(m_props.customWidth * 1200);
        *length = uint32_t(m_props.customHeight * 1200);
        return QV_OK;
    }
    if (code == kAuto) {
        *width = robin ? 10368 : 10448;
        *length = robin ? (m_props.xRes == 600 ? 17828 : 42307) : 17628;
        return QV_OK;
    }
    for (const Area& a : table)
        if (a.code == code) {
            *width = robin ? a.robinW : a.w;
            *length = robin ? a.robinL : a.l;
        }
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoSetPreReadMode() {
    if (m_ucHardWareType == 51) return QV_OK;
    uint32_t width = 0, length = 0;
    const uint32_t area = PreReadArea(&width, &length);
    if (area != QV_OK) return area;
    uint16_t x = m_props.xRes, y = uint16_t(m_props.yRes);
    if (m_ucHardWareType == 32) x = y = m_props.xRes == 600 ? 600 : 300;
    uint8_t r[32] = {0};
    std::memcpy(r, &x, 2);
    std::memcpy(r + 2, &y, 2);
    std::memcpy(r + 4, &width, 4);
    std::memcpy(r + 8, &length, 4);
    const uint16_t five = 5;
    std::memcpy(r + 12, &five, 2);
    const uint32_t rc =
        Telegram("DoSetPreReadMode", [&](QVWifiScannerLink& l, int* st) { return l.setPreReadMode(r, st); });
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "setParams is failed");
    return rc;
}

uint8_t QVDevCtlRavenWifi::JpegQualityFor(uint16_t xRes) const {
    const uint8_t t = m_ucHardWareType;
    const QVariantMap& app = m_scan.appInfo;
    if (t == 16) {
        if (m_props.jpegQuality != 0) return uint8_t(jpegKey(app, "JepgQualityAuto"));
        auto orDefault = [&](const char* key, int fallback) {
            const int v = jpegKey(app, key);
            return uint8_t(v ? v : fallback);
        };
        switch (xRes) {
        case 150:
            return orDefault("JepgQuality150", 5);
        case 200:
            return orDefault("JepgQuality200", 5);
        case 300:
            return orDefault("JepgQuality300", 0);
        case 600:
            return orDefault("JepgQuality600", 10);
        default:
            return uint8_t(jpegKey(app, "JepgQualityAuto"));
        }
    }
    uint8_t q = xRes == 600 ? 10 : xRes == 300 ? 13 : (xRes == 150 || xRes == 200) ? 5 : 0;
    if (t == 19 && (xRes == 150 || xRes == 200) && m_bCompressionVariantBit) q = 7;
    if (t == 19 && m_scan.jpegQualityManual != -1) q = uint8_t(m_scan.jpegQualityManual);
    return q;
}

void QVDevCtlRavenWifi::MakeWindowDescriptor(const QVPetrel_WINDOW_INFO* w, uint8_t* d) const {
    const uint8_t t = m_ucHardWareType;
    std::memset(d, 0, 48);
    putBE16(d, 0x1000);
    const uint16_t x = windowResolution(w->xRes), y = windowResolution(w->yRes);
    std::memcpy(d + 2, &x, 2);
    std::memcpy(d + 4, &y, 2);
    d[6] = 5;
    uint8_t compression = 0x81;
    if (t == 19) {
        if (m_scan.compressionOverride != -1) compression = uint8_t(m_scan.compressionOverride);
        if (m_bCompressionVariantBit) compression = 0x82;
    }
    if (t == 50 && w->xRes == 300) compression = 0x82;
    d[7] = compression;
    d[8] = JpegQualityFor(w->xRes);
    std::memcpy(d + 10, &w->width, 4);
    std::memcpy(d + 14, &w->length, 4);
    d[18] = 4;
    if (t == 50) d[30] = (m_scan.escan || w->xRes != 600) ? 1 : 0;
}

uint32_t QVDevCtlRavenWifi::SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO*) {
    if (!front) return QV_ERR_BAD_ARGUMENT;
    const uint8_t t = m_ucHardWareType;
    const bool hostIdFamily = IsHostIdFamily(), robin = t == 32, desktop = !robin;
    const uint32_t code = m_props.paperSize;
    const uint8_t selector = m_scan.feedModeSelector;
    uint8_t p[32] = {0};
    p[1] = (t == 16 || t == 17 || t == 19 || (t == 50 && m_scan.paperPath == 0)) ? 3
           : (t == 50 && m_scan.paperPath == 1)                                  ? 6
                                                                                 : 1;
    p[2] = hostIdFamily ? 1 : (code == kAuto || code == kLong) ? 1 : 0;
    p[3] = hostIdFamily ? 1 : (code == kAuto || code == kLong || code == kCardSmall || code == 53) ? 1 : 0;
    const uint8_t mf = m_props.multiFeed;
    if ((t == 17 || t == 19) && selector == 2)
        p[4] = 0xD0;
    else if (t == 50)
        p[4] = (mf == 1 || m_scan.paperPath == 1) ? 0 : 0x88;
    else
        p[4] = mf == 1 ? 0 : mf == 2 ? 0xD0 : 0x88;
    if (t == 16 || t == 50)
        p[6] = 0xC1;
    else if (t == 17 || t == 19)
        p[6] = selector == 2 ? 0xC0 : 0xC1;
    else
        p[6] = m_scan.cropScan ? 0xC1 : 0x80;
    p[7] = p[8] = 0x80;
    p[9] = robin ? 0xD0 : 0x80;
    const QVariantMap& app = m_scan.appInfo;
    uint8_t b10 = 0x80;
    if (desktop) {
        const uint8_t choice = m_props.jpegQuality;
        const uint16_t x = front->xRes;
        if (choice == 1)
            b10 = jpegKey(app, "JepgQualityAuto") ? 0x80 : 0x90;
        else if (choice != 0)
            b10 = 0x90;
        else if (x == 150 || x == 200 || x == 600)
            b10 = 0x80;
        else if (x == 300)
            b10 = jpegKey(app, "JepgQuality300") ? 0x80 : 0x90;
        else
            b10 = 0x90;
    }
    p[10] = b10;
    p[11] = p[12] = 0x80;
    const bool longPath = code == kLong || (front->xRes == 600 && front->yRes == 600) ||
                          ((t == 17 || t == 19) && selector == 2);
    if (longPath && desktop) p[13] = 0x80;
    if (t == 50 && m_scan.paperPath == 1)
        p[28] = (m_scan.commonValue17 != 0 && m_scan.needCheckRPP) ? 0x30 : 0x20;
    if (robin) p[14] = 0, p[15] = code == kAuto ? 1 : 0;
    p[31] = 0x30;
    uint8_t d[48];
    MakeWindowDescriptor(front, d);
    const uint32_t rc =
        Telegram("SetWindow", [&](QVWifiScannerLink& l, int* st) { return l.setParams(p, d, st); });
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "setParams is failed");
    return rc;
}

uint32_t QVDevCtlRavenWifi::DoBatch(bool start) {
    if (start == m_bBatchMode) return QV_OK;
    if (!m_bDeviceOpened) {
        m_bBatchMode = false;
        return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    }
    if (!m_pPCWIFIFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pPCWIFIFrmwk is NULL");
    const uint8_t t = m_ucHardWareType;
    int status = 0;
    uint32_t rc = start ? m_pPCWIFIFrmwk->startJob((t == 17 || t == 19) ? m_scan.jobMode : 0, &status)
                        : m_pPCWIFIFrmwk->endJob(&status);
    if (rc != QV_OK) {
        SetAndConvertScannerStatus(status);
        if (t == 50 && start && rc == QV_WIFI_SEND_RECEIVE &&
            (m_bCloudOccupied || (m_bOccupied && !m_bOverWifi)))
            rc = QV_WIFI_ALREADY_OCCUPIED;
        return QV_DEVFAIL(kSrc, rc, "startJob or EndJob is Failed");
    }
    if (status != 0) {
        m_bBatchMode = false;
        return QV_DEVFAIL(kSrc, QV_ERR_STATUS_NOT_GOOD, "Status not good");
    }
    m_bBatchMode = start;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoScannerControl(uint8_t code) {
    return Telegram("DoScannerControl",
                    [&](QVWifiScannerLink& l, int* st) { return l.scannerControl(code, st); });
}

uint32_t QVDevCtlRavenWifi::DoStartScan() {
    const uint32_t rc =
        Telegram("DoStartScan", [&](QVWifiScannerLink& l, int* st) { return l.startPaper(st); });
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "startPaper is Failed");
    m_bReadPending = true;
    return QV_OK;
}

void QVDevCtlRavenWifi::ReleaseImageData(uint8_t** data) {
    if (!data || !*data) return;
    if (m_pPCWIFIFrmwk) m_pPCWIFIFrmwk->deleteImageData(data);
    *data = nullptr;
}

uint32_t QVDevCtlRavenWifi::DoGetImageData(uint8_t** front, uint32_t* frontSize, uint8_t** back,
                                           uint32_t* backSize) {
    if (m_props.scanFace == 2) return QV_OK;
    QVWifiScannerLink* link = Link("DoGetImageData");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    if (!front || !frontSize) return QV_ERR_BAD_ARGUMENT;
    const bool both = m_props.scanFace == 0, robin = m_ucHardWareType == 32;
    if (both && (!back || !backSize)) return QV_ERR_BAD_ARGUMENT;
    // The framework's buffers, always handed back to it; the caller gets copies.
    uint8_t *f = nullptr, *b = nullptr;
    uint32_t fn = 0, bn = 0;
    uint8_t* outFront = nullptr;
    uint8_t* outBack = nullptr;
    int status = 0;
    uint32_t rc = QV_OK;
    if (robin && !both) {
        rc = link->getImageData(0, &f, &fn, &status);
    } else if (CombinedTransfer()) {
        rc = link->getImageDataForMutualTransfer(&f, &fn, &b, &bn, &status);
    } else {
        rc = link->getImageData(0, &f, &fn, &status);
        if (rc == QV_OK) rc = link->getImageData(0x80, &b, &bn, &status);
    }
    auto copy = [](const uint8_t* src, uint32_t n) {
        uint8_t* p = static_cast<uint8_t*>(std::malloc(n ? n : 1));
        if (p && n) std::memcpy(p, src, n);
        return p;
    };
    if (rc == QV_OK) {
        outFront = copy(f, fn);
        if (both) outBack = copy(b, bn);
        if (!outFront || (both && !outBack)) rc = QV_ERR_GENERAL;
    }
    ReleaseImageData(&f);
    ReleaseImageData(&b);
    if (rc != QV_OK) {
        std::free(outFront);
        std::free(outBack);
        if (rc == QV_ERR_GENERAL) return QV_DEVFAIL(kSrc, rc, "No memory for the page images");
        SetAndConvertScannerStatus(status);
        m_bReadPending = false;
        if (!robin) return QV_DEVFAIL(kSrc, rc, "Getting image data failed");
        const uint32_t mapped = DoCheckReturnError(rc);
        if (mapped != QV_ERR_PAPER_JAM) return mapped;
        return ReexamineNetworkJam(this, true);
    }
    m_bReadPending = false;
    *front = outFront;
    *frontSize = fn;
    if (both) {
        *back = outBack;
        *backSize = bn;
    }
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetImageDataInfo(uint8_t, QV_IMAGEDATA_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    uint8_t r[32] = {0};
    const uint32_t rc = Telegram("GetImageDataInfo",
                                 [&](QVWifiScannerLink& l, int* st) { return l.getImageInfo(0x80, r, st); });
    if (rc != QV_OK) return rc;
    std::memcpy(&info->pixelsPerLine, r, 4);
    std::memcpy(&info->windowLines, r + 4, 4);
    std::memcpy(&info->pageLines, r + 12, 4);
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetPaperLength(uint8_t, uint16_t* length) {
    if (!length) return QV_ERR_BAD_ARGUMENT;
    uint8_t r[12] = {0};
    const uint32_t rc = Telegram("GetPaperLength",
                                 [&](QVWifiScannerLink& l, int* st) { return l.getImageInfo(0x81, r, st); });
    if (rc != QV_OK) return rc;
    std::memcpy(length, r + 4, 2);
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoLoadPaperEx(bool*, bool* end, const uint8_t* front, uint32_t frontLength,
                                          QV_SCAN_PARAMS* params) {
    uint8_t raw[48] = {0};
    uint32_t rc = GetRawHardwareStatus(raw);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    const bool multiFeed =
        (m_props.multiFeed == 2 || m_scan.feedModeSelector == 2) && raw[7] == 85 && (raw[6] & 1);
    const bool paperEnd = raw[6] & 0x80;
    if (!paperEnd) {
        if (front && frontLength > 0 && params) {
            const uint8_t t = m_ucHardWareType;
            const bool judge = t == 32 ||
                               ((t == 16 || t == 17 || t == 19) && IsA3CarrierSheetSize(m_props.paperSize)) ||
                               (t == 50 && m_scan.paperPath == 1 && IsA3CarrierSheetSize(m_props.paperSize));
            if (judge) DoJudgeCarrierSheetForUSSensor(front, frontLength, params);
        }
        return multiFeed ? QV_DEVFAIL(kSrc, QV_ERR_MULTIFEED_AT_LOAD, "Multi feed checkout") : QV_OK;
    }
    if (end) *end = true;
    rc = GetProperError();
    if (rc == QV_OK) return QV_OK;
    if (rc == QV_ERR_NO_SENSE) return multiFeed ? uint32_t(QV_ERR_MULTIFEED_AT_LOAD) : QV_OK;
    return QV_DEVFAIL(kSrc, rc, "EJECT the paper after scan end");
}

uint32_t QVDevCtlRavenWifi::NeedLoadPaper(bool* needLoad, bool* button) {
    if (needLoad) *needLoad = false;
    if (button) *button = false;
    if (m_ucHardWareType != 32) return QV_OK;
    uint8_t raw[48] = {0};
    const uint32_t rc = GetRawHardwareStatus(raw);
    if (rc != QV_OK) return rc;
    if (needLoad) *needLoad = !(raw[3] & 0x80) && (raw[2] & 0x80);
    if (button) *button = raw[4] & 1;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::ReadJamStatus(int32_t* batteryLevel, int32_t* edgeField) {
    uint8_t raw[48] = {0};
    const uint32_t rc = GetRawHardwareStatus(raw);
    if (rc != QV_OK) return rc;
    if (batteryLevel) *batteryLevel = raw[18];
    if (edgeField) *edgeField = raw[7];
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::GetCurlewHardwareStatus(QVCurlew_HARDWARE_STATUS* out) {
    if (!out) return QV_ERR_BAD_ARGUMENT;
    uint8_t b[48] = {0};
    const uint32_t rc = GetRawHardwareStatus(b);
    if (rc != QV_OK) return rc;
    auto bit = [&](int byte, int n) { return uint8_t((b[byte] >> n) & 1); };
    uint8_t* f = out->flags;
    const uint8_t head[8] = {bit(2, 7), bit(3, 7), bit(3, 5), bit(4, 7),
                             bit(4, 5), bit(4, 0), bit(6, 7), bit(6, 0)};
    std::memcpy(f, head, 8);
    const int32_t errorNumber = int8_t(b[7]);
    std::memcpy(f + 8, &errorNumber, 4);
    const int32_t battery = b[18];
    std::memcpy(f + 28, &battery, 4);
    return QV_OK;
}

void QVDevCtlRavenWifi::ReleaseNetworkDevice() {
    // The host-id family keeps its connection between batches.
    if (!IsHostIdFamily()) CloseConnection();
    UnlockDevice();
}

uint32_t QVDevCtlRavenWifi::CreateMainScanThread() {
    return StartScanThread(&QVDevCtl::ScanPapers_RavenWifi);
}

uint32_t QVDevCtlRavenWifi::DoADFCheck() {
    uint8_t raw[48] = {0};
    const uint32_t rc = GetRawHardwareStatus(raw);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    const uint32_t e = GetProperError();
    if (e >= 0xD0040004 && e <= 0xD0040008) return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoClearDeviceDataBuf(bool cancel) {
    if (!cancel && !m_bReadPending) return QV_OK;
    const uint32_t rc = CancelReadImageData();
    if (rc == QV_OK) m_bReadPending = false;
    return rc;
}

} // namespace qv::device
