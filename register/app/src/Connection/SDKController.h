#pragma once

// The send-to connection of one scan while the engine waits for the program it handed the scan
// to: the program's distributed notifications (changes, cancels, the save-folder question, the
// deleted-files report) are taken only from the process the engine launched and only until it
// ends; each is applied and answered, the result shown where the program asks, and at the
// program's end the outcome goes to the completion handler once, followed by the scan-edit
// clean-up after a normal end.

#include "Connection/ExtFileHander.h"
#include "Connection/SendToChanges.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv::reg {

class SDKController {
public:
    // (code, isNotShowFinishedMsg, isCancelDel)
    using Completion = std::function<void(int64_t, bool, int64_t)>;
    // Opens the home application on a registered-files notice (absent: none was written); unset,
    // the launcher's launchDazuProcess does.
    using HomeOpener = std::function<void(const std::optional<QString>& noticePath)>;

    SDKController();
    // The hand-over of the scan's closing information: its receiver, what it is given and whether
    // the engine waits for it.
    explicit SDKController(const QVariantMap& scanInfos);
    ~SDKController();
    SDKController(const SDKController&) = delete;
    SDKController& operator=(const SDKController&) = delete;

    ExtType _extType = ExtType::NotExt;
    std::optional<QVariantMap> _extResultInfo;
    std::optional<QString> _extAppPath;
    int64_t _extAppResultFileType = 0; // 1: the program gets an export-result plist
    int64_t _wait = 0;
    ExportFormat _extAppExportFormat = ExportFormat::PDFandJPEG;
    int64_t _cardDataFileFormat = 2;
    int64_t _cardDataFileOption = 0;
    int64_t _cardDataPassApp = 0;
    int64_t _cardImageFileFormat = 1;
    std::optional<QString> _extResultFilePath;
    std::vector<ActionInfoScanPtr> _actionInfoList;
    pid_t _launchPID = 0;
    bool _hasTempFile = false;
    QVariantMap _scanInfo;
    std::vector<ActionInfoScanPtr> _actionDatasAfterTAMARACK;
    std::vector<ActionInfoScanPtr> _actionDatasOrigin;
    QVariantMap _isvInfo;
    bool isFromQM = false;
    SendToState _state;

    // Prepares the program's files, launches it, tells the scan daemon and, when the scan asks the
    // engine to wait, follows the program until it ends. The outcome goes to `completion` once, on
    // the main thread.
    void extSDKApplication(const std::vector<ActionInfoScanPtr>& objects, Completion completion);
    // The launched-program message to the scan daemon.
    void notifyResidentToCloseWaitWnd();
    // The non-empty page paths (the SDK copies when `sdkPaths`) that name existing files, in order.
    QStringList imagePathList(bool sdkPaths) const;

    // Follows the launched program (its bundle identifier names the notifications it posts) until
    // extAppIsTerminate() reports its end. False when the bus is not available.
    bool waitForProgram(const QString& bundleId, pid_t pid, Completion completion);
    // A process ended. The launched program's end ends the connection: a non-zero exit status is a
    // cancel without deletion; after a normal end of a program that edits scans the scan-edit
    // clean-up runs.
    void extAppIsTerminate(pid_t pid, std::optional<int> exitStatus);
    bool isWaiting() const { return waiting_; }

    static void setHomeOpener(HomeOpener opener);

private:
    std::optional<QStringList> createNormalAppExportFiles();
    std::optional<QStringList> createExtAppExportFiles_Dazu();
    std::optional<QStringList> createExtAppExportFiles_SDK();
    pid_t launch(const QStringList& files);
    void finishedLaunchExtApp(const QStringList& files);
    void extAppFinished(TaskError code);
    void observe(const QString& name, const std::function<void(const QVariant& userInfo)>& handler);
    void reply(const QString& name, const QVariantMap& userInfo);
    void show(const SendToChangeOutcome& outcome);
    void stopObserving();

    QString bundleId_;
    bool waiting_ = false;
    bool observeFailed_ = false;
    Completion completion_;
    std::vector<quint64> tokens_;
    // Receives the ends of the engine's children while the program is followed.
    std::unique_ptr<QObject> terminations_;
};

// Scan action records travel inside a scan information dictionary as a list of these values.
QVariant actionRecordsToVariant(const std::vector<ActionInfoScanPtr>& records);
std::vector<ActionInfoScanPtr> actionRecordsFromVariant(const QVariant& value);

} // namespace qv::reg
