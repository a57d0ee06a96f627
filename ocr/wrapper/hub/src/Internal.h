// Internal operations of the OCR wrapper shared by its parts. Nothing here is exported.
#pragma once

#include "ocrhub/OcrHub.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ocrhub {

// ---- Diagnostic log ----
// Every line of the wrapper goes through one sink: standard error unless a test installs another.
void SystemLog(const std::string& line);
void SetLogSink(std::function<void(const std::string&)> sink); // empty restores standard error
// printf-style line to the sink.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// UTF-8 of a wide string (invalid code points become U+FFFD); empty for null.
std::string WideToUtf8Text(const wchar_t* s);

void ErrorLog(const char* name, int32_t code, const char* message);
void TraceLog(const char* name, int inOut);
// One line of trace text (trace switch 1).
void TraceText(const char* text);
void TraceLanguage(const char* name, const int32_t* ids, int32_t count, int32_t device);
void TraceCountry(const char* name, const int32_t* ids, int32_t count);
void TraceIFParam(const _KELVAIMG* image, int32_t device);
void TimeLog1(const char* name, const char* label, int phase);
void TimeLog2(const char* name, const char* label, int phase);
void TimeLog3(const char* name, const char* label, int phase);
void ResultLog(const _OcrPageResults* page);
void ImageLog(const char* name, const _KELVAIMG* image, int index);
void PDFExportLog(const char* settingsPath);
// The start time of the logged operation (names image and export-settings files); set to now.
void SetCurrentDate();
// Forgets the switches and the image counter (tests: a fresh process).
void ResetLogState();
int32_t ImageCounter();
void SetImageCounter(int32_t count);

// ---- Settings ----
struct Settings {
    int32_t ocrMode = 4;
    int32_t zonesMode = 0;
    int32_t convertMode = 0;
    int32_t currencyMode = 1;
};
Settings& settings();
// The working copy in the user's preferences and the template among the wrapper's resources.
std::string SettingsPath();
std::string SettingsTemplatePath();
// Copies the template to the working path when that is missing; false when the copy failed.
bool EnsureWorkingSettings();
// Reads the mode keys of the working settings into settings() (defaults where absent).
void ReadModeSettings();

// The folder the wrapper's companion libraries are loaded from: $QV_LIBRARY_DIR when set, else the
// folder holding this library.
std::string LibraryDir();

// ---- Companion libraries ----
// The outside runtime's file in the library folder and its eleven functions, all required.
inline constexpr const char kOutsideRuntimeFile[] = "libOPQV.so";
inline constexpr int kOutsideFunctionCount = 11;
extern const char* const kOutsideFunctionNames[kOutsideFunctionCount];
enum OutsideFunction {
    kInitEngine,
    kRecognizePage,
    kFreeOCROutput,
    kFreeImage,
    kProcessZones,
    kProcessCard,
    kFreeCard,
    kProcessReceipt,
    kFreeReceipt,
    kConvertToDate,
    kConvertDocument,
};
struct OutsideRuntime {
    void* fn[kOutsideFunctionCount] = {};
};
// Looks every function up; false when one is missing.
bool BindOutsideRuntime(void* handle, OutsideRuntime& out);

struct Libraries {
    void* handler = nullptr;
    int (*languageCount)() = nullptr;
    int highestLanguageCount = 0;
    void* invoice = nullptr;
    void* getInvoiceInfo = nullptr;
    void* getInvoiceInfoWithoutKey = nullptr;
    int (*initializeInvoiceOCR)() = nullptr;
    void* freeInvoiceInfo = nullptr;
    void* runtime = nullptr;
    OutsideRuntime outside;
};
Libraries& libraries();
// Asks the handler for its language count and keeps it when it is higher than the one remembered.
void RememberLanguageCount();
// The highest language count remembered.
int HighestLanguageCount();
// Closes the three libraries and clears every reference into them and the outside engine's flag.
void ReleaseLibraries();
void SetOutsideEngineInitialised(bool initialised);
bool OutsideEngineInitialised();
// Ends the own engine; its code, 0 when it was never started.
int32_t FinalizeOwnEngine();

// ---- Error detail ----
int32_t initErrorSpecify();
_wrpErrorSpecify& errorSpecify();

// ---- Image operations ----
// Row length of a 1-bit image: whole bytes, rounded up to a multiple of 4.
int32_t MonoBytesPerLine(int32_t width);
// The record's pixel buffer holds every row it describes, each at least bytesPerPixelRow long.
bool RowsFit(const _KELVAIMG* img, int64_t bytesPerPixelRow);
int CopyKELVAimg(const _KELVAIMG* src, _KELVAIMG* dst);
int ColorToMono(const _KELVAIMG* src, _KELVAIMG* dst);
int GrayToMono(const _KELVAIMG* src, _KELVAIMG* dst);
int my_filterOtsu(const uint8_t* grey, int width, int height, int bytesPerRow, int bitsPerPixel,
                  uint8_t* mono, int monoBytesPerRow);
int threshold_otsu(const uint8_t* grey, int width, int height, int bytesPerRow, float* maxVariance = nullptr);
int threshold_otsu_with_resion(const uint32_t* histogram, uint64_t total, float* maxVariance = nullptr);
void simple_GrayToMonoImg(const uint8_t* grey, int width, int height, int bytesPerRow, int threshold,
                          uint8_t* mono, int monoBytesPerRow);
int BWBMP2GrayBMP(_KELVAIMG* image);
int KELVAImg2BMPData(const _KELVAIMG* image, uint8_t** outBitmap, _OcrRect rect, size_t* outSize = nullptr);
int range_update(const uint8_t* mono, int width, int height, int bytesPerRow, int ignored, int left, int top,
                 int right, int bottom, int* outLeft, int* outTop, int* outRight, int* outBottom);
void proj_x(uint16_t* counts, int left, int top, int right, int bottom, const uint8_t* mono, int bytesPerRow);
void proj_y(uint16_t* counts, int left, int top, int right, int bottom, const uint8_t* mono, int bytesPerRow);
int32_t GetFontSize(_OcrRect rect, int32_t resolution, int32_t rotation);
void ClearRect(_OcrRect* rect);
void printLineResult(const _OcrLineResults* line);
extern const uint8_t m_cbit[256];

// ---- Long pages: tests, resampling through the primitive library, mapping results back ----
inline constexpr int32_t kLongPageSide = 32512;
inline constexpr int32_t kLongPageResolution = 200;
int isLongPaper(const _KELVAIMG* image);
int IsLongPaper_Camera(int height, int width);
bool IsScanImageData(const _KELVAIMG* image);
// Binds the resize primitives of the suite's libpixelopencv.so; 0, or -1 with nothing bound.
int IPPModuleLoadForLong();
void IPPModuleFreeForLong();
// Resamples source to resolution (0: to reference's size) into destination, which may be the source.
int ResizepbyImg(_KELVAIMG* source, _KELVAIMG* destination, int resolution, const _KELVAIMG* reference);
// Maps a result made at 200 dpi (or at resizedResolution) back to the pixels of the caller's image.
int ConversionForLong(_OcrPageResults* page, _OcrLineResults* line, const _KELVAIMG* image);
int ConversionForLong(_OcrPageResults* page, _OcrLineResults* line, const _KELVAIMG* image,
                      int resizedResolution);
// Pages the own engine reads in two overlapping pieces: 0 normal, 1 long, 2 wide.
inline constexpr int32_t kPieceSide = 32668;
inline constexpr int32_t kPieceOverlap = 1600;
int isLongCJKPaper(const _KELVAIMG* image, int engine);
// The whole page read as text by the engine of the current language into page; the working
// resolution when asked. 0 or the recognition's code.
int32_t GetAllText(const _KELVAIMG* image, int32_t device, _OcrPageResults* page, int32_t* resolution);
// Top and bottom pieces sharing the source's pixels; always 0.
int SeparateImgForLong_Long(const _KELVAIMG* source, _KELVAIMG* top, _KELVAIMG* bottom);
// Left and right pieces with pixels of their own; 0, or 1 on failure.
int SeparateImgForLong_Wide(const _KELVAIMG* source, _KELVAIMG* left, _KELVAIMG* right);

// The merge of the two pieces' results (the pieces are shifted and marked; the caller frees them).
bool isOverlap(const _OcrRect& a, const _OcrRect& b, int axis, int margin, int shift);
int SetMargeResult(_OcrPageResults* page, const _OcrBlockResults* blocks, uint32_t count);
int MargeResultForLong(_OcrPageResults* top, _OcrPageResults* bottom, _OcrPageResults* out);
int MargeResultForWide(_OcrPageResults* left, _OcrPageResults* right, _OcrPageResults* out);

// ---- Own engine, through the engine loader ----
int32_t checkTNOCRModule();
int32_t initialize_TNOCR();
int32_t setLanguage_TNOCR(const int32_t* id);
int32_t setLanguage_TNOCR_PDFExport(const int32_t* id);
int32_t finalize_TNOCR();
int32_t getText_TNOCR(const _KELVAIMG* image, _OcrLineResults* line);
int32_t getALLText_TNOCR(const _KELVAIMG* image, _OcrPageResults* page);
bool TNOCR2QUELTOCR(const void* layout, const _KELVAIMG* image, _OcrPageResults* page);
int ConvertColorOrderColor(uint8_t* pixels, int width, int height, int bytesPerLine);
int ConvertColorOrderBW(uint8_t* pixels, int width, int height, int bytesPerLine);
// Closes the loader and forgets the engine's language (tests only: a process keeps its loader).
void ResetOwnEngineState();

// ---- Text, path and platform operations ----
wchar_t* trim_end(wchar_t* s);
wchar_t* line_trim_end(wchar_t* s);
void NewlineToSpace(wchar_t* s);
bool wEmpty(const wchar_t* s);
// The platform string is UTF-8 here; returned wide strings live until the current call's scope ends.
wchar_t* convertString2Wchart(const std::string* s);
std::string* convertWchart2string(const wchar_t* s);
const wchar_t* itemLengthLimit(const wchar_t* s, int maximum);
int ExchangeKanaChar(const wchar_t* src, wchar_t* dst);
uint32_t convertCharCodeToWCHAR(uint16_t code, int engineLanguage);
// Writes the wrapper's folder into buffer (size bytes, the callers use 264); 1 on failure or overflow.
int getModulePath(char* buffer, size_t size = 264);
std::string* getFilePath_OC(const char* name);
const wchar_t* getFilePath_C(const char* name);
bool IsNative();
bool IsArm();
bool useAIModule(bool receipt);

// Storage of the strings the operations above return, released when the outermost CallScope closes.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};
wchar_t* KeepWide(std::wstring s);
std::string* KeepString(std::string s);

// ---- Text recognition ----
// Builds the line's text from its characters (spaces folded, filtered symbols dropped); 0 or -1.
int32_t createOcrResultString(_OcrLineResults* line);
// The text of every line the card and receipt readings recognised (the blocks after the first); false
// when one cannot be built.
bool createLineTexts(_OcrPageResults* results);
// Keeps the one-bit image the layout was read from in the results (`work` converted, or `image` when it
// already is one bit); a conversion that fails leaves none. False only when no memory is left for it.
bool keepAnalysedImage(const _KELVAIMG& work, const _KELVAIMG* image, _OcrPageResults* results);
// The one-bit form of `work` (converted by its depth, or a copy of `image` when it already is one bit):
// 0, or the conversion's code with `mono`'s pixels to be freed.
int ToMonoImage(const _KELVAIMG& work, const _KELVAIMG* image, _KELVAIMG* mono);
int32_t CreateOCRKELVAimg(const _KELVAIMG* source, bool swapColour, bool invertMono, _KELVAIMG* target,
                          int32_t device);

// ---- Recognition language table ----
inline constexpr int kLangSlots = 28;
inline constexpr int kEngineOwn = 1;
inline constexpr int kEngineOutside = 2;
struct EngineSelect {
    int32_t language;
    int32_t engine;
};
extern const EngineSelect g_engineSelectTbl[];
// The languages, engine, symbol filter and countries of the calling thread's recognitions. A thread
// that has set none (no wrpSetLanguage, wrpSetCountry or recognition that changed them) takes, at the
// start of each wrapper call, the ones last set on any thread; a change made during a call is handed
// on as the last set when the call ends. So each of two threads that set their languages and then
// recognise reads with its own, and a thread that only recognises reads with the process's.
extern constinit thread_local int32_t g_recogLangID[kLangSlots];
extern constinit thread_local int32_t g_recogLangIDNum;
extern constinit thread_local int32_t g_recogEngineID;
using RejectSymbolFilter = bool (*)(int32_t code);
extern constinit thread_local RejectSymbolFilter g_lpfnIsRejectSymbol;
extern const int32_t rejectSymbolTable[43];
extern constinit thread_local int32_t g_recognizeCountry;
extern constinit thread_local int32_t g_receiptCountryForAI;
// The start and end of the calling thread's outermost wrapper call (CallScope calls them).
void BeginLanguageCall();
void EndLanguageCall();
// The calling thread sets its languages or country: from now on it reads with its own, even where they
// equal the ones it took.
void OwnLanguageState();
int Get_g_recogLangIDNum();
const int32_t* Get_g_recogLangID();
// The engine of a language id, or 0 when the id is not in the table.
int32_t EngineForLanguage(int32_t language);
// The outside runtime's code of a language id, or -1.
int32_t OutsideCodeForLanguage(int32_t language);
// The own engine's language identifier, or 0.
int32_t OwnEngineIdForLanguage(int32_t language);
bool IsRejectSymbolCJK(int32_t code);
// Back to the state at load, for every thread; the calling thread keeps its own state from now on.
void ResetLanguageState();

} // namespace ocrhub
