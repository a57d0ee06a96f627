// The services the stitching library takes from its surroundings: the DCT of the suite's primitive
// library, a scoped timer with its timing log, files named by wide paths, a bit scan, and the one
// folder all debug files go to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sheetjoin {

// The primitive library's DCT: n x n values transformed in place; direction >= 0 forward.
using DdctFunction = void (*)(int direction, double** rows, int n);
// Empty until the binding at load succeeded.
DdctFunction BoundDdct();
// Binds the DCT from libpixelopencv in `folder` (RTLD_NOW | RTLD_LOCAL); true when bound.
bool BindDdct(const std::string& folder);
// The suite's library folder: $QV_LIBRARY_DIR when set, else the folder of this library.
std::string LibraryFolder();
void ddct16x16s(int direction, double** rows);
void ddct8x8s(int direction, double** rows);

// A wide text in the locale's multibyte form; empty (and `ok` false) when it has no such form.
std::string toMultibyte(const wchar_t* text, bool* ok = nullptr);

// Services of the orientation plug-in's platform unit.
bool IsNative();
bool IsArm();
int getModulePath(const char* unused, std::string* directory);
double GetTimeCounter();

// The full path of the debug file `name` in the per-user logs folder (created), or empty when the
// folder cannot be had or `name` is not a plain file name ("/" or ".." in it).
std::string DebugFilePath(const std::string& name);
// True when `prefix` may start a debug file name: no "/" and no "..".
bool IsPlainFilePrefix(const std::string& prefix);

FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
int32_t _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode);

uint8_t _BitScanReverse(uint64_t* index, uint64_t mask);

class FYTIMER {
public:
    explicit FYTIMER(bool logging);
    explicit FYTIMER(const wchar_t* name);
    ~FYTIMER();
    FYTIMER(const FYTIMER&) = delete;
    FYTIMER& operator=(const FYTIMER&) = delete;

    void Start();
    void Restart();
    void Stop();
    void Write(const wchar_t* label);

    static int32_t CountLayer() { return countLayer; }
    static bool LogOpen() { return fpTime != nullptr; }

private:
    bool isRoot = false;
    bool running = false;
    int64_t startMs = 0;
    int64_t elapsedMs = 0;
    const wchar_t* name = L"NO NAME";

    static FILE* fpTime;
    static int32_t countLayer;
};

} // namespace sheetjoin
