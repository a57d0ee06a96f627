// The interface of the outside OCR runtime the wrapper loads (libOPQV.so): its records and the
// eleven functions, all looked up by name.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "ocrhub/OcrResults.h"

#ifdef __cplusplus
extern "C" {
#endif

// Every recognising call answers a status: 0 is success; a message (owned by the runtime, valid
// until its next call) says why not.
typedef struct OPQV_Status {
    int32_t code;
    int32_t reserved;
    const wchar_t* message;
} OPQV_Status;

typedef struct _COCRChar {
    wchar_t candidates[2]; // the first is the character
    int32_t baseline;
    int32_t reserved1[3];
    int32_t fontSize;   // twentieths of a point
    int32_t confidence; // 0 to 100
    int32_t reserved2;
    int32_t x, y, width, height;
    int16_t reserved3;
    int16_t kind;
} _COCRChar;

typedef struct _COCRLine {
    _OcrRect rect;
    int32_t reserved1[2];
    int32_t charCount;
    int32_t reserved2;
    _COCRChar* chars;
    wchar_t* text;
} _COCRLine;

typedef struct _COCRZone {
    int32_t orientation;
    int32_t reserved1;
    _OcrRect rect;
    int32_t lineCount;
    int32_t reserved2;
    _COCRLine* lines;
} _COCRZone;

typedef struct _COCROutput {
    int32_t reserved1[3];
    uint32_t pageOrientation;
    int32_t reserved2[3];
    int32_t zoneCount;
    _COCRZone* zones;
    wchar_t* fullText;
} _COCROutput;

// One field of a business card: its text (owned by the runtime, null or empty when the field was not
// found) and its rectangle, top first.
typedef struct _CBusinessCardField {
    wchar_t* text;
    int32_t top, left, right, bottom;
} _CBusinessCardField;

// The fields of a business card, by entry.
enum {
    kCardEntryName = 0,
    kCardEntryCompany = 2,
    kCardEntryDepartment = 4,
    kCardEntryTitle = 5,
    kCardEntryAddress = 6,
    kCardEntryTelephone = 7,
    kCardEntryFax = 8,
    kCardEntryMobile = 9,
    kCardEntryMail = 10,
    kCardEntryPostalCode = 11,
    kCardEntryWeb = 12,
    kCardEntryCount = 14,
};
typedef struct _CBusinessCard {
    _CBusinessCardField entries[kCardEntryCount];
} _CBusinessCard;

// The fields of a receipt, by entry; each as a card field.
enum {
    kReceiptEntryVendor = 0,
    kReceiptEntryDate = 1, // as printed
    kReceiptEntryYear = 2,
    kReceiptEntryMonth = 3,
    kReceiptEntryDay = 4,
    kReceiptEntryTotal = 6,
    kReceiptEntryTax = 7,
    kReceiptEntryPayment = 8, // "Card" or "Cash"
    kReceiptEntryCardType = 9,
    kReceiptEntryCardNumber = 10,
    kReceiptEntryPhone = 11,
    kReceiptEntryCurrency = 12, // a currency code, or "$" for a dollar of the country
    kReceiptEntryAddress = 13,
    kReceiptEntryCount = 18,
};
typedef struct _CReceipt {
    _CBusinessCardField entries[kReceiptEntryCount];
} _CReceipt;

typedef OPQV_Status (*OPQV_InitEngine_t)(const char* runtimeFolder);
typedef OPQV_Status (*OPQV_RecognizePage_t)(const _KELVAIMG* image, const int32_t* languages,
                                            int32_t languageCount, int32_t mode,
                                            const char* const* optionNames, const char* const* optionValues,
                                            int32_t optionCount, _COCROutput* output, _KELVAIMG* outputImage);
typedef void (*OPQV_FreeOCROutput_t)(_COCROutput* output);
// Optional: makes ahead the engines `pages` pages read at once with these languages will take.
typedef OPQV_Status (*OPQV_PrepareEngines_t)(const int32_t* languages, int32_t languageCount, int32_t pages);
typedef void (*OPQV_FreeImage_t)(_KELVAIMG* image);
typedef OPQV_Status (*OPQV_ProcessZones_t)(const _KELVAIMG* image, const int32_t* languages,
                                           int32_t languageCount, int32_t mode,
                                           const char* const* optionNames, const char* const* optionValues,
                                           int32_t optionCount, const _OcrRect* zones, int32_t zoneCount,
                                           _COCROutput* output, _KELVAIMG* outputImage);
// `locale`: the card's recognition locale, three letters ("ENG", "JPN", ...).
typedef OPQV_Status (*OPQV_ProcessCard_t)(const _KELVAIMG* image, const wchar_t* locale, _CBusinessCard* card,
                                          _KELVAIMG* outputImage);
typedef void (*OPQV_FreeCard_t)(_CBusinessCard* card);
// `locale`: the receipt's country locale ("AUS", "JPN", "USA", ...).
typedef OPQV_Status (*OPQV_ProcessReceipt_t)(const _KELVAIMG* image, const wchar_t* locale,
                                             _CReceipt* receipt, _KELVAIMG* outputImage);
typedef void (*OPQV_FreeReceipt_t)(_CReceipt* receipt);
// The date of `text` as the country writes its dates, into three buffers of kDateTextChars wide
// characters; a failure status when the text holds no date.
enum { kDateTextChars = 16 };
typedef OPQV_Status (*OPQV_ConvertToDate_t)(const wchar_t* text, const wchar_t* locale, wchar_t* year,
                                            wchar_t* month, wchar_t* day);
typedef OPQV_Status (*OPQV_ConvertDocument_t)(const char* source, const char* destination, int32_t format,
                                              const int32_t* languages, int32_t languageCount, int32_t mode);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(_CReceipt) == 432);
static_assert(sizeof(_CBusinessCard) == 336 && sizeof(_CBusinessCardField) == 24);
static_assert(offsetof(_CBusinessCardField, top) == 8 && offsetof(_CBusinessCardField, bottom) == 20);
static_assert(sizeof(OPQV_Status) == 16 && offsetof(OPQV_Status, message) == 8);
static_assert(sizeof(_COCROutput) == 48 && offsetof(_COCROutput, pageOrientation) == 12);
static_assert(offsetof(_COCROutput, zoneCount) == 28 && offsetof(_COCROutput, zones) == 32);
static_assert(offsetof(_COCROutput, fullText) == 40);
static_assert(offsetof(_COCRZone, rect) == 8 && offsetof(_COCRZone, lineCount) == 24);
static_assert(offsetof(_COCRZone, lines) == 32);
static_assert(offsetof(_COCRLine, charCount) == 24 && offsetof(_COCRLine, chars) == 32);
static_assert(offsetof(_COCRLine, text) == 40);
static_assert(offsetof(_COCRChar, baseline) == 8 && offsetof(_COCRChar, fontSize) == 24);
static_assert(offsetof(_COCRChar, confidence) == 28 && offsetof(_COCRChar, x) == 36);
static_assert(offsetof(_COCRChar, height) == 48 && offsetof(_COCRChar, kind) == 54);
#endif
