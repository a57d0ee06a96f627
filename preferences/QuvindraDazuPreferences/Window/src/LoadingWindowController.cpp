/*
 * Shows a waiting sheet with an animated indicator, two message lines and a cancel button. layOut
 * computes all positions and runs again on each resize and each change of the loading state, which
 * moves the indicator between the top and the middle. Ending the sheet hides it and resets its
 * controls instead of destroying it, so the same controller can show it again.
 */
#include "qv/preferences/window/LoadingWindowController.h"

#include "dazu/common/QVWaitingController.h"
#include "qv/strings/LocalizedString.h"

#include <QEvent>

namespace qv::preferences {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 180;
constexpr int kIndicatorTop = 30;
constexpr int kButtonWidth = 105;
constexpr int kButtonBottom = 15;
constexpr int kLabelGap = 8;
constexpr int kLabelToButton = 20;
constexpr int kLabelMargin = 40;

// The sheet lays itself out again whenever it is resized.
class LoadingDialog : public QDialog {
public:
    LoadingDialog(QWidget* parent, std::function<void()> relayout)
        : QDialog(parent), relayout_(std::move(relayout)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        if (relayout_) relayout_();
    }
    // Escape is not a cancel: only the button cancels.
    void reject() override {}

private:
    std::function<void()> relayout_;
};

} // namespace

LoadingWindowController::LoadingWindowController(QWidget* parentWindow, QObject* parent) : QObject(parent) {
    window_ = std::make_unique<LoadingDialog>(parentWindow, [this] { layOut(); });
    QDialog* w = window_.get();
    w->setObjectName(QStringLiteral("LoadingWindow"));
    w->setWindowFlags(Qt::Sheet | Qt::FramelessWindowHint);
    // Without a parent there is no single window to block, so the whole application is blocked.
    w->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt holds back the resize event of a hidden widget until it is shown, so the relayout
    // callback does not run before the children below exist. The layOut call at the end does the
    // first placement.
    w->setFixedSize(kWidth, kHeight);
    indicator = new qv::dazu::QVGuruImageView(w);
    indicator->resize(indicator->sizeHint());
    indicator->startWaitAnimation();
    cancelButton = new QPushButton(qv::strings::localizedString("IDS_MSG_END"), w);
    cancelButton->setObjectName(QStringLiteral("LoadingBtnCancel"));
    messageLabel1 = new QLabel(qv::strings::localizedString("IDS_LoadingWC_DES1"), w);
    messageLabel2 = new QLabel(qv::strings::localizedString("IDS_LoadingWC_DES2"), w);
    for (QLabel* l : {messageLabel1, messageLabel2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    connect(cancelButton, &QPushButton::clicked, this, &LoadingWindowController::cancelTapped);
    layOut();
}

LoadingWindowController::~LoadingWindowController() = default;

void LoadingWindowController::beginSheet() {
    if (window_->parentWidget()) {
        // The top-level window is used, so any widget inside it can serve as the parent. With its
        // left edge at 100 and a width of 1000, the center is 599 and the sheet starts at 409,
        // level with the window's top.
        const QRect p = window_->parentWidget()->window()->geometry();
        window_->move(p.center().x() - kWidth / 2, p.top());
    }
    // Returns at once; the outcome comes through onCancel, not from this call.
    window_->open();
}

void LoadingWindowController::layOut() {
    QDialog* w = window_.get();
    const int width = w->width(), height = w->height();
    const QSize i = indicator->size();
    // An indicator 60 high sits at (180 - 60) / 2 = 60 while loading, otherwise at 30.
    const int indicatorY = isLoadingState ? (height - i.height()) / 2 : kIndicatorTop;
    indicator->move((width - i.width()) / 2, indicatorY);
    const int buttonHeight = cancelButton->sizeHint().height();
    cancelButton->setGeometry((width - kButtonWidth) / 2, height - kButtonBottom - buttonHeight, kButtonWidth,
                              buttonHeight);
    const int labelWidth = width - 2 * kLabelMargin;
    const int h2 = messageLabel2->sizeHint().height(), h1 = messageLabel1->sizeHint().height();
    // The column is stacked upward from the button. With a button 32 high and labels 16 high, the
    // button starts at 180 - 15 - 32 = 133, the second label at 133 - 20 - 16 = 97 and the first
    // at 97 - 8 - 16 = 73.
    const int y2 = cancelButton->y() - kLabelToButton - h2;
    messageLabel2->setGeometry(kLabelMargin, y2, labelWidth, h2);
    messageLabel1->setGeometry(kLabelMargin, y2 - kLabelGap - h1, labelWidth, h1);
}

void LoadingWindowController::updateNormalState(bool bUpdate) {
    // Repeating the current state does nothing, so layoutChanges_ counts real changes only.
    if (bUpdate == isLoadingState) return;
    if (!window_) return;
    isLoadingState = bUpdate;
    ++layoutChanges_;
    layOut();
}

// Puts the button, labels and indicator back to their normal state for the next beginSheet. A
// second call changes nothing further.
void LoadingWindowController::endSheet() {
    if (!window_) return;
    window_->hide();
    bWaiting = false;
    cancelButton->setEnabled(true);
    messageLabel1->show();
    messageLabel2->show();
    updateNormalState(false);
}

void LoadingWindowController::cancelTapped() {
    // Runs before the reset, so the callback still sees the sheet's state as it was during the
    // wait.
    if (onCancel) onCancel();
    endSheet();
}

// Ends the sheet from code; unlike the button, it does not call onCancel.
void LoadingWindowController::dismiss() {
    endSheet();
}

} // namespace qv::preferences
