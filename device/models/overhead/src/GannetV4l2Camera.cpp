/*
 * Finds a USB camera among the video4linux nodes by vendor and product id and streams pictures
 * from it through buffers mapped from the driver. Open sets the format, queues the buffers and
 * starts the stream; Capture drains what the driver has finished into one packed picture and turns
 * that into the 640x480 bottom-up frame the caller gets. Camera registers are reached through the
 * iris control, with a fixed sequence of reads and writes. m_mutex guards the open device and is
 * not recursive, so Dequeue and Aperture expect the caller to hold it.
 */
#include "qv/device/GannetV4l2Camera.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/GannetV4l2Camera";

int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}
// Trailing newlines are cut because sysfs ends its values with one. A file that cannot be opened
// gives an empty string, which matches no four-digit id in FindCameraNode.
std::string readText(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return {};
    char buf[64] = {0};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    std::string s(buf, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}
uint8_t clamp8(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}
} // namespace

GannetV4l2Camera::GannetV4l2Camera(uint16_t vendorId, std::string sysfsRoot, std::string devRoot)
    : m_vendor(vendorId), m_sysfs(std::move(sysfsRoot)), m_dev(std::move(devRoot)) {}

GannetV4l2Camera::~GannetV4l2Camera() {
    Close();
}

std::string GannetV4l2Camera::FindCameraNode() const {
    char want[5];
    std::snprintf(want, sizeof want, "%04x", kCameraProductId);
    char vendor[5];
    std::snprintf(vendor, sizeof vendor, "%04x", m_vendor);
    std::vector<std::string> nodes;
    if (DIR* d = ::opendir(m_sysfs.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, "video", 5) == 0) nodes.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, so sorting makes the choice repeatable when several nodes match.
    // The order is by text: video10 comes before video2.
    std::sort(nodes.begin(), nodes.end());
    for (const std::string& n : nodes) {
        // The node's device is the USB interface; the USB device with the ids is its parent.
        const std::string base = m_sysfs + "/" + n + "/device/../";
        if (strcasecmp(readText(base + "idVendor").c_str(), vendor) == 0 &&
            strcasecmp(readText(base + "idProduct").c_str(), want) == 0)
            return n;
    }
    return {};
}

uint32_t GannetV4l2Camera::Open(bool lowSpeed) {
    // Close takes m_mutex itself, so it has to run before the lock below or the call would
    // deadlock.
    Close();
    const std::string node = FindCameraNode();
    if (node.empty()) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "cameraOpen : Camera init and open is fail");
    std::lock_guard<std::mutex> lock(m_mutex);
    // O_NONBLOCK makes VIDIOC_DQBUF return EAGAIN when no frame is finished, which is how the loop
    // in Dequeue ends.
    m_fd = ::open((m_dev + "/" + node).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "cameraOpen : cameraOpen fail1");
    // Undoes a partly finished Open. m_fd goes back to -1 so that IsOpen and Close see a closed
    // camera.
    auto fail = [&](const char* text) {
        for (Buffer& b : m_buffers)
            if (b.start) ::munmap(b.start, b.length);
        m_buffers.clear();
        ::close(m_fd);
        m_fd = -1;
        return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, text);
    };
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = lowSpeed ? 352 : 640;
    fmt.fmt.pix.height = lowSpeed ? 288 : 480;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    // The driver may accept the call and still substitute another pixel format, so the returned
    // value is compared too before YUYV is tried.
    if (xioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        if (xioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0) return fail("cameraOpen : cameraOpen fail2");
    }
    // Size and row length come from the driver's answer, not from the request. ConvertFrame takes
    // 640x480 and 352x288, so with another size Capture returns false.
    m_width = int(fmt.fmt.pix.width), m_height = int(fmt.fmt.pix.height);
    m_stride = int(fmt.fmt.pix.bytesperline);
    m_format = fmt.fmt.pix.pixelformat;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe = {1, 20};
    xioctl(m_fd, VIDIOC_S_PARM, &parm); // 20 frames a second where the camera can
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) return fail("cameraOpen : cameraOpen fail3");
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &b) < 0) return fail("cameraOpen : cameraOpen fail3");
        void* p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
        if (p == MAP_FAILED) return fail("cameraOpen : cameraOpen fail3");
        // Recorded before the buffer is queued, so that fail unmaps it too. The position in
        // m_buffers equals the driver's index, on which Dequeue relies.
        m_buffers.push_back({p, b.length});
        if (xioctl(m_fd, VIDIOC_QBUF, &b) < 0) return fail("cameraOpen : cameraOpen fail3");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) < 0) return fail("cameraOpen : cameraOpen fail4");
    m_latest.assign(size_t(m_width) * size_t(m_height) * 3, 0);
    m_haveLatest = false;
    return QV_OK;
}

void GannetV4l2Camera::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return;
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    for (Buffer& b : m_buffers)
        if (b.start) ::munmap(b.start, b.length);
    m_buffers.clear();
    ::close(m_fd);
    m_fd = -1;
    m_haveLatest = false;
}

bool GannetV4l2Camera::IsOpen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0;
}

// Call with m_mutex held and the camera open. Takes finished buffers until none is left, a later
// picture overwriting the earlier one in m_latest, so the newest remains. With wait set, it first
// gives the driver up to 100 ms, once.
bool GannetV4l2Camera::Dequeue(bool wait) {
    bool got = false;
    for (;;) {
        if (wait && !got) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) return got;
        }
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_DQBUF, &b) < 0) return got; // EAGAIN: the newest frame is in hand
        if (b.index < m_buffers.size()) {
            const uint8_t* src = static_cast<const uint8_t*>(m_buffers[b.index].start);
            const size_t need = size_t(m_stride) * size_t(m_height);
            if (b.bytesused >= need || m_format == V4L2_PIX_FMT_YUYV) {
                for (int y = 0; y < m_height; ++y) {
                    const uint8_t* row = src + size_t(y) * size_t(m_stride);
                    uint8_t* out = m_latest.data() + size_t(y) * size_t(m_width) * 3;
                    if (m_format == V4L2_PIX_FMT_RGB24) {
                        std::memcpy(out, row, size_t(m_width) * 3);
                        continue;
                    }
                    // Four bytes Y0 U Y1 V describe two pixels that share their colour. The
                    // factors are about 1.402, 0.344, 0.714 and 1.772 times 256: Y 100, U 128 and
                    // V 228 give v = 100, so red is 100 + 140 = 240, green 100 - 71 = 29 and blue
                    // 100.
                    for (int x = 0; x + 1 < m_width; x += 2) {
                        const int y0 = row[x * 2], u = row[x * 2 + 1] - 128, y1 = row[x * 2 + 2],
                                  v = row[x * 2 + 3] - 128;
                        for (int k = 0; k < 2; ++k) {
                            const int yy = k ? y1 : y0;
                            uint8_t* o = out + size_t(x + k) * 3;
                            o[0] = clamp8(yy + (359 * v >> 8));
                            o[1] = clamp8(yy - ((88 * u + 183 * v) >> 8));
                            o[2] = clamp8(yy + (454 * u >> 8));
                        }
                    }
                }
                got = m_haveLatest = m_captureHaved = true;
            }
        }
        // The buffer goes back even if its content was not used; otherwise the driver would run
        // out of buffers and the stream would stall.
        xioctl(m_fd, VIDIOC_QBUF, &b);
        wait = false;
    }
}

bool GannetV4l2Camera::Capture(uint8_t* frame) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return false;
    // Waits just for the first picture. Later calls take what is ready and otherwise deliver the
    // previous picture again.
    Dequeue(!m_haveLatest);
    if (!m_haveLatest) return false;
    return ConvertFrame(m_latest.data(), m_width, m_height, m_width * 3, frame);
}

// dst must hold kCamFrameBytes; a size that is refused leaves it untouched. Rows are stored
// bottom-up, so source row 0 lands in row 479.
bool GannetV4l2Camera::ConvertFrame(const uint8_t* src, int width, int height, int stride, uint8_t* dst) {
    const bool full = width == 640 && height == 480, small = width == 352 && height == 288;
    if (!full && !small) return false;
    std::memset(dst, 0, kCamFrameBytes);
    if (full) {
        for (int r = 0; r < 480; ++r)
            std::memcpy(dst + size_t(479 - r) * kCamRowBytes, src + size_t(r) * size_t(stride), kCamRowBytes);
        return true;
    }
    // 11 source pixels give 20 (pixels 0 and 5 of each group once, the others twice); 3 rows give 5.
    int outRow = 0;
    // Source row 0 gives output row 0, row 1 gives 1 and 2, row 2 gives 3 and 4, row 3 gives 5. In
    // total 32 groups of 11 pixels make 32 * 20 = 640, and 96 groups of 3 rows make 96 * 5 = 480.
    std::vector<uint8_t> line(kCamRowBytes);
    for (int r = 0; r < 288 && outRow < 480; ++r) {
        const uint8_t* s = src + size_t(r) * size_t(stride);
        int o = 0;
        for (int i = 0; i < 352 && o < 640; ++i) {
            const int times = (i % 11 == 0 || i % 11 == 5) ? 1 : 2;
            for (int t = 0; t < times && o < 640; ++t, ++o)
                std::memcpy(line.data() + size_t(o) * 3, s + size_t(i) * 3, 3);
        }
        const int rows = r % 3 == 0 ? 1 : 2;
        for (int t = 0; t < rows && outRow < 480; ++t, ++outRow)
            std::memcpy(dst + size_t(479 - outRow) * kCamRowBytes, line.data(), kCamRowBytes);
    }
    return true;
}

// A failed step ends the chain there, and *value may already have been written when false is
// returned. The callback takes a pointer, hence the assignments to v between the calls.
bool GannetV4l2Camera::ReadRegister(const ApertureControl& c, int reg, int* value) {
    int scratch = 0;
    int v;
    return c(false, &scratch) && (v = 255, c(true, &v)) && c(false, &scratch) && (v = 249, c(true, &v)) &&
           (v = reg, c(true, &v)) && c(false, value) && c(false, &scratch) && (v = 254, c(true, &v));
}

bool GannetV4l2Camera::WriteRegister(const ApertureControl& c, int reg, int value) {
    int scratch = 0;
    int v;
    return c(false, &scratch) && (v = 255, c(true, &v)) && c(false, &scratch) && (v = 250, c(true, &v)) &&
           (v = reg, c(true, &v)) && (v = value, c(true, &v)) && c(false, &scratch) && (v = 254, c(true, &v));
}

// One control carries both directions, cut to its low 16 bits. GetRegister and SetRegister test
// m_fd and hold the lock through the whole sequence, so that no second register access comes
// between its steps.
bool GannetV4l2Camera::Aperture(bool set, int* value) {
    v4l2_control ctl{};
    ctl.id = V4L2_CID_IRIS_ABSOLUTE;
    if (set) {
        ctl.value = *value & 0xFFFF;
        return xioctl(m_fd, VIDIOC_S_CTRL, &ctl) == 0;
    }
    if (xioctl(m_fd, VIDIOC_G_CTRL, &ctl) != 0) return false;
    *value = ctl.value & 0xFFFF;
    return true;
}

bool GannetV4l2Camera::GetRegister(int reg, int* value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return false;
    return ReadRegister([this](bool set, int* v) { return Aperture(set, v); }, reg, value);
}

bool GannetV4l2Camera::SetRegister(int reg, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0) return false;
    return WriteRegister([this](bool set, int* v) { return Aperture(set, v); }, reg, value);
}

} // namespace qv::device
