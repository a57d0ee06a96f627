#pragma once

// The settings form of one profile, hosted by the add-profile and edit windows: name, description,
// document type, the use-AI switch, the scan settings and the destination. It follows the window's
// slice of the profile store and reloads every control on each change, on the GUI thread; every edit
// is made on its own copy of the slice's display object and dispatched through the window's action
// creator. Alerts go through the profile message presenter as sheets on the form's window.

#include "qv/profiles/settingform/AddEditActions.h"
#include "qv/profiles/settingform/FocusLoop.h"
#include "qv/profiles/settingform/QVDestinationForFolderController.h"
#include "qv/profiles/settingform/QVDestinationForInternetController.h"
#include "qv/profiles/settingform/QVSettingMenuForCloudController.h"
#include "qv/profiles/settingform/ScanSettingRules.h"
#include "qv/profiles/settingform/SettingFormRules.h"

#include "qv/profiles/Template.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/appkit/Appearance.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace qv::dazu {
class QVBorderTabView;
class QVSwitcher;
} // namespace qv::dazu

namespace qv::profiles {
class DetailCloudRules;
}

namespace qv::profiles::settingform {

class QVProfileContentController : public QVProfileBaseViewController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVProfileContentController(QWidget* parent = nullptr);
    ~QVProfileContentController() override;

    // Set by the hosting window before the view loads.
    QVProfileWndID profileWndID = QVProfileWndID::none;

    // The kept state.
    qint64 nAutoDocType = 1;
    bool bCreateByUser = true;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QSharedPointer<QVDisplayObject> qvOldDisplayObject;
    QVDevice selectDevice;
    QVProfile selectProfile;
    QList<QVProfile> mainProfile;
    QVTemplate selTemplate;
    UIError uiError, oldUIError;
    int nProfileNameChanged = 0;
    int nMsgAIState = 2;
    QString orgServerHost;

    // Controls.
    QWidget* profileContentView = nullptr;
    QLabel* labelProfileDescription = nullptr;
    QLabel* labelDocumentType = nullptr;
    QLabel* labelScanSetting = nullptr;
    QLabel* labelStorageDestination = nullptr;
    QLabel* labelDestinationType = nullptr;
    QLabel* labelTip = nullptr;
    QLabel* coverField = nullptr;
    QLineEdit* txtProfileName = nullptr;
    QPlainTextEdit* explanationView = nullptr;
    QPushButton* btnProfileIcon = nullptr;
    QComboBox* popDocType = nullptr;
    QComboBox* popDestination = nullptr;
    QLabel* imgAIIcon = nullptr;
    qv::dazu::QVSwitcher* uesAISwitch = nullptr;
    QLabel* labelAISwitch = nullptr;
    QLabel* descAISwitch = nullptr;
    QPushButton* btnHelp = nullptr;
    QWidget* scanSettingTabView = nullptr;
    // The scan settings' tabs, one per document type from Document to Unclassified.
    qv::dazu::QVBorderTabView* tabView = nullptr;
    QStackedWidget* appSettingTabView = nullptr;
    QWidget* tabFolderItem = nullptr;
    QWidget* tabInternetItem = nullptr;
    // The scan settings of the document type on show, in the selected tab.
    QWidget* scanSettingContent = nullptr;
    QComboBox *popColor = nullptr, *popScanSide = nullptr, *popQuality = nullptr, *popRotation = nullptr,
              *popFileFormat = nullptr;
    QLabel* txtTitlePath = nullptr;
    // The caption of the title path, the fixed file format shown in place of its pop-up, and the
    // photo tab's scan-side hint with its help button.
    QLabel *labelScanTitle = nullptr, *txtFileFormat = nullptr, *labelButtonDefinationDesc = nullptr;
    QPushButton* btnScanSideHelp = nullptr;
    QCheckBox *chkAutoHosei = nullptr, *chkRedEyeHosei = nullptr, *chkFadingHosei = nullptr;
    // The photo corrections' caption and the description under each correction.
    QLabel *labelImageSetting = nullptr, *labelAutoHoseiDesc = nullptr, *labelRedEyeHoseiDesc = nullptr,
           *labelFadingHoseiDesc = nullptr;
    // The feed row under the tab view: the feed pop-up with its caption, the U-turn text of the
    // two-path model and the return path's feed.
    QLabel *labelFeed = nullptr, *labelUTurn = nullptr, *labelReturnPath = nullptr;
    QComboBox *popFeed = nullptr, *popFeedForHawthorn = nullptr;
    // The orientations kept across a change of scan side.
    RotationMemory rotationMemory;
    // The buttons that open the detail windows over the hosting window: the file format's options,
    // the detail settings, and the other options of the feed (the second for the two-path model).
    QPushButton *btnFormatOption = nullptr, *btnAdvanced = nullptr, *btnOption = nullptr,
                *btnOptionForHawthorn = nullptr;
    // The file format of the document type on show.
    qint64 nCurFileFormat = 1;
    QList<QWidget*> photoHidden; // the captions and controls the photo tab hides
    // The folder pane's network-folder path and the internet pane's shown service.
    QLineEdit* txtFilePathForNP = nullptr;
    // The folder destination pane, in the folder tab item.
    QVDestinationForFolderController* folderPane = nullptr;
    // The internet destination pane, in the internet tab item.
    QVDestinationForInternetController* internetPane = nullptr;
    QVSettingMenuForCloudController* cloudSettingMenu = nullptr;
    QLabel* txtDisplaySvc = nullptr;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    void loadViewData();
    void updateControl();
    void updateControlPostion();
    void recalculateKeyLoop();
    // The loop the last rebuild chained, as control names.
    const QStringList& keyLoop() const { return keyLoop_; }

    // Edits.
    void controlTextDidChange();
    void textViewDidChangeSelection();
    void docTypeAction();
    void uesAISwitchAction();
    void destinationAction();
    void clickMsgRadioAction(int state);
    // The destination menu, validated before it shows (the edit window may drop two items).
    void validateDestinationMenu();
    void helpAction();
    // The help button of an alert the form answers: the alert's topic for the selected scanner;
    // false (and logged) without one.
    bool alertShowHelp(const QString& topic, const QString& detailId);
    // Draws the profile-icon button for the scanner and the user colour.
    void updateProfileIcon();
    // The appearance changed: the icon button and the switch are drawn again.
    void doThemeChange() override;
    void setAISettingsOff();
    // The detail windows, opened modal over the hosting window on the profile it edits.
    void advancedAction();
    void fileFormatOptionAction();
    void optionAction();
    void optionForHawthornAction();
    // A click on the example file name opens the detail window on its file-name tab.
    void scanTitleAction();
    // A scan-setting pop-up of the shown document type changed (recognised by its tag), and the
    // answers of the confirmations it may ask.
    void scanModeCom(QComboBox* sender);
    void errorCallBack(int response);
    void errExcellentResolutionsAndLongPageSizeScanONCallBack(int response);
    void docTypeOfficeFileFormatChangeCallback(int response);
    // The photo corrections and the two feed pop-ups.
    void chkAutoHoseiAction();
    void chkRedEyeHoseiAction();
    void chkFadingHoseiAction();
    // The photo tab's help on the scan side, for the scanner's kind.
    void scanSideHelpAction();
    void btnFeedAction();
    void btnFeedForHawthornAction();

    // Checks before saving, for the hosting window.
    bool saveFolderCheck();
    ServiceNameCheck serviceNameCheck() const;
    void createUserFolder(qint64 notRegisterToDazu);

    // The cloud's service list the form resolves services against (the cloud bridge's cache).
    static QList<CloudService>& serviceList();
    // Builds the default name of a profile; set by the add window's shared helpers.
    static std::function<QString(const QVDisplayObject&, qint64 nAutoDocType)>& profileNameBuilder();
    // Asks the home application to create the user's root folder for a saved path; `done` hears
    // whether that succeeded. The home application installs its folder list's request.
    static std::function<void(const QString& path, std::function<void(bool created)> done)>&
    userRootFolderCreator();
    // The rules of profiles kept in a cloud service, which fit a service or cloud profile to a changed
    // scan setting (the reducers' stand-in until the cloud synchronisation plugs in its own).
    static std::shared_ptr<DetailCloudRules>& cloudRules();

protected:
    void viewDidLoad() override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The photo tab stacks the caption and the corrections with their descriptions above scan side
    // and rotation; other tabs keep the rows where they were built.
    void layoutPhotoStack(bool photo);
    QList<std::pair<QWidget*, QRect>> scanRowsBase_;
    QLabel *captionScanSide_ = nullptr, *captionRotation_ = nullptr;

    void buildControls();
    void loadScanSettingView();
    void loadScanSettingTab();
    void loadFileFormatItems(const QVDisplayModeDetail& detail);
    void loadFeed();
    void loadFeedOptions();
    void correctionAction(QCheckBox* box, ControlPtr QVDisplayModeDetail::*model, QVControlID id);
    // The rules for one changed control of the shown type's configuration: the cloud rules for a
    // service or cloud profile, the rules engine otherwise.
    UIError controlRules(QVControlID id, qint64 value);
    void tabSelected(int index);
    void dispatch(const qv::redux::ActionPtr& action);
    void openDetailWindow(QVProfileWndID window, const QVariant& param);
    AddEditActionCreator creator() const { return AddEditActionCreator::forWindow(profileWndID); }
    void showSettingError(qint64 raw, const QVariantList& arguments, std::function<void(int)> reply);
    void showUIError(qint64 raw, const QVariantList& arguments, std::function<void(int)> reply = {},
                     bool formAnswersHelp = false);
    void msgCallBack(int response);
    void runDocTypeRules(qint64 newType);
    void afterAccountCheck(qint64 result, qint64 chosen);
    void askDestinationChange(qint64 chosen, bool networkFolder);
    void destinationReply(int response, bool networkFolder);
    void fetchCloudSettingsForDocType();
    bool isArabic() const;
    bool loadingTabs_ = false;
    std::optional<QColor> iconBackground_;
    bool fixedFormat_ = false;
    QStringList keyLoop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qv::profiles::settingform
