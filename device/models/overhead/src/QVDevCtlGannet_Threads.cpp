// One page of the overhead scanner: the scanning thread reads raw lines, shades and widens them;
// two middle passes per face carry them on; the imaging thread cuts the page to its window and
// writes it as a JPEG stream, strip by strip, into the face's output buffer.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlGannet.h"
#include "qv/device/QVImageServices.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace qv::device {

namespace {
// Moves a page through threads joined by line rings: ScanningThread fills the first middle ring,
// MiddleImgThread passes 0 and 1 carry the rows on to m_sepRing, and Wren_ImagingThread cuts them
// into m_imgAutoBuf. An end flag travels with the last rows, so each stage learns from its input
// ring that the page is over. DoStartScan checks the device and starts the threads through
// BeginScanningThread; DoGetImageData collects the output and joins them. The threads share
// m_stop, m_pendingError and the cancel state of the buffers, through which one failing stage
// brings down the others.
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlGannet";
// Widest line read from the scanner, in pixels at 1200 dpi; ScanningThread scales it to the scan
// resolution, so 300 dpi gives 300 * 22288 / 1200 = 5572 pixels.
constexpr uint32_t kMaxTrueWidth1200 = 22288;

// A JPEG stream written band by band into an output buffer.
class JpegStrips {
public:
    // Only the callbacks are set up here. The libjpeg object itself is created in Start, so an
    // instance that is never started has nothing to release.
    explicit JpegStrips(GannetOutputBuffer& out) : m_out(out) {
        m_cinfo.err = jpeg_std_error(&m_err.pub);
        // The standard error_exit ends the process. This one jumps back into the member function
        // that called the library, which then returns false. The cast works because pub is the
        // first member of Error.
        m_err.pub.error_exit = [](j_common_ptr c) {
            std::longjmp(reinterpret_cast<Error*>(c->err)->jump, 1);
        };
        m_dest.init_destination = [](j_compress_ptr c) { self(c)->resetDest(); };
        // libjpeg calls this when the chunk is full and expects the whole buffer to be taken,
        // whatever free_in_buffer says. Returning TRUE tells it to go on; FALSE would suspend the
        // compressor.
        m_dest.empty_output_buffer = [](j_compress_ptr c) -> boolean {
            JpegStrips* s = self(c);
            s->m_out.Append(s->m_chunk, sizeof s->m_chunk);
            s->resetDest();
            return TRUE;
        };
        // Runs from jpeg_finish_compress and hands over only the used part of the last chunk: with
        // 65000 bytes free, 536 are appended.
        m_dest.term_destination = [](j_compress_ptr c) {
            JpegStrips* s = self(c);
            s->m_out.Append(s->m_chunk, sizeof s->m_chunk - s->m_dest.free_in_buffer);
        };
    }
    ~JpegStrips() {
        if (m_started) jpeg_destroy_compress(&m_cinfo);
    }
    bool Start(uint32_t width, uint32_t height, uint16_t dpi, int quality) {
        // A jump target is valid only while the function that set it is still running, so Start,
        // Band and Finish each set their own before calling the library.
        if (setjmp(m_err.jump)) return false;
        jpeg_create_compress(&m_cinfo);
        m_started = true;
        m_cinfo.client_data = this;
        // The destination must be set after jpeg_create_compress, which clears it, and before
        // jpeg_start_compress, which already calls init_destination. That callback finds this
        // object through client_data.
        m_cinfo.dest = &m_dest;
        m_cinfo.image_width = width;
        m_cinfo.image_height = height;
        m_cinfo.input_components = 3;
        m_cinfo.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set first; quality and density
        // come afterwards because this call would overwrite them.
        jpeg_set_defaults(&m_cinfo);
        jpeg_set_quality(&m_cinfo, quality, TRUE);
        m_cinfo.density_unit = 1;
        m_cinfo.X_density = m_cinfo.Y_density = dpi;
        jpeg_start_compress(&m_cinfo, TRUE);
        return true;
    }
    bool Band(const uint8_t* rows, uint32_t count, uint32_t rowBytes) {
        if (setjmp(m_err.jump)) return false;
        // Rows beyond the height declared in Start are dropped, so a caller may pass a band that
        // runs past the end of the image.
        for (uint32_t i = 0; i < count && m_cinfo.next_scanline < m_cinfo.image_height; ++i) {
            JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(i) * rowBytes);
            jpeg_write_scanlines(&m_cinfo, &row, 1);
        }
        return true;
    }
    uint32_t Written() const { return m_cinfo.next_scanline; }
    // libjpeg reports an error when fewer rows than image_height were written, so the caller must
    // fill up a short image before this call.
    bool Finish() {
        if (setjmp(m_err.jump)) return false;
        jpeg_finish_compress(&m_cinfo);
        return true;
    }

private:
    struct Error {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
    };
    static JpegStrips* self(j_compress_ptr c) { return static_cast<JpegStrips*>(c->client_data); }
    void resetDest() {
        m_dest.next_output_byte = m_chunk;
        m_dest.free_in_buffer = sizeof m_chunk;
    }
    GannetOutputBuffer& m_out;
    jpeg_compress_struct m_cinfo{};
    Error m_err{};
    jpeg_destination_mgr m_dest{};
    JOCTET m_chunk[65536];
    bool m_started = false;
};

// The outcome of the read loop's sense table: accept the data read, read again, or an error.
enum class SenseOutcome { Accept, Retry, Error };

// Sorts sense data by key, then by qualifier or code. A combination listed with an error number
// gives Error; an unlisted one under keys 4, 5 and 0x0B leaves the code at 0 and is accepted,
// while an unlisted key is an error with code 2.
SenseOutcome ReadSense(const Gannet_SENSE& s, uint32_t* code) {
    const uint8_t k = s.senseKey, a = s.senseCode, q = s.senseQualifier;
    *code = 0;
    switch (k) {
    case 0x00:
        return SenseOutcome::Accept;
    case 0x03:
        // Under this key only qualifier 0x13 asks for another read; the others accept what was
        // read.
        return q == 0x13 ? SenseOutcome::Retry : SenseOutcome::Accept;
    case 0x04: {
        const uint8_t qs[] = {0x00, 0x01, 0x03, 0x04, 0x05, 0x06};
        const uint32_t codes[] = {0xD004000D, 0xD00400C4, 0xD00400C5, 0xD004000E, 0xD00400C3, 0xD004000F};
        for (int i = 0; i < 6; ++i)
            if (q == qs[i]) *code = codes[i];
        return *code ? SenseOutcome::Error : SenseOutcome::Accept;
    }
    case 0x05:
        if (a == 0x20) *code = 0xD0040011;
        if (a == 0x24) *code = 0xD0040012;
        if (a == 0x26) *code = 0xD0040013;
        if (a == 0x2C && q == 0x00) *code = 0xD0040014;
        if (a == 0x2C && q == 0x02) *code = 0xD0040016;
        return *code ? SenseOutcome::Error : SenseOutcome::Accept;
    case 0x0B:
        if (a == 0x48) *code = 0xD0040018;
        if (a == 0x80 && q == 0x01) *code = 0xD0040019;
        return *code ? SenseOutcome::Error : SenseOutcome::Accept;
    case 0x0F:
        *code = q == 0xFF ? 0xD0040091 : 0xD0040090;
        return SenseOutcome::Error;
    default:
        *code = 2;
        return SenseOutcome::Error;
    }
}

// Counts a page thread while it runs.
struct Live {
    std::atomic<int>& n;
    explicit Live(std::atomic<int>& c) : n(c) { ++n; }
    ~Live() { --n; }
};
} // namespace

std::atomic<void*> QVDevCtlGannet::g_pPrimitiveLibrary{nullptr};

// Centres lines of T pixels in lines of W pixels and fills the sides. With T = 960, W = 1000 and m
// = 0.98, d is 9, i is 8 and s is 20: columns 0 to 7 and 992 to 999 turn black, 8 to 19 repeat the
// first pixel, 20 to 979 are copied, and 980 to 991 repeat the last pixel.
void QVDevCtlGannet::ConvTrueImgToVirtualImg(const uint8_t* src, uint8_t* dst, uint32_t T, uint32_t W,
                                             uint32_t lines, float m) {
    const double c = W / 2.0 - 0.5;
    const uint32_t t16 = (T + 15) / 16 * 16;
    int64_t d = int64_t(std::trunc(c - c * m));
    // The black margin may not reach into the image, whose width is rounded up to a multiple of 16
    // for this limit.
    if (W >= t16) d = std::min<int64_t>(d, (int64_t(W) - t16) / 2);
    // A d of 1 or less, as with a magnification of 1 or more, gives i = 0 and so no margin at all.
    const int64_t i = std::max<int64_t>(d, 1) - 1;
    const int64_t s = (int64_t(W) - T) / 2;
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* in = src + size_t(y) * T * 3;
        uint8_t* out = dst + size_t(y) * W * 3;
        for (int64_t x = 0; x < int64_t(W); ++x) {
            uint8_t* p = out + x * 3;
            if (x < i || x >= int64_t(W) - i) {
                if (d >= 2)
                    std::memset(p, 0, 3);
                else
                    std::memcpy(p, in + (x < i ? 0 : size_t(T - 1) * 3), 3);
            } else if (x < s) {
                std::memcpy(p, in, 3);
            } else if (x < s + int64_t(T)) {
                std::memcpy(p, in + size_t(x - s) * 3, 3);
            } else {
                std::memcpy(p, in + size_t(T - 1) * 3, 3);
            }
        }
    }
}

// Page threads treat QV_ERR_CANCELLED from a ring as a quiet exit, so whoever cancels because of
// an error must have recorded it before.
void QVDevCtlGannet::CancelPageBuffers() {
    for (auto& pass : m_middleRing)
        for (auto& r : pass)
            r.Cancel();
    for (auto& r : m_sepRing)
        r.Cancel();
    for (auto& b : m_imgAutoBuf)
        b.Cancel();
}

void QVDevCtlGannet::PageThreadFailed(uint32_t code) {
    // Code 0 means a stop without an error and leaves an error recorded earlier in place. The code
    // is stored before the cancel, so it is there when the other threads and the reader come out
    // of their buffers.
    if (code != 0) m_pendingError = code;
    CancelPageBuffers();
}

uint32_t QVDevCtlGannet::DoStartScan() {
    // A stage whose primitive is missing would leave its correction out unseen: no page then.
    if (!m_primitives.HasColourStage() || !m_primitives.HasSharpnessStage() ||
        !m_primitives.HasFlickerStage() || !m_primitives.HasNoiseStage())
        return QV_DEVFAIL(kSrc, kErrNoPrimitives, "Image primitives are missing");
    Gannet_HARDWARE_STATUS st{};
    uint32_t rc = GetHardwareStatus(&st);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting Hardware Status failed");
    if (st.fingerCaught)
        return QV_DEVFAIL(kSrc, kErrFingerCaught, "Finger caught at moving part of the device may happen");
    if (!m_shading->BuffersPresent()) return kErrShadingUnusable;
    if (m_shading->Dirty()) {
        m_shading->ClearForReload();
        m_shading->LoadGannetShading(*this, m_identification);
    }
    // Without a stored header of non-zero width and line count there is nothing to shade with,
    // even when the buffers exist and a reload was tried.
    const CLBMAP_GannetSHD white = m_shading->StoredHeader(0);
    if (!(white.info.width > 0 && white.info.lines > 0)) return kErrShadingUnusable;
    GetParamsFromEEPROM();
    CalcRawWindowInfo();
    // These must be cleared before the threads start: a set m_stop would make them leave at once,
    // and m_faceLines is the running count the imaging threads continue from.
    m_stop = false;
    m_faceLines[0] = m_faceLines[1] = 0;
    m_pendingError = 0;
    if ((rc = SetWindow(&m_rawWindow[0], 0, 0)) != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "Putting window info to structure from properties failed");
    // The camera command is sent only when the LED switch succeeded. A failure here does not hold
    // up the scan.
    if (DoSendChangeIRLED(true) == QV_OK) {
        Camera_SendAndOnCameraCmd(gannetcam::CMD_CAMERA_LED_ON, false);
        DoSendChangeIRLED(false);
    }
    if ((rc = BeginScanningThread()) != QV_OK) return QV_DEVFAIL(kSrc, rc, "Start scanning thread failed");
    return QV_OK;
}

uint32_t QVDevCtlGannet::BeginScanningThread() {
    const Gannet_WINDOW_INFO& f = m_rawWindow[0];
    const uint32_t L = std::max<uint32_t>(1, f.linesPerBlock), H = f.length;
    // Blocks for the whole page, rounded up, plus two, with a limit of 100. For 3300 lines in
    // blocks of 8 that is 413 + 2, cut to 100.
    uint32_t n = std::min<uint32_t>((H + L - 1) / L + 2, 100);
    if (g_dwMaxXferSize > 0x80000) n = uint32_t(uint64_t(n) * g_dwMaxXferSize / 0x80000);
    // Tops the depth up to at least 400 lines before it is halved: 100 blocks of 2 lines hold 200,
    // so 100 more are added and count becomes 100.
    if (n * L < 400) n += (400 - n * L + L - 1) / L;
    const uint32_t count = std::max<uint32_t>(1, (n + 1) / 2);
    const uint8_t face = m_props.scanFace;
    // A scanFace of 1 means the front only and 2 the back only; other values use both faces.
    if (face != 2) {
        m_sepRing[0].Reset(f.bytesPerLine, count);
        m_imgAutoBuf[0].Reset();
    }
    if (face != 1) {
        m_sepRing[1].Reset(m_rawWindow[1].bytesPerLine, count);
        m_imgAutoBuf[1].Reset();
    }
    // The rings are reset before any thread starts because MiddleImgThread takes its row size from
    // its input ring.
    for (auto& pass : m_middleRing)
        for (auto& r : pass)
            r.Reset(f.bytesPerLine, count);
    {
        std::lock_guard<std::mutex> lock(m_pageLengthMutex);
        m_sharedPageLength = 0;
    }
    if (m_toneFlag) MakeLUTTable(m_pipelineTone, 1.0);
    struct Start {
        bool wanted;
        void (*body)(QVDevCtlGannet*);
        const char* failure;
    } starts[7] = {
        {true, [](QVDevCtlGannet* d) { d->ScanningThread(); },
         "Scanning thread creation failed(pthread_create failed)"},
        {face != 2, [](QVDevCtlGannet* d) { d->Wren_ImagingThread(0); },
         "Front image thread creation failed(pthread_create failed)"},
        {face != 1, [](QVDevCtlGannet* d) { d->Wren_ImagingThread(1); },
         "Back image thread creation failed(pthread_create failed)"},
        {true, [](QVDevCtlGannet* d) { d->MiddleImgThread(0, 0); },
         "Back image thread creation failed(pthread_create failed)"},
        {true, [](QVDevCtlGannet*) {}, "Back image thread creation failed(pthread_create failed)"},
        {true, [](QVDevCtlGannet* d) { d->MiddleImgThread(0, 1); },
         "Back image thread creation failed(pthread_create failed)"},
        {true, [](QVDevCtlGannet*) {}, "Back image thread creation failed(pthread_create failed)"},
    };
    for (int i = 0; i < 7; ++i) {
        if (!starts[i].wanted) continue;
        try {
            // The body pointer is captured by value because starts is a local array that may be
            // gone before the thread reads it. Assigning to a slot that still holds a joinable
            // thread would end the process, so the previous page must have been joined.
            m_pageThreads[i] = std::thread([this, body = starts[i].body] {
                Live live(m_livePageThreads);
                body(this);
            });
        } catch (const std::system_error&) {
            // Threads started earlier in this loop may already be waiting on a ring. Stop and
            // cancel let them out before they are joined.
            m_stop = true;
            CancelPageBuffers();
            for (auto& t : m_pageThreads)
                if (t.joinable()) t.join();
            return QV_DEVFAIL(kSrc, QV_ERR_THREAD, starts[i].failure);
        }
    }
    return QV_OK;
}

uint32_t QVDevCtlGannet::EndScanningThread() {
    m_stop = true;
    for (auto& t : m_pageThreads)
        if (t.joinable()) t.join();
    {
        std::lock_guard<std::mutex> lock(m_pageLengthMutex);
        m_sharedPageLength = 0;
    }
    // Cleared only after every join, otherwise a thread still running could miss the stop and
    // carry on.
    m_stop = false;
    return QV_OK;
}

uint32_t QVDevCtlGannet::ScanningThread() {
    const Gannet_WINDOW_INFO& f = m_rawWindow[0];
    uint32_t rc = ModeSelectOverScan();
    if (rc == QV_OK) rc = SetWindow(&f, 0, 0);
    if (rc == QV_OK) rc = Scan(0);
    if (rc != QV_OK) {
        const uint32_t checked = DoCheckReturnError(rc);
        if (checked != QV_OK) QV_DEVLOG(kSrc, checked, "Checking error failed");
        PageThreadFailed(checked);
        return checked;
    }
    const uint32_t W = f.width;
    const uint32_t T = std::min<uint32_t>(W, uint32_t(f.xRes) * kMaxTrueWidth1200 / 1200);
    Camera_SendAndOnCameraCmd(gannetcam::CMD_CAMERA_PAUSE, false);
    const uint32_t L = std::max<uint32_t>(1, f.linesPerBlock);
    uint32_t remaining = f.length; // lines still expected
    uint32_t written = 0, lineNo = 0, total = 0;
    std::vector<uint8_t> raw(size_t(L) * T * 3), wide(size_t(L) * W * 3);
    bool finished = f.length == 0;
    // Ends the scan on the device and wakes the other threads. Code 0 stands for a stop. A checked
    // error wins over the result of CancelScan, and that result is ignored when the page was
    // stopped on purpose.
    auto errorExit = [&](uint32_t code) {
        const uint32_t checked = code ? DoCheckReturnError(code) : 0;
        if (checked != QV_OK) QV_DEVLOG(kSrc, checked, "Checking error failed");
        const uint32_t cancel = CancelScan();
        const uint32_t result = checked ? checked : (m_stop ? 0 : cancel);
        PageThreadFailed(result);
        return result;
    };
    while (!finished) {
        if (m_stop) return errorExit(0);
        const uint32_t lines = std::min(L, remaining);
        const uint32_t requested = lines * T * 3;
        for (;;) {
            rc = CheckImageDataIsReady(0, T * 3 * L);
            // Status 8 means not ready yet and is polled every millisecond until it changes or a
            // stop is asked for; other results leave the loop and are judged below.
            if (rc == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 8 && !m_stop) {
                m_clock->sleepMillis(1);
                continue;
            }
            break;
        }
        if (m_stop) return errorExit(0);
        if (rc != QV_OK) return errorExit(rc);
        uint32_t got = 0;
        bool pageEnded = false;
        for (;;) {
            rc = GetImageData(0, raw.data(), requested, &got);
            if (rc == QV_OK) break;
            if (rc == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 8) {
                if (m_stop) return errorExit(0);
                continue;
            }
            // Status 2 has its reason in the sense data, which decides whether to read again,
            // fail, or keep what arrived.
            if (rc == QV_ERR_STATUS_NOT_GOOD && m_ucLastStatus == 2) {
                Gannet_SENSE s{};
                const uint32_t src = RequestSense(&s);
                if (src != QV_OK) return errorExit(src);
                uint32_t code = 0;
                const SenseOutcome o = ReadSense(s, &code);
                if (o == SenseOutcome::Retry) continue;
                if (o == SenseOutcome::Error) {
                    QV_DEVLOG(kSrc, code, "Checking condition");
                    return errorExit(code);
                }
                // The information field holds the number of bytes missing. With 133728 requested
                // and 33432 missing, 100296 bytes were read, which is 6 lines of 5572 pixels. The
                // min keeps a larger value from wrapping below zero.
                if (s.senseKey == 0 && s.valid && s.incorrectLength)
                    got = requested - std::min(requested, s.information);
                pageEnded = s.incorrectLength || s.endOfMedium;
                rc = QV_OK;
                break;
            }
            return errorExit(rc);
        }
        // A partial line at the end of the data is dropped by the division.
        const uint32_t gotLines = got / (T * 3);
        // Shading works on the true width, so it runs before the lines are widened, and it needs
        // the page line at which this block begins.
        m_shading->GannetShading(raw.data(), int(T), int(gotLines), int(lineNo));
        lineNo += gotLines;
        ConvTrueImgToVirtualImg(raw.data(), wide.data(), T, W, gotLines, m_distortion.LargestMagnification());
        const bool reachedEnd = gotLines >= remaining;
        uint32_t commit = gotLines;
        if (pageEnded || reachedEnd) {
            QV_IMAGEDATA_INFO info{};
            // A failure with status 2 is tolerated: info then keeps its zeros unless the call
            // filled it, and a zero line count sets no limit on the page length.
            if (GetImageDataInfo(0, &info) != QV_OK && m_ucLastStatus != 2) {
                QV_DEVLOG(kSrc, 1, "Scan front face or double faces, and getting image data failed");
                return errorExit(1);
            }
            const uint32_t word = info.pageLines ? info.pageLines : info.windowLines;
            total = written + gotLines;
            if (word > 0) total = std::min(total, word);
            const bool early = !reachedEnd;
            uint32_t valid = total;
            if (early && m_sizeAfterScan) {
                double first = 1.0;
                const int8_t* e = m_eepromCorrection;
                first *= (1 + e[0] / 2000.0) * (1 + e[2] / 1000.0) * (1 + e[4] / 2000.0);
                // Takes the last lines off a page that ended early: 10 when the corrections are
                // zero, 11 when e[0] is 20 and the others zero, since 10 * 1.01 is rounded up. The
                // min keeps very short pages from going below zero.
                valid = total - std::min<uint32_t>(total, uint32_t(std::ceil(10 * first)));
            }
            m_pageEnd[0] = early ? 2 : 0;
            m_pageEnd[1] = m_pageEnd[2] = uint16_t(total);
            m_pageEnd[3] = m_pageEnd[4] = uint16_t(valid);
            // Lines past the reported length are held back: with 3200 written, 8 read and a length
            // of 3205, only 5 go on. A reported length below what was already written gives 0.
            commit = total > written ? std::min(gotLines, total - written) : 0;
            finished = true;
        }
        if (m_props.scanFace == 2) commit = 0;
        rc = m_middleRing[0][0].Write(
            std::vector<uint8_t>(wide.begin(), wide.begin() + long(size_t(commit) * W * 3)), finished);
        // Another thread cancelled the ring and has recorded its own error, if there was one, so
        // this thread leaves without adding to it.
        if (rc == QV_ERR_CANCELLED) return 0;
        written += commit;
        remaining -= std::min(remaining, gotLines);
        if (remaining == 0) finished = true;
        if (finished && !(pageEnded || reachedEnd)) m_middleRing[0][0].Write({}, true);
    }
    if (f.length == 0 || written == 0) {
        m_pendingError = QV_ERR_NO_PAPER;
        CancelPageBuffers();
        return QV_ERR_NO_PAPER;
    }
    // The lamp rest: wait while the scanner reports the lamp still lit, then the LED back on.
    for (int i = 0; i < 600 && !m_stop; ++i) {
        uint8_t rec[6];
        // A query that fails ends the wait just as a cleared top bit does.
        if (GetTimeFromLampOff(rec) != QV_OK || (rec[0] & 0x80) == 0) break;
        // With 600 rounds this waits about a minute at most. EndScanningThread cuts it short
        // through m_stop, and the LED command below is still sent.
        m_clock->sleepMillis(100);
    }
    DoSendChangeIRLED(true);
    return QV_OK;
}

// Runs its stages over a sliding window. With a margin of 8 and 200 rows per read, the first round
// passes on rows 0 to 191 and keeps 184 to 199. The second round works on 216 rows, skips the 8
// context rows and passes on 192 to 391.
uint32_t QVDevCtlGannet::MiddleImgThread(int face, int pass) {
    GannetLineRing& in = m_middleRing[pass][face];
    GannetLineRing& out = pass == 0 ? m_middleRing[1][face] : m_sepRing[face];
    const uint32_t rowBytes = std::max<uint32_t>(1, in.LineBytes());
    const uint32_t width = rowBytes / 3;
    const uint32_t perCall = pass == 0 ? 200 : 72;
    const uint32_t margin = uint32_t(std::max(0, m_passMarginLines[pass]));
    // The pass's window: rows not yet handed on, with `margin` rows of context above them.
    std::vector<uint8_t> window, chunk;
    uint32_t contextRows = 0; // rows at the top of the window that were handed on already
    uint32_t windowTop = 0;   // the page line of the window's first row
    while (!m_stop) {
        bool end = false;
        uint32_t rc = in.Read(perCall * rowBytes, &chunk, &end);
        if (rc == QV_ERR_CANCELLED) return 0;
        window.insert(window.end(), chunk.begin(), chunk.end());
        const uint32_t rows = uint32_t(window.size() / rowBytes);
        // The stages work on a copy, so the window keeps its uncorrected input. Context rows are
        // processed again in the next round and must not be corrected twice.
        std::vector<uint8_t> work = window;
        // The record only points at the vector's memory, so it must not be used after that vector
        // is resized or swapped.
        auto record = [&](std::vector<uint8_t>& rowsOf) {
            KELVAIMG k;
            k.pixels = rowsOf.data();
            k.width = int32_t(width);
            k.lines = int32_t(rows);
            k.rowBytes = int32_t(rowBytes);
            k.size = int32_t(rowsOf.size());
            return k;
        };
        // Distortion correction ("C"): rows whose sources lie outside the window keep their input.
        // A stage that fails hands the window on unchanged.
        if (pass == 0 && m_distortion.LineCount() > 0 && rows > 0) {
            // Inside this block and the noise block, out is a local image that hides the output
            // ring. Here it starts as a copy, so rows the correction leaves alone keep their
            // input.
            std::vector<uint8_t> out = work;
            KELVAIMG a = record(work), b = record(out);
            if (m_distortion.ImageCorrection6(a, b, 1, int(windowTop), m_passMarginLines[0],
                                              m_passLineLimit[0], true, true))
                work.swap(out);
        }
        // Noise ("N").
        if (pass == 0 && rows > 0) {
            std::vector<uint8_t> out(work.size());
            KELVAIMG a = record(work), b = record(out);
            if (DeosNrRGBCustum(m_primitives, a, b, m_noise) == 0) work.swap(out);
        }
        // Sharpness ("D"), the last stage of the first pass.
        if (pass == 0 &&
            !m_sharpness.Apply(m_primitives, work.data(), int(width), int(rows), int(windowTop))) {
            // Sharpness changes the work rows in place, with no separate result to discard as in
            // the two stages above, so its failure ends the page.
            PageThreadFailed(QV_ERR_BAD_ARGUMENT);
            return QV_ERR_BAD_ARGUMENT;
        }
        // Colour misregistration ("I"): the chroma median over the window.
        if (pass == 1 && m_colourMargin > 0 && uint32_t(2 * m_colourMargin) < rows &&
            !AndOnIrozureHosei(m_primitives, work.data(), int(width), int(rows), m_colourMargin,
                               m_colourMargin)) {
            // Reached only when the filter ran and failed. A window too short for both margins
            // skips it without an error: a margin of 4 needs at least 9 rows.
            PageThreadFailed(QV_ERR_BAD_ARGUMENT);
            return QV_ERR_BAD_ARGUMENT;
        }
        // Flicker ("F"), the last stage of the second pass.
        if (pass == 1 && !FlickerFilter7(m_primitives, work.data(), int(width), int(rows))) {
            PageThreadFailed(QV_ERR_BAD_ARGUMENT);
            return QV_ERR_BAD_ARGUMENT;
        }
        // Rows with context below them go on; at the end of the page all that are left.
        const uint32_t ready = end ? rows : (rows > margin ? rows - margin : 0);
        const uint32_t from = std::min(contextRows, ready);
        // Written even when no row is ready, because the end flag must reach the next stage.
        rc = out.Write(std::vector<uint8_t>(work.begin() + long(size_t(from) * rowBytes),
                                            work.begin() + long(size_t(ready) * rowBytes)),
                       end);
        if (rc == QV_ERR_CANCELLED) return 0;
        if (end) return 0;
        // Keeps margin rows that were already passed on as context for the next round, along with
        // the rows still waiting. windowTop moves by the number of rows dropped, so it still names
        // the page line of the first one.
        const uint32_t keepFrom = ready > margin ? ready - margin : 0;
        window.erase(window.begin(), window.begin() + long(size_t(keepFrom) * rowBytes));
        contextRows = ready - keepFrom;
        windowTop += keepFrom;
    }
    CancelPageBuffers();
    return 0;
}

uint32_t QVDevCtlGannet::Wren_ImagingThread(int face) {
    if (m_stop) {
        CancelPageBuffers();
        return 0;
    }
    const Gannet_WINDOW_INFO& raw = m_rawWindow[face];
    const Gannet_WINDOW_INFO& target = m_targetWindow;
    GannetLineRing& in = m_sepRing[face];
    const uint32_t rowBytes = raw.bytesPerLine;
    // The top lines that only the scanner's run-in produced.
    std::vector<uint8_t> chunk;
    bool end = false;
    uint32_t skip = raw.skipLines;
    while (skip > 0 && !end) {
        const uint32_t rc = in.Read(std::min<uint32_t>(skip, 256) * rowBytes, &chunk, &end);
        if (rc == QV_ERR_CANCELLED) return 0;
        skip -= std::min<uint32_t>(skip, uint32_t(chunk.size() / rowBytes));
        if (m_stop) return 0;
    }
    // The page cut to the target window: centred horizontally, at most the window's length.
    const uint32_t outW = target.width1200 * target.xRes / 1200;
    const uint32_t left = raw.width >= outW ? (raw.width - outW) / 2 : 0;
    const uint32_t cut = std::min(outW, raw.width);
    const uint32_t height = target.length;
    const bool jpegOut = (m_controlPara[1] & 0x80) != 0;
    JpegStrips jpeg(m_imgAutoBuf[face]);
    if (jpegOut && !jpeg.Start(cut, height, target.xRes, 85)) {
        PageThreadFailed(QV_ERR_BAD_ARGUMENT);
        return QV_ERR_BAD_ARGUMENT;
    }
    // Reads in multiples of 16 lines: a block size of 32 gives 64 lines, and sizes below 16 give
    // 16.
    const uint32_t perChunk = 16 * std::max<uint32_t>(1, raw.linesPerBlock / 8);
    std::vector<uint8_t> rows;
    // Starts out black, which is what fills the JPEG if the page delivers no lines at all.
    std::vector<uint8_t> last(size_t(cut) * 3, 0);
    while (!m_stop && !end && m_faceLines[face] < height) {
        const uint32_t want = std::min(perChunk, height - m_faceLines[face]);
        const uint32_t rc = in.Read(want * rowBytes, &chunk, &end);
        if (rc == QV_ERR_CANCELLED) return 0;
        const uint32_t n = uint32_t(chunk.size() / rowBytes);
        rows.resize(size_t(n) * cut * 3);
        for (uint32_t y = 0; y < n; ++y)
            std::memcpy(rows.data() + size_t(y) * cut * 3,
                        chunk.data() + size_t(y) * rowBytes + size_t(left) * 3, size_t(cut) * 3);
        if (m_toneFlag)
            for (uint8_t& b : rows)
                b = m_pipelineTone[b];
        if (n) std::memcpy(last.data(), rows.data() + size_t(n - 1) * cut * 3, last.size());
        if (!jpegOut) {
            m_imgAutoBuf[face].Append(rows.data(), rows.size());
        } else if (!jpeg.Band(rows.data(), n, cut * 3)) {
            PageThreadFailed(QV_ERR_BAD_ARGUMENT);
            return QV_ERR_BAD_ARGUMENT;
        }
        m_faceLines[face] += n;
    }
    if (m_stop) {
        CancelPageBuffers();
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_pageLengthMutex);
        // The first face to finish sets the length; the zero test keeps the other from writing it
        // again.
        if (m_sharedPageLength == 0) m_sharedPageLength = height;
    }
    // The stream keeps the height of its header: a short page repeats its last line, and the page
    // loop writes the real height into the header afterwards. Plain lines end where the page did.
    while (jpegOut && jpeg.Written() < height)
        if (!jpeg.Band(last.data(), 1, cut * 3)) break;
    if (jpegOut && !jpeg.Finish()) {
        PageThreadFailed(QV_ERR_BAD_ARGUMENT);
        return QV_ERR_BAD_ARGUMENT;
    }
    // Comes after jpeg.Finish, which appends the last part of the stream to this buffer.
    m_imgAutoBuf[face].Finish();
    return 0;
}

uint32_t QVDevCtlGannet::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                        uint32_t* backLength) {
    *front = *back = nullptr;
    *frontLength = *backLength = 0;
    uint32_t rc = QV_OK;
    const uint8_t face = m_props.scanFace;
    if (face != 2) {
        rc = m_imgAutoBuf[0].OutputPtr(front, frontLength);
        if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "The m_ImgAutoBuf[0].OutputPtr() function returns an error");
    }
    if (face != 1 && rc == QV_OK) {
        rc = m_imgAutoBuf[1].OutputPtr(back, backLength);
        if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "The m_ImgAutoBuf[1].OutputPtr() function returns an error");
    }
    // Must follow the OutputPtr calls: it raises m_stop, and an imaging thread that sees this
    // before it is done cancels the output buffers.
    EndScanningThread();
    if (rc == QV_OK && (m_controlPara[1] & 0x80)) {
        // The threads are joined by now, so the line count is final. A page of 3000 lines in a
        // window of 3300 was encoded with 3300 rows and gets 3000 in its header.
        if (*front && m_faceLines[0]) ChangeJPEGHeight(*front, *frontLength, m_faceLines[0]);
        if (*back && m_faceLines[1]) ChangeJPEGHeight(*back, *backLength, m_faceLines[1]);
    }
    // A recorded error comes before the buffer's result, which may only say that the buffers were
    // cancelled.
    if (m_pendingError != 0) return QV_DEVFAIL(kSrc, m_pendingError.load(), "Current error code");
    // A cancel with no recorded error is a plain stop and counts as success, so QV_OK alone does
    // not promise image data.
    return rc == QV_ERR_CANCELLED ? uint32_t(QV_OK) : rc;
}

uint32_t QVDevCtlGannet::DoClearDeviceDataBuf(bool) {
    // Cancelling first releases threads that wait on a ring; the joins that follow have no time
    // limit.
    CancelPageBuffers();
    EndScanningThread();
    return QV_OK;
}

uint32_t QVDevCtlGannet::DoAdjustmentAfterPageScan(bool afterPage, QV_IMAGEDATA_INFO* info) {
    // The mode is decided only on calls with afterPage set; other calls use the value remembered
    // from the last one.
    if (afterPage) m_sizeAfterPageMode = (m_props.paperSize == 0x8040 || m_props.paperSize == 0x8041) ? 1 : 0;
    const uint8_t side = m_props.scanFace == 2 ? 0x80 : 0;
    if (m_sizeAfterPageMode == 1) {
        const uint32_t rc = GetImageDataInfoAfterPageScan(side, info);
        if (rc != QV_OK)
            QV_DEVLOG(kSrc, rc,
                      side ? "Scan back face, and getting image data failed"
                           : "Scan front face or double faces, and getting image data failed");
        return rc;
    }
    uint16_t length = 0;
    const uint32_t rc = GetPaperLength(side, &length);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc,
                  side ? "Scan back face, and getting paper length fails"
                       : "Scan front face or double faces, and getting paper length failed");
        return rc;
    }
    // On this path only pageLines is filled in; the other fields of info stay as the caller left
    // them.
    info->pageLines = length;
    return QV_OK;
}

} // namespace qv::device
