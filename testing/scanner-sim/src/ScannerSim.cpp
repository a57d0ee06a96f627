/*
 * Plays a document scanner on a simulated USB bus, so host code can be run against scripted
 * sheets, delays and faults. A transfer enters through SimLink and reaches onWrite or onRead,
 * which step each scanner through a command block, an optional data phase and a status block.
 * Commands fill the reply, status and sense fields, and the next reads hand these out. Each
 * scanner has its own mutex and the bus has another; where both are held, the bus mutex is taken
 * first. Hot-plug handlers are called with neither held.
 */
#include "qv/scannersim/ScannerSim.h"

#include "qv/usb/UsbErrors.h"

#include <algorithm>
#include <cstring>

namespace qv::scannersim {

using namespace qv::usb;

namespace {

constexpr uint8_t STATUS_GOOD = 0x00;
constexpr uint8_t STATUS_CHECK = 0x02;
constexpr uint8_t STATUS_BUSY = 0x08;

// Reads n bytes, high byte first. Bytes past the end count as zero, so a short command yields a
// smaller number instead of an out-of-range read. With n = 3, the bytes 00 01 02 give 0x102 = 258.
uint32_t be(const std::vector<uint8_t>& c, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | (at + i < c.size() ? c[at + i] : 0);
    return v;
}

// Writes the low n bytes of value, high byte first, and drops higher ones: 300 with n = 2 becomes
// 01 2C. The vector is not grown, so the caller must have sized it to at least at + n.
void putBe(std::vector<uint8_t>& v, size_t at, uint32_t value, int n) {
    for (int i = 0; i < n; ++i)
        v[at + i] = uint8_t(value >> (8 * (n - 1 - i)));
}

// Takes the first 16 bytes and keeps their padding spaces, which is why the keywords are compared
// with space-filled 16-character strings. Shorter data gives a shorter string that matches none of
// them.
std::string trimKeyword(const std::vector<uint8_t>& data) {
    std::string k(data.begin(), data.begin() + std::min<size_t>(16, data.size()));
    return k;
}

} // namespace

SimScanner::SimScanner(SimConfig config, Clock* clock)
    : m_config(std::move(config)), m_clock(clock ? clock : &SystemClock::instance()), m_eeprom(512, 0),
      m_hosei(56, 0), m_offset(6, 0) {
    // The hardware info reply copies exactly 16 and 4 bytes out of these strings, so they must
    // have at least these lengths before the first command.
    m_config.productName.resize(16, ' ');
    m_config.firmware.resize(4, '0');
}

// For a name made only of spaces the search returns npos, and adding 1 wraps to 0, so the result
// is an empty string.
usb::UsbDeviceInfo SimScanner::info() const {
    usb::UsbDeviceInfo i;
    i.vendorId = m_config.vendorId;
    i.productId = m_config.productId;
    i.locationId = m_config.locationId;
    i.deviceAddress = m_config.deviceAddress;
    // The product string is the inquiry name without its padding.
    i.productName = m_config.productName.substr(0, m_config.productName.find_last_not_of(' ') + 1);
    return i;
}

void SimScanner::addSheet(Sheet sheet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hopper.push_back(std::move(sheet));
}

size_t SimScanner::sheetsInHopper() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hopper.size();
}

size_t SimScanner::sheetsFed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fed;
}

void SimScanner::setCoverOpen(bool open) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_coverOpen = open;
}

void SimScanner::pressScanButton(bool longPress) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scanButton = true;
    m_longPress = longPress;
}

// Counts down on lamp-on commands, not on time: with 2, the first two are answered "becoming
// ready" and the third succeeds.
void SimScanner::setLampWarmupPolls(int polls) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lampPolls = polls;
}

void SimScanner::setUnitBusyPolls(int polls) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unitBusyPolls = polls;
}

void SimScanner::setBusyAnswerCost(uint64_t micros) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busyCost = micros;
}

// Keeps the low 24 bits in EEPROM bytes 100 to 102, high byte first, so 0x012345 is stored as 01
// 23 45. The host sees it when it reads the EEPROM by diagnostic keyword.
void SimScanner::setSerialNumber(uint32_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eeprom[100] = uint8_t(n >> 16);
    m_eeprom[101] = uint8_t(n >> 8);
    m_eeprom[102] = uint8_t(n);
}

void SimScanner::setCounters(uint32_t total, uint32_t roller, uint32_t pad) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_total = total;
    m_roller = roller;
    m_pad = pad;
}

uint32_t SimScanner::totalCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_total;
}
uint32_t SimScanner::rollerCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_roller;
}
uint32_t SimScanner::padCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pad;
}

void SimScanner::addFault(FaultHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(hook);
}

// Holds one condition at a time: a second call before the first has been reported replaces it.
void SimScanner::forceCheckCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forced = true;
    m_forcedKey = key;
    m_forcedAsc = asc;
    m_forcedAscq = ascq;
}

void SimScanner::setStatusExtraBits(uint8_t bits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusExtra = bits;
}

std::vector<std::vector<uint8_t>> SimScanner::cdbs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cdbs;
}

// Returns the latest data block sent for this opcode, including one that was then refused for its
// length. An opcode without data gives an empty vector.
std::vector<uint8_t> SimScanner::lastDataOut(uint8_t opcode) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dataOut.find(opcode);
    return it == m_dataOut.end() ? std::vector<uint8_t>() : it->second;
}

std::map<uint8_t, std::vector<uint8_t>> SimScanner::modePages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modePages;
}

std::vector<std::string> SimScanner::diagnosticKeywords() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keywords;
}

int SimScanner::clearHaltCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clearHalts;
}

bool SimScanner::removed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_removed;
}

// Finds the first queued fault that applies to this pipe and removes it; the caller holds the
// mutex. Matching hooks passed on the way have their skip lowered, while those behind the chosen
// one stay untouched. With two hooks for the same pipe, skip 0 and skip 1, the first transfer
// takes the first hook, the second lowers the other to 0 and the third takes it.
bool SimScanner::takeFault(PipeSel pipe, FaultHook* out) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->pipe != PipeSel::Any && it->pipe != pipe) continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        *out = *it;
        m_faults.erase(it);
        return true;
    }
    return false;
}

// Ends a command that has no more data to move: the next read returns the status block.
void SimScanner::finish(uint8_t status) {
    m_status = status;
    m_phase = Phase::Status;
}

// Stores the sense values until REQUEST SENSE fetches them. Because it moves on to the status
// phase, a command that must still answer a data read has to set the phase to DataIn afterwards.
void SimScanner::checkCondition(uint8_t key, uint8_t asc, uint8_t ascq, bool ili, bool eom) {
    m_senseKey = key;
    m_asc = asc;
    m_ascq = ascq;
    m_ili = ili;
    m_eom = eom;
    finish(STATUS_CHECK);
}

uint32_t SimScanner::onClearHalt() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_removed) return kUsbErrNoDevice;
    ++m_clearHalts;
    return kUsbOk;
}

// Takes one bulk write, either as a command block or as the data of the command before it,
// depending on the phase. The whole exchange runs under the mutex, including the simulated
// time-out sleep.
uint32_t SimScanner::onWrite(const uint8_t* data, uint32_t length, uint32_t timeoutMs, uint32_t* sent) {
    bool removedNow = false;
    uint32_t rc = kUsbOk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *sent = 0;
        if (m_removed) return kUsbErrNoDevice;
        FaultHook f;
        if (takeFault(PipeSel::Out, &f)) {
            switch (f.fault) {
            case CallFault::Timeout:
                // The data is dropped and the phase stays as it was, so the same write can be
                // repeated after the time-out.
                m_clock->sleepMillis(timeoutMs);
                return kUsbErrTimeout;
            case CallFault::Stall:
                m_phase = Phase::Command;
                return kUsbErrStall;
            case CallFault::BadStatusSignature:
                // The write itself goes through; the next status block then carries the wrong
                // first byte.
                m_badSignature = true;
                break;
            case CallFault::ShortRead:
                break;
            case CallFault::Removal:
                m_removed = true;
                removedNow = true;
                rc = kUsbErrNoDevice;
                break;
            }
        }
        // An installed protocol object receives the raw bytes and replaces the command, data and
        // status phases altogether.
        if (!removedNow && m_protocol) {
            if (m_protocol->write(std::vector<uint8_t>(data, data + length)))
                *sent = length;
            else
                rc = kUsbErrStall;
        } else if (!removedNow) {
            std::vector<uint8_t> block(data, data + length);
            if (m_phase == Phase::Command) {
                // The length is tested first, so an empty write never reads data[0].
                if (length != 31 || data[0] != 0x43) {
                    rc = kUsbErrStall; // not a command block
                } else {
                    // Leaves 31 - 19 = 12 command bytes, which is why handleCommand can index c[0]
                    // to c[8] without checking the size.
                    m_cdb.assign(block.begin() + 19, block.end());
                    m_cdbs.push_back(m_cdb);
                    *sent = length;
                    handleCommand();
                }
            } else if (m_phase == Phase::DataOut) {
                *sent = length;
                // Recorded before the data is judged, so refused blocks can be inspected too.
                m_dataOut[m_cdb[0]] = block;
                handleDataOut(block);
            } else {
                // The unread reply or status is given up, and the host has to send its command
                // block again.
                rc = kUsbErrStall; // the device expected to be read
                m_phase = Phase::Command;
            }
        }
    }
    // Called after the scanner's mutex is released, because the bus takes its own mutex here.
    // Plugging takes the bus mutex first and the scanner's second, so calling with the scanner's
    // held could deadlock.
    if (removedNow && m_bus) m_bus->removedByFault(this);
    return rc;
}

// Answers one bulk read according to the phase: the reply data first, then the 13-byte status
// block, then nothing until a new command arrives. A reply of zero length still uses up one read.
uint32_t SimScanner::onRead(uint8_t* data, uint32_t capacity, uint32_t timeoutMs, uint32_t* received) {
    bool removedNow = false;
    uint32_t rc = kUsbOk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *received = 0;
        if (m_removed) return kUsbErrNoDevice;
        FaultHook f;
        bool haveFault = takeFault(PipeSel::In, &f);
        if (haveFault && f.fault == CallFault::Timeout) {
            m_clock->sleepMillis(timeoutMs);
            return kUsbErrTimeout;
        }
        if (haveFault && f.fault == CallFault::Stall) {
            m_phase = Phase::Command;
            return kUsbErrStall;
        }
        if (haveFault && f.fault == CallFault::Removal) {
            m_removed = true;
            removedNow = true;
            rc = kUsbErrNoDevice;
        }
        // Set before the reply is built, so if this read is for the status block, that very block
        // is spoiled; if it is for data, the status after it is.
        if (haveFault && f.fault == CallFault::BadStatusSignature) m_badSignature = true;
        if (!removedNow) {
            std::vector<uint8_t> out;
            if (m_protocol) {
                std::optional<std::vector<uint8_t>> reply = m_protocol->read(capacity);
                if (!reply) {
                    m_clock->sleepMillis(timeoutMs);
                    return kUsbErrTimeout;
                }
                out = std::move(*reply);
                if (out.size() > capacity) out.resize(capacity);
            } else if (m_phase == Phase::DataIn) {
                out = m_dataIn;
                if (hostileNow()) spoilDataIn(&out);
                // The phase moves on even if the host's buffer is too small. A 96-byte reply read
                // with room for 64 delivers 64 bytes and an overrun, and the other 32 are lost.
                m_phase = Phase::Status;
                if (out.size() > capacity) {
                    out.resize(capacity);
                    rc = kUsbErrOverrun;
                }
            } else if (m_phase == Phase::Status) {
                out.assign(13, 0);
                // 0x53 is the expected first byte of a status block; 0x58 stands in for a damaged
                // one. The flag is cleared below, so one fault spoils one block.
                out[0] = m_badSignature ? 0x58 : 0x53;
                out[9] = uint8_t(m_status | m_statusExtra);
                if (hostileNow()) {
                    static constexpr uint8_t kStatuses[] = {0x00, 0x02, 0x08, 0x18, 0xFF};
                    out[9] = kStatuses[m_hostile() % sizeof kStatuses];
                }
                m_badSignature = false;
                m_phase = Phase::Command;
                if (out.size() > capacity) out.resize(capacity);
            } else {
                // Nothing to send: the host waits until its time-out.
                m_clock->sleepMillis(timeoutMs);
                return kUsbErrTimeout;
            }
            // Shortens what the host receives, while the phase has already advanced. The
            // comparison keeps the unsigned subtraction from wrapping: 13 bytes shortened by 20
            // give 0.
            if (haveFault && f.fault == CallFault::ShortRead)
                out.resize(out.size() > f.shortBy ? out.size() - f.shortBy : 0);
            if (!out.empty()) std::memcpy(data, out.data(), out.size());
            *received = uint32_t(out.size());
        }
    }
    if (removedNow && m_bus) m_bus->removedByFault(this);
    return rc;
}

// Damages a reply in one of four ways drawn from m_hostile(). The reply may shrink but never
// grows.
void SimScanner::spoilDataIn(std::vector<uint8_t>* out) {
    switch (m_hostile() % 4) {
    case 0: // a few bytes flipped
        // The mask lies between 1 and 255, so no XOR leaves its byte as it was. The empty test
        // also prevents a modulo by zero.
        for (int i = 0; i < 4 && !out->empty(); ++i)
            (*out)[m_hostile() % out->size()] ^= uint8_t(1 + m_hostile() % 255);
        break;
    case 1: // cut short
        // The remainder is smaller than the size, so a reply that has any bytes loses at least
        // one.
        out->resize(out->empty() ? 0 : m_hostile() % out->size());
        break;
    case 2: // a sense reply with a made-up residue and flags
        if (!m_cdb.empty() && m_cdb[0] == 0x03 && out->size() >= 7) {
            (*out)[2] = uint8_t(m_hostile());
            for (int i = 3; i < 7; ++i)
                (*out)[size_t(i)] = uint8_t(m_hostile());
        }
        break;
    default: // every byte made up
        for (auto& b : *out)
            b = uint8_t(m_hostile());
        break;
    }
}

// Builds the status from the bytes set by the test and then ORs in the live state, so a preset bit
// is not cleared by it. At least 12 bytes are made, which keeps the fixed indices up to 7 valid.
std::vector<uint8_t> SimScanner::hardwareStatus() {
    // The Curlew family answers as many bytes as the host asks for (32 or 48).
    std::vector<uint8_t> s(m_config.family == Family::Curlew ? std::max<size_t>(m_cdb[8], 12) : 12, 0);
    // Bytes preset beyond the length of this reply are left out.
    for (const auto& [i, v] : m_statusBytes)
        if (i < s.size()) s[i] = v;
    if (m_coverOpen) s[3] |= 0x20;
    if (m_scanButton) s[4] |= 0x01;
    if (m_longPress) s[4] |= 0x20;
    if (m_hopper.empty())
        s[6] |= 0x80;
    else if (m_config.family == Family::Curlew)
        s[2] |= 0x80; // a sheet is inserted in the feeder
    if (m_multiFeedFlag) {
        s[6] |= 0x01;
        s[7] = 0x55;
    }
    m_scanButton = false; // the press is reported once
    m_longPress = false;
    return s;
}

// Answers the keyword left by the preceding SEND DIAGNOSTIC, cut to the allocation the host gave.
// An unknown or empty keyword yields no bytes and sets known to false.
std::vector<uint8_t> SimScanner::diagnosticReply(uint32_t allocation, bool* known) {
    std::vector<uint8_t> r;
    *known = true;
    const std::string& k = m_pendingKeyword;
    if (k == "READ COUNT      ") {
        // Counters go out low byte first: four bytes of total, then three each for roller and pad.
        // A total of 300 (0x12C) starts the reply with 2C 01 00 00.
        r.assign(10, 0);
        for (int i = 0; i < 4; ++i)
            r[i] = uint8_t(m_total >> (8 * i));
        for (int i = 0; i < 3; ++i) {
            r[4 + i] = uint8_t(m_roller >> (8 * i));
            r[7 + i] = uint8_t(m_pad >> (8 * i));
        }
    } else if (k == "GET HOSEI PARA  ") {
        r = m_hosei;
    } else if (k == "GET OFFSET MAIN ") {
        r = m_offset;
    } else if (k == "GET FIRST DATE  ") {
        r = {0, m_date[0], m_date[1], m_date[2]};
    } else if (k == "DEBUG,E2T,RED   " || k == "DEBUG,E2T,RED  W") {
        r = m_eeprom;
    } else if (k == "GET DEVICE ID   ") {
        // Unlike the counters, the serial goes out high byte first. The prefix follows at byte 6,
        // at most four characters, and the bytes in between stay zero.
        r.assign(12, 0);
        for (int i = 0; i < 4; ++i)
            r[i] = uint8_t(m_config.deviceSerial >> (8 * (3 - i)));
        for (size_t i = 0; i < 4 && i < m_config.serialPrefix.size(); ++i)
            r[6 + i] = uint8_t(m_config.serialPrefix[i]);
    } else if (k == "GET FIRMVERSION ") {
        r.assign(64, 0);
        std::memcpy(r.data(), m_config.firmware.data(), std::min<size_t>(4, m_config.firmware.size()));
    } else if (k == "GET POWOFF TIME ") {
        r = {m_powerOff[0], m_powerOff[1]};
    } else if (k == "GET BTR SAVE TIM") {
        r = {m_batterySave[0], m_batterySave[1]};
    } else {
        *known = false;
    }
    if (r.size() > allocation) r.resize(allocation);
    return r;
}

void SimScanner::setHardwareStatusByte(size_t index, uint8_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusBytes[index] = value;
}

// A positive count is used up by one per check; a negative one is never counted down, so the sheet
// does not leave until this is set again.
void SimScanner::setPaperEndBusyChecks(int checks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paperEndChecks = checks;
}

// Runs one command from m_cdb and chooses the next phase: DataOut to wait for the host's data,
// DataIn with m_dataIn filled, or Status when the command is done. The caller holds the mutex.
void SimScanner::handleCommand() {
    const auto& c = m_cdb;
    m_dataIn.clear();
    // A forced condition answers any command except REQUEST SENSE.
    if (m_forced && c[0] != 0x03) {
        m_forced = false;
        const uint8_t op = c[0];
        if (op == 0x24 || op == 0x15 || op == 0x2A || op == 0x1B || op == 0x1D) {
            // The announced length must be noted here as well, because handleDataOut compares the
            // block with it before it reports the forced condition.
            m_dataOutLength = op == 0x2A ? be(c, 6, 3) : op == 0x24 ? be(c, 6, 3) : c[4];
            m_phase = Phase::DataOut;
            m_forced = true; // answered after the data phase
            return;
        }
        // These commands make the host read data before status. The reply is empty, so that read
        // returns zero bytes and the status follows in its usual place.
        const bool dataIn = op == 0x12 || op == 0xC2 || op == 0x28 || op == 0x1C;
        m_senseKey = m_forcedKey;
        m_asc = m_forcedAsc;
        m_ascq = m_forcedAscq;
        m_ili = m_eom = false;
        m_status = STATUS_CHECK;
        m_phase = dataIn ? Phase::DataIn : Phase::Status;
        return;
    }
    // The overhead family gets the first chance at a command; those it does not handle fall
    // through to the common ones below.
    if (m_config.family == Family::Overhead && overheadCommand()) return;
    switch (c[0]) {
    case 0x00: // TEST UNIT READY
        if (m_unitBusyPolls > 0) {
            --m_unitBusyPolls;
            if (m_busyCost) m_clock->sleepMicros(m_busyCost);
            finish(STATUS_BUSY);
        } else {
            finish(STATUS_GOOD);
        }
        return;
    case 0x03: { // REQUEST SENSE
        // Built with at least 18 bytes so the fixed positions exist, then cut to the requested
        // length. A request for 14 bytes still reports 18 - 8 = 10 in byte 7, the length that
        // follows byte 7 in the full reply.
        std::vector<uint8_t> s(std::max<uint32_t>(c[4], 18), 0);
        s[0] = 0x70;
        s[2] = uint8_t((m_senseKey & 0x0F) | (m_ili ? 0x20 : 0) | (m_eom ? 0x40 : 0));
        s[7] = uint8_t(s.size() - 8);
        for (int i = 0; i < 4; ++i)
            s[3 + i] = uint8_t(m_information >> (24 - 8 * i));
        s[12] = m_asc;
        s[13] = m_ascq;
        // The device error code needs bytes 20 and 21, so it is given only when the host asks for
        // 22 bytes or more.
        if (s.size() >= 22) {
            s[20] = uint8_t(m_deviceErrorCode >> 8);
            s[21] = uint8_t(m_deviceErrorCode);
        }
        s.resize(c[4]);
        m_dataIn = s;
        // Sense is reported once: a second request without a new error gets key 0.
        m_senseKey = m_asc = m_ascq = 0;
        m_ili = m_eom = false;
        m_information = 0;
        m_status = STATUS_GOOD;
        m_phase = Phase::DataIn;
        return;
    }
    case 0x12: { // GET HARDWARE INFO
        if (m_config.family == Family::Curlew && (c[1] & 1) && c[2] == 0xF0) {
            std::vector<uint8_t> r = m_config.vendorPage;
            // Cuts a longer page and fills a shorter one with zeros, so the reply has the
            // requested length up to 144 bytes.
            r.resize(std::min<size_t>(144, c[4]));
            m_dataIn = r;
            m_status = STATUS_GOOD;
            m_phase = Phase::DataIn;
            return;
        }
        std::vector<uint8_t> r(96, 0);
        std::memcpy(&r[16], m_config.productName.data(), 16);
        std::memcpy(&r[32], m_config.firmware.data(), 4);
        r.resize(std::min<size_t>(r.size(), c[4]));
        m_dataIn = r;
        m_status = STATUS_GOOD;
        m_phase = Phase::DataIn;
        return;
    }
    case 0xC2: // GET HARDWARE STATUS
        m_dataIn = hardwareStatus();
        m_status = STATUS_GOOD;
        m_phase = Phase::DataIn;
        return;
    case 0x24: // SET WINDOW
        m_dataOutLength = be(c, 6, 3);
        m_phase = Phase::DataOut;
        return;
    case 0x15: // MODE SELECT
    case 0x1B: // SCAN
        m_dataOutLength = c[4];
        m_phase = Phase::DataOut;
        return;
    case 0x1D: // SEND DIAGNOSTIC: the newer families announce up to 24 bits
        m_dataOutLength = be(c, 2, 3);
        m_phase = Phase::DataOut;
        return;
    case 0x2A: // SEND (tone table)
        m_dataOutLength = be(c, 6, 3);
        m_phase = Phase::DataOut;
        return;
    case 0x31: {         // PAPER CONTROL
        if (c[1] == 0) { // eject
            m_loaded = false;
            m_scanning = false;
            finish(STATUS_GOOD);
            return;
        }
        // The cover is tested before the hopper, so an open cover with no paper is reported as an
        // open cover.
        if (m_coverOpen) {
            checkCondition(3, 0, 0x02);
            return;
        }
        if (m_hopper.empty()) {
            checkCondition(3, 0, 0x03);
            return;
        }
        // Takes the next sheet in place of the current one. Scanning is switched off with it, so a
        // SCAN command must come before image reads; SCAN also resets the read positions, which
        // belong to the old sheet.
        m_current = std::move(m_hopper.front());
        m_hopper.pop_front();
        m_loaded = true;
        m_scanning = false;
        m_multiFeedFlag = false;
        ++m_fed;
        ++m_total;
        ++m_roller;
        ++m_pad;
        finish(STATUS_GOOD);
        return;
    }
    case 0xF1: {
        // The function code is taken from byte 1, or from byte 4 when byte 1 is zero.
        const uint8_t sub = c[1] ? c[1] : c[4];
        if (sub == 0x09 && m_paperEndChecks != 0) { // paper-end check: the sheet has not left yet
            if (m_paperEndChecks > 0) --m_paperEndChecks;
            checkCondition(2, 0x04, 0x01);
            return;
        }
        if (sub == 0x05) { // lamp on
            // Sense 2/04/01 tells the host that the unit is not ready yet but on its way, so it
            // should ask again.
            if (m_lampPolls > 0) {
                --m_lampPolls;
                checkCondition(2, 0x04, 0x01);
            } else {
                finish(STATUS_GOOD);
            }
        } else if (sub == 0x04) { // cancel reading
            m_scanning = false;
            m_loaded = false;
            finish(STATUS_GOOD);
        } else if (sub == 0x10 && c[1] == 0x10) { // readiness (byte 4 codes are panel controls)
            checkReady(c[2]);
        } else {
            finish(STATUS_GOOD);
        }
        return;
    }
    case 0x28: { // READ
        const uint8_t side = c[5];
        if (c[2] == 0x00) {
            readImage(side, be(c, 6, 3));
            return;
        }
        if (!m_loaded) {
            m_dataIn.assign(c[2] == 0x80 ? 24 : 8, 0);
            checkCondition(5, 0x2C, 0x00);
            // Overrides the status phase set by checkCondition. Otherwise the host's data read
            // would receive the status block in place of the zeroed reply.
            m_phase = Phase::DataIn;
            return;
        }
        if (c[2] == 0x80) {
            std::vector<uint8_t> r(24, 0);
            // The 24-byte reply holds the width at 0 and the line count at 4 and again at 12. The
            // other codes get 8 bytes with the line count as two bytes at 4.
            putBe(r, 0, m_current.pixelsPerLine, 4);
            putBe(r, 4, m_current.lines, 4);
            putBe(r, 12, m_current.lines, 4);
            m_dataIn = r;
        } else {
            std::vector<uint8_t> r(8, 0);
            putBe(r, 4, m_current.lines, 2);
            m_dataIn = r;
        }
        m_status = STATUS_GOOD;
        m_phase = Phase::DataIn;
        return;
    }
    case 0x1C: { // RECEIVE DIAGNOSTIC
        // Asked only if the extension accepted the last SEND DIAGNOSTIC. If it declines here, the
        // built-in keywords are tried.
        if (m_extension && m_extensionPending) {
            uint8_t status = STATUS_GOOD;
            if (m_extension->receiveDiagnostic(be(c, 2, 3), &m_dataIn, &status)) {
                if (m_dataIn.size() > be(c, 2, 3)) m_dataIn.resize(be(c, 2, 3));
                if (status == STATUS_CHECK) {
                    m_senseKey = 5;
                    m_asc = 0x2C;
                    m_ascq = 0;
                }
                m_status = status;
                m_phase = Phase::DataIn;
                return;
            }
        }
        bool known = false;
        m_dataIn = diagnosticReply(be(c, 3, 2), &known);
        // A keyword is answered once; another RECEIVE without a new SEND ends in a check
        // condition.
        m_pendingKeyword.clear();
        if (!known) {
            m_senseKey = 5;
            m_asc = 0x2C;
            m_ascq = 0;
            m_status = STATUS_CHECK;
        } else {
            m_status = STATUS_GOOD;
        }
        m_phase = Phase::DataIn;
        return;
    }
    default:
        checkCondition(5, 0x20, 0x00);
        return;
    }
}

// Finishes a command whose data has arrived; every path leaves the phase at Status. The caller
// holds the mutex.
void SimScanner::handleDataOut(const std::vector<uint8_t>& data) {
    const uint8_t op = m_cdb[0];
    // The extension sees a diagnostic before the built-in keywords and before the length check, so
    // it is given the announced length to judge for itself. A forced condition bypasses it.
    if (op == 0x1D && m_extension && !m_forced) {
        uint8_t status = STATUS_GOOD;
        if (m_extension->sendDiagnostic(data, m_dataOutLength, &status)) {
            m_keywords.push_back(trimKeyword(data));
            m_extensionPending = status == STATUS_GOOD;
            if (status == STATUS_CHECK)
                checkCondition(5, 0x26, 0x00);
            else
                finish(status);
            return;
        }
    }
    // A diagnostic that the extension did not take must not leave it waiting, or it would answer
    // the RECEIVE meant for a built-in keyword.
    if (op == 0x1D) m_extensionPending = false;
    // Tested ahead of the forced condition, so a block of the wrong length leaves that condition
    // waiting for another command.
    if (data.size() != m_dataOutLength) {
        checkCondition(5, 0x26, 0x00);
        return;
    }
    if (m_forced) {
        m_forced = false;
        checkCondition(m_forcedKey, m_forcedAsc, m_forcedAscq);
        return;
    }
    switch (op) {
    case 0x15:
        // Skips the 4-byte header and files the rest under its first byte, the page code. Shorter
        // data is accepted but stores nothing.
        if (data.size() > 4) m_modePages[data[4]] = std::vector<uint8_t>(data.begin() + 4, data.end());
        finish(STATUS_GOOD);
        return;
    case 0x1B: { // SCAN: the windows to read
        if (m_config.family == Family::Overhead && !m_loaded) {
            // The page under the head is taken as the scan starts; without one the head sweeps over
            // an empty mat that yields no lines.
            m_current = Sheet{};
            if (!m_hopper.empty()) {
                m_current = std::move(m_hopper.front());
                m_hopper.pop_front();
            }
            m_loaded = true;
            ++m_fed;
        }
        if (!m_loaded) {
            checkCondition(5, 0x2C, 0x00);
            return;
        }
        m_scanning = true;
        // The data lists window codes: 0x80 selects the back, index 1, and any other code the
        // front. The bytes 00 80 make both sides active.
        m_sideActive[0] = m_sideActive[1] = false;
        for (uint8_t w : data)
            m_sideActive[w == 0x80 ? 1 : 0] = true;
        m_sidePos[0] = m_sidePos[1] = 0;
        m_sideDone[0] = m_sideDone[1] = false;
        finish(STATUS_GOOD);
        return;
    }
    case 0x1D: {
        const std::string k = trimKeyword(data);
        // Noted before it is recognised, so diagnosticKeywords() also lists keywords that are
        // refused below.
        m_keywords.push_back(k);
        if (m_config.family == Family::Overhead && overheadKeyword(k, data)) return;
        if (k == "READ COUNT CLR 1") {
            m_roller = 0;
        } else if (k == "READ COUNT CLR 2") {
            m_pad = 0;
        } else if (k == "FIRST READ DATE " && data.size() >= 20) {
            // A setting with too little data fails its condition and drops to the last branch,
            // which refuses it like an unknown keyword.
            m_date[0] = data[17];
            m_date[1] = data[18];
            m_date[2] = data[19];
        } else if (k == "SET POWOFF TIME " && data.size() == 18) {
            m_powerOff[0] = data[16];
            m_powerOff[1] = data[17];
        } else if (k == "SET BTR SAVE TIM" && data.size() == 18) {
            m_batterySave[0] = data[16];
            m_batterySave[1] = data[17];
        } else if (k == "END WAITING SCAN") {
        } else if (k == "DEBUG,E2T,WRT  W" && data.size() == 21) {
            // The position is two bytes, high byte first: 01 02 means 258. The value is held back
            // until the save keyword arrives, so an EEPROM read before then shows the old byte.
            m_eepromPending = {uint32_t(data[16]) << 8 | data[17], data[20]};
        } else if (k == "DEBUG,E2T,WRT   " && data.size() >= 18 && data.size() == 18u + data[17]) {
            // position and length in one byte each, then the bytes; kept until the save
            m_eepromPendingRun.assign(data.begin() + 16, data.end());
        } else if (k == "DEBUG,E2P,WRT   ") {
            // the pending byte goes to the EEPROM
            const auto [pos, value] = m_eepromPending;
            // With m_eepromWritesLost set, the save still reports success but the EEPROM keeps its
            // old contents, which lets a test see whether the host reads back what it wrote.
            if (pos < m_eeprom.size() && !m_eepromWritesLost) m_eeprom[pos] = value;
            if (!m_eepromPendingRun.empty() && !m_eepromWritesLost) {
                const size_t at = m_eepromPendingRun[0];
                // Data starts at index 2, after position and length. A run of 64 02 AA BB (hex)
                // puts AA at 100 and BB at 101; bytes that would pass the end of the EEPROM are
                // dropped.
                for (size_t i = 2; i < m_eepromPendingRun.size() && at + i - 2 < m_eeprom.size(); ++i)
                    m_eeprom[at + i - 2] = m_eepromPendingRun[i];
            }
            m_eepromPendingRun.clear();
        } else if (k == "GET DEVICE ID   " || k == "GET FIRMVERSION " || k == "GET POWOFF TIME " ||
                   k == "GET BTR SAVE TIM") {
            m_pendingKeyword = k;
        } else if (k == "SET PRE READMODE") {
            // window size for the pre-read; nothing to keep beyond the data-out record
        } else if (k == "READ COUNT      " || k == "GET HOSEI PARA  " || k == "GET OFFSET MAIN " ||
                   k == "GET FIRST DATE  " || k == "DEBUG,E2T,RED   " || k == "DEBUG,E2T,RED  W") {
            m_pendingKeyword = k;
        } else {
            checkCondition(5, 0x26, 0x00);
            return;
        }
        finish(STATUS_GOOD);
        return;
    }
    default: // SET WINDOW, SEND: kept in the data-out record
        finish(STATUS_GOOD);
        return;
    }
}

// Tells the host whether image data can be read for a side. It needs a started scan, then uses up
// the sheet's busy polls, one per call, before it looks at the order of the sides.
void SimScanner::checkReady(uint8_t side) {
    const int s = side == 0x80 ? 1 : 0;
    if (!m_scanning) {
        checkCondition(5, 0x2C, 0x00);
        return;
    }
    if (m_current.busyPolls > 0) {
        --m_current.busyPolls;
        if (m_busyCost) m_clock->sleepMicros(m_busyCost);
        finish(STATUS_BUSY);
        return;
    }
    if (duplexInterleaved() && s == 1 && m_sideActive[0] && m_sidePos[0] == 0 && !m_sideDone[0]) {
        // The back has no data before the front started to arrive.
        checkCondition(3, 0x00, 0x13);
        return;
    }
    finish(STATUS_GOOD);
}

// Fills m_dataIn with the next piece of one side and sets the matching status. Errors set the
// sense fields directly and stay in the DataIn phase, because the host reads data, here of zero
// length, before the status.
void SimScanner::readImage(uint8_t side, uint32_t length) {
    int s = side == 0x80 ? 1 : 0;
    // The newer family reads a one-sided scan with the front's code, whichever side it scans.
    if (m_config.family == Family::Curlew && s == 0 && !m_sideActive[0] && m_sideActive[1]) s = 1;
    m_dataIn.clear();
    m_phase = Phase::DataIn;
    if (!m_scanning || !m_sideActive[s]) {
        m_senseKey = 5;
        m_asc = 0x2C;
        m_ascq = 0;
        m_status = STATUS_CHECK;
        return;
    }
    // Must stay the same test as in checkReady; otherwise a side reported as ready could then fail
    // to read.
    if (duplexInterleaved() && s == 1 && m_sideActive[0] && m_sidePos[0] == 0 && !m_sideDone[0]) {
        m_senseKey = 3;
        m_asc = 0;
        m_ascq = 0x13;
        m_ili = m_eom = false;
        m_status = STATUS_CHECK;
        return;
    }
    if (m_current.fault == SheetFault::NoData) {
        m_senseKey = 3;
        m_asc = 0;
        m_ascq = 0x13;
        m_ili = m_eom = false;
        m_status = STATUS_CHECK;
        return;
    }
    const std::vector<uint8_t>& img = s == 0 ? m_current.front : m_current.back;
    if (m_current.fault == SheetFault::StrangeSense) {
        m_senseKey = 3;
        m_asc = 0x44;
        m_ascq = 0x55;
        m_ili = m_eom = false;
        m_status = STATUS_CHECK;
        return;
    }
    // Faults strike while the front is read.
    const bool readFault = m_current.fault != SheetFault::None && m_current.fault != SheetFault::Busy &&
                           m_current.fault != SheetFault::StrangeSense &&
                           m_current.fault != SheetFault::NoEndOfMedium;
    // The fault appears once that many front bytes have been delivered. With faultAfterBytes =
    // 1000 and reads of 600 on a longer image, the host gets 600, then 400, and the third read
    // reports the fault.
    if (s == 0 && readFault && m_sidePos[0] >= m_current.faultAfterBytes) {
        m_ili = m_eom = false;
        m_senseKey = 3;
        m_asc = 0;
        if (m_current.fault == SheetFault::Jam) {
            m_ascq = 0x01;
        } else if (m_current.fault == SheetFault::CoverOpen) {
            m_ascq = 0x02;
            // The cover stays open after the fault, so loading another sheet fails until
            // setCoverOpen(false).
            m_coverOpen = true;
        } else { // multi-feed
            if (duplexInterleaved()) {
                // The ultrasonic sensor reports through the status; the sheet reads normally.
                m_multiFeedFlag = true;
                // Cleared before the method calls itself, or the same branch would be taken again
                // without end.
                m_current.fault = SheetFault::None;
                readImage(side, length);
                return;
            }
            m_ascq = 0x07;
            m_multiFeedFlag = true;
        }
        m_status = STATUS_CHECK;
        m_scanning = false;
        return;
    }
    uint32_t limit = length;
    if (s == 0 && readFault && m_current.faultAfterBytes > m_sidePos[0])
        limit = std::min<uint32_t>(limit, uint32_t(m_current.faultAfterBytes - m_sidePos[0]));
    // The position grows by n, which is never more than what remains, so this subtraction does not
    // wrap while the sheet stays the same.
    const size_t remaining = img.size() - m_sidePos[s];
    const size_t n = std::min<size_t>(limit, remaining);
    m_dataIn.assign(img.begin() + long(m_sidePos[s]), img.begin() + long(m_sidePos[s] + n));
    m_sidePos[s] += n;
    // The end is reported only by a read that asks for more than is left. For 1000 bytes, reads of
    // 600 give 600, then 400 with a residue of 200; reads of 500 give two full pieces, then an
    // empty one with a residue of 500.
    if (n < length && m_sidePos[s] == img.size()) {
        // End of this side: incorrect length; end of medium once every scanned side is complete.
        m_sideDone[s] = true;
        // A side that is not being scanned counts as complete.
        const bool all = (!m_sideActive[0] || m_sideDone[0]) && (!m_sideActive[1] || m_sideDone[1]);
        m_senseKey = 0;
        m_asc = m_ascq = 0;
        m_ili = true;
        m_information = length - uint32_t(n); // the residue of the short read
        // When the sides are not interleaved, each one ends with end of medium; when they are,
        // only the side that finishes last does.
        m_eom = (all || !duplexInterleaved()) && m_current.fault != SheetFault::NoEndOfMedium;
        m_status = STATUS_CHECK;
        if (all) m_scanning = false;
        return;
    }
    m_status = STATUS_GOOD;
}

// --- the bus

class SimLink final : public UsbLink {
public:
    // Shares ownership of the scanner but holds the bus as a plain pointer, so the bus must
    // outlive its links. The device info is a copy from the time of opening.
    SimLink(SimBus* bus, std::shared_ptr<SimScanner> scanner, UsbDeviceInfo info)
        : m_bus(bus), m_scanner(std::move(scanner)), m_info(info) {}
    ~SimLink() override { close(); }
    const UsbDeviceInfo& info() const override { return m_info; }
    std::vector<UsbEndpoint> endpoints() const override { return m_scanner->config().endpoints; }
    bool highSpeed() const override { return m_scanner->config().highSpeed; }
    // The endpoint number is ignored, since the call itself gives the direction. onWrite stores
    // through its count pointer without a check, so a null one is replaced by a local.
    uint32_t bulkWrite(uint8_t, const void* data, uint32_t length, uint32_t timeoutMs,
                       uint32_t* sent) override {
        uint32_t dummy = 0;
        if (m_closed) return kUsbErrNoDevice;
        return m_scanner->onWrite(static_cast<const uint8_t*>(data), length, timeoutMs, sent ? sent : &dummy);
    }
    uint32_t bulkRead(uint8_t, void* data, uint32_t capacity, uint32_t timeoutMs,
                      uint32_t* received) override {
        uint32_t dummy = 0;
        if (m_closed) return kUsbErrNoDevice;
        return m_scanner->onRead(static_cast<uint8_t*>(data), capacity, timeoutMs,
                                 received ? received : &dummy);
    }
    uint32_t clearHalt(uint8_t) override { return m_closed ? kUsbErrNoDevice : m_scanner->onClearHalt(); }
    // Does nothing, so a read waiting for its time-out sleeps to the end.
    void cancel() override {}
    void close() override {
        // Only the first close releases the scanner. A repeated one, such as from the destructor,
        // could otherwise free it while a newer link is using it.
        if (m_closed.exchange(true)) return;
        m_bus->unlink(m_scanner.get());
    }

private:
    SimBus* m_bus;
    std::shared_ptr<SimScanner> m_scanner;
    UsbDeviceInfo m_info;
    std::atomic<bool> m_closed{false};
};

SimBus::~SimBus() = default;

// Copies the handler and calls it with the mutex released, so the handler can call back into the
// bus, for example to open the device it is told about.
void SimBus::notify(const UsbDeviceInfo& info, bool arrived) {
    usb::HotplugHandler h;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        h = m_handler;
    }
    if (h) h(info, arrived);
}

void SimBus::plug(const std::shared_ptr<SimScanner>& scanner) {
    UsbDeviceInfo info = scanner->info();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each plug-in gets a new session number, so the same scanner plugged in again can be told
        // apart from its earlier stay.
        info.sessionId = m_nextSession++;
        {
            std::lock_guard<std::mutex> s(scanner->m_mutex);
            // Makes a removed scanner usable again and drops any half-finished exchange. Its
            // hopper, counters and queued faults carry over.
            scanner->m_removed = false;
            scanner->m_bus = this;
            scanner->m_phase = SimScanner::Phase::Command;
        }
        m_entries.push_back({scanner, info, false});
    }
    notify(info, true);
}

// Adds a device without a scanner behind it: it is listed and announced, but open() passes over it
// and reports no device.
void SimBus::plugForeign(uint16_t vendor, uint16_t product, uint32_t location,
                         const std::string& productName) {
    UsbDeviceInfo info{vendor, product, location, 0, productName};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        info.sessionId = m_nextSession++;
        m_entries.push_back({nullptr, info, false});
    }
    notify(info, true);
}

void SimBus::unplug(const std::shared_ptr<SimScanner>& scanner) {
    UsbDeviceInfo info;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->scanner == scanner) {
                info = it->info;
                m_entries.erase(it);
                found = true;
                break;
            }
        }
        std::lock_guard<std::mutex> s(scanner->m_mutex);
        // Links that are still open keep the scanner alive, and this flag makes their transfers
        // fail with no device.
        scanner->m_removed = true;
    }
    // A scanner already taken off by a removal fault has no entry left, so its departure is not
    // announced a second time here.
    if (found) notify(info, false);
}

// Runs inside the host's own transfer, so the removal is queued rather than announced;
// deliverPending() passes it on when the test chooses.
void SimBus::removedByFault(SimScanner* scanner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->scanner.get() == scanner) {
            m_pendingRemovals.push_back(it->info);
            m_entries.erase(it);
            return;
        }
    }
}

void SimBus::deliverPending() {
    std::vector<UsbDeviceInfo> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap empties the queue under the mutex, so each removal is delivered once, and the
        // handlers run after it is released.
        pending.swap(m_pendingRemovals);
    }
    for (const auto& i : pending)
        notify(i, false);
}

std::vector<UsbDeviceInfo> SimBus::enumerate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<UsbDeviceInfo> out;
    for (const auto& e : m_entries)
        out.push_back(e.info);
    return out;
}

// Matches vendor, product and location but not the session number, so info from before a replug
// still opens the device. The first match decides: if it is busy, no further entry is tried.
std::unique_ptr<UsbLink> SimBus::open(const UsbDeviceInfo& device, uint32_t* error) {
    uint32_t dummy = 0;
    uint32_t& err = error ? *error : dummy;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_entries) {
        if (!e.scanner || e.info.vendorId != device.vendorId || e.info.productId != device.productId ||
            e.info.locationId != device.locationId)
            continue;
        if (e.linked || e.scanner->config().heldByOtherProgram || e.scanner->takeBusyOpen()) {
            err = kUsbErrBusy;
            return nullptr;
        }
        e.linked = true;
        err = kUsbOk;
        return std::make_unique<SimLink>(this, e.scanner, e.info);
    }
    err = kUsbErrNoDevice;
    return nullptr;
}

// Finds nothing if the scanner has been unplugged in the meantime, and then has no effect.
void SimBus::unlink(SimScanner* scanner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_entries)
        if (e.scanner.get() == scanner) e.linked = false;
}

uint32_t SimBus::startHotplug(usb::HotplugHandler handler) {
    std::vector<UsbDeviceInfo> present;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One handler at a time: a second start is refused until stopHotplug().
        if (m_handler) return kUsbErrBusy;
        m_handler = handler;
        for (const auto& e : m_entries)
            present.push_back(e.info);
    }
    // Devices already present are reported as arrivals, so the handler learns of them without a
    // separate enumeration. The list was copied so that these calls run without the mutex.
    for (const auto& i : present)
        handler(i, true);
    return kUsbOk;
}

void SimBus::stopHotplug() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = nullptr;
}

} // namespace qv::scannersim
