#pragma once
// The progress sheet of the content list's data-sync operations (saving synced files to a local
// folder, removing synced files): the heading, the percentage, the count "(done/total)", a bar, the
// name of the item in hand beside a turning busy image, and Cancel, which asks the registration
// engine to cancel the operation. One shared instance serves every operation.
//
// A run: the caller stores the request's session id (setProcessSessionID), then calls
// runProgressWindow(type, total) on the GUI thread; the sheet goes on the main window at once, or,
// while another sheet or a modal window is up there, as soon as that one has ended.
// setProgressInfo() takes each progress report and endProgressWindow() ends the run; both may be
// called from any thread and do their window work on the GUI thread in the order of the calls.

#include "qv/appkit/Appearance.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QWidget;

namespace qv::dazu {

class QVColorButton;
class QVGuruImageView;
class QVHProgressIndicator;

enum class QVHProgressWndTypeForDataSync : int {
    unknown = -1,
    saveSyncFileToLocal = 0,
    removeSyncFile = 1,
};
// The case of a raw value; none outside -1 to 1.
std::optional<QVHProgressWndTypeForDataSync> progressWndTypeForDataSyncFromRaw(qint64 raw);

class QVProgressWndCtlForDataSync : public qv::appkit::ThemeObserver {
public:
    static constexpr char nibName[] = "QVProgressWindowForDataSync";

    // The one controller, made on first use; its window is made on the GUI thread by the first run
    // (or loadWindow()).
    static QVProgressWndCtlForDataSync* shareWndCtl();

    // The window and its views; null until the window is made. GUI thread only.
    QDialog* window() const;
    QLabel* txfHintInfo = nullptr;
    QLabel* txfPercentage = nullptr;
    QLabel* txfProgressingCount = nullptr;
    QVHProgressIndicator* progressIndicator = nullptr;
    QLabel* txfDealContentTip = nullptr;
    QVGuruImageView* imageViewForDeal = nullptr;
    QLabel* txfDealContentTitle = nullptr;
    QVColorButton* btnCancel = nullptr;
    void loadWindow();

    QVHProgressWndTypeForDataSync wndType() const { return QVHProgressWndTypeForDataSync(wndType_.load()); }
    // The bus session of the running operation (GUI thread).
    QString processSessionID() const { return processSessionID_; }
    void setProcessSessionID(const QString& sessionID) { processSessionID_ = sessionID; }
    QString processID() const { return processID_; }
    // The sheet shows on the main window (readable from any thread).
    bool bProgressWndCtlIsShow() const { return shown_.load(); }
    // A run waits for another sheet or modal window to end before it shows.
    bool isWaitingToShow() const { return waitingRun_ != 0; }
    // The window's close button takes clicks.
    bool isCloseButtonEnabled() const { return closeButtonEnabled_; }
    // The busy image turns while shown (tests keep it at its first frame).
    bool animatesBusyImage = true;

    void runProgressWindow(qint64 wndType, qint64 totalCount);
    // The first argument is not read.
    void setProgressInfo(qint64 wndType, const QVariantMap& info, const QString& sessionID);
    void endProgressWindow();
    // Cancel and the window's close button.
    void cancelBtnAction();
    void confirmOK();

    void doThemeChange() override;
    void setBtnColor();
    // The window became active: while an outside application opens, hand it the focus 0.2 s later.
    void windowDidBecomeKey();
    void makeAppActive();

    // The counter "(done/total)" ("(total/done)" in the locale's digits under Arabic) and the
    // percentage of a fraction 0 to 1.
    static QString strPageProcess(qint64 completeCount, qint64 totalCount);
    static QString numberAsPercentage(double number);

private:
    QVProgressWndCtlForDataSync();
    ~QVProgressWndCtlForDataSync() override;
    class Sheet;
    void runModelForWindow(quint64 run);
    // The sheet or modal window a run must wait for; null when none.
    QWidget* blocker(QWidget* main) const;
    void endSheet();
    void setCloseButtonEnabled(bool on) { closeButtonEnabled_ = on; }

    Sheet* sheet_ = nullptr;
    std::atomic<bool> shown_{false};
    std::atomic<int> wndType_{int(QVHProgressWndTypeForDataSync::unknown)};
    QString processSessionID_;
    QString processID_;
    bool closeButtonEnabled_ = true;
    quint64 run_ = 0;
    // The run whose sheet waits for another one to end (0: none).
    quint64 waitingRun_ = 0;
    QPointer<QObject> waitedFor_;
};

} // namespace qv::dazu
