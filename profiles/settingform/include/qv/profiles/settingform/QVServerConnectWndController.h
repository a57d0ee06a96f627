#pragma once

// The network-folder connection window: asks for the user name, password and domain of the SMB
// folder a profile saves to, while the add or edit window saves that profile. It follows the detail
// window's slice, edits a copy of its display object, commits only on OK (after its checks) and hands
// the copy back through the store; Cancel lets the store give the host its own copy back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::profiles::settingform {

class QVServerConnectWndController : public QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVServerConnectWndController(QObject* parent = nullptr);
    ~QVServerConnectWndController() override;

    QWidget* window() const override;
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    QVProfileWndID profileWndID = QVProfileWndID::none;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    qint64 deviceType = -1; // the host's scanner

    QLabel *labelTitle = nullptr, *labelHost = nullptr, *labelUserName = nullptr, *labelPassword = nullptr,
           *labelDomain = nullptr;
    QLineEdit *txtUserName = nullptr, *txtPassword = nullptr, *txtDomain = nullptr;
    QCheckBox* chkUseDomain = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void takeState(const DetailProfileState& state);
    void windowRefresh();
    void chkUseDomainAction();
    void okAction();
    void cancelAction();

    // Resumes the host's save after OK (the add and edit windows set it; `host` is their id).
    static std::function<void(QVProfileWndID host)>& hostSaveResumer();
    // What the host window undoes (the add and edit windows set it): on Cancel, whatever the host,
    // the add window's pending template change; when the window closes, the host's cover.
    enum class HostStep { Cancelled, Closed };
    static std::function<void(QVProfileWndID host, HostStep step)>& hostCleanUp();
    // Frees the host window and hides this one (the entry controller's close).
    void closeWindow();

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void build();
    void dispatchWndAction(QVProfileWndAction action);
    void updateDomainPlaceholder();
    QPointer<QDialog> window_;
};

// Makes this window the one the profile windows' entry controller opens for the network-folder
// credentials (its DetailNetworkInfoWnd), in place of the plain window it would make.
void installNetworkFolderWindow();

} // namespace qv::profiles::settingform
