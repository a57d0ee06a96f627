#include "qv/device/QVDevCtlThrush.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <atomic>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlThrush";
std::atomic<int> g_compressionType{-1};
std::atomic<int> g_jpegQualityManual{-1};

bool longFamily(uint8_t t) {
    return t == 17 || t == 18 || t == 19 || t == 50 || t == 51 || t == 52;
}
} // namespace

void QVDevCtlThrush::SetCompressionOverrides(int compressionType, int jpegQualityManual) {
    g_compressionType = compressionType;
    g_jpegQualityManual = jpegQualityManual;
}

QVDevCtlThrush::~QVDevCtlThrush() {
    m_bStopRequested = true;
    JoinScanThread();
}

uint32_t QVDevCtlThrush::DoInitailize(std::string* out) {
    return QVDevCtlPetrel::DoInitailize(out);
}

uint32_t QVDevCtlThrush::DoCreateDevice() {
    uint32_t rc;
    if ((rc = SetFirstReadDate()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Setting first read date failed");
        return rc;
    }
    const uint16_t pid = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->ProductID() : 0;
    if ((pid == 995 || pid == 794) && (rc = GetEmmcInfoForTamarack()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "GetEmmcInfoForTamarack is failed");
        return rc;
    }
    const char* failedStep = nullptr;
    if ((rc = ReadDeviceIdentity(&failedStep)) != QV_OK) QV_DEVLOG(kSrc, rc, failedStep);
    return rc;
}

const char* QVDevCtlThrush::ExpectedProductName(uint16_t pid) const {
    switch (pid) {
    case 0x10FE:
        return "Quvindra Thrush ";
    case 0x1135:
        return "Quvindra ThrushM";
    case 0x1155:
        return "Quvindra Pipit  ";
    case 0x116F:
        return "Quvindra PipitM ";
    default:
        return nullptr;
    }
}

uint32_t QVDevCtlThrush::DoCheckDeviceCondition() {
    QVPetrel_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting hardware information failed");
        return rc;
    }
    const char* expected = ExpectedProductName(m_pobjQVUSBDriver->ProductID());
    if (!NamesProduct(info, expected)) {
        QV_DEVLOG(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
        return QV_ERR_WRONG_PRODUCT;
    }
    KeepFirmware(info);
    return QV_OK;
}

// Scan property limits of the Thrush and Pipit models, in the order they are checked.
constexpr PropLimit kThrushLimits[] = {
    {PropField::ScanFace, 1, 3, QV_ERR_SCAN_FACE, "Scan face error"},
    {PropField::XResolution, 1, 600, QV_ERR_X_RESOLUTION, "X directroy DPI error"},
    {PropField::YResolution, 1, 600, QV_ERR_Y_RESOLUTION, "Y directroy DPI error"},
    {PropField::CustomWidth, kNoLowerLimit, 8.706666666666667, QV_ERR_CUSTOM_PAPER_SIZE,
     "Paper size error(width error)"},
    {PropField::WidthDots, 9, 5224, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(width error)"},
    {PropField::CustomLength, kNoLowerLimit, 34, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(length error)"},
    {PropField::LengthDots, 1, 20400, QV_ERR_CUSTOM_PAPER_SIZE, "Paper size error(length error)"},
    {PropField::MultiFeed, kNoLowerLimit, 2, QV_ERR_MIXED_PAPER_SIZE, "Mixed paper size error"},
    {PropField::ColorMode, kNoLowerLimit, 3, QV_ERR_COLOR_MODE, "Color mode error"},
    {PropField::DocumentMode, kNoLowerLimit, 1, QV_ERR_GAMMA_TYPE, "GAMMA convert type error"},
    {PropField::SkipBlank, kNoLowerLimit, 1, QV_ERR_BLANK_SKIP, "Skipping the blank page failed"},
    {PropField::Skew, kNoLowerLimit, 1, QV_ERR_DIRECTION_ADJUST, "Direction adjust error"},
    {PropField::Orientation, kNoLowerLimit, 1, QV_ERR_INCLINATION_ADJUST, "Inclination adjust error"},
    {PropField::Compression, kNoLowerLimit, 1, QV_ERR_COMPRESS_TYPE, "Compress type error"},
};

uint32_t QVDevCtlThrush::DoCheckPropList() {
    if (const PropLimit* l = FirstBrokenLimit(m_props, kThrushLimits))
        return QV_DEVFAIL(kSrc, l->code, l->message);
    return QV_OK;
}

uint32_t QVDevCtlThrush::DoScanModeSetting() {
    uint8_t p3c[8] = {0x3C, 0x06, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00};
    if (m_props.paperSize == 53) p3c[3] = 0x80;
    if (m_props.paperSize == PAPER_AUTO) {
        p3c[3] = 0x80;
        p3c[5] = 0xC0;
    }
    uint32_t rc = ModeSelect(p3c);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Selecting mode failed");
        return rc;
    }
    uint8_t p38[8] = {0x38, 0x06, 0x89, 0, 0, 0, 0, 0};
    if (m_props.multiFeed == 1) p38[2] = 0x80;
    rc = ModeSelect(p38);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "Selecting mode failed");
    return rc;
}

uint32_t QVDevCtlThrush::DoSetWindowInfo() {
    QVPetrel_WINDOW_INFO& w = m_stWindowInfo;
    const uint8_t t = m_ucHardWareType;
    const uint32_t ps = m_props.paperSize;
    uint16_t xRes = m_props.xRes;
    uint16_t yRes = uint16_t(m_props.yRes);
    if ((t == 51 || t == 52) && xRes != 600) xRes = yRes = 300;
    const uint32_t fullWidth = (t == 50 || t == 51 || t == 52) ? 10368 : 10448;
    uint32_t width = fullWidth, length = 0;
    auto longPageSetting = [&] {
        const auto v = m_host ? m_host->profileCommonKeyValue(49) : std::nullopt;
        return v && *v == 1;
    };
    if (longFamily(t)) {
        switch (ps) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 13:
        case 52:
        case 53:
        case PAPER_AUTO:
        case PAPER_CUSTOM:
        case PAPER_LONG:
        case PAPER_CARD_SMALL:
            break;
        default:
            QV_DEVLOG(kSrc, QV_ERR_PAGE_SIZE, "Page size error");
            return QV_ERR_PAGE_SIZE;
        }
        if (t == 51 || t == 52) {
            const bool longPage = ps == PAPER_LONG || longPageSetting() || m_nSeparationMode == 2;
            if (longPage)
                length = yRes == 600 ? 17424 : 145216;
            else
                length = (t == 51 && m_bSupport500DocLen == 1 && xRes != 600) ? 24240 : 17424;
        } else if (m_nSeparationMode == 2 || (t == 19 && m_bAEDevice == 1 && longPageSetting())) {
            length = yRes == 600 ? 17828 : 145216;
        } else if (ps == PAPER_LONG && t == 18) {
            length = 145216;
        } else if (t == 50) {
            length = m_nReadingMethod != 0 ? 17424 : (ps == PAPER_LONG ? 145024 : 17232);
        } else {
            length = 17628;
        }
    } else {
        switch (ps) {
        case 1:
            width = 9921, length = 14032;
            break;
        case 2:
            width = 8598, length = 12142;
            break;
        case 3:
            width = 10200, length = 13200;
            break;
        case 4:
            width = 10200, length = 16800;
            break;
        case 5:
            width = 6992, length = 9921;
            break;
        case 7:
            width = 6047, length = 8598;
            break;
        case 13:
            width = 4961, length = 6992;
            break;
        case 52:
            width = 4724, length = 6992;
            break;
        case 53:
        case PAPER_CARD_SMALL:
            length = t == 16 ? 4724 : 4252;
            break;
        case PAPER_AUTO:
            length = 17628;
            break;
        case PAPER_CUSTOM:
            width = uint32_t(m_props.customWidth * 1200.0);
            length = uint32_t(m_props.customHeight * 1200.0);
            break;
        case PAPER_LONG:
            length = 41424;
            break;
        default:
            QV_DEVLOG(kSrc, QV_ERR_PAGE_SIZE, "Page size error");
            return QV_ERR_PAGE_SIZE;
        }
    }
    w.xRes = xRes;
    w.yRes = yRes;
    w.ulX = w.ulY = 0;
    w.width = w.vendorWidth = width;
    w.length = w.vendorLength = length;
    m_bFixedPaperSize = (ps == PAPER_AUTO || ps == PAPER_LONG) ? 0 : 1;
    w.imageComposition = 5;
    w.reverseImage = 0;

    auto argumentByResolution = [&] {
        if (xRes == 150 || xRes == 200) return uint8_t((t == 19 && m_bJpegType2) ? 7 : 5);
        return uint8_t(xRes == 600 ? 10 : 13);
    };
    if (t == 51 || t == 52) {
        w.compressionType = 0x82;
        w.compressionArgument = 4;
    } else if (t == 18 || t == 19) {
        const int ct = g_compressionType.load();
        w.compressionType = ct == -1 ? 0x81 : uint8_t(ct);
        if (t == 19 && m_bJpegType2) w.compressionType = 0x82;
        w.compressionArgument = argumentByResolution();
        const int q = g_jpegQualityManual.load();
        if (q != -1) w.compressionArgument = uint8_t(q);
    } else if (t == 17 || t == 50) {
        w.compressionType = 0x81;
        w.compressionArgument = argumentByResolution();
    } else {
        w.compressionType = 0x81;
        w.compressionArgument = 5;
    }
    w.flagA = longFamily(t) && m_host && m_host->readCommonIntValue(21) == 1 ? 1 : 0;
    w.flagB = (t == 50 && (m_props.writeOnly[PROP_ESCAN_MODE] != 0 || xRes != 600)) ? 1 : 0;
    w.vendorByte = 0;

    uint32_t rc = QV_OK;
    switch (m_props.scanFace) {
    case 3:
        if ((rc = SetWindow(&w, &w)) != QV_OK) QV_DEVLOG(kSrc, rc, "Double faces, and setting window failed");
        break;
    case 2:
        if ((rc = SetWindow(nullptr, &w)) != QV_OK)
            QV_DEVLOG(kSrc, rc, "Back face, and setting window failed");
        break;
    case 1:
        if ((rc = SetWindow(&w, nullptr)) != QV_OK)
            QV_DEVLOG(kSrc, rc, "Front face, and setting Window failed");
        break;
    default:
        break;
    }
    return rc;
}

uint32_t QVDevCtlThrush::DoADFCheck() {
    QVPetrel_HARDWARE_STATUS st{};
    uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting hardware status failed");
        return rc;
    }
    rc = QVDevCtlPetrel::DoADFCheck();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "(Petrel) Checking ADF failed");
    return rc;
}

uint32_t QVDevCtlThrush::DoAdjustmentAfterPageScan(bool firstPage, QV_IMAGEDATA_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    const uint8_t side = SideOfScanFace();
    const uint8_t t = m_ucHardWareType;
    double y = m_props.yRes;
    if (t == 51 || t == 52) y = m_props.yRes == 600 ? 600.0 : 300.0;
    const char* infoText = side == 0x80
                               ? "Getting back face image data information failed"
                               : "Only front face or double faces, and getting image data information failed";
    const uint32_t ps = m_props.paperSize;
    if (firstPage) {
        if (ps == 53 || ps == PAPER_AUTO || ps == PAPER_LONG || longFamily(t)) {
            m_bPageSizeFromDevice = 1;
            const uint32_t rc = GetImageDataInfo(side, info);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, infoText);
                return rc;
            }
            if (ps == 53 && y > 0) SetSimilarSize(info->pageLines / y);
            return QV_OK;
        }
        m_bPageSizeFromDevice = 0;
    } else if (m_bPageSizeFromDevice) {
        const uint32_t rc = GetImageDataInfo(side, info);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, infoText);
            return rc;
        }
        if ((m_props.paperSize == PAPER_CARD_SMALL || m_props.paperSize == 53) && y > 0) {
            // each business card decides again between the two card sizes
            m_props.paperSize = 53;
            SetSimilarSize(info->pageLines / y);
        }
        return QV_OK;
    }
    uint16_t len = 0;
    const uint32_t rc = GetPaperLength(side, &len);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting paper length failed");
        return rc;
    }
    info->pageLines = len;
    return QV_OK;
}

uint32_t QVDevCtlThrush::DoScanDelay(bool, uint64_t*) {
    return QV_OK;
}

bool QVDevCtlThrush::IsA3CarrierSheetSize(uint32_t length) {
    if (length == 0 || (m_props.paperSize != PAPER_AUTO && m_props.paperSize != PAPER_LONG) ||
        m_props.yRes <= 0)
        return false;
    const double mm = length * 25.4 / m_props.yRes - 6.499999999999999 - 3.5;
    return mm >= 355.59999999999997;
}

} // namespace qv::device
