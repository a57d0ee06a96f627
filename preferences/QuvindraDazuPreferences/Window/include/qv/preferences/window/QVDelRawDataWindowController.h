#pragma once

// The small window shown while the registration engine deletes the kept raw scan data: a fixed
// text, a waiting animation and a Cancel button that asks the engine to stop. The engine's
// cancel-finished broadcast closes it; the state controller stops the animation before it reports
// a failed deletion.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "dazu/common/QVWaitingController.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace qv::preferences {

class CancelFinishRelay;

class QVDelRawDataWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVDelRawDataWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVDelRawDataWindowController() override;

    QWidget* window() const override { return window_.get(); }
    QDialog* dialog() const { return window_.get(); }

    // Each showing: Cancel on again, the animation (re)started, the cancel-finished handler set.
    void prepareShowWindow(const QVariant& param = {});
    void closeWaitingSheet();
    void cancel();
    void cancelDelRawData();
    void endProgressWindow();
    // The engine has finished a cancel: the core is asked to close the window.
    Q_INVOKABLE void cancelFinished();

    QLabel* txtChangingDes = nullptr;
    qv::dazu::QVGuruImageView* imgViewGuru = nullptr;
    QPushButton* btnCancel = nullptr;
    // True while the waiting animation runs.
    bool m_bSheetShowing = false;

private:
    void startAnimation();
    std::unique_ptr<QDialog> window_;
    std::unique_ptr<CancelFinishRelay> relay_;
};

} // namespace qv::preferences
