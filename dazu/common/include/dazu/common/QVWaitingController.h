#pragma once

// The wait indicator and the waiting sheets.
//
// QVGuruImageView draws twelve rounded bars arranged like clock hours, shaded in four runs of three
// that move on by one bar at every step (20 steps a second while it animates). Its geometry is
// worked out in y-up coordinates (bar 0 points straight up, bar i is turned i × 30° anticlockwise)
// and flipped when painted. One GUI-thread timer steps every animating indicator that is shown and
// stops when none is.
//
// QVWaitingController is the plain waiting sheet (the indicator only). QVPWaitingController is the
// sheet shown while the firmware update tool runs: a connecting text, three numbered instructions
// chosen by the scanner model, and a button that asks the running tool to come forward. Both
// remember whether their sheet is up, so repeated shows and closes are harmless.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <sys/types.h>

class QLabel;

namespace qv::dazu {

class QVColorButton;
namespace detail {
class SheetPanel;
}

// Interval of the indicator's steps.
inline constexpr int kWaitAnimationIntervalMs = 50;

class QVGuruImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVGuruImageView(QWidget* parent = nullptr);
    ~QVGuruImageView() override;

    // The running animation, as a number that changes at every (re)start; 0 while stopped.
    quint64 timmer() const { return timmer_; }
    int rotateIndex() const { return rotateIndex_; }
    void setRotateIndex(int index);
    qreal start = 7;
    qreal width = 3;
    qreal height = 9;

    virtual void startWaitAnimation();
    virtual void stopWaitingAnimation();
    // The timer's step: moves the phase on.
    virtual void timerAction();
    // One phase on, redrawn at once.
    virtual void repeatRotateWaitImage();

    // The level (0.2, 0.4, 0.6 or 0.8) black is highlighted with for bar `i`.
    static qreal barLevel(int i, int rotateIndex);
    struct Bar {
        QRectF rect;        // y-up, before the turn: above the centre
        qreal angleDegrees; // anticlockwise about the centre
        qreal level;
    };
    // The twelve bars of an indicator with these bounds (y-up).
    std::array<Bar, 12> bars(const QRectF& bounds) const;

    // The shared step timer runs (some animating indicator is shown).
    static bool stepTimerActive();
    // Steps every animating, shown indicator once, as the timer does.
    static void stepAllForTesting();

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int rotateIndex_ = 0;
    quint64 timmer_ = 0;
};

class QVWaitingController : public QObject {
    Q_OBJECT
public:
    explicit QVWaitingController(QObject* parent = nullptr);
    ~QVWaitingController() override;

    // The sheet (made on first use).
    QWidget* window();
    QVGuruImageView* imgViewGuru();
    bool m_bSheetShowing() const { return showing_; }

    virtual void showWaitingSheetOnParent(QWidget* wndParent);
    virtual void closeWaitingSheet();

private:
    void load();
    // Goes with the window it was last the sheet of.
    QPointer<detail::SheetPanel> panel_;
    QPointer<QVGuruImageView> guru_;
    bool showing_ = false;
};

// Sends the firmware update tool (by its process) its bring-forward event and waits for the reply,
// at most `timeoutMs`: 0 when it was delivered, else the send status (logged as a warning).
int openFirmTool(pid_t pid, int timeoutMs = 60000);

class QVPWaitingController : public QObject {
    Q_OBJECT
public:
    explicit QVPWaitingController(QObject* parent = nullptr);
    ~QVPWaitingController() override;

    // The interface's fixed numbers.
    static constexpr int kSheetWidth = 523;
    static constexpr int kOpenRightMargin = 14;
    static constexpr int kTextFitWidth = 410;
    static constexpr int kLineHeight = 17;

    QWidget* window();
    QVGuruImageView* imgViewGuru();
    QLabel* txt();
    QLabel* txtAttention();
    // The row labels (k = 1 to 3) and the instruction texts beside them.
    QLabel* txtAttentionLabel(int k);
    QLabel* txtAttentionText(int k);
    QVColorButton* btnOpen();
    bool m_bSheetShowing() const { return showing_; }

    virtual void updateUI(int deviceType);
    virtual void showWaitingSheetOnParent(QWidget* wndParent, int deviceType);
    virtual void closeWaitingSheet();
    // The open button's action: asks the running firmware update tool to come forward.
    virtual void doOpen();

    // The instruction keys of a device type, texts 1 to 3.
    static std::array<QString, 3> attentionKeys(int deviceType);
    // The rows laid out (y-up frames): label 1 stays, each text moves down by whole lines below its
    // label's bottom and the next label by the full height of the text before it.
    struct Rows {
        std::array<QRectF, 3> labels;
        std::array<QRectF, 3> texts;
    };
    static Rows layoutRows(Rows rows, const std::array<qreal, 3>& heights);

    // Runs when an open request has had its answer (tests wait for it).
    std::function<void(int status)> onOpenReplied;

private:
    void load();
    // Frames in the y-up coordinates of the sheet's content.
    QRectF upFrame(const QWidget* view) const;
    void setUpFrame(QWidget* view, const QRectF& frame);
    // Goes with the window it was last the sheet of.
    QPointer<detail::SheetPanel> panel_;
    QPointer<QVGuruImageView> guru_;
    QPointer<QLabel> txt_, txtAttention_;
    std::array<QPointer<QLabel>, 3> labels_, texts_;
    QPointer<QVColorButton> open_;
    bool showing_ = false;
};

} // namespace qv::dazu
