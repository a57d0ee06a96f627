#pragma once

// The firmware side of a simulated scanner: its block table and flash (main and snapshot areas),
// its firmware versions, its eMMC store with the sign check, and the firmware keywords. Installed on
// a SimScanner with setExtension; the test reads what arrived and sets the faults.

#include "qv/scannersim/ScannerSim.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qv::scannersim {

struct FlashBlock {
    uint32_t address = 0;
    uint16_t sizeKiB = 0; // above 255 only in the 16-bit layout (setWideSizes)
    uint8_t kind = 0;
    uint16_t version = 0;
    uint16_t checksum = 0;
    std::vector<uint8_t> data; // sizeKiB x 1 KiB
    // The block's first data word as the information record last recorded it (from the data when
    // the block is added).
    uint8_t checkWord[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};

class FlashPersona : public SimExtension {
public:
    // `capacity`: the entries of the information record the scanner answers with (its form).
    explicit FlashPersona(size_t capacity = 1084);

    bool sendDiagnostic(const std::vector<uint8_t>& params, uint32_t announced, uint8_t* status) override;
    bool receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) override;

    // --- what the scanner holds (changed under the persona's lock)
    void addBlock(FlashBlock block, bool snapshot = false);
    std::vector<FlashBlock> blocks(bool snapshot = false) const;
    // The firmware version reply (64 to 96 bytes: main version at 0, sub-versions from 24).
    void setVersionReply(std::vector<uint8_t> reply);
    void setMainVersion(const std::string& four);
    std::string mainVersion() const;
    // The version the scanner reports once an update has ended (restart at the new version).
    void setVersionAfterUpdate(const std::string& four);
    bool restarted() const;
    void setSnapshotVersion(const std::vector<uint8_t>& sixteen);
    void setTransferUnits(uint8_t units) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_xfer = units;
    }
    void setFirmUpReply(uint8_t byte) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_firmUpReply = byte;
    }
    // The information record's 16-bit block sizes (byte 8 the low, byte 14 the high byte) of the
    // Falcon, Plover and Robin.
    void setWideSizes(bool wide) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_wideSizes = wide;
    }
    // eMMC: the Red mode wants a sign file before the write start.
    void setSignRequired(bool required) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_signRequired = required;
    }
    std::vector<uint8_t> emmcStore() const;
    std::vector<uint8_t> signData() const;

    // Application functions (Harrier, Merlin): the reply of a read function, and its result byte.
    void setAppReply(uint32_t function, std::vector<uint8_t> reply, uint8_t result = 0) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_appReplies[function] = {result, std::move(reply)};
    }
    // The next `n` receives of an application function answer "busy".
    void setAppBusy(int n) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_appBusy = n;
    }
    // The body a post has put together so far.
    std::vector<uint8_t> postedBody() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_posted;
    }

    // --- faults
    // The next `n` replies to a progress query or an eMMC write receive answer "still working".
    void setBusyRuns(int n) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_busyRuns = n;
    }
    // The next `n` answers after an eMMC write start say "not ready".
    void setEmmcNotReady(int n) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_notReadyRuns = n;
    }
    // One read-back of `block` has byte `index` of its data flipped.
    void flipOnRead(uint16_t block, uint32_t index);
    // The sign is refused: the progress after the write start answers "NG".
    void refuseSign(bool refuse) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_refuseSign = refuse;
    }
    // The next reply of the given keyword or area command is replaced by `bytes` (hostile replies).
    void replaceNextReply(std::vector<uint8_t> bytes);

    // --- what arrived
    struct Received {
        std::vector<uint8_t> params;
        uint32_t announced = 0;
    };
    std::vector<Received> received() const;
    // The information record the tool sent last (main or snapshot area).
    std::vector<uint8_t> sentInformation(bool snapshot = false) const;
    int flashWrites() const;

private:
    std::vector<uint8_t> informationRecord(bool snapshot) const;
    FlashBlock* blockAt(bool snapshot, uint16_t index);

    mutable std::mutex m_mutex;
    size_t m_capacity;
    std::vector<FlashBlock> m_blocks, m_snapshot;
    std::vector<uint8_t> m_versionReply = std::vector<uint8_t>(96, 0);
    std::vector<uint8_t> m_snapshotVersion = std::vector<uint8_t>(16, 0);
    std::string m_versionAfter;
    bool m_restarted = false;
    uint8_t m_xfer = 32;
    uint8_t m_firmUpReply = 0;
    bool m_writing[2] = {false, false};
    bool m_signRequired = false, m_signOk = false, m_refuseSign = false;
    std::vector<uint8_t> m_emmc, m_sign;
    int m_busyRuns = 0;
    int m_notReadyRuns = 0;
    bool m_flip = false;
    bool m_wideSizes = false;
    uint16_t m_flipBlock = 0;
    uint32_t m_flipIndex = 0;
    std::vector<uint8_t> m_replacement;
    bool m_replaceNext = false;
    std::vector<Received> m_received;
    std::vector<uint8_t> m_sentInfo[2];
    int m_flashWrites = 0;
    // The reply the pending keyword or area command gives.
    enum class Pending { None, Bytes, Progress, EmmcWrite, AppRead, AppPost } m_pending = Pending::None;
    struct AppReply {
        uint8_t result = 0;
        std::vector<uint8_t> bytes;
    };
    std::map<uint32_t, AppReply> m_appReplies;
    uint32_t m_appFunction = 0, m_appOffset = 0;
    int m_appBusy = 0;
    std::vector<uint8_t> m_posted;
    std::vector<uint8_t> m_reply;
    bool m_emmcWriting = false;
};

} // namespace qv::scannersim
