/*
 * Loads the OCR engine from a shared library and passes images through it. M7Init fills an
 * ENGINEOBJ with the library's entry points, the reading functions call through them, and M7End
 * must come last because it unloads the code they point to. A grey image goes through
 * BinarizationGray, which yields a packed text image and its magnification, then to RecogM7 or
 * RecogCharM7, where GetRealRect scales the boxes back. An image that is already black and white
 * is packed by PackInk and read at magnification 1. RecogM7 holds one process-wide lock across its
 * two engine calls.
 */
#include "M7Wrapper.h"

#include "TryLog.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace tryzarn {

namespace {

constexpr const char* kInit = "M7Wrapper::M7Init";

// The critical region of text recognition: one for the process.
std::mutex& RecognitionRegion() {
    // A function-local static is built once on first use, even when threads race for it. It
    // belongs to no ENGINEOBJ, so readings on two different engines wait for each other as well.
    static std::mutex region;
    return region;
}

// The engine's request for the whole of a packed image.
VUMOOCR_IMAGE Request(const uint8_t* bits, int32_t width, int32_t height) {
    VUMOOCR_IMAGE image{};
    image.resolution = 150;
    image.rowBytes = uint16_t(PackedRowBytes(width));
    image.rows = uint16_t(height);
    image.bits = const_cast<uint8_t*>(bits);
    // The corners are inclusive: an image of 100 x 40 pixels gives the area 0, 0, 99, 39.
    image.area = VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    return image;
}

// The engine's requests carry 16-bit sizes.
bool Fits(int32_t width, int32_t height) {
    // Has to hold before Request runs, whose casts to uint16_t would turn a width of 65536 into 0.
    return width >= 1 && height >= 1 && width <= 0xFFFF && height <= 0xFFFF &&
           PackedRowBytes(width) <= 0xFFFF;
}

template <class T> bool Allocate(T*& array, int64_t count) {
    if (count < 0) return false;
    // An empty array is a success and leaves the pointer as it was, which is null in a freshly
    // zeroed record.
    if (count == 0) return true;
    array = static_cast<T*>(std::calloc(size_t(count), sizeof(T)));
    return array != nullptr;
}

template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    if (slot == nullptr) TryLog(kLogError, "%s entry %s is missing", kInit, name);
    return slot != nullptr;
}

// One 256-byte path of the engine's dictionary set: folder + "/" + name.
struct PathSet {
    char paths[8][256] = {};
    bool Fill(const DICINFO& dic) {
        // M7Init assigns the paths by index, so this order and the one there have to change
        // together.
        const char* const names[8] = {dic.evec, dic.dist,   dic.dic0, dic.kanri0,
                                      dic.dic1, dic.kanri1, dic.dic2, dic.kanri2};
        for (int i = 0; i < 8; ++i) {
            const int n = std::snprintf(paths[i], sizeof paths[i], "%s/%s", dic.folder, names[i]);
            // snprintf returns the length the whole path needs, so 256 or more means it was cut;
            // 255 characters is the longest path that fits beside the terminator.
            if (n < 0 || size_t(n) >= sizeof paths[i]) return false;
        }
        return true;
    }
};

} // namespace

ENGINEOBJ* M7Init(const DICINFO& dic) {
    PathSet set;
    if (!set.Fill(dic)) {
        TryLog(kLogError, "%s dictionary path too long (%s)", kInit, dic.folder);
        return nullptr;
    }
    auto* engine = new (std::nothrow) ENGINEOBJ{};
    if (engine == nullptr) return nullptr;
    const std::string library = std::string(dic.folder) + "/" + kEngineLibrary;
    // RTLD_NOW resolves the library's function references here, so an unresolved one fails the
    // open rather than a later call. RTLD_LOCAL keeps its names out of other libraries' lookups;
    // Find goes through the handle instead.
    engine->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (engine->handle == nullptr) {
        TryLog(kLogError, "%s cannot open %s", kInit, library.c_str());
        delete engine;
        return nullptr;
    }
    void* h = engine->handle;
    // The single & evaluates every lookup, so the log names all missing entries in one run; &&
    // would stop at the first.
    const bool found = Find(h, "vumo_ocr_init", engine->init) & Find(h, "vumo_ocr_end", engine->end) &
                       Find(h, "vumo_ocr_text3_auto_orientation", engine->text3AutoOrientation) &
                       Find(h, "vumo_ocr_char", engine->recogChar) &
                       Find(h, "vumo_ocr_result", engine->result) &
                       Find(h, "vumo_ocr_ExtractTextPara", engine->extractTextPara) &
                       Find(h, "vumo_ocr_GrayToTextImg", engine->grayToTextImg) &
                       Find(h, "vumo_ocr_BitmapToTextImg", engine->bitmapToTextImg);
    if (!found) {
        dlclose(h);
        delete engine;
        return nullptr;
    }
    VUMOOCR_DICINFO files{};
    // The engine receives pointers into `set`, which has to outlive the init call.
    files.EVEC_FILE = set.paths[0];
    files.DIST_FILE = set.paths[1];
    files.DIC_FILE0 = set.paths[2];
    files.KANRI_FILE0 = set.paths[3];
    files.DIC_FILE1 = set.paths[4];
    files.KANRI_FILE1 = set.paths[5];
    files.DIC_FILE2 = set.paths[6];
    files.KANRI_FILE2 = set.paths[7];
    if (const uint32_t status = engine->init(0, files); status != 0) {
        // A refused dictionary set leaves nothing to read with; the end entry releases whatever the
        // start took before it failed.
        TryLog(kLogError, "%s vumo_ocr_init=0x%X", kInit, status);
        engine->end();
        dlclose(h);
        delete engine;
        return nullptr;
    }
    return engine;
}

uint32_t M7End(ENGINEOBJ* engine) {
    if (engine == nullptr) return 0;
    // The end entry has to run while the library is still mapped; after dlclose the pointers in
    // `engine` lead nowhere, so the object is deleted with it.
    const uint32_t status = engine->end();
    dlclose(engine->handle);
    delete engine;
    return status;
}

} // namespace tryzarn

namespace tryzarn {

void PackInk(const uint8_t* image, int32_t width, int32_t height, uint8_t* out) {
    const int32_t rowBytes = PackedRowBytes(width);
    // The loop only sets bits, so the buffer must start at zero, padding included. A width of 33
    // gives rows of 8 bytes, the last 31 bits of which stay clear.
    std::memset(out, 0, size_t(rowBytes) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = image + size_t(y) * size_t(width);
        uint8_t* bits = out + size_t(y) * size_t(rowBytes);
        for (int32_t x = 0; x < width; ++x)
            if (row[x] < 128) bits[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
}

// The divisor is `m` for a box wider than `m`: with m = 2, columns 20 to 29 give w = 10, d = 2 and
// columns 10 to 14. A narrower box gets a smaller divisor, m - m / w: m = 4 and w = 2 give 2. A
// box one pixel wide gets 1 and keeps its coordinates. With m = 1 the divisor is 1 for any width.
void GetRealRect(VUMOOCR_AREA& area, int32_t m) {
    const int32_t w = int32_t(area.right) - int32_t(area.left) + 1;
    int32_t d = m;
    if (w != 0) d = m - m / w + (w == 1 || w == -1 ? w : 0);
    if (d == 0) return; // m = 0: no magnification to undo
    area.left = uint16_t(area.left / d);
    area.top = uint16_t(area.top / d);
    area.right = uint16_t(area.right / d);
    area.bottom = uint16_t(area.bottom / d);
}

// free accepts null, so a partly allocated record can be released too, and the zeroed record makes
// a second call do nothing.
void M7FreeResult(VUMOOCR_RESULT* result) {
    if (result == nullptr) return;
    std::free(result->domains);
    std::free(result->chars);
    std::free(result->cells);
    std::free(result->lines);
    *result = VUMOOCR_RESULT{};
}

bool SetResultBuffer(VUMOOCR_RESULT& result, const VUMOOCR_RESULT_SIZE& size) {
    result = VUMOOCR_RESULT{};
    result.charCount = size.charCount;
    result.cellCount = size.cellCount;
    result.lineCount = size.lineCount;
    result.domainCount = size.domainCount;
    // The domain, cell and line counts are read as signed 16-bit values, so 0x8000 or more turns
    // negative and is refused by Allocate; the character count is taken as it stands.
    const bool ok = Allocate(result.chars, int64_t(size.charCount)) &&
                    Allocate(result.domains, int64_t(int16_t(size.domainCount))) &&
                    Allocate(result.cells, int64_t(int16_t(size.cellCount))) &&
                    Allocate(result.lines, int64_t(int16_t(size.lineCount)));
    if (!ok) M7FreeResult(&result);
    return ok;
}

int32_t RecogM7(ENGINEOBJ* engine, const uint8_t* bits, int32_t width, int32_t height, int32_t magnification,
                int32_t mode, uint32_t option, const uint16_t* chars, int32_t charCount,
                VUMOOCR_RESULT* result) {
    if (engine == nullptr || bits == nullptr || result == nullptr || !Fits(width, height)) return -1;
    VUMOOCR_IMAGE image = Request(bits, width, height);
    VUMOOCR_PARAM param{};
    // A mode other than 0 or 1 is passed on as 2.
    param.mode = uint8_t(mode == 0 ? 0 : mode == 1 ? 1 : 2);
    param.category = option;
    param.postProcess = 0;
    // The result entry is given only the record, so the engine itself carries the reading over
    // from the text entry. The lock must cover both calls, or another thread's text could come
    // between them.
    std::lock_guard region(RecognitionRegion());
    VUMOOCR_RESULT_SIZE size{};
    if (engine->text3AutoOrientation(&size, chars, charCount, image, param) != 0) return -1;
    // Room for twice the reported characters; the record keeps the reported count.
    const uint16_t reported = size.charCount;
    // 300 reported characters get room for 600; 40000 would need 80000 and are held at 65535, the
    // most the 16-bit count can carry.
    size.charCount = uint16_t(reported * 2u > 0xFFFFu ? 0xFFFFu : reported * 2u);
    if (!SetResultBuffer(*result, size)) return kRecogNoMemory;
    result->charCount = reported;
    // A non-zero status here still leaves the arrays allocated, so the caller has to release the
    // record in that case as well.
    const int32_t status = int32_t(engine->result(result));
    if (result->chars != nullptr)
        for (uint16_t i = 0; i < result->charCount; ++i)
            GetRealRect(result->chars[i].rect, magnification);
    return status;
}

uint32_t RecogCharM7(ENGINEOBJ* engine, const uint8_t* bits, int32_t width, int32_t height,
                     int32_t magnification, VUMOOCR_ONECHAR* one) {
    if (engine == nullptr || bits == nullptr || one == nullptr || !Fits(width, height)) return uint32_t(-1);
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x0021FFFF;
    param.postProcess = 1;
    // The engine fills the caller's single record directly, so there is no result array to
    // allocate or release. The box is scaled back only after a status of 0.
    const uint32_t status = engine->recogChar(nullptr, one, Request(bits, width, height), param);
    if (status == 0) GetRealRect(one->rect, magnification);
    return status;
}

// The engine first reports the output's size, magnification and byte count, then writes the image
// into a buffer of that many bytes. `*text` stays null on every failure, so callers have something
// to free only after 0.
int32_t BinarizationGray(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height,
                         uint8_t** text, int32_t* textWidth, int32_t* textHeight, int32_t* magnification) {
    *text = nullptr;
    if (engine == nullptr || grey == nullptr || width < 1 || height < 1) return -1;
    TEXTIMG_PARA para{};
    unsigned outWidth = 0, outHeight = 0, bytes = 0;
    if (const int status =
            engine->extractTextPara(150, width, unsigned(height), &para, &outWidth, &outHeight, &bytes);
        status != 0)
        return status;
    *textWidth = int32_t(outWidth);
    *textHeight = int32_t(outHeight);
    *magnification = para.expand;
    // One byte a pixel, with rows rounded up to four bytes: a width of 10 gives 12.
    const size_t copyRow = size_t(PackedRowBytes(8 * width));
    auto* copy = static_cast<uint8_t*>(std::calloc(copyRow * size_t(height), 1));
    // calloc may return null for zero bytes, which would look like a lack of memory.
    auto* image = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (copy == nullptr || image == nullptr) {
        std::free(copy);
        std::free(image);
        return kRecogNoMemory;
    }
    // The engine reads its grey rows bottom-up.
    for (int32_t i = 0; i < height; ++i)
        std::memcpy(copy + size_t(height - 1 - i) * copyRow, grey + size_t(i) * size_t(width), size_t(width));
    const uint32_t status = engine->grayToTextImg(copy, unsigned(width), unsigned(height), 0, image, para);
    std::free(copy);
    if (status != 0) {
        std::free(image);
        return int32_t(status);
    }
    *text = image;
    return 0;
}

int32_t M7_ocr_text3bin1(ENGINEOBJ* engine, const uint8_t* image, int32_t width, int32_t height, int32_t mode,
                         uint32_t option, const uint16_t* chars, int32_t charCount, VUMOOCR_RESULT* result) {
    if (engine == nullptr || image == nullptr || result == nullptr || !Fits(width, height)) return -1;
    auto* bits = static_cast<uint8_t*>(std::malloc(size_t(PackedRowBytes(width)) * size_t(height)));
    if (bits == nullptr) return kRecogNoMemory;
    // PackInk clears the buffer itself, so malloc is enough above.
    PackInk(image, width, height, bits);
    // Magnification 1 makes GetRealRect leave the boxes as they are, since the packed copy has the
    // size of the input.
    const int32_t status = RecogM7(engine, bits, width, height, 1, mode, option, chars, charCount, result);
    std::free(bits);
    return status;
}

int32_t M7_ocr_text3(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height, int32_t mode,
                     uint32_t option, const uint16_t* chars, int32_t charCount, VUMOOCR_RESULT* result) {
    uint8_t* text = nullptr;
    int32_t w = 0, h = 0, m = 1;
    if (const int32_t status = BinarizationGray(engine, grey, width, height, &text, &w, &h, &m); status != 0)
        return status;
    // Passing on the text image's own size and magnification brings the boxes back to the pixels
    // of `grey`. When the binarisation fails, `result` is not touched.
    const int32_t status = RecogM7(engine, text, w, h, m, mode, option, chars, charCount, result);
    std::free(text);
    return status;
}

int32_t M7_ocr_char(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height,
                    VUMOOCR_ONECHAR* one) {
    uint8_t* text = nullptr;
    int32_t w = 0, h = 0, m = 1;
    if (const int32_t status = BinarizationGray(engine, grey, width, height, &text, &w, &h, &m); status != 0)
        return status;
    // The cast turns RecogCharM7's uint32_t(-1) back into -1.
    const int32_t status = int32_t(RecogCharM7(engine, text, w, h, m, one));
    std::free(text);
    return status;
}

} // namespace tryzarn
