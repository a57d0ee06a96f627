// The multi-crop editor's principal class: what the image-check host calls, in its order.

#include "QVMCBundle.h"

#include "QVImageCropProcess.h"
#include "QVMCMainWindowController.h"

#include "QVLog/QVLog.h"
#include "qvh/ScanSettings.h"

namespace qv::multicrop {

// These globals are shared by the whole bundle, so creating a QVMCBundle puts back the defaults
// until setOCRLangId supplies the host's values.
QVMCBundle::QVMCBundle() {
    g_iLangId = 1, g_iOCRopenMode = 1, g_bHasSSE2 = false;
}

// The controller is given plain pointers to the plists in _handlers. Members are destroyed in
// reverse order of declaration, so without this reset the plists would be freed before the
// controller.
QVMCBundle::~QVMCBundle() {
    _mainWindowController.reset();
}

// Stops at the first plist that fails. Those read before it stay in _handlers, and a repeated call
// appends to them.
bool QVMCBundle::InitWithInfoFiles(const QStringList& infoFiles) {
    if (infoFiles.isEmpty()) return false;
    _arrPlistPaths = infoFiles;
    for (const QString& path : infoFiles)
        if (!validatePlistes(path)) return false;
    return true;
}

bool QVMCBundle::validatePlistes(const QString& path) {
    auto handler = std::make_unique<QVMCCropPlist>(path);
    if (handler->readPlist() != 1) {
        QVLOG_WARN("Failed to read crop plist");
        return false;
    }
    // Must come before the move, which empties handler. Each file replaces the settings of the one
    // before, so the last one read decides.
    _scanSettings = handler->getScamSettingPlist();
    _handlers.push_back(std::move(handler));
    return _scanSettings != nullptr;
}

bool QVMCBundle::LoadNib() {
    _mainWindowController = std::make_unique<QVMCMainWindowController>();
    return _mainWindowController != nullptr;
}

void QVMCBundle::addToolbar(QWidget* window) {
    if (_mainWindowController) _mainWindowController->addToolbar(window);
}

void QVMCBundle::setLaunchFlg(int32_t flag) {
    if (_mainWindowController) _mainWindowController->setLaunchFlg(flag);
}

void QVMCBundle::setOCRLangId(int32_t langId, int32_t ocrOpenMode, bool hasSSE2) {
    g_iLangId = langId, g_iOCRopenMode = ocrOpenMode, g_bHasSSE2 = hasSSE2;
}

// Null until LoadNib has run. The controller receives the plists in the order of the info files,
// and the settings, before initwindow is called.
QWidget* QVMCBundle::GetMainView(const QSize& size) {
    if (!_mainWindowController) return nullptr;
    std::vector<QVMCCropPlist*> handlers;
    for (const auto& h : _handlers)
        handlers.push_back(h.get());
    _mainWindowController->set_arrPlistHandleres(handlers);
    _mainWindowController->set_scanSettings(_scanSettings);
    _mainWindowController->initwindow(size);
    return _mainWindowController->_rtnview();
}

// Takes effect once. The flag is cleared only when a controller exists, so a call before LoadNib
// does not use it up.
void QVMCBundle::MainWindowBecomeFirstResponds() {
    if (!_bFirstLaunch || !_mainWindowController) return;
    _bFirstLaunch = false;
    _mainWindowController->initialToolTipAndResponder();
}

void QVMCBundle::WindowDidResize(const QSize&) {
    if (_mainWindowController) _mainWindowController->windowDidResize();
}

bool QVMCBundle::respondsTo(imgconfirm::BundleCall call) const {
    using imgconfirm::BundleCall;
    switch (call) {
    case BundleCall::addToolbar:
    case BundleCall::setLaunchFlg:
    case BundleCall::setOCRLangIdOcrOpenModeHasSSE2:
    case BundleCall::MainWindowBecomeFirstResponds:
    case BundleCall::MainWindowBecomeHidden:
    case BundleCall::WindowWillStartResize:
    case BundleCall::WindowDidResize:
        return true;
    default:
        return false;
    }
}

} // namespace qv::multicrop
