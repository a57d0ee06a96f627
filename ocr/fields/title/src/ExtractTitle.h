// The title extractor: settings, per-language variants and the scoring of title and date lines of a
// page's OCR result. One instance per process, driven by the library's flat interface.
#pragma once

#include "Services.h"
#include "kelvatitle/KelvaTitle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Library-wide state set by the flat interface.
extern int32_t g_wLangID;
extern int32_t g_iLogMode;
extern int32_t g_iniTitleMinSizeShortSide; // millimetres
extern int32_t g_iniTitleMinSizeLongSide;
extern int32_t g_iniTitleScoreThresshold;
extern int32_t g_iDateDicSize;

// One entry of the Western date dictionary: the language whose month names and orders it holds.
struct DateDicEntry {
    char language[8];
};
extern DateDicEntry* g_pDateDic;

using ItemList = std::vector<_ItemLineResults*>;

// A title keyword: literal nodes and wildcards; a list of keywords of one anchoring.
using Keyword = std::vector<EPT_DP_NODE>;
using KeywordList = std::vector<Keyword>;
// The best keyword match so far: its node count, the candidate chosen per line position and its
// average candidate distance.
struct CANDIDATE_CHAR {
    int32_t nodes = 0;
    std::map<int, int> positions;
    uint32_t average = 0;
};

// The bigram library bound at run time: its handle and four functions, all null when unbound.
struct BigramModule {
    void* handle = nullptr;
    int32_t (*end)() = nullptr;
    int32_t (*setLanguage)(int32_t) = nullptr;
    double (*probability)(uint32_t, uint32_t) = nullptr;
    double (*inverseProbability)(uint32_t, uint32_t) = nullptr;
    bool bound() const { return handle != nullptr; }
};
// Loads the library file and looks up its four functions; the binding is complete or left empty.
bool bindBigramModule(const std::string& file, BigramModule& module);
// Ends the models, closes the library and clears the binding; nothing when unbound.
void unbindBigramModule(BigramModule& module);
// The 16-bit code the bigram models know for the multibyte character at `character`.
int16_t CharToShort(const char* character, int languageId);
// Whether the multibyte character at `character` takes part in bigram checks.
bool IsBigramChar(const char* character, int languageId);
bool CheckExcludeChars(uint16_t first, uint16_t second,
                       const std::map<uint16_t, std::set<uint16_t>>& exclusions);

class CExtractTitle {
public:
    CExtractTitle();
    ~CExtractTitle();
    CExtractTitle(const CExtractTitle&) = delete;
    CExtractTitle& operator=(const CExtractTitle&) = delete;

    int initialize();
    int finalize();
    int setLanguage(int language, int languageNumber);
    int extractTitle(_OcrPageResults* page, _KELVAIMG* image, KELVATITLERES* result,
                     std::map<std::string, std::string>* tables, ANALYZEIMAGETABLE* analysis);
    int getExtractionParams(ANALYZEIMAGETABLE* params) const;

    int OcrPageResultToKELVATITLERES(const _OcrPageResults* page, KELVATITLERES* result);
    int calcScoreTitle(const _KELVAIMG* image, KELVATITLERES* result,
                       std::map<std::string, std::string>* tables, ANALYZEIMAGETABLE* analysis);
    int copyTextTitle(KELVATITLERES* result);

    // The language variants of the scoring steps; setLanguage puts one of each into the slots below.
    // Date scoring is the same in both forms: each runs the date-matching slot.
    int calcScoreDate(const _KELVAIMG* image, KELVATITLERES* result);
    int calcScoreDateForCJK(const _KELVAIMG* image, KELVATITLERES* result);
    int matchDate(ItemList& list, int count);
    int matchDateForCJK(ItemList& list, int count);
    // Western titles take no keyword check: both counters 0.
    int TitleMatching(ItemList& list, int& n, KELVATITLERES* result, int& pairs, int& known);
    int TitleMatchingForCJK(ItemList& list, int& n, KELVATITLERES* result, int& pairs, int& known);
    // Western lines are never excluded for sharing their row.
    int RectangleSameLine(ItemList& list, int& n, KELVATITLERES* result);
    int RectangleSameLineForCJK(ItemList& list, int& n, KELVATITLERES* result);
    // Western and Chinese titles take no bigram filter: both counters 0 and the text empty.
    int BigramFilterling(ItemList& list, int& n, KELVATITLERES* result, int& pairs, int& known,
                         std::wstring& text);
    // Marks the top candidates -1 when the first one's character pairs are mostly unknown to the
    // bigram model; the pair count and the known pairs, and an empty text, for the line table.
    int BigramFilterlingForCJK(ItemList& list, int& n, KELVATITLERES* result, int& pairs, int& known,
                               std::wstring& text);
    // Japanese and Korean with the bigram library bound and its models of the language loaded.
    bool selectBigramLanguage() const;
    // The character pairs of every title text of the result and how many the model knows.
    void countBigramPairs(const KELVATITLERES* result, int& pairs, int& known) const;

    // Title keywords.
    int LoadKeywordDic(const std::string& matchPath, const std::string& unmatchPath);
    int LoadKeywordDic(const std::string& path, KeywordList& start, KeywordList& end, KeywordList& both,
                       KeywordList& part);
    static int FreeKeyword(KeywordList& list);
    bool MatchCheckStart(const _OcrLineResults* line, const KeywordList& list,
                         CANDIDATE_CHAR* candidate) const;
    bool MatchCheckEnd(const _OcrLineResults* line, const KeywordList& list, CANDIDATE_CHAR* candidate) const;
    bool MatchCheckBoth(const _OcrLineResults* line, const KeywordList& list,
                        CANDIDATE_CHAR* candidate) const;
    bool MatchCheckPart(const _OcrLineResults* line, const KeywordList& list,
                        CANDIDATE_CHAR* candidate) const;
    static int candChar(int32_t code, const _OcrCharResults* character, uint32_t* distance);
    wchar_t* CreateOcrResultString(_OcrLineResults* line) const;
    int cloneLineResultsWithOutSpaceAndSymbols(const _OcrLineResults* source,
                                               _OcrLineResults* destination) const;
    bool isRejectSymbolOfLanguage(wchar_t c) const;
    // The eight lists: match start, end, both, part, then the same for unmatch.
    KeywordList m_keywords[8];

    // Document types.
    int calcScoreDocTyp(const _KELVAIMG* frontImage, const _KELVAIMG* backImage,
                        const KELVAIMGINFO* frontInfo, const KELVAIMGINFO* backInfo,
                        const KELVADOCTYPPRM* parameters, KELVADOCTYPRES* result, int* lineDirection);
    int LoadDoctypDic(const std::string& path, int expectedFirst, int expectedSecond);
    int LoadDoctypRegularExpressionDic(const std::string& path, std::vector<std::wstring>& list);
    int extractDoctypKeyword(_OcrPageResults* frontOcr);
    int extractDoctypKeywordRecipt(_OcrPageResults* frontOcr, int currentType);
    int matchDoctypeKeyword(ItemList& lines, int count);
    int matchDoctypeKeywordForCJK(ItemList& lines, int count);
    std::wstring convDicFittingString(const std::wstring& text) const;
    std::wstring convDicFittingStringForCJK(const std::wstring& text) const;
    std::vector<EPT_DP_NODE> m_doctypNodes;
    std::vector<std::wstring> m_receiptExpressions, m_receiptSubExpressions;
    int matchingDocLangAndOCR(_KELVAIMG* image);

    // The folder the settings and dictionaries are read from, with its trailing slash. A folder too
    // long for the instance's field is refused and leaves the previous one.
    bool setModuleDirectory(const std::string& directory);
    const std::string& moduleDirectory() const { return m_moduleDir; }
    int language() const { return m_language; }
    bool isCJK() const { return m_language >= 8 && m_language <= 11; }
    bool usesBigramFilter() const { return m_language == 8 || m_language == 11; }

    // Coefficients and thresholds.
    double m_geta = 100000, m_intercept = -15.095678, m_charHeight = 0.035868, m_posX = 0.045638,
           m_posY = 0.0529, m_independence = 0.050699, m_keyword = 0.038018, m_symble = 0.082452,
           m_confidence = 0, m_boldX = 0.05, m_boldY = 0.05, m_bold = 0.05, m_thickness = 0, m_fontSize = 0;
    int m_sameLineCount = 5, m_charCount = 50, m_bigramThreshold = 0, m_bigramJudgement = 10,
        m_bigramRatio = 50;
    int m_bandTop = 0, m_bandBottom = 100;
    std::map<uint16_t, std::set<uint16_t>> m_excludeChars;
    BigramModule m_bigram;
    // Binds the bigram library beside the title library's own file; unbinding ends its models first.
    void LoadBigramModule();
    void UnloadBigramModule() { unbindBigramModule(m_bigram); }

    // The slots of the language variants, in this order; all empty until the first setLanguage.
    int (CExtractTitle::*m_pCalcScoreDate)(const _KELVAIMG*, KELVATITLERES*) = nullptr;
    int (CExtractTitle::*m_pMatchDate)(ItemList&, int) = nullptr;
    int (CExtractTitle::*m_pMatchDoctypeKeyword)(ItemList&, int) = nullptr;
    int (CExtractTitle::*m_pTitleMatching)(ItemList&, int&, KELVATITLERES*, int&, int&) = nullptr;
    int (CExtractTitle::*m_pRectangleSameLine)(ItemList&, int&, KELVATITLERES*) = nullptr;
    int (CExtractTitle::*m_pBigramFilterling)(ItemList&, int&, KELVATITLERES*, int&, int&,
                                              std::wstring&) = nullptr;
    bool (*m_pIsRejectSymbol)(wchar_t) = nullptr;
    std::wstring (CExtractTitle::*m_pConvDicFittingString)(const std::wstring&) const = nullptr;
    // Adds feature x weight x scale to a score: computed in double, its integer part taken once.
    int addWeighted(int score, double feature, double weight) const;
    bool hasLanguageSlots() const {
        return m_pCalcScoreDate != nullptr && m_pMatchDate != nullptr && m_pMatchDoctypeKeyword != nullptr &&
               m_pTitleMatching != nullptr && m_pRectangleSameLine != nullptr &&
               m_pBigramFilterling != nullptr && m_pIsRejectSymbol != nullptr &&
               m_pConvDicFittingString != nullptr;
    }

private:
    void LoadValues();
    void LoadValuesForCJK();
    int LoadDics(int group);
    int LoadDicsForCJK();
    void UnLoadKeywordDic();
    void UnLoadDoctypDic();
    // The date scoring both forms share.
    int scoreDates(const _KELVAIMG* image, KELVATITLERES* result);

    std::string m_moduleDir;
    int m_language = -1;
    std::string m_keywordMatchPath, m_keywordUnmatchPath;
};

// The pieces a receipt expression searches: at most limit characters, ending just after the piece's
// last blank when it has one.
std::vector<std::wstring> splitSearchKey(const std::wstring& text, size_t limit);

// Single-byte characters to their full-width Shift_JIS forms and back; unchanged outside code page 932.
unsigned int _mbbtombc(unsigned int code);
unsigned int _mbctombb(unsigned int code);
// The same under a given code page rather than that of g_wLangID.
unsigned int mbbtombcOfCodePage(int codePage, unsigned int code);
unsigned int mbctombbOfCodePage(int codePage, unsigned int code);

// Symbol tests of the scoring steps.
bool isAllSymbolCustom(wchar_t c);
bool isAllSymbol(wchar_t c);
bool isRejectSymbol(wchar_t c);
bool isRejectSymbolForCJK(wchar_t c);
bool isTitleSpace(wchar_t c);

// The 16-bit code of one character in code page 932 or 949 (high byte first), 0 when it has none.
uint16_t wideCharCode(wchar_t c, int codePage);
// The UTF-8 form of a wide text, the multibyte form of logs and analysis tables.
std::string wideToUtf8(const wchar_t* text);

// Multibyte forms of the bigram checks: code page 932 (Shift_JIS) or 949 (EUC-KR) of g_wLangID.
// Writes at most limit bytes including the terminating zero; cuts only between characters; a character
// outside the code page is written as "?". Returns the bytes written without the zero, -1 without a
// target or converter.
int wcs2mbs(char* target, const wchar_t* source, size_t limit);
// The next character of a multibyte text; never past its terminating zero.
const char* CharNextExA(int codePage, const char* position);

// The rectangle of a stroke measure, inclusive.
struct tagRECT {
    int32_t left, top, right, bottom;
};
// Cuts a rectangle with a pixel of margin out of a 1-bit image into a fresh image of its own (the
// caller frees its pixels); the colour of its characters: 1 for set pixels. Both answer 87 for an
// image that is not 1 bit deep and 8 when memory runs out.
int GetBinarizeImageBW(const _KELVAIMG* source, const tagRECT* rect, _KELVAIMG* target);
int GetCharColorBW(const _KELVAIMG* image, const tagRECT* rect, int* colour);

// Releases everything a title result owns and clears it.
void FreeTitleResult(KELVATITLERES* result);

// Services of the title library: weak fallbacks answer "nothing found" until the library provides them.
extern "C" int MatchingDate(const wchar_t* text, int32_t* date);
// The position after the date character or symbol at text, or null.
const wchar_t* checkDateChar(const wchar_t* text);
