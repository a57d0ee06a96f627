/*
 * Holds the user at the privacy policy before the download starts. The caller sets the address,
 * the index, both lists and showAuthorization, then calls initView, which resets the page and
 * shows it. Ticking the box enables Next; doNext makes sure the policy was opened, asks for
 * authorisation, and then posts the history and download requests. Back hands over _arrNeedUpdate
 * with the index, while the download is built from _arrUpdateDetail. Cancel and the close box
 * share one question before the program ends.
 */
#include "RKXPrivacyPolicyWndController.h"

#include "RKXGlobalData.h"
#include "RKXUpdateListWndController.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

// The value travels under the key "object", and the key is left out when there is no value, so an
// observer can tell the two cases apart.
void post(const char* name, const QVariant& object = {}) {
    QVariantMap info;
    if (object.isValid()) info.insert(QStringLiteral("object"), object);
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
}

// The message key serves twice: it is looked up for the text shown, and passed on unchanged as the
// last argument.
void alert(const char* message) {
    RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), QString(), QString(),
                                text(message), QString::fromLatin1(message));
}

} // namespace

RKXPrivacyPolicyWndController::RKXPrivacyPolicyWndController(QWidget* parent)
    : QWidget(parent), _txtTitle(new QLabel(text("PRIVACYPOLICY_WND_TITLE"), this)),
      _txtExplain(new QLabel(text("PRIVACYPOLICY_WND_EXPLAIN"), this)),
      _btnAgree(new QCheckBox(text("PRIVACYPOLICY_AGREE"), this)),
      _btnPrvacy(new QPushButton(text("PRIVACYPOLICY_SHOW_BUTTON"), this)),
      _btnNext(new QPushButton(text("UPDATENOTIFICATION_NEXT_BUTTON"), this)),
      _btnBack(new QPushButton(text("README_BACK_BUTTON"), this)),
      _btnCancel(new QPushButton(text("ALERT_CANCEL_BUTTON"), this)) {
    setObjectName(QStringLiteral("RKXPrivacyPolicyWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    _txtExplain->setWordWrap(true);
    _btnAgree->setObjectName(QStringLiteral("Agree"));
    _btnPrvacy->setObjectName(QStringLiteral("PrivacyPolicy"));
    _btnNext->setObjectName(QStringLiteral("Next"));
    _btnBack->setObjectName(QStringLiteral("Back"));
    _btnCancel->setObjectName(QStringLiteral("Cancel"));
    // A default that can be replaced through the public member; a replacement has to be assigned
    // after construction.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_btnCancel);
    buttons->addStretch();
    buttons->addWidget(_btnBack);
    buttons->addWidget(_btnNext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_txtTitle);
    layout->addWidget(_txtExplain);
    layout->addWidget(_btnPrvacy, 0, Qt::AlignLeft);
    layout->addWidget(_btnAgree);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 260);
    connect(_btnAgree, &QCheckBox::toggled, this, &RKXPrivacyPolicyWndController::doAgree);
    connect(_btnPrvacy, &QPushButton::clicked, this, &RKXPrivacyPolicyWndController::doShowPrvacyInfo);
    connect(_btnNext, &QPushButton::clicked, this, &RKXPrivacyPolicyWndController::doNext);
    connect(_btnBack, &QPushButton::clicked, this, &RKXPrivacyPolicyWndController::doBack);
    connect(_btnCancel, &QPushButton::clicked, this, &RKXPrivacyPolicyWndController::doCancel);
}

void RKXPrivacyPolicyWndController::initView() {
    _bHasShowPrvacyInfo = false;
    _btnAgree->setChecked(false);
    // Needed besides the line above: a box that was already clear emits no toggled signal, so
    // doAgree would not run to disable Next.
    _btnNext->setEnabled(false);
    _btnPrvacy->setFocus();
    show();
    // Without an address there is no policy to agree to, so the user is told and the program is
    // asked to end.
    if (_uPrvacyInfoURL.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXPrivacyPolicyWndController::initView: Url is nil."));
        alert("MSG_ERR_ANALYZEDOWNLOADINFOFAILED");
        post("terminateApp");
    }
}

void RKXPrivacyPolicyWndController::doAgree(bool on) {
    // Reached from the check box and by direct call. A direct call changes the box, whose signal
    // comes back here with the same value; the comparison then fails and the recursion ends.
    if (_btnAgree->isChecked() != on) _btnAgree->setChecked(on);
    _btnNext->setEnabled(on);
}

void RKXPrivacyPolicyWndController::doShowPrvacyInfo() {
    // Set before the address is checked or opened, so it records the attempt. A browser that fails
    // to start therefore does not make doNext stop at its warning again.
    _bHasShowPrvacyInfo = true;
    if (_uPrvacyInfoURL.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXPrivacyPolicyWndController::doShowPrvacyInfo: url is nil."));
        return;
    }
    // The test for a set function matters, because calling an empty std::function throws; an empty
    // one is logged as a failed open.
    if (openUrl && openUrl(_uPrvacyInfoURL))
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info :RKXPrivacyPolicyWndController::doShowPrvacyInfo:open url success."));
    else
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXPrivacyPolicyWndController::doShowPrvacyInfo: open url failed."));
}

void RKXPrivacyPolicyWndController::doNext() {
    // On the first press with the policy unopened, the user is warned, the policy opens and the
    // page stays. That sets the flag, so the second press goes past this block.
    if (_btnAgree->isChecked() && !_bHasShowPrvacyInfo) {
        alert("MSG_WARN_PRIVACYPOLICYINFO");
        doShowPrvacyInfo();
        return; // the user presses Next again
    }
    // A missing callback counts as a refusal. The result is kept for authorizationGiven(), and a
    // refusal leaves the page visible so that Next can be pressed again.
    _authorizationGiven = showAuthorization && showAuthorization();
    if (!_authorizationGiven) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXPrivacyPolicyWndController::showAuthorization:"
                                               "AuthorizationCopyRights failed."));
        return;
    }
    hide();
    post("saveHistory");
    post("showDownloadWnd",
         QVariant::fromValue(RKXUpdateListWndController::downloadInfoOf(_arrUpdateDetail)));
}

void RKXPrivacyPolicyWndController::doBack() {
    // A negative index names no agreement page to return to, so this ends the program instead of
    // going back.
    if (_numIndex < 0) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXPrivacyPolicyWndController::doBack: numindex is error."));
        alert("MSG_ERR_ANALYZEDOWNLOADINFOFAILED");
        post("terminateApp");
        return;
    }
    hide();
    // post wraps this map once more, so an observer finds the group and the index inside the map
    // stored under "object".
    post("showConsentHtmlWndOrConsentWndAgain",
         QVariantMap{{QStringLiteral("ConsentGroup"), QVariant::fromValue(_arrNeedUpdate)},
                     {QStringLiteral("ConsentIndex"), _numIndex}});
}

void RKXPrivacyPolicyWndController::doCancel() {
    const int answer = RKXCommon::RKXRunAlertPanel(
        text("ALERT_TITLE_STOP"), text("ALERT_YES_BUTTON"), text("ALERT_NO_BUTTON"), QString(),
        text("MSG_YESNO_UPDATESTOP"), QStringLiteral("MSG_YESNO_UPDATESTOP"));
    // Any answer but 1, the first button passed, keeps the page open.
    if (answer != 1) return;
    post("saveHistory");
    post("terminateApp");
}

void RKXPrivacyPolicyWndController::closeEvent(QCloseEvent* event) {
    // The page never closes through this event. doNext and doBack use hide(), which sends no close
    // event, so they do not bring up the question.
    event->ignore();
    doCancel();
}

bool RKXPrivacyPolicyWndController::isNextEnabled() const {
    return _btnNext->isEnabled();
}

bool RKXPrivacyPolicyWndController::isAgreeChecked() const {
    return _btnAgree->isChecked();
}
