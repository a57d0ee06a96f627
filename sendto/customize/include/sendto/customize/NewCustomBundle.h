#pragma once

// The quick menu's customisation bundle, as its hosts (the quick menu and the home application)
// see it: a shared module exporting kCustomBundlePrincipalSymbol, which answers a new instance of
// the principal class NewCustomBundle (owned by the caller).
//
// A window opened for the quick menu (fromQM) returns at once and announces its close with
// kCloseCustomizeWindow on the default notification centre; for the home application the call
// runs the window modally and returns when it has closed. A window opened for a caller's window
// (runCustSettingWndForManager) stands over that window, which is disabled while it is open, and
// returns at once; when it closes after the custom-application list was edited it posts
// kNotificationCloseCustomSettingWnd with the list under kAppInfo.

#include <QDir>
#include <QStringList>
#include <QVariantMap>

namespace qv::customize {

inline constexpr char kCustomBundlePrincipalSymbol[] = "NewCustomBundlePrincipalClass";
inline constexpr char kCloseCustomizeWindow[] = "Close customize window";
inline constexpr char kArgRunMode[] = "ArgRunMode";
inline constexpr char kArgDeviceType[] = "ArgDeviceType";
inline constexpr char kArgAEDevice[] = "ArgAEDevice";
inline constexpr char kFromQM[] = "fromQM";
// The caller's window (a QObject* in the QVariant).
inline constexpr char kMainController[] = "mainController";
inline constexpr char kNotificationCloseCustomSettingWnd[] = "NotificationCloseCustomSettingWnd";
inline constexpr char kAppInfo[] = "appInfo";

// Where a host program finds the bundle: beside its libraries when installed, or in the build's
// library folder.
inline QStringList customBundlePaths(const QString& programDir) {
    const QString base = QDir::cleanPath(programDir + QStringLiteral("/../lib")) + u'/';
    return {base + QStringLiteral("quvindra/plugins/NewQVforSmartQM.so"),
            base + QStringLiteral("NewQVforSmartQM.so")};
}

class NewCustomBundle {
public:
    virtual ~NewCustomBundle() = default;
    // 0, -1 when the window cannot be made, or the window's opening error.
    virtual int runCustSettingWndForQM(const QVariantMap& arguments) = 0;
    // kMainController and kArgRunMode: 0, -1 when the window cannot be made, or its opening error.
    virtual int runCustSettingWndForManager(const QVariantMap& arguments) = 0;
    virtual bool isChildWndOpen() const = 0;
    virtual void setChildWndFront() = 0;
};

using CustomBundlePrincipalFunction = NewCustomBundle* (*)();

} // namespace qv::customize
