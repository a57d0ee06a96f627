#pragma once

// The sheet that waits while the user signs in to the cloud account with a social identity in the
// web browser: a spinning indicator, one line of text and Cancel. One controller serves the program.
//
// Each show starts a sign-in attempt and answers its number; a close or a cancel for an older attempt
// is ignored, so a late answer of an earlier sign-in cannot close the sheet of the next one.

#include "dazu/common/QVWaitingController.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace qv::dazu {

class QVColorButton;
namespace detail {
class SheetPanel;
}

// The spinner of the sign-in sheet: the wait indicator's bars and steps.
class QVGuruImageForSocialView : public QVGuruImageView {
    Q_OBJECT
public:
    using QVGuruImageView::QVGuruImageView;
};

class QVWaitingForSocialController : public QObject {
    Q_OBJECT
public:
    static QVWaitingForSocialController& shared();
    ~QVWaitingForSocialController() override;

    QWidget* window();
    QVGuruImageForSocialView* imgViewGuru();
    QLabel* txtUsebroswer();
    QVColorButton* btnCancel();
    bool b_socialWaiting() const { return waiting_; }
    // The attempt the sheet shows now; 0 while it is hidden.
    quint64 currentAttempt() const { return waiting_ ? attempt_ : 0; }

    // Shows the sheet on the window and starts the spinner; the attempt's number (the current one
    // when the sheet is already up), 0 without a window.
    quint64 showWaitingSheetOnParent(QWidget* wndParent);
    // false: getting the server information; true: waiting for the user in the browser.
    void setViewInfo(bool bOpenURL);
    // Stops the spinner and closes the sheet of `attempt` (0: whatever attempt is up).
    void closeWaitingSheet(quint64 attempt = 0);
    // Cancel: back to the server-information text and closed. The sign-in in the browser goes on.
    void cancelButtonAction();

private:
    QVWaitingForSocialController();
    void load();
    // Goes with the window it was last the sheet of.
    QPointer<detail::SheetPanel> panel_;
    QPointer<QVGuruImageForSocialView> guru_;
    QPointer<QLabel> text_;
    QPointer<QVColorButton> cancel_;
    bool waiting_ = false;
    quint64 attempt_ = 0;
};

} // namespace qv::dazu
