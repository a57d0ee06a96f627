#pragma once

// The small waiting window shown as a sheet while a long request runs: a spinning indicator, two
// lines of explanation and a button that cancels the wait. For the phase in which the request can
// no longer be cancelled the caller disables the button, hides the lines and switches to the reduced
// layout with the indicator alone in the middle. Ending the sheet always brings back the normal
// layout, so the same instance can be shown again.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>

namespace qv::dazu {
class QVGuruImageView;
}

namespace qv::preferences {

class LoadingWindowController : public QObject {
    Q_OBJECT
public:
    // `parentWindow`: the window the sheet is shown on (none: a window of its own).
    explicit LoadingWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~LoadingWindowController() override;

    QDialog* window() const { return window_.get(); }
    // Shows the window as a sheet of its parent (the callers then set `bWaiting` and `onCancel`).
    void beginSheet();

    void cancelTapped();
    // Ends the sheet without calling `onCancel`.
    void dismiss();
    // true: the reduced layout; false: the normal one.
    void updateNormalState(bool bUpdate);

    qv::dazu::QVGuruImageView* indicator = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* messageLabel1 = nullptr;
    QLabel* messageLabel2 = nullptr;
    std::function<void()> onCancel;
    bool bWaiting = false;
    bool isLoadingState = false;
    // How often the layout was switched (tests).
    int layoutChanges() const { return layoutChanges_; }

private:
    void endSheet();
    void layOut();
    std::unique_ptr<QDialog> window_;
    int layoutChanges_ = 0;
};

} // namespace qv::preferences
