// What the loader's units share: the settings, the dictionary paths, the recogniser with the engine it
// loaded, the entry lock and the log.
#pragma once

#include "ocrloader/OcrLoader.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace ocrloader {

// ---- Settings (ocrloader.plist beside the library) ----------------------------------------------

inline constexpr const char kSettingsFile[] = "ocrloader.plist";
inline constexpr const char kSettingSection[] = "QUELTOCR_Setting";
inline constexpr const char kLogSection[] = "LogKKK";

// The value of a key as an integer (a number, or a text holding one), the default when it is absent.
int64_t GetPrivateProfileInt(const char* section, const char* key, int64_t fallback,
                             const std::string& plist);
// The value of a key as a text, copied into the destination up to its size with the terminator.
void GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* destination,
                             size_t size, const std::string& plist);

struct IniParams {
    int64_t thBigChar = 100;
    int64_t useLayoutStructure2 = 1;
    int64_t useMqdfJapanese = 1;
    int64_t useMqdfKorean = 1;
    int64_t useThread = 1;
    int64_t modeAsciiCode = 1;
    uint32_t dictShiftJis = 0x9FFFF;
    uint32_t dictEucKr = 0x1FFFF;
    uint32_t dictGb2312 = 0x8001FFFF;
    uint32_t dictBig5 = 0x8001FFFF;
    uint32_t dictNoDefault = 0x8001FFFF;
    int64_t useExtOcr = 1;
    int64_t divTouchDistanceTh = -1; // -1: the engine's own threshold
};
extern IniParams g_iniparam;
void ReadSettings(const std::string& plist);

// The folder of the loaded loader (without a trailing '/'), found from the library's own image.
std::string LoaderFolder();
// The dictionary folder with its trailing '/': lib/glyphread-dic beside the loader.
std::string DictionaryFolder();

bool IsSupportedLANGID(uint16_t language);
uint32_t DictTypeFor(uint16_t language);

// ---- Dictionary profile ------------------------------------------------------------------------

enum DicName {
    DICNAME_EVEC_FILE,
    DICNAME_DIST_FILE,
    DICNAME_DIC_FILE0,
    DICNAME_KANRI_FILE0,
    DICNAME_DIC_FILE1,
    DICNAME_KANRI_FILE1,
    DICNAME_DIC_FILE2,
    DICNAME_KANRI_FILE2,
    DICNAME_LANG_DIC,
    DICNAME_LANG_USR,
    DICNAME_PAT_USER1,
    DICNAME_PAT_USER2,
    DICNAME_BAYES_FILE,
    DICNAME_BIGRAM_FILE,
    DICNAME_INVBIGRAM_FILE,
    DICNAME_MQDF_FILE,
    kDicNameCount
};
// The paths the profile named; empty optionals for the others. They live only during a start-up.
extern std::optional<std::string> g_dicNames[kDicNameCount];
void FreeDicName_Local();
// Reads the language's profile: 0, or 0x20004 when it cannot be opened or holds a line that is too
// long, a key without its value line or a path too long for the system.
int32_t GetDicPath(uint16_t language);

// ---- The engine ----------------------------------------------------------------------------------

// The engine's entries, resolved by name when the engine is loaded.
struct EngineApi {
    decltype(&vumo_ocr_init_globalization) initGlobalization = nullptr;
    decltype(&vumo_ocr_end) end = nullptr;
    decltype(&vumo_ocr_init_bigram) initBigram = nullptr;
    decltype(&vumo_ocr_end_bigram) endBigram = nullptr;
    decltype(&vumo_ocr_init_mqdf) initMqdf = nullptr;
    decltype(&vumo_ocr_end_mqdf) endMqdf = nullptr;
    decltype(&vumo_ocr_set_engine_param) setEngineParam = nullptr;
    uint32_t (*segmentColorRecognition)(const VUMOOCR_PAGE*, VUMOOCR_RECOGNIZE_PARAM,
                                        VUMOOCR_LAYOUT_STRUCTURE**) = nullptr;
    void (*freeDocumentStructure)(VUMOOCR_LAYOUT_STRUCTURE*, void*) = nullptr;
    // Resolved too, needed only by the calls that use them.
    decltype(&vumo_ocr_text) text = nullptr;
    decltype(&vumo_ocr_result) result = nullptr;
    decltype(&vumo_ocr_char) oneChar = nullptr;
    decltype(&vumo_ocr_ExtractTextPara) extractTextPara = nullptr;
    decltype(&vumo_ocr_BitmapToTextImg) bitmapToTextImg = nullptr;
    decltype(&vumo_ocr_GrayToTextImg) grayToTextImg = nullptr;
    uint32_t (*regionRecogInit)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*) = nullptr;
    uint32_t (*regionRecogEnd)() = nullptr;
};

class CDllLoaderBase {
public:
    virtual ~CDllLoaderBase() = default;
    bool loadLibrary(const std::string& path);
    void* getProcAddress(const char* name) const;
    void freeDLL();
    void clearMember() { m_handle = nullptr; }
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

protected:
    void* m_handle = nullptr;
    bool m_loaded = false;
};

class CGlyphread : public CDllLoaderBase {
public:
    void SetInitResult(bool v) { m_initResult = v; }
    bool GetInitResult() const { return m_initResult; }
    // Opens the engine and resolves its entries. The module counts as loaded only when the entries
    // that start, end and read a page are all there: an engine without them cannot serve the caller,
    // who then reads its pages with another engine.
    bool Load(const std::string& path);
    EngineApi api;

private:
    bool m_initResult = false;
};

class CAPIOptParam {
public:
    CAPIOptParam(uint16_t language, VUMOOCR_CALLBACK charCallback, VUMOOCR_PROGRESS progress);
    int32_t Getm_LayoutOrient() const { return m_layoutOrient; }
    int32_t Getm_ColorToTextMode() const { return m_colorToTextMode; }
    const VUMOOCR_PARAM& Getm_OCRParam() const { return m_param; }
    uint8_t Getm_OCR_LineOrient() const { return m_param.mode; }
    uint32_t Getm_OCR_DicType() const { return m_param.category; }
    uint8_t Getm_OCR_PostProcess() const { return m_param.postProcess; }
    void Getm_stRecogParam(VUMOOCR_RECOGNIZE_PARAM* out) const { *out = m_recogParam; }

private:
    int32_t m_layoutOrient = 4;
    int32_t m_colorToTextMode = 28;
    VUMOOCR_PARAM m_param{};
    VUMOOCR_RECOGNIZE_PARAM m_recogParam{};
};

class CRecognize {
public:
    CRecognize();
    ~CRecognize();
    CRecognize(const CRecognize&) = delete;
    CRecognize& operator=(const CRecognize&) = delete;

    int32_t InitInstance(uint16_t language, VUMOOCR_CALLBACK charCallback, VUMOOCR_PROGRESS progress);
    void ExitInstance();
    int32_t Init_ExtOcr(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object);
    int32_t End_ExtOcr();
    // The area (bottom-up rows, inclusive) of a bitmap as a new bitmap of its own.
    int32_t CutDIB(const BITMAPINFO* source, VUMOOCR_AREA area, BITMAPINFO** out) const;

    CGlyphread* GetGlyphreadModuleHndle() const { return m_engine; }
    CAPIOptParam* OptParam() const { return m_option; }
    uint16_t GetCurrent_mLANGID() const { return m_language; }
    int32_t CutMargin() const { return m_cutMargin; }
    bool EngineReady() const { return m_engine != nullptr && m_engine->loaded(); }
    // What reads a Japanese page besides the engine: the language module's dictionary file and the
    // region plug-in, each empty when it is not started.
    const std::string& LanguageModule() const { return m_languageModule; }
    const std::string& RegionPlugin() const { return m_regionPlugin; }

private:
    uint32_t m_word = 0;
    int32_t m_cutMargin = 0;
    CGlyphread* m_engine = nullptr;
    CAPIOptParam* m_option = nullptr;
    CDllLoaderBase* m_outsidePlugin = nullptr;
    uint16_t m_language = 1041;
    std::string m_languageModule, m_regionPlugin;
};

extern CRecognize* g_cRecog;
// Held by every flat entry: the recogniser, the settings, the paths and the log are process-wide, and
// a caller may read two sides of a sheet on two threads.
std::recursive_mutex& EntryMutex();

// ---- Log ---------------------------------------------------------------------------------------

class CLogLogKKK {
public:
    ~CLogLogKKK();
    int initLog(const char* folder, const char* plistName, const char* startText);
    int writeLogMsg(int level, const char* text, bool withTime);
    int writeLogFmt(int level, bool withTime, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int getLogLevel() const { return m_level; }
    void setLogLevel(int level) { m_level = level; }
    int dumpDIB(int level, const BITMAPINFO* bitmap, const char* name);
    int clockTimeStart(int laps);
    int clockTimeLap();
    double getclockTime(int index) const;
    double getclockDiffTime(int from, int to) const;
    void clockTimeEnd();
    void endLog();
    void getNowTime();
    const std::string& logFolder() const { return m_logFolder; }

private:
    int m_level = 0;
    std::string m_folder;
    std::string m_logFolder;
    std::string m_path;
    char m_stamp[32] = {};
    struct tm m_time {};
    int m_dumpMode = 0;
    long* m_clocks = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
extern CLogLogKKK ClogKKK;

// The result dump of a layout (text and answer file) after a recognition, when the level asks for it.
extern std::string szModulePathforLog;
extern int iLogOutCharNum;
bool OutPutRecogResutLOG(const void* result, const VUMOOCR_LAYOUT_STRUCTURE* layout);
// Writes one candidate code as the dump shows it (exposed for the dump's tests).
void printCandidate(FILE* file, uint16_t code);

// Frees a layout the loader built itself.
void ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout);

} // namespace ocrloader
