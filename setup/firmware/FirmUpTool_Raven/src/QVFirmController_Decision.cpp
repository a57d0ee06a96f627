// Whether the scanner needs the firmware, whether the firmware file must be fetched again, and the
// record of the downloads.

#include "qv/firmware/QVFirmController.h"

#include "qv/Paths.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace qv::firmware {

namespace {

int startInt(const QVariantMap& start, const char* key) {
    return int(qv::plist::variantAsInteger(start.value(QLatin1String(key))).value_or(0));
}

QString startText(const QVariantMap& start, const char* key) {
    const QVariant v = start.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString fileNameOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

int QVFirmController::canUpdate() {
    const QVariantMap& start = m_fileInputs.startFile;
    const bool toolForced = m_updateMode == 1;
    auto v = std::make_unique<FLASHVERSIONSOC>();
    std::memset(v.get(), 0, sizeof *v);
    uint32_t rc = 0;
    switch (m_deviceType) {
    case kDevRaven:
    case kDevKestrel:
    case kDevRobin:
        rc = CM_GetFirmVersionSOC(v.get());
        break;
    case kDevCondor:
    case kDevFalcon:
    case kDevPlover:
        rc = CM_GetFirmVersionSOC_FALCON(v.get());
        break;
    case kDevHarrier:
    case kDevMerlin:
        rc = CM_GetFirmVersionSOC_HARRIER(v.get());
        break;
    default:
        rc = CM_GetFirmVersionSOC_Gannet(v.get());
        break;
    }
    if (rc != 0) return -1;
    const int startMode = startInt(start, "UpdateMode");
    if (startMode == 0 && m_deviceType != kDevOsprey) {
        const QStringList parts =
            QFileInfo(fileNameOf(startText(start, "FirmPath"))).completeBaseName().split('_');
        if (parts.size() >= 2) {
            const QString model = parts.first();
            if (m_deviceType == kDevRobin) {
                const int variant = m_RavenDevCtl ? m_RavenDevCtl->hardwareVariant() : -1;
                if (variant == 0 && model.compare(QLatin1String("Robin"), Qt::CaseInsensitive) != 0) {
                    FIRMLOG(kFirmErrGeneral, "plist err: BCP file");
                    return -1;
                }
                if (variant == 1 && model.compare(QLatin1String("Robin-1"), Qt::CaseInsensitive) != 0) {
                    FIRMLOG(kFirmErrGeneral, "plist err: not BCP file");
                    return -1;
                }
                if (variant != 0 && variant != 1) {
                    FIRMLOG(kFirmErrGeneral, "plist err: new firm");
                    return -13;
                }
            }
            if (getDeviceTypeWithProductName(model) != m_deviceType) {
                FIRMLOG(kFirmErrGeneral, ("plist err: DeviceType not match with FirmPath, FirmPath = " +
                                          startText(start, "FirmPath"))
                                             .toUtf8()
                                             .constData());
                return -1;
            }
        }
    }
    if (getUpdateFileName(m_fileInputs).isEmpty() || firmVer().isEmpty()) return -1;
    if (toolForced || isBootMode()) return 0;
    if (m_deviceType == kDevFalcon && startMode == 2) return 0;
    const QString scanner = QString::fromLatin1(v->mainVersion, int(strnlen(v->mainVersion, 4)));
    return QString::compare(scanner, firmVer(), Qt::CaseInsensitive) >= 0 ? -2 : 0;
}

QString QVFirmController::getQueltQvFirmwareUpdateLocalDomainPlistPath() const {
    if (!m_recordPath.isEmpty()) return m_recordPath;
    // The record lives with the user who downloads: the tool runs as the user and a file every user
    // of the computer may change would let one user's record delete another's downloads.
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        FIRMLOG(kFirmErrGeneral, "Failed to search AppSupportFolder");
        return QString();
    }
    return QString::fromStdString(support) +
           QStringLiteral("/Quelt/Quvindra/Zove/Config/QueltQvFirmwareUpdate.plist");
}

QString QVFirmController::downloadRecordKey() const {
    QString key = QString::number(m_deviceType);
    if (m_deviceType == kDevRobin && m_RavenDevCtl && m_RavenDevCtl->hardwareVariant() == 1)
        key += QStringLiteral("-1");
    return key;
}

bool QVFirmController::firmWareDownloadCheck() {
    const QVariantMap& start = m_fileInputs.startFile;
    const int mode = startInt(start, "UpdateMode");
    if (mode == 1 || mode == 2) return false;
    if (mode == 3 && (m_deviceType == kDevPlover || m_deviceType == kDevRobin || m_deviceType == kDevHarrier))
        return false;
    const QString version = firmVer();
    const QString bundled = m_fileInputs.bundledFolder;
    auto shippedIs = [&](const char* name, const char* ver) {
        return !bundled.isEmpty() && version == QLatin1String(ver) &&
               QFileInfo(QDir(bundled).filePath(QLatin1String(name))).isFile();
    };
    if ((m_deviceType == kDevPlover && shippedIs("Plover_0M00_JP.bin", "0M00")) ||
        (m_deviceType == kDevRobin && shippedIs("Robin-1_BF00.bin", "BF00")) ||
        (m_deviceType == kDevHarrier && shippedIs("Harrier_0V00.bin", "0V00")))
        return false;
    const QString file = getUpdateFileName(m_fileInputs);
    if (file.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "get file path failed.");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        FIRMLOG(kFirmErrGeneral, "create directory failed.");
        return false;
    }
    if ((m_deviceType == kDevHarrier || m_deviceType == kDevMerlin) &&
        file == startText(m_fileInputs.helperEntry, "downLoadPath") && m_helperSame)
        return false;
    const QString recordPath = getQueltQvFirmwareUpdateLocalDomainPlistPath();
    if (recordPath.isEmpty() || !QFileInfo(recordPath).isFile()) {
        QFile::remove(file);
        return true;
    }
    if (!QFileInfo(file).isFile()) return true;
    QString error;
    const QVariant record = qv::plist::readPlist(recordPath, &error);
    if (!error.isEmpty() || record.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap entry = record.toMap().value(downloadRecordKey()).toMap();
    const QString date = startText(entry, "DownloadDate");
    const QString locale = startText(entry, "Locale");
    if (date.isEmpty() || locale.isEmpty() || locale != getLocaleFromFileName(file)) return true;
    auto dropBoth = [&] {
        QFile::remove(file);
        const QString recorded = startText(entry, "FirmPath");
        if (!recorded.isEmpty()) QFile::remove(recorded);
        return true;
    };
    const qulonglong size = startText(entry, "FileSize").toULongLong();
    if (size == 0 || size != qulonglong(QFileInfo(file).size())) return dropBoth();
    if (m_deviceType == kDevCondor && startText(entry, "FirmURL") != startText(start, "FirmPath"))
        return dropBoth();
    const QDate then = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
    const QDate today = m_today ? m_today() : QDate::currentDate();
    if (then.isValid() && then.daysTo(today) < 6) return false;
    return dropBoth();
}

bool QVFirmController::savefirmDownloadDate() {
    const QString recordPath = getQueltQvFirmwareUpdateLocalDomainPlistPath();
    if (recordPath.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "plist path is nil");
        return false;
    }
    QVariantMap record;
    if (QFileInfo(recordPath).isFile()) record = qv::plist::readPlist(recordPath).toMap();
    const QString file = getUpdateFileName(m_fileInputs);
    QVariantMap entry = record.value(downloadRecordKey()).toMap();
    const QDate today = m_today ? m_today() : QDate::currentDate();
    entry.insert(QStringLiteral("DownloadDate"), today.toString(QStringLiteral("yyyy/MM/dd")));
    entry.insert(QStringLiteral("Locale"), getLocaleFromFileName(file));
    entry.insert(QStringLiteral("FirmPath"), file);
    entry.insert(QStringLiteral("FileSize"), QString::number(QFileInfo(file).size()));
    if (m_deviceType == kDevCondor)
        entry.insert(QStringLiteral("FirmURL"), startText(m_fileInputs.startFile, "FirmPath"));
    record.insert(downloadRecordKey(), entry);
    bool ok = false;
    const QByteArray bytes = qv::plist::toPlistData(record, qv::plist::Format::Xml, &ok);
    if (!ok || !QDir().mkpath(QFileInfo(recordPath).absolutePath())) {
        FIRMLOG(kFirmErrGeneral, "firm checked date save fail");
        return false;
    }
    // Written whole under a temporary name and moved into place, readable by the user only.
    QSaveFile out(recordPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        FIRMLOG(kFirmErrGeneral, "firm checked date save fail");
        return false;
    }
    if (logMode()) FIRMLOG(0, "firm checked date save ok");
    return true;
}

} // namespace qv::firmware
