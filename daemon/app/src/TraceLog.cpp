/*
 * Accepts the scanner code's log calls, most of which just return a constant or do nothing. The
 * setters copy their input into one process-wide record, created on first use and guarded by its
 * mutex. Device texts pass through the Mac OS Roman converter before they reach that record. The
 * calls need no set order, and a later value replaces the earlier one.
 */
#include "TraceLog.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace qv::resident {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const uint32_t dwTrcOnOffFlg = 0xFFFF0000u;

namespace {

// Unicode code points of the Mac OS Roman bytes 0x80 to 0xFF.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

constexpr size_t kSlotSize = 272;
// At least 13 bytes of a 272-byte slot stay zero after the longest text, so a stored text is
// always terminated.
constexpr size_t kMaxRomanBytes = 259;

struct EventLogState {
    std::mutex mutex;
    uint16_t deviceWord = 0;
    uint8_t levelByte = 0;
    uint8_t oneByte = 0;
    uint32_t value = 0;
    char registTexts[3][kSlotSize] = {"WrenM", "filename", "USB"};
    uint16_t productId = 0;
};

EventLogState& state() {
    static EventLogState s;
    return s;
}

} // namespace

// Works on UTF-16 units: ASCII is copied, anything else is looked up in the table and becomes 0x80
// plus its index. For example, U+00E9 is at index 14 and gives 0x8E. A character outside the basic
// plane arrives as two surrogates, which the table lacks, so it fails. On such a failure out keeps
// the part converted so far.
bool toMacRoman(const char* utf8, std::string* out) {
    if (!utf8 || !out) return false;
    out->clear();
    const QString text = QString::fromUtf8(utf8);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out->push_back(char(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 128; ++i)
            if (kMacRomanHigh[i] == u) found = i;
        if (found < 0) return false;
        out->push_back(char(0x80 + found));
    }
    return true;
}

long WriteLog(int, const char*, unsigned, unsigned, const char*) {
    return 0;
}

void WriteTraceLog() {}

// The type decides how many bytes are read from value: three for 0, one for 1, four for 2. The
// caller must supply that many. memcpy lets the pointer be unaligned.
int SetLogEvtCommonInfo(int type, const void* value) {
    if (!value || type < 0 || type > 2) return 1;
    std::lock_guard lock(state().mutex);
    if (type == 0) {
        // A device word followed by a level byte.
        const auto* bytes = static_cast<const uint8_t*>(value);
        std::memcpy(&state().deviceWord, bytes, sizeof(uint16_t));
        state().levelByte = bytes[sizeof(uint16_t)];
    } else if (type == 1) {
        state().oneByte = *static_cast<const uint8_t*>(value);
    } else {
        std::memcpy(&state().value, value, sizeof(uint32_t));
    }
    return 0;
}

// Converts and checks the length before touching the slot, so a refused text leaves the old one in
// place. An empty text is accepted and clears the slot.
int DeviceRegistInfo(int slot, const char* text) {
    if (slot < 0 || slot > 2 || !text) return 0;
    std::string roman;
    if (!toMacRoman(text, &roman) || roman.size() > kMaxRomanBytes) return 0;
    std::lock_guard lock(state().mutex);
    std::memset(state().registTexts[slot], 0, kSlotSize);
    std::memcpy(state().registTexts[slot], roman.data(), roman.size());
    return 1;
}

void SetDeviceNameWithID(uint16_t productId) {
    // The event log of the older models is not kept here, so no model name is looked up.
    std::lock_guard lock(state().mutex);
    state().productId = productId;
}

int LogEvtSetEeprom(const uint8_t*) {
    std::puts("dbg_buf.buf_ptr is null, can't write log.");
    std::fflush(stdout);
    return 0;
}

} // namespace qv::resident
