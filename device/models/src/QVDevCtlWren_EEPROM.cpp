// The Wren family's EEPROM images: the commands that read and write them, the counters, the optical
// adjustments decoded before every page, the dust record of the second image and the first-use date.

#include "WrenEepromCoding.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlWren.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace qv::device {

namespace {
using namespace eeprom;

// Reads, decodes and rewrites the scanner's two 256-byte EEPROM images. Reads fetch a whole image
// and copy out what was asked for; writes send short runs behind an address and a length byte.
// GetParamsFromEEPROM decodes the first image into m_paraFromEEPROM, and Load_PRNU takes the dust
// mode and sensitivities from there, so the decoding has to come first. The dust methods move the
// record between the second image and two maps with one cell per sensor column, while the mode
// byte in the first image tells whether that record counts.
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr uint32_t kImage = 256;
constexpr int kDustEntries = 64;

// Sorts a reading into steps of ten, capped at 4: 25 gives 2, and 40 or more gives 4.
int temperatureStep(int x) {
    return x >= 40 ? 4 : x / 10;
}

// Low byte first, so 2C 01 is 300. The command replies use the opposite order.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

// ---- commands ---------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::ReadImage(uint8_t code, const char* name, uint8_t* buffer, uint32_t length,
                                 uint32_t* received) {
    if (!buffer || !received) return QV_ERR_BAD_ARGUMENT;
    *received = 0;
    // The whole image is fetched into a local buffer whatever the caller asked for. A request for
    // 100 bytes gets the first 100, and one for 300 gets 256.
    uint8_t image[kImage] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = Query(code, name, image, kImage, &got); rc != QV_OK) return rc;
    // Checked before the copy, so a short image leaves the caller's buffer untouched and *received
    // at 0.
    if (got != kImage) return QV_DEVFAIL(kSrc, QV_ERR_READ_DATA, name);
    const uint32_t n = std::min(length, kImage);
    std::memcpy(buffer, image, n);
    *received = n;
    return QV_OK;
}

uint32_t QVDevCtlWren::E2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) {
    return ReadImage(0x24, "E2TRead", buffer, length, received);
}

uint32_t QVDevCtlWren::SecondE2TRead(uint8_t* buffer, uint32_t length, uint32_t* received) {
    return ReadImage(0x64, "SecondE2TRead", buffer, length, received);
}

namespace {
// The write data phase: the address byte, the length byte, the data. The length byte carries 8 bits;
// when they are 0 the transfer is empty.
std::vector<uint8_t> writePhase(uint8_t address, uint32_t length, const uint8_t* data) {
    // A length of 256 also has a zero low byte and produces no phase, so a full image has to be
    // sent in two runs, as Save_PRNU does.
    if ((length & 0xFF) == 0) return {};
    std::vector<uint8_t> phase(2 + length);
    phase[0] = address;
    phase[1] = uint8_t(length);
    std::memcpy(phase.data() + 2, data, length);
    return phase;
}
} // namespace

uint32_t QVDevCtlWren::E2TWrite(uint8_t address, uint32_t length, const uint8_t* data) {
    if (!data || length > kImage) return QV_ERR_BAD_ARGUMENT;
    const std::vector<uint8_t> phase = writePhase(address, length, data);
    const Out out{phase.data(), uint32_t(phase.size())};
    return ControlWithData(0x14, "E2TWrite", &out, 1);
}

// Carries no data. The methods that change the first image send it once, after their last write
// has succeeded, and not after each run.
uint32_t QVDevCtlWren::E2PWrite() {
    return Control(0x34, "E2PWrite");
}

uint32_t QVDevCtlWren::GetEEPROMInfo(uint8_t* buffer, uint32_t capacity, uint32_t* received) {
    if (received) *received = 0;
    if (!buffer || capacity == 0) return QV_ERR_BAD_ARGUMENT;
    uint32_t got = 0;
    const uint32_t rc = E2TRead(buffer, capacity, &got);
    if (rc == QV_OK && received) *received = got;
    return rc;
}

// Expects the start of a full image, not of the run: position is applied to both source and
// target, so position 96 with length 3 sends image[96] to image[98]. Position 255 allows a length
// of 1 and no more.
uint32_t QVDevCtlWren::WriteEEPROMInfo(const uint8_t* image, uint32_t length, uint32_t position) {
    // The address and length travel in one byte each; an empty or wrapping run is never sent.
    if (!image || length == 0 || position > 0xFF || length > 0xFF || position + length > kImage)
        return QV_ERR_BAD_ARGUMENT;
    if (const uint32_t rc = E2TWrite(uint8_t(position), length, image + position); rc != QV_OK) return rc;
    return E2PWrite();
}

uint32_t QVDevCtlWren::SecondE2TWrite(uint8_t address, uint32_t length, const uint8_t* data) {
    if (!data || length > kImage) return QV_ERR_BAD_ARGUMENT;
    const std::vector<uint8_t> phase = writePhase(address, length, data);
    const Out out{phase.data(), uint32_t(phase.size())};
    return ControlWithData(0x54, "SecondE2TWrite", &out, 1);
}

uint32_t QVDevCtlWren::SecondE2TInitialize() {
    return Control(0x44, "SecondE2TInitialize");
}

// ---- counters -----------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::DoGetCount(uint32_t* total, uint32_t* sinceRoller, uint32_t* sincePad) {
    if (!total || !sinceRoller || !sincePad) return QV_ERR_BAD_ARGUMENT;
    uint8_t e[kImage] = {0};
    uint32_t got = 0;
    // The counters are stored low byte first, and the last two are 24-bit values with scattered
    // bytes. With 10 and 27 (hex) at 48 and 49 and 01 at 60, sinceRoller is 0x012710, or 75536.
    if (const uint32_t rc = E2TRead(e, kImage, &got); rc != QV_OK) return rc;
    *total = uint32_t(e[38]) | uint32_t(e[39]) << 8 | uint32_t(e[40]) << 16 | uint32_t(e[41]) << 24;
    *sinceRoller = uint32_t(e[48]) | uint32_t(e[49]) << 8 | uint32_t(e[60]) << 16;
    *sincePad = uint32_t(e[61]) | uint32_t(e[124]) << 8 | uint32_t(e[125]) << 16;
    return QV_OK;
}

// Clears one of the two 24-bit counters at the same scattered places where DoGetCount reads them:
// 1 selects sinceRoller, 2 selects sincePad. The total is left alone.
uint32_t QVDevCtlWren::DoClearCount(uint8_t which) {
    const uint8_t zeros[2] = {0, 0};
    uint32_t rc = QV_OK;
    if (which == 1) {
        // The second run is tried only if the first succeeded, and a failure in either returns
        // before E2PWrite.
        if ((rc = E2TWrite(48, 2, zeros)) != QV_OK || (rc = E2TWrite(60, 1, zeros)) != QV_OK) return rc;
    } else if (which == 2) {
        if ((rc = E2TWrite(61, 1, zeros)) != QV_OK || (rc = E2TWrite(124, 2, zeros)) != QV_OK) return rc;
    } else {
        return QV_ERR_BAD_ARGUMENT;
    }
    return E2PWrite();
}

// ---- adjustments ----------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::GetParamsFromEEPROM() {
    uint8_t e[kImage] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = E2TRead(e, kImage, &got); rc != QV_OK) return rc;
    Wren_PARA_FROM_EEPROM& p = m_paraFromEEPROM;
    p.frontMainOffset = signMagnitude(e[2]);
    p.backMainOffset = signMagnitude(e[7]);
    // Bytes 53 and 54 each hold two values: a 5A passes 10 from the low half here and 5 from the
    // high half to of2 or ob2.
    p.frontFineOffset = fineOffset(e[53] & 0x0F);
    p.backFineOffset = fineOffset(e[54] & 0x0F);
    p.of1 = signMagnitude(e[3]);
    p.ob1 = signMagnitude(e[8]);
    p.of2 = fineOffset(e[53] >> 4);
    p.ob2 = fineOffset(e[54] >> 4);
    p.frontMainMag = magnification5(e[12]);
    p.backMainMag = magnification5(e[14]);
    p.reserved10 = p.reserved11 = 0;
    p.mf1 = p.mb1 = magnification7(e[10]);
    const bool secondMagnification = m_ucHardWareType == 22 || m_ucHardWareType == 23;
    p.mf2 = p.mb2 = secondMagnification ? magnificationP5(e[56]) : 0;
    p.mf3 = p.mb3 = 0;
    // Byte 9 is the reference temperature. Zero means there is none, and the thermistor is not
    // asked.
    if (e[9] != 0) {
        // The magnification drifts with the temperature: the thermistor tells how far from the
        // reference the optics are now.
        m_thermistor = _Wren_THERMISTOR_INFO();
        // A failure from here on returns with the fields above already replaced, while the shading
        // and dust fields keep their former values.
        if (const uint32_t rc = GetThermistor(&m_thermistor); rc != QV_OK) return rc;
        // Has to come before the calculation, where 255 would pass for a hot reading of step 4.
        if (m_thermistor.bytes[0] == 255) return QV_DEVFAIL(kSrc, QV_ERR_INSIDE_DEVICE, "thermistor failure");
        // Three units for each step below the reference: reference 25 and reading 38 give 3 * (2 -
        // 3) = -3. Steps run from 0 to 4, so the result stays within -12 to 12.
        p.mf3 = p.mb3 = int8_t(3 * (temperatureStep(e[9]) - temperatureStep(m_thermistor.bytes[0])));
    }
    std::memcpy(p.frontShading, e + 163, 3);
    std::memcpy(p.backShading, e + 179, 3);
    p.dustMode = e[99];
    p.dustSensitivity[0] = le16(e + 109);
    p.dustSensitivity[1] = le16(e + 111);
    return QV_OK;
}

// ---- dust record
// --------------------------------------------------------------------------------------------

bool QVDevCtlWren::DustRecordApplies() const {
    // Compares by character code, so "0101" passes and a revision starting with a space does not.
    // It needs the m_szRevision that GetHardwareInfo fills in.
    return std::strncmp(m_szRevision, "0000", 4) >= 0;
}

uint32_t QVDevCtlWren::Load_PRNU() {
    m_bPRNULoaded = false;
    const uint8_t mode = m_paraFromEEPROM.dustMode;
    // Without a usable record the maps are emptied and the call succeeds, but m_bPRNULoaded stays
    // false.
    if (!DustRecordApplies() || mode < 1 || mode > 3) {
        m_dustSensitivity[0] = m_dustSensitivity[1] = 0;
        std::fill(m_frontDustMap.begin(), m_frontDustMap.end(), 0);
        std::fill(m_backDustMap.begin(), m_backDustMap.end(), 0);
        return QV_OK;
    }
    uint32_t got = 0;
    // A failed read returns before the maps and sensitivities are changed.
    if (const uint32_t rc = SecondE2TRead(m_secondE2T.data(), kImage, &got); rc != QV_OK) return rc;
    m_dustSensitivity[0] = m_paraFromEEPROM.dustSensitivity[0];
    m_dustSensitivity[1] = m_paraFromEEPROM.dustSensitivity[1];
    std::fill(m_frontDustMap.begin(), m_frontDustMap.end(), 0);
    std::fill(m_backDustMap.begin(), m_backDustMap.end(), 0);
    for (int i = 0; i < kDustEntries; ++i) {
        // Each 4-byte entry pairs a front and a back column number, low byte first. The two are
        // independent, so one may be in use while the other is filler.
        const uint16_t front = le16(&m_secondE2T[4 * i]);
        const uint16_t back = le16(&m_secondE2T[4 * i + 2]);
        // The bound keeps a stored number from indexing past the map. A repeated column just sets
        // the same cell again.
        if (front < kWrenSensorColumns) m_frontDustMap[front] = 1;
        if (back < kWrenSensorColumns) m_backDustMap[back] = 1;
    }
    m_bPRNULoaded = true;
    return QV_OK;
}

uint32_t QVDevCtlWren::Save_PRNU() {
    if (!DustRecordApplies()) {
        m_bPRNULoaded = true;
        m_dustSensitivity[0] = m_dustSensitivity[1] = 0;
        std::fill(m_frontDustMap.begin(), m_frontDustMap.end(), 0);
        std::fill(m_backDustMap.begin(), m_backDustMap.end(), 0);
        return QV_OK;
    }
    m_bPRNULoaded = false;
    m_paraFromEEPROM.dustMode = 0;
    // The mode is withdrawn while the record is rewritten: a write cut short leaves no record.
    const uint8_t off = 0;
    if (const uint32_t rc = E2TWrite(99, 1, &off); rc != QV_OK) return rc;
    std::array<uint8_t, kImage> image;
    // Slots not filled below stay at 0xFFFF, since 0 would name a real column.
    image.fill(0xFF);
    int frontSlot = 0, backSlot = 0;
    for (uint32_t column = 0; column < kWrenSensorColumns; ++column) {
        // The record has room for 64 columns a side. They are taken in ascending order, and any
        // further ones stay in the map but are not saved.
        if (m_frontDustMap[column] && frontSlot < kDustEntries) {
            // Column 300 in front slot 2 puts 2C at image[8] and 01 at image[9].
            image[4 * frontSlot] = uint8_t(column);
            image[4 * frontSlot + 1] = uint8_t(column >> 8);
            ++frontSlot;
        }
        if (m_backDustMap[column] && backSlot < kDustEntries) {
            image[4 * backSlot + 2] = uint8_t(column);
            image[4 * backSlot + 3] = uint8_t(column >> 8);
            ++backSlot;
        }
    }
    // The length byte cannot express 256, so the image goes out as 255 bytes and then the last
    // one.
    if (const uint32_t rc = SecondE2TWrite(0, 255, image.data()); rc != QV_OK) return rc;
    if (const uint32_t rc = SecondE2TWrite(255, 1, image.data() + 255); rc != QV_OK) return rc;
    // The cached copy changes only after both runs were accepted.
    m_secondE2T = image;
    m_paraFromEEPROM.dustSensitivity[0] = m_dustSensitivity[0];
    m_paraFromEEPROM.dustSensitivity[1] = m_dustSensitivity[1];
    const uint8_t sensitivities[4] = {uint8_t(m_dustSensitivity[0]), uint8_t(m_dustSensitivity[0] >> 8),
                                      uint8_t(m_dustSensitivity[1]), uint8_t(m_dustSensitivity[1] >> 8)};
    if (const uint32_t rc = E2TWrite(109, 4, sensitivities); rc != QV_OK) return rc;
    const uint8_t on = 1;
    // The mode is switched back on last, once the record and the sensitivities have been written.
    // A failure before this point returns with the mode still 0.
    if (const uint32_t rc = E2TWrite(99, 1, &on); rc != QV_OK) return rc;
    if (const uint32_t rc = E2PWrite(); rc != QV_OK) return rc;
    m_bPRNULoaded = true;
    m_paraFromEEPROM.dustMode = 1;
    return QV_OK;
}

// Empties the state in memory before any command is sent, so it stays cleared even if the device
// refuses a write.
uint32_t QVDevCtlWren::Clear_PRNU() {
    m_secondE2T.fill(0xFF);
    m_bPRNULoaded = false;
    m_paraFromEEPROM.dustMode = 0;
    m_paraFromEEPROM.dustSensitivity[0] = m_paraFromEEPROM.dustSensitivity[1] = 0;
    m_dustSensitivity[0] = m_dustSensitivity[1] = 0;
    std::fill(m_frontDustMap.begin(), m_frontDustMap.end(), 0);
    std::fill(m_backDustMap.begin(), m_backDustMap.end(), 0);
    const uint8_t off = 0;
    // Withdrawing the mode comes first, so a later failure does not leave a half-cleared record
    // marked as valid.
    if (const uint32_t rc = E2TWrite(99, 1, &off); rc != QV_OK) return rc;
    if (!DustRecordApplies()) {
        m_bPRNULoaded = true;
        return QV_OK;
    }
    const uint8_t zeros[4] = {0, 0, 0, 0};
    if (const uint32_t rc = E2TWrite(109, 4, zeros); rc != QV_OK) return rc;
    // The second image is reset by a command of its own, with no data sent for it.
    if (const uint32_t rc = SecondE2TInitialize(); rc != QV_OK) return rc;
    return E2PWrite();
}

// ---- first-use date
// ----------------------------------------------------------------------------------------

uint32_t QVDevCtlWren::SetFirstReadDate() {
    uint8_t e[kImage] = {0};
    uint32_t got = 0;
    if (const uint32_t rc = E2TRead(e, kImage, &got); rc != QV_OK) return rc;
    // A stored date has a month and a day of at least 1, so it is recognised even when its year
    // byte is 0.
    if (e[96] || e[97] || e[98]) return QV_OK; // kept from the first use
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: a tm_year of 131 is stored as 31, and a tm_mon
    // of 0 as 1.
    const uint8_t date[3] = {uint8_t((local.tm_year + 1900) % 100), uint8_t(local.tm_mon + 1),
                             uint8_t(local.tm_mday)};
    if (const uint32_t rc = E2TWrite(96, 3, date); rc != QV_OK) return rc;
    return E2PWrite();
}

} // namespace qv::device
