#pragma once

// The folder plug-in's main controller: it sets the folder window up from the documents the launcher
// handed over, drives a save from the press of the save button to the engine's answer, runs the close
// question and the cancel path, and reports the run's return code.

#include "STFWindowController.h"

#include "sendto/folder/STFRecords.h"
#include "sendto/folder/STFUserInfo.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/notify/DistributedNotifications.h"

#include <memory>
#include <vector>

namespace qv::sendto::folder {

class STFMainControllor {
public:
    STFMainControllor();
    ~STFMainControllor();

    // Save button; also the second pass after the managed-folder answer.
    void OK();
    // 1 back to the window, 0 delete the scanned files, -1 keep them.
    int shouldCancelClose();
    // `answer` from the close path, or absent to ask now.
    void cancel(std::optional<int> answer = std::nullopt);

    STFWindowController* windowController() const { return window_.get(); }

private:
    void awakeFromNib();
    void setPaths(const Notification& n);
    void openSettingWindow();
    void terminateBundle();
    void contentSaveFolderTypeCheckRE(const notify::DistributedNotification& n);
    void contentInfoChangeRE(const notify::DistributedNotification& n);
    bool windowShouldClose();
    void savePlistInfo(bool saved);
    // Keeps the online-disk account in the keychain when the window asks for it.
    void saveKeyChain();
    void end(int code);
    bool askOverwrite();

    STFFiles files_;
    STFPlistInfo settings_;
    STFUserInfo account_;
    std::unique_ptr<STFWindowController> window_;
    std::vector<ObserverToken> observers_;
    std::vector<notify::ObserverToken> distributed_;
    bool _bIsQuitEvent = false;
    int _isFolderManaged = -1;
    bool waitingForHandOver_ = false;
};

} // namespace qv::sendto::folder
