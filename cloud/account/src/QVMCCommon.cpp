/*
 * Supplies small helpers for the account code: texts for errors and input checks, language codes,
 * callbacks run on or off the main thread, status digits read out of cloud error codes, and the
 * opening of web pages. The last part looks after the outside-service plist, which
 * setQCloudISVFileInfo rewrites whole and isCloudAccountLogin reads back to tell whether there is
 * a cloud account. The functions keep no state in memory between calls; what lasts is in the plist
 * files and the cloud information store.
 */
#include "qv/cloud/account/QVMCCommon.h"

#include "qv/cloud/account/QVDazuQCloudAccount.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <thread>

namespace qv::cloud::account {

namespace {
constexpr char kFile[] = "QVMCCommon";
} // namespace

// A key without a translation is handed back as its own text, so the caller has something to show;
// only a missing key gives nothing.
std::optional<QString> QVMCLocalizedString(const std::optional<QString>& key) {
    if (!key) return std::nullopt;
    const QString text = qv::strings::localizedString(*key);
    return text.isEmpty() ? *key : text;
}

QString GetQCloudErrMsg(int64_t code) {
    const QString text = qv::strings::localizedString(QStringLiteral("qcloud_err_%1").arg(code));
    if (!text.isEmpty()) return text;
    // A code the tables do not know still gets a sentence, with the code for the support desk.
    return qv::strings::localizedString("qcloud_err_unknown")
        .arg(QString::number(uint64_t(code), 16).toUpper());
}

QString GetLocalLangCode() {
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty()) return QString("");
    return languages.first().left(2);
}

// Two of the codes returned differ from the usual language codes: ja becomes jp and it becomes al.
// A language outside the list, or an empty code, gets en.
QString getHelpLanguage(const QString& code) {
    const QString c = code.toLower();
    if (c == QLatin1String("ja")) return QStringLiteral("jp");
    if (c == QLatin1String("it")) return QStringLiteral("al");
    for (const char* same : {"fr", "de", "es", "pt"})
        if (c == QLatin1String(same)) return c;
    return QStringLiteral("en");
}

QString getHelpLanguage() {
    return getHelpLanguage(GetLocalLangCode());
}

void PerformAsync(std::function<void()> callback) {
    QThreadPool::globalInstance()->start(std::move(callback));
}

// Each call keeps a thread of its own asleep for the delay, and the callback runs on that thread,
// not on the main one. The thread is detached, so the callback cannot be called off and must own
// what it uses. A delay of 0.5 becomes 500000000 ns.
void PerformAfter(std::function<void()> callback, float seconds) {
    std::thread([callback = std::move(callback), seconds] {
        std::this_thread::sleep_for(std::chrono::nanoseconds(int64_t(double(seconds) * 1e9)));
        callback();
    }).detach();
}

void PerformOnMainThreadAsync(std::function<void()> callback) {
    qv::mainQueueAsync(std::move(callback));
}

void PerformOnMainThreadAfter(std::function<void()> callback, double seconds) {
    // The hop to the main queue comes first because a single-shot timer needs a thread whose event
    // loop runs. The delay therefore counts from the moment the main queue gets to this block, and
    // fractions of a millisecond are cut off: 0.0015 s waits 1 ms.
    qv::mainQueueAsync([callback = std::move(callback), seconds] {
        QTimer::singleShot(int(seconds * 1000), QCoreApplication::instance(), callback);
    });
}

std::optional<QString> VerifyPasswordAndReturnErrorMessage(const QString& password) {
    // Allowed are the characters from ! (0x21) to } (0x7D) without the double quote, ampersand,
    // apostrophe, backquote and the run ; < = >. Space and ~ fall just outside the range, and so
    // does everything that is not ASCII.
    const auto refused = [](char16_t c) {
        return c < 0x21 || c > 0x7D || c == 0x22 || c == 0x26 || c == 0x27 || (c >= 0x3B && c <= 0x3E) ||
               c == 0x60;
    };
    bool valid = password.size() >= 8;
    for (qsizetype i = 0; valid && i < password.size(); ++i)
        valid = !refused(password[i].unicode());
    if (valid) return std::nullopt;
    return QVMCLocalizedString(QStringLiteral("LOGIN_ERROR_PASSWORD_ERROR"));
}

std::optional<QString> VerifyUserNameAndReturnErrorMessage(const QString& userName) {
    if (!userName.isEmpty() && userName.contains(QLatin1Char('@'))) return std::nullopt;
    return QVMCLocalizedString(QStringLiteral("LOGIN_ERROR_WRONG_EMAIL"));
}

int64_t GetResponseStatuCodeWithQCloudErrorCode(uint64_t code) {
    // Takes the last three hex digits as decimal ones: 0x10404 gives 4, 0 and 4, so 404. The
    // digits above them are ignored here.
    return int64_t((code >> 8) & 0xF) * 100 + int64_t((code >> 4) & 0xF) * 10 + int64_t(code & 0xF);
}

bool IsUserTokenExpired(uint64_t code) {
    // These three end in 400 or 401 like an expired token but are ruled out before the status is
    // looked at. 0x11401 is not among them, gives 401 and counts as expired.
    if (code == 0x10400 || code == 0x13401 || code == 0x15400) return false;
    const int64_t status = GetResponseStatuCodeWithQCloudErrorCode(code);
    return status == 400 || status == 401;
}

std::optional<QString> STSTR(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QStringList items;
    for (const char byte : bytes)
        items << QStringLiteral("0x%1")
                     .arg(uint8_t(byte), 2, 16, QLatin1Char('0'))
                     .toUpper()
                     .replace(QLatin1String("0X"), QLatin1String("0x"));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString CopyCurrentLocaleNumberSeparator(bool decimal) {
    const QLocale locale;
    if (decimal) return locale.decimalPoint();
    if (locale.numberOptions() & QLocale::OmitGroupSeparator) return QString("");
    return locale.groupSeparator();
}

bool OpenURLInBrowser(const QString& address) {
    if (address.isEmpty()) return false;
    const QUrl url(address, QUrl::StrictMode);
    // Only a secure web page goes to the browser: any other scheme would start whatever handles it.
    if (!url.isValid() || url.host().isEmpty() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        qv::logError(kFile, "OpenURLInBrowser", __LINE__,
                     std::string("The address is not a secure web address; it is not opened."));
        return false;
    }
    const std::optional<qv::workspace::Application> browser =
        qv::workspace::defaultApplicationForType("x-scheme-handler/https");
    if (!browser) {
        qv::logError(kFile, "OpenURLInBrowser", __LINE__,
                     std::string("No web browser is set up to open secure web addresses."));
        return false;
    }
    std::string error;
    if (!qv::workspace::openUriWithApplication(browser->desktopId.empty() ? browser->desktopFile
                                                                          : browser->desktopId,
                                               url.toString(QUrl::FullyEncoded).toStdString(), &error)) {
        qv::logError(kFile, "OpenURLInBrowser", __LINE__, "The web browser could not be started: " + error);
        return false;
    }
    return true;
}

QString getQuvindraMailAgrUrl() {
    const std::optional<QVariant> region =
        QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(qv::cloud::QCLOUDINFO_KEY_REGIONURL));
    return (region ? region->toString() : QString()) + QStringLiteral("usepolicy?");
}

// ---- the outside-service files

int64_t getQVDateFormatRegionCodeForCloudProfile(const QString& regionCode) {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path = QString::fromStdString(dir) +
                             QStringLiteral("/Quelt/Quvindra/Zove/Config/QVCommonSettings.plist");
        // The first data folder that has the file decides alone, even when the region is not in
        // its lists. Such a region gets 0, the same as one under YMDRegion.
        if (!QFileInfo::exists(path)) continue;
        const QVariantMap regions =
            qv::plist::readPlist(path).toMap().value(QStringLiteral("DateFormatRegion")).toMap();
        const std::pair<const char*, int64_t> orders[] = {
            {"YMDRegion", 0}, {"MDYRegion", 1}, {"DMYRegion", 2}};
        for (const auto& [key, order] : orders)
            if (regions.value(QLatin1String(key)).toStringList().contains(regionCode)) return order;
        return 0;
    }
    return 0;
}

bool setQCloudISVFileInfo(const QVariantMap& info) {
    // The delete comes first, and the folder is then made if it is missing, because QSaveFile does
    // not create folders. The new file takes its place only at commit, after the whole plist has
    // been written.
    deleteIsvServiceInfoAndFolder();
    const QString path = isvServiceInfoPath();
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(info, qv::plist::Format::Xml, &ok);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (ok && !path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
        file.commit())
        return true;
    qv::logError(kFile, "setQCloudISVFileInfo", __LINE__, std::string("write isv service plist failed."));
    return false;
}

bool isCloudAccountLogin() {
    const QString path = isvServiceInfoPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    const QVariant info = qv::plist::readPlist(path);
    if (info.typeId() != QMetaType::QVariantMap) return false;
    // A plist without the isAccountLess key counts as a cloud account, since a missing value reads
    // as false.
    return !info.toMap().value(QStringLiteral("isAccountLess")).toBool();
}

// Copies each service and adds the first setting whose external_service equals the service's name.
// A service with no match stays in the list unchanged. If either list is missing the result is
// empty.
QVariantList arrMergeExternalServicesWithProcessSettings(const std::optional<QVariantList>& settings,
                                                         const std::optional<QVariantList>& services) {
    QVariantList merged;
    if (!settings || !services) return merged;
    for (const QVariant& entry : *services) {
        QVariantMap service = entry.toMap();
        const QString name = service.value(QStringLiteral("name")).toString();
        for (const QVariant& setting : *settings) {
            const QVariantMap s = setting.toMap();
            // The type check matters: without it a setting that lacks external_service would read
            // as an empty string and match a service without a name.
            if (s.value(QStringLiteral("external_service")).typeId() == QMetaType::QString &&
                s.value(QStringLiteral("external_service")).toString() == name) {
                service.insert(QStringLiteral("Settings"), s);
                break;
            }
        }
        merged << service;
    }
    return merged;
}

} // namespace qv::cloud::account
