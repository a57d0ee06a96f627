/*
 * Builds 64-bit error codes from a function name's hash and a status, throws them as plain
 * uint64_t values, and folds whatever a catch block receives back into one code. The status sits
 * in bits 0 to 7, the hash of the failing function in bits 8 to 23 and that of a caller in bits 32
 * to 47. While its flag is on, each named instance also records its function in a shared map,
 * which a library-wide instance writes out as a text table when it is destroyed. Four CRC routines
 * work from tables computed at compile time, and one of them supplies the hash.
 */
#include "Error64.h"

#include "Platform.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace sheetjoin {

bool ERROR64::FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE = false;
bool ERROR64::FLAG_CREATE_CONSOLE_FOR_GUI_APPLICATION = false;

namespace {

using Table16 = std::array<uint16_t, 256>;
using Table32 = std::array<uint32_t, 256>;

// Entry i is the remainder after shifting byte i out lowest bit first, so the polynomial must be
// given bit-reversed: 0x8408 is 0x1021 mirrored. Entry 128 equals the polynomial itself, its
// single bit reaching the bottom at the eighth step.
constexpr Table16 makeReflected16(uint16_t poly) {
    Table16 t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ poly) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
// The highest-bit-first counterpart: the byte starts in the top half and bits leave on the left.
// Here entry 1 equals the polynomial. The casts drop the bits that integer promotion keeps above
// 16.
constexpr Table16 makeForward16(uint16_t poly) {
    Table16 t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i << 8);
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ poly) : static_cast<uint16_t>(c << 1);
        t[i] = c;
    }
    return t;
}
constexpr Table32 makeReflected32(uint32_t poly) {
    Table32 t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr Table32 makeForward32(uint32_t poly) {
    Table32 t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ poly : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr Table16 crctable16CCITT = makeReflected16(0x8408);
constexpr Table16 crctable16XMODEM = makeForward16(0x1021);
constexpr Table32 crctable32CCITT = makeReflected32(0xEDB88320u);
constexpr Table32 crctable32XMODEM = makeForward32(0x04C11DB7u);

// Starts from all ones and inverts at the end, so zero bytes of input give 0. Changing either step
// changes every function hash and so every error code.
uint16_t crc16Reflected(const uint8_t* p, size_t n) {
    uint16_t c = 0xFFFF;
    for (size_t i = 0; i < n; ++i)
        c = static_cast<uint16_t>((c >> 8) ^ crctable16CCITT[(c ^ p[i]) & 0xFF]);
    return static_cast<uint16_t>(~c);
}

// The library-wide instance that writes the name table when the library unloads.
struct TableOwner {
    ERROR64 instance;
};

} // namespace

std::map<int32_t, ERROR64::FUNCREC>& ERROR64::mapFuncNumber() {
    // Constructed before theError64 below asks for it, so destroyed after the table is written.
    static std::map<int32_t, FUNCREC> map;
    return map;
}

namespace {
// Initialisers in one file run top to bottom and destructors in reverse, so this line must stay
// above theError64.
const bool g_mapReady = (ERROR64::mapFuncNumber(), true);
TableOwner theError64;
} // namespace

ERROR64::ERROR64(const char* name, int32_t number) : funcName(name), funcNumber(number) {
    funcHash = FuncnameToHash(name);
    if (FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE) {
        auto& map = mapFuncNumber();
        // Only the first function with a given hash is recorded; a later name that collides with
        // it gets no row.
        if (map.find(funcHash) == map.end()) {
            try {
                map.emplace(funcHash, FUNCREC{funcHash, name != nullptr ? name : "", number, -1});
            } catch (...) {
                // The table is a debugging aid; an operation never fails for it.
            }
        }
    }
}

// Only instances made this way write the table on destruction; those made with a name just add to
// it.
ERROR64::ERROR64() : ownsTable(true) {}

ERROR64::~ERROR64() {
    // The flag is read at destruction, so it must still be on then for the table to appear.
    if (!ownsTable || !FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE) return;
    try {
        const std::string path = DebugFilePath("FuncNoTable.txt");
        FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wt");
        if (file == nullptr) {
            std::fputs("Couldn't write FuncNoTable.txt\n", stdout);
            return;
        }
        const std::string text = TableText();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    } catch (...) {
    }
}

// Rows come out in ascending hash order. The number is printed in decimal, so 0x0101 appears as
// 000257.
std::string ERROR64::TableText() {
    std::string out;
    char line[64];
    for (const auto& [hash, rec] : mapFuncNumber()) {
        std::snprintf(line, sizeof line, "%04x\t", static_cast<unsigned>(hash));
        out += line;
        // -1 means Check was not called; hashes are 16-bit and cannot be negative. The eight
        // spaces match the width of "(O 1a2b)", where O marks an expected value equal to the hash
        // and X a different one.
        if (rec.checkNo == -1)
            out += "        \t";
        else {
            std::snprintf(line, sizeof line, rec.checkNo == hash ? "(O %04x)\t" : "(X %04x)\t",
                          static_cast<unsigned>(rec.checkNo));
            out += line;
        }
        std::snprintf(line, sizeof line, "%06d\t", rec.number);
        out += line;
        out += rec.name;
        out += '\n';
    }
    return out;
}

void ERROR64::Check(int32_t expected) {
    if (!FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE) return;
    auto& map = mapFuncNumber();
    if (auto it = map.find(funcHash); it != map.end()) it->second.checkNo = expected;
}

int32_t ERROR64::FuncnameToHash(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    return crc16Reflected(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
}

// The extra bits are ORed in unshifted, so they must stay clear of bits 0 to 23 or they corrupt
// the status and hash.
uint64_t ERROR64::MakeErrorCode(const char* name, uint64_t status, uint64_t extra) {
    return (static_cast<uint64_t>(FuncnameToHash(name)) << 8) | (status & 0xFF) | extra;
}

uint64_t ERROR64::AddCallerFuncNo(const char* name, uint64_t c) {
    // Keeps a caller that is already recorded, so the one nearest the failure survives as the code
    // travels outwards.
    if ((c & 0x0000FFFF00000000ull) != 0) return c;
    return c | (static_cast<uint64_t>(FuncnameToHash(name)) << 32);
}

void ERROR64::Throw(uint64_t status, uint64_t extra) {
    code = MakeErrorCode(funcName, status, extra);
    thrown = true;
    // Handlers match on type without integer conversions, so the cast guarantees what Unify's
    // uint64_t handler can catch.
    throw static_cast<uint64_t>(code);
}

void ERROR64::Throw(bool condition, uint64_t status, uint64_t extra) {
    if (condition) Throw(status, extra);
}

void ERROR64::Throw(bool condition, uint64_t status, const wchar_t* message, uint64_t extra) {
    if (!condition) return;
    if (message != nullptr) {
        WriteStderr(message);
        WriteStderr("\n");
    }
    Throw(status, extra);
}

void ERROR64::Throw(bool condition, uint64_t status, const char* message, uint64_t extra) {
    if (!condition) return;
    if (message != nullptr) {
        WriteStderr(message);
        WriteStderr("\n");
    }
    Throw(status, extra);
}

// The code does not say which pointer was null, since the extra value is 0.
void ERROR64::CheckNull(const void* p) {
    if (p != nullptr) return;
    WriteStderr("ERROR: Null pointer in the argments.\n");
    Throw(STATUS_NULL_ARGUMENT, 0);
}

// Call it only from inside a catch block: the bare throw re-raises the current exception to sort
// it by type, and with none active the program terminates.
void ERROR64::Unify() noexcept {
    try {
        throw;
    } catch (uint64_t c) {
        // A code raised by this same instance already names its function; only one arriving from
        // elsewhere gets this function added as the caller.
        if (!thrown && (c & 0x0000FFFF00000000ull) == 0) c |= static_cast<uint64_t>(funcHash) << 32;
        code = c;
    } catch (const std::bad_alloc&) {
        code = (static_cast<uint64_t>(funcHash) << 8) + STATUS_NO_MEMORY;
    } catch (...) {
        code = (static_cast<uint64_t>(funcHash) << 8) + STATUS_UNKNOWN_EXCEPTION;
    }
}

// Prints the same four hex digits as the table's first column, so a logged value can be looked up
// there.
std::string ERROR64::NumStr() const {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(funcHash));
    return text;
}

void ERROR64::WriteStderr(const char* text) {
    if (text != nullptr) std::fputs(text, stderr);
}

void ERROR64::WriteStderr(const wchar_t* text) {
    if (text != nullptr) std::fputs(toMultibyte(text).c_str(), stderr);
}

void ERROR64::SetFlag(const char* name, bool value) {
    if (name == nullptr) return;
    if (std::strcmp(name, "FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE") == 0)
        FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE = value;
    else if (std::strcmp(name, "FLAG_CREATE_CONSOLE_FOR_GUI_APPLICATION") == 0)
        FLAG_CREATE_CONSOLE_FOR_GUI_APPLICATION = value;
}

void ERROR64::SetFlag(const wchar_t* name, bool value) {
    SetFlag(toMultibyte(name).c_str(), value);
}

uint16_t ERROR64::crc16CCITT(int n, const void* data) {
    if (n <= 0 || data == nullptr) return 0;
    return crc16Reflected(static_cast<const uint8_t*>(data), static_cast<size_t>(n));
}

// The name fits only the polynomial and bit order: this starts at 0xFFFF and inverts the result,
// while the usual XMODEM CRC starts at 0 and does not invert, so the values differ.
uint16_t ERROR64::crc16XMODEM(int n, const void* data) {
    if (n <= 0 || data == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint16_t c = 0xFFFF;
    for (int i = 0; i < n; ++i)
        c = static_cast<uint16_t>((c << 8) ^ crctable16XMODEM[((c >> 8) ^ p[i]) & 0xFF]);
    return static_cast<uint16_t>(~c);
}

// The common CRC-32 used by zip and PNG; "123456789" gives 0xCBF43926.
uint32_t ERROR64::crc32CCITT(int n, const void* data) {
    if (n <= 0 || data == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        c = (c >> 8) ^ crctable32CCITT[(c ^ p[i]) & 0xFF];
    return ~c;
}

uint32_t ERROR64::crc32XMODEM(int n, const void* data) {
    if (n <= 0 || data == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        c = (c << 8) ^ crctable32XMODEM[((c >> 24) ^ p[i]) & 0xFF];
    return ~c;
}

} // namespace sheetjoin
