// The network front end's image container and its 8-bit scaling: a small reference-counted matrix of
// interleaved values, and the bilinear, nearest and bicubic kernels with their dispatcher.
#pragma once

#include <cstdint>
#include <cstring>

namespace murn {

template <typename T> class CMat {
public:
    int32_t rows = 0;
    int32_t cols = 0;
    int32_t channels = 0;
    int32_t step = 0; // elements from one row to the next
    T* data = nullptr;
    T* buffer = nullptr;         // the owned block; null when empty
    int32_t* refcount = nullptr; // shared by every matrix that holds the block

    CMat() = default;
    CMat(const CMat& other) { share(other); }
    CMat& operator=(const CMat& other) {
        if (this != &other && buffer != other.buffer) {
            Release();
            share(other);
        }
        return *this;
    }
    ~CMat() { Release(); }

    // A fresh, uncleared block for an empty matrix; a block held before is not released.
    void Init(int32_t r, int32_t c, int32_t ch) {
        rows = r, cols = c, channels = ch, step = c * ch;
        buffer = new T[size_t(r) * size_t(c) * size_t(ch)];
        data = buffer;
        refcount = new int32_t(1);
    }
    // The shape asked for: the contents stay when it is the shape already; otherwise this matrix ends
    // as the single holder of a fresh, uncleared block (other holders keep the old one).
    void Resize(int32_t r, int32_t c, int32_t ch) {
        if (r == rows && c == cols && ch == channels) return;
        CMat fresh;
        fresh.Init(r, c, ch);
        *this = fresh;
    }
    // A deep copy into `dst`, written in place when `dst` has this shape already.
    void CopyTo(CMat& dst) const {
        dst.Resize(rows, cols, channels);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(dst.data + size_t(y) * size_t(dst.step), data + size_t(y) * size_t(step),
                        size_t(cols) * size_t(channels) * sizeof(T));
    }
    void Release() {
        if (refcount && --*refcount == 0) {
            delete[] buffer;
            delete refcount;
        }
        rows = cols = channels = step = 0;
        data = buffer = nullptr;
        refcount = nullptr;
    }

private:
    void share(const CMat& other) {
        rows = other.rows, cols = other.cols, channels = other.channels, step = other.step;
        data = other.data, buffer = other.buffer, refcount = other.refcount;
        if (refcount) ++*refcount;
    }
};

template <typename T> struct CSize {
    T width;
    T height;
};

enum ResizeMethod : int32_t { Bilinear = 0, Nearest = 1, Bicubic = 2 };

// Reshapes `dst` to `size` with the source's channels and fills it by the method's kernel; any other
// method value leaves it reshaped and unfilled.
void ResizeImage(const CMat<uint8_t>& src, CMat<uint8_t>* dst, const CSize<int>& size, ResizeMethod method);

// The kernels: steps in bytes; every destination value is written. A destination of no pixels
// writes nothing.
void ResizeImageBilinear(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                         int dstWidth, int dstHeight, int dstStep, int channels);
void ResizeImageNearest(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                        int dstWidth, int dstHeight, int dstStep, int channels);
void ResizeImageBicubic(const uint8_t* src, int srcWidth, int srcHeight, int srcStep, uint8_t* dst,
                        int dstWidth, int dstHeight, int dstStep, int channels);

} // namespace murn
