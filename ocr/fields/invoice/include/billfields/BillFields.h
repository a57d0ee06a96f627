// The flat interface of the invoice field library libbillfields: the invoice number, the due date and
// the payment terms of one page's OCR result. The OCR wrapper loads the library by path and binds the
// four entry points by their plain names.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "ocrhub/OcrResults.h"

#define BILLFIELDS_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Return codes of the entry points.
enum {
    BILLFIELDS_OK = 0,
    BILLFIELDS_ERR_ARGUMENT = 1,    // a null image or page
    BILLFIELDS_ERR_NO_KEY = 2,      // initialisation: no field has a key phrase
    BILLFIELDS_ERR_NO_RULE = 3,     // initialisation: no field has a value expression
    BILLFIELDS_ERR_NO_SETTINGS = 5, // initialisation: the settings file is absent or unreadable
    BILLFIELDS_ERR_FAILED = -1,     // any other failure
};

// Field kinds, the same wherever a function takes one.
enum {
    BILLFIELDS_KIND_INVOICE_NO = 0,
    BILLFIELDS_KIND_DUE_DATE = 1,
    BILLFIELDS_KIND_TERMS = 2,
};

// The fields found on a page. The record and its strings belong to the library: the caller gives the
// whole record back with freeInvoiceInfo. Strings are zero-terminated 32-bit characters, null when the
// field was not found; rectangles are the lines the values were taken from, zero when not set.
typedef struct _DueDateInfo {
    wchar_t* DueDate; // the due date as found and normalised
    int32_t Year;     // all 0 without a due date; 2000 with 0, 0 when its text held under three numbers
    int32_t Month;
    int32_t Day;
} _DueDateInfo;

typedef struct _InvoiceInfo {
    wchar_t* InvoiceNo;
    _DueDateInfo DueDateInfo;
    wchar_t* Terms; // payment terms in days, "0" to "999"
    _OcrRect InvoiceNoRect;
    _OcrRect DueDateRect;
    _OcrRect TermsRect; // zero when the terms are the first number of a page without a terms line
} _InvoiceInfo;

// Clears and reloads the key phrases, exclusion phrases and value expressions from the settings file.
BILLFIELDS_EXPORT int initialize_InvoiceOCR(void);
// Searches the page for all three fields. Only the image's size and resolution are read; the country
// (the wrapper's receipt country number) decides day and month order of all-numeric dates; languages,
// device and mode are only logged. On success stores a new record through ppInvoiceInfo.
BILLFIELDS_EXPORT int getInvoiceInfo(const _KELVAIMG* pKELVAIMG, const int32_t* nLanguage,
                                     int32_t nLanguageCount, int32_t nCountry, int32_t nDevice,
                                     const _OcrPageResults* pOcrPageResultLayout, int32_t nMode,
                                     _InvoiceInfo** ppInvoiceInfo);
// The terms of a page without key lines (kind 2); any other kind gives an all-empty record.
BILLFIELDS_EXPORT int getInvoiceInfoWithoutKey(const _OcrPageResults* page, int32_t nFieldKind,
                                               _InvoiceInfo** ppInvoiceInfo);
BILLFIELDS_EXPORT void freeInvoiceInfo(_InvoiceInfo* info);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(_DueDateInfo) == 24);
static_assert(sizeof(_InvoiceInfo) == 88);
static_assert(offsetof(_InvoiceInfo, Terms) == 32 && offsetof(_InvoiceInfo, InvoiceNoRect) == 40);
static_assert(offsetof(_InvoiceInfo, TermsRect) == 72);
#endif
