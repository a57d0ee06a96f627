// Initialisation and reset of the framework: settings, log folders, the primitive library, the
// neighbour libraries and plug-ins, the tone and colour tables, the photo library and the date order.
#include "Internal.h"
#include "Neighbours.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/Paths.h>
#include <qv/layout/Engine.h>
#include <qv/plist/Plist.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Brings the process from nothing to a working imaging service and takes it down again.
// QvSvcImgFrmwkInit copies the caller's parameters into the global ones, then opens libraries and
// builds tables in a fixed order, since later steps read the model, series and handles set by
// earlier ones. A required step that fails goes through Fail, which logs, undoes everything by
// QvSvcImgFrmwkReset and returns the code; stitching, photo correction and single tone files are
// optional and only log. What was acquired is recorded in state() and globalParams(), and the
// reset releases by those records. The colour cubes are filled on another thread, so WaitForCubes
// must come before they are replaced or freed.
void* g_pIPPDylib = nullptr;

namespace qvfw {
namespace {

// Non-null while a stitching session exists. A reset whose argument has a zero low byte leaves it
// in place, and the next initialisation then keeps using it instead of making a second one.
void* g_sheetjoin = nullptr;
int g_sheetjoinCount = 0;
void* g_sheetjoinImage = nullptr;

// True for a file or a folder alike. A path that cannot be examined, for instance for lack of
// permission, counts as absent.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The image-log folder of this process: one per process, so that workers running side by side never
// remove each other's logs.
void PrepareLogFolders(QVSVC_IMAGE_GLOBAL_PARAMS& params) {
    State& s = state();
    const std::string base = qv::paths::logsDir();
    if (Exists(base)) {
        const std::string folder =
            qv::paths::joinPath(base, "LogImage/" + std::to_string(static_cast<long>(::getpid())));
        // With an error code, a folder that cannot be removed raises no exception. What may be
        // left there comes from an earlier process that had the same number, or from an earlier
        // initialisation of this one.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (qv::paths::ensureDir(folder)) {
            s.imageLogFolder = folder;
        } else {
            QVFW_LOG("QvSvcImgFrmwkInit", 0, "Can't Create LogImage Log Folder");
            // This is the global copy of the parameters, so switching the log off here does not
            // change the caller's structure.
            params.nLogMode = 0;
        }
    } else {
        // The folder is made, but logging stays off for this initialisation; a later one finds the
        // folder and can log.
        qv::paths::ensureDir(base);
        QVFW_LOG("QvSvcImgFrmwkInit", 0, "Can't Create Quvindra Log Folder");
        params.nLogMode = 0;
    }
}

// The first variable that is set and not empty decides alone, in the usual precedence of the
// locale variables. A locale without a country, such as "C", gives 1, as does a country not
// listed.
int DateOrderFromLocale() {
    const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::string locale;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            locale = v;
            break;
        }
    }
    std::string country;
    if (const auto us = locale.find('_'); us != std::string::npos) {
        // Takes the two characters after the underscore: "ja_JP.UTF-8" gives "JP" and so 4,
        // "de_DE" gives "DE" and so 1. A shorter rest, as in "en_U", is dropped.
        country = locale.substr(us + 1, 2);
        if (country.size() != 2) country.clear();
    }
    if (country == "JP") return 4;
    if (country == "TW" || country == "KR") return 2;
    if (country == "CN" || country == "HK" || country == "MO" || country == "HU" || country == "LT") return 3;
    if (country == "US" || country == "CA" || country == "VI" || country == "ZA") return 0;
    return 1;
}

// A string of the host program's information dictionary (empty when absent).
std::string HostInfoString(const char* key) {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    // readlink writes no terminator; the byte held back in its size argument keeps this index
    // inside the buffer even when the path fills it.
    exe[n] = '\0';
    const std::string info =
        qv::paths::joinPath(qv::paths::resourceDir(qv::paths::lastPathComponent(exe)), "Info.plist");
    const auto dict = qv::plist::readFile(info);
    if (!dict) return {};
    const qv::plist::Value* value = dict->find(key);
    return value != nullptr && value->asString() != nullptr ? *value->asString() : std::string();
}

// Makes the stitching session when it is asked for and the model supports it. Failure is only
// logged: the handle stays null and initialisation goes on.
void SetUpSheetjoin(int32_t request) {
    const uint8_t model = globalParams().ucHardWareType;
    // Reads the global model and the series, so both must be set before this is called.
    const bool qualifies = state().series == 8 || model == 17 || model == 18 || model == 19 || model == 31 ||
                           model == 50 || model == 51 || model == 52;
    // The symbol is weak: its address is null when the library was not found at load time, and the
    // library's functions must not be called then. Only the low byte of the request counts, so
    // 0x101 asks for stitching as 1 does.
    if (&Sheetjoin_is_loaded == nullptr || (request & 0xFF) != 1 || g_sheetjoin != nullptr || !qualifies)
        return;
    g_sheetjoinCount = 0;
    // Only the low 32 bits of the library's code decide: its status and detail number.
    const uint64_t result = InitializeSheetjoin(&g_sheetjoin);
    // A low byte of 1 gives the fixed failure code. Otherwise the top byte of the low 32 bits is
    // the code: 0x02000000 is a failure logged as it stands, while 0x00000300 leaves code at 0 and
    // passes.
    uint32_t code = 0;
    if ((result & 0xFF) == 1)
        code = kQvSvcLogSheetjoinFailed;
    else if ((result & 0xFF000000u) != 0)
        code = static_cast<uint32_t>(result & 0xFF000000u);
    if (code != 0 || g_sheetjoin == nullptr) {
        g_sheetjoin = nullptr;
        QVFW_LOG("QvSvcImgFrmwkInit", code, "Load weak dylib failed");
        return;
    }
    // The host program's information keys, from the Info.plist among its resources.
    const std::string mode = HostInfoString("A3Mode"), log = HostInfoString("A3Log");
    SetParam(g_sheetjoin, "MODE_CONCAT", mode.empty() ? "6" : mode.c_str());
    if (!log.empty()) {
        SetParam(g_sheetjoin, "DEBUG_FLAG", log.c_str());
        SetParam(g_sheetjoin, "DEBUG_FILE_PREFIX", "A3Log");
    } else {
        SetParam(g_sheetjoin, "DEBUG_FLAG", "0");
    }
    SetParam(g_sheetjoin, "WIDTH_CONCAT_PAPER_MAX", "1000");
    SetParam(g_sheetjoin, "HEIGHT_CONCAT_PAPER_MAX", "1000");
}

// Fills those of the four tone tables that are still null. Only null params is an error: a missing
// or unreadable file is logged, its field stays null and the result is still 0, so users of a
// table must check it.
int32_t LoadGammaLUTs(QVSVC_IMAGE_GLOBAL_PARAMS* params) {
    if (params == nullptr) {
        QVFW_LOG("LoadGammaLUTsForQvImgGlobalParams", kQvSvcErrParam, "QvImgGlobalParams is NULL");
        return kQvSvcErrParam;
    }
    // The three arrays run in parallel: field, file name and ownership bit of one table share an
    // index. The reset repeats the same order of fields and bits.
    uint8_t** fields[4] = {&params->pDocGammaLUT, &params->pCSNmlGammaLUT, &params->pCSDocGammaLUT,
                           &params->pBizGammaLUT};
    static constexpr const char* kFiles[4] = {"Docmode.gmm", "CSNmlMode.gmm", "CSDocMode.gmm", "Bizmode.gmm"};
    static constexpr uint32_t kBits[4] = {2, 4, 8, 16};
    if (*fields[0] && *fields[1] && *fields[2] && *fields[3]) return 0;
    const std::string own = qv::paths::joinPath(ResourceDir(), "data");
    const std::string daemon = qv::paths::resourceDir("QvhResident");
    if (!Exists(own) || !Exists(daemon))
        QVFW_LOG("LoadGammaLUTsForQvImgGlobalParams", kQvSvcErrFailed, "Get Frmwk or QVM Bundle Failed.");
    for (int i = 0; i < 4; ++i) {
        // A table supplied by the caller is kept and its ownership bit stays clear, so the reset
        // will not free it.
        if (*fields[i] != nullptr) continue;
        std::string path = qv::paths::joinPath(own, kFiles[i]);
        // The framework's own data folder comes first; the other resource folder is tried only for
        // a file missing there.
        if (!Exists(path)) path = qv::paths::joinPath(daemon, kFiles[i]);
        if (!Exists(path)) {
            QVFW_LOG("LoadGammaLUTsForQvImgGlobalParams", 0, "Get Gammma File Failed.");
            continue;
        }
        char* url = NewURL(path);
        uint8_t* table = nullptr;
        // Tables 0 and 2, the two document ones, go through the document reader; the other two use
        // the plain one.
        const int32_t err =
            (i == 0 || i == 2) ? ReadGammaLUTForDoc(&url, &table) : ReadGammaLUT(&url, &table);
        std::free(url);
        if (err != 0) {
            QVFW_LOG("LoadGammaLUTsForQvImgGlobalParams", 0, "Read Gammma LUT Failed.");
            continue;
        }
        *fields[i] = table;
        // Marks the table as allocated here, which is what lets the reset free it.
        state().gammaOwned |= kBits[i];
    }
    if (!*fields[0] || !*fields[1] || !*fields[2] || !*fields[3])
        QVFW_LOG("LoadGammaLUTsForQvImgGlobalParams", 0, "Load Some Gammma LUT Failed.");
    return 0;
}

// Common way out for a required step that failed. The reset gets 1, so a stitching session goes
// too, even one kept from an earlier initialisation.
uint32_t Fail(uint32_t code, const char* message) {
    QVFW_LOG("QvSvcImgFrmwkInit", code, message);
    QvSvcImgFrmwkReset(1);
    return code;
}

// Opens the photo library and looks up its six entries. Nothing here fails the initialisation: an
// entry that is not found stays null while the others remain usable, so each must be checked
// before a call.
void LoadPhotoLibrary() {
    State& s = state();
    // RTLD_NOW makes unresolved symbols fail here rather than at a first call, and RTLD_LOCAL
    // keeps the library's names from serving other libraries.
    s.photoLibrary =
        dlopen(qv::paths::joinPath(LibraryDir(), "libphotoupright.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (s.photoLibrary == nullptr) {
        for (void*& entry : s.photoEntries)
            entry = nullptr;
        QVFW_LOG("QvSvcImgFrmwkInit", kQvSvcErrLoadLibrary, "Load photo scan dylib failed");
        return;
    }
    // The order is fixed: the odd indices 1, 3 and 5 are the release functions, which the reset
    // calls by index.
    static constexpr const char* kNames[6] = {"GetPhotoUpright",     "ReleaseDetector",
                                              "GetCPhotoCorrection", "ReleaseDetector_photo",
                                              "GetCDateAnalyzer",    "ReleaseCDateAnalyzer"};
    static constexpr const char* kMessages[6] = {"Load photo scan function(getPhotoUpright_dll) failed",
                                                 "Load photo scan function(ReleaseDetector_dll) failed",
                                                 "Load photo scan function(getCPhotoCorrection_dll) failed",
                                                 "Load photo scan function(ReleaseDetector_dll_photo) failed",
                                                 "Load photo scan function(GetCDateAnalyzer) failed",
                                                 "Load photo scan function(ReleaseCDateAnalyzer) failed"};
    for (int i = 0; i < 6; ++i) {
        s.photoEntries[i] = dlsym(s.photoLibrary, kNames[i]);
        if (s.photoEntries[i] == nullptr) QVFW_LOG("QvSvcImgFrmwkInit", kQvSvcErrLoadLibrary, kMessages[i]);
    }
}

} // namespace

void* SheetjoinHandle() {
    return g_sheetjoin;
}

// True means that both libraries are open. If the second cannot be opened, the first stays in the
// state and is closed by the reset that follows through Fail.
bool LoadOCRLibAndInit() {
    State& s = state();
    const std::string folder = LibraryDir();
    s.ocrWrapper = dlopen(qv::paths::joinPath(folder, "libocrhub.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (s.ocrWrapper == nullptr) {
        QVFW_LOG("LoadOCRLibAndInit", 0, "g_pRAVOdaDylib get failed");
        return false;
    }
    s.ocrResultStore =
        dlopen(qv::paths::joinPath(folder, "libOcrResultStore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (s.ocrResultStore == nullptr) {
        QVFW_LOG("LoadOCRLibAndInit", 0, "g_pOcrResultStoreDylib get failed");
        return false;
    }
    auto* init = reinterpret_cast<int32_t (*)()>(dlsym(s.ocrWrapper, "wrpInitialize"));
    // A missing or failing wrpInitialize is logged without changing the result.
    if (init == nullptr || init() != 0) QVFW_LOG("LoadOCRLibAndInit", 0, "wrpInitialize failed");
    return true;
}

// Closes both libraries and clears the handles, so a second call does nothing. wrpFinalize has to
// be called before this, while the wrapper is still loaded.
void RestOCRLib() {
    State& s = state();
    if (s.ocrWrapper != nullptr) dlclose(s.ocrWrapper);
    if (s.ocrResultStore != nullptr) dlclose(s.ocrResultStore);
    s.ocrWrapper = nullptr;
    s.ocrResultStore = nullptr;
}

// Reads the model's colour grid into work, which must hold 4913 entries, 17 nodes on each of three
// axes. False when the file is missing or yields fewer; work may then be partly filled.
bool GetLutDataCsv(uint32_t* work, uint8_t model, uint8_t variant) {
    const char* name = "CscLutTbl_Raven";
    switch (model) {
    case 17:
    case 18:
    case 19:
    case 51:
    case 52:
        // The variant matters only for models 18 and 19, and only when it is 1; 17, 51 and 52 take
        // the Falcon table whatever it is.
        name = (model == 18 && variant == 1)   ? "CscLutTbl_Kestrel"
               : (model == 19 && variant == 1) ? "CscLutTbl_CondorB"
                                               : "CscLutTbl_Falcon";
        break;
    case 23:
        name = "CscLutTbl_Heroni";
        break;
    case 30:
        name = "CscLutTbl_Finch";
        break;
    case 31:
        name = "CscLutTbl_Finchi";
        break;
    case 32:
        name = "CscLutTbl_Robin";
        break;
    case 33:
    case 50:
        name = "CscLutTbl_Plover";
        break;
    case 40:
        name = "CscLutTbl_Osprey";
        break;
    default:
        break;
    }
    const std::string folder = qv::paths::joinPath(ResourceDir(), "data");
    if (!Exists(folder)) {
        QVFW_LOG("GetLutDataCsv", kQvSvcErrFailed, "Get Frmwk or QVM Bundle Failed.");
        return false;
    }
    const std::string path = qv::paths::joinPath(folder, std::string(name) + ".csv");
    if (!Exists(path)) {
        QVFW_LOG("GetLutDataCsv", kQvSvcErrFailed, "Get CVS file Failed.");
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    char line[1024];
    int count = 0;
    // The count is tested first, so a longer file cannot write past the end of work; further lines
    // are ignored.
    while (count < 4913 && std::fgets(line, sizeof line, file) != nullptr) {
        const char* p = line;
        // Skips the first three fields, leaving p at the fourth, or null when the line has too few
        // commas.
        for (int field = 0; field < 3 && p != nullptr; ++field) {
            p = std::strchr(p, ',');
            if (p != nullptr) ++p;
        }
        int a = 0, b = 0, c = 0;
        // A blank line, a heading or a line without three numbers ends the reading, and the short
        // count then makes the result false.
        if (p == nullptr || std::sscanf(p, "%d,%d,%d", &a, &b, &c) != 3) break;
        // Packs the three values from the low byte up: for "0,0,16,12,8,20" they are 12, 8 and 20,
        // giving 0x14080C. Values outside 0 to 255 keep only their low byte.
        work[count++] = uint32_t(a & 0xFF) | (uint32_t(b & 0xFF) << 8) | (uint32_t(c & 0xFF) << 16);
    }
    std::fclose(file);
    return count == 4913;
}

} // namespace qvfw

extern "C" {

uint32_t LoadGammaLUTsForEScan(void) {
    // The qualifier is needed: without it the function would call itself.
    return static_cast<uint32_t>(qvfw::LoadGammaLUTsForEScan());
}

uint32_t LoadGammaLUTsForQvImgGlobalParams(QVSVC_IMAGE_GLOBAL_PARAMS* params) {
    return static_cast<uint32_t>(qvfw::LoadGammaLUTs(params));
}

// Returns 0 once all required parts are ready; after any other result everything has been released
// again. A null params stands for all-default parameters.
uint32_t QvSvcImgFrmwkInit(QVSVC_IMAGE_GLOBAL_PARAMS* params, int32_t stitchingRequest) {
    using namespace qvfw;
    State& s = state();
    QVSVC_IMAGE_GLOBAL_PARAMS& global = globalParams();
    // Set before anything is acquired, because the reset does nothing while this is false and Fail
    // relies on it to clean up a partial start.
    s.initialised = true;
    s.adjPosMm = 0;
    s.adjPosMmForEScan = 0;
    // Must precede the copy below: it can change the caller's log mode, and the global parameters
    // have to receive the changed value.
    ReadSettings(params);
    if (params != nullptr)
        global = *params;
    else
        global = QVSVC_IMAGE_GLOBAL_PARAMS{};
    // The caller may have filled the whole array without a terminator.
    global.szCreatorName[sizeof global.szCreatorName - 1] = '\0';
    if (global.nLogMode != 0) PrepareLogFolders(global);
    s.series = SeriesForModel(global.ucHardWareType, s.series);
    s.memoryCheck = false;
    s.logPage = 1;
    // Static, because the global parameters keep the pointer after this function returns.
    static const char kEmpty[] = "";
    if (global.pABBYY == nullptr) global.pABBYY = kEmpty;
    if (global.pANALYSIS == nullptr) global.pANALYSIS = kEmpty;

    // The direction engines enlarge grey areas of low-resolution pages with the framework's own
    // two-times scaling.
    qv::layout::engine::setGreyDoubler(&qvfw::Kelva_gray_scale);
    g_pIPPDylib = LoadIPPLib();
    // The global fields now hold the caller's pointers. A bit left from an earlier initialisation
    // would make the reset free a table the caller owns.
    s.gammaOwned = 0;
    if (qvfw::LoadGammaLUTsForEScan() != 0) return Fail(kQvSvcErrMemFull, "LoadGammaLUTsForEScan Memfull");
    SetUpSheetjoin(stitchingRequest);
    // The handle was obtained earlier but is tested only here, so a failure of the scan tone
    // tables is reported first.
    if (g_pIPPDylib == nullptr) return Fail(kQvSvcErrLoadLibrary, "Load ipp dylib failed");
    IppInit();
    if (&libdewarp_is_loaded == nullptr) QVFW_LOG("QvSvcImgFrmwkInit", 0, "Load weak dylib failed");
    if (!LoadOCRLibAndInit()) return Fail(kQvSvcErrLoadLibrary, "Load and Initialize OCR dylib failed");
    if (InitializeDetectBlankPage_YRMA() != 0)
        return Fail(kQvSvcErrLoadLibrary, "Initialize blank page dylib failed");
    if (InitializeDetectOrientation_YRMA() != 0)
        return Fail(kQvSvcErrLoadLibrary, "Initialize muki hosei dylib failed");
    if (InitializeDeskewCropping_YRMA() != 0)
        return Fail(kQvSvcErrLoadLibrary, "Initialize Deskew Cropping dylib failed");
    if (KelvaTitleInitialize() != 0)
        return Fail(kQvSvcErrLoadLibrary, "Load and Initialize OCR dylib failed");

    // Models 100 and 101 skip the tone tables and colour cubes altogether.
    if (global.ucHardWareType != 100 && global.ucHardWareType != 101) {
        if (LoadGammaLUTs(&global) != 0)
            return Fail(kQvSvcErrFailed, "LoadGammaLUTsForQvImgGlobalParams Failed");
        // The tables' memory is taken here, so that a lack of it fails the initialisation; their
        // entries (a fifth of a second of work) are filled on a thread of their own while the first
        // page is read, and the first colour conversion waits for them. A table kept from an earlier
        // initialisation stays as it is.
        std::vector<uint32_t> work(4913), work2;
        if (!GetLutDataCsv(work.data(), global.ucHardWareType, global.u8BCPDevice))
            return Fail(kQvSvcErrMemFull, "GetLutDataCsv Failed");
        if (global.ucHardWareType == 32) {
            // Only model 32 gives work2 a size; empty means below that no second cube is wanted.
            work2.resize(work.size());
            if (!GetLutDataCsv(work2.data(), 50, global.u8BCPDevice))
                return Fail(kQvSvcErrMemFull, "GetLutDataCsv Failed");
        }
        // A thread started by an earlier initialisation may still be filling a cube that is about
        // to be kept or used.
        WaitForCubes();
        uint8_t* fill = nullptr;
        uint8_t* fill2 = nullptr;
        if (s.cubeTable == nullptr) {
            if (!AllocateCubicLUT(&s.cubeTable))
                return Fail(kQvSvcErrMemFull, "InitCalculatedCubicLUT failed");
            fill = s.cubeTable;
        }
        if (!work2.empty() && s.cubeTable2 == nullptr) {
            if (!AllocateCubicLUT(&s.cubeTable2)) {
                // No table is left unfilled for a later initialisation to take as made.
                if (fill != nullptr) {
                    std::free(s.cubeTable);
                    s.cubeTable = nullptr;
                }
                return Fail(kQvSvcErrMemFull, "InitCalculatedCubicLUT Failed.");
            }
            fill2 = s.cubeTable2;
        }
        s.currentCube = s.cubeTable;
        // The grids are moved into the filler because it outlives this function and its local
        // vectors. A null target means there is nothing to fill for that cube.
        if (fill != nullptr || fill2 != nullptr)
            StartFillingCubes(std::move(work), fill, std::move(work2), fill2);
    }
    LoadPhotoLibrary();
    s.dateOrder = DateOrderFromLocale();
    return 0;
}

// Releases what the initialisation acquired. An argument with a zero low byte keeps the stitching
// session for the next initialisation.
void QvSvcImgFrmwkReset(int32_t releaseStitching) {
    using namespace qvfw;
    State& s = state();
    // Makes a second reset, or one without an initialisation before it, do nothing.
    if (!s.initialised) return;
    QVSVC_IMAGE_GLOBAL_PARAMS& global = globalParams();
    if ((releaseStitching & 0xFF) != 0) {
        g_sheetjoinCount = 0;
        if (g_sheetjoin != nullptr) {
            if (FinalizeSheetjoin != nullptr) FinalizeSheetjoin(g_sheetjoin);
            g_sheetjoin = nullptr;
            std::free(g_sheetjoinImage);
            g_sheetjoinImage = nullptr;
        }
    }
    uint8_t** fields[4] = {&global.pDocGammaLUT, &global.pCSNmlGammaLUT, &global.pCSDocGammaLUT,
                           &global.pBizGammaLUT};
    static constexpr uint32_t kBits[4] = {2, 4, 8, 16};
    for (int i = 0; i < 4; ++i) {
        // Frees only tables loaded by the framework. This has to come before the global parameters
        // are cleared below, or the pointers would be lost.
        if ((s.gammaOwned & kBits[i]) != 0) {
            std::free(*fields[i]);
            *fields[i] = nullptr;
        }
    }
    std::free(s.escanLUT);
    s.escanLUT = nullptr;
    s.gammaOwned = 0;
    global = QVSVC_IMAGE_GLOBAL_PARAMS{};
    imageParams() = QVSVC_IMAGE_PARAMS{};
    s.series = 0;
    s.logPage = 0;
    s.imageLogFolder.clear();
    std::free(s.sinCosTable);
    s.sinCosTable = nullptr;
    if (g_pIPPDylib != nullptr) dlclose(g_pIPPDylib);
    g_pIPPDylib = nullptr;
    // Both cube tables go: keeping the second for the next initialisation would hold 48 MiB for nothing.
    WaitForCubes();
    // The wait above is needed first: the filler thread would otherwise go on writing into freed
    // memory.
    std::free(s.cubeTable);
    s.cubeTable = nullptr;
    std::free(s.cubeTable2);
    s.cubeTable2 = nullptr;
    s.currentCube = nullptr;
    if (s.ocrWrapper != nullptr) {
        // Looked up and called while the wrapper is still open; RestOCRLib closes it further down.
        if (auto* fin = reinterpret_cast<int32_t (*)()>(dlsym(s.ocrWrapper, "wrpFinalize"))) fin();
    }
    // These calls are made even when the initialisation stopped before the matching start calls,
    // so each finaliser has to cope with an engine that was never started.
    FinalizeDetectOrientation_YRMA();
    FinalizeDetectBlankPage_YRMA();
    FinalizeDeskewCropping_YRMA();
    KelvaTitleFinalize();
    FreeLUTRBTTbl();
    RestOCRLib();
    std::free(s.ocrPackInfo);
    s.ocrPackInfo = nullptr;
    using Release = void (*)();
    // The release functions live in the photo library and must run before it is closed. Entries
    // that were not found are skipped.
    for (int i : {1, 3, 5})
        if (s.photoEntries[i] != nullptr) reinterpret_cast<Release>(s.photoEntries[i])();
    // After the library is closed these addresses would point to unloaded code.
    for (void*& entry : s.photoEntries)
        entry = nullptr;
    if (s.photoLibrary != nullptr) dlclose(s.photoLibrary);
    s.photoLibrary = nullptr;
    s.initialised = false;
}

} // extern "C"
