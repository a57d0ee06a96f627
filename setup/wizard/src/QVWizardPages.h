#pragma once

// The wizard's pages as the window holds them: one page controller per page number, each with its
// view named by the number, a title and the common buttons. Pages whose members the window's flows
// read or set have their own classes.

#include "qv/wizard/WizardTypes.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/QVBaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

class QTableView;
class QLineEdit;
class QStandardItemModel;
class QBoxLayout;

#include <functional>

namespace qv::wizard {

class QVWizardWindowController;
class LinkedTextField;

// The page numbers; 40 or more is no page.
enum class WindowIndex : qint64 {
    DeviceSelectView = 0,
    BrackenSelectView,
    IpAddressSetView,
    ConnectWattingView,
    FirmUpErrorView,
    ConnectSuccessedView,
    UsbConnectView,
    ConnectCompleteView,
    UsbDisconnetView,
    WifiSettingErrorView,
    UsbConnectPCView,
    OpenQuvindraView,
    WifiConnectView,
    UsbConfirmView,
    UsbConfirmFinalErrorView,
    VideoTutorialView,
    SelectStartupModeView,
    SettingTouchPanelView,
    SettingPanelCompleteView,
    InitialSettingInstructionsView,
    APConnectionInstructionsView,
    DeviceDazuScreenDisplayView,
    CheckPanelStatusView,
    APSettingInstructionsView,
    WIFISettingIndicatorView,
    QuvindraConnectStartView,
    QuvindraWaittingConnectView,
    AccountLoginView,
    BlueConnectRingView,
    BlueUSBConnectCableView,
    USBAcCableView,
    BTSwitchRecommendView,
    ProfileInProcessView,
    ProfileImportFromOtherScannerView,
    InitializeQuvindraView,
    QuvindraNotFoundView,
    QVInitializeSetView,
    REDDeviceAuthenView,
    REDModeSettingView,
    SelectionMethodView,
};
inline constexpr int kWindowIndexCount = 40;

// The class name of a page's controller.
QString pageClassName(WindowIndex index);

class QVWizardPage : public QVBaseViewController {
    Q_OBJECT
public:
    QVWizardPage(WindowIndex index, QObject* parent = nullptr);
    WindowIndex index() const { return index_; }

    QPointer<QLabel> txtTitle;
    QPointer<QVColorButton> btnBack;
    QPointer<QVColorButton> btnCancel;
    QPointer<QVColorButton> btnNext;
    QPointer<QVColorButton> btnEnd;

    // What the page's Cancel button asks: the window controller shows the quit question.
    std::function<void()> onCancel;

    // The steps run each time the window shows the page, and when it shows another one.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}
    // Cancel: the common quit question unless the page asks its own.
    virtual void cancelButtonAction();

protected:
    QWidget* loadView() override;
    QVWizardWindowController* wnd() const;
    // The column the page's own contents go into, between the title and the buttons.
    QBoxLayout* content() const { return content_; }
    // A wrapping text, a picture and a link placed in the content column.
    QLabel* addText(const char* name, int pointSize = 0);
    QLabel* addPicture(const char* name);
    LinkedTextField* addLink(const char* name);
    // Shows the named wizard picture (none for an empty name).
    static void showPicture(QLabel* label, const QString& name);
    // The default button of the page: blue, on Return; and the one that takes the keyboard focus.
    static void setDefault(QVColorButton* button);

private:
    WindowIndex index_;
    QBoxLayout* content_ = nullptr;
};

// Page 0: the scanner models.
class QVDeviceSelectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVDeviceSelectViewController(QObject* parent = nullptr);
    bool bclick = false;

    // The models of the list, in row order, and the row of a model.
    static const QList<DeviceType>& arrDeviceData();
    static int rowOfDevice(DeviceType type);
    QPointer<QTableView> tableDeviceList;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> imgView;

    void initView() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void nextButtonAction();
    void selectRow(int row);

protected:
    QWidget* loadView() override;

private:
    void tableViewSelectionDidChange();
    QStandardItemModel* model_ = nullptr;
};

// Page 10: connecting the scanner to the computer.
class QVUSBConnectPCViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConnectPCViewController(QObject* parent = nullptr);
    QPointer<QLabel> imgCation;
    QPointer<QLabel> txtContent1;
    // The Wi-Fi links: the Wi-Fi road of the models before the Kestrel, and the Plover's Wi-Fi tool.
    QPointer<LinkedTextField> usb2WifiViewURL;
    QPointer<LinkedTextField> usb2PloverWifiViewURL;
    // The how-to picture of a model.
    static QString pictureOf(DeviceType type, bool blackRegion);

    void initView() override;
    void viewDidAppear() override;
    void nextButtonAction();
    void backButtonAction();
    // The Wi-Fi road: the Wi-Fi connect page, or for the Harrier the Bluetooth road or the
    // access-point instructions.
    void usb2WifiViewURLAction();
    // Hands the set-up to the Wi-Fi tool for the Plover (the window comes back when it cannot start).
    void usb2PloverWifiViewURLAction();

protected:
    QWidget* loadView() override;
};

class QVScannerHeaderView;
class QVScanerListView;

// Page 1: the touch-panel scanners the search found, with its error states (network/).
class QVBrackenSelectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVBrackenSelectViewController(QObject* parent = nullptr);
    BrackenConnectViewStatus viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    std::optional<QVDevice> selectedBracken;

    // The scanners found, in the order the window controller delivers them; every assignment
    // refreshes the list and its selection.
    const QList<QVDevice>& brackenDevicesArr() const { return brackenDevicesArr_; }
    void setBrackenDevicesArr(QList<QVDevice> devices);

    QPointer<QWidget> normalView;
    QPointer<QWidget> errorView;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> PloverTxtSubTitle;
    QPointer<QLabel> lblSelectDevice;
    QPointer<QVScanerListView> tableBrackenList;
    QPointer<QVScannerHeaderView> headerView;
    QPointer<LinkedTextField> txtHelpIpAddressSet;
    QPointer<LinkedTextField> txtHelpURLListHasNoScanners;
    QPointer<LinkedTextField> txtCheckScanerNameURL;
    QPointer<LinkedTextField> linkInUSBConnect;
    QPointer<LinkedTextField> askingLink;
    QPointer<LinkedTextField> inquireLink;
    QPointer<QLabel> imgViewWarning;
    QPointer<QLabel> lblErrorMsgTitle;
    QPointer<QLabel> lblErrorMsg1;
    QPointer<QLabel> lblErrorMsg2;
    QPointer<LinkedTextField> txtHelpURLError;
    QPointer<QVColorButton> btnRetry;
    QPointer<QVColorButton> btnUsbConnect;

    void initView() override;
    // Renders viewStatus.
    void reloadView();
    // The header's finished form: the search-again button instead of the turning picture.
    void hideHeaderGuruGuru();
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void btnRetryAction();
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;
    void ipAddressSetAction();
    void helpListHasNoScannersAction();
    void helpUrlErrorAction();
    void linkInUSBConnectAction();
    // Steps to the next view state (after the last comes the first).
    void tempChangeViewStatus();
    // The row shown selected, -1 for none.
    int selectedRow() const;
    // Selects a row as a click does.
    void selectRow(int row);

protected:
    QWidget* loadView() override;

private:
    void tableViewSelectionDidChange();
    void brackenDevicesFoundStatus();
    void modelLinkRule();
    void errorViewShown();
    QList<QVDevice> brackenDevicesArr_;
    class QStandardItemModel* model_ = nullptr;
    bool allowsEmptySelection_ = true;
};

// Page 8: unplug the USB cable; Next asks the scan daemon whether it is out (network/).
class QVUSBDisconnectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBDisconnectViewController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubtitle;
    QPointer<QLabel> imgViewUsbDisconnect;
    static QString pictureOf(DeviceType type);
    void initView() override;
    void viewWillAppear() override;
    void btnNextAction();
    void cancelButtonAction() override;
    // The message that the cable is still plugged in; the page stays.
    void doMessageBoxUsbCableNotRemove();

protected:
    QWidget* loadView() override;
};

// Page 2: the scanner's IPv4 address typed in four fields, each checked while it is typed
// (network/).
class QVIpAddressSetController : public QVWizardPage {
    Q_OBJECT
public:
    enum class QVIPSELECT { none = 0, IP1, IP2, IP3, IP4 };
    explicit QVIpAddressSetController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubTitle;
    QPointer<QLineEdit> txtIpInput[4];
    QPointer<LinkedTextField> ipAddrURL;
    QVIPSELECT editTag = QVIPSELECT::none;

    void initView() override;
    void viewWillAppear() override;
    void emptyIpTextInput();
    // "" while a field is empty; else the four numbers in decimal form (the fields take it), dotted.
    QString getIpAddress2String();
    // The range check of one field after a change (field 0 to 3); a number outside its range is
    // told and then corrected.
    void OnTextChangedAction(int field);
    void insertMsgCallBack(qint64 response);
    // What a field's number is corrected to, none when it is accepted (field 0 to 3).
    static std::optional<int> correctedValue(int field, int value);
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;

private:
    void controlTextDidChange(int field);
};

// Page 12: connect the scanner to the access point from its touch panel; warns once when the
// computer's own Wi-Fi is off (network/).
class QVWifiConnectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVWifiConnectViewController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubtitle;
    QPointer<LinkedTextField> txtHelpURL;
    // True when the computer's Wi-Fi is on, or once the warning was shown; the pages that open this
    // one set it.
    bool bWIFI = false;
    // How long after the page shows the warning comes.
    int alertDelayMs = 200;
    void initView() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void alertMessage();
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;
};

// Page 9: the scanner's network check failed; its own Wi-Fi status in two rows, Recheck asks again
// (network/).
class QVWifiSettingErrorViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVWifiSettingErrorViewController(QObject* parent = nullptr);
    // One row of the status table: its label, its value, and the signal picture and text (empty when
    // hidden).
    struct StatusRow {
        QString name;
        QString value;
        QString signalPicture;
        QString signalText;
    };
    static StatusRow statusRow(const QVDevice& device, int row);
    // The signal level picture of a strength in dBm: "ico_signal-1" to "ico_signal-4".
    static QString rssiIconName(qint64 rssi);
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> txtPcSsid;
    QPointer<QTableView> tableWifiStatus;
    QPointer<QVColorButton> btnUpdate;
    void initView() override;
    void viewWillAppear() override;
    // Shows the record's status in the table.
    void reloadStatus();
    void btnRecheckAction();
    void updateWifiStatusAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;

private:
    class QStandardItemModel* model_ = nullptr;
};

// Page 38: the scanner's RED mode, normal or privacy; neither is chosen at first (network/).
class QVREDModeSettingController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVREDModeSettingController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubTitle;
    QPointer<QRadioButton> btnRadioNormal;
    QPointer<QRadioButton> btnRadioPrivacy;
    QPointer<QLabel> txtRadioNormal;
    QPointer<QLabel> txtRadioPrivacy;
    QPointer<QLabel> toggleText;
    QPointer<LinkedTextField> toggleLink;
    // 0 normal, 1 privacy.
    int selectMode = 0;
    void initView() override;
    void viewDidAppear() override;
    void btnRadioAction();
    void btnNextAction();

protected:
    QWidget* loadView() override;
};

// Page 37: the confirmation on the scanner's screen and its errors (network/).
class QVREDDeviceAuthenController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVREDDeviceAuthenController(QObject* parent = nullptr);
    QPointer<QLabel> txtContent;
    // QVREDViewStatus: 0 Wi-Fi search and 1 IP connection of a Harrier, 2 and 3 the authentication's
    // errors, 4 the mode could not be set, 5 and 6 those of a Plover.
    qint64 viewStatus = 0;
    void updateViewStatus(int status) override;

protected:
    QWidget* loadView() override;
};

// Page 3: waiting for the scan daemon.
class QVConnectWaittingController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectWaittingController(QObject* parent = nullptr);
    WattingMode wattingConnectType = WattingMode::WattingMode_USB;
    void initView() override;

    // The seconds counted while the daemon connects (1 to 60) and the label that shows them.
    int timerCount = 1;
    QPointer<QLabel> txtCount;
    QPointer<QLabel> txtWattingInfo;
    void startTextChangeAction();
    void stopTextChangeAction();
    bool isCounting() const { return timer_ != nullptr; }
    QPointer<QLabel> txtSubtitle;
    QPointer<QLabel> imgViewGuru;
    QPointer<QLabel> txtSSIDName;
    QPointer<QLabel> txtSSIDValue;
    // The waiting picture's turning step (0 to 29) and timer.
    int rotateIndex = 0;
    QTimer* timmer = nullptr;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void repeatRotateWaitImage();
    void cancelButtonAction() override;
    void btnBackAction();
    // The counter's text for a count: "n / 60 seconds".
    static QString countText(int count);

protected:
    QWidget* loadView() override;

private:
    void tick();
    QTimer* timer_ = nullptr;
    QImage guru_;
};

// Page 5: the scanner is connected.
class QVConnectSuccessedController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectSuccessedController(QObject* parent = nullptr);
    ConnectFinishedStatus brackenConnectedStatus = ConnectFinishedStatus::ConnectFinished_USB;
    UsbConnectFinishedStatus brackenUsbConnectStatus = UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm;
    QPointer<QLabel> imgViewConnected;
    QPointer<QLabel> txtSubtitle;
    QPointer<QLabel> txtDazuIconInfo;
    QPointer<QLabel> imgViewDazuIcon;
    QPointer<LinkedTextField> txtHelpDazuIconURL;
    QPointer<QLabel> txtAppAutoClose;
    QPointer<LinkedTextField> txtHelpURL;
    QPointer<QVColorButton> btnWifiConnect;
    QPointer<QVColorButton> btnEndSetup;

    // What the page offers after a USB connection of `device`.
    static UsbConnectFinishedStatus usbStatusOf(const QVDevice& device);
    static QString connectedPicture(ConnectFinishedStatus status, DeviceType type, bool blackRegion);
    void initView() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void doThemeChange() override;
    void updateConnectedLayout();
    void btnNextAction();
    void btnEndAction();

protected:
    QWidget* loadView() override;

private:
    void showDazuIconNote(bool shown);
};

// Page 7: the set-up is complete.
class QVConnectCompleteController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectCompleteController(QObject* parent = nullptr);
    std::optional<UserColor> profileColor;
    qint64 iShowVideo = 0;
    bool hasShowMsg = false;
    QPointer<QLabel> txtScanInfo;
    QPointer<QLabel> txtAction;
    QPointer<QLabel> txtDataMan;
    QPointer<QLabel> imgScanner;
    QPointer<QLabel> txtColor;
    QPointer<QLabel> imgColor;
    QPointer<QLabel> txtSelectIcon;
    QPointer<QVColorButton> btnUse;
    QPointer<LinkedTextField> txtHelpURL;
    QPointer<QLabel> txtHawthornJAM;
    QPointer<QLabel> txtProfileSync;
    QPointer<LinkedTextField> txtWatchVideo;

    // The model's picture on the page.
    static QString pictureOf(DeviceType type, const QVDevice& device, bool blackRegion, bool arabic);
    void initView() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    // End: with a sender (a click) it may start the home application first.
    void btnEndAction(bool clicked);
    void btnLetsUseAction();
    void setProfileColor(std::optional<UserColor> color);
    // The tutorial video's page for the region and language of the current locale and the model.
    void watchVideoAction();
    // The profile-synchronisation message of the connected scanner, with OK.
    void showProfileSyncMsg();

protected:
    QWidget* loadView() override;

private:
    void presentation();
    // Hides the window and ends the wizard after `ms`.
    void closeAfter(int ms);
    void startHomeApplication();
};

// Page 11: open the scanner.
class QVOpenQuvindraViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVOpenQuvindraViewController(QObject* parent = nullptr);
    // QVConectionMode: 0 USB, 1 Wi-Fi.
    qint64 connectionMode = 0;
    QPointer<QLabel> imgCation;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> txtContent;
    QPointer<LinkedTextField> txtHelpURL;
    QPointer<QLabel> txtploverAnime1;
    QPointer<QLabel> txtploverAnime2;
    QPointer<QLabel> txtploverAnime3;
    QPointer<QLabel> imgploverAnime;
    QPointer<QLabel> txtploverExtension;
    // The Plover animation's step (0 to 8) and timer; the Harrier's USB poll and its result.
    int timerCount = 1;
    QTimer* timmerAnime = nullptr;
    QTimer* timerRepeat = nullptr;
    qint64 bConnect = 1;
    // How long Next waits for the panel status before it gives the buttons back.
    int panelStatusTimeoutMs = 30000;

    void initView() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void nextButtonAction();
    void backButtonAction();
    void txtHelpURLAction();
    void timerAnimeChangeAction();
    void stopHawthornAnimation();
    void resizeTextContent(int bold);
    void startTimerRepeat();
    void stopTimerRepeat();
    void getIsConnect();
    // Shows the waiting page and asks the scan daemon for the USB connection on the next turn.
    void startUsbConnection();

protected:
    QWidget* loadView() override;

private:
    void setButtonsEnabled(bool enabled);
};

// Page 16: the scanner's startup mode, normal or fast, sent to the scan daemon on Next.
class QVSelectStartupModeController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVSelectStartupModeController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubTitle;
    QPointer<QRadioButton> btnRadioFast;
    QPointer<QRadioButton> btnRadioNormal;
    QPointer<QLabel> txtRadioFast;
    QPointer<QLabel> txtRadioNormal;
    QPointer<QLabel> txtChangeMode;
    // The chosen QVStartupMode: 0 normal, 1 fast.
    int startupMode = 0;

    void initView() override;
    void viewDidAppear() override;
    void btnRadioAction();
    void btnNextAction();

protected:
    QWidget* loadView() override;
};

// Page 6: the USB cable to the computer; Next connects the scanner over USB.
class QVUSBConnectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConnectViewController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubtitle;

    void initView() override;
    void viewDidAppear() override;
    void setWindowTabOrder();
    void btnSetupStartAction();

protected:
    QWidget* loadView() override;
};

// Page 13: check the USB cable, step by step.
class QVUSBConfirmViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConfirmViewController(QObject* parent = nullptr);
    enum class Step { Step1 = 0, Step2, Step3, Step4 };
    Step stepNumber = Step::Step1;
    // The step's tab (the window controller selects the first when it shows the page anew).
    int selectedTab = 0;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> txtStep[3];
    QPointer<QLabel> imgStep[3];
    QPointer<QLabel> numberStep[3];

    void initView() override;
    void viewDidAppear() override;
    void btnNextAction();
    void btnBackAction();
    // Shows the step of `stepNumber` on the tab `selectedTab`.
    void refreshStep();

protected:
    QWidget* loadView() override;

private:
    QList<QWidget*> tabs_;
};

// Page 14: the USB connection failed again.
class QVUSBConfirmFinalErrorViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConfirmFinalErrorViewController(QObject* parent = nullptr);
    bool isFinalViewRetried = false;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> txtOnlineHelpInfo;
    QPointer<LinkedTextField> txtHelpUSBConnectFailedURL;
    QPointer<QLabel> txtHintInfo;
    QPointer<QLabel> txtUSCallSupport;
    QPointer<QVColorButton> btnRestart;
    QPointer<QVColorButton> btnRetry;
    QPointer<QLabel> imgRedCaution;
    // How the restart is asked of the system (the session manager's reboot); true when asked.
    std::function<bool()> restartComputer;

    // The support call line shows for an English interface in the United States.
    static bool isUSAAndEnglish(const QString& region, const QStringList& localisations);
    void initView() override;
    void viewDidAppear() override;
    void btnRetryAction();
    void btnRestartAction();

protected:
    QWidget* loadView() override;
};

// Page 36: the Harrier's language chosen on its panel.
class QVInitializeSetController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVInitializeSetController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> imgInitSet;
    QPointer<QLabel> txtContent;
    // The set-up picture's language suffix for a preferred localisation ("eng" when none matches).
    static QString pictureSuffix(const QString& localisation);
    void initView() override;
    void viewDidAppear() override;

protected:
    QWidget* loadView() override;
};

// Page 39: how the Harrier is connected (the USB road only until the Wi-Fi road is part of the
// wizard).
class QVSelectionMethodController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVSelectionMethodController(QObject* parent = nullptr);
    QPointer<QWidget> usbConnectView;
    QPointer<QWidget> wifiConnectView;
    QPointer<QLabel> txtConnect;
    void initView() override;
    void viewDidAppear() override;
    void selectUsb();
    void nextButtonAction();

protected:
    QWidget* loadView() override;
};

// The firmware-error page's kinds of error.
enum class FirmErrorType : qint64 {
    FirmUpdate_None = 0,
    FirmUpdate_DRC = 1,
    FirmUpdate_InternetError = 2,
    FirmUpdate_Tool_Failed = 3,
    SoftUpdate = 4,
    FirmUpdate_Failed = 5,
    FirmUpdate_NetworkError = 6,
};

// Page 4: firmware and software update errors.
class QVFirmUpErrorController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVFirmUpErrorController(QObject* parent = nullptr);
    FirmErrorType viewErrorType = FirmErrorType::FirmUpdate_None;
    QPointer<QLabel> imgCation;
    QPointer<QLabel> txtErrorTitle;
    QPointer<QLabel> txtContent1;
    QPointer<QLabel> txtContent2;
    QPointer<LinkedTextField> txtHelpFirmUpFailedURL;
    QPointer<QVColorButton> btnRetry;
    std::function<void()> updateButton;

    void initView() override;
    // Fills the page for viewErrorType; the window controller calls it with the page shown.
    void updateFirmUpErrorView();
    void btnRetryAction();
    void btnEndAction();

protected:
    QWidget* loadView() override;
};

// The wizard-cancel question of the network and panel pages; its answer goes to the window
// controller's callBack (network/).
void showWizardCancelQuestion(QVWizardWindowController* w);

// A page that plays what the user does on the scanner's touch panel as a sequence of step pictures,
// one step change a second, until the user takes over with the step buttons or the arrows. The first
// step stays five ticks of a cycle, every other three. The picture shown is the page's only record of
// the step shown (network/).
class QVPanelStepsPage : public QVWizardPage {
    Q_OBJECT
public:
    struct Step {
        const char* instruction; // text key
        int pictureEntry;        // entry of the window controller's picture list
        const char* content;     // text key of the extra line; empty for none
    };
    QVPanelStepsPage(WindowIndex index, QList<Step> steps, QObject* parent = nullptr);

    QPointer<QLabel> txtTouchPanelAnime;
    QPointer<QLabel> imgTouchPanel;
    QPointer<QLabel> txtContent;
    // One round button per step, showing its number.
    QList<QPointer<QVRoundButton>> btnSteps;
    QPointer<QVRightTriangleButton> btnRight;
    QPointer<QVLeftTriangleButton> btnLeft;
    // The animation timer while it runs, its position and whether the user took over.
    QTimer* timmerAnime = nullptr;
    int timerCount = 1;
    bool bStop = false;
    // The animation's interval.
    int tickMs = 1000;

    int stepCount() const { return int(steps_.size()); }
    // The step (1 to stepCount()) whose picture is shown; 0 when the picture is none of them.
    int shownStep() const;
    // The step a timer position shows, and the number of positions in a cycle.
    int stepAtPosition(int position) const;
    int cyclePositions() const;

    void initPicDispaly();
    void stopCurrentAnimation();
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void timerAnimeChangeAction();
    // A step button: that step, by hand (another sender leaves the page cleared).
    void btnDigitalAction(QObject* sender);
    void btnRightAction();
    void btnLeftAction();
    virtual void nextButtonAction() = 0;
    virtual void backButtonAction() = 0;
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;
    // The page's title, then the steps' common set-up.
    void initStepsView(const char* titleKey);
    // The picture name of a step (empty when the picture list has no such entry).
    QString pictureName(int step) const;
    void showStep(int step);
    void clearSteps();
    void resetToStep1();
    void stopTimer();
    void startTimer();

private:
    // Whether `step`'s picture is the one shown (two absent pictures count as the same).
    bool showsPictureOf(int step) const;
    QList<Step> steps_;
};

// Page 24: the access point chosen on the scanner's touch panel, in five steps; Next leads to the
// access-point connection page, Back to the access-point setting page (network/).
class QVWIFISettingIndicatorContorller : public QVPanelStepsPage {
    Q_OBJECT
public:
    explicit QVWIFISettingIndicatorContorller(QObject* parent = nullptr);
    void initView() override;
    void nextButtonAction() override;
    void backButtonAction() override;
};

// Page 17: the touch panel's initial settings in four steps; Next asks the scan daemon for the panel
// status and starts the USB connection unless the settings are still needed (initial/).
class QVSettingTouchPanelController : public QVPanelStepsPage {
    Q_OBJECT
public:
    explicit QVSettingTouchPanelController(QObject* parent = nullptr);
    void initView() override;
    void viewDidAppear() override;
    void nextButtonAction() override;
    void backButtonAction() override;
    // The scan daemon's answer to Next's panel-status request.
    void panelStatusAnswer(const QVariantMap& reply);
    // How long Next waits for that answer before it gives the buttons back.
    int panelStatusTimeoutMs = 30000;

private:
    void setPageButtonsEnabled(bool enabled);
};

// Page 19: the touch panel's first settings up to the Wi-Fi connection information, in seven steps;
// the link leads to the panel-status question, Next to the access-point connection page (pages/).
class QVInitialSettingInstructionsController : public QVPanelStepsPage {
    Q_OBJECT
public:
    explicit QVInitialSettingInstructionsController(QObject* parent = nullptr);
    QPointer<LinkedTextField> txtHelpURL;
    void initView() override;
    void viewDidAppear() override;
    void txtHelpURLAction();
    void nextButtonAction() override;
    void backButtonAction() override;

protected:
    QWidget* loadView() override;
};

// Page 21: bring the scanner's panel to its home screen; Next searches the network (pages/).
class QVDeviceDazuScreenDisplayController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVDeviceDazuScreenDisplayController(QObject* parent = nullptr);
    QPointer<QLabel> subTitle;
    QPointer<QLabel> imgDazuDisplay;
    void initView() override;
    void viewDidAppear() override;
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;

private:
    void showHomeScreenPicture();
};

// Page 31: switch the computer's Bluetooth on for the Bluetooth set-up; without it, the access point
// (network/).
class QVBTSwitchRecommendContorller : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVBTSwitchRecommendContorller(QObject* parent = nullptr);
    QPointer<QLabel> txtContent1;
    QPointer<QLabel> txtContent2;
    QPointer<QPushButton> btnBTSetting;
    // The desktop entries of the desktops' Bluetooth settings, tried in this order.
    static const QStringList& bluetoothSettingsEntries();
    void initView() override;
    void viewDidAppear() override;
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;
    void bTSettingButtonAction();

protected:
    QWidget* loadView() override;
};

// Page 22: what the scanner's touch panel shows, the Wi-Fi mark or not; Next goes by the choice
// (pages/).
class QVCheckPanelStatusController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVCheckPanelStatusController(QObject* parent = nullptr);
    QPointer<QLabel> subTitle;
    QPointer<QLabel> txtWifiOFF;
    QPointer<QLabel> txtWifiON;
    QPointer<QLabel> imgWifiOFF;
    QPointer<QLabel> imgWifiON;
    QPointer<QRadioButton> btnRadioWifiOFF;
    QPointer<QRadioButton> btnRadioWifiON;
    // The user's choice: a QVTouchPanelStatusMode value.
    qint64 panelMode = qint64(QVTouchPanelStatusMode::NoChoose);
    // The panel's two pictures for the interface direction and the model: the right-to-left ones for
    // every model but the Falcon.
    static QString pictureOf(bool rightToLeft, DeviceType type, bool wifiMark);
    void initView() override;
    void viewDidAppear() override;
    void btnRadioAction();
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;

private:
    void showPictures();
};

// Page 23: configure the network on the scanner's touch panel (network/).
class QVAPSettingInstructionsController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVAPSettingInstructionsController(QObject* parent = nullptr);
    QPointer<QLabel> subTitle;
    QPointer<QLabel> imgSettingPanel;
    // The setting picture for an interface language and model.
    static QString pictureOf(bool arabic, DeviceType type);
    void initView() override;
    void viewDidAppear() override;
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;
};

// Page 20: connect the scanner to the computer's access point and confirm; the computer's network
// name in a one-row table, and for the Harrier one warning when the computer's Wi-Fi is off
// (network/).
class QVAPConnectionInstructionsController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVAPConnectionInstructionsController(QObject* parent = nullptr);
    QPointer<QLabel> txtSubtitle;
    QPointer<QTableView> tableDeviceList;
    QPointer<QLabel> imgViewWarning;
    QPointer<LinkedTextField> txtHelpURL;
    QPointer<LinkedTextField> linkInUSBConnect;
    QString SSIDName;
    QString SSIDValue;
    bool bWiFiON = false;
    // How long after the page shows the Wi-Fi-off warning comes.
    int alertDelayMs = 200;

    void initView() override;
    void viewDidAppear() override;
    // Shows SSIDName and SSIDValue in the table's row again.
    void reloadTable();
    void alertMessage();
    void txtHelpURLAction();
    void linkInUSBConnectAction();
    void nextButtonAction();
    void backButtonAction();
    void cancelButtonAction() override;

protected:
    QWidget* loadView() override;

private:
    class QVAccessListCellView* cell_ = nullptr;
};

} // namespace qv::wizard
