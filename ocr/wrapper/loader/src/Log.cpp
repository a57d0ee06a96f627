// The loader's own log (section "LogKKK" of its settings), the bitmap dumps and the result dumps of
// recognised layouts.
#include "Internal.h"

#include "qv/Paths.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace ocrloader {

// Shared by the whole library. As a global it is destroyed at unload or process exit, and its
// destructor then writes the closing line.
CLogLogKKK ClogKKK;
// Set by initLog to the log's folder with a trailing slash, because OutPutRecogResutLOG appends
// its file name directly.
std::string szModulePathforLog;
// Number of the next result dump. It counts from 0 in each loaded copy of the library and is not
// reset by initLog.
int iLogOutCharNum = 0;

namespace {

// Answers "?" when the name cannot be opened and an empty string when nothing can be read from it.
std::string ProcessName() {
    char buffer[256] = {};
    FILE* f = std::fopen("/proc/self/comm", "r");
    if (f == nullptr) return "?";
    if (std::fgets(buffer, sizeof buffer, f) == nullptr) buffer[0] = '\0';
    std::fclose(f);
    // strcspn gives the index of the newline, or the length when there is none, so this write
    // stays inside the string either way.
    buffer[std::strcspn(buffer, "\n")] = '\0';
    return buffer;
}

// Counts palette entries from the depth alone: 1 bit gives 2, 8 bits give 256, deeper images none.
// A bitmap passed to dumpDIB must therefore carry its full palette.
uint32_t PaletteEntries(const BITMAPINFOHEADER& h) {
    return h.biBitCount <= 8 ? (1u << h.biBitCount) : 0u;
}

} // namespace

CLogLogKKK::~CLogLogKKK() {
    if (m_level > 0) endLog();
    clockTimeEnd();
}

// Answers 10 for a null argument, 999 for a settings name without a dot, 5 when the log cannot be
// opened and 0 otherwise. The paths are set even when logging is off, since the result dumps use
// them without asking for the level.
int CLogLogKKK::initLog(const char* folder, const char* plistName, const char* startText) {
    if (folder == nullptr || plistName == nullptr || startText == nullptr) return 10;
    m_folder = folder;
    const std::string plist = m_folder + "/" + plistName;
    if (std::strchr(plistName, '.') == nullptr) return 999;
    m_level = int(GetPrivateProfileInt(kLogSection, "LogLevel", 0, plist));
    // The library folder is not writable once installed: the log and its dumps go to the suite's log
    // folder unless the settings name another file.
    const std::string logs = qv::paths::logsDir();
    const std::string fallback = logs + "/ocrloader.log";
    char path[256] = {};
    GetPrivateProfileString(kLogSection, "LogFilePath", fallback.c_str(), path, sizeof path, plist);
    m_path = path;
    // "/a/b/x.log" gives the folder "/a/b"; a bare "x.log" gives ".".
    const size_t slash = m_path.rfind('/');
    m_logFolder = slash == std::string::npos ? std::string(".") : m_path.substr(0, slash);
    m_dumpMode = int(GetPrivateProfileInt(kLogSection, "LogDumpDIBMode", 0, plist));
    szModulePathforLog = m_logFolder + "/";
    // Nothing on disk is touched before this point, so a level of 0 leaves no folder and no empty
    // file.
    if (m_level <= 0) return 0;
    qv::paths::ensureDir(m_logFolder);
    // Opening for append proves the path usable and creates the file, while keeping the lines of
    // earlier runs.
    FILE* f = std::fopen(m_path.c_str(), "a");
    if (f == nullptr) return 5;
    std::fclose(f);
    return writeLogFmt(1, true, "Start Log : %s\n", startText);
}

// Writes when the line's level is at most m_level: with m_level 2, levels 1 and 2 pass and 3 is
// dropped with answer 0. The file is opened and closed for each line, so others can read it while
// the library stays loaded.
int CLogLogKKK::writeLogMsg(int level, const char* text, bool withTime) {
    if (m_level < level || text == nullptr) return 0;
    FILE* f = std::fopen(m_path.c_str(), "a");
    if (f == nullptr) return 5;
    // The longest text is 14 + 255 + 14 + 11 = 294 characters, because ProcessName cannot return
    // more than 255.
    char process[300], thread[64];
    std::snprintf(process, sizeof process, "Process Name: %s  Process ID: %d", ProcessName().c_str(),
                  int(getpid()));
    std::snprintf(thread, sizeof thread, "Thread ID: %d ", int(syscall(SYS_gettid)));
    std::fprintf(f, "%s  %s\t\t", process, thread);
    // The text goes out as data, so a percent sign in it is not taken as a format.
    std::fputs(text, f);
    if (withTime) {
        const time_t now = time(nullptr);
        struct tm t {};
        localtime_r(&now, &t);
        std::fprintf(f, "---------(%04d/%02d/%02d_%02d:%02d:%02d)--------\n\n", t.tm_year + 1900,
                     t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    std::fclose(f);
    return 0;
}

// Tests the level before formatting, so a suppressed line costs little. Text beyond 1023 bytes is
// cut.
int CLogLogKKK::writeLogFmt(int level, bool withTime, const char* format, ...) {
    if (m_level < level) return 0;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return writeLogMsg(level, text, withTime);
}

// Fills m_time and m_stamp, the latter as in 20261230_010203. The stamp has a resolution of one
// second, so it does not tell apart two calls within the same second.
void CLogLogKKK::getNowTime() {
    const time_t now = time(nullptr);
    localtime_r(&now, &m_time);
    std::snprintf(m_stamp, sizeof m_stamp, "%04d%02d%02d_%02d%02d%02d", m_time.tm_year + 1900,
                  m_time.tm_mon + 1, m_time.tm_mday, m_time.tm_hour, m_time.tm_min, m_time.tm_sec);
}

// Expects a packed bitmap: header, palette and rows in one block. biSizeImage must hold the byte
// count of the rows, as it is not worked out from width and height here.
int CLogLogKKK::dumpDIB(int level, const BITMAPINFO* bitmap, const char* name) {
    if (m_dumpMode == 0 || m_level < level || bitmap == nullptr || name == nullptr) return 0;
    getNowTime();
    std::string path = m_logFolder + "/" + name;
    // Mode 1 keeps one fixed name, so each dump replaces the last; other non-zero modes add the
    // stamp and keep earlier dumps.
    if (m_dumpMode != 1) path += std::string("_") + m_stamp;
    path += ".bmp";
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    const uint32_t paletteBytes = PaletteEntries(h) * 4;
    const uint32_t imageBytes = h.biSizeImage;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 5;
    std::vector<uint8_t> file;
    try {
        // 54 is the 14-byte file header plus the 40-byte bitmap header. A 40 by 30 page of 1 bit
        // has rows of 8 bytes: 54 + 8 + 240 = 302. Bytes not set below stay 0.
        file.resize(54 + size_t(paletteBytes) + imageBytes);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return 4;
    }
    const uint32_t size = 54 + paletteBytes + imageBytes, offset = 54 + paletteBytes;
    file[0] = 'B';
    file[1] = 'M';
    // memcpy is used since these fields sit at offsets 2 and 10, not aligned for 32-bit access.
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    std::memcpy(&file[14], &h, 40);
    // The palette starts at bmiColors and the rows follow it directly, so one pointer serves both
    // copies.
    const auto* colours = reinterpret_cast<const uint8_t*>(bitmap->bmiColors);
    std::memcpy(&file[54], colours, paletteBytes);
    std::memcpy(&file[offset], colours + paletteBytes, imageBytes);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return 0;
}

// The start takes the first slot: laps = 3 leaves room for two calls of clockTimeLap. Zero or less
// answers 0 but measures nothing, and later laps then answer 999.
int CLogLogKKK::clockTimeStart(int laps) {
    clockTimeEnd();
    if (laps <= 0) return 0;
    m_clocks = new (std::nothrow) long[size_t(laps)];
    if (m_clocks == nullptr) return 4;
    m_capacity = laps;
    m_clocks[0] = long(clock());
    m_count = 1;
    return 0;
}

// When the array is full the reading is dropped and the earlier ones stay valid.
int CLogLogKKK::clockTimeLap() {
    if (m_clocks == nullptr || m_count >= m_capacity) return 999;
    m_clocks[m_count++] = long(clock());
    return 0;
}

// clock() counts processor time of the whole process, not elapsed time, in millionths of a second:
// readings of 1000000 and 2500000 give 1.5. An index without a reading gives 999.0.
double CLogLogKKK::getclockTime(int index) const {
    if (m_clocks == nullptr || index < 0 || index >= m_count) return 999.0;
    return double(m_clocks[index] - m_clocks[0]) / 1000000.0;
}

// The sign follows the order of the arguments: it is negative when "to" was taken before "from".
double CLogLogKKK::getclockDiffTime(int from, int to) const {
    if (m_clocks == nullptr || from < 0 || to < 0 || from >= m_count || to >= m_count) return 999.0;
    return double(m_clocks[to] - m_clocks[from]) / 1000000.0;
}

// May be called repeatedly. Clearing the pointer and the counts makes the other clock methods
// answer their error value.
void CLogLogKKK::clockTimeEnd() {
    delete[] m_clocks;
    m_clocks = nullptr;
    m_capacity = m_count = 0;
}

void CLogLogKKK::endLog() {
    writeLogMsg(1, "End Log...\n", true);
}

// ---- Result dumps ------------------------------------------------------------------------------

namespace {

// Uses the current recogniser's language; without one, no code counts as double-byte. The whole
// 16-bit value is compared: 0x82A0 is inside the range for 1041 but below 0xA1A1, where the range
// for 1042 starts.
bool InDoubleByteRange(uint16_t code) {
    const uint16_t language = g_cRecog != nullptr ? g_cRecog->GetCurrent_mLANGID() : 0;
    switch (language) {
    case 1028:
        return code >= 0xA140 && code <= 0xF9FE;
    case 1041:
        return code >= 0x8140 && code <= 0xFCFC;
    case 1042:
        return code >= 0xA1A1 && code <= 0xFDFE;
    case 2052:
        return code >= 0xA1A1 && code <= 0xF7FE;
    default:
        return false;
    }
}

bool IsText(int32_t kind) {
    return kind == 0 || kind == 10;
}

// Calls itself for the domains inside table cells, with the level raised by one. Null entries are
// skipped, though the printed counts include them.
void printDomain(FILE* f, const tagDomainColor* d, int level) {
    std::fprintf(
        f,
        "\n<<<Domain Infomation>>>\n  Domain_level=%d\n  Kind=%d\n  Area=(%d,%d)-(%d,%d)\n  Cell_no=%d\n"
        "  Corner_no=%d\n  Hvline_no=%d\n  Char_no=%d,   CharSize=%f[pixcel]\n  Line_no=%d,   "
        "LineOrient=%d\n  Touch_line_no=%d\n",
        level, d->kind, d->area.left, d->area.top, d->area.right, d->area.bottom, int(d->cellCount),
        int(d->cornerCount), int(d->lineCount), int(d->charCount), d->charSize, int(d->rowCount),
        int(d->orientation), int(d->touchLineCount));
    if (IsText(d->kind)) {
        for (uint32_t i = 0; d->chars != nullptr && i < d->charCount; ++i)
            if (d->chars[i] != nullptr) printCandidate(f, d->chars[i]->code);
        std::fputs("\n<DOMAIN_TERM>\n", f);
    } else if (d->kind == 1) {
        for (uint32_t i = 0; d->cells != nullptr && i < d->cellCount; ++i) {
            const tagCellColor* c = d->cells[i];
            if (c == nullptr) continue;
            std::fprintf(
                f,
                "\n<Table Domain Infomation>\n  CellArea=(%d,%d)-(%d,%d)\n  Domain_no=%d\n  OutArea_no=%d\n",
                c->area.left, c->area.top, c->area.right, c->area.bottom, int(c->domainCount),
                int(c->excludedCount));
            // Domains in a cell of a level 0 table are printed as level 1, a table inside that
            // cell passes 2 on, and so on.
            for (uint32_t j = 0; c->domains != nullptr && j < c->domainCount; ++j)
                if (c->domains[j] != nullptr) printDomain(f, c->domains[j], level + 1);
        }
        std::fputs("\n<DOMAIN_TERM>\n", f);
    }
}

// Walks the top-level domains only and writes rectangles, not character codes, so the output stays
// plain ASCII under its Shift_JIS declaration.
void printXASdataStruct(FILE* f, const VUMOOCR_LAYOUT_STRUCTURE* layout) {
    std::fputs("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n", f);
    std::fputs("<answerfile xas-version=\"1\">\n", f);
    for (uint32_t i = 0; layout->domains != nullptr && i < layout->domainCount; ++i) {
        const tagDomainColor* d = layout->domains[i];
        if (d == nullptr) continue;
        int attr;
        // Kinds 0 and 10 both become 0, kinds 1 to 5 keep their number, and other kinds are left
        // out together with their characters.
        if (IsText(d->kind))
            attr = 0;
        else if (d->kind >= 1 && d->kind <= 5)
            attr = d->kind;
        else
            continue;
        std::fprintf(f, "\t<%s %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\">\n",
                     "area", "left", d->area.left, "top", d->area.top, "right", d->area.right, "bottom",
                     d->area.bottom, "attr", attr, "orient", int(d->orientation), "chartype", 65535);
        for (uint32_t j = 0; d->chars != nullptr && j < d->charCount; ++j) {
            const tagCharColor* c = d->chars[j];
            if (c == nullptr) continue;
            const uint16_t code = c->code;
            // These codes are separators and fillers that printCandidate turns into marks or
            // drops; they are no characters with a place on the page.
            if (code == 10 || code == 11 || code == 12 || code == 0xFFFD || code == 0xFFFE) continue;
            const VUMOOCR_AREA& r = c->imageArea;
            if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) continue;
            std::fprintf(f,
                         "\t\t<%s %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" %s=\"%d\" />\n",
                         "char", "left", r.left, "top", r.top, "right", r.right, "bottom", r.bottom, "attr",
                         0, "orient", 0, "chartype", 65535);
        }
        std::fputs("\t</area>\n", f);
    }
    std::fputs("</answerfile>\n", f);
}

} // namespace

// Single-byte codes go out as one byte, double-byte codes of the current language as two, and
// unmatched codes as a hexadecimal mark, so that the dump shows them.
void printCandidate(FILE* f, uint16_t code) {
    if (code == 10)
        std::fputc('\n', f);
    else if (code == 11)
        std::fputs("<CELL>\n", f);
    else if (code == 12)
        std::fputs("<DomainTERM>\n", f);
    else if (code >= 0x20 && code <= 0xDF)
        std::fputc(int(code), f);
    else if (code == 0xFFFD)
        return;
    else if (code == 0xFFFE)
        std::fputs("\n<DATA_TERM>\n", f);
    else if (code == 0xFFFF)
        std::fputs("RJ", f);
    else if (InDoubleByteRange(code)) {
        // The high byte comes first: 0x93FA is written as 93 then FA.
        std::fputc(code >> 8, f);
        std::fputc(code & 0xFF, f);
    } else
        std::fprintf(f, "<UNKNOWN:%04X>", unsigned(code));
}

// Writes a .txt and a .xas file under the same number. It succeeds only if both can be created;
// the number is used up even when it fails.
bool OutPutRecogResutLOG(const void*, const VUMOOCR_LAYOUT_STRUCTURE* layout) {
    const std::string base = szModulePathforLog + "OcrResultLog" + std::to_string(iLogOutCharNum++);
    if (layout == nullptr) return false;
    FILE* text = std::fopen((base + ".txt").c_str(), "w+");
    if (text == nullptr) return false;
    FILE* xas = std::fopen((base + ".xas").c_str(), "w+");
    if (xas == nullptr) {
        std::fclose(text);
        return false;
    }
    for (uint32_t i = 0; layout->domains != nullptr && i < layout->domainCount; ++i)
        if (layout->domains[i] != nullptr) printDomain(text, layout->domains[i], 0);
    std::fprintf(text, "\n\n<<LogFileOutPut>>\n\t%s\n", (base + ".txt").c_str());
    printXASdataStruct(xas, layout);
    std::fclose(text);
    std::fclose(xas);
    return true;
}

} // namespace ocrloader
