// The flat interface of the OCR wrapper libocrhub. Callers load the library by path and bind every
// function by its plain name.
#pragma once

#include <stdint.h>

#include "ocrhub/OcrResults.h"

#define WRP_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Return codes of every wrp function.
enum {
    WRP_OK = 0,
    WRP_ERR_ARGUMENT = 1, // null image, record or list, count not above 0, device kind not 0 or 1
    WRP_ERR_MEMORY = 2,
    WRP_ERR_IMAGE = 3,       // the working copy of the image could not be made
    WRP_ERR_HANDLER = 4,     // the language-package handler could not be loaded
    WRP_ERR_OWN_LOADER = 16, // the engine loader is missing or incomplete, or the own engine is not loaded
    WRP_ERR_OWN_ENGINE = 18,
    WRP_ERR_OWN_RESULT = 19,
    WRP_ERR_OUTSIDE_INIT = 32,   // the outside engine is not initialised, or its start failed or timed out
    WRP_ERR_OUTSIDE_ENGINE = 34, // the outside engine failed, or the language or format is not supported
    WRP_ERR_LINE_TEXT = 35,
    WRP_ERR_INVOICE_LIBRARY = 36,
    WRP_ERR_OUTSIDE_RUNTIME = 37, // the outside runtime could not be loaded or lacks a function
    WRP_ERR_EXPORT_CANCELLED = 64,
    WRP_ERR_EXPORT_NAME = 65,
    WRP_ERR_EXPORT_DISK = 67,
};

// The error-detail record: a code and a reference to a detail text (null when none).
typedef struct _wrpErrorSpecify {
    int32_t code;
    const char* detail;
} _wrpErrorSpecify;

WRP_EXPORT int32_t wrpInitialize(void);
WRP_EXPORT int32_t wrpFinalize(void);
WRP_EXPORT int32_t wrpGetErrorSpecify(_wrpErrorSpecify* out);

// Languages (wrapper language ids) and device kind (0 scanner, 1 camera) of the next recognitions.
WRP_EXPORT int32_t wrpSetLanguage(int32_t count, const int32_t* ids, int32_t device);
WRP_EXPORT int32_t wrpSetLanguageforPDFExport(int32_t count, const int32_t* ids, int32_t device);
// Lets the engine of these languages get ready for `pages` pages (1 or 2) to be read at once with
// them, while the caller prepares the pages; it changes neither the languages set nor what is read.
WRP_EXPORT int32_t wrpPrepareLanguage(int32_t count, const int32_t* ids, int32_t pages);
// The receipt country: the first id of the list.
WRP_EXPORT int32_t wrpSetCountry(int32_t count, const int32_t* ids);

// Text of the area given by line->rect, of a whole page, and of a page with its one-line-per-block
// layout for title extraction. The caller frees the results with wrpDelResText / wrpDelResLayout.
WRP_EXPORT int32_t wrpGetText(const _KELVAIMG* image, int32_t device, _OcrLineResults* line);
WRP_EXPORT int32_t wrpGetAllText(const _KELVAIMG* image, int32_t device, _OcrPageResults* page,
                                 int32_t* resolution);
WRP_EXPORT int32_t wrpGetLayoutAndAllText(const _KELVAIMG* image, int32_t device,
                                          _OcrPageResults* pKelvaResTitle, _OcrPageResults* pKelvaResPDF);

// A whole business card or receipt (device kind 0 scanner, 1 camera) read as fields: block 0 of the
// page holds one line per field found, typed with the card or receipt field types (card: 1 company,
// 4 name, 7 telephone, 11 mail; receipt: 1 vendor, 2 to 4 year, month and day, 9 total, 10 currency,
// 14 country). 0 on success; 1 bad argument; 2 memory; 34 unsupported language or unreadable page.
WRP_EXPORT int32_t wrpGetCardInfo(const _KELVAIMG* image, int32_t device, _OcrPageResults* page,
                                  uint8_t suggest);
WRP_EXPORT int32_t wrpGetReceiptInfo(const _KELVAIMG* image, int32_t device, int32_t kind,
                                     _OcrPageResults* page, uint8_t suggest);

// One area of a business card (device kind 0) read as the card field `type`: block 0 of the results
// holds its line. With `fitArea` the area is first narrowed to its ink, and written back. The line
// mode is 0, 1 or 2. 0 on success, else the codes above (34: the area could not be read).
WRP_EXPORT int32_t wrpGetCardAreaResult(const _KELVAIMG* image, int32_t device, _OcrRect* area, int32_t type,
                                        int32_t fitArea, uint32_t lineMode, _OcrPageResults* results);
// 1 when the text names a company by one of the keywords of the card language (8 to 11), else 0.
WRP_EXPORT int32_t findKeyWordInCompany(int32_t language, const wchar_t* text);
// One area of a receipt read as the receipt field `type` (not 11): block 0 holds the field's line or
// lines (a date area gives its year, month and day). Arguments and codes as wrpGetCardAreaResult's.
WRP_EXPORT int32_t wrpGetReceiptAreaResult(const _KELVAIMG* image, int32_t device, _OcrRect* area,
                                           int32_t type, int32_t fitArea, uint32_t lineMode,
                                           _OcrPageResults* results);

// Converts the PDF at `input` by recognition into a document of `type` (0 docx, 1 xlsx, 2 pptx, 3 pdf)
// with the languages of wrpSetLanguageforPDFExport and the options of the settings file. The document
// goes to `exportPath` as given when `overwrite` is set; else to `exportPath`, or without one to the
// input with the format's extension, an existing name taking " (yyyy.MM.dd HH.mm.ss)" before its
// extension. `progress` is called with (current page, total pages): 1 pauses (it is asked again every
// second), 2 ends the export. 0 on success; 65 name too long, 67 not enough disk space, 2 out of
// memory, 64 cancelled, 34 any other failure. Strings are zero-terminated 32-bit characters.
WRP_EXPORT int32_t wrpGetPDFExport(const wchar_t* input, const wchar_t* password, const wchar_t* exportPath,
                                   int32_t overwrite, int32_t type, const wchar_t* settingsPath,
                                   int32_t (*progress)(int32_t current, int32_t total), int32_t pageCount,
                                   int32_t reserved1, int32_t reserved2);
// The document the calling thread's last export wrote, and the text of its last export error; valid
// until the thread's next export.
WRP_EXPORT const wchar_t* wrpGetPDFExportFilePath(void);
WRP_EXPORT const wchar_t* wrpGetErrorMessageForPDFExport(void);

WRP_EXPORT int32_t wrpDelResText(_OcrLineResults* line);
WRP_EXPORT int32_t wrpDelResLayout(_OcrPageResults* page);

#ifdef __cplusplus
} // extern "C"
#endif
