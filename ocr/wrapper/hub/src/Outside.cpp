// The wrapper's side of the outside OCR runtime: its start under a lock other processes respect, the
// language codes, whole-page and area recognition, and the conversion into page results.
#include "Outside.h"

#include "qv/Clock.h"
#include "qv/Paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace ocrhub {

namespace {

// The caller names the function type and nothing checks it against the slot, so F must match the
// table entry. The result is null when the slot is empty, which is why callers test it before the
// call.
template <typename F> F Runtime(OutsideFunction f) {
    return reinterpret_cast<F>(libraries().outside.fn[f]);
}

// A status may come without a message; an empty string then keeps the log calls from reading a
// null pointer.
std::string WideMessage(const OPQV_Status& s) {
    return s.message != nullptr ? WideToUtf8Text(s.message) : std::string();
}

// Maps 2, 3 and 4 to 1, 2 and 3 turns; 1 and every unlisted value count as upright, 0. Used for
// both the page and its zones.
int32_t QuarterTurns(int64_t orientation) {
    return orientation == 2 ? 1 : orientation == 3 ? 2 : orientation == 4 ? 3 : 0;
}

// Only 2, 8 and 128 have a counterpart (8, 4 and 1); every other kind falls back to 2.
int32_t CharKind(int16_t kind) {
    return kind == 2 ? 8 : kind == 8 ? 4 : kind == 128 ? 1 : 2;
}

// Searches the calling thread's current list. The bound stops short of the last slot, which
// StoreLanguageList keeps free for the closing -1.
bool ListHolds(int32_t id) {
    for (int i = 0; i < g_recogLangIDNum && i < kLangSlots - 1; ++i)
        if (g_recogLangID[i] == id) return true;
    return false;
}

} // namespace

std::string LockFilePath() {
    return qv::paths::joinPath(qv::paths::runtimeDir(), "ocrhub_outside_init.lock");
}

std::string RuntimeFolder() {
    return LibraryDir();
}

// Starts the engine once per process while holding a file lock, so two processes using the same
// lock file never run the start at the same time. The lock covers only the start and is released
// before the return; recognition runs without it.
int32_t initialize_KOFAX() {
    // The lock file lives in the user's own runtime folder, readable by the user alone, and is never
    // followed through a link.
    const int fd = ::open(LockFilePath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ErrorLog("initialize_KOFAX", 0, "Failed to open lock file for KOFAX initialization");
        return WRP_ERR_OUTSIDE_INIT;
    }
    auto clock = qv::Clock::shared();
    int attempts = 0;
    // The lock is polled without blocking so that the wait can be bounded. EWOULDBLOCK means
    // another holder has it and the loop goes on; any other error ends the start at once.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            ErrorLog("initialize_KOFAX", 0, "Failed to acquire exclusive lock for KOFAX initialization");
            ::close(fd);
            return WRP_ERR_OUTSIDE_INIT;
        }
        // The 300th failed try gives up before sleeping, so the wait is 299 pauses of 100 ms,
        // about 29.9 seconds.
        if (++attempts >= 300) {
            ErrorLog("initialize_KOFAX", 0,
                     "Timeout: Failed to acquire exclusive lock for KOFAX initialization within 30 seconds");
            ::close(fd);
            return WRP_ERR_OUTSIDE_INIT;
        }
        clock->sleepMillis(100);
    }
    int32_t rc = WRP_OK;
    // When the engine is already marked as started, the call just takes and releases the lock and
    // returns WRP_OK, so repeated calls do no harm.
    if (!OutsideEngineInitialised()) {
        auto init = Runtime<OPQV_InitEngine_t>(kInitEngine);
        if (init == nullptr) {
            ErrorLog("initialize_KOFAX", 0, "uninitialize engine(KOFAX)");
            rc = WRP_ERR_OUTSIDE_INIT;
        } else {
            // An exception must not leave this function, since the unlock and close below would be
            // skipped and other processes would wait until their timeout.
            try {
                const OPQV_Status s = init(RuntimeFolder().c_str());
                // The engine counts as started only when it says so.
                if (s.code == 0) {
                    SetOutsideEngineInitialised(true);
                } else {
                    NSLog("Failure KOFAXOCRInit(): %s", WideMessage(s).c_str());
                    rc = WRP_ERR_OUTSIDE_INIT;
                }
            } catch (...) {
                ErrorLog("initialize_KOFAX", 0, "Failure KOFAXOCRInit() exception error");
                rc = WRP_ERR_OUTSIDE_INIT;
            }
        }
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return rc;
}

// Lets the runtime get ready for a set of languages ahead of recognition. This is a mere hint:
// once the codes are known, a refusal or an exception from the runtime is logged and WRP_OK is
// still returned. Only a failed engine start or an unusable language list is reported as an error.
int32_t prepareLanguage_KOFAX(int32_t count, const int32_t* ids, int32_t pages) {
    void* runtime = libraries().runtime;
    // Looked up by name at each call instead of through the function table, because a runtime
    // without this entry is accepted: there is then nothing to prepare.
    auto prepare = runtime != nullptr
                       ? reinterpret_cast<OPQV_PrepareEngines_t>(dlsym(runtime, "OPQV_PrepareEngines"))
                       : nullptr;
    if (prepare == nullptr) return WRP_OK;
    if (!OutsideEngineInitialised())
        if (const int32_t rc = initialize_KOFAX(); rc != WRP_OK) return rc;
    // The codes a page's recognition asks for once these ids are its languages; this thread's own
    // list stays as it was.
    int32_t saved[kLangSlots];
    // The code builder reads the list from the globals, so the given ids are swapped in for the
    // length of that one call.
    std::memcpy(saved, g_recogLangID, sizeof saved);
    const int32_t savedCount = g_recogLangIDNum;
    StoreLanguageList(count, ids);
    int32_t codes[kLangSlots];
    int32_t n = 0;
    const int32_t rc = createCombiRecogLanguageID(&n, codes);
    // Restored before rc is looked at, so that the failure path also leaves the thread with its
    // former languages.
    std::memcpy(g_recogLangID, saved, sizeof saved);
    g_recogLangIDNum = savedCount;
    if (rc != WRP_OK) return rc;
    try {
        const OPQV_Status s = prepare(codes, n, pages);
        if (s.code != 0) NSLog("Info-[wrpPrepareLanguage]: %s", WideMessage(s).c_str());
    } catch (...) {
        ErrorLog("prepareLanguage_KOFAX", 0, "exception error");
    }
    return WRP_OK;
}

// Needs a started engine, but only stores the ids; they are turned into runtime codes, and bad
// ones noticed, when a recognition or preparation asks for them.
int32_t setLanguage_KOFAX(int32_t count, const int32_t* ids) {
    if (!OutsideEngineInitialised()) {
        ErrorLog("setLanguage_KOFAX", 0, "uninitialize engine(KOFAX)");
        return WRP_ERR_OUTSIDE_INIT;
    }
    StoreLanguageList(count, ids);
    return WRP_OK;
}

void StoreLanguageList(int32_t count, const int32_t* ids) {
    // The whole-page call passes the list to itself after a late engine start; there is nothing to
    // copy then.
    if (ids == g_recogLangID) return;
    // One slot is held back for the closing -1, so ids beyond kLangSlots - 1 are silently dropped.
    const int32_t n = count < kLangSlots - 1 ? count : kLangSlots - 1;
    for (int32_t i = 0; i < n; ++i)
        g_recogLangID[i] = ids[i];
    g_recogLangID[n] = -1;
    g_recogLangIDNum = n;
}

// Translates the current list into runtime codes in list order, skipping repeated ids: {8, 8, 9}
// gives two codes. `taken` receives the ids matching `codes` and serves as the memory for that
// check; both arrays need kLangSlots entries. An empty list or one id without a code fails the
// whole call, and the arrays are then not to be used.
int32_t createRecogLanguageID(int32_t* codes, int32_t* taken, int32_t* count) {
    *count = 0;
    if (g_recogLangIDNum <= 0) return -1;
    for (int32_t i = 0; i < g_recogLangIDNum && i < kLangSlots - 1; ++i) {
        const int32_t id = g_recogLangID[i];
        bool seen = false;
        for (int32_t k = 0; k < *count; ++k)
            seen = seen || taken[k] == id;
        if (seen) continue;
        // Id 0 is accepted only as the first entry. The list {1, 0} fails, while {0} goes to the
        // normal lookup.
        const int32_t code = (i > 0 && id == 0) ? -1 : OutsideCodeForLanguage(id);
        if (code < 0) {
            ErrorLog("createRecogLanguageID", 0, "KOFAX Failure recognize language");
            return -1;
        }
        taken[*count] = id;
        codes[(*count)++] = code;
    }
    return 0;
}

// The codes for whole-page and single-area recognition: the translated list, plus code 0 in the
// case below.
int32_t createCombiRecogLanguageID(int32_t* count, int32_t* codes) {
    int32_t taken[kLangSlots];
    if (createRecogLanguageID(codes, taken, count) != 0) return WRP_ERR_OUTSIDE_ENGINE;
    // Code 0 is added when 560 or 7 is listed without 1. So {7} gives the code of 7 followed by 0,
    // while {7, 1} gives just its own two codes. The count test keeps the addition inside the
    // array.
    if ((ListHolds(560) || ListHolds(7)) && !ListHolds(1) && *count < kLangSlots) codes[(*count)++] = 0;
    return WRP_OK;
}

// The plain translation with nothing added, so card zones get codes for the listed ids alone.
int32_t createCombiRecogLanguageIDForCardZones(int32_t* count, int32_t* codes) {
    int32_t taken[kLangSlots];
    return createRecogLanguageID(codes, taken, count) == 0 ? WRP_OK : WRP_ERR_OUTSIDE_ENGINE;
}

// Differs from the page variant in when code 0 is added: ids 8, 9 or 10 bring it in for every area
// kind, ids 11 or 7 only for kinds 6 and 10. With {11}, kind 6 gives two codes and kind 5 gives
// one. Id 1 in the list rules the addition out in both cases.
int32_t createCombiRecogLanguageIDForReceiptZones(int32_t* count, int32_t* codes, int32_t areaKind) {
    int32_t taken[kLangSlots];
    if (createRecogLanguageID(codes, taken, count) != 0) return WRP_ERR_OUTSIDE_ENGINE;
    const bool cjk = ListHolds(8) || ListHolds(10) || ListHolds(9);
    const bool area = (areaKind == 6 || areaKind == 10) && (ListHolds(11) || ListHolds(7));
    if ((cjk || area) && !ListHolds(1) && *count < kLangSlots) codes[(*count)++] = 0;
    return WRP_OK;
}

// Replaces the bullet U+2022 by the black circle U+25CF and turns the line separator U+2028 into
// 0. The character keeps its place in the result either way, so counts do not change.
wchar_t checkControlCode(wchar_t c) {
    return c == 0x2022 ? wchar_t(0x25CF) : c == 0x2028 ? wchar_t(0) : c;
}

namespace {

// Han, kana, CJK punctuation and full-width forms: characters written without spaces between them.
bool IsCjkCharacter(wchar_t c) {
    // The ideographic space U+3000 lies just outside the first range, and Hangul syllables lie
    // outside all of them, so spaces between Korean words survive.
    return (c >= 0x3001 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF01 && c <= 0xFFEF);
}

// The characters of one runtime line; false when memory runs out. A space the runtime reads between
// two CJK characters is left out: the text has none there.
bool LineChars(const _COCRLine& in, _OcrLineResults& out) {
    std::wstring text = in.text != nullptr ? std::wstring(in.text) : std::wstring();
    // Trailing spaces carry no content. A line made of spaces alone ends up with no characters,
    // and the caller then leaves it out.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    size_t count = text.size();
    // An overlong line is not a memory failure: it returns true with no characters, so the caller
    // drops this line and goes on with the zone.
    if (count > 256) {
        ErrorLog("KOFAXOCRGetQUELTOCRCharResults", 0, "WORD_MAX_OVER error");
        return true;
    }
    // Never more characters than the runtime listed.
    if (in.chars == nullptr || in.charCount < 0) count = 0;
    // Text and character list are read in step by one index, so the shorter of the two sets the
    // count. A negative charCount has already forced the count to 0, which this comparison cannot
    // raise.
    if (count > size_t(in.charCount)) count = size_t(in.charCount);
    if (count == 0) return true;
    // Sized for the case that no space is dropped; `kept` may end up smaller. The array passes to
    // the line and must be released with free.
    auto* chars = static_cast<_OcrCharResults*>(std::calloc(count, sizeof(_OcrCharResults)));
    if (chars == nullptr) {
        ErrorLog("KOFAXOCRGetQUELTOCRCharResults", 0, "Memory Alloc Error,pCharResult");
        return false;
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        // The test looks at the last character kept, not the last one read, so a whole run of
        // spaces between two CJK characters goes. For 漢, space, 字 the space at index 1 is skipped
        // and two characters remain; for 漢, space, A it stays.
        if (text[i] == L' ' && kept > 0 && IsCjkCharacter(wchar_t(chars[kept - 1].code))) {
            size_t next = i + 1;
            while (next < count && text[next] == L' ')
                ++next;
            if (next < count && IsCjkCharacter(text[next])) continue;
        }
        const _COCRChar& c = in.chars[i];
        _OcrCharResults& o = chars[kept++];
        // The runtime gives a corner and a size, the result holds edges: x 10 with width 5 becomes
        // left 10 and right 15.
        o.rect = {c.x, c.y, c.x + c.width, c.y + c.height};
        o.baseline = c.baseline;
        o.code = int32_t(checkControlCode(c.candidates[0]));
        o.candidates[0] = o.code;
        o.confidence = c.confidence < 0 ? 0 : c.confidence;
        o.kind = CharKind(c.kind);
        o.fontsize = c.fontSize;
    }
    out.arrayCharResults = chars;
    out.charCount = int32_t(kept);
    return true;
}

// A block set in columns: the runtime's zones carry no direction, so it is read from the shape of
// the block's lines: most lines of several characters are at least twice as tall as they are wide.
bool SetInColumns(const std::vector<_OcrLineResults>& lines) {
    int columns = 0, counted = 0;
    for (const _OcrLineResults& line : lines) {
        // One or two characters have much the same box in either direction, so such lines get no
        // vote.
        if (line.charCount < 3) continue;
        ++counted;
        const int64_t w = int64_t(line.rect.right) - line.rect.left,
                      h = int64_t(line.rect.bottom) - line.rect.top;
        if (h >= 2 * w) ++columns;
    }
    // A strict majority is needed: of four counted lines three must be tall, two are not enough. A
    // block without countable lines is taken as not set in columns.
    return counted > 0 && 2 * columns > counted;
}

} // namespace

// Copies the runtime's zones, lines and characters into arrays the page owns, so the output can be
// freed afterwards. Each zone keeps its block, even one left without lines, so block and zone
// indexes agree. A false return means memory ran out somewhere; the page may still hold the blocks
// that succeeded, and the caller still has to release them.
bool KOFAXOCR2QUELTOCR(const _COCROutput* output, const _KELVAIMG* image, int32_t resolution,
                       _OcrPageResults* page) {
    // Set before the zones are walked, because the font size of each line is worked out with the
    // page rotation.
    page->rotation = QuarterTurns(output->pageOrientation);
    page->rect = {0, 0, image != nullptr ? image->nWidth : 0, image != nullptr ? image->nHeight : 0};
    page->resolution = resolution;
    page->blockCount = 0;
    page->arrayBlockResults = nullptr;
    if (output->zoneCount <= 0 || output->zones == nullptr) {
        NSLog("lpOCR_Page->blockCount is 0");
        return true;
    }
    // Zeroed memory matters here: a block that is skipped further down must read as having no
    // lines and a null line array.
    auto* blocks =
        static_cast<_OcrBlockResults*>(std::calloc(size_t(output->zoneCount), sizeof(_OcrBlockResults)));
    if (blocks == nullptr) {
        ErrorLog("KOFAXOCR2QUELTOCR", 0, "Memory Alloc Error,lpOCR_Page->arrayBlockResults");
        return false;
    }
    page->arrayBlockResults = blocks;
    // Set as soon as the array is attached, so the page describes its memory correctly even if a
    // later zone fails.
    page->blockCount = uint32_t(output->zoneCount);
    bool ok = true;
    for (int32_t z = 0; z < output->zoneCount; ++z) {
        const _COCRZone& zone = output->zones[z];
        _OcrBlockResults& block = blocks[z];
        block.rect = zone.rect;
        std::vector<_OcrLineResults> kept;
        bool zoneOk = true;
        for (int32_t l = 0; zone.lines != nullptr && l < zone.lineCount; ++l) {
            const _COCRLine& in = zone.lines[l];
            // Tested before the characters are converted, so nothing has been allocated for a line
            // that is skipped.
            if (in.rect.left == 0 && in.rect.top == 0 && in.rect.right == 0 && in.rect.bottom == 0) {
                NSLog("warning,line rect is all 0");
                continue;
            }
            _OcrLineResults line{};
            if (!LineChars(in, line)) {
                zoneOk = false;
                break;
            }
            if (line.charCount == 0) {
                NSLog("word count is 0");
                continue;
            }
            line.rect = in.rect;
            line.fontsize = GetFontSize(in.rect, resolution, page->rotation);
            // This copies the pointer to the characters, not the characters. The vector frees
            // nothing itself, so each way out of the zone must either free them or hand them to
            // the block.
            kept.push_back(line);
        }
        // The line that failed owns no array, so only the lines kept before it are freed. The loop
        // then goes on: one failed zone does not cost the page its other zones.
        if (!zoneOk) {
            ErrorLog("KOFAXOCR2QUELTOCR", 0, "Failure KOFAXOCRGetQUELTOCRLineResults()");
            for (_OcrLineResults& line : kept)
                std::free(line.arrayCharResults);
            ok = false;
            continue;
        }
        if (kept.empty()) {
            NSLog("Line count is 0");
            continue;
        }
        block.rotation = QuarterTurns(zone.orientation);
        // An id of 100 in first place decides the direction by itself, giving 1; otherwise the
        // line shapes choose between 2 for columns and 0.
        block.direction = g_recogLangID[0] == 100 ? 1 : SetInColumns(kept) ? 2 : 0;
        block.arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(kept.size(), sizeof(_OcrLineResults)));
        if (block.arrayLineResults == nullptr) {
            ErrorLog("KOFAXOCR2QUELTOCR", 0, "Memory Alloc Error,pBlock->arrayLineResults");
            for (_OcrLineResults& line : kept)
                std::free(line.arrayCharResults);
            ErrorLog("KOFAXOCR2QUELTOCR", 0, "Failure KOFAXOCRSetQUELTOCRRegion()");
            ok = false;
            continue;
        }
        // With this copy the character arrays change owner from the vector to the block, so they
        // must not be freed here any more.
        std::memcpy(block.arrayLineResults, kept.data(), kept.size() * sizeof(_OcrLineResults));
        block.lineCount = int32_t(kept.size());
    }
    return ok;
}

namespace {

// Asks the runtime to recognise `image`; its output and image are handed back through the runtime.
struct Recognition {
    _COCROutput output{};
    _KELVAIMG image{};
    // Set once the runtime call has returned, whatever its status. If the call throws, this stays
    // false and the two structures are not handed to the runtime's free functions.
    bool done = false;
    // Runs on every way out of the scope, so callers must copy what they need, including the
    // status message, before the Recognition ends.
    ~Recognition() {
        if (!done) return;
        if (auto f = Runtime<OPQV_FreeOCROutput_t>(kFreeOCROutput)) f(&output);
        if (auto f = Runtime<OPQV_FreeImage_t>(kFreeImage)) f(&image);
    }
};

} // namespace

// Recognises a whole page, starting the engine on first use. The order is fixed: engine, language
// codes, runtime call, then conversion while the runtime's output is still alive. Exceptions from
// recognition and conversion are turned into an error code.
int32_t getALLText_KOFAX(const _KELVAIMG* image, _OcrPageResults* page, int32_t device) {
    TraceLog("getALLText_KOFAX", 0);
    ImageLog("wrpGetLayoutAndAllText", image, 2);
    if (image == nullptr || page == nullptr || device < 0) {
        ErrorLog("getALLText_KOFAX", 0, "getALLText_KOFAX parameter is NULL!");
        return WRP_ERR_ARGUMENT;
    }
    if (!OutsideEngineInitialised()) {
        if (const int32_t rc = initialize_KOFAX(); rc != WRP_OK) {
            ErrorLog("getALLText_KOFAX", rc, "Failed initialize_KOFAX() in getALLText_KOFAX().");
            return rc;
        }
        if (const int32_t rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID); rc != WRP_OK) {
            ErrorLog("getALLText_KOFAX", rc, "Failed setLanguage_KOFAX() in getALLText_KOFAX().");
            return rc;
        }
    }
    auto recognise = Runtime<OPQV_RecognizePage_t>(kRecognizePage);
    if (recognise == nullptr) {
        ErrorLog("getALLText_KOFAX", 0, "uninitialize engine(KOFAX)");
        return WRP_ERR_OUTSIDE_INIT;
    }
    static const char* const kNames[] = {"Kernel.OcrMgr.DetectSingleLanguage"};
    static const char* const kValues[] = {"1"};
    // The number of name and value pairs the runtime should read: the one above with two or more
    // listed languages, none with a single language.
    const int32_t options = g_recogLangIDNum >= 2 ? 1 : 0;
    int32_t codes[kLangSlots];
    int32_t count = 0;
    if (const int32_t rc = createCombiRecogLanguageID(&count, codes); rc != WRP_OK) {
        ErrorLog("getALLText_KOFAX", rc, "createCombiRecogLanguageID Failed");
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    try {
        Recognition r;
        const OPQV_Status s =
            recognise(image, codes, count, settings().ocrMode, kNames, kValues, options, &r.output, &r.image);
        // Comes before the status check so that output from a failed recognition is given back
        // too.
        r.done = true;
        if (s.code != 0) {
            NSLog("Failure recognizePage: %s", WideMessage(s).c_str());
            return WRP_ERR_OUTSIDE_ENGINE;
        }
        // The page size is taken from the image the runtime hands back, the resolution from the
        // caller's image. A failed conversion is logged without changing the return code, and the
        // page keeps the blocks that were converted.
        if (!KOFAXOCR2QUELTOCR(&r.output, &r.image, image->nXReso, page))
            ErrorLog("getALLText_KOFAX", 0, "Failure KOFAXOCR2QUELTOCR()");
    } catch (...) {
        ErrorLog("getALLText_KOFAX", 0, "Failure getALLText_KOFAX() exception error");
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    TraceLog("getALLText_KOFAX", 1);
    return WRP_OK;
}

// Describes a part of an image without copying pixels: `out` points into the buffer of `image`, so
// it is valid only as long as that buffer and must not be freed by itself. On false `out` is left
// untouched.
bool DescribeArea(const _KELVAIMG* image, const _OcrRect& area, _KELVAIMG* out) {
    // The area must lie inside the image: right and bottom are exclusive edges.
    if (image == nullptr || image->pData == nullptr || area.left < 0 || area.top < 0 ||
        area.right <= area.left || area.bottom <= area.top || area.right > image->nWidth ||
        area.bottom > image->nHeight)
        return false;
    if (image->nDepth != 1 && image->nDepth != 8 && image->nDepth != 24) return false;
    // The buffer must hold all the rows the header claims, since the area's start is computed from
    // them. The product is taken in 64 bits so that a large image cannot wrap around the test.
    if (int64_t(image->nLineBytes) * image->nHeight > int64_t(image->nImageSize)) return false;
    *out = *image;
    // A 1-bit area starts in the byte holding its left pixel; its first pixels are that byte's bits
    // from the left pixel on, so the area image keeps the in-byte offset as its start column.
    const size_t byteOffset = size_t(area.left) * size_t(image->nDepth) / 8;
    // For a 1-bit area starting at pixel 13, the byte offset is 13 / 8 = 1 and the bit offset 5.
    // With a width of 20 the area image becomes 25 wide and starts at column 5. At 8 and 24 bits a
    // pixel begins on a whole byte, so the offset is 0.
    const int32_t bitOffset = image->nDepth == 1 ? area.left % 8 : 0;
    // The line length copied from the full image stays in force: rows of the area are still
    // nLineBytes apart.
    out->pData = image->pData + size_t(area.top) * size_t(image->nLineBytes) + byteOffset;
    out->nWidth = area.right - area.left + bitOffset;
    out->nHeight = area.bottom - area.top;
    out->nImageSize = out->nHeight * image->nLineBytes;
    out->nStartX = bitOffset;
    out->nStartY = 0;
    // The end column and row are inclusive, unlike the exclusive right and bottom edges of the
    // area, hence the - 1.
    out->nEndX = out->nWidth - 1;
    out->nEndY = out->nHeight - 1;
    return true;
}

// Recognises the area given by line->rect and replaces the line's characters with the result.
// Unlike the whole-page call it does not start the engine: that must have happened before. The
// rectangle is input, so it has to be set on entry.
int32_t getText_KOFAX(const _KELVAIMG* image, int32_t /*unused*/, _OcrLineResults* line) {
    if (image == nullptr || line == nullptr) {
        ErrorLog("getText_KOFAX", 0, "pKelvaImgI == NULL");
        return WRP_ERR_ARGUMENT;
    }
    // Once the arguments are known not to be null, each failure up to the end of recognition
    // leaves through here, so the line is passed to wrpDelResText before the code is returned.
    auto fail = [line](int32_t rc) {
        wrpDelResText(line);
        return rc;
    };
    auto recognise = Runtime<OPQV_RecognizePage_t>(kRecognizePage);
    if (!OutsideEngineInitialised() || recognise == nullptr) {
        ErrorLog("getText_KOFAX", 0, "uninitialize engine(KOFAX)");
        return fail(WRP_ERR_OUTSIDE_INIT);
    }
    _KELVAIMG area{};
    if (!DescribeArea(image, line->rect, &area)) {
        ErrorLog("getText_KOFAX", 0, "Param Error");
        return fail(WRP_ERR_ARGUMENT);
    }
    // The area image may begin inside a byte: characters are placed back by the area's left edge less
    // that offset.
    const int32_t originX = line->rect.left - area.nStartX;
    const int32_t originY = line->rect.top;
    int32_t codes[kLangSlots];
    int32_t count = 0;
    if (createCombiRecogLanguageID(&count, codes) != WRP_OK) {
        ErrorLog("getText_KOFAX", 0, "createCombiRecogLanguageID Failed");
        return fail(WRP_ERR_OUTSIDE_ENGINE);
    }
    Recognition r;
    const OPQV_Status s =
        recognise(&area, codes, count, settings().ocrMode, nullptr, nullptr, 0, &r.output, &r.image);
    r.done = true;
    if (s.code != 0) {
        NSLog("Failure recognizePage: %s", WideMessage(s).c_str());
        return fail(WRP_ERR_OUTSIDE_ENGINE);
    }
    // All zones and lines the runtime finds in the area are joined into one run of characters, in
    // the runtime's order, because the caller asked for a single line.
    std::vector<_OcrCharResults> chars;
    for (int32_t z = 0; r.output.zones != nullptr && z < r.output.zoneCount; ++z) {
        const _COCRZone& zone = r.output.zones[z];
        for (int32_t l = 0; zone.lines != nullptr && l < zone.lineCount; ++l) {
            const _COCRLine& in = zone.lines[l];
            for (int32_t k = 0; in.chars != nullptr && k < in.charCount; ++k) {
                const _COCRChar& c = in.chars[k];
                _OcrCharResults o{};
                o.rect = {c.x + originX, c.y + originY, c.x + c.width + originX, c.y + c.height + originY};
                o.code = int32_t(checkControlCode(c.candidates[0]));
                o.fontsize = c.fontSize;
                o.confidence = c.confidence < 0 ? 0 : c.confidence;
                chars.push_back(o);
            }
        }
    }
    // The old contents are released only now that recognition has succeeded; the failure paths
    // above leave them to wrpDelResText, so nothing is freed twice.
    std::free(line->arrayCharResults);
    std::free(line->text);
    // Nothing recognised counts as success. The whole line is reset, its rectangle included, so
    // the caller cannot read the area back from it.
    if (chars.empty()) {
        *line = _OcrLineResults{};
        return WRP_OK;
    }
    line->text = nullptr;
    line->arrayCharResults =
        static_cast<_OcrCharResults*>(std::calloc(chars.size(), sizeof(_OcrCharResults)));
    if (line->arrayCharResults == nullptr) {
        ErrorLog("getText_KOFAX", 0, "pOcrLineResult->arrayCharResults Calloc Error");
        // Keeps the count in step with the null array, so that code walking the line finds no
        // characters.
        line->charCount = 0;
        return WRP_ERR_MEMORY;
    }
    std::memcpy(line->arrayCharResults, chars.data(), chars.size() * sizeof(_OcrCharResults));
    line->charCount = int32_t(chars.size());
    // The line's font size is the mean of its characters, cut to a whole number: sizes 20, 21 and
    // 21 sum to 62 and give 20. The empty case has returned above, so the divisor is at least 1.
    int64_t sum = 0;
    for (const _OcrCharResults& c : chars)
        sum += c.fontsize;
    line->fontsize = int32_t(sum / int64_t(chars.size()));
    return WRP_OK;
}

} // namespace ocrhub
