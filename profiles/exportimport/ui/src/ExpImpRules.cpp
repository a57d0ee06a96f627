/*
 * Holds the decisions behind the export and import pages as free functions that touch no widget:
 * which destinations and firmware a scanner accepts, how many profiles fit, whether the disk has
 * room, and which message a result code leads to. Firmware checks pass through one normaliser
 * before they compare. The two limit functions count profiles the same way, so a change to one has
 * to be made in the other. The change log is built in steps from line to text to file.
 */
#include "qv/profiles/exportimport/ExpImpRules.h"

#include "qv/Paths.h"
#include "qv/profiles/Limits.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/ProfileError.h"

#include "QVLog/QVLog.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace qv::profiles::exportimport {

namespace {
constexpr qint64 kDestinationService = 2, kDestinationCloud = 3;
} // namespace

std::optional<QVProfiesReturnCode> returnCodeFromString(const QString& raw) {
    if (raw == QLatin1String("200")) return QVProfiesReturnCode::success;
    if (raw == QLatin1String("400")) return QVProfiesReturnCode::invaliedKey;
    if (raw == QLatin1String("409")) return QVProfiesReturnCode::alreadyExist;
    if (raw == QLatin1String("412")) return QVProfiesReturnCode::unauthenticatedSelected;
    return std::nullopt;
}

QString rawValue(QVProfiesReturnCode code) {
    switch (code) {
    case QVProfiesReturnCode::success:
        return QStringLiteral("200");
    case QVProfiesReturnCode::invaliedKey:
        return QStringLiteral("400");
    case QVProfiesReturnCode::alreadyExist:
        return QStringLiteral("409");
    case QVProfiesReturnCode::unauthenticatedSelected:
        return QStringLiteral("412");
    }
    return {};
}

bool isFalconSeries(qint64 deviceType) {
    return deviceType == model::Falcon || deviceType == model::Condor || deviceType == model::Harrier;
}

QString scannerTitle(const QVDevice& device) {
    switch (device.DeviceType) {
    case model::Raven:
    case model::Falcon:
    case model::Condor:
    case model::Robin:
    case model::Plover:
    case model::Harrier:
        return device.DeviceName;
    default:
        return device.DeviceName + QLatin1Char('-') + device.DeviceSerialNo;
    }
}

// Destination 3 is refused for every source; destination 2 passes only when the import comes from
// the Falcon series. Other values pass.
bool isUnsupportedDestination(qint64 destination, bool importFromFalconSeries) {
    if (destination == kDestinationCloud) return true;
    return !importFromFalconSeries && destination == kDestinationService;
}

// Trims and upper-cases, then insists on four digits or letters: " 0r00 " becomes 0R00, while
// "0R0" gives nothing. The fixed length and case are what let the callers compare versions as
// plain strings, digits sorting before letters.
std::optional<QString> normalisedFirmware(const QString& firmware) {
    static const QRegularExpression code(QStringLiteral("^[0-9A-Z]{4}$"));
    const QString upper = firmware.trimmed().toUpper();
    if (!code.match(upper).hasMatch()) return std::nullopt;
    return upper;
}

// Models other than Harrier and Condor have no firmware condition here. For those two an
// unreadable version counts as too old.
bool firmwareSupportsNetworkFolder(qint64 deviceType, qint64 AEDevice, const QString& firmware) {
    if (deviceType != model::Harrier && deviceType != model::Condor) return true;
    const auto fw = normalisedFirmware(firmware);
    if (!fw) return false;
    // Two ranges, with a gap from 0S00 up to but not including 0T00: 0R50 passes, 0S10 fails, 0T00
    // passes.
    if (deviceType == model::Harrier)
        return *fw >= QLatin1String("0G01") && (*fw < QLatin1String("0S00") || *fw >= QLatin1String("0T00"));
    // 0Q12 is enough when `AEDevice` is not 1, but too low when it is.
    return *fw >= QLatin1String(AEDevice == 1 ? "0R00" : "0P00");
}

bool firmwareSupportsMailService(qint64 deviceType, const QString& firmware) {
    if (deviceType != model::Falcon && deviceType != model::Condor) return true;
    const auto fw = normalisedFirmware(firmware);
    if (!fw) return false;
    return *fw >= QLatin1String(deviceType == model::Falcon ? "0Z00" : "0E00");
}

int profileBound(qint64 deviceType) {
    return deviceType == model::Harrier || deviceType == model::Merlin ? 100 : 30;
}

// On Harrier `other` counts as well: 5 checked with 60 own and 30 other make 95 of 100 and fit,
// while 11 checked make 101 and do not. On the remaining models `other` is ignored.
bool fitsProfileLimit(qint64 deviceType, qint64 checked, qint64 own, qint64 other) {
    const qint64 counted = deviceType == model::Harrier ? own + other : own;
    return checked + counted <= profileBound(deviceType);
}

qint64 profileRoomLeft(qint64 deviceType, qint64 own, qint64 other) {
    const qint64 counted = deviceType == model::Harrier ? own + other : own;
    // Clamped at 0, as the count may already exceed the bound: 35 own against 30 would give -5.
    return std::max<qint64>(0, profileBound(deviceType) - counted);
}

// Returns 0 for enough room, 2 for too little and 1 when the free space could not be read; the
// pages show a different message for 1 and 2.
int diskSizeCheck(const QString& path, const FreeBytesQuery& query) {
    const auto free = query ? query(path) : volumeFreeBytes(path);
    if (!free) {
        QVLOG_ERROR("get device freesize failed!");
        return 1;
    }
    return isEnoughForProfileExport(*free) ? 0 : 2;
}

// At position 0 a record with SettingName Scan and ModifyType 2 starts with "No.1,Scan," and ends
// with the text for type 2. A name that is missing or not text is skipped, so a line has at least
// its number.
QString changeLogLine(const QVariantMap& record, int position) {
    QString line = QStringLiteral("No.%1,").arg(position + 1);
    const QVariant name = record.value(QStringLiteral("SettingName"));
    if (name.typeId() == QMetaType::QString) line += name.toString() + QLatin1Char(',');
    const QVariant type = record.value(QStringLiteral("ModifyType"));
    if (!type.isValid() || !type.canConvert<qint64>() || type.typeId() == QMetaType::QString) return line;
    switch (type.toLongLong()) {
    case 1: {
        const QVariant value = record.value(QStringLiteral("NewValue"));
        if (value.typeId() == QMetaType::QString)
            line += formatMessage(localizedString("IDS_PROFILE_EXP_MSG_RESET_SAVEFOLDER_WITHSYNCFOLDER"),
                                  {value.toString()});
        else
            line += localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_FOLDER");
        break;
    }
    case 2:
        line += localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_APPLIST");
        break;
    default:
        break;
    }
    return line;
}

QString changeLogText(const QList<QVariantMap>& records) {
    QStringList lines;
    for (int i = 0; i < records.size(); ++i)
        lines << changeLogLine(records[i], i);
    return lines.join(QLatin1Char('\n'));
}

// The English locale keeps the digits plain whatever the user's language. Names differ by the
// second, so another log within the same second meets an existing file and is refused by
// `writeChangeLog()`.
QString changeLogName(const QDateTime& now) {
    return QLatin1String(PROFILE_IMPEXP_OUTFILE) + QLocale(QLocale::English).toString(now, "yyyyMMddHHmmss") +
           QStringLiteral(".log");
}

// Returns the path of a complete log or an empty string; a partly written file is removed.
QString writeChangeLog(const QList<QVariantMap>& records, const QDateTime& now, const QString& folder) {
    const QString dir = folder.isEmpty() ? QString::fromStdString(qv::paths::runtimeDir()) : folder;
    if (dir.isEmpty()) {
        QVLOG_ERROR("createOutFile error");
        return {};
    }
    const QString path = dir + QLatin1Char('/') + changeLogName(now);
    // A new file only: an existing name, or a link planted under it, is refused.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        QVLOG_ERROR("createOutFile error");
        return {};
    }
    const QByteArray data = changeLogText(records).toUtf8();
    qint64 written = 0;
    while (written < data.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from `written`; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += n;
    }
    ::close(fd);
    if (written != data.size()) {
        QVLOG_ERROR("fileExport failed!");
        ::unlink(QFile::encodeName(path).constData());
        return {};
    }
    return path;
}

ImportResultMessage importResultMessage(qint64 code, bool profilesChanged) {
    using M = QVProfileError::QVManagerErrorCode;
    const auto known = QVProfileError::codeFromRaw<M>(code);
    // A number outside the manager codes gives no message at all rather than a failure.
    if (!known) return ImportResultMessage::Nothing;
    switch (*known) {
    case M::noErr:
        return profilesChanged ? ImportResultMessage::SuccessWithChanges : ImportResultMessage::Success;
    case M::deviceInUseSyncErr:
    case M::profileSync:
        return ImportResultMessage::ManagerError;
    case M::smErrDazuVersionLow:
        return ImportResultMessage::VersionTooLow;
    default:
        return ImportResultMessage::Failed;
    }
}

QString formatText(const QString& text, const QVariantList& arguments) {
    return formatMessage(text, arguments);
}

QString pageHelpId(const QString& pageIdentifier) {
    if (pageIdentifier == QLatin1String(PROFILE_IMPFROMFILEVIEW))
        return QStringLiteral("ope_profile_import_export_01_m");
    if (pageIdentifier == QLatin1String(PROFILE_IMPFROMDEVICEVIEW))
        return QStringLiteral("ope_profile_import_export_03_m");
    return {};
}

} // namespace qv::profiles::exportimport
