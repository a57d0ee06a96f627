/*
 * Decides which components of an edge image are text by thresholding each one into its own small
 * image and reading that with a recogniser. check_text and check_textF03 do this for one component
 * and share judge, which reports how many characters were read and whether one of them is more
 * than a simple shape. excharlbl applies it to a grey plane by comparing rectangles pairwise,
 * excharlblF03 to three planes by walking containment records from the outside in. Both record a
 * state in each label's value, and keptOutput then builds the result from the labels not marked as
 * containers.
 */
#include "colour/textimage/CandidateCheck.h"

#include "colour/textimage/GreyTextImage.h"
#include "colour/textimage/OtsuMaskedNiblack.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Sorted ascending.
const uint16_t kShapeLike[366] = {
    0x0021, 0x0027, 0x0028, 0x0029, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0037, 0x003A, 0x003B,
    0x003D, 0x0041, 0x0042, 0x0044, 0x0045, 0x0046, 0x0048, 0x0049, 0x004A, 0x004C, 0x004F, 0x0050, 0x0054,
    0x0055, 0x0056, 0x005A, 0x005B, 0x005F, 0x0060, 0x0062, 0x0068, 0x0069, 0x006C, 0x006D, 0x0072, 0x0074,
    0x007C, 0x007E, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00B0, 0x00B2, 0x00B4, 0x00B6, 0x00BA, 0x00C0, 0x00C4,
    0x00C6, 0x00C9, 0x00CC, 0x00D2, 0x00D6, 0x00D8, 0x00DB, 0x00DE, 0x8141, 0x8143, 0x8144, 0x8145, 0x8146,
    0x8148, 0x8149, 0x814A, 0x8150, 0x8151, 0x815B, 0x815D, 0x815E, 0x815F, 0x8162, 0x8166, 0x8169, 0x816A,
    0x816B, 0x816C, 0x816D, 0x816E, 0x8170, 0x8171, 0x8175, 0x8176, 0x8177, 0x8178, 0x8179, 0x817A, 0x817B,
    0x817C, 0x817D, 0x8181, 0x8183, 0x8184, 0x819B, 0x819C, 0x819D, 0x81A0, 0x81A1, 0x81A7, 0x81AA, 0x824F,
    0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8261, 0x8262, 0x8263, 0x8264,
    0x8265, 0x8267, 0x8268, 0x8269, 0x826B, 0x826E, 0x826F, 0x8270, 0x8273, 0x8274, 0x8275, 0x8277, 0x8279,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x8290, 0x8294, 0x829A, 0x82AD, 0x82B5, 0x82BB,
    0x82C2, 0x82C4, 0x82C6, 0x82D0, 0x82D1, 0x82D6, 0x82E6, 0x8341, 0x8343, 0x8347, 0x8349, 0x834A, 0x834C,
    0x834E, 0x8350, 0x8352, 0x8353, 0x8358, 0x835A, 0x835C, 0x835D, 0x835E, 0x8363, 0x8367, 0x8369, 0x836A,
    0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8372, 0x8373, 0x8374, 0x8376, 0x8377, 0x8378, 0x837B, 0x837C,
    0x837D, 0x8380, 0x8381, 0x8382, 0x8386, 0x8387, 0x8388, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8391,
    0x8392, 0x8393, 0x8755, 0x8756, 0x875A, 0x88C8, 0x88CF, 0x88E4, 0x88EA, 0x88F6, 0x8941, 0x8950, 0x8967,
    0x897E, 0x898A, 0x899B, 0x89A4, 0x89AA, 0x89B9, 0x89CE, 0x89D1, 0x89E5, 0x89F1, 0x8A4C, 0x8A51, 0x8A79,
    0x8A8E, 0x8AA7, 0x8AAA, 0x8AAF, 0x8AB1, 0x8B53, 0x8B67, 0x8B75, 0x8B7C, 0x8B8C, 0x8B8D, 0x8B8E, 0x8B8F,
    0x8B90, 0x8BA5, 0x8BA7, 0x8BCA, 0x8BD0, 0x8BF8, 0x8C5A, 0x8C8C, 0x8C8E, 0x8CA9, 0x8CC3, 0x8CC5, 0x8CC7,
    0x8CC8, 0x8CCB, 0x8CDC, 0x8CEE, 0x8CFB, 0x8D48, 0x8D4B, 0x8D76, 0x8D91, 0x8DA1, 0x8DAF, 0x8DFB, 0x8E4F,
    0x8E52, 0x8E69, 0x8E6D, 0x8E71, 0x8E7C, 0x8E7E, 0x8E8A, 0x8E9B, 0x8EA7, 0x8EA8, 0x8EA9, 0x8ED8, 0x8EE5,
    0x8F5C, 0x8F64, 0x8F6F, 0x8F94, 0x8FA1, 0x8FA2, 0x8FAD, 0x8FD1, 0x8FE3, 0x8FE7, 0x905C, 0x9062, 0x906C,
    0x906D, 0x906E, 0x9070, 0x90A1, 0x90B0, 0x90B3, 0x90C2, 0x90CE, 0x90E3, 0x90E7, 0x90E8, 0x90EA, 0x915D,
    0x9171, 0x9181, 0x91E5, 0x9241, 0x9255, 0x9286, 0x9288, 0x929A, 0x92BC, 0x92DD, 0x92E5, 0x92E6, 0x9356,
    0x9363, 0x9379, 0x9381, 0x93AF, 0x93E0, 0x93F1, 0x93F9, 0x93FA, 0x93FC, 0x9443, 0x9456, 0x9462, 0x9485,
    0x9486, 0x9492, 0x949C, 0x94BC, 0x94FB, 0x9553, 0x9573, 0x9576, 0x9583, 0x958E, 0x9597, 0x95BD, 0x95CA,
    0x95E1, 0x95F0, 0x95F3, 0x95FB, 0x9653, 0x967D, 0x96A4, 0x96AF, 0x96BE, 0x96D8, 0x96DA, 0x974C, 0x9752,
    0x975C, 0x9765, 0x9770, 0x97A2, 0x97A7, 0x97BC, 0x97C7, 0x97CD, 0x9843, 0x9848, 0x986A, 0xC4DE, 0xCBDF,
    0xCCDE, 0xCCDF,
};

// The engine's own area text recognition: the component as one horizontal text area under the option
// word's categories, its characters fetched from the calling thread's held result.
uint32_t engineRecognise(const VUMOOCR_IMAGE* image, uint32_t option, uint16_t* count) {
    VUMOOCR_PARAM param{};
    param.category = option;
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_text(&size, *image, param);
    *count = rc == 0 ? size.charCount : 0;
    return rc;
}

// Has to follow engineRecognise on the same thread, with the count it gave, because the characters
// come from the result held for that thread.
uint32_t engineFetch(VUMOOCR_CHAR* chars, uint16_t count) {
    VUMOOCR_RESULT result{};
    result.chars = chars;
    result.charCount = count;
    return vumo_ocr_result(&result);
}

const CandidateRecogniser kEngineRecogniser{engineRecognise, engineFetch};

// Atomic so that binding and reading may happen on different threads; judge loads it once, so its
// recognise and fetch calls come from the same recogniser.
std::atomic<const CandidateRecogniser*> boundRecogniser{&kEngineRecogniser};

constexpr uint32_t kTextAreaOption = 0x1ffff;
constexpr int kLargeComponent = 300;

// Results of the hierarchical check are states; anything else is an error code (also 0x10001).
bool isState(uint32_t r) {
    // Relies on the states being consecutive values and on error codes, such as the 1 for a failed
    // allocation, lying outside them.
    return r >= kCandidateText && r <= kCandidateInCharacter;
}

int extent(const LB& l) {
    // Coordinates are inclusive, so this is one less than the longer side: xs 10 and xe 309 give
    // 299, and a side of 300 pixels still counts as below kLargeComponent.
    return std::max(l.xe - l.xs, l.ye - l.ys);
}

// Reads a component's own image and judges its characters.
int judge(uint8_t* image, int W, int H, int f, int* hasReal, int* nChars) {
    *hasReal = *nChars = 0;
    // judge owns image from here on and frees it on every path, so callers must not touch it
    // afterwards.
    const CandidateRecogniser* r = boundRecogniser.load();
    VUMOOCR_IMAGE request{};
    // The resolution grows with the enlargement: 150, 300 or 450 for f 1, 2 or 3.
    request.resolution = uint16_t(150 * f);
    request.rowBytes = uint16_t((W + 7) / 8);
    request.rows = uint16_t(H);
    request.bits = image;
    // The area's corners are inclusive, hence W - 1 and H - 1.
    request.area = VUMOOCR_AREA{0, 0, uint16_t(W - 1), uint16_t(H - 1)};
    uint16_t count = 0;
    // A failed recognition is not an error to the caller: it returns 0 with both outputs at 0, as
    // if nothing had been read. Only the failed allocation below is reported.
    if (!r || r->recognise(&request, kTextAreaOption, &count) != 0) {
        GR_FREE(image);
        return 0;
    }
    auto* chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(count ? count : 1, sizeof(VUMOOCR_CHAR)));
    if (!chars) {
        GR_FREE(image);
        return int(VUMOOCR_ERR_NOMEMORY);
    }
    const uint32_t fetched = r->fetch(chars, count);
    // Released only after the fetch, so the image outlives both recogniser calls.
    GR_FREE(image);
    if (fetched == 0)
        for (int i = 0; i < count; ++i) {
            // Distances of 0 and from 2 to 1000 count; 1 and anything above 1000 are passed over.
            // Code 0x0031 is in the shape table and raises nChars alone, while 0x0032 is not and
            // also sets hasReal.
            const uint16_t d = chars[i].cand[0].distance;
            if (d == 1 || d > 1000) continue;
            ++*nChars;
            if (!isShapeLikeCharacter(chars[i].cand[0].code)) *hasReal = 1;
        }
    GR_FREE(chars);
    return 0;
}

// The kept components (state not 102), renumbered, and the edge pixels inside them.
int keptOutput(const uint8_t* edge, int w, int h, const LB* labels, int count, uint8_t** outBits,
               LB** outLabels, uint16_t* outCount) {
    const size_t stride = size_t(w + 7) / 8;
    int kept = 0;
    // Counted first so that the table can be sized; with nothing kept it still gets one entry, so
    // success returns two blocks the caller must free.
    for (int i = 0; i < count; ++i)
        kept += labels[i].value != kCandidateContainer;
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(std::max<size_t>(stride * size_t(h), 1), 1));
    auto* table = static_cast<LB*>(GR_CALLOC(size_t(std::max(kept, 1)), sizeof(LB)));
    if (!bits || !table) {
        if (bits) GR_FREE(bits);
        if (table) GR_FREE(table);
        return 1;
    }
    int j = 0;
    for (int i = 0; i < count; ++i) {
        const LB& l = labels[i];
        if (l.value == kCandidateContainer) continue;
        table[j] = l;
        // Numbers run from 1 without gaps, whatever the input numbers were.
        table[j].number = uint16_t(j + 1);
        ++j;
        // Copied pixel by pixel, since a rectangle may begin or end inside a byte and whole bytes
        // would bring in neighbours. The or keeps bits set by other rectangles, and edge pixels of
        // a dropped container survive where a kept rectangle covers them.
        for (int y = l.ys; y <= l.ye; ++y)
            for (int x = l.xs; x <= l.xe; ++x) {
                const uint8_t m = uint8_t(0x80 >> (x & 7));
                bits[size_t(y) * stride + (x >> 3)] |= edge[size_t(y) * stride + (x >> 3)] & m;
            }
    }
    *outBits = bits;
    *outLabels = table;
    *outCount = uint16_t(kept);
    return 0;
}

// labels, incl, hasReal and nChars are parallel arrays under one index, borrowed from
// excharlblF03, which frees them. It fills this struct by position, so the order of the fields
// matters.
struct Hierarchy {
    const uint8_t* planes[3];
    int w, h, f;
    double ratio, widthCoef, k;
    int* hasReal;
    int* nChars;
    LB* labels;
    LB_INCL* incl;
    int checks;
    float* timing;
};

// Takes record k out of the container lists of its contents, so that those with no other container
// become outermost and can be judged on their own. Returns 1 when memory runs out, with the
// contents handled so far already changed.
int cut_off(LB_INCL* records, int k) {
    LB_INCL& c = records[k];
    for (int n = 0; n < c.contentCount; ++n) {
        LB_INCL* q = c.contents[n];
        if (q->containerCount < 2) {
            if (q->containerCount > 0) GR_FREE(q->containers);
            q->containers = nullptr;
            q->containerCount = 0;
            continue;
        }
        // With containers A, c and B the new list is A and B. The old list is freed only after the
        // copy, and the bound on m keeps the copy inside the shorter list.
        auto* list = static_cast<LB_INCL**>(GR_MALLOC(sizeof(LB_INCL*) * size_t(q->containerCount - 1)));
        if (!list) return 1;
        int m = 0;
        for (int i = 0; i < q->containerCount; ++i)
            if (q->containers[i] != &c && m < q->containerCount - 1) list[m++] = q->containers[i];
        GR_FREE(q->containers);
        q->containers = list;
        q->containerCount -= 1;
    }
    return 0;
}

// Settles component k, recursing into its contents where needed, and returns its state or an error
// code; callers tell them apart with isState. A state already set is returned as it is, so a
// component reached through several containers is not read again.
uint32_t HierosArchy(Hierarchy& hy, int k) {
    LB& l = hy.labels[k];
    if (l.value != kCandidateUndecided) return l.value;
    LB_INCL& r = hy.incl[k];
    if (r.containerCount == 0 && r.contentCount == 0) return l.value = kCandidateAlone;
    if (const int e = check_textF03(hy.planes[0], hy.planes[1], hy.planes[2], hy.w, hy.h, &l, hy.ratio,
                                    hy.widthCoef, hy.k, hy.f, &hy.hasReal[k], &hy.nChars[k], hy.timing))
        return uint32_t(e);
    ++hy.checks;
    if (r.contentCount == 0) return l.value = hy.hasReal[k] ? kCandidateCharacter : kCandidateText;
    // One real character means that the components inside are taken as parts of that glyph, so
    // they get their state without being read here.
    if (hy.hasReal[k] == 1 && hy.nChars[k] == 1) {
        for (int n = 0; n < r.contentCount; ++n)
            hy.labels[r.contents[n]->index].value = kCandidateInCharacter;
        return l.value = kCandidateCharacter;
    }
    for (int n = 0; n < r.contentCount; ++n) {
        const uint32_t q = HierosArchy(hy, r.contents[n]->index);
        if (!isState(q)) return q;
        // A readable character or another container inside makes this one a mere surround. The
        // search stops at the first such content, and the contents not yet visited stay undecided
        // for the loop in excharlblF03.
        if (q == kCandidateCharacter || q == kCandidateContainer) {
            l.value = kCandidateContainer;
            if (cut_off(hy.incl, k)) return 1;
            return kCandidateContainer;
        }
    }
    return l.value = hy.hasReal[k] ? kCandidateCharacter : kCandidateText;
}

} // namespace

void bindCandidateRecogniser(const CandidateRecogniser* recogniser) {
    // The pointer is stored, not the table behind it, so the recogniser must stay valid while
    // bound; null brings back the engine's own.
    boundRecogniser.store(recogniser ? recogniser : &kEngineRecogniser);
}

extern "C" {

int isShapeLikeCharacter(uint16_t code) {
    // The search needs ascending codes, so a new entry belongs in its sorted place. The declared
    // length must match too, because unfilled slots would be zeros at the end and break the order.
    return std::binary_search(std::begin(kShapeLike), std::end(kShapeLike), code) ? 1 : 0;
}

int check_text(const uint8_t* grey, int w, int h, const LB* label, int f, int* hasReal, double ratio,
               double widthCoef, double k, int* nChars) {
    *hasReal = *nChars = 0;
    uint8_t* image = nullptr;
    int W = 0, H = 0;
    if (const int r =
            one_lbl_otsu_masked_niblackT05(grey, w, h, f, label, &image, ratio, widthCoef, k, &W, &H))
        return r;
    // The component image passes to judge, which frees it.
    return judge(image, W, H, f, hasReal, nChars);
}

int check_textF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int w, int h, const LB* label,
                  double ratio, double widthCoef, double k, int f, int* hasReal, int* nChars, float*) {
    *hasReal = *nChars = 0;
    uint8_t* image = nullptr;
    int W = 0, H = 0;
    if (const int r =
            one_lbl_otsu_masked_niblackF03(p0, p1, p2, w, h, f, ratio, widthCoef, k, label, &image, &W, &H))
        return r;
    return judge(image, W, H, f, hasReal, nChars);
}

int excharlbl(const uint8_t* grey, const uint8_t* edge, int w, int h, LB* labels, int count, double ratio,
              double widthCoef, double k, int f, uint8_t** outBits, LB** outLabels, uint16_t* outCount) {
    *outBits = nullptr;
    *outLabels = nullptr;
    *outCount = 0;
    for (int i = 0; i < count; ++i)
        labels[i].value = kCandidateText;
    const size_t n = size_t(std::max(count, 1));
    auto* hasReal = static_cast<int*>(GR_CALLOC(n, sizeof(int)));
    auto* nChars = static_cast<int*>(GR_CALLOC(n, sizeof(int)));
    auto* checked = static_cast<int*>(GR_CALLOC(n, sizeof(int)));
    // Copes with a partly failed allocation and has to run before each return.
    auto release = [&] {
        if (hasReal) GR_FREE(hasReal);
        if (nChars) GR_FREE(nChars);
        if (checked) GR_FREE(checked);
    };
    if (!hasReal || !nChars || !checked) {
        release();
        return 1;
    }
    // Reads a component at most once: the mark is set before the call, and later requests use the
    // stored hasReal and nChars.
    auto check = [&](int i) {
        if (checked[i]) return 0;
        checked[i] = 1;
        return check_text(grey, w, h, &labels[i], f, &hasReal[i], ratio, widthCoef, k, &nChars[i]);
    };
    for (int i = 0; i < count; ++i) {
        LB& a = labels[i];
        if (a.value != kCandidateText) continue;
        if (extent(a) < kLargeComponent) {
            if (const int r = check(i)) {
                release();
                return r;
            }
            // A single real character stays text, whatever its rectangle encloses.
            if (hasReal[i] == 1 && nChars[i] == 1) continue;
        }
        for (int j = 0; j < count; ++j) {
            const LB& b = labels[j];
            // Skips a rectangle that is not fully inside a; borders may touch, and equal
            // rectangles count as inside each other.
            if (j == i || b.xs < a.xs || b.xe > a.xe || b.ys < a.ys || b.ye > a.ye) continue;
            if (const int r = check(j)) {
                release();
                return r;
            }
            if (b.value == kCandidateContainer || hasReal[j] == 1) {
                a.value = kCandidateContainer;
                break;
            }
        }
    }
    // Large components that are still text are marked here, so none of them reaches the output.
    for (int i = 0; i < count; ++i)
        if (labels[i].value == kCandidateText && extent(labels[i]) >= kLargeComponent)
            labels[i].value = kCandidateContainer;
    release();
    return keptOutput(edge, w, h, labels, count, outBits, outLabels, outCount);
}

int excharlblF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* edge, int w, int h,
                 double ratio, double widthCoef, double k, LB* labels, int count, int f, uint8_t** outBits,
                 LB** outLabels, uint16_t* outCount) {
    *outBits = nullptr;
    *outLabels = nullptr;
    *outCount = 0;
    int small = 0;
    for (int i = 0; i < count; ++i)
        small += extent(labels[i]) < kLargeComponent;
    const size_t n = size_t(std::max(small, 1));
    auto* table = static_cast<LB*>(GR_CALLOC(n, sizeof(LB)));
    // Zeroed because release may hand the records to freeLB_INCL before incl has filled them, when
    // another allocation fails.
    auto* records = static_cast<LB_INCL*>(GR_CALLOC(n, sizeof(LB_INCL)));
    auto* hasReal = static_cast<int*>(GR_CALLOC(n, sizeof(int)));
    auto* nChars = static_cast<int*>(GR_CALLOC(n, sizeof(int)));
    auto release = [&] {
        if (table) GR_FREE(table);
        if (records) freeLB_INCL(records, uint16_t(small));
        if (hasReal) GR_FREE(hasReal);
        if (nChars) GR_FREE(nChars);
    };
    if (!table || !records || !hasReal || !nChars) {
        release();
        return 1;
    }
    int m = 0;
    // Large components are left out altogether: they are neither kept nor seen as containers, and
    // the caller's labels stay unchanged because the work is done on copies.
    for (int i = 0; i < count; ++i)
        if (extent(labels[i]) < kLargeComponent) table[m++] = labels[i];
    if (const int r = incl(table, uint16_t(small), records)) {
        release();
        return r;
    }
    // The copies carry over whatever value the input had, and HierosArchy would take a leftover
    // state for a decision.
    for (int i = 0; i < small; ++i)
        table[i].value = kCandidateUndecided;
    Hierarchy hy{{p0, p1, p2}, w, h, f, ratio, widthCoef, k, hasReal, nChars, table, records, 0, nullptr};
    float timing = 0.0f;
    hy.timing = &timing;
    int total = 0;
    // Each pass starts from outermost components; cut_off may turn contents into outermost ones
    // for later turns. Passes end when one meets nothing undecided or when the undecided
    // components met so far add up to small. With three nested components listed innermost first,
    // the first pass meets all three and is the last. One still undecided then is kept, since
    // keptOutput drops containers alone.
    for (;;) {
        int pass = 0;
        for (int i = 0; i < small; ++i) {
            if (table[i].value != kCandidateUndecided) continue;
            ++pass;
            if (records[i].containerCount != 0) continue;
            // Neither inside another component nor holding one, so it is kept without being read.
            if (records[i].contentCount == 0) {
                table[i].value = kCandidateAlone;
                continue;
            }
            const uint32_t r = HierosArchy(hy, i);
            if (!isState(r)) {
                release();
                return int(r);
            }
        }
        total += pass;
        if (pass == 0 || total >= small) break;
    }
    // table is the source of the copy, so it is released only afterwards.
    const int r = keptOutput(edge, w, h, table, small, outBits, outLabels, outCount);
    release();
    return r;
}

} // extern "C"
