#pragma once

// Opens an entry's settings: a window from a settings bundle loaded into the quick menu, or a
// settings program of its own. The main window stays disabled until the settings close.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <sys/types.h>

class QWidget;

namespace qv::quickmenu {

extern QPointer<QWidget> g_settingWnd;
extern pid_t g_appSettingPid;
extern unsigned char g_bIsLaunchSettingApp;

// A settings bundle's entry function: stores the settings window it made in *window.
using BundleSettingFunction = void (*)(QWidget** window);

class QQMSettingOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // 0, or 19 (message 10 shown).
    int doButtonSettingAction(const QVariantMap& entry);
    int callSettingWndWithURL(const QString& bundlePath, const QString& functionName);
    int callAppSettingWithApp(const QVariantMap& entry);
    bool isSettingWndOpened() const;
    bool isAppSettingOpened() const;

    // The folder settings bundles are loaded from (the suite's plug-in folder).
    static QString pluginFolder();

signals:
    // The settings window or program closed and the main window is back.
    void settingClosed();

private:
    void settingsEnded();
};

} // namespace qv::quickmenu
