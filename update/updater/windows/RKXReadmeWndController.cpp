/*
 * Shows a readme from a local file and decides what follows it. setUpdateDetail picks the item,
 * initBlankView can show the empty page with its buttons off, setlocalReadmePath records where the
 * file is, and initView loads it and turns the buttons on. Next leads to the agreements if a
 * chosen item needs them, otherwise through authorisation to the download. Back closes the page
 * and asks for the update list, while Cancel and the close box ask whether to stop.
 */
#include "RKXReadmeWndController.h"

#include "RKXGlobalData.h"
#include "RKXUpdateListWndController.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

void post(const char* name, const QVariant& object = {}) {
    QVariantMap info;
    if (object.isValid()) info.insert(QStringLiteral("object"), object);
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
}

// 4 * 1024 * 1024 = 4194304 bytes; a file of exactly this size is still shown, a larger one is
// refused.
constexpr qint64 kMaxReadmeBytes = 4 * 1024 * 1024;

} // namespace

RKXReadmeWndController::RKXReadmeWndController(QWidget* parent)
    : QWidget(parent), _txtTitle(new QLabel(text("README_WND_TITLE"), this)),
      _txtExplain(new QLabel(text("README_WND_EXPLAIN"), this)), _tvContents(new QTextBrowser(this)),
      _btnNext(new QPushButton(text("UPDATENOTIFICATION_NEXT_BUTTON"), this)),
      _btnBack(new QPushButton(text("README_BACK_BUTTON"), this)),
      _btnCancel(new QPushButton(text("ALERT_CANCEL_BUTTON"), this)) {
    setObjectName(QStringLiteral("RKXReadmeWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    // The readme is shown, never followed: no links open and nothing is fetched for it.
    _tvContents->setOpenLinks(false);
    _tvContents->setOpenExternalLinks(false);
    _txtExplain->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_btnCancel);
    buttons->addStretch();
    buttons->addWidget(_btnBack);
    buttons->addWidget(_btnNext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_txtTitle);
    layout->addWidget(_txtExplain);
    layout->addWidget(_tvContents);
    layout->addLayout(buttons);
    resize(560, 440);
    connect(_btnNext, &QPushButton::clicked, this, &RKXReadmeWndController::doNext);
    connect(_btnBack, &QPushButton::clicked, this, &RKXReadmeWndController::doBack);
    connect(_btnCancel, &QPushButton::clicked, this, &RKXReadmeWndController::doCancel);
}

// Relies on the items with isFromUpdateXML standing ahead of the others. For such an item A, then
// B chosen with a readme, then C chosen without one, the walk skips C and returns B; if B is not
// chosen it reaches A and gives null.
std::shared_ptr<RKXUpdateDetail> RKXReadmeWndController::readmeItemOf(const RKXUpdateList& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->isFromUpdateXML) break;
        if ((*it)->isUpdate && !(*it)->readme.isNull()) return *it;
    }
    return nullptr;
}

void RKXReadmeWndController::setUpdateDetail(const RKXUpdateList& items) {
    _arrUpdateDetail = items;
    // A list without a readme item leaves the item from an earlier call in place.
    if (auto item = readmeItemOf(items)) _readmeUpdateDetail = item;
}

void RKXReadmeWndController::setlocalReadmePath(const QString& path) {
    // Needs setUpdateDetail first: with no item the path is dropped and initView then fails. The
    // path is written into the shared item, so other holders of that item see it too.
    if (_readmeUpdateDetail) _readmeUpdateDetail->localReadme = path;
}

void RKXReadmeWndController::initBlankView() {
    _tvContents->clear();
    // Keeps the user from going on before there is anything to read. The close box still works and
    // asks as Cancel does.
    for (QPushButton* b : {_btnCancel, _btnBack, _btnNext})
        b->setEnabled(false);
    show();
}

bool RKXReadmeWndController::initView() {
    // Returns false so that each failing check can leave initView in one statement. The buttons
    // are switched on after the checks, so a failure after initBlankView leaves them off.
    auto fail = [&](const char* message) {
        RKX_ULOG(RKX_LOG_ERROR, QString::fromLatin1(message));
        RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), QString(), QString(),
                                    text("MSG_ERR_ANALYZEDOWNLOADINFOFAILED"),
                                    QStringLiteral("MSG_ERR_ANALYZEDOWNLOADINFOFAILED"));
        post("terminateApp");
        return false;
    };
    // With no item the path is empty, which ends in the same failure as a file that is not there.
    const QString path = _readmeUpdateDetail ? _readmeUpdateDetail->localReadme : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail("Error:RKXReadmeWndController::initView: The file doesn't exist.");
    QFile file(path);
    // The size is tested before the contents are read, so an oversized file is never loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReadmeBytes)
        return fail("Error:RKXReadmeWndController::initView: Reading file is failed.");
    // Bytes that are not valid UTF-8 turn into replacement characters; they do not make loading
    // fail.
    const QString contents = QString::fromUtf8(file.readAll());
    // Rich text where the readme is marked up, plain text otherwise.
    if (Qt::mightBeRichText(contents))
        _tvContents->setHtml(contents);
    else
        _tvContents->setPlainText(contents);
    for (QPushButton* b : {_btnCancel, _btnBack, _btnNext})
        b->setEnabled(true);
    _btnNext->setFocus();
    show();
    return true;
}

void RKXReadmeWndController::doNext() {
    // One chosen item with a license or an apiResultKey is enough to go to the agreements, and the
    // whole list is passed on. Items that are not chosen do not count. Authorisation is not
    // requested on this path.
    for (const auto& item : _arrUpdateDetail) {
        if (item->isUpdate && (!item->license.isNull() || !item->apiResultKey.isNull())) {
            hide();
            post("showConsentWnd", QVariant::fromValue(_arrUpdateDetail));
            return;
        }
    }
    // No agreement is pending, so authorisation is requested here, before the page is hidden. A
    // missing callback counts as a refusal.
    if (!showAuthorization || !showAuthorization()) return; // the page stays
    hide();
    post("saveHistory");
    post("showDownloadWnd",
         QVariant::fromValue(RKXUpdateListWndController::downloadInfoOf(_arrUpdateDetail)));
}

void RKXReadmeWndController::doBack() {
    // Lets closeEvent accept the close() below; without it, Back would bring up the question about
    // stopping.
    closing_ = true;
    close();
    post("showUpdateListWnd");
}

void RKXReadmeWndController::doCancel() {
    const int answer = RKXCommon::RKXRunAlertPanel(
        text("ALERT_TITLE_STOP"), text("ALERT_YES_BUTTON"), text("ALERT_NO_BUTTON"), QString(),
        text("MSG_YESNO_UPDATESTOP"), QStringLiteral("MSG_YESNO_UPDATESTOP"));
    // Any answer but 1 returns to the page with nothing posted.
    if (answer != 1) return;
    post("saveHistory");
    post("terminateApp");
}

void RKXReadmeWndController::closeEvent(QCloseEvent* event) {
    if (closing_) {
        // Cleared at once, so that a page shown again asks on its next close.
        closing_ = false;
        event->accept();
        return;
    }
    event->ignore();
    doCancel();
}

QString RKXReadmeWndController::contentsText() const {
    // For a marked-up readme this is the text without its markup, not the file's contents.
    return _tvContents->toPlainText();
}

bool RKXReadmeWndController::buttonsEnabled() const {
    // initBlankView and initView switch the three buttons together, so this tells whether the
    // readme has been loaded since the blank page was shown.
    return _btnNext->isEnabled() && _btnBack->isEnabled() && _btnCancel->isEnabled();
}
