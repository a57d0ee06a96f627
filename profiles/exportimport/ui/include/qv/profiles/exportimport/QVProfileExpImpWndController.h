#pragma once

// The profile export and import window: a chooser and the pages that export the selected scanner's
// profiles to an archive and import them from one, in one dialog whose views are stacked, with the
// progress sheet they show while they work. The scan and edit windows each own one controller and
// show it application-modal (showWindow returns at once; closing ends the run).

#include "qv/profiles/exportimport/ExpImpRules.h"
#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;

namespace qv::profiles::exportimport {

// The waiting sheet of the window: shown and closed once however often either is asked.
class QVProfileExpImpProgressBar : public QDialog {
public:
    explicit QVProfileExpImpProgressBar(QWidget* parent = nullptr);
    void showWaitingSheetOnParent(QWidget* wndParent);
    void closeWaitingSheet();

    QLabel* txtLabel = nullptr;
    QProgressBar* progressIndicator = nullptr;
    bool bSheetShowing = false;
    QString strLabel;

private:
    QPointer<QWidget> parent_;
};

class QVProfileExpImpBaseViewController;

// One row of a page's profile table.
struct ProfileData {
    QVProfile displayProfile;
    bool checkState = false;
    QString toolTip;
};

// The rows of a page as a table: the check box and name of each profile, its tool tip, and
// unsupported rows disabled (greyed). A click on a check box goes to the page, which decides.
class ProfileTableModel : public QAbstractTableModel {
public:
    explicit ProfileTableModel(QVProfileExpImpBaseViewController& page);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void reload();

private:
    QVProfileExpImpBaseViewController& page_;
};

// What an import from a file hands to the profile store and the scan daemon.
struct ImportRequest {
    QList<QVProfile> allProfiles;
    QVDevice selectDevice;
    QList<QVDevice> devices;
    QVComSetting comSetting;
    bool bFromScan = true;
};
// Saves an import; its result comes back as the kImportProfileResult notice.
using ImportRunner = std::function<void(const ImportRequest& request)>;
// The cloud request that posts the service profiles of an import from another scanner: parameters
// {"DeviceSerialNo", "postType": 1, "profiles": [profile dictionaries]}, answered with the service's
// reply {"total_result", "profiles": [{"prof_id", "prof_revision", "return_code"}], "cloud_error_code"}.
inline constexpr char kPostCloudProfilesRequest[] = "postCloudProfiles";
// Its time-out code: the import goes on and the user is told afterwards.
inline constexpr qint64 kPostCloudProfilesTimeOut = 196610;
// Applies the service's reply to the imported profiles: accepted ones take their revision, rejected
// ones leave the import; a reply without its lists drops every posted profile.
void applyPostedProfilesReply(QList<QVProfile>& profiles, const QList<QVProfile>& posted,
                              const QVariantMap& reply);
// The standard one: the scan daemon saves the profiles and scanners.
ImportRunner daemonImportRunner();

// The base of the three working pages: the table and its rows, Cancel, Back and Help, the result of
// an import, the change log and the free-space checks.
class QVProfileExpImpBaseViewController : public QWidget {
public:
    explicit QVProfileExpImpBaseViewController(const QString& identifier, QWidget* parent = nullptr);
    ~QVProfileExpImpBaseViewController() override;

    const QString& identifier() const { return identifier_; }
    virtual void refreshUI() {}

    // ---- the table ----
    virtual void updateDataSource(const QList<QVProfile>& displayProfiles);
    virtual void updateControllerFromCheck(int rowIndex);
    virtual bool isImpFrmDeviceViewAndFalconSeries() const;
    // The support type of a row (PROFILE_SUPPORT or PROFILE_NOSUPPORT_CLOUD).
    int supportType(int row) const;
    // The row's name is greyed: unsupported, or a network folder the target cannot take.
    bool isGreyed(int row) const;
    void profileLoad();
    int checkedCount() const;

    // ---- results and the change log ----
    void importProfileCallBack(const QVariantMap& userInfo);
    virtual void expImpMsgCallBack(int answer);
    void createProfilelogFile();
    QWidget* setlinkView();
    void settingShowAction();
    static QString getDefaultPath();
    // The free-space rule over the volume query (replaceable, as tests must).
    static int diskSizeCheck(const QString& path);
    static FreeBytesQuery& freeBytesQuery();

    void cancelAction();
    void backAction();
    void helpAction();

    // Outlets.
    QTableView* profileTableView = nullptr;
    QWidget* headerView = nullptr;
    QPushButton* btnImpProfile = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnBack = nullptr;
    QCheckBox* btnAllCheck = nullptr;
    QPushButton* btnHelp = nullptr;
    QLabel* txtSelDevice = nullptr;
    QLabel* labelAllCheck = nullptr;
    QLabel* labelTitle = nullptr;
    QLabel* labelSelDevice = nullptr;
    QWidget* controlsRow = nullptr; // the page's own controls above the table

    QVProfileExpImpProgressBar* progressBar = nullptr;
    QList<QVariantMap> modifiedProfiles;
    QList<ProfileData> profileData;
    QList<QVExtApplication> extApps;
    std::function<void(int)> viewChanged;
    QString strOutFilepath;
    QString selDeviceId;
    bool bSupportNP = true;
    qint64 selDeviceType = -1;
    ProfileTableModel* model = nullptr;

protected:
    QWidget* hostWindow() const { return window(); }
    void showUIMessage(qint64 uiCode, const QVariantList& arguments = {}, std::function<void(int)> done = {});
    void showSettingMessage(qint64 settingCode, std::function<void(int)> done = {});

private:
    QString identifier_;
    std::uint64_t observer_ = 0;
    QPointer<QWidget> linkView_;
};

// The export page: the scanner's own profiles ticked for an archive.
class QVExpProfileViewController : public QVProfileExpImpBaseViewController {
public:
    explicit QVExpProfileViewController(QWidget* parent = nullptr);
    void refreshUI() override;
    void updateDataSource(const QList<QVProfile>& displayProfiles) override;
    void updateControllerFromCheck(int rowIndex) override;
    void getProfileList(const QVDevice& selectDevice);
    void updateController();
    void allCheckAction();
    void selDeviceAction();
    void exportProfieAction();
    // The checks on a chosen file's folder; the message is shown and false given when one fails.
    bool exportTargetCheck(const QString& folder);
    void expProfileToFile(const QString& exportFilePath);

    QComboBox* popSelDevice = nullptr;
    QList<QVDevice> deviceList;
    QVDevice selectDevice;
    QPointer<QFileDialog> panel;
};

// The import-from-file page: an archive's profiles, checked within the target's limits.
class QVImpProfileFFileViewController : public QVProfileExpImpBaseViewController {
public:
    explicit QVImpProfileFFileViewController(QWidget* parent = nullptr);
    ~QVImpProfileFFileViewController() override;
    void refreshUI() override;
    void updateControllerFromCheck(int rowIndex) override;
    void browseFolderAction();
    bool filePathCheck(const QString& filePath);
    void getProfileListFromFile(const QString& backUpFilePath);
    void updateController();
    void allCheckAction();
    void importProfieAction();
    void errorMsgCallBack(int answer);
    void errorMsgImportNPFirmUpdateCallBack(int answer);

    static ImportRunner& importRunner();

    QLineEdit* txtImportFile = nullptr;
    QPushButton* btnFolderSetting = nullptr;
    QLabel* labelFileSetting = nullptr;
    QList<QVProfile> deviceProfiles;
    QList<QVProfile> mainProfiles;
    qint64 curOtherProfilesCount = 0;
    QString dazuVersion;
    qint64 iDeviceAESrc = -1;
    bool fromScan = true;
    QPointer<QFileDialog> panel;

private:
    bool fits(qint64 count) const;
    void warnNetworkFolder(const QVDevice& target);
    std::unique_ptr<ProfileArchiveReader> reader_;
};

// The import-from-another-scanner page: a registered scanner's profiles copied to the selected one.
// For a pair of Falcon-series scanners the source's service profiles are the cloud's, asked without
// blocking: while the answer is awaited the source pop-up and Import are off, and an answer is used
// only when the same source is still chosen and the page still shown.
class QVImpProfileFDeviceViewController : public QVProfileExpImpBaseViewController {
public:
    explicit QVImpProfileFDeviceViewController(QWidget* parent = nullptr);
    void refreshUI() override;
    bool isImpFrmDeviceViewAndFalconSeries() const override;
    void updateDataSource(const QList<QVProfile>& displayProfiles) override;
    void updateControllerFromCheck(int rowIndex) override;
    void getProfileListFromDevice();
    void updateController();
    void updateData(bool bCheckState);
    void allCheckAction();
    void importProfieAction();
    void errorMsgCallBack(int answer);
    void errorMsgImportNPFirmUpdateCallBack(int answer);
    // A service row just checked on a Falcon-series pair: the account is asked (without blocking)
    // and the service rows follow its answer.
    void checkServiceRow(int rowIndex);
    // Every service row's check state and tool tip for an account state (0 usable, 1 and 2 not
    // signed in, 3 and 4 unreachable); no message.
    void updateDataToolTipAndCheckState(qint64 accountInfo);
    // The tool tip of an unsupported row.
    QString unsupportedText() const;
    // The cloud's answer to the source's profile list: {"code": number, "profiles": [profile dictionaries]}.
    void applyCloudProfiles(const QString& sourceSerial, quint64 request, qint64 code,
                            const QList<QVProfile>& cloud);

    QComboBox* popSelDevice = nullptr;
    QLabel* labelExplanation = nullptr;
    QList<QVDevice> deviceList;
    QList<QVProfile> deviceProfiles;
    QVDevice selectFromDevice;
    QList<QVProfile> mainProfiles;
    qint64 curOtherProfilesCount = 0;
    bool bCheckStateForNP = false;
    bool fromScan = true;
    // The window closes after the result, with the time-out notice first when the post timed out.
    void expImpMsgCallBack(int answer) override;
    bool checkPostCPTimeOut = false;
    // The list waiting for the cloud's answer, and the request it waits for.
    QList<QVProfile> pendingList;
    quint64 cloudRequest = 0;

    // An import converted and waiting for the cloud, then for the daemon.
    struct PendingImport {
        QList<QVProfile> profiles, added;
        QList<QVariantMap> modified;
        QVDevice copy;
        QList<QVDevice> devices;
        QVComSetting common;
    };
    void finishImport(PendingImport pending);

private:
    std::optional<QVDevice> target() const;
    bool fits(qint64 count) const;
    void warnNetworkFolder(const QVDevice& target);
    void showList(QList<QVProfile> list, const QVDevice& source);
    void setBusy(bool busy);
};

// The chooser.
class QVProfileExpImpViewController : public QWidget {
public:
    explicit QVProfileExpImpViewController(QWidget* parent = nullptr);
    void viewWillAppear();
    void loadResource();
    void radioButtonChange();
    void radioClick();
    void profileClickAction();
    void profileFileClickAction();
    void nextAction();
    void helpAction();

    QRadioButton* btnClickFile = nullptr;   // tag 4
    QRadioButton* btnClickDevice = nullptr; // tag 3
    QButtonGroup* btnClick = nullptr;
    QRadioButton* btnImpFile = nullptr; // tag 1
    QRadioButton* btnExp = nullptr;     // tag 2
    QButtonGroup* btnImpExp = nullptr;
    QRadioButton* btnRadioImpExp = nullptr;
    QWidget* impExpBox = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnHelp = nullptr;
    QLabel* imageView = nullptr;
    QLabel* txtTitle = nullptr;
    QLabel* txtExplanation = nullptr;
    QWidget* boxExplanation = nullptr;
    int profileClick = PROFILE_SELECTNONE;
    std::function<void(int)> viewChanged;
    std::function<void()> closeWindow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int deviceCount() const;
};

class QVProfileExpImpWndController : public QDialog {
public:
    explicit QVProfileExpImpWndController(QWidget* parent = nullptr);
    ~QVProfileExpImpWndController() override;

    // [opener id, OtherProfilesCount] from the scan window; anything else reads the edit window's
    // state.
    void prepareShowWindow(const QVariant& param);
    void viewChanged(int viewId);
    // Shows the window application-modal and returns; `finished` is emitted when it closes.
    void showWindow();
    // The scan window's way in: its scanner's profile list and OtherProfilesCount.
    void runFromScanWindow(const QList<QVProfile>& mainProfiles, qint64 otherProfilesCount);
    // The edit window's way in: its profile list; the count comes from its state.
    void runFromEditWindow(const QList<QVProfile>& mainProfiles);

    QStackedWidget* stack = nullptr;
    QVProfileExpImpViewController* profileExpImpViewController = nullptr;
    QVExpProfileViewController* expProfileViewController = nullptr;
    QVImpProfileFDeviceViewController* impProfileFDeviceViewController = nullptr;
    QVImpProfileFFileViewController* impProfileFFileViewController = nullptr;
    qint64 viewID = -1;

protected:
    void done(int result) override;

private:
    void windowWillClose();
};

} // namespace qv::profiles::exportimport
