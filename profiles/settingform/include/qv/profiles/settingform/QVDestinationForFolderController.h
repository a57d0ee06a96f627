#pragma once

// The folder destination pane of the settings form: the send-to application, the save folder (or the
// network folder of a scanner that saves by itself), the tags with their popover, and data sync. It
// shows a copy of the window slice's display object, which the form hands it on every change, edits
// that copy and dispatches it through the window's action creator.

#include "qv/profiles/settingform/AddEditActions.h"

#include "dazu/common/UI/QVTokenField.h"
#include "dazu/common/UI/QVTokenTextView.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/main/QVAppSettingCtl.h"
#include "qv/profiles/store/WindowStates.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv::profiles::settingform {

class QVDestinationForFolderController;

// The add-tag popover: a name field over the list of existing tags, most used first.
class QVTagPopverController : public QWidget {
    Q_OBJECT
public:
    explicit QVTagPopverController(QWidget* parent = nullptr);
    QLineEdit* labelTextField = nullptr;
    QListWidget* addLevelTableView = nullptr;
    QPointer<qv::dazu::QVTokenField> tokenField;

    // Asks for the tags and opens at `rect` (in `view`'s coordinates) once they are known.
    void createAddLabelPopover(const QRect& rect, QWidget* view);
    void showAddTagPopover(const QRect& rect, QWidget* view, const QStringList& names);
    void setDisplayLables(const QStringList& names);
    void calcPopoverHeight();
    void enterTag();
    void selectExsitTag(const std::optional<QString>& name);
    QStringList rows() const;
    // The row height the list uses, spacing included.
    static constexpr int kRowHeight = 20;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> firstResponder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    ~QVTagPopverController() override { *alive_ = false; }
};

class QVDestinationForFolderController : public QWidget, public QVAppSettingDelegate {
    Q_OBJECT
public:
    explicit QVDestinationForFolderController(QWidget* parent = nullptr);
    ~QVDestinationForFolderController() override;

    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 nDeviceType = 0, nAEDevice = 0, nAutoDocType = 1;
    bool bCreateByUser = true;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QSharedPointer<QVDisplayObject> qvTempDisplayObject;
    QList<QSharedPointer<QVDisplayAppObject>> applicationContent;
    QString tmpFolderPathForNP;
    QVProfile curProfile;                   // add window: the template's profile
    QList<QVProfile> arrMain;               // edit window
    std::optional<QVProfile> storedProfile; // edit window: the stored profile being edited
    QString selectProfileID;
    QVAppSettingCtl appSettingCtl;

    QLabel *labelApplication = nullptr, *txtApplication = nullptr, *labelStoreDestination = nullptr,
           *txtFilePath = nullptr, *txtSaveFolderDescForNP = nullptr, *labelLabels = nullptr;
    QComboBox* popApplications = nullptr;
    QPushButton *btnAppSetting = nullptr, *btnFolderSetting = nullptr, *btnTagAdd = nullptr;
    QLineEdit* txtFilePathForNP = nullptr;
    qv::dazu::QVTokenField* tokenLabels = nullptr;
    QCheckBox* chkDataSync = nullptr;
    QVTagPopverController* popoverController = nullptr;
    QWidget* coverView = nullptr;

    // The form hands over each new state of its window's slice (a copy of its display object).
    void takeState(const AddProfileState& state);
    void takeState(const EditProfileState& state);
    void loadViewData();
    void updateControl();

    void applicationAction();
    // `showSetting`: the SharePoint Online hand-off is asked to show its setting page.
    void appSettingAction(bool showSetting = false);
    void addORRemoveApp();
    void saveFolderAction();
    void controlTextDidChange();
    void tagAddAction();
    void labelsAction();
    void chkDataSyncAction();
    void errorCallBack(int response);
    void errorAECallBack(int response);
    void doOKButtonForNPCallBack(int response);
    void coverWindow(bool isCover);

    // QVAppSettingDelegate
    void writeSettingBack(const QString& settingFile, const QString& bundleID) override;
    void settingOpen() override { coverWindow(true); }
    void settingClose() override { coverWindow(false); }

    // Replaceable services. The folder dialog: the chosen folder or none (`network`: a network
    // folder). The label request: the registration engine's reply, none when it failed; the
    // callback may run on any thread.
    using FolderChooser =
        std::function<std::optional<QString>(QWidget* window, const QString& start, bool network)>;
    using LabelReply = std::function<void(const std::optional<QVariantMap>& reply)>;
    static FolderChooser& folderChooser();
    static std::function<void(LabelReply)>& labelRequest();
    // The merge of an application's settings into a profile and the new settings-folder name; the
    // configuration tools' functions once they are built.
    static std::function<std::optional<QVariantMap>(const std::optional<QVariantMap>& profile,
                                                    const QVariantMap& settings, qint64 deviceType,
                                                    qint64 ae)>&
    appProfileMerger();
    static std::function<QString(const QVariantList& profiles, const QString& userID)>&
    unusedAppSettingsFolder();

private:
    void buildControls();
    void dispatch(const qv::redux::ActionPtr& action);
    AddEditActionCreator creator() const { return AddEditActionCreator::forWindow(profileWndID); }
    QVDisplayAppObject* entryFor(qint64 command) const;
    QStringList tokens() const;
    void updateAppSettingButton();
    bool isArabic() const;
    friend class FolderTokenDelegate;
    bool mirrored_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qv::profiles::settingform
