// Request validation before any work, and area clamping.
#include "api/RequestChecks.h"

#include "glyphread/Compat.h"

#include <cstring>
#include <initializer_list>

namespace {

// Validates a request in fixed stages, so the first failing stage decides which code the caller
// sees. The image checks share one geometry test, then add their own rules for white-out areas,
// modes and category bits; they return small CheckCode values, while the string, init and
// colour-page checks return VUMOOCR_ERR words directly. The clamping half does not refuse: it
// moves rectangles and line ends into the requested area in place. Edges are inclusive throughout,
// so a rectangle with left equal to right is one pixel wide.
bool hasCodeList(const uint16_t* codes, uint16_t count) {
    return codes != nullptr && count != 0;
}

// Geometry shared by the image-request checks.
int32_t checkGeometry(const void* result, const VUMOOCR_IMAGE& im) {
    // With rowBytes 2 the width W is 16, so a right edge of 15 passes and 16 fails. The extent is
    // tested before the bits pointer and the absolute edges after it: left 10, right 20 without
    // bits gives kCheckNull, and with bits kCheckGeometry.
    if (!result) return kCheckNull;
    const int32_t L = im.area.left, T = im.area.top, Rt = im.area.right, Bm = im.area.bottom;
    const int32_t B = im.rowBytes, H = im.rows, W = 8 * B, R = im.resolution;
    if (Rt - L < 0 || Bm - T < 0 || B <= 0 || Rt - L >= W || R <= 0 || Bm - T >= H) return kCheckGeometry;
    if (!im.bits) return kCheckNull;
    if (Rt >= W || Bm >= H || Bm < T || Rt < L) return kCheckGeometry;
    return kCheckValid;
}

int32_t checkOutAreas(const VUMOOCR_IMAGE& im) {
    // A count with bit 15 set is refused before the list is touched, so 0x7FFF is the largest one
    // that gets walked.
    if (im.outAreaCount & 0x8000) return kCheckGeometry;
    if (im.outAreaCount && !im.outAreas) return kCheckGeometry;
    for (uint32_t i = 0; i < im.outAreaCount; ++i) {
        const VUMOOCR_AREA& o = im.outAreas[i];
        // Touching the edges of the image area is allowed, and so is a one-pixel rectangle; a
        // reversed one is not.
        if (!(im.area.left <= o.left && o.left <= o.right && o.right <= im.area.right)) return kCheckGeometry;
        if (!(im.area.top <= o.top && o.top <= o.bottom && o.bottom <= im.area.bottom)) return kCheckGeometry;
    }
    return kCheckValid;
}

uint16_t clampU16(uint16_t v, uint16_t lo, uint16_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The first four tests trim an overlap, the last four catch what lies wholly outside. With an area
// of 10..20, a span of 30..40 first becomes 30..20 and then 20..20, a single column on the edge.
// Reversed ends inside the area keep their order, which ruled lines rely on.
void clampRect(uint16_t& left, uint16_t& top, uint16_t& right, uint16_t& bottom, const VUMOOCR_AREA& a) {
    if (left < a.left) left = a.left;
    if (right > a.right) right = a.right;
    if (top < a.top) top = a.top;
    if (bottom > a.bottom) bottom = a.bottom;
    if (left > a.right) left = a.right;
    if (right < a.left) right = a.left;
    if (top > a.bottom) top = a.bottom;
    if (bottom < a.top) bottom = a.top;
}

void clampArea(VUMOOCR_AREA& r, const VUMOOCR_AREA& a) {
    clampRect(r.left, r.top, r.right, r.bottom, a);
}

} // namespace

extern "C" {

uint32_t _PrmChkString(const char* text) {
    if (!text) return VUMOOCR_ERR_NULL;
    if (IsBadStringPtr(text, static_cast<size_t>(-1))) return VUMOOCR_ERR_ARGUMENT;
    return 0;
}

uint32_t _PrmChkPathName(const char* path) {
    return _PrmChkString(path);
}

uint32_t PrmChkInit(const char* codePage, const VUMOOCR_INITPARAM* options, VUMOOCR_DICINFO d) {
    // These two files are optional, and a bad path for either becomes VUMOOCR_ERR_ARGUMENT. The
    // six paths in the loop below are required and pass on the code of the string check, so null
    // there gives VUMOOCR_ERR_NULL.
    if (d.EVEC_FILE && _PrmChkPathName(d.EVEC_FILE)) return VUMOOCR_ERR_ARGUMENT;
    if (d.DIST_FILE && _PrmChkPathName(d.DIST_FILE)) return VUMOOCR_ERR_ARGUMENT;
    for (const char* p : {d.DIC_FILE0, d.KANRI_FILE0, d.DIC_FILE1, d.KANRI_FILE1, d.DIC_FILE2, d.KANRI_FILE2})
        if (uint32_t e = _PrmChkPathName(p)) return e;
    // Must come before the strcmp calls, which would read through a null code page.
    if (uint32_t e = _PrmChkString(codePage)) return e;
    static const char* const kPages[] = {"SHIFT_JIS", "GBK", "BIG5", "EUC_KR", "ASCII"};
    bool known = false;
    for (const char* k : kPages)
        known = known || std::strcmp(codePage, k) == 0;
    if (!known) return VUMOOCR_ERR_CODEPAGE;
    // The language files and options belong to SHIFT_JIS alone; with another code page they must
    // all be null.
    if (std::strcmp(codePage, "SHIFT_JIS") != 0) {
        if (options || d.LANG_DIC || d.LANG_USR) return VUMOOCR_ERR_ARGUMENT;
        return 0;
    }
    if (options) {
        if (IsBadReadPtr(options, sizeof *options) || options->size < 8) return VUMOOCR_ERR_ARGUMENT;
        // Only the low four bits select: 0x10 counts as 0 and is accepted without a language
        // dictionary, 0x12 counts as 2 and is refused. Null options skip this block and need
        // LANG_DIC just as value 1 does.
        const uint32_t value = options->options & 0xF;
        if (value == 0) return 0;
        if (value != 1) return VUMOOCR_ERR_LANGOPTION;
    }
    if (uint32_t e = _PrmChkPathName(d.LANG_DIC)) return e;
    if (d.LANG_USR && _PrmChkPathName(d.LANG_USR)) return VUMOOCR_ERR_ARGUMENT;
    return 0;
}

int32_t PrmChkRecog(const VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t codeCount,
                    VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    if (int32_t e = checkGeometry(size, image)) return e;
    // Stricter than the shared geometry test, which lets an area one pixel wide or high through.
    if (image.area.left == image.area.right || image.area.top == image.area.bottom) return kCheckEmptyArea;
    if (int32_t e = checkOutAreas(image)) return e;
    if (param.mode > 2) return kCheckMode;
    const uint32_t K = param.category;
    const bool codeList = hasCodeList(codes, codeCount);
    // At least one of bits 16 to 18 must be set. A code list can stand in for missing category
    // bits in the tests below, but not for these.
    if ((K & 0x70000) == 0) return kCheckNoKind;
    if ((K & 0x8FFFF) == 0 && !codeList) return kCheckNoCategory;
    if (param.mode == 1 && (K & 0x8E07F) == 0 && !codeList) return kCheckNoCategory;
    // Bit 11 is masked out, so it does not count as a category next to bit 16 alone. For example
    // 0x10800 passes the tests above, is reduced to 0x10000 here and is refused unless bit 25 or a
    // code list is present; 0x10801 passes.
    if ((K & (1u << 25)) == 0 && (K & 0xFF7FF) == 0x10000 && !codeList) return kCheckNoCategory;
    return kCheckValid;
}

int32_t PrmChkRecogOne(const VUMOOCR_AREA* c, const void* result, const uint16_t* codes, uint16_t codeCount,
                       VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    if (int32_t e = checkGeometry(result, image)) return e;
    const uint32_t K = param.category;
    if ((K & 0x70000) == 0) return kCheckNoKind;
    if ((K & 0x8FFFF) == 0 && !hasCodeList(codes, codeCount)) return kCheckNoCategory;
    // The character rectangle is optional, but the category tests above apply without it too.
    if (!c) return kCheckValid;
    const int32_t W = 8 * image.rowBytes, H = image.rows;
    const VUMOOCR_AREA& a = image.area;
    if (c->left < a.left || c->right >= W || c->right > a.right || c->top < a.top || c->bottom >= H ||
        c->bottom > a.bottom || c->right < c->left || c->bottom < c->top)
        return kCheckGeometry;
    return kCheckValid;
}

int32_t PrmChkTableFigure(const void* result, VUMOOCR_IMAGE image) {
    if (int32_t e = checkGeometry(result, image)) return e;
    return checkOutAreas(image);
}

int32_t PrmChkDocSegment(uint8_t layoutMode, const void* result, VUMOOCR_IMAGE image) {
    if (int32_t e = PrmChkTableFigure(result, image)) return e;
    // Accepts modes 0, 1, 2, 4 and 5. A bad image is reported ahead of a bad mode.
    if (layoutMode > 5 || layoutMode == 3) return kCheckMode;
    return kCheckValid;
}

uint32_t PrmChkSegmentColorRecognition(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       void* const* resultAddress) {
    if (!page || !page->bitmap || !page->bitmap->bitmapInfo) return VUMOOCR_ERR_NULL;
    const VUMOOCR_BITMAP& bm = *page->bitmap;
    const BITMAPINFOHEADER& h = bm.bitmapInfo->bmiHeader;
    if (h.biPlanes != 1) return VUMOOCR_ERR_UNSUPPORTED;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
        return VUMOOCR_ERR_UNSUPPORTED;
    if (h.biCompression != 0) return VUMOOCR_ERR_UNSUPPORTED;
    if (bm.resolution <= 0) return VUMOOCR_ERR_ARGUMENT;
    const int32_t L = bm.area.left, T = bm.area.top, R = bm.area.right, B = bm.area.bottom;
    // A bottom-up bitmap is required in effect: a negative biHeight, which marks a top-down one,
    // is below any bottom edge of 0 or more.
    if (L > R || R >= h.biWidth || T > B || B >= h.biHeight) return VUMOOCR_ERR_GEOMETRY;
    if (bm.areaCount < 0) return VUMOOCR_ERR_ARGUMENT;
    if (bm.areaCount > 0 && !bm.areas) return VUMOOCR_ERR_NULL;
    for (int32_t i = 0; i < bm.areaCount; ++i) {
        const VUMOOCR_AREA& a = bm.areas[i];
        if (!(a.left <= a.right && a.right <= R && a.top <= a.bottom && a.bottom <= B))
            return VUMOOCR_ERR_GEOMETRY;
    }
    if (page->list || page->count) return VUMOOCR_ERR_UNSUPPORTED;
    if (!param) return VUMOOCR_ERR_NULL;
    if (param->percentage > 100) return VUMOOCR_ERR_UNSUPPORTED;
    // All four low flag bits must be set together; 0x7 is refused.
    if ((param->flags & 0xF) != 0xF) return VUMOOCR_ERR_UNSUPPORTED;
    if (!resultAddress) return VUMOOCR_ERR_NULL;
    return 0;
}

// The image is passed by value, but outAreas still points at the caller's array, so the rectangles
// change in place. The count is returned as it came.
uint16_t AdjustImageOutArea(VUMOOCR_IMAGE image) {
    const VUMOOCR_AREA& a = image.area;
    if (!image.outAreas) return image.outAreaCount;
    for (uint32_t i = 0; i < image.outAreaCount; ++i) {
        VUMOOCR_AREA& o = image.outAreas[i];
        o.left = clampU16(o.left, a.left, a.right);
        o.right = clampU16(o.right, a.left, a.right);
        o.top = clampU16(o.top, a.top, a.bottom);
        o.bottom = clampU16(o.bottom, a.top, a.bottom);
        // Clamping keeps reversed edges reversed, so they are swapped afterwards: in an area of
        // 10..20, left 30 and right 5 become 20 and 10, then 10 and 20.
        if (o.left > o.right) {
            uint16_t t = o.left;
            o.left = o.right;
            o.right = t;
        }
        if (o.top > o.bottom) {
            uint16_t t = o.top;
            o.top = o.bottom;
            o.bottom = t;
        }
    }
    return image.outAreaCount;
}

// A null array or a count of zero or less skips its loop. Line ends are clamped as if they were
// opposite corners of a rectangle.
void CheckSegmentResultArea(VUMOOCR_SEGMENT_RESULT* r, const VUMOOCR_AREA* area) {
    if (!r || !area) return;
    const VUMOOCR_AREA& a = *area;
    for (int32_t i = 0; r->domains && i < r->domainCount; ++i)
        clampArea(r->domains[i].rect, a);
    for (int32_t i = 0; r->cells && i < r->cellCount; ++i)
        clampArea(r->cells[i].rect, a);
    for (int32_t i = 0; r->lines && i < r->lineCount; ++i) {
        VUMOOCR_RULEDLINE2& l = r->lines[i];
        clampRect(l.x1, l.y1, l.x2, l.y2, a);
    }
    for (int32_t i = 0; r->corners && i < r->cornerCount; ++i) {
        clampArea(r->corners[i].rect, a);
        for (VUMOOCR_AREA& s : r->corners[i].sides)
            clampArea(s, a);
    }
}

} // extern "C"
