#include "GannetFixture.h"
#include "SceneCamera.h"

#include <chrono>
#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;

namespace {

// Hands the device a camera the test keeps hold of.
class SharedCamera : public GannetCameraDevice {
public:
    explicit SharedCamera(std::shared_ptr<SceneCamera> c) : m_c(std::move(c)) {}
    uint32_t Open(bool low) override { return m_c->Open(low); }
    void Close() override { m_c->Close(); }
    bool HasFrame() override { return m_c->HasFrame(); }
    bool IsOpen() override { return m_c->IsOpen(); }
    bool Capture(uint8_t* f) override { return m_c->Capture(f); }
    bool GetRegister(int r, int* v) override { return m_c->GetRegister(r, v); }
    bool SetRegister(int r, int v) override { return m_c->SetRegister(r, v); }

private:
    std::shared_ptr<SceneCamera> m_c;
};

struct GannetCameraThread : GannetFixture {
    std::shared_ptr<SceneCamera> cam = std::make_shared<SceneCamera>();

    void SetUp() override {
        GannetFixture::SetUp();
        cam->clock = &clock;
        cam->open = false; // opened by the device
        cam->standardScene();
        QVDevCtlGannet::SetCameraFactory([this] { return std::make_unique<SharedCamera>(cam); });
        host.turnedPageOption = true;
        plug();
        dev->SetCameraCommandSink(nullptr); // the real camera thread
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
        ASSERT_TRUE(dev->CameraThreadRunning());
    }
    void TearDown() override {
        GannetFixture::TearDown();
        QVDevCtlGannet::SetCameraFactory(nullptr);
    }
    uint32_t cameraStatus() {
        std::lock_guard<GannetTimedLock> l(dev->CameraMapLock());
        return dev->CameraMap().moveStatus.status;
    }
    // Button polls (as the daemon's button thread makes them) until `done` holds; false when it
    // never did. The ceiling is real time and only matters when a test fails.
    template <typename F> bool pollUntil(F done, int seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            bool pressed = false;
            dev->DoButtonDectect(&pressed);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
};

} // namespace

TEST_F(GannetCameraThread, ATurnedPageBecomesOnePageTurnScanStart) {
    // The first poll sends the AGC; once it has converged, the poll starts the detection.
    ASSERT_TRUE(pollUntil([&] { return dev->CameraDetectionRunning(); })) << std::hex << cameraStatus();
    EXPECT_EQ(host.pageTurnClicks, 0);
    // Pages turned from left to right, one every 4 s of camera time (a turn that falls into an AGC
    // the camera thread happens to run is simply followed by the next one), until the scan side
    // has seen one; then the book lies still.
    const uint64_t base = clock.nowMillis();
    auto frozen = std::make_shared<std::atomic<int>>(-1); // the page shown once frozen
    {
        std::lock_guard<std::mutex> l(cam->mutex);
        cam->script = [base, frozen](SceneCamera& c, uint64_t now) {
            const uint64_t t = now - base, phase = t % 4000;
            const int page = int(t / 4000 % 2);
            if (*frozen >= 0) {
                c.standardScene(*frozen);
                return;
            }
            c.standardScene(phase < 3400 ? page : 1 - page);
            if (phase >= 2500 && phase < 3400) {
                const int pos = 110 + int((phase - 2500) * 480 / 900);
                for (int x = pos; x < pos + 70; x += 8)
                    c.fill(x, 55, x + 4, 320, 50), c.fill(x + 4, 55, x + 8, 320, 140);
            }
        };
    }
    ASSERT_TRUE(pollUntil([&] { return host.pageTurnClicks > 0; })) << dev->CameraDebugState();
    {
        std::lock_guard<std::mutex> l(cam->mutex);
        const uint64_t t = clock.nowMillis() - base;
        *frozen = t % 4000 < 3400 ? int(t / 4000 % 2) : 1 - int(t / 4000 % 2);
    }
    EXPECT_EQ(host.pageTurnClicks, 1);
    const uint64_t later = clock.nowMillis() + 3000;
    pollUntil([&] { return clock.nowMillis() > later; });
    EXPECT_EQ(host.pageTurnClicks, 1); // reported once
    EXPECT_EQ(host.clicks.load(), 0);
}

TEST_F(GannetCameraThread, ReleaseStopsTheCameraThread) {
    ASSERT_TRUE(pollUntil([&] { return dev->CameraDetectionRunning(); }));
    ASSERT_EQ(dev->ReleaseDevice(), QV_OK);
    EXPECT_FALSE(dev->CameraThreadRunning());
    // Without the thread every command is refused at once.
    EXPECT_EQ(dev->Camera_SendAndOnCameraCmd(gannetcam::CMD_CAMERA_AGC_STATUS, true),
              gannetcam::kCameraThreadStopped);
}
