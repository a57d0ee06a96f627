#pragma once

// The window shown while the registration engine moves the data folder: what is being done, the
// percentage and the count of finished items from the preferences slice, a bar and a Cancel button
// that asks the engine to stop. The engine's cancel-finished broadcast closes it.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace qv::preferences {

class CancelFinishRelay;

class QVFolderChangingWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVFolderChangingWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVFolderChangingWindowController() override;

    QWidget* window() const override { return window_.get(); }
    QDialog* dialog() const { return window_.get(); }

    // 1: the data move with the folder; another integer: only the folder changes; else unchanged.
    void prepareShowWindow(const QVariant& param);
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    void cancel();
    void cancelFolderChange();
    void endProgressWindow();
    // The engine has finished a cancel: the core is asked to close the window.
    Q_INVOKABLE void cancelFinished();
    void layoutForTxt();
    // "n%" right-aligned in two places, never above 100.
    static QString numberAsPercentage(double fraction);

    QLabel* txtChangingDes = nullptr;
    QLabel* txtChanginProgress = nullptr;
    QLabel* txtTransPage = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void showProgress(qint64 total, qint64 done);
    std::unique_ptr<QDialog> window_;
    std::unique_ptr<CancelFinishRelay> relay_;
};

} // namespace qv::preferences
