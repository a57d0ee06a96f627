/*
 * Connects the image-check host to the multi-crop window. InitWithInfoFiles reads the plists and
 * keeps their scan settings, LoadNib creates the controller, and GetMainView passes plists and
 * settings to it and returns its view, so the host has to call them in that order. Toolbar, launch
 * flag and resize calls made before LoadNib are dropped.
 */
#pragma once

// The principal class of the multi-crop bundle: reads one crop plist per sheet, makes the window
// controller and hands its view to the image-check host.

#include "QVMCCropPlist.h"

#include "viewers/imgconfirm/QVMCImgConfirmDelegate.h"

#include <memory>
#include <vector>

namespace qvh {
class ScanSettingPlist;
}

namespace qv::multicrop {

class QVMCMainWindowController;

class QVMCBundle final : public imgconfirm::QVMCImgConfirmDelegate {
public:
    QVMCBundle();
    ~QVMCBundle() override;

    bool respondsToRequiredCalls() const override { return true; }
    bool InitWithInfoFiles(const QStringList& infoFiles) override;
    bool validatePlistes(const QString& path);
    bool LoadNib() override;
    QWidget* GetMainView(const QSize& size) override;
    bool respondsTo(imgconfirm::BundleCall call) const override;
    void addToolbar(QWidget* window) override;
    void setLaunchFlg(int32_t flag) override;
    void setOCRLangId(int32_t langId, int32_t ocrOpenMode, bool hasSSE2) override;
    void MainWindowBecomeFirstResponds() override;
    void WindowDidResize(const QSize& size) override;

    QVMCMainWindowController* controller() const { return _mainWindowController.get(); }
    const std::vector<std::unique_ptr<QVMCCropPlist>>& handlers() const { return _handlers; }
    std::shared_ptr<qvh::ScanSettingPlist> scanSettings() const { return _scanSettings; }

private:
    std::unique_ptr<QVMCMainWindowController> _mainWindowController;
    QStringList _arrPlistPaths;
    // Owns the plists. The controller works with plain pointers to them, so they must outlive it.
    std::vector<std::unique_ptr<QVMCCropPlist>> _handlers;
    bool _bFirstLaunch = true;
    // Null until a plist supplies settings; GetMainView passes it to the controller.
    std::shared_ptr<qvh::ScanSettingPlist> _scanSettings;
};

} // namespace qv::multicrop
