// The wrapper's own diagnostics: error lines always, traces, timings, result dumps, images and copies
// of export settings when switched on in the settings file.
#include "Internal.h"

#include "ocrhub/WideText.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

namespace ocrhub {
namespace {

// Turns diagnostic calls into text lines or files, depending on switches that are read from the
// settings on first use. Text ends in SystemLog, which hands it to the installed sink or to
// stderr, while images and export settings are written as files. Switch fills all unread switches
// together under g_switchLock. Reading them may log errors, which takes g_sinkLock as well, so the
// lock order is g_switchLock first, then g_sinkLock. Stopwatches and the operation's start time
// belong to the calling thread.
std::mutex g_sinkLock;
std::function<void(const std::string&)> g_sink;

// Distinguishes a switch not yet read from one that was read as 0, so a switched-off log does not
// reopen the settings on each call.
constexpr int32_t kUnread = -99;
// Guards the switches and the image counter, which every thread's calls share.
std::mutex g_switchLock;
// Trace and image logs run only for the value 1; the time, result and export logs run for any
// value other than 0.
int32_t f_iTraceMode = kUnread;
int32_t f_iTimeMode = kUnread;
int32_t f_iImageMode = kUnread;
int32_t f_iResultMode = kUnread;
int32_t f_iExportSettingMode = kUnread;
int32_t s_bmpCount = 0;
// The start of the calling thread's logged operation, and its stopwatches.
thread_local std::chrono::system_clock::time_point g_currentDate = std::chrono::system_clock::now();

struct Stopwatch {
    // Set by phase 0 and cleared by phase 1, so an end without a start prints nothing.
    bool running = false;
    timeval start{};
};
thread_local Stopwatch g_watches[3];

// Fills every switch that is still unread from the Log dictionary of the working settings; the
// caller holds g_switchLock.
void ReadSwitches() {
    // A failed copy is only reported; the read below is still tried.
    if (!EnsureWorkingSettings())
        NSLog("Error-[%s]: %s", "readSettingPlist", "Copy Setting File to Preferences Failed.");
    auto plist = qv::plist::readFile(SettingsPath());
    // Points into plist, which therefore has to live until the last take call.
    const qv::plist::Value* log = plist ? plist->find("Log") : nullptr;
    if (!plist) NSLog("Error-[%s]: %s", "readSettingPlist", "file not exist");
    auto take = [log](int32_t& slot, const char* key) {
        if (slot != kUnread) return;
        // With no file or no Log dictionary the switch becomes 0, which counts as read and ends
        // further attempts until ResetLogState.
        slot = log != nullptr && log->isDict() ? static_cast<int32_t>(log->integerFor(key, 0)) : 0;
    };
    take(f_iTraceMode, "TraceLog");
    take(f_iTimeMode, "TimeLog");
    take(f_iImageMode, "ImageLog");
    take(f_iResultMode, "ResultLog");
    take(f_iExportSettingMode, "PDFExportLog");
}

int32_t Switch(int32_t& slot) {
    std::lock_guard<std::mutex> g(g_switchLock);
    if (slot == kUnread) ReadSwitches();
    return slot;
}

// Formats the stored g_currentDate, not the present time, so files of one operation share a stamp
// until SetCurrentDate. The milliseconds are the remainder of the epoch time: 1234567 ms ends in
// ".567_".
std::string DateStamp() {
    const auto t = std::chrono::system_clock::to_time_t(g_currentDate);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(g_currentDate.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d.%03d_", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// Phase 0 starts the watch, phase 1 prints the time and stops it, and other phases do nothing.
void TimeLogWith(Stopwatch& w, const char* name, const char* label, int phase) {
    if (Switch(f_iTimeMode) == 0) return;
    if (phase == 0) {
        gettimeofday(&w.start, nullptr);
        w.running = true;
    } else if (phase == 1 && w.running) {
        timeval now{};
        gettimeofday(&now, nullptr);
        // The microsecond part may be negative and still adds up: from 10 s 900000 µs to 12 s
        // 100000 µs is 2000 - 800 = 1200 ms.
        const double ms =
            double(now.tv_sec - w.start.tv_sec) * 1000.0 + double(now.tv_usec - w.start.tv_usec) / 1000.0;
        NSLog("Time - %s - %s - %f ms.", name != nullptr ? name : "", label != nullptr ? label : "", ms);
        w.running = false;
    }
}

} // namespace

std::string WideToUtf8Text(const wchar_t* s) {
    return s != nullptr ? WideToUtf8(s) : std::string();
}

// The lock is held while the sink runs, which keeps lines from different threads apart. The sink
// must not log or call SetLogSink itself, as the mutex is not recursive.
void SystemLog(const std::string& line) {
    std::lock_guard<std::mutex> g(g_sinkLock);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

// An empty function sends the lines back to stderr.
void SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> g(g_sinkLock);
    g_sink = std::move(sink);
}

// Formats twice, first to measure and then to write. The measuring pass uses up its va_list, hence
// the copy.
void NSLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? size_t(n) : 0, '\0');
    // The extra byte is for the terminating zero, which lands on the string's own terminator:
    // "abc" gives n = 3 and 4 bytes written.
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    SystemLog(line);
}

// Depends on no switch. A null name or an empty message drops the line, and code 0 leaves out the
// number in parentheses.
void ErrorLog(const char* name, int32_t code, const char* message) {
    if (name == nullptr || message == nullptr || *message == '\0') return;
    if (code != 0)
        NSLog("Error-[%s]: (%d)%s", name, code, message);
    else
        NSLog("Error-[%s]: %s", name, message);
}

void TraceLog(const char* name, int inOut) {
    if (name == nullptr || Switch(f_iTraceMode) != 1) return;
    if (inOut == 0)
        NSLog("-- in -- %s -- ", name);
    else if (inOut == 1)
        NSLog("-- out -- %s -- ", name);
}

void TraceText(const char* text) {
    if (text == nullptr || Switch(f_iTraceMode) != 1) return;
    // Passing the text as an argument keeps percent signs in it from being read as format
    // directives.
    NSLog("%s", text);
}

// The count is printed even when ids is null; the list then stays empty.
void TraceLanguage(const char* /*name*/, const int32_t* ids, int32_t count, int32_t device) {
    if (Switch(f_iTraceMode) != 1) return;
    NSLog(" - LangNum: %d", count);
    std::string list = " - LangList:";
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
        list += "  " + std::to_string(ids[i]);
    SystemLog(list);
    NSLog(" - Device: %d", device);
}

void TraceCountry(const char* /*name*/, const int32_t* ids, int32_t count) {
    if (Switch(f_iTraceMode) != 1) return;
    NSLog(" - CountryNum: %d", count);
    std::string list = " - CountryList:";
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
        list += "  " + std::to_string(ids[i]);
    SystemLog(list);
}

void TraceIFParam(const _KELVAIMG* image, int32_t device) {
    if (image == nullptr || Switch(f_iTraceMode) != 1) return;
    NSLog(" - param - : Image Depth = %d ,ClrOdr = %d ,Width = %d ,Height = %d ,BPL = %d ,Size = %d ,XReso = "
          "%d "
          ",YReso = %d ,SX = %d ,SY = %d ,EX = %d ,EY = %d",
          image->nDepth, image->bBGR, image->nWidth, image->nHeight, image->nLineBytes, image->nImageSize,
          image->nXReso, image->nYReso, image->nStartX, image->nStartY, image->nEndX, image->nEndY);
    NSLog("Device = %d", device);
}

// Each of the three functions has its own watch, so a measurement with one can enclose a
// measurement with another on the same thread.
void TimeLog1(const char* name, const char* label, int phase) {
    TimeLogWith(g_watches[0], name, label, phase);
}
void TimeLog2(const char* name, const char* label, int phase) {
    TimeLogWith(g_watches[1], name, label, phase);
}
void TimeLog3(const char* name, const char* label, int phase) {
    TimeLogWith(g_watches[2], name, label, phase);
}

void ResultLog(const _OcrPageResults* page) {
    if (page == nullptr || Switch(f_iResultMode) == 0) return;
    // This return also skips the closing line, which a page with no blocks still gets.
    if (page->blockCount != 0 && page->arrayBlockResults == nullptr) {
        SystemLog("warning:: blockCount != 0 ,But arrayBLockResults is nil.");
        return;
    }
    for (uint32_t i = 0; i < page->blockCount; ++i) {
        const _OcrBlockResults& b = page->arrayBlockResults[i];
        NSLog("----------print BLOCK%u start----------", i);
        NSLog("BLOCK%u lineCount:%d", i, b.lineCount);
        for (int32_t j = 0; b.arrayLineResults != nullptr && j < b.lineCount; ++j) {
            const _OcrLineResults& l = b.arrayLineResults[j];
            NSLog("----------print BLOCK%u-LINE%d", i, j);
            NSLog("BLOCK%u-LINE%d rect.left: %d", i, j, l.rect.left);
            NSLog("BLOCK%u-LINE%d rect.top: %d", i, j, l.rect.top);
            NSLog("BLOCK%u-LINE%d rect.right: %d", i, j, l.rect.right);
            NSLog("BLOCK%u-LINE%d rect.bottom: %d", i, j, l.rect.bottom);
            NSLog("BLOCK%u-LINE%d type: %d", i, j, l.type);
            // The temporary string from WideToUtf8Text lives until the whole call ends, so its
            // c_str() stays valid while NSLog formats.
            NSLog("BLOCK%u-LINE%d text: %s", i, j,
                  l.text != nullptr ? WideToUtf8Text(l.text).c_str() : "(null)");
        }
        NSLog("----------print BLOCK%u end----------", i);
    }
    SystemLog(
        "------result log end--------------------------------------------------------------------------");
}

// Writes the image as a BMP file; index 0 to 3 picks the file name form.
void ImageLog(const char* name, const _KELVAIMG* image, int index) {
    static const char* const kForms[] = {"%s%03d-%s-前.bmp", "%s%03d-%s-後.bmp", "%s%03d-%s-KOFAX前.bmp",
                                         "%s%03d-%s-TNOCR前.bmp"};
    if (image == nullptr || index < 0 || index > 3 || Switch(f_iImageMode) != 1) return;
    int32_t count = 0;
    {
        std::lock_guard<std::mutex> g(g_switchLock);
        // After number 10000 the count starts again at 1. The number is copied under the lock so
        // that two threads get different ones, and it stays used if a later step fails.
        if (s_bmpCount >= 10000) s_bmpCount = 0;
        count = ++s_bmpCount;
    }
    uint8_t* dib = nullptr;
    size_t dibSize = 0;
    // On success this function has to free dib, so each exit below does so.
    if (KELVAImg2BMPData(image, &dib, _OcrRect{0, 0, image->nWidth, image->nHeight}, &dibSize) != 0) return;
    const std::string folder = qv::paths::homeDir() + "/Documents/RAVOdaImg/";
    if (!qv::paths::ensureDir(folder, 0700)) {
        std::free(dib);
        return;
    }
    const std::string prefix = folder + DateStamp();
    char path[4096];
    std::snprintf(path, sizeof path, kForms[index], prefix.c_str(), count, name != nullptr ? name : "");
    const int bits = image->nDepth;
    // Distance from the file start to the pixels: 14 bytes file header, 40 bytes info header and 4
    // bytes per palette entry. Two entries give 62, 256 give 1078, none gives 54.
    const uint32_t offset = bits == 1 ? 62 : bits == 8 ? 1078 : 54;
    uint32_t imageSize = 0;
    // Byte 20 of a BMP info header holds the size of the pixel data.
    std::memcpy(&imageSize, dib + 20, 4);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::printf("Create file failed.");
        std::printf("create BMP File failed!");
        std::free(dib);
        return;
    }
    // The fields are copied to fixed byte positions because the 4-byte size starts at offset 2,
    // where a plain struct would insert padding. An 8-bit image with 10000 pixel bytes gets the
    // file size 11078.
    uint8_t header[14] = {'B', 'M'};
    const uint32_t fileSize = offset + imageSize;
    std::memcpy(header + 2, &fileSize, 4);
    std::memcpy(header + 10, &offset, 4);
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(dib, 1, dibSize, f);
    std::fclose(f);
    std::free(dib);
}

void PDFExportLog(const char* settingsPath) {
    if (settingsPath == nullptr || Switch(f_iExportSettingMode) == 0) return;
    const std::string target = qv::paths::logsDir() + "/Export" + DateStamp() + ".plist";
    std::error_code ec;
    // The error_code overload does not throw on file system errors, so a failed copy goes
    // unreported and the caller carries on. A second export under the same stamp replaces the
    // first.
    std::filesystem::copy_file(settingsPath, target, std::filesystem::copy_options::overwrite_existing, ec);
}

void SetCurrentDate() {
    g_currentDate = std::chrono::system_clock::now();
}

// The next use of a switch reads the settings again. Only the calling thread's watches are
// cleared; the sink and g_currentDate stay.
void ResetLogState() {
    std::lock_guard<std::mutex> g(g_switchLock);
    f_iTraceMode = f_iTimeMode = f_iImageMode = f_iResultMode = f_iExportSettingMode = kUnread;
    s_bmpCount = 0;
    for (Stopwatch& w : g_watches)
        w = Stopwatch{};
}

int32_t ImageCounter() {
    std::lock_guard<std::mutex> g(g_switchLock);
    return s_bmpCount;
}

// The next image takes the following number: after 41 comes 42, and after 10000 or more comes 1.
void SetImageCounter(int32_t count) {
    std::lock_guard<std::mutex> g(g_switchLock);
    s_bmpCount = count;
}

} // namespace ocrhub
