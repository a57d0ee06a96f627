/*
 * Holds plain-memory picture routines: records with separate colour planes, BMP output, labelling
 * of connected areas, 3 x 3 filters, threshold finding and HSV conversion. Planes are unpadded,
 * with pixel (x, y) at y * width + x. A typical path turns a picture into grey, finds a threshold,
 * makes a black and white plane, labels its areas, turns the labels into boxes and then joins and
 * sorts those. Nothing is shared between calls; the caller supplies the planes, and records made
 * by a new function go back to the matching delete function.
 */
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace photo {

namespace {

// Asks for at least one byte, since malloc(0) may return null and an empty picture would look like
// a lack of memory. The bytes are uninitialised, and the block is released with free.
uint8_t* NewPlane(int64_t bytes) {
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(bytes, 1))));
}

// Widens before multiplying: 50000 x 50000 is 2.5 billion, more than an int32_t holds.
int64_t Pixels(int32_t width, int32_t height) {
    return int64_t(width) * int64_t(height);
}

// Runs `value(x, y)` over the interior pixels of a width x height destination.
template <class F> void ForInterior(uint8_t* dst, int32_t width, int32_t height, F value) {
    // The outermost rows and columns of dst are not written, so a 3 x 3 window never leaves the
    // plane; a side under 3 writes nothing. Filters that read neighbours need a dst apart from
    // their source, or they would read pixels already replaced.
    for (int32_t y = 1; y < height - 1; ++y)
        for (int32_t x = 1; x < width - 1; ++x)
            dst[int64_t(y) * width + x] = value(x, y);
}

// Shifting the bytes out low end first gives the file's byte order whatever the machine's own is.
// At most 4 bytes fit the buffer.
bool WriteLe(FILE* file, uint32_t value, int bytes) {
    uint8_t b[4];
    for (int i = 0; i < bytes; ++i)
        b[i] = uint8_t(value >> (8 * i));
    return std::fwrite(b, 1, size_t(bytes), file) == size_t(bytes);
}

// The two BMP headers; `offset` is where the pixels start.
bool WriteBmpHeaders(FILE* file, int32_t width, int32_t height, uint32_t imageSize, uint32_t offset, int bits,
                     uint32_t colours) {
    // The && chain writes the fields in file order and stops at the first failure. The headers
    // take 14 + 40 = 54 bytes, so offset is 54 without a palette and 62 with two colours. A
    // positive height means that rows are stored from the bottom up.
    return std::fwrite("BM", 1, 2, file) == 2 && WriteLe(file, offset + imageSize, 4) &&
           WriteLe(file, 0, 2) && WriteLe(file, 0, 2) && WriteLe(file, offset, 4) && WriteLe(file, 40, 4) &&
           WriteLe(file, uint32_t(width), 4) && WriteLe(file, uint32_t(height), 4) && WriteLe(file, 1, 2) &&
           WriteLe(file, uint32_t(bits), 2) && WriteLe(file, 0, 4) && WriteLe(file, imageSize, 4) &&
           WriteLe(file, 0, 4) && WriteLe(file, 0, 4) && WriteLe(file, colours, 4) && WriteLe(file, 0, 4);
}

void Histogram(const uint8_t* plane, int64_t count, int64_t hist[256]) {
    std::fill(hist, hist + 256, 0);
    for (int64_t i = 0; i < count; ++i)
        ++hist[plane[i]];
}

} // namespace

// Records and digit tables.

_Picture* newPicture() {
    return new (std::nothrow) _Picture{};
}

// The planes are released with free and the record with delete, so planes hung on a picture must
// come from the malloc family or be null.
void deletePicture(_Picture* picture) {
    if (picture == nullptr) return;
    std::free(picture->red);
    std::free(picture->green);
    std::free(picture->blue);
    std::free(picture->work);
    delete picture;
}

// Gives the record and its picture together or neither; the record owns the picture from here on.
CutPicture* newCutPicture() {
    _Picture* picture = newPicture();
    if (picture == nullptr) return nullptr;
    CutPicture* cut = new (std::nothrow) CutPicture{};
    if (cut == nullptr) {
        deletePicture(picture);
        return nullptr;
    }
    cut->picture = picture;
    return cut;
}

void deleteCutPicture(CutPicture* cut) {
    if (cut == nullptr) return;
    deletePicture(cut->picture);
    delete cut;
}

LabelData* newLabelData() {
    return new (std::nothrow) LabelData{};
}

namespace {
void FreeLabelArrays(LabelData* data) {
    // Works on the addresses of the pointers so that each is nulled after its free, which makes a
    // second call harmless.
    for (int32_t** array : {&data->label, &data->minX, &data->minY, &data->maxX, &data->maxY}) {
        std::free(*array);
        *array = nullptr;
    }
}

// Gives `data` count free entries; false, with no arrays left, when the memory cannot be had.
bool AllocateLabelArrays(LabelData* data, int count) {
    // Dropping the old arrays first lets a record be filled again without a leak. It also leaves
    // all five pointers null, so a failure halfway frees just what was obtained.
    FreeLabelArrays(data);
    const size_t bytes = sizeof(int32_t) * size_t(std::max(count, 1));
    for (int32_t** array : {&data->label, &data->minX, &data->minY, &data->maxX, &data->maxY}) {
        *array = static_cast<int32_t*>(std::malloc(bytes));
        if (*array == nullptr) {
            FreeLabelArrays(data);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        // Label 0 marks an unused entry, and label2Position_update looks for it to claim one.
        data->label[i] = 0;
        data->minX[i] = data->minY[i] = data->maxX[i] = data->maxY[i] = -1;
    }
    return true;
}
} // namespace

void deleteLabelData(LabelData* data) {
    if (data == nullptr) return;
    FreeLabelArrays(data);
    delete data;
}

_HSVPic* newHSVPic(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return nullptr;
    _HSVPic* pic = new (std::nothrow) _HSVPic{};
    if (pic == nullptr) return nullptr;
    pic->width = width;
    pic->height = height;
    const size_t bytes = sizeof(float) * size_t(std::max<int64_t>(Pixels(width, height), 1));
    pic->hue = static_cast<float*>(std::malloc(bytes));
    pic->saturation = static_cast<float*>(std::malloc(bytes));
    pic->value = static_cast<float*>(std::malloc(bytes));
    // One test covers all three planes; deleteHSVPic copes with those that are null.
    if (pic->hue == nullptr || pic->saturation == nullptr || pic->value == nullptr) {
        deleteHSVPic(pic);
        return nullptr;
    }
    return pic;
}

void deleteHSVPic(_HSVPic* pic) {
    if (pic == nullptr) return;
    std::free(pic->hue);
    std::free(pic->saturation);
    std::free(pic->value);
    delete pic;
}

// Doubles the table and zeroes the new half: 8 entries become 16, with 8 to 15 cleared. If realloc
// fails, the old table and capacity stay as they were. After success, pointers into the old table
// no longer hold.
int extendDigitArray(RecognizeDigit** table, int* capacity) {
    if (table == nullptr || capacity == nullptr || *capacity < 0) return -1;
    const size_t old = size_t(*capacity);
    void* grown = std::realloc(*table, sizeof(RecognizeDigit) * std::max<size_t>(old * 2, 1));
    if (grown == nullptr) return -1;
    *table = static_cast<RecognizeDigit*>(grown);
    std::memset(*table + old, 0, sizeof(RecognizeDigit) * old);
    *capacity = int(old * 2);
    return 0;
}

void dateSortByXPosition_(RecognizeDigit* table, int count) {
    if (table == nullptr || count <= 1) return;
    // The stable sort keeps entries with equal right values in their former order.
    std::stable_sort(table, table + count,
                     [](const RecognizeDigit& a, const RecognizeDigit& b) { return a.right < b.right; });
}

// Removes one entry and closes the gap. With count 5 and index 1, entries 2 to 4 move to 1 to 3,
// entry 4 is zeroed and count becomes 4.
void shiftArray_(RecognizeDigit* table, int* count, int index) {
    if (table == nullptr || count == nullptr || index < 0 || index >= *count) return;
    std::memmove(table + index, table + index + 1, sizeof(RecognizeDigit) * size_t(*count - index - 1));
    std::memset(table + *count - 1, 0, sizeof(RecognizeDigit));
    --*count;
}

// Files.

_Picture* putBmp(FILE* file, _Picture* picture) {
    if (file == nullptr || picture == nullptr) return nullptr;
    const int32_t w = picture->width, h = picture->height;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16. The buffer
    // comes from calloc and only the pixels are refilled, so the padding stays zero.
    const uint32_t row = uint32_t((3 * int64_t(w) + 3) / 4 * 4);
    const uint32_t imageSize = row * uint32_t(h);
    if (!WriteBmpHeaders(file, w, h, imageSize, 54, 24, 0)) return nullptr;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(row, 1), 1));
    if (buffer == nullptr) return nullptr;
    size_t written = 0;
    // Goes from the last row to the first, with blue, green, red in each pixel, as the format
    // stores them.
    for (int32_t y = h - 1; y >= 0; --y) {
        const int64_t at = int64_t(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            buffer[3 * x] = picture->blue[at + x];
            buffer[3 * x + 1] = picture->green[at + x];
            buffer[3 * x + 2] = picture->red[at + x];
        }
        written += std::fwrite(buffer, 1, row, file);
    }
    std::free(buffer);
    // Short writes are noticed only here, by the total, so a null result can leave a partial file.
    // Closing it is up to the caller.
    return written < imageSize ? nullptr : picture;
}

void putBmpDebug(FILE* file, const uint8_t* rows, int32_t width, int32_t height) {
    if (file == nullptr || rows == nullptr || width < 0 || height < 0) return;
    // The input has 1 bit per pixel in rows of whole bytes, the file in rows of whole 4-byte
    // groups: 20 pixels take 3 bytes in memory and 4 in the file.
    const int32_t source = (width + 7) / 8;
    const int32_t stride = (source + 3) / 4 * 4;
    const uint32_t imageSize = uint32_t(stride) * uint32_t(height);
    if (!WriteBmpHeaders(file, width, height, imageSize, 62, 1, 2)) return;
    // Puts white first, so a 0 bit shows white and a 1 bit black.
    const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    if (std::fwrite(palette, 1, 8, file) != 8) return;
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size_t(std::max(stride, 1)), 1));
    if (buffer == nullptr) return;
    for (int32_t y = height - 1; y >= 0; --y) {
        std::memcpy(buffer, rows + int64_t(y) * source, size_t(source));
        std::fwrite(buffer, 1, size_t(stride), file);
    }
    std::free(buffer);
}

void debugFile(const uint8_t* plane, int32_t width, int32_t height, const char* path) {
    _Picture picture;
    picture.width = width;
    picture.height = height;
    const int64_t n = Pixels(width, height);
    picture.red = NewPlane(n);
    picture.green = NewPlane(n);
    picture.blue = NewPlane(n);
    FILE* file = nullptr;
    if (picture.red != nullptr && picture.green != nullptr && picture.blue != nullptr && plane != nullptr &&
        path != nullptr) {
        // The same plane in all three colours makes the file show grey.
        for (uint8_t* p : {picture.red, picture.green, picture.blue})
            std::memcpy(p, plane, size_t(n));
        file = std::fopen(path, "wb");
    }
    if (file == nullptr) {
        std::printf("ファイル出力できませんでした。\n file = %s\n", path != nullptr ? path : "");
    } else {
        putBmp(file, &picture);
        std::fclose(file);
    }
    // The record lives on the stack, so its planes are freed by hand; deletePicture would also
    // delete the record.
    std::free(picture.red);
    std::free(picture.green);
    std::free(picture.blue);
}

// Labelling and boxes.

int lookupTableAdjust(const int* table, int label) {
    // Follows the chain to a label that stands for itself: with 5 pointing to 3 and 3 to 1, label
    // 5 gives 1. The table must have no loops, which holds in getLabeling because entries are only
    // ever lowered.
    int n = label;
    while (n >= 0 && n < 256 && table[n] != n)
        n = table[n];
    return n;
}

// Labels 8-connected areas of non-zero pixels in two passes: the first issues labels and notes
// which ones touch, the second replaces each with its root. The return value counts the labels
// issued, merged ones included: two arms labelled 1 and 2 that meet lower down all become 1, yet 2
// is returned.
int getLabeling(uint8_t* labels, const uint8_t* source, int32_t width, int32_t height) {
    const int64_t n = Pixels(width, height);
    std::memcpy(labels, source, size_t(std::max<int64_t>(n, 0)));
    int table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = i;
    int issued = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t& pixel = labels[int64_t(y) * width + x];
            if (pixel == 0) continue;
            int neighbours[4];
            int found = 0;
            auto look = [&](int32_t nx, int32_t ny) {
                const uint8_t v = labels[int64_t(ny) * width + nx];
                if (v != 0) neighbours[found++] = v;
            };
            // Only the row above and the left pixel are looked at. They already hold labels, while
            // pixels further on still hold source values.
            if (y > 0) {
                if (x > 0) look(x - 1, y - 1);
                look(x, y - 1);
                if (x < width - 1) look(x + 1, y - 1);
            }
            if (x > 0) look(x - 1, y);
            int label;
            if (found == 0) {
                label = ++issued;
            } else {
                label = *std::min_element(neighbours, neighbours + found);
                for (int i = 0; i < found; ++i)
                    if (neighbours[i] > label) table[neighbours[i]] = std::min(table[neighbours[i]], label);
            }
            pixel = uint8_t(label);
        }
    }
    int root[256];
    // Chains are resolved once for each possible label, not once for each pixel.
    for (int i = 0; i < 256; ++i)
        root[i] = lookupTableAdjust(table, i);
    for (int64_t i = 0; i < n; ++i)
        if (labels[i] != 0) labels[i] = uint8_t(root[labels[i]]);
    return issued;
}

// Spreads the label from one seed to connected pixels of value 255, sweeping the plane until a
// sweep changes nothing. One sweep carries it far to the right and down, but upward only a row at
// a time, so winding shapes take several. The label must not be 255 itself, or the sweeps would
// not end.
void labelset(uint8_t* labels, int32_t x, int32_t y, int32_t width, int32_t height, int label) {
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    labels[int64_t(y) * width + x] = uint8_t(label);
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t py = 0; py < height; ++py)
            for (int32_t px = 0; px < width; ++px) {
                if (labels[int64_t(py) * width + px] != label) continue;
                for (int k = 0; k < 8; ++k) {
                    const int32_t nx = px + kDx[k], ny = py + kDy[k];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    uint8_t& v = labels[int64_t(ny) * width + nx];
                    if (v == 255) {
                        v = uint8_t(label);
                        changed = true;
                    }
                }
            }
    }
}

// Expects areas marked 255 on a background of 0 and numbers them from 1 in reading order. As 255
// means not yet labelled, 254 areas are the limit; one more returns -1 with the plane partly
// labelled.
int getLabeling8Neighbor(uint8_t* labels, const uint8_t* source, int32_t width, int32_t height) {
    std::memcpy(labels, source, size_t(std::max<int64_t>(Pixels(width, height), 0)));
    int j = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (labels[int64_t(y) * width + x] != 255) continue;
            if (++j > 254) {
                std::printf("Too many labels. Error occured.\n");
                return -1;
            }
            labelset(labels, x, y, width, height, j);
        }
    return j;
}

// Collects the bounding box, ends included, of each label. Entries are claimed in the order labels
// first appear, row by row, and need not follow their numbers. Labels beyond count entries are
// passed over.
int label2Position_update(LabelData* data, const uint8_t* labels, int count, int32_t width, int32_t height) {
    if (data == nullptr || !AllocateLabelArrays(data, count)) return -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int v = labels[int64_t(y) * width + x];
            if (v == 0) continue;
            int entry = -1;
            for (int i = 0; i < count; ++i) {
                if (data->label[i] == v) {
                    entry = i;
                    break;
                }
                if (data->label[i] == 0) {
                    entry = i;
                    data->label[i] = v;
                    // The box starts at the first pixel, because the initial -1 would otherwise
                    // win every minimum.
                    data->minX[i] = data->maxX[i] = x;
                    data->minY[i] = data->maxY[i] = y;
                    break;
                }
            }
            if (entry < 0) continue;
            data->minX[entry] = std::min(data->minX[entry], x);
            data->maxX[entry] = std::max(data->maxX[entry], x);
            data->minY[entry] = std::min(data->minY[entry], y);
            data->maxY[entry] = std::max(data->maxY[entry], y);
        }
    return 0;
}

// The caller owns the result and releases it with deleteLabelData.
LabelData* label2Position(const uint8_t* labels, int count, int32_t width, int32_t height) {
    LabelData* data = newLabelData();
    if (data == nullptr) return nullptr;
    if (label2Position_update(data, labels, count, width, height) != 0) {
        deleteLabelData(data);
        return nullptr;
    }
    return data;
}

// Joins each box to the first output box that overlaps it or lies nearer than distance, and
// otherwise starts a new one. Boxes reaching widthLimit or heightLimit are left out. Output boxes
// that grow are not compared with each other again, so the order of the input matters. The two
// records must differ, as out's arrays are freed first.
int margeLabel(LabelData* out, const LabelData* in, int count, int distance, int widthLimit,
               int heightLimit) {
    if (out == nullptr || in == nullptr) return -1;
    if (count <= 0) return 0;
    if (!AllocateLabelArrays(out, count)) return -1;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const int iMinX = in->minX[i], iMinY = in->minY[i], iMaxX = in->maxX[i], iMaxY = in->maxY[i];
        if (iMaxX - iMinX >= widthLimit || iMaxY - iMinY >= heightLimit) continue;
        int target = -1;
        for (int o = 0; o < made && target < 0; ++o) {
            const int oMinX = out->minX[o], oMinY = out->minY[o], oMaxX = out->maxX[o], oMaxY = out->maxY[o];
            const bool xOverlap = iMaxX >= oMinX && oMaxX >= iMinX;
            const bool yOverlap = iMaxY >= oMinY && oMaxY >= iMinY;
            if (xOverlap && yOverlap) {
                target = o;
                break;
            }
            const int dx = std::min(std::abs(iMaxX - oMinX), std::abs(oMaxX - iMinX));
            const int dy = std::min(std::abs(iMaxY - oMinY), std::abs(oMaxY - iMinY));
            // Takes the gap along the axis that separates the boxes, or the larger gap when both
            // do. With overlapping y, x 0 to 10 and x 14 to 20 give min(20, 4) = 4, so distance 5
            // joins them and 4 does not.
            const int gap = xOverlap ? dy : yOverlap ? dx : std::max(dx, dy);
            if (gap < distance) target = o;
        }
        if (target < 0) {
            target = made++;
            out->label[target] = target + 1;
            out->minX[target] = iMinX;
            out->minY[target] = iMinY;
            out->maxX[target] = iMaxX;
            out->maxY[target] = iMaxY;
        } else {
            out->minX[target] = std::min(out->minX[target], iMinX);
            out->minY[target] = std::min(out->minY[target], iMinY);
            out->maxX[target] = std::max(out->maxX[target], iMaxX);
            out->maxY[target] = std::max(out->maxY[target], iMaxY);
        }
    }
    return made;
}

// Orders the boxes by left edge and keeps equal ones in sequence. The labels stay in their slots,
// so the 1, 2, 3 given by margeLabel then count from left to right.
void bubbleSort(LabelData* data, int count) {
    if (data == nullptr) return;
    for (int i = 0; i < count - 1; ++i)
        for (int j = count - 1; j > i; --j)
            if (data->minX[j] < data->minX[j - 1]) {
                std::swap(data->minX[j], data->minX[j - 1]);
                std::swap(data->minY[j], data->minY[j - 1]);
                std::swap(data->maxX[j], data->maxX[j - 1]);
                std::swap(data->maxY[j], data->maxY[j - 1]);
            }
}

// Filters, morphology and grey levels.

void smoothingByMoveAvg(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += src[int64_t(y + dy) * width + x + dx];
        return uint8_t(sum / 9);
    });
}

uint8_t median_value(uint8_t nine[9]) {
    // Sorts the caller's array in place, so its order is lost.
    std::sort(nine, nine + 9);
    return nine[4];
}

void smoothingByMedian(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        int white = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                white += src[int64_t(y + dy) * width + x + dx] == 255;
        // In a plane of only 0 and 255, at least five white pixels out of nine is the same as a
        // white median, without sorting.
        return uint8_t(white >= 5 ? 255 : 0);
    });
}

void unsharpByLaplacian(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, float factor) {
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        const int64_t at = int64_t(y) * width + x;
        // The result is edge strength, not a sharpened picture, as the source is not added back. A
        // pixel of 100 among four of 90 gives 400 - 360 = 40, and 60 with factor 1.5.
        const int response = 4 * src[at] - src[at - 1] - src[at + 1] - src[at - width] - src[at + width];
        return uint8_t(std::min(255.0f, std::floor(std::abs(float(response)) * factor)));
    });
}

void unsharpByMoveAvg(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    // The copy gives the edge pixels, which ForInterior skips, their source values.
    std::memcpy(dst, src, size_t(std::max<int64_t>(Pixels(width, height), 0)));
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += src[int64_t(y + dy) * width + x + dx];
        const int v = src[int64_t(y) * width + x];
        // Adds the difference from the local mean: 100 with a mean of 90 becomes 110. The clamp
        // keeps overshoot from wrapping round in the byte.
        return uint8_t(std::clamp(2 * v - sum / 9, 0, 255));
    });
}

namespace {
bool AnyNeighbour(const uint8_t* src, int32_t width, int32_t x, int32_t y, uint8_t value) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && src[int64_t(y + dy) * width + x + dx] == value) return true;
    return false;
}
} // namespace

void erosion(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        return AnyNeighbour(src, width, x, y, 0) ? uint8_t(0) : src[int64_t(y) * width + x];
    });
}

// Spreading black is the same operation as wearing away white.
void dilationBlack(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    erosion(dst, src, width, height);
}

void dilation(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    ForInterior(dst, width, height, [&](int32_t x, int32_t y) {
        return AnyNeighbour(src, width, x, y, 255) ? uint8_t(255) : src[int64_t(y) * width + x];
    });
}

// Removes white specks and then grows what survived back. dst may be the source, since the second
// step reads only the scratch plane; its edge pixels are not written, and without memory it stays
// untouched.
void opening(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    const int64_t n = std::max<int64_t>(Pixels(width, height), 0);
    uint8_t* scratch = NewPlane(n);
    if (scratch == nullptr) return;
    // The erosion leaves the outermost rows and columns; they keep the source's pixels.
    std::memcpy(scratch, src, size_t(n));
    erosion(scratch, src, width, height);
    dilation(dst, scratch, width, height);
    std::free(scratch);
}

void negaPosiReverse(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height) {
    const int64_t n = Pixels(width, height);
    for (int64_t i = 0; i < n; ++i)
        dst[i] = uint8_t(255 - src[i]);
}

// Clears the edge pixels and each set pixel with fewer than 4 of its 8 neighbours set. Working in
// place, it counts the neighbours above and to the left as already filtered, so one removal can
// lead to the next.
void noiseClear(uint8_t* plane, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t& v = plane[int64_t(y) * width + x];
            if (y == 0 || x == 0 || y == height - 1 || x == width - 1) {
                v = 0;
                continue;
            }
            if (v == 0) continue;
            int set = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx != 0 || dy != 0) && plane[int64_t(y + dy) * width + x + dx] != 0) ++set;
            if (set < 4) v = 0;
        }
}

// A pixel equal to the threshold turns white. The count of white pixels is returned.
int gray2Binary(uint8_t* dst, const uint8_t* src, int64_t count, int threshold) {
    int white = 0;
    for (int64_t i = 0; i < count; ++i) {
        dst[i] = src[i] >= threshold ? 255 : 0;
        white += dst[i] == 255;
    }
    return white;
}

void RGB2Y(uint8_t* dst, const _Picture* picture) {
    const int64_t n = Pixels(picture->width, picture->height);
    for (int64_t i = 0; i < n; ++i)
        dst[i] = uint8_t(0.299 * picture->red[i] + 0.587 * picture->green[i] + 0.114 * picture->blue[i]);
}

// Thresholds.

int getThresholdByMode(const uint8_t* plane, int32_t width, int32_t height) {
    int64_t hist[256];
    Histogram(plane, Pixels(width, height), hist);
    // Looks for peaks darker than the fullest level and takes the lowest point between peak and
    // fullest where the drop is greatest. A peak of 50 at level 60, a low of 5 at 100 and the
    // fullest level at 200 give depth 45 and threshold 100. Without such a peak the result is 0.
    const int fullest = int(std::max_element(hist, hist + 256) - hist);
    int threshold = 0;
    int64_t deepest = 0;
    for (int j = 1; j <= 254 && j < fullest; ++j) {
        if (hist[j] <= hist[j - 1] || hist[j] <= hist[j + 1]) continue;
        const int valley = int(std::min_element(hist + j, hist + fullest) - hist);
        const int64_t depth = hist[j] - hist[valley];
        if (depth > deepest) {
            deepest = depth;
            threshold = valley;
        }
    }
    std::printf("閾値 = %d\n", threshold);
    return threshold;
}

int getThresholdByPTile(const uint8_t* plane, int32_t width, int32_t height) {
    int64_t hist[256];
    Histogram(plane, Pixels(width, height), hist);
    // The lightest 1 percent of pixels is to reach the threshold: 100 x 100 pixels make the target
    // 100. Under 100 pixels the target is 0 and the result 255.
    const int64_t target = int64_t(double(Pixels(width, height)) / 100.0);
    int threshold = 0;
    int64_t sum = 0;
    for (int t = 255; t >= 0; --t) {
        sum += hist[t];
        if (sum >= target) {
            threshold = t;
            break;
        }
    }
    std::printf("閾値 = %d\n", threshold);
    return threshold;
}

int getThresholdByDiscriminantAnalysis(const uint8_t* plane, int32_t width, int32_t height) {
    int64_t hist[256];
    const int64_t n = Pixels(width, height);
    Histogram(plane, n, hist);
    if (n <= 0) return 0;
    int64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += hist[i] * i;
    const double mean = double(total / n);
    int best = 0;
    double bestRatio = 0.0;
    // Tries each split, with level k in the upper class as in gray2Binary, and keeps the one with
    // the greatest spread between classes relative to that within them.
    for (int k = 1; k <= 255; ++k) {
        double n1 = 0, s1 = 0, n2 = 0, s2 = 0;
        for (int i = 0; i < k; ++i) {
            n1 += double(hist[i]);
            s1 += double(hist[i]) * i;
        }
        for (int i = k; i < 256; ++i) {
            n2 += double(hist[i]);
            s2 += double(hist[i]) * i;
        }
        // Skipping empty classes avoids a division by zero; a plane of one single level therefore
        // ends with 0.
        if (n1 == 0 || n2 == 0) continue;
        const double m1 = s1 / n1, m2 = s2 / n2;
        double v1 = 0, v2 = 0;
        for (int i = 0; i < k; ++i)
            v1 += double(hist[i]) * (i - m1) * (i - m1);
        for (int i = k; i < 256; ++i)
            v2 += double(hist[i]) * (i - m2) * (i - m2);
        // With just two levels, say 50 and 200, the spread within is 0 and the ratio infinite. The
        // first such split, 51, stays, as no later ratio exceeds it.
        const double ratio = (n1 * (m1 - mean) * (m1 - mean) + n2 * (m2 - mean) * (m2 - mean)) / (v1 + v2);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = k;
        }
    }
    return best;
}

// Takes p, r and q from the value levels at 40, 60 and 80 percent of the weight of reddish pixels.
// The caller must set all three to 0, because a non-zero one counts as found.
void hsv2Threshold(int* p, int* q, int* r, const _HSVPic* hsv, int hueRange) {
    int64_t bins[101] = {};
    const int64_t n = Pixels(hsv->width, hsv->height);
    for (int64_t i = 0; i < n; ++i) {
        const float hue = hsv->hue[i];
        // Hue is a circle, so red lies at both ends. Grey pixels count too, as RGBtoHSV gives them
        // hue 0.
        if (hue <= float(hueRange) || hue >= float(360 - hueRange))
            ++bins[std::clamp(int(hsv->value[i] * 100.0f), 0, 100)];
    }
    double weights[101] = {};
    double total = 0;
    for (int i = 1; i <= 100; ++i) {
        // The logarithm keeps a crowded level from ruling the sum: 1000 pixels weigh 3 and a
        // single one 0. Level 0, black, is left out.
        weights[i] = bins[i] > 0 ? std::log10(double(bins[i])) : 0.0;
        total += weights[i];
    }
    double sum = 0;
    for (int i = 1; i <= 100; ++i) {
        sum += weights[i];
        const int value = int(i * 2.55);
        // The else chain sets at most one output per level. With no weight at all, the first three
        // levels give p = 2, r = 5 and q = 7.
        if (*p == 0 && sum >= 0.4 * total)
            *p = value;
        else if (*r == 0 && sum >= 0.6 * total)
            *r = value;
        else if (*q == 0 && sum >= 0.8 * total)
            *q = value;
    }
}

// Fills two triples, for hue ranges 40 and 80, each in the order 40, 80, 60 percent. The array
// must come in zeroed, as hsv2Threshold asks.
int getThresholdByHSVHistogram(int th[6], const _Picture* picture) {
    _HSVPic* hsv = newHSVPic(picture->width, picture->height);
    if (hsv == nullptr) return -1;
    RGBtoHSV(hsv, picture);
    hsv2Threshold(&th[0], &th[1], &th[2], hsv, 40);
    hsv2Threshold(&th[3], &th[4], &th[5], hsv, 80);
    deleteHSVPic(hsv);
    return 0;
}

// Colour.

void RGBtoHSV(_HSVPic* hsv, const _Picture* picture) {
    // Only the sizes are set here; the three float planes must already have room for the picture's
    // pixels.
    hsv->width = picture->width;
    hsv->height = picture->height;
    const int64_t n = Pixels(picture->width, picture->height);
    for (int64_t i = 0; i < n; ++i) {
        const double r = picture->red[i] / 255.0, g = picture->green[i] / 255.0, b = picture->blue[i] / 255.0;
        const double max = std::max({r, g, b}), min = std::min({r, g, b});
        double h;
        if (max == min)
            h = 0;
        else if (r >= g && r >= b)
            h = 60 * (g - b) / (max - min);
        else if (g >= r && g >= b)
            h = 120 + 60 * (b - r) / (max - min);
        else
            h = 240 + 60 * (r - g) / (max - min);
        // The red branch turns negative when blue exceeds green: red 255, green 0, blue 128 gives
        // -30.1, then 329.9, stored as 329.
        if (h < 0) h += 360;
        hsv->hue[i] = float(std::trunc(h));
        hsv->saturation[i] = max == 0 ? 0.0f : float((max - min) / max);
        hsv->value[i] = float(max);
    }
}

} // namespace photo
