#pragma once

// The send-to-store program's two controllers that are no views: AppDelegate takes the start (only
// a start by the registration engine is accepted) and the open-documents request; the main
// controller runs the hand-over: Save posts the result and waits for the engine's answer, Cancel
// and the close box ask whether the scanned files go and tell the engine.

#include "STQVDazuWindowController.h"

#include "qv/notify/DistributedNotifications.h"

#include <QStringList>

#include <functional>
#include <memory>

#include <sys/types.h>

namespace qv::sendto::tostore {

// Ends the program: the application's exit unless a test sets another (code 0).
std::function<void()>& quitApplication();

class STQVDazuMainControllor {
public:
    explicit STQVDazuMainControllor(pid_t engine) : engine_(engine) {}
    ~STQVDazuMainControllor();

    void setPaths(const QStringList& paths);
    void openSettingWindow();
    bool isQuitRefused() const { return bIsQuitEvent_; }
    STQVDazuWindowController* windowController() const { return window_.get(); }

private:
    void OK();
    void contentInfoChangeRE(const qv::notify::DistributedNotification& n);
    int shouldCancelClose();
    bool windowShouldClose();
    void closeAndQuit();

    pid_t engine_;
    STQVDazuPlistInfo objPlistInfo_;
    STQVDazuFiles stfFiles_;
    std::unique_ptr<STQVDazuWindowController> window_;
    qv::notify::ObserverToken replyObserver_ = 0;
    bool bIsQuitEvent_ = false;
    bool saving_ = false;
    bool closing_ = false;
};

class AppDelegate {
public:
    void applicationWillFinishLaunching(pid_t launcher);
    void applicationDidFinishLaunching();
    void handleOpenDocuments(const QStringList& paths);
    bool refusalShown() const { return m_bMsgShowed; }
    STQVDazuMainControllor* controller() const { return controller_.get(); }

private:
    void refuse();

    bool m_bMsgShowed = false;
    int m_nLaunchMode = 0;
    pid_t launcher_ = 0;
    std::unique_ptr<STQVDazuMainControllor> controller_;
};

} // namespace qv::sendto::tostore
