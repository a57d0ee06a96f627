#pragma once

// What the set-up wizard asks of the daemon about scanners before it adds one: the scanners already
// set up on this computer's network (a search that answers once a second for ten seconds), the
// touch-panel set-up state of the one USB scanner, and the cancel that lets go of the scanner the
// wizard had connected. Entry points run on the main thread; the search runs on a worker that polls
// its cancel flag and hands each answer to the main thread.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::resident {

class QVScanController;
class QVUIController;

// The computer's network: -1 none, 0 Wi-Fi, 1 wired, 2 another kind (the first interface that is up
// and has an IPv4 address decides).
int getCurrentNetworkType();

class QVWifiSettingController {
public:
    QVWifiSettingController(QVUIController& ui, QVScanController& scan);
    ~QVWifiSettingController();
    QVWifiSettingController(const QVWifiSettingController&) = delete;
    QVWifiSettingController& operator=(const QVWifiSettingController&) = delete;

    // Starts the search for the scanners of the request's "DeviceType" set up on this network.
    void searchScannerList(const QVariantMap& request);
    // The panel's set-up state of a USB scanner of `hardwareType`: 0 none, 1 the panel is in use, 2 to
    // 4 the scanner's wizard modes 1 to 3.
    int getDeviceLCDStatus(int hardwareType);
    // The wizard cancelled: its scanner is let go and the cancel is answered.
    void doWithAddDeviceCancel(const QVariantMap& request);
    // A scanner is being connected for the wizard (the connect steps are not part of this build, so
    // none is).
    bool isDeviceWifiSetting() const { return m_bIsDeviceWifiSetting.load(); }
    // Cancels the search and waits for it.
    void cancelSearchAndAddDeviceThead();
    // The scanner the wizard connected is to be let go on a cancel.
    bool needDisconnectDevice() const { return m_bNeedDisconnectDevice; }
    // Test hook: the network type the search starts from (getCurrentNetworkType otherwise).
    void setNetworkTypeForTest(std::function<int()> type) { m_networkType = std::move(type); }

private:
    void searchDeviceSetted(QVariantMap request, std::shared_ptr<std::atomic<bool>> cancelled);
    // The answer of the search (row 7), built from the kept list.
    QVariantMap searchReply(const QVariantMap& request, bool finished);
    void replyOnMain(int row, QVariantMap reply, std::shared_ptr<std::atomic<bool>> cancelled);

    QVUIController& m_ui;
    QVScanController& m_scan;
    std::mutex m_lock;
    QVariantList m_arrScannersSettedByAPC; // guarded by m_lock
    std::thread m_threadSearchDeviceSetted;
    std::shared_ptr<std::atomic<bool>> m_searchCancelled;
    std::atomic<bool> m_bIsDeviceSettedSearchFinish{false};
    std::atomic<bool> m_bIsDeviceWifiSetting{false};
    bool m_bNeedDisconnectDevice = false;
    QVariantMap m_dictWifiScannerInfo;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::function<int()> m_networkType = getCurrentNetworkType;
};

} // namespace qv::resident
