#pragma once

// The small sync buttons of the data-sync view: not synced (0), syncing (1) or synced (2). While a
// content syncs and no upload progress is known, the button turns its wait picture by -30 degrees ten
// times a second; the owning view sets the state and the progress. QVColorImageButtonForDataSync
// serves the summary item views, QVHMouseOverButtonForDataSync the thumbnail item view and the photo
// cells, where it also refuses clicks and hover while a sync runs or has run.

#include "dazu/common/UI/QVButtons.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace qv::dazu {

// The wait picture "anm_scanloading_s" at `side` points turned by `degrees` (a multiple of -30); the
// twelve turns of each size are made once.
QImage dataSyncWaitImage(int side, int degrees);

// A push button that tracks the pointer entering and leaving it.
class QVHMouseOverButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVHMouseOverButton(QWidget* parent = nullptr);
    bool isMouseIn() const { return mouseIn_; }
    QImage image() const { return image_; }
    void setImage(const QImage& image);

    // The pointer events as the platform names them.
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseEntered(QEnterEvent* event);

signals:
    void mouseEnteredButton();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool mouseIn_ = false;
    QImage image_;
};

// The state and wait animation both sync buttons share: the running timer, the progress the owning view
// set (-1: none known), the sync state (0 not synced, 1 syncing, 2 synced) and the picture's turn in
// degrees (0, -30, ..., -330).
class QVDataSyncWaitAnimation {
public:
    virtual ~QVDataSyncWaitAnimation();

    QTimer* timmer() const { return timmer_; }
    double infoProgress = -1.0;
    int dataSyncStatus() const { return dataSyncStatus_; }
    // Syncing starts the animation; any other state ends it and forgets the progress.
    void setDataSyncStatus(int status);
    int rotateIndex() const { return rotateIndex_; }

    // A new 0.1 s timer (replacing a running one) whose ticks turn the picture on the GUI thread.
    void startWaitAnimation();
    void timerAction();
    // One tick: ends the timer once real progress is known, else shows the picture turned 30 degrees on.
    void repeatRotateWaitImage();

protected:
    virtual QObject* animationOwner() = 0;
    virtual int waitImageSide() const = 0;
    virtual void showWaitImage(const QImage& image) = 0;
    void stopTimer();

private:
    QPointer<QTimer> timmer_;
    int dataSyncStatus_ = 0;
    int rotateIndex_ = 0;
};

class QVColorImageButtonForDataSync : public QVColorImageButton, public QVDataSyncWaitAnimation {
    Q_OBJECT
public:
    static constexpr int kWaitImageSide = 16;
    explicit QVColorImageButtonForDataSync(QWidget* parent = nullptr);
    ~QVColorImageButtonForDataSync() override;
    void stopWaitingAnimation() { stopTimer(); }

protected:
    QObject* animationOwner() override { return this; }
    int waitImageSide() const override { return kWaitImageSide; }
    void showWaitImage(const QImage& image) override;
};

class QVHMouseOverButtonForDataSync : public QVHMouseOverButton, public QVDataSyncWaitAnimation {
    Q_OBJECT
public:
    static constexpr int kWaitImageSide = 18;
    explicit QVHMouseOverButtonForDataSync(QWidget* parent = nullptr);
    ~QVHMouseOverButtonForDataSync() override;

    void mouseDown(QMouseEvent* event) override;
    void mouseEntered(QEnterEvent* event) override;

protected:
    QObject* animationOwner() override { return this; }
    int waitImageSide() const override { return kWaitImageSide; }
    void showWaitImage(const QImage& image) override { setImage(image); }
};

} // namespace qv::dazu
