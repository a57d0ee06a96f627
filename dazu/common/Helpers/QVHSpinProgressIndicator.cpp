/*
 * Shows waiting sheets on windows and tells the caller when they end. beginProgress hands out a
 * token, and begin records the sheet under it in sheets_ and shows one of three panels, which are
 * built once per window and reused. A sheet leaves either through end, by its token, or through
 * the panel's finished signal; both remove the record before calling the handler, so it runs once.
 * The public calls pass their work to the GUI thread, where the panels live.
 */
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"

#include "../src/InputShield.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"

#include <QCoreApplication>
#include <QLabel>

namespace qv::dazu {

namespace {

QLabel* messageLabel(QWidget* parent, const QRect& frame) {
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

QVHSpinProgressIndicator& QVHSpinProgressIndicator::shared() {
    // Allocated and not deleted, so no destructor runs at exit, when the application object may
    // already be gone.
    static QVHSpinProgressIndicator* indicator = new QVHSpinProgressIndicator; // lives with the program
    return *indicator;
}

QVHSpinProgressIndicator::QVHSpinProgressIndicator() {
    // First asked from a worker, it still belongs to the GUI thread, where its sheets live.
    if (QCoreApplication* app = QCoreApplication::instance()) moveToThread(app->thread());
}
QVHSpinProgressIndicator::~QVHSpinProgressIndicator() = default;

QVHSpinProgressIndicator::Panels& QVHSpinProgressIndicator::panelsFor(QWidget* window) {
    // The panels are children of the window, built at the first begin for it and found again here
    // on later ones.
    auto found = panels_.find(window);
    if (found != panels_.end()) return found->second;
    Panels p;
    // Normal: the message beside the spinner.
    auto* normal = new detail::SheetPanel(window);
    p.visibleWindow = normal;
    p.visibleWindow->setFixedSize(320, 72);
    p.spinIndicator = new QVGuruImageView(p.visibleWindow);
    p.spinIndicator->setGeometry(20, 20, 32, 32);
    p.txfMessage = messageLabel(p.visibleWindow, QRect(64, 8, 240, 56));
    // Cloud: the same with Cancel below.
    auto* cloud = new detail::SheetPanel(window);
    p.visibleWindowCloudInfo = cloud;
    p.visibleWindowCloudInfo->setFixedSize(360, 116);
    p.spinIndicatorForCloudInfo = new QVGuruImageView(p.visibleWindowCloudInfo);
    p.spinIndicatorForCloudInfo->setGeometry(20, 22, 32, 32);
    p.txfMessageCloudInfo = messageLabel(p.visibleWindowCloudInfo, QRect(64, 10, 280, 56));
    p.cancelBtnCloudInfo = new QVColorButton(p.visibleWindowCloudInfo);
    // Puts the button at x 248 and y 74, which leaves 16 pixels to the right edge and 14 to the
    // bottom of the 360 by 116 sheet.
    p.cancelBtnCloudInfo->setGeometry(360 - 16 - 96, 116 - 14 - 28, 96, 28);
    p.cancelBtnCloudInfo->setCornerRadius(6);
    p.cancelBtnCloudInfo->makeCancelButton();
    QPointer<QWidget> target(window);
    // The token is looked up at the click, because the same button serves later sheets of this
    // window too. The QPointer covers a window that has been destroyed; without a running sheet
    // the token is 0, which end does not find.
    p.cancelBtnCloudInfo->btnAction = [this, target](QVBaseButton*) {
        if (target) cancelForAuthentication(currentToken(target));
    };
    // Hidden: blocks the window and draws nothing.
    auto* hidden = new detail::WindowBlocker(window);
    p.invisibleWindow = hidden;

    for (detail::SheetPanel* panel : {normal, cloud, static_cast<detail::SheetPanel*>(hidden)}) {
        // When end closes a panel, its record is already gone and this slot finds nothing. A
        // record still present means the panel was closed some other way, and the handler gets the
        // dialog's own result code instead of 0.
        connect(panel, &QDialog::finished, this, [this, panel](int code) {
            // Ended from outside (the window's sheets ended through the registry).
            for (auto it = sheets_.begin(); it != sheets_.end(); ++it) {
                if (it->second.sheetWindow != panel) continue;
                // Moved out and erased before the call, because the handler may begin another
                // sheet and so change the map; the return keeps the erased iterator from being
                // used again.
                Sheet sheet = std::move(it->second);
                sheets_.erase(it);
                if (sheet.handler) sheet.handler(code);
                return;
            }
        });
    }
    // The panels go with their window, so the entry must go too; otherwise a new window at the
    // same address would be given dangling pointers. The address serves here as a key and is not
    // dereferenced.
    connect(window, &QObject::destroyed, this, [this, window] { panels_.erase(window); });
    return panels_.emplace(window, p).first->second;
}

const QVHSpinProgressIndicator::Panels* QVHSpinProgressIndicator::panels(const QWidget* window) const {
    auto found = panels_.find(window);
    return found == panels_.end() ? nullptr : &found->second;
}

QVHSpinProgressIndicator::Token QVHSpinProgressIndicator::currentToken(const QWidget* window) const {
    // The null test keeps a null argument from matching a record whose window no longer exists.
    // begin ends the earlier sheet first, so a window has at most one match.
    for (const auto& [token, sheet] : sheets_)
        if (window && sheet.modalForWindow == window) return token;
    return 0;
}

QWidget* QVHSpinProgressIndicator::sheetWindow(const QWidget* window) const {
    for (const auto& [token, sheet] : sheets_)
        if (window && sheet.modalForWindow == window) return sheet.sheetWindow;
    return nullptr;
}

QVHSpinProgressIndicator::Token QVHSpinProgressIndicator::beginProgress(const QString& message,
                                                                        const QString& cancelBtnTitle,
                                                                        QWidget* modalFor, bool isSheetHidden,
                                                                        bool isForCloudInfo,
                                                                        CompletionHandler completionHandler) {
    // Without a window there is no sheet: the caller gets 0, which endProgress ignores, and the
    // completion handler is not called.
    if (!modalFor) return 0;
    // The token is fixed before the work is handed over, so a caller on a worker thread can keep
    // it for endProgress.
    const Token token = ++nextToken_;
    QPointer<QWidget> window(modalFor);
    detail::runOnGuiThread([this, token, message, cancelBtnTitle, window, isSheetHidden, isForCloudInfo,
                            handler = std::move(completionHandler)]() mutable {
        begin(token, message, cancelBtnTitle, window, isSheetHidden, isForCloudInfo, std::move(handler));
    });
    return token;
}

void QVHSpinProgressIndicator::begin(Token token, const QString& message, const QString& cancelBtnTitle,
                                     QPointer<QWidget> window, bool isSheetHidden, bool isForCloudInfo,
                                     CompletionHandler handler) {
    // The window may have been destroyed before this ran on the GUI thread; the token then has no
    // record and ending it does nothing.
    if (!window) return;
    // The window's earlier sheet ends first (and any its handler began in turn).
    while (const Token earlier = currentToken(window))
        end(earlier);
    if (!window) return;
    Panels& p = panelsFor(window);
    detail::SheetPanel* panel = nullptr;
    if (isSheetHidden) {
        panel = static_cast<detail::SheetPanel*>(p.invisibleWindow);
    } else if (isForCloudInfo) {
        p.txfMessageCloudInfo->setText(message);
        p.spinIndicatorForCloudInfo->startWaitAnimation();
        p.cancelBtnCloudInfo->setText(cancelBtnTitle.isEmpty()
                                          ? routesLocalizer()(QStringLiteral("IDS_Title_Button_Cancel"))
                                          : cancelBtnTitle);
        panel = static_cast<detail::SheetPanel*>(p.visibleWindowCloudInfo);
    } else {
        p.txfMessage->setText(message);
        p.spinIndicator->startWaitAnimation();
        panel = static_cast<detail::SheetPanel*>(p.visibleWindow);
    }
    // The data-sync page disables Cancel while it reads the account state; every begin enables it.
    p.cancelBtnCloudInfo->setEnabled(true);
    // Recorded before the panel is shown, so that a panel finishing from here on finds its record
    // and its handler gets called.
    sheets_[token] = Sheet{window, panel, std::move(handler)};
    panel->beginOn(window);
}

void QVHSpinProgressIndicator::endProgress(Token token) {
    if (!token) return;
    detail::runOnGuiThread([this, token] { end(token); });
}

void QVHSpinProgressIndicator::end(Token token) {
    auto found = sheets_.find(token);
    // An unknown token, or one ended before, is ignored, so ending twice is harmless.
    if (found == sheets_.end()) return;
    Sheet sheet = std::move(found->second);
    // Erased before endWith: if closing the panel emits finished, the slot set up in panelsFor
    // finds no record and does not call the handler a second time.
    sheets_.erase(found);
    // The spinners belong to the window's panels, so they are touched only while the window
    // exists.
    if (sheet.modalForWindow) {
        if (const Panels* p = panels(sheet.modalForWindow)) {
            if (sheet.sheetWindow == p->visibleWindow) p->spinIndicator->stopWaitingAnimation();
            if (sheet.sheetWindow == p->visibleWindowCloudInfo)
                p->spinIndicatorForCloudInfo->stopWaitingAnimation();
        }
    }
    if (sheet.sheetWindow) sheet.sheetWindow->endWith(0);
    // Comes last, with the record gone and the panel told to end, so the handler can begin a new
    // sheet on the same window.
    if (sheet.handler) sheet.handler(0);
}

void QVHSpinProgressIndicator::cancelForAuthentication(Token token) {
    detail::runOnGuiThread([this, token] {
        if (hooks.clearPendingSignIn) hooks.clearPendingSignIn();
        // The conditions run in this order, and the refresh is reached only if takeStorageSignIn
        // returned true. If a hook is not set or one of them returns false, the sheet is ended
        // here.
        if (hooks.takeStorageSignIn && hooks.takeStorageSignIn() && hooks.refreshDataSyncAccountState &&
            hooks.refreshDataSyncAccountState(token))
            return; // the data-sync page ends the sheet once it has updated itself
        end(token);
    });
}

} // namespace qv::dazu
