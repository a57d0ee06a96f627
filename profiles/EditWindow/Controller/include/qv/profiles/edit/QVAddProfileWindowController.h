#pragma once

// The add-profile window: the templates of the selected scanner as an outline of groups on the leading
// side, the settings form of the new profile on the trailing side, Help, Cancel and Add along the
// bottom. It follows the "AddProfile" slice, whose reducer it registers when its window loads; picking
// a template hands it to the slice, Add checks the form and saves the new profile through the scan
// daemon, which the store then reads back. The entry controller makes it through the window factory
// (installEditWindows) and opens it for the scan window's Add command.

#include "qv/appkit/AppKit.h"
#include "qv/profiles/edit/NPStateController.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/edit/QVIconSelectWndController.h"
#include "qv/profiles/edit/ReplyInbox.h"
#include "qv/profiles/edit/TemplateCatalogue.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/QVCoverView.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QStandardItemModel;
class QTimer;

namespace qv::profiles {

namespace settingform {
class QVProfileContentController;
}

class ProfileLogSink;

// The template outline: expanded, without decorations; group rows 35 points high and never
// selected, template rows 25. Clicks and keys go to the owner, which decides what gets selected.
class QVTemplateOutlineView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kGroupRowHeight = 35;
    static constexpr int kTemplateRowHeight = 25;
    explicit QVTemplateOutlineView(QWidget* parent = nullptr);
    // The SP template is shown greyed out and cannot be picked.
    bool isExistedSP = false;
    // A template row the user asks for, by click or arrow key; the owner selects it or not.
    std::function<void(const QModelIndex& row)> requestRow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The window is a responder of the command router: the Profile menu's Add Profile, when the window
// carries that menu, follows the Add button.
class QVAddProfileWindowController : public QVAddProfileWndController,
                                     public qv::appkit::Responder,
                                     private NPStateHost {
    Q_OBJECT
public:
    // Roles of the outline's items.
    static constexpr int kGroupRole = Qt::UserRole + 1;    // group position in `rows`
    static constexpr int kTemplateRole = Qt::UserRole + 2; // template position in its group

    // What the window asks of the maker's cloud service; each may be empty (the service then counts
    // as not there). Run off the GUI thread.
    struct CloudChecks {
        std::function<bool()> accountNoView;                // the custom-install option hides the cloud
        std::function<bool()> regionInArea;                 // the user's region is served
        std::function<QVariant(const QString&)> cloudInfo;  // "UseQcloud" and "QuvindraMailAvailable"
        std::function<QVariant()> checkEmailAvailable;      // asks the cloud, answers the new value
        std::function<std::optional<bool>()> cloudSPExists; // nothing when the cloud cannot say
    };

    explicit QVAddProfileWindowController(QObject* parent = nullptr);
    ~QVAddProfileWindowController() override;

    // ---- life cycle ----
    void prepareShowWindow(const QVariant& param) override;
    void showWindow() override;
    void close() override;
    void addReduxListener() override;
    void removeReduxListener() override;
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // ---- the outline ----
    // Rebuilds the outline from `templates`: the cloud checks off the GUI thread, then the rows; only
    // the newest rebuild is applied.
    void reloadOutlineView();
    // The rule for a row the user asks for: a group row, the SP row while the scanner has its SP, or
    // the row already selected give nothing; unsaved changes ask first (and keep the selection).
    void requestRow(const QModelIndex& row);
    // Selects the row (or none) and applies it 0.1 s later; a newer selection within that time
    // replaces it.
    void selectRow(const QModelIndex& row);
    // Applies the selected template: hands it with its group type to the add-profile slice.
    void doSelectionChange();
    // A template whose AI text recognition cannot be used is undone: the template picked before it is
    // selected again, or, with none, the selection is cleared and the form covered.
    void cannotUseAIAction();
    // The form's icon button: the icon window on the selected template's profile, modal; the chosen
    // icon comes back through the add-profile slice.
    void openIconWindow();
    QVIconSelectWndController* iconSelectController() const { return iconWindow_.get(); }
    // The template of a row, when it is a template row.
    std::optional<QVTemplate> templateAt(const QModelIndex& row) const;
    QModelIndex rowOfTemplate(qint64 templateID) const;

    // ---- commands ----
    // Add (sender btnAdd_) or the save answer of the template-change question (sender btnCancel_).
    void addProfileAction(QPushButton* sender);
    void cancelAction();
    void helpAction();
    // The help topic of the cloud applications, for the scanner's model.
    void showHelpAction();
    // The link under the message that a cloud application's client is not installed: 3 points in from
    // the left and 5 up from the bottom of a view 10 points wider and higher than the link.
    QWidget* setlinkView();
    // The user turned away from the mail service while the window remembers fewer than two picked
    // templates: no template stays selected, the form is covered and the slice takes the object kept
    // for the mail template.
    void loadViewForMailSendLauncher();
    // The firmware message's refusal of mail: the template picked before comes back, or, with none,
    // the window is reset.
    void mailDeclined();
    QSharedPointer<QVDisplayObject> qvDisplayObjectForMail;
    // The window became the active one.
    void windowDidBecomeKey();
    // Saves the new profile made from the template's profile and the form.
    void addProfileToDevice();
    // The operation log's two lines of the addition: the template's profile as the form first showed
    // it (count n - 1) and the new profile (count n, the user's profiles with it).
    void writeAddUsageLog(const QVProfile& before, const QVProfile& added, qint64 ownCount,
                          const QVDevice& device);
    // Where the operation log goes; the home application's information gathering when none is set.
    ProfileLogSink* usageLog = nullptr;
    bool validateCommand(const QString& action) const;
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    bool validateCommand(const QString& command, QAction* item) override;

    // ---- hooks ----
    CloudChecks cloud;
    std::function<void(const QString& topic)> openHelp;

    // ---- the window's model ----
    QList<QVTemplateType> templates;
    QList<TemplateGroupRows> rows;
    qreal maxWidth = 0;
    bool isAvailableQCloud = false;
    bool isAvailableEmail = false;
    bool isExistedSP = false;
    qint64 deviceType = 0;
    QVProfile qvProfile;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QSharedPointer<QVDisplayObject> qvDisplayObjectCopy;
    QList<QVProfile> qvSelectProfiles;
    QList<QVProfile> qvAllProfiles;
    bool bProfileChanged = false;
    bool bChangeAndSaveTemplate = false;
    // The free name proposed when the typed one is taken.
    QString newProfileName;
    // Whether the typed name is taken among the scanner's profiles of the user.
    bool sameNameCheck() const;
    // The answer to the same-name question: the first button saves under the proposal.
    void addSameCallBack(int response);
    // The row picked while the form had unsaved changes; selected after the save or "don't save".
    QPersistentModelIndex selectItem;
    // The template rows picked during this opening, newest last.
    QList<QPersistentModelIndex> selectItemArr;
    QString curDevSerialNo;
    bool isAddWndOpened = false;
    bool isShowingDestroyMessage = false;
    // The scanner's disconnection was told during this showing of the window.
    bool deviceDisconnectMsgShow = false;
    // The notice "QVDeviceStateChange", on the GUI thread.
    void deviceStateChange(const QVariantMap& userInfo);
    // The settings folder made for the running save; removed when the save fails.
    QString pendingSettingsFolder;
    // Rebuilds started, and the one whose rows are shown.
    quint64 rebuildGeneration = 0;
    quint64 shownGeneration = 0;

    // ---- the window's parts ----
    QVTemplateOutlineView* outlineView() const { return outlineView_; }
    QStandardItemModel* outlineModel() const { return model_; }
    QScrollArea* detailScrollView() const { return detailScrollView_; }
    QWidget* footerView() const { return footerView_; }
    QPushButton* btnAdd() const { return btnAdd_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnHelp() const { return btnHelp_; }
    DisableCoverView* coverView() const { return coverView_; }
    DisableCoverViewForNP* coverViewForNP() const { return coverViewForNP_; }
    settingform::QVProfileContentController* profileContentController() const { return form_; }

    // ---- network-folder profiles ----
    // Shows a device state 1-8 on the NP cover over the form; Cancel only when `isHaveCancel`, never
    // in states 7 and 8.
    void updateTemplateStateForNP(bool isHaveCancel, int deviceState);
    // The scanner's state asked for a network-folder profile before it is added: state 0 goes on with
    // the Add (credentials still missing open the network-folder window first), any other shows.
    void addCheckForNP();
    // The window cover of the NP flows (over the whole window, closing disabled), once laid.
    qv::dazu::QVCoverView* coverViewForWnd() const { return coverViewForWnd_; }
    NPStateController* npState() const { return np_.get(); }
    // The running Add comes from the template-change question.
    bool isChangeTmpAddForNP = false;
    // The entry controller's refresh on a scanner's broadcast.
    bool hasSelectedTemplateRow() const override;
    void enableFirmLink() override;
    void setEnableForZQ(bool bEnable) override { npSetWindowEnabled(bEnable); }
    void updateTemplateStateForZQ(bool isHaveCancel, qint64 state) override {
        updateTemplateStateForNP(isHaveCancel, int(state));
    }
    void addEditWndStateUpdateForZQ() override;
    void releaseCoverForZQ() override;
    // The credentials window's OK runs the Add again (from the template-change question: its sender).
    void resumeAddAfterCredentials();

    // The GUI thread: runs the answers posted from other threads.
    Q_INVOKABLE void runReplies();

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The host side of the network-folder cover.
    QWidget* npWindow() const override { return window(); }
    QVProfileWndID npWindowID() const override { return QVProfileWndID::AddProfile; }
    settingform::QVProfileContentController* npForm() const override { return form_; }
    QSharedPointer<QVDisplayObject> npDisplayObject() const override { return qvDisplayObject; }
    QWidget* npCoverParent() const override { return window(); }
    QRect npCoverFrame() const override;
    void npSetCommandEnabled(bool on) override;
    void npSetWindowEnabled(bool on) override;
    void npFocusUnderCover() override;
    bool npWindowOpen() const override { return isAddWndOpened; }
    bool npReplyApplies() const override { return hasSelectedTemplateRow(); }
    bool npCancelAllowed() const override { return npHaveCancel_; }
    void npCancelled() override { updateCover(); }
    // A state reply of the NP template's selection or of the Add's check.
    void selectionStateReply(NPStateController::StateReply state);
    void addStateReply(NPStateController::StateReply state);
    bool npHaveCancel_ = true;
    bool closable_ = true;
    std::unique_ptr<NPStateController> np_;
    qv::dazu::QVCoverView* coverViewForWnd_ = nullptr;

    // The window's size for the screen and the menu bar its layout carries (its height as last fitted).
    void fitWindow();
    int menuBarHeight() const;
    int fittedMenuBarHeight_ = 0;
    std::unique_ptr<QVIconSelectWndController> iconWindow_;
    static void postReply(const std::shared_ptr<ReplyInbox>& inbox, std::function<void()> step);
    std::shared_ptr<ReplyInbox> inbox_;
    QList<qv::ObserverToken> observers_;
    struct CheckResult {
        quint64 generation = 0;
        bool qcloud = false, email = false;
        std::optional<bool> sp; // nothing: keep the previous answer
    };
    void buildWindow();
    void registerReducer();
    void applyState(const AddProfileState& s);
    void applyRebuild(const CheckResult& r);
    void fillOutline();
    void updateCover();
    TemplateFilter currentFilter() const;
    void saveReply(qint64 code, const QList<QVProfile>& all, const QList<QVProfile>& mine);
    void reloadCommonState();
    void dropPendingFolder();
    void dispatch(const qv::redux::ActionPtr& action, const char* operation);
    void destroyCallBack(int answer);
    void cancelCallBack(int answer);

    QVTemplateOutlineView* outlineView_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QScrollArea* detailScrollView_ = nullptr;
    QWidget* footerView_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    settingform::QVProfileContentController* form_ = nullptr;
    DisableCoverView* coverView_ = nullptr;
    DisableCoverViewForNP* coverViewForNP_ = nullptr;
    QTimer* selectionTimer_ = nullptr;
    bool reducerRegistered_ = false;
    bool saving_ = false;
};

} // namespace qv::profiles
