#pragma once

// The support-diagnostic keywords of the line's USB scanners for the scanner simulator: the
// reservation, the command layer of the "SETUP NET CMD" records (code-set mode, shell commands, file
// reads), the EEPROM, backup, version, life-time and PRNU records, the eMMC configuration area, the
// flash management table, the flash logs and dumps of both controllers, memory, shading, the
// application-function log archives and the profile stream. Install it with setExtension() on a
// SimScanner of the Curlew family (which answers the vendor information page); the scanner calls
// it under its own lock, so the members below are set before the exchange under test and read after
// it.

#include "qv/scannersim/ScannerSim.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qv::scannersim {

class DiagnosticSim final : public SimExtension {
public:
    DiagnosticSim();

    bool sendDiagnostic(const std::vector<uint8_t>& params, uint32_t announced, uint8_t* status) override;
    bool receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) override;

    // --- records
    uint8_t lockReply = 0, unlockReply = 0; // "SETUP NET START " and "SETUP NET END   "
    std::vector<uint8_t> eeprom;            // 512 bytes
    std::vector<uint8_t> eepromEx;          // 1,024 bytes, read in two halves
    std::vector<uint8_t> backup;            // the backup area
    uint32_t backupLength = 1536;           // the length "TEST LENGTH" announces
    std::vector<uint8_t> firmVersions;      // 96 bytes
    std::vector<uint8_t> lifeTime;          // its length is announced
    std::vector<uint8_t> prnu;              // 2,304 bytes
    std::vector<uint8_t> emmcConf;          // 8,192 bytes: the eMMC models' configuration area
    std::vector<uint8_t> flashTable;        // "(SOC)" or "(Main)" table as the scanner sends it
    uint16_t flashBlocks = 0;               // the block count the first answer gives
    // Flash records by kind (0 SCF dump, 1 ACF dump, 2 SCF log, 3 ACF log) and variant; an empty
    // record announces the length 0.
    std::map<std::pair<int, int>, std::vector<std::vector<uint8_t>>> flash;
    // Memory reads: the bytes at an address are the low address byte; a read at or above this
    // address fails (the RECEIVE answers a check condition).
    uint32_t memoryFailFrom = 0xFFFFFFFF;
    std::vector<uint8_t> shading[4]; // whole 1,024-byte blocks per mode
    // The application-function archives by target ("trace", "panic"), and the statuses the first
    // answers of each target carry before the first piece (0x11 not ready, 0x81 in progress).
    std::map<std::string, std::vector<uint8_t>> appArchives;
    std::deque<uint8_t> appStatuses;
    // Files the command layer's read (operation 5) serves by path; `moreFlagOnLastFull` keeps the
    // more-data flag set on a full last piece.
    std::map<std::string, std::vector<uint8_t>> files;
    bool moreFlagOnLastFull = true;
    uint32_t codeSetResult = 0;           // the application result of a code-set request
    std::vector<uint8_t> commandStatuses; // statuses of the command layer's polls before done
    std::vector<uint8_t> profile;         // Falcon, Condor

    // --- what the host sent: every parameter list, the shell command lines, the receives
    std::vector<std::vector<uint8_t>> requests;
    std::vector<std::string> shellCommands;
    int receives = 0;
    // The requests whose first 16 bytes are `keyword` (or whose first bytes are, for shorter ones).
    int count(const std::string& keyword) const;

private:
    void answer(std::vector<uint8_t> reply, uint8_t status = 0);
    std::deque<std::vector<uint8_t>> m_replies; // the last one repeats
    uint8_t m_replyStatus = 0;
};

} // namespace qv::scannersim
