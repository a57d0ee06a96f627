// The error object of every operation of the stitching library: a failure is thrown as a 64-bit
// code (status, the raising operation's name hash, a detail number, the first catcher's hash and an
// extra value), recorded by the operation's own catch-all and returned by the exported entries.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sheetjoin {

class ERROR64 {
public:
    enum STATUS : uint64_t {
        STATUS_NO_MEMORY = 1,
        STATUS_NULL_ARGUMENT = 3,
        STATUS_INVALID_ARGUMENT = 4,
        STATUS_IMAGE_FORMAT = 6,
        STATUS_UNKNOWN_EXCEPTION = 8,
        STATUS_BINARIZATION_FAILED = 9,
        STATUS_FILE_OPEN_FAILED = 10,
        STATUS_FILE_WRITE_FAILED = 12,
        STATUS_NOT_JOINABLE = 13,
    };
    // Detail numbers, already shifted into bits 24 to 31.
    static constexpr uint64_t Detail(uint64_t n) { return n << 24; }
    static constexpr uint64_t Extra(uint64_t n) { return n << 48; }
    enum DETAIL : uint64_t {
        DETAIL_UNKNOWN_KEY = 0x02,
        DETAIL_DPI_DIFFERS = 0x04,
        DETAIL_DEPTH_DIFFERS = 0x05,
        DETAIL_BAD_DEPTH = 0x06,
        DETAIL_SIZE_LIMITS = 0x07,
        DETAIL_INDEX_RANGE = 0x08,
        DETAIL_EMPTY_SLOT = 0x09,
        DETAIL_BAD_HANDLE = 0x0A,
        DETAIL_NULL_POINTER = 0x0B,
        DETAIL_BAD_ROTATION = 0x0C,
        DETAIL_SINGLE_PAGE = 0x01,
        DETAIL_NO_LINE_PAIR = 0x0D,
        DETAIL_TOO_MANY_DISCARDED = 0x0E,
        DETAIL_NO_CORRESPONDENCE = 0x0F,
    };

    struct FUNCREC {
        int32_t hash = 0;
        std::string name;
        int32_t number = 0;
        int32_t checkNo = -1;
    };

    ERROR64(const char* funcName, int32_t funcNumber);
    ERROR64();
    ~ERROR64();
    ERROR64(const ERROR64&) = delete;
    ERROR64& operator=(const ERROR64&) = delete;

    void Check(int32_t expected);

    static int32_t FuncnameToHash(const char* name);
    static uint64_t MakeErrorCode(const char* name, uint64_t status, uint64_t extra);
    static uint64_t AddCallerFuncNo(const char* name, uint64_t code);

    [[noreturn]] void Throw(uint64_t status, uint64_t extra);
    void Throw(bool condition, uint64_t status, uint64_t extra);
    void Throw(bool condition, uint64_t status, const wchar_t* message, uint64_t extra);
    void Throw(bool condition, uint64_t status, const char* message, uint64_t extra);
    void CheckNull(const void* p);

    // Only inside a catch-all handler: records the exception being handled.
    void Unify() noexcept;
    uint64_t GetCode() const { return code; }
    uint64_t ReturnNoThrow() {
        const uint64_t c = code;
        code = 0;
        return c;
    }
    std::string NumStr() const;
    int32_t Hash() const { return funcHash; }

    static void WriteStderr(const char* text);
    static void WriteStderr(const wchar_t* text);
    static void SetFlag(const char* name, bool value);
    static void SetFlag(const wchar_t* name, bool value);

    static uint16_t crc16XMODEM(int n, const void* data);
    static uint16_t crc16CCITT(int n, const void* data);
    static uint32_t crc32XMODEM(int n, const void* data);
    static uint32_t crc32CCITT(int n, const void* data);

    static bool FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE;
    static bool FLAG_CREATE_CONSOLE_FOR_GUI_APPLICATION;
    static std::map<int32_t, FUNCREC>& mapFuncNumber();
    // The table file's lines, in ascending hash order (written when the library unloads).
    static std::string TableText();

private:
    const char* funcName = nullptr;
    int32_t funcHash = 0;
    int32_t funcNumber = 0;
    uint64_t code = 0;
    bool thrown = false;
    bool ownsTable = false;
};

} // namespace sheetjoin

// The operation pattern: an error object named after the operation, checked with its fixed number.
#define SJ_ERROR(name, number)                                                                               \
    ::sheetjoin::ERROR64 error(name, __LINE__);                                                              \
    error.Check(number)
