#pragma once

// A page camera for tests: it renders a scene of the mat, the two white reference marks, the book
// and whatever moves over it, lit by the exposure and gain its registers hold (or regulating itself
// while register 0x13 asks for automatic control), and numbers every frame so that no two are equal.

#include "qv/device/GannetCameraAnalysis.h"
#include "qv/device/QVDevCtlGannet.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace qv::device::devtest {

class SceneCamera : public GannetCameraDevice {
public:
    SceneCamera() : albedo(size_t(kCamWidth) * kCamHeight, 40) {}

    // --- the scene, as reflectance 0..255 on one plane
    std::vector<uint8_t> albedo;
    double brightness = 1.0; // light on the scene: below 1 a dark room
    bool lampOn = false;     // the scanner's lamp floods the scene
    bool open = true;
    int frames = 0;

    void fill(int x1, int y1, int x2, int y2, uint8_t v) {
        for (int y = std::max(0, y1); y < std::min(kCamHeight, y2); ++y)
            for (int x = std::max(0, x1); x < std::min(kCamWidth, x2); ++x)
                albedo[size_t(y) * kCamWidth + size_t(x)] = v;
    }
    void mat() { std::fill(albedo.begin(), albedo.end(), 40); }
    // Two 20 x 20 marks centred on the points.
    void marks(int x1 = 260, int y1 = 30, int x2 = 472, int y2 = 40) {
        fill(x1 - 10, y1 - 10, x1 + 10, y1 + 10, 255);
        fill(x2 - 10, y2 - 10, x2 + 10, y2 + 10, 255);
    }
    // A book page with lines of text; `kind` changes the text (another page).
    void book(int x1, int y1, int x2, int y2, int kind = 0) {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                const bool ink = ((y + 3 * kind) / 6) % 3 == 0 && ((x * 7 + kind * 13) / 11) % 4 != 0;
                albedo[size_t(y) * kCamWidth + size_t(x)] = ink ? 80 : 210;
            }
    }
    void standardScene(int kind = 0, int shift = 0) {
        mat();
        marks();
        book(110 + shift, 62, 590 + shift, 330, kind);
    }

    int exposure() const {
        auto r = [&](int k) { return regs.count(k) ? regs.at(k) : 0; };
        return r(0x10) | r(0x08) << 8;
    }
    int gain() const { return regs.count(0x00) ? regs.at(0x00) : 0; }

    // Scripted scenes: called before every frame with the time in ms (camera-thread tests).
    std::function<void(SceneCamera&, uint64_t)> script;
    qv::Clock* clock = nullptr;
    std::mutex mutex; // the scene is changed by the test while the camera thread captures

    uint32_t Open(bool) override {
        std::lock_guard<std::mutex> l(mutex);
        open = true;
        return 0;
    }
    void Close() override {
        std::lock_guard<std::mutex> l(mutex);
        open = false;
    }
    bool HasFrame() override { return true; }
    bool IsOpen() override {
        std::lock_guard<std::mutex> l(mutex);
        return open;
    }
    bool Capture(uint8_t* f) override {
        std::lock_guard<std::mutex> l(mutex);
        if (!open) return false;
        if (script && clock) script(*this, clock->nowMillis());
        const bool automatic = regs.count(0x13) && regs.at(0x13) == 0xEF;
        const double k = automatic ? 1.0 : brightness * exposure() / 511.0 * (1.0 + gain() / 32.0);
        for (size_t i = 0; i < albedo.size(); ++i) {
            const double v = lampOn ? 255.0 : albedo[i] * k;
            const uint8_t b = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            f[i * 3] = f[i * 3 + 1] = f[i * 3 + 2] = b;
        }
        f[0] = uint8_t(++frames); // the red byte of the first pixel numbers the frames
        return true;
    }
    bool GetRegister(int reg, int* value) override {
        std::lock_guard<std::mutex> l(mutex);
        *value = regs.count(reg) ? regs[reg] : 0;
        return open;
    }
    bool SetRegister(int reg, int value) override {
        std::lock_guard<std::mutex> l(mutex);
        regs[reg] = value;
        return open;
    }
    std::map<int, int> regs;
};

} // namespace qv::device::devtest
