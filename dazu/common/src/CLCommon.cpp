#include "dazu/common/CLCommon.h"

#include "QVDBManager/ManagedObject.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/main/QVTaskController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qv::dazu {

namespace {

constexpr char kObjectIdKey[] = "objectId";
constexpr char kDocCollectionKey[] = "docCollection";
constexpr char kInsertedKey[] = "inserted";
constexpr char kUpdatedKey[] = "updated";

QList<QVariantMap> dictionaries(const QVariant& value) {
    QList<QVariantMap> out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& item : value.toList())
        if (item.typeId() == QMetaType::QVariantMap) out << item.toMap();
    return out;
}

std::optional<QString> objectIdOf(const QVariantMap& record) {
    const QVariant id = record.value(QLatin1String(kObjectIdKey));
    if (id.typeId() != QMetaType::QString || !isValidStoreObjectId(id.toString())) return std::nullopt;
    return id.toString();
}

QVariantMap contentOf(const QVariantMap& change) {
    const QVariant content = change.value(QStringLiteral("Content"));
    return content.typeId() == QMetaType::QVariantMap ? content.toMap() : QVariantMap();
}

} // namespace

bool isValidStoreObjectId(const QString& text) {
    const auto id = qv::db::ObjectID::fromURIRepresentation(text);
    return id && id->isValid() && !id->isTemporaryID() && !id->storeUUID.isEmpty();
}

std::optional<ResultObjectIds> resultObjectId(const QVariantMap& result) {
    const QVariant old = result.value(QStringLiteral("OldContent"));
    if (old.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const auto oldId = objectIdOf(old.toMap());
    if (!oldId) return std::nullopt;
    ResultObjectIds ids{*oldId, {}};
    auto append = [&ids](const QVariantMap& record) {
        if (const auto id = objectIdOf(record); id && !ids.newObjectIds.contains(*id))
            ids.newObjectIds << *id;
    };
    for (const QVariantMap& change : dictionaries(result.value(QStringLiteral("NewContents")))) {
        const QList<QVariantMap> inserted =
            dictionaries(contentOf(change).value(QLatin1String(kInsertedKey)));
        if (inserted.size() == 1) {
            append(inserted.first());
            continue;
        }
        for (const QVariantMap& record : inserted)
            if (record.value(QLatin1String(kDocCollectionKey)).typeId() != QMetaType::QString) append(record);
    }
    return ids;
}

QStringList getFileObjectIds(const QVariantList& arrFilesInfo) {
    QStringList ids;
    for (const QVariant& change : arrFilesInfo) {
        if (change.typeId() != QMetaType::QVariantMap) continue;
        for (const QVariantMap& record :
             dictionaries(contentOf(change.toMap()).value(QLatin1String(kUpdatedKey))))
            if (const auto id = objectIdOf(record)) ids << *id;
    }
    return ids;
}

QStringList getFileObjectIDFromPlist(const QString& path) {
    const QVariant root = qv::plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return {};
    const QVariant list = root.toMap().value(QStringLiteral("FILE_SELECTED_OBJECTIDS"));
    if (list.typeId() != QMetaType::QVariantList) return {};
    QStringList ids;
    for (const QVariant& id : list.toList()) {
        if (id.typeId() != QMetaType::QString) return {};
        // A malformed id is dropped; the others still select their contents.
        if (isValidStoreObjectId(id.toString())) ids << id.toString();
    }
    return ids;
}

// ---- notices ----

QString getQuvindraDazuFolderPath() {
    return QString::fromStdString(qv::paths::suiteSupportDir());
}

QString noticeFolderPath() {
    return getQuvindraDazuFolderPath() + QStringLiteral("/Notice");
}

bool writeDataToPath(const QString& path, const QVariantMap& data) {
    bool ok = false;
    const QByteArray bytes = qv::plist::toPlistData(data, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

namespace {
QString writeNotice(const char* fileName, const char* key, const char* value) {
    const QString folder = noticeFolderPath();
    if (!QFileInfo(folder).isDir()) {
        // The parent folders are not made: without the application's folder there is no notice.
        if (!QDir().mkdir(folder)) QV_LOG_NOTICE("fail to create Notice directory!");
    }
    const QString path = folder + u'/' + QLatin1String(fileName);
    writeDataToPath(path, {{QLatin1String(key), QLatin1String(value)}});
    return path;
}
} // namespace

void createDataConvertNotice() {
    writeNotice("Notice_dataConvert.plist", "DataConvert", "dataConvert");
}

QString createAddUserFolderNotice() {
    return writeNotice("Notice_addUserFolder.plist", "Add_User_Folder", "addUserFolder");
}

redux::ActionPtr createNoticeAction() {
    const QDir dir(noticeFolderPath());
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        files << dir.filePath(name);
    if (files.isEmpty()) return nullptr;
    return redux::makeAction<redux::BaseAction>(QStringLiteral("##ActionType-Notice-Create##"),
                                                QStringLiteral("Notices"), files);
}

namespace {
QVHNoticeWaiter::Hooks defaultNoticeHooks() {
    QVHNoticeWaiter::Hooks h;
    h.schedule = [](int ms, std::function<void()> next) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(next));
    };
    h.noticeAction = [] { return createNoticeAction(); };
    h.dispatch = [](const redux::ActionPtr& action) {
        if (const auto store = redux::QVStore::shared()) store->dispatch(action);
    };
    h.exists = [](const QString& path) { return QFileInfo::exists(path); };
    return h;
}

constexpr int kCheckIntervalMs = 200;

void checkAgain(const QString& path, int limitMs, int waitedMs, std::function<void(bool)> done) {
    auto& h = QVHNoticeWaiter::hooks();
    if (h.exists(path)) {
        done(true);
        return;
    }
    if (waitedMs + kCheckIntervalMs > limitMs) {
        done(false);
        return;
    }
    h.schedule(kCheckIntervalMs, [path, limitMs, waitedMs, done = std::move(done)]() mutable {
        checkAgain(path, limitMs, waitedMs + kCheckIntervalMs, std::move(done));
    });
}
} // namespace

QVHNoticeWaiter::Hooks& QVHNoticeWaiter::hooks() {
    static Hooks h = defaultNoticeHooks();
    return h;
}

void QVHNoticeWaiter::resetHooks() {
    hooks() = defaultNoticeHooks();
}

void canSeeDisappearanceFile(const QString& strFilePath, double timeRestricted,
                             std::function<void(bool)> done) {
    if (strFilePath.isEmpty()) {
        done(true);
        return;
    }
    if (!(timeRestricted >= 0)) {
        done(false);
        return;
    }
    // Whole milliseconds, so that 2 s makes 11 checks as 0.2 s steps would.
    const int limitMs = static_cast<int>(std::llround(std::min(timeRestricted, 3600.0) * 1000));
    checkAgain(strFilePath, limitMs, 0, std::move(done));
}

void addNoticeToStore(const QString& filePath) {
    canSeeDisappearanceFile(filePath, 2.0, [filePath](bool seen) {
        if (!seen) {
            QV_LOG_NOTICE("notice file", filePath, "did not appear");
            return;
        }
        auto& h = QVHNoticeWaiter::hooks();
        if (const redux::ActionPtr action = h.noticeAction()) h.dispatch(action);
    });
}

// ---- dates ----

namespace {
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
// Dates are read from the store in UTC; the user sees them on the clock of the computer.
QString formatted(const QDateTime& date, QLocale::FormatType dateStyle, bool withTime) {
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    QString text = locale.toString(local.date(), dateStyle);
    if (withTime) text += u' ' + locale.toString(local.time(), QLocale::ShortFormat);
    return text;
}
} // namespace

QString CovnDateToString(const QDateTime& date) {
    return formatted(date, QLocale::ShortFormat, false);
}

QString CovnDateToStringWithTime(const QDateTime& date) {
    return formatted(date, QLocale::ShortFormat, true);
}

QString CovnDateToStringTimeNone(const QDateTime& date) {
    return formatted(date, QLocale::ShortFormat, false);
}

QString CovnDateToStringForFormatter(const QDateTime& date) {
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMddHHmmss"));
}

QString CovnDateToStringDashSeparator(const QDateTime& date) {
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> dateFromString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return std::nullopt;
    double seconds = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, seconds, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(seconds)) return std::nullopt;
    // Beyond about ±285,000 years QDateTime cannot hold the date.
    constexpr double kLimit = 9.0e15;
    if (std::fabs(seconds) > kLimit) return std::nullopt;
    const qint64 ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    const QDateTime date = referenceDate().addMSecs(ms);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// ---- receipts ----

std::optional<QString> isValidTerms(const std::optional<QString>& terms) {
    if (!terms) return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,3}\\z"));
    return digits.match(*terms).hasMatch() ? terms : std::nullopt;
}

// ---- status files ----

namespace {
QString residentNoticesFile(const char* name) {
    return getQuvindraDazuFolderPath() + QStringLiteral("/ResidentNotices/") + QLatin1String(name);
}
bool statusIsOne(const QString& path, const char* key) {
    const QVariant root = qv::plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return false;
    const QVariant value = root.toMap().value(QLatin1String(key));
    return qv::plist::variantIsInteger(value) && value.toLongLong() == 1;
}
} // namespace

QString getResidentStatusPlistPath() {
    return residentNoticesFile("ResidentStatus.plist");
}

QString getWizardStatusPlistPath() {
    return residentNoticesFile("WizardStatus.plist");
}

bool isWizardLaunched() {
    return statusIsOne(getWizardStatusPlistPath(), "WizardLaunched");
}

namespace {
HomeFlags defaultHomeFlags() {
    HomeFlags f;
    f.isCondorEZRAdd = [] { return false; };
    f.isScanInvalid = [] { return false; };
    f.cloudUserInfo = [] { return std::optional<QVariantMap>(); };
    f.updateVersion = [] { return std::optional<qint64>(); };
    f.checkOnline = [] { return false; };
    f.openPage = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}
} // namespace

HomeFlags& homeFlags() {
    static HomeFlags f = defaultHomeFlags();
    return f;
}

void resetHomeFlags() {
    homeFlags() = defaultHomeFlags();
}

bool getIsCondorEXRAdd() {
    return homeFlags().isCondorEZRAdd();
}

bool isScanInvalid() {
    return homeFlags().isScanInvalid();
}

bool isAvailableTargetArea() {
    const auto info = homeFlags().cloudUserInfo();
    if (!info) return false;
    const QVariant area = info->value(QStringLiteral("QCloudTargetArea"));
    return area.typeId() == QMetaType::Bool && area.toBool();
}

void updateQcloudIcon(bool isDisplay) {
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("UpdateQcloudIcon"), nullptr,
                                                 {{QStringLiteral("isDisplayQcloudIcon"), isDisplay}});
}

// ---- file flags ----

namespace {
// Sets or clears the owner's write bit of what is at the path.
bool setOwnerWrite(const QString& filePath, bool writable) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(filePath);
    if (filePath.isEmpty() || ::stat(path.constData(), &st) != 0) return false;
    const bool isWritable = (st.st_mode & S_IWUSR) != 0;
    const bool isReadable = (st.st_mode & S_IRUSR) != 0;
    if (writable ? isWritable : (!isWritable && isReadable)) return true;
    mode_t mode = st.st_mode & 07777;
    mode = writable ? (mode | S_IWUSR) : ((mode & ~S_IWUSR) | S_IRUSR);
    if (::chmod(path.constData(), mode) != 0) {
        std::printf("%s: %s\n", path.constData(), std::strerror(errno));
        return false;
    }
    return true;
}
} // namespace

bool setFilePermissionReadOnly(const QString& filePath) {
    return setOwnerWrite(filePath, false);
}

bool setFilePermissionCanWrite(const QString& filePath) {
    return setOwnerWrite(filePath, true);
}

// ---- update page ----

QUrl updateHistoryPageUrl() {
    const QString url = qv::Defaults(QStringLiteral("jp.co.quelt.QuvindraDazuSetting"))
                            .stringValue(QStringLiteral("UpdateHistoryURL"),
                                         QStringLiteral("https://www.quelt.example/quvindra/zove/updates"));
    return QUrl(url);
}

namespace {
std::optional<qint64> currentVersion() {
    const QVariant value = qv::Defaults::standard()->value(QStringLiteral("CurrentVersion"));
    if (!qv::plist::variantIsInteger(value)) return std::nullopt;
    return value.toLongLong();
}
bool isNewer(const std::optional<qint64>& update) {
    const auto current = currentVersion();
    return update && current && *current < *update;
}
} // namespace

void openUpdateBrowser() {
    const std::optional<qint64> update = homeFlags().updateVersion();
    if (!isNewer(update)) return;
    static const auto queue = std::make_shared<qv::SerialQueue>("openUpdateBrowser");
    const auto checkOnline = homeFlags().checkOnline;
    queue->async([checkOnline, update] {
        if (!checkOnline || !checkOnline()) return;
        qv::mainQueueAsync([update] {
            // The user defaults may have changed while the service was asked.
            if (!isNewer(update)) return;
            qv::Defaults::standard()->setValue(QStringLiteral("CurrentVersion"), *update);
            homeFlags().openPage(updateHistoryPageUrl());
        });
    });
}

// ---- window state ----

std::optional<qint64>& profileControllerWndState() {
    static std::optional<qint64> state;
    return state;
}

void sendWndState2Manager(qint64 wndState) {
    QV_ASSERT_GUI_THREAD();
    std::optional<qint64>& last = profileControllerWndState();
    if (last && *last == wndState) return;
    qv::profiles::QVTaskController::shared().XPCProfileWindowStatus(
        wndState, 0, [](const qint64&) {},
        [](const QVXPCError& error) {
            QV_LOG_ERROR("profile window state not sent:", error.code, error.localizedFailureReason);
        });
    if (last) last = wndState;
}

} // namespace qv::dazu
