/*
 * Decides which application-menu items are enabled and carries out the chosen ones, together with
 * the default lookups and launches they rely on. An item is known by its QAction object name,
 * which validateUserInterfaceItem and perform compare with fixed strings. Both work from the state
 * and services of the environment object env_, while the web addresses are built by free functions
 * that take all their input as parameters. The terms-of-use command has the longest path: download
 * the country file, parse it, build an address from it, check that address, then open the browser.
 * perform does not validate again, so a caller has to ask for validation first.
 */
#include "ApplicationMenu.h"

#include "QuickMenuSettingsHost.h"

#include "InquiryHooks.h"
#include "MainMenu.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "dazu/state/FileActions.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>

namespace qv::dazu::app {

// Walks the XML once and collects the address and the countries wherever their elements occur,
// without checking how they nest. Country elements are optional: a file without them still parses,
// and termsOfUseURL then treats every code as unlisted.
std::optional<CountryInfo> parseCountryInfoFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QXmlStreamReader xml(&file);
    CountryInfo info;
    bool root = false, url = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("CountryInfo")) {
            root = true;
        } else if (name == QLatin1String("EulaUrl")) {
            // readElementText moves the reader on to the closing tag and raises an XML error if it
            // meets a child element, so such a file is refused by the check after the loop.
            info.eulaUrl = xml.readElementText().trimmed();
            url = true;
        } else if (name == QLatin1String("Country")) {
            const auto attributes = xml.attributes();
            // A cloudPlus attribute that is missing or not a number is stored as 0, so the country
            // still counts as listed.
            bool ok = false;
            const int cloudPlus = attributes.value(QLatin1String("cloudPlus")).toInt(&ok);
            info.countries << QVariantMap{
                {QStringLiteral("CountryCode"), attributes.value(QLatin1String("code")).toString()},
                {QStringLiteral("CloudPlus"), ok ? cloudPlus : 0}};
        }
    }
    // atEnd is also true after a parse error, so a truncated file ends the loop normally and only
    // hasError tells it apart. Partly filled data is never returned.
    if (xml.hasError() || !root || !url) return std::nullopt;
    return info;
}

// Checks the base address first, then picks a page name by country and appends it to the base
// path. The page only changes the path, so scheme and host stay the ones that passed the check. On
// failure the result is empty and the reason goes to why, which may be null.
std::optional<QUrl> termsOfUseURL(const CountryInfo& info, const QString& countryCode, const QString& version,
                                  const QString& language, const QStringList& makerHosts, QString* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    const QUrl base(info.eulaUrl, QUrl::StrictMode);
    // The address comes from a downloaded file: only the maker's own pages over https are opened.
    if (!base.isValid() || base.scheme() != QLatin1String("https") || !base.userInfo().isEmpty() ||
        !makerHosts.contains(base.host().toLower()))
        return fail("the terms-of-use address is not an https page of the maker");
    // Two variables are needed because an unlisted country and a listed one with cloudPlus 0 get
    // different pages. The first record with the code wins; later duplicates are ignored.
    bool listed = false;
    int cloudPlus = 0;
    for (const QVariant& record : info.countries) {
        const QVariantMap r = record.toMap();
        if (r.value(QStringLiteral("CountryCode")).toString() == countryCode) {
            listed = true;
            cloudPlus = r.value(QStringLiteral("CloudPlus")).toInt();
            break;
        }
    }
    // Not listed gives the no-cloud page, listed with exactly 1 the ZAVARURUV page, and listed
    // with any other number, such as 0 or 2, the cloud page.
    const char* format = !listed          ? EULA_NO_CLOUD_URL_PATH
                         : cloudPlus == 1 ? EULA_ZAVARURUV_URL_PATH
                                          : EULA_CLOUD_URL_PATH;
    // Dots in the version become underscores for the page name: 2.1.0 turns into 2_1_0.
    QString versionPart = version;
    versionPart.replace(u'.', u'_');
    const QString page = QString::fromLatin1(format).arg(versionPart, language);
    // Version and language come from outside this function; a slash in either would move the page
    // to another directory below the base.
    if (page.contains(u'/') || page.contains(u'?') || page.contains(u'#'))
        return fail("the terms-of-use page name is not a file name");
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(u'/')) path += u'/';
    url.setPath(path + page);
    if (!url.isValid()) return fail("the terms-of-use address is not valid");
    return url;
}

QUrl videoTutorialURL(const QString& supportSite, const QString& region, const QString& language,
                      const QString& deviceName) {
    // Both conditions must hold: Japanese set in another region, or another language in Japan,
    // leads to the English page.
    const bool japanese = region == QLatin1String("JP") && language.startsWith(QLatin1String("ja"));
    QString address = supportSite + (japanese ? QStringLiteral("/quvindra/r/video/video_jp.html?v=200")
                                              : QStringLiteral("/quvindra/r/video/video_en.html?v=200"));
    // The address already has a query, so the name is joined with an ampersand. Encoding keeps the
    // name's own characters from splitting the query: "A&B 2" becomes A%26B%202.
    if (!deviceName.isEmpty())
        address += QStringLiteral("&d=") + QString::fromUtf8(QUrl::toPercentEncoding(deviceName));
    return QUrl(address, QUrl::StrictMode);
}

// ---- the environment's defaults --------------------------------------------------------------

std::optional<QString> ApplicationMenuEnvironment::downloadCountryInfo() {
    // An installed hook replaces the whole download, so the path it returns is used without any
    // request or saving here.
    if (const auto& download = inquiryWindowHooks().downloadCountryInfo) return download();
    const QUrl url(deploymentSetting(DeploymentSetting::CountryInfoURL).toString());
    if (!url.isValid()) return std::nullopt;
    // A bounded nested loop: the main thread keeps serving events while the file comes.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Two limits apply: the request is aborted when no data moves for 30 seconds, and the timer
    // below ends the wait after 60 seconds even if data still trickles in.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // A reply that is still running also reports NoError, so isFinished is needed to recognise
    // that the 60-second timer ended the loop.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    const QByteArray data = ok ? reply->readAll() : QByteArray();
    // Stops a transfer that is still under way after the timer ended the wait.
    reply->abort();
    reply->deleteLater();
    if (!ok) return std::nullopt;
    const QString path = QString::fromStdString(qv::paths::runtimeDir()) + QStringLiteral("/countryinfo.xml");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier countryinfo.xml as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::nullopt;
    return path;
}
// The country stored in the cloud information goes first; if it is empty or not a string, the
// territory of the default locale is used.
QString ApplicationMenuEnvironment::countryCode() {
    const QVariant stored = cloudInfo(QStringLiteral("CountryInfo"));
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty()) return stored.toString();
    return QLocale::territoryToCode(QLocale().territory());
}
// Chinese is split by script rather than territory, giving zh_TW or zh_CN; other languages give
// the bare code, such as "en" or "ja".
QString ApplicationMenuEnvironment::localLanguage() {
    const QLocale locale;
    if (locale.language() == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalChineseScript ? QStringLiteral("zh_TW")
                                                                    : QStringLiteral("zh_CN");
    return QLocale::languageToCode(locale.language());
}
QString ApplicationMenuEnvironment::applicationVersion() {
    return QCoreApplication::applicationVersion();
}
// Only the value 1 disables the terms-of-use item, so this default leaves it enabled.
int ApplicationMenuEnvironment::silentConnect() {
    return 0;
}
// -1 stands for no known device type: showVideoTutorialAction then leaves the device name out of
// the address.
int ApplicationMenuEnvironment::deviceType() {
    return -1;
}
QString ApplicationMenuEnvironment::deviceNameForVideoTutorial(int) {
    return {};
}
// An empty or non-executable path fails before any process is started. True means only that the
// program was started; how it ends is not followed.
bool ApplicationMenuEnvironment::startProgram(const QString& path, const QStringList& arguments) {
    return QFileInfo(path).isExecutable() && QProcess::startDetached(path, arguments);
}
void ApplicationMenuEnvironment::showAlertMessage(const QString& key, const QString& message) {
    qv::appkit::AlertPresenter::current().runModal(
        {key,
         localizedString(QStringLiteral("IDS_Default_Window_Name")),
         message,
         {localizedString(QStringLiteral("IDS_Title_Button_OK"))},
         0,
         {}});
}
void ApplicationMenuEnvironment::showAbout() {}
// Zero means success; perform shows an alert for any other result.
int ApplicationMenuEnvironment::openQuickMenuSettings() {
    return QuickMenuSettingsHost::shared().openOver(homeMainWindow());
}
bool ApplicationMenuEnvironment::quickMenuSettingsOpen() {
    return QuickMenuSettingsHost::shared().isOpen();
}
void ApplicationMenuEnvironment::terminate() {}

// ---- the commands ------------------------------------------------------------------------------

const QStringList& ApplicationMenu::actions() {
    // The strings must equal the object names of the QAction items, colon included. A new entry
    // also needs a branch in perform, and one in validateUserInterfaceItem unless the general rule
    // at its end fits.
    static const QStringList list = {
        QStringLiteral("showAbout:"),
        QStringLiteral("openPreferencesAction:"),
        QStringLiteral("quickMenuSettingAction:"),
        QStringLiteral("closeDazu:"),
        QStringLiteral("qvHelpAction:"),
        QStringLiteral("viewNormalQuestions:"),
        QStringLiteral("askForUseMethod:"),
        QStringLiteral("inquireIntoTrouble:"),
        QStringLiteral("frequentAskQuestionsAction:"),
        QStringLiteral("updateHistoryAndFutureBooking:"),
        QStringLiteral("useConditionAction:"),
        QStringLiteral("onlineUpdateAction:"),
        QStringLiteral("onlineUpdateSettingAction:"),
        QStringLiteral("onlineUpdateDoNothing:"),
        QStringLiteral("showTutorial:"),
        QStringLiteral("showVideoTutorialAction:"),
        QStringLiteral("watchNewFunction:"),
        QStringLiteral("scanMenuAction:"),
    };
    return list;
}

bool ApplicationMenu::handles(const QString& action) {
    return actions().contains(action);
}

QString ApplicationMenu::setting(const char* key) const {
    return deploymentSetting(key).toString();
}

// The stored path is returned without checking that it exists, so an outdated one hides the
// registry's program. With neither source the result is empty, which callers handle as a missing
// file.
QString ApplicationMenu::onlineUpdateProgram(const char* key, const char* bundleId) const {
    // A path an administrator stored wins; otherwise the program the launch registry names.
    const QString stored = setting(key);
    if (!stored.isEmpty()) return stored;
    const auto program = qv::launch::Registry::shared().program(QString::fromLatin1(bundleId));
    return program ? program->executable : QString();
}

// A sheet on the main window or a running modal window always rules the command out. A scan in
// progress does so only when no manager is installed.
bool ApplicationMenu::usable() {
    QWidget* home = env_.homeMainWindow();
    if (home && env_.windowHasSheet(home)) return false;
    if (env_.modalWindowRuns()) return false;
    return env_.managerInstalled() || !env_.isScanningStatus();
}

// The order of the tests matters: the tutorial item is judged before the tutorial's own blocking,
// and the items that stay available during a modal window are answered before the general modal
// test. A null item has an empty name and falls through to the last rules.
bool ApplicationMenu::validateUserInterfaceItem(QAction* item) {
    const QString a = item ? item->objectName() : QString();
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    if (is("showTutorial:"))
        return usable() && !(env_.hasProfileController() && env_.wizardRunning()) && !env_.tutorialSwitch();
    if (env_.tutorialBlocks(a)) return false;
    // No source here tells that the selected scanner is of the AE kind: the video tutorial is open.
    if (is("showVideoTutorialAction:")) return true;
    // Stricter than usable() about scanning, since an installed manager does not lift the ban, but
    // a modal window counts only while a main window exists.
    if (is("inquireIntoTrouble:")) {
        QWidget* home = env_.homeMainWindow();
        if (home && (env_.windowHasSheet(home) || env_.modalWindowRuns())) return false;
        return !env_.isScanningStatus() && noScanAndNoProfileWindow(env_);
    }
    if (is("qvHelpAction:") || is("watchNewFunction:") || is("viewNormalQuestions:") ||
        is("askForUseMethod:") || is("updateHistoryAndFutureBooking:") || is("frequentAskQuestionsAction:") ||
        is("onlineUpdateAction:") || is("onlineUpdateSettingAction:"))
        return true;
    if (is("useConditionAction:")) return env_.silentConnect() != 1;
    // Enabled only if the update program is on disk; perform has no branch for this name, so
    // choosing it has no effect.
    if (is("onlineUpdateDoNothing:"))
        return QFileInfo::exists(
            onlineUpdateProgram(DeploymentSetting::OnlineUpdateApp, qv::dazu::RKXUPDATER_BUNDLEID));
    // From here on a modal window disables everything, including About, Preferences and Quit,
    // which otherwise reach the final true.
    if (env_.modalWindowRuns()) return false;
    if (is("scanMenuAction:")) return mayOpenScanWindow();
    if (is("quickMenuSettingAction:")) return usable() && !env_.quickMenuSettingsOpen();
    return true;
}

// Open profile windows are counted only when a profile controller exists; without one, usable()
// alone decides.
bool ApplicationMenu::mayOpenScanWindow() {
    return usable() && !(env_.hasProfileController() && env_.openedProfileWindows() != 0);
}

// The notification goes out after the attempt to open the window, so a listener created along with
// the window can receive it. It is posted even if opening failed, and mayOpenScanWindow is not
// consulted here.
void ApplicationMenu::openScanWindowFor(qint64 openID) {
    scanMenuAction();
    env_.post(QStringLiteral("EidtOrAddFromMenuLaunchNotification"), {},
              {{QStringLiteral("openID"), openID}});
}

// An unknown name or a null item matches no branch and does nothing.
void ApplicationMenu::perform(QAction* item) {
    const QString a = item ? item->objectName() : QString();
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    if (is("showAbout:")) {
        env_.showAbout();
    } else if (is("openPreferencesAction:")) {
        // Without a profile store the command is dropped silently, as there is nothing to receive
        // the action.
        if (env_.hasProfileStore())
            env_.dispatchProfile(
                qv::preferences::PreferencesMainActionCreator::initAction(std::nullopt, false));
    } else if (is("quickMenuSettingAction:")) {
        if (env_.openQuickMenuSettings() != 0)
            env_.showAlertMessage(QStringLiteral("IDS_Error_QuickMenuSettingOpenFailed"),
                                  localizedString(QStringLiteral("IDS_Error_QuickMenuSettingOpenFailed")));
    } else if (is("closeDazu:")) {
        env_.terminate();
    } else if (is("frequentAskQuestionsAction:")) {
        openPage(setting(DeploymentSetting::SupportSite), QStringLiteral("/quvindra/support/faq/"));
    } else if (is("updateHistoryAndFutureBooking:")) {
        openPage(setting(DeploymentSetting::MakerSite), QStringLiteral("/imaging/qv_hist/"));
    } else if (is("useConditionAction:")) {
        useConditionAction();
    } else if (is("inquireIntoTrouble:")) {
        // The hook may be unset, in which case the command does nothing.
        if (const auto& run = inquiryWindowHooks().runModelForWindow) run();
    } else if (is("onlineUpdateAction:")) {
        launchOnlineUpdateApplication(false);
    } else if (is("onlineUpdateSettingAction:")) {
        onlineUpdateSettingAction();
    } else if (is("showTutorial:")) {
        showTutorial();
    } else if (is("showVideoTutorialAction:")) {
        showVideoTutorialAction();
    } else if (is("scanMenuAction:")) {
        scanMenuAction();
    }
    // The scanner's manual and question pages and the how-to page come with the support pages of the
    // selected scanner, which this program does not have yet.
}

// The two parts are joined as they are, so the base must not end in a slash or the address would
// contain two in a row.
void ApplicationMenu::openPage(const QString& base, const QString& path) {
    const QUrl url(base + path, QUrl::StrictMode);
    if (url.isValid()) env_.openURL(url);
}

// A failed download ends the command quietly. Each later failure writes its precise reason to the
// log and shows the user one general message.
void ApplicationMenu::useConditionAction() {
    const auto path = env_.downloadCountryInfo();
    if (!path) return;
    const QString key = QStringLiteral("IDS_ERR_UseCondition_UnexpectedError");
    auto failure = [&](const QString& why) {
        QVLOG_ERROR("terms of use: %s", qPrintable(why));
        env_.showAlertMessage(key, localizedString(key));
    };
    const auto& parse = inquiryWindowHooks().parseCountryInfo;
    const auto info = parse ? parse(*path) : parseCountryInfoFile(*path);
    if (!info) return failure(QStringLiteral("the country information does not read"));
    // A stored host list replaces the built-in one entirely instead of adding to it, even when it
    // is empty. termsOfUseURL compares with the host in lower case, so entries must be lower case
    // too.
    const QStringList hosts =
        qv::Defaults::standard()->isStored(QLatin1String(DeploymentSetting::MakerHosts))
            ? qv::Defaults::standard()->value(QLatin1String(DeploymentSetting::MakerHosts)).toStringList()
            : deploymentDefaults().value(QLatin1String(DeploymentSetting::MakerHosts)).toStringList();
    QString why;
    const auto url = termsOfUseURL(*info, env_.countryCode().trimmed(), env_.applicationVersion(),
                                   env_.localLanguage(), hosts, &why);
    if (!url) return failure(why);
    if (!env_.openURL(*url)) failure(QStringLiteral("the browser refused the page"));
}

// Unlike showAlertMessage, this shows nothing itself: it packs text, button and key into an error
// and dispatches it. If the dispatch fails, only the line on standard output remains.
void ApplicationMenu::reportError(const QString& key) {
    QVHErrorInfo info;
    info.error = QVHError(QVariantMap{{QStringLiteral("localizedDescription"), localizedString(key)},
                                      {QStringLiteral("localizedRecoveryOptions"),
                                       QStringList{localizedString(QStringLiteral("IDS_Title_Button_OK"))}},
                                      {QStringLiteral("domain"), QStringLiteral("Quvindra Zove Main")},
                                      {QStringLiteral("key"), key}});
    if (!env_.dispatch(QVHErrorActionCreator::setError(info))) {
        std::printf("Failed to dispatch!\n");
        std::fflush(stdout);
    }
}

// A missing program and one that does not start are reported with different keys. A background
// launch is signalled to the program by the single argument YES; a launch from the menu passes
// none.
void ApplicationMenu::launchOnlineUpdateApplication(bool isBackground) {
    const QString path =
        onlineUpdateProgram(DeploymentSetting::OnlineUpdateApp, qv::dazu::RKXUPDATER_BUNDLEID);
    if (!QFileInfo::exists(path)) return reportError(QStringLiteral("IDS_Error_OnlineUpdateAppNotFound"));
    const QStringList arguments = isBackground ? QStringList{QStringLiteral("YES")} : QStringList();
    if (!env_.startProgram(path, arguments))
        reportError(QStringLiteral("IDS_Error_OnlineUpdateAppOpenFailed"));
}

void ApplicationMenu::onlineUpdateSettingAction() {
    const QString path =
        onlineUpdateProgram(DeploymentSetting::OnlineUpdateSettingApp, qv::dazu::RKXSETTING_BUNDLEID);
    // Here a missing program and a failed start share one error key, so both end in the same
    // report.
    if (QFileInfo::exists(path) && env_.startProgram(path, {})) return;
    reportError(QStringLiteral("IDS_Error_OnlineUpdateSettingAppOpenFailed"));
}

void ApplicationMenu::showVideoTutorialAction() {
    const QLocale locale;
    const QString region = QLocale::territoryToCode(locale.territory());
    const QString language = QLocale::languageToCode(locale.language());
    if (region.isEmpty() || language.isEmpty()) {
        QVLOG_ERROR("the locale has no region or language");
        return;
    }
    // The name is looked up only for a real type, so deviceNameForVideoTutorial is not called with
    // -1.
    const int type = env_.deviceType();
    const QUrl url = videoTutorialURL(setting(DeploymentSetting::SupportSite), region, language,
                                      type == -1 ? QString() : env_.deviceNameForVideoTutorial(type));
    if (url.isValid()) env_.openURL(url);
}

void ApplicationMenu::showTutorial() {
    // Set before the window is shown and the block is queued, so code run by either already sees
    // the flag.
    isOpenTutorial = true;
    if (!env_.mainWindowVisible()) env_.showMainWindow();
    // The switch is read when the block runs, not when the item was chosen. If it is already on,
    // setting it again would change nothing, so the change notification is posted directly. The
    // block uses this menu object, which must still exist by then.
    env_.onMain([this] {
        if (env_.tutorialSwitch())
            env_.post(QStringLiteral("switch_change_notification"), {}, {});
        else
            env_.setTutorialSwitch(true);
    });
}

void ApplicationMenu::scanMenuAction() {
    // No older manager product exists here, so the scan item always opens the scan window.
    env_.setTutorialSwitch(false);
    // The switch is turned off and this notice is posted before the window opens, so both come
    // first even when opening fails. That failure is only logged; the user gets no alert.
    env_.post(QStringLiteral("openAITutorialWnd"), {}, {});
    if (!env_.openProfileWindow(0))
        QVLOG_ERROR("the scan window cannot be opened without the profile windows");
}

} // namespace qv::dazu::app
