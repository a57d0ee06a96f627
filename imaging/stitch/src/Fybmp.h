// The image classes of the stitching library: one base and three depth classes with the same
// fields, so that an image of any depth can be held as a plain FYBMP value and viewed again by its
// tag. Rows top to bottom, padded to 4 bytes; 24-bit pixels red, green, blue; 1-bit rows most
// significant bit first, 1 = white.
#pragma once

#include <cstdint>
#include <string>

namespace sheetjoin {

constexpr int MAGIC_NUMBER_LENGTH = 16;

struct FYRECT {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
struct RECTANGLE {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
struct tagPOINT {
    int64_t x = 0, y = 0;
};

// A programming error: the condition's text goes to the standard error stream and the process ends.
[[noreturn]] void FyAssertFailed(const char* condition, const char* unit);
#define FY_ASSERT(cond, unit)                                                                                \
    do {                                                                                                     \
        if (!(cond)) ::sheetjoin::FyAssertFailed(#cond, unit);                                               \
    } while (0)

class FYBMP24;

class FYBMP {
public:
    enum MEMORY : int32_t { MEMORY_NONE = 0, MEMORY_OWN = 1, MEMORY_WRAPPER = 2 };
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];

    FYBMP();
    FYBMP(const FYBMP& other);
    virtual void Dispose();
    virtual ~FYBMP();
    virtual FYBMP& operator=(const FYBMP& other);
    virtual void AllocMemory(int width, int height);
    virtual void IsValid() const {}
    virtual void SetMagicNumber();
    virtual void GenerateWrapper(int width, int height, int stride, uint8_t* pixels);
    virtual void Swap(FYBMP* other);
    virtual int Depth() const;
    virtual void TryReuse(int width, int height);
    virtual void Clear();
    virtual void Rotate(FYBMP* out, double angle) const;
    virtual int WriteBmpFile(const char* path) const;

    operator const FYBMP24&() const;
    operator const FYBMP24*() const;

    // Row bytes of an allocated image of this depth and width.
    static int64_t StrideFor(int depth, int64_t width);
    // Pixel bytes a row of this depth and width holds (without the padding).
    static int64_t RowBytesFor(int depth, int64_t width);

    char magicNumber[MAGIC_NUMBER_LENGTH] = {};
    int32_t width = -1;
    int32_t height = -1;
    int32_t stride = -1;
    uint8_t* pixels = nullptr;
    int32_t memoryKind = MEMORY_NONE;

protected:
    void SetTag(const char* tag);
    void AllocForDepth(int depth, int width, int height);
    int WriteBmp(const char* path, int depth) const;
};

class FYBMP1 : public FYBMP {
public:
    static const char csClassMagicNumber[MAGIC_NUMBER_LENGTH];
    FYBMP1();
    FYBMP1(int width, int height);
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
    int WriteBmpFile(const wchar_t* path) const;

    int GetPixel(int x, int y) const { return (pixels[y * stride + x / 8] >> (7 - x % 8)) & 1; }
    void SetPixel(int x, int y, int v);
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
    void SetPixel(int x, int y, int v) { pixels[y * stride + x] = static_cast<uint8_t>(v); }
    void GenerateWindow(FYBMP8* out, int x, int y, int w, int h);
    void GenerateWindow(FYBMP8* out, int x, int y, int w, int h) const;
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
    void GenerateWindow(FYBMP24* out, int x, int y, int w, int h);
    void GenerateWindow(FYBMP24* out, int x, int y, int w, int h) const;
    void CopyRect(FYBMP24* out, const FYRECT& rect) const;
    // Fills the image from rows of 3-byte pixels `stride` bytes apart; `reverse` reads them as
    // blue, green, red.
    void AssignRgbArray(int width, int height, int stride, const uint8_t* data, bool reverse);
    void ReverseColorOrder();
};

} // namespace sheetjoin
