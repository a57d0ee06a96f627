#pragma once

// The overhead scanner's page camera on Linux: a USB video device of the scanner line's vendor
// with product id 0x13BA, read through V4L2. Frames are handed out as 640 x 480 RGB, bottom-up;
// the sensor's registers are reached through the camera's absolute aperture (iris) control with a
// fixed sequence of control values.

#include "qv/device/QVDevCtlGannet.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qv::device {

class GannetV4l2Camera : public GannetCameraDevice {
public:
    static constexpr uint16_t kCameraProductId = 0x13BA;

    explicit GannetV4l2Camera(uint16_t vendorId, std::string sysfsRoot = "/sys/class/video4linux",
                              std::string devRoot = "/dev");
    ~GannetV4l2Camera() override;

    uint32_t Open(bool lowSpeed) override;
    void Close() override;
    bool HasFrame() override { return m_captureHaved; }
    bool IsOpen() override;
    bool Capture(uint8_t* frame) override;
    bool GetRegister(int reg, int* value) override;
    bool SetRegister(int reg, int value) override;

    // The video node of the camera ("video2"), empty when none matches.
    std::string FindCameraNode() const;
    // Copies a 640 x 480 or 352 x 288 RGB frame into the 640 x 480 destination, bottom-up; false
    // for any other size.
    static bool ConvertFrame(const uint8_t* src, int width, int height, int stride, uint8_t* dst);
    // The register sequences over an aperture control (`control(set, value)`: a get fills
    // *value, a set sends it); false at the first failing step.
    using ApertureControl = std::function<bool(bool set, int* value)>;
    static bool ReadRegister(const ApertureControl& control, int reg, int* value);
    static bool WriteRegister(const ApertureControl& control, int reg, int value);

private:
    bool Aperture(bool set, int* value);
    bool Dequeue(bool wait);

    uint16_t m_vendor;
    std::string m_sysfs, m_dev;
    std::mutex m_mutex;
    int m_fd = -1;
    int m_width = 0, m_height = 0, m_stride = 0;
    uint32_t m_format = 0;
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    std::vector<Buffer> m_buffers;
    std::vector<uint8_t> m_latest; // RGB, m_width x m_height
    bool m_haveLatest = false;
    bool m_captureHaved = false;
};

} // namespace qv::device
