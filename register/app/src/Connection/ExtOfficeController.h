#pragma once

// The connection of one office scan to its office helper (word processor, spreadsheet or
// presentation document made of the scanned PDF): the helper is started on a result plist naming
// each scanned file and the document to make of it; its one report is taken only from the process
// the engine launched and only while the connection waits for it; the documents it made go back
// into the scan's records, are registered when the scan registers, and the scan is handed back to
// the task controller. The helper's end calls the completion. The connection keeps itself alive
// until then.

#include "TaskInfoScan.h"
#include "TaskManager.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace qv::reg {

class ExtOfficeController : public ActionImplementDelegate,
                            public std::enable_shared_from_this<ExtOfficeController> {
public:
    // (code, launch result, the records whose document was made)
    using Completion = std::function<void(int64_t, int64_t, const std::vector<ActionInfoScanPtr>&)>;

    explicit ExtOfficeController(const QVariantMap& scanInfos);
    ~ExtOfficeController() override;
    ExtOfficeController(const ExtOfficeController&) = delete;
    ExtOfficeController& operator=(const ExtOfficeController&) = delete;

    // The helper of an office scan format (7, 8, 9) from the launch registry; empty for another
    // format or when it is not installed.
    static QString helperPath(int64_t scanFormat);
    static QString helperBundleId(int64_t scanFormat);
    // The office file extension of a scan format; empty for another format.
    static QString officeExtension(int64_t scanFormat);

    QVariantMap _scanInfo;
    QString _extAppPath;
    QString _bundleId;
    QString _notifiationCB, _notifiationCancel, _notifiationClose;
    pid_t _launchPID = 0;
    QString _scanID;
    QVariantList _taskOCRInfoList;
    int64_t _scanMode = 0;
    std::optional<std::vector<ActionInfoScanPtr>> _actionInfoList;
    std::vector<ActionInfoScanPtr> _successedActionInfoList;
    int64_t _appLaunchRes = 0; // 1 nothing usable or a non-zero exit, 2 cancelled in the helper
    // Set when a content of the helper's documents could not be registered; the scan then waits
    // for the daemon's answer to the error.
    bool _registerFailed = false;
    std::function<void()> registerErrorHandler;

    // Starts the helper; returns at once. The outcome arrives through the completion.
    void launchOfficeApp(const std::vector<ActionInfoScanPtr>& objects, const QVariantList& filePathsDicArr,
                         Completion completionHandler);
    bool isListening() const { return listening_; }

    // ---- the helper's reports (public for the tests) ----
    void appDoChangeCallBack(const QVariant& userInfo, bool closeVariant);
    void appCancelClose();
    void extAppIsTerminate(pid_t pid, std::optional<int> exitStatus);

    // ---- ActionImplementDelegate: only the recognition entries matter ----
    void actionProgress(int64_t, int64_t) override {}
    void actionProgressWithData(int64_t, int64_t, const std::optional<QVariantMap>&) override {}
    void occuredActionError(ActionErr, int64_t, const QVariant&) override {}
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant&) override {}
    void cancelFinished(ActionErr, const QVariant&) override {}
    void errorHandleFinished(ActionErr, const QVariant&) override {}
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override;
    void actionWasCanceled(const QVariant&) override {}
    void actionWasPaused(const QVariant&) override {}

private:
    void finishedLaunchOffice();
    void extOfficeDoExtAppFinished(int64_t code, bool closeVariant);
    void extOfficeFinished(int64_t code);
    void reply(const QString& name);
    void observe(const QString& name, const std::function<void(const QVariant&)>& handler);
    void removeAllObservers();
    void launchDazuProcess();
    // The planned document of a scanned file, from the result plist's entries.
    std::optional<QString> plannedDesPath(const QString& srcPath) const;

    Completion completion_;
    QVariantList filePathsDicArr_;
    QStringList convertedSources_;
    bool listening_ = false;
    bool reported_ = false;
    std::vector<quint64> tokens_;
    std::unique_ptr<QObject> context_;
    std::optional<QString> handOverFolder_;
    std::shared_ptr<ExtOfficeController> self_; // held from the launch until the completion
};

} // namespace qv::reg
