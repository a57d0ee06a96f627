// The engine loader's start-up and end: settings, dictionary profiles, the recogniser with the engine
// module, the region plug-in connection and the Windows-style helpers.
#include "Internal.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <new>

namespace ocrloader {

// Settings that ReadSettings replaces as a whole on each ocrloader_InitInstance call. DictTypeFor,
// CRecognize and the exported functions read them; the exported functions do so while holding
// EntryMutex.
IniParams g_iniparam;
// Working table of dictionary paths, indexed by DicName. GetDicPath fills it and
// CRecognize::InitInstance empties it again on success as well as on failure, so entries are only
// usable in between. An unset entry means that the profile did not name that file.
std::optional<std::string> g_dicNames[kDicNameCount];
// The single recogniser, owned by this pointer. It is non-null only after a start-up that
// succeeded, since ocrloader_InitInstance deletes it on a failing one; DeleteRecogniser ends it.
CRecognize* g_cRecog = nullptr;

// The lock has to be recursive because exported functions call each other:
// ocrloader_InitExtOcrAbbyy holds it while ocrloader_InitExtOcr takes it again on the same thread.
// A plain mutex would deadlock there. As a function-local static it is built on first use, so it
// does not depend on the order in which globals are constructed.
std::recursive_mutex& EntryMutex() {
    static std::recursive_mutex m;
    return m;
}

namespace {

const char kEngineFile[] = "libglyphread.so";
const char kOwnPlugin[] = "libExtOCRTNOCR.so";
// Passed to dlopen without a slash, so the system's library search applies, whereas the engine
// file is opened by its full path in the loader's folder.
const char kOutsidePlugin[] = "libExtOCR.so";
const char kDictionaryFolder[] = "glyphread-dic";

// Position is the link here: GetDicPath stores the value of kDicKeys[i] in g_dicNames[i], so the
// order must match the DicName enumeration. Inserting or moving a key on one side only would hand
// the engine the wrong files.
const char* const kDicKeys[kDicNameCount] = {
    "DICNAME_EVEC_FILE",  "DICNAME_DIST_FILE",   "DICNAME_DIC_FILE0",           "DICNAME_KANRI_FILE0",
    "DICNAME_DIC_FILE1",  "DICNAME_KANRI_FILE1", "DICNAME_DIC_FILE2",           "DICNAME_KANRI_FILE2",
    "DICNAME_LANG_DIC",   "DICNAME_LANG_USR",    "DICNAME_PAT_USER1",           "DICNAME_PAT_USER2",
    "DICNAME_BAYES_FILE", "DICNAME_BIGRAM_FILE", "DICNAME_BIGRAM_INVERSE_FILE", "DICNAME_MQDF_FILE",
};

// The result points into the parsed plist, so the caller must keep that object alive while using
// it. Null covers an unreadable file, a root that is not a dictionary and a missing key alike,
// which lets both readers below fall back in one place.
const qv::plist::Value* Setting(const std::optional<qv::plist::Value>& plist, const char* section,
                                const char* key) {
    if (!plist || !plist->isDict()) return nullptr;
    return plist->findPath({section, key});
}

// Null for an unlisted language makes GetDicPath fail before it touches the disk. The same four
// identifiers appear in IsSupportedLANGID, DictTypeFor and CodePage; a new language has to be
// added to all of them.
const char* ProfileName(uint16_t language) {
    switch (language) {
    case 1041:
        return "Dicpath.prf";
    case 1042:
        return "DicEUCKR.prf";
    case 2052:
        return "DicGB23.prf";
    case 1028:
        return "DicBIG5.prf";
    default:
        return nullptr;
    }
}

// BIG5 is the default branch and serves 1028. Another language does not get this far, because
// GetDicPath has already refused it in CRecognize::InitInstance.
const char* CodePage(uint16_t language) {
    switch (language) {
    case 1041:
        return "SHIFT_JIS";
    case 1042:
        return "EUC_KR";
    case 2052:
        return "GBK";
    default:
        return "BIG5";
    }
}

// The pointer belongs to the string in g_dicNames and dies with FreeDicName_Local or the next
// GetDicPath. Null tells the engine call that the profile gave no such file.
const char* Path(DicName n) {
    return g_dicNames[n] ? g_dicNames[n]->c_str() : nullptr;
}

} // namespace

// Accepts a plist integer, signed or unsigned, or a string holding a number. The file is read and
// parsed anew on each call.
int64_t GetPrivateProfileInt(const char* section, const char* key, int64_t fallback,
                             const std::string& plist) {
    const auto file = qv::plist::readFile(plist);
    const qv::plist::Value* v = Setting(file, section, key);
    if (v == nullptr) return fallback;
    if (auto i = v->asInteger()) return *i;
    if (auto u = v->asUnsigned()) return int64_t(*u);
    if (const std::string* s = v->asString()) {
        char* end = nullptr;
        // Base 0 lets the text choose its base: "0x1F" gives 31, "010" gives 8 and "12" gives 12.
        // Text after the digits is ignored, so "12abc" also gives 12; only a string without a
        // leading number ends in the fallback.
        const long long n = std::strtoll(s->c_str(), &end, 0);
        if (end != s->c_str()) return n;
    }
    return fallback;
}

// Copies the setting, cut to size - 1 characters. Only a string value counts: a number stored
// under the key yields the fallback, and a null fallback yields an empty string.
void GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* destination,
                             size_t size, const std::string& plist) {
    if (destination == nullptr || size == 0) return;
    const auto file = qv::plist::readFile(plist);
    const qv::plist::Value* v = Setting(file, section, key);
    const std::string* s = v != nullptr ? v->asString() : nullptr;
    const char* text = s != nullptr ? s->c_str() : (fallback != nullptr ? fallback : "");
    // strncpy writes no terminator when the text fills the space, hence the explicit one after it.
    // With size 1 nothing is copied and the result is an empty string.
    std::strncpy(destination, text, size - 1);
    destination[size - 1] = '\0';
}

void ReadSettings(const std::string& plist) {
    // The values are gathered in a local copy and assigned at the end, so an exception while
    // reading leaves the former settings whole.
    IniParams p;
    auto read = [&](const char* key, int64_t fallback) {
        return GetPrivateProfileInt(kSettingSection, key, fallback, plist);
    };
    p.thBigChar = read("Th_GigChar", 100);
    p.useLayoutStructure2 = read("Use_LayoutStructure2", 1);
    p.useMqdfJapanese = read("Use_MQDF_Japanese", 1);
    p.useMqdfKorean = read("Use_MQDF_Korean", 1);
    p.useThread = read("Use_Thread", 1);
    p.modeAsciiCode = read("Mode_Ascii_Code", 1);
    // Mode_Ascii_Code has to be read before this line because it picks the default: 0xF147F for
    // mode 2, 0x9FFFF for the others. A DictType_SHIFTJIS entry in the file overrides both.
    p.dictShiftJis = uint32_t(read("DictType_SHIFTJIS", p.modeAsciiCode == 2 ? 0xF147F : 0x9FFFF));
    p.dictEucKr = uint32_t(read("DictType_EUCKR", 0x1FFFF));
    // Defaults such as 0x8001FFFF (2147614719) do not fit a signed 32-bit integer, which is why
    // the reader works in int64_t and the value is narrowed to uint32_t only here.
    p.dictGb2312 = uint32_t(read("DictType_GB2312", 0x8001FFFF));
    p.dictBig5 = uint32_t(read("DictType_BIG5", 0x8001FFFF));
    p.dictNoDefault = uint32_t(read("DictType_NODEFAULT", 0x8001FFFF));
    p.useExtOcr = read("Use_ExtOcr", 1);
    p.divTouchDistanceTh = read("DivTouchDistanceTh", -1);
    g_iniparam = p;
}

std::string LoaderFolder() {
    // dladdr looks up which loaded module contains the address of one of our own exported
    // functions, so the answer is the path of this library and not that of the host program. A
    // library at /opt/ocr/libocrloader.so gives "/opt/ocr"; if the lookup fails or the name has no
    // slash, the current directory is used.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ocrloader_InitInstance), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Ends with a slash because GetDicPath appends file names to it directly.
std::string DictionaryFolder() {
    return LoaderFolder() + "/" + kDictionaryFolder + "/";
}

// The gate for ocrloader_InitInstance: Traditional Chinese (1028), Japanese (1041), Korean (1042)
// and Simplified Chinese (2052), as Windows language identifiers.
bool IsSupportedLANGID(uint16_t language) {
    return language == 1028 || language == 1041 || language == 1042 || language == 2052;
}

uint32_t DictTypeFor(uint16_t language) {
    switch (language) {
    case 1041:
        return g_iniparam.dictShiftJis;
    case 1042:
        return g_iniparam.dictEucKr;
    case 2052:
        return g_iniparam.dictGb2312;
    case 1028:
        return g_iniparam.dictBig5;
    default:
        return g_iniparam.dictNoDefault;
    }
}

void FreeDicName_Local() {
    for (auto& n : g_dicNames)
        n.reset();
}

// The profile is a sequence of line pairs, a key line followed by its value line. Unknown keys are
// skipped together with their value, and a repeated key keeps the last one. A failure leaves the
// table empty, never half filled; success does not promise that a particular key was present.
int32_t GetDicPath(uint16_t language) {
    FreeDicName_Local();
    const char* profile = ProfileName(language);
    if (profile == nullptr) return OCRLOADER_ERR_PROFILE;
    const std::string folder = DictionaryFolder();
    std::ifstream in(folder + profile, std::ios::binary);
    if (!in) return OCRLOADER_ERR_PROFILE;
    // A line holds at most 298 characters with its line end, which is cut off with the character
    // before it (the carriage return of a CR LF end).
    constexpr size_t kMaxLine = 298;
    auto readLine = [&](std::string& line) -> int {
        if (!std::getline(in, line)) return 0;
        // getline drops the line feed, and reaching the end of the file without one sets eof. This
        // tells a finished line, where one character (the carriage return) is still to be cut,
        // from an unfinished last line. "DICNAME_DIC_FILE0" with CR LF arrives as 18 characters
        // and leaves as 17.
        const bool ended = !in.eof();
        // The line feed that getline removed is counted again, so a finished line may hold 297
        // characters at this point and an unfinished one 298.
        if (line.size() + (ended ? 1 : 0) > kMaxLine) return -1;
        const size_t cut = ended ? 1 : 2;
        line.resize(line.size() > cut ? line.size() - cut : 0);
        return 1;
    };
    std::string key, value;
    for (;;) {
        const int k = readLine(key);
        // Only an end of file in front of a key is a normal finish. An end in front of a value
        // means a key without its partner and is an error below.
        if (k == 0) break;
        if (k < 0) {
            FreeDicName_Local();
            return OCRLOADER_ERR_PROFILE;
        }
        const int v = readLine(value);
        if (v <= 0) {
            FreeDicName_Local();
            return OCRLOADER_ERR_PROFILE;
        }
        for (int i = 0; i < kDicNameCount; ++i) {
            if (key != kDicKeys[i]) continue;
            std::string path = folder + value;
            // PATH_MAX includes the terminating zero, so a path of exactly that length is already
            // too long.
            if (path.size() >= PATH_MAX) {
                FreeDicName_Local();
                return OCRLOADER_ERR_PROFILE;
            }
            g_dicNames[i] = std::move(path);
            break;
        }
    }
    return 0;
}

// ---- Modules -----------------------------------------------------------------------------------

bool CDllLoaderBase::loadLibrary(const std::string& path) {
    // RTLD_NOW resolves the library's symbols here, so an unresolved one makes the load fail
    // instead of a later call. RTLD_LOCAL keeps its names from being used for libraries loaded
    // afterwards. The caller must pass the result to setLoaded, or getProcAddress will return
    // null.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* CDllLoaderBase::getProcAddress(const char* name) const {
    return m_loaded && m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

// Harmless to repeat, since handle and flag are cleared. Function pointers taken from the library
// are invalid afterwards; CGlyphread::Load therefore resets its table after calling this.
void CDllLoaderBase::freeDLL() {
    if (m_loaded && m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
    m_loaded = false;
}

bool CGlyphread::Load(const std::string& path) {
    const bool opened = loadLibrary(path);
    // Must come before the first bind, because getProcAddress returns null while the loaded flag
    // is off.
    setLoaded(opened);
    if (!opened) return false;
    auto bind = [this](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(getProcAddress(name));
        return slot != nullptr;
    };
    // Each required name is bound on the left of the &&, so one missing name does not stop the
    // rest from being tried. These nine entries decide whether the engine is usable.
    bool complete = bind(api.initGlobalization, "vumo_ocr_init_globalization");
    complete = bind(api.end, "vumo_ocr_end") && complete;
    complete = bind(api.initBigram, "vumo_ocr_init_bigram") && complete;
    complete = bind(api.endBigram, "vumo_ocr_end_bigram") && complete;
    complete = bind(api.initMqdf, "vumo_ocr_init_mqdf") && complete;
    complete = bind(api.endMqdf, "vumo_ocr_end_mqdf") && complete;
    complete = bind(api.setEngineParam, "vumo_ocr_set_engine_param") && complete;
    complete = bind(api.segmentColorRecognition, "vumo_ocr_segment_color_recognition") && complete;
    complete = bind(api.freeDocumentStructure, "vumo_ocr_free_document_structure") && complete;
    // From here on the entries are optional: their result is ignored and the slot may stay null.
    // Callers have to test them first, as Init_ExtOcr and End_ExtOcr do with the region functions.
    bind(api.text, "vumo_ocr_text");
    bind(api.result, "vumo_ocr_result");
    bind(api.oneChar, "vumo_ocr_char");
    bind(api.extractTextPara, "vumo_ocr_ExtractTextPara");
    bind(api.bitmapToTextImg, "vumo_ocr_BitmapToTextImg");
    bind(api.grayToTextImg, "vumo_ocr_GrayToTextImg");
    bind(api.regionRecogInit, "vumo_ocr_region_recog_init");
    bind(api.regionRecogEnd, "vumo_ocr_region_recog_end");
    if (!complete) {
        freeDLL();
        api = EngineApi{};
    }
    return complete;
}

// Prepares two parameter blocks that share the same dictionary type, taken from the settings read
// earlier. Both switch their extra step on for Japanese (1041) only.
CAPIOptParam::CAPIOptParam(uint16_t language, VUMOOCR_CALLBACK charCallback, VUMOOCR_PROGRESS progress) {
    const uint32_t dictType = DictTypeFor(language);
    m_param.mode = 2;
    m_param.category = dictType;
    m_param.postProcess = language == 1041 ? 1 : 0;
    m_param.callback = charCallback;
    m_recogParam.size = 48;
    m_recogParam.dictionaryType = dictType;
    m_recogParam.flag = language == 1041 ? 1 : 0;
    m_recogParam.mode = 4;
    m_recogParam.value = 0.0;
    m_recogParam.percentage = 50;
    m_recogParam.flags = 15;
    m_recogParam.progress = progress;
}

CRecognize::CRecognize() {
    m_word = 0;
    m_engine = new CGlyphread;
    // The result is not checked here; ocrloader_InitInstance asks EngineReady after construction
    // and deletes the recogniser if the answer is no.
    m_engine->Load(LoaderFolder() + "/" + kEngineFile);
    // The outside plug-in is opened only if the settings say 2 at this moment. Should the mode
    // become 2 later, m_outsidePlugin stays null, a case Init_ExtOcr tests for.
    if (g_iniparam.useExtOcr == 2) {
        m_outsidePlugin = new CDllLoaderBase;
        m_outsidePlugin->setLoaded(m_outsidePlugin->loadLibrary(kOutsidePlugin));
    }
}

// Unloads the libraries without calling the engine's end functions. ExitInstance has to run first
// for an orderly end; it leaves m_engine null, so this branch is then skipped.
CRecognize::~CRecognize() {
    if (m_engine != nullptr) {
        m_engine->SetInitResult(false);
        m_engine->freeDLL();
        delete m_engine;
        m_engine = nullptr;
    }
    if (m_outsidePlugin != nullptr) {
        m_outsidePlugin->freeDLL();
        delete m_outsidePlugin;
        m_outsidePlugin = nullptr;
    }
    delete m_option;
    m_option = nullptr;
    m_language = 0;
    m_word = 0;
}

// Starts the engine in fixed stages: dictionary paths, base initialisation, bigram tables, MQDF
// tables, then parameters. Each failing stage ends what the earlier ones started, empties the path
// table and returns the engine's own code.
int32_t CRecognize::InitInstance(uint16_t language, VUMOOCR_CALLBACK charCallback,
                                 VUMOOCR_PROGRESS progress) {
    ClogKKK.writeLogMsg(3, "in: CRecognize::InitInstance\n", false);
    m_language = language;
    m_languageModule.clear();
    m_regionPlugin.clear();
    if (!EngineReady()) {
        FreeDicName_Local();
        ClogKKK.writeLogMsg(1, "ERROR: glyphreadDLL is not available!\n", false);
        return OCRLOADER_ERR_NOT_READY;
    }
    try {
        if (GetDicPath(language) != 0) {
            FreeDicName_Local();
            return OCRLOADER_ERR_PROFILE;
        }
    } catch (...) {
        FreeDicName_Local();
        ClogKKK.writeLogMsg(1, "ERROR: Can't get dictional path!\n", false);
        return OCRLOADER_ERR_FATAL;
    }
    // Deleting first allows a repeated call; on the first call the pointer is expected to be null,
    // which delete accepts.
    delete m_option;
    m_option = new CAPIOptParam(language, charCallback, progress);
    ClogKKK.writeLogMsg(4, "OK: Get dictional paths.\n", false);

    const EngineApi& e = m_engine->api;
    // The entries borrow the strings in g_dicNames, so the table must not be emptied before the
    // engine calls below have returned.
    const VUMOOCR_DICINFO info{Path(DICNAME_EVEC_FILE), Path(DICNAME_DIST_FILE),
                               Path(DICNAME_DIC_FILE0), Path(DICNAME_KANRI_FILE0),
                               Path(DICNAME_DIC_FILE1), Path(DICNAME_KANRI_FILE1),
                               Path(DICNAME_DIC_FILE2), Path(DICNAME_KANRI_FILE2),
                               Path(DICNAME_LANG_DIC),  Path(DICNAME_LANG_USR)};
    const VUMOOCR_INITPARAM option{8, g_dicNames[DICNAME_LANG_DIC] ? 1u : 0u};
    // Only Japanese passes the option block, whose second field is 1 if the profile named a
    // language dictionary. The other languages pass null.
    const uint32_t rc = e.initGlobalization(CodePage(language), language == 1041 ? &option : nullptr, info);
    if (rc != 0) {
        m_engine->SetInitResult(false);
        FreeDicName_Local();
        ClogKKK.writeLogFmt(1, false, "ERROR: vumo_ocr_init_globalization() ErroCode(0x%08x)\n", rc);
        return int32_t(rc);
    }
    ClogKKK.writeLogMsg(4, "OK: vumo_ocr_init_globalization()\n", false);
    // From here on ExitInstance will call the engine's end functions. The failure branches below
    // end the engine themselves and therefore clear this flag, or it would be ended twice.
    m_engine->SetInitResult(true);
    if (language == 1041 && g_dicNames[DICNAME_LANG_DIC]) {
        const std::string module = Path(DICNAME_LANG_DIC);
        // Keeps a copy of the bare file name, since the table is emptied before returning:
        // ".../glyphread-dic/lang.dic" becomes "lang.dic".
        m_languageModule = module.substr(module.rfind('/') + 1);
    }

    if (g_dicNames[DICNAME_BIGRAM_FILE]) {
        // Stays 0 when nothing is loaded, which counts as success: Korean needs the inverse file
        // as well and skips the step without it, and the Chinese languages skip it in any case.
        uint32_t b = 0;
        if (language == 1041)
            b = e.initBigram(Path(DICNAME_BIGRAM_FILE), nullptr, nullptr);
        else if (language == 1042 && g_dicNames[DICNAME_INVBIGRAM_FILE])
            b = e.initBigram(Path(DICNAME_BIGRAM_FILE), Path(DICNAME_INVBIGRAM_FILE), nullptr);
        if (b != 0) {
            e.end();
            m_engine->SetInitResult(false);
            FreeDicName_Local();
            return int32_t(b);
        }
    }
    if (g_dicNames[DICNAME_MQDF_FILE] && ((language == 1041 && g_iniparam.useMqdfJapanese != 0) ||
                                          (language == 1042 && g_iniparam.useMqdfKorean != 0))) {
        if (const uint32_t m = e.initMqdf(Path(DICNAME_MQDF_FILE)); m != 0) {
            // Undoes the stages in reverse order. The bigram end is called even if no bigram file
            // was loaded, as ExitInstance does too.
            e.endBigram();
            e.end();
            m_engine->SetInitResult(false);
            FreeDicName_Local();
            return int32_t(m);
        }
    }
    e.setEngineParam("UseLayoutStructure2OnSegmentColorRecognition",
                     g_iniparam.useLayoutStructure2 != 0 ? "true" : "false");
    const std::string bigChar = std::to_string(g_iniparam.thBigChar);
    e.setEngineParam("BigCharTh", bigChar.c_str());
    e.setEngineParam("UseThread", g_iniparam.useThread != 0 ? "true" : "false");
    e.setEngineParam("ChangeHalfFullByOrient", g_iniparam.modeAsciiCode == 1 ? "true" : "false");
    // The distance from which the touching letters of a Japanese line are separated again, when the
    // settings give one (the engine keeps its own otherwise, and for the other languages).
    if (language == 1041 && g_iniparam.divTouchDistanceTh >= 0 && g_iniparam.divTouchDistanceTh <= 0xFFFF) {
        const std::string divTouch = std::to_string(g_iniparam.divTouchDistanceTh);
        e.setEngineParam("DivTouchDistanceTh", divTouch.c_str());
    }
    FreeDicName_Local();
    ClogKKK.writeLogMsg(3, "out: CRecognize::InitInstance\n", false);
    return 0;
}

// Ends the engine and unloads its library, so the object cannot be started again;
// ocrloader_InitInstance creates a new one. The order matters: the end functions live in the
// library and must run before freeDLL. They are called only after a successful initialisation.
void CRecognize::ExitInstance() {
    m_languageModule.clear();
    m_regionPlugin.clear();
    if (EngineReady()) {
        const EngineApi& e = m_engine->api;
        if (m_engine->GetInitResult()) {
            e.endBigram();
            e.endMqdf();
            e.end();
        }
    }
    delete m_option;
    m_option = nullptr;
    if (m_engine != nullptr) {
        m_engine->SetInitResult(false);
        m_engine->freeDLL();
        delete m_engine;
        m_engine = nullptr;
    }
}

// Connects the region plug-in according to Use_ExtOcr: 1 takes our own plug-in, 2 the outside one,
// and other values switch the feature off. An engine that is not ready is only logged and still
// returns 0, so 0 alone does not prove a connection.
int32_t CRecognize::Init_ExtOcr(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object) {
    ClogKKK.writeLogMsg(3, "in: CRecognize::Init_ExtOcr\n", false);
    if (!EngineReady()) {
        ClogKKK.writeLogMsg(2, "WARNING: glyphread is not ready.\n", false);
        return 0;
    }
    const EngineApi& e = m_engine->api;
    const char* engineName = object != nullptr ? object->engineName : nullptr;
    const int64_t mode = g_iniparam.useExtOcr;
    if (mode == 1 || mode == 2) {
        const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{mode == 1 ? kOwnPlugin : kOutsidePlugin,
                                                          engineName};
        // The outside plug-in is initialised by its own entry point before the engine hears of it.
        // If that fails, the engine's parameter has not been touched and needs no undoing.
        if (mode == 2) {
            using InitFn = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT*);
            auto init =
                m_outsidePlugin != nullptr
                    ? reinterpret_cast<InitFn>(m_outsidePlugin->getProcAddress("region_recog_init_extOcr"))
                    : nullptr;
            const int32_t rc = init != nullptr ? init(&plugin) : int32_t(OCRLOADER_ERR_NOT_READY);
            if (rc != 0) {
                ClogKKK.writeLogMsg(1, "Error: CRecognize::region_recog_init_extOcr\n", false);
                return rc;
            }
        }
        e.setEngineParam("RegionRecogByExtOcr", "true");
        const uint32_t rc =
            e.regionRecogInit != nullptr ? e.regionRecogInit(&plugin) : OCRLOADER_ERR_NOT_READY;
        if (rc != 0) {
            // Without its plug-in the engine reads every area itself.
            e.setEngineParam("RegionRecogByExtOcr", "false");
            ClogKKK.writeLogMsg(1, "Error: CRecognize::Init_ExtOcr\n", false);
            return int32_t(rc);
        }
        ClogKKK.writeLogMsg(3, " ExtOcr setting is ON.\n", false);
        // Recorded only after both initialisations succeeded, so a non-empty name means a
        // connected plug-in.
        m_regionPlugin = plugin.pluginFile;
    } else {
        e.setEngineParam("RegionRecogByExtOcr", "false");
        ClogKKK.writeLogMsg(3, " ExtOcr setting is OFF.\n", false);
    }
    ClogKKK.writeLogMsg(3, "out: CRecognize::Init_ExtOcr\n", false);
    return 0;
}

// Forgets the plug-in name first, so it is gone even if the engine reports an error. A missing
// engine or end function counts as success.
int32_t CRecognize::End_ExtOcr() {
    m_regionPlugin.clear();
    if (!EngineReady()) return 0;
    const EngineApi& e = m_engine->api;
    return e.regionRecogEnd != nullptr ? int32_t(e.regionRecogEnd()) : 0;
}

} // namespace ocrloader

using namespace ocrloader;

namespace {

void InLine(const char* name) {
    ClogKKK.writeLogFmt(1, true, "in: %s()\n", name);
}
void OutLine(const char* name) {
    ClogKKK.writeLogFmt(1, true, "out: %s()\n", name);
}

// Ends the engine and deletes the recogniser.
void DeleteRecogniser() {
    if (g_cRecog == nullptr) return;
    // ExitInstance comes before delete because the destructor does not call the engine's end
    // functions.
    g_cRecog->ExitInstance();
    delete g_cRecog;
    g_cRecog = nullptr;
}

} // namespace

extern "C" {

OCRLOADER_API BOOL DllMain(HINSTANCE, DWORD, void*) {
    return TRUE;
}

// Sets up the log, rereads the settings and creates the recogniser, in this order: the log must be
// ready for the first line, and the CRecognize constructor depends on Use_ExtOcr.
OCRLOADER_API int32_t ocrloader_InitInstance(uint16_t language) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    const std::string folder = LoaderFolder();
    ClogKKK.initLog(folder.c_str(), kSettingsFile, "libocrloader.so");
    InLine("ocrloader_InitInstance");
    ClogKKK.clockTimeStart(5);
    ReadSettings(folder + "/" + kSettingsFile);
    // A recogniser that exists is kept and reported as success, before the language is looked at;
    // calling with another language does not switch it. The settings are fresh by now, but those
    // sent to the engine in CRecognize::InitInstance are not sent again.
    if (g_cRecog != nullptr) return 0;
    if (!IsSupportedLANGID(language)) return OCRLOADER_ERR_LANGUAGE;
    try {
        g_cRecog = new CRecognize;
    } catch (...) {
        g_cRecog = nullptr;
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_InitInstance()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    try {
        const int32_t rc = g_cRecog->EngineReady() ? g_cRecog->InitInstance(language, nullptr, nullptr)
                                                   : int32_t(OCRLOADER_ERR_NOT_READY);
        if (rc != 0) {
            // A recogniser whose engine did not start is never kept, whatever the plug-in mode: the
            // next start-up would otherwise succeed without an engine.
            DeleteRecogniser();
            return rc;
        }
    } catch (...) {
        DeleteRecogniser();
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_InitInstance()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    ClogKKK.clockTimeLap();
    ClogKKK.writeLogFmt(1, false, "  init_time: %f\n", ClogKKK.getclockTime(1));
    OutLine("ocrloader_InitInstance");
    ClogKKK.clockTimeEnd();
    return 0;
}

// In mode 2 this only logs and returns 0: the recogniser stays alive until
// ocrloader_UnLoadLibrary, and a following ocrloader_InitInstance reuses it. Without a recogniser
// it returns 0 as well, so repeated calls do no harm.
OCRLOADER_API int32_t ocrloader_ExitInstance(void) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_ExitInstance");
    if (g_iniparam.useExtOcr == 2) {
        OutLine("ocrloader_ExitInstance");
        return 0;
    }
    if (g_cRecog == nullptr) return 0;
    try {
        DeleteRecogniser();
    } catch (...) {
        g_cRecog = nullptr;
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_ExitInstance()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine("ocrloader_ExitInstance");
    return 0;
}

// Needs a successful ocrloader_InitInstance before it. Exceptions are turned into an error code
// here, as in the other entry points, so that none crosses the C interface.
OCRLOADER_API int32_t ocrloader_InitExtOcr(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_InitExtOcr");
    if (g_cRecog == nullptr) {
        ClogKKK.writeLogFmt(1, true, "ERROR: ocrloader_InitExtOcr(), ErrCode:0x%08x\n",
                            OCRLOADER_ERR_NOT_READY);
        return OCRLOADER_ERR_NOT_READY;
    }
    try {
        const int32_t rc = g_cRecog->Init_ExtOcr(object);
        if (rc != 0) {
            ClogKKK.writeLogFmt(1, true, "ERROR: ocrloader_InitExtOcr(), ErrCode:0x%08x\n", unsigned(rc));
            return rc;
        }
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_InitExtOcr()  fatal error.\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine("ocrloader_InitExtOcr");
    return 0;
}

OCRLOADER_API int32_t ocrloader_InitExtOcrAbbyy(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    ClogKKK.writeLogMsg(1, "in:  ocrloader_InitExtOcrABBYY()\n", true);
    const int32_t rc = ocrloader_InitExtOcr(object);
    ClogKKK.writeLogMsg(1, "out: ocrloader_InitExtOcrABBYY()\n", true);
    return rc;
}

OCRLOADER_API int32_t ocrloader_EndExtOcr(void) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    InLine("ocrloader_EndExtOcr");
    // With the outside plug-in the disconnection is put off to ocrloader_UnLoadLibrary, like the
    // engine's end.
    if (g_iniparam.useExtOcr == 2) {
        OutLine("ocrloader_EndExtOcr");
        return 0;
    }
    if (g_cRecog == nullptr) return OCRLOADER_ERR_NOT_READY;
    try {
        const int32_t rc = g_cRecog->End_ExtOcr();
        if (rc != 0) {
            ClogKKK.writeLogFmt(1, true, "ERROR: ocrloader_EndExtOcr(), ErrCode:0x%08x\n", unsigned(rc));
            return rc;
        }
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_EndExtOcr()  fatal error\n", true);
        return OCRLOADER_ERR_FATAL;
    }
    OutLine("ocrloader_EndExtOcr");
    return 0;
}

OCRLOADER_API int32_t ocrloader_EndExtOcrAbbyy(void) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    ClogKKK.writeLogMsg(1, "in:  ocrloader_EndExtOcrAbbyy()\n", true);
    const int32_t rc = ocrloader_EndExtOcr();
    ClogKKK.writeLogMsg(1, "out: ocrloader_EndExtOcrAbbyy()\n", true);
    return rc;
}

// Loads nothing: the engine and the outside plug-in are opened when ocrloader_InitInstance
// constructs the recogniser.
OCRLOADER_API int32_t ocrloader_LoadLibrary(void) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    ClogKKK.writeLogMsg(1, "in: ocrloader_LoadLibrary()\n", true);
    ClogKKK.writeLogMsg(1, "out: ocrloader_LoadLibrary()\n", true);
    return 0;
}

// The counterpart of the calls that do nothing in mode 2: it disconnects the plug-in first, while
// the engine is still loaded, and then deletes the recogniser. In other modes ocrloader_EndExtOcr
// and ocrloader_ExitInstance have that task and this returns at once.
OCRLOADER_API void ocrloader_UnLoadLibrary(void) {
    std::lock_guard<std::recursive_mutex> lock(EntryMutex());
    ClogKKK.writeLogMsg(1, "in: ocrloader_unLoadLibrary()\n", true);
    if (g_iniparam.useExtOcr != 2) {
        ClogKKK.writeLogMsg(1, "out: ocrloader_unLoadLibrary()\n", true);
        return;
    }
    if (g_cRecog == nullptr) {
        ClogKKK.writeLogMsg(1, "out: ocrloader_UnLoadLibrary()\n", true);
        return;
    }
    try {
        if (const int32_t rc = g_cRecog->End_ExtOcr(); rc != 0) {
            ClogKKK.writeLogFmt(1, true, "ERROR: ocrloader_EndExtOcr(), ErrCode:0x%08x\n", unsigned(rc));
            // The recogniser is kept when the disconnection fails, so a later call can try again.
            return;
        }
        DeleteRecogniser();
        ClogKKK.writeLogMsg(1, "out: ocrloader_unLoadLibrary()\n", true);
    } catch (...) {
        ClogKKK.writeLogMsg(1, "ERROR: ocrloader_UnLoadLibrary()  fatal error\n", true);
    }
}

// Writes decimal whatever base is passed, and the caller's buffer must have room for eight bytes,
// terminator included.
OCRLOADER_API char* itoa(int value, char* buffer, int) {
    if (buffer != nullptr) std::snprintf(buffer, 8, "%d", value);
    return buffer;
}

OCRLOADER_API int IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
    // The comparisons include equality, so rectangles that merely touch count as intersecting:
    // with left and right of 0 and 10 against 10 and 20, the result runs from 10 to 10 and the
    // function returns TRUE. Without an intersection dst keeps its old contents.
    if (b->right >= a->left && a->right >= b->left && b->bottom >= a->top && a->bottom >= b->top) {
        dst->left = std::max(a->left, b->left);
        dst->top = std::max(a->top, b->top);
        dst->right = std::min(a->right, b->right);
        dst->bottom = std::min(a->bottom, b->bottom);
        return TRUE;
    }
    return FALSE;
}

OCRLOADER_API int UnionRectLng(RECT* dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Each side is computed from the same side of both inputs, so dst may be one of them, which
    // allows a box to be grown in place. Empty rectangles get no special treatment: one at 0,0
    // still pulls the union to that point.
    dst->left = std::min(a->left, b->left);
    dst->top = std::min(a->top, b->top);
    dst->right = std::max(a->right, b->right);
    dst->bottom = std::max(a->bottom, b->bottom);
    return TRUE;
}

} // extern "C"
