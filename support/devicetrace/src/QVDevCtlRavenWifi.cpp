// The collector's network device class: the reservation, the two locks, the authentication of
// scanners in authenticated mode, and the readers of the diagnostic records.

#include "qv/devicetrace/QVDevCtlRavenWifi.h"

#include "MemoryRegions.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/Clock.h"
#include "qv/device/QVDevCtlRavenWifi.h"
#include "qv/devicetrace/QVCommonFunc.h"
#include "qv/devicetrace/RAVEN_USBSetting.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace qv::devicetrace {

std::atomic<uint64_t> g_uiHostID{0};

namespace {

const char* productOfType(uint8_t type) {
    switch (type) {
    case QVDevCtlRavenWifi::kRaven:
        return "Quvindra Raven  ";
    case QVDevCtlRavenWifi::kFalcon:
        return "Quvindra Falcon ";
    case QVDevCtlRavenWifi::kCondor:
        return "Quvindra Condor ";
    case QVDevCtlRavenWifi::kRobin:
        return "Quvindra Robin  ";
    case QVDevCtlRavenWifi::kPlover:
        return "Quvindra Plover ";
    case QVDevCtlRavenWifi::kHarrier:
        return "Quvindra Harrier";
    default:
        return nullptr;
    }
}

bool isNewerModel(uint8_t type) {
    return type == QVDevCtlRavenWifi::kFalcon || type == QVDevCtlRavenWifi::kCondor ||
           type == QVDevCtlRavenWifi::kPlover;
}

uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void putLE32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char(uint8_t(v >> (8 * i)));
}

QByteArray bytesOf(const std::vector<uint8_t>& v, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(std::min(size, v.size())));
}

// The operation codes of a flash reader: start, count, length, data, end.
struct FlashCodes {
    uint8_t start, count, length, data, end;
};
FlashCodes flashCodes(int kind, bool dump) {
    const uint8_t base = uint8_t((dump ? 0 : 6) + (kind == 2 ? 32 : 0));
    return {base, uint8_t(base + 1), uint8_t(base + 2), uint8_t(base + 3), uint8_t(base + 4)};
}

} // namespace

void QVWifiDeviceConnectCallback(const QVariantMap&, int32_t) {}

uint8_t QVDevCtlRavenWifi::typeOfProduct(const QString& productId) {
    for (uint8_t t : {kRaven, kFalcon, kCondor, kRobin, kPlover, kHarrier})
        if (productId == QLatin1String(productOfType(t))) return t;
    return 0;
}

QVDevCtlRavenWifi::QVDevCtlRavenWifi(qv::Clock* clock)
    : m_pDeviceFinder(std::make_unique<QvSvcPCWIFIDeviceFinder>()),
      m_pPCWIFIFrmwk(std::make_unique<QvSvcPCWIFIFrmwk>(m_pDeviceFinder.get())),
      m_clock(clock ? std::shared_ptr<qv::Clock>(clock, [](qv::Clock*) {}) : qv::Clock::shared()) {}

QVDevCtlRavenWifi::~QVDevCtlRavenWifi() {
    // The facade runs on the finder: it goes first.
    m_pPCWIFIFrmwk.reset();
    m_pDeviceFinder.reset();
    UnlockWifiScanner();
}

void QVDevCtlRavenWifi::setPrefixName(const QString& modelName) {
    m_strPrefix = modelName + u'_';
}

void QVDevCtlRavenWifi::setModelName(const QString& modelName) {
    std::memset(m_szModelName, 0, sizeof m_szModelName);
    const QByteArray name = modelName.toLatin1().left(16);
    std::memcpy(m_szModelName, name.constData(), size_t(name.size()));
}

uint32_t QVDevCtlRavenWifi::checkOpened(const char* operation) const {
    if (!m_bOpened) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::%s: Device not created.", operation);
        return kWifiNotOpen;
    }
    if (!m_pPCWIFIFrmwk) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::%s: m_pPCWIFIFrmwk is NULL.", operation);
        return kWifiGeneral;
    }
    return 0;
}

bool QVDevCtlRavenWifi::writeFile(const QString& name, const QByteArray& bytes, bool withHeader) const {
    QSaveFile file(RAVEN_USBSetting::temporaryFolder() + u'/' + m_strPrefix + name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (withHeader) file.write(reinterpret_cast<const char*>(m_szModelName), sizeof m_szModelName);
    file.write(bytes);
    const bool ok = file.commit();
    if (!ok) syslog(LOG_ERR, "Writing %s failed.", qPrintable(m_strPrefix + name));
    return ok;
}

// ------------------------------------------------------------------------------------------ locks

uint32_t QVDevCtlRavenWifi::LockDevice() {
    if (!m_deviceLock.try_acquire()) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::LockDevice(): Error in sem_trywait.");
        return kWifiLockBusy;
    }
    m_bDeviceLockHeld = true;
    return 0;
}

uint32_t QVDevCtlRavenWifi::UnlockDevice() {
    // A lock not held stays as it is: each taking is given back once.
    if (!m_bDeviceLockHeld) return 0;
    m_bDeviceLockHeld = false;
    m_deviceLock.release();
    return 0;
}

uint32_t QVDevCtlRavenWifi::WaitLockDevice() {
    // Only this instance takes its device lock: a wait on the lock it holds itself would not end.
    if (m_bDeviceLockHeld) return kWifiLockBusy;
    uint32_t rc;
    while ((rc = LockDevice()) == kWifiLockBusy)
        clock().sleepMicros(3000);
    return rc;
}

bool QVDevCtlRavenWifi::LockWifiScanner() {
    UnlockWifiScanner();
    // The scan daemon's own lock for network scanners, in the per-user runtime folder.
    const std::string path = qv::device::QVDevCtlRavenWifi::WifiLockFilePath();
    if (path.empty()) {
        syslog(LOG_ERR, "create file lock is fail!");
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        syslog(LOG_ERR, "open file lock is fail!");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        syslog(LOG_ERR, "lock file lock is fail!");
        ::close(fd);
        return false;
    }
    m_iLockFileFd = fd;
    return true;
}

void QVDevCtlRavenWifi::UnlockWifiScanner() {
    if (m_iLockFileFd < 0) return;
    ::flock(m_iLockFileFd, LOCK_UN);
    ::close(m_iLockFileFd);
    m_iLockFileFd = -1;
}

// ----------------------------------------------------------------------------------- connection

uint32_t QVDevCtlRavenWifi::CreateDevice(const QVariantMap& info, const QString& password, double keepAlive) {
    if (m_bOpened) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::CreateDevice(): device already opened");
        return kWifiAlreadyOpen;
    }
    if (!m_pPCWIFIFrmwk) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::CreateDevice(): m_pPCWIFIFrmwk is NULL");
        return kWifiGeneral;
    }
    if (uint16_t(info.value(QStringLiteral("UseIFVersion")).toUInt()) < 3) return kWifiOldInterface;
    if (!LockWifiScanner()) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::CreateDevice(): Lock wifi scanner fail");
        return kWifiScannerLocked;
    }
    if (g_uiHostID == 0) g_uiHostID = getHostId();
    WaitLockDevice();
    const uint32_t mode = isNewerModel(m_ucModelType) ? 0xFFFFFFFFu : 0;
    const uint32_t reserved = m_pPCWIFIFrmwk->reserveScanner(&info, password, uint8_t(int64_t(keepAlive)),
                                                             QVWifiDeviceConnectCallback, g_uiHostID, mode);
    if (reserved != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::CreateDevice(): ReserveDevice failed(ulError = %x)", reserved);
        m_bOpened = false;
        UnlockDevice();
        UnlockWifiScanner();
        return reserved;
    }
    m_bOpened = true;

    if (info.value(QStringLiteral("DeviceREDMode")).toLongLong() & 8) {
        const QString code =
            QVCommonFunc::getDeviceAuthCodeBySerialNo(info.value(QStringLiteral("SerialNo")).toString());
        if (code.isNull()) {
            syslog(LOG_ERR, "getDeviceAuthCodeBySerialNo failed!");
            ReleaseDevice(true);
            return kWifiGeneral;
        }
        if (code.isEmpty()) {
            syslog(LOG_ERR, "check auth key not exist(ulError = %x)", kWifiGeneral);
            ReleaseDevice(true);
            return kWifiGeneral;
        }
        uint8_t auth[64] = {};
        const QByteArray decoded = QByteArray::fromBase64(code.toLatin1());
        std::memcpy(auth, decoded.constData(), std::min<size_t>(sizeof auth, size_t(decoded.size())));
        const uint32_t checked = DoCheckAuthInfo(auth);
        std::memset(auth, 0, sizeof auth);
        if (checked != 0) {
            syslog(LOG_ERR, "check auth key failed(ulError = %x)", checked);
            ReleaseDevice(true);
            return checked;
        }
    }
    if (const uint32_t rc = DoCheckDeviceCondition(); rc != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::CreateDevice(): Getting firmware version failed(ulError = %x)",
               rc);
        ReleaseDevice(true);
        return rc;
    }
    if (DoCreateDevice() != 0) {
        syslog(
            LOG_ERR,
            "QVDevCtlRavenWifi::CreateDevice(): The DoCreateDevice() function returns an error(ulError = %x)",
            kWifiGeneral);
        ReleaseDevice(true);
        return kWifiGeneral;
    }
    UnlockDevice();
    return 0;
}

uint32_t QVDevCtlRavenWifi::ReserveDevice(const QVariantMap& info, const QString& password, double keepAlive,
                                          uint32_t reserveMode) {
    if (const uint32_t rc = checkOpened("ReserveDevice")) return rc;
    const uint32_t rc = m_pPCWIFIFrmwk->reserveScannerOnly(&info, password, uint8_t(int64_t(keepAlive)),
                                                           g_uiHostID, reserveMode);
    if (rc != 0) syslog(LOG_ERR, "QVDevCtlRavenWifi::ReserveDevice(): connectScanner failed");
    return rc;
}

uint32_t QVDevCtlRavenWifi::ReleaseDevice(bool notify) {
    if (!m_bOpened) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::ReleaseDevice(): Device is not open.");
        return kWifiNotOpen;
    }
    uint32_t rc = 0;
    if (!m_pPCWIFIFrmwk) {
        rc = kWifiGeneral;
    } else if ((rc = DoReleaseDevice()) != 0) {
        syslog(LOG_ERR,
               "QVDevCtlRavenWifi::ReleaseDevice(): The DoRealseDevice() function returns an error(0x%x).",
               rc);
    } else if ((rc = m_pPCWIFIFrmwk->releaseScanner(int8_t(notify ? 1 : 0))) != 0) {
        syslog(LOG_ERR,
               "QVDevCtlRavenWifi::ReleaseDevice(): The releaseScanner() function returns an error(0x%x).",
               rc);
    }
    UnlockDevice();
    UnlockWifiScanner();
    m_bOpened = false;
    return rc;
}

uint32_t QVDevCtlRavenWifi::DoCheckAuthInfo(uint8_t* authCode64) {
    if (const uint32_t rc = checkOpened("DoCheckAuthInfo")) return rc;
    return m_pPCWIFIFrmwk->Net_CheckAuthInfo(authCode64);
}

uint32_t QVDevCtlRavenWifi::GetHardwareInfo(WifiHardwareInfo* info) {
    if (const uint32_t rc = checkOpened("GetHardwareInfo")) return rc;
    uint8_t page[96] = {};
    uint32_t status = 0;
    if (const uint32_t rc = m_pPCWIFIFrmwk->inquiry(0, page, &status)) return rc;
    std::memcpy(info->productName, page + 16, 16);
    info->productName[16] = 0;
    std::memcpy(info->revision, page + 32, 4);
    info->revision[4] = 0;
    return 0;
}

uint32_t QVDevCtlRavenWifi::DoCheckDeviceCondition() {
    WifiHardwareInfo info;
    if (const uint32_t rc = GetHardwareInfo(&info)) {
        syslog(LOG_ERR,
               "QVDevCtlRavenWifi::DoCheckDeviceCondition(): Geting hardware information failed(0x%x).", rc);
        return rc;
    }
    const char* expected = productOfType(m_ucModelType);
    if (!expected || m_ucModelType == kHarrier || std::memcmp(info.productName, expected, 17) != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::DoCheckDeviceCondition(): productID not correct.");
        return kWifiWrongProduct;
    }
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetDeviceID(DeviceInfo* info) {
    if (const uint32_t rc = checkOpened("GetDeviceID")) return rc;
    uint8_t id[12] = {};
    uint32_t status = 0;
    if (const uint32_t rc = m_pPCWIFIFrmwk->getScannerInfo(1, id, &status)) return rc;
    std::copy_n(id, sizeof id, info->begin());
    return 0;
}

// ----------------------------------------------------------------------------- single records

void QVDevCtlRavenWifi::setSupportFlags(const uint8_t* vpd) {
    // The flags are only ever set, never cleared.
    if (vpd[123] & 0x40) m_bAcfBootLog = m_bScfBootLog = true;
    if (vpd[123] & 0x80) m_bAcfBootDump = true;
    if (vpd[122] & 0x04) m_bScfReadingDump = true;
}

uint32_t QVDevCtlRavenWifi::GetInquiry() {
    std::vector<uint8_t> standard(96, 0), vital(144, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->inquiry(0, standard.data(), &status) != 0 ||
        m_pPCWIFIFrmwk->inquiry(0xF0, vital.data(), &status) != 0)
        return kWifiSendFailed;
    setSupportFlags(vital.data());
    writeFile(QStringLiteral("Inquiry.bin"), bytesOf(standard, 96) + bytesOf(vital, 144), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetHWStatus() {
    _QvSvcPCWIFI_recvDataInGetHardwareStatus record{};
    uint32_t status = 0;
    // The framework gives bytes 12 and 13 in the order the file keeps.
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->getHardwareStatus(&record, &status, true) != 0)
        return kWifiSendFailed;
    writeFile(QStringLiteral("GetHWStatus.bin"), QByteArray(reinterpret_cast<const char*>(record.bytes), 32),
              true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetFirmVersion() {
    std::vector<uint8_t> block(80, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->getScannerInfo(0, block.data(), &status) != 0)
        return kWifiSendFailed;
    writeFile(QStringLiteral("FirmVL.bin"), bytesOf(block, isNewerModel(m_ucModelType) ? 80 : 64), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetEEPROM() {
    std::vector<uint8_t> area(512, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->getMemory(0, 0, 0, 512, area.data(), &status) != 0)
        return kWifiSendFailed;
    writeFile(QStringLiteral("EEPROM.bin"), bytesOf(area, 512), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetEEPROM_Ex() {
    std::vector<uint8_t> area(1024, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->getMemory(0, 1, 0, 512, area.data(), &status) != 0 ||
        m_pPCWIFIFrmwk->getMemory(0, 1, 512, 512, area.data() + 512, &status) != 0)
        return kWifiSendFailed;
    writeFile(QStringLiteral("EEPROMEX.bin"), bytesOf(area, 1024), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetEEPROM_Backup() {
    uint8_t length[2] = {};
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->sendTestCmd(0, 2, length, &status) != 0) return kWifiSendFailed;
    const uint16_t size = uint16_t(be16(length));
    std::vector<uint8_t> data(size, 0);
    if (size > 0 && m_pPCWIFIFrmwk->sendTestCmd(1, size, data.data(), &status) != 0) return kWifiSendFailed;
    writeFile(QStringLiteral("EEPROMBkup.bin"), bytesOf(data, size), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetPRNU() {
    std::vector<uint8_t> data(2304, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->sendTestCmd(26, 2304, data.data(), &status) != 0)
        return kWifiSendFailed;
    writeFile(QStringLiteral("PRNU.bin"), bytesOf(data, 2304), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetLifeTimeLog() {
    uint8_t length[2] = {};
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->lifeTimeLog(0, 2, length, &status) != 0) return kWifiSendFailed;
    // The file always holds 256 bytes: a longer log is cut, a shorter one padded with zeros.
    const uint16_t size = uint16_t(std::min<uint32_t>(be16(length), 256));
    std::vector<uint8_t> data(256, 0);
    if (size > 0 && m_pPCWIFIFrmwk->lifeTimeLog(1, size, data.data(), &status) != 0) return kWifiSendFailed;
    writeFile(QStringLiteral("LIFETIME.bin"), bytesOf(data, 256), true);
    return 0;
}

// ------------------------------------------------------------------------------ many-part records

uint32_t QVDevCtlRavenWifi::GetMemoryDump(const QString& modelName) {
    const bool listed = modelName == QLatin1String("Quvindra Falcon") ||
                        modelName == QLatin1String("Quvindra Condor") ||
                        modelName == QLatin1String("Quvindra Plover");
    const MemoryRow* row = listed ? memoryRow(modelName) : nullptr;
    if (!row) {
        syslog(LOG_ERR, "GetMemoryDump fail. Unavailable Device.\u00a5n");
        return kWifiUnavailableDevice;
    }
    constexpr uint32_t kChunk = 1024;
    for (size_t i = 0; i < row->regions.size(); ++i) {
        const Region& region = row->regions[i];
        QByteArray data;
        data.reserve(qsizetype(region.size));
        std::vector<uint8_t> chunk(kChunk, 0);
        for (uint32_t offset = 0; offset < region.size; offset += kChunk) {
            const uint32_t size = std::min(kChunk, region.size - offset);
            std::fill(chunk.begin(), chunk.end(), 0);
            uint32_t status = 0;
            if (!m_pPCWIFIFrmwk ||
                m_pPCWIFIFrmwk->getMemory(6, 0, region.address + offset, size, chunk.data(), &status) != 0)
                return kWifiSendFailed;
            data += bytesOf(chunk, size);
        }
        QByteArray head(12, '\0');
        putLE32(head.data(), uint32_t(i));
        putLE32(head.data() + 4, region.address);
        putLE32(head.data() + 8, region.size);
        writeFile(QStringLiteral("MemDump%1.bin").arg(i, 2, 10, QLatin1Char('0')), head + data, true);
    }
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetFlashInfo(const QString& modelName) {
    static const QStringList models{"Quvindra Raven", "Quvindra Robin", "Quvindra Falcon", "Quvindra Condor",
                                    "Quvindra Plover"};
    if (!models.contains(modelName)) {
        syslog(LOG_ERR, "GetFlashInfo fail. Unavailable Device.\u00a5n");
        return kWifiUnavailableDevice;
    }
    std::vector<uint8_t> table(kFlashInfoBytes, 0);
    uint32_t status = 0;
    if (!m_pPCWIFIFrmwk || m_pPCWIFIFrmwk->flashOperation(7, 4, 0, 4, table.data(), &status) != 0)
        return kWifiSendFailed;
    const uint32_t blocks = be16(table.data() + 2);
    if (blocks == 0) {
        syslog(LOG_ERR, "szRecv.byTtlBlk is Zero.");
        return 0;
    }
    // A table larger than the buffer is read as far as the buffer holds.
    const uint32_t total = std::min<uint32_t>(uint16_t(16 * blocks + 4), kFlashInfoBytes);
    std::fill(table.begin(), table.end(), 0);
    constexpr uint32_t kChunk = 4064;
    for (uint32_t offset = 0; offset < total; offset += kChunk) {
        const uint32_t size = std::min(kChunk, total - offset);
        if (m_pPCWIFIFrmwk->flashOperation(7, uint16_t(total), uint16_t(offset), size, table.data() + offset,
                                           &status) != 0)
            return kWifiSendFailed;
    }
    // The file keeps the block count low byte first.
    std::swap(table[2], table[3]);
    writeFile(QStringLiteral("FlashInfo(SOC).bin"), bytesOf(table, total), true);
    return 0;
}

uint32_t QVDevCtlRavenWifi::GetFlashDump(int kind, int variant) {
    return flashRecords(kind, variant, true);
}

uint32_t QVDevCtlRavenWifi::GetFlashLog(int kind, int variant) {
    return flashRecords(kind, variant, false);
}

uint32_t QVDevCtlRavenWifi::flashRecords(int kind, int variant, bool dump) {
    const bool scf = kind != 2;
    if (variant == 1) {
        const bool supported =
            dump ? (scf ? m_bScfReadingDump : m_bAcfBootDump) : (scf ? m_bScfBootLog : m_bAcfBootLog);
        if (!supported) return 0;
    }
    if (!m_pPCWIFIFrmwk) return kWifiSendFailed;
    const FlashCodes codes = flashCodes(kind, dump);
    const uint8_t type = uint8_t(variant);
    QString name;
    if (dump)
        name = scf ? (variant ? "ScfReadingDump" : "ScfDump") : (variant ? "AcfBootDump" : "AcfDump");
    else
        name = scf ? (variant ? "ScfBootLog" : "ScfLog") : (variant ? "AcfBootLog" : "AcfLog");
    uint8_t answer[4] = {};
    uint32_t status = 0;
    if (m_pPCWIFIFrmwk->maintenanceInfo(codes.start, 0, 0, 0, 2, answer, &status) != 0)
        return kWifiSendFailed;
    if (answer[0] == 0) return 0;
    std::memset(answer, 0, sizeof answer);
    if (m_pPCWIFIFrmwk->maintenanceInfo(codes.count, type, 0, 0, 4, answer, &status) != 0)
        return kWifiSendFailed;
    const int items = answer[0];
    if (items == 0) return 0;
    for (int i = 0; i < items; ++i) {
        std::memset(answer, 0, sizeof answer);
        if (m_pPCWIFIFrmwk->maintenanceInfo(codes.length, type, 0, 0, 4, answer, &status) != 0)
            return kWifiSendFailed;
        const uint32_t length = be32(answer);
        if (length == 0) {
            std::memset(answer, 0, sizeof answer);
            return m_pPCWIFIFrmwk->maintenanceInfo(codes.end, type, 0, 0, dump ? 2 : 4, answer, &status) != 0
                       ? kWifiSendFailed
                       : 0;
        }
        if (length > kMaxRecordBytes) {
            syslog(LOG_ERR, "%s: the scanner announced %u bytes.", qPrintable(name), length);
            return kWifiNoBuffer;
        }
        // One spare byte for the even size of the last chunk of an odd length.
        std::vector<uint8_t> data(size_t(length) + 1, 0);
        constexpr uint32_t kChunk = 512;
        for (uint32_t offset = 0; offset < length; offset += kChunk) {
            uint32_t size = std::min(kChunk, length - offset);
            size += size & 1;
            if (m_pPCWIFIFrmwk->maintenanceInfo(codes.data, type, uint8_t(i), offset, size,
                                                data.data() + offset, &status) != 0)
                return kWifiSendFailed;
        }
        writeFile(name + QStringLiteral("%1.bin").arg(i, 3, 10, QLatin1Char('0')), bytesOf(data, length),
                  false);
    }
    std::memset(answer, 0, sizeof answer);
    return m_pPCWIFIFrmwk->maintenanceInfo(codes.end, 0, 0, 0, 2, answer, &status) != 0 ? kWifiSendFailed : 0;
}

uint32_t QVDevCtlRavenWifi::GetSupportData(const QString& command, const QString& scannerPath,
                                           const QString& localName) {
    if (command.isEmpty() || scannerPath.isEmpty() || localName.isEmpty()) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::GetSupportData: param illegal.");
        return 0;
    }
    if (checkOpened("GetSupportData") != 0) return 0;
    if (m_pPCWIFIFrmwk->changeOperationMode(1) != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::GetSupportData: "
                        "changeOperationMode(QVSVCPCWIFI_CHANGE_OPERATION_MODE_EXECUTIVE) is fail.");
        return 0;
    }
    if (m_pPCWIFIFrmwk->doCommandProcess(command) != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::GetSupportData: doCommandProcess is fail.");
        return 0;
    }
    if (m_pPCWIFIFrmwk->changeOperationMode(0) != 0) {
        syslog(LOG_ERR, "QVDevCtlRavenWifi::GetSupportData: "
                        "changeOperationMode(QVSVCPCWIFI_CHANGE_OPERATION_MODE_NORMAL) is fail.");
        return 0;
    }
    QByteArray data;
    if (m_pPCWIFIFrmwk->Net_GetSplitFile(scannerPath, &data) == 0 && !data.isEmpty())
        writeFile(localName, data, false);
    return 0;
}

} // namespace qv::devicetrace
