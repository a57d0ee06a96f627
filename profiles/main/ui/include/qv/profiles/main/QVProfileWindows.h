#pragma once

// The window controllers of the profile windows as the entry controller drives them: each owns at
// most one window, made the first time it is shown and kept (closing hides it) unless the
// controller releases its window on close. The scan, edit and add-profile controllers carry the
// state that the daemon's notices set on them. Each call the entry controller makes is also noted in
// `calls`, in order, so that what a notice did to a window can be read back. Main thread only.

#include "qv/profiles/Profile.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::profiles {

class QVProfileWndControllerBase : public QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVProfileWndControllerBase(QString title, QObject* parent = nullptr);
    ~QVProfileWndControllerBase() override;

    // The controller's window, or null when it has none (not shown yet, or released).
    QWidget* window() const override { return window_; }
    // Makes the window when there is none.
    QWidget* loadWindow();
    bool isModalPanel() const;

    virtual void showWindow();
    virtual void close();
    // Makes the window ready with what the opener hands over.
    virtual void prepareShowWindow(const QVariant& param);
    // Also (un)subscribes to the profile store.
    void addReduxListener() override;
    void removeReduxListener() override;
    // Ends the application-modal run of the window.
    virtual void endModal();

    bool isListening() const { return listening_; }
    QStringList calls;

protected:
    void note(const QString& call) { calls << call; }
    // Windows made from now on are deleted when they close.
    bool releasesWindowOnClose = false;

private:
    QString title_;
    QPointer<QWidget> window_;
    bool listening_ = false;
};

// The scanner area's scan modes.
enum class ScanMode : qint64 { NormalMode = 0, CloudMode = 1 };

// Flags of the scan window's cover view.
enum class CoverViewState : qint64 {
    wizardCover = 1,
    tutorialCover = 2,
    messageCover = 4,
    busyCover = 8,
};

class QVScanViewWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVScanViewWndController(QObject* parent = nullptr);

    // A scan runs (the daemon's notices set and clear it through setScanning).
    bool isScanning = false;
    virtual void setScanning(bool on) { isScanning = on; }
    bool isIndicatorShowing = false;
    bool shouldScrollProfiles = false;
    bool showScanViewInCornerFlag = false;
    bool bNewTutorialLoad = false;
    bool isRunExtApp = false;
    // The scan window shows its scan message when it next loads.
    bool isShowMessage = false;
    // An edit or add window made a cloud-side profile the scanner's current one: the next selection
    // looks at the user's cloud profiles again.
    bool bAddEditCheck = false;
    QString selectProfileID;
    QString newTutorialProfileID;
    qint64 coverViewState = 0;
    ScanMode scanMode = ScanMode::NormalMode;

    // The scanner area's edit and add buttons.
    virtual void editProfile() { note("editProfile"); }
    virtual void addProfile() { note("addProfile"); }
    virtual void checkReserveProfileGamen() { note("checkReserveProfileGamen"); }
    virtual void loadScanModeFromPlist() { note("loadScanModeFromPlist"); }
    virtual void updateProfileUI(int mode) { note(QStringLiteral("updateProfileUI %1").arg(mode)); }
    virtual void setViewEnable(bool showMessage) {
        note(QStringLiteral("setViewEnable %1").arg(showMessage ? 1 : 0));
    }
    // Closes the wait the scan window opened for the preferences window.
    virtual void closeWaitingWindowForPre() { note("closeWaitingWindowForPre"); }
    // An add or edit window for a Harrier or Merlin closed: the quick settings of an automatic-type
    // profile take their combined values afresh.
    virtual void refreshTamarackAutoData() { note("refreshTamarackAutoData"); }
};

// What the add-profile and edit windows keep about a ZQ-family scanner's state query.
struct ZQWindowState {
    bool coverViewForZQHidden = true;
    bool isNTPWndOpenForDeviceOn = false;
    bool isFirmWndOpenForDeviceOn = false;
    bool isFinishWifiorFirmForZQ = true;
    bool isNeedShowDRMsgForZQ = true;
    qint64 iNTPOK = 0; // iNTPOKForAdd or iNTPOKForEdit
    qint64 iNTPCoverViewShow = 0;
};

class QVAddProfileWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVAddProfileWndController(QObject* parent = nullptr);
    ZQWindowState zq;
    bool isSelectZQTem = false;

    // What the entry controller's refresh of a scanner's state does to the window's covers.
    virtual bool hasSelectedTemplateRow() const { return false; }
    virtual void enableFirmLink() { note("enableFirmLink"); }
    // false lays the window cover over the window and disables closing; true lifts it.
    virtual void setEnableForZQ(bool bEnable) {
        note(QStringLiteral("setEnableForZQ %1").arg(bEnable ? 1 : 0));
    }
    virtual void updateTemplateStateForZQ(bool isHaveCancel, qint64 state) {
        note(QStringLiteral("updateTemplateStateForZQ %1 %2").arg(isHaveCancel ? 1 : 0).arg(state));
    }
    virtual void addEditWndStateUpdateForZQ() { note("addEditWndStateUpdateForZQ 2"); }
    // Lifts the cover and gives Add back.
    virtual void releaseCoverForZQ() {
        zq.coverViewForZQHidden = true;
        note("enableBtnAdd");
    }
};

class QVEditProfileWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVEditProfileWndController(QObject* parent = nullptr);
    ZQWindowState zq;
    QList<QVProfile> arrMain;

    // What the entry controller's refresh of a scanner's state does to the window's cover.
    virtual void enableFirmLink() { note("enableFirmLink"); }
    virtual void setEnableForZQ(bool bEnable) {
        note(QStringLiteral("setEnableForZQ %1").arg(bEnable ? 1 : 0));
    }
    virtual void updateProfileStateForZQ(qint64 state) {
        note(QStringLiteral("updateProfileStateForZQ %1").arg(state));
    }
    virtual void addEditWndStateUpdateForZQ() { note("addEditWndStateUpdateForZQ 3"); }
    // Lifts the cover and gives Save back.
    virtual void releaseCoverForZQ() {
        zq.coverViewForZQHidden = true;
        note("enableBtnSave");
    }
};

// Makes the controllers of the profile windows. The entry controller asks it first for each of its
// slots, named by the slot's class name ("qv::profiles::QVDetailWndController"); a maker must give an
// object of that class or one derived from it. A slot without a maker gets the recording class.
class QVProfileWindowFactory {
public:
    using Maker = std::function<QVProfileWndControllerBase*(QObject* parent)>;
    static void install(const QString& slot, Maker maker);
    static void uninstall(const QString& slot);
    // Null when no maker is installed for the slot.
    static QVProfileWndControllerBase* make(const QString& slot, QObject* parent);

    template <class T> static T* makeController(QObject* parent) {
        QVProfileWndControllerBase* made = make(QString::fromLatin1(T::staticMetaObject.className()), parent);
        if (auto* t = qobject_cast<T*>(made)) return t;
        delete made;
        return new T(parent);
    }
};

class QVDetailWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVDetailWndController(QObject* parent = nullptr);
};

class QVDetailOtherWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVDetailOtherWndController(QObject* parent = nullptr);
};

class FileFormatOptionWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit FileFormatOptionWndController(QObject* parent = nullptr);
};

class NewFileFormatOptionWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit NewFileFormatOptionWndController(QObject* parent = nullptr);
};

// Its window goes when it closes, so that the next deletion asks with a new one.
class QVCheckQcloudProfileController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVCheckQcloudProfileController(QObject* parent = nullptr);
};

class QVServerConnectWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    explicit QVServerConnectWndController(QObject* parent = nullptr);
};

} // namespace qv::profiles
