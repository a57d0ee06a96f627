#pragma once

// The changes a send-to program reports while the engine waits for it: the folder plug-in's
// "STFContentInfoChange" and the send-to-home program's "STQVDazuContentInfoChange". Each is read
// against the scan's own action records (contents, saved files), applied through the file layer,
// and answers the code of its "_RE" reply and what is to be shown once it is posted.

#include "TaskInfoScan.h"

#include "register/files/Errors.h"

#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace qv::reg {

struct SendToChangeOutcome {
    enum class Show { Nothing, HomeApplication, FileManager };
    bool hasReply = true; // a cancel without deletion is not answered
    TaskError code = TskErr_OK;
    Show show = Show::Nothing;
    QStringList contentIDs; // the registered-files notice of the home application
    QStringList filePaths;  // the files revealed in the file manager
};

// "isFolderManaged" is worked out from the chosen folder, never taken from the program; a scan that
// registered nothing accepts only its own saved files as "FilePath".
SendToChangeOutcome applySTFContentInfoChange(const QVariant& userInfo,
                                              const std::vector<ActionInfoScanPtr>& actionInfoList);
// "ContentID" must name one of the scan's own contents.
SendToChangeOutcome applySTQVDazuContentInfoChange(const QVariant& userInfo,
                                                   const std::vector<ActionInfoScanPtr>& actionInfoList);

// The accounting-service program's "STQBOContentInfoChange": the scan's saved files of every entry
// whose title changed take the title's next serials in their folder (all or none).
SendToChangeOutcome applySTQBOContentInfoChange(const QVariant& userInfo,
                                                const std::vector<ActionInfoScanPtr>& actionInfoList);

// The fields of a send-to connection its cancel handlers and the scan-edit clean-up change.
struct SendToState {
    int64_t isCancelDel = 0; // 1 cancelled with deletion, 2 cancelled or closed without
    bool isNotShowFinishedMsg = false;
    bool deleteContentScanEdit = false;
    QStringList delFilePathsBySTMF; // the files the program reported as deleted
};

// "STFCancelClose", "STPCancelClose", "STMCancelClose": with "DELETEDFILE" 1 the scan's contents
// (or its saved files) go; otherwise nothing is answered and, for the folder launcher, the
// documents are shown when "IsOpenSaveFolder" asks.
SendToChangeOutcome applyCancelClose(const QVariant& userInfo,
                                     const std::vector<ActionInfoScanPtr>& actionInfoList, SendToState& state,
                                     bool isFolderLauncher);
// "STQBOCancelClose": the listed files of the scan go. "STQBOExitClose": the listed files are shown
// when "IsOpenInFinder" is 1 (never answered).
SendToChangeOutcome applySTQBOCancelClose(const QVariant& userInfo,
                                          const std::vector<ActionInfoScanPtr>& actionInfoList,
                                          SendToState& state);
SendToChangeOutcome applySTQBOExitClose(const QVariant& userInfo);
// "STFContentSaveFolderTypeCheck": 1 when the store records the folder "SaveFolderPath" (or the
// question cannot be read), else 0.
int64_t saveFolderTypeCheck(const QVariant& userInfo);
// "STMFDeletedFiles": the files the program deleted, only those of the scan.
void takeDeletedFiles(const QVariant& userInfo, const std::vector<ActionInfoScanPtr>& actionInfoList,
                      SendToState& state);
// After the folder or mail launcher or the send-to-home program ended normally: contents whose
// every file the program deleted leave the store; the request of the scan edit of the others
// ({"FILEIDS": object id to data-sync flag}), none when there is nothing to edit from.
std::optional<QVariantMap> scanEditAfterSendTo(const std::vector<ActionInfoScanPtr>& actionInfoList,
                                               const SendToState& state);

} // namespace qv::reg
