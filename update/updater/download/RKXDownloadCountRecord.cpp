// The download-count record: one form-encoded line per downloaded package, appended under the shared
// lock to the record file the count reporter sends. The machine field is the digest of a random
// installation id kept in the user's data folder; no network hardware address is read.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "update/common/RKXCommon.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// Turns one package download into a line of key=value fields and adds it to the "Info" list of a
// property list, and separately starts the program that reports the counts.
// appendDownloadCountRecord drives the work: getDownloadCountInfo collects the scanner serial, the
// short product name and the version, then getConnParam joins them with the hashed machine id. An
// empty string is the failure signal along this path, so a step that cannot continue logs its
// reason and returns nothing to write. Starting the reporter is a call of its own and does not
// depend on the result of an append.
QString shortProductName(const QString& id) {
    if (id == RKXManagerBundleID()) return QStringLiteral("Mng");
    if (id == kRKXSuitePrefixLower + QStringLiteral(".Organizer")) return QStringLiteral("Org");
    if (id == kRKXMakerPrefix + QStringLiteral(".Nomiro")) return QStringLiteral("Card");
    if (id == kRKXSuitePrefixLower + QStringLiteral(".Receipt")) return QStringLiteral("Rcpt");
    if (id == QStringLiteral("com.abbyy.FineReader-for-Quvindra")) return QStringLiteral("ABBYYFR");
    // The digit carries over from id to name, so an id ending in ".OCRPackage003" gives
    // "OCRPK003"; 0 and 6 upwards match nothing here.
    for (int n = 1; n <= 5; ++n)
        if (id == kRKXSuitePrefixLower + QStringLiteral(".OCRPackage00") + QString::number(n))
            return QStringLiteral("OCRPK00") + QString::number(n);
    if (id == RKXHomeBundleID()) return QStringLiteral("Zove");
    if (id == kRKXNewerSuitePrefix + QStringLiteral(".DazuOCRPackage004")) return QStringLiteral("HOCRPK004");
    // An unlisted id ends as an empty name, which makes getDownloadCountInfo refuse the record.
    return {};
}

} // namespace

// The record file lives in the lock file's folder, so moving the lock file moves the record file
// with it.
QString RKXMainController::downloadCountRecordFile() {
    return QFileInfo(RKXUpdaterPaths::lockFile()).absolutePath() + QStringLiteral("/DownloadCount.plist");
}

QString RKXMainController::installationIdFile() {
    return QString::fromStdString(qv::paths::joinPath(
               qv::paths::joinPath(qv::paths::joinPath(qv::paths::dataHome(), qv::kMakerFolderName),
                                   qv::kSuiteFolderName),
               "Quvindra Online Update")) +
           QStringLiteral("/InstallationID");
}

QString RKXMainController::setValueToMD5String(const QString& value) {
    return QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Looks up "Dev" inside "Recent". The value is still scrambled when returned; getConnParam
// unscrambles it. A missing file, a file that is not a dictionary and a missing entry all come
// back as an empty string.
QString RKXMainController::getRecentSerialNo() const {
    const QString path = scannerDeviceFile();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getRecentSerialNo: QueltQvDev.plist does not exist."));
        return {};
    }
    QString error;
    const QVariant device = qv::plist::readPlist(path, &error);
    if (device.typeId() != QMetaType::QVariantMap) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getRecentSerialNo: Failed to read QueltQvDev.plist."));
        return {};
    }
    // A missing "Recent" or "Dev" does not fail here: each conversion yields an empty value, which
    // the check below catches.
    const QString serial =
        device.toMap().value(QStringLiteral("Recent")).toMap().value(QStringLiteral("Dev")).toString();
    if (serial.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getRecentSerialNo: SerialNo is null."));
        return {};
    }
    return serial;
}

QString RKXMainController::getMacAddress() const {
    // The machine is named by a random installation id of this user, made once; the network
    // hardware address is never read.
    const QString path = installationIdFile();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // The id is 16 bytes written as 32 hex digits. Trimming lets a trailing newline pass; any
        // other length falls through and a new id replaces the file.
        const QByteArray id = existing.read(64).trimmed();
        if (id.size() == 32) return QString::fromLatin1(id);
    }
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const QByteArray id = raw.toHex();
    // QSaveFile does not create folders, so the path has to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The new id reaches its final name only at commit, so a failed write leaves the previous file
    // in place. An id that could not be stored is not returned, since the next call would produce
    // a different one.
    if (!file.open(QIODevice::WriteOnly) || file.write(id) != id.size() || !file.commit()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getMacAddress: the installation id could "
                                "not be kept."));
        return {};
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QString::fromLatin1(id);
}

// A stored serial of "" simply drops the SN and SN2 fields, while one that unscrambles to
// something invalid rejects the whole line. A serial AB12345 gives SN=<its digest>&SN2=AB123&
// ahead of the OS field.
QString RKXMainController::getConnParam(const QString& storedSerial, const QString& softName,
                                        const QString& versionInfo, bool isUpdate,
                                        const QString& urlInfo) const {
    QString serialPart;
    if (!storedSerial.isEmpty()) {
        const QString serial = descrambledSerial(storedSerial);
        // Five characters are the minimum because SN2 carries the first five.
        bool valid = serial.size() >= 5;
        // isLetterOrNumber also accepts letters outside ASCII, hence the separate limit of 128.
        // One bad character, such as the hyphen in AB-12, keeps the result false to the end.
        for (QChar c : serial)
            valid = valid && c.unicode() < 128 && c.isLetterOrNumber();
        if (!valid) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::getConnParam:SerialNo is not valid."));
            return {};
        }
        serialPart = QStringLiteral("SN=") + setValueToMD5String(serial) + QStringLiteral("&SN2=") +
                     serial.left(5) + u'&';
    }
    const QString machine = setValueToMD5String(getMacAddress());
    return serialPart + QStringLiteral("OS=Mac&SOFT=") + softName + QStringLiteral("&VL=") + versionInfo +
           QStringLiteral("&KIND=Down&MAC=") + machine + QStringLiteral("&CLTYPE=QVOU1&MTYPE=") +
           (isUpdate ? QStringLiteral("Update") : QStringLiteral("SetupProgram")) + QStringLiteral("&URL=") +
           urlInfo;
}

QString RKXMainController::getDownloadCountInfo(const RKXDownloadInfo* info) const {
    if (!info) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getDownloadCountInfo:parameter is nil."));
        return {};
    }
    const QString serial = getRecentSerialNo();
    // A serial is required only for a package that did not come from the update XML; an update is
    // still recorded without one.
    if (serial.isEmpty() && !info->isFromUpdateXML) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getDownloadCountInfo:strSerialNo is nil and "
                                "downloaded soft is install."));
        return {};
    }
    const QString soft = shortProductName(info->bundleId);
    if (soft.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getDownloadCountInfo:strTitle is nil."));
        return {};
    }
    if (info->versionVL.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getDownloadCountInfo:strVersionVL is nil."));
        return {};
    }
    return getConnParam(serial, soft, info->versionVL, info->isFromUpdateXML, info->serverModuleURL);
}

void RKXMainController::appendDownloadCountRecord(const RKXDownloadInfo& info) {
    const QString record = getDownloadCountInfo(&info);
    if (record.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::saveDownloadInfoToFile:strDownloadInfo is nil."));
        return;
    }
    // The line is complete before the lock is taken, so the lock covers only the reading, changing
    // and writing of the file.
    const QString lock = RKXUpdaterPaths::lockFile();
    // Without the lock the file is left alone and the line goes to the log instead.
    if (!createLockFile(lock)) {
        RKX_ULOG(RKX_LOG_ERROR, record);
        return;
    }
    const QString path = downloadCountRecordFile();
    bool written = false;
    QVariantMap records;
    bool readable = true;
    // A missing file counts as readable and starts from an empty dictionary. A file that exists
    // but holds no dictionary is not overwritten, which keeps its content.
    if (QFileInfo::exists(path)) {
        const QVariant existing = qv::plist::readPlist(path);
        readable = existing.typeId() == QMetaType::QVariantMap;
        records = existing.toMap();
        if (!readable)
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXMainController::saveDownloadInfoToFile:Read the plist file failed."));
    }
    if (readable) {
        // The list is copied out, extended and put back, so other keys and earlier lines survive.
        // Nothing is merged: the same package downloaded twice gives two entries.
        QVariantList info = records.value(QStringLiteral("Info")).toList();
        info.append(record);
        records.insert(QStringLiteral("Info"), info);
        written = qv::plist::writePlist(path, records, qv::plist::Format::Xml);
        if (!written)
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXMainController::saveDownloadInfoToFile:Save the plist file failed."));
    }
    // Every path that obtained the lock passes here, including an unreadable file or a failed
    // write; an early return added above would leave the lock behind.
    if (!QFile::remove(lock))
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::saveDownloadInfoToFile: file delete failed."));
    if (!written) RKX_ULOG(RKX_LOG_ERROR, record);
}

void RKXMainController::launchDownloadCountReporter() {
    const QString program = _downloadCountProgram.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/RKXDownloadCount")
                                : _downloadCountProgram;
    if (!QFileInfo::exists(program)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::runSendMsg:RKXUpdater.app is not exist."));
        return;
    }
    // A result of zero or less from launch counts as failure and is only logged; the caller learns
    // nothing of it.
    QString error;
    if (qv::launch::launch({kRKXSuitePrefix + QStringLiteral(".RKXDownloadCount"), program, {}, {}},
                           {QStringLiteral("RunFromOnlineUpdate")}, &error) <= 0)
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::runSendMsg:Launches the RKXUpdater.app failed."));
}
