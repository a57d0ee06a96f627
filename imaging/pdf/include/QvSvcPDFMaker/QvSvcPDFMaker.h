// QvSvcPDFMaker: writes PDF files of image pages with an invisible OCR text layer, reads page
// images, sizes, bitmaps and contents back out of PDF files, and edits existing PDF files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVPDF_EXPORT __attribute__((visibility("default")))

// ---- Result codes ----
// The writing, reading and inspection functions return one of these (0 success). A number keeps
// one meaning per function; where two functions give one number different meanings, both names
// are listed.
enum {
    QVPDF_NO_ERR = 0,
    QVPDF_ERR_FAILED = -1,            // no document, context or buffer could be made; unknown colour space
    QVPDF_ERR_PARAMETER = -2,         // missing or out-of-range argument, unknown handle
    QVPDF_ERR_FILE_EXISTS = -3,       // create and save: a file is already at the path
    QVPDF_ERR_URL = -3,               // attribute by URL: no file at the URL
    QVPDF_ERR_FILE_NOT_FOUND = -4,    // page count, merge, set attributes: no such file
    QVPDF_ERR_PAGE_INDEX = -5,        // page functions: no page of that index
    QVPDF_ERR_NO_INFO = -5,           // attribute by URL: the file has no document information
    QVPDF_ERR_PASSWORD = -5,          // whole-file and page operations: the file needs a password
    QVPDF_ERR_PAGE_DATA = -6,         // a page entry, image or text that cannot be read
    QVPDF_ERR_NO_STRING = -6,         // attribute by URL: no string of that name
    QVPDF_ERR_WRITE = -7,             // whole-file operations: the result could not be written
    QVPDF_ERR_KEY_TEXT = -7,          // attribute by URL: the key has no one-byte text form
    QVPDF_ERR_PARAM_MISSING = -50,    // image and colour-space analysis: missing argument or entry
    QVPDF_ERR_STRUCTURE = -108,       // image and colour-space analysis: a structure that cannot be read
    QVPDF_ERR_NO_TEMP_FOLDER = -4960, // no temporary folder could be named
};
// Results of the text-layer functions.
enum {
    QVPDF_TEXT_NO_LINE = 6, // nothing to draw, or missing arrays
    QVPDF_TEXT_NO_FONT = 10 // no font for the language
};

// ---- Opaque objects of the library ----
typedef struct QvPDFDocument* QvPDFDocumentRef; // an open PDF file
typedef struct QvPDFPage* QvPDFPageRef;         // a page of an open document, owned by it
typedef struct QvImage* QvImageRef;             // an image to place on a page
typedef struct QvPDFContext* QvPDFContextRef;   // a PDF file being written

typedef struct QvRect {
    double x, y, width, height;
} QvRect;

// Opens a PDF file. password may be NULL: an encrypted file then opens only when its user
// password is empty, and otherwise opens locked (no pages). A wrong password fails (NULL).
QVPDF_EXPORT QvPDFDocumentRef QvPDFDocumentCreateWithPath(const char* path, const char* password);
QVPDF_EXPORT void QvPDFDocumentRelease(QvPDFDocumentRef doc);
QVPDF_EXPORT int QvPDFDocumentGetNumberOfPages(QvPDFDocumentRef doc);
QVPDF_EXPORT int QvPDFDocumentIsEncrypted(QvPDFDocumentRef doc);
QVPDF_EXPORT int QvPDFDocumentIsUnlocked(QvPDFDocumentRef doc);
QVPDF_EXPORT int QvPDFDocumentUnlockWithPassword(QvPDFDocumentRef doc, const char* password);
// pageNumber counts from 1; the page belongs to the document (NULL when out of range).
QVPDF_EXPORT QvPDFPageRef QvPDFDocumentGetPage(QvPDFDocumentRef doc, int pageNumber);
QVPDF_EXPORT QvPDFDocumentRef QvPDFPageGetDocument(QvPDFPageRef page);
QVPDF_EXPORT int QvPDFPageGetPageNumber(QvPDFPageRef page);

// Images. A JPEG image keeps its bytes unchanged (NULL when the data have no frame header).
QVPDF_EXPORT QvImageRef QvImageCreateWithJPEGData(const void* data, size_t length);
// A JPEG image of a file's bytes, unchanged (NULL when the file has no frame header). The file
// stays open while the image lives and its bytes go to the PDF straight from it when the page is
// added; a file that is shorter by then fails the page.
QVPDF_EXPORT QvImageRef QvImageCreateWithJPEGFile(const char* path);
// Raw samples: bitsPerPixel 1 (0 black, 1 white, leftmost pixel in the high bit), 8 (grey),
// 24 (R, G, B) or 32 (first byte unused, then R, G, B). The samples are copied.
QVPDF_EXPORT QvImageRef QvImageCreateWithSamples(int width, int height, int bitsPerPixel, int bytesPerRow,
                                                 const void* data);
QVPDF_EXPORT void QvImageRelease(QvImageRef image);
QVPDF_EXPORT int QvImageGetWidth(QvImageRef image);
QVPDF_EXPORT int QvImageGetHeight(QvImageRef image);
QVPDF_EXPORT int QvImageGetBitsPerPixel(QvImageRef image);
QVPDF_EXPORT int QvImageGetBytesPerRow(QvImageRef image);
QVPDF_EXPORT const void* QvImageGetData(QvImageRef image, size_t* length);
QVPDF_EXPORT int QvImageIsJPEG(QvImageRef image);

// ---- Records shared with the image framework and the OCR wrapper ----
#include "qv/pixel/ImageRecords.h" // KELVAIMG

// The OCR page records (_OcrPageResults and its blocks, lines and characters) of the OCR wrapper.
#include "ocrhub/OcrResults.h"

// Image description returned by the extraction and description functions.
#pragma pack(push, 2)
typedef struct ImageDescription_QueltPDFLib {
    int32_t idSize;
    uint32_t cType;
    int32_t resvd1;
    int16_t resvd2;
    int16_t dataRefIndex;
    int16_t version;
    int16_t revisionLevel;
    int32_t vendor;
    int32_t temporalQuality;
    int32_t spatialQuality;
    int32_t width;
    int32_t height;
    int32_t hRes;
    int32_t vRes;
    int32_t dataSize;
    int16_t frameCount;
    char name[32];
    int16_t depth;
    int16_t clutID;
} ImageDescription_QueltPDFLib;
#pragma pack(pop)
typedef ImageDescription_QueltPDFLib** ImageDescriptionHandle_QueltPDFLib;
QVPDF_EXPORT void QvSvcPDFDisposeImageDescription(ImageDescriptionHandle_QueltPDFLib handle);
QVPDF_EXPORT void QvSvcPDFFreeData(void* data);

// ---- Writing ----
QVPDF_EXPORT int QvSvcPDFCreateEmptyFileWithQuartz(const char* path, QvPDFContextRef* outHandle);
QVPDF_EXPORT int QvSvcPDFAddImageWithQuartz(QvPDFContextRef handle, QvImageRef image, _OcrPageResults* ocr,
                                            int langID, int hRes, int vRes, QvRect pageRect);
QVPDF_EXPORT int QvSvcPDFAddPDFPageWithQuartz(QvPDFContextRef handle, QvPDFPageRef page, _OcrPageResults* ocr,
                                              int langID);
QVPDF_EXPORT int QvSvcPDFAddPDFPageWithQuartz_2(QvPDFContextRef handle, QvPDFPageRef page,
                                                _OcrPageResults* ocr, int langID, int rebuildMonochrome);
// Protects the document being written with `password` (its user and owner password; AES-256): every
// string and stream is written encrypted. Only before the first page; QVPDF_ERR_PARAMETER after it,
// for an empty password or an unknown handle, QVPDF_ERR_FAILED when no encryption key can be made.
QVPDF_EXPORT int QvSvcPDFSetPasswordWithQuartz(QvPDFContextRef handle, const char* password);
// Marks the document being written as a work file: one that a later step reads back or copies
// (and flushes its own copy) before anything relies on it, and that nobody keeps. Its save still
// names it only when it is complete, but leaves its bytes to the system instead of waiting for them
// to reach the disk. Files for the user's folders are never marked. QVPDF_ERR_PARAMETER for an
// unknown or saved handle.
QVPDF_EXPORT int QvSvcPDFSetWorkFileWithQuartz(QvPDFContextRef handle);
QVPDF_EXPORT int QvSvcPDFSetPDFAttributeWithQuartz(QvPDFContextRef handle, const char* key,
                                                   const char* value);
QVPDF_EXPORT int QvSvcPDFGetPDFAttributeWithQuartz(QvPDFContextRef handle, const char* key,
                                                   const char** outValue);
QVPDF_EXPORT int QvSvcPDFGetPDFAttributeWithQuartzByURL(const char* path, const char* key,
                                                        const char** outValue);
QVPDF_EXPORT int QvSvcPDFGetPDFPageCountWithQuartz(const char* path, int* outCount);
// Finishes the file and frees its writing context; the handle must not be used again. A file
// that cannot take its name is never dropped: see the status form below, which the void form
// calls (logging what it returns).
QVPDF_EXPORT void QvSvcPDFSavePDFWithQuartz(QvPDFContextRef* handle);
// The save with its outcome: 0 saved under the name given at create; QVPDF_ERR_FILE_EXISTS when a
// file appeared at that name meanwhile, and QVPDF_ERR_WRITE when naming or flushing failed: the
// complete document is then kept beside it under a free name ("name-1.pdf", ...) whose path is
// stored in *outKeptPath (free it with QvSvcPDFFreeData; NULL when nothing could be kept, as
// after a failed write); QVPDF_ERR_PARAMETER for an unknown or already saved handle.
QVPDF_EXPORT int QvSvcPDFSavePDFWithQuartzStatus(QvPDFContextRef* handle, char** outKeptPath);
QVPDF_EXPORT void QvSvcPDFFreeFramework(void);

QVPDF_EXPORT int DrawTextIntoPDFWithQuartz(_OcrPageResults* ocr, QvPDFContextRef handle, int langID);
QVPDF_EXPORT const char* GetLanguageFontWithID(int langID);
// One line of the text layer: UTF-16 units, rectangle in points (x0, y0 lower left; x1, y1 upper
// right), vertical writing flag, language, font size in points. 0; 6 no line; 10 no font.
QVPDF_EXPORT int DrawOneLine2PDFPage(const uint16_t* units, int count, QvPDFContextRef handle, int x0, int y0,
                                     int x1, int y1, int vertical, int langID, int fontSize);
// Font ids of the fonts the text layer can use; 0, or 6 for missing arrays.
QVPDF_EXPORT int GetFontIDLayout(int* ids, int* count, uint32_t systemVersion, int langID);
QVPDF_EXPORT int DrawPDFForArabic(void* first, void* second, int value);

// ---- Page images, sizes and bitmaps ----
QVPDF_EXPORT int QvSvcPDFAcquireImageWithQuartz(QvPDFDocumentRef doc, int pageIndex, void** outData,
                                                ImageDescriptionHandle_QueltPDFLib* outDesc,
                                                int* outRotation);
QVPDF_EXPORT int QvSvcPDFAcquireImageWithQuartz_Update(QvPDFDocumentRef doc, int pageIndex, void** outData,
                                                       ImageDescriptionHandle_QueltPDFLib* outDesc,
                                                       int* outRotation);
// box: 0 media, 1 crop, 2 bleed, 3 trim, 4 art.
QVPDF_EXPORT int QvSvcPDFGetPageSizeInfo(QvPDFPageRef page, int box, int* depth, int* hRes, int* vRes,
                                         int* width, int* height);
QVPDF_EXPORT int QvSvcPDFAcquireBitmapWithQuartz(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                                 ImageDescriptionHandle_QueltPDFLib* outDesc);
QVPDF_EXPORT int QvSvcPDFAcquireBitmapWithQuartz_2(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                                   ImageDescriptionHandle_QueltPDFLib* outDesc, int invert);
QVPDF_EXPORT int QvSvcPDFAcquireColorBitmapWithQuartz(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                                      ImageDescriptionHandle_QueltPDFLib* outDesc, int vRes,
                                                      int hRes);
// The rows a page is drawn into: called once with the page's width and height, gives the first row and
// in *rowBytes the bytes from one row to the next (at least 3 * width); null when there are none.
typedef unsigned char* (*QvSvcPDFRGBRowsFn)(int width, int height, size_t* rowBytes, void* context);
// The page as QvSvcPDFAcquireColorBitmapWithQuartz draws it, at the same resolution and size and with
// the same colours, drawn 3 bytes a pixel (R, G, B) into the rows `rows` gives, without the 32-bit
// copy; the bytes after a row's pixels are left as they are. *drawnWidth and *drawnHeight receive the
// part the renderer drew, from the top left: the pixels outside it are the white fill (whose unused
// byte in that function's bitmap is 0xFF, not 0). *outDesc describes the page as that function's
// does. 0, QVPDF_ERR_PARAMETER, or that function's errors (QVPDF_ERR_FAILED also when `rows` gives
// none).
QVPDF_EXPORT int QvSvcPDFDrawColorPageRGB(QvPDFDocumentRef doc, int pageIndex, int vRes, int hRes,
                                          QvSvcPDFRGBRowsFn rows, void* context, int* drawnWidth,
                                          int* drawnHeight, ImageDescriptionHandle_QueltPDFLib* outDesc);
QVPDF_EXPORT int QvSvcPDFAcquireCGImageWithQuartz(QvPDFDocumentRef doc, int pageIndex, QvImageRef* outImage,
                                                  ImageDescriptionHandle_QueltPDFLib* outDesc);
QVPDF_EXPORT int QvSvcPDFAcquireCGImageWithQuartz2(QvPDFDocumentRef doc, int pageIndex, QvImageRef* outImage,
                                                   ImageDescriptionHandle_QueltPDFLib* outDesc);
QVPDF_EXPORT int QvSvcPDFGetIsContainsSMaskFlagWithQuartz(QvPDFDocumentRef doc, int pageIndex,
                                                          uint8_t* outFlag);
QVPDF_EXPORT int ParserDPIFromPDFFileWithPageIndex(QvPDFDocumentRef doc, int pageIndex);
// The page's own turn in *outDegrees: its Rotate entry as the page renderer reads it, an integer taken
// modulo 360 with its sign (-90 stays -90), 0 without one; 0, or QVPDF_ERR_PARAMETER /
// QVPDF_ERR_PAGE_INDEX.
QVPDF_EXPORT int QvSvcPDFGetPageRotation(QvPDFDocumentRef doc, int pageIndex, int* outDegrees);

// ---- Page contents ----
#define QVPDF_CONTENTS_HAS_TEXT 0x01
#define QVPDF_CONTENTS_VISIBLE_TEXT 0x02
#define QVPDF_CONTENTS_SIGNATURE 0x04
#define QVPDF_CONTENTS_ANNOTATION 0x08
#define QVPDF_CONTENTS_ENCRYPTED 0x10
#define QVPDF_CONTENTS_TOUNICODE 0x20
#define QVPDF_CONTENTS_ARTIFACT 0x40
QVPDF_EXPORT int QvSvcPDFAcquirePageContents(const char* path, int pageIndex, int* flags);
QVPDF_EXPORT int QvSvcPDFAcquirePageContentsWithDoc(QvPDFDocumentRef doc, int pageIndex, int* flags);
// Text results are malloc'ed, zero-terminated; free them with QvSvcPDFFreeData. NULL: none.
QVPDF_EXPORT char* GetContentsStringFromPDFPage(QvPDFPageRef page, int contentIndex);
QVPDF_EXPORT char* GetContentsStringFromPDFDoc(QvPDFDocumentRef doc, int pageIndex, int contentIndex);
QVPDF_EXPORT char* GetContentsStringFromPDF(const char* path, int pageIndex, int contentIndex);
QVPDF_EXPORT void* GetNoTextContentsDataFromPDF(const char* path, int pageIndex, int contentIndex,
                                                size_t* length);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Editing existing files (each writes a new destination and never changes its source) ----
QVPDF_EXPORT uint8_t QvSvcPDFRemoveTextOfPages(const char* source, const char* dest, const int* pageIndexes,
                                               int count);
QVPDF_EXPORT uint8_t QvSvcPDFExchangeFilePages(const char* path, const int* repairIndexes, int count,
                                               const char* const* sourcePaths, const int* sourceIndexes,
                                               const char* dest);
QVPDF_EXPORT uint8_t QvSvcPDFExchangeFilePagesEx(const char* path, const int* repairIndexes, int count,
                                                 const char* const* sourcePaths, const int* sourceIndexes,
                                                 const char* dest, const char* creator);
QVPDF_EXPORT uint8_t QvSvcPDFProcessFilePages(const char* source, const int* removeIndexes, int removeCount,
                                              const int* rotateIndexes, const int* rotateAngles,
                                              int rotateCount, const char* dest);
// Why the calling thread's last page operation above returned false: QVPDF_ERR_PASSWORD for an
// encrypted file that does not open with the empty password (one that does is edited and keeps
// its encryption), QVPDF_ERR_PARAMETER for bad arguments,
// QVPDF_ERR_FAILED for a file that could not be read or a result that could not be written;
// QVPDF_NO_ERR after a success.
QVPDF_EXPORT int QvSvcPDFGetLastEditStatus(void);
// Indexes of the pages whose fonts map to Unicode; never NULL (free with QvSvcPDFFreeData).
QVPDF_EXPORT int* QvSvcPDFGetNeedExchangeIndexFromFile(const char* path, int* outCount);

// ---- Whole files ----
QVPDF_EXPORT int QvSvcPDFMergePDFWithKit(const char* first, int firstPage, int firstCount, const char* second,
                                         int secondPage, int secondCount, const char* output);
QVPDF_EXPORT int QvSvcPDFExchangePDFWithKit(const char* path, const char* source, const int* targetIndexes,
                                            int count, const char* output);
QVPDF_EXPORT int QvSvcPDFSetPDFAttributeWithKit(const char* path, const char* const* keys,
                                                const char* const* values, int count);
QVPDF_EXPORT uint8_t QvSvcPDFSetPDFVersion(const char* path, int minorVersion);

#ifdef __cplusplus
}
#endif
