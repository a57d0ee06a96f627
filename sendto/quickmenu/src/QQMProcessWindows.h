#pragma once

// The sheets over the quick-menu window while the registration engine works for the chosen entry:
// the AI recognition progress, and the re-processing of the pages with its Cancel button.

#include <QDialog>
#include <QVariantMap>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::quickmenu {

class AIOCRProcessWindowController : public QDialog {
    Q_OBJECT
public:
    // Runs `work` after `ms` on the main thread (tests run it when they choose).
    using Scheduler = std::function<void(int ms, std::function<void()> work)>;

    explicit AIOCRProcessWindowController(QWidget* mainWindow = nullptr);
    ~AIOCRProcessWindowController() override;
    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

    void showAIOCRWindow(const QVariantMap& entry, int totalCount);
    void updateProcess(int done, int total);
    void handleAppleEventFromRegister(const QVariantMap& progress);
    QString progressLine() const;
    bool isIndicatorRunning() const;

signals:
    // The recognition failed: the main controller shows the error.
    void showAIOCRErrMsg(const QVariantMap& error);
    // All pages are done: the main controller hands the entry over.
    void doButtonAction2(const QVariantMap& entry);

private:
    void endSheet();

    QLabel* txtTitle = nullptr;
    QProgressBar* process = nullptr;
    QVariantMap m_dicInfo;
    Scheduler scheduler_;
    QMetaObject::Connection resultConnection_;
};

class ReDoImgProcessWindowController : public QDialog {
    Q_OBJECT
public:
    explicit ReDoImgProcessWindowController(QWidget* mainWindow = nullptr);
    bool isCancel() const;
    void doCancel();
    void endImageProgressing();
    QPushButton* cancelButton() const { return btnCancel; }

private:
    QLabel* txtDesInfo = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace qv::quickmenu
