#pragma once

// What the broadcast handlers and the menus reach of the running application: the main store, the
// in-app notification centre, the main window, the tutorial's shared state and the bus client.
// Windows of later parts (profile and preferences windows, the cloud client) are not part of this
// program yet; their operations answer as when they are absent.

#include "ApplicationMenu.h"

namespace qv::dazu::app {

class AppDelegate;

// The notice list from the notice files in the home folder's "Notice" folder; none without notices.
redux::ActionPtr createNoticeAction();
// The content object ids a property list names (an array of strings); empty when unreadable.
QStringList getFileObjectIDFromPlist(const QString& path);
// Posts an in-app notification on the default centre; a value object goes into the user info.
void postInAppNotification(const QString& name, const QVariant& object, const QVariantMap& userInfo,
                           const void* sender = nullptr);
// Dispatches on the shared main store; false when there is none or the dispatch failed.
bool dispatchToMainStore(const redux::ActionPtr& action);

class HomeEnvironment : public ApplicationMenuEnvironment {
public:
    explicit HomeEnvironment(AppDelegate& delegate) : delegate_(delegate) {}

    bool dispatch(const redux::ActionPtr& action) override;
    // The profile windows' store, where the preferences commands go.
    bool hasProfileStore() override;
    bool dispatchProfile(const redux::ActionPtr& action) override;
    bool openProfileWindow(int windowID) override;
    void post(const QString& name, const QVariant& object, const QVariantMap& userInfo) override;
    redux::ActionPtr noticeAction() override;
    void dataSyncUpdate(const QVariantMap& info) override;
    QStringList objectIdsFromPlist(const QString& path) override;
    // The home window's selection, its recognition state and the reveal of its file: the content
    // list's own operations.
    QVariantList selectedFiles() override;
    bool hasAIOcrContent(const QVariantList& files) override;
    void fileListOperation(const QString& operation, const QVariantList& files) override;
    void updateMainMenu() override;
    void updateMainMenuForVideoTutorial() override;
    bool hasMainController() override;
    bool tutorialSwitch() override;
    void setTutorialSwitch(bool on) override;
    bool tutorialBlocks(const QString& action) override;
    bool mainWindowExists() override;
    bool mainWindowVisible() override;
    void showMainWindow() override;
    bool applicationIsActive() override;
    void activateApplication() override;
    void showTaskError(int code, const QString& sessionID, std::function<void()> recovery) override;
    void confirmMsgCancel(const QString& sessionID) override;
    QVariant isQcloudDefault() override;
    QVariant delegateObject() override;

    QWidget* applicationMainWindow() override;
    QWidget* homeMainWindow() override;
    bool windowHasSheet(QWidget* window) override;
    bool anyWindowHasSheet() override;
    bool modalWindowRuns() override;
    bool canOpenEnv() override;
    std::optional<QVariantMap> storeState() override;
    void chooseFilesToImport(std::function<void(const QStringList&)> done) override;
    void showSheetAlert(const QString& key, const QString& message, const QStringList& buttons, int style,
                        std::function<void(int)> done) override;
    bool openURL(const QUrl& url) override;
    void runProgressWindow(int wndType, const QString& sessionID) override;
    void setProgressInfo(int wndType, const QVariantMap& info, const QString& sessionID) override;
    void endProgressWindow() override;
    void showAbout() override;
    void terminate() override;
    // The main menu's support-log collection on the home main window.
    void collectLog() override;
    // The user-data export and import wizard.
    void openImportExportWindow() override;

private:
    AppDelegate& delegate_;
};

} // namespace qv::dazu::app
