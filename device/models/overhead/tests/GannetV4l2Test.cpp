/*
 * Checks the camera's frame conversion, register access and USB lookup without any hardware. A
 * picture whose pixels encode their own position shows where an output pixel came from, a
 * recording callback stands for the driver's get and set and shows the exact order of the calls,
 * and a small directory tree in a temporary folder stands for the system's device list. The last
 * test also checks that the scanner filter gives the camera's product id no slot.
 */
#include "qv/device/GannetV4l2Camera.h"
#include "qv/device/QVIOServiceClient.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qv::device;

TEST(GannetV4l2, SmallFramesAreEnlargedAndEveryFrameIsTurnedBottomUp) {
    // Each source pixel carries its own column and row.
    std::vector<uint8_t> small(352 * 288 * 3);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x) {
            uint8_t* p = small.data() + (size_t(y) * 352 + size_t(x)) * 3;
            // Columns run to 351 and need two bytes. The row keeps only its low eight bits, so row
            // 287 is stored as 31 and the check further down compares with uint8_t(287).
            p[0] = uint8_t(x), p[1] = uint8_t(x >> 8), p[2] = uint8_t(y);
        }
    std::vector<uint8_t> out(kCamFrameBytes);
    ASSERT_TRUE(GannetV4l2Camera::ConvertFrame(small.data(), 352, 288, 352 * 3, out.data()));
    auto srcX = [&](int x, int y) {
        const uint8_t* p = out.data() + size_t(y) * kCamRowBytes + size_t(x) * 3;
        return p[0] | p[1] << 8;
    };
    auto srcY = [&](int y) { return out[size_t(y) * kCamRowBytes + 2]; };
    // 11 source pixels give 20: 0 once, 1 to 4 twice, 5 once, 6 to 10 twice.
    const int expect[20] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};
    // Output row 479 holds source row 0, so the column pattern is read there; 352 to 640 is 11 to
    // 20, so it repeats every 20 pixels.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(srcX(i, 479), expect[i]) << i;
    EXPECT_EQ(srcX(639, 0), 351);
    // 3 rows give 5, and source row 0 is the last destination row.
    const int rows[5] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(srcY(479 - i), rows[i]) << i;
    EXPECT_EQ(srcY(0), uint8_t(287));
    // Any other size is refused.
    EXPECT_FALSE(GannetV4l2Camera::ConvertFrame(small.data(), 320, 240, 960, out.data()));
}

TEST(GannetV4l2, RegistersTravelThroughTheApertureSequence) {
    std::vector<std::pair<bool, int>> calls;
    int sensor = 0x5A;
    // A get is logged as -1, since the value behind the pointer means nothing before the call. All
    // gets return the same byte, so only the logged order shows how the sequence runs.
    auto control = [&](bool set, int* v) {
        calls.push_back({set, set ? *v : -1});
        if (!set) *v = sensor;
        return true;
    };
    int value = 0;
    ASSERT_TRUE(GannetV4l2Camera::ReadRegister(control, 0x10, &value));
    EXPECT_EQ(value, 0x5A);
    const std::vector<std::pair<bool, int>> read = {{false, -1},  {true, 255}, {false, -1}, {true, 249},
                                                    {true, 0x10}, {false, -1}, {false, -1}, {true, 254}};
    EXPECT_EQ(calls, read);
    calls.clear();
    ASSERT_TRUE(GannetV4l2Camera::WriteRegister(control, 0x00, 0x16));
    const std::vector<std::pair<bool, int>> write = {{false, -1},  {true, 255},  {false, -1}, {true, 250},
                                                     {true, 0x00}, {true, 0x16}, {false, -1}, {true, 254}};
    EXPECT_EQ(calls, write);
    // The first failing step ends the sequence.
    calls.clear();
    // Refusing the set of 250 ends the write after get, 255, get, 250: neither the register
    // number, the data nor the closing 254 follows.
    auto failing = [&](bool set, int* v) {
        calls.push_back({set, set ? *v : -1});
        return !(set && *v == 250);
    };
    EXPECT_FALSE(GannetV4l2Camera::WriteRegister(failing, 0x00, 0x16));
    EXPECT_EQ(calls.size(), 4u);
}

TEST(GannetV4l2, TheCameraIsFoundByItsUsbIdsAndNeverTakenForAScanner) {
    namespace fs = std::filesystem;
    const fs::path root = qv::testing::makeTempDir("v4l");
    // The ids lie one level above the interface directory that the node's `device` link points to.
    // A lookup has to resolve the link before it goes up, because the plain parent of
    // class/video2/device holds no ids.
    auto usbDevice = [&](const char* name, const char* vendor, const char* product, const char* node) {
        const fs::path dev = root / "devices" / name;
        fs::create_directories(dev / "iface");
        std::ofstream(dev / "idVendor") << vendor << "\n";
        std::ofstream(dev / "idProduct") << product << "\n";
        fs::create_directories(root / "class" / node);
        fs::create_directory_symlink(dev / "iface", root / "class" / node / "device");
    };
    usbDevice("1-1", "2f1b", "13ba", "video0"); // the camera's product id under the line's other vendor
    usbDevice("1-2", "2f1a", "2b10", "video1"); // the line's vendor, another product
    usbDevice("1-3", "2f1a", "13ba", "video2");
    GannetV4l2Camera cam(0x2F1A, (root / "class").string(), (root / "dev").string());
    EXPECT_EQ(cam.FindCameraNode(), "video2");
    // No entry of the tree has vendor 0, so the lookup ends with an empty name and Open has no
    // node to use.
    GannetV4l2Camera none(0x0000, (root / "class").string());
    EXPECT_EQ(none.FindCameraNode(), "");
    EXPECT_EQ(none.Open(false), uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_FALSE(none.IsOpen());

    // The scanner's device list gives the overhead scanner its slot and leaves the camera alone.
    QVProductFilter filter;
    EXPECT_EQ(filter.slotFor(0x2F1A, 0x03C7), QVProductFilter::Slot::Overhead);
    EXPECT_EQ(filter.slotFor(0x2F1A, 0x128E), QVProductFilter::Slot::Overhead);
    EXPECT_EQ(filter.slotFor(0x2F1A, GannetV4l2Camera::kCameraProductId), QVProductFilter::Slot::None);
}
