// The Wren family's device sequence: opening the scanner, its condition and readiness checks, the
// scan-button poll, the feeder check, the lamp and the paper.

#include "qv/device/QVDevCtlWren.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr uint64_t kLampLimitMicros = 120000000; // 2 minutes
constexpr char kBootRomName[] = "SCANNER         ";
} // namespace

QVDevCtlWren::QVDevCtlWren(QVScanHost* host, qv::Clock* clock)
    : QVDevCtl(host, clock), m_frontDustMap(kWrenSensorColumns, 0), m_backDustMap(kWrenSensorColumns, 0) {
    m_secondE2T.fill(0xFF);
}

QVDevCtlWren::~QVDevCtlWren() {
    // The page loop calls into this class; it must end before the members go.
    m_bStopRequested = true;
    JoinScanThread();
}

const char* QVDevCtlWren::ExpectedProductName(uint16_t productId) const {
    switch (productId) {
    case 0x1156:
        return "Quvindra Wren   ";
    case 0x117F:
        return "Quvindra WrenM  ";
    default:
        return nullptr;
    }
}

uint32_t QVDevCtlWren::DoCreateDevice() {
    uint32_t rc;
    if ((rc = DownloadFirmware()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Downloading firmware failed");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Update AC or USB information failed");
    m_bPowerFlag = status.powerFlag;
    m_bWideLineFlag = status.wideLineFlag;
    if ((rc = PowerLEDCtl(1)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Turn on the power LED (blue) failed");
    if ((rc = DoCheckDeviceCondition()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Checking device condition failed");
    if ((rc = SetFirstReadDate()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Setting read date failed");
    if ((rc = GetDeviceID()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Get Device ID is failed");
    std::memcpy(m_props.serial, m_szDeviceID, sizeof m_szDeviceID);
    uint8_t e[256] = {0};
    uint32_t got = 0;
    if ((rc = E2TRead(e, sizeof e, &got)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "E2TRead failed");
    m_props.escanSupport = (e[127] & 0x10) ? 1 : 0;
    // A report the scanner kept for the host is taken once: its flag is reset (without a commit,
    // as the scanner expects).
    if (e[190] != 0) {
        const uint8_t zero = 0;
        if ((rc = E2TWrite(190, 1, &zero)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "E2TWrite failed");
    }
    return QV_OK;
}

uint32_t QVDevCtlWren::DoCheckDeviceCondition() {
    Wren_DEVICE_STATUS status;
    uint32_t rc;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    Wren_HARDWARE_INFO info;
    if ((rc = GetHardwareInfo(&info)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    const char* name = reinterpret_cast<const char*>(info.bytes + 9);
    if (status.firmwareFlag) {
        const char* expected = ExpectedProductName(m_pobjQVUSBDriver->ProductID());
        // The name and its terminator.
        if (!expected || std::memcmp(name, expected, 17) != 0)
            return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
        std::memcpy(m_props.firmware, m_szRevision, 5);
        m_props.powerState = status.wideLineFlag;
    } else if (std::memcmp(name, kBootRomName, 17) != 0) {
        return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    }
    return QV_OK;
}

uint32_t QVDevCtlWren::DoCheckScanReady() {
    Wren_DEVICE_STATUS status;
    uint32_t rc = QV_OK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((rc = GetHardwareStatus(&status)) == QV_OK) break;
        m_clock->sleepMillis(100);
    }
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    m_bPowerFlag = status.powerFlag;
    m_bWideLineFlag = status.wideLineFlag;
    if (status.errorFlag)
        if (const uint32_t e = GetProperError(status.errorCode); e != QV_OK)
            return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

uint32_t QVDevCtlWren::DoButtonDectect(bool* pressed) {
    Wren_ADF_INFO adf;
    const uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if (adf.word & kWrenAdfScanButton) {
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    return rc;
}

uint32_t QVDevCtlWren::DoADFCheck() {
    Wren_ADF_INFO adf;
    uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if (adf.word & kWrenAdfCoverOpen) return QV_DEVFAIL(kSrc, QV_ERR_COVER_OPEN, "ADFCoverOpen");
    if (adf.word & kWrenAdfNoPaper) return QV_DEVFAIL(kSrc, QV_ERR_NO_PAPER, "No paper");
    if (adf.word & kWrenAdfJamAtTop) return QV_DEVFAIL(kSrc, QV_ERR_PAPER_JAM, "Paper jam(bfTop)");
    Wren_DEVICE_STATUS status;
    if ((rc = GetHardwareStatus(&status)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting hardware status failed");
    if (status.errorFlag)
        if (const uint32_t e = GetProperError(status.errorCode); e != QV_OK)
            return QV_DEVFAIL(kSrc, e, "Get proper error");
    return QV_OK;
}

uint32_t QVDevCtlWren::DoTryLampOn() {
    const uint64_t start = m_clock->nowMicros();
    uint32_t rc;
    while ((rc = LampControl(true)) != QV_OK)
        if (m_clock->nowMicros() - start > kLampLimitMicros)
            return QV_DEVFAIL(kSrc, rc, "Lamp is not ready over 2 minutes");
    m_nAGCPageCounter = 0;
    return QV_OK;
}

uint32_t QVDevCtlWren::DoLoadPaper(bool* first, bool* end) {
    if (!first || !end) return QV_ERR_BAD_ARGUMENT;
    uint32_t rc;
    if ((rc = PaperControl(false)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Paper control failed");
    if (!*first) {
        Wren_ADF_INFO adf;
        if ((rc = GetADFInformation(&adf)) != QV_OK)
            return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
        if (adf.word & kWrenAdfNoFurtherSheet) {
            *end = true;
            return QV_OK;
        }
    }
    rc = PaperControl(true);
    if (rc == QV_OK) {
        *first = false;
        return QV_OK;
    }
    if (rc == QV_ERR_NO_PAPER) {
        if (*first) return QV_DEVFAIL(kSrc, rc, "Paper control failed");
        *end = true;
        return QV_OK;
    }
    return rc;
}

uint32_t QVDevCtlWren::GetImg(uint8_t* buffer, uint32_t length) {
    uint32_t rc;
    if ((rc = GetLittleImageDataCmd()) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Getting little image data failed");
    uint32_t got = 0;
    if ((rc = GetImageData(buffer, length, &got)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Receiving image data failed");
    return QV_OK;
}

} // namespace qv::device
