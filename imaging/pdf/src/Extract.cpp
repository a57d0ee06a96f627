/*
 * Derives page geometry, image, resolution and text facts from a parsed PDF. For a page
 * description, pageSizeInfo takes the media box, looks for a single image in the resources, checks
 * from the content's drawing matrices that it covers the page, and computes pixel size and
 * resolution from that image or from the inferred one. For content flags, acquirePageContents
 * tokenizes the page's streams and follows the text rendering mode through them. Recursive walks
 * carry their state in arguments, such as the visited set, the FormWalk and the mode, so nothing
 * is kept here between calls.
 */
#include "Extract.h"

#include "Content.h"
#include "Helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::pdf {

// Rounding to three decimals first absorbs floating-point error that a plain truncation would turn
// into a loss of one: 299.9996 becomes 300.0 and gives 300, while 299.9994 becomes 299.999 and
// gives 299.
double round3trunc(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return std::trunc(r);
}

// Accepts exactly four finite numbers, resolving the array and its elements since either may be a
// reference. The corners are passed on as stored, possibly reversed, and out is written only once
// all four have been read.
bool readBox(PdfFile& f, const Object& arrIn, PageBoxes& out) {
    Object arr = f.resolve(arrIn);
    if (!arr.isArray() || arr.arr->size() != 4) return false;
    double v[4];
    for (int k = 0; k < 4; ++k) {
        Object e = f.resolve((*arr.arr)[static_cast<size_t>(k)]);
        if (!e.isNumber() || !std::isfinite(e.number())) return false;
        v[k] = e.number();
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

namespace {
// A page box as other readers take it: four numbers, not all zero, its corners in order.
bool readPageBox(PdfFile& f, const Object& arr, PageBoxes& out) {
    PageBoxes b;
    if (!readBox(f, arr, b) || (b.llx == 0 && b.lly == 0 && b.urx == 0 && b.ury == 0)) return false;
    // Sorting the corners turns [612 792 0 0] into 0 0 612 792. This order matters later, because
    // clipToMedia uses the media box as the limits of std::clamp, which requires low <= high. On
    // failure out is left alone, and pageBox relies on that for its CropBox default.
    out = {std::min(b.llx, b.urx), std::min(b.lly, b.ury), std::max(b.llx, b.urx), std::max(b.lly, b.ury)};
    return true;
}

// The nearest box of that name that can be read, on the page or inherited: a damaged one is
// passed over for its parent's, as other readers pass it over.
bool inheritedBox(PdfFile& f, int pageIndex, std::string_view key, PageBoxes& out) {
    Object p = f.page(pageIndex);
    if (p.find(key) && readPageBox(f, p.get(key), out)) return true;
    // Ancestors are tried in the order pageAncestors gives them, and the first one holding a
    // readable box ends the search.
    for (const Ref& a : f.pageAncestors(pageIndex)) {
        Object n;
        if (f.getObject(a.num, n) && n.find(key) && readPageBox(f, n.get(key), out)) return true;
    }
    return false;
}

// A box other than the media box is kept within the media box; one wider or taller than it takes
// the media box's extent in that direction.
PageBoxes clipToMedia(PageBoxes b, const PageBoxes& m) {
    // The size test comes before the clamping. With a media box from 0 to 612, a box from -50 to
    // 700 is wider and takes 0 to 612, while one from 100 to 700 is not wider and is merely cut to
    // 100 to 612. A box wholly outside collapses onto the nearest edge.
    if (b.width() > m.width()) b.llx = m.llx, b.urx = m.urx;
    if (b.height() > m.height()) b.lly = m.lly, b.ury = m.ury;
    b.llx = std::clamp(b.llx, m.llx, m.urx);
    b.urx = std::clamp(b.urx, m.llx, m.urx);
    b.lly = std::clamp(b.lly, m.lly, m.ury);
    b.ury = std::clamp(b.ury, m.lly, m.ury);
    return b;
}
} // namespace

// Returns true in every case, because the fallback fills out when no box is found. The corners are
// in order either way.
bool mediaBox(PdfFile& f, int pageIndex, PageBoxes& out) {
    // A page without a media box that can be read, on it or inherited, is US Letter, as other
    // readers take it.
    if (!inheritedBox(f, pageIndex, "MediaBox", out)) out = {0, 0, 612, 792};
    return true;
}

// box is an index into names: 0 media, 1 crop, 2 bleed, 3 trim, 4 art. Any other value yields the
// media box and true, so the range test has to stay ahead of the names[box] lookup.
bool pageBox(PdfFile& f, int pageIndex, int box, PageBoxes& out) {
    PageBoxes media;
    if (!mediaBox(f, pageIndex, media)) return false;
    out = media;
    if (box == 0) return true;
    static const char* names[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};
    if (box < 0 || box > 4) return true;
    PageBoxes crop = media;
    // crop already holds the media box, and inheritedBox leaves it untouched when it finds
    // nothing, so a page without a CropBox is cropped to its media box.
    inheritedBox(f, pageIndex, "CropBox", crop);
    crop = clipToMedia(crop, media);
    if (box == 1) {
        out = crop;
        return true;
    }
    // Bleed, trim and art boxes are read from the page itself, without inheritance, and default to
    // the crop box. The result is clipped to the media box, not to the crop box, so a bleed box
    // may reach beyond the crop.
    PageBoxes b = crop;
    Object p = f.page(pageIndex);
    if (!readPageBox(f, p.get(names[box]), b)) b = crop;
    out = clipToMedia(b, media);
    return true;
}

int pageRotation(PdfFile& f, int pageIndex) {
    Object r = f.inherited(pageIndex, "Rotate");
    // Only an integer turns the page, as the page renderer reads it.
    if (r.type != ObjType::Int) return 0;
    int64_t v = r.i;
    // The remainder keeps the sign and is not snapped to quarter turns: 450 gives 90, -90 stays
    // -90 and 45 stays 45. pageSizeInfo takes the absolute value before comparing with 90 and 270.
    return static_cast<int>(v % 360);
}

// Appends to out in drawing order. An array returns true even if none of its entries is a stream,
// so a caller that needs content must also test out for emptiness, as imageCoversPage does.
bool pageContentStreams(PdfFile& f, const Object& page, std::vector<Object>& out) {
    Object c = f.resolve(page.get("Contents"));
    if (c.isStream()) {
        out.push_back(c);
        return true;
    }
    if (c.isArray()) {
        for (const auto& e : *c.arr) {
            Object s = f.resolve(e);
            if (s.isStream()) out.push_back(s);
        }
        return true;
    }
    return false;
}

// ---- Single image ----
static Object findImage(PdfFile& f, const Object& resIn, int* rotation, bool ruleB,
                        std::set<uint32_t>& visited, int depth) {
    // Returns the image if exactly one is found at this level, counting what nested forms deliver,
    // and null for none or several. A null from a nested form just passes over that form. The
    // depth limit also bounds nesting through direct objects, which visited does not record.
    if (depth > 32) return {};
    Object res = f.resolve(resIn);
    Object xo = f.resolve(res.get("XObject"));
    if (!xo.isDict()) return {};
    Object found;
    for (const auto& [name, ref] : *xo.dict) {
        Object s = f.resolve(ref);
        if (!s.isStream()) continue;
        Object sub = s.get("Subtype");
        // Forms are remembered by object number across the whole walk, which breaks reference
        // cycles and keeps a form listed under two names from counting its image twice. Images are
        // not remembered, so one image under two names counts as two and the result is null.
        if (sub.isName("Form") && ref.isRef() && !visited.insert(ref.ref.num).second) continue;
        if (sub.isName("Image")) {
            if (!found.isNull()) return {};
            found = s;
        } else if (sub.isName("Form")) {
            Object fres = f.resolve(s.get("Resources"));
            if (!fres.isDict()) continue;
            Object img = findImage(f, fres, rotation, ruleB, visited, depth + 1);
            if (img.isNull()) continue;
            if (!found.isNull()) return {};
            found = img;
            // The angle comes from the content of the form that holds the image. It is set again
            // as the recursion unwinds, so with nested forms the outermost one decides. A form
            // whose content cannot be decoded ends the search at this level with null.
            if (rotation) {
                std::string data;
                if (!f.decodeStream(s, data)) return {};
                *rotation =
                    ruleB ? GetRotateDegreeFromStreamData_Update(data) : GetRotateDegreeFromStreamData(data);
            }
        }
    }
    return found;
}

// Each call starts with an empty visited set. *rotation is written only when the image lies inside
// a form, so the caller has to initialise it for an image listed directly in resources.
Object FindImageStream(PdfFile& f, const Object& resources, int* rotation, bool ruleB) {
    std::set<uint32_t> visited;
    return findImage(f, resources, rotation, ruleB, visited, 0);
}

// Reads the six numbers after the first q that follows "/Perceptual", or that follows offset 10 if
// the marker is absent, and judges the turn from which entries are zero. Input that does not fit
// this layout gives 0. The size check keeps offset 10 inside the string.
int GetRotateDegreeFromStreamData(const std::string& data) {
    if (data.size() < 20) return 0;
    size_t start = data.find("/Perceptual");
    if (start == std::string::npos) start = 10;
    size_t q = data.find('q', start);
    if (q == std::string::npos) return 0;
    double v[6];
    // Skips the q and one separator byte. The numbers are then found by stepping past single
    // spaces, so the layout must be "q a b c d e f".
    size_t p = q + 2;
    for (int k = 0; k < 6; ++k) {
        if (p >= data.size()) return 0;
        v[k] = std::strtod(data.c_str() + p, nullptr);
        if (k < 5) {
            size_t sp = data.find(' ', p);
            if (sp == std::string::npos) return 0;
            p = sp + 1;
        }
    }
    double a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], ff = v[5];
    // Signs play no part here, the offsets decide. "595 0 0 842 0 0" gives 0 and "-595 0 0 -842
    // 595 842" gives 180, because both offsets are nonzero. For a quarter turn, a lone vertical
    // offset means 90 and a lone horizontal one means 270.
    if (a != 0 && d != 0 && b == 0 && c == 0) return (e != 0 && ff != 0) ? 180 : 0;
    if (a == 0 && d == 0 && b != 0 && c != 0) {
        if (e == 0 && ff != 0) return 90;
        if (e != 0 && ff == 0) return 270;
    }
    return 0;
}

// Judges the turn from the signs of the matrix and ignores the offsets, unlike
// GetRotateDegreeFromStreamData. Content with any byte of 0x80 or above gives 0.
int GetRotateDegreeFromStreamData_Update(const std::string& data) {
    if (data.size() < 20) return 0;
    for (unsigned char ch : data)
        if (ch >= 0x80) return 0;
    std::string text;
    size_t per = data.find("/Perceptual");
    if (per != std::string::npos)
        text = data.substr(per);
    else {
        // Without the marker, the text is cut before the last " Do". The first " cm" in what
        // remains supplies the matrix.
        size_t d = data.rfind(" Do");
        text = d != std::string::npos ? data.substr(0, d) : data;
    }
    size_t cm = text.find(" cm");
    if (cm == std::string::npos) return 0;
    std::string before = text.substr(0, cm);
    // Line ends become spaces because the split below looks for spaces alone; otherwise "q\n595"
    // would stay one piece and be read as a number.
    for (auto& ch : before)
        if (ch == '\n' || ch == '\r') ch = ' ';
    std::vector<std::string> parts;
    size_t p = 0;
    while (p <= before.size()) {
        size_t sp = before.find(' ', p);
        std::string piece = trim(before.substr(p, sp == std::string::npos ? std::string::npos : sp - p));
        if (!piece.empty()) parts.push_back(piece);
        if (sp == std::string::npos) break;
        p = sp + 1;
    }
    if (parts.size() <= 5) return 0;
    // Counting back from cm picks out its six operands whatever stands before them. In "q 0 842
    // -595 0 595 0 cm" the pieces are q and six numbers, so a=0, b=842, c=-595, d=0, and the
    // result is 90.
    size_t n = parts.size();
    double a = std::atof(parts[n - 6].c_str()), b = std::atof(parts[n - 5].c_str()),
           c = std::atof(parts[n - 4].c_str()), d = std::atof(parts[n - 3].c_str());
    // The tolerance lets entries such as 0.00001 pass as zero. Mirrored matrices, where the signs
    // of a and d disagree, and skewed ones match no case and give 0.
    const double t = 0.0001;
    if (std::fabs(b) < t && std::fabs(c) < t) {
        if (a > t && d > t) return 0;
        if (a < -t && d < -t) return 180;
    } else if (std::fabs(a) < t && std::fabs(d) < t) {
        if (b > t && c < -t) return 90;
        if (b < -t && c > t) return 270;
    }
    return 0;
}

// ---- Colour spaces ----
int ColorSpaceFromName(const std::string& name, int& components) {
    // Returns 0 on success and an error code otherwise, so a true result in a caller's if means
    // failure. components is left as it was for an unknown name.
    if (name == "DeviceRGB" || name == "CalRGB" || name == "RGB")
        components = 3;
    else if (name == "DeviceCMYK" || name == "CMYK")
        components = 4;
    else if (name == "DeviceGray" || name == "CalGray" || name == "G")
        components = 1;
    else
        return QVPDF_ERR_FAILED;
    return 0;
}

// Finds how many components a colour space array stands for, returning 0 on success. The depth
// limit stops Indexed spaces whose base arrays lead back to themselves.
int ParseSubColorSpace(PdfFile& f, const Object& arrIn, int& components, int depth) {
    Object arr = f.resolve(arrIn);
    if (!arr.isArray() || arr.arr->empty() || depth > 8) return QVPDF_ERR_PARAM_MISSING;
    Object first = f.resolve((*arr.arr)[0]);
    if (!first.isName()) {
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "cannt get name from array");
        return QVPDF_ERR_PARAM_MISSING;
    }
    // The result describes the colours in the palette, not the single index stored per pixel:
    // [/Indexed /DeviceRGB 255 ...] gives 3. ParsePdfStream relies on this when it works out the
    // depth.
    if (first.str == "Indexed" || first.str == "I") {
        if (arr.arr->size() < 2) return QVPDF_ERR_PARAM_MISSING;
        Object base = f.resolve((*arr.arr)[1]);
        if (base.isArray()) {
            int rc = ParseSubColorSpace(f, base, components, depth + 1);
            if (rc) PDFLOG(rc, "ParseSubColorSpace error");
            return rc;
        }
        if (base.isName()) {
            if (ColorSpaceFromName(base.str, components)) {
                PDFLOG(QVPDF_ERR_FAILED, "ColorSpaceFromName error");
                return QVPDF_ERR_FAILED;
            }
            return 0;
        }
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "ColorSpace error");
        return QVPDF_ERR_PARAM_MISSING;
    }
    if (first.str == "ICCBased") {
        Object s = arr.arr->size() > 1 ? f.resolve((*arr.arr)[1]) : Object{};
        if (!s.isStream()) {
            PDFLOG(QVPDF_ERR_STRUCTURE, "cannt get array from stream");
            return QVPDF_ERR_STRUCTURE;
        }
        // A named Alternate takes precedence over N, and if that name is unknown the call fails
        // without trying N. An Alternate of another type, such as an array, is passed over and N
        // decides.
        Object alt = f.resolve(s.get("Alternate"));
        if (alt.isName()) return ColorSpaceFromName(alt.str, components) ? -1 : 0;
        int n = static_cast<int>(f.resolve(s.get("N")).number());
        if (n != 1 && n != 3 && n != 4) {
            PDFLOG(QVPDF_ERR_FAILED, "outSpp value is unknow");
            return QVPDF_ERR_FAILED;
        }
        components = n;
        return 0;
    }
    // For the other families, the first recognised name anywhere in the array decides. [/CalRGB
    // <<...>>] gives 3 from its own name, and [/Separation /Spot /DeviceCMYK ...] gives 4 from its
    // alternate space.
    bool anyName = false;
    for (const auto& e : *arr.arr) {
        Object o = f.resolve(e);
        if (!o.isName()) continue;
        anyName = true;
        if (ColorSpaceFromName(o.str, components) == 0) return 0;
    }
    return anyName ? QVPDF_ERR_FAILED : QVPDF_ERR_PARAM_MISSING;
}

// Looks up ColorSpace and passes names and arrays on to the matching helper. A nonzero result need
// not be fatal: ParsePdfStream answers it with a default depth.
int ParseColorSpace(PdfFile& f, const Object& dict, int& components) {
    if (!dict.isDict()) {
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "Parameter error!");
        return QVPDF_ERR_PARAM_MISSING;
    }
    Object cs = f.resolve(dict.get("ColorSpace"));
    if (cs.isArray()) {
        int rc = ParseSubColorSpace(f, cs, components);
        if (rc) PDFLOG(rc, "ParseSubColorSpace error");
        return rc;
    }
    if (cs.isName()) {
        if (ColorSpaceFromName(cs.str, components)) {
            PDFLOG(QVPDF_ERR_FAILED, "ColorSpaceFromName error");
            return QVPDF_ERR_FAILED;
        }
        return 0;
    }
    return QVPDF_ERR_PARAM_MISSING;
}

// Tests just for a soft mask stream and a single filter name starting with FlateDecode; colour
// space and bit depth are not consulted. A Filter given as an array does not match, even with one
// entry.
bool _judgeIsMonochromeImage(PdfFile& f, const Object& d) {
    Object sm = f.resolve(d.get("SMask"));
    Object filter = f.resolve(d.get("Filter"));
    return sm.isStream() && filter.isName() && filter.str.rfind("FlateDecode", 0) == 0;
}

// Checks the direct XObject entries without going into forms, and accepts any stream that has a
// soft mask, whatever its Subtype.
bool IsContainsSoftMaskImageStream(PdfFile& f, const Object& resources) {
    Object xo = f.resolve(f.resolve(resources).get("XObject"));
    if (!xo.isDict()) return false;
    for (const auto& [name, ref] : *xo.dict) {
        Object s = f.resolve(ref);
        if (s.isStream() && f.resolve(s.get("SMask")).isStream()) return true;
    }
    return false;
}

// Matches a 1-bit image with the space [/Indexed base 1 table], where base is itself an array of
// one component. A base given as a plain name, such as /DeviceGray, does not match.
bool IsOldColorSpaceForMonochrome(PdfFile& f, const Object& d) {
    if (f.resolve(d.get("BitsPerComponent")).number() != 1) return false;
    Object cs = f.resolve(d.get("ColorSpace"));
    if (!cs.isArray() || cs.arr->size() != 4) return false;
    if (!f.resolve((*cs.arr)[0]).isName("Indexed")) return false;
    Object base = f.resolve((*cs.arr)[1]);
    int comps = 0;
    if (!base.isArray() || ParseSubColorSpace(f, base, comps) != 0 || comps != 1) return false;
    if (f.resolve((*cs.arr)[2]).number() != 1) return false;
    Object table = f.resolve((*cs.arr)[3]);
    std::string bytes;
    if (table.isString())
        bytes = table.str;
    else if (table.isStream()) {
        if (!f.decodeStream(table, bytes)) return false;
    } else
        return false;
    // The table must map sample 0 to 0xFF and sample 1 to 0x00. The cast is needed because a plain
    // char may be signed, and 0xFF would then compare as -1.
    return bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && bytes[1] == 0;
}

// Fills depth, width and height of **out, leaving the resolutions to the caller. out must point to
// an allocated description. Mode 1 accepts image masks and turns away other images.
int ParsePdfStream(PdfFile& f, const Object& stream, int mode, ImageDescription_QueltPDFLib** out) {
    if (!stream.isStream() || !out) {
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "Parameter error!");
        return QVPDF_ERR_PARAM_MISSING;
    }
    Object sub = f.resolve(stream.get("Subtype"));
    Object bpcO = f.resolve(stream.get("BitsPerComponent"));
    Object wO = f.resolve(stream.get("Width")), hO = f.resolve(stream.get("Height"));
    bool mask =
        f.resolve(stream.get("ImageMask")).type == ObjType::Bool && f.resolve(stream.get("ImageMask")).b;
    if (!sub.isName()) return QVPDF_ERR_STRUCTURE;
    // An image mask may omit BitsPerComponent, since its samples are one bit by definition; other
    // images need it.
    if (!bpcO.isNumber() && !mask) return QVPDF_ERR_STRUCTURE;
    if (!wO.isNumber() || !hO.isNumber()) return QVPDF_ERR_STRUCTURE;
    if (!sub.isName("Image")) {
        PDFLOG(QVPDF_ERR_STRUCTURE, "is not image type");
        return QVPDF_ERR_STRUCTURE;
    }
    int bpc = mask ? 1 : static_cast<int>(bpcO.number());
    int comps = 0;
    if (mask) {
        // Zero components give a mask the depth 0, which sets it apart from a 1-bit image with
        // depth 1.
        comps = 0;
    } else if (mode == 1) {
        PDFLOG(QVPDF_ERR_STRUCTURE, "cannt find input image type");
        return QVPDF_ERR_STRUCTURE;
    } else if (_judgeIsMonochromeImage(f, stream)) {
        bpc = 1;
        comps = 1;
    } else if (ParseColorSpace(f, stream, comps) != 0) {
        // With an unusable colour space, a 1-bit image is described with depth 1 and anything else
        // with 4 * 8 = 32.
        if (bpc == 1)
            comps = 1;
        else {
            bpc = 8;
            comps = 4;
        }
    }
    // Three components are counted as four, so 8-bit RGB gives 32, not 24. A product of 16, from
    // 16-bit gray or 4-bit RGB, is raised to 32 as well.
    if (comps == 3) comps = 4;
    int depth = comps * bpc;
    if (depth == 16) {
        PDFLOG(0, "Image->depth is 16");
        depth = 32;
    }
    (*out)->depth = static_cast<int16_t>(depth);
    double w = wO.number(), h = hO.number();
    // The range is checked before the casts, because converting a double that does not fit into
    // int32_t is undefined.
    if (w < 0 || h < 0 || w > 1e9 || h > 1e9) return QVPDF_ERR_STRUCTURE;
    (*out)->width = static_cast<int32_t>(w);
    (*out)->height = static_cast<int32_t>(h);
    return 0;
}

// ---- Resolution inference ----
namespace {
// A PDF matrix [a b c d e f], mapping x to a*x + c*y + e and y to b*x + d*y + f. The defaults form
// the identity.
struct Mat {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // Order matters: moving by 10 and then scaling by 2 gives e = 10*2 + 0 = 20, while scaling
    // first and then moving gives e = 10.
    Mat then(const Mat& o) const { // this applied first, then o
        return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
                c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
    }
};
} // namespace

// A size of 0 by 0 tells the caller that the name is not a usable image; inferDpi then tries it as
// a form.
void GetImageSizeFromResources(PdfFile& f, const Object& resources, const std::string& name, int& w, int& h) {
    w = h = 0;
    if (name.empty()) return;
    Object xo = f.resolve(f.resolve(resources).get("XObject"));
    if (!xo.isDict()) return;
    Object s = f.resolve(xo.get(name));
    if (!s.isStream() || !f.resolve(s.get("Subtype")).isName("Image")) return;
    Object wO = f.resolve(s.get("Width")), hO = f.resolve(s.get("Height"));
    if (!wO.isNumber() || !hO.isNumber()) return;
    w = static_cast<int>(wO.number());
    h = static_cast<int>(hO.number());
    // A mask stream's size replaces the image's own, Mask being tried before SMask. A 100 by 100
    // image with a 2480 by 3508 soft mask reports 2480 by 3508, so the finer mask sets the
    // inferred resolution. A Mask given as a colour-key array is not a stream and is passed over.
    for (const char* key : {"Mask", "SMask"}) {
        Object m = f.resolve(s.get(key));
        if (m.isStream() && f.resolve(m.get("Width")).isNumber() && f.resolve(m.get("Height")).isNumber()) {
            w = static_cast<int>(f.resolve(m.get("Width")).number());
            h = static_cast<int>(f.resolve(m.get("Height")).number());
            return;
        }
    }
}

namespace {
// Where an image is drawn: the bounding box of its unit square on the page.
struct Placement {
    double x0, y0, x1, y1;
};
} // namespace

// Replays the content's matrix operators and returns the highest resolution at which an image is
// drawn, with 72 as the floor. Forms are entered recursively with their own resources and the
// matrix in force. If placements is given, the page-space box of every sized image met is added to
// it.
static unsigned inferDpi(PdfFile& f, const Object& resources, const std::string& content, const Mat& start,
                         int depth, FormWalk& forms, std::vector<Placement>* placements = nullptr) {
    unsigned best = 72;
    if (depth > 16) return best;
    std::vector<ContentOp> ops;
    if (!tokenizeContent(content, ops)) return best;
    std::vector<Mat> stack;
    Mat ctm = start;
    Object xo = f.resolve(f.resolve(resources).get("XObject"));
    for (const auto& op : ops) {
        if (op.op == "q")
            stack.push_back(ctm);
        else if (op.op == "Q") {
            // A Q without a matching q is ignored, leaving the current matrix as it is.
            if (!stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            }
        } else if (op.op == "cm" && op.operands.size() == 6) {
            Mat m{op.operands[0].number(), op.operands[1].number(), op.operands[2].number(),
                  op.operands[3].number(), op.operands[4].number(), op.operands[5].number()};
            // cm puts its matrix in front of the current one. After "2 0 0 2 0 0 cm", "100 0 0 50
            // 10 10 cm" gives a=200, d=100, e=f=20; the reverse order would leave the offsets at
            // 10.
            ctm = m.then(ctm);
        } else if (op.op == "Do" && !op.operands.empty() && op.operands.back().isName()) {
            const std::string& name = op.operands.back().str;
            int w = 0, h = 0;
            GetImageSizeFromResources(f, resources, name, w, h);
            unsigned dpi = 0;
            if (w && h && placements) {
                // These are the unit square's four corners under the matrix. Taking minimum and
                // maximum covers turned images: for 0 842 -595 0 595 0 the xs are 595, 595, 0, 0
                // and the ys 0, 842, 0, 842, giving the box 0 0 595 842.
                double xs[4] = {ctm.e, ctm.a + ctm.e, ctm.c + ctm.e, ctm.a + ctm.c + ctm.e};
                double ys[4] = {ctm.f, ctm.b + ctm.f, ctm.d + ctm.f, ctm.b + ctm.d + ctm.f};
                placements->push_back({*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                                       *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)});
            }
            if (w && h) {
                // The length of (a, b) is the drawn width in points even for a turned image. 2480
                // pixels over 595.2 points give 2480 * 72 / 595.2 = 300. The height is not
                // considered.
                float dx = static_cast<float>(ctm.a), dy = static_cast<float>(ctm.b);
                float len = std::sqrt(dx * dx + dy * dy);
                if (len > 0) {
                    float q = static_cast<float>(w) * 72.0f / len;
                    // Rounds to three decimals before the cast cuts the fraction, so 299.9999
                    // counts as 300. The range test keeps the cast to unsigned defined.
                    double r = std::round(static_cast<double>(q) * 1000.0) / 1000.0;
                    if (r > 0 && r < 4e9) dpi = static_cast<unsigned>(r);
                }
            } else if (xo.isDict()) {
                const Object formRef = xo.get(name);
                Object form = f.resolve(formRef);
                if (form.isStream() && f.resolve(form.get("Subtype")).isName("Form") &&
                    forms.enter(formRef.isRef() ? formRef.ref.num : 0)) {
                    std::string data;
                    Object fres = f.resolve(form.get("Resources"));
                    // A form without a resource dictionary of its own is skipped; the page's
                    // resources are not used in its place.
                    if (fres.isDict() && f.decodeStream(form, data)) {
                        // The form's Matrix applies before the matrix in force at the Do, hence
                        // its place on the left of then.
                        Mat m = ctm;
                        Object fm = f.resolve(form.get("Matrix"));
                        if (fm.isArray() && fm.arr->size() == 6)
                            m = Mat{(*fm.arr)[0].number(), (*fm.arr)[1].number(), (*fm.arr)[2].number(),
                                    (*fm.arr)[3].number(), (*fm.arr)[4].number(), (*fm.arr)[5].number()}
                                    .then(ctm);
                        dpi = inferDpi(f, fres, data, m, depth + 1, forms, placements);
                    }
                    forms.leave();
                }
            }
            if (dpi > best) best = dpi;
        }
    }
    return best;
}

// ctm is either null, meaning the identity, or six numbers in PDF order. depth counts towards the
// limit in inferDpi, so a caller already inside forms can pass its own level.
int ParserPDFFromPDFResources(PdfFile& f, const Object& resources, const std::string& content,
                              const double* ctm, int depth) {
    if (!resources.isDict() || content.empty()) return 72;
    Mat m;
    if (ctm) m = {ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    FormWalk forms;
    return static_cast<int>(inferDpi(f, resources, content, m, depth, forms));
}

int ParserDPIFromPDFPage(PdfFile& f, int pageIndex) {
    if (pageIndex < 0 || pageIndex >= f.pageCount()) return 72;
    Object res = f.inherited(pageIndex, "Resources");
    if (!res.isDict()) {
        PDFLOG(0, "Cannt get Page Resources");
        return 72;
    }
    std::vector<Object> streams;
    pageContentStreams(f, f.page(pageIndex), streams);
    // Streams of one page form one content: a cm in one stream may place the image of the next.
    std::string all;
    for (const auto& s : streams) {
        std::string d;
        // The line break keeps the last token of one stream apart from the first of the next: "Q"
        // and "q" would otherwise merge into "Qq". A stream that cannot be decoded is left out and
        // the rest still counts.
        if (f.decodeStream(s, d)) all += d + "\n";
    }
    int dpi = ParserPDFFromPDFResources(f, res, all, nullptr);
    return dpi < 72 ? 72 : dpi;
}

// ---- Page description ----
// Whether the page draws an image over (nearly) its whole media box, as a scanned page does. A page
// whose content cannot be read keeps the older reading: its single image describes it.
static bool imageCoversPage(PdfFile& f, int pageIndex, const Object& res, const PageBoxes& media) {
    std::vector<Object> streams;
    Object page = f.page(pageIndex);
    if (!pageContentStreams(f, page, streams) || streams.empty()) return true;
    std::string all;
    for (const auto& st : streams) {
        std::string d;
        if (!f.decodeStream(st, d)) return true;
        all += d + "\n";
    }
    std::vector<Placement> placed;
    FormWalk forms;
    // Run for the placements alone; the returned resolution is dropped. The identity start matrix
    // makes them comparable with the media box.
    inferDpi(f, res, all, Mat{}, 0, forms, &placed);
    double llx = std::min(media.llx, media.urx), lly = std::min(media.lly, media.ury);
    double w = std::fabs(media.width()), h = std::fabs(media.height());
    // On a 612 by 792 page at the origin, an image must start at or before x=30.6 and y=39.6 and
    // reach at least x=581.4 and y=752.4. A single placement has to do this; strips that cover the
    // page together do not count.
    const double slack = 0.05; // of the page's width and height on each side
    for (const auto& p : placed)
        if (p.x0 <= llx + slack * w && p.y0 <= lly + slack * h && p.x1 >= llx + (1 - slack) * w &&
            p.y1 >= lly + (1 - slack) * h)
            return true;
    return false;
}

// Describes the page in pixels with a resolution and depth. d is assigned at the very end, so it
// keeps its old contents on every error return.
int pageSizeInfo(PdfFile& f, int pageIndex, int box, ImageDescription_QueltPDFLib& d) {
    Object page = f.page(pageIndex);
    if (!page.isDict()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get pageDict info");
        return QVPDF_ERR_PAGE_DATA;
    }
    PageBoxes media;
    if (!mediaBox(f, pageIndex, media)) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get MediaBox info from dict");
        return QVPDF_ERR_PAGE_DATA;
    }
    double pw = std::fabs(media.width()), ph = std::fabs(media.height());
    // Bounds the page to between 1 and 1,440,000 points a side, which also keeps the divisions by
    // pw and ph below away from zero.
    if (pw < 1 || ph < 1 || pw > 14400 * 100 || ph > 14400 * 100) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get MediaBox real from dict");
        return QVPDF_ERR_PAGE_DATA;
    }
    Object res = f.inherited(pageIndex, "Resources");
    if (!res.isDict()) PDFLOG(0, "cannt get Resources from dict");
    Object img = res.isDict() ? FindImageStream(f, res, nullptr, false) : Object{};
    // An image that does not cover the page (a rule drawn as a mask, a figure) says nothing
    // about the page's size or resolution: the page is described as one without an image.
    if (!img.isNull() && !imageCoversPage(f, pageIndex, res, media)) img = Object{};
    // From here on the temporary description is owned by this function and has to be disposed of
    // on each way out.
    ImageDescription_QueltPDFLib** tmp = newDescription();
    if (!tmp) return QVPDF_ERR_FAILED;
    int rc = 0;
    if (!img.isNull()) {
        rc = ParsePdfStream(f, img, 0, tmp);
        if (rc) {
            PDFLOG(rc, "ParsePdfStream error");
            QvSvcPDFDisposeImageDescription(tmp);
            return rc;
        }
        ImageDescription_QueltPDFLib& t = **tmp;
        // An image stored sideways to the page is turned first, so that its width is divided by
        // the page side it runs along: 3508 by 2480 on a portrait page becomes 2480 by 3508. On a
        // 595.2 point width that yields 300.
        if ((pw > ph && t.height > t.width) || (ph > pw && t.width > t.height)) std::swap(t.width, t.height);
        t.hRes = static_cast<int32_t>(round3trunc(t.width / pw * 72.0));
        t.vRes = static_cast<int32_t>(round3trunc(t.height / ph * 72.0));
        // An image coarser than one pixel per inch (a strip stretched over the page) still gives the
        // page a resolution to be drawn at, as other readers draw it.
        t.hRes = std::max(t.hRes, 1);
        t.vRes = std::max(t.vRes, 1);
    } else {
        int dpi = ParserDPIFromPDFPage(f, pageIndex);
        ImageDescription_QueltPDFLib& t = **tmp;
        // Points become pixels at the inferred resolution: 612 by 792 at 300 gives 2550 by 3300.
        // Going through float rounds away tiny errors, so 2549.99999999 is not cut to 2549, and
        // the cap of 2e9 keeps the value within int32_t.
        t.width = static_cast<int32_t>(
            std::min(2e9, static_cast<double>(std::trunc(static_cast<float>(pw * dpi / 72.0)))));
        t.height = static_cast<int32_t>(
            std::min(2e9, static_cast<double>(std::trunc(static_cast<float>(ph * dpi / 72.0)))));
        t.hRes = t.vRes = dpi;
        t.depth = 32;
    }
    ImageDescription_QueltPDFLib& t = **tmp;
    if (box != 0) {
        PageBoxes b;
        // When the requested box equals the media box, the size found above stands, keeping an
        // image's exact pixel count. Otherwise the size is recomputed at the same resolution: a
        // box 306 points wide at 300 gives 1275.
        if (pageBox(f, pageIndex, box, b) &&
            (b.llx != media.llx || b.lly != media.lly || b.urx != media.urx || b.ury != media.ury)) {
            t.width = static_cast<int32_t>(std::min(2e9, std::trunc(std::fabs(b.width()) * t.hRes / 72.0)));
            t.height = static_cast<int32_t>(std::min(2e9, std::trunc(std::fabs(b.height()) * t.vRes / 72.0)));
        }
    }
    // The swap comes last because the boxes are measured on the unrotated page. The absolute value
    // makes -90 swap as 90 does.
    int rot = std::abs(pageRotation(f, pageIndex));
    if (rot == 90 || rot == 270) std::swap(t.width, t.height);
    d = t;
    QvSvcPDFDisposeImageDescription(tmp);
    return 0;
}

// ---- Content inspection ----
namespace {
bool isShowOp(const std::string& op) {
    return op == "Tj" || op == "TJ" || op == "'" || op == "\"";
}
// These settings belong to the graphics state and outlast ET, so removeInvisibleText must keep
// them when it drops a text object. Positioning operators such as Td and Tm are not listed, as
// their effect ends with the object.
bool isTextStateOp(const std::string& op) {
    return op == "Tc" || op == "Tw" || op == "Tz" || op == "TL" || op == "Tf" || op == "Tr" || op == "Ts";
}

// hasText records a completed BT ... ET pair, even one that shows nothing.
struct TextScan {
    bool hasText = false;
    bool visible = false;
};

// Walks text objects: an object is visible when it shows text in a mode other than 3.
TextScan scanText(const std::vector<ContentOp>& ops, int& mode) {
    // mode is both input and output, which lets acquirePageContents carry it from one stream to
    // the next. Mode 3 is PDF's invisible text, neither filled nor stroked.
    TextScan r;
    std::vector<int> stack;
    bool inText = false, blockVisible = false, blockShown = false;
    for (const auto& op : ops) {
        // The rendering mode is part of the graphics state, so q saves it and Q brings it back.
        if (op.op == "q")
            stack.push_back(mode);
        else if (op.op == "Q") {
            if (!stack.empty()) {
                mode = stack.back();
                stack.pop_back();
            }
        } else if (op.op == "Tr" && !op.operands.empty())
            mode = static_cast<int>(op.operands.back().number());
        else if (op.op == "BT") {
            inText = true;
            blockVisible = blockShown = false;
        } else if (inText && isShowOp(op.op)) {
            blockShown = true;
            if (mode != 3) blockVisible = true;
        } else if (op.op == "ET" && inText) {
            inText = false;
            r.hasText = true;
            // "BT 3 Tr (a) Tj ET" counts as text but not as visible. An object that shows nothing
            // counts as visible unless the mode at its ET is 3. An object lacking its ET is not
            // counted at all.
            if (blockVisible || (!blockShown && mode != 3)) r.visible = true;
        }
    }
    return r;
}
} // namespace

int ParseTextInfoFromContentsStream(PdfFile& f, const Object& stream, uint8_t* visible, uint8_t* hasText) {
    if (!stream.isStream() || !visible || !hasText) {
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "param error !");
        return QVPDF_ERR_PARAM_MISSING;
    }
    *visible = *hasText = 0;
    std::string data;
    if (!f.decodeStream(stream, data)) {
        PDFLOG(QVPDF_ERR_STRUCTURE, "cannt get data from content stream");
        return QVPDF_ERR_STRUCTURE;
    }
    std::vector<ContentOp> ops;
    if (!tokenizeContent(data, ops)) {
        PDFLOG(QVPDF_ERR_STRUCTURE, "cannt get string from data");
        return QVPDF_ERR_STRUCTURE;
    }
    // The stream is judged on its own, starting from mode 0, PDF's default of filled text.
    int mode = 0;
    TextScan s = scanText(ops, mode);
    *hasText = s.hasText;
    *visible = s.hasText && s.visible;
    return 0;
}

// ToUnicode has to be a stream, so a predefined CMap name does not count. Fonts found only in the
// resources of nested forms are not examined.
bool HasToUnicodeTagInResource(PdfFile& f, const Object& resources) {
    Object fonts = f.resolve(f.resolve(resources).get("Font"));
    if (!fonts.isDict()) return false;
    for (const auto& [name, ref] : *fonts.dict) {
        Object font = f.resolve(ref);
        if (font.isDict() && f.resolve(font.get("Type")).isName("Font") &&
            f.resolve(font.get("ToUnicode")).isStream())
            return true;
    }
    return false;
}

bool HasHeaderFooterWatermarkInResourcesDic(PdfFile& f, const Object& resources) {
    Object xo = f.resolve(f.resolve(resources).get("XObject"));
    if (!xo.isDict()) return false;
    for (const auto& [name, ref] : *xo.dict) {
        Object s = f.resolve(ref);
        if (!s.isStream() || !f.resolve(s.get("Subtype")).isName("Form")) continue;
        Object pi = f.resolve(s.get("PieceInfo"));
        if (!pi.isDict()) continue;
        // The keys in PieceInfo do not matter; any entry whose Private value is one of the three
        // names marks the form. A Private holding a dictionary does not match.
        for (const auto& [k, v] : *pi.dict) {
            Object e = f.resolve(v);
            if (!e.isDict()) continue;
            Object priv = f.resolve(e.get("Private"));
            if (priv.isName("Header") || priv.isName("Footer") || priv.isName("Watermark")) return true;
        }
    }
    return false;
}

// Bits are added to *flags and none are cleared, so the caller must set it to a starting value. On
// an error return it keeps the bits gathered up to that point.
int acquirePageContents(PdfFile& f, int pageIndex, int* flags) {
    if (!flags || pageIndex < 0) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (f.isEncrypted()) {
        *flags |= QVPDF_CONTENTS_ENCRYPTED;
        // A locked document ends here with success and the encrypted bit alone, before the page
        // index is compared with the page count or any page object is read.
        if (!f.isUnlocked()) return 0;
    }
    if (pageIndex >= f.pageCount()) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Page index Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    Object page = f.page(pageIndex);
    if (!page.isDict()) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get pageDict info");
        return QVPDF_ERR_PAGE_DATA;
    }
    Object annots = f.resolve(page.get("Annots"));
    if (annots.isArray())
        for (const auto& a : *annots.arr) {
            // An annotation whose own FT is Sig sets the signature bit; any other dictionary in
            // the array sets the annotation bit. A page can end up with both.
            Object ad = f.resolve(a);
            if (!ad.isDict()) continue;
            *flags |=
                f.resolve(ad.get("FT")).isName("Sig") ? QVPDF_CONTENTS_SIGNATURE : QVPDF_CONTENTS_ANNOTATION;
        }
    Object res = f.inherited(pageIndex, "Resources");
    if (res.isDict() && HasHeaderFooterWatermarkInResourcesDic(f, res)) *flags |= QVPDF_CONTENTS_ARTIFACT;
    std::vector<Object> streams;
    if (pageContentStreams(f, page, streams)) {
        // One page's streams are one content: the text mode carries from stream to stream.
        int mode = 0;
        for (const auto& s : streams) {
            std::string data;
            std::vector<ContentOp> ops;
            if (!f.decodeStream(s, data) || !tokenizeContent(data, ops)) {
                PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get string info");
                return QVPDF_ERR_PAGE_DATA;
            }
            TextScan t = scanText(ops, mode);
            if (t.hasText) *flags |= QVPDF_CONTENTS_HAS_TEXT;
            if (t.hasText && t.visible) {
                *flags |= QVPDF_CONTENTS_VISIBLE_TEXT;
                // Visible text settles both text flags, so later streams are not decoded and an
                // unreadable one among them no longer causes an error.
                break;
            }
        }
    } else
        PDFLOG(0, "cannt get contents");
    if (!res.isDict())
        PDFLOG(0, "cannt get Resources from dict");
    else if (HasToUnicodeTagInResource(f, res))
        *flags |= QVPDF_CONTENTS_TOUNICODE;
    return 0;
}

// contentIndex counts the entries of the Contents array as stored, including those that are not
// streams; a lone stream has just index 0. Content with a byte of 0x80 or above returns false,
// although out has been filled by then.
bool contentsString(PdfFile& f, int pageIndex, int contentIndex, std::string& out) {
    Object page = f.page(pageIndex);
    if (!page.isDict()) {
        PDFLOG(0, "fail to get pdfpage");
        return false;
    }
    Object c = f.resolve(page.get("Contents"));
    Object s;
    if (c.isStream()) {
        if (contentIndex != 0) return false;
        s = c;
    } else if (c.isArray()) {
        if (contentIndex < 0 || static_cast<size_t>(contentIndex) >= c.arr->size()) return false;
        s = f.resolve((*c.arr)[static_cast<size_t>(contentIndex)]);
        if (!s.isStream()) {
            PDFLOG(0, "cannt get stream from contents index");
            return false;
        }
    } else
        return false;
    if (!f.decodeStream(s, out)) {
        PDFLOG(0, "fail to copy data from contents");
        return false;
    }
    for (unsigned char ch : out)
        if (ch >= 0x80) return false;
    return true;
}

// Copies content to out by byte ranges, leaving out text objects that show text solely in mode 3.
// out is cleared while content is still to be read, so the two must be different strings. If
// tokenizing fails, out is untouched.
bool removeInvisibleText(const std::string& content, std::string& out, bool& removed) {
    std::vector<ContentOp> ops;
    removed = false;
    if (!tokenizeContent(content, ops)) return false;
    out.clear();
    // pos marks the first byte of content not yet dealt with; everything before it has been copied
    // or dropped.
    size_t pos = 0;
    int mode = 0;
    std::vector<int> stack;
    for (size_t k = 0; k < ops.size(); ++k) {
        const ContentOp& op = ops[k];
        if (op.op == "q")
            stack.push_back(mode);
        else if (op.op == "Q" && !stack.empty()) {
            mode = stack.back();
            stack.pop_back();
        } else if (op.op == "Tr" && !op.operands.empty())
            mode = static_cast<int>(op.operands.back().number());
        if (op.op != "BT") continue;
        // Find the end of this text object and decide whether anything in it shows.
        int m = mode;
        bool shown = false, visible = false;
        size_t j = k + 1;
        for (; j < ops.size() && ops[j].op != "ET"; ++j) {
            if (ops[j].op == "Tr" && !ops[j].operands.empty())
                m = static_cast<int>(ops[j].operands.back().number());
            if (isShowOp(ops[j].op)) {
                shown = true;
                if (m != 3) visible = true;
            }
        }
        // An object stays as it is if it has no ET, shows nothing or shows anything in another
        // mode. One visible string therefore keeps its invisible neighbours too.
        if (j >= ops.size() || !shown || visible) continue;
        // Drop the invisible text object; keep its text-state settings, which outlive it.
        out.append(content, pos, op.begin - pos);
        std::string kept;
        // "BT /F1 12 Tf 3 Tr (x) Tj ET" is reduced to "/F1 12 Tf" and "3 Tr", each on its own
        // line. Without them, later text would be drawn with the wrong font or mode.
        for (size_t i = k + 1; i < j; ++i)
            if (isTextStateOp(ops[i].op)) {
                kept.append(content, ops[i].begin, ops[i].end - ops[i].begin);
                kept += '\n';
            }
        out += kept;
        pos = ops[j].end;
        // The outer loop jumps past the dropped object and does not see its Tr operators, so the
        // mode reached at its end is taken over here. Later objects would otherwise be judged by
        // an outdated mode.
        mode = m;
        removed = true;
        k = j;
    }
    // Copies the rest after the last dropped object. If none was dropped, pos is still 0 and out
    // equals content.
    out.append(content, pos, std::string::npos);
    return true;
}

} // namespace qv::pdf
