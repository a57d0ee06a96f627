#pragma once

// The small sheet with a turning busy picture that the wizard lays over a window while a request
// runs: twelve bars round the centre in four grey levels, one step every 0.05 s, a full turn in
// twelve steps. The picture keeps its step from one showing to the next.

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QTimer;

namespace qv::wizard {

class QVGuruImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVGuruImageView(QWidget* parent = nullptr);
    // Drives the turn while the sheet is shown.
    QPointer<QTimer> timmer;
    // The turn's step, 0 to 11.
    int rotateIndex = 0;
    // The grey level (0.2, 0.4, 0.6 or 0.8 towards white) of bar `bar` at step `rotateIndex`.
    static qreal barLevel(int rotateIndex, int bar);
    void timerAction();
    // One step, drawn at once.
    void repeatRotateWaitImage();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVWaitingController : public QDialog {
    Q_OBJECT
public:
    explicit QVWaitingController(QWidget* parent = nullptr);
    ~QVWaitingController() override;
    // The program's one instance (made again if the window it was shown on took it along).
    static QVWaitingController* shared();
    QPointer<QVGuruImageView> imgViewGuru;
    bool m_bSheetShowing = false;

    // The caller's show steps: nothing while shown; without a parent window "window is nil" is logged
    // and nothing is shown; otherwise the sheet on `parent` and the turn every 0.05 s.
    void showSheet(QWidget* parent);
    // Detaches the sheet and stops the turn (nothing when not shown).
    void closeWaitingSheet();
    // A window that ends its sheets ends this one as closeWaitingSheet() does.
    void reject() override;

protected:
    // The user cannot dismiss the wait: Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qv::wizard
