// Small shared services of the PDF maker: Flate, files, byte strings and the console log line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::pdf {

// zlib-format data. Decompression fails (nullopt) on damaged or truncated data rather than
// handing back a silent prefix, unless prefix is set: then what was inflated before the damage is
// handed back (nullopt when that is nothing). maxOut caps the output (default 1 GiB).
std::optional<std::string> UnCompressDataWithFlateDecode(std::string_view data,
                                                         uint64_t maxOut = (1ull << 30), bool prefix = false);
std::optional<std::string> CompressDataByFlateDecode(std::string_view data, int level = -1);

uint64_t IntInData(const unsigned char* bytes, size_t count);
bool AppendDataToFile(const std::string& path, std::string_view data);
bool VailatePDFPath(const std::string& path);
uint64_t GetFileSizeFromPath(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& out, uint64_t limit = (1ull << 32));
// Exactly length bytes of an open file from offset; false when the file ends before them.
bool ReadFileAt(int fd, char* out, size_t length, uint64_t offset);

// Text operations on byte strings (one character per byte).
std::string stringByRemoveComponent(const std::string& s, const std::string& begin, const std::string& end);
std::string stringByExRemoveComponent(const std::string& s, const std::string& begin, const std::string& end);
std::string exStringByReplacingOccurrences(const std::string& s, const std::string& from,
                                           const std::string& to);
std::string trim(std::string_view s);

void ConsoleLogPrint(uint16_t line, const char* file, const char* function, long code,
                     const std::string& msg);
uint32_t GetMacOSVersion();
int GetTempFolder(std::string& out, const char* subfolder);

} // namespace qv::pdf

#define PDFLOG(code, msg) ::qv::pdf::ConsoleLogPrint(__LINE__, __FILE__, __func__, (code), (msg))
