#pragma once

// Opens the settings of a send-to application for its owner (the destination pane of the profile
// form, launch mode 4; the application page of the preferences, launch mode 5) and tells the owner
// when they end. An application's information dictionary names either a settings program, which
// must be the registered program of the application's bundle identifier and is started with an
// argument vector, or a settings module in the settings-module folder, whose entry function makes
// the settings window. Main thread only.
//
// Results of callSetting: 0 opened (or nothing to open), 1 the module failed, 2 the program runs
// already or failed to start, 3 the path is no registered program, 4 no process came up.

#include "qv/profiles/Applications.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace qv::launch {
class TerminationWatcher;
}

namespace qv::profiles {

// The entry function of a settings module: makes the settings window, shows it and hands it over.
extern "C" {
using QVSettingModuleEntry = void (*)(QWidget** windowOut);
}

class QVAppSettingDelegate {
public:
    virtual ~QVAppSettingDelegate() = default;
    // The settings of one of the suite's own applications ended; `settingFile` holds them.
    virtual void writeSettingBack(const QString& settingFile, const QString& bundleID) = 0;
    virtual void settingOpen() {}
    virtual void settingClose() {}
};

class QVAppSettingCtlBase : public QObject {
    Q_OBJECT
public:
    // The in-process notice a settings module posts when its window closes.
    static constexpr char kNotificationFromSetting[] = "NotificationFromSetting";

    QVAppSettingCtlBase();
    ~QVAppSettingCtlBase() override;

    QVariantMap dictAppInfo;
    QString bundleID;
    QString settingFile;
    bool is3rdParty = false;
    QVAppSettingDelegate* delegate = nullptr;

    // The folder settings modules are loaded from (default: $QV_LIBRARY_DIR, else the "lib" folder
    // beside the program's folder, where the suite installs them).
    static void setSettingModuleFolder(const QString& folder);
    static QString settingModuleFolder();

    // The root of the per-profile settings files: "<suite data folder>/AppSettings/".
    static QString getAppSupportFolder();
    static bool createPath(const QString& path);
    // A name that is not absolute lies in the preferences folder.
    static QString getSettingFilePath(const QString& settingFile);
    // `showSetting`: the SharePoint Online hand-off (411) is to show its setting page ("ShowSetting").
    bool wrtSetting2File(const QString& strSettingFile, const QVariantMap& settingInfo,
                         const QVDisplayAppObject& app, qint64 nlauchMode, bool showSetting = false);
    // What an owner stores of the settings an application's settings left behind in `settingFile`
    // (the path this controller handed to its delegate): the "Quvindra Settings" dictionary of a
    // property list of bounded size. Nothing for the drag-to programs, whose settings are never
    // stored, nor for a file that is absent, too large or damaged (logged by its path).
    static std::optional<QVariantMap> settingsWrittenBack(const QString& settingFile,
                                                          const QString& bundleID);
    int callAppSetting(const QString& programPath, const QString& settingFile);
    int callBundleSetting(const QString& bundlePath, const QString& funcName);
    void runModalForSettingWindow();
    void makeSettingFront();
    QWidget* settingWindow() const { return settingWnd_; }
    pid_t appSettingPid() const { return appSettingPid_; }

private:
    void settingsClosed();
    void programEnded(pid_t pid);

    QPointer<QWidget> settingWnd_;
    pid_t appSettingPid_ = -1;
    std::unique_ptr<launch::TerminationWatcher> watcher_;
    std::uint64_t observer_ = 0;
};

class QVAppSettingCtl : public QVAppSettingCtlBase {
    Q_OBJECT
public:
    int callSetting(const QVDisplayAppObject& appObj, const QVariantMap& appInfo,
                    const QString& appSettingsFolder, const QVariantMap& settingInfo, bool isProfileSetting,
                    qint64 nlauchMode, bool showSetting = false);
};

} // namespace qv::profiles
