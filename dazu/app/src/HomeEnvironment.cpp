#include "HomeEnvironment.h"

#include "AppDelegate.h"
#include "MainMenu.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>

#include <cstdio>

namespace qv::dazu::app {

redux::ActionPtr createNoticeAction() {
    const QDir dir(QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Notice"));
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        files << dir.filePath(name);
    if (files.isEmpty()) return nullptr;
    return redux::makeAction<redux::BaseAction>(QStringLiteral("##ActionType-Notice-Create##"),
                                                QStringLiteral("Notices"), files);
}

QStringList getFileObjectIDFromPlist(const QString& path) {
    const QVariant root = qv::plist::readPlist(path);
    QStringList ids;
    if (root.typeId() != QMetaType::QVariantList) return ids;
    for (const QVariant& id : root.toList())
        if (id.typeId() == QMetaType::QString) ids << id.toString();
    return ids;
}

void postInAppNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo,
                           const void* sender) {
    QVariantMap info = userInfo;
    if (object.isValid()) info.insert(QLatin1String(InAppNote::ObjectKey), object);
    qv::NotificationCenter::defaultCenter().post(name, sender, info);
}

bool dispatchToMainStore(const redux::ActionPtr& action) {
    const auto store = redux::QVStore::shared();
    if (!store) return false;
    try {
        store->dispatch(action);
    } catch (...) {
        return false;
    }
    return true;
}

bool HomeEnvironment::dispatch(const redux::ActionPtr& action) {
    return dispatchToMainStore(action);
}

void HomeEnvironment::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    // The delegate as object is the poster; any other object is a value.
    const bool fromDelegate = object.typeId() == QMetaType::VoidStar;
    postInAppNotification(name, fromDelegate ? QVariant() : object, userInfo,
                          fromDelegate ? static_cast<const void*>(&delegate_) : nullptr);
}

redux::ActionPtr HomeEnvironment::noticeAction() {
    return createNoticeAction();
}

QStringList HomeEnvironment::objectIdsFromPlist(const QString& path) {
    return getFileObjectIDFromPlist(path);
}

void HomeEnvironment::updateMainMenu() {
    const bool added = isCondorEZRAdd;
    onMain([this, added] {
        MainController* controller = delegate_.mainController();
        if (!controller) return;
        controller->menuMode.condorEzrAdded = added;
        if (controller->mainWC())
            mainMenuTitleLanguageUpdate(controller->mainWC()->menuBar(), controller->menuMode);
    });
}

void HomeEnvironment::updateMainMenuForVideoTutorial() {
    onMain([this] {
        MainController* controller = delegate_.mainController();
        if (controller && controller->mainWC())
            menuHiddenStateUpdate(controller->mainWC()->menuBar(), controller->menuMode);
    });
}

bool HomeEnvironment::hasMainController() {
    return delegate_.mainController() != nullptr;
}

bool HomeEnvironment::mainWindowExists() {
    return delegate_.mainController() && delegate_.mainController()->mainWC();
}

bool HomeEnvironment::mainWindowVisible() {
    return mainWindowExists() && delegate_.mainController()->mainWC()->isVisible();
}

void HomeEnvironment::showMainWindow() {
    if (delegate_.mainController()) delegate_.mainController()->showMainWindow();
}

bool HomeEnvironment::applicationIsActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void HomeEnvironment::activateApplication() {
    if (mainWindowExists()) delegate_.mainController()->mainWC()->activateWindow();
}

void HomeEnvironment::showTaskError(int code, const QString& sessionID, std::function<void()> recovery) {
    const QString key = QStringLiteral("IDS_Error_%1").arg(code);
    onMain([this, key, sessionID, recovery = std::move(recovery)] {
        qv::appkit::Alert alert{key,
                                localizedString(QStringLiteral("IDS_Default_Window_Name")),
                                localizedString(key),
                                {localizedString(QStringLiteral("IDS_Title_Button_OK"))},
                                0,
                                {}};
        QWidget* window = mainWindowExists() ? delegate_.mainController()->mainWC() : nullptr;
        if (window && window->isVisible()) {
            qv::appkit::AlertPresenter::current().showSheet(window, alert, [recovery](int) { recovery(); });
            return;
        }
        qv::appkit::AlertPresenter::current().runModal(alert);
        recovery();
    });
}

void HomeEnvironment::confirmMsgCancel(const QString& sessionID) {
    endProgressWindow();
    qvCommunicateClient().confirmExecute(sessionID, 0, [](const QVXPCError&) {});
}

QVariant HomeEnvironment::isQcloudDefault() {
    return qv::Defaults::standard()->value(QStringLiteral("isQcloud"));
}

QVariant HomeEnvironment::delegateObject() {
    return QVariant::fromValue(static_cast<void*>(&delegate_));
}

} // namespace qv::dazu::app
