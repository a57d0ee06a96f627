#pragma once

// The operation tests' fixture: the communication layer run as the frame runs it (a worker thread,
// the main thread serving its requests) against the Wi-Fi settings persona on the simulated USB bus,
// with a controller that records what it was asked and answers for the pages it was given.

#include "UsbTestSupport.h"

#include "wifitool/QueltCom.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltCustomBase.h"
#include "wifitool/QueltScannerIF.h"
#include "wifitool/QueltTarget.h"

#include <qv/scannersim/WifiSettingsPersona.h>
#include <qv/testing/ProgramBounds.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace comtest {

using namespace usbtest;
using qv::scannersim::WifiSettingsPersona;

class Controller final : public QueltComController {
public:
    std::atomic<int64_t> deviceCheck{0};
    std::atomic<bool> sameType{true};
    std::atomic<int> stopAnswer{0};
    std::atomic<int> usbStarts{0}, mainThreadUsbStarts{0}, messageChanges{0}, wizardRecords{0};
    std::atomic<int> reason{-1};
    std::shared_ptr<QueltStatus> status;
    std::atomic<uint64_t> reportedAtMicros{0};
    std::shared_ptr<qv::ManualClock> clock;

    int64_t didCheckDeviceInfo(bool) override { return deviceCheck; }
    bool checkDeviceTypeUniformity() override { return sameType; }
    void InitUSBDriver() override {
        ++usbStarts;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++mainThreadUsbStarts;
    }
    void changeMessageWindow() override { ++messageChanges; }
    void ShowGuruguruWindow() override {}
    bool hasGuruGuruWnd() override { return false; }
    int stopQVManager() override { return stopAnswer; }
    void WriteQVWizardDevicesData() override { ++wizardRecords; }
    void didStartSubmitRetryWithReason(int r, std::shared_ptr<QueltStatus> s) override {
        status = std::move(s);
        reportedAtMicros = clock->sleptMicros();
        reason = r;
    }

    // The Wi-Fi page's targets, by number (set before the operation runs).
    std::map<int64_t, std::shared_ptr<QueltTarget>> wlanTargets;
    // The page whose own object the running one is.
    std::atomic<int> customPage{-1};
    std::shared_ptr<QueltTarget> selectTargetOfPage(QueltPageId page, int64_t no, int64_t typeMask,
                                                    int64_t selectedNo, bool preferLast) override {
        if (page != QueltPageId::WLAN || typeMask != 2 || selectedNo != -1 || preferLast) return nullptr;
        const auto it = wlanTargets.find(no);
        return it == wlanTargets.end() ? nullptr : it->second;
    }
    bool isCustomOfPage(const QueltCustomBase*, QueltPageId page) override { return customPage == int(page); }
    // The pages' own objects, by page.
    std::map<QueltPageId, std::shared_ptr<QueltCustomBase>> customs;
    std::shared_ptr<QueltCustomBase> customOfPage(QueltPageId page) override {
        const auto it = customs.find(page);
        return it == customs.end() ? nullptr : it->second;
    }
};

class ComFixture : public UsbFixture {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "qvwifitool_ops_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        UsbFixture::SetUp();
        QueltCom::resetUsbDriverStartForTests();
        QueltFuncVersion::install();
        QueltAppContext::setTheUsbTimeout_s(10);
        QueltAppContext::setThe8021XAuthTimeout_s(30);
        m_app.clock = m_clock;
        ASSERT_TRUE(begin());
    }
    // A touch-panel scanner of that name with its Wi-Fi settings persona, plugged; its device id
    // gives the serial number (the prefix and the number's letter code).
    WifiSettingsPersona& plug(const char* name, uint32_t serial = 0, const char* serialPrefix = "") {
        qv::scannersim::SimConfig config = panelScanner(name);
        config.deviceSerial = serial;
        config.serialPrefix = serialPrefix;
        auto scanner = std::make_shared<qv::scannersim::SimScanner>(config, m_clock.get());
        m_panel = std::make_shared<qv::scannersim::TouchPanelSim>();
        scanner->setExtension(m_panel);
        m_scanners.push_back(scanner);
        m_bus->plug(scanner);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        return *m_persona;
    }
    // Runs `work` on a worker thread while the main thread serves its requests, as the frame
    // does; fails when it has not ended within the bound.
    void runAsTheFrameDoes(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < qv::testing::programBoundMs(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done) {
            // The worker still uses this frame's objects: it cannot be left behind.
            std::fprintf(stderr, "The operation did not end within %d ms.\n",
                         qv::testing::programBoundMs(10000));
            std::abort();
        }
        worker.join();
        QCoreApplication::processEvents();
    }
    int64_t startLoop() {
        runAsTheFrameDoes([this] { m_com.com_Start_SubmitRetry(nullptr); });
        return m_app.reason;
    }

    Controller m_app;
    QueltCom m_com{&m_app};
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
    std::atomic<uint64_t> m_cancelledAt{0};
};

} // namespace comtest
