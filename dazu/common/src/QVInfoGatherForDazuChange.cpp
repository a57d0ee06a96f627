/*
 * Gathers usage data in two ways: rows appended to CSV files, and events handed to a sink
 * function. A process-wide slot under a mutex holds the current gatherer; sendProfileDatalog()
 * takes it from there, builds an event with digests of the scanner serial and the account name,
 * and passes it to sendDataDogLog(). CSV rows go through writeGatherInfo(), which picks the
 * columns by change type and the file by change type and version. Both ways ask
 * config_.isAllowed() before anything is written or sent.
 */
#include "dazu/common/QVInfoGatherForDazuChange.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/HomeSettings.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <mutex>
#include <unistd.h>

namespace qv::dazu {

namespace {
std::mutex& instanceLock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<QVInfoGatherForDazuChange>& instanceSlot() {
    static std::shared_ptr<QVInfoGatherForDazuChange> instance;
    return instance;
}

const char* changeName(qint64 changeType) {
    switch (changeType) {
    case 0:
        return "ChangeContentDazu";
    case 1:
        return "ChangeImageDazu";
    case 2:
        return "ChangeProfileDazu";
    default:
        return nullptr;
    }
}

// When no interface qualifies the result is a null string, which hmacSha256Encrypt() hands back as
// it is, so ID1 in the header stays blank.
QString firstMacAddress() {
    // The first interface by name with a hardware address other than the loopback's.
    const QDir net(QStringLiteral("/sys/class/net"));
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(net.filePath(name) + QStringLiteral("/address"));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString address = QString::fromLatin1(file.readAll()).trimmed();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00")) return address;
    }
    return QString();
}

QString userName() {
    const QByteArray name = qgetenv("USER");
    // The numeric user id is used when USER is unset or empty, so the result is not blank.
    return name.isEmpty() ? QString::number(::getuid()) : QString::fromLocal8Bit(name);
}

// Turns a row's value into cell text. Numbers that are not integers get 17 significant digits,
// enough to read the same double back: 0.1 is written as 0.10000000000000001. Types not handled
// here, and missing values, give an empty cell, so the columns after it keep their places.
QString columnText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return value.toString();
    if (qv::plist::variantIsInteger(value) || value.typeId() == QMetaType::Bool)
        return QString::number(qv::plist::variantAsInteger(value).value_or(0));
    if (qv::plist::variantIsNumber(value)) return QString::number(value.toDouble(), 'g', 17);
    return QString();
}
} // namespace

QVInfoGatherForDazuChange::~QVInfoGatherForDazuChange() = default;

std::shared_ptr<QVInfoGatherForDazuChange> QVInfoGatherForDazuChange::shareInstance() {
    std::lock_guard lock(instanceLock());
    // The caller gets its own shared_ptr, so the gatherer stays alive for it even if
    // setShareInstance() replaces it meanwhile. It is null until one has been set.
    return instanceSlot();
}

void QVInfoGatherForDazuChange::setShareInstance(std::shared_ptr<QVInfoGatherForDazuChange> instance) {
    std::lock_guard lock(instanceLock());
    instanceSlot() = std::move(instance);
}

QString QVInfoGatherForDazuChange::hmacSha256Encrypt(const QString& text) {
    // Empty text stays empty, so a missing value can be told from a digest, which has 64 hex
    // digits.
    if (text.isEmpty()) return text;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QVInfoGatherCSVWriter::QVInfoGatherCSVWriter() : QVInfoGatherCSVWriter(Config()) {}

// Fills the gaps in the config once, so that later code can call isAllowed, accountName and now
// without testing them. Gathering is off unless the caller supplies isAllowed. The application
// version is read here, so it has to be set on QCoreApplication beforehand. eventSink gets no
// default; sendDataDogLog() tests it.
QVInfoGatherCSVWriter::QVInfoGatherCSVWriter(Config config) : config_(std::move(config)) {
    if (config_.folder.isEmpty())
        config_.folder = QString::fromStdString(qv::paths::applicationSupportDir()) +
                         QStringLiteral("/Quelt/Quvindra/Info");
    if (config_.appVersion.isEmpty()) config_.appVersion = QCoreApplication::applicationVersion();
    if (!config_.isAllowed) config_.isAllowed = [] { return false; };
    if (!config_.accountName) config_.accountName = [] { return std::optional<QString>(); };
    if (!config_.now) config_.now = [] { return QDateTime::currentDateTime(); };
}

std::optional<QString> QVInfoGatherCSVWriter::filePath(qint64 changeType, const QString& version) const {
    const char* name = changeName(changeType);
    if (!name) return std::nullopt;
    // Change type 0 with version 1.2 gives Info_ChangeContentDazu_Mac___1.2.csv.
    return config_.folder + QStringLiteral("/Info_%1_Mac___%2.csv").arg(QLatin1String(name), version);
}

void QVInfoGatherCSVWriter::writeGatherInfo(const std::optional<QVariantMap>& row) {
    if (!row) {
        QV_LOG_INFO("statistics: no row");
        return;
    }
    if (!config_.isAllowed()) {
        QV_LOG_INFO("statistics: gathering is not allowed");
        return;
    }
    const QVariant changeType = row->value(QStringLiteral("ChangeType"));
    if (!qv::plist::variantIsNumber(changeType)) {
        QV_LOG_INFO("statistics: the row has no change type");
        return;
    }
    static const QStringList kContentColumns{"Date",       "Action",     "ContentID", "HasRaw",
                                             "SrcDocType", "DstDocType", "OCRLan",    "SearchablePDF"};
    static const QStringList kImageColumns{"Date",   "Action",     "ContentID", "ImageID",
                                           "HasRaw", "SrcDocType", "MetaType"};
    // A number that does not convert to an integer becomes -1, which has no file name, so the row
    // is dropped below.
    const qint64 type = qv::plist::variantAsInteger(changeType).value_or(-1);
    const QStringList* columns = type == 0 ? &kContentColumns : type == 1 ? &kImageColumns : nullptr;
    const QString version = columnText(row->value(QStringLiteral("Version")));
    const auto path = filePath(type, version);
    // The profile change's columns are not known here; nothing is written for it.
    if (!path || !columns) return;
    // The version is part of the file name: a slash in it would lead to another folder.
    if (version.isEmpty() || version.contains(u'/')) return;
    QDir().mkpath(config_.folder);

    QFile file(*path);
    // Asked before open(), which creates the file; only a new file gets the header.
    const bool isNew = !file.exists();
    // The size is tested before the row is added, so the last row can carry a file past
    // kMaxFileSize; after that it takes no more.
    if (!isNew && (!QFileInfo(*path).isWritable() || file.size() >= kMaxFileSize)) return;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QString text;
    if (isNew) {
        text = QStringLiteral("Version: %1\nAPP: %2\nOS: %3\nID1: %4\nID2: %5\nLocal: %6\nTime-Zone: %7\n")
                   .arg(version, config_.appName + u' ' + config_.appVersion, QVHCommon::getSystemVersion(),
                        hmacSha256Encrypt(firstMacAddress()), hmacSha256Encrypt(userName()), QLocale().name(),
                        QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    }
    // Date comes first in both lists and starts the row with a line break; the other cells put a
    // comma before themselves. So the file has no break after its last row, and a blank line
    // follows the header, which ends in a break of its own.
    for (qsizetype i = 0; i < columns->size(); ++i) {
        const QVariant value = row->value(columns->at(i));
        if (columns->at(i) == QLatin1String("Date")) {
            const QDateTime date =
                value.typeId() == QMetaType::QDateTime ? value.toDateTime() : config_.now();
            text +=
                u'\n' + QLocale::system().toString(date.toLocalTime(), QStringLiteral("yy/MM/dd HH:mm:ss"));
            continue;
        }
        QString cell = columnText(value);
        // Column 2 is ContentID in both lists; it is written as a digest.
        if (i == 2 && !cell.isEmpty()) cell = hmacSha256Encrypt(cell);
        // A value never adds a column or a line of its own.
        cell.remove(u',').remove(u'\n').remove(u'\r');
        text += u',' + cell;
    }
    file.write(text.toUtf8());
}

void QVInfoGatherCSVWriter::sendDataDogLog(const QVariantMap& event) {
    if (!config_.isAllowed()) return;
    if (!config_.eventSink) {
        QV_LOG_INFO("usage event dropped: no intake");
        return;
    }
    QVariantMap full = event;
    // The two versions inserted here replace values the event brought under the same keys.
    full.insert(QStringLiteral("AppVersion"), config_.appVersion);
    full.insert(QStringLiteral("OSVersion"), QVHCommon::getSystemVersion());
    config_.eventSink(full);
}

std::optional<QString> QVInfoGatherCSVWriter::getAccountName() const {
    return config_.accountName();
}

// Returned by reference so that the source can be replaced. The default one takes the first device
// in the saved settings and gives nothing when there are no settings, no devices, or a serial that
// is not a string.
std::function<std::optional<QString>()>& QVProfileCommon::firstScannerSerial() {
    static std::function<std::optional<QString>()> source = []() -> std::optional<QString> {
        const auto settings = getPreferencesForQuvindraDazuSetting();
        if (!settings) return std::nullopt;
        const QVariantList devices = settings->value(QLatin1String(HomeSettingsKey::Devices)).toList();
        if (devices.isEmpty()) return std::nullopt;
        const QVariant serial = devices.first().toMap().value(QLatin1String(HomeSettingsKey::DeviceSerialNo));
        if (serial.typeId() != QMetaType::QString) return std::nullopt;
        return serial.toString();
    };
    return source;
}

void QVProfileCommon::sendProfileDatalog(const QString& eventName, const QVariantMap& currentDict) {
    const auto gatherer = QVInfoGatherForDazuChange::shareInstance();
    if (!gatherer) return;
    // The source may have been set to an empty function, which must not be called.
    const auto serial = firstScannerSerial() ? firstScannerSerial()() : std::nullopt;
    const auto account = gatherer->getAccountName();
    QVariantMap event{
        {QStringLiteral("EventName"), eventName},
        {QStringLiteral("Serial"),
         serial ? QVInfoGatherForDazuChange::hmacSha256Encrypt(*serial) : QStringLiteral("null")},
        // The account name leaves the machine only as its digest.
        {QStringLiteral("Account"),
         account ? QVInfoGatherForDazuChange::hmacSha256Encrypt(*account) : QStringLiteral("null")}};
    for (auto it = currentDict.constBegin(); it != currentDict.constEnd(); ++it)
        event.insert(it.key(), it.value());
    gatherer->sendDataDogLog(event);
}

} // namespace qv::dazu
