// The title extractor's life cycle, language switching, settings and dictionaries, the conversion of a
// page's OCR result into the title result, and the release of that result.
#include "ExtractTitle.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <optional>
#include <string>

// Prepares the title extractor for a language and runs it on a page. initialize finds the resource
// folder, and setLanguage then loads coefficients and dictionaries from it and points the method
// slots at the general or the CJK variants, which has to happen before extractTitle. extractTitle
// copies the page into the result, scores dates through its slot, scores titles and fills in the
// candidates' texts. The result owns its copies until FreeTitleResult releases them, also after a
// failure halfway. The date dictionary is a global that changes with the language.
int32_t g_wLangID = -1;
// Level 2 and above makes extractTitle log the texts of the title candidates.
int32_t g_iLogMode = 0;
// Smallest page sides in millimetres; extractTitle compares them with the shorter and the longer
// side, whichever way the page is turned.
int32_t g_iniTitleMinSizeShortSide = 117;
int32_t g_iniTitleMinSizeLongSide = 172;
int32_t g_iniTitleScoreThresshold = 75;
// Number of entries in g_pDateDic. The two change together, so that a size above 0 goes with an
// array.
int32_t g_iDateDicSize = 0;
// Allocated with calloc in LoadDics and released with free there, in LoadDicsForCJK and in the
// destructor. It is null while a CJK language is loaded.
DateDicEntry* g_pDateDic = nullptr;

namespace {

constexpr size_t kPathField = 256; // the instance's path fields, terminating zero included

// Null means either nothing to copy or no memory, so callers test for an empty text first when
// they must tell a failure apart. The copy is released with free.
wchar_t* dupWide(const wchar_t* text) {
    if (text == nullptr || *text == 0) return nullptr;
    const size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy != nullptr) std::wmemcpy(copy, text, n);
    return copy;
}

// Copies a line with its own text and characters; the name of the field whose allocation failed when
// memory runs out (the copy then owns what was allocated), else null.
const char* copyLine(const _OcrLineResults& source, _OcrLineResults& target) {
    target = source;
    // The assignment above also copied the source's pointers. Clearing them at once keeps a failed
    // copy from owning, and later freeing, the page's memory.
    target.text = nullptr;
    target.arrayCharResults = nullptr;
    if (source.text != nullptr && source.text[0] != 0) {
        target.text = dupWide(source.text);
        if (target.text == nullptr) return "text";
    }
    if (source.charCount > 0 && source.arrayCharResults != nullptr) {
        const size_t bytes = sizeof(_OcrCharResults) * static_cast<size_t>(source.charCount);
        target.arrayCharResults = static_cast<_OcrCharResults*>(std::malloc(bytes));
        if (target.arrayCharResults == nullptr) return "arrayCharResults";
        std::memcpy(target.arrayCharResults, source.arrayCharResults, bytes);
    } else {
        // A count without an array is set to 0, so loops over the copy's characters stay within
        // what exists.
        target.charCount = 0;
    }
    return nullptr;
}

// Clearing the pointers and the count makes a second call on the same line harmless.
void freeLine(_OcrLineResults& line) {
    std::free(line.text);
    std::free(line.arrayCharResults);
    line.text = nullptr;
    line.arrayCharResults = nullptr;
    line.charCount = 0;
}

// The settings file: one dictionary per section.
struct Settings {
    // Empty when no file was read; lookups then find nothing and the callers keep their defaults.
    std::optional<qv::plist::Value> root;

    // A section or key that isn't there, or a section that isn't a dictionary, gives null. The
    // pointer refers into root and is valid as long as this object.
    const qv::plist::Value* value(const char* section, const char* key) const {
        if (!root || !root->isDict()) return nullptr;
        const qv::plist::Value* dict = root->find(section);
        return dict != nullptr && dict->isDict() ? dict->find(key) : nullptr;
    }
    // A coefficient is replaced only by a non-empty decimal value.
    void real(const char* section, const char* key, double& target) const {
        const qv::plist::Value* v = value(section, key);
        if (v == nullptr) return;
        if (const std::string* s = v->asString()) {
            if (s->empty()) return;
            char* end = nullptr;
            const double d = std::strtod(s->c_str(), &end);
            // A text that doesn't begin with a number leaves the target alone; one with a number
            // in front counts up to its end, so "1.5x" gives 1.5.
            if (end != s->c_str()) target = d;
        } else if (auto r = v->asReal()) {
            target = *r;
        } else if (auto i = v->asInteger()) {
            target = static_cast<double>(*i);
        }
    }
    // Takes an integer or a text that starts with one, so "75.5" gives 75. A value stored as a
    // real isn't converted and yields the fallback.
    int integer(const char* section, const char* key, int fallback) const {
        const qv::plist::Value* v = value(section, key);
        if (v == nullptr) return fallback;
        if (auto i = v->asInteger()) return static_cast<int>(*i);
        if (const std::string* s = v->asString()) {
            char* end = nullptr;
            const long l = std::strtol(s->c_str(), &end, 10);
            if (end != s->c_str()) return static_cast<int>(l);
        }
        return fallback;
    }
};

// The score coefficients of one settings section.
void loadCoefficients(const Settings& s, CExtractTitle& t, const char* c) {
    s.real(c, "EXTRACTTITLE_PARAM_GETA", t.m_geta);
    s.real(c, "EXTRACTTITLE_PARAM_INTERCEPT", t.m_intercept);
    s.real(c, "EXTRACTTITLE_PARAM_CHARHEIGHT", t.m_charHeight);
    s.real(c, "EXTRACTTITLE_PARAM_POSX", t.m_posX);
    s.real(c, "EXTRACTTITLE_PARAM_POSY", t.m_posY);
    s.real(c, "EXTRACTTITLE_PARAM_INDEPENCE", t.m_independence);
    s.real(c, "EXTRACTTITLE_PARAM_KEYWORD", t.m_keyword);
    s.real(c, "EXTRACTTITLE_PARAM_SYMBLE", t.m_symble);
    s.real(c, "EXTRACTTITLE_PARAM_CONFIDENCE", t.m_confidence);
    s.real(c, "EXTRACTTITLE_PARAM_BOLDX", t.m_boldX);
    s.real(c, "EXTRACTTITLE_PARAM_BOLDY", t.m_boldY);
    s.real(c, "EXTRACTTITLE_PARAM_BOLD", t.m_bold);
    s.real(c, "EXTRACTTITLE_PARAM_THICKNESS", t.m_thickness);
    s.real(c, "EXTRACTTITLE_PARAM_FONTSIZE", t.m_fontSize);
}

Settings readSettings(const std::string& directory) {
    Settings settings;
    // The file name is appended directly, which is why setModuleDirectory insists on a closing
    // slash. Without a directory nothing is read.
    if (!directory.empty()) settings.root = qv::plist::readFile(directory + "COEFFICIENT.plist");
    return settings;
}

int clampPercent(int value) {
    return value < 0 ? 0 : value > 100 ? 100 : value;
}

} // namespace

CExtractTitle::CExtractTitle() = default;

CExtractTitle::~CExtractTitle() {
    UnloadBigramModule();
    UnLoadKeywordDic();
    UnLoadDoctypDic();
    m_excludeChars.clear();
    // The dictionary is global, so the pointer and the size are reset with it; otherwise they
    // would still describe freed memory.
    std::free(g_pDateDic);
    g_pDateDic = nullptr;
    g_iDateDicSize = 0;
}

bool CExtractTitle::setModuleDirectory(const std::string& directory) {
    // Leaves room for the terminating zero, so 255 characters is the longest path accepted. A
    // refused path leaves the previous directory in place.
    if (directory.size() + 1 > kPathField || directory.empty() || directory.back() != '/') return false;
    m_moduleDir = directory;
    return true;
}

int CExtractTitle::initialize() {
    LogMsg("in  - initialize");
    // Logging is off until LogModeInit has run.
    g_iLogMode = 0;
    LogModeInit();
    char path[256] = {};
    getModulePath(nullptr, path, sizeof(path));
    // A module path without a slash names no folder, so start-up fails here.
    if (std::strchr(path, '/') == nullptr) return -1;
    // The settings and dictionaries are the library's resources; a folder too long for the path
    // fields keeps the defaults and reads nothing from a cut path.
    const std::string folder = libraryFolder();
    if (!folder.empty()) setModuleDirectory(folder);
    LogMsg("out - initialize");
    return 0;
}

// Drops the language's dictionaries and expression lists but keeps the date dictionary and the
// excluded characters, which the destructor or the next setLanguage deals with. The keyword lists
// and models come back with setLanguage.
int CExtractTitle::finalize() {
    UnLoadKeywordDic();
    UnloadBigramModule();
    UnLoadDoctypDic();
    m_receiptExpressions.clear();
    m_receiptSubExpressions.clear();
    return 0;
}

void CExtractTitle::UnLoadKeywordDic() {
    for (KeywordList& list : m_keywords)
        FreeKeyword(list);
    // The paths go with the lists, so they don't name files whose content is no longer loaded.
    m_keywordMatchPath.clear();
    m_keywordUnmatchPath.clear();
}

void CExtractTitle::UnLoadDoctypDic() {
    LogMsg("in  - UnLoadDoctypDic");
    m_doctypNodes.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    m_doctypNodes.shrink_to_fit();
    LogMsg("out - UnLoadDoctypDic");
}

// Two numbers steer the switch: language is stored and decides between the general and the CJK
// branch, languageNumber merely picks the dictionary group for the general one. A languageNumber
// of 5 gives group 3, and one outside 1 to 11 gives group 2.
int CExtractTitle::setLanguage(int language, int languageNumber) {
    m_language = language;
    int group = 2;
    if (languageNumber == 1)
        group = 2;
    else if (languageNumber >= 2 && languageNumber <= 7)
        group = 3;
    else if (languageNumber == 8)
        group = 1;
    else if (languageNumber == 9 || languageNumber == 10)
        group = 4;
    else if (languageNumber == 11)
        group = 5;
    // The old dictionaries go before the new ones are loaded, so after a failed switch they are
    // gone too.
    UnLoadKeywordDic();
    UnloadBigramModule();
    if (!isCJK()) {
        LogMsg("LoadValues");
        LoadValues();
        LogMsg("LoadValues");
        LogMsg("LoadDics");
        const int loaded = LoadDics(group);
        LogMsg("LoadDics");
        // Returns before the slots are touched, so they still hold the methods of the previous
        // language, if there was one.
        if (loaded != 0) return -1;
        // Both branches fill the same eight slots. A slot added to just one of them would keep the
        // other branch's method after a switch.
        m_pCalcScoreDate = &CExtractTitle::calcScoreDate;
        m_pMatchDate = &CExtractTitle::matchDate;
        m_pMatchDoctypeKeyword = &CExtractTitle::matchDoctypeKeyword;
        m_pTitleMatching = &CExtractTitle::TitleMatching;
        m_pRectangleSameLine = &CExtractTitle::RectangleSameLine;
        m_pBigramFilterling = &CExtractTitle::BigramFilterling;
        m_pIsRejectSymbol = &isRejectSymbol;
        m_pConvDicFittingString = &CExtractTitle::convDicFittingString;
    } else {
        LogMsg("LoadValuesForCJK");
        LoadValuesForCJK();
        LogMsg("LoadValuesForCJK");
        LogMsg("LoadDicsForCJK");
        LoadDicsForCJK();
        LogMsg("LoadDicsForCJK");
        m_pCalcScoreDate = &CExtractTitle::calcScoreDateForCJK;
        m_pMatchDate = &CExtractTitle::matchDateForCJK;
        m_pMatchDoctypeKeyword = &CExtractTitle::matchDoctypeKeywordForCJK;
        m_pTitleMatching = &CExtractTitle::TitleMatchingForCJK;
        m_pRectangleSameLine = &CExtractTitle::RectangleSameLineForCJK;
        // The bigram models know Japanese and Korean only: both Chinese languages go unfiltered.
        m_pBigramFilterling =
            usesBigramFilter() ? &CExtractTitle::BigramFilterlingForCJK : &CExtractTitle::BigramFilterling;
        m_pIsRejectSymbol = &isRejectSymbolForCJK;
        m_pConvDicFittingString = &CExtractTitle::convDicFittingStringForCJK;
    }
    return 0;
}

void CExtractTitle::LoadValues() {
    const Settings s = readSettings(m_moduleDir);
    loadCoefficients(s, *this, "COEFFICIENT");
    // These five are fixed here, while LoadValuesForCJK takes them from the settings; just the
    // coefficients and the page band come from the file.
    m_sameLineCount = 5;
    m_charCount = 50;
    m_bigramThreshold = 0;
    m_bigramJudgement = 10;
    m_bigramRatio = 50;
    // The band is held in percent and clamped, so a setting of 130 becomes 100. Without settings
    // it runs from 0 to 100.
    m_bandTop = clampPercent(s.integer("TITLE_EXTRACT", "AREA_PERCENTAGE_YSTART", 0));
    m_bandBottom = clampPercent(s.integer("TITLE_EXTRACT", "AREA_PERCENTAGE_YEND", 100));
}

void CExtractTitle::LoadValuesForCJK() {
    const Settings s = readSettings(m_moduleDir);
    loadCoefficients(s, *this, "COEFFICIENT_JPN");
    // Language 8 uses the JPN sections for the bigram values; the other CJK languages, both
    // Chinese ones included, use the KOR sections.
    const bool japanese = m_language == 8;
    // Stored as one less than the setting, so the default of 5 gives 4.
    m_sameLineCount = s.integer("CHECKOUT", "SAMELINECOUNT", 5) - 1;
    m_charCount = s.integer("CHECKOUT", "CHARCOUNT", 50);
    m_bigramThreshold = s.integer(japanese ? "BIGRAM_JPN" : "BIGRAM_KOR", "THRESHOLD", 75);
    m_bigramJudgement = s.integer(japanese ? "LANGUAGE_JPN" : "LANGUAGE_KOR", "JUDEMENT", 10);
    m_bigramRatio = s.integer(japanese ? "LANGUAGE_JPN" : "LANGUAGE_KOR", "RATIO", 50);
    m_bandTop = clampPercent(s.integer("TITLE_EXTRACT_JPN", "AREA_PERCENTAGE_YSTART", 0));
    m_bandBottom = clampPercent(s.integer("TITLE_EXTRACT_JPN", "AREA_PERCENTAGE_YEND", 100));
}

int CExtractTitle::LoadDics(int group) {
    m_excludeChars.clear();
    static const char* const kGroup3[] = {"es", "pt", "ru", "fr", "de", "it", "en"};
    static const char* const kOther[] = {"en", "fr", "es", "pt", "ru", "de", "it"};
    // One "common" entry and seven languages. calloc leaves the rest of each entry zero.
    auto* dic = static_cast<DateDicEntry*>(std::calloc(8, sizeof(DateDicEntry)));
    if (dic == nullptr) return -1; // the previous dictionary stays
    std::strcpy(dic[0].language, "common");
    // The group affects just this order: group 3 puts "es" first and "en" last, the other groups
    // start with "en".
    for (int i = 0; i < 7; ++i)
        std::strcpy(dic[i + 1].language, group == 3 ? kGroup3[i] : kOther[i]);
    // The old dictionary is released once the new one is complete, so a failed allocation doesn't
    // leave the global without one.
    std::free(g_pDateDic);
    g_pDateDic = dic;
    g_iDateDicSize = 8;
    selectDateFormat(0);
    // Cleared once before the loop, because the files of the seven folders load into the same two
    // lists.
    m_receiptExpressions.clear();
    m_receiptSubExpressions.clear();
    for (const char* folder : {"en", "fr", "es", "pt", "de", "it", "ru"}) {
        const std::string base = m_moduleDir + "DTDic/" + folder + "/";
        LoadDoctypRegularExpressionDic(base + "extracttitle_doctypRecipt.dic", m_receiptExpressions);
        LoadDoctypRegularExpressionDic(base + "extracttitle_doctypRecipt_sub.dic", m_receiptSubExpressions);
    }
    return 0;
}

int CExtractTitle::LoadDicsForCJK() {
    // Languages other than 8, 9 and 10 fall to the Korean folder, so a new CJK language needs its
    // own case here.
    const char* folder = m_language == 8 ? "ja" : m_language == 9 ? "cht" : m_language == 10 ? "chs" : "ko";
    const std::string titleDic = m_moduleDir + "TitleDic/" + folder + "/";
    // A missing keyword file leaves its lists empty: the lines then get no keyword marks.
    LoadKeywordDic(titleDic + "keyword_match.txt", titleDic + "keyword_unmatch.txt");
    const std::string dtDic = m_moduleDir + "DTDic/" + folder + "/";
    LoadDoctypDic(dtDic + "extracttitle_doctyp.dic", 1300, 100);
    m_receiptExpressions.clear();
    LoadDoctypRegularExpressionDic(dtDic + "extracttitle_doctypRecipt.dic", m_receiptExpressions);
    if (usesBigramFilter()) LoadBigramModule();
    selectDateFormat(m_language);
    // The two characters are turned into codes of the current language's code page, so g_wLangID
    // has to be set before the dictionaries are loaded.
    const int cp = getcodepage(g_wLangID);
    const uint16_t one = wideCharCode(L'一', cp), bar = wideCharCode(L'ー', cp);
    m_excludeChars.clear();
    m_excludeChars[one] = {one};
    m_excludeChars[bar] = {one, bar};
    // The CJK languages work without this dictionary; one left over from a general language is
    // released here.
    std::free(g_pDateDic);
    g_pDateDic = nullptr;
    g_iDateDicSize = 0;
    return 0;
}

int CExtractTitle::getExtractionParams(ANALYZEIMAGETABLE* params) const {
    if (params == nullptr) return 0;
    // The order is the layout the receiver reads, and it differs from the order in
    // loadCoefficients: confidence comes before symble here. m_geta isn't passed on.
    const double weights[13] = {m_intercept, m_charHeight, m_posX,    m_posY,  m_independence,
                                m_keyword,   m_confidence, m_symble,  m_boldX, m_boldY,
                                m_bold,      m_thickness,  m_fontSize};
    std::memcpy(params, weights, sizeof(weights));
    // Clears the 16 bytes behind the weights, so 13 doubles and this tail make 120 bytes written
    // in total.
    std::memset(reinterpret_cast<char*>(params) + sizeof(weights), 0, 16);
    return 0;
}

// Copies each line twice, once under its block and once into a flat list over the page, and each
// copy owns its memory. The result must be zeroed beforehand. On -1 it is partly filled; the
// arrays come from calloc, so FreeTitleResult can still release it.
int CExtractTitle::OcrPageResultToKELVATITLERES(const _OcrPageResults* page, KELVATITLERES* result) {
    const auto failed = [](const char* what) {
        LogMsg((std::string("Err - In OcrPageResultToKELVATITLERES():allocate memory:") + what).c_str());
        return -1;
    };
    // A page without a block array has no blocks, whatever its count says.
    const int blocks = page->arrayBlockResults != nullptr && page->blockCount <= INT32_MAX
                           ? static_cast<int>(page->blockCount)
                           : 0;
    result->itemBlockCount = blocks;
    if (blocks > 0) {
        result->arrayItemBlockResults = static_cast<_ItemBlockResults*>(
            std::calloc(static_cast<size_t>(blocks), sizeof(_ItemBlockResults)));
        if (result->arrayItemBlockResults == nullptr) return failed("arrayItemBlockResults");
    }
    int lines = 0;
    for (int b = 0; b < blocks; ++b) {
        const _OcrBlockResults& source = page->arrayBlockResults[b];
        _ItemBlockResults& item = result->arrayItemBlockResults[b];
        item.index = b;
        item.block = source;
        // Drops the page's line pointer taken over by the struct copy, so the result can't free
        // the page's lines if the next allocation fails.
        item.block.arrayLineResults = nullptr;
        const int count = source.arrayLineResults != nullptr ? source.lineCount : 0;
        item.block.lineCount = count;
        if (count <= 0) continue;
        item.block.arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(static_cast<size_t>(count), sizeof(_OcrLineResults)));
        if (item.block.arrayLineResults == nullptr) return failed("arrayLineResults");
        for (int l = 0; l < count; ++l)
            if (const char* what = copyLine(source.arrayLineResults[l], item.block.arrayLineResults[l]))
                return failed(what);
        lines += count;
    }
    result->itemLineCount = lines;
    // A page without lines is a success with a null line array.
    if (lines == 0) return 0;
    result->arrayItemLineResults =
        static_cast<_ItemLineResults*>(std::calloc(static_cast<size_t>(lines), sizeof(_ItemLineResults)));
    if (result->arrayItemLineResults == nullptr) return failed("arrayItemLineResults");
    // Runs on across blocks: after a block of 3 lines, the first line of the next has index 3 and
    // blockIndex 1.
    int index = 0;
    for (int b = 0; b < blocks; ++b) {
        _ItemBlockResults& block = result->arrayItemBlockResults[b];
        for (int l = 0; l < block.block.lineCount; ++l, ++index) {
            _ItemLineResults& item = result->arrayItemLineResults[index];
            item.index = index;
            item.blockIndex = b;
            // Points into arrayItemBlockResults, which therefore must not be moved or freed while
            // the lines are in use.
            item.block = &block.block;
            if (const char* what = copyLine(page->arrayBlockResults[b].arrayLineResults[l], item.line))
                return failed(what);
            if (item.line.text != nullptr) {
                // A copy separate from line.text, because FreeTitleResult frees both.
                item.pstrTitle = dupWide(item.line.text);
                if (item.pstrTitle == nullptr) return failed("pstrTitle");
            }
        }
    }
    return 0;
}

// Fills pstrTitle for up to 10 title candidates that have characters but no text yet. The list
// ends at its first null entry.
int CExtractTitle::copyTextTitle(KELVATITLERES* result) {
    LogMsg("in  - copyTextTitle");
    for (int i = 0; i < 10 && i < result->itemLineCount; ++i) {
        _ItemLineResults* item = result->titleCandidates[i];
        if (item == nullptr) break;
        if (item->pstrTitle != nullptr || item->line.charCount <= 0 || item->line.arrayCharResults == nullptr)
            continue;
        // The text of the candidate's characters, which also marks the characters it took.
        wchar_t* text = nullptr;
        try {
            text = CreateOcrResultString(&item->line);
        } catch (const std::bad_alloc&) {
            // Turns the exception into the error code extractTitle expects.
            return -1;
        }
        size_t length = std::wcslen(text);
        // Cuts spaces at the end only. A text made up of nothing else becomes an empty string, not
        // null.
        while (length > 0 && isTitleSpace(text[length - 1]))
            text[--length] = 0;
        // Ownership passes to the item; FreeTitleResult releases it with free.
        item->pstrTitle = text;
    }
    LogMsg("out - copyTextTitle");
    return 0;
}

int CExtractTitle::extractTitle(_OcrPageResults* page, _KELVAIMG* /*image*/, KELVATITLERES* result,
                                std::map<std::string, std::string>* tables, ANALYZEIMAGETABLE* analysis) {
    LogMsg("in  - extractTitle");
    // Extraction needs a language: its slots are empty before the first setLanguage.
    if (page == nullptr || result == nullptr || !hasLanguageSlots()) return -1;
    // The page's own analysed image serves throughout; the image argument is not read.
    const _KELVAIMG* pageImage = page->analyzeImage;
    if (pageImage != nullptr) {
        // A resolution of 0 is taken as 300 dots per inch. At that value 2480 by 3508 pixels come
        // to about 210 by 297 mm.
        const double xr = pageImage->nXReso == 0 ? 300 : pageImage->nXReso;
        const double yr = pageImage->nYReso == 0 ? 300 : pageImage->nYReso;
        const double w = pageImage->nWidth * 25.4 / xr, h = pageImage->nHeight * 25.4 / yr;
        const double shortSide = std::min(w, h), longSide = std::max(w, h);
        // A page too small on either side returns 0 like a success, with the result left
        // untouched: 1200 by 1800 pixels at 300 dpi are 101.6 by 152.4 mm, below 117 and 172. A
        // page without an image skips this test.
        if (shortSide < g_iniTitleMinSizeShortSide || longSide < g_iniTitleMinSizeLongSide) {
            LogMsg("Non target image size.");
            return 0;
        }
    }
    int64_t start = 0, t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    GetTimeCounter(&start);
    // Comes first because the scoring steps work on the result's own lines.
    if (OcrPageResultToKELVATITLERES(page, result) != 0) {
        LogMsg("Err - OcrPageResultToKELVATITLERES()");
        return -1;
    }
    GetTimeCounter(&t0);
    const auto failed = [] {
        LogMsg("Err - extractTitle");
        return -1;
    };
    // Called through the slot setLanguage filled, so the same line serves the general and the CJK
    // scoring.
    if ((this->*m_pCalcScoreDate)(pageImage, result) != 0) return failed();
    GetTimeCounter(&t1);
    if (g_iLogMode >= 2) LogMsg("Candidate of Date");
    LogMsg("calcScoreTitle");
    if (calcScoreTitle(pageImage, result, tables, analysis) != 0) return failed();
    LogMsg("calcScoreTitle");
    GetTimeCounter(&t2);
    // Runs after the scoring, since the page conversion leaves titleCandidates unset.
    if (copyTextTitle(result) != 0) return failed();
    if (g_iLogMode >= 2) {
        LogMsg("Candidate of Title");
        for (const _ItemLineResults* candidate : result->titleCandidates) {
            if (candidate == nullptr) break;
            // At most 300 bytes with the terminating zero, cut between characters.
            std::string text = wideToUtf8(candidate->pstrTitle);
            if (text.size() > 299) {
                size_t cut = 299;
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to
                // a leading byte. If a three-byte character starts at byte 298, the cut goes from
                // 299 to 298.
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    --cut;
                text.resize(cut);
            }
            LogMsg(text.c_str());
        }
    }
    GetTimeCounter(&t3);
    // The differences are taken in 64 bits before narrowing, so the step times hold even where the
    // start and end values are cut to their low 32 bits.
    const _proc_time times{static_cast<uint32_t>(start), static_cast<uint32_t>(t3),
                           static_cast<uint32_t>(t0 - start), static_cast<uint32_t>(t1 - t0),
                           static_cast<uint32_t>(t2 - t1)};
    LogProcTime(&times);
    LogMsg("out - extractTitle");
    return 0;
}

// Releases what the result owns, but not the struct itself. The result must have been zeroed
// before its first use, as each pointer in it is tested or freed.
void FreeTitleResult(KELVATITLERES* result) {
    if (result == nullptr) return;
    // The array is tested along with the count, because the count is set before the allocation
    // that may fail.
    for (int b = 0; b < result->itemBlockCount && result->arrayItemBlockResults != nullptr; ++b) {
        _ItemBlockResults& block = result->arrayItemBlockResults[b];
        for (int l = 0; l < block.block.lineCount && block.block.arrayLineResults != nullptr; ++l)
            freeLine(block.block.arrayLineResults[l]);
        std::free(block.block.arrayLineResults);
        std::free(block.owned);
    }
    std::free(result->arrayItemBlockResults);
    for (int l = 0; l < result->itemLineCount && result->arrayItemLineResults != nullptr; ++l) {
        freeLine(result->arrayItemLineResults[l].line);
        std::free(result->arrayItemLineResults[l].pstrTitle);
    }
    std::free(result->arrayItemLineResults);
    // Date candidates are separate allocations, so each is freed whole. The title candidates are
    // not freed here; the final memset just clears their pointers.
    for (_ItemLineResults* date : result->dateCandidates) {
        if (date == nullptr) continue;
        freeLine(date->line);
        std::free(date->pstrTitle);
        std::free(date);
    }
    std::free(result->pRecognizedInfo);
    // Zeroing counts and pointers lets the struct take another page and makes a repeated call do
    // nothing.
    std::memset(result, 0, sizeof(*result));
}
