#pragma once

// The connection of one scan to the quick menu: the two start files are written and the quick menu
// launched with them; its notifications (the user's choice, image processing, cancel, close and
// reopen) are taken only from the process the engine launched and only while the connection
// listens; the choice is checked before anything of the scan changes, applied, answered and the scan
// handed back to the task controller; the end of the quick menu's run reaches the completion.

#include "Connection/SDKController.h"

#include "register/files/Errors.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv::reg {

class ExtQMController {
public:
    // (code, cancel state, close information)
    using Completion = std::function<void(int64_t, int64_t, const std::optional<QVariantMap>&)>;
    using InfoChange = std::function<void(const QVariantMap&)>;

    explicit ExtQMController(const QVariantMap& scanInfo);
    ~ExtQMController();
    ExtQMController(const ExtQMController&) = delete;
    ExtQMController& operator=(const ExtQMController&) = delete;

    // The quick menu's executable and the earlier quick menu's, from the launch registry; empty when
    // it is not installed.
    static QString actionPickerPath();
    static QString classicQuickMenuPath();

    ExtType _extType = ExtType::NotExt;
    std::optional<QString> _extAppPath;
    QVariantMap _scanInfo;
    QVariantMap _scanInfoQMLast;
    int64_t _isQMCancelDel = 0; // 1 cancelled and deleted, 2 cancelled otherwise or ended abnormally
    pid_t _launchPID = 0;
    std::optional<QVariantMap> _QMCloseInfo;
    std::vector<ActionInfoScanPtr> _actionInfoList;
    QStringList _scanInfoFilePaths;
    int64_t _wait = 0;
    bool isWantToFinishScan = true;
    QStringList _newSaveFilePaths;
    std::vector<ActionInfoScanPtr> _actionDatasAfterTAMARACK;

    // Writes the start files and launches the quick menu; returns at once. The completion is called
    // at every end of the quick menu's run (unless the quick menu asked the engine to wait).
    void launchQMApplication(const std::vector<ActionInfoScanPtr>& objects, InfoChange infoChangeHandler,
                             Completion completionHandler);
    bool isListening() const { return listening_; }

    // ---- the quick menu's requests (public for the tests) ----
    void extQMIsTerminate(pid_t pid, std::optional<int> exitStatus);
    void extQMCloseCallBack(const QVariant& userInfo);
    void extQMCancelCloseCallBack(const QVariant& userInfo);
    void extQMReopenCallBack(const QVariant& userInfo);
    void extQMDoExtAppCallBack(const QVariant& userInfo);
    void extQMDoImgProcessCallBack(const QVariant& userInfo);
    void extQMDoImgProcessCanceledCallBack();

    // ---- the choice's steps ----
    bool checkProfileSaveFolderAccess(int64_t scanMode, const QVariantMap& scanInfoFromQM) const;
    // Copies every record's files into `saveFolderPath` under new names; the originals of a scan
    // saved as files only go once every copy is made, and a failed copy takes every copy back.
    ActionErr saveFilesToNewSaveFolder(int64_t notRegisterToDazu, const QString& saveFolderPath);
    // The scan's stored contents record the chosen application; the home application hears of it.
    void updateScanInfo(const QVariantMap& scanInfoFromQM);
    // A scan saved as files only that the user now keeps in the library: each content registered
    // in order (into the home folder for scan mode 0, else where its files are), the registered
    // ones announced and queued for recognition, the home application opened for mode 0.
    // TskErr_DBProcess when a content could not be registered.
    TaskError registerSavedFiles(int64_t scanMode, const QVariantMap& scanInfoFromQM);
    QStringList filesToShow() const;
    void showScanFilesInDoc();
    void notifyResidentToCloseWaitWnd();
    static QVariantMap convertFinishedDatasToDictionary(const QVariantList& contentsInfo);

private:
    void launch();
    void waitForLaunch(int kind, int checks);
    void finishedLaunchQM(pid_t result);
    void listen();
    void removeAllObservers();
    void extQMFinished(TaskError code);
    void reply(const QString& name, int64_t code);
    void observe(const QString& name, const std::function<void(const QVariant&)>& handler);
    void relaunchQMApplication(const QVariant& userInfo);
    void waitForQuitThenRelaunch(int waited, const QVariant& userInfo);
    void doExtAppFailed(TaskError code);

    InfoChange infoChange_;
    Completion completion_;
    bool listening_ = false;
    bool reopening_ = false;
    std::vector<quint64> tokens_;
    std::unique_ptr<QObject> context_; // timers and child ends run only while it lives
    std::optional<QString> handOverFolder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // callbacks of the run see it gone
};

} // namespace qv::reg
