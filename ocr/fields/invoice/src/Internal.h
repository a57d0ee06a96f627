// Internal operations of the invoice field library shared by its parts: settings, expressions, text
// helpers, logs, the key-line search, the value checks and the value location. Nothing here is exported.
#pragma once

#include "billfields/BillFields.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace billfields {

using WideList = std::vector<std::wstring>;

// ---- Settings and process-wide state ----
extern WideList g_vInvoiceNoKey, g_vDueDateKey, g_vTermsKey;
extern WideList g_vInvoiceNoExclusionKey, g_vDueDateExclusionKey, g_vTermsNoExclusionKey;
extern std::wstring g_InvoiceNoCheckRule, g_DueDateCheckRule, g_TermsCheckRule;
extern bool g_LogMode;
extern double g_nDpiX, g_nDpiY;

WideList& KeyList(int kind);
WideList& ExclusionList(int kind);
std::wstring& CheckRule(int kind);
// The settings file: InvoiceOCR.plist among the library's resources.
std::string SettingsPath();
int LoadSetting();
// The phrases of a comma-separated settings value, spaces trimmed, empty phrases left out.
WideList SplitSetting(const std::wstring& value);

// ---- Regular expressions (32-bit code units, never UTF mode) ----
inline constexpr uint32_t kCaseless = 0x00000008u; // the library's caseless option
// Runs pattern on subject from start; matchVector is replaced by 3 x groups + 6 zeroed entries
// (offset pairs first). Positive when it matched, -1 for no match or a pattern that does not compile,
// 0 when the vector was too small, below -1 for an execution error.
int pcreSearch(const std::wstring& pattern, uint32_t options, const std::wstring& subject, size_t start,
               std::vector<int>& matchVector);
// The whole match of a caseless search, or nothing.
bool SearchCaseless(const std::wstring& pattern, const std::wstring& subject, std::wstring* match = nullptr,
                    size_t* matchStart = nullptr);
WideList pcreSplit(const std::wstring& pattern, const std::wstring& text);
WideList oneCharacterSplit(const std::wstring& separator, const std::wstring& text);
void replaceWideSubstring(std::wstring& text, const std::wstring& oldPiece, const std::wstring& newPiece);
std::wstring getTrigrams(const std::wstring& text, size_t length);
bool isNullRect(const _OcrRect& rect);
// Spaces (U+0020 only) trimmed from both ends; every white-space character removed; ASCII lower case.
std::wstring TrimSpaces(const std::wstring& text);
std::wstring RemoveWhiteSpace(const std::wstring& text);
std::wstring LowerAscii(std::wstring text);
// Pixels to centimetres at a resolution; the bound is not met at an unknown resolution.
double Centimetres(double pixels, double dpi);

// Conversions between the platform string (UTF-8) and wide text. The returned buffers are the caller's
// (malloc), zero-terminated.
wchar_t* convertStringToWchart(const std::string& text);
std::string convertWchartTostring(const wchar_t* text);
std::string wstringToString(const std::wstring& text);
wchar_t* wstringToWchar(const std::wstring& text);

// ---- Logs ----
// Every line goes through one sink: standard error unless a test installs another.
void SetLogSink(std::function<void(const std::string&)> sink);
void ErrorLog(const char* function, const char* message);
void ErrorLog(const char* function, int code, const char* message);
void ErrorLogValue(const char* function, const char* message, int value);
void ErrorLog(const char* function, int code, const char* message, int value);
void InfoLog(const char* function, const char* name, const std::wstring& value);
void InfoLog(const char* function, const char* name, size_t index, const std::wstring& value);
void InfoLog(const char* function, const char* name, const std::wstring& value, const _OcrRect& rect);
void ResultLog(const char* function, const char* name, const std::wstring& value, const _OcrRect& rect);
void ImageLog(const char* function, const _KELVAIMG* image);
void TraceLanguage(const char* function, const int32_t* languages, int32_t count, int32_t device,
                   int32_t mode);

// ---- Key-line search ----
struct Candidate {
    _OcrLineResults line{}; // a copy; its text is the page's
    std::wstring key;
    std::wstring remainder;
};
using CandidateList = std::vector<Candidate>;
using PatternList = std::vector<std::pair<std::wstring, std::wstring>>; // (pattern, key phrase)

// Keeps prefilter patterns unique: true for a pair with the same pattern text.
struct finder_SplitKeyTrigrams {
    std::pair<std::wstring, std::wstring> pair;
    bool operator()(const std::pair<std::wstring, std::wstring>& other) const {
        return other.first == pair.first;
    }
};

std::wstring getExclusionKeyRegex(const WideList& phrases, int kind);
void getKeyTrigramsList(const WideList& phrases, PatternList& patterns, int kind);
int getMatchType(const std::wstring& word, const std::wstring& subject, int kind);
int getLevenshteinDistance(const std::wstring& first, const std::wstring& second);
bool checkIsKeyLine(const _OcrLineResults& line, const std::wstring& phrase, std::wstring& remainder,
                    int kind);
void getLineRectAndValueWithKey(const _OcrPageResults& page, WideList invoiceNoKeys, WideList dueDateKeys,
                                WideList termsKeys, CandidateList& invoiceNo, CandidateList& dueDate,
                                CandidateList& terms);

// ---- Value checks ----
inline constexpr wchar_t kLookAlikeLetters[] = L"soil";
inline constexpr wchar_t kLookAlikeDigits[] = L"5011";
using LookAlikePair = std::pair<std::wstring, std::wstring>;
const LookAlikePair& LookAlikes();

std::wstring checkInvoiceNo(const std::wstring& text);
std::wstring checkDueDate(const std::wstring& text);
std::wstring checkTerms(const std::wstring& text);
std::wstring dueDateOcrTextToNumber(const std::wstring& text, const LookAlikePair& pair);
std::wstring termsOcrTextToNumber(const std::wstring& text, const LookAlikePair& pair);
void formatDueDateToInt(const std::wstring& text, int country, _InvoiceInfo* record);
void correctYear(_InvoiceInfo* record);
// Turns Terms into a day count 0-999, or drops it with a logged size error.
void FinishTerms(const char* function, _InvoiceInfo* record);
void getTermsWithoutKey(const _OcrPageResults& page, _InvoiceInfo* record);
// Replaces a string field of the record by a new copy of value (null for an empty value).
void SetField(wchar_t*& field, const std::wstring& value);

// ---- Value location ----
// A neighbour line: a copy of a page line's rectangle and text, or an empty one.
struct NeighbourLine {
    _OcrRect rect{};
    std::wstring text;
    bool usable() const { return !text.empty() && !isNullRect(rect); }
};

void getInvoiceNoWithKeyLine(CandidateList candidates, const _OcrPageResults& page, _InvoiceInfo* record);
void getDueDateWithKeyLine(CandidateList candidates, int country, const _OcrPageResults& page,
                           _InvoiceInfo* record);
void getTermsWithKeyLine(CandidateList candidates, const _OcrPageResults& page, _InvoiceInfo* record);
void getRightLineAndBottomLineWithKey(const _OcrRect& key, const _OcrPageResults& page, NeighbourLine* right,
                                      NeighbourLine* bottom);
bool isRightLineWithKey(const _OcrRect& line, const _OcrRect& key);
bool isBottomLineWithKey(const _OcrRect& line, const _OcrRect& key);
bool compareRightRectAndBottomRect(const _OcrRect& key, const _OcrRect& right, const _OcrRect& bottom);
void checkRightLineValueAndBottomLineValue(int kind, const _OcrRect& key, const NeighbourLine* right,
                                           const NeighbourLine& bottom, _InvoiceInfo* record);

} // namespace billfields
