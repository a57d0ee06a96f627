// Reader of the Chinese name-card libraries' text dictionaries: one entry per line, fields separated by
// a separator text, the first field the key. Wide forms read UTF-16LE files into 32-bit wide text,
// narrow forms read byte text. One thread per reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// One field of a cut line; an array of them is one allocation, released with free().
struct DIC_ITEM {
    char szItem[256];     // narrow cutter: at most 254 bytes and a zero
    wchar_t wszItem[255]; // wide cutter: at most 254 characters and a zero
    int32_t nIndex;       // position of the field in the line, from 0
};

class CDicFile {
public:
    CDicFile();
    explicit CDicFile(const char* name);
    // Closes a file left open (closing twice is harmless).
    virtual ~CDicFile();
    CDicFile(const CDicFile&) = delete;
    CDicFile& operator=(const CDicFile&) = delete;

    void SetFileName(const char* name);
    // Copies the name into out, which holds 512 bytes.
    void GetFileName(char* out) const;
    bool Open();
    bool Open(const char* name);
    void Close();
    void Reset();
    void SetNeedSkipHead(bool flag) { m_skipHead = flag; }
    bool GetNeedSkipHead() const { return m_skipHead; }
    void SetNeedSkipRemark(bool flag) { m_skipRemark = flag; }
    bool GetNeedSkipRemark() const { return m_skipRemark; }
    void SetRemarkChar(const char* text);
    void SetRemarkChar(const wchar_t* text);

    bool Find(const char* key);
    bool FindNext(const char* key);
    bool Find(const wchar_t* key);
    bool FindNext(const wchar_t* key);
    bool Find(const char* key, char* out, size_t size);
    bool FindNext(const char* key, char* out, size_t size);
    bool Find(const wchar_t* key, wchar_t* out, size_t size);
    bool FindNext(const wchar_t* key, wchar_t* out, size_t size);
    bool Find(const char* key, DIC_ITEM** items, int* count, const char* separator);
    bool FindNext(const char* key, DIC_ITEM** items, int* count, const char* separator);
    bool Find(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator);
    bool FindNext(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator);
    bool Find(const char* key, DIC_ITEM** items, int* count, const char* separator, bool exact);
    bool Find(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator, bool exact);

    const char* CurrentLine() const { return m_line; }
    const wchar_t* CurrentWideLine() const { return m_wideLine; }

    static void StringTokenByChar(const char* line, const char* separator, DIC_ITEM** items, int* count);
    static void StringTokenByWChar(const wchar_t* line, const wchar_t* separator, DIC_ITEM** items,
                                   int* count);

private:
    char m_name[512] = {};
    FILE* m_file = nullptr;
    bool m_skipHead = false;
    bool m_skipRemark = false;
    char m_remark[16] = {};
    wchar_t m_wideRemark[16] = {};
    char m_line[256] = {};
    wchar_t m_wideLine[256] = {};
};

// ---- Wide-text and path helpers ----

// The folder of the library file holding this code, without its last "/"; 0, or -1 without a "/".
// out holds 1024 bytes.
int getModulePath(char* out);
// The same folder as wide text of at most 1023 characters; false for a null out.
bool GetDllFolder(wchar_t* out);
// Wide text to UTF-8, at most size bytes with the zero; 0, or -1 for a null argument or text too long.
int cm_wcstombs(char* out, const wchar_t* in, size_t size);
// One little-endian code unit of unitSize (1, 2 or 4) bytes; -1 when none could be read.
int32_t fgetwc_UTF(FILE* file, int unitSize);
// One line of code units into buffer (at most size - 1 and a zero; the line end is not stored, a longer
// line is read in pieces); buffer, or null when the file is already at its end.
wchar_t* fgetws_UTF(wchar_t* buffer, int size, FILE* file, int unitSize);
int get_wcharLen(const wchar_t* text, int max);
int get_unicharLen(const char16_t* text, int max);
// Wide text to 16-bit units, each cut separately, at most 128 and a zero; the number copied.
int convertWchar2Unichar(const wchar_t* in, char16_t* out);
// UTF-16 units widened into a new wide text of at most 256 characters (free() it); null for null.
wchar_t* ConvertString2Wchar(const char16_t* string);
// A UTF-16 string of wide text, each character cut to 16 bits (never split into a surrogate pair).
std::u16string stringWithWString(const wchar_t* text);
// The string's units widened into out: at most maxLength - 1 of them and a zero; true (false only for a
// null out or a maxLength below 1).
bool getWcharString(const std::u16string& string, wchar_t* out, int maxLength);
// The blanks and line ends the name-card libraries trim.
const wchar_t* blankAndNewLineCharacters();
// in without leading and trailing U+0020 and U+3000, into out (as large as in); the length left.
int TrimString(const wchar_t* in, wchar_t* out);
