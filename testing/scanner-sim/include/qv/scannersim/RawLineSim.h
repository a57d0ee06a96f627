#pragma once

// The raw-line scanner persona of the simulator (the Wren family: the Wren, the Heron and the Heroni).
// It speaks the family's escape commands on the simulated scanner's pipes: a two-byte frame (0x1B and
// the command code), a one-byte acknowledgement (0x06, or 0x15 while the scanner is in an error
// condition) and raw data phases. It keeps the main EEPROM (a working copy and the committed image)
// and the second EEPROM, the boot-ROM or main-firmware state, and what the host sent. Installed on a
// SimScanner with setProtocol; the pipes' fault hooks (short reads, time-outs, removal) still apply.

#include "qv/Clock.h"
#include "qv/scannersim/ScannerSim.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv::scannersim {

class RawLineSim final : public SimProtocol {
public:
    // `clock` moves on by the refusal cost for every refused command (null: the system clock).
    explicit RawLineSim(qv::Clock* clock = nullptr);

    // --- identity and state, changed by the test before or between commands
    void setProduct(const std::string& name16, const std::string& revision4);
    // The scanner's error condition: while a code is set, commands other than the queries are
    // refused with NAK and the status reports the code (0 clears it).
    void setErrorCode(uint8_t code);
    // The status's second byte while no error is reported (the host must ignore it).
    void setIdleSecondByte(uint8_t value);
    void setWideLines(bool wide);
    // The status's busy flag (byte 0, bit 6): the scanner is moving paper.
    void setBusy(bool busy);
    // The scanner runs its main firmware (true) or its boot ROM, where it names itself "SCANNER".
    // `present`: it holds a main firmware that the switch can start.
    void setMainFirmware(bool running, bool present = true);
    bool mainFirmware() const;
    // Downloads taken: the image's first four bytes are the revision the new firmware reports (the
    // simulator's convention); an image whose checksum byte is wrong is refused with NAK.
    int downloads() const;
    void setFeederReply(std::array<uint8_t, 4> reply);
    void setImageLengthReply(std::array<uint8_t, 10> reply);
    void setThermistor(uint8_t first, uint8_t second = 0);
    // The block the next image-data command (0xD2 or 0xD3) delivers on the following read.
    void setImageBlock(std::vector<uint8_t> block);
    // A page under the sensors: the front and the back picture as the host's output lines hold them
    // (`width` RGB pixels a line, the back already mirrored back), played as the raw stream of the
    // last scan window from raw line `startLine` on; lines outside the page are dark. The stream
    // (started by 0xD6) is read chunk by chunk after each 0xD3.
    void setRawPage(std::vector<uint8_t> front, std::vector<uint8_t> back, uint32_t width,
                    uint32_t startLine);
    // A sheet in the feeder whose sides are pictures: RGB samples, `width` by `lines` at `dpi` (an
    // empty back in the Finch mode). Loading a sheet takes the first one; at the start of its stream
    // the persona lays it on the sensors at the last scan window, resampled to the window's
    // resolutions and centred across the host's output width of that window (cut where it is
    // wider), its first line `kPictureStartLine` raw lines into the stream on the back sensor and
    // half an inch later on the front one, which lies that much further along the paper path.
    // Around the picture the sensors see the backing it was taken on (the mean of its first line);
    // in the Finch mode the picture is the sheet itself, running on the paper path with its leading
    // edge's shadow across its width. The image length reply gives where each side of the sheet
    // ends.
    struct PictureSheet {
        std::vector<uint8_t> front, back;
        uint32_t width = 0, lines = 0, dpi = 300;
    };
    static constexpr uint32_t kPictureStartLine = 40;
    void addPictureSheet(PictureSheet sheet);
    // The scan button: the next feeder information reports it pressed, once.
    void pressScanButton();
    // The sensors' analogue front end, as the calibration reads it: a black level that rises by 64 a
    // step of offset and passes 4096 at `offset`, and a lit level of `whitePerGain` a step of gain
    // above it; side 0 front, 1 back.
    void setSensor(int side, int offset, int whitePerGain);
    // The AGC parameter and the lamp the host set last.
    int offset(int side) const;
    int gain(int side) const;
    bool lampOn() const;
    // The page lengths the image length reply reports (0: not known).
    void setReportedLengths(uint16_t front, uint16_t back);
    // Bytes of the main EEPROM (working copy and committed image alike) and of the second EEPROM.
    void setMainEeprom(size_t address, const std::vector<uint8_t>& bytes);
    void setSecondEeprom(const std::array<uint8_t, 256>& image);

    // Sheets in the feeder: loading one (0xD4 with 1) takes one; with none the load is refused and
    // the next status reports no paper (0x42).
    void setSheets(int sheets);
    int sheets() const;

    // --- the Finch mode: one simplex sensor whose calibration lines carry one sample a pixel (two
    // rows of the window's width and the rest in a third), factory calibration data kept in the
    // scanner per resolution (kinds 1 to 4: the AGC parameter, the black, reference white and
    // measured white lines), and the calibration exchange's start and end.
    void setFinchMode(bool on);
    // The bytes the factory data read (0x66) gives for a kind at a resolution (300 or 600); the
    // Finch mode starts with data matching the sensor model.
    void setFactoryData(uint32_t dpi, uint8_t kind, std::vector<uint8_t> bytes);
    // The front offsets and gains of the AGC parameters sent, in order.
    std::vector<std::pair<int, int>> agcHistory() const;
    // Calibration exchanges opened (0xC2 with 0) so far.
    int calibrationExchanges() const;
    // The Finch's raw stream: the page of setRawPage (front only) on the empty paper path, whose
    // level this is in every channel, with the sheet's leading edge shadow (0.7 mm of lines 60 levels
    // darker than the path) just above it; the image length reply gives the sheet's end and 6.5 mm
    // of over-scan after it, with the page-end mark once the stream has passed them.
    void setPaperPathLevel(uint8_t level);
    // (In the Finch mode the feeder information reports paper while sheets are in the feeder.)

    // --- faults
    // The next acknowledgement is this byte instead (a foreign reply).
    void replaceNextAck(uint8_t byte);
    // After `chunks` chunks of the raw stream the scanner stops with `code` (a jam, for one): the
    // image length reply carries its error flag and the status the code.
    void failStreamAfter(int chunks, uint8_t code);
    // After the next start of the main firmware the status reports the error flag without a code.
    void setErrorFlagAfterSwitch(bool on);
    // The time a refused command takes the scanner.
    void setRefusalCost(uint64_t micros);

    // --- what the host did
    std::array<uint8_t, 256> workingEeprom() const;
    std::array<uint8_t, 256> committedEeprom() const;
    std::array<uint8_t, 256> secondEeprom() const;
    int commits() const;
    // The command codes of the frames, in order.
    std::vector<uint8_t> frames() const;
    // The data transfers of the last command with `code`, in order.
    std::vector<std::vector<uint8_t>> dataOf(uint8_t code) const;
    // Every bulk-out transfer, frames included.
    size_t transfers() const;

    // --- the pipes (called by the scanner)
    bool write(const std::vector<uint8_t>& data) override;
    std::optional<std::vector<uint8_t>> read(uint32_t capacity) override;

private:
    void frame(uint8_t code);
    void dataDone();
    void ack(bool good = true);
    std::vector<uint8_t> statusReply();

    mutable std::mutex m_mutex;
    std::string m_name = "Quvindra Wren   ";
    std::string m_revision = "0100";
    uint8_t m_errorCode = 0, m_idleSecond = 0;
    bool m_busy = false;
    bool m_wide = false, m_main = true, m_mainPresent = true;
    int m_downloads = 0;
    uint8_t m_powerOff[2] = {0x04, 30};
    int m_sheets = 0;
    uint8_t m_latchedError = 0;
    bool m_flagAfterSwitch = false, m_flagOnly = false;
    qv::Clock* m_clock;
    uint64_t m_refusalCost = 0;
    std::array<uint8_t, 4> m_feeder{};
    std::array<uint8_t, 10> m_imageLength{};
    uint8_t m_thermistor[2] = {0, 0};
    std::array<uint8_t, 256> m_working{}, m_committed{}, m_second{};
    std::optional<uint8_t> m_nextAck;
    std::vector<uint8_t> m_imageBlock;
    std::vector<uint8_t> m_pageFront, m_pageBack;
    uint32_t m_pageWidth = 0, m_pageStart = 0, m_streamLine = 0;
    uint32_t m_windowX = 0, m_windowE = 0, m_windowLines = 0, m_windowPerTransfer = 0;
    bool m_streaming = false;
    int m_sensorOffset[2] = {20, -10}, m_whitePerGain[2] = {1000, 800};
    int m_offset[2] = {0, 0}, m_gain[2] = {0, 0};
    bool m_lamp = false, m_calibrationWindow = false, m_calibrationRead = false;
    uint32_t m_calibrationWidth = 0;
    std::vector<uint8_t> calibrationData(uint32_t bytes) const;
    int m_chunks = 0, m_failAfterChunks = -1;
    uint8_t m_streamFailure = 0;
    std::vector<uint8_t> nextChunk();
    std::deque<PictureSheet> m_feed;
    std::optional<PictureSheet> m_picture;     // the sheet last loaded from m_feed
    uint32_t m_frontLead = 0;                  // lines the front sensor sees the page after the back one
    std::array<uint8_t, 3> m_surround[2] = {}; // what each sensor sees beyond the sheet (RGB)
    uint32_t m_pictureColumns[2] = {0, 0};     // the output columns the laid picture covers
    bool m_buttonPressed = false;
    void layPicture();
    int m_commits = 0;
    bool m_finch = false;
    uint8_t m_pathLevel = 200;
    uint32_t m_windowY = 0;
    std::vector<uint8_t> finchChunk();
    std::vector<uint8_t> finchImageLength() const;
    uint32_t m_calibrationRes = 300;
    std::map<std::pair<uint32_t, uint8_t>, std::vector<uint8_t>> m_factory;
    std::vector<std::pair<int, int>> m_agcHistory;
    int m_exchanges = 0;
    std::vector<uint8_t> finchFactoryDefault(uint32_t dpi, uint8_t kind) const;

    // the exchange under way
    uint8_t m_code = 0;
    int m_dataLeft = 0;
    std::vector<std::vector<uint8_t>> m_data;
    std::deque<std::vector<uint8_t>> m_replies;

    std::vector<uint8_t> m_frames;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> m_dataOf;
    size_t m_transfers = 0;
};

} // namespace qv::scannersim
