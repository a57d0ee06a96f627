#pragma once

// An in-process USB scanner for tests: the device side of the line's SCSI-style protocol (31-byte
// command blocks, data phases, 13-byte status blocks, sense data, diagnostic keywords) behind the
// same UsbBackend/UsbLink interfaces as the real bus. It holds a hopper of sheets with per-sheet
// faults, the scanner's status, sense state, counters and EEPROM, and per-call fault hooks on the
// pipes (time-out, stall, short read, bad status, removal). Time-outs advance the injected clock.

#include "qv/Clock.h"
#include "qv/usb/UsbBackend.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace qv::scannersim {

// The protocol families the simulator plays. Petrel: the first line (simplex reads per side, double
// feed reported by sense); Thrush: as Petrel with its own names; Grebe: duplex sides delivered
// alternately ("no data yet" on the side that is not ready), multi-feed reported by the status;
// Curlew: as Grebe, with the longer hardware status (its length asked by the host), the vendor
// information page and the power, battery, date and identity keywords.
// Overhead: the overhead book scanner (raw camera lines of the page under its head, a shading store,
// lamp and infrared-LED keywords, its own 32-byte hardware status).
enum class Family { Petrel, Thrush, Grebe, Curlew, Overhead };

enum class SheetFault {
    None,
    Jam,           // paper jam while the front is read
    CoverOpen,     // cover opened while the front is read
    MultiFeed,     // two sheets fed at once
    Busy,          // the image data stays "busy" for busyPolls readiness polls
    StrangeSense,  // every image read answers a sense combination no table knows
    NoData,        // the sides poll ready, but every image read answers "no data yet"
    NoEndOfMedium, // the last short read of a side reports the incorrect length without end of medium
};

struct Sheet {
    std::vector<uint8_t> front;
    std::vector<uint8_t> back;
    uint32_t pixelsPerLine = 0;
    uint32_t lines = 0; // page length in lines
    SheetFault fault = SheetFault::None;
    uint32_t faultAfterBytes = 0; // the fault strikes once this many front bytes were delivered
    int busyPolls = 0;
};

enum class PipeSel { Out, In, Any };
enum class CallFault {
    Timeout,            // the transfer times out (the clock advances by the time-out)
    Stall,              // the pipe stalls; the exchange is aborted
    ShortRead,          // the read returns `shortBy` bytes fewer than the device sent
    BadStatusSignature, // the next status block does not start with 'S'
    Removal,            // the scanner is unplugged during the transfer
};
struct FaultHook {
    PipeSel pipe = PipeSel::Any;
    int skip = 0; // matching calls to let through first
    CallFault fault = CallFault::Timeout;
    uint32_t shortBy = 1;
};

struct SimConfig {
    uint16_t vendorId = 0x2F1A;
    uint16_t productId = 0x1096;
    uint32_t locationId = 0x14100000;
    uint8_t deviceAddress = 3;
    Family family = Family::Petrel;
    std::string productName = "PetrelX         "; // 16 characters
    std::string firmware = "0A00";                // 4 characters
    bool highSpeed = true;
    std::vector<usb::UsbEndpoint> endpoints = {
        {0x02, usb::Direction::Out, usb::TransferType::Bulk, 512, 0},
        {0x81, usb::Direction::In, usb::TransferType::Bulk, 512, 0},
    };
    bool heldByOtherProgram = false; // open() answers busy
    // Curlew: the 144-byte vendor information page (INQUIRY page 0xF0) and the identity replies.
    std::vector<uint8_t> vendorPage = std::vector<uint8_t>(144, 0);
    uint32_t deviceSerial = 0;
    std::string serialPrefix; // up to 4 characters
};

class SimBus;

// Command sets beyond the built-in ones (the touch-panel keywords, ...), played by an object the
// test installs. It is called under the scanner's lock, before the built-in handlers.
class SimExtension {
public:
    virtual ~SimExtension() = default;
    // The parameter list of a SEND DIAGNOSTIC (`announced` is the length the CDB gave); true when
    // the keyword is the extension's, with the status to answer in `status`.
    virtual bool sendDiagnostic(const std::vector<uint8_t>& params, uint32_t announced, uint8_t* status) = 0;
    // A RECEIVE DIAGNOSTIC RESULTS while the extension's keyword is pending; true when it answers,
    // with the reply (cut to the allocation by the scanner) and the status.
    virtual bool receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) = 0;
};

// A scanner that speaks another protocol on the same pipes (the raw-line family's escape commands):
// it takes every transfer in place of the command blocks; the fault hooks on the pipes still apply
// first. Called under the scanner's lock.
class SimProtocol {
public:
    virtual ~SimProtocol() = default;
    // A bulk-out transfer; false stalls the pipe.
    virtual bool write(const std::vector<uint8_t>& data) = 0;
    // The bytes a bulk-in transfer of `capacity` gets (cut to it by the scanner); none when nothing
    // is pending, which the host sees as a time-out.
    virtual std::optional<std::vector<uint8_t>> read(uint32_t capacity) = 0;
};

class SimScanner {
public:
    explicit SimScanner(SimConfig config = SimConfig(), qv::Clock* clock = nullptr);

    const SimConfig& config() const { return m_config; }
    usb::UsbDeviceInfo info() const;

    // --- paper and panel
    void addSheet(Sheet sheet);
    size_t sheetsInHopper() const;
    size_t sheetsFed() const;
    void setCoverOpen(bool open);
    void pressScanButton(bool longPress = false);
    void setLampWarmupPolls(int polls); // lamp-on answers "not ready" this many times
    void setUnitBusyPolls(int polls);   // TEST UNIT READY answers busy this many times
    // Time a busy answer to a readiness poll takes the scanner (the clock moves by it).
    void setBusyAnswerCost(uint64_t micros);

    // The next `opens` opens answer busy, as while another program holds the scanner for a while.
    void setBusyOpens(int opens) { m_busyOpens = opens; }
    // Opens answered busy so far.
    int busyOpenAnswers() const { return m_busyOpenAnswers.load(); }
    // Takes one busy open when any is left (called by the bus).
    bool takeBusyOpen() {
        int left = m_busyOpens.load();
        while (left != 0 && !m_busyOpens.compare_exchange_weak(left, left > 0 ? left - 1 : left)) {
        }
        if (left == 0) return false;
        ++m_busyOpenAnswers;
        return true;
    }

    // --- stored data
    std::vector<uint8_t>& eeprom() { return m_eeprom; }
    void setSerialNumber(uint32_t n); // EEPROM bytes 100-102
    // Curlew: EEPROM byte writes are acknowledged but not kept.
    void setEepromWritesLost(bool lost) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_eepromWritesLost = lost;
    }
    void setCounters(uint32_t total, uint32_t roller, uint32_t pad);
    uint32_t totalCount() const;
    uint32_t rollerCount() const;
    uint32_t padCount() const;
    void setHoseiParams(const std::vector<uint8_t>& raw56) { m_hosei = raw56; }
    void setOffset(const std::vector<uint8_t>& raw6) { m_offset = raw6; }

    // Installs the player of another protocol (null: the command blocks again).
    void setProtocol(std::shared_ptr<SimProtocol> protocol) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_protocol = std::move(protocol);
    }

    // Installs the player of further command sets (null removes it).
    void setExtension(std::shared_ptr<SimExtension> extension) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_extension = std::move(extension);
    }

    // --- faults
    void addFault(FaultHook hook);
    // A sense condition answered to the next command that has a status (then cleared).
    void forceCheckCondition(uint8_t key, uint8_t asc, uint8_t ascq);
    // Bits the scanner sets in status byte 9 beside the status itself (the host must mask them).
    void setStatusExtraBits(uint8_t bits);
    // Curlew: bits the hardware status reports on top of the paper and panel state (occupancy,
    // cloud, sleep, battery, error number), kept until changed.
    void setHardwareStatusByte(size_t index, uint8_t value);
    // Curlew: the paper-end check answers "not ready" (sense key 2) this many times; -1 for ever.
    void setPaperEndBusyChecks(int checks);
    uint8_t powerOffValue() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_powerOff[0];
    }
    uint8_t batterySaveValue() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_batterySave[0];
    }
    void setPowerOff(uint8_t value, uint8_t second) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_powerOff[0] = value, m_powerOff[1] = second;
    }
    void setBatterySave(uint8_t value, uint8_t second) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batterySave[0] = value, m_batterySave[1] = second;
    }

    // Hostile replies: from now on about one reply in `oneIn` has its data-in bytes flipped or cut,
    // its sense information (the residue) made up, or its status byte replaced, as the seeded
    // generator picks. 0 turns it off.
    void setHostileReplies(uint64_t seed, uint32_t oneIn) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hostile.seed(seed);
        m_hostileOneIn = oneIn;
    }

    // --- what the host sent
    std::vector<std::vector<uint8_t>> cdbs() const; // every command descriptor block, in order
    std::vector<uint8_t> lastDataOut(uint8_t opcode) const;
    std::map<uint8_t, std::vector<uint8_t>> modePages() const;
    std::vector<std::string> diagnosticKeywords() const;
    int clearHaltCount() const;
    bool removed() const;

    // --- the transport (called by the link)
    uint32_t onWrite(const uint8_t* data, uint32_t length, uint32_t timeoutMs, uint32_t* sent);
    uint32_t onRead(uint8_t* data, uint32_t capacity, uint32_t timeoutMs, uint32_t* received);
    uint32_t onClearHalt();

    // --- the overhead scanner (Family::Overhead)
    struct OverheadState {
        std::vector<uint8_t> shadingStore; // white, second, black regions and the camera gain block
        uint32_t shadingLengthUnits = 0;   // GET SHADING LEN reply, in KiB
        uint32_t shadingReads = 0;         // GET SHADING DAT commands answered
        bool lampLit = false, fingerCaught = false, stopButton = false, secondButton = false;
        bool sleepRequest = false;
        uint8_t lampOff[6] = {0x01, 0x00, 0x02, 0x58, 0x00, 0x00};
        int irLed = -1;            // last switched state, -1 none
        int irLedNotReady = 0;     // CHANGE IRLED answers "not ready" this many times
        uint8_t notReadyReply = 0; // byte 0 of the setting replies (not 0: not ready for the setting)
        uint8_t devParam[4] = {0, 0, 0, 0};
        uint8_t firstReadDate[7] = {0, 0, 0, 0, 0, 0, 0};
        uint32_t count = 0;
        uint8_t lastScanMode = 0xFF, lastTimerScanMode = 0xFF, lastImageQuality = 0xFF;
    };
    // The overhead state, changed and read under the scanner's lock.
    template <typename F> auto withOverhead(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_overhead);
    }

private:
    friend class SimBus;
    enum class Phase { Command, DataOut, DataIn, Status };
    // The overhead persona's commands; false when the command is the common one.
    bool overheadCommand();
    bool overheadKeyword(const std::string& keyword, const std::vector<uint8_t>& data);
    std::vector<uint8_t> overheadHardwareStatus();
    OverheadState m_overhead;
    uint32_t m_shadingRead[2] = {0, 0}; // pending GET SHADING DAT: count, offset
    uint8_t m_keywordByte = 0;          // the argument byte of a pending keyword

    bool takeFault(PipeSel pipe, FaultHook* out);
    bool hostileNow() { return m_hostileOneIn && m_hostile() % m_hostileOneIn == 0; }
    void spoilDataIn(std::vector<uint8_t>* out);
    bool duplexInterleaved() const {
        return m_config.family == Family::Grebe || m_config.family == Family::Curlew;
    }
    void finish(uint8_t status);
    void checkCondition(uint8_t key, uint8_t asc, uint8_t ascq, bool ili = false, bool eom = false);
    void handleCommand();
    void handleDataOut(const std::vector<uint8_t>& data);
    void readImage(uint8_t side, uint32_t length);
    void checkReady(uint8_t side);
    std::vector<uint8_t> hardwareStatus();
    std::vector<uint8_t> diagnosticReply(uint32_t allocation, bool* known);

    SimConfig m_config;
    qv::Clock* m_clock;
    mutable std::mutex m_mutex;
    SimBus* m_bus = nullptr;
    bool m_removed = false;

    Phase m_phase = Phase::Command;
    std::vector<uint8_t> m_cdb;
    uint32_t m_dataOutLength = 0;
    std::vector<uint8_t> m_dataIn;
    uint8_t m_status = 0;
    bool m_badSignature = false;
    uint8_t m_statusExtra = 0;

    // sense
    uint8_t m_senseKey = 0, m_asc = 0, m_ascq = 0;
    bool m_ili = false, m_eom = false;
    uint32_t m_information = 0; // sense information: the residue of a short image read
    uint16_t m_deviceErrorCode = 0;
    bool m_forced = false;
    uint8_t m_forcedKey = 0, m_forcedAsc = 0, m_forcedAscq = 0;

    // paper
    std::deque<Sheet> m_hopper;
    bool m_loaded = false;
    Sheet m_current;
    bool m_scanning = false;
    bool m_sideActive[2] = {false, false};
    size_t m_sidePos[2] = {0, 0};
    bool m_sideDone[2] = {false, false};
    size_t m_fed = 0;
    bool m_coverOpen = false;
    bool m_scanButton = false;
    bool m_longPress = false;
    bool m_multiFeedFlag = false;
    int m_lampPolls = 0;
    int m_unitBusyPolls = 0;
    uint64_t m_busyCost = 0;
    std::atomic<int> m_busyOpens{0}; // -1: for ever
    std::atomic<int> m_busyOpenAnswers{0};

    // stored
    std::vector<uint8_t> m_eeprom;
    std::pair<uint32_t, uint8_t> m_eepromPending{0xFFFFFFFF, 0};
    std::vector<uint8_t> m_eepromPendingRun; // position, length, bytes of the one-byte-address write
    bool m_eepromWritesLost = false;
    uint32_t m_total = 0, m_roller = 0, m_pad = 0;
    std::vector<uint8_t> m_hosei;
    std::vector<uint8_t> m_offset;
    std::string m_pendingKeyword;
    uint8_t m_date[3] = {0, 0, 0};
    std::map<size_t, uint8_t> m_statusBytes;
    int m_paperEndChecks = 0;
    uint8_t m_powerOff[2] = {0x04, 30};
    uint8_t m_batterySave[2] = {0x0F, 1};

    // faults and records
    std::vector<FaultHook> m_faults;
    std::vector<std::vector<uint8_t>> m_cdbs;
    std::map<uint8_t, std::vector<uint8_t>> m_dataOut;
    std::map<uint8_t, std::vector<uint8_t>> m_modePages;
    std::vector<std::string> m_keywords;
    int m_clearHalts = 0;
    std::shared_ptr<SimExtension> m_extension;
    std::shared_ptr<SimProtocol> m_protocol;
    bool m_extensionPending = false;
    std::mt19937_64 m_hostile;
    uint32_t m_hostileOneIn = 0;
};

// The simulated bus: scanners are plugged and unplugged by the test; arrivals and removals reach
// the hotplug handler synchronously on the plugging thread. A removal caused by a fault hook is
// queued and delivered by deliverPending().
class SimBus final : public usb::UsbBackend {
public:
    SimBus() = default;
    ~SimBus() override;

    void plug(const std::shared_ptr<SimScanner>& scanner);
    void unplug(const std::shared_ptr<SimScanner>& scanner);
    // Plugs any other USB device (a foreign vendor, an unknown product), with its product string.
    void plugForeign(uint16_t vendor, uint16_t product, uint32_t location,
                     const std::string& productName = "");
    void deliverPending();

    std::vector<usb::UsbDeviceInfo> enumerate() override;
    std::unique_ptr<usb::UsbLink> open(const usb::UsbDeviceInfo& device, uint32_t* error) override;
    uint32_t startHotplug(usb::HotplugHandler handler) override;
    void stopHotplug() override;

    // Called by a scanner whose fault hook removed it.
    void removedByFault(SimScanner* scanner);

private:
    struct Entry {
        std::shared_ptr<SimScanner> scanner; // null for a foreign device
        usb::UsbDeviceInfo info;
        bool linked = false;
    };
    void notify(const usb::UsbDeviceInfo& info, bool arrived);

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<usb::UsbDeviceInfo> m_pendingRemovals;
    usb::HotplugHandler m_handler;
    uint64_t m_nextSession = 1;
    friend class SimLink;
    void unlink(SimScanner* scanner);
};

} // namespace qv::scannersim
