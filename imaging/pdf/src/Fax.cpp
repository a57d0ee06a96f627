// CCITT fax coding of 1-bit images through libtiff, on memory: a one-strip TIFF is written or read
// in a growable buffer and only its strip data leave it.
#include "Fax.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace qv::pdf {
namespace {

// Stands in for a file: the bytes so far and a cursor. libtiff holds a pointer to it as its client
// handle, so a MemFile must outlive the TIFF opened on it. pos may run past the end of data after
// a seek.
struct MemFile {
    std::string data;
    toff_t pos = 0;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t size) {
    auto* m = static_cast<MemFile*>(h);
    // A cursor at or past the end reads 0 bytes, and the test also keeps the subtraction in the
    // next statement from wrapping.
    if (m->pos >= m->data.size()) return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(size), m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}

tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t size) {
    auto* m = static_cast<MemFile*>(h);
    size_t end = m->pos + static_cast<size_t>(size);
    // Writing past the end grows the buffer, and a gap left by a seek is filled with zeros: with 8
    // bytes held and pos 10, a write of 4 makes 14 bytes, of which 8 and 9 are zero.
    if (end > m->data.size()) m->data.resize(end);
    std::memcpy(m->data.data() + m->pos, buf, static_cast<size_t>(size));
    m->pos = end;
    return size;
}

toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemFile*>(h);
    toff_t base = whence == SEEK_CUR ? m->pos : (whence == SEEK_END ? m->data.size() : 0);
    m->pos = base + off;
    return m->pos;
}

// Nothing to release: the buffer belongs to the caller, and decodeFax reads it again after the
// writing handle is closed.
int memClose(thandle_t) {
    return 0;
}

toff_t memSize(thandle_t h) {
    return static_cast<MemFile*>(h)->data.size();
}

// 0 means that no mapping is offered, so libtiff goes through memRead and memSeek.
int memMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void memUnmap(thandle_t, tdata_t, toff_t) {}

// The library's messages are dropped per handle (returning 1 stops the global handlers); the
// callers report failures themselves.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* open(MemFile& m, const char* mode) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
    TIFF* t = TIFFClientOpenExt("memory", mode, &m, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                memUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

void setFaxFields(TIFF* t, int width, int height, int k, bool byteAlign) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    // As many rows per strip as the image has puts all of it in strip 0, the one strip both
    // callers work with.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The compression goes first because the options tag belongs to the codec and is known only
    // once that is chosen. k below 0 is Group 4, 0 is one-dimensional Group 3, and above 0 is
    // Group 3 with two-dimensional rows.
    if (k < 0) {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_GROUP4OPTIONS, 0);
    } else {
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        uint32_t opts = (k > 0 ? GROUP3OPT_2DENCODING : 0) | (byteAlign ? GROUP3OPT_FILLBITS : 0);
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, opts);
    }
}

} // namespace

std::optional<std::string> encodeFaxG4(const char* rows, size_t bytesPerRow, int width, int height) {
    if (!rows || width <= 0 || height <= 0) return std::nullopt;
    const size_t row = (static_cast<size_t>(width) + 7) / 8;
    // A stride shorter than one packed row would make the copy below read beyond the caller's
    // rows.
    if (bytesPerRow < row) return std::nullopt;
    // Fax coding counts 0 bits as white; our samples are device grey (0 black). The rows are
    // turned over on their way into the one buffer the coder reads.
    const size_t size = row * static_cast<size_t>(height);
    std::unique_ptr<unsigned char[]> ink(new unsigned char[size]);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const auto* from = reinterpret_cast<const unsigned char*>(rows + y * bytesPerRow);
        unsigned char* to = ink.get() + y * row;
        for (size_t x = 0; x < row; ++x)
            to[x] = static_cast<unsigned char>(~from[x]);
    }
    MemFile m;
    TIFF* t = open(m, "w");
    if (!t) return std::nullopt;
    setFaxFields(t, width, height, -1, false);
    // The strip's place is recorded in the directory, so the directory is written and then
    // selected again before the offset and byte count are asked for. A failure at one step skips
    // the rest.
    bool ok =
        TIFFWriteEncodedStrip(t, 0, ink.get(), static_cast<tmsize_t>(size)) >= 0 && TIFFWriteDirectory(t);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    ok = ok && TIFFSetDirectory(t, 0) && TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) &&
         TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets && counts;
    std::optional<std::string> out;
    // offsets and counts point into memory of the TIFF handle, so the strip is copied out before
    // TIFFClose.
    if (ok && offsets[0] + counts[0] <= m.data.size())
        out = m.data.substr(static_cast<size_t>(offsets[0]), static_cast<size_t>(counts[0]));
    TIFFClose(t);
    return out;
}

bool decodeFax(const std::string& data, int width, int height, int k, bool byteAlign, bool blackIs1,
               std::string& out) {
    // The coded data are wrapped as the raw strip of a TIFF in memory, which is then opened again
    // for reading so that libtiff does the decoding.
    if (width <= 0 || height <= 0 || data.empty()) return false;
    const size_t row = (static_cast<size_t>(width) + 7) / 8;
    // Decoded size is capped at 1 GiB before anything is allocated from the given dimensions.
    if (row * static_cast<size_t>(height) > (1ull << 30)) return false;
    MemFile m;
    TIFF* t = open(m, "w");
    if (!t) return false;
    setFaxFields(t, width, height, k, byteAlign);
    std::string copy = data;
    bool ok = TIFFWriteRawStrip(t, 0, copy.data(), static_cast<tmsize_t>(copy.size())) >= 0;
    // Closing writes the directory; without it the second open would find no image in the buffer.
    TIFFClose(t);
    if (!ok) return false;
    m.pos = 0;
    t = open(m, "r");
    if (!t) return false;
    out.assign(row * static_cast<size_t>(height), '\0');
    // A full image is required: fewer bytes than asked for, or -1, counts as failure, and out then
    // holds nothing to be used.
    ok = TIFFReadEncodedStrip(t, 0, out.data(), static_cast<tmsize_t>(out.size())) ==
         static_cast<tmsize_t>(out.size());
    TIFFClose(t);
    if (!ok) return false;
    // The decoder gives 1 for black; without BlackIs1 the filter's output has 0 for black.
    if (!blackIs1)
        for (auto& c : out)
            c = static_cast<char>(~static_cast<unsigned char>(c));
    return true;
}

} // namespace qv::pdf
