#pragma once

// The binding of the OCR language-package handler library (libQvSvcOCRHandler.so) for the programs
// that load it at run time: where the suite's library folder is, opening a copy with its entry points
// bound, and taking a language record out of the library. Each user keeps its own handle, locking,
// logging and release policy. Plain C++.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv::ocrhandler {

inline constexpr char kHandlerLibraryName[] = "libQvSvcOCRHandler.so";

// The handler's language id of each of the 26 installed-pack slots, in the order the image
// framework takes them.
inline constexpr std::array<int32_t, 26> kPackSlotLanguageIds = {10, 12,  11,  13,  14,  15,  16,  1,   3,
                                                                 2,  4,   100, 202, 200, 201, 310, 307, 304,
                                                                 17, 302, 301, 305, 306, 308, 300, 309};

// The handler's entry points in one loaded copy; null for any the copy lacks.
struct HandlerEntries {
    int (*checkPackage)(int*) = nullptr;
    int (*count)() = nullptr;
    void* (*infoInIndex)(unsigned, int*, size_t*) = nullptr;
    void* (*infoWithID)(int, int*, size_t*) = nullptr;
    void* (*infoWithSDKID)(int, int*, size_t*) = nullptr;
    void* (*infoWithLIBOCRID)(int, int*, size_t*) = nullptr;
    void (*freeInfo)(void*) = nullptr;
    int (*checkID)(int, int*) = nullptr;
};

// $QV_LIBRARY_DIR when set, else the suite's lib folder as seen from the binary that holds `address`:
// a library's own folder, or the lib folder beside a program's folder (bin/ or a test build's), the
// program found by its file whatever name it was started by; empty when the binary cannot be found.
std::string libraryFolderOf(const void* address);

// Opens the library at `path` with the dlopen `flags` and binds its entry points into `entries`.
// The handle, or null with the loader's message in `error`.
void* openHandler(const std::string& path, int flags, HandlerEntries* entries, std::string* error = nullptr);

// The bytes of a record the library handed out (null: none), which is then released with the
// library's own free function.
std::optional<std::string> takeRecord(const HandlerEntries& entries, void* data, size_t length);

} // namespace qv::ocrhandler
