// Exported reading, description, rendering and inspection functions.
#include "Extract.h"
#include "Fax.h"
#include "Helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace qv::pdf;

namespace qv::pdf {
// Reads pages of an open document in two ways: by lifting out the page's single image, or by
// drawing the whole page. The first path goes through acquire, which locks the document and checks
// the index, to qvpdfAcquireImage. The second goes through renderCommon, which settles resolution,
// size and depth before drawing, and then renderToRecord, which turns the pixels into 32-, 8- or
// 1-bit rows. The remaining exported functions report page facts, content streams and information
// strings, and those given a path open a document for the call and release it before returning.
// Calls on a shared document work under its lock, and malloc'd results pass to the caller.
bool renderPage(QvPDFDocument* doc, int pageIndex, double xres, double yres, int w, int h,
                std::vector<unsigned char>& out);
bool renderPage(QvPDFDocument* doc, int pageIndex, double xres, double yres, int w, int h, unsigned char* out,
                size_t rowBytes, bool threeBytes, std::pair<int, int>* drawnPart);
} // namespace qv::pdf

// The samples of a fax-coded image, from the parameters of its last filter.
static bool decodeFaxImage(PdfFile& f, const Object& img, int w, int h, std::string& data) {
    // DP is the short form of the DecodeParms key, tried only when the long one is missing.
    Object parms = f.resolve(img.get("DecodeParms"));
    if (parms.isNull()) parms = f.resolve(img.get("DP"));
    // With a chain of filters the parameters form an array in the same order. The fax filter is
    // the last of the chain here, so the last entry is the one that belongs to it.
    if (parms.isArray()) parms = parms.arr->empty() ? Object{} : f.resolve(parms.arr->back());
    // Falls back to def when there is no parameter dictionary, the key is missing or its value is
    // not a number.
    auto num = [&](const char* key, double def) {
        Object v = parms.isDict() ? f.resolve(parms.get(key)) : Object{};
        return v.isNumber() ? v.number() : def;
    };
    auto flag = [&](const char* key) {
        Object v = parms.isDict() ? f.resolve(parms.get(key)) : Object{};
        return v.type == ObjType::Bool && v.b;
    };
    // 1728 is the PDF default for Columns, so an image that leaves the key out gets through the
    // next check only if it is 1728 pixels wide.
    int columns = static_cast<int>(num("Columns", 1728));
    int rows = static_cast<int>(num("Rows", h));
    // The rows are later measured by the image's width, so a fax line of another length would
    // shift each row against the next.
    if (columns != w || rows <= 0) return false;
    std::string out;
    // Rows beyond the image's height are not asked for. If Rows is smaller, say 100 for an image
    // of 120, the result is short and the caller fills the remaining 20 rows.
    if (!decodeFax(data, columns, std::min(rows, h), static_cast<int>(num("K", 0)), flag("EncodedByteAlign"),
                   flag("BlackIs1"), out))
        return false;
    data = std::move(out);
    return true;
}

// Extraction of a page's single image. Shared by the exported functions and the monochrome rebuild.
bool qvpdfAcquireImage(QvPDFDocumentRef doc, int pageIndex, void** outData,
                       ImageDescriptionHandle_QueltPDFLib* outDesc, int* outRotation, bool ruleB,
                       bool* oldMono, size_t* outLen) {
    // Neither locks the document nor checks the index, so the caller must have done both, as
    // acquire does. The out parameters are written only at the very end, after the last step that
    // can fail. On success the caller owns *outData, a malloc'd buffer, and *outDesc, which
    // QvSvcPDFDisposeImageDescription gives back.
    PdfFile& f = doc->file;
    Object page = f.page(pageIndex);
    if (!page.isDict()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get pageDict info");
        return false;
    }
    std::vector<Object> streams;
    int r1 = 0;
    // Missing content streams are no error: the content then adds no rotation and r1 stays 0. A
    // single stream that fails to decode is skipped in the same way.
    if (pageContentStreams(f, page, streams)) {
        std::string all;
        for (const auto& s : streams) {
            std::string d;
            // The newline keeps the last token of one stream from running into the first token of
            // the next.
            if (f.decodeStream(s, d)) all += d + "\n";
        }
        r1 = ruleB ? GetRotateDegreeFromStreamData_Update(all) : GetRotateDegreeFromStreamData(all);
    }
    PageBoxes media;
    if (!mediaBox(f, pageIndex, media)) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get MediaBox info from dict");
        return false;
    }
    // Box corners may come in either order, so only the absolute size counts. Both sides are
    // divisors for the resolution below, which is why anything under one point is refused.
    double pw = std::fabs(media.width()), ph = std::fabs(media.height());
    if (pw < 1 || ph < 1) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get MediaBox real from dict");
        return false;
    }
    Object res = f.inherited(pageIndex, "Resources");
    if (!res.isDict()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get Resources from dict");
        return false;
    }
    int r2 = 0;
    Object img = FindImageStream(f, res, &r2, ruleB);
    if (img.isNull()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get image stream from resource");
        return false;
    }
    // The turn found in the page content and the one found along with the image add up: 270 + 180
    // = 450 becomes 90.
    int rotation = r1 + r2;
    if (rotation >= 360) rotation -= 360;
    if (!f.resolve(img.get("Subtype")).isName("Image")) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get Subtype from image dict");
        return false;
    }
    // A mask is 1 bit a sample by definition and may leave out BitsPerComponent, so the key is
    // demanded only of other images.
    bool mask = f.resolve(img.get("ImageMask")).type == ObjType::Bool && f.resolve(img.get("ImageMask")).b;
    Object bpcO = f.resolve(img.get("BitsPerComponent"));
    if (!bpcO.isNumber() && !mask) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get BitsPerComponent from image dict");
        return false;
    }
    int bpc = mask ? 1 : static_cast<int>(bpcO.number());
    Object wO = f.resolve(img.get("Width")), hO = f.resolve(img.get("Height"));
    // The upper limit on the sides is checked on the doubles, before the casts, and keeps the
    // 64-bit size arithmetic below far from overflow.
    if (!wO.isNumber() || !hO.isNumber() || wO.number() < 1 || hO.number() < 1 || wO.number() > 1e6 ||
        hO.number() > 1e6 || (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get size from image dict");
        return false;
    }
    int64_t w = static_cast<int64_t>(wO.number()), h = static_cast<int64_t>(hO.number());
    std::string data, codec;
    // A 1-bit image whose Flate data are cut is read as far as they go, and its missing rows are
    // filled below, as other readers draw it.
    if (!f.decodeStreamToCodec(img, data, codec) &&
        (bpc != 1 || !f.decodeStreamPrefixToCodec(img, data, codec))) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get data from image dict");
        return false;
    }
    if (codec == "CCITTFaxDecode") {
        // Fax-coded 1-bit images (the writer's own 1-bit pages among them) come out as the raw
        // samples the filter gives, as Flate-coded ones do.
        if (!decodeFaxImage(f, img, static_cast<int>(w), static_cast<int>(h), data)) {
            PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get data from image dict");
            return false;
        }
        codec.clear();
        bpc = 1;
    }
    // A codec name left over at this point means the data are still compressed. Only JPEG
    // (DCTDecode) may stay so and is handed out as it is; an empty name means raw samples.
    bool coded = !codec.empty();
    if (coded && codec != "DCTDecode") {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "unsupported image filter " + codec);
        return false;
    }
    int comps = 1;
    bool indexed = false;
    Object cs = f.resolve(img.get("ColorSpace"));
    if (cs.isArray() && !cs.arr->empty() && f.resolve((*cs.arr)[0]).isName("Indexed")) indexed = true;
    // A colour space that can't be parsed ends the call for JPEG data, while raw samples go on as
    // one component.
    if (!mask) {
        int rc = ParseColorSpace(f, img, comps);
        if (rc != 0) {
            if (coded) {
                PDFLOG(rc, "ParseColorSpace error");
                return false;
            }
            comps = 1;
        }
    }
    // An indexed pixel is one palette index and a mask pixel one bit, whatever number of
    // components ParseColorSpace reported.
    if (indexed || mask) comps = 1;
    int depth;
    // JPEG data are described by what they decode to: 8 for a single component, 32 for more.
    if (coded)
        depth = comps == 1 ? 8 : 32;
    else {
        // Raw rows are packed and end on a whole byte. Three components of 8 bits give depth 24,
        // so 100 pixels take 300 bytes; a 1-bit row of 1701 pixels takes 213.
        depth = bpc * comps;
        uint64_t row = (static_cast<uint64_t>(w) * static_cast<uint64_t>(depth) + 7) / 8;
        if (row * static_cast<uint64_t>(h) > (1ull << 30)) {
            PDFLOG(QVPDF_ERR_PAGE_DATA, "Image Size over 1G.");
            return false;
        }
        if (data.size() < row * static_cast<uint64_t>(h)) {
            // A 1-bit page whose data stop short is read as other readers draw it: the rows that
            // are missing are all 1 bits. Other images are refused as damaged.
            if (depth != 1) {
                PDFLOG(QVPDF_ERR_PAGE_DATA, "image data shorter than the image");
                return false;
            }
            PDFLOG(0, "1-bit image data shorter than the image: the missing rows are filled");
            data.resize(static_cast<size_t>(row * static_cast<uint64_t>(h)), '\xFF');
        }
    }
    // With a quarter turn the image's width runs along the page's height, so the sides must change
    // places before the resolution is worked out.
    if (rotation == 90 || rotation == 270 || rotation == -90 || rotation == -270) std::swap(pw, ph);
    ImageDescriptionHandle_QueltPDFLib desc = newDescription();
    if (!desc) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create hImageHandle");
        return false;
    }
    ImageDescription_QueltPDFLib& d = **desc;
    d.cType = coded ? 0x6A706567u : 0x72617720u;
    std::strcpy(d.name, coded ? "Quvindra_JPEG" : "Quvindra_Tiff");
    d.depth = static_cast<int16_t>(depth);
    d.width = static_cast<int32_t>(w);
    d.height = static_cast<int32_t>(h);
    // Pixels over points times 72 gives dots per inch: 1700 pixels across 612 points is 200.
    d.hRes = static_cast<int32_t>(round3trunc(static_cast<double>(w) / pw * 72.0));
    d.vRes = static_cast<int32_t>(round3trunc(static_cast<double>(h) / ph * 72.0));
    // The field is a signed 32-bit number, so a larger size is capped there; outLen carries the
    // full size.
    d.dataSize = static_cast<int32_t>(std::min<size_t>(data.size(), 0x7fffffff));
    bool mono = IsOldColorSpaceForMonochrome(f, img);
    // Every byte is inverted, including the rows filled in above, whose 1 bits turn to 0 here. The
    // inversion must therefore come after the filling and before the copy.
    if (mono)
        for (auto& ch : data)
            ch = static_cast<char>(~static_cast<unsigned char>(ch));
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for.
    void* buf = std::malloc(data.empty() ? 1 : data.size());
    if (!buf) {
        QvSvcPDFDisposeImageDescription(desc);
        PDFLOG(QVPDF_ERR_FAILED, "cannt create data");
        return false;
    }
    std::memcpy(buf, data.data(), data.size());
    *outData = buf;
    *outDesc = desc;
    if (outRotation) *outRotation = rotation;
    if (oldMono) *oldMono = mono;
    if (outLen) *outLen = data.size();
    return true;
}

namespace {

// The locked and checked way into qvpdfAcquireImage; ruleB picks which of the two rotation
// readings it uses. Callers get one general page-data code for any failure inside, while the exact
// cause is only logged.
int acquire(QvPDFDocumentRef doc, int pageIndex, void** outData, ImageDescriptionHandle_QueltPDFLib* outDesc,
            int* outRotation, bool ruleB) {
    if (!doc || !outData || !outDesc) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    // A document that is still locked by a password counts as having no pages, so every index is
    // refused before any page is read.
    int count = doc->file.isUnlocked() ? doc->file.pageCount() : 0;
    if (pageIndex < 0 || pageIndex >= count) {
        PDFLOG(QVPDF_ERR_PAGE_INDEX, "Page index error!");
        return QVPDF_ERR_PAGE_INDEX;
    }
    if (!qvpdfAcquireImage(doc, pageIndex, outData, outDesc, outRotation, ruleB, nullptr, nullptr)) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "Acquire Image error!");
        return QVPDF_ERR_PAGE_DATA;
    }
    return 0;
}

// Shared by the render functions: description, then the bitmap.
// The rows of a 32-bit record of width w: 4 bytes a pixel, rounded up to 16 bytes.
int colourRowBytes(int w) {
    // For example, 101 pixels need 404 bytes and get 416. renderCommon's size check uses the same
    // formula for 32-bit rows, so the two must change together.
    return (4 * w + 15) / 16 * 16;
}

// Where a colour page is drawn 3 bytes a pixel: the caller's rows for the page's size.
struct RGBRows {
    // Called once by renderCommon, when the final size is known. It returns the first row and sets
    // the distance between rows in bytes; a null return ends the rendering with an error.
    QvSvcPDFRGBRowsFn rows = nullptr;
    void* context = nullptr;
    std::pair<int, int> drawn; // the part the renderer drew
};

// Renders a page as its description d says. A 32-bit page goes into *record when record is given
// (rows of colourRowBytes, the bytes after each row's pixels zero; the caller frees it), or into the
// rows rgb gives, 3 bytes a pixel, when it is given; every other page into pixels, 4 bytes a pixel
// without padding.
int renderCommon(QvPDFDocumentRef doc, int pageIndex, bool colour, int reqV, int reqH,
                 ImageDescription_QueltPDFLib& d, std::vector<unsigned char>& pixels,
                 unsigned char** record = nullptr, RGBRows* rgb = nullptr) {
    // The caller must hold doc->lock. On return d carries the resolution, size and depth that were
    // really used, which may differ from what pageSizeInfo reported.
    PdfFile& f = doc->file;
    int count = f.isUnlocked() ? f.pageCount() : 0;
    if (pageIndex < 0 || pageIndex >= count) {
        PDFLOG(QVPDF_ERR_PARAMETER, "nPageIndex out of bound Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    int rc = pageSizeInfo(f, pageIndex, 0, d);
    if (rc) return rc;
    if (colour) {
        // The two requested values are taken together or not at all: a horizontal 1300 makes both
        // requests void, and the page's own values stay. Passing 0 for both therefore means no
        // request.
        if (reqH >= 1 && reqH <= 1200 && reqV > 0) {
            d.hRes = reqH;
            d.vRes = reqV;
        }
        // Each value is then checked alone, whether requested or the page's own. A request of 72
        // falls below the range and becomes 300.
        if (d.hRes < 73 || d.hRes > 2400) d.hRes = 300;
        if (d.vRes < 73 || d.vRes > 2400) d.vRes = 300;
        d.depth = 32;
    }
    if (d.hRes <= 0 || d.vRes <= 0) return QVPDF_ERR_PAGE_DATA;
    PageBoxes crop;
    // The drawn size comes from box 1, whereas pageSizeInfo above was asked about box 0. The width
    // and height it left in d are overwritten below.
    if (!pageBox(f, pageIndex, 1, crop)) return QVPDF_ERR_PAGE_DATA;
    double cw = std::fabs(crop.width()), ch = std::fabs(crop.height());
    // The sign doesn't matter for the size: -90 swaps the sides just as 90 does. The resolutions
    // are not swapped.
    int rot = std::abs(pageRotation(f, pageIndex));
    if (rot == 90 || rot == 270) std::swap(cw, ch);
    // A page smaller than one pixel at its resolution is still one pixel.
    double wd = std::trunc(cw * d.hRes / 72.0), hd = std::trunc(ch * d.vRes / 72.0);
    if (cw > 0 && ch > 0) {
        wd = std::max(wd, 1.0);
        hd = std::max(hd, 1.0);
    }
    // A box with no area still has 0 here and is refused. The upper limit must hold before the
    // casts to 32-bit integers.
    if (wd < 1 || hd < 1 || wd > 1e6 || hd > 1e6) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create contextRef");
        return QVPDF_ERR_FAILED;
    }
    d.width = static_cast<int32_t>(wd);
    d.height = static_cast<int32_t>(hd);
    // Only three depths leave this function: 40 is treated as 8, and whatever is not 1, 8 or 40 is
    // drawn in colour as 32.
    int depth = d.depth == 1 ? 1 : (d.depth == 8 || d.depth == 40 ? 8 : 32);
    d.depth = static_cast<int16_t>(depth);
    // For depth 1 this counts one byte a pixel, not one bit, because renderToRecord first builds a
    // grey row of that size: 1701 pixels take 1712 bytes.
    uint64_t row = depth == 32 ? (4ull * static_cast<uint64_t>(d.width) + 15) / 16 * 16
                               : (depth == 1 ? (static_cast<uint64_t>(d.width) + 15) / 16 * 16
                                             : (static_cast<uint64_t>(d.width) + 3) / 4 * 4);
    if (row * static_cast<uint64_t>(d.height) > (1ull << 30)) {
        PDFLOG(QVPDF_ERR_FAILED, "Image Size over 1G.");
        PDFLOG(QVPDF_ERR_FAILED, "cannt create contextRef");
        return QVPDF_ERR_FAILED;
    }
    // The whole bitmap in 32-bit pixels must also stay under the guard.
    if (4ull * static_cast<uint64_t>(d.width) * static_cast<uint64_t>(d.height) > (1ull << 30)) {
        PDFLOG(QVPDF_ERR_FAILED, "Image Size over 1G.");
        return QVPDF_ERR_FAILED;
    }
    // The rows belong to whoever supplied the callback, so nothing is freed here on failure. They
    // must hold 3 bytes a pixel, 5100 for a width of 1700; longer rows are fine.
    if (rgb != nullptr && depth == 32) {
        size_t rowBytes = 0;
        unsigned char* first = rgb->rows(d.width, d.height, &rowBytes, rgb->context);
        if (first == nullptr || rowBytes < 3 * static_cast<size_t>(d.width) ||
            !renderPage(doc, pageIndex, d.hRes, d.vRes, d.width, d.height, first, rowBytes, true,
                        &rgb->drawn)) {
            PDFLOG(QVPDF_ERR_FAILED, "cannt create contextRef");
            return QVPDF_ERR_FAILED;
        }
        return 0;
    }
    if (record != nullptr && depth == 32) {
        // Drawn straight into the record: a page this size is tens of megabytes a copy.
        const size_t rowBytes = static_cast<size_t>(colourRowBytes(d.width));
        // The zeroed allocation is what gives the padding after each row its zero bytes.
        auto* data = static_cast<unsigned char*>(std::calloc(rowBytes * static_cast<size_t>(d.height), 1));
        if (!data) return QVPDF_ERR_FAILED;
        // On failure the buffer is freed here and *record keeps its old value, so callers have
        // nothing to clean up.
        if (!renderPage(doc, pageIndex, d.hRes, d.vRes, d.width, d.height, data, rowBytes, false, nullptr)) {
            std::free(data);
            PDFLOG(QVPDF_ERR_FAILED, "cannt create contextRef");
            return QVPDF_ERR_FAILED;
        }
        *record = data;
        return 0;
    }
    if (!renderPage(doc, pageIndex, d.hRes, d.vRes, d.width, d.height, pixels)) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create contextRef");
        return QVPDF_ERR_FAILED;
    }
    return 0;
}

// Stores the pointer without copying, so the record takes over the buffer. nEndX and nEndY are the
// last pixel's indices, 1699 for a width of 1700. The size guard in renderCommon keeps rowBytes *
// h within an int.
void fillRecord(KELVAIMG* out, unsigned char* data, int depth, int w, int h, int rowBytes, int hRes,
                int vRes) {
    out->pData = data;
    out->nDepth = depth;
    out->nWidth = w;
    out->nHeight = h;
    out->nLineBytes = rowBytes;
    out->nImageSize = rowBytes * h;
    out->nXReso = hRes;
    out->nYReso = vRes;
    out->nEndX = w - 1;
    out->nEndY = h - 1;
}

// Colour pages arrive finished in data; for the other depths the 4-byte pixels in px are reduced
// to grey and, for depth 1, on to bits. out and outDesc are written only when everything has
// succeeded. The caller then owns both and releases the record's pData with free. invert affects
// 1-bit pages alone.
int renderToRecord(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* out,
                   ImageDescriptionHandle_QueltPDFLib* outDesc, bool colour, int reqV, int reqH,
                   bool invert) {
    if (!doc || !out || !outDesc) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    ImageDescription_QueltPDFLib d{};
    std::vector<unsigned char> px;
    unsigned char* data = nullptr;
    int rc = renderCommon(doc, pageIndex, colour, reqV, reqH, d, px, &data);
    if (rc) return rc;
    int w = d.width, h = d.height;
    int row;
    if (d.depth == 32) {
        row = colourRowBytes(w);
    } else {
        int greyRow = d.depth == 1 ? (w + 15) / 16 * 16 : (w + 3) / 4 * 4;
        // Starting from 0xff leaves the padding of an 8-bit row white, since the loop writes only
        // the first w bytes of each row.
        std::vector<unsigned char> grey(static_cast<size_t>(greyRow) * h, 0xff);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // px has no row padding, so its rows are w * 4 bytes apart, while the grey rows
                // are greyRow apart.
                const unsigned char* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
                // The colour samples are bytes 1 to 3 of the pixel; byte 0 is not used. The
                // weights add up to 1000 and the 500 rounds to nearest: 255, 0, 0 gives 76745 /
                // 1000 = 76, and white stays 255.
                grey[static_cast<size_t>(y) * greyRow + x] =
                    static_cast<unsigned char>((p[1] * 299 + p[2] * 587 + p[3] * 114 + 500) / 1000);
            }
        if (d.depth == 8) {
            row = greyRow;
            data = static_cast<unsigned char*>(std::malloc(grey.size()));
            if (!data) return QVPDF_ERR_FAILED;
            std::memcpy(data, grey.data(), grey.size());
        } else {
            // Bits are packed into whole bytes and the row is then rounded up to 4 bytes: 1701
            // pixels need 213 bytes and get 216.
            row = ((w + 7) / 8 + 3) / 4 * 4;
            data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(row) * h, 1));
            if (!data) {
                PDFLOG(QVPDF_ERR_FAILED, "cannt create dataNew");
                return QVPDF_ERR_FAILED;
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    unsigned char v = grey[static_cast<size_t>(y) * greyRow + x];
                    // The two tests are exact opposites: grey 126 sets the bit normally and 127
                    // sets it when inverted. Without invert a 1 bit therefore means dark.
                    bool set = invert ? v >= 127 : v <= 126;
                    // The leftmost pixel is the highest bit: x = 10 lands in byte 1 as 0x80 >> 2 =
                    // 0x20. Padding bits stay 0 in both modes.
                    if (set)
                        data[static_cast<size_t>(y) * row + x / 8] |=
                            static_cast<unsigned char>(0x80 >> (x % 8));
                }
        }
    }
    // data has no owner yet at this point, so it must be freed if the description can't be made.
    ImageDescriptionHandle_QueltPDFLib desc = newDescription();
    if (!desc) {
        std::free(data);
        return QVPDF_ERR_FAILED;
    }
    **desc = d;
    (*desc)->idSize = sizeof(ImageDescription_QueltPDFLib);
    (*desc)->frameCount = 1;
    (*desc)->clutID = -1;
    (*desc)->dataSize = row * h;
    fillRecord(out, data, d.depth, w, h, row, d.hRes, d.vRes);
    *outDesc = desc;
    return 0;
}

// Draws through a temporary record, which is freed once the image has been made, whether or not
// that worked. The document lock is taken and released inside renderToRecord.
int renderToImage(QvPDFDocumentRef doc, int pageIndex, QvImageRef* outImage,
                  ImageDescriptionHandle_QueltPDFLib* outDesc) {
    if (!doc || !outImage || !outDesc) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    KELVAIMG rec{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    int rc = renderToRecord(doc, pageIndex, &rec, &desc, false, 0, 0, false);
    if (rc) return rc;
    int bpp = rec.nDepth == 32 ? 32 : (rec.nDepth == 8 ? 8 : 1);
    // The loop covers whole rows, so the zero padding bits turn to 1 as well.
    if (bpp == 1) // the packed bits mark black pixels; an image holds 1 for white
        for (int k = 0; k < rec.nImageSize; ++k)
            rec.pData[k] = static_cast<unsigned char>(~rec.pData[k]);
    QvImageRef img = QvImageCreateWithSamples(rec.nWidth, rec.nHeight, bpp, rec.nLineBytes, rec.pData);
    std::free(rec.pData);
    if (!img) {
        QvSvcPDFDisposeImageDescription(desc);
        return QVPDF_ERR_FAILED;
    }
    *outImage = img;
    *outDesc = desc;
    return 0;
}

// Makes a malloc'd copy with a closing zero byte, which the caller releases with free. Zero bytes
// inside the text are copied too, so a reader that relies on the terminator stops at the first of
// them.
char* dupText(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

// Keeps the string behind the pointer that QvSvcPDFGetPDFAttributeWithQuartzByURL hands out. Each
// thread has its own, so calls on different threads don't disturb each other.
thread_local std::string t_attrValue;

} // namespace

extern "C" {

// Differs from the _Update variant only in ruleB, which selects how the rotation is read from the
// page content and how the image is looked up.
int QvSvcPDFAcquireImageWithQuartz(QvPDFDocumentRef doc, int pageIndex, void** outData,
                                   ImageDescriptionHandle_QueltPDFLib* outDesc, int* outRotation) {
    return acquire(doc, pageIndex, outData, outDesc, outRotation, false);
}

int QvSvcPDFAcquireImageWithQuartz_Update(QvPDFDocumentRef doc, int pageIndex, void** outData,
                                          ImageDescriptionHandle_QueltPDFLib* outDesc, int* outRotation) {
    return acquire(doc, pageIndex, outData, outDesc, outRotation, true);
}

// Each output may be null if the caller doesn't need it, and none is written when an error is
// returned.
int QvSvcPDFGetPageSizeInfo(QvPDFPageRef page, int box, int* depth, int* hRes, int* vRes, int* width,
                            int* height) {
    if (!page || !page->doc) {
        PDFLOG(QVPDF_ERR_PAGE_INDEX, "param error");
        return QVPDF_ERR_PAGE_INDEX;
    }
    std::lock_guard<std::recursive_mutex> g(page->doc->lock);
    ImageDescription_QueltPDFLib d{};
    int rc = pageSizeInfo(page->doc->file, page->index, box, d);
    if (rc) return rc;
    if (depth) *depth = d.depth;
    if (hRes) *hRes = d.hRes;
    if (vRes) *vRes = d.vRes;
    if (width) *width = d.width;
    if (height) *height = d.height;
    return 0;
}

// Uses the page's own resolution and depth; in a 1-bit result the dark pixels are 1.
int QvSvcPDFAcquireBitmapWithQuartz(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                    ImageDescriptionHandle_QueltPDFLib* outDesc) {
    return renderToRecord(doc, pageIndex, outImage, outDesc, false, 0, 0, false);
}

// As above, but a nonzero invert makes the light pixels 1 in a 1-bit result. Grey and colour pages
// come out the same either way.
int QvSvcPDFAcquireBitmapWithQuartz_2(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                      ImageDescriptionHandle_QueltPDFLib* outDesc, int invert) {
    return renderToRecord(doc, pageIndex, outImage, outDesc, false, 0, 0, invert != 0);
}

// The vertical resolution comes before the horizontal one. Values outside the accepted ranges
// don't fail but are replaced, as renderCommon describes.
int QvSvcPDFAcquireColorBitmapWithQuartz(QvPDFDocumentRef doc, int pageIndex, KELVAIMG* outImage,
                                         ImageDescriptionHandle_QueltPDFLib* outDesc, int vRes, int hRes) {
    return renderToRecord(doc, pageIndex, outImage, outDesc, true, vRes, hRes, false);
}

// Draws a colour page into rows the caller provides, avoiding a 4-byte bitmap. The rows callback
// runs while the document's lock is held.
int QvSvcPDFDrawColorPageRGB(QvPDFDocumentRef doc, int pageIndex, int vRes, int hRes, QvSvcPDFRGBRowsFn rows,
                             void* context, int* drawnWidth, int* drawnHeight,
                             ImageDescriptionHandle_QueltPDFLib* outDesc) {
    if (!doc || !rows || !drawnWidth || !drawnHeight || !outDesc) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    ImageDescription_QueltPDFLib d{};
    // Stays empty: colour forces depth 32, so renderCommon always takes the branch that draws into
    // target.
    std::vector<unsigned char> unused;
    RGBRows target{rows, context, {0, 0}};
    int rc = renderCommon(doc, pageIndex, true, vRes, hRes, d, unused, nullptr, &target);
    if (rc) return rc;
    *drawnWidth = target.drawn.first;
    *drawnHeight = target.drawn.second;
    // The page is already drawn and the drawn size reported by now, so an error from here on
    // concerns only the description.
    ImageDescriptionHandle_QueltPDFLib desc = newDescription();
    if (!desc) return QVPDF_ERR_FAILED;
    **desc = d;
    (*desc)->idSize = sizeof(ImageDescription_QueltPDFLib);
    (*desc)->frameCount = 1;
    (*desc)->clutID = -1;
    (*desc)->dataSize = colourRowBytes(d.width) * d.height;
    *outDesc = desc;
    return 0;
}

int QvSvcPDFAcquireCGImageWithQuartz(QvPDFDocumentRef doc, int pageIndex, QvImageRef* outImage,
                                     ImageDescriptionHandle_QueltPDFLib* outDesc) {
    return renderToImage(doc, pageIndex, outImage, outDesc);
}

int QvSvcPDFAcquireCGImageWithQuartz2(QvPDFDocumentRef doc, int pageIndex, QvImageRef* outImage,
                                      ImageDescriptionHandle_QueltPDFLib* outDesc) {
    return renderToImage(doc, pageIndex, outImage, outDesc);
}

// Writes 1 or 0 from a search of the page's resources, which may be inherited from a parent node.
// The flag is left untouched on error.
int QvSvcPDFGetIsContainsSMaskFlagWithQuartz(QvPDFDocumentRef doc, int pageIndex, uint8_t* outFlag) {
    if (!doc || !outFlag) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    PdfFile& f = doc->file;
    if (pageIndex < 0 || pageIndex >= (f.isUnlocked() ? f.pageCount() : 0)) {
        PDFLOG(QVPDF_ERR_PARAMETER, "nPageIndex out of bound Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    Object res = f.inherited(pageIndex, "Resources");
    if (!res.isDict()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get Resources from dict");
        return QVPDF_ERR_PAGE_DATA;
    }
    *outFlag = IsContainsSoftMaskImageStream(f, res) ? 1 : 0;
    return 0;
}

int QvSvcPDFGetPageRotation(QvPDFDocumentRef doc, int pageIndex, int* outDegrees) {
    if (!doc || !outDegrees) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    PdfFile& f = doc->file;
    if (pageIndex < 0 || pageIndex >= (f.isUnlocked() ? f.pageCount() : 0)) {
        PDFLOG(QVPDF_ERR_PAGE_INDEX, "Page index error!");
        return QVPDF_ERR_PAGE_INDEX;
    }
    *outDegrees = pageRotation(f, pageIndex);
    return 0;
}

// There is no error code to return, so a null document yields 72, the PDF unit of one point per
// dot.
int ParserDPIFromPDFFileWithPageIndex(QvPDFDocumentRef doc, int pageIndex) {
    if (!doc) return 72;
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    return ParserDPIFromPDFPage(doc->file, pageIndex);
}

// Only a negative index is turned away here; the flags and the result code come from
// acquirePageContents.
int QvSvcPDFAcquirePageContentsWithDoc(QvPDFDocumentRef doc, int pageIndex, int* flags) {
    if (!doc || !flags || pageIndex < 0) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    return acquirePageContents(doc->file, pageIndex, flags);
}

int QvSvcPDFAcquirePageContents(const char* path, int pageIndex, int* flags) {
    if (!path || !*path || !flags || pageIndex < 0) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!VailatePDFPath(path)) {
        PDFLOG(QVPDF_ERR_FILE_NOT_FOUND, "file not found");
        return QVPDF_ERR_FILE_NOT_FOUND;
    }
    *flags = 0;
    // Opened for this one call, so it has to be released on the way out whatever the result of the
    // inner call.
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (!doc) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create pdf document");
        return QVPDF_ERR_FAILED;
    }
    int rc = QvSvcPDFAcquirePageContentsWithDoc(doc, pageIndex, flags);
    QvPDFDocumentRelease(doc);
    return rc;
}

// The text is built and copied under the lock. The result is null on failure and otherwise belongs
// to the caller, who releases it with free.
char* GetContentsStringFromPDFPage(QvPDFPageRef page, int contentIndex) {
    if (!page || !page->doc) {
        PDFLOG(0, "fail to get pdfpage");
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(page->doc->lock);
    std::string s;
    if (!contentsString(page->doc->file, page->index, contentIndex, s)) return nullptr;
    return dupText(s);
}

char* GetContentsStringFromPDFDoc(QvPDFDocumentRef doc, int pageIndex, int contentIndex) {
    if (!doc) {
        PDFLOG(0, "param error");
        return nullptr;
    }
    // QvPDFDocumentGetPage counts pages from 1, while pageIndex counts from 0.
    QvPDFPageRef page = QvPDFDocumentGetPage(doc, pageIndex + 1);
    if (!page) {
        PDFLOG(0, "fail to get pdfpage");
        return nullptr;
    }
    return GetContentsStringFromPDFPage(page, contentIndex);
}

char* GetContentsStringFromPDF(const char* path, int pageIndex, int contentIndex) {
    if (!path || !*path) {
        PDFLOG(0, "param error");
        return nullptr;
    }
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (!doc) {
        PDFLOG(0, "fail to create pdfDoc");
        return nullptr;
    }
    // The returned text is a copy of its own, so it outlives the document released on the next
    // line.
    char* r = GetContentsStringFromPDFDoc(doc, pageIndex, contentIndex);
    QvPDFDocumentRelease(doc);
    return r;
}

// Returns the content stream, passed through removeInvisibleText, as the body of a PDF object:
// what follows the "obj" keyword, up to and including "endobj". The malloc'd block has no closing
// zero byte, so the caller needs length to know where it ends.
void* GetNoTextContentsDataFromPDF(const char* path, int pageIndex, int contentIndex, size_t* length) {
    if (!path || !*path) {
        PDFLOG(0, "param error");
        return nullptr;
    }
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (!doc) {
        PDFLOG(0, "fail to create pdfDoc");
        return nullptr;
    }
    std::string text, stripped;
    bool removed = false;
    bool ok = contentsString(doc->file, pageIndex, contentIndex, text);
    // text already holds its own copy, so the document can go before the result is checked, and
    // one release serves success and failure alike.
    QvPDFDocumentRelease(doc);
    // An empty content stream is treated as a failure too.
    if (!ok || text.empty()) {
        PDFLOG(0, "failed to get stream");
        return nullptr;
    }
    if (!removeInvisibleText(text, stripped, removed)) {
        PDFLOG(0, "failed to get no text stream");
        return nullptr;
    }
    // /Length counts the stream bytes alone; the newline before endstream is not part of them.
    std::string body = "\n<< /Length " + std::to_string(stripped.size()) + " >>\nstream\n" + stripped +
                       "\nendstream\nendobj";
    void* p = std::malloc(body.size());
    if (!p) return nullptr;
    std::memcpy(p, body.data(), body.size());
    if (length) *length = body.size();
    return p;
}

// Looks up one entry of the document information dictionary. The caller must not free *outValue:
// it points into storage of the calling thread and holds until that thread's next successful call,
// so it should be copied if needed longer.
int QvSvcPDFGetPDFAttributeWithQuartzByURL(const char* path, const char* key, const char** outValue) {
    if (!path || !*path || !key || !*key || !outValue) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!VailatePDFPath(path)) {
        PDFLOG(QVPDF_ERR_URL, "url error!");
        return QVPDF_ERR_URL;
    }
    // Document-information names are one-byte text: a key that needs more bytes is refused.
    for (const char* k = key; *k; ++k)
        if (static_cast<unsigned char>(*k) >= 0x80) {
            PDFLOG(QVPDF_ERR_KEY_TEXT, "cannt get string with strAttrKey");
            return QVPDF_ERR_KEY_TEXT;
        }
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (!doc) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create!");
        return QVPDF_ERR_FAILED;
    }
    // The Info entry of the trailer is usually an indirect reference, hence the resolve. A
    // document without it gets a code different from that for a missing or non-text key.
    Object info = doc->file.resolve(doc->file.trailer().get("Info"));
    if (!info.isDict()) {
        QvPDFDocumentRelease(doc);
        PDFLOG(QVPDF_ERR_NO_INFO, "cannt get pdf info");
        return QVPDF_ERR_NO_INFO;
    }
    Object v = doc->file.resolve(info.get(key));
    QvPDFDocumentRelease(doc);
    if (!v.isString()) {
        PDFLOG(QVPDF_ERR_NO_STRING, "cannt get info from strAttrKey");
        return QVPDF_ERR_NO_STRING;
    }
    // Text strings in UTF-16BE (with a byte order mark) come back as UTF-8.
    std::string s = v.str;
    // Strings without the FE FF mark skip the conversion and are returned byte for byte.
    if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xFE &&
        static_cast<unsigned char>(s[1]) == 0xFF) {
        std::string u;
        // Starts after the two mark bytes and takes two bytes a step; an odd byte at the end is
        // dropped.
        for (size_t k = 2; k + 1 < s.size(); k += 2) {
            uint32_t cp = (static_cast<unsigned char>(s[k]) << 8) | static_cast<unsigned char>(s[k + 1]);
            // Characters above U+FFFF come as a high and a low surrogate, 10 bits in each. D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra step of k passes over
            // the second half.
            if (cp >= 0xD800 && cp < 0xDC00 && k + 3 < s.size()) {
                uint32_t lo =
                    (static_cast<unsigned char>(s[k + 2]) << 8) | static_cast<unsigned char>(s[k + 3]);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    k += 2;
                }
            }
            // The code point's size decides the number of UTF-8 bytes: U+00E9 becomes C3 A9, and
            // U+20AC becomes E2 82 AC.
            if (cp < 0x80)
                u += static_cast<char>(cp);
            else if (cp < 0x800) {
                u += static_cast<char>(0xC0 | (cp >> 6));
                u += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                u += static_cast<char>(0xE0 | (cp >> 12));
                u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                u += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                u += static_cast<char>(0xF0 | (cp >> 18));
                u += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                u += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        s = u;
    }
    // Copied to the thread's storage because s ends with this function, while the returned pointer
    // must stay valid after it.
    t_attrValue = s;
    *outValue = t_attrValue.c_str();
    return 0;
}

// The count is set to 0 before the path is checked, so later failures leave 0 rather than an old
// value. A null outCount or an empty path is refused before anything is written.
int QvSvcPDFGetPDFPageCountWithQuartz(const char* path, int* outCount) {
    if (!path || !*path || !outCount) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    *outCount = 0;
    if (!VailatePDFPath(path)) {
        PDFLOG(QVPDF_ERR_FILE_NOT_FOUND, "file not found");
        return QVPDF_ERR_FILE_NOT_FOUND;
    }
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (!doc) {
        PDFLOG(QVPDF_ERR_FAILED, "cannt create pdf document");
        return QVPDF_ERR_FAILED;
    }
    *outCount = QvPDFDocumentGetNumberOfPages(doc);
    QvPDFDocumentRelease(doc);
    return 0;
}

} // extern "C"
