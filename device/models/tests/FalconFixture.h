#pragma once

#include "PetrelFixture.h"

#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVDevCtlFalcon.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/scannersim/TouchPanelSim.h"

#include <QString>
#include <QVariantMap>

#include <cstring>
#include <string>
#include <vector>

namespace qv::device::devtest {

// The scan session's touch-panel side: records notifications and scan starts.
struct PanelHost : FakeHost, QVTouchPanelHost {
    struct Note {
        QString name;
        QVariantMap info;
    };
    void postNotification(const QString& name, const QVariantMap& info) override {
        std::lock_guard<std::mutex> l(notesMutex);
        notes.push_back({name, info});
    }
    bool wizardRunningAtStatus4() override { return wizardAt4; }
    uint32_t getWizardMode(uint32_t* mode) override {
        *mode = wizardMode.load();
        if (QVDevCtlCommandLog::Paused()) ++unloggedQueries;
        ++wizardQueries;
        return 0;
    }
    bool hostInfoMatches(int, const QString& info) override { return info == myHostInfo; }
    QString deviceAuthCode(const QString&) override { return authCode; }
    uint32_t generateAuthInfoCheck(const QString&) override { return authAnswer; }
    uint64_t hostIdForBracken() override { return myHostId; }
    QVariantMap connectorId() override { return connector; }
    bool isActiveDevice(const QVDevCtl*) override { return active; }
    QByteArray profileUserIdPayload() override { return payload; }
    uint32_t doProfileConfiguration(uint32_t code, const QByteArray& data) override {
        pushes.push_back({code, data});
        return 0;
    }
    uint32_t scanClickForAutoFeed(QVDevCtl*) override { return ++autoFeeds, 0; }
    uint32_t scanClickForMultiFeedSaveImage(QVDevCtl*, int save) override {
        saveImageCalls.push_back(save);
        return 0;
    }
    int qCloudMode() override { return cloudMode; }
    bool ploverCloudFlag() override { return ploverCloud; }
    void deviceChangeForQCloud(const QVariantMap& info) override { cloudChanges.push_back(info); }
    void scanCancel(QVDevCtl*) override { ++cancels; }
    void scanEnd(QVDevCtl*) override { ++ends; }
    uint32_t scannedPaperCount() override { return paperCount; }
    QVDevCtl* wifiDevice() override { return wifi; }
    QVDevCtl* tamarackDevice() override { return tamarack; }
    QVDevCtl* touchPanelDevice() override { return touch; }
    size_t count(const char* name) {
        std::lock_guard<std::mutex> l(notesMutex);
        size_t n = 0;
        for (const auto& x : notes)
            n += x.name == name;
        return n;
    }

    std::mutex notesMutex;
    std::vector<Note> notes;
    std::atomic<bool> wizardAt4{false};
    std::atomic<uint32_t> wizardMode{0};
    std::atomic<int> unloggedQueries{0}; // queries made while the command log was paused
    std::atomic<int> wizardQueries{0};
    QString myHostInfo;
    QString authCode;
    uint32_t authAnswer = 0;
    uint64_t myHostId = 0x0102030405060708ull;
    QVariantMap connector{{"local_id", "ABCDEF0123"}};
    bool active = true;
    QByteArray payload;
    std::vector<std::pair<uint32_t, QByteArray>> pushes;
    int autoFeeds = 0, cancels = 0, ends = 0;
    int cloudMode = 0;
    bool ploverCloud = false;
    std::vector<QVariantMap> cloudChanges;
    std::vector<int> saveImageCalls;
    uint32_t paperCount = 0;
    QVDevCtl *wifi = nullptr, *tamarack = nullptr, *touch = nullptr;
};

struct FalconModel {
    uint16_t pid;
    uint8_t type;
    const char* name;
};
inline constexpr FalconModel kFalcon{5535, 17, "Quvindra Falcon "}, kKestrel{970, 18, "Quvindra Kestrel"},
    kCondor{971, 19, "Quvindra Condor "}, kPlover{969, 50, "Quvindra Plover "},
    kHarrier{794, 51, "Quvindra Harrier"}, kMerlin{995, 52, "Quvindra Merlin "};

struct FalconFixture : ::testing::Test {
    qv::ManualClock clock;
    scannersim::SimBus bus;
    PanelHost host;
    std::shared_ptr<scannersim::SimScanner> sim;
    std::shared_ptr<scannersim::TouchPanelSim> panel = std::make_shared<scannersim::TouchPanelSim>();
    std::unique_ptr<QVUSBDriver> driver;
    std::unique_ptr<QVDevCtlFalcon> dev;

    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
    }
    void openAs(const FalconModel& m) {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        dev.reset();
        driver.reset();
        if (sim) bus.unplug(sim);
        scannersim::SimConfig c;
        c.family = scannersim::Family::Curlew;
        c.productId = m.pid;
        c.productName = m.name;
        c.firmware = "0W00";
        sim = std::make_shared<scannersim::SimScanner>(c, &clock);
        sim->setExtension(panel);
        bus.plug(sim);
        driver = std::make_unique<QVUSBDriver>(bus, &host, &clock);
        driver->SetIDs(c.vendorId, c.productId);
        driver->SetLocationID(c.locationId);
        dev = std::make_unique<QVDevCtlFalcon>(&host, &clock);
        dev->setProductID(m.pid);
        dev->SetHardwareType(m.type);
        ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    size_t cdbCount() const { return sim->cdbs().size(); }
    std::vector<uint8_t> lastCdb(uint8_t op) const {
        std::vector<uint8_t> last;
        for (const auto& c : sim->cdbs())
            if (c[0] == op) last = c;
        return last;
    }
    std::vector<std::vector<uint8_t>> cdbsSince(size_t from) const {
        auto all = sim->cdbs();
        return std::vector<std::vector<uint8_t>>(all.begin() + long(from), all.end());
    }
};

inline std::vector<uint8_t> bytesOf(const char* s, size_t n) {
    return std::vector<uint8_t>(s, s + n);
}
inline std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

} // namespace qv::device::devtest
