/*
 * Asks for a network folder's user name, password and domain in a modal dialog, on behalf of the
 * window in profileWndID. State arrives from the store's "DetailWindow" entry, through
 * updateOnMain or straight through takeState before a showing; it is copied and windowRefresh
 * fills the fields. OK checks the input, writes it into the copy, dispatches it with a save action
 * and then calls hostSaveResumer, while Cancel calls hostCleanUp and dispatches close.
 * NetworkFolderWindowSlot wraps the controller for the window factory, where
 * installNetworkFolderWindow registers it.
 */
#include "qv/profiles/settingform/QVServerConnectWndController.h"

#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/ServerConnectRules.h"

#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace qv::profiles::settingform {

namespace {
constexpr qint64 kInvalidUserNameAndDomain = 74;
// Set on the window by OK, so that its hiding is not taken for a Cancel.
constexpr char kCommitted[] = "qvCommitted";
} // namespace

// Returns a reference to one function-local static, so a host installs its callback by assigning
// to the result, and that callback then serves every instance of this controller. Until then the
// default just logs an error when OK is pressed.
std::function<void(QVProfileWndID)>& QVServerConnectWndController::hostSaveResumer() {
    static std::function<void(QVProfileWndID)> resume = [](QVProfileWndID) {
        QV_LOG_ERROR(QStringLiteral("btnSave is nil."));
    };
    return resume;
}

// Shared and replaceable in the same way as hostSaveResumer. The default does nothing, so
// cancelAction and closeWindow can call it without testing for an empty function.
std::function<void(QVProfileWndID, QVServerConnectWndController::HostStep)>&
QVServerConnectWndController::hostCleanUp() {
    static std::function<void(QVProfileWndID, HostStep)> cleanUp = [](QVProfileWndID, HostStep) {};
    return cleanUp;
}

// qvDisplayObject starts as an empty object rather than null. Its SNetworkFolderInfo is guaranteed
// by takeState alone, so state has to be taken before OK is handled.
QVServerConnectWndController::QVServerConnectWndController(QObject* parent)
    : QVProfileBaseWindowController(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()) {
    build();
}

// The listener goes first, so that no store update is delivered to a controller whose widgets are
// being destroyed. The dialog has no parent widget, hence the explicit delete.
QVServerConnectWndController::~QVServerConnectWndController() {
    removeReduxListener();
    delete window_;
}

QWidget* QVServerConnectWndController::window() const {
    return window_;
}

void QVServerConnectWndController::build() {
    window_ = new QDialog;
    window_->setObjectName(QStringLiteral("QVServerConnectWndController"));
    window_->setWindowTitle(localizedString("IDS_TITLE_NETWORKINFOWND"));
    window_->setModal(true);
    // An Arabic interface mirrors the whole window.
    if (qv::appkit::isArabicOC()) window_->setLayoutDirection(Qt::RightToLeft);
    auto* grid = new QGridLayout(window_);
    grid->setContentsMargins(20, 16, 20, 13);
    labelTitle = new QLabel(localizedString("IDS_TITLE_NETWORKINFOWND_LABEL"));
    labelHost = new QLabel;
    labelHost->setObjectName(QStringLiteral("labelHost"));
    labelHost->setWordWrap(true);
    labelUserName = new QLabel(localizedString("IDS_SETTING_USER_SET_USERNAME"));
    labelPassword = new QLabel(localizedString("IDS_TITLE_LABEL_PDFPASSWORD"));
    labelDomain = new QLabel(localizedString("IDS_TITLE_NETWORKINFOWND_DOMAIN"));
    txtUserName = new QLineEdit;
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit;
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtDomain = new QLineEdit;
    txtDomain->setObjectName(QStringLiteral("txtDomain"));
    chkUseDomain = new QCheckBox(localizedString("IDS_TITLE_NETWORKINFOWND_USEDOMAIN"));
    chkUseDomain->setObjectName(QStringLiteral("chkUseDomain"));
    btnHelp = new QPushButton(QStringLiteral("?"));
    btnHelp->setToolTip(localizedString("IDS_TOOLTIP_BTNHELP"));
    btnHelp->setFixedWidth(24);
    btnOK = new QPushButton(localizedString("IDS_TITLE_OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Qt swaps left and right alignment in a right-to-left layout, so these labels stay next to
    // their fields when the window is mirrored.
    for (QLabel* l : {labelUserName, labelPassword, labelDomain})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(labelTitle, 0, 0, 1, 3);
    grid->addWidget(labelHost, 1, 0, 1, 3);
    grid->addWidget(labelUserName, 2, 0);
    grid->addWidget(txtUserName, 2, 1, 1, 2);
    grid->addWidget(labelPassword, 3, 0);
    grid->addWidget(txtPassword, 3, 1, 1, 2);
    auto* domainRow = new QHBoxLayout;
    domainRow->addWidget(chkUseDomain);
    domainRow->addWidget(btnHelp);
    domainRow->addStretch();
    grid->addLayout(domainRow, 4, 0, 1, 3);
    grid->addWidget(labelDomain, 5, 0);
    grid->addWidget(txtDomain, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    grid->addLayout(buttons, 6, 0, 1, 3);
    window_->resize(420, 260);

    // User name and domain: 63 units; password: 64 printable ASCII characters.
    new FormatterValidator(txtUserName,
                           std::make_shared<QVTextFormatter>(kServerUserMaxLength, 63, 0, false));
    new FormatterValidator(txtDomain, std::make_shared<QVTextFormatter>(kServerUserMaxLength, 63, 0, false));
    auto password = std::make_shared<QVPDFPSWTextFormatter>();
    password->maxLength = kServerPasswordMaxLength;
    new FormatterValidator(txtPassword, password);

    // clicked is emitted for user clicks but not for setChecked, so windowRefresh can set the box
    // without running this handler.
    connect(chkUseDomain, &QCheckBox::clicked, this, [this] { chkUseDomainAction(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelAction(); });
    // Escape and the title bar's close button reach the controller through rejected and count as a
    // Cancel. Once OK has set kCommitted the signal is ignored, otherwise a saved entry would also
    // be reported to the host as cancelled.
    connect(window_, &QDialog::rejected, this, [this] {
        if (window_ && window_->property(kCommitted).toBool()) return;
        cancelAction();
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (deviceType < 0) {
            QV_LOG_ERROR(QStringLiteral("get deviceType error!"));
            return;
        }
        QVHelp::openURLInBrowser(deviceType, QStringLiteral("tb_nwfolder_domain"), 0, false, QString(),
                                 QString());
    });
    btnOK->setFocus();
}

// Narrows both whole states to their "DetailWindow" entry. A state that holds no StateDict reads
// as an empty dictionary and gives an invalid QVariant, which updateOnMain then ignores.
std::pair<QVariant, QVariant> QVServerConnectWndController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    auto pick = [](const QVariant& s) {
        const StateDict d = s.value<StateDict>();
        return d.value(QStringLiteral("DetailWindow"));
    };
    return {pick(oldState), pick(newState)};
}

// Touches widgets, so it has to run on the controller's own thread; the assertion checks this in
// debug builds. A value that is not a DetailProfileState leaves the form as it is.
void QVServerConnectWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (newValue.canConvert<DetailProfileState>()) takeState(newValue.value<DetailProfileState>());
}

// Replaces the whole editing state and then redraws, so text typed but not yet confirmed is lost
// when a new state arrives.
void QVServerConnectWndController::takeState(const DetailProfileState& s) {
    profileWndID = s.profileWndID;
    // The window edits its own copy; the store's stays as it was until OK hands this one back.
    qvDisplayObject = s.displayObject ? s.displayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    // windowRefresh and okAction dereference SNetworkFolderInfo without a test, so it must exist
    // from here on.
    if (!qvDisplayObject->SNetworkFolderInfo)
        qvDisplayObject->SNetworkFolderInfo = QSharedPointer<QVNetworkFolderInfoObject>::create();
    const bool host =
        profileWndID == QVProfileWndID::AddProfile || profileWndID == QVProfileWndID::EditProfile;
    // For a host other than the add or edit window the device type is set to -1, which the help
    // button and okAction treat as unknown and answer with a log entry.
    deviceType = host ? s.deviceType : -1;
    windowRefresh();
}

// Overwrites each field from the working copy. The placeholders are set for empty fields, and Qt
// hides them by itself once there is text.
void QVServerConnectWndController::windowRefresh() {
    const auto& n = *qvDisplayObject->SNetworkFolderInfo;
    labelHost->setText(n.ServerHost);
    txtUserName->setText(n.User);
    if (txtUserName->text().isEmpty())
        txtUserName->setPlaceholderText(localizedString("IDS_TITLE_NETWORKINFOWND_USERDESC"));
    txtPassword->setText(n.Password);
    if (txtPassword->text().isEmpty())
        txtPassword->setPlaceholderText(localizedString("IDS_CERTIFICATE_ENTRY_PSWEX"));
    chkUseDomain->setChecked(n.UseDomain);
    // setChecked does not run chkUseDomainAction, so the domain field's enabled state has to be
    // set here as well. Both it and the text must be in place before updateDomainPlaceholder,
    // which reads them.
    txtDomain->setEnabled(n.UseDomain);
    txtDomain->setText(n.Domain);
    updateDomainPlaceholder();
}

// Shows the hint when the domain field is empty and enabled, and clears it otherwise, so a
// disabled field does not invite input.
void QVServerConnectWndController::updateDomainPlaceholder() {
    txtDomain->setPlaceholderText(txtDomain->text().isEmpty() && txtDomain->isEnabled()
                                      ? localizedString("IDS_TITLE_NETWORKINFOWND_DOMAINDESC")
                                      : QString());
}

// Switching the domain off disables the field but keeps its text, so ticking the box again brings
// the earlier entry back.
void QVServerConnectWndController::chkUseDomainAction() {
    txtDomain->setEnabled(chkUseDomain->isChecked());
    updateDomainPlaceholder();
}

// Nothing is written to the working copy until the checks have passed, so a refused OK leaves both
// the copy and the window as they were and the user can correct the entry.
void QVServerConnectWndController::okAction() {
    const QString user = txtUserName->text(), domain = txtDomain->text();
    const bool useDomain = chkUseDomain->isChecked();
    const bool dotEnds = user.startsWith(u'.') || user.endsWith(u'.');
    // A user name that starts or ends with a dot passes this guard even when deviceType is -1, so
    // it still reaches serverCredentialsCheck; other names stop here with a log entry.
    if (!dotEnds && deviceType < 0) {
        QV_LOG_ERROR(QStringLiteral("get deviceType error!"));
        return;
    }
    // An engaged result names the refused field. After the alert the focus goes to the domain
    // field for ServerField::Domain and to the user name for anything else.
    if (const auto refused = serverCredentialsCheck(user, useDomain, domain, deviceType)) {
        showUIErrorAlert(window_, kInvalidUserNameAndDomain, {}, {});
        (*refused == ServerField::Domain ? txtDomain : txtUserName)->setFocus();
        return;
    }
    auto& n = *qvDisplayObject->SNetworkFolderInfo;
    n.IsRequestAuth = 2;
    n.User = user;
    n.Password = txtPassword->text();
    n.UseDomain = useDomain;
    // The domain is stored even when useDomain is false, so the text survives for a later opening
    // of the window.
    n.Domain = domain;
    // Derived from the four values just stored, so it has to follow their assignments.
    n.NotNeedAuthInfo = notNeedAuthInfo(n.User, n.Password, n.UseDomain, n.Domain);
    // Must precede the dispatch: handling the save may hide the window, and the rejected handler
    // looks at this flag.
    window_->setProperty(kCommitted, true);
    // The save goes to the store before the host is resumed, so that the host's own save can find
    // the new credentials there.
    dispatchWndAction(QVProfileWndAction::save);
    hostSaveResumer()(profileWndID);
}

// Reached from the Cancel button and from rejected. The working copy is simply left behind, since
// the close action carries no parameter.
void QVServerConnectWndController::cancelAction() {
    hostCleanUp()(profileWndID, HostStep::Cancelled);
    dispatchWndAction(QVProfileWndAction::close);
}

// Reports Closed to the add or edit window and hides the dialog, which stays alive and is filled
// again by prepareShowWindow at the next showing.
void QVServerConnectWndController::closeWindow() {
    if (profileWndID == QVProfileWndID::AddProfile || profileWndID == QVProfileWndID::EditProfile)
        hostCleanUp()(profileWndID, HostStep::Closed);
    // Hidden, not closed: closing would answer the window as its Cancel does.
    if (window_) window_->hide();
}

// Describes the step for the store: this window closes, none opens, and the host in profileWndID
// becomes active. Without a store it does nothing.
void QVServerConnectWndController::dispatchWndAction(QVProfileWndAction action) {
    const auto store = ProfileStore::shared();
    if (!store) return;
    WndActionParam p;
    p.openID = QVProfileWndID::none;
    p.closeID = QVProfileWndID::DetailNetworkInfoWnd;
    p.activeID = profileWndID;
    p.action = action;
    p.modal = true;
    if (action == QVProfileWndAction::save) {
        // The edited copy travels with the action; the store's object was never touched.
        DetailProfileState edited;
        // Copied once more, so that later edits in this window cannot alter the object already
        // handed to the store.
        edited.displayObject = qvDisplayObject->copy();
        p.param = QVariant::fromValue(edited);
    }
    // This runs inside Qt signal handlers, and exceptions must not travel through Qt's event loop,
    // so they end here in the log.
    try {
        store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString(ProfileActionType::WndAction), QStringLiteral("ProfileCommon"), QVariant::fromValue(p)));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("wndAction dispatch failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

namespace {

// The entry controller's network-folder slot filled by this window: the entry controller opens,
// closes and connects it to the store as it does its other windows.
class NetworkFolderWindowSlot : public qv::profiles::QVServerConnectWndController {
public:
    // The wrapped controller is a QObject child of the slot and is destroyed with it.
    explicit NetworkFolderWindowSlot(QObject* parent)
        : qv::profiles::QVServerConnectWndController(parent),
          inner_(new settingform::QVServerConnectWndController(this)) {}
    QWidget* window() const override { return inner_ ? inner_->window() : nullptr; }
    // The opening has just seeded the detail slice from the add or edit window.
    void prepareShowWindow(const QVariant&) override {
        if (!inner_ || !inner_->window()) return;
        // Reads the store's current state directly, so the fields are filled before the window
        // appears, whether or not a listener has fired.
        const auto state = QVProfileCommon::currentState();
        const QVariant slice = state ? state->value(QStringLiteral("DetailWindow")) : QVariant();
        if (slice.canConvert<DetailProfileState>()) inner_->takeState(slice.value<DetailProfileState>());
        // Each showing is committed only by its own OK.
        inner_->window()->setProperty(kCommitted, false);
    }
    // Uses show rather than exec, so the call returns at once; the user's answer comes later
    // through the dispatched actions.
    void showWindow() override {
        if (QWidget* w = window()) {
            w->show();
            w->raise();
        }
    }
    void close() override {
        if (inner_) inner_->closeWindow();
    }
    // The listener belongs on the inner controller, because that is where pickState and
    // updateOnMain are implemented.
    void addReduxListener() override {
        if (inner_) inner_->addReduxListener();
    }
    void removeReduxListener() override {
        if (inner_) inner_->removeReduxListener();
    }

private:
    // A QPointer becomes null if the controller is destroyed first, which is what the tests in the
    // methods above rely on.
    QPointer<settingform::QVServerConnectWndController> inner_;
};

} // namespace

// Registers the slot under the meta-object class name of the base class in qv::profiles, not of
// the class in settingform. It has to run before the factory is asked for that window, as it does
// not replace instances already made.
void installNetworkFolderWindow() {
    QVProfileWindowFactory::install(
        QString::fromLatin1(qv::profiles::QVServerConnectWndController::staticMetaObject.className()),
        [](QObject* parent) { return new NetworkFolderWindowSlot(parent); });
}

} // namespace qv::profiles::settingform
