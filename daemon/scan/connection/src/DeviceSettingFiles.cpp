#include "DeviceSettingFiles.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace qv::resident::connection {

namespace {

constexpr char kSizeFix[] = "ImageDataSizeFix";
constexpr char kTransformFix[] = "ImageDataTransformFix";
constexpr char kRetryTimes[] = "RetryTimes";

struct StepRow {
    int sizeFix, transformFix;
};
constexpr StepRow kSteps[] = {{50, 80}, {35, 15}, {25, 10}, {20, 0}};

QString applicationSupport() {
    return QString::fromStdString(qv::paths::applicationSupportDir());
}

bool isOverhead(uint8_t t) {
    return (t >= 40 && t <= 49) || t >= 53;
}
bool isFinchFamily(uint8_t t) {
    return (t >= 30 && t <= 39) || t >= 170;
}
bool inList(uint8_t t, std::initializer_list<int> list) {
    for (int v : list)
        if (v == t) return true;
    return false;
}
bool wifiCapable(uint8_t t) {
    return t == 16 || t == 17 || t == 19 || (t >= 32 && t <= 39) || t == 50 || t == 51 || t == 156 ||
           t == 172;
}

std::optional<uint32_t> unsignedProp(device::QVDevCtl* d, uint16_t id) {
    device::QV_PROPVALUE v{};
    if (d->ReadProps(id, &v) != 0) return std::nullopt;
    return v.get<uint32_t>();
}

// A text property (scalar bytes first, then the data bytes), NUL-terminated.
std::optional<QString> textProp(device::QVDevCtl* d, uint16_t id) {
    device::QV_PROPVALUE v{};
    if (d->ReadProps(id, &v) != 0) return std::nullopt;
    char text[sizeof v.scalar + sizeof v.data + 1] = {0};
    std::memcpy(text, v.scalar, sizeof v.scalar);
    std::memcpy(text + sizeof v.scalar, v.data, sizeof v.data);
    // The firmware and serial texts are ASCII; Latin-1 reads them as the scanner wrote them.
    return QString::fromLatin1(text, int(strnlen(text, sizeof text - 1)));
}

} // namespace

QString deviceSettingFolder() {
    const QString base = applicationSupport();
    return base.isEmpty() ? QString() : base + QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Config");
}

QString deviceSettingPlistPath() {
    const QString folder = deviceSettingFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kDeviceSettingFileName);
}

QString getQueltQvFirmwareUpdatePlistPath() {
    const QString base = applicationSupport();
    if (base.isEmpty()) {
        QVLOG_WARN("Failed to create strUserAppSupportFolder.");
        return {};
    }
    return base + QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvFirmwareUpdate.plist");
}

std::optional<QVariantMap> getQueltQvDeviceInfoPlist(bool step, ImageDataTuning* tuned, bool tuningApplies) {
    const QString folder = deviceSettingFolder();
    if (folder.isEmpty()) {
        QVLOG_ERROR("Failed to create strUserAppSupportFolder");
        return std::nullopt;
    }
    if (!QDir().mkpath(folder)) {
        QVLOG_ERROR("Failed to create strQueltQvDeviceInfoPlists path");
        return std::nullopt;
    }
    if (!tuningApplies) return std::nullopt;
    const QString path = deviceSettingPlistPath();
    std::optional<QVariantMap> inFile;
    QVariantMap use;
    if (QFileInfo::exists(path)) {
        const QVariantMap current = qv::plist::readPlist(path).toMap();
        inFile = current;
        use = current;
        const qint64 retries = qv::plist::variantAsInteger(current.value(kRetryTimes)).value_or(0);
        if (step && retries >= 0 && retries <= 3) {
            const StepRow& row = kSteps[retries];
            const QVariantMap next{
                {kSizeFix, row.sizeFix}, {kTransformFix, row.transformFix}, {kRetryTimes, retries + 1}};
            if (qv::plist::writePlist(path, next, qv::plist::Format::Xml))
                use = next;
            else
                QVLOG_ERROR("Failed to update dictUpdatePlist");
        }
    } else {
        use = {{kSizeFix, 75}, {kTransformFix, 10}, {kRetryTimes, 0}};
        if (!qv::plist::writePlist(path, use, qv::plist::Format::Xml)) {
            QVLOG_ERROR("Failed to create dictUpdatePlist");
            return std::nullopt;
        }
    }
    qint64 size = qv::plist::variantAsInteger(use.value(kSizeFix)).value_or(75);
    qint64 transform = qv::plist::variantAsInteger(use.value(kTransformFix)).value_or(10);
    if (size < 20 || size > 100) size = 75;
    if (transform < 0 || transform > 150) transform = 10;
    if (tuned) *tuned = {uint32_t(size), uint32_t(transform)};
    QVLOG_INFO("QueltQvDeviceSetting.plist read, m_iImageDataSizeFix=%d  m_iImageDataTransformFix=%d",
               int(size), int(transform));
    return inFile;
}

QVariantMap dictionaryForExtAppScannerInfoPlist(device::QVDevCtl* d, const ScannerInfoSource& source) {
    QVariantMap s;
    if (!d) return s;
    const uint8_t t = d->HardwareType();
    const bool overNetwork = source.overNetwork && source.overNetwork();
    const std::optional<QString> serial = textProp(d, 52);
    const QString serialForName = t == 32 && serial ? *serial : QString();
    const QString model = source.modelName ? source.modelName(t, serialForName) : QString();
    s.insert("ScannerName", QStringLiteral("Quvindra %1").arg(model));
    if (source.iconPath) s.insert("ScannerIcon", source.iconPath(t));
    const bool overhead = isOverhead(t);
    s.insert("Duplex", isFinchFamily(t) || overhead ? 0 : 1);
    s.insert("CarrierSheet", (t >= 20 && t <= 29) || (t >= 162 && t <= 169) || overhead ? 0 : 1);
    s.insert("A3Size", overhead ? 1 : 0);
    s.insert("Book", overhead ? 1 : 0);
    s.insert("Wifi", wifiCapable(t) ? 1 : 0);
    if (auto pages = unsignedProp(d, 33)) s.insert("PageCount", *pages);
    const bool noWear = inList(t, {30, 31, 32, 40});
    const std::optional<uint32_t> roller = unsignedProp(d, 34);
    if (roller && !noWear) s.insert("RollerSetCount", *roller);
    if (t == 16) {
        if (roller) s.insert("PadAssy", *roller);
    } else if ((t >= 17 && t <= 19) || (t >= 50 && t <= 52)) {
        s.insert("PadAssy", 0);
    } else if (!noWear) {
        if (auto pad = unsignedProp(d, 35)) s.insert("PadAssy", *pad);
    }
    if (serial && !(t == 16 && overNetwork)) s.insert("SerialNo", *serial);
    if (auto firmware = textProp(d, 31)) s.insert("FirmVersion", *firmware);
    s.insert("EScan", source.supportsEScan ? source.supportsEScan(d) : false);
    if (inList(t, {17, 19, 51})) s.insert("Handscan", 1);
    if (inList(t, {17, 19, 50, 51})) s.insert("NonSeparation", 1);
    if ((t >= 17 && t <= 19) || (t >= 50 && t <= 52)) s.insert("PhotoCarrierSheet", 1);
    if (wifiCapable(t)) s.insert("qCloud", 1);
    if (t == 50) s.insert("BookletCarrierSheet", 1);
    if (t == 51) s.insert("Bluetooth", 1);
    return s;
}

uint8_t saveScannerInfoToExtAppPlist(const QString& path, const ScannerInfoSource& source) {
    auto result = [](uint8_t code) {
        if (code != kScannerInfoWritten) QVLOG_WARN("errorCode:%ld.", long(code));
        return code;
    };
    if (path.isEmpty()) return result(kScannerInfoBadPath);
    if (!source.registeredScanners || source.registeredScanners() == 0) return result(kScannerInfoNoScanner);
    if (source.monitorStatus && source.monitorStatus() != 0) return result(kScannerInfoBusy);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isReadable() || !folder.isWritable()) return result(kScannerInfoBadPath);

    QVariantMap plist;
    if (device::QVDevCtl* d = source.currentDevice ? source.currentDevice() : nullptr)
        plist.insert("SCANNER1", dictionaryForExtAppScannerInfoPlist(d, source));
    QVariantMap info{{"ScannerCount", 1}};
    if (source.managerVersion) {
        const QString version = source.managerVersion();
        if (!version.isEmpty()) info.insert("ManagerVersion", version);
    }
    plist.insert("INFO", info);
    if (!qv::plist::writePlist(path, plist, qv::plist::Format::Xml)) {
        QVLOG_ERROR("%s,%d,WritePropertyListToFile failed", __FILE__, __LINE__);
        return result(kScannerInfoBadPath);
    }
    return kScannerInfoWritten;
}

} // namespace qv::resident::connection
