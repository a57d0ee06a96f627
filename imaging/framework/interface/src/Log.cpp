// The framework's console log line, its text and image log, and the translation of inner codes.
#include "Internal.h"

#include <QVLog/QVLog.h>
#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/Paths.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace qvfw {
namespace {

// Guards g_sink, so replacing the sink cannot overlap a call to it.
std::mutex g_sinkMutex;
std::function<void(const std::string&)> g_sink;

// Gives an empty string when no image log folder is set, which the writers below turn into -50.
// Otherwise the page number is padded to four digits, so logPage 7 ends in "/0007".
std::string PageLogFolder() {
    const State& s = state();
    if (s.imageLogFolder.empty()) return {};
    char page[32];
    std::snprintf(page, sizeof page, "/%.4d", s.logPage);
    return s.imageLogFolder + page;
}

} // namespace

// Null strings become empty text and the path is cut down to its last component. Date and time
// fields are not zero-padded, so five past nine prints as 9:5:0. Text beyond the 2048-byte buffer
// is cut off, and the closing newline goes with it.
std::string FormatConsoleLine(uint16_t line, const char* sourcePath, const char* function, uint32_t code,
                              const char* message) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const char* file = sourcePath != nullptr ? sourcePath : "";
    if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
    char text[2048];
    std::snprintf(text, sizeof text, "[Quvindra Manager]  %d/%d/%d  %d:%d:%d  %s  %s  L%d  0x%08lx  %s\n",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, file, function != nullptr ? function : "", static_cast<int>(line),
                  static_cast<unsigned long>(code), message != nullptr ? message : "");
    return text;
}

void ConsoleLogPrint(uint16_t line, const char* sourcePath, const char* function, uint32_t code,
                     const char* message) {
    const std::string text = FormatConsoleLine(line, sourcePath, function, code, message);
    {
        // The sink runs with the lock held, and the mutex is not recursive, so a sink must not
        // call ConsoleLogPrint or SetConsoleSink itself.
        std::lock_guard lock(g_sinkMutex);
        if (g_sink) g_sink(text);
    }
    // The finished line goes through "%s" so that percent signs in a message are not read as
    // format directives.
    printLog(QVLOG_LEVEL_NOTICE, sourcePath, function, line, "%s", text.c_str());
}

// An empty function switches the sink off. The call waits for a sink call in progress, so the old
// sink is no longer running once this returns.
void SetConsoleSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

// Folds many inner codes into a few service codes. Both negative and positive inner values occur,
// and any value not listed becomes the general failure; -33, for example, gives kQvSvcErrDiskFull.
uint32_t FrameworkCode(int32_t inner) {
    switch (inner) {
    case 0:
        return 0;
    case -108:
    case -41:
    case -1002:
    case 9:
        return kQvSvcErrMemFull;
    case -34:
    case -33:
    case -36:
    case 38:
        return kQvSvcErrDiskFull;
    case -50:
    case -1001:
        return kQvSvcErrParam;
    default:
        return kQvSvcErrFailed;
    }
}

// With text logging off this succeeds without touching the disk. The file is opened and closed on
// each call, so every entry goes to the folder of the page current at that moment.
int WriteIMGLogToFile(const char* format, ...) {
    if ((globalParams().nLogMode & kQvLogModeText) == 0) return 0;
    const std::string folder = PageLogFolder();
    if (folder.empty()) return -50;
    qv::paths::ensureDir(folder);
    FILE* file = std::fopen((folder + "/log.txt").c_str(), "a");
    if (file == nullptr) return 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fclose(file);
    return 0;
}

// Builds the whole file in memory and writes it in one go. Depth 40 is handled as 8-bit grey, and
// 32-bit pixels are reduced to 24 bits.
int WriteQVIMGToBMP(QVIMG* image, int32_t dpi, const char* path) {
    if (image == nullptr || image->pData == nullptr || path == nullptr) return -50;
    const int depth = image->nDepth == 40 ? 8 : image->nDepth;
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return -50;
    const int bits = depth == 32 ? 24 : depth;
    // BMP rows are padded to four bytes: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
    const int rowBytes = ((image->nWidth * bits + 31) / 32) * 4;
    const int paletteEntries = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    // File header, info header and palette come before the pixels: 62 bytes at 1 bit, 1078 at 8
    // bits, 54 at 24 bits.
    const uint32_t offset = 14 + 40 + 4 * paletteEntries;
    const uint32_t fileSize = offset + uint32_t(rowBytes) * uint32_t(image->nHeight);
    // The zero fill also supplies the row padding and the header fields that are not set below.
    std::vector<uint8_t> out(fileSize, 0);
    auto put16 = [&](size_t at, uint16_t v) { out[at] = v & 0xFF, out[at + 1] = v >> 8; };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = (v >> (8 * i)) & 0xFF;
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, fileSize);
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(image->nWidth));
    put32(22, uint32_t(image->nHeight));
    put16(26, 1);
    put16(28, uint16_t(bits));
    put32(34, uint32_t(rowBytes) * uint32_t(image->nHeight));
    // BMP stores pixels per metre; 72 dpi becomes 2834 after truncation.
    const uint32_t ppm = uint32_t(dpi * 39.37);
    put32(38, ppm);
    put32(42, ppm);
    put32(46, uint32_t(paletteEntries));
    for (int i = 0; i < paletteEntries; ++i) {
        // 1 bit: white for 0 then black for 1, as the image records hold black as 1.
        const uint8_t v = bits == 1 ? (i == 0 ? 255 : 0) : uint8_t(i);
        out[54 + 4 * i] = out[55 + 4 * i] = out[56 + 4 * i] = v;
    }
    for (int y = 0; y < image->nHeight; ++y) {
        const uint8_t* src = image->pData + size_t(y) * image->nBPL;
        // A positive height in the header means rows run bottom to top, so source row 0 lands last
        // in the file.
        uint8_t* dst = out.data() + offset + size_t(image->nHeight - 1 - y) * rowBytes;
        if (bits == 1) {
            std::memcpy(dst, src, size_t((image->nWidth + 7) / 8));
        } else if (bits == 8) {
            std::memcpy(dst, src, size_t(image->nWidth));
        } else {
            // In 32-bit pixels the first byte is skipped and the other three are used. BMP wants
            // the colour bytes in reverse order, hence p[2] first.
            const int step = depth == 32 ? 4 : 3, first = depth == 32 ? 1 : 0;
            for (int x = 0; x < image->nWidth; ++x) {
                const uint8_t* p = src + x * step + first;
                dst[3 * x] = p[2], dst[3 * x + 1] = p[1], dst[3 * x + 2] = p[0];
            }
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return -43;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // The close comes first in the condition so that it also happens after a short write. A
    // failure of either gives -36.
    return std::fclose(file) == 0 && ok ? 0 : -36;
}

// Does nothing unless an image mode is on. The step name becomes the file name within the page
// folder.
int WriteQVIMGToFile(QVIMG* image, ImageDescriptionExHandle desc, const char* step) {
    const uint32_t mode = globalParams().nLogMode;
    if ((mode & (kQvLogModeBMP | kQvLogModeJPEG)) == 0) return 0;
    const std::string folder = PageLogFolder();
    if (folder.empty()) return -50;
    if (image == nullptr || step == nullptr) return -50;
    qv::paths::ensureDir(folder);
    const std::string base = folder + "/" + step;
    // 1-bit images go out as BMP even when only JPEG logging is on. Without a description the
    // resolution falls back to 72.
    if ((mode & kQvLogModeBMP) != 0 || image->nDepth == 1)
        return WriteQVIMGToBMP(image, desc != nullptr && *desc != nullptr ? (*desc)->vRes : 72,
                               (base + ".bmp").c_str());
    // The JPEG path cannot do without the description: the compressor takes it, and its dataSize
    // gives the number of bytes to write.
    if (desc == nullptr) return -50;
    char** stream = nullptr;
    OSErr err = QTJPEG_CompressJPEG(image, desc, 389, 0, &stream);
    if (err != 0) return err;
    FILE* file = std::fopen((base + ".jpg").c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(*stream, 1, size_t((*desc)->dataSize), file);
        std::fclose(file);
    }
    // The compressed stream belongs to this function and is released whether or not the file could
    // be opened.
    DisposeHandle(stream);
    return file == nullptr ? -43 : 0;
}

// Each section is written only when both its record and its label are given, so a caller can log
// one without the other.
void WriteIMGLogToFileImg(QVIMG* image, const char* imageLabel, ImageDescriptionExHandle desc,
                          const char* descLabel) {
    if (image != nullptr && imageLabel != nullptr) {
        WriteIMGLogToFile("%s:\n", imageLabel);
        WriteIMGLogToFile(" nDepth      =   %d\n", image->nDepth);
        WriteIMGLogToFile(" nWidth      =   %d\n", image->nWidth);
        WriteIMGLogToFile(" nHeight     =   %d\n", image->nHeight);
        WriteIMGLogToFile(" nBPL        =   %d\n", image->nBPL);
        WriteIMGLogToFile(" nSize       =   %d\n", image->nSize);
    }
    if (desc != nullptr && *desc != nullptr && descLabel != nullptr) {
        WriteIMGLogToFile("%s:\n", descLabel);
        WriteIMGLogToFile(" hRes        =   %ld\n", static_cast<long>((*desc)->hRes));
        WriteIMGLogToFile(" vRes        =   %ld\n", static_cast<long>((*desc)->vRes));
    }
}

void WriteIMGLogToFileTime(uint32_t start, uint32_t end) {
    WriteIMGLogToFile("[TIME]\n");
    WriteIMGLogToFile(" BeforeTime      =\t%ld\n", static_cast<long>(start));
    WriteIMGLogToFile(" AfterTime       =\t%ld\n", static_cast<long>(end));
    // Unsigned subtraction keeps the difference right when the counter wraps: 0xFFFFFFF0 to 0x10
    // gives 32. The signed cast shows an end before the start as negative.
    WriteIMGLogToFile(" ProcessTime     =\t%ld\n", static_cast<long>(static_cast<int32_t>(end - start)));
}

void WriteIMGLogToFileBlankInfo(const QvBlankInfo* info) {
    if (info == nullptr) return;
    auto flag = [](uint8_t v) { return v != 0 ? "true" : "false"; };
    WriteIMGLogToFile(" blankInfo->bBlankFront\t\t=\t%s\n", flag(info->bBlankFront));
    WriteIMGLogToFile(" blankInfo->bBlankBack\t\t=\t%s\n", flag(info->bBlankBack));
    WriteIMGLogToFile(" blankInfo->ulNWPIFront\t\t=\t%ld\n", static_cast<long>(info->ulNWPIFront));
    WriteIMGLogToFile(" blankInfo->ulNWPIBack\t\t=\t%ld\n", static_cast<long>(info->ulNWPIBack));
    WriteIMGLogToFile(" blankInfo->bRetry\t\t\t=\t%s\n", flag(info->bRetry));
    WriteIMGLogToFile(" blankInfo->bRetryBack\t\t=\t%s\n", flag(info->bRetryBack));
    WriteIMGLogToFile(" blankInfo->nColorModeFront\t=\t%d\n", info->nColorModeFront);
    WriteIMGLogToFile(" blankInfo->nColorModeBack\t=\t%d\n", info->nColorModeBack);
}

} // namespace qvfw
