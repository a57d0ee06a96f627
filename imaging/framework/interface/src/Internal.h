// Internal interface of the image service framework: the process-wide state, the log, the primitive
// wrappers and the helpers that the units share. Kept apart from the public header so that units which
// bind the primitive library can include its declarations too.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace cv {
class Mat;
}

struct QVSVC_IMAGE_GLOBAL_PARAMS;
struct QVSVC_IMAGE_PARAMS;
struct KELVAIMG;
struct QvBlankInfo;
struct QvSheetRes;
struct QVSVC_IMAGE_PARAMS_ALL;
struct QvPDFContext;
struct QVSVC_CFG_COMMON;
struct IppiSize;
struct IppiRect;

extern "C" __attribute__((visibility("default"))) void* g_pIPPDylib;

namespace qvfw {

// Largest image the framework allocates or reads, in pixels (exclusive).
constexpr int64_t kMaxPixels = 92409264;

// ---- Handles ----
char** NewHandle(size_t size);
void DisposeHandle(void* handle);
size_t GetHandleSize(const void* handle);
bool SetHandleSize(void* handle, size_t size);
ImageDescriptionExHandle NewDescHandle();

// ---- Console log line and text/image log ----
void ConsoleLogPrint(uint16_t line, const char* sourcePath, const char* function, uint32_t code,
                     const char* message);
// The formatted console line, as ConsoleLogPrint writes it.
std::string FormatConsoleLine(uint16_t line, const char* sourcePath, const char* function, uint32_t code,
                              const char* message);
// Tests watch the console lines through this sink (empty: none).
void SetConsoleSink(std::function<void(const std::string&)> sink);

#define QVFW_LOG(function, code, message)                                                                    \
    ::qvfw::ConsoleLogPrint(static_cast<uint16_t>(__LINE__), __FILE__, function,                             \
                            static_cast<uint32_t>(code), message)

int WriteIMGLogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteQVIMGToFile(QVIMG* image, ImageDescriptionExHandle desc, const char* step);
int WriteQVIMGToBMP(QVIMG* image, int32_t dpi, const char* path);
void WriteIMGLogToFileImg(QVIMG* image, const char* imageLabel, ImageDescriptionExHandle desc,
                          const char* descLabel);
void WriteIMGLogToFileTime(uint32_t start, uint32_t end);
void WriteIMGLogToFileBlankInfo(const QvBlankInfo* info);

// Framework code for an inner code (out of memory, disk full, parameter, other).
uint32_t FrameworkCode(int32_t inner);

// ---- Process-wide state ----
struct State {
    bool initialised = false;
    uint8_t series = 0;
    int logPage = 0;
    bool memoryCheck = false;
    std::string imageLogFolder;
    uint8_t* escanLUT = nullptr;
    uint8_t* cubeTable = nullptr;   // 256^3 entries of 3 bytes
    uint8_t* cubeTable2 = nullptr;  // model 32: built from the data of model 50
    uint8_t* currentCube = nullptr; // read through CurrentCube(), which waits until it is filled
    // Fills the cube tables after initialisation while the first page is read; ended by
    // WaitForCubes() (under cubeLock) before a table is read or freed, and at exit.
    std::thread cubeFiller;
    std::mutex cubeLock;
    uint32_t gammaOwned = 0; // 2 document, 4 carrier-sheet normal, 8 carrier-sheet document, 16 card
    int64_t adjPosMm = 0;
    int64_t adjPosMmForEScan = 0;
    bool disableBlankBleedThrough = false;
    int32_t blankSensitivity = 0;
    int32_t blankFilterSize = 0;
    int32_t qCloudINI = 0;
    int dateOrder = 1;
    void* ocrWrapper = nullptr;
    void* ocrResultStore = nullptr;
    void* photoLibrary = nullptr;
    void* photoEntries[6] = {};
    void* sinCosTable = nullptr;
    void* ocrPackInfo = nullptr;
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();
};
State& state();
QVSVC_IMAGE_GLOBAL_PARAMS& globalParams();
QVSVC_IMAGE_PARAMS& imageParams();

// The series of a model number; `previous` for numbers above 52.
uint8_t SeriesForModel(uint8_t model, uint8_t previous);
// Reads the settings file into the state and the caller's log mode.
void ReadSettings(QVSVC_IMAGE_GLOBAL_PARAMS* caller);
std::string SettingsPath();

// The folder the framework's neighbour libraries are loaded from: $QV_LIBRARY_DIR when set, else the
// folder holding this library.
std::string LibraryDir();
// The framework's resource folder (tone tables, colour-table data).
std::string ResourceDir();

// Decodes a compressed image as cv::imdecode does with `flags` (cv::ImreadModes), into `out`; false
// (out empty) when it does not decode. The codecs are a neighbour library, libQvSvcImgDecode.so, loaded
// on the first call: they bring a hundred more libraries into a process, whose loading a process would
// otherwise pay at its start whether it ever decodes an image or not.
namespace cvdecode {
bool Decode(const uint8_t* data, size_t length, int flags, cv::Mat& out);
} // namespace cvdecode

// ---- Primitive library ----
void* LoadIPPLib();
bool IsNative();
bool IsArm();
int32_t IppInit();
OSErr DeskewImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t interpolation,
                         int32_t fill, double angle);
OSErr RotateImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t interpolation,
                         double angle);
OSErr ipplibRotateImage(ABITMAP* canvas, ABITMAP* source, QVIMG** out, double angle);
void QVMac_ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift);
OSErr QVMac_ippiRotate_8u_C1R(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* dst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int interpolation);
OSErr QVMac_ippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* dst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int interpolation);
// Turns an 8- or 24-bit bitmap by the angle (degrees) into the caller's destination; -1003 for another
// depth (the destination untouched) or when the library fails.
int32_t iplRotateImageEx(ABITMAP* destination, const ABITMAP* source, bool centred, double angle);
OSErr ResizeImageWithIPPEx(QVIMG* src, QVIMG** out, int32_t interpolation, int32_t fromResolution,
                           int32_t toResolution);
// Allocates the description handle into *descSlot (after a successful look-up) and decodes.
OSErr ReadJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle* descSlot, QVIMG** out,
                      int32_t flag);
OSErr ReadSplitJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out);
OSErr CompressJPEGWithIPP(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                          uint8_t** outData, int32_t* outLength);
OSErr CompressJPEGWithIPPEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                            uint8_t** outData, int32_t* outLength);

// ---- Image utilities ----
OSErr NewQVIMG(QVIMG** out, const QVRect* rect, uint8_t depth);
void DisposeQVIMG(QVIMG* image);
OSErr ConvertARGB2RGB(QVIMG* image);
OSErr ConvertRGB2ARGB(QVIMG* image);
OSErr ConvertRGB2BGR(QVIMG* image);
OSErr ReadToQVIMG(QVIMG** outImage, ImageDescriptionExHandle* outDesc, const char* path);
int ReadQVIMGFromPath(QVIMG** outImage, ImageDescriptionExHandle* outDesc, const char* path);
unsigned char* ConvertCToPascalString(const char* text);
bool ReadKELVAIMGFromFile(const char* path, int32_t page, KELVAIMG* out);
bool ReadKELVAIMGFromJPGPath(KELVAIMG* out, const char* path);
bool ReadKELVAIMGFromPDFPath(KELVAIMG* out, const char* path, int32_t page);
// A grey (depth 8) or 32-bit plain pixel buffer with 16-byte rows, standing in for a bitmap context.
struct BitmapContext {
    uint8_t* data = nullptr;
    int32_t width = 0, height = 0, rowBytes = 0, depth = 0;
};
BitmapContext* CreateBitmapContext(int32_t width, int32_t height, int32_t depth);
// The description of a QVIMG's pixels for drawing.
struct BitmapInfo {
    int64_t width, height, bitsPerComponent, bitsPerPixel, rowBytes, size;
    uint32_t bitmapFlags; // 6: first byte of each pixel skipped
    void* colorSpace;     // always null here
    uint8_t* data;
    void* reserved;
};
int32_t readBitmapInfoByDepth(const QVIMG* image, BitmapInfo* info, int32_t depth);
void ReleaseBitmapContext(BitmapContext* context);

// ---- Tone ----
int32_t CreateGammaConvertLUT(uint8_t** slot, double gamma);
int32_t CreateGammaConvertLUTInv(uint8_t** slot);
int32_t CreateDarkGammaConvertLUT(int32_t white, int32_t black, int32_t maximum, uint8_t** slot,
                                  double gamma);
void ReleaseGammaLUT(uint8_t* table);
OSErr GammaConvert(QVIMG* image, const uint8_t* table);
int32_t CreateGammaCorrectImageEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t unused, int32_t type,
                                  QVIMG** outImage, ImageDescriptionExHandle* outDesc);
int32_t GammaConvertForEScan(QVIMG* image);
int32_t LoadGammaLUTsForEScan();
struct SharpenFrame {
    int32_t depth, width, height, rowBytes;
};
int32_t DoUSM(uint8_t* pixels, int32_t unused, const SharpenFrame& frame);
int32_t MAC_DoUSM(QVIMG* image, uint8_t mode);
int32_t ReadGammaLUT(char** url, uint8_t** table);
int32_t ReadGammaLUTForDoc(char** url, uint8_t** table);

// ---- Error diffusion (ErrorDifusion2 sets bits for black, the others for white) ----
struct DiffusionLevels {
    uint8_t white, black, diffuse, floor, edge;
};
// The grey level 10 ... 239 that best splits a histogram of percentages into a dark and a light class
// (the lower on equal cost).
int32_t HistogramSplit(const double* percent);
// The working levels of a page threshold (before clamping) and a darkness setting.
DiffusionLevels WorkingLevels(int32_t threshold, int32_t darklevel);
OSErr ErrorDifusion(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel,
                    int32_t* reserved);
OSErr ErrorDifusion2(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel,
                     int32_t* reserved);
OSErr ErrorDifusion3(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel,
                     int32_t* reserved);
OSErr ErrorDifusion5(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out, int32_t darklevel,
                     int32_t* reserved);
bool ErrorDifusion_free(KELVAIMG* source, void* sourceParams, KELVAIMG* result, void* resultParams);
bool img_slice_make(const KELVAIMG* source, int32_t* outThreshold);
void img_gray_scale_2(const uint8_t* src, int32_t srcRowBytes, int32_t dx, int32_t dy, uint8_t* dst,
                      int32_t dstRowBytes);
// 2x enlargement of the source's rectangle into the caller's buffer; scale[0] must be 20.
int32_t Kelva_gray_scale(const KELVAIMG* source, const int32_t* scale, KELVAIMG* result);
int32_t Kelva_gray_scale_free(void*, void*, KELVAIMG* result, void*);

// ---- Show-through and colour tables ----
// The knee of a model's show-through curve for a level (-5 ... +5; others as 0).
int32_t ShowThroughKnee(uint8_t model, int32_t level, bool mono);
// Tone tables: 0 colour and grey, 1 carrier-sheet colour and grey, 2 black and white, 3 carrier-sheet
// black and white, 4 carrier-sheet photo; null until built.
const uint8_t* ShowThroughTable(int32_t which);
int32_t MakeLUTRBTTbl();
int32_t MakeLUTRBTTbl_Dazu(QVIMG* page, void* reserved);
void DoHSGConv2(KELVAIMG* image, const uint8_t* table);
int32_t RemovalBleedThrough_Dazu(QVIMG* page, ImageDescriptionExHandle desc,
                                 const QVSVC_CFG_COMMON* pageParams, int32_t reserved1, int32_t outputDepth,
                                 int32_t reserved2);
int32_t RemovalBleedThrough(QVIMG* page, ImageDescriptionExHandle desc, const QVSVC_IMAGE_PARAMS* pageParams,
                            int32_t outputDepth);
bool MakeLUTTblForCSPhoto(int32_t whitePoint, int32_t blackPoint);
void DoHSGConvForCSPhoto(KELVAIMG* image, int32_t whitePoint, int32_t blackPoint);
bool ColorSpaceConv(const KELVAIMG* source, KELVAIMG* destination);

// ---- JPEG files ----
OSErr WriteQVIMGToJPEG(QVIMG* page, ImageDescriptionExHandle desc, int32_t compression, int32_t saveMode,
                       char** url);
int32_t DoJPG_Test(QVIMG* page, ImageDescriptionExHandle desc, const char* url);

// ---- JPEG stream utilities ----
uint8_t QTJPEG_FindNextMarker(const uint8_t* stream, uint32_t* cursor, uint32_t length);
OSErr QTJPEG_HandleSOFMarker(uint8_t* stream, uint32_t* cursor, uint32_t length,
                             ImageDescriptionExHandle desc, bool skip, bool halveWidth);
OSErr QTJPEG_HandleAPPOMarker(uint8_t marker, const uint8_t* stream, uint32_t* cursor, uint32_t length,
                              ImageDescriptionExHandle desc, bool* extension);
OSErr QTJPEG_ReadJPEGHeader(uint8_t* stream, uint32_t* length, ImageDescriptionExHandle desc,
                            bool halveWidth);
OSErr QTJPEG_FindJPEGMarker(uint8_t marker, const uint8_t* stream, uint32_t length, uint32_t* position,
                            uint32_t* segmentLength);
OSErr QTJPEG_ChangeHeight(uint8_t* stream, uint32_t length, int32_t height);
OSErr QTJPEG_SplitJPEG(uint8_t** stream, uint8_t** second, uint32_t* length, uint32_t* secondLength,
                       ImageDescriptionExHandle* outDesc);
OSErr QTJPEG_ReadJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc, QVIMG** out,
                      int32_t option);
OSErr QTJPEG_ReadSplitedJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle desc,
                             QVIMG** out, int32_t option);
OSErr QTJPEG_ReadJPEGForSubImage(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc,
                                 QVIMG** out, int32_t bandHeight, int32_t bandTop);
OSErr QTJPEG_CompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t qualityId, int32_t reserved,
                          char*** outStream);
OSErr QTJPEG_SaveImgFile(char*** stream, uint32_t length, int32_t fileMode, char** url, const char* comment);
OSErr AutoSize(QVIMG* src, int32_t* size, const int32_t* topLeft, const int32_t* bottomRight,
               int32_t reserved, QVIMG** outCopy);

// ---- Files ----
// A malloc'ed copy of a path (a file URL).
char* NewURL(const std::string& path);
// An empty new file at the URL's path (never replacing one); its status goes to specOut.
int32_t CreateFileWithUrl(const char* url, struct stat* specOut);
int32_t CreateFile(const char* url, struct stat* specOut);
// The user's temporary folder (the suite's work folder), with the framework's folder and a sub-folder
// inside when asked; made when missing. *pathOut is a malloc'ed path.
int32_t GetTempFolder(char** pathOut, const char* subFolder, int32_t underFrameworkFolder);
// $DAZU, else the user's desktop folder; *pathOut is malloc'ed.
int32_t CreateUserDazuFolderPath(char** pathOut);
int32_t GetHandleCopy(const void* handle, char*** copyOut);

// Temporary scan files and PDF pages.
int32_t WriteScanTempFile(const void* data, int32_t length, char** outURL, const char* subFolder,
                          int32_t launcherType, const char* prefix, int32_t kind);
int32_t WriteScanTempFileToFloder_Dazu(const void* data, int32_t length, char** outURL, const char* folderURL,
                                       const char* prefix, int32_t kind);
void DeleteFile(char** url);
// 0 when the file exists, -43 when not; the URL is released either way. `info` may be null.
int32_t ConvAvailCFURL2FSSpec(char** url, struct stat* info);
int32_t GetVolumeInfo(char** url, uint64_t* freeBytes);
uint32_t GetMacOSVersion();
// A new file URL (malloc'ed) of a name not taken yet in the temporary folder of card-mode files; what
// *url held is released first. 0, -50 (no url), -4960 (no folder), -37 (the name and its numbers up to
// 999 are all taken), -108 or the folder's error.
int32_t GetBizTempFileName(char** url);
// A business card's two one-page PDF files joined into one new file in that folder: the front's first
// page, the back's first page (when a back is given), then the front's further pages. The new file's
// URL is appended to *outText (malloc'ed, may be null). 0, -50 (no front or no text slot), -43 (a PDF
// cannot be opened), -34 (the result cannot be written), -108 or the code of GetBizTempFileName.
int32_t DoBizConvertProcess(const char* frontUrl, const char* backUrl, char** outText);
struct PDFPageImage {
    uint16_t kind; // 0 JPEG-compressed colour or grey page, 2 1-bit page drawn uncompressed
    QVIMG** image;
    ImageDescriptionExHandle desc;
};
int32_t PDF_Start(char** url, QvPDFContext** outContext);
int32_t PDF_AddImage(QvPDFContext* context, PDFPageImage* page, int32_t compressionId, uint32_t* pdfSize,
                     int32_t expectedSize, uint64_t* neededSpace, char** volumeURL, void*, void*);
void PDF_End(QvPDFContext** context);
// The free space of the volume holding a path; tests replace it (empty: the file system's answer).
void SetFreeSpaceHook(std::function<int32_t(const std::string&, uint64_t*)> hook);

// Resolution changes, thumbnails and previews. Results made here have unpadded rows and grey for 1-bit.
int32_t KelvaGetResizePrm(const KELVAIMG* src, KELVAIMG* dst, int32_t target);
int32_t KelvaResize(const KELVAIMG* src, KELVAIMG* dst);
int32_t KelvaMakeThumbnail(const KELVAIMG* src, KELVAIMG* dst);
int32_t KelvaFreeThumbnailImg(KELVAIMG* img);
int32_t KelvaPreviewZoomImage(const KELVAIMG* src, KELVAIMG* dst, int32_t* outResolution);
int32_t QvSvcAutoResoResize(KELVAIMG* img);
int32_t cropImage(const KELVAIMG* source, int32_t width, int32_t height, const uint8_t* windowStart,
                  KELVAIMG* destination);
OSErr QDCreateThumbNailImg(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out);
OSErr QDPreviewZoomImg(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** out, int32_t* outRes);
int32_t QvSvcDoCreatePreviewImageData_Dazu(QVIMG* image, ImageDescriptionExHandle desc, char*** outData,
                                           int64_t* outLength, uint8_t front, QvSheetRes* sheet,
                                           const char* folder);
int32_t QvSvcResoResize_Dazu_EX(QVIMG** image, ImageDescriptionExHandle desc, uint8_t updatePaperLength,
                                int32_t target, QVSVC_IMAGE_PARAMS_ALL* params);

// ---- Neighbour libraries ----
// The two-half stitching handle made at initialisation, or null.
void* SheetjoinHandle();
bool LoadOCRLibAndInit();
void RestOCRLib();
void FreeLUTRBTTbl();
bool GetLutDataCsv(uint32_t* work, uint8_t model, uint8_t variant);
bool InitCalculatedCubicLUT(const uint32_t* work, uint8_t** table);
// The two halves of InitCalculatedCubicLUT: the table's memory (false when there is none), and its
// entries from the 17-node grid `work`.
bool AllocateCubicLUT(uint8_t** table);
void FillCalculatedCubicLUT(const uint32_t* work, uint8_t* table);
// Fills the newly made cube tables from their grids on a thread of its own.
void StartFillingCubes(std::vector<uint32_t> work, uint8_t* table, std::vector<uint32_t> work2,
                       uint8_t* table2);
// Returns once the cube tables are filled.
void WaitForCubes();
// The cube table in use, filled; null when there is none.
const uint8_t* CurrentCube();
int32_t ExtnXferQvImgConvertTosRGB(QVIMG* image, ImageDescriptionExHandle desc);

} // namespace qvfw
