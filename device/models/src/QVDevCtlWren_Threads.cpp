// The Wren family's page threads: the scanning thread reads the raw stream and splits every raw line
// into a front and a back line in the two rings; each side's imaging thread drops the lines above its
// page and runs the software image pipeline over its ring into the side's output buffer.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/device/QVScanHost.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr uint16_t kRingBlocks = 100;

// The raw line's planes by raw X resolution: the pixels of a plane (e) with wide lines, on the
// Heroni and on the other models; and the output width.
struct Geometry {
    uint16_t upTo;
    uint32_t wide, heroni, other, width;
};
constexpr Geometry kGeometry[] = {
    {150, 2960, 1360, 1480, 1296},
    {225, 4320, 2064, 2100, 1944},
    {300, 6640, 2752, 2800, 2592},
    {0xFFFF, 5440, 5440, 5440, 5184},
};

const Geometry& geometryOf(uint16_t xResolution) {
    for (const Geometry& g : kGeometry)
        if (xResolution <= g.upTo) return g;
    return kGeometry[3];
}

// The baseline start-of-frame segment of a JPEG stream, walking its segments within `length`.
const uint8_t* FindSOF0(const uint8_t* jpeg, uint32_t length) {
    if (length < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return nullptr;
    for (uint32_t at = 2; at + 9 <= length;) {
        if (jpeg[at] != 0xFF) return nullptr;
        if (jpeg[at + 1] == 0xC0) return jpeg + at;
        if (jpeg[at + 1] == 0xDA) return nullptr;
        at += 2 + uint32_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return nullptr;
}

void sleep100ms() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

uint32_t QVDevCtlWren::RingUnitSize() const {
    const uint16_t x = m_reqWindow.xResolution;
    return 3 * (x < 151 ? 1296 : x < 226 ? 1944 : x < 301 ? 2592 : 5184);
}

void QVDevCtlWren::NewReadDataTo2Pages(const uint8_t* raw, uint32_t lines, uint8_t* front,
                                       uint8_t* back) const {
    const uint32_t w = m_rawWidth;
    for (uint32_t y = 0; y < lines; ++y, raw += m_rawStride) {
        const uint8_t* blue = raw + m_planeOffset[0];
        const uint8_t* red = raw + m_planeOffset[1];
        const uint8_t* green = raw + m_planeOffset[2];
        uint8_t* f = front ? front + size_t(y) * w * 3 : nullptr;
        uint8_t* k = back ? back + size_t(y) * w * 3 : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            if (f) {
                f[3 * x] = red[3 * x];
                f[3 * x + 1] = green[3 * x];
                f[3 * x + 2] = blue[3 * x];
            }
            if (k) {
                uint8_t* p = k + 3 * (w - 1 - x); // the back line is mirrored
                p[0] = red[3 * x + 1];
                p[1] = green[3 * x + 1];
                p[2] = blue[3 * x + 1];
            }
        }
    }
}

void QVDevCtlWren::CancelReadImageData() {
    for (int side = 0; side < 2; ++side) {
        m_SepImageBuf[side].RequestCancel();
        m_ImgAutoBuf[side].RequestCancel();
    }
}

uint32_t QVDevCtlWren::BeginScanningThread() {
    const Wren_WINDOW_INFO& f = m_rawWindow[0];
    const uint8_t face = m_props.scanFace;
    try {
        m_transfer.assign(size_t(f.linesPerTransfer) * f.bytesPerLine + 8, 0);
    } catch (const std::bad_alloc&) {
        return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "mem not enough (NewHandle failed)");
    }
    const uint32_t unit = RingUnitSize();
    if (face != 2) {
        if (m_SepImageBuf[0].ResetBuffer(unit, m_rawWindow[0].linesPerTransfer, kRingBlocks) != QV_BUF_OK)
            return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "mem not enough (m_SepImageBuf[0].ResetBuffer failed)");
        m_ImgAutoBuf[0].ResetBuffer();
    }
    if (face != 1) {
        if (m_SepImageBuf[1].ResetBuffer(unit, m_rawWindow[1].linesPerTransfer, kRingBlocks) != QV_BUF_OK)
            return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "mem not enough (m_SepImageBuf[1].ResetBuffer failed)");
        m_ImgAutoBuf[1].ResetBuffer();
    }
    m_bStopThreads = 0;
    m_firmImage.SetOverScan(m_bOverScan);
    m_firmImage.SetLengthDetection(m_bLengthDetect);
    m_firmImage.SetHardwareType(m_ucHardWareType);
    m_firmImage.SetFinchGeometry(FinchGeometry());
    try {
        m_scanningThread = std::thread([this] { ScanningThread(); });
        if (face != 2) m_imagingThread[0] = std::thread([this] { Wren_ImagingThread(0); });
        if (face != 1) m_imagingThread[1] = std::thread([this] { Wren_ImagingThread(1); });
    } catch (const std::system_error&) {
        m_bStopThreads = 1;
        CancelReadImageData();
        EndScanningThread();
        return QV_DEVFAIL(kSrc, QV_ERR_THREAD, "Thread creation failed");
    }
    return QV_OK;
}

void QVDevCtlWren::EndScanningThread() {
    m_bStopThreads = 1;
    if (m_scanningThread.joinable()) m_scanningThread.join();
    for (std::thread& t : m_imagingThread)
        if (t.joinable()) t.join();
    m_ImgAutoBuf[0].ResetBuffer();
    m_ImgAutoBuf[1].ResetBuffer();
    m_firmImage.ResetFinalPageLength();
    m_firmImage.EndConverters();
    m_bStopThreads = 0;
}

void QVDevCtlWren::ScanningThread() {
    uint32_t rc;
    if ((rc = LampControl(true)) != QV_OK || (rc = SetWindow(&m_rawWindow[0], WrenWndScan, 0)) != QV_OK) {
        CancelReadImageData();
        m_nScanError = rc;
        return;
    }
    const Wren_WINDOW_INFO& f = m_rawWindow[0];
    const uint64_t s = f.bytesPerLine, l = f.lines, n = f.linesPerTransfer ? f.linesPerTransfer : 1;
    const uint64_t chunk = s * n + 8;
    const uint64_t total = s * l + 8 * ((s * l + s * n - 1) / (s * n));

    // The raw split geometry of this resolution.
    const Geometry& g = geometryOf(f.xResolution);
    const uint32_t e = m_bWideLineFlag ? g.wide : m_ucHardWareType == 23 ? g.heroni : g.other;
    m_rawWidth = g.width;
    m_rawStride = 6 * e + 3 * g.width;
    m_planeOffset[0] = 0;
    m_planeOffset[1] = 3 * e;
    m_planeOffset[2] = 6 * e;

    if ((rc = StartGetImageDataOfPage()) != QV_OK) {
        CancelReadImageData();
        m_nScanError = rc;
        return;
    }
    if (total == 0) return;
    const uint8_t face = m_props.scanFace;
    uint32_t linesDone = 0;
    uint64_t remaining = total;
    bool done[2] = {face == 2, face == 1};
    const uint32_t unit = RingUnitSize();
    auto endWith = [&](uint32_t code) {
        const uint32_t cancel = CancelScan();
        CancelReadImageData();
        m_nScanError = code ? code : cancel;
    };
    while (!m_bStopThreads) {
        const uint32_t request = uint32_t(std::min(chunk, remaining));
        uint32_t received = 0;
        Wren_ADF_IMAGE_INFO info;
        if ((rc = GetImageDataCmd()) != QV_OK ||
            (rc = GetImageData(m_transfer.data(), request, &received)) != QV_OK ||
            (rc = GetImageLenInfo(&info)) != QV_OK) {
            endWith(rc);
            return;
        }
        m_imageLenInfo = info;
        if (info.words[0] & kWrenImageFlagError) {
            Wren_DEVICE_STATUS status;
            uint32_t code = GetHardwareStatus(&status);
            if (code == QV_OK) code = ProperError(status.errorCode);
            endWith(code);
            return;
        }
        char* block[2] = {nullptr, nullptr};
        for (int side = 0; side < 2; ++side) {
            if (done[side]) continue;
            rc = m_SepImageBuf[side].GetBlockPtrToWrite(&block[side], kBufWaitForever);
            if (rc == QV_BUF_CANCELLED) {
                endWith(0);
                return;
            }
            if (rc != QV_BUF_OK) {
                QV_DEVLOG(kSrc, rc,
                          side ? "m_SepImageBuf[1].GetBlockPtrToWrite failed"
                               : "m_SepImageBuf[0].GetBlockPtrToWrite failed");
                endWith(rc);
                return;
            }
        }
        // How many lines of this chunk belong to each side's page: a side whose reported length ends
        // within the chunk ends there.
        uint32_t lines[2] = {0, 0};
        bool endsNow[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            if (done[side]) continue;
            const uint32_t r = info.words[1 + side];
            if (r == l || r <= linesDone || linesDone + n < r) {
                lines[side] = uint32_t(n);
            } else {
                lines[side] = r - linesDone;
                endsNow[side] = true;
            }
        }
        for (int side = 0; side < 2; ++side)
            if (endsNow[side]) done[side] = true;
        bool streamEnds = false;
        if (done[0] && done[1])
            remaining = 0;
        else if (remaining > received)
            remaining -= received;
        else
            remaining = 0, streamEnds = true;
        const uint32_t most = std::max(lines[0], lines[1]);
        const uint32_t available = uint32_t(std::min<uint64_t>(most, received / std::max<uint64_t>(s, 1)));
        NewReadDataTo2Pages(m_transfer.data(), available, reinterpret_cast<uint8_t*>(block[0]),
                            reinterpret_cast<uint8_t*>(block[1]));
        for (int side = 0; side < 2; ++side) {
            if (!block[side]) continue;
            const bool end = done[side] || streamEnds;
            m_SepImageBuf[side].EndWriteBlock(std::min(lines[side], available) * unit, end);
            if (streamEnds) done[side] = true;
        }
        linesDone += most;
        if (remaining == 0) return;
    }
    endWith(0);
}

void QVDevCtlWren::Wren_ImagingThread(int side) {
    if (m_bStopThreads) {
        CancelReadImageData();
        return;
    }
    const uint8_t face = m_props.scanFace;
    if ((side == 0 && face == 2) || (side == 1 && face == 1)) return;
    QVDevCtlWren_LoopBuffer& ring = m_SepImageBuf[side];
    const Wren_WINDOW_INFO& raw = m_rawWindow[side];
    // The lines above this side's page.
    uint64_t skip = uint64_t(RingUnitSize()) * raw.linesToSkip;
    while (skip > 0 && !m_bStopThreads) {
        const uint32_t held = ring.FilledBytes();
        if (held > 0) {
            uint32_t freed = 0;
            bool end = false;
            const uint32_t rc =
                ring.FreeBuffer(uint32_t(std::min<uint64_t>(held, skip)), &freed, &end, kBufWaitForever);
            if (rc == QV_BUF_CANCELLED) return;
            if (rc != QV_BUF_OK) {
                CancelReadImageData();
                m_nScanError = rc;
                return;
            }
            skip -= freed;
            if (end && skip > 0) break;
        }
        if (skip > 0) sleep100ms();
    }
    if (m_bStopThreads) {
        CancelReadImageData();
        return;
    }
    _quillon_image_info input;
    input.colourMode = raw.composition;
    input.xResolution = raw.xResolution;
    input.yResolution = raw.yResolution;
    input.width = RingUnitSize() / 3;
    input.length = 0;
    input.xOffset = raw.upperLeftX;
    input.yOffset = raw.upperLeftY;
    input.paperWidth = raw.paperWidth;
    input.paperLength = raw.paperLength;
    input.bitsPerSample = 8;
    input.bytesPerLine = RingUnitSize();
    input.skipLines = raw.linesToSkip;
    input.imageBytes = raw.bytesPerLine * raw.linesToSkip;
    _quillon_image_info output;
    ConvertWinInfo2QlnImgInfo(&m_reqWindow, &output);
    _quillon_image_info step = output;
    step.yOffset = 0;
    uint32_t k = 16 * std::max<uint32_t>(1, raw.linesPerTransfer / 8);
    uint32_t produced = 0;
    while (!m_bStopThreads) {
        bool last = false;
        if (produced + k >= output.length) {
            k = output.length - produced;
            last = true;
        }
        step.length = k;
        const int r = m_firmImage.ExecImageProc(side, &ring, &input, &m_paraFromEEPROM, &m_ImgAutoBuf[side],
                                                last ? k * ring.UnitSize() : 0, &step, &m_controlPara, 0,
                                                &output, nullptr, last);
        if (r == kFirmStripDone || r == kFirmPageFinished) {
            produced += r == kFirmStripDone && !last ? k : std::min(step.length, k);
            step.yOffset = produced;
            m_deliveredLines[side] = produced;
            if (r == kFirmPageFinished || last) {
                m_firmImage.SetFinalPageLengthOnce(output.length);
                return;
            }
            continue;
        }
        if (r == kFirmCancelled) return;
        CancelReadImageData();
        m_nScanError = r == kFirmNoMemory ? QV_ERR_NO_MEMORY : QV_ERR_BAD_ARGUMENT;
        return;
    }
}

uint32_t QVDevCtlWren::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                      uint32_t* backLength) {
    if (!front || !frontLength || !back || !backLength) return QV_ERR_BAD_ARGUMENT;
    *front = *back = nullptr;
    *frontLength = *backLength = 0;
    const uint8_t face = m_props.scanFace;
    uint32_t rc = QV_OK;
    auto take = [&](int side, uint8_t** out, uint32_t* length) -> uint32_t {
        char* block = nullptr;
        uint32_t size = 0;
        const uint32_t r = m_ImgAutoBuf[side].OutputPtr(&block, &size);
        if (r != QV_BUF_OK) {
            QV_DEVLOG(kSrc, r,
                      side ? "The m_ImgAutoBuf[1].OutputPtr() function returns an error"
                           : "The m_ImgAutoBuf[0].OutputPtr() function returns an error");
            return r;
        }
        *out = reinterpret_cast<uint8_t*>(block);
        *length = size;
        return QV_OK;
    };
    if (face != 2) rc = take(0, front, frontLength);
    if (rc == QV_OK && face != 1) rc = take(1, back, backLength);
    EndScanningThread();
    // A page of detected length carries its real height.
    const uint8_t* streams[2] = {*front, *back};
    for (int side = 0; side < 2; ++side) {
        if (!streams[side] || m_deliveredLines[side] == 0) continue;
        if (uint8_t* sof = const_cast<uint8_t*>(FindSOF0(streams[side], side ? *backLength : *frontLength))) {
            sof[5] = uint8_t(m_deliveredLines[side] >> 8);
            sof[6] = uint8_t(m_deliveredLines[side]);
        }
    }
    if (m_nScanError != 0) {
        std::free(*front);
        std::free(*back);
        *front = *back = nullptr;
        *frontLength = *backLength = 0;
        return QV_DEVFAIL(kSrc, m_nScanError, "Return current error");
    }
    return rc == QV_ERR_CANCELLED ? QV_OK : rc;
}

uint32_t QVDevCtlWren::CreateMainScanThread() {
    return StartScanThread(&QVDevCtl::ScanPapers);
}

uint32_t QVDevCtlWren::DoClearDeviceDataBuf(bool) {
    CancelReadImageData();
    EndScanningThread();
    return QV_OK;
}

} // namespace qv::device
