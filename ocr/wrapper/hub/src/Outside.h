// The outside-engine adapter (internal).
#pragma once

#include "Internal.h"
#include "ocrhub/OutsideRuntime.h"

#include <vector>

namespace ocrhub {

// The lock file that serialises the runtime's start across the user's processes.
std::string LockFilePath();
// The folder handed to OPQV_InitEngine.
std::string RuntimeFolder();

int32_t initialize_KOFAX();
int32_t setLanguage_KOFAX(int32_t count, const int32_t* ids);
// Lets the runtime make ahead the engines `pages` pages read at once with these ids will take (when it
// offers to); WRP_OK, or the start's code.
int32_t prepareLanguage_KOFAX(int32_t count, const int32_t* ids, int32_t pages);
// Copies up to 27 ids into the current list and ends it with -1.
void StoreLanguageList(int32_t count, const int32_t* ids);
// Codes of the current list (distinct ids, in order); 0 or -1. `taken` receives the ids.
int32_t createRecogLanguageID(int32_t* codes, int32_t* taken, int32_t* count);
int32_t createCombiRecogLanguageID(int32_t* count, int32_t* codes);
int32_t createCombiRecogLanguageIDForCardZones(int32_t* count, int32_t* codes);
int32_t createCombiRecogLanguageIDForReceiptZones(int32_t* count, int32_t* codes, int32_t areaKind);
wchar_t checkControlCode(wchar_t c);
int32_t getALLText_KOFAX(const _KELVAIMG* image, _OcrPageResults* page, int32_t device);
bool KOFAXOCR2QUELTOCR(const _COCROutput* output, const _KELVAIMG* image, int32_t resolution,
                       _OcrPageResults* page);
// The area of `image` as an image of its own over the same pixels; false when the area does not lie
// inside the image.
bool DescribeArea(const _KELVAIMG* image, const _OcrRect& area, _KELVAIMG* out);
int32_t getText_KOFAX(const _KELVAIMG* image, int32_t unused, _OcrLineResults* line);

// One zone's result for cards and receipts: the zone rectangle and its lines, whose texts and
// characters the block owns until the caller moves them into a page.
struct BLOCK_INFO {
    _OcrRect rect{};
    std::vector<_OcrLineResults> lines;
};
// Frees the texts and characters of every line of the blocks and empties them.
void FreeBlockInfos(std::vector<BLOCK_INFO>& blocks);
// Moves the block's lines into `page` as its one block; false (nothing moved, the failure logged under
// `logTag`) when memory runs out.
bool StoreBlock(BLOCK_INFO& block, int32_t language, _OcrPageResults* page, const char* logTag);
// The zones of a card or receipt recognition as blocks of lines, appended to `blocks`; 0, 2 (memory)
// or 35 (no block list). With `creditCheck`, `isCredit` is set when the full text names a credit
// card slip.
int32_t getKofaxLayout(const _COCROutput* output, std::vector<BLOCK_INFO>* blocks, bool creditCheck,
                       bool* isCredit);
// Adds the text of one field's zone recognition as a line of `type` to `block`; 0, 1 or 2.
int32_t AddZonesResultToBlock(const _COCROutput* output, const wchar_t* text, int32_t type,
                              BLOCK_INFO* block);

} // namespace ocrhub
