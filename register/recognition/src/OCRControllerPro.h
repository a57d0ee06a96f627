#pragma once

// The recognition queue of the engine: registered contents wait in one ordered list and are handed,
// one at a time per slot, to the image-processing server started in its two stored-content modes;
// each result comes back over the bus, is read, stored in the document store and announced to the
// home application. The list, its counters and the slots belong to the serial queue
// "ExtractOCRResult"; the class operations build the job's settings and files and read its results.

#include "OCRInfo.h"
#include "OcrResults.h"
#include "TaskInfoScan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace qv {
class SerialQueue;
}

namespace qv::reg {

struct ActionInfo_TYPECHANGE;
class ProcessController;

inline constexpr char kOCRSettingFileName[] = "QvhImgOCRSettings.plist";

class OCRControllerPro {
public:
    // Made on first use; lives as long as the engine.
    static OCRControllerPro& shared();
    // Ends the slots' programs at the engine's end, when the queue was ever made.
    static void shutdownIfMade();

    // ---- recognition settings ----
    static QVariantMap createDefaultOCRSetting();
    // None without a profile-settings path.
    static std::optional<QVariantMap> createOCRSettingByScanInfo(const ActionInfo_SCAN& scanInfo);
    // An older-manager scan: no profile is read and no password is set.
    static QVariantMap createOCRSettingByManagerScanInfo(const ActionInfo_SCAN& scanInfo);
    // A content whose type changes with new page images: the new kind's group of its profile.
    static QVariantMap createOCRSettingByTypeChangeInfo(const ActionInfo_TYPECHANGE& typechangeInfo);
    static QVariantMap createOCRSettingWithType(QVContentType contentType, const QString& settingFilePath,
                                                const QString& contentID);
    static QVariantMap createOCRSettingForDazu(const std::optional<QString>& filePath, int64_t ocrLang,
                                               QVContentType contentType);
    // Writes the entry's settings (with "OCRSource" and, for a receipt, "DocTypeStatus") into its
    // working folder; the file's path, none without a working folder or when the write fails.
    static std::optional<QString> createOCRSettingFile(OCRInfo& ocrInfo);
    struct AINeed {
        bool need = false;
        int64_t titleMode = 0;
        int64_t textMode = 0;
    };
    static AINeed isNeedAIOCR(std::optional<int64_t> contentType,
                              const std::optional<QVariantMap>& imgSetting);
    static AIType getContentAIStatusByDB(int64_t status);
    // The earlier results of a content whose type changes without new page images.
    static std::optional<ExtractResult>
    extractTheOCRResultForTypeChange(QVContentType contentType, const std::optional<QString>& textFile,
                                     const std::optional<QString>& titleFile,
                                     const std::optional<QString>& metaFile);

    // ---- job files, messages and batch ----
    static QString getOCRProgressPlistPath();
    static QVariantMap ocrStartInfo();
    static QVariantMap ocrFinishInfo();
    static QStringList getOCRFilePathList(const OCRInfo& currentOCRInfo);
    static QString copyFileForOCR(const QString& atPath, const QString& toWorkingPath);
    static QVariantMap convertInfoToDazuDictionary(const std::optional<QVariantMap>& contentInfo);
    static void setOCRProcessStatusWhenOCRFailed(const OCRInfo& ocrInfo);
    static void sendBatchResultInfo();
    // The batch of results waiting for one message (tests and the queue's removal step).
    static size_t batchCount();
    static void putInBatch(const QString& contentID, const std::optional<QVariantMap>& info);

    // ---- result intake and storing ----
    static QVariantMap ocrPageInfo(OCRInfo& fileInfo, const std::optional<QString>& settingPath);
    static std::optional<ExtractResult> extractTheOCRResultData(OCRInfo& ocrInfo, const QByteArray& data);
    // True when every result file the server's reply names lies in the job's working folder or the
    // content's recognition-result folder (the server writes nowhere else); a file named elsewhere
    // fails the content.
    static bool resultFilesInPlace(const OCRInfo& ocrInfo, const QVariantMap& reply);
    // A receipt's or business card's title from the custom file-name format of its scan settings,
    // when their group asks for one ("Get Title" 1); none otherwise.
    static std::optional<QString> createTitleForExtractResult(const OCRInfo& ocrInfo,
                                                              const ExtractResult& result);
    // The title a finished receipt or business card takes, into the result's `_titleString`; nothing
    // when its settings keep the recognised title ("Title Ressult").
    static void setGeneratedTitle(const OCRInfo& ocrInfo, ExtractResult& result);
    // Title candidates the folder's learned naming rules propose for the document, stored; the
    // saved changes, or none.
    static std::optional<QVariantMap> updateContent_DocumentTitle123(const QString& contentId);
    static std::optional<QVariantMap>
    saveOCRResultDataToDB(ExtractResult& OCRResult, std::optional<int64_t> lang, const OCRInfo& ocrInfo);

    // ---- the queue ----
    // Appends entries, replacing older entries of the same contents; counts and reports progress.
    void appendOCRInfoToOCRList(const std::vector<OCRInfoPtr>& ocrInfos);
    // Asks each idle slot to take work.
    void startOCR();
    // A result message of the slot with the register name `source` (main thread, from the bus).
    void receiveSlotMessage(const QString& source, const QVariantMap& message);
    // Removes every entry of the session.
    void ocrShouldCanceled(const std::optional<QString>& sessionID);
    // Removes the entries of contents that are gone.
    void removeOCRInfo(const QStringList& contentIDs);
    // Waits until the work queued so far has run (tests).
    void flush();
    // Removes the working folders an earlier run of the engine left in the work folder (their
    // programs ended with it); the folders of this run stay. At the engine's start.
    static void removeLeftWorkingFolders();

    // ---- the third slot's re-processing run for the quick menu (main thread) ----
    using TamarackCallback = std::function<void(const std::vector<ActionInfoScanPtr>&)>;
    // Starts a run with the settings file; the callback gets the run's contents at its end.
    void startTAMARACK(const QString& tamarackSettingPlist, TamarackCallback callback);
    void cancelTAMARACK();
    // A reply of the run's program.
    void oneContentFinishedWithImgMonitor3(const std::optional<QByteArray>& data);
    // Whether the process is the program of the current run.
    static bool isTamarackProgram(pid_t pid);

    ~OCRControllerPro();

private:
    OCRControllerPro();
    struct Slot;
    struct State;
    std::unique_ptr<State> d;

    // The launcher whose slots hold the server's programs.
    ProcessController& launcher();
    void takeWork(Slot& slot);
    bool launchSlot(Slot& slot);
    void slotEnded(Slot& slot, pid_t pid);
    std::optional<QVariantMap> prepareForStartOCR(const OCRInfoPtr& info);
    void oneContentFinished(Slot& slot, const QByteArray& data);
    void doOCRFinishedHandling(OCRInfo& info, const QByteArray& data);
    void doOCRForNextContent(const std::optional<QString>& contentID);
    void continueRun();
    void allOCRFinished();
    void sendOCRProgress(const OCRInfo& info);
    void addOcrErrorInfo(const OCRInfo& info, const QString& cause);
    // The run's failures as an error log, and a notice naming the log and the failed contents;
    // each path, none when there are no failures or the file cannot be written.
    std::optional<QString> createOcrErrorDataFile();
    std::optional<QString> createOcrErrorPlist(const QString& logPath);
    void removeOCRInfoAndTerminateImgMonitor(size_t index);
    void forceTerminate(Slot& slot, const OCRInfo& info);
    void watchForResult(Slot& slot, const OCRInfo& info);
    void terminateImgMonitor();
    void endSlots();
    static void removeWorkingPath(const OCRInfo& info);
    static QString createOCRWorkingFolder();
};

// The error log's lines of the failures, in recording order:
// "OcrTime=<yyyy/MM/dd HH:mm:ss>, DocType=<Document|Card|Receipt|Invoice|Photo>, Title=..., Cause=...".
QByteArray ocrErrorLogData(const std::vector<OCRErrorInfo>& errors);

} // namespace qv::reg
