/*
 * Carries out what the two buttons of a notice do. Both entry points turn the notice's stored type
 * string into a kind and run the handler for it; an unknown type or a null notice does nothing.
 * Handlers reach the outside world through one shared table of callbacks, noticeServices(), which
 * can be replaced piece by piece and put back with resetNoticeServices(). A handler that completes
 * closes its notice through endNotice, which dispatches either the remove or the read action.
 * Notices that point at contents also post a notification carrying the content ids.
 */
#include "dazu/mainwindow/QVHNoticeActions.h"

#include "dazu/mainwindow/QVHNoticeActionCreator.h"

#include "Broadcasts.h"
#include "MainMenuController.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/TaskErrors.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/profiles/store/ProfileStore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace qv::dazu {

namespace {

// Shows a log read-only as plain text, whatever kind of file its name suggests.
void showTextWindow(const QString& path, const QString& text) {
    // The dialog has no parent and no pointer to it is kept, so closing it must also free it. The
    // view and layout are its children and go with it. show() does not block, so the caller
    // carries on while the log is open.
    auto* window = new QDialog();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName());
    auto* view = new QPlainTextEdit(window);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window->resize(720, 480);
    window->show();
}

// Needs the progress controller's window as the parent of the sheet; without one nothing is shown.
void showHandOverError() {
    QWidget* window = QVProgressWndCtl::shareWndCtl()->window();
    if (!window) return;
    const QVHError error(getuserInfo(int(QVHErrorCode::QVHError_FirmUpdate_Plist_NotExist),
                                     {routesLocalizer()(QStringLiteral("IDS_Title_Button_OK"))}, {}));
    QVHCommonMessage::create(window, error, QString(), int(QVHErrorCode::QVHError_FirmUpdate_Plist_NotExist))
        ->showSheetModalDialogWith(AlertStyle::informational);
}

} // namespace

void updateFolders(const QString& folderId) {
    // Both objects are made on the first call and never deleted, so the controller and the
    // environment it was built with last as long as the process. The environment comes first
    // because the controller's constructor takes it.
    static app::MenuEnvironment* environment = new app::MenuEnvironment();
    static app::MainMenuController* controller = new app::MainMenuController(*environment, nullptr);
    controller->updateFloder(folderId);
}

namespace {

// Builds a full set of callbacks on each call, which is what lets resetNoticeServices() undo
// replacements.
NoticeServices defaultServices() {
    NoticeServices s;
    s.runningAppPid = [](int index) { return QVHCommon::runningAppPid(index); };
    s.launchFirmwareTool = [](const QStringList& arguments) {
        const auto tool =
            qv::launch::Registry::shared().program(QString::fromLatin1(QUELTQVFIRMWAREUPDATE_BUNDLEID));
        QString error;
        // The error text is filled in only by a launch that was tried, so a tool missing from the
        // registry is logged as "not installed" instead.
        if (!tool || !qv::launch::launch(*tool, arguments, &error)) {
            QVLOG_ERROR("the firmware update tool did not start: %s",
                        qPrintable(tool ? error : QStringLiteral("not installed")));
            return false;
        }
        return true;
    };
    s.launchConverter = [](const QString& argument, const QString& argument2) {
        return app::MainMenuController::launchConvertAPP(argument, argument2);
    };
    s.updateFolder = updateFolders;
    s.dispatchProfile = [](const redux::ActionPtr& action) {
        return qv::profiles::ProfileStore::dispatchLogged(action, QStringLiteral("profile store dispatch"));
    };
    s.isScanning = [] { return isScanningStatus(); };
    s.newManagerInstalled = [] { return false; };
    s.post = [](const QString& name, const QVariantMap& userInfo) {
        NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    };
    s.boolDefault = [](const QString& key) { return Defaults::standard()->boolValue(key); };
    s.setBoolDefault = [](const QString& key, bool value) { Defaults::standard()->setValue(key, value); };
    // The application object is the timer's context: the work runs in its thread and is dropped if
    // the application object is destroyed before the time is up.
    s.after = [](int ms, std::function<void()> work) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(work));
    };
    s.showFirmwareHandOverError = showHandOverError;
    s.showLogText = showTextWindow;
    s.applicationSupportPath = [] { return QString::fromStdString(qv::paths::applicationSupportDir()); };
    return s;
}

enum class End { Remove, Read };

// The action is built inside the callable given to dispatch, not before it. Only a Failed outcome
// is reported, as a printed line; callers get no result and cannot react to it.
void endNotice(const QVHNoticeFilePtr& notice, End end) {
    const NoticeDispatch outcome = QVHNoticeActionCreator::dispatch([&] {
        return end == End::Remove ? QVHNoticeActionCreator::remove(notice)
                                  : QVHNoticeActionCreator::read(notice);
    });
    if (outcome == NoticeDispatch::Failed) {
        printNoticeLine("Failed to remove notice!");
    }
}

void post(const char* name, const QVariantMap& userInfo = {}) {
    noticeServices().post(QLatin1String(name), userInfo);
}

// The content ids of a list of strings only; none for anything else.
std::optional<QStringList> contentIds(const QVariant& value) {
    // A ready string list is taken as it is. A variant list must hold strings throughout: ("a",
    // "b") gives two ids, while ("a", 3) gives none at all, not just "a". An empty list counts as
    // a valid result with no ids, so the callers still post it.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList ids;
    for (const QVariant& id : value.toList()) {
        if (id.typeId() != QMetaType::QString) return std::nullopt;
        ids << id.toString();
    }
    return ids;
}

// Leaves the cloud or data-sync view first (then the sidebar needs a second to show the local
// contents), else posts at once.
void deferredPost(const char* name, const QVariantMap& userInfo) {
    NoticeServices& s = noticeServices();
    // The cloud flag is tested first, so if both flags are set only that one is cleared here.
    // folderUpdate, in contrast, clears both.
    const char* viewDefault = s.boolDefault(QLatin1String(NoticeDefault::IsQcloud)) ? NoticeDefault::IsQcloud
                              : s.boolDefault(QLatin1String(NoticeDefault::IsDataSync))
                                  ? NoticeDefault::IsDataSync
                                  : nullptr;
    if (!viewDefault) {
        post(name, userInfo);
        return;
    }
    s.setBoolDefault(QLatin1String(viewDefault), false);
    const QString note = QLatin1String(name);
    // The name and the ids are captured by value because this function has returned long before
    // the 1000 ms are over. The services are looked up again when the timer fires, so a table
    // replaced meanwhile is the one used.
    s.after(1000, [note, userInfo] { noticeServices().post(note, userInfo); });
}

void showAffectedContents(const QVHNoticeFile& notice) {
    // The id list sits directly under the kind's marker key. Showing the contents is optional:
    // when the value is malformed this returns quietly and the caller still marks the notice as
    // read.
    const auto ids = contentIds(notice.info().value(markerKey(QVHNoticeType::removeStreakError)));
    if (!ids) return;
    deferredPost(NoticeNote::ShouldSelectRecentScan, {{QLatin1String(NoticeNote::ContentIds), *ids},
                                                      {QLatin1String(NoticeNote::ShouldCheckFiles), true}});
}

void showFailedContents(const QVHNoticeFile& notice) {
    // Here the marker key holds a map, and the ids are one entry inside it, unlike the plain list
    // that showAffectedContents reads.
    const QVariant details = notice.info().value(markerKey(QVHNoticeType::ocrError));
    if (details.typeId() != QMetaType::QVariantMap) return;
    const auto ids = contentIds(details.toMap().value(QLatin1String(NoticeKey::ContentIDs)));
    if (!ids) return;
    deferredPost(NoticeNote::OcrFailed, {{QLatin1String(NoticeNote::ContentIds), *ids}});
}

// Hands a file in the application support folder to the firmware tool. If the app at
// kWifiToolAppIndex is running, nothing is launched: the user sees the error and the notice is
// kept as read, not removed.
void firmwareUpdate(const QVHNoticeFilePtr& notice) {
    NoticeServices& s = noticeServices();
    if (s.runningAppPid(kWifiToolAppIndex) > 0) {
        post(NoticeNote::CloseNoticeView);
        s.showFirmwareHandOverError();
        endNotice(notice, End::Read);
        return;
    }
    // From here on the notice is removed whatever the outcome, because this comes before the path
    // checks and the launch.
    endNotice(notice, End::Remove);
    const QString support = s.applicationSupportPath();
    if (support.isEmpty()) {
        QVLOG_ERROR("appSupportPath error");
        return;
    }
    const QString handOver = support + QLatin1String(kFirmwareHandOverSubPath);
    post(NoticeNote::CloseNoticeView);
    // The tool gets the path as its only argument, and only when a file is there; otherwise the
    // error sheet is shown in place of a launch.
    if (QFileInfo(handOver).isFile())
        s.launchFirmwareTool({handOver});
    else
        s.showFirmwareHandOverError();
}

void dataConvert(const QVHNoticeFilePtr& notice, QWidget* popoverView) {
    NoticeServices& s = noticeServices();
    // By default newManagerInstalled answers false, so the converter is started with "all" and
    // "contain-manager". Its result is not used: the notice becomes read either way.
    s.launchConverter(QStringLiteral("all"),
                      s.newManagerInstalled() ? QString() : QStringLiteral("contain-manager"));
    // The popover's window is closed before the notice is ended; a null view is allowed and skips
    // this.
    if (popoverView && popoverView->window()) popoverView->window()->close();
    endNotice(notice, End::Read);
}

void accountPage(const QVHNoticeFilePtr& notice) {
    NoticeServices& s = noticeServices();
    // Returning without endNotice keeps the notice in place, so the button can be pressed again
    // once scanning is over.
    if (s.isScanning()) {
        QVLOG_WARN("During Scanning,account login screen can not be opened.");
        return;
    }
    // This callback may be left empty, in which case the notice is still removed.
    if (s.dispatchProfile) {
        // The preferences window on its account page; a refused dispatch changes nothing here.
        s.dispatchProfile(qv::preferences::PreferencesMainActionCreator::initAction(4, false));
    }
    endNotice(notice, End::Remove);
}

// Leaves both special views before the folder refresh, writing a flag only if it is set.
void folderUpdate(const QVHNoticeFilePtr& notice) {
    NoticeServices& s = noticeServices();
    if (s.boolDefault(QLatin1String(NoticeDefault::IsQcloud)))
        s.setBoolDefault(QLatin1String(NoticeDefault::IsQcloud), false);
    if (s.boolDefault(QLatin1String(NoticeDefault::IsDataSync)))
        s.setBoolDefault(QLatin1String(NoticeDefault::IsDataSync), false);
    s.updateFolder(QString());
    endNotice(notice, End::Remove);
}

void openLog(const QVHNoticeFilePtr& notice) {
    // The path and the text are checked separately, since the file can vanish between the two
    // calls. The window opens only if both succeed, but the notice is marked as read regardless.
    if (const auto path = noticeLogPath(*notice)) {
        if (const auto text = readNoticeLog(*notice)) noticeServices().showLogText(*path, *text);
    }
    endNotice(notice, End::Read);
}

std::optional<QVHNoticeType> kindOf(const QVHNoticeFilePtr& notice) {
    return notice ? noticeTypeFromRawValue(notice->type()) : std::nullopt;
}

} // namespace

// Created on first use. A reset assigns into this same object, so references that handlers hold
// stay valid.
NoticeServices& noticeServices() {
    static NoticeServices services = defaultServices();
    return services;
}

void resetNoticeServices() {
    noticeServices() = defaultServices();
}

void noticeFirstButtonAction(const QVHNoticeFilePtr& notice, QWidget* popoverView) {
    const auto kind = kindOf(notice);
    if (!kind) return;
    // There is no default branch, which lets a compiler warn when a new kind is added without a
    // handler.
    switch (*kind) {
    case QVHNoticeType::firmUpdate:
        firmwareUpdate(notice);
        return;
    case QVHNoticeType::removeStreakError:
        showAffectedContents(*notice);
        endNotice(notice, End::Read);
        return;
    case QVHNoticeType::quvindraImprovement:
        endNotice(notice, End::Read);
        return;
    case QVHNoticeType::qcloudPdfPagesError:
    case QVHNoticeType::contentInfoChange:
    case QVHNoticeType::removeStreakErrorNotDazu:
        endNotice(notice, End::Remove);
        return;
    case QVHNoticeType::dataConvert:
        dataConvert(notice, popoverView);
        return;
    case QVHNoticeType::registerQuvindraAccount:
        accountPage(notice);
        return;
    case QVHNoticeType::addUserFolder:
        folderUpdate(notice);
        return;
    case QVHNoticeType::ocrError:
    case QVHNoticeType::migrationError:
        openLog(notice);
        return;
    }
}

// A recognised notice ends as read here, never removed. Only ocrError does more, first asking for
// its failed contents to be shown.
void noticeSecondButtonAction(const QVHNoticeFilePtr& notice, QWidget*) {
    const auto kind = kindOf(notice);
    if (!kind) return;
    if (*kind == QVHNoticeType::ocrError) showFailedContents(*notice);
    endNotice(notice, End::Read);
}

} // namespace qv::dazu
