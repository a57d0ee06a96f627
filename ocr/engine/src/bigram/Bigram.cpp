/*
 * Loads character-pair probability tables from binary files and uses them to judge recognised
 * text. loadBigram turns stored codes and log-probabilities into tables sorted by code, which the
 * look-ups search by bisection. vumo_ocr_init_bigram and vumo_ocr_end_bigram replace or free the
 * two process-wide models under the engine mutex, and the look-ups only read them.
 * ExecBigramLangProcess2 reorders candidates with both models, while detect_orientation_recognize
 * runs recognition twice and compares character counts, line counts and the mean forward
 * probability of the two texts.
 */
#include "bigram/Bigram.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace glyphread::bigram {
// Null means not loaded, which the look-ups report as -1. A loaded model is released through
// freeBoth, which clears both pointers together.
BigramModel* forwardModel = nullptr;
BigramModel* inverseModel = nullptr;
} // namespace glyphread::bigram

namespace {

using glyphread::bigram::forwardModel;
using glyphread::bigram::inverseModel;

// Seven characters without a terminator, so they are compared with memcmp and sizeof, not as a C
// string.
constexpr char kMagic[7] = {'b', 'p', 'r', '_', 'v', 'e', 'r'};

// Put together byte by byte, so the result depends on neither the host's byte order nor the
// alignment of p: bytes 34 12 give 0x1234.
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// The bytes are widened to unsigned before the shift, because a top byte of 0x80 or more would not
// fit a signed int. The final cast brings the sign back: FF FF FF FF gives -1.
int32_t le32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Closes the file on each return of loadBigram, the early error returns included.
struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

// Reads exactly n bytes; false at the end of the file or on a read error.
bool readExactly(FILE* f, unsigned char* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

// jis2sjis does its arithmetic without a range check, so this test has to come before it.
bool validJisCode(uint16_t code) {
    const int row = code >> 8, cell = code & 0xFF;
    return row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E;
}

// The stored code as the engine looks it up; false when a Shift-JIS model holds no JIS X 0208 code.
bool engineCode(uint16_t stored, uint16_t* code) {
    // The conversion happens once, at load time, under the character set then in force; the
    // look-ups compare codes as they are.
    if (glyphread::gCharSet != glyphread::kCharSetShiftJis) {
        *code = stored;
        return true;
    }
    if (!validJisCode(stored)) return false;
    *code = jis2sjis(stored);
    return true;
}

// Sorts a table by code, descending; false when a code repeats (bisection could answer either).
template <typename T> bool sortDescendingUnique(T* table, uint16_t count) {
    if (count == 0) return true;
    std::sort(table, table + count, [](const T& a, const T& b) { return a.code > b.code; });
    // After the sort equal codes are neighbours, so one pass over adjacent pairs finds a
    // duplicate.
    return std::adjacent_find(table, table + count,
                              [](const T& a, const T& b) { return a.code == b.code; }) == table + count;
}

// Bisection in a table sorted by code, descending.
template <typename T> const T* findCode(const T* table, uint16_t count, uint16_t code) {
    // A model without entries and an entry without successors both have a null table.
    if (!table) return nullptr;
    // Signed bounds let hi reach -1, which ends the loop for an empty table or for a code above
    // the first one.
    int32_t lo = 0, hi = static_cast<int32_t>(count) - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        if (table[mid].code == code) return &table[mid];
        // The order is descending, so a larger code at mid puts the wanted one further right. In
        // {0x30, 0x20, 0x10}, the search for 0x10 meets 0x20 at index 1 and goes on from index 2.
        if (table[mid].code > code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Leaves the position at the start, where loadBigram reads the header next. A failed seek or ftell
// gives -1.
long fileLength(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Overwrites the slot without freeing what it held, so the caller has to release an old model
// first. After a failure the slot is null.
uint32_t loadInto(BigramModel** slot, const char* path) {
    uint32_t error = 0;
    *slot = loadBigram(path, &error);
    return *slot ? 0 : error;
}

void freeBoth() {
    freeBigram(forwardModel);
    freeBigram(inverseModel);
    forwardModel = inverseModel = nullptr;
}

uint16_t firstCode(const LANG_ELEMENT& e, int k) {
    return e.cand[k].code;
}

// The code string's characters as the text probability reads them: 0 skips a code.
uint16_t probabilityCode(uint16_t code, bool* lineEnd, bool* character) {
    *lineEnd = *character = false;
    // Line ends, ignored and unreadable codes read as 0x8140, the Shift-JIS full-width space, so
    // they form pairs with their neighbours. Spaces and the other end codes give 0 and drop out,
    // so the characters on either side of them pair directly. Only the default case counts as a
    // character.
    switch (code) {
    case VUMOOCR_CODE_LINE_END:
        *lineEnd = true;
        return 0x8140;
    case VUMOOCR_CODE_IGNORE:
    case VUMOOCR_CODE_UNREADABLE:
        return 0x8140;
    case VUMOOCR_CODE_CELL_END:
    case VUMOOCR_CODE_DOMAIN_END:
    case 0x20:
    case 0x8140:
    case VUMOOCR_CODE_END:
        return 0;
    default:
        *character = true;
        return code;
    }
}

} // namespace

extern "C" {

// The file holds natural logarithms times 100000: 0 gives 1.0 and -230259 gives about 0.1.
double calcFreq(int32_t stored) {
    return std::exp(static_cast<double>(stored) / 100000.0);
}

// Expects row and cell in 0x21 to 0x7E. For 0x2121 the row is odd, the second byte is 0x21 + 0x1F
// = 0x40, the first is 0x22 / 2 + 0x70 = 0x81, and the result is 0x8140.
uint16_t jis2sjis(uint16_t code) {
    const unsigned j1 = code >> 8, j2 = code & 0xFF;
    unsigned second;
    // Two rows share one first byte: odd rows take second bytes from 0x40, even rows from 0x9F.
    // The extra 1 from cell 0x60 on steps over 0x7F.
    if (j1 % 2 == 0)
        second = j2 + 0x7E;
    else
        second = j2 < 0x60 ? j2 + 0x1F : j2 + 0x20;
    unsigned first = (j1 + 1) / 2 + 0x70;
    // First bytes jump from 0x9F to 0xE0, because 0xA0 to 0xDF are not lead bytes in Shift-JIS:
    // row 0x5E gives 0x9F, row 0x5F gives 0xA0 + 0x40.
    if (code > 0x5EFF) first += 0x40;
    return static_cast<uint16_t>((first & 0xFF) << 8 | (second & 0xFF));
}

// Also takes a half-loaded model: entries not yet read still hold the null successor pointer of
// the zeroed allocation.
void freeBigram(BigramModel* model) {
    if (!model) return;
    if (model->entries) {
        for (uint16_t i = 0; i < model->count; ++i)
            GR_FREE(model->entries[i].successors);
        GR_FREE(model->entries);
    }
    GR_FREE(model);
}

// Checks each stored count against the bytes left before allocating for it, so a damaged count
// cannot ask for more than the file could fill. The caller owns the returned model and releases it
// with freeBigram.
BigramModel* loadBigram(const char* path, uint32_t* error) {
    uint32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    File file;
    file.f = path ? std::fopen(path, "rb") : nullptr;
    if (!file.f) {
        *error = VUMOOCR_ERR_OPEN;
        return nullptr;
    }
    const long length = fileLength(file.f);
    unsigned char header[kBigramHeaderBytes];
    // A file too short for the header is a bad file; only a failing seek or read counts as a read
    // error.
    if (length < 0 || !readExactly(file.f, header, sizeof header)) {
        *error = length < 0 || std::ferror(file.f) ? VUMOOCR_ERR_READ : VUMOOCR_ERR_BADFILE;
        return nullptr;
    }
    // Header layout: a 32-bit word at 0, the magic at 4, the version byte at 11, the entry count
    // at 12 and two log-probabilities at 14 and 18, 22 bytes together.
    if (std::memcmp(header + 4, kMagic, sizeof kMagic) != 0) {
        *error = VUMOOCR_ERR_BADFILE;
        return nullptr;
    }
    const uint16_t n = le16(header + 12);
    long remaining = length - kBigramHeaderBytes;
    // Every entry needs its 8 bytes: a shorter file cannot hold them, whatever its successors.
    if (static_cast<long>(n) * kBigramEntryBytes > remaining) {
        *error = VUMOOCR_ERR_READ;
        return nullptr;
    }
    auto* model = static_cast<BigramModel*>(GR_CALLOC(1, sizeof(BigramModel)));
    if (!model) {
        *error = VUMOOCR_ERR_REQ_NOMEMORY;
        return nullptr;
    }
    model->reserved = static_cast<uint32_t>(le32(header));
    std::memcpy(model->magic, header + 4, sizeof model->magic);
    model->version = header[11];
    model->headerProbability[0] = calcFreq(le32(header + 14));
    model->headerProbability[1] = calcFreq(le32(header + 18));
    // A file with no entries still gives a valid model, in which each look-up finds nothing and
    // returns 0.
    if (n > 0) {
        model->entries = static_cast<BigramEntry*>(GR_CALLOC(n, sizeof(BigramEntry)));
        if (!model->entries) {
            GR_FREE(model);
            *error = VUMOOCR_ERR_REQ_NOMEMORY;
            return nullptr;
        }
    }
    // Set before the first entry is read, so that freeBigram walks the whole table and releases
    // the successor arrays loaded before a failure.
    model->count = n;
    auto fail = [&](uint32_t code) -> BigramModel* {
        freeBigram(model);
        *error = code;
        return nullptr;
    };
    for (uint16_t i = 0; i < n; ++i) {
        unsigned char raw[kBigramEntryBytes];
        if (!readExactly(file.f, raw, sizeof raw)) return fail(VUMOOCR_ERR_READ);
        remaining -= kBigramEntryBytes;
        BigramEntry& entry = model->entries[i];
        if (!engineCode(le16(raw), &entry.code)) return fail(VUMOOCR_ERR_BADFILE);
        entry.probability = calcFreq(le32(raw + 2));
        // With n = 3, i = 0 and m = 10, the check below needs 10 * 6 + 2 * 8 = 76 bytes still
        // unread.
        const uint16_t m = le16(raw + 6);
        // The successors of this entry and the entries still to come must fit in what is left.
        if (static_cast<long>(m) * kBigramSuccessorBytes + static_cast<long>(n - i - 1) * kBigramEntryBytes >
            remaining)
            return fail(VUMOOCR_ERR_READ);
        // The entry keeps a null table and count 0; its unigram probability can still be looked
        // up.
        if (m == 0) continue;
        entry.successors = static_cast<BigramSuccessor*>(GR_CALLOC(m, sizeof(BigramSuccessor)));
        if (!entry.successors) return fail(VUMOOCR_ERR_REQ_NOMEMORY);
        entry.count = m;
        for (uint16_t k = 0; k < m; ++k) {
            unsigned char sraw[kBigramSuccessorBytes];
            if (!readExactly(file.f, sraw, sizeof sraw)) return fail(VUMOOCR_ERR_READ);
            remaining -= kBigramSuccessorBytes;
            if (!engineCode(le16(sraw), &entry.successors[k].code)) return fail(VUMOOCR_ERR_BADFILE);
            entry.successors[k].probability = calcFreq(le32(sraw + 2));
        }
        if (!sortDescendingUnique(entry.successors, m)) return fail(VUMOOCR_ERR_BADFILE);
    }
    // The sort moves whole entries, so each successor array stays with its code and is still freed
    // exactly once if a duplicate is found.
    if (!sortDescendingUnique(model->entries, n)) return fail(VUMOOCR_ERR_BADFILE);
    return model;
}

// Each character set accepts its own combination of paths. The arguments are checked before
// anything is freed, so a call refused for its arguments leaves the loaded models in place.
uint32_t vumo_ocr_init_bigram(const char* forwardPath, const char* inversePath, const char* thirdPath) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    using namespace glyphread;
    uint32_t error = 0;
    if (gCharSet == kCharSetShiftJis) {
        if (!forwardPath) return VUMOOCR_ERR_NULL;
        if (inversePath || thirdPath) return VUMOOCR_ERR_ARGUMENT;
        if (forwardModel) freeBoth();
        error = loadInto(&forwardModel, forwardPath);
    } else if (gCharSet == kCharSetGbk || gCharSet == kCharSetBig5) {
        // These character sets take no model: success without paths, an argument error with one.
        return forwardPath || inversePath || thirdPath ? VUMOOCR_ERR_ARGUMENT : 0;
    } else if (gCharSet == kCharSetEucKr) {
        // Korean needs both directions, since ExecBigramLangProcess2 weighs the left neighbour
        // with the forward model and the right one with the inverse model.
        if (!forwardPath || !inversePath) return VUMOOCR_ERR_NULL;
        if (thirdPath) return VUMOOCR_ERR_ARGUMENT;
        if (forwardModel || inverseModel) freeBoth();
        error = loadInto(&forwardModel, forwardPath);
        if (!error) error = loadInto(&inverseModel, inversePath);
    } else if (gCharSet == kCharSetAscii) {
        // Either path may be missing here. Replacing a loaded model frees both, so the other one
        // stays available only if its path is passed again.
        if ((forwardPath && forwardModel) || (inversePath && inverseModel)) freeBoth();
        if (forwardPath) error = loadInto(&forwardModel, forwardPath);
        if (!error && inversePath) error = loadInto(&inverseModel, inversePath);
    } else {
        return VUMOOCR_ERR_DICT_UNUSED;
    }
    // One failed load drops both models, even one that an earlier call had loaded.
    if (error) freeBoth();
    return error;
}

uint32_t vumo_ocr_end_bigram(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    freeBoth();
    return 0;
}

// Only the forward model counts. info may be null, otherwise it needs room for 8 bytes; the magic
// is copied without a terminator.
int32_t isBigramLoaded(uint8_t* info) {
    if (!forwardModel) return 0;
    if (info) {
        std::memcpy(info, forwardModel->magic, sizeof forwardModel->magic);
        info[7] = forwardModel->version;
    }
    return 1;
}

// Two bisections: a among the entries, then b among the successors of that entry.
double getBigramProbabilityCore(uint16_t a, uint16_t b, const BigramModel* model) {
    if (!model) return -1.0;
    const BigramEntry* e = findCode(model->entries, model->count, a);
    if (!e) return 0.0;
    const BigramSuccessor* s = findCode(e->successors, e->count, b);
    return s ? s->probability : 0.0;
}

double getUnigramProbabilityCore(uint16_t a, const BigramModel* model) {
    if (!model) return -1.0;
    const BigramEntry* e = findCode(model->entries, model->count, a);
    return e ? e->probability : 0.0;
}

double getBigramProbability(uint16_t a, uint16_t b) {
    return getBigramProbabilityCore(a, b, forwardModel);
}
// The first argument is the character on the right, the second the one before it.
double getInvBigramProbability(uint16_t a, uint16_t b) {
    return getBigramProbabilityCore(a, b, inverseModel);
}
double getUnigramProbability(uint16_t a) {
    return getUnigramProbabilityCore(a, forwardModel);
}
double getInvUnigramProbability(uint16_t a) {
    return getUnigramProbabilityCore(a, inverseModel);
}

// One pass from left to right: the left neighbour has already been corrected when it serves as
// evidence, the right one is still as recognised. a holds the unigram probability of the current
// first candidate, b that of the previous character.
int32_t ExecBigramLangProcess2(VUMOOCR_RESULT* result) {
    if (!forwardModel || !result || !result->chars) return 0;
    LANG_ELEMENT* chars = result->chars;
    const int32_t n = result->charCount;
    // A candidate is rare up to kRare, a neighbour gives evidence only above kUsable, and an
    // alternative must come close in distance: with 1000 in front, 1090 passes (0.917) and 1100
    // does not (0.909).
    constexpr double kRare = 0.003, kUsable = 0.01, kClose = 0.91;
    constexpr uint16_t kSureDistance = 1099;
    // For k = 2 the order 0, 1, 2, 3 becomes 2, 0, 1, 3. The ranges overlap, hence memmove.
    auto moveToFront = [](LANG_ELEMENT& e, int k) {
        const VUMOOCR_CAND moved = e.cand[k];
        std::memmove(&e.cand[1], &e.cand[0], sizeof(VUMOOCR_CAND) * static_cast<size_t>(k));
        e.cand[0] = moved;
    };
    double a = n > 0 ? getUnigramProbability(firstCode(chars[0], 0)) : 0.0;
    double b = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        LANG_ELEMENT& c = chars[i];
        const double next = i + 1 < n ? getUnigramProbability(firstCode(chars[i + 1], 0)) : 0.0;
        const double left = (i > 0 && b > kUsable && chars[i - 1].cand[0].distance <= kSureDistance)
                                ? getBigramProbability(firstCode(chars[i - 1], 0), firstCode(c, 0))
                                : 0.0;
        // Without the inverse model the look-up gives -1, which the tests below treat like no
        // evidence.
        const double right = (i + 1 < n && next > kUsable && chars[i + 1].cand[0].distance <= kSureDistance)
                                 ? getInvBigramProbability(firstCode(chars[i + 1], 0), firstCode(c, 0))
                                 : 0.0;
        const double d0 = c.cand[0].distance;
        auto close = [&](int k) { return c.cand[k].distance != 0 && d0 / c.cand[k].distance >= kClose; };
        if (left <= 0 && right <= 0) {
            // With no evidence from either side only a rare first candidate is replaced, by the
            // first close alternative that is not rare.
            if (a <= kRare) {
                for (int k = 1; k <= 4 && close(k); ++k) {
                    const double u = getUnigramProbability(firstCode(c, k));
                    if (u > kRare) {
                        moveToFront(c, k);
                        a = u;
                        break;
                    }
                }
            }
        } else {
            // The present first candidate scores 0; an alternative must beat that strictly, so a
            // tie changes nothing.
            double gain = 0.0;
            int chosen = 0;
            for (int k = 1; k <= 4 && close(k); ++k) {
                const double u = getUnigramProbability(firstCode(c, k));
                if (u <= kRare) continue;
                const double dk = c.cand[k].distance;
                // Relative difference of the distances, positive when the alternative is nearer:
                // 1000 against 1050 gives -50 / 2050 = -0.024.
                double o = (d0 - dk) / (d0 + dk);
                if (left > 0) {
                    const double v = getBigramProbability(firstCode(chars[i - 1], 0), firstCode(c, k));
                    // With left = 0.01 and v = 0.04 this adds 0.07 * 0.03 / 0.05 = 0.042, which
                    // outweighs the -0.024 and lets the alternative win. The sum is positive
                    // because left is.
                    o += 0.07 * (v - left) / (left + v);
                }
                if (right > 0) {
                    const double w = getInvBigramProbability(firstCode(chars[i + 1], 0), firstCode(c, k));
                    o += 0.06 * (w - right) / (right + w);
                }
                if (o > gain) {
                    chosen = k;
                    gain = o;
                    a = u;
                }
            }
            // Moved only after the loop, because k and d0 refer to the order before the change.
            if (chosen) moveToFront(c, chosen);
        }
        b = a;
        a = next;
    }
    return 0;
}

uint32_t calc_probability_recog(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param,
                                VUMOOCR_RESULT* result, double* probability, int32_t* lines, int32_t* chars,
                                GlobalData* work) {
    *probability = 0.0;
    *lines = *chars = 0;
    // Cleared first, so that chars is null on each return before the allocation.
    std::memset(result, 0, sizeof *result);
    (void)work;
    VUMOOCR_RESULT_SIZE size{};
    uint32_t rc = ocr_text_entry3(&size, 0, 0, nullptr, 0, nullptr, image ? *image : VUMOOCR_IMAGE{},
                                  param ? *param : VUMOOCR_PARAM{}, nullptr, 0, nullptr);
    // An area without a usable layout in this orientation.
    if ((rc & 0xFFFFu) == 8) return 8;
    if (rc != 0) return rc;
    const uint16_t reported = size.charCount;
    if (reported == 0) return 0;
    result->chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(reported, sizeof(VUMOOCR_CHAR)));
    if (!result->chars) return VUMOOCR_ERR_REQ_NOMEMORY;
    result->charCount = reported;
    rc = vumo_ocr_result(result);
    // The array stays with the result on failure too, and the caller releases it.
    if (rc != 0) return rc;
    double sum = 0.0;
    int32_t pairs = 0;
    uint16_t previous = 0;
    bool havePrevious = false;
    for (uint16_t i = 0; i < result->charCount; ++i) {
        bool lineEnd = false, character = false;
        const uint16_t code = probabilityCode(result->chars[i].cand[0].code, &lineEnd, &character);
        if (lineEnd) ++*lines;
        if (character) ++*chars;
        // previous is kept across a skipped code. The codes A, 0x20, B, line end, C give the pairs
        // (A, B), (B, 0x8140) and (0x8140, C), with three characters and one line.
        if (code == 0) continue;
        if (havePrevious) {
            // An unknown pair adds 0 but still counts, which lowers the mean. Without a forward
            // model each pair adds -1.
            sum += getBigramProbability(previous, code);
            ++pairs;
        }
        previous = code;
        havePrevious = true;
    }
    *probability = pairs > 0 ? sum / pairs : 0.0;
    return 0;
}

uint32_t calc_probability(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param, double* probability,
                          int32_t* lines, int32_t* chars, GlobalData* work) {
    VUMOOCR_RESULT result;
    const uint32_t rc = calc_probability_recog(image, param, &result, probability, lines, chars, work);
    GR_FREE(result.chars);
    return rc;
}

int32_t detect_orientation_recognize(VUMOOCR_PARAM* param, const VUMOOCR_IMAGE* image,
                                     VUMOOCR_RESULT* results, uint32_t* error, GlobalData* work) {
    uint32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    ThreadSharedData* t = work && work->thread ? work->thread : GetThreadSharedData();
    if (!t || !param || !results) {
        *error = VUMOOCR_ERR_NULL;
        return -1;
    }
    // The passes may change the thread's mode and category words; they are put back on every way out.
    struct Saved {
        ThreadSharedData* t;
        uint16_t optionWord;
        uint8_t mode;
        uint32_t categoryMask;
        ~Saved() {
            t->optionWord = optionWord;
            t->mode = mode;
            t->categoryMask = categoryMask;
        }
    } saved{t, t->optionWord, t->mode, t->categoryMask};

    // Inverted once for both passes and left inverted in the caller's block, as is the mode of the
    // last pass.
    param->category ^= 1u << 24;
    double pV = 0, pH = 0;
    int32_t lv = 0, cv = 0, lh = 0, ch = 0;
    param->mode = 1;
    const uint32_t rv = calc_probability_recog(image, param, &results[0], &pV, &lv, &cv, work);
    // Code 8 only says that this orientation has no usable layout, so the other one may still win;
    // other codes end the detection.
    if (rv != 0 && rv != 8) {
        *error = rv;
        return -1;
    }
    param->mode = 0;
    const uint32_t rh = calc_probability_recog(image, param, &results[1], &pH, &lh, &ch, work);
    if (rh != 0 && rh != 8) {
        *error = rh;
        return -1;
    }
    if (rv == 8 && rh != 8) return 1;
    if (rh == 8 && rv != 8) return 2;
    if (rv == 8 && rh == 8) return 1;
    // The zero tests come first because the smaller count is the divisor. Counts of 40 and 10 give
    // 4.0 and the larger text wins; 30 and 10 give 3.0 and the choice goes on to lines and
    // probability.
    if (cv == 0 || ch == 0 || static_cast<double>(std::max(cv, ch)) / std::min(cv, ch) > 3.25)
        return ch < cv ? 2 : 1;
    if (lh == 0) return 1;
    if (lv == 0) return 2;
    // Equal means choose horizontal.
    return pH < pV ? 2 : 1;
}
}
