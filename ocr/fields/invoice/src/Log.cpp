// The library's own log lines: errors always, details only in log mode and only for non-empty values.
#include "Internal.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace billfields {
namespace {

// Guards both the replacement of the sink and its use, so a sink is not swapped while a line is
// being written.
std::mutex g_sinkLock;
std::function<void(const std::string&)> g_sink;

// The attribute lets the compiler check the arguments of each call against its format string.
void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Write(const char* format, ...) {
    // Longer lines are cut to 2047 characters; vsnprintf still terminates them.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The lock is held while the sink runs, which keeps lines from different threads apart. A sink
    // must therefore not log through this library or call SetLogSink, since the mutex is not
    // recursive.
    std::lock_guard<std::mutex> g(g_sinkLock);
    if (g_sink)
        g_sink(buffer);
    else
        std::fprintf(stderr, "%s\n", buffer);
}

// Callers test this before converting to UTF-8, so suppressed lines cost no conversion.
bool Detail(const std::wstring& value) {
    return g_LogMode && !value.empty();
}

} // namespace

// An empty function brings back the output to stderr.
void SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> g(g_sinkLock);
    g_sink = std::move(sink);
}

void ErrorLog(const char* function, const char* message) {
    Write("Error-[%s]: %s", function, message);
}

void ErrorLog(const char* function, int code, const char* message) {
    // Code 0 stands for no code and is left out of the line.
    if (code == 0)
        Write("Error-[%s]: %s", function, message);
    else
        Write("Error-[%s]: (%d)%s", function, code, message);
}

void ErrorLogValue(const char* function, const char* message, int value) {
    Write("Error-[%s]: %s = %d", function, message, value);
}

void ErrorLog(const char* function, int code, const char* message, int value) {
    Write("Error-[%s]: (%d)%s = %d", function, code, message, value);
}

void InfoLog(const char* function, const char* name, const std::wstring& value) {
    if (Detail(value)) Write("Info-[%s]: %s = %s", function, name, wstringToString(value).c_str());
}

void InfoLog(const char* function, const char* name, size_t index, const std::wstring& value) {
    if (Detail(value))
        Write("Info-[%s]: %s[%zu] = %s", function, name, index, wstringToString(value).c_str());
}

void InfoLog(const char* function, const char* name, const std::wstring& value, const _OcrRect& r) {
    // The box is printed as left, top, right, bottom.
    if (Detail(value))
        Write("Info-[%s]: %s = %s[%d, %d, %d, %d]", function, name, wstringToString(value).c_str(), r.left,
              r.top, r.right, r.bottom);
}

void ResultLog(const char* function, const char* name, const std::wstring& value, const _OcrRect& r) {
    // The format is that of InfoLog with a box, but the prefix "Out-" sets final results apart
    // from intermediate steps.
    if (Detail(value))
        Write("Out-[%s]: %s = %s[%d, %d, %d, %d]", function, name, wstringToString(value).c_str(), r.left,
              r.top, r.right, r.bottom);
}

void ImageLog(const char* function, const _KELVAIMG* image) {
    if (!g_LogMode || image == nullptr) return;
    Write("Info-[%s]: pKELVAIMG->nHeight = %d", function, image->nHeight);
    Write("Info-[%s]: pKELVAIMG->nWidth = %d", function, image->nWidth);
    Write("Info-[%s]: pKELVAIMG->nXReso = %d", function, image->nXReso);
    Write("Info-[%s]: pKELVAIMG->nYReso = %d", function, image->nYReso);
}

void TraceLanguage(const char* function, const int32_t* languages, int32_t count, int32_t device,
                   int32_t mode) {
    // Without a language array the device and mode are not logged either. Otherwise the array must
    // hold at least count entries.
    if (!g_LogMode || languages == nullptr) return;
    Write("Info-[%s]: nDevice = %d", function, device);
    Write("Info-[%s]: nMode = %d", function, mode);
    Write("Info-[%s]: nLanguageCount = %d", function, count);
    for (int32_t i = 0; i < count; ++i)
        Write("Info-[%s]: nLanguage[%d] = %d", function, i, languages[i]);
}

} // namespace billfields
