#pragma once

// What the image-check host asks of an image-check bundle.
//
// A bundle is a shared module that exports one C function, QVMCPrincipalClass, naming its principal
// class: a name and a factory that makes a plain instance. The instance implements the three calls
// every bundle has; each optional call is made only when respondsTo() answers true for it. When its
// work ends the bundle posts kBundleReturnNotification on the default notification centre with
// {"RtnCode": number, "Modified": number}, which the host forwards to the scan daemon unchanged.

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv::imgconfirm {

inline constexpr char kBundleReturnNotification[] = "Bundle Return Notification";
inline constexpr char kRtnCodeKey[] = "RtnCode";
inline constexpr char kModifiedKey[] = "Modified";

enum class BundleCall {
    setSaveFloderPath,
    addToolbar,
    setLaunchFlg,
    setOCRLangIdOcrOpenModeHasSSE2,
    MainWindowBecomeFirstResponds,
    MainWindowBecomeHidden,
    WindowWillStartResize,
    WindowDidResize,
    ProcessFinished,
    helpActionFromMenuBar,
};

class QVMCImgConfirmDelegate {
public:
    virtual ~QVMCImgConfirmDelegate() = default;

    // The bundle answers whether it implements the three calls every bundle must have.
    virtual bool respondsToRequiredCalls() const = 0;
    virtual bool InitWithInfoFiles(const QStringList& infoFiles) = 0;
    virtual bool LoadNib() = 0;
    // The view to embed in the host's bundle area of `size`; null on failure. The host owns it.
    virtual QWidget* GetMainView(const QSize& size) = 0;

    virtual bool respondsTo(BundleCall call) const {
        (void)call;
        return false;
    }
    virtual void setSaveFloderPath(const QString& path) { (void)path; }
    virtual void addToolbar(QWidget* window) { (void)window; }
    virtual void setLaunchFlg(int32_t flag) { (void)flag; }
    virtual void setOCRLangId(int32_t langId, int32_t ocrOpenMode, bool hasSSE2) {
        (void)langId, (void)ocrOpenMode, (void)hasSSE2;
    }
    virtual void MainWindowBecomeFirstResponds() {}
    virtual void MainWindowBecomeHidden() {}
    virtual void WindowWillStartResize(const QSize& size) { (void)size; }
    virtual void WindowDidResize(const QSize& size) { (void)size; }
    virtual int32_t ProcessFinished(int32_t code) {
        (void)code;
        return 0;
    }
    virtual void helpActionFromMenuBar(void* sender) { (void)sender; }
};

// The principal class a bundle names.
struct QVMCBundleClass {
    const char* name;
    QVMCImgConfirmDelegate* (*create)(); // null when no instance can be made
};

// The one entry point of a bundle; null: the bundle has no principal class.
using QVMCPrincipalClassFunction = const QVMCBundleClass* (*)();
inline constexpr char kPrincipalClassSymbol[] = "QVMCPrincipalClass";

} // namespace qv::imgconfirm
