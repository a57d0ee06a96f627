#pragma once

// The download window: one row per chosen package with its state, the bar of the package being
// downloaded and a summary of files, size and overall progress; Cancel asks whether to stop. And the
// installing window: the package being installed, with a busy bar.

#include "RKXRecords.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class RKXDownloadWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXDownloadWndController(QWidget* parent = nullptr);
    void setDownloadInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups);
    void initView();
    void updateDownloadStatus(const QVariantMap& progress);
    // The current group is done: the next becomes current, or the window closes after the last.
    void updateDownloadInfo();
    void doCancel();
    QStringList rowTexts() const;
    QString summaryText() const;
    int barValue() const;

protected:
    void closeEvent(QCloseEvent* event) override; // the close box asks, as Cancel does

private:
    void setRow(int row, const char* statusKey, bool current);
    void setSummary(qint64 percent);

    QListWidget* _tableDownloadInfo;
    QProgressBar* _progressIndicator;
    QLabel* _txtDownloadStatus;
    QPushButton* _btnCancel;
    std::vector<std::shared_ptr<RKXDownloadInfo>> _downloadInfo;
    int _numDownloadIndex = 0;
    qint64 _numTotalSize = 0, _numDownloadedSize = 0;
    QString _strTotalSize;
    int _numDownloadCount = 0;
    bool closing_ = false;
};

class RKXInstallingWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXInstallingWndController(QWidget* parent = nullptr);
    void setInstallInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups);
    void initView();
    void updateInstallStatus(int index);
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override; // stays while installing

private:
    QLabel* _txtInstallStatus;
    QProgressBar* _progressIndicator;
    std::vector<std::shared_ptr<RKXDownloadInfo>> _installInfo;
    int _numInstallIndex = 0;
};
