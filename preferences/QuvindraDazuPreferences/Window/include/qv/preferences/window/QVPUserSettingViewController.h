#pragma once

// The user section of the Basic page: the name, colour and icon the scanners show for this user, the
// warning about another user of the scanner with the same name and, where the cloud service is
// offered, the cloud account's name and colour. Each change is saved in the scan daemon at once; the
// page shows what the preferences slice holds, so a refused change puts the stored values back.

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Routes/DataSyncServices.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {
class QVBtnUserIcon;
class QVProfileIconImageView;
} // namespace qv::dazu
namespace qv::profiles {
class QVWaitingController;
}

namespace qv::preferences {

class QVPIconSelectWndController;

class QVPUserSettingViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVPUserSettingViewController(QWidget* parent = nullptr);
    ~QVPUserSettingViewController() override;

    // The height the Basic page gives the section: taller with the account rows.
    static constexpr int kHeight = 170;
    static constexpr int kHeightWithAccount = 246;

    // Whether the cloud service is offered (the account rows show) and whether the user is signed in
    // with a cloud account (the account rows can be edited): by default, what the cloud client knows.
    void setCloudOffered(bool offered);
    std::function<bool()> signedIn = [] { return qv::dazu::cloudServices()->hasAccount(); };

    // Control actions.
    void changeUserName();
    void changeUserColor();
    void changeUserShowMsg();
    void userIconAction();
    void changeAccountNameAction();
    void changeAccountColorAction();

    // Shows the sheet and saves the name in the field (the window's close path too).
    void doUpdateUserName();
    // The name field holds a new name that is not saved yet (the window saves it when it closes).
    bool hasUnsavedName() const;
    // The end of a save the window's close path started: closes the window, or says why not.
    void userSettingChange(std::optional<qint64> error);
    void closeWindow();
    bool checkDeviceON() const;
    void changeUserSetting(const QString& nickName, std::optional<qint64> userColor);
    void save(const QString& nickName, qint64 userColor);
    void saveAccount(qint64 accountColor, const QString& accountName);
    void sameUserNameCallBack(int response);
    void updateCommon(const qv::profiles::QVComSetting& common);
    // The stored values back on the controls.
    void restoreFields();
    void updateUserColorAndIcon(qint64 userColor, const QString& userIcon);
    void updateAccountColorAndIcon(qint64 accountColor);

    // Sends the settings to the scan daemon to be saved; `done` gets the daemon's result code, or
    // none when the request failed. By default the daemon's settings save over the bus.
    using SaveDone = std::function<void(std::optional<qint64> result)>;
    std::function<void(const qv::profiles::QVComSetting& common, SaveDone done)> saveCommon;
    // Asks the scan daemon whether a scanner's panel already has the name: 0 free, 1 taken, none
    // when the request failed. By default the daemon's user-name check over the bus.
    std::function<void(const QString& name, SaveDone done)> checkUserName;
    // Runs the icon window; by default application-modal.
    std::function<void(QVPIconSelectWndController& window)> runIconWindow;

    QGroupBox* boxUserSetting = nullptr;
    QLabel* userSettingDes = nullptr;
    QLabel* userNameEx = nullptr;
    QLineEdit* userName = nullptr;
    QLabel* userColorEx = nullptr;
    QComboBox* userColor = nullptr;
    qv::dazu::QVBtnUserIcon* btnUserIcon = nullptr;
    QLabel* userLabel = nullptr;
    QCheckBox* btnMsg = nullptr;
    QLabel* sameNameDescLabel = nullptr;
    QLabel* accountSettingDes = nullptr;
    qv::dazu::QVProfileIconImageView* accountSettingImage = nullptr;
    QLabel* txtAccountNameEx = nullptr;
    QLineEdit* txtAccountName = nullptr;
    QLabel* accountColorEx = nullptr;
    QComboBox* accountColor = nullptr;
    QLabel* txtLogin = nullptr;
    qv::profiles::QVWaitingController* checkWaitingCtl = nullptr;
    std::unique_ptr<QVPIconSelectWndController> iconSelectWndController;
    bool isCloseWindow = false;
    QString iconName;

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSheet();
    void closeSheet();
    void showError(qint64 manager);
    void refreshAll(const qv::profiles::QVComSetting& common);
    bool cloudOffered_ = false;
    qv::ObserverToken settingObserver_{};
};

} // namespace qv::preferences
