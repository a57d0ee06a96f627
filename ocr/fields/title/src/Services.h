// Services of the title library beside the extractor: settings, logs, image dumps and Base64; the DP
// matcher; date matching; the document-type measurements and scorers. One thread at a time.
#pragma once

#include "kelvatitle/KelvaTitle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// ---- Settings and logs ----
extern int32_t g_iLogMax;
extern int32_t g_iLogCount;
extern int32_t g_iniTitleScoreEngineID;
extern int32_t g_iniTitleMaxSizeSplitSearchKey;
extern int32_t g_iniTitleCameraResoDoc;
extern int32_t g_iniTitleCameraResoDocJP;
extern char g_szINIPath[256];
extern char g_szLogPath[256];

// The folder the settings and dictionaries live in, with its trailing "/"; empty when it is too long
// for the library's path fields.
std::string libraryFolder();
int getModulePath(const char* name, char* destination, size_t size);
int GetModuleFileName(void* module, char* destination, size_t size);
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* folder, size_t folderSize, char* name,
                 size_t nameSize, char* extension, size_t extensionSize);
int fopen_s(FILE** file, const char* path, const char* mode);
bool CreateDirectory(const char* path, void* attributes);
bool MakeSureDirectoryPathExists(const char* path);
// Copies at most size - 1 bytes and a terminating zero; the copied length.
int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* destination,
                            size_t size, const char* file);
int GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* file);
void setIniPath(char* destination);
void setModeFromIni();
std::map<std::string, std::map<std::string, std::string>> anlIni(const char* path);
void strTrim(char* text);
int strDelQuote(char* text);
double GetTimeCounter(int64_t* integer = nullptr);
void MeasureStart(int64_t* slot);
void MeasureEnd(int64_t* slot);

bool LogModeInit();
bool LogMsg(const char* text);
bool LogResult(int result);
bool LogInputPram1(const _KELVAIMG* image, int inputCount, const KELVATITLERES* titleResult);
struct _proc_time {
    uint32_t start, end, conversion, date, title;
};
bool LogProcTime(const _proc_time* times);
bool LogResult_DocTyp(const char* sourceFile, int line, const char* text, int level);
#define KT_LOG_DOCTYP(level, ...)                                                                            \
    do {                                                                                                     \
        if (g_iLogMode >= (level)) {                                                                         \
            char kt_line_[512];                                                                              \
            std::snprintf(kt_line_, sizeof(kt_line_), __VA_ARGS__);                                          \
            LogResult_DocTyp(__FILE__, __LINE__, kt_line_, (level));                                         \
        }                                                                                                    \
    } while (0)

// ---- Images and text ----
int BmpWrite(const _KELVAIMG* image, const char* path);
int BmpRead(_KELVAIMG* image, const char* path);
char* base64_encode(const unsigned char* data, size_t length, size_t* outLength);
unsigned char* base64_decode(const char* text, size_t length, size_t* outLength);

// ---- DP matcher ----
struct EPT_TEXT {
    const _OcrLineResults* line;
    uint32_t start;
    uint32_t length;
};
struct EPT_DP_NODE {
    uint16_t type; // 1 literal, 2 class, 0 separator
    int32_t code;
    uint16_t min, max; // 65535 unlimited
    uint16_t weight;   // 0: (min + max) / 2
    int16_t semantic;
    int16_t category;
};
struct EPT_DP_FORMAT {
    uint32_t count;
    EPT_DP_NODE* nodes;
    EPT_DP_NODE header, trailer;
};
struct EPT_KEYWORD_MATCH {
    int32_t confidence;
    int32_t category;
    int32_t* codes; // 100 slots, owned
};
struct EPT_KEYWORD_MATCHES {
    int32_t count;
    int32_t room;
    EPT_KEYWORD_MATCH* entries;
};

int ept_initTitleFormat(EPT_DP_FORMAT** formats, int* count, const EPT_DP_NODE* nodes, int nodeCount);
int ept_initDateFormat(EPT_DP_FORMAT** formats, int* count);
void ept_freeDpFormat(EPT_DP_FORMAT* formats, int count);
void ept_freeKeywordMatches(EPT_KEYWORD_MATCHES* matches);
int getMatchCand(const _OcrCharResults* character, const EPT_DP_NODE* node);
int getMatchCand2(const _OcrCharResults* character, const EPT_DP_NODE* node);
bool isClassCode(int32_t code, int32_t cls);
int32_t getCodeFromClass(const _OcrCharResults* character, int32_t cls);
int ept_getDpMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                   int* confidence, int* year, int* month, int* day, const EPT_DP_FORMAT* formats,
                   int formatCount, int languageId);
int ept_getDpMatch2(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                    int* confidence, int* year, int* month, int* day, const EPT_DP_FORMAT* formats,
                    int formatCount);
int ept_getTitleDpMatch(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                        int* balance, int* category, const EPT_DP_FORMAT* formats, int formatCount,
                        int* positiveSum, int* negativeSum);
int ept_getKeywordDpMatch2(const EPT_TEXT* text, uint32_t* start, uint32_t* length, uint16_t* candidates,
                           EPT_KEYWORD_MATCHES* matches, int* balance, int* positiveSum, int* negativeSum,
                           const EPT_DP_FORMAT* formats, int formatCount);

// ---- Dates ----
// The current year the two-digit year rules use; 0 takes the clock's year.
void setDateCurrentYear(int year);
int dateCurrentYear();
int ept_ConvertJpnYear(int* year, int currentYear);
struct DATE_DIC_STRCONVTABLE {
    const wchar_t* text;
    int value;
};
int cnvDateStrToNum(const wchar_t* text, int count, const DATE_DIC_STRCONVTABLE* table);
int getDayCount(int year, int month);
// Selects the built-in date node array of a CJK language (8 to 11); any other id selects none.
void selectDateFormat(int languageId);
// The node count of a language's built-in date array (0 for a Western language).
int dateFormatNodeCount(int languageId);

// ---- Locale ----
int getcodepage(int32_t languageId);
// The locale name of a language id ("ja_JP" for an id outside 1 to 11).
const char* languageLocaleName(int32_t languageId);
