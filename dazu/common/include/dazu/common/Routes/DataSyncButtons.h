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

class QVColorImageButtonForDataSync : public QVColorImageButton {
    Q_OBJECT
public:
    static constexpr int kWaitImageSide = 16;
    explicit QVColorImageButtonForDataSync(QWidget* parent = nullptr);
    ~QVColorImageButtonForDataSync() override;

    QTimer* timmer() const { return timmer_; }
    double infoProgress = -1.0;
    int dataSyncStatus() const { return dataSyncStatus_; }
    void setDataSyncStatus(int status);
    int rotateIndex() const { return rotateIndex_; }

    void startWaitAnimation();
    void timerAction();
    void repeatRotateWaitImage();
    void stopWaitingAnimation();

private:
    QPointer<QTimer> timmer_;
    int dataSyncStatus_ = 0;
    int rotateIndex_ = 0;
};

class QVHMouseOverButtonForDataSync : public QVHMouseOverButton {
    Q_OBJECT
public:
    static constexpr int kWaitImageSide = 18;
    explicit QVHMouseOverButtonForDataSync(QWidget* parent = nullptr);
    ~QVHMouseOverButtonForDataSync() override;

    QTimer* timmer() const { return timmer_; }
    double infoProgress = -1.0;
    int dataSyncStatus() const { return dataSyncStatus_; }
    void setDataSyncStatus(int status);
    int rotateIndex() const { return rotateIndex_; }

    void startWaitAnimation();
    void timerAction();
    void repeatRotateWaitImage();

    void mouseDown(QMouseEvent* event) override;
    void mouseEntered(QEnterEvent* event) override;

private:
    QPointer<QTimer> timmer_;
    int dataSyncStatus_ = 0;
    int rotateIndex_ = 0;
};

} // namespace qv::dazu
