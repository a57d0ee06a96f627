#pragma once

// Saving what the maker's support needs: the support logs (the collector run with administrator
// rights and as the user, the suite's own settings files with their secrets masked, the user's
// description and the list of the suite's temporary files) or only the inquiry file, packed into one
// archive in a dated folder inside a folder the user picks. Both flows run confirmations, the
// administrator prompt and the folder panel as sheets of the window, the collection on a worker
// under a busy sheet, and end with the delegate's message naming the archive or an error alert.
//
// One collection runs at a time: a start while one runs is refused. Entry points and results on the
// GUI thread.

#include "qv/authorization/Authorization.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qv::dazu {

enum class collectLogErr : std::int32_t {
    noErr = 0,
    authorizationErr = 1,
    writErr = -20,
    dskFulErr = -34,
    paramErr = -50,
    volGoneErr = -124,
};

inline constexpr char kInquiryFileName[] = "QuvindraDazuInquiryFile.txt";
inline constexpr char kCollectConfigFolder[] = "Quvindra Config Files";
inline constexpr char kSupportToolTempName[] = "SupportToolTemp";
// The message type of the main menu's command.
inline constexpr int kCollectLogMenuMessageType = 99;

// Message keys of the flows.
namespace CollectLogText {
inline constexpr char privacy[] = "IDS_CollectLog_showMessage_AddPrivacy";
inline constexpr char privacyOtherDevice[] = "IDS_CollectLog_OtherDevice_showMessage_AddPrivacy";
inline constexpr char inquiryFileConfirm[] = "IDS_CollectInquiryFile_showMsg";
inline constexpr char nextButton[] = "IDS_UserData_ImExport_NextPage_Button_Title";
inline constexpr char cancelButton[] = "IDS_Title_Button_Cancel";
inline constexpr char yesButton[] = "IDS_Title_Button_YES";
inline constexpr char okButton[] = "IDS_TITLE_OK";
inline constexpr char authorizationErr[] = "IDS_CollectLog_authorizationErr";
inline constexpr char panelPrompt[] = "IDS_RightClickMenu_File_OutputCardInfo_OpenPanel_prompt";
inline constexpr char progress[] = "IDS_Progress_Msg";
inline constexpr char volGone[] = "IDS_CollectLog_volGoneErr";
inline constexpr char outOfDisk[] = "IDS_Error_TskErr_OutOfDisk";
inline constexpr char failed[] = "IDS_CollectLog_collectFAILED";
} // namespace CollectLogText

// What the flows ask of the application delegate. `reachable` false stands for a delegate that
// cannot be reached; the other parts may be left empty.
struct CollectLogDelegate {
    bool reachable = false;
    // The support-inquiry window's country code.
    std::function<QString()> localContryCode;
    // The inquiry text view controller, told the country, gives its view with the privacy link.
    std::function<QWidget*(const QString& country)> updateViewCTLForLogPrivacy;
    std::function<bool()> isScanInvalid;
    std::function<void()> clearScanInvalid;
    // The message that the data is ready, naming the archive.
    std::function<void(const QString& archivePath)> showInquiryAlert;
    // true when the log flow's collection starts (isLogCollectRunning, and needsCheckResidentRunning
    // while the scan daemon runs); false hands the watch back once it is over.
    std::function<void(bool)> changeResidentAppObserverByCollectLog;
};

class QVHCollectLog {
public:
    struct Hooks {
        CollectLogDelegate delegate;
        // Sends a window state to the scan daemon (default: sendWndState2Manager).
        std::function<void(qint64)> sendWndState;
        // Makes the runner of the privileged half (default: pkexec with the fixed helper); null
        // stands for a reference that cannot be made.
        std::function<std::shared_ptr<qv::authorization::PrivilegedRunner>()> makeRunner;
        // The folder panel: a window-modal folder dialog starting in `start` (default: QFileDialog);
        // `done` gets the folder, none when cancelled.
        std::function<void(QWidget* window, const QString& start, const QString& prompt,
                           std::function<void(std::optional<QString>)> done)>
            chooseFolder;
        // Where the panel starts: the desktop folder, else home.
        std::function<QString()> panelStartFolder;
    };
    static Hooks& hooks();
    // Restores the default hooks and forgets the authorisation reference (tests).
    static void reset();

    // The log flow: privacy confirmation, administrator prompt, folder, collection.
    static void collectLog(QWidget* window, const QString& detial, int msgType);
    // The inquiry-file flow: confirmation, administrator prompt, folder, the inquiry file alone.
    static void collectInquiryFile(QWidget* window, const QString& detial);
    // The delegate's entry: the log flow when logs are wanted, else the inquiry-file flow.
    static void collectInquiryData(QWidget* window, bool isNeedLog, const QString& troubleDetial,
                                   int messageType);

    // A collection is between its confirmation and its result.
    static bool isRunning();
    // The collection folder of the current or last run.
    static QString savePath();

    // The steps, in the flows' order.
    static void saveCollectLog(QWidget* window, const QString& detial);
    static void saveCollectInquiryFile(QWidget* window, const QString& detial);
    static void collectLogOpenPanel(QWidget* window, const QString& detial);
    static void collectInquiryFileOpenPanel(QWidget* window, const QString& detial);
    // The collection of the log flow (worker): a code.
    static int saveCollectLogStart(const QString& path);
    // Appends the text in UTF-8 to the inquiry file in `path`: 0, or writErr.
    static int writeInquiryFile(const QString& path, const QString& detial);
    // The folders and files of the inquiry file and the settings copy.
    static QString inquiryFilePath(const QString& folder);
    // Copies the suite's settings files into the collection's "Quvindra Config Files", with every
    // password, token and account entry masked: 0, or paramErr.
    static int copyPreferenceFiles(const QString& collectFolder);

private:
    static void authorize(QWidget* window, const QString& detial, bool logFlow);
    static void openPanel(QWidget* window, const QString& detial, bool logFlow);
    static void run(QWidget* window, const QString& folder, const QString& detial, bool logFlow);
    static void showResult(QPointer<QWidget> window, int code, bool logFlow, quint64 sheet);
    static void releaseScanBlock();
    static void finish();
};

} // namespace qv::dazu
