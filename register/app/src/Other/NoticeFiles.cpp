#include "NoticeFiles.h"

#include "LogText.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv::reg {

namespace {

// Takes the first free "Notice_%04d.<extension>" in the folder: the name exists (empty) from then on.
std::optional<QString> reserveName(const QString& folder, const char* extension) {
    for (int n = 1; n < 1000000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "Notice_%04d.%s", n, extension);
        const QString path = folder + u'/' + QLatin1String(name);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Writes the bytes beside the reserved file and renames them over it.
bool replaceContent(const QString& path, const QByteArray& data) {
    QTemporaryFile temp(QFileInfo(path).path() + QStringLiteral("/.notice-XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool ensureFolder(const QString& folder) {
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

} // namespace

QString noticeFolder() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Notice");
}

QString ocrErrorFolder() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/OcrError");
}

std::optional<QString> writeNumberedPlist(const QString& folder, const QVariantMap& info) {
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(info, qv::plist::Format::Xml, &ok);
    if (!ok) return std::nullopt;
    // Written whole under a name readers skip, then linked to the first free number: a reader of
    // the folder never sees an empty or half-written file, and a taken number is never overwritten.
    QTemporaryFile temp(folder + QStringLiteral("/.notice-XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return std::nullopt;
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QByteArray from = QFile::encodeName(temp.fileName());
    for (int n = 1; n < 1000000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "Notice_%04d.plist", n);
        const QString path = folder + u'/' + QLatin1String(name);
        if (::link(from.constData(), QFile::encodeName(path).constData()) == 0) return path;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool writeProgressPlist(const QString& path, const QVariantMap& progress) {
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(progress, qv::plist::Format::Xml, &ok);
    return ok && replaceContent(path, data);
}

std::optional<QString> writeNoticeErrorPlist(const QVariantMap& noticeInfo) {
    const QString folder = noticeFolder();
    if (!ensureFolder(folder)) {
        QVLOG_ERROR("Create Notice folder failed");
        return std::nullopt;
    }
    return writeNumberedPlist(folder, noticeInfo);
}

std::optional<QString> writeOcrErrorLog(const QByteArray& logData) {
    const QString folder = ocrErrorFolder();
    if (!ensureFolder(folder)) {
        QVLOG_ERROR("Create OcrError folder failed");
        return std::nullopt;
    }
    const auto path = reserveName(folder, "ocrerr");
    // A log that could not be written still names its file for the notice; a name that could not be
    // taken names nothing.
    if (!path || !replaceContent(*path, logData)) QVLOG_ERROR("Write ocr error log file failed");
    return path;
}

const char* rawValue(QMLogTypeString type) {
    switch (type) {
    case QMLogTypeString::scanInfoSend:
        return "ScanInfo Send";
    case QMLogTypeString::scanInfoReceived:
        return "ScanInfo Received";
    case QMLogTypeString::infoForQMSend:
        break;
    }
    return "InfoForQM Send";
}

void logForQM(const QVariantMap& info, QMLogTypeString logTypeString) {
    for (auto it = info.constBegin(); it != info.constEnd(); ++it) {
        const QString value =
            isSecretKey(it.key()) ? QString::fromLatin1(kMaskedValue) : describeForLog(it.value());
        const QByteArray line = (QStringLiteral("★★★ QM ") + QLatin1String(rawValue(logTypeString)) +
                                 QStringLiteral(": ===========> ") + it.key() + value)
                                    .toUtf8();
        if (logTypeString == QMLogTypeString::infoForQMSend)
            QVLOG_NOTICE("%s", line.constData());
        else
            QVLOG_INFO("%s", line.constData());
    }
}

} // namespace qv::reg
