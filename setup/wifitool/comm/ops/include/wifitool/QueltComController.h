#pragma once

// What the communication layer asks of the tool's application controller while it starts working
// with a scanner: its device checks, the wizard's device type, the USB driver's start, the waiting
// and busy windows, the scan manager's stop, the record of the wizard's devices and where the
// start loop's outcome goes; and the pages whose targets an operation chooses the next step from.
// The communication layer calls these from its worker threads and brings the window-touching ones
// (marked) to the main thread itself.

#include <cstdint>
#include <memory>

class QueltCustomBase;
class QueltPage;
class QueltUSBProfileList;
class QueltStatus;
class QueltTarget;

// The pages an operation asks about.
enum class QueltPageId { WLAN, Prepare, CheckAutoSetting, Proxy, Complete, IpAddr, Roaming };

class QueltComController {
public:
    virtual ~QueltComController() = default;

    // The device check of a Bracken-series scanner: 0 when it may be taken, else the code whose
    // message the waiting window shows (8192-8194, 8448-8453); `withPossession` as the controller
    // defines it.
    virtual int64_t didCheckDeviceInfo(bool withPossession) = 0;
    // Whether the attached model is of the device type the wizard was started for.
    virtual bool checkDeviceTypeUniformity() = 0;
    // Main thread, waited for: starts the USB driver, whose device notifications then live on the
    // main loop.
    virtual void InitUSBDriver() = 0;
    // Main thread, not waited for: the waiting message changes to the one of theTempResultCode.
    virtual void changeMessageWindow() = 0;
    // Main thread, not waited for: shows the busy window.
    virtual void ShowGuruguruWindow() = 0;
    // Whether the busy window is up.
    virtual bool hasGuruGuruWnd() = 0;
    // Stops the scan manager program; 0 when it is stopped.
    virtual int stopQVManager() = 0;
    // Records the scanner taken for the wizard.
    virtual void WriteQVWizardDevicesData() = 0;
    // The start loop's outcome: reason 0 taken, 1 failed (the status's code), 2 cancelled, 3 stopped.
    virtual void didStartSubmitRetryWithReason(int reason, std::shared_ptr<QueltStatus> status) = 0;

    // The page, none while the frame has not built it.
    virtual std::shared_ptr<QueltPage> pageOf(QueltPageId) { return nullptr; }
    // The selection of a target among the page's targets (QueltTargetDic::selectTargetWithNo); none
    // while the page is not built or has no such target.
    virtual std::shared_ptr<QueltTarget> selectTargetOfPage(QueltPageId, int64_t /*no*/, int64_t /*typeMask*/,
                                                            int64_t /*selectedNo*/, bool /*preferLast*/) {
        return nullptr;
    }
    // Whether the page's own object is this one.
    virtual bool isCustomOfPage(const QueltCustomBase*, QueltPageId) { return false; }
    // The page's own object, none while the page is not built.
    virtual std::shared_ptr<QueltCustomBase> customOfPage(QueltPageId) { return nullptr; }
    // The profile list a page prepared for writing (none: nothing to write).
    virtual std::shared_ptr<QueltUSBProfileList> theTempUSBProfList4Com() { return nullptr; }
    // Whether the profile list page's list was changed since it was read.
    virtual bool profileListIsChanged() { return false; }
};
