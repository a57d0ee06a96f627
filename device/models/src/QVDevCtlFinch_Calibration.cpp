// The Finch family's calibration: the factory data the scanner holds, the effective calibration
// measured while the scanner waits (kept current as it expires or the lamp's temperature changes),
// its gain and offset searches stepping around the last result, the shading rescaled by the factory
// reference, and what is sent before a page.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlFinch.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlFinch";
// Serves twice: as the life of a new calibration, and as the time an old one stays usable after
// the temperature has changed.
constexpr uint64_t kEffectiveLifeSec = 300;
// A computation that waits for the paper path to empty reads the status this often, this many times.
constexpr uint64_t kEmptyPollMillis = 100;
constexpr int kEmptyPolls = 300;
// No search takes more passes than its range has values.
constexpr int kMaxPasses = 300;

// The gain and offset parameter is stored high byte first, unlike the shading lines and image
// samples, which are read low byte first.
uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

_AGCDATA agcFromBytes(const uint8_t* b) {
    _AGCDATA a;
    a.wOffsetFront = int16_t(be16(b + 4));
    a.wOffsetBack = int16_t(be16(b + 6));
    a.wGainFront = be16(b + 10);
    a.wGainBack = be16(b + 12);
    return a;
}

// A factory table is blank when every 16-bit word is 0 or 0xFFFF.
bool blank(const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const uint16_t w = uint16_t(p[i] | p[i + 1] << 8);
        if (w != 0 && w != 0xFFFF) return false;
    }
    return true;
}

// The width is the distance between rows in samples, and it exceeds the pixels used: 2592 at 300
// dpi and 5184 at 600.
uint32_t rowWidthOf(uint32_t dpi) {
    return dpi <= 300 ? 3160 : 5360;
}

// The sample of (row, pixel): two rows of the row width, then the third.
size_t at(uint32_t rowWidth, int row, uint32_t pixel) {
    // The third row is not padded, so a line ends with its last pixel: at 300 dpi, row 2, pixel
    // 2591 is sample 2 * 3160 + 2591 = 8911, the last of 8912.
    return size_t(row) * rowWidth + pixel;
}

// One search of a calibration value, stepping by one around its anchor.
struct Search {
    Search(int start, int low, int high) : value(start), lo(low), hi(high) {}
    // lo and hi start just outside the allowed values, so an offset may be -128 to 127 and a gain
    // 0 to 63. Trials move them inwards, and the search ends at the latest when they are
    // neighbours. divisor sets the next step as a fraction of the gap.
    int value, lo, hi, divisor = 2;
    bool active = true, found = false, failed = false;
    bool hasAnchor = false;
    int anchor = 0;
    void setAnchor(int v) { hasAnchor = true, anchor = v; }
    // With an anchor of 40 the values 38 to 42 are near; without an anchor nothing is.
    bool nearAnchor(int v) const { return hasAnchor && std::abs(v - anchor) <= 2; }
};

} // namespace

uint64_t QVDevCtlFinch::NowSeconds() const {
    return m_clock->nowMicros() / 1000000;
}

void QVDevCtlFinch::RebuildCurrentAgc(const _AGCDATA& from) {
    m_currentAgc = _AGCDATA();
    m_currentAgc.wOffsetFront = from.wOffsetFront;
    m_currentAgc.wOffsetBack = from.wOffsetBack;
    m_currentAgc.wGainFront = from.wGainFront;
    m_currentAgc.wGainBack = from.wGainBack;
}

// ---- commands -----------------------------------------------------------------------------------------

uint32_t QVDevCtlFinch::GetFactoryClbData(bool setWindow, uint8_t kind, uint32_t dpi, uint8_t* buffer,
                                          uint32_t length) {
    // Kind 1 is the 28-byte gain and offset parameter, and kinds 2 to 4 are whole shading lines,
    // so the buffer length must match exactly.
    if (length < 1 || !buffer || (dpi != 300 && dpi != 600) || kind < 1 || kind > 4 ||
        (kind == 1 && length != 28) || (kind > 1 && length != FinchLineSize(dpi)))
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "GetFactoryClbData: bad parameter");
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "device not created");
    uint32_t rc;
    if (setWindow) {
        Finch_WINDOW_INFO w;
        w.xResolution = uint16_t(dpi);
        if ((rc = SetWindow(&w, WrenWndAgcRead, 0)) != QV_OK) return rc;
    }
    if ((rc = WriteFrame(0x66, "GetFactoryClbData")) != QV_OK || (rc = ReadAck(0x66, true)) != QV_OK ||
        (rc = WriteBytes(&kind, 1, QV_ERR_SEND_DATA, "GetFactoryClbData")) != QV_OK)
        return rc;
    uint32_t got = 0;
    if ((rc = m_pobjQVUSBDriver->RawReadData(buffer, length, &got)) != QV_OK) {
        m_nLastDriverError = rc;
        return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, "GetFactoryClbData");
    }
    if ((rc = ReadAck(0x66, true)) != QV_OK) return rc;
    // The length is judged after the closing acknowledgement, so a short transfer still ends the
    // exchange in step.
    if (got != length) return QV_DEVFAIL(kSrc, QV_ERR_WREN_DATA_LENGTH, "GetFactoryClbData: short data");
    return QV_OK;
}

// Phase 0 opens a stretch of calibration work and phase 1 closes it. The callers here send phase 1
// only when phase 0 was accepted.
uint32_t QVDevCtlFinch::SendAgcShdStartEnd(uint8_t phase) {
    if (phase > 1) return QV_ERR_BAD_ARGUMENT;
    const Out out{&phase, 1};
    return ControlWithData(0xC2, "SendAgcShdStartEnd", &out, 1);
}

uint32_t QVDevCtlFinch::WriteFactoryClb(uint8_t kind) {
    if (kind > 4) return QV_ERR_BAD_ARGUMENT;
    const Out out{&kind, 1};
    return ControlWithData(0x56, "WriteFactoryClb", &out, 1);
}

// ---- factory data -----------------------------------------------------------------------------------

uint32_t QVDevCtlFinch::LoadFactoryClb(uint8_t kind, uint32_t dpi, uint8_t thermistor) {
    // Kind 1 reads the gain and offset parameter; a higher kind reads the shading lines from that
    // kind up to 4. A blank table also returns QV_OK, so callers must look at m_bFactoryClbLoaded
    // and dwShdLen. A nonzero thermistor lets the factory lines serve as the effective
    // calibration.
    if (kind < 1 || kind > 4 || (dpi != 300 && dpi != 600))
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "LoadFactoryClb: bad parameter");
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    const int k = FinchClass(dpi);
    FACTORY_CLB_NEW& f = m_factory;
    EffectiveClb& eff = m_eff[k];
    FACTORY_CLB_NEW::Shd& shd = f.stFactoryShd[k];
    if (kind == 1) {
        // The parameter is tried once, and an earlier failure or blank answer also returns QV_OK
        // here. The mark stays until InitFactoryData clears it.
        if (f.m_bFactoryClbTried[k]) return QV_OK;
        f.m_bFactoryClbTried[k] = 1;
        if (f.m_bFactoryClbLoaded[k]) return QV_OK;
        eff.current = 0;
        eff.opticalErr = 0;
    } else {
        f.m_bFactoryClbTried[k] = 1;
        if (!f.m_bFactoryClbLoaded[k]) {
            eff.current = 0;
            eff.opticalErr = 0;
        }
        if (kind == 2 && shd.dwShdLen != 0) return QV_OK;
    }
    uint32_t rc;
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    if ((rc = SetWindow(&w, WrenWndAgcRead, 0)) != QV_OK) return rc;
    const uint32_t lineSize = FinchLineSize(dpi);
    std::vector<uint8_t> buffer(lineSize);
    const uint8_t lastKind = kind == 1 ? 1 : 4;
    for (uint8_t kk = kind; kk <= lastKind; ++kk) {
        if (kk == 1) {
            f.m_bFactoryClbLoaded[k] = 0;
            if ((rc = GetFactoryClbData(false, 1, dpi, buffer.data(), 28)) != QV_OK) return rc;
            // A blank parameter (never written, or erased) is no parameter.
            if (blank(buffer.data(), 28)) {
                QV_DEVLOG(kSrc, QV_OK, "factory AGC parameter is blank");
                return QV_OK;
            }
            f.stFactoryAgc[k] = agcFromBytes(buffer.data());
            std::memcpy(f.stFactoryAgcBytes[k], buffer.data(), 28);
            f.m_bFactoryClbLoaded[k] = 1;
            continue;
        }
        // The length stays zero until kind 4 has arrived, so a set broken off midway is not taken
        // as complete.
        shd.dwShdLen = 0;
        if ((rc = GetFactoryClbData(false, kk, dpi, buffer.data(), lineSize)) != QV_OK) return rc;
        if (blank(buffer.data(), lineSize)) {
            QV_DEVLOG(kSrc, QV_OK, "factory shading line is blank");
            return QV_OK;
        }
        std::vector<uint16_t>& line = kk == 2   ? shd.wFactoryBlack
                                      : kk == 3 ? shd.wFactoryWhiteRef
                                                : shd.wFactoryWhiteMeas;
        for (uint32_t i = 0; i < lineSize / 2; ++i)
            line[i] = uint16_t(buffer[2 * i] | buffer[2 * i + 1] << 8);
        if (kk == 4) shd.dwShdLen = lineSize;
    }
    if (kind == 1) {
        eff.current = 0;
        eff.opticalErr = 0;
    }
    if (thermistor != 0 && f.m_bFactoryClbLoaded[k] && shd.dwShdLen && !eff.available) {
        // At the temperature the factory measured at, the factory lines are the calibration.
        _Wren_THERMISTOR_INFO t;
        if (GetThermistor(&t) == QV_OK && t.bytes[0] == thermistor) {
            eff.agc = f.stFactoryAgc[k];
            eff.lines.wBlack = shd.wFactoryBlack;
            eff.lines.wWhite = shd.wFactoryWhiteMeas;
            eff.lines.dwLen = shd.dwShdLen;
            eff.available = 1;
            eff.sent = 0;
            eff.thermistor = thermistor;
            // The expiry is set to the present, so these lines can serve a page at once, yet the
            // next upkeep finds them expired and sets out to measure anew.
            eff.expireSec = NowSeconds();
            eff.invalidateSec = 0;
            eff.current = 1;
        }
    }
    if (kind == 1 && f.m_bFactoryClbLoaded[k]) RebuildCurrentAgc(f.stFactoryAgc[k]);
    return QV_OK;
}

// A failure at 300 dpi returns before 600 is tried, so the 600 class stays untried and a later
// call can take it up.
uint32_t QVDevCtlFinch::LoadFactoryClb_AGC() {
    for (const uint32_t dpi : {300u, 600u}) {
        const int k = FinchClass(dpi);
        if (!m_factory.m_bFactoryClbLoaded[k] && !m_factory.m_bFactoryClbTried[k])
            if (const uint32_t rc = LoadFactoryClb(1, dpi, 0); rc != QV_OK) return rc;
    }
    return QV_OK;
}

// Without reload, one table is read back and compared with the copy held; if they agree, the
// factory data and calibrations are kept. A difference, a failed read or a reload drops everything
// and loads it again. The return code is that of the comparison alone, so a failed load or
// calibration does not show in it.
uint32_t QVDevCtlFinch::InitFactoryData(bool reload) {
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    if (SendAgcShdStartEnd(0) == QV_OK) (void)SendAgcShdStartEnd(1);
    uint32_t code = QV_OK;
    bool keep = false;
    if (!reload) {
        FACTORY_CLB_NEW::Shd& shd = m_factory.stFactoryShd[2];
        if (shd.dwShdLen) {
            std::vector<uint8_t> line(kFinchClbLine300);
            code = GetFactoryClbData(true, 4, 300, line.data(), uint32_t(line.size()));
            // Only the first 200 bytes, or 100 samples, are compared. The held samples are
            // compared as they lie in memory, which matches the scanner's byte order on a
            // little-endian host.
            keep = code == QV_OK && std::memcmp(line.data(), shd.wFactoryWhiteMeas.data(), 200) == 0;
        } else if (m_factory.m_bFactoryClbLoaded[2]) {
            uint8_t agc[28];
            code = GetFactoryClbData(true, 1, 300, agc, 28);
            keep = code == QV_OK && std::memcmp(agc, m_factory.stFactoryAgcBytes[2], 28) == 0;
        }
    }
    auto clearAll = [this] {
        for (int k = 0; k < 4; ++k) {
            m_factory.m_bFactoryClbTried[k] = m_factory.m_bFactoryClbLoaded[k] = 0;
            m_factory.stFactoryShd[k].dwShdLen = 0;
            m_eff[k].available = m_eff[k].current = 0;
        }
    };
    if (!keep) clearAll();
    (void)LoadFactoryClb_AGC();
    if (SendAgcShdStartEnd(0) == QV_OK) {
        // Both classes must be loaded. If one is missing, the other is dropped as well, and the
        // tried marks are cleared so that a later call tries again.
        if (!m_factory.m_bFactoryClbLoaded[2] || !m_factory.m_bFactoryClbLoaded[3]) {
            clearAll();
        } else if (CalcEffectiveClb(nullptr, true, 300) == QV_OK) {
            (void)CalcEffectiveClb(nullptr, true, 600);
        }
        (void)SendAgcShdStartEnd(1);
    }
    return code;
}

uint32_t QVDevCtlFinch::AfterFirmware(bool downloaded) {
    // The factory data is checked against the scanner's and the calibrations made; a failure here
    // leaves them to the first page and does not stop the opening.
    if (const uint32_t rc = InitFactoryData(downloaded); rc != QV_OK)
        QV_DEVLOG(kSrc, rc, "InitFactoryData failed");
    return QV_OK;
}

// ---- effective calibration ------------------------------------------------------------------------------

uint32_t QVDevCtlFinch::CalcEffectiveClb(uint32_t* state, bool waitForEmpty, uint32_t dpi) {
    // QV_OK is returned for every outcome except a bad dpi, including an open cover, a waiting
    // page and a failed measurement. Callers learn from m_eff whether there is a calibration.
    // state collects button presses seen on the way, because the wait can be long.
    if (dpi != 300 && dpi != 600) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "CalcEffectiveClb: dpi");
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    if (state) *state = 0;
    const int k = FinchClass(dpi);
    (void)LoadFactoryClb_AGC();
    if (!m_factory.m_bFactoryClbLoaded[k] || m_eff[k].current) return QV_OK;
    auto noteButton = [state](uint16_t word) {
        if (state && (word & kWrenAdfScanButton)) *state = (word & kFinchAdfSecondState) ? 3 : 1;
    };
    Wren_ADF_INFO adf;
    for (int poll = 0;; ++poll) {
        if (GetADFInformation(&adf) != QV_OK) return QV_OK;
        noteButton(adf.word);
        if (adf.word & kWrenAdfCoverOpen) return QV_OK;
        Wren_DEVICE_STATUS status;
        if (GetHardwareStatus(&status) != QV_OK || (status.errorFlag && status.errorCode != 0)) return QV_OK;
        if ((adf.word & kWrenAdfNoPaper) || !waitForEmpty) break;
        // The paper path is in use: wait while the scanner says it is busy, never for long, and
        // give way at once to a page that waits.
        if (!status.flag || poll + 1 >= kEmptyPolls || m_bPageWaiting) return QV_OK;
        m_clock->sleepMillis(kEmptyPollMillis);
        if (m_bPageWaiting) return QV_OK;
    }
    SHDPRM_NEW lines;
    // DoAGC can return QV_OK without measuring lines, and a length still at zero shows that below.
    lines.dwLen = 0;
    const uint32_t measured = CalibrationForScan(dpi, &lines);
    // The feeder is read once more after the measurement, since a cover opened or paper fed
    // meanwhile would spoil it.
    if (GetADFInformation(&adf) != QV_OK) return QV_OK;
    noteButton(adf.word);
    EffectiveClb& eff = m_eff[k];
    const bool coverOpen = adf.word & kWrenAdfCoverOpen;
    const bool empty = adf.word & kWrenAdfNoPaper;
    // A failure under such conditions is not held against the scanner. Were it kept, the upkeep
    // would skip this class instead of trying again.
    if (eff.opticalErr && (coverOpen || (waitForEmpty && !empty))) eff.opticalErr = 0;
    if (!coverOpen && (!waitForEmpty || empty) && measured == QV_OK && lines.dwLen != 0 &&
        (m_stAgcPrm[k].ucValid & 1)) {
        eff.agc = m_stAgcPrm[k].agc;
        eff.lines = std::move(lines);
        eff.available = 1;
        eff.sent = 0;
        eff.current = 1;
        eff.invalidateSec = 0;
        _Wren_THERMISTOR_INFO t;
        // An unreadable temperature is kept as 0. The next valid reading then differs from it and
        // marks the calibration as stale.
        eff.thermistor = GetThermistor(&t) == QV_OK ? t.bytes[0] : 0;
        eff.expireSec = NowSeconds() + kEffectiveLifeSec;
        eff.opticalErr = 0;
    }
    return QV_OK;
}

uint32_t QVDevCtlFinch::CalibrationForScan(uint32_t dpi, SHDPRM_NEW* lines) {
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    return DoAGC(&w, lines);
}

// The gains and offsets go first and the shading tables after them. DoShdAndSendShd marks the
// class as sent, so a failure before that leaves it to be sent again.
uint32_t QVDevCtlFinch::SendEffectiveClb(uint32_t dpi) {
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    const int k = FinchClass(dpi);
    if (!m_factory.m_bFactoryClbLoaded[k] || !m_factory.stFactoryShd[k].dwShdLen) {
        (void)ShowOpticalErr(7);
        return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_FACTORY_CLB, "factory calibration data is not held");
    }
    EffectiveClb& eff = m_eff[k];
    if (!eff.available) return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_EFFECTIVE_CLB, "no effective calibration");
    RebuildCurrentAgc(eff.agc);
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    (void)SetWindow(&w, WrenWndAgcRead, 0);
    uint8_t bytes[28];
    eff.agc.toBytes(bytes);
    if (const uint32_t rc = SendAGCParameter(bytes, 28); rc != QV_OK) return rc;
    return DoShdAndSendShd(w);
}

// ---- upkeep
// ------------------------------------------------------------------------------------------------

uint32_t QVDevCtlFinch::CheckAndUpdateAGCShading(uint32_t resolution, uint32_t* state) {
    // Resolution 0 is the idle upkeep of both classes; 300 or 600 limits the work to one.
    // Calibrations found stale are marked first and then measured again by CalcEffectiveClb.
    if (resolution != 0 && resolution != 300 && resolution != 600)
        return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "CheckAndUpdateAGCShading: resolution");
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    Wren_ADF_INFO adf;
    if (const uint32_t rc = GetADFInformation(&adf); rc != QV_OK) return rc;
    if (state) *state = !(adf.word & kWrenAdfScanButton) ? 0 : (adf.word & kFinchAdfSecondState) ? 3 : 1;
    const bool coverOpen = adf.word & kWrenAdfCoverOpen;
    if (coverOpen || (adf.word & kWrenAdfCalibrationRestartB)) {
        for (EffectiveClb& e : m_eff) {
            // sent and current are dropped but available stays, so the old calibration can still
            // be used for a page until a new one is made. An open cover also clears the optical
            // error, which allows another try.
            e.sent = e.current = 0;
            if (coverOpen) e.opticalErr = 0;
        }
    }
    bool opened = false;
    for (const int k : {2, 3}) {
        if (resolution == 300 && k != 2) continue;
        if (resolution == 600 && k != 3) continue;
        if (resolution == 0 && m_bPageWaiting) break; // a page takes over
        EffectiveClb& e = m_eff[k];
        const uint64_t now = NowSeconds();
        if (m_factory.m_bFactoryClbLoaded[k]) {
            if (e.expireSec != 0 && e.expireSec <= now) e.sent = e.current = 0;
            _Wren_THERMISTOR_INFO t;
            const uint8_t reading = GetThermistor(&t) == QV_OK ? t.bytes[0] : 0;
            // Readings of 0 and 255, and a failed read, do not count as a change. The deadline is
            // set once: a change seen at second 1000 gives 1300, and further readings do not move
            // it.
            if (reading >= 1 && reading <= 254 && reading != e.thermistor) {
                e.sent = e.current = 0;
                if (e.invalidateSec == 0) e.invalidateSec = now + kEffectiveLifeSec;
            }
        }
        if (e.invalidateSec != 0) {
            e.sent = e.current = 0;
            // Past the deadline, idle upkeep withdraws the old calibration altogether. Clearing
            // ucValid also makes the next search start from the factory values. A call for 300 or
            // 600 skips this, so it does not take a calibration away.
            if (resolution == 0 && now >= e.invalidateSec) {
                m_stAgcPrm[k].ucValid = 0;
                e.available = 0;
                e.invalidateSec = 0;
            }
        }
        if (!opened) {
            if (SendAgcShdStartEnd(0) != QV_OK) return QV_OK;
            opened = true;
        }
        // A class whose factory data was tried and not loaded is left alone, as is one with an
        // optical error, so the upkeep does not repeat work that has already failed.
        if (!e.current && (m_factory.m_bFactoryClbLoaded[k] || !m_factory.m_bFactoryClbTried[k]) &&
            !e.opticalErr) {
            uint32_t flags = 0;
            (void)CalcEffectiveClb(&flags, true, k == 2 ? 300 : 600);
            if (state) *state |= flags & 3;
        }
    }
    if (opened) (void)SendAgcShdStartEnd(1);
    return QV_OK;
}

// Nothing is measured here: the page gets what is already available, even if it is no longer
// current. Missing factory data is loaded on the way, and an optical error from the last search
// refuses the page.
uint32_t QVDevCtlFinch::UseEffectiveClbWhenScan(uint32_t resolution) {
    std::lock_guard<std::recursive_mutex> lock(m_clbMutex);
    const uint32_t dpi = resolution <= 300 ? 300 : 600;
    const int k = FinchClass(dpi);
    EffectiveClb& e = m_eff[k];
    if (e.opticalErr) {
        (void)ShowOpticalErr(e.opticalErr == 140 ? 3 : 2);
        return QV_DEVFAIL(kSrc, QV_ERR_FINCH_OPTICAL, "the last calibration failed");
    }
    (void)ShowOpticalErr(0);
    uint32_t rc;
    if (!m_factory.m_bFactoryClbTried[k] && !m_factory.m_bFactoryClbLoaded[k]) {
        if ((rc = LoadFactoryClb(1, dpi, 0)) != QV_OK) return rc;
    }
    // The reference temperature is passed along so that the factory lines can serve when the
    // scanner stands at that temperature and no calibration is available yet.
    if (m_factory.m_bFactoryClbLoaded[k] && m_factory.stFactoryShd[k].dwShdLen == 0) {
        if ((rc = LoadFactoryClb(2, dpi, m_paraFromEEPROM.referenceTemperature)) != QV_OK) return rc;
    }
    if (m_factory.m_bFactoryClbLoaded[k] && m_factory.stFactoryShd[k].dwShdLen) {
        if (!e.available) return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_EFFECTIVE_CLB, "no effective calibration");
        if (!e.sent) return SendEffectiveClb(dpi);
        return QV_OK;
    }
    (void)ShowOpticalErr(7);
    return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_FACTORY_CLB, "no factory calibration");
}

// ---- gain and offset
// ------------------------------------------------------------------------------------------

uint32_t QVDevCtlFinch::DoAGC(const Finch_WINDOW_INFO* window, SHDPRM_NEW* lines) {
    if (!window || !lines) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "parameter is null");
    const uint32_t dpi = window->xResolution <= 300 ? 300 : 600;
    const int k = FinchClass(dpi);
    _AGCPRM prm;
    if (const uint32_t rc = DoAGCID(k, &prm); rc != QV_OK) return rc;
    if (!prm.ucValid) return QV_OK;
    m_eff[k].opticalErr = 0;
    uint8_t bytes[28];
    prm.agc.toBytes(bytes);
    // The shading lines must be measured with the gains and offsets just found, so these are sent
    // first.
    if (const uint32_t rc = SendAGCParameter(bytes, 28); rc != QV_OK) return rc;
    m_stAgcPrm[k] = prm;
    if (m_factory.m_bFactoryClbLoaded[k]) return GetShdBWAveData(dpi, lines);
    return QV_OK;
}

// The offset is searched with the lamp off and the gain with it on. The order matters because the
// gain search uses the offset already found. When the offset search fails, the gain search is left
// out.
uint32_t QVDevCtlFinch::DoAGCID(int k, _AGCPRM* prm) {
    if (!prm) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "parameter is null");
    prm->ucValid = 0;
    if (k < 2 || k > 3 || !m_factory.m_bFactoryClbLoaded[k]) return QV_OK;
    uint32_t rc;
    if ((rc = LampControl(false)) != QV_OK) return rc;
    RebuildCurrentAgc((m_stAgcPrm[k].ucValid & 1) ? m_stAgcPrm[k].agc : m_factory.stFactoryAgc[k]);
    _AGCDATA agc;
    agc.wOffsetFront = m_currentAgc.wOffsetFront;
    agc.wOffsetBack = m_currentAgc.wOffsetBack;
    // The offset search runs at a fixed gain, so its trials do not depend on the gain of the last
    // calibration. The last gains are put back before the gain search.
    agc.wGainFront = agc.wGainBack = 39;
    bool failed[2] = {false, false};
    if ((rc = AdjustOffset(k, &agc, failed)) != QV_OK) return rc;
    if (!failed[0] && !failed[1]) {
        agc.wGainFront = m_currentAgc.wGainFront;
        agc.wGainBack = m_currentAgc.wGainBack;
        if ((rc = LampControl(true)) != QV_OK) return rc;
        if ((rc = AdjustGain(k, &agc, failed, 0)) != QV_OK) return rc;
    }
    if (failed[0] || failed[1]) {
        // 140 marks the back side alone and 130 the front or both; UseEffectiveClbWhenScan passes
        // them to ShowOpticalErr as 3 and 2.
        m_eff[k].opticalErr = failed[1] && !failed[0] ? 140 : 130;
        return QV_DEVFAIL(kSrc, QV_ERR_FINCH_OPTICAL,
                          failed[0] && failed[1] ? "AGC calulation failed(both face)"
                          : failed[1]            ? "AGC calulation failed(back face)"
                                                 : "AGC calulation failed(front face)");
    }
    m_eff[k].opticalErr = 0;
    prm->agc = agc;
    prm->ucValid = 1;
    m_currentAgc = agc;
    return QV_OK;
}

// Finds the lowest offset at which the unlit line is not too dark, and gives both sides that one
// value. The caller must have the lamp off. A raised offset is taken to brighten the samples, so a
// dark trial moves lo up and a bright enough one moves hi down.
uint32_t QVDevCtlFinch::AdjustOffset(int k, _AGCDATA* agc, bool* failed) {
    if (!agc || !failed) return QV_ERR_BAD_ARGUMENT;
    if (k < 2 || k > 3) {
        failed[0] = failed[1] = true;
        return QV_ERR_GENERAL;
    }
    const uint32_t dpi = k == 3 ? 600 : 300;
    const uint32_t first = k == 3 ? 2342 : 1046, last = k == 3 ? 2841 : 1545;
    const uint32_t rowWidth = rowWidthOf(dpi);
    uint32_t rc;
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    if ((rc = SetWindow(&w, WrenWndAgcRead, 0)) != QV_OK) return rc;
    std::vector<uint8_t> block(FinchLineSize(dpi) + 8, 0);
    const int current = m_currentAgc.wOffsetFront;
    Search x(current != 0 && agc->wOffsetFront <= 127 ? agc->wOffsetFront : 0, -129, 128);
    if (current <= 127) x.setAnchor(current);
    for (int pass = 0; x.active; ++pass) {
        if (pass >= kMaxPasses) {
            x.failed = true;
            break;
        }
        _AGCDATA p = *agc;
        p.wOffsetFront = p.wOffsetBack = int16_t(x.value);
        uint8_t bytes[28];
        p.toBytes(bytes);
        if ((rc = SendAGCParameter(bytes, 28)) != QV_OK ||
            (rc = GetImg(block.data(), uint32_t(block.size()))) != QV_OK)
            return rc;
        int darkCount = 0, usableCount = 0;
        bool dark = false;
        for (int row = 0; row < 3 && !dark; ++row)
            for (uint32_t px = first; px <= last; ++px) {
                const size_t i = at(rowWidth, row, px) * 2;
                const uint16_t v = uint16_t(block[i] | block[i + 1] << 8);
                if (v <= 8192) ++usableCount;
                if (v <= 4095 && ++darkCount >= 10) {
                    dark = true;
                    break;
                }
            }
        // A line with all samples at 6000 is accepted, one at 3000 is too dark, and one at 9000 is
        // bright enough to move hi but is not accepted.
        const bool acceptable = !dark && usableCount >= 10;
        const int t = x.value;
        if (dark) {
            if (t > 126) {
                x.failed = true, x.active = false, x.hi = t;
                break;
            }
            x.lo = std::max(x.lo, t);
        } else {
            if (acceptable) x.found = true;
            if (t < -127) {
                x.failed = !acceptable, x.active = false, x.hi = t;
                break;
            }
            x.hi = std::min(x.hi, t);
        }
        if (std::abs(x.hi - x.lo) < 2 || x.hi < x.lo) {
            x.active = false;
            break;
        }
        if (x.found) {
            // Close to the last result one step is enough. If 20 was the last offset and is
            // accepted again, 19 is tried; when that is too dark, lo = 19 and hi = 20 are
            // neighbours and 20 stands after two passes.
            if (x.nearAnchor(t) && x.nearAnchor(x.hi)) {
                x.value = x.hi - 1;
            } else {
                if (acceptable) x.divisor = 3;
                // Away from the anchor the step is a third of the gap, taken from the accepted
                // end: lo = -129 and hi = 20 give q = 49, so -29 is tried. Small gaps are halved
                // instead.
                const int q = (x.hi - x.lo) / x.divisor;
                x.value = q >= 2 ? x.hi - q : (x.hi + x.lo) / 2;
            }
        } else {
            if (!x.nearAnchor(t))
                x.value = (x.hi + x.lo) / 2;
            else if (dark && t < x.hi - 1)
                x.value = t + 1;
            else if (t > x.lo + 1)
                x.value = t - 1;
            else
                x.value = (x.hi + x.lo) / 2;
            x.divisor = 2;
        }
    }
    failed[0] = !x.found || x.failed;
    failed[1] = false;
    agc->wOffsetFront = agc->wOffsetBack = failed[0] ? 0 : int16_t(x.hi);
    return QV_OK;
}

// The counterpart of AdjustOffset with the lamp on: it finds the highest gain that does not make
// the line too bright, and gives it to both sides. Here lo holds the highest gain that passed and
// hi the lowest that was too bright.
uint32_t QVDevCtlFinch::AdjustGain(int k, _AGCDATA* agc, bool* failed, unsigned short margin) {
    if (!agc || !failed) return QV_ERR_BAD_ARGUMENT;
    if (k < 2 || k > 3) {
        failed[0] = failed[1] = true;
        return QV_ERR_GENERAL;
    }
    // A larger margin would take reach below zero, and as an unsigned value it would wrap to a
    // huge limit.
    if (margin >= 36865) {
        failed[0] = failed[1] = true;
        return QV_OK;
    }
    const uint32_t dpi = k == 3 ? 600 : 300;
    const uint32_t first = 0, last = k == 3 ? 5183 : 2591;
    const uint32_t rowWidth = rowWidthOf(dpi);
    const uint32_t bright = 40960u - margin, reach = 36864u - margin;
    uint32_t rc;
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    if ((rc = SetWindow(&w, WrenWndAgcRead, 0)) != QV_OK) return rc;
    std::vector<uint8_t> block(FinchLineSize(dpi) + 8, 0);
    const int current = m_currentAgc.wGainFront;
    Search x(m_currentAgc.wOffsetFront != 0 && agc->wGainFront < 64 ? int(agc->wGainFront) : 31, -1, 64);
    if (current < 64) x.setAnchor(current);
    for (int pass = 0; x.active; ++pass) {
        if (pass >= kMaxPasses) {
            x.failed = true;
            break;
        }
        _AGCDATA p = *agc;
        p.wGainFront = p.wGainBack = uint16_t(std::max(0, x.value));
        uint8_t bytes[28];
        p.toBytes(bytes);
        if ((rc = SendAGCParameter(bytes, 28)) != QV_OK ||
            (rc = GetImg(block.data(), uint32_t(block.size()))) != QV_OK)
            return rc;
        int brightCount = 0, reachCount = 0;
        bool tooBright = false;
        for (int row = 0; row < 3 && !tooBright; ++row)
            for (uint32_t px = first; px <= last; ++px) {
                const size_t i = at(rowWidth, row, px) * 2;
                const uint16_t v = uint16_t(block[i] | block[i + 1] << 8);
                if (v >= reach) ++reachCount;
                if (v > bright && ++brightCount >= 10) {
                    tooBright = true;
                    break;
                }
            }
        const bool acceptable = !tooBright && reachCount >= 10;
        const int g = x.value;
        if (tooBright) {
            if (g <= 0) {
                x.failed = true, x.active = false, x.lo = g;
                break;
            }
            x.hi = std::min(x.hi, g);
        } else {
            if (acceptable) x.found = true;
            if (g > 62) {
                x.failed = !acceptable, x.active = false, x.lo = g;
                break;
            }
            x.lo = std::max(x.lo, g);
        }
        if (std::abs(x.hi - x.lo) < 2 || x.lo > x.hi) {
            x.active = false;
            break;
        }
        if (x.found) {
            if (x.nearAnchor(g) && x.nearAnchor(x.lo)) {
                x.value = x.lo + 1;
            } else {
                if (acceptable) x.divisor = 3;
                // The step goes upwards from the gain that passed: with lo = 40 and hi = 64 a
                // divisor of 3 gives q = 8, so 48 is tried.
                const int q = (x.hi - x.lo) / x.divisor;
                x.value = q >= 2 ? x.lo + q : (x.hi + x.lo) / 2;
            }
        } else {
            // A trial that was not too bright is itself lo by now, so the gap is halved: lo = 31
            // and hi = 64 give 47. A trial that was too bright near the anchor steps down by one
            // while there is room.
            if (g <= x.lo + 1 || !x.nearAnchor(g))
                x.value = (x.hi + x.lo) / 2;
            else if (tooBright)
                x.value = g - 1;
            else if (g < x.hi - 1)
                x.value = g + 1;
            else
                x.value = (x.hi + x.lo) / 2;
            x.divisor = 2;
        }
    }
    failed[0] = !x.found || x.failed;
    failed[1] = false;
    agc->wGainFront = agc->wGainBack = uint16_t(std::max(0, x.lo));
    return QV_OK;
}

// ---- shading
// -------------------------------------------------------------------------------------------------

void QVDevCtlFinch::GetAveLine(uint32_t first, uint32_t last, const uint16_t* data, uint32_t rowWidth,
                               uint32_t lineBytes, uint32_t count, uint16_t* ave) {
    // Each average runs down the lines at one sample position. The sum of 80 lines of 65535 is
    // 5242800 and fits 32 bits; the fraction of the average is cut off.
    const size_t stride = lineBytes / 2;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= stride) continue;
            uint32_t sum = 0;
            for (uint32_t line = 0; line < count; ++line)
                sum += data[line * stride + i];
            ave[i] = count ? uint16_t(sum / count) : 0;
        }
}

// Averages 16 lines with the lamp off for black and 80 with it on for white. dwLen goes to zero
// first and is filled in last, so a failure midway leaves the lines marked as empty.
uint32_t QVDevCtlFinch::GetShdBWAveData(uint32_t dpi, SHDPRM_NEW* lines) {
    if (!lines) return QV_ERR_BAD_ARGUMENT;
    lines->dwLen = 0;
    const uint32_t l = FinchLineSize(dpi);
    const uint32_t rowWidth = rowWidthOf(dpi);
    const uint32_t last = dpi > 300 ? 5183 : 2591;
    std::vector<uint16_t> raw;
    try {
        // The buffer is sized for the larger white read and is made of 16-bit words, so GetAveLine
        // can read it without alignment trouble.
        raw.assign((80 * size_t(l) + 8) / 2 + 1, 0);
    } catch (const std::bad_alloc&) {
        return QV_DEVFAIL(kSrc, QV_ERR_NO_MEMORY, "Memory not enought");
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(raw.data());
    uint32_t rc;
    Finch_WINDOW_INFO w;
    w.xResolution = uint16_t(dpi);
    w.lines = w.linesPerTransfer = 16;
    if ((rc = LampControl(false)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "turn off lamp failed");
    if ((rc = SetWindow(&w, WrenWndShadingRead, 0)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "SetWindow failed");
    if ((rc = GetImg(bytes, 16 * l + 8)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "get black image data failed");
    GetAveLine(0, last, raw.data(), rowWidth, l, 16, lines->wBlack.data());
    if ((rc = LampControl(true)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "turn on lamp failed");
    w.lines = w.linesPerTransfer = 80;
    if ((rc = SetWindow(&w, WrenWndShadingRead, 0)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "SetWindow failed");
    if ((rc = GetImg(bytes, 80 * l + 8)) != QV_OK) return QV_DEVFAIL(kSrc, rc, "get white image data failed");
    GetAveLine(0, last, raw.data(), rowWidth, l, 80, lines->wWhite.data());
    // The dust record is read for the correction of the sensor's marked pixels.
    if (!m_bPRNULoaded && Load_PRNU() != QV_OK) m_bPRNULoaded = false;
    lines->dwLen = l;
    return QV_OK;
}

// Scales the measured white, counted from black, by the factory's ratio of reference to
// measurement. With a factory black of 1000, reference 41000 and measurement 33000 the ratio is
// 1.25, so a white of 21000 over a black of 1000 becomes 26000.
void QVDevCtlFinch::AdjustFactoryShd(uint32_t dpi, uint32_t first, uint32_t last,
                                     const FACTORY_CLB_NEW& factory, uint16_t* white,
                                     const uint16_t* black) const {
    const int k = FinchClass(dpi);
    const FACTORY_CLB_NEW::Shd& f = factory.stFactoryShd[k];
    const uint32_t rowWidth = rowWidthOf(dpi);
    const size_t samples = FinchLineSize(dpi) / 2;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            const double b0 = f.wFactoryBlack[i], r = f.wFactoryWhiteRef[i], m = f.wFactoryWhiteMeas[i];
            // Equal factory values would divide by zero, so the white is then left as it is.
            const double ratio = m == b0 ? 1.0 : (r - b0) / (m - b0);
            const double v = black[i] + std::trunc((double(white[i]) - black[i]) * ratio);
            white[i] = uint16_t(std::clamp(v, 0.0, 65535.0));
        }
}

// Stores each black sample as its distance from the smallest, shifted right by the amount
// PackShdBHeader returns. It assigns whole table words, so it has to run before CalcShdW, which
// adds its bits to them.
void QVDevCtlFinch::CalcShdB(uint32_t first, uint32_t last, const uint16_t* black, _SHDPRM* prm,
                             uint32_t rowWidth) const {
    uint16_t m = 0xFFFF, mx = 0;
    const size_t samples = rowWidth == 3160 ? 8912 : 15904;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            m = std::min(m, black[i]);
            mx = std::max(mx, black[i]);
        }
    const uint8_t s = PackShdBHeader(prm, m, mx);
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            prm->wShdTbl[i] = black[i] > m ? uint16_t((black[i] - m) >> s) : 0;
        }
}

void QVDevCtlFinch::AdjustShdTbl(uint32_t first, uint32_t last, uint16_t* white, uint32_t rowWidth) const {
    // The rows' percentages: rows 0, 1, 2 from EEPROM bytes 165, 163, 164 (0: 100).
    const uint8_t* f = m_paraFromEEPROM.frontShading;
    const uint8_t percent[3] = {f[2], f[0], f[1]};
    const size_t samples = rowWidth == 3160 ? 8912 : 15904;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            const uint32_t pct = percent[row] ? percent[row] : 100;
            white[i] = uint16_t(std::min<uint32_t>(65535, uint32_t(white[i]) * pct / 100));
        }
}

// white is changed in place: black is taken off, the row percentages are applied, and the
// remainder is packed above the black bits. The header CalcShdB wrote must already be in prm.
void QVDevCtlFinch::CalcShdW(uint32_t first, uint32_t last, uint16_t* white, const uint16_t* black,
                             _SHDPRM* prm, uint32_t rowWidth) const {
    const size_t samples = rowWidth == 3160 ? 8912 : 15904;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            white[i] = white[i] < black[i] ? 0 : uint16_t(white[i] - black[i]);
        }
    AdjustShdTbl(first, last, white, rowWidth);
    uint16_t mw = 0xFFFF, mx = 0;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            mw = std::min(mw, white[i]);
            mx = std::max(mx, white[i]);
        }
    for (int i = 0; i < 3; ++i) {
        prm->white[2 * i] = uint8_t(mw);
        prm->white[2 * i + 1] = uint8_t(mw >> 8);
    }
    const uint8_t k = prm->black[12];
    // White gets the upper 8 + k bits of a word and leaves 8 - k to black. With k = 2 the limit is
    // 1024; a range of 30000 needs v = 5, as 30000 >> 5 is 937, and 937 << 6 still fits 16 bits.
    const uint32_t limit = uint16_t(256u << k);
    const uint32_t range = uint32_t(mx) - mw;
    uint8_t v = 0;
    while (v < 8 && range >= (limit << v))
        ++v;
    prm->white[6] = v;
    prm->white[7] = 0;
    for (int row = 0; row < 3; ++row)
        for (uint32_t p = first; p <= last; ++p) {
            const size_t i = at(rowWidth, row, p);
            if (i >= samples) continue;
            if (white[i] > mw) prm->wShdTbl[i] |= uint16_t(((white[i] - mw) >> v) << (8 - k));
        }
}

// Black and white share one table, so both commands carry the same data with their own headers,
// after the window that is given the length.
uint32_t QVDevCtlFinch::SendShdData(_SHDPRM* prm, uint32_t length, const Finch_WINDOW_INFO& window) {
    Finch_WINDOW_INFO w;
    w.xResolution = window.xResolution;
    w.lines = w.linesPerTransfer = 1;
    const uint8_t* table = reinterpret_cast<const uint8_t*>(prm->wShdTbl.data());
    uint32_t rc;
    if ((rc = SetWindow(&w, WrenWndShadingSend, length)) != QV_OK ||
        (rc = SendShdB(prm->black, 14, table, length)) != QV_OK ||
        (rc = SendShdW(prm->white, 8, table, length)) != QV_OK)
        return rc;
    return QV_OK;
}

uint32_t QVDevCtlFinch::DoShdAndSendShd(Finch_WINDOW_INFO window) {
    const uint32_t dpi = window.xResolution <= 300 ? 300 : 600;
    const int k = FinchClass(dpi);
    EffectiveClb& e = m_eff[k];
    // The upkeep clears sent when a calibration goes stale, so an unchanged one is not sent twice.
    if (e.sent) return QV_OK;
    if (!m_factory.stFactoryShd[k].dwShdLen || !m_factory.m_bFactoryClbLoaded[k])
        return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_FACTORY_CLB, "factory data is not exist");
    if (!e.lines.dwLen || !e.available)
        return QV_DEVFAIL(kSrc, QV_ERR_FINCH_NO_EFFECTIVE_CLB, "shading data is not exist");
    const uint32_t last = dpi > 300 ? 5183 : 2591;
    const uint32_t rowWidth = rowWidthOf(dpi);
    // The corrections work in place, so they are made on a copy in class 0, which DoAGCID does not
    // accept as a class to calibrate. The measured lines stay untouched, and a later send does not
    // apply the factory ratio twice.
    SHDPRM_NEW& scratch = m_eff[0].lines;
    scratch.wBlack = e.lines.wBlack;
    scratch.wWhite = e.lines.wWhite;
    AdjustFactoryShd(dpi, 0, last, m_factory, scratch.wWhite.data(), scratch.wBlack.data());
    _SHDPRM prm;
    CalcShdB(0, last, scratch.wBlack.data(), &prm, rowWidth);
    CalcShdW(0, last, scratch.wWhite.data(), scratch.wBlack.data(), &prm, rowWidth);
    const uint32_t length = FinchLineSize(dpi);
    if (const uint32_t rc = SendShdData(&prm, length, window); rc != QV_OK)
        return QV_DEVFAIL(kSrc, rc, "SendShdData failed");
    // Set after both tables have been sent without error, so a failed send is tried again for the
    // next page.
    e.sent = 1;
    return QV_OK;
}

} // namespace qv::device
