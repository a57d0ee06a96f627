/*
 * Reads the crop library's settings and writes its text log and image dumps. LogModeInit loads the
 * switches, builds the log folder's path and sets the time origin; the record functions then
 * append to one log file below that folder. An input record stores a start time and the matching
 * result record prints the difference, so the two must be called in that order. All of this state
 * is per thread, so a thread that has not run LogModeInit works with the initial values, where
 * logging is off.
 */
#include "CropLog.h"

#include "Crop.h"
#include "CropLib.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/bitmap/Profile.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>

namespace qvfw::crop {

// Levels build on each other: above 0 writes text records, above 1 also dumps the page of each
// search, above 3 also dumps the pages and results of cuts.
constinit thread_local int32_t g_iLogMode = 0;
// Number of searches the log holds before it starts over. RecordsOn treats 0 or more than 100 as
// logging off.
constinit thread_local int32_t g_iLogMax = 1;
constinit thread_local int32_t g_iLogCount = 0;
constinit thread_local int32_t g_DoGetDoc2 = 1;
constinit thread_local int32_t g_DoModLine = 1;
constinit thread_local int32_t g_DoYokosuji = 1;
constinit thread_local int32_t g_DoRecieptCrop = 1;
// LogModeInit puts 5 in place of a setting outside 1 to 100.
constinit thread_local int32_t g_ChippedLength = 5;
constinit thread_local int32_t g_NonSepDocPos = 0;
// File names are appended directly, so the path must end in a slash.
constinit thread_local char g_szLogPath[256] = "/IPLog/";

namespace {

constexpr const char kApp[] = "COMMON";
// Leaves room in g_szLogPath: 229 characters, a slash and the six of "IPLog/" make 236, below its
// 256 bytes.
constexpr size_t kMaxBasePath = 229;
// A time origin in microseconds, whatever the name says: the other times are stored as NowMicros()
// less this value.
constinit thread_local int32_t freq = 0;
constinit thread_local int32_t nTimeFuncSt = 0;
constinit thread_local int32_t nBeforeTime = 0;
constinit thread_local int32_t nAfterTime = 0;

// Keeps the low 32 bits of a steady clock. Its zero point is arbitrary, so a reading is only
// useful as a difference from another one.
int32_t NowMicros() {
    using namespace std::chrono;
    return int32_t(uint32_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()));
}

// An empty result means there is no preferences folder or the path has 260 characters or more;
// both readers below then fall back to the caller's default.
std::string TestPreferences() {
    const std::string dir = qv::paths::preferencesDir();
    if (dir.empty()) return {};
    std::string path = dir + "/" + qv::kSuitePrefix + ".ImageTest.plist";
    return path.size() < 260 ? path : std::string();
}

} // namespace

int CrpprGetPrivateProfileString(const char* app, const char* key, const char* def, char* dst,
                                 uint32_t size) {
    const std::string path = TestPreferences();
    if (path.empty()) {
        // A size of 0 must be kept out, because size - 1 would wrap round to a huge unsigned
        // count. strncpy does not terminate a text it cuts, so the last byte is set by hand. The
        // default is delivered although the return value is -1.
        if (dst != nullptr && size > 0 && def != nullptr) {
            std::strncpy(dst, def, size - 1);
            dst[size - 1] = '\0';
        }
        return -1;
    }
    return qv::profile::settingsfile::GetPrivateProfileStringWithFileName(app, key, def, dst, size, path);
}

// The last parameter is ignored: the value comes from the test preferences file whatever name is
// passed.
int32_t CrpprGetPrivateProfileInt(const char* app, const char* key, int32_t def, const char*) {
    const std::string path = TestPreferences();
    return path.empty() ? def
                        : qv::profile::settingsfile::GetPrivateProfileIntWithFileName(app, key, def, path);
}

// Accepts absolute paths only and creates a single level, so the parent must exist. A directory
// already there is success; another kind of file under that name is a failure.
int32_t CreateDirectory(const char* path) {
    if (path == nullptr || path[0] != '/') return -1;
    struct stat st {};
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 0 : -1;
    if (::mkdir(path, 0755) != 0) return -1;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

// Whenever stream itself is given, *stream is set, to null on failure, so the caller never keeps
// an old handle.
int32_t fopen_s(FILE** stream, const char* path, const char* mode) {
    if (stream == nullptr) return -1;
    *stream = path != nullptr && mode != nullptr ? std::fopen(path, mode) : nullptr;
    return *stream != nullptr ? 0 : -1;
}

bool LogModeInit() {
    using qv::profile::settingsfile::GetPrivateProfileInt;
    g_iLogMode = g_iLogCount = g_iLogMax = 0;
    g_iLogMode = GetPrivateProfileInt(kApp, "LogMode", 0, nullptr);
    g_iLogMax = GetPrivateProfileInt(kApp, "LogMax", 1, nullptr);
    g_DoGetDoc2 = GetPrivateProfileInt(kApp, "DoGetDoc2", 1, nullptr);
    g_DoModLine = GetPrivateProfileInt(kApp, "DoModLine", 1, nullptr);
    g_DoYokosuji = GetPrivateProfileInt(kApp, "DoYokosuji", 1, nullptr);
    g_DoRecieptCrop = GetPrivateProfileInt(kApp, "DoRecieptCrop", 1, nullptr);
    g_ChippedLength = GetPrivateProfileInt(kApp, "ChippedLength", 5, nullptr);
    g_NonSepDocPos = GetPrivateProfileInt(kApp, "NonSepDocPosMode", 0, nullptr);
    // Holds one character more than the limit plus the terminator, so that a longer path cut to
    // fit still measures 230 and is refused below.
    char base[kMaxBasePath + 2] = {};
    CrpprGetPrivateProfileString(kApp, "OutFilePath", "/IPLog/", base, sizeof(base));
    if (g_ChippedLength < 1 || g_ChippedLength > 100) g_ChippedLength = 5;
    if (std::strlen(base) > kMaxBasePath) return false;
    // "/tmp" becomes "/tmp/" and then "/tmp/IPLog/". Only the last level is created later, so the
    // configured folder must already exist. An empty setting leaves a relative path, which
    // CreateDirectory refuses.
    std::string folder = base;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "IPLog/";
    std::snprintf(g_szLogPath, sizeof(g_szLogPath), "%s", folder.c_str());
    // With logging off no folder is created, but the other settings have been loaded and apply.
    if (g_iLogMode == 0) return true;
    if (CreateDirectory(g_szLogPath) != 0) return false;
    freq = NowMicros();
    return true;
}

// Does not consult RecordsOn, so the caller decides whether to log. The file is opened and closed
// for each line, which leaves nothing buffered between calls.
bool LogWrite(const char* tag, const char* source, int32_t line, const char* message) {
    FILE* f = nullptr;
    if (fopen_s(&f, (std::string(g_szLogPath) + "KelvaCrppr.log").c_str(), "a") != 0) return false;
    const int32_t now = NowMicros() - freq;
    // Only a [TIME_E] line shows elapsed microseconds, counted from the latest [TIME_S] on this
    // thread. There is one start value, so nested measurements would overwrite each other.
    const bool end = std::strcmp(tag, "[TIME_E]") == 0;
    // Pads the tag to 12 columns: "[TIME_S]" has 8 characters and gets 4 blanks, while a longer
    // tag gets none.
    const int pad = std::strlen(tag) < 12 ? int(12 - std::strlen(tag)) : 0;
    std::fprintf(f, "%s%*s%s\t%6d%10d\t%s\n", tag, pad, "", source, line, end ? now - nTimeFuncSt : 0,
                 message);
    std::fclose(f);
    if (std::strcmp(tag, "[TIME_S]") == 0) nTimeFuncSt = now;
    return true;
}

namespace {

bool RecordsOn() {
    return g_iLogMode > 0 && g_iLogMax != 0 && g_iLogMax <= 100;
}

FILE* OpenLog() {
    FILE* f = nullptr;
    fopen_s(&f, (std::string(g_szLogPath) + "KelvaCrppr.log").c_str(), "a");
    return f;
}

void Dump(const KELVAIMG* img, const char* name) {
    if (img != nullptr && img->pData != nullptr) BmpWrite(img, (std::string(g_szLogPath) + name).c_str());
}

void PositionLines(FILE* f, const KELVADOCPOS* pos, const char* prefix) {
    std::fprintf(f, "%sCrop Skew          : %lf\n", prefix, pos->dSkew);
    // Walks the corners as an array starting at ptUL, so KELVADOCPOS must keep them adjacent and
    // in the order of kNames.
    const tagPOINT* pts = &pos->ptUL;
    static const char* const kNames[4] = {"UL", "DL", "DR", "UR"};
    for (int i = 0; i < 4; ++i)
        std::fprintf(f, "%sCrop Point %s      : (% 5d, % 5d)\n", prefix, kNames[i], int32_t(pts[i].x),
                     int32_t(pts[i].y));
}

// Returns true when logging is off, since nothing has failed; false means the file could not be
// opened. The body runs only with an open file, so start times set inside it are not updated
// otherwise.
template <typename Body> bool Record(Body body) {
    if (!RecordsOn()) return true;
    FILE* f = OpenLog();
    if (f == nullptr) return false;
    body(f);
    std::fprintf(f, "\n");
    std::fclose(f);
    return true;
}

} // namespace

bool CropImg_LogInput(const KELVACRPINFO* info, const KELVAIMG* page) {
    const bool ok = Record([&](FILE* f) {
        std::fprintf(f, "[KelvaCropping]\n(In)Crop Mode          : %d\n", int32_t(info->ulCropMode));
        PositionLines(f, &info->stDocPos, "(In)");
        nBeforeTime = NowMicros() - freq;
    });
    // The dump follows the start time, so at this level the reported process time includes writing
    // the image. The file name is fixed and shared with CropImg2_LogInput.
    if (RecordsOn() && g_iLogMode > 3) Dump(page, "03_KelvaCrpprCut.raw");
    return ok;
}

bool CropImg2_LogInput(const KELVADOCPOS* pos, const KELVAIMG* page) {
    const bool ok = Record([&](FILE* f) {
        std::fprintf(f, "[KelvaCropping2]\n");
        PositionLines(f, pos, "(In)");
        nBeforeTime = NowMicros() - freq;
    });
    if (RecordsOn() && g_iLogMode > 3) Dump(page, "03_KelvaCrpprCut.raw");
    return ok;
}

bool CropImg_LogResult(int32_t code, const KELVAIMG* out) {
    const bool ok = Record([&](FILE* f) {
        // Taken before any text or image is written, so the cost of this record stays out of the
        // figure.
        nAfterTime = NowMicros() - freq;
        std::fprintf(f, "(Out)Return Code       : %d\n(Out)Process Time      : %d\n", code,
                     nAfterTime - nBeforeTime);
    });
    // The result image is dumped only for code 0.
    if (RecordsOn() && code == 0 && g_iLogMode > 3) Dump(out, "03_KelvaCrpprResult.raw");
    return ok;
}

bool GetCropPrm2_LogInput(const KELVADOCPOS* pos) {
    return Record([&](FILE* f) {
        std::fprintf(f, "[KelvaGetCropPrm2]\n");
        PositionLines(f, pos, "(In)");
        nBeforeTime = NowMicros() - freq;
    });
}

bool GetCropPrm2_LogResult(int32_t code, const KELVAIMG* out) {
    return Record([&](FILE* f) {
        nAfterTime = NowMicros() - freq;
        std::fprintf(f, "(Out)Return Code       : %d\n(Out)Process Time      : %d\n", code,
                     nAfterTime - nBeforeTime);
        // Written whatever the code is, so out must not be null even after a failure.
        std::fprintf(f, "(OUT)Image Height      : %d\n(OUT)Image Width       : %d\n", out->nHeight,
                     out->nWidth);
    });
}

bool CropFree_LogInput() {
    return Record([](FILE* f) { std::fprintf(f, "[KelvaFreeCroppedImg]\n"); });
}

namespace {

// Input header of a position search: advances the cycle and empties the log at its first search.
FILE* OpenSearchLog() {
    // With g_iLogMax at 3 the count runs 1, 2, 3, 1, and mode "w" empties the file at each 1. A
    // limit of 1 keeps just the latest search.
    g_iLogCount = g_iLogCount < g_iLogMax ? g_iLogCount + 1 : 1;
    FILE* f = nullptr;
    fopen_s(&f, (std::string(g_szLogPath) + "KelvaCrppr.log").c_str(), g_iLogCount == 1 ? "w" : "a");
    return f;
}

void SearchInput(FILE* f, const char* entry, const KELVAGDPINFO* info) {
    std::fprintf(f, "========================== FILE No.%d ==========================\n", g_iLogCount);
    std::fprintf(f, "%s\n", entry);
    std::fprintf(f, "(In)Sensor Position(X) : %lf\n(In)Sensor Position(Y) : %lf\n", info->dSensorPosX,
                 info->dSensorPosY);
    std::fprintf(f, "(In)Gamma Info         : %d\n(In)v-Ozav Mode        : %d\n", info->ucGammaInfo,
                 info->ucEScanMode);
    std::fprintf(f, "(In)Scanner Model      : %d\n(In)Scan Side          : %d\n",
                 int32_t(info->lScannerModel), int32_t(info->lScanSide));
}

// Opens the file itself rather than through Record, because a search may have to empty the log
// first. A mode outside 0 to 3 prints no mode line; GetDocPos_LogInput passes -1 for that.
bool SearchRecord(const char* entry, const KELVAGDPINFO* info, const KELVAIMG* page, int32_t mode) {
    if (!RecordsOn()) return true;
    FILE* f = OpenSearchLog();
    if (f == nullptr) return false;
    SearchInput(f, entry, info);
    static const char* const kModes[4] = {"KELVACRPPR_MOD_NORMAL", "KELVACRPPR_MOD_EXPAND",
                                          "KELVACRPPR_MOD_NO_DESKEW", "KELVACRPPR_MOD_OVERWRITE"};
    if (mode >= 0 && mode <= 3) std::fprintf(f, "(In)ImageAdjustMode    : %s\n", kModes[mode]);
    std::fprintf(f, "\n");
    std::fclose(f);
    nBeforeTime = NowMicros() - freq;
    if (g_iLogMode > 1 && page != nullptr) {
        char name[40];
        // Numbered by the cycle, so the third search writes KelvaCrpprPos003.raw and the names
        // repeat once the count starts over.
        std::snprintf(name, sizeof(name), "KelvaCrpprPos%03d.raw", g_iLogCount);
        Dump(page, name);
    }
    return true;
}

} // namespace

bool GetDocPos_LogInput(const KELVAGDPINFO* info, const KELVAIMG* page) {
    return SearchRecord("[KelvaGetDocPos]", info, page, -1);
}

bool GetDocPos_LogResult(int32_t code, const KELVADOCPOS* pos) {
    return Record([&](FILE* f) {
        nAfterTime = NowMicros() - freq;
        std::fprintf(f, "(Out)Return Code       : %d\n", code);
        // The position is printed for failure codes too, so pos must be valid in every case while
        // records are on.
        PositionLines(f, pos, "(Out)");
        std::fprintf(f, "(Out)Process Time      : %d\n", nAfterTime - nBeforeTime);
    });
}

bool GetDocPosMulti_LogInput(const KELVAGDPINFO* info, const KELVAIMG* page, int32_t mode) {
    // The heading is the same as for a single search; the mode line tells the two apart.
    return SearchRecord("[KelvaGetDocPos]", info, page, mode);
}

bool GetDocPosMulti_LogResult(int32_t code, const KELVAMULTIDOCPOS* multi) {
    return Record([&](FILE* f) {
        nAfterTime = NowMicros() - freq;
        std::fprintf(f, "(Out)Return Code       : %d\n(Out)Crop Document Num : %d\n", code, multi->iDocNum);
        // The second limit keeps a wrong count from reading past the 40 positions, while the line
        // above prints the count as received.
        for (int32_t i = 0; i < multi->iDocNum && i < kKelvaMaxDocs; ++i) {
            std::fprintf(f, "\n(Out)Result Image No   : %d\n(Out)Crop Condition    : %d\n", i,
                         multi->iCondition[i]);
            PositionLines(f, &multi->stDocPos[i], "(Out)");
            std::fprintf(f, "\n");
        }
        std::fprintf(f, "(Out)Process Time      : %d\n", nAfterTime - nBeforeTime);
    });
}

bool LogDocPos(const char* name, const KELVADOCPOS* pos) {
    return Record([&](FILE* f) {
        std::fprintf(f, "[%s]\n", name);
        PositionLines(f, pos, "");
    });
}

// Writes regardless of the log level, as LogWrite does, and returns false if the log cannot be
// opened.
bool IPP_LogWrite(double skew, double xShift, double yShift, int32_t width, int32_t height) {
    FILE* f = OpenLog();
    if (f == nullptr) return false;
    std::fprintf(f,
                 "\n[IPP_LOG]\nSkew                   : %lf\nShift                  : (%lf, %lf)\n"
                 "CropSize               : (% 5d, % 5d)\n\n",
                 skew, xShift, yShift, width, height);
    std::fclose(f);
    return true;
}

} // namespace qvfw::crop
