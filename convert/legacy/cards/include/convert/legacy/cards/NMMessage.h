#pragma once

// The card code's message boxes and sheets, its small checks, and the modal progress window in
// which a card store upgrade runs on its own thread, with a Cancel button that asks first. Every
// box is titled "Nomiro"; texts come from the card code's string table (NMgetLocalString).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::convert::cards {

// Button codes of the message operations.
enum NMButtonCode : int {
    NMButtonOK = 0,
    NMButtonCancel = 1,
    NMButtonYes = 2,
    NMButtonNo = 3,
    NMButtonRetry = 4,
    NMButtonRead = 5,
    NMButtonContinue = 6
};

class NMMessage {
public:
    // The text of error n: "IDS_MSG_ERR_%04d" for 1 to 999 ("No Resource" without a text), else or
    // for an empty text "Undefined Err:%4d"; the arguments fill the text's %1, %2, ...
    static QString errorText(int errorId, const QStringList& arguments = {});

    // An application-modal box with one button; its result (1).
    static int ShowNMErrorMessage(int errorId, const QStringList& arguments = {});
    // The same as a sheet of a visible window, run modally; without one the box above.
    static int ShowNMErrorMessageBySheet(QWidget* window, int errorId, const QStringList& arguments = {});
    // A sheet on the window that reports its end to `didEnd` (with 1 for the button).
    static void ShowNMErrorMessageAlertSheet(QWidget* window, std::function<void(int)> didEnd, int errorId,
                                             const QStringList& arguments = {});

    // The information box: 1 for the default button, 0 for the alternate, -1 for the other (an empty
    // title: no other button). A key without text shows error 14 instead and gives its result.
    static int ShowNMInfoMessage(const QString& key, int defaultButton, int alternateButton,
                                 const QString& otherButton, const QStringList& arguments = {});
    // The same as a sheet of a visible window (default and alternate buttons only), run modally.
    static int ShowNMInfoMessageBySheet(QWidget* window, const QString& key, int defaultButton,
                                        int alternateButton, const QString& otherButton,
                                        const QStringList& arguments = {});
    // An informational sheet on the window reporting to `didEnd`; 0 at once, or -50 when the key has
    // no text (error 14 is shown then).
    static int ShowNMInfoMessageAlertSheet(QWidget* window, std::function<void(int)> didEnd,
                                           const QString& key, int defaultButton, int alternateButton,
                                           const QString& otherButton, const QStringList& arguments = {});

    // The sheet's end: the first button (1000) becomes 1, the second (1001) 0, others stay.
    static int alertDidEnd(int returnCode);
};

class NMChecker {
public:
    // No text, or only TAB, SPACE, U+3000, LF, CR, U+0085 and U+2028.
    static bool isBlank(const QString& text);
    // kind 0 any item, 1 a file that is no folder, 2 a folder; other kinds and blank paths: false.
    static bool isPathExists(const QString& path, int kind);
    // Whether the program's card version is not above the given three-part version (see the
    // comparison in the source); true when either is not of three parts.
    static bool isNomiroVersionAbove(const std::optional<QString>& version);
    // Blank: true; else whether the path's file-system form has at most `limit` bytes.
    static bool isValidPathLength(const QString& path, int limit);
    static bool isMacOSXVersionAbove(int encodedVersion);
    // Makes every missing folder of the path, one component at a time.
    static bool makeDirectoryIfNotExists(const QString& path);
};

// Runs the work on the main thread and waits until it has run (at once on the main thread).
void NMRunOnMainAndWait(std::function<void()> work);

// Keys of the progress dictionary.
inline constexpr char kNMProgressIndicatorIsDeterminate[] = "NM_KEY_ProgressInfo_IndicatorIsDeterminate";
inline constexpr char kNMProgressMessage[] = "NM_KEY_ProgressInfo_Message";
inline constexpr char kNMProgressMaxCount[] = "NM_KEY_ProgressInfo_MaxCount";
inline constexpr char kNMProgressFinishedCount[] = "NM_KEY_ProgressInfo_FinishedCount";

// The modal progress window. Its display operations run on the main thread (asserted).
class NMProgressWindowController : public QDialog {
    Q_OBJECT
public:
    // The one window of the process, made on the main thread (a call from another thread waits
    // for the main thread to make or find it).
    static NMProgressWindowController* sharedController();
    static bool isArabicLanguage();

    // Runs `operation` on a thread of its own while the window runs modally (as a sheet of a visible
    // parent), until endModalIndicator(); `didCancel` gets the user's answer to a Cancel question.
    // Returns true.
    bool startModalIndicatorForWindow(QWidget* parent, std::function<void()> operation,
                                      std::function<void(bool)> didCancel);
    bool endModalIndicator();
    void startIndicator(const QVariantMap& info);
    void stopIndicator(const QVariantMap& info);
    void refreshProgress(const QVariantMap& info);
    // Asks the pending Cancel question, if any, and tells the cancel action the answer.
    void checkIsNeedToConfirmCancelOperation();
    void doCancelOperation();
    void initWindowStatus();
    void setCancelOperationEnable(bool enable);
    // The modal delegate's cancel action: who is told the answer to the Cancel question.
    void setDidCancelAction(std::function<void(bool)> didCancel) { m_didCancel = std::move(didCancel); }
    bool isConfirmCancelOperation() const { return m_isConfirmCancelOperation; }
    bool _isUserCancel() const { return m_isUserCancel.load(); }
    void set_isUserCancel(bool cancel) { m_isUserCancel = cancel; }

    QLabel* _tfdProgressHint = nullptr;
    QProgressBar* _pgiProgressBar = nullptr;
    QLabel* _tfdProgressMessage = nullptr;
    QPushButton* _btnCancel = nullptr;

private:
    NMProgressWindowController();
    std::function<void(bool)> m_didCancel;
    bool m_isConfirmCancelOperation = false;
    std::atomic<bool> m_isUserCancel{false};
};

} // namespace qv::convert::cards
