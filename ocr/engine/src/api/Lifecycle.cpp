// The engine's lifecycle: initialisation with a code page and a dictionary set, the optional MQDF
// and Bayes dictionaries, the binding of the linked sub-modules, and the end of the engine.
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/LangModule.h"
#include "api/RequestChecks.h"
#include "api/ThreadData.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "modules/LinkedModules.h"

#include <cstdio>
#include <cstring>

namespace {

// Number of records read from the Bayes file. A record takes 4 + 288 + 576 + 20 * 288 = 6628
// bytes, so changing any of these three constants changes the file layout that initBayes expects.
constexpr int kBayesClasses = 3525;
constexpr int kBayesDims = 288;
// The file stores this many vectors per class whatever k is; it is also the upper limit for k.
constexpr int kBayesMaxAxes = 20;

// Process-wide binding of the binarisation and table modules.
HMODULE gBinModule = nullptr;
// No function is looked up in the table module here; the handle is kept so that releaseTable can
// unload it.
HMODULE gTblModule = nullptr;
// These four point into gBinModule and are cleared together with it, because they would dangle
// once the library is unloaded.
FARPROC gNiblackDeltaGNoizeRemoveFast = nullptr;
FARPROC gNiblackDeltaGNoizeRemoveTensenFast = nullptr;
FARPROC gNdgSpNibFast = nullptr;
FARPROC gFreeBinImg = nullptr;

// Also serves a half-finished binding: it unloads the library if there is one and clears the four
// pointers whether or not they were found.
void releaseBinarization() {
    if (gBinModule) FreeLibrary(gBinModule);
    gBinModule = nullptr;
    gNiblackDeltaGNoizeRemoveFast = nullptr;
    gNiblackDeltaGNoizeRemoveTensenFast = nullptr;
    gNdgSpNibFast = nullptr;
    gFreeBinImg = nullptr;
}

void releaseTable() {
    if (gTblModule) FreeLibrary(gTblModule);
    gTblModule = nullptr;
}

// The library folder followed by "/", or empty when there is no library folder.
void libraryPrefix(char* out, size_t size) {
    // A folder "lib" gives "lib/", to which modulePath appends the file name; without a folder the
    // bare name goes to LoadLibrary.
    const char* folder = GetLibFolder();
    if (folder && *folder)
        std::snprintf(out, size, "%s/", folder);
    else
        out[0] = '\0';
}

void modulePath(char* out, size_t size, const char* prefix, const char* name) {
    std::snprintf(out, size, "%s%s", prefix, name);
}

// The plug-in's own end function is called while its library is still loaded. Without a handle the
// record is just reset.
void endRegionPlugin() {
    glyphread::RegionPluginBinding& r = glyphread::gPsd.regionPlugin;
    if (r.handle) {
        if (r.end) glyphread::compat::fromFarProc<int32_t (*)(void)>(r.end)();
        FreeLibrary(static_cast<HMODULE>(r.handle));
    }
    r = {};
}

// The Bayes tables survive the end of the engine: they have an end of their own.
struct BayesTables {
    // One code per class, taken from the first two bytes of its record.
    uint16_t* codes;
    uint8_t* means;
    // The first axesStored eigenvalues of a class, stored class after class; vectors holds 288
    // bytes for each of them.
    uint16_t* eigenvalues;
    int8_t* vectors;
    int32_t* n;
    int32_t* n0;
    float average;
    // axesStored is the k of the load, while axesUsed and rerankCount come from
    // vumo_ocr_bayes_paramset.
    int32_t axesStored, axesUsed, rerankCount;
};

// Releases the dictionary set (with the MQDF eigenspace) and empties it, management records
// included, keeping the Bayes tables.
void releaseDictionarySet() {
    RecogDictionarySet& s = glyphread::gPsd;
    releaseRecogDictionarySet(&s);
    const BayesTables b{s.bayesCodes,    s.bayesMeans,      s.bayesEigenvalues,       s.bayesVectors,
                        s.bayesN,        s.bayesN0,         s.bayesAverageEigenvalue, s.bayesAxesStored,
                        s.bayesAxesUsed, s.bayesRerankCount};
    // Zeroes the whole set, so the ten Bayes fields are saved before and put back after. A Bayes
    // field added to the set must also be added to BayesTables and to both copies, or the end of
    // the engine loses it and leaks what it points to.
    std::memset(static_cast<void*>(&s), 0, sizeof(RecogDictionarySet));
    s.bayesCodes = b.codes;
    s.bayesMeans = b.means;
    s.bayesEigenvalues = b.eigenvalues;
    s.bayesVectors = b.vectors;
    s.bayesN = b.n;
    s.bayesN0 = b.n0;
    s.bayesAverageEigenvalue = b.average;
    s.bayesAxesStored = b.axesStored;
    s.bayesAxesUsed = b.axesUsed;
    s.bayesRerankCount = b.rerankCount;
}

// Callers set the axis counts and the average themselves afterwards.
void freeBayes() {
    releaseBayesTables(&glyphread::gPsd);
}

// Reads the high byte first: 0x12, 0x34 gives 0x1234.
uint16_t bigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Runs under the engine mutex, which both entry points take. A failure up to the dictionary load
// leaves initialized at 0, so the call can be repeated. After a later failure, such as a module
// that does not bind, another call answers VUMOOCR_ERR_ALREADY until vumo_ocr_end has run.
uint32_t initGlobalization(const char* codePage, const VUMOOCR_INITPARAM* options, VUMOOCR_DICINFO d) {
    using namespace glyphread;
    if (gPsd.initialized) return VUMOOCR_ERR_ALREADY;
    // A failed attach is tried once more after pthread_end.
    if (!AttachProcess()) {
        pthread_end();
        AttachProcess();
    }
    if (uint32_t e = PrmChkInit(codePage, options, d)) return e;
    vumo_ocr_end_bigram(); // models read under another code page
    gPsd.vectorUnit = isSSE2Available();

    static constexpr struct {
        const char* name;
        uint32_t bit;
    } kCodePages[] = {{"SHIFT_JIS", kCharSetShiftJis},
                      {"GBK", kCharSetGbk},
                      {"BIG5", kCharSetBig5},
                      {"EUC_KR", kCharSetEucKr},
                      {"ASCII", kCharSetAscii}};
    // Stays 0 when no name matches. The comparison is exact, so "gbk" is not accepted for "GBK".
    uint32_t charSet = 0;
    for (const auto& c : kCodePages)
        if (std::strcmp(codePage, c.name) == 0) charSet = c.bit;
    if (!charSet) return VUMOOCR_ERR_CODEPAGE;
    gCharSet = charSet;

    char prefix[260];
    libraryPrefix(prefix, sizeof prefix);

    // The order is positional: the two feature files, then three pairs of dictionary and kanri
    // file.
    const char* paths[8] = {d.EVEC_FILE, d.DIST_FILE,   d.DIC_FILE0, d.KANRI_FILE0,
                            d.DIC_FILE1, d.KANRI_FILE1, d.DIC_FILE2, d.KANRI_FILE2};
    // Code 1 means no memory; other codes are combined with VUMOOCR_ERR_REQUEST. The character set
    // is withdrawn because no dictionary stands behind it.
    if (int code = jisyo_init_11(paths, 7, &gPsd)) {
        gCharSet = 0;
        return code == 1 ? VUMOOCR_ERR_NOMEMORY : (VUMOOCR_ERR_REQUEST | static_cast<uint32_t>(code));
    }
    gPsd.initialized = 1;

    // From here on a failure leaves the engine initialised with what is loaded.
    modules::bindLinkedModules();
    gPsd.languageModule = 0;
    // The language module is loaded for Shift_JIS alone, and when options are given their low four
    // bits must equal 1: 0x11 loads it, 0x12 does not.
    if (charSet == kCharSetShiftJis && (!options || (options->options & 0xF) == 1)) {
        const uint32_t rc = LoadLangDLL(prefix, d.LANG_DIC, d.LANG_USR);
        // The 7 of LoadLangDLL is translated; its other codes, such as 1 for no memory, go to the
        // caller unchanged.
        if (rc != 0) return rc == 7 ? VUMOOCR_ERR_LANGMODULE : rc;
        gPsd.languageModule = 1;
    }
    DbgOcr_Init();

    char path[260];
    modulePath(path, sizeof path, prefix, "libm7awzbin.a");
    gBinModule = LoadLibrary(path);
    if (!gBinModule) return VUMOOCR_ERR_SUBMODULE;
    // slots and names run in parallel: entry i of one belongs to entry i of the other, so both
    // must be extended or reordered together.
    FARPROC* slots[] = {&gNiblackDeltaGNoizeRemoveFast, &gNiblackDeltaGNoizeRemoveTensenFast, &gNdgSpNibFast,
                        &gFreeBinImg};
    const char* names[] = {"Niblack_DeltaG_NoizeRemove_fast", "Niblack_DeltaG_NoizeRemove_Tensen_fast",
                           "NDG_SPNibFast", "FreeBinImg"};
    for (int i = 0; i < 4; ++i) {
        *slots[i] = GetProcAddress(gBinModule, names[i]);
        // One missing function drops the whole binarisation binding, while the dictionaries and a
        // loaded language module stay.
        if (!*slots[i]) {
            releaseBinarization();
            return VUMOOCR_ERR_SUBMODULE;
        }
    }
    modulePath(path, sizeof path, prefix, "libm7awztbl.a");
    gTblModule = LoadLibrary(path);
    // The binarisation module is given back too, so a failed initialisation does not keep one of
    // the pair without the other.
    if (!gTblModule) {
        releaseBinarization();
        return VUMOOCR_ERR_SUBMODULE;
    }

    // The MQDF eigenspace starts empty; vumo_ocr_init_mqdf loads it after initialisation.
    free_eigenspace_MQDF(&gPsd.mqdf);
    // Empties the named parameters, so values set before a successful initialisation are lost and
    // have to be set after it.
    ENGPRM_initialize();
    gPsd.regionPlugin = {};
    return 0;
}

// Without a preceding initialisation this does nothing and answers 0, so a repeated end is
// accepted.
uint32_t endEngine() {
    using namespace glyphread;
    if (!gPsd.initialized) return 0;
    gPsd.initialized = 0;
    // Has to come before releaseDictionarySet, which zeroes the set that holds the plug-in's
    // handle and end function.
    endRegionPlugin();
    gCharSet = 0;
    releaseDictionarySet(); // the dictionary set, the fast detail dictionary and the MQDF eigenspace
    vumo_ocr_end_bigram();
    if (gPsd.languageModule == 1) FreeLangDLL();
    gPsd.languageModule = 0;
    DbgOcr_End();
    releaseBinarization();
    releaseTable();
    vumo_ocr_debug_getlangout(nullptr);
    // The result is kept while the teardown goes on, so a failure here is reported but does not
    // stop the detach.
    const int rc = ClearThreadSharedData();
    DetachProcess();
    pthread_end();
    return rc == 0 ? 0 : (VUMOOCR_ERR_REQUEST | static_cast<uint32_t>(rc));
}

// Loads the Bayes tables and keeps the first k axes of each class. Answers 0, 1 for no memory, 4
// when the path is null or the file cannot be opened, and 5 for a k outside 0 to 20 or a file that
// is too short. The old tables are given up before these checks, so a failed load leaves none. The
// engine need not be initialised.
int32_t initBayes(const char* path, int32_t k) {
    RecogDictionarySet& s = glyphread::gPsd;
    // Saved around freeBayes so that vumo_ocr_bayes_paramset may be called before the load as well
    // as after it.
    const int32_t used = s.bayesAxesUsed, rerank = s.bayesRerankCount; // set by vumo_ocr_bayes_paramset
    freeBayes();                                                       // a second load replaces the first
    s.bayesAxesUsed = used;
    s.bayesRerankCount = rerank;
    s.bayesAverageEigenvalue = 0;
    s.bayesAxesStored = 0;
    if (k < 0 || k > kBayesMaxAxes) return 5;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 4;
    s.bayesAxesStored = k;
    const size_t classes = kBayesClasses;
    s.bayesCodes = static_cast<uint16_t*>(GR_CALLOC(classes, sizeof(uint16_t)));
    s.bayesMeans = static_cast<uint8_t*>(GR_CALLOC(classes, kBayesDims));
    // Temporary table of all 288 eigenvalues per class: the average needs the full set, although
    // just k of them are kept.
    auto* allEigen = static_cast<uint16_t*>(GR_CALLOC(classes * kBayesDims, sizeof(uint16_t)));
    // With k = 0 one unit per class is still requested, so a null pointer means that memory ran
    // out and not that the size was zero.
    s.bayesEigenvalues = static_cast<uint16_t*>(GR_CALLOC(classes * (k ? k : 1), sizeof(uint16_t)));
    s.bayesVectors = static_cast<int8_t*>(GR_CALLOC(classes * (k ? k : 1), kBayesDims));
    s.bayesN = static_cast<int32_t*>(GR_CALLOC(classes, sizeof(int32_t)));
    s.bayesN0 = static_cast<int32_t*>(GR_CALLOC(classes, sizeof(int32_t)));
    // Common exit for failures after the file is open; it closes the file and frees the temporary
    // table along with the tables filled so far.
    auto fail = [&](int32_t code) {
        std::fclose(f);
        GR_FREE(allEigen);
        freeBayes();
        s.bayesAxesStored = 0;
        s.bayesAverageEigenvalue = 0;
        return code;
    };
    if (!s.bayesCodes || !s.bayesMeans || !allEigen || !s.bayesEigenvalues || !s.bayesVectors || !s.bayesN ||
        !s.bayesN0)
        return fail(1);
    float sum = s.bayesAverageEigenvalue;
    uint8_t head[4];
    uint8_t words[kBayesDims * 2];
    // A record is read in file order: code and count (4 bytes), mean (288), eigenvalues (576),
    // then the vectors.
    for (size_t c = 0; c < classes; ++c) {
        if (std::fread(head, 1, 4, f) != 4) return fail(5);
        s.bayesCodes[c] = bigEndian16(head);
        s.bayesN[c] = s.bayesN0[c] = bigEndian16(head + 2);
        if (std::fread(s.bayesMeans + c * kBayesDims, 1, kBayesDims, f) != kBayesDims) return fail(5);
        if (std::fread(words, 1, sizeof words, f) != sizeof words) return fail(5);
        for (int i = 0; i < kBayesDims; ++i) {
            allEigen[c * kBayesDims + i] = bigEndian16(words + 2 * i);
            sum += allEigen[c * kBayesDims + i];
        }
        // With k = 8, 8 * 288 = 2304 bytes are read and the remaining 12 * 288 = 3456 are skipped,
        // which puts the file at the next record.
        const size_t kept = static_cast<size_t>(k) * kBayesDims;
        if (kept && std::fread(s.bayesVectors + c * kept, 1, kept, f) != kept) return fail(5);
        if (k < kBayesMaxAxes &&
            std::fseek(f, static_cast<long>(kBayesMaxAxes - k) * kBayesDims, SEEK_CUR) != 0)
            return fail(5);
        // Repacks from a stride of 288 to a stride of k: with k = 8, axis 3 of class 2 moves from
        // index 579 to index 19.
        for (int i = 0; i < k; ++i)
            s.bayesEigenvalues[c * k + i] = allEigen[c * kBayesDims + i];
    }
    // A seek past the end succeeds: the skipped part of the last record must be there.
    const long end = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    if (std::ftell(f) < end) return fail(5);
    // The mean over all 3525 * 288 = 1015200 eigenvalues in the file, whatever k is.
    s.bayesAverageEigenvalue = sum / static_cast<float>(kBayesClasses * kBayesDims);
    GR_FREE(allEigen);
    std::fclose(f);
    return 0;
}

} // namespace

using glyphread::engineMutex;
using glyphread::EntryLock;

extern "C" {

uint32_t vumo_ocr_init_globalization(const char* codePage, const VUMOOCR_INITPARAM* options,
                                     VUMOOCR_DICINFO dictionaries) {
    EntryLock lock(engineMutex());
    return initGlobalization(codePage, options, dictionaries);
}

// Fixes the code page to SHIFT_JIS and hands over an options record, so the language module is
// loaded when the low four bits of options are 1, and an options value of 0 leaves it out.
uint32_t vumo_ocr_init(uint32_t options, VUMOOCR_DICINFO dictionaries) {
    EntryLock lock(engineMutex());
    const VUMOOCR_INITPARAM p{8, options};
    return initGlobalization("SHIFT_JIS", &p, dictionaries);
}

uint32_t vumo_ocr_end(void) {
    EntryLock lock(engineMutex());
    return endEngine();
}

// With Shift_JIS or EUC_KR the file is loaded. GBK and BIG5 take no MQDF file: a null path answers
// 0 and a given one is an argument error. ASCII, like an engine that is not initialised, answers
// VUMOOCR_ERR_DICT_UNUSED.
uint32_t vumo_ocr_init_mqdf(const char* path) {
    EntryLock lock(engineMutex());
    using namespace glyphread;
    if (!gPsd.initialized) return VUMOOCR_ERR_DICT_UNUSED;
    if (gCharSet & (kCharSetShiftJis | kCharSetEucKr)) {
        if (!path) return VUMOOCR_ERR_NULL;
        if (_PrmChkPathName(path)) return VUMOOCR_ERR_ARGUMENT;
        free_eigenspace_MQDF(&gPsd.mqdf); // a second load replaces the first
        return static_cast<uint32_t>(read_eigenspace_MQDF(path, &gPsd.mqdf));
    }
    if (gCharSet & (kCharSetGbk | kCharSetBig5)) return path ? VUMOOCR_ERR_ARGUMENT : 0;
    return VUMOOCR_ERR_DICT_UNUSED;
}

uint32_t vumo_ocr_end_mqdf(void) {
    EntryLock lock(engineMutex());
    free_eigenspace_MQDF(&glyphread::gPsd.mqdf);
    return 0;
}

int32_t vumo_ocr_init_bayes(const char* path, int32_t k) {
    EntryLock lock(engineMutex());
    return initBayes(path, k);
}

// Two numbers share the 64-bit word: 0x0000000A00000005 sets 5 axes used and a re-rank count of
// 10. A null pointer changes nothing and still answers 0.
uint32_t vumo_ocr_bayes_paramset(const uint64_t* parameter) {
    EntryLock lock(engineMutex());
    if (parameter) {
        glyphread::gPsd.bayesAxesUsed = static_cast<int32_t>(*parameter & 0xFFFFFFFFu);
        glyphread::gPsd.bayesRerankCount = static_cast<int32_t>(*parameter >> 32);
    }
    return 0;
}

// Also drops the values of vumo_ocr_bayes_paramset, so they must be set again for the next tables.
uint32_t vumo_ocr_end_bayes(void) {
    EntryLock lock(engineMutex());
    freeBayes();
    glyphread::gPsd.bayesAxesStored = 0;
    glyphread::gPsd.bayesAxesUsed = 0; // without tables nothing may be re-ranked
    glyphread::gPsd.bayesRerankCount = 0;
    return 0;
}

uint32_t vumo_ocr_learn(void) {
    return 0;
}
BOOL DllMain(HINSTANCE, DWORD, void*) {
    return 1;
}

// The debug entries do nothing and answer 0; endEngine calls the last of them with null.
uint32_t vumo_ocr_debug_set(void) {
    return 0;
}
uint32_t vumo_ocr_debug_gettime(void) {
    return 0;
}
uint32_t vumo_ocr_debug_getlangout(void*) {
    return 0;
}
// The older build (ocr/wrapper/legacy) has its own line cutting and line-cut records.
#ifndef GLYPHREAD_LEGACY_LINE_CUT
uint32_t vumo_ocr_cut_and_recog(void) {
    return 0;
}
#endif

// Defines a function without parameters that returns a constant. The expansions stand inside the
// extern "C" block, so the names are exported without C++ decoration.
#define GR_DEBUG_ENTRY(name, value)                                                                          \
    int32_t name(void) {                                                                                     \
        return value;                                                                                        \
    }
GR_DEBUG_ENTRY(DbgOcr_Init, 1)
GR_DEBUG_ENTRY(DbgOcr_End, 1)
GR_DEBUG_ENTRY(DbgOcr_DestroyDbgWnd, 1)
GR_DEBUG_ENTRY(DbgOcr_ScrollWindow, 1)
GR_DEBUG_ENTRY(DbgOcr_DispRectangle, 1)
GR_DEBUG_ENTRY(DbgOcr_DeleteRectangle, 1)
GR_DEBUG_ENTRY(DbgOcr_DispDot, 1)
GR_DEBUG_ENTRY(DbgOcr_DeleteDot, 1)
GR_DEBUG_ENTRY(DbgOcr_DispLine, 1)
GR_DEBUG_ENTRY(DbgOcr_DeleteLine, 1)
GR_DEBUG_ENTRY(DbgOcr_DispCircle, 1)
GR_DEBUG_ENTRY(DbgOcr_DeleteCircle, 1)
GR_DEBUG_ENTRY(DbgOcr_DispString, 1)
GR_DEBUG_ENTRY(DbgOcr_DispFontString, 1)
GR_DEBUG_ENTRY(DbgOcr_DispInputDialog, 1)
GR_DEBUG_ENTRY(DbgOcr_ShowExternal, 1)
GR_DEBUG_ENTRY(DbgOcr_SetDbgPrm, 1)
GR_DEBUG_ENTRY(DbgOcr_DispBinBitImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispBinImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispBinRectImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispDIBImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispPbmImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispPgmImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispPpmImg, 0)
GR_DEBUG_ENTRY(DbgOcr_DispDbgWnd, 0)
#undef GR_DEBUG_ENTRY

#ifndef GLYPHREAD_LEGACY_LINE_CUT
uint32_t vumo_ocr_LineCutMemoryFree(VUMOOCR_LINECUT_RESULT* record) {
    // Frees the entries' buffers first and the array after them, since the buffers are reached
    // through the array. The record itself stays the caller's. Its count is not reset, but the
    // null entries pointer makes a second call skip the loop.
    EntryLock lock(engineMutex());
    if (!record) return 0;
    for (uint16_t i = 0; record->entries && i < record->count; ++i) {
        GR_FREE(record->entries[i].buffer);
        record->entries[i].buffer = nullptr;
    }
    GR_FREE(record->entries);
    record->entries = nullptr;
    return 0;
}
#endif

// Answers 1 when bits 2 and 3 of byte 7 are clear and byte 0 has no bit set besides bit 1. Byte 0
// = 0x02 with byte 7 = 0x10 passes; byte 0 = 0x03 does not.
int32_t vumo_ocr_ism7cufoot(VUMOOCR_M7CUFOOT record) {
    return (record.bytes[7] & 0x0C) == 0 && (record.bytes[0] & ~0x02) == 0 ? 1 : 0;
}

} // extern "C"
