#pragma once

// The Basic page of the preferences window: what happens around a scan, start at login, the data
// folder and the menu-bar item. It shows the common settings of the preferences slice and follows
// the profile windows' store.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

namespace qv::preferences {

class QVPUserSettingViewController;

class QVBasicSettingViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVBasicSettingViewController(QWidget* parent = nullptr);

    // The menu-bar program's settings suite and its one key.
    static QString menuBarSuiteName();
    static bool menuBarShown();
    static void setMenuBarShown(bool shown);
    // Starts the menu-bar program when it does not run.
    static void ensureMenuBarRunning();

    // Shows the given common settings on the controls.
    void showCommon(const qv::profiles::QVComSetting& common);

    // Sends the changed settings to the scan daemon to be saved; `done` gets the daemon's result code
    // (0 saved), or none when the request failed. By default the daemon's settings save over the bus.
    using SaveDone = std::function<void(std::optional<qint64> result)>;
    std::function<void(const qv::profiles::QVComSetting& common, SaveDone done)> saveCommon;

    // The data-folder change: the picked folder checked by the registration engine, the move asked,
    // the change started; the state controller reports its end through rootChangeIsSuccess().
    void changeFolder();
    void rootFolderCheck();
    void check(qint64 errorCode);
    void checkFolderAccess(bool isSelDelSyncFiles);
    void MoveDataMsgCallBack(int response);
    void rootChangeIsSuccess(bool isChanged);
    // Asks, then has the engine delete the kept raw scan data.
    void delRAWData();
    // Whether the scan daemon runs; the folder cannot change without it.
    std::function<bool()> residentRunning;

    QString rootFolder;
    QString chooseFolder;
    bool isSaveFolder = false;
    qint64 moveData = 0;
    bool isHaveAccess = true;
    bool hasRelation = false;
    // The sheet over the page while the engine checks the picked folder; made on first use.
    qv::profiles::QVWaitingController* rootChangeCheckWaitingCtl = nullptr;

    QGroupBox* boxFolder = nullptr;
    QLabel* txtFolderEx = nullptr;
    QLabel* txtFolder = nullptr;
    QPushButton* btnChange = nullptr;
    QGroupBox* boxShowScan = nullptr;
    QCheckBox* btnAutoStart = nullptr;
    QCheckBox* btnShowDazuAfterScan = nullptr;
    QCheckBox* btnNoticeResult = nullptr;
    QCheckBox* btnShowMsgAfterEscan = nullptr;
    QCheckBox* btnRAWDataSave = nullptr;
    QPushButton* btnDelRAWData = nullptr;
    QCheckBox* btnShowMenuBar = nullptr;
    QCheckBox* btnShowScanWindow = nullptr;
    QGroupBox* boxAutoStartup = nullptr;
    QLabel* txtAutoStartup = nullptr;
    QCheckBox* btnAutoStartup = nullptr;
    // The user's name, colour and icon (and the cloud account's), below the other boxes; hidden
    // beside the older manager product.
    QVPUserSettingViewController* userVC = nullptr;

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changeCommon(const char* key, QCheckBox* box);
    // Tool tips for the texts the page's width cuts off.
    void decorate();
    void showError(qv::profiles::QVProfileError::QVEnvErrorCode code, const QVariantList& arguments,
                   std::function<void(int)> callback = {}, bool withAccessHelp = false);
    qv::profiles::QVWaitingController& waitingController();
    std::optional<qv::profiles::QVComSetting> shown_;
    QString lastCheckId_;
    QPointer<QWidget> accessHelpView_;
    bool confirmed_ = false;
};

} // namespace qv::preferences
