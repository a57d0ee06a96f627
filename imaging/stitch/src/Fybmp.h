// The image classes of the stitching library: one base and three depth classes with the same
// fields, so that an image of any depth can be held as a plain FYBMP value and viewed again by its
// tag. Rows top to bottom, padded to 4 bytes; 24-bit pixels red, green, blue; 1-bit rows most
// significant bit first, 1 = white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheetjoin {

// Includes the terminating zero, so a tag can have at most 15 characters.
constexpr int MAGIC_NUMBER_LENGTH = 16;

// The right and bottom edges, left + width and top + height, lie just outside the rectangle.
struct FYRECT {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// Has the same fields as FYRECT but is a type of its own, so neither converts to the other.
struct RECTANGLE {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// 64-bit coordinates; OverwriteImage narrows the sums to int before it sets pixels.
struct tagPOINT {
    int64_t x = 0, y = 0;
};

// A programming error: the condition's text goes to the standard error stream and the process ends.
[[noreturn]] void FyAssertFailed(const char* condition, const char* unit);
// Stays active in every build, as it does not depend on NDEBUG. The do-while form makes it one
// statement, so it can stand in an if without braces before an else.
#define FY_ASSERT(cond, unit)                                                                                \
    do {                                                                                                     \
        if (!(cond)) ::sheetjoin::FyAssertFailed(#cond, unit);                                               \
    } while (0)

// Declared early because FYBMP's conversions and FYBMP1's converters name these classes before
// they are defined.
class FYBMP8;
class FYBMP24;

// Invariant: memoryKind describes the block in pixels, and the two must change together. The depth
// classes add no data members, which lets a plain FYBMP copy carry everything an image consists
// of.
class FYBMP {
public:
    // With MEMORY_OWN, Dispose frees the block; with MEMORY_WRAPPER it belongs to someone else and
    // is just forgotten; with MEMORY_NONE there is none.
    enum MEMORY : int32_t { MEMORY_NONE = 0, MEMORY_OWN = 1, MEMORY_WRAPPER = 2 };
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];

    FYBMP();
    FYBMP(const FYBMP& other);
    virtual void Dispose();
    virtual ~FYBMP();
    // The target must not be a wrapper and must have the source's depth; otherwise the process
    // ends.
    virtual FYBMP& operator=(const FYBMP& other);
    virtual void AllocMemory(int width, int height);
    virtual void IsValid() const {}
    virtual void SetMagicNumber();
    virtual void GenerateWrapper(int width, int height, int stride, uint8_t* pixels);
    virtual void Swap(FYBMP* other);
    virtual int Depth() const;
    // Keeps the present block when the new size fits, and otherwise calls AllocMemory. Afterwards
    // stride may exceed what the width needs.
    virtual void TryReuse(int width, int height);
    virtual void Clear();
    virtual void Rotate(FYBMP* out, double angle) const;
    virtual int WriteBmpFile(const char* path) const;

    // Hue is in degrees from 0 to below 360, saturation and value run from 0 to 1, and the colour
    // channels from 0 to 255.
    static void RgbToHsv(double* h, double* s, double* v, int r, int g, int b);
    static void HsvToRgb(int* r, int* g, int* b, double h, double s, double v);

    operator const FYBMP24&() const;
    operator const FYBMP24*() const;

    // Row bytes of an allocated image of this depth and width.
    static int64_t StrideFor(int depth, int64_t width);
    // Pixel bytes a row of this depth and width holds (without the padding).
    static int64_t RowBytesFor(int depth, int64_t width);

    // The depth as text, which is what Depth() goes by. It survives copying into a plain FYBMP,
    // where the C++ class is lost.
    char magicNumber[MAGIC_NUMBER_LENGTH] = {};
    // Sizes of -1 mean empty after construction or Dispose; Clear leaves 0 instead.
    int32_t width = -1;
    int32_t height = -1;
    // Bytes from one row to the next. In windows and reused blocks this is more than the padded
    // width, so rows must be stepped by it and never by a value computed from width.
    int32_t stride = -1;
    uint8_t* pixels = nullptr;
    // Holds a MEMORY value.
    int32_t memoryKind = MEMORY_NONE;

protected:
    void SetTag(const char* tag);
    // Frees the old block, then allocates zeroed rows; throws std::bad_alloc for negative sizes.
    void AllocForDepth(int depth, int width, int height);
    int WriteBmp(const char* path, int depth) const;
};

class FYBMP1 : public FYBMP {
public:
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];
    FYBMP1();
    FYBMP1(int width, int height);
    // The tag comes across with the base copy, so it is not set again here.
    FYBMP1(const FYBMP1& other) : FYBMP(other) {}
    FYBMP1& operator=(const FYBMP1& other) {
        FYBMP::operator=(other);
        return *this;
    }
    ~FYBMP1() override;
    void AllocMemory(int width, int height) override;
    void SetMagicNumber() override;
    void Rotate(FYBMP* out, double angle) const override;
    int WriteBmpFile(const char* path) const override;
    // Converts the path to the locale's multibyte form and then takes the same way as the narrow
    // overload.
    int WriteBmpFile(const wchar_t* path) const;

    // No bounds check, unlike SetPixel. For x = 10 it shifts byte 1 right by 5, which reaches the
    // same bit that SetPixel masks with 0x20.
    int GetPixel(int x, int y) const { return (pixels[y * stride + x / 8] >> (7 - x % 8)) & 1; }
    void SetPixel(int x, int y, int v);

    // The bytewise operations need two images of equal size and stride.
    void OperateXOR(const FYBMP1& other);
    void OperateOR(const FYBMP1& other);
    void OperateAND(const FYBMP1& other);
    void OperateNOT();
    void OverwriteImage(const FYBMP1& source, const tagPOINT& at);
    void FillRect(int left, int top, int width, int height, bool value);
    void CopyRect(FYBMP8* out, const FYRECT& rect, int value) const;
    void BwToRgb(FYBMP24* out) const;
    // Cells inside skip, given in output coordinates, stay 0.
    void BwToGray(FYBMP8* out, int width, int height, const FYRECT* skip = nullptr) const;
};

class FYBMP8 : public FYBMP {
public:
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];
    FYBMP8();
    FYBMP8(int width, int height);
    FYBMP8(int width, int height, int stride, uint8_t* pixels);
    FYBMP8(const FYBMP8& other) : FYBMP(other) {}
    FYBMP8& operator=(const FYBMP8& other) {
        FYBMP::operator=(other);
        return *this;
    }
    ~FYBMP8() override;
    void AllocMemory(int width, int height) override;
    void SetMagicNumber() override;
    void Rotate(FYBMP* out, double angle) const override;
    int WriteBmpFile(const char* path) const override;

    int GetPixel(int x, int y) const { return pixels[y * stride + x]; }
    // Neither this nor GetPixel checks the coordinates, in contrast to the setters of the other
    // two depths. Values are cut to their low 8 bits.
    void SetPixel(int x, int y, int v) { pixels[y * stride + x] = static_cast<uint8_t>(v); }
    void GenerateWindow(FYBMP8* out, int x, int y, int w, int h);
    void GenerateWindow(FYBMP8* out, int x, int y, int w, int h) const;

    void Rotate(FYBMP8* out, double angle, int fill) const;
    void ResizeImage(FYBMP8* out, int width, int height) const;
    void RobertsFilter(FYBMP8* out, const FYRECT* skip = nullptr) const;
    void SmoothingByLocalAve(FYBMP8* out, int a, int b) const;
    void MedianPseudo(FYBMP8* out) const;
    void ProjectHoriVert(std::vector<int64_t>* sums, bool perColumn) const;
    uint32_t GetSumOfValue() const;
    void GetMeanAndVariance(double* mean, double* variance) const;
    // Here right and bottom are the last column and row included, not a width and height as in
    // FYRECT.
    int GetGrayThreByOtsu(int left, int top, int right, int bottom,
                          const std::vector<int>* ignore = nullptr) const;
    int GetGrayThreByOtsu() const;
    void Binarize(int threshold);
    void Binarize(FYBMP1* out, int threshold) const;
    void OperateAND(const FYBMP1& mask);
    void FillRect(const FYRECT& rect, int value);
    void GrayToRgb(FYBMP24* out) const;
    void ReplaceRect(int x, int y, const FYBMP8& source);
};

class FYBMP24 : public FYBMP {
public:
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];
    FYBMP24();
    FYBMP24(int width, int height);
    FYBMP24(const FYBMP24& other);
    FYBMP24& operator=(const FYBMP24& other) {
        FYBMP::operator=(other);
        return *this;
    }
    ~FYBMP24() override;
    void AllocMemory(int width, int height) override;
    void SetMagicNumber() override;
    void Rotate(FYBMP* out, double angle) const override;
    int WriteBmpFile(const char* path) const override;
    int WriteBmpFile(const wchar_t* path) const;
    int ReadImageFile(const char* path);

    void GetPixel(int* r, int* g, int* b, int x, int y) const;
    void SetPixel(int x, int y, int r, int g, int b);
    // The window borrows this image's pixels, so it must not be used after this image is disposed
    // or reallocated.
    void GenerateWindow(FYBMP24* out, int x, int y, int w, int h);
    void GenerateWindow(FYBMP24* out, int x, int y, int w, int h) const;
    void CopyRect(FYBMP24* out, const FYRECT& rect) const;
    // Fills the image from rows of 3-byte pixels `stride` bytes apart; `reverse` reads them as
    // blue, green, red.
    void AssignRgbArray(int width, int height, int stride, const uint8_t* data, bool reverse);
    void ReverseColorOrder();

    void Rotate(FYBMP24* out, double angle, int r, int g, int b) const;
    void ResizeImage(FYBMP24* out, int width, int height) const;
    void ResizeImageNearest(FYBMP24* out, int width, int height) const;
    void RobertsFilter(FYBMP24* out, const FYRECT* skip = nullptr) const;
    void SmoothingByLocalAve(FYBMP24* out, int a, int b) const;
    void BinarizeOR(int threshold);
    void BinarizeOR(FYBMP1* out, int threshold) const;
    void RgbToGray(FYBMP8* out, double wr, double wg, double wb) const;
    void SeperateRGB(FYBMP8* red, FYBMP8* green, FYBMP8* blue) const;
    void DifferentialOfRgb(FYBMP24* out, const FYBMP24& other) const;
    void GetHsv(double* h, double* s, double* v, int x, int y) const;
    void GetXyz(double* X, double* Y, double* Z, int x, int y) const;
    void GetLab(double* L, double* a, double* b, int x, int y) const;
    void FillRect(const FYRECT& rect, int r, int g, int b);
    void DrawRect(const FYRECT& rect, int r, int g, int b);
    void DrawLine(int x0, int y0, int x1, int y1, int r, int g, int b);
    void ReplaceRect(int x, int y, const FYBMP24& source);
    void ReplaceRect(int x, int y, const FYBMP8& source);
};

// The blend table: entry [a][w] = (a w + 127) / 255.
uint8_t Blend(int a, int w);
// a weighted w / 255 against b weighted (255 - w) / 255.
inline int Mix(int a, int b, int w) {
    // The two weights add up to 255, so the sum cannot pass 255. When a equals b the result is
    // exactly a, because the two rounding errors cancel, and flat areas keep their value.
    return Blend(a, w) + Blend(b, 255 - w);
}
// The bilinear value of four neighbours with fractions fx and fy (0 to 255).
inline int Bilinear(int p00, int p10, int p01, int p11, int fx, int fy) {
    // The weight fx belongs to the right neighbours and fy to the lower ones; 0 for both returns
    // p00. With 0 on the left, 255 on the right and fx = 128, each row mixes to 128 and so does
    // the result.
    return Mix(Mix(p11, p01, fx), Mix(p10, p00, fx), fy);
}

} // namespace sheetjoin
