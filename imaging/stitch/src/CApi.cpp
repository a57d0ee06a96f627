// The exported entries: each checks its handle against the live handles before it reads the tag,
// checks the image records before any pixel is read, and turns every exception into its code.
#include "qv/sheetjoin/Sheetjoin.h"

#include "Engine.h"
#include "Error64.h"
#include "Platform.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

using namespace sheetjoin;

int Sheetjoin_is_loaded = 1;

namespace {

constexpr char kTag[16] = "SHEETJOIN_CAPI";

// The memory blocks a handle has handed to its caller.
class CLASSMEMORY {
public:
    CLASSMEMORY() = default;
    // Copying is barred because two copies would each delete the same blocks.
    CLASSMEMORY(const CLASSMEMORY&) = delete;
    CLASSMEMORY& operator=(const CLASSMEMORY&) = delete;
    ~CLASSMEMORY() {
        for (uint8_t* block : blocks)
            delete[] block;
    }
    // Returns a zeroed block that stays owned by this object. A request for 0 bytes still
    // allocates 1, so an empty result has a pointer of its own that is not null.
    uint8_t* NewClassMemory(size_t bytes) {
        auto* block = new uint8_t[bytes > 0 ? bytes : 1]();
        try {
            // The set may throw while it grows. The block is not yet recorded at that point, so it
            // has to be deleted here or it would leak.
            blocks.insert(block);
        } catch (...) {
            delete[] block;
            throw;
        }
        return block;
    }
    // Only blocks found in the set are deleted. A null pointer, a foreign pointer or a second free
    // of the same block is passed over without an error.
    void DeleteClassMemory(void* block) {
        auto it = blocks.find(static_cast<uint8_t*>(block));
        if (it == blocks.end()) return;
        delete[] * it;
        blocks.erase(it);
    }

private:
    std::set<uint8_t*> blocks;
};

// The object behind a handle: the engine, the blocks lent to the caller and a tag. Deleting it
// also frees the blocks not yet given back, so pointers from the _alloc entries end with the
// handle.
class SHEETJOIN_CAPI : public SHEETJOIN {
public:
    SHEETJOIN_CAPI() {
        std::memset(tag, 0, sizeof tag);
        // The name has 14 characters, so it fits the 16 bytes with its terminating zero.
        std::strncpy(tag, kTag, sizeof tag);
    }
    ~SHEETJOIN_CAPI() override { std::memset(tag, 0, sizeof tag); }
    bool TagValid() const { return std::strncmp(tag, kTag, sizeof tag) == 0; }

    CLASSMEMORY memory;
    char tag[16];
};

// Live handles: a pointer that is not among them is never read through.
std::mutex g_handlesMutex;
// The set is built on first use. Each caller holds g_handlesMutex while it touches the set, and
// new callers must do the same.
std::set<const void*>& liveHandles() {
    static std::set<const void*> handles;
    return handles;
}

// Looks the pointer up by value first and reads the tag only when it is listed. The lock covers
// just the lookup, so a caller must let its other calls on a handle end before finalising it.
SHEETJOIN_CAPI* validHandle(void* handle) {
    if (handle == nullptr) return nullptr;
    {
        std::lock_guard lock(g_handlesMutex);
        if (liveHandles().count(handle) == 0) return nullptr;
    }
    auto* object = static_cast<SHEETJOIN_CAPI*>(handle);
    return object->TagValid() ? object : nullptr;
}

// Throws for a handle that fails validHandle, so what it returns is not null and the entries use
// it without a further test. It must be called inside their try block.
SHEETJOIN_CAPI* checkHandle(ERROR64& error, void* handle) {
    SHEETJOIN_CAPI* object = validHandle(handle);
    error.Throw(object == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                ERROR64::Detail(ERROR64::DETAIL_BAD_HANDLE));
    return object;
}

bool knownDepth(uint32_t depth) {
    return depth == 1 || depth == 8 || depth == 24;
}

// An image record is usable when its pointer, sizes, stride and resolution can be trusted; the
// depth is checked by the callers where their codes put it.
void checkRecord(ERROR64& error, const SCANIMAGE* image) {
    const uint64_t bad = ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER);
    error.Throw(image == nullptr || image->pixels == nullptr, ERROR64::STATUS_INVALID_ARGUMENT, bad);
    // The width limit keeps a 24-bit row within an int: INT32_MAX / 4 is 536870911 pixels, and
    // three bytes each make 1610612733. A resolution of 0 must be refused here because
    // sizeWithinLimits divides by it.
    error.Throw(image->width == 0 || image->height == 0 || image->width > INT32_MAX / 4 ||
                    image->height > INT32_MAX || image->stride > INT32_MAX || image->dpi <= 0,
                ERROR64::STATUS_INVALID_ARGUMENT, bad);
    // Without a known depth there is no row length to hold the stride against. The caller reports
    // such a depth with its own detail number.
    if (!knownDepth(image->depth)) return;
    const int64_t rowBytes = FYBMP::RowBytesFor(static_cast<int>(image->depth), image->width);
    error.Throw(static_cast<int64_t>(image->stride) < rowBytes, ERROR64::STATUS_INVALID_ARGUMENT, bad);
}

// Wraps the record's pixels (never copied) in an image object of its depth.
void wrap(FYBMP1& one, FYBMP8& eight, FYBMP24& full, const SCANIMAGE& image, FYBMP** out) {
    // The caller supplies one object of each depth and gets back a pointer to the one that fits,
    // so the result lives only as long as those objects. Any depth other than 1 or 8 takes the
    // 24-bit one, so the depth must be checked before.
    FYBMP* target = image.depth == 1   ? static_cast<FYBMP*>(&one)
                    : image.depth == 8 ? static_cast<FYBMP*>(&eight)
                                       : static_cast<FYBMP*>(&full);
    target->GenerateWrapper(static_cast<int>(image.width), static_cast<int>(image.height),
                            static_cast<int>(image.stride), image.pixels);
    *out = target;
}

// The joined paper size, whole inches per page, against the property limits.
bool sizeWithinLimits(const SHEETJOIN& engine, const SCANIMAGE& left, const SCANIMAGE& right) {
    // Integer division drops the part inch of each page before the sum. Two pages 1654 pixels wide
    // at 200 dpi count as 8 + 8 = 16 inches, and 16 * 25.4 = 406.4 is floored to 406 mm.
    const int64_t lw = left.width / left.dpi, rw = right.width / right.dpi;
    const int64_t lh = left.height / left.dpi, rh = right.height / right.dpi;
    const double w = std::floor(static_cast<double>(lw + rw) * 25.4);
    const double h = std::floor(static_cast<double>(lh + rh) * 25.4);
    return !(engine.WIDTH_CONCAT_PAPER_MIN > w || w > engine.WIDTH_CONCAT_PAPER_MAX ||
             engine.HEIGHT_CONCAT_PAPER_MIN > h || h > engine.HEIGHT_CONCAT_PAPER_MAX);
}

// The order matters: both records are checked first, because the later tests read through the
// pointers and divide by the resolutions.
void checkPairOfRecords(ERROR64& error, const SHEETJOIN& engine, const SCANIMAGE* left,
                        const SCANIMAGE* right) {
    checkRecord(error, left);
    checkRecord(error, right);
    error.Throw(left->depth != right->depth, ERROR64::STATUS_INVALID_ARGUMENT,
                ERROR64::Detail(ERROR64::DETAIL_DEPTH_DIFFERS));
    error.Throw(left->dpi != right->dpi, ERROR64::STATUS_INVALID_ARGUMENT,
                ERROR64::Detail(ERROR64::DETAIL_DPI_DIFFERS));
    error.Throw(!sizeWithinLimits(engine, *left, *right), ERROR64::STATUS_INVALID_ARGUMENT,
                ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
}

} // namespace

extern "C" {

// The caller's pointer is written only on success; after a failure it keeps its old value.
uint64_t InitializeSheetjoin(void** handle) {
    SJ_ERROR("InitializeSheetjoin", 0x1001);
    try {
        error.Throw(handle == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        auto* object = new SHEETJOIN_CAPI();
        try {
            std::lock_guard lock(g_handlesMutex);
            // The handle must be listed before the caller sees it, or the first call with it would
            // be refused. If listing it throws, the object is deleted again.
            liveHandles().insert(object);
        } catch (...) {
            delete object;
            throw;
        }
        *handle = object;
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// The handle leaves the live set before its object is deleted, so a later lookup does not lead to
// freed memory. Finalising the same handle again then gives the bad-handle code.
uint64_t FinalizeSheetjoin(void* handle) {
    SJ_ERROR("FinalizeSheetjoin", 0x1002);
    try {
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        {
            std::lock_guard lock(g_handlesMutex);
            liveHandles().erase(object);
        }
        delete object;
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

uint64_t SetParam(void* handle, const char* key, const char* value) {
    SJ_ERROR("SetParam", 0x1003);
    try {
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        error.CheckNull(key);
        error.CheckNull(value);
        // Both pointers have passed the null check by now; building a std::string from a null
        // pointer is undefined.
        const std::string k = key, v = value;
        object->SetProperty(k.c_str(), v.c_str());
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// Checks the handle, the record and the depth in that order, then registers the page through a
// wrapper around the caller's pixels. The new id comes back through idImage.
uint64_t RegisterImage(void* handle, int32_t* idImage, const SCANIMAGE* image) {
    SJ_ERROR("RegisterImage", 0x1004);
    try {
        FYTIMER timer(L"RegisterImage");
        timer.Start();
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        error.Throw(idImage == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        checkRecord(error, image);
        error.Throw(!knownDepth(image->depth), ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_BAD_DEPTH));
        // These three must stay in scope until the engine call returns, as the wrapper points to
        // one of them. It is valid only during that call.
        FYBMP1 one;
        FYBMP8 eight;
        FYBMP24 full;
        FYBMP* wrapper = nullptr;
        wrap(one, eight, full, *image, &wrapper);
        object->RegisterImage(idImage, wrapper, image->dpi, false);
        timer.Write(L"handle->RegisterImage");
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

uint64_t DeleteRegisteredImage(void* handle, int32_t idImage) {
    SJ_ERROR("DeleteRegisteredImage", 0x1005);
    try {
        checkHandle(error, handle)->DeleteRegisteredImage(idImage);
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// Both outputs are reset before the handle is checked, so any later failure leaves a null pointer
// and a count of -1. A search that finds nothing succeeds with a count of 0 and a block that is
// not null.
uint64_t SearchImagePair_alloc(void* handle, PAIRRESULT** pairs, int32_t* count) {
    SJ_ERROR("SearchImagePair_alloc", 0x1006);
    try {
        FYTIMER timer(L"SearchImagePair_alloc");
        timer.Start();
        error.Throw(pairs == nullptr || count == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        *pairs = nullptr;
        *count = -1;
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        std::vector<IMAGEPAIRINFO> found;
        object->SearchImagePair(&found);
        timer.Write(L"SearchImagePair");
        // The records are laid directly into a block of the handle's memory, which the caller
        // gives back with SearchImagePair_free. Nothing is written to the outputs until the block
        // is filled.
        uint8_t* block = object->memory.NewClassMemory(found.size() * sizeof(PAIRRESULT));
        auto* records = reinterpret_cast<PAIRRESULT*>(block);
        for (size_t i = 0; i < found.size(); ++i)
            records[i] = PAIRRESULT{found[i].idLeft, found[i].rotationLeft, found[i].idRight,
                                    found[i].rotationRight, found[i].score};
        *pairs = records;
        *count = static_cast<int32_t>(found.size());
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

uint64_t SearchImagePair_free(void* handle, void* block) {
    SJ_ERROR("SearchImagePair_free", 0x1007);
    try {
        // Both _free entries work on the same store, so the block is found by its address alone,
        // whichever _alloc entry made it.
        checkHandle(error, handle)->memory.DeleteClassMemory(block);
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

uint64_t TrimPaperArea_free(void* handle, void* block) {
    SJ_ERROR("TrimPaperArea_free", 0x1008);
    try {
        checkHandle(error, handle)->memory.DeleteClassMemory(block);
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// The size is that of the pages side by side without overlap: two pages of 1654 by 2339 give 3308
// by 2339. The height is the left page's alone. Once the output pointers are accepted, a failure
// leaves -1 in both.
uint64_t GetConcatenatedImageMaxSize(void* handle, int32_t* width, int32_t* height, const SCANIMAGE* left,
                                     int32_t, int32_t, const SCANIMAGE* right) {
    SJ_ERROR("GetConcatenatedImageMaxSize", 0x1009);
    try {
        error.Throw(width == nullptr || height == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        *width = -1;
        *height = -1;
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        checkPairOfRecords(error, *object, left, right);
        const int64_t w = static_cast<int64_t>(left->width) + right->width;
        error.Throw(w > INT32_MAX, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
        *width = static_cast<int32_t>(w);
        *height = static_cast<int32_t>(left->height);
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// Joins two pages into the caller's buffer. An id of -1 means the page is not registered yet; it
// is then registered for this call only and removed at the end. The ids are parameters by value,
// so the caller does not see the temporary ones.
uint64_t Concatenate2Images(void* handle, SCANIMAGE* output, double* maxGapMm, const SCANIMAGE* left,
                            int32_t idLeft, int32_t rotationLeft, const SCANIMAGE* right, int32_t idRight,
                            int32_t rotationRight) {
    SJ_ERROR("Concatenate2Images", 0x100A);
    // These stand outside the try block because the clean-up after the catch needs them.
    SHEETJOIN_CAPI* object = nullptr;
    bool registeredLeft = false, registeredRight = false;
    try {
        FYTIMER timer(L"Concatenate2Images API");
        timer.Start();
        object = checkHandle(error, handle);
        checkPairOfRecords(error, *object, left, right);
        error.Throw(!knownDepth(left->depth), ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_BAD_DEPTH));
        error.Throw(output == nullptr || maxGapMm == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        // The 1-bit image class turns by 0 and 180 degrees only.
        const auto halfTurn = [](int32_t r) { return r == 0 || r == 180; };
        error.Throw(!halfTurn(rotationLeft) || !halfTurn(rotationRight), ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_BAD_ROTATION));
        // An output buffer, when given, must hold the rows it claims.
        if (output->pixels != nullptr) {
            // The row length is reckoned with the left page's depth, since the output takes that
            // depth whatever its own record says.
            error.Throw(output->stride < FYBMP::RowBytesFor(static_cast<int>(left->depth), output->width) ||
                            output->stride > INT32_MAX || output->width > INT32_MAX / 4 ||
                            output->height > INT32_MAX,
                        ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        }
        // One set of three for each of left, right and output. The chosen wrappers point into
        // them, so they must live until the join is done.
        FYBMP1 l1, r1, o1;
        FYBMP8 l8, r8, o8;
        FYBMP24 l24, r24, o24;
        FYBMP *lw = nullptr, *rw = nullptr, *ow = nullptr;
        wrap(l1, l8, l24, *left, &lw);
        wrap(r1, r8, r24, *right, &rw);
        // The depth is changed in a copy, so the caller's own record keeps its depth. Only width,
        // height and stride are written back to it.
        SCANIMAGE outRecord = *output;
        outRecord.depth = left->depth;
        wrap(o1, o8, o24, outRecord, &ow);
        if (output->pixels == nullptr) ow->Dispose();
        if (idLeft == -1) {
            object->RegisterImage(&idLeft, lw, left->dpi, true);
            // Set only when this call made the registration, so that a page the caller registered
            // is not deleted below.
            registeredLeft = idLeft >= 0;
        }
        if (idRight == -1) {
            object->RegisterImage(&idRight, rw, right->dpi, true);
            registeredRight = idRight >= 0;
        }
        FYTIMER joinTimer(left->depth == 24  ? L"Concatenate2Images(24)"
                          : left->depth == 8 ? L"Concatenate2Images(8)"
                                             : L"Concatenate2Images(1)");
        joinTimer.Start();
        const uint64_t joined =
            object->Concatenate2Images(ow, maxGapMm, *lw, idLeft, rotationLeft, *rw, idRight, rotationRight);
        joinTimer.Write(L"handle->Concatenate2Images");
        // The size is written back before the pointers are compared. The caller thus learns it
        // even when the call ends with STATUS_IMAGE_FORMAT, as it does when a join made pixels but
        // no buffer was given.
        if (ow->pixels != nullptr) {
            output->width = static_cast<uint32_t>(ow->width);
            output->height = static_cast<uint32_t>(ow->height);
            output->stride = static_cast<uint32_t>(ow->stride);
        }
        if (ow->pixels != output->pixels) {
            // The join needed more than the caller's buffer: its memory goes with the wrapper.
            error.Throw(ERROR64::STATUS_IMAGE_FORMAT, 0);
        }
        // A join that did not happen (pages not joinable, ids naming no page) is never reported as
        // a success.
        if (joined != 0) throw joined;
        timer.Write(L"Concatenate2Images API");
    } catch (...) {
        error.Unify();
    }
    // Runs after success and failure alike. If registering the right page throws, the left page's
    // temporary entry is still removed. The object is null when the handle was refused, and then
    // nothing was registered.
    if (object != nullptr) {
        if (registeredLeft) object->DeleteRegisteredImage(idLeft);
        if (registeredRight) object->DeleteRegisteredImage(idRight);
    }
    return error.ReturnNoThrow();
}

// Takes 24-bit pixels, has the engine trim them and returns a copy owned by the handle, to be
// given back with TrimPaperArea_free. The outputs are written only at the end, so a failure leaves
// them as they were.
uint64_t TrimPaperArea_alloc(void* handle, uint8_t** pixels, int32_t* width, int32_t* height, int32_t* stride,
                             const uint8_t* data, int32_t inWidth, int32_t inHeight, int32_t inStride,
                             int32_t idImage, int32_t colorOrder) {
    SJ_ERROR("TrimPaperArea_alloc", 0x100B);
    try {
        SHEETJOIN_CAPI* object = checkHandle(error, handle);
        const uint64_t bad = ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER);
        error.Throw(pixels == nullptr || width == nullptr || height == nullptr || stride == nullptr ||
                        data == nullptr,
                    ERROR64::STATUS_INVALID_ARGUMENT, bad);
        // The product is formed in 64 bits. A stride below three bytes per pixel is refused, and
        // with it every negative one.
        error.Throw(inWidth <= 0 || inHeight <= 0 || inWidth > INT32_MAX / 4 ||
                        static_cast<int64_t>(inStride) < 3 * static_cast<int64_t>(inWidth),
                    ERROR64::STATUS_INVALID_ARGUMENT, bad);
        FYBMP24 input, result;
        input.AssignRgbArray(inWidth, inHeight, inStride, data, colorOrder == 1);
        object->TrimPaperArea(&result, input, idImage);
        error.Throw(result.pixels == nullptr, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_EMPTY_SLOT));
        // The same test steered the reading of the input, so the result goes back in the colour
        // order the caller uses.
        if (colorOrder == 1) result.ReverseColorOrder();
        // Widening before multiplying matters for large pages: a stride of 30000 and 80000 rows
        // make 2400000000 bytes, more than an int holds.
        const size_t bytes = static_cast<size_t>(result.stride) * static_cast<size_t>(result.height);
        // The result image is local and ends with this call, so its pixels are copied to a block
        // that outlives it. The copy keeps the result's stride, which need not be the input's.
        uint8_t* block = object->memory.NewClassMemory(bytes);
        std::memcpy(block, result.pixels, bytes);
        *pixels = block;
        *width = result.width;
        *height = result.height;
        *stride = result.stride;
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

uint64_t TestImage(int32_t width, int32_t height, int32_t stride, const uint8_t* data, int32_t colorOrder) {
    SJ_ERROR("TestImage", 0x100C);
    try {
        error.Throw(data == nullptr || width <= 0 || height <= 0 || width > INT32_MAX / 4 ||
                        static_cast<int64_t>(stride) < 3 * static_cast<int64_t>(width),
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_NULL_POINTER));
        // A debugging aid: its five pictures go to the user's logs folder.
        auto write = [](const FYBMP& image, const char* name) {
            const std::string path = DebugFilePath(name);
            // With no path to write to, the picture is skipped and the entry still succeeds.
            if (!path.empty()) image.WriteBmpFile(path.c_str());
        };
        FYBMP24 input, smoothed, roberts;
        input.AssignRgbArray(width, height, stride, data, colorOrder == 1);
        write(input, "1.bmp");
        input.SmoothingByLocalAve(&smoothed, 5, 1);
        write(smoothed, "1.5.bmp");
        // The edges are taken from the input itself; the smoothed picture is only written out and
        // feeds no later step.
        input.RobertsFilter(&roberts);
        write(roberts, "2.bmp");
        FYBMP8 gray;
        // The weights add up to 1, so a pixel with three equal channels keeps its value.
        roberts.RgbToGray(&gray, 0.299, 0.587, 0.114);
        write(gray, "3.bmp");
        // Binarize changes the grey picture in place, so "3.bmp" has to be written before this.
        // The threshold is computed from the grey values first.
        gray.Binarize(gray.GetGrayThreByOtsu());
        write(gray, "edge.bmp");
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

} // extern "C"

// Both ends belong to the range, hence the + 1: 0..9 and 5..14 share 5 to 9, which is 5. Ranges
// that meet in one value give 1, and separate ones 0. Each start must not exceed its end.
int GetOverlappedLength(int start1, int end1, int start2, int end2) {
    if (start1 <= start2 && end2 <= end1) return end2 - start2 + 1;
    if (start2 <= start1 && end1 <= end2) return end1 - start1 + 1;
    if (start1 <= start2 && start2 <= end1) return end1 - start2 + 1;
    if (start1 <= end2 && end2 <= end1) return end2 - start1 + 1;
    return 0;
}

// The gap is the difference of the facing ends, not the count of values between them: 0..4 and
// 5..9 are 1 apart. A result of 0 means that they share a value.
int DistBetweenTwoRange(int start1, int end1, int start2, int end2) {
    if (GetOverlappedLength(start1, end1, start2, end2) != 0) return 0;
    return end1 < start2 ? start2 - end1 : start1 - end2;
}

// The arguments run left, right, top, bottom. Rectangles that overlap in one direction are as far
// apart as their gap in the other; otherwise the distance runs from corner to corner.
int DistBetweenTwoRect(int left1, int right1, int top1, int bottom1, int left2, int right2, int top2,
                       int bottom2) {
    // This is a gap only when the ranges are apart. For 0..10 and 5..20 it comes to -20, so the
    // overlap tests below must decide whether it is used.
    const int dx = right1 < left2 ? left2 - right1 : left1 - right2;
    const int dy = bottom1 < top2 ? top2 - bottom1 : top1 - bottom2;
    const bool overlapX = GetOverlappedLength(left1, right1, left2, right2) != 0;
    const bool overlapY = GetOverlappedLength(top1, bottom1, top2, bottom2) != 0;
    if (overlapX && overlapY) return 0;
    if (overlapX) return dy;
    if (overlapY) return dx;
    // Gaps of 3 and 4 give 5; a fraction is cut off, so gaps of 1 and 1 give 1. The squares are
    // formed as doubles because they could overflow an int.
    return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}
