/*
 * Shows the notices of the chosen updates one page at a time in a modal dialog. setUpdateDetail
 * picks the pages and goes back to the first, showModal runs the dialog, and Next moves on until
 * the click on the last page ends it with accept. Cancel, Escape and the window's close button all
 * lead to doCancel, which also posts a notification.
 */
#include "RKXUpdateNotificationWndController.h"

#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}
} // namespace

RKXUpdateNotificationWndController::RKXUpdateNotificationWndController(QWidget* parent)
    : QDialog(parent), _tvContents(new QTextBrowser(this)),
      _btnNext(new QPushButton(text("UPDATENOTIFICATION_NEXT_BUTTON"), this)),
      _btnCancel(new QPushButton(text("ALERT_CANCEL_BUTTON"), this)) {
    setWindowTitle(text("UPDATENOTIFICATION_WND_TITLE"));
    setObjectName(QStringLiteral("RKXUpdateNotificationWnd"));
    _tvContents->setOpenLinks(false);
    _tvContents->setAccessibleName(text("UPDATENOTIFICATION_WND_TITLE"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_btnCancel);
    buttons->addWidget(_btnNext);
    _btnNext->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_tvContents);
    layout->addLayout(buttons);
    resize(520, 380);
    connect(_btnNext, &QPushButton::clicked, this, &RKXUpdateNotificationWndController::doNext);
    connect(_btnCancel, &QPushButton::clicked, this, &RKXUpdateNotificationWndController::doCancel);
}

// A ticked item whose notice text is not empty gets a page; the order of the list is kept.
void RKXUpdateNotificationWndController::setUpdateDetail(const RKXUpdateList& items) {
    _numIndex = 0;
    _arrUpdateDetail = items;
    _arrNeedUpdate.clear();
    for (const auto& item : items)
        if (item->isUpdate && !item->notificationContentForShow.isEmpty()) _arrNeedUpdate.push_back(item);
}

QString RKXUpdateNotificationWndController::pageText() const {
    return _numIndex < pageCount() ? _arrNeedUpdate[size_t(_numIndex)]->notificationContentForShow
                                   : QString();
}

void RKXUpdateNotificationWndController::initView() {
    // Plain text: a notice is shown as written, never as markup.
    _tvContents->setPlainText(pageText());
    _tvContents->moveCursor(QTextCursor::Start);
}

// With no page to show, this returns without opening the dialog.
void RKXUpdateNotificationWndController::showModal() {
    if (_arrNeedUpdate.empty()) return;
    initView();
    exec();
}

// With three pages, the first two clicks show the pages at index 1 and 2, and the third makes
// _numIndex 3, which accepts the dialog.
void RKXUpdateNotificationWndController::doNext() {
    ++_numIndex;
    if (_numIndex < pageCount()) {
        initView();
        return;
    }
    accept();
}

void RKXUpdateNotificationWndController::doCancel() {
    _numIndex = 0;
    qv::NotificationCenter::defaultCenter().post(
        QStringLiteral("NOTIFICATION_UPDATENOTIFICATION_WND_CANCELED"));
    // The base class has to be named: a plain reject() is the override below and would call
    // doCancel again without end.
    QDialog::reject();
}

void RKXUpdateNotificationWndController::closeEvent(QCloseEvent* event) {
    // The event is refused because doCancel closes the dialog itself.
    event->ignore();
    doCancel();
}

// QDialog calls this for Escape, so that key also posts the cancel notification.
void RKXUpdateNotificationWndController::reject() {
    doCancel();
}
