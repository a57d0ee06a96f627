#pragma once

// The scan windows that the run opens: the base of the daemon's windows, the scan error window
// and the scan progress window. Their choices come from ErrorMessageSelection and ScanWindowLogic;
// the widgets only show them. Main thread only.

#include "ErrorMessageSelection.h"
#include "ScanWindowLogic.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace qv::resident::scan {

// The base of the daemon's windows: floating above other windows, opened and closed on the main
// thread, with the localised title of a key.
class QVMonitorWndController : public QDialog {
    Q_OBJECT
public:
    explicit QVMonitorWndController(QWidget* parent = nullptr);
    // The text of a key in the daemon's string table; the key itself when it has none.
    static QString text(const QString& key);
};

// The scan error window.
class QVErrorMessageWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    struct Names {
        QString modelName;             // of the scanner in use
        QString disconnectedModelName; // of the disconnected scanner (code 54)
    };
    explicit QVErrorMessageWndController(QWidget* parent = nullptr);
    // Fills the texts for the error; 0.
    int onOpen(const ErrorKeyInputs& in, const Names& names = {});
    QString headLine() const;
    QString message() const;
    QString helpLinkKey() const { return m_keys.helpLinkKey; }
    bool troubleLinkVisible() const;
    const ErrorKeys& keys() const { return m_keys; }

private:
    QLabel* m_head;
    QLabel* m_message;
    QLabel* m_trouble;
    ErrorKeys m_keys;
};

// The scan progress window: Cancel, Pause (timed scans) and the close box, each leaving its stop
// flag for the timed scan, and a page counter.
class QVScanProgressWnd : public QVMonitorWndController {
    Q_OBJECT
public:
    using StopHandler = std::function<void(StopAction action, int stopFlag)>;
    QVScanProgressWnd(bool timedScan, StopHandler onStop, QWidget* parent = nullptr);
    void setPageCount(int pages);
    QString pageText() const;
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* pauseButton() const { return m_pause; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stop(StopAction action);
    bool m_timed;
    StopHandler m_onStop;
    QLabel* m_pages;
    QPushButton* m_cancel;
    QPushButton* m_pause;
};

} // namespace qv::resident::scan
