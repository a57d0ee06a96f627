// JPEG decoding into QVIMG records and the in-memory JPEG writer.
#include "Records.h"
#include "Tools.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <turbojpeg.h>

using namespace Tools;

namespace {

// Size of the staging buffer, not a limit on the JPEG: libjpeg fills it and each full buffer is
// appended to the output. A stream of 1300 KiB goes out as two appends of 512 KiB, and
// term_destination adds the last 276 KiB.
constexpr size_t kWriterBufferSize = 512 * 1024;
// Kept as an array without a closing zero because Encode passes sizeof kComment as the marker
// length; a string literal would add a ninth byte to the COM marker.
const uint8_t kComment[8] = {'Q', 'U', 'V', 'I', 'N', 'D', 'R', 'A'};

// Base quantisation tables of the daemon form, in libjpeg's row-major order.
const unsigned int kDaemonLuminance[64] = {4,  3,  3,  4,  3,  3,  4,  4,  3,  4,  5,  5,  4,  5,  7,  12,
                                           7,  7,  6,  6,  7,  14, 10, 11, 8,  12, 17, 15, 18, 18, 17, 15,
                                           16, 16, 19, 21, 27, 23, 19, 20, 26, 20, 16, 16, 24, 32, 24, 26,
                                           28, 29, 30, 31, 30, 18, 23, 33, 36, 33, 30, 36, 27, 30, 30, 29};
// Installed as quantisation slot 1 for RGB input only, after scaling by quality. At quality 50 the
// scale is 100 percent and 29 stays 29; at 95 it is 10 percent and 29 becomes (29 * 10 + 50) / 100
// = 3.
const unsigned int kDaemonChrominance[64] = {5,  5,  5,  7,  6,  7,  14, 7,  7,  14, 29, 19, 16, 19, 29, 29,
                                             29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29,
                                             29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29,
                                             29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29};

// Selects the column of kRows. CompressJPEGWithIPP uses Description, the two Ex entry points use
// Ex, and CompressJPEG uses Daemon.
enum class QualityTable { Description, Ex, Daemon };

// JPEG quality of a compression id, or -1 for an unknown id.
int QualityFor(int32_t id, QualityTable table) {
    struct Row {
        int32_t id;
        int description, ex, daemon;
    };
    // The same id gives a different quality per column: 286 is 45, 35 or 50. Id 0 is a valid entry
    // with its own quality, so it can't serve as a "no compression id" value.
    static const Row kRows[] = {
        {0, 15, 14, 15}, {286, 45, 35, 50}, {389, 67, 55, 67}, {450, 80, 70, 80}, {788, 95, 95, 95}};
    for (const Row& r : kRows) {
        if (r.id != id) continue;
        switch (table) {
        case QualityTable::Description:
            return r.description;
        case QualityTable::Ex:
            return r.ex;
        case QualityTable::Daemon:
            return r.daemon;
        }
    }
    // Negative lies outside the table's qualities, so callers can test for it and return kParamErr
    // before any encoding starts.
    return -1;
}

// JFIF stores densities in 16 bits. Clamping makes 70000 become 65535, where a bare cast would
// wrap it to 4464, and turns negative values into 0.
uint16_t Density(int32_t v) {
    return uint16_t(std::clamp<int32_t>(v, 0, 65535));
}

} // namespace

// In-memory JPEG writer over libjpeg: streams through an internal buffer into a byte vector.
class QVCompress {
public:
    QVCompress() = default;
    ~QVCompress();
    // Copying is ruled out because cinfo_ is an owned raw pointer, and libjpeg's struct holds
    // pointers to this object's err_ and dest_ and to the object itself.
    QVCompress(const QVCompress&) = delete;
    QVCompress& operator=(const QVCompress&) = delete;

    int InitBase(size_t bufferSize, std::vector<uint8_t>* output);
    int InitWithGray(int width, int height, size_t bufferSize, std::vector<uint8_t>* output);
    int InitWithRGB(int width, int height, size_t bufferSize, std::vector<uint8_t>* output);
    void SetOutImageYCbCr411();
    void SetOutImageYCbCr444();
    void SetOutImageGray444();
    void SetQuality(int quality);
    void SetQuality(int quality, const unsigned int* luminance, const unsigned int* chrominance);
    void SetResolution(int unit, uint16_t x, uint16_t y);
    int Compress(const uint8_t* pixels, int rowStep, const uint8_t* comment, unsigned commentLength);

private:
    // pub has to stay the first member: libjpeg hands back a pointer to it, and error_exit casts
    // that pointer to the whole ErrorManager.
    struct ErrorManager {
        jpeg_error_mgr pub;
        // Valid only while the function that called setjmp is still running, so each method that
        // calls into libjpeg's failing functions sets it again first.
        jmp_buf jump;
        bool outOfMemory;
    };

    // The start of a compression of `components` channels in `space`, after InitBase.
    int InitImage(int width, int height, int components, J_COLOR_SPACE space, size_t bufferSize,
                  std::vector<uint8_t>* output);
    static void error_exit(j_common_ptr cinfo);
    static void output_message(j_common_ptr) {}
    // Serves as init_destination, which has nothing to do because jpeg_buffer_dest has already set
    // the buffer pointers.
    static void stub(j_compress_ptr) {}
    static boolean empty_output_buffer(j_compress_ptr cinfo);
    static void term_destination(j_compress_ptr cinfo);
    void jpeg_buffer_dest();
    bool Flush(size_t bytes);

    // Shared with libjpeg, which advances next_output_byte and lowers free_in_buffer as it codes;
    // the two callbacks read and reset these fields.
    jpeg_destination_mgr dest_{};
    // Borrowed from the caller, so the vector must outlive Compress. Data is appended to it, and
    // whatever it held before stays in front.
    std::vector<uint8_t>* output_ = nullptr;
    ErrorManager err_{};
    jpeg_compress_struct* cinfo_ = nullptr;
    std::vector<uint8_t> buffer_;
};

// jpeg_destroy_compress releases what libjpeg allocated but not the struct itself, so both steps
// are needed, in this order. A writer that was never initialised has a null cinfo_ and skips them.
QVCompress::~QVCompress() {
    if (cinfo_ != nullptr) {
        jpeg_destroy_compress(cinfo_);
        delete cinfo_;
    }
}

// libjpeg requires that this callback does not return. The jump lands in the latest setjmp, which
// makes the method there take its failure branch.
void QVCompress::error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Catches everything because it is called from inside libjpeg, and a C++ exception must not unwind
// through C frames. Callers turn the false result into error_exit.
bool QVCompress::Flush(size_t bytes) {
    try {
        output_->insert(output_->end(), buffer_.data(), buffer_.data() + bytes);
        return true;
    } catch (...) {
        err_.outOfMemory = true;
        return false;
    }
}

// Writes the whole buffer without looking at free_in_buffer, as libjpeg's contract demands: at
// this call the two position fields need not be up to date. Returning TRUE lets coding go on,
// while FALSE would ask libjpeg to suspend.
boolean QVCompress::empty_output_buffer(j_compress_ptr cinfo) {
    auto* self = static_cast<QVCompress*>(cinfo->client_data);
    if (!self->Flush(self->buffer_.size())) {
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    self->dest_.next_output_byte = self->buffer_.data();
    self->dest_.free_in_buffer = self->buffer_.size();
    return TRUE;
}

// Called by jpeg_finish_compress to write the part of the buffer not yet flushed. With 524288
// bytes of buffer and 500000 still free, the last 24288 are appended.
void QVCompress::term_destination(j_compress_ptr cinfo) {
    auto* self = static_cast<QVCompress*>(cinfo->client_data);
    const size_t used = self->buffer_.size() - self->dest_.free_in_buffer;
    if (used > 0 && !self->Flush(used)) (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
}

// Must run after buffer_ has its final size, since it stores the buffer's address. It also rewinds
// the buffer, which the empty init callback doesn't, so a writer needs a new Init call before it
// compresses again.
void QVCompress::jpeg_buffer_dest() {
    dest_.init_destination = &QVCompress::stub;
    dest_.empty_output_buffer = &QVCompress::empty_output_buffer;
    dest_.term_destination = &QVCompress::term_destination;
    dest_.next_output_byte = buffer_.data();
    dest_.free_in_buffer = buffer_.size();
    cinfo_->dest = &dest_;
}

// Creates the libjpeg object on the first call and reuses it later; output and buffer are set anew
// each time. Returns 1 on success and 0 for a null output, a zero buffer size or a failed
// allocation.
int QVCompress::InitBase(size_t bufferSize, std::vector<uint8_t>* output) {
    if (output == nullptr || bufferSize == 0) return 0;
    try {
        if (cinfo_ == nullptr) {
            cinfo_ = new jpeg_compress_struct{};
            // The error manager has to be attached before jpeg_create_compress, which can already
            // report errors through it. jpeg_std_error fills in every callback, so the two
            // overrides come after it.
            cinfo_->err = jpeg_std_error(&err_.pub);
            err_.pub.error_exit = &QVCompress::error_exit;
            err_.pub.output_message = &QVCompress::output_message;
            if (setjmp(err_.jump)) {
                delete cinfo_;
                cinfo_ = nullptr;
                return 0;
            }
            jpeg_create_compress(cinfo_);
        }
        // Lets the static callbacks, which receive only libjpeg's struct, find their way back to
        // this object.
        cinfo_->client_data = this;
        output_ = output;
        buffer_.resize(bufferSize);
    } catch (...) {
        return 0;
    }
    jpeg_buffer_dest();
    return 1;
}

int QVCompress::InitImage(int width, int height, int components, J_COLOR_SPACE space, size_t bufferSize,
                          std::vector<uint8_t>* output) {
    if (!InitBase(bufferSize, output)) return 0;
    if (setjmp(err_.jump)) return 0;
    cinfo_->image_width = JDIMENSION(width);
    cinfo_->image_height = JDIMENSION(height);
    cinfo_->input_components = components;
    cinfo_->in_color_space = space;
    // Needs in_color_space to be set already, and resets quantisation tables, sampling and
    // density. The quality, colour and resolution setters therefore work only when called after
    // this.
    jpeg_set_defaults(cinfo_);
    // Raises the JFIF version written to the header from libjpeg's default 1.01 to 1.02.
    cinfo_->JFIF_minor_version = 2;
    return 1;
}

int QVCompress::InitWithGray(int width, int height, size_t bufferSize, std::vector<uint8_t>* output) {
    return InitImage(width, height, 1, JCS_GRAYSCALE, bufferSize, output);
}

int QVCompress::InitWithRGB(int width, int height, size_t bufferSize, std::vector<uint8_t>* output) {
    return InitImage(width, height, 3, JCS_RGB, bufferSize, output);
}

// Luma gets 2x2 sampling against 1x1 for chroma, so one Cb and one Cr sample cover a block of 2x2
// pixels; a 16x16 block keeps 8x8 samples of each.
void QVCompress::SetOutImageYCbCr411() {
    if (setjmp(err_.jump)) return;
    // Must precede the loop, because it fills comp_info with libjpeg's own ids and sampling
    // factors, which the loop then replaces with ids 0, 1, 2 and the factors wanted here.
    jpeg_set_colorspace(cinfo_, JCS_YCbCr);
    for (int i = 0; i < 3; ++i) {
        cinfo_->comp_info[i].component_id = i;
        cinfo_->comp_info[i].h_samp_factor = i == 0 ? 2 : 1;
        cinfo_->comp_info[i].v_samp_factor = i == 0 ? 2 : 1;
    }
}

// Equal factors for all three components keep chroma at full resolution.
void QVCompress::SetOutImageYCbCr444() {
    if (setjmp(err_.jump)) return;
    jpeg_set_colorspace(cinfo_, JCS_YCbCr);
    for (int i = 0; i < 3; ++i) {
        cinfo_->comp_info[i].component_id = i;
        cinfo_->comp_info[i].h_samp_factor = 1;
        cinfo_->comp_info[i].v_samp_factor = 1;
    }
}

void QVCompress::SetOutImageGray444() {
    if (setjmp(err_.jump)) return;
    jpeg_set_colorspace(cinfo_, JCS_GRAYSCALE);
    cinfo_->comp_info[0].component_id = 0;
    cinfo_->comp_info[0].h_samp_factor = 1;
    cinfo_->comp_info[0].v_samp_factor = 1;
}

void QVCompress::SetQuality(int quality) {
    if (setjmp(err_.jump)) return;
    // TRUE forces baseline tables: entries are capped at 255, so that low qualities still give
    // 8-bit tables.
    jpeg_set_quality(cinfo_, quality, TRUE);
}

// Scales the given base tables instead of the standard ones. A null table leaves its slot as it
// was, which suits grey images, whose single component uses slot 0.
void QVCompress::SetQuality(int quality, const unsigned int* luminance, const unsigned int* chrominance) {
    if (setjmp(err_.jump)) return;
    const int scale = jpeg_quality_scaling(quality);
    if (luminance != nullptr) jpeg_add_quant_table(cinfo_, 0, luminance, scale, TRUE);
    if (chrominance != nullptr) jpeg_add_quant_table(cinfo_, 1, chrominance, scale, TRUE);
}

// Only sets fields that are written with the header, so it needs no setjmp but must come before
// Compress.
void QVCompress::SetResolution(int unit, uint16_t x, uint16_t y) {
    cinfo_->density_unit = UINT8(unit);
    cinfo_->X_density = x;
    cinfo_->Y_density = y;
}

// Returns 1 on success, 0 on failure. After a failure the output vector may already hold flushed
// parts of the stream, so its contents must be dropped.
int QVCompress::Compress(const uint8_t* pixels, int rowStep, const uint8_t* comment, unsigned commentLength) {
    if (cinfo_ == nullptr || pixels == nullptr) return 0;
    err_.outOfMemory = false;
    if (setjmp(err_.jump)) {
        // Puts the libjpeg object back into its idle state without destroying it, so the
        // destructor or a later Init call can still use it.
        jpeg_abort_compress(cinfo_);
        return 0;
    }
    jpeg_start_compress(cinfo_, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    if (comment != nullptr && commentLength > 0) jpeg_write_marker(cinfo_, JPEG_COM, comment, commentLength);
    while (cinfo_->next_scanline < cinfo_->image_height) {
        // The row offset is computed as ptrdiff_t because it can exceed int: row 40000 with a step
        // of 60000 lies 2.4 billion bytes in. The const_cast is needed since JSAMPROW is not
        // const, though the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + ptrdiff_t(cinfo_->next_scanline) * rowStep);
        jpeg_write_scanlines(cinfo_, &row, 1);
    }
    // Flushes the remaining coded data through term_destination, so it can still fail and jump
    // back to the setjmp above.
    jpeg_finish_compress(cinfo_);
    return 1;
}

namespace {

// Runs the writer in the order it needs: Init, tables, colour layout, density, then Compress.
// subsample matters only for RGB.
int Encode(bool rgb, bool subsample, const uint8_t* pixels, int rowStep, int width, int height,
           std::vector<uint8_t>& output, int quality, int vDensity, int hDensity, bool customTables) {
    QVCompress writer;
    const int ok = rgb ? writer.InitWithRGB(width, height, kWriterBufferSize, &output)
                       : writer.InitWithGray(width, height, kWriterBufferSize, &output);
    if (!ok) return 0;
    if (customTables)
        writer.SetQuality(quality, kDaemonLuminance, rgb ? kDaemonChrominance : nullptr);
    else
        writer.SetQuality(quality);
    if (!rgb)
        writer.SetOutImageGray444();
    else if (subsample)
        writer.SetOutImageYCbCr411();
    else
        writer.SetOutImageYCbCr444();
    // Unit 1 means dots per inch in JFIF. The horizontal density goes first here, the reverse of
    // this function's parameter order.
    writer.SetResolution(1, Density(hDensity), Density(vDensity));
    return writer.Compress(pixels, rowStep, kComment, sizeof kComment);
}

} // namespace

int CompressRGB2YCbCr411(const uint8_t* pixels, int rowStep, int width, int height,
                         std::vector<uint8_t>& output, int quality, int vDensity, int hDensity) {
    return Encode(true, true, pixels, rowStep, width, height, output, quality, vDensity, hDensity, false);
}

int CompressRGB2YCbCr444(const uint8_t* pixels, int rowStep, int width, int height,
                         std::vector<uint8_t>& output, int quality, int vDensity, int hDensity,
                         bool customTables) {
    return Encode(true, false, pixels, rowStep, width, height, output, quality, vDensity, hDensity,
                  customTables);
}

int CompressGray2Gray444(const uint8_t* pixels, int rowStep, int width, int height,
                         std::vector<uint8_t>& output, int quality, int vDensity, int hDensity,
                         bool customTables) {
    return Encode(false, false, pixels, rowStep, width, height, output, quality, vDensity, hDensity,
                  customTables);
}

namespace {

// Checks that the record really holds the rows the encoder will read. A 24-bit image of 100 by 50
// needs nBPL of at least 300 and, at that stride, nSize of at least 15000. The 64-bit products
// can't overflow, and a negative nBPL fails.
bool EncodableImage(const QVIMG* image) {
    if (image == nullptr || image->pData == nullptr || image->nWidth < 1 || image->nHeight < 1) return false;
    if (image->nDepth != 24 && image->nDepth != 8) return false;
    const int bpp = image->nDepth / 8;
    return int64_t(image->nBPL) >= int64_t(image->nWidth) * bpp &&
           int64_t(image->nSize) >= int64_t(image->nBPL) * image->nHeight;
}

// Copies into a malloc block that passes to the caller, who has to release it. The output
// parameters are written only once the copy exists, so they keep their cleared values on failure.
OSErr HandOut(const std::vector<uint8_t>& jpeg, uint8_t** outData, int32_t* outLength) {
    if (jpeg.empty() || jpeg.size() > size_t(INT32_MAX)) return kMemFullErr;
    auto* block = static_cast<uint8_t*>(std::malloc(jpeg.size()));
    if (block == nullptr) return kMemFullErr;
    std::memcpy(block, jpeg.data(), jpeg.size());
    *outData = block;
    *outLength = int32_t(jpeg.size());
    return kNoErr;
}

OSErr CompressDescriptionForm(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                              uint8_t** outData, int32_t* outLength, QualityTable table) {
    // Both outputs are cleared before anything is checked, so a caller sees null and 0 on every
    // error path.
    if (outData != nullptr) *outData = nullptr;
    if (outLength != nullptr) *outLength = 0;
    if (outData == nullptr || outLength == nullptr || desc == nullptr || *desc == nullptr ||
        !EncodableImage(image))
        return kParamErr;
    const int quality = QualityFor(compressionId, table);
    if (quality < 0) return kParamErr;
    const ImageDescriptionEx* d = *desc;
    return Guard([&]() -> OSErr {
        std::vector<uint8_t> jpeg;
        const int ok = image->nDepth == 24
                           ? CompressRGB2YCbCr411(image->pData, image->nBPL, image->nWidth, image->nHeight,
                                                  jpeg, quality, d->vRes, d->hRes)
                           : CompressGray2Gray444(image->pData, image->nBPL, image->nWidth, image->nHeight,
                                                  jpeg, quality, d->vRes, d->hRes, false);
        // Any failure of the writer ends here, including libjpeg's own errors such as an image
        // side beyond its limit, so this code doesn't always mean that memory ran out.
        if (!ok) return kMemFullErr;
        return HandOut(jpeg, outData, outLength);
    });
}

// Ties tjDestroy to scope, so each early return in Decode releases the decompressor. h is null
// when creation failed, which Decode tests.
struct TjHandle {
    tjhandle h = tjInitDecompress();
    ~TjHandle() {
        if (h != nullptr) tjDestroy(h);
    }
};

// Reads the header first, checks sizes and allocates, then decodes into the new image. *out and
// the description change only after a full success. split demands that the stream's size matches
// the description and always yields RGB.
OSErr Decode(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out, bool split) {
    if (out != nullptr) *out = nullptr;
    if (data == nullptr || length <= 0 || desc == nullptr || *desc == nullptr || out == nullptr)
        return kParamErr;
    return Guard([&]() -> OSErr {
        TjHandle tj;
        if (tj.h == nullptr) return kMemFullErr;
        int width = 0, height = 0, subsamp = 0, colorspace = 0;
        if (tjDecompressHeader3(tj.h, data, static_cast<unsigned long>(length), &width, &height, &subsamp,
                                &colorspace) != 0)
            return kParamErr;
        // A grey stream stays at one channel except in split mode, where TurboJPEG expands it to
        // RGB.
        const int channels = (!split && colorspace == TJCS_GRAY) ? 1 : 3;
        if (width < 1 || height < 1) return kParamErr;
        if (split && (width != (*desc)->width || height != (*desc)->height)) return kParamErr;
        // Computed in 64 bits and checked before allocation, so that the int product width *
        // channels below is reached only for accepted sizes.
        const int64_t bytes = CheckedImageBytes(width, height, int64_t(width) * channels);
        if (bytes < 0) return kParamErr;

        QVIMG* img = nullptr;
        if (OSErr err = qvpixel::AllocateImage(&img, channels == 3 ? 24 : 8, width, height, width * channels))
            return err;
        // Every colour model is decoded strictly: a warning (a truncated or corrupt stream) fails.
        constexpr int kStrict = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
        bool ok;
        // TurboJPEG can't decode these two models straight to RGB, so they take a detour through a
        // buffer of four bytes per pixel.
        if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
            // Decoded to CMYK as stored (Adobe writers store it inverted), then turned into RGB the
            // way OpenCV's reader does: R = K - (255 - C) * K / 256, and so on.
            std::vector<uint8_t> cmyk(size_t(width) * size_t(height) * 4);
            ok = tjDecompress2(tj.h, data, static_cast<unsigned long>(length), cmyk.data(), width, width * 4,
                               height, TJPF_CMYK, kStrict) == 0;
            for (int y = 0; ok && y < height; ++y) {
                const uint8_t* in = cmyk.data() + size_t(y) * size_t(width) * 4;
                uint8_t* rgb = img->pData + ptrdiff_t(y) * img->nBPL;
                for (int x = 0; x < width; ++x, in += 4, rgb += 3) {
                    // With a stored C of 200 and K of 128, R is 128 - ((55 * 128) >> 8) = 128 - 27
                    // = 101. The subtracted term never exceeds K, so the result stays within 0 to
                    // 255 without clamping.
                    const int k = in[3];
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = uint8_t(k - (((255 - in[c]) * k) >> 8));
                }
            }
        } else {
            ok = tjDecompress2(tj.h, data, static_cast<unsigned long>(length), img->pData, width, img->nBPL,
                               height, channels == 3 ? TJPF_RGB : TJPF_GRAY, kStrict) == 0;
        }
        if (!ok) {
            // The image isn't handed out yet, so it has to be released here.
            qvpixel::DisposeImage(img);
            return kParamErr;
        }
        (*desc)->width = width;
        (*desc)->height = height;
        (*desc)->depth = int16_t(img->nDepth);
        *out = img;
        return kNoErr;
    });
}

} // namespace

extern "C" {

OSErr ReadJPEG(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out) {
    return Decode(data, length, desc, out, false);
}

OSErr ReadJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out) {
    return Decode(data, length, desc, out, false);
}

OSErr ReadSplitJPEG(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out) {
    return Decode(data, length, desc, out, true);
}

OSErr CompressJPEGWithIPP(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                          uint8_t** outData, int32_t* outLength) {
    return CompressDescriptionForm(image, desc, compressionId, outData, outLength, QualityTable::Description);
}

OSErr CompressJPEGWithIPPEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                            uint8_t** outData, int32_t* outLength) {
    return CompressDescriptionForm(image, desc, compressionId, outData, outLength, QualityTable::Ex);
}

OSErr CompressJPEGEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId, uint8_t** outData,
                     int32_t* outLength) {
    return CompressDescriptionForm(image, desc, compressionId, outData, outLength, QualityTable::Ex);
}

// Unlike the description forms, it takes one density for both axes, keeps chroma at full
// resolution and scales the daemon tables. Id 450 gives quality 80, hence a scale of 40 percent.
OSErr CompressJPEG(QVIMG* image, int32_t density, int32_t compressionId, uint8_t** outData,
                   int32_t* outLength) {
    if (outData != nullptr) *outData = nullptr;
    if (outLength != nullptr) *outLength = 0;
    if (outData == nullptr || outLength == nullptr || density < 0 || !EncodableImage(image)) return kParamErr;
    const int quality = QualityFor(compressionId, QualityTable::Daemon);
    if (quality < 0) return kParamErr;
    return Guard([&]() -> OSErr {
        std::vector<uint8_t> jpeg;
        const int ok = image->nDepth == 24
                           ? CompressRGB2YCbCr444(image->pData, image->nBPL, image->nWidth, image->nHeight,
                                                  jpeg, quality, density, density, true)
                           : CompressGray2Gray444(image->pData, image->nBPL, image->nWidth, image->nHeight,
                                                  jpeg, quality, density, density, true);
        if (!ok) return kMemFullErr;
        return HandOut(jpeg, outData, outLength);
    });
}

} // extern "C"
