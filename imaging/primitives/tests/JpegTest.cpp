// JPEG writer output layout and qualities, decoding rules, and bad input.
#include "TestImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <cstdio>
#include <jpeglib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One marker segment of a stream. The position counts from the start of the whole stream, so tests
// can patch header bytes in place; the start and end markers have an empty body.
struct Segment {
    uint8_t marker;
    size_t pos; // offset of the 0xFF
    Bytes body; // payload after the length field
};

// Walks the marker segments up to SOS, then records EOI at the end of the stream.
std::vector<Segment> Markers(const Bytes& j) {
    std::vector<Segment> out;
    size_t p = 2;
    // The start marker is two bytes with no length field, so it is added by hand and the walk
    // begins at offset 2. A stream shorter than two bytes makes at() throw.
    out.push_back({j.at(1), 0, {}});
    while (p + 4 <= j.size() && j[p] == 0xFF) {
        const uint8_t m = j[p + 1];
        // The length is big-endian and counts its own two bytes. A length of 10 thus means 8
        // payload bytes, from p + 4 up to p + 12, where the next marker starts.
        const size_t len = size_t(j[p + 2]) << 8 | j[p + 3];
        out.push_back({m, p, Bytes(j.begin() + long(p + 4), j.begin() + long(p + 2 + len))});
        p += 2 + len;
        // Coded picture data follows this header without a length, so stepping by lengths can't go
        // any further.
        if (m == 0xDA) break;
    }
    if (j.size() >= 2 && j[j.size() - 2] == 0xFF) out.push_back({j.back(), j.size() - 2, {}});
    return out;
}

// Entry k is the row-by-row index of the k-th coefficient in zigzag order. Entry 2 is 8, for
// example: the third value written comes from the start of the second row.
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
const int kStandardLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
// ScaledTable reads this table through kZigzag just as it reads the standard one, so both are
// taken to be in row order.
const int kDaemonLuminance[64] = {4,  3,  3,  4,  3,  3,  4,  4,  3,  4,  5,  5,  4,  5,  7,  12,
                                  7,  7,  6,  6,  7,  14, 10, 11, 8,  12, 17, 15, 18, 18, 17, 15,
                                  16, 16, 19, 21, 27, 23, 19, 20, 26, 20, 16, 16, 24, 32, 24, 26,
                                  28, 29, 30, 31, 30, 18, 23, 33, 36, 33, 30, 36, 27, 30, 30, 29};

// Table 0 as written in zigzag order for a quality and a base table.
Bytes ScaledTable(const int* base, int quality) {
    // The scale is a percentage: quality 80 gives 40, quality 45 gives 5000 / 45 = 111. A quality
    // of 0 would divide by zero, so it must be at least 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    Bytes t(64);
    // A base of 16 at quality 80 becomes (16 * 40 + 50) / 100 = 6. The clamp matters at both ends:
    // 121 at quality 15 (scale 333) would be 403, and 3 at quality 95 (scale 10) would be 0, which
    // isn't a usable divisor.
    for (int k = 0; k < 64; ++k)
        t[size_t(k)] = uint8_t(std::clamp((base[kZigzag[k]] * scale + 50) / 100, 1, 255));
    return t;
}

// An image with a matching description and the pointer to it that the calls take a handle of.
// Don't copy it: the copy's handle would still point into the first object, and both would dispose
// of the same image.
struct Image {
    QVIMG* img = nullptr;
    ImageDescriptionEx desc{};
    ImageDescriptionEx* handle = &desc;
    Image(int depth, int w, int h) {
        QVRect r{0, 0, h, w};
        EXPECT_EQ(CreateNewQVIMGPtr(&img, &r, depth), 0);
        // A slanted ramp over all bytes of each row, any padding included. Here x counts bytes,
        // not pixels, so the channels of a colour pixel differ.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < img->nBPL; ++x)
                img->pData[y * img->nBPL + x] = uint8_t((x * 5 + y * 3) & 0xFF);
        desc.width = w;
        desc.height = h;
        desc.hRes = 300;
        // The two resolutions differ on purpose, so that a writer that swaps them fails the
        // density checks.
        desc.vRes = 200;
        desc.depth = int16_t(depth);
    }
    ~Image() { DisposeQVIMG(img); }
};

// Names the entry point that Encode calls. The first three read the resolution from the
// description; Daemon is handed a single number for both directions.
enum class Form { Description, Ex, ExAlias, Daemon };

OSErr Encode(Form f, Image& im, int32_t id, Bytes& out) {
    uint8_t* data = nullptr;
    // Starts at -1 so that the zero expected after a failure must have been written by the call.
    int32_t len = -1;
    OSErr err = 0;
    switch (f) {
    case Form::Description:
        err = CompressJPEGWithIPP(im.img, &im.handle, id, &data, &len);
        break;
    case Form::Ex:
        err = CompressJPEGWithIPPEx(im.img, &im.handle, id, &data, &len);
        break;
    case Form::ExAlias:
        err = CompressJPEGEx(im.img, &im.handle, id, &data, &len);
        break;
    case Form::Daemon:
        err = CompressJPEG(im.img, 150, id, &data, &len);
        break;
    }
    // On failure the pointer is null and the length counts as 0, which leaves the output empty
    // instead of holding the bytes of an earlier call.
    out.assign(data, data + (data ? len : 0));
    if (err != 0) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(len, 0);
    }
    // The caller owns the buffer and releases it with free; a null pointer after a failure does no
    // harm there.
    std::free(data);
    return err;
}

TEST(PixelJpeg, QualityFollowsTheCompressionId) {
    struct Case {
        Form form;
        int32_t id;
        int quality;
    };
    // The same id means a different quality for each entry point: 286 gives 45, 35 or 50. Only 788
    // gives 95 in all of them.
    const Case cases[] = {
        {Form::Description, 0, 15},   {Form::Description, 286, 45}, {Form::Description, 389, 67},
        {Form::Description, 450, 80}, {Form::Description, 788, 95}, {Form::Ex, 0, 14},
        {Form::Ex, 286, 35},          {Form::Ex, 389, 55},          {Form::ExAlias, 450, 70},
        {Form::ExAlias, 788, 95},     {Form::Daemon, 0, 15},        {Form::Daemon, 286, 50},
        {Form::Daemon, 389, 67},      {Form::Daemon, 450, 80},      {Form::Daemon, 788, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " id " << c.id);
        Image im(24, 16, 16);
        Bytes jpeg;
        ASSERT_EQ(Encode(c.form, im, c.id, jpeg), 0);
        const auto segs = Markers(jpeg);
        // The first quantisation segment holds table 0, for luminance. It shows the quality
        // directly, as each divisor is a scaled base value.
        const auto dqt =
            std::find_if(segs.begin(), segs.end(), [](const Segment& s) { return s.marker == 0xDB; });
        ASSERT_NE(dqt, segs.end());
        // One byte for precision and table number, then 64 one-byte divisors. Two tables packed
        // into one segment would give 130.
        ASSERT_EQ(dqt->body.size(), 65u);
        EXPECT_EQ(dqt->body[0], 0); // 8-bit table 0
        const Bytes table(dqt->body.begin() + 1, dqt->body.end());
        EXPECT_EQ(table,
                  ScaledTable(c.form == Form::Daemon ? kDaemonLuminance : kStandardLuminance, c.quality));
    }
    for (Form f : {Form::Description, Form::Ex, Form::ExAlias, Form::Daemon}) {
        Image im(24, 8, 8);
        Bytes jpeg;
        // An id outside the known set is an error, not a silent fall back to some default quality.
        // This holds for positive and negative ids alike.
        EXPECT_EQ(Encode(f, im, 100, jpeg), -50);
        EXPECT_EQ(Encode(f, im, -1, jpeg), -50);
    }
}

TEST(PixelJpeg, MarkerLayoutOfColourAndGreyOutput) {
    struct Case {
        Form form;
        int depth;
        size_t tables;
        uint8_t lumaSampling;
        uint16_t xDensity, yDensity;
    };
    // The sampling byte holds the horizontal factor in its high half and the vertical in its low
    // half. 0x22 means that colour is stored at half size both ways, 0x11 that it keeps full size.
    for (Case c : {Case{Form::Description, 24, 2, 0x22, 300, 200}, Case{Form::Daemon, 24, 2, 0x11, 150, 150},
                   Case{Form::Description, 8, 1, 0x11, 300, 200}, Case{Form::Daemon, 8, 1, 0x11, 150, 150}}) {
        SCOPED_TRACE(testing::Message() << "form " << int(c.form) << " depth " << c.depth);
        Image im(c.depth, 33, 17);
        Bytes jpeg;
        ASSERT_EQ(Encode(c.form, im, 389, jpeg), 0);
        const auto segs = Markers(jpeg);
        // Runs of Huffman table segments count once, since their number depends on the number of
        // colour components. Other repeats are kept, so two quantisation tables must show up as
        // two separate segments.
        std::vector<uint8_t> order;
        for (const Segment& s : segs)
            if (order.empty() || order.back() != s.marker || s.marker != 0xC4) order.push_back(s.marker);
        Bytes expected = {0xD8, 0xE0, 0xFE};
        expected.insert(expected.end(), c.tables, 0xDB);
        for (uint8_t m : {0xC0, 0xC4, 0xDA, 0xD9})
            expected.push_back(m);
        EXPECT_EQ(order, expected);

        const Bytes& app0 = segs[1].body; // "JFIF\0", version 1.02, unit 1, densities, no thumbnail
        ASSERT_EQ(app0.size(), 14u);
        EXPECT_EQ(std::string(app0.begin(), app0.begin() + 5), std::string("JFIF\0", 5));
        EXPECT_EQ(app0[5], 1);
        EXPECT_EQ(app0[6], 2);
        EXPECT_EQ(app0[7], 1);
        EXPECT_EQ(app0[8] << 8 | app0[9], c.xDensity);
        EXPECT_EQ(app0[10] << 8 | app0[11], c.yDensity);
        EXPECT_EQ(app0[12], 0);
        EXPECT_EQ(app0[13], 0);

        // The length of 10 covers its own two bytes and the eight letters, so the comment has no
        // terminating zero.
        EXPECT_EQ(jpeg[segs[2].pos + 2] << 8 | jpeg[segs[2].pos + 3], 10); // COM length
        EXPECT_EQ(std::string(segs[2].body.begin(), segs[2].body.end()), "QUVINDRA");

        const auto sof =
            std::find_if(segs.begin(), segs.end(), [](const Segment& s) { return s.marker == 0xC0; });
        const Bytes& f = sof->body;
        EXPECT_EQ(f[0], 8);
        // The frame header gives the height before the width. Neither 17 nor 33 is a multiple of
        // the coding block size, so the true size must be stored, not the padded one.
        EXPECT_EQ(f[1] << 8 | f[2], 17);
        EXPECT_EQ(f[3] << 8 | f[4], 33);
        const int comps = c.depth == 24 ? 3 : 1;
        ASSERT_EQ(f[5], comps);
        for (int i = 0; i < comps; ++i) {
            // Each component takes three bytes from offset 6: identifier, sampling and table
            // number. For component 1 the identifier is at 9 and the sampling at 10.
            EXPECT_EQ(f[size_t(6 + 3 * i)], i); // identifiers from 0
            EXPECT_EQ(f[size_t(7 + 3 * i)], i == 0 ? c.lumaSampling : 0x11);
        }
    }
}

TEST(PixelJpeg, EncodingRefusesBadImages) {
    Image im(24, 8, 8);
    uint8_t* data = nullptr;
    int32_t len = 0;
    EXPECT_EQ(CompressJPEGWithIPP(nullptr, &im.handle, 389, &data, &len), -50);
    EXPECT_EQ(CompressJPEGWithIPP(im.img, nullptr, 389, &data, &len), -50);
    EXPECT_EQ(CompressJPEGWithIPP(im.img, &im.handle, 389, nullptr, &len), -50);
    EXPECT_EQ(CompressJPEG(im.img, 300, 389, &data, nullptr), -50);
    EXPECT_EQ(CompressJPEG(im.img, -1, 389, &data, &len), -50);
    // Here the handle is valid but the description pointer it leads to is null, which is a
    // separate case from a null handle.
    ImageDescriptionEx* nullBlock = nullptr;
    EXPECT_EQ(CompressJPEGWithIPPEx(im.img, &nullBlock, 389, &data, &len), -50);
    Image wide(32, 8, 8);
    EXPECT_EQ(CompressJPEGWithIPP(wide.img, &wide.handle, 389, &data, &len), -50);
    EXPECT_EQ(CompressJPEG(wide.img, 300, 389, &data, &len), -50);
    // This comes last because it spoils the shared image for any further call.
    im.img->nWidth = 0;
    EXPECT_EQ(CompressJPEG(im.img, 300, 389, &data, &len), -50);
    // The pointer was null from the start, so this shows that none of the refused calls handed out
    // a buffer.
    EXPECT_EQ(data, nullptr);
}

Bytes EncodeColour(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image im(24, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = im.img->pData + y * im.img->nBPL + x * 3;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    Bytes jpeg;
    // This route uses quality 95 and full-size colour, so a flat colour survives within a few
    // levels and the decoding tests can compare against the given values.
    EXPECT_EQ(Encode(Form::Daemon, im, 788, jpeg), 0);
    return jpeg;
}

// On success the image belongs to the caller, who must dispose of it before passing the same
// pointer in again, as it is overwritten at once.
OSErr Decode(const Bytes& jpeg, ImageDescriptionEx& d, QVIMG*& img, bool split = false) {
    ImageDescriptionEx* h = &d;
    img = reinterpret_cast<QVIMG*>(&d); // must be cleared on failure
    const auto len = int32_t(jpeg.size());
    return split ? ReadSplitJPEG(jpeg.data(), len, &h, &img) : ReadJPEG(jpeg.data(), len, &h, &img);
}

TEST(PixelJpeg, DecodesColourAsRgbAndGreyWithExactRowBytes) {
    const Bytes red = EncodeColour(20, 10, 250, 10, 20);
    ImageDescriptionEx d{};
    d.hRes = 123;
    QVIMG* img = nullptr;
    ASSERT_EQ(Decode(red, d, img), 0);
    EXPECT_EQ(d.width, 20);
    EXPECT_EQ(d.height, 10);
    EXPECT_EQ(d.depth, 24);
    EXPECT_EQ(d.hRes, 123); // resolution left alone
    // Decoded rows are packed: 20 * 3 = 60 bytes with nothing added, although newly created images
    // may have longer rows.
    EXPECT_EQ(img->nBPL, 60);
    EXPECT_EQ(img->nSize, 600);
    EXPECT_NEAR(img->pData[0], 250, 4);
    EXPECT_NEAR(img->pData[1], 10, 4);
    EXPECT_NEAR(img->pData[2], 20, 4);
    DisposeQVIMG(img);

    Image grey(8, 21, 5); // rows of 32 bytes in the source
    Bytes jpeg;
    ASSERT_EQ(Encode(Form::Description, grey, 788, jpeg), 0);
    ASSERT_EQ(Decode(jpeg, d, img), 0);
    EXPECT_EQ(d.depth, 8);
    EXPECT_EQ(img->nDepth, 8);
    EXPECT_EQ(img->nBPL, 21);
    // Compares the last pixel, (20, 4), using each image's own row length: 21 in the decoded image
    // and 32 in the source. A mix-up of the two would read a different pixel.
    EXPECT_NEAR(img->pData[4 * 21 + 20], grey.img->pData[4 * 32 + 20], 3);
    DisposeQVIMG(img);

    // A band decodes as colour of the description's size; any other size is refused.
    d = ImageDescriptionEx{};
    // The band reader takes the expected size from the description, so it has to be filled in
    // before the call.
    d.width = 21;
    d.height = 5;
    ASSERT_EQ(Decode(jpeg, d, img, true), 0);
    EXPECT_EQ(img->nDepth, 24);
    EXPECT_EQ(d.depth, 24);
    EXPECT_EQ(img->nBPL, 63);
    DisposeQVIMG(img);
    // The stream is still 21 wide, so this mismatch alone must bring the refusal.
    d.width = 31;
    EXPECT_EQ(Decode(jpeg, d, img, true), -50);
    EXPECT_EQ(img, nullptr);
}

TEST(PixelJpeg, DecodedPixelsEqualOpenCvsReaderInRgbOrder) {
    for (int depth : {24, 8}) {
        Image im(depth, 37, 23);
        Bytes jpeg;
        ASSERT_EQ(Encode(Form::Description, im, 450, jpeg), 0); // 4:2:0 for colour: upsampling matters
        ImageDescriptionEx d{};
        QVIMG* img = nullptr;
        ASSERT_EQ(Decode(jpeg, d, img), 0);
        // This flag keeps a grey stream at one channel, so the reference has the same layout as
        // the decoded image at both depths.
        cv::Mat ref = cv::imdecode(cv::Mat(1, int(jpeg.size()), CV_8UC1, jpeg.data()), cv::IMREAD_ANYCOLOR);
        ASSERT_EQ(ref.channels(), depth / 8);
        if (depth == 24) cv::cvtColor(ref, ref, cv::COLOR_BGR2RGB);
        // The matrix only wraps the decoded pixels and doesn't own them, so the image must not be
        // disposed of before the comparison.
        const cv::Mat ours(img->nHeight, img->nWidth, ref.type(), img->pData, size_t(img->nBPL));
        // The norm is the largest single difference, so zero means that all bytes are equal.
        EXPECT_EQ(cv::norm(ours, ref, cv::NORM_INF), 0.0) << "depth " << depth;
        DisposeQVIMG(img);
    }
}

// A noisy CMYK picture, written by libjpeg as plain CMYK or as YCCK.
Bytes EncodeCmyk(int w, int h, bool ycck) {
    std::vector<uint8_t> cmyk(size_t(w) * size_t(h) * 4);
    uint32_t seed = 12345;
    for (uint8_t& v : cmyk) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before the compressor is created, because creation can
    // already report an error through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long len = 0;
    // With a null buffer libjpeg allocates one itself and may replace it as the data grows. The
    // pointer and length are final only after jpeg_finish_compress, and freeing the buffer is up
    // to the caller.
    jpeg_mem_dest(&c, &out, &len);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    // Must follow jpeg_set_defaults, which picks a stored colour space from the input one and
    // would undo this choice.
    jpeg_set_colorspace(&c, ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = cmyk.data() + size_t(c.next_scanline) * size_t(w) * 4;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes jpeg(out, out + len);
    std::free(out);
    return jpeg;
}

// A stream whose entropy-coded data is cut off, or overwritten in the middle with bytes that no
// scan holds (a marker where data belongs).
Bytes Truncated(const Bytes& j) {
    // Keeps the first two thirds: the headers survive, but the rest of the scan and the end marker
    // are gone.
    return Bytes(j.begin(), j.begin() + long(j.size() * 2 / 3));
}
Bytes Corrupted(const Bytes& j) {
    size_t sos = 0;
    // Coded data starts after the two marker bytes, the two length bytes and the payload of the
    // scan header.
    for (const Segment& s : Markers(j))
        if (s.marker == 0xDA) sos = s.pos + 4 + s.body.size();
    Bytes out = j;
    const size_t mid = sos + (j.size() - sos) / 2;
    // Writes at most eight markers over 16 bytes, starting halfway through the coded data. The
    // second condition keeps both writes of a step inside a short stream.
    for (size_t i = mid; i < mid + 16 && i + 2 < out.size(); i += 2) {
        out[i] = 0xFF;
        out[i + 1] = 0xD3; // a restart marker in a stream without restarts
    }
    return out;
}

TEST(PixelJpeg, CmykAndYcckStreamsDecodeToRgbAsOpenCvReadsThem) {
    for (bool ycck : {false, true}) {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        const Bytes jpeg = EncodeCmyk(24, 16, ycck);
        ImageDescriptionEx d{};
        QVIMG* img = nullptr;
        ASSERT_EQ(Decode(jpeg, d, img), 0);
        EXPECT_EQ(d.depth, 24);
        EXPECT_EQ(img->nWidth, 24);
        EXPECT_EQ(img->nHeight, 16);
        EXPECT_EQ(img->nBPL, 72);
        // The matrix constructor wants a non-const pointer, but imdecode only reads from it, so
        // the const stream isn't changed.
        cv::Mat ref = cv::imdecode(cv::Mat(1, int(jpeg.size()), CV_8UC1, const_cast<uint8_t*>(jpeg.data())),
                                   cv::IMREAD_COLOR);
        ASSERT_FALSE(ref.empty());
        cv::cvtColor(ref, ref, cv::COLOR_BGR2RGB);
        const cv::Mat ours(img->nHeight, img->nWidth, CV_8UC3, img->pData, size_t(img->nBPL));
        EXPECT_EQ(cv::norm(ours, ref, cv::NORM_INF), 0.0);
        DisposeQVIMG(img);
    }
}

// Truncation and corrupt data fail alike in every colour model, with nothing handed out.
TEST(PixelJpeg, DamagedStreamsOfEveryColourModelFail) {
    tjhandle tj = tjInitCompress();
    ASSERT_NE(tj, nullptr);
    auto turbo = [&](int pixelFormat, int channels, int subsamp) {
        // Noise compresses badly and so gives a long scan. That puts the cut and the overwritten
        // bytes well inside coded data instead of in the headers.
        std::vector<uint8_t> px(size_t(48) * 48 * size_t(channels));
        uint32_t seed = 99;
        for (uint8_t& v : px) {
            seed = seed * 1664525u + 1013904223u;
            v = uint8_t(seed >> 24);
        }
        unsigned char* data = nullptr;
        unsigned long len = 0;
        EXPECT_EQ(tjCompress2(tj, px.data(), 48, 48 * channels, 48, pixelFormat, &data, &len, subsamp, 90, 0),
                  0);
        Bytes out(data, data + len);
        // TurboJPEG allocated this buffer, so its own tjFree releases it, after the bytes have
        // been copied out.
        tjFree(data);
        return out;
    };
    const std::pair<const char*, Bytes> models[] = {
        {"grey", turbo(TJPF_GRAY, 1, TJSAMP_GRAY)},
        {"RGB", turbo(TJPF_RGB, 3, TJSAMP_420)},
        {"CMYK", EncodeCmyk(48, 48, false)},
        {"YCCK", EncodeCmyk(48, 48, true)},
    };
    tjDestroy(tj);
    for (const auto& [model, good] : models) {
        SCOPED_TRACE(model);
        ImageDescriptionEx d{};
        QVIMG* img = nullptr;
        // The undamaged stream must decode first; otherwise the failures below would prove nothing
        // about the damage.
        ASSERT_EQ(Decode(good, d, img), 0);
        DisposeQVIMG(img);
        for (const auto& [what, bad] :
             {std::pair{"truncated", Truncated(good)}, std::pair{"corrupt", Corrupted(good)}}) {
            SCOPED_TRACE(what);
            ImageDescriptionEx bd{};
            QVIMG* out = nullptr;
            EXPECT_EQ(Decode(bad, bd, out), -50);
            EXPECT_EQ(out, nullptr);
            // The description started zeroed, so a width of 0 shows that a failed decode doesn't
            // leave the header's size behind, even though the header itself was readable.
            EXPECT_EQ(bd.width, 0);
        }
    }
}

TEST(PixelJpeg, DecodingIgnoresExifOrientation) {
    Bytes jpeg = EncodeColour(8, 2, 10, 200, 10);
    // APP1 Exif with orientation 6 (turn 90 degrees) after the JFIF segment.
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                        0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
    // Two bytes of start marker, two of the JFIF marker, and the segment length, which counts
    // itself: with a length of 16 the Exif block goes in at offset 20.
    const size_t app0End = 2 + 2 + size_t(jpeg[4] << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + long(app0End), exif.begin(), exif.end());
    ImageDescriptionEx d{};
    QVIMG* img = nullptr;
    ASSERT_EQ(Decode(jpeg, d, img), 0);
    // A reader that applied the orientation would return 2 by 8 here.
    EXPECT_EQ(d.width, 8);
    EXPECT_EQ(d.height, 2);
    DisposeQVIMG(img);
}

TEST(PixelJpeg, BadStreamsFailWithNothingHandedOut) {
    const Bytes good = EncodeColour(16, 16, 1, 2, 3);
    auto sofPos = [&](const Bytes& j) {
        for (const Segment& s : Markers(j))
            if (s.marker == 0xC0) return s.pos;
        return size_t(0);
    };
    // The header-only stream ends right after the frame header: 2 marker bytes plus a length of 17
    // for three components make 19. The reader thus learns the size but finds no picture data.
    Bytes zeroHeight = good, huge = good, truncated(good.begin(), good.begin() + long(good.size() * 2 / 3)),
          headerOnly(good.begin(), good.begin() + long(sofPos(good) + 19)), garbage(200, 0x5A);
    // From the marker's first byte, the height is at offsets 5 and 6 and the width at 7 and 8,
    // after the marker, the length and the precision byte.
    zeroHeight[sofPos(good) + 5] = 0;
    zeroHeight[sofPos(good) + 6] = 0;
    for (size_t i = 5; i <= 8; ++i)
        huge[sofPos(good) + i] = 0xFF; // 65535 x 65535
    struct Case {
        const char* what;
        const Bytes* data;
    };
    for (Case c :
         {Case{"zero height", &zeroHeight}, Case{"above the size limit", &huge},
          Case{"truncated", &truncated}, Case{"header only", &headerOnly}, Case{"not a JPEG", &garbage}}) {
        SCOPED_TRACE(c.what);
        ImageDescriptionEx d{};
        QVIMG* img = nullptr;
        EXPECT_EQ(Decode(*c.data, d, img), -50);
        EXPECT_EQ(img, nullptr);
        EXPECT_EQ(d.width, 0);
    }
    ImageDescriptionEx d{};
    ImageDescriptionEx* h = &d;
    ImageDescriptionEx* nullBlock = nullptr;
    // Starts non-null, so the check after the next call shows that an empty stream also clears the
    // output.
    QVIMG* img = reinterpret_cast<QVIMG*>(&d);
    EXPECT_EQ(ReadJPEG(good.data(), 0, &h, &img), -50);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(ReadJPEG(nullptr, 10, &h, &img), -50);
    EXPECT_EQ(ReadJPEG(good.data(), int32_t(good.size()), &nullBlock, &img), -50);
    EXPECT_EQ(ReadJPEGWithIPP(good.data(), int32_t(good.size()), nullptr, &img), -50);
    EXPECT_EQ(ReadSplitJPEG(good.data(), int32_t(good.size()), &h, nullptr), -50);
}

TEST(PixelJpeg, ConcurrentCallsGiveTheSameResults) {
    // No call keeps state between calls: threads encoding and decoding at once get the serial results.
    Image im(24, 64, 48);
    Bytes expected;
    ASSERT_EQ(Encode(Form::Description, im, 450, expected), 0);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                uint8_t* data = nullptr;
                int32_t len = 0;
                // A failed compression short-circuits, so the buffer is compared only when there
                // is one. The comparison is byte for byte, so the encoder must give identical
                // output under load.
                if (CompressJPEGWithIPP(im.img, &im.handle, 450, &data, &len) != 0 ||
                    Bytes(data, data + len) != expected)
                    ++mismatches;
                ImageDescriptionEx d{};
                ImageDescriptionEx* h = &d;
                QVIMG* img = nullptr;
                if (ReadJPEG(data, len, &h, &img) != 0 || d.width != 64) ++mismatches;
                DisposeQVIMG(img);
                std::free(data);
            }
        });
    // The threads hold references to locals of this test, so they must end before it returns, and
    // before the count is read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(PixelJpeg, MutatedStreamsNeverCorruptMemory) {
    // Run under the ASan/UBSan build to catch out-of-bounds reads and writes.
    const Bytes good = EncodeColour(40, 24, 90, 160, 30);
    // A fixed seed keeps the damage the same from run to run, so a failing round can be repeated.
    uint32_t s = 99;
    auto next = [&] { return s = s * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        Bytes m = good;
        switch (round % 3) {
        // Overwrites one to four bytes anywhere in the stream, the start marker included.
        case 0:
            for (int k = 0; k < 1 + round % 4; ++k)
                m[next() % m.size()] = uint8_t(next() >> 24);
            break;
        case 1:
            // Cuts the stream to between 2 bytes and one less than its full length, so the start
            // marker stays whole.
            m.resize(2 + next() % (m.size() - 2));
            break;
        case 2:
            // Inserts one to eight copies of a single byte somewhere after the start marker, which
            // shifts everything behind it and puts lengths and markers out of step.
            m.insert(m.begin() + long(2 + next() % (m.size() - 2)), size_t(1 + next() % 8), uint8_t(next()));
            break;
        }
        ImageDescriptionEx d{};
        QVIMG* img = nullptr;
        // Each fifth round uses the band reader. As 3 and 5 have no common factor, all three kinds
        // of damage reach both readers.
        const OSErr err = Decode(m, d, img, round % 5 == 0);
        // Some damaged streams still decode, and that is accepted. What counts is that the outcome
        // is consistent: an image whose size agrees with its description, or -50 and no image.
        if (err == 0) {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->nWidth, d.width);
            EXPECT_EQ(img->nSize, img->nBPL * img->nHeight);
            DisposeQVIMG(img);
        } else {
            EXPECT_EQ(err, -50);
            EXPECT_EQ(img, nullptr);
        }
    }
}

} // namespace
