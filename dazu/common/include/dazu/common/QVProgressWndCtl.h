#pragma once

// The shared progress sheet of the home application's long requests: one line naming the work, the
// percentage, the count "(done/total)", a bar and Cancel, shown window-modal on the main window.
//
// A run: runProgressWindow(type, total) on the GUI thread shows the sheet when nothing modal is up;
// setProgressInfo() with each progress dictionary of the engine moves the counts (from any thread;
// the values land on the GUI thread in order, and the views are refreshed at most about 30 times a
// second, always ending with the last values); endProgressWindow() (from any thread) clears the
// progress flags of the Folders and Files slices and ends the sheet. Cancel asks the registration
// engine to cancel the session; its cancel-finished broadcast for this session closes the sheet.
//
// Every window operation runs on the GUI thread; the controller itself may be reached from any.

#include "qv/appkit/Appearance.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QDialog;
class QLabel;
class QLayout;
class QWidget;

namespace qv::dazu {

class QVColorButton;
class QVHProgressIndicator;

// The operation a run shows; callers pass the raw value.
enum class QVHProgressWndType : int {
    unknown = -1,
    createUserFolder = 0,
    removeUserFolder = 1,
    moveFolder = 2,
    removeFolder = 3,
    removeAllInTrash = 4,
    addfile = 5,
    movefile = 6,
    copyfile = 7,
    removefile = 8,
    removetrashfile = 9,
    backfile = 10,
    renamefile = 11,
    editmeta = 12,
    docTypeChange = 13,
    updateFolder = 14,
    downloadQcloudFileToLocal = 15,
    extensionAppOpening = 16,
    openQcloudFile = 17,
    rawDatadelete = 18,
};
// The case of a raw value; none outside -1 to 18.
std::optional<QVHProgressWndType> progressWndTypeFromRaw(qint64 raw);

// Keys of the engine's progress dictionary.
namespace ProgressInfo {
inline constexpr char COMPLETECOUNT[] = "COMPLETE_COUNT";
inline constexpr char TOTALCOUNT[] = "TOTAL_COUNT";
inline constexpr char CONTENTTITLE[] = "CurrentTitle";
inline constexpr char PROCESSSESSIONID[] = "PROCESSSESSIONID";
} // namespace ProgressInfo

// Posted (on the GUI thread, with the controller as sender) when a user-folder creation was
// cancelled.
inline constexpr char kShouldNotAddUserFolderNotification[] = "ShouldNotAddUserFolder";

// The process id of the outside application the content list is opening a document with, or none.
std::optional<qint64> extAppProcessIdentifier();
void setExtAppProcessIdentifier(std::optional<qint64> pid);

// The stop request of the one download of cloud documents to local files; the running download
// reads it at its next check.
class QVHFilesDownloadedToLocal {
public:
    static QVHFilesDownloadedToLocal& shared();
    bool isStopDownload() const { return stop_.load(); }
    void setIsStopDownload(bool stop) { stop_.store(stop); }

private:
    std::atomic<bool> stop_{false};
};

class QVProgressWndCtl : public qv::appkit::ThemeObserver {
public:
    // The one controller, made on first use from any thread; its window is made on the GUI thread
    // by the first run (or loadWindow()).
    static QVProgressWndCtl* shareWndCtl();

    // The window and its views; null until the window is made. GUI thread only.
    QDialog* window() const;
    QLabel* txfHintInfo = nullptr;
    QLabel* txfPercentage = nullptr;
    QLabel* txfProgressingCount = nullptr;
    QVHProgressIndicator* progressIndicator = nullptr;
    QVColorButton* btnCancel = nullptr;
    // Makes the window now (GUI thread).
    void loadWindow();

    // The operation shown now (readable from any thread).
    QVHProgressWndType wndType() const { return QVHProgressWndType(wndType_.load()); }
    // GUI thread.
    QString processSessionID() const { return processSessionID_; }
    QString processID() const { return processID_; }
    bool isProgressWndFirstOpen() const { return isProgressWndFirstOpen_; }
    // The window's close button takes clicks (a run of removeUserFolder or renamefile, or a finished
    // count, disables it).
    bool isCloseButtonEnabled() const { return closeButtonEnabled_; }
    void setCloseButtonEnabled(bool on) { closeButtonEnabled_ = on; }
    // The sheet shows on the main window now (readable from any thread).
    bool isShowing() const;
    // Refreshes of the count views applied so far (a burst of progress is folded into fewer).
    int refreshCount() const { return refreshCount_; }
    // Progress dictionaries taken over on the GUI thread so far (several in a burst make one).
    int appliedCount() const { return appliedCount_; }

    // Set by the document-type change before it starts the run: Cancel runs `isCancel`, and
    // `confirmCancel` hears whether the change was cancelled. GUI thread.
    std::function<void()> isCancel;
    std::function<void(bool)> confirmCancel;
    // Set by the wait for an outside application while it runs: the window's close button leaves
    // that wait. GUI thread.
    std::function<void()> extAppCancel;

    void runProgressWindow(qint64 wndType, qint64 totalCount);
    // The first argument is not read: the run keeps the type runProgressWindow gave it.
    void setProgressInfo(qint64 wndType, const QVariantMap& info, const QString& sessionID);
    void endProgressWindow();
    void respondCancel(bool isCanCancel);
    void registCancelFinish();
    // Cancel and the window's close button.
    void cancelBtnAction();
    void cancelAction();
    void confirmOK();
    void confirmNO();

    void doThemeChange() override;
    void setBtnColor();
    // The colours of a progress sheet and of its Cancel button in the current appearance (also used
    // by the other progress sheets of the application).
    static void colorSheet(QWidget* sheet);
    static void colorCancelButton(QVColorButton* button);

    // The parts every progress sheet of the application shows, top to bottom: the heading, the
    // percentage beside the count, the bar, the sheet's own `middle` rows (none when null), and
    // Cancel at the right, which calls `cancel`.
    struct SheetParts {
        QLabel* hintInfo = nullptr;
        QLabel* percentage = nullptr;
        QLabel* progressingCount = nullptr;
        QVHProgressIndicator* indicator = nullptr;
        QVColorButton* cancel = nullptr;
    };
    static SheetParts buildSheetParts(QWidget* sheet, std::function<void()> cancel,
                                      QLayout* middle = nullptr);
    // The window became active: while an outside application opens, hand it the focus 0.2 s later.
    void windowDidBecomeKey();
    void makeAppActive();

    // Asks the desktop to activate the application with this process id (replaceable in tests).
    static std::function<void(qint64 pid)>& applicationActivator();

    // The count text "(done/total)" ("(total/done)" in the locale's digits under Arabic) and the
    // percentage text of a fraction 0 to 1.
    static QString strPageProcess(qint64 completeCount, qint64 total);
    static QString numberAsPercentage(double fraction);

private:
    QVProgressWndCtl();
    ~QVProgressWndCtl() override;
    class Sheet;
    struct Counts {
        qint64 done = 0;
        qint64 total = 0;
    };
    void runModelForWindow(QDialog* window);
    void applyPending();
    void refreshCounts(Counts counts);
    void onCancelFinish(const QVariantMap& message);
    void endSheet();
    QString countText(qint64 done, qint64 total) const;

    Sheet* sheet_ = nullptr;
    std::atomic<bool> sheetUp_{false};
    std::atomic<int> wndType_{int(QVHProgressWndType::unknown)};
    QString processSessionID_;
    QString processID_;
    bool isProgressWndFirstOpen_ = true;
    bool closeButtonEnabled_ = true;
    // A confirmed cancel of this run waits for the engine's cancel-finished broadcast.
    bool cancelPending_ = false;
    int refreshCount_ = 0;
    int appliedCount_ = 0;

    // Progress handed over from any thread, applied on the GUI thread.
    struct Pending {
        Counts counts;
        QString sessionID;
        QString processID;
        quint64 run = 0;
    };
    mutable std::mutex pendingMutex_;
    std::optional<Pending> pending_;
    bool applyQueued_ = false;
    std::atomic<quint64> run_{0};
    std::optional<Counts> shownCounts_;
};

} // namespace qv::dazu
