// Page rasterisation through poppler.
#include "Internal.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "Content.h"
#include "Helpers.h"

#include <qv/pixel/RowBands.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QV_PDF_GREY_SHUFFLE 1
#endif

namespace qv::pdf {

namespace {

// Gives grey levels x to n - 1 to the three components of pixels of `PixelBytes` bytes, the first of
// four being 0.
template <int PixelBytes> void SpreadLevels(const unsigned char* levels, unsigned char* out, int x, int n) {
    for (unsigned char* px = out + PixelBytes * static_cast<size_t>(x); x < n; ++x, px += PixelBytes) {
        if (PixelBytes == 4) *px = 0;
        px[PixelBytes - 3] = px[PixelBytes - 2] = px[PixelBytes - 1] = levels[x];
    }
}

#if defined(QV_PDF_GREY_SHUFFLE)
// Sixteen levels at a time: register r of the 16 pixels takes, at each byte, the level of the pixel
// the byte belongs to (0x80, a zero, for the first byte of four).
template <int PixelBytes>
__attribute__((target("ssse3"))) void SpreadLevelsShuffled(const unsigned char* levels, unsigned char* out,
                                                           int n) {
    static const struct Order {
        alignas(16) unsigned char of[PixelBytes][16];
        Order() {
            for (int r = 0; r < PixelBytes; ++r)
                for (int i = 0; i < 16; ++i) {
                    const int at = 16 * r + i;
                    of[r][i] =
                        PixelBytes == 4 && at % 4 == 0 ? 0x80 : static_cast<unsigned char>(at / PixelBytes);
                }
        }
    } order;
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
        unsigned char* to = out + PixelBytes * static_cast<size_t>(x);
        for (int r = 0; r < PixelBytes; ++r)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(to + 16 * r),
                _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(order.of[r]))));
    }
    SpreadLevels<PixelBytes>(levels, out, x, n);
}
#endif

// A row of n grey levels as pixels of 3 bytes (R, G, B) or of 4 (0, R, G, B).
void spreadGreyRow(const unsigned char* levels, unsigned char* out, int n, bool threeBytes) {
#if defined(QV_PDF_GREY_SHUFFLE)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        return threeBytes ? SpreadLevelsShuffled<3>(levels, out, n) : SpreadLevelsShuffled<4>(levels, out, n);
#endif
    threeBytes ? SpreadLevels<3>(levels, out, 0, n) : SpreadLevels<4>(levels, out, 0, n);
}
void quiet(const std::string&, void*) {}

// The rendering library builds the whole interactive form before it draws a page, following every
// path through the field tree: fields that share children make that exponential. Page appearances
// do not need the form, so such a tree is kept from it.
constexpr int kMaxFieldDepth = 64;

bool formIsTree(PdfFile& f, const Object& acroForm) {
    std::set<uint32_t> seen;
    std::vector<std::pair<Object, int>> work;
    Object fields = f.resolve(acroForm.get("Fields"));
    if (!fields.isArray()) return true;
    for (const auto& k : *fields.arr)
        work.emplace_back(k, 1);
    while (!work.empty()) {
        auto [item, depth] = std::move(work.back());
        work.pop_back();
        if (depth > kMaxFieldDepth) return false;
        if (item.isRef() && !seen.insert(item.ref.num).second) return false;
        Object kids = f.resolve(f.resolve(item).get("Kids"));
        if (kids.isArray())
            for (const auto& k : *kids.arr)
                work.emplace_back(k, depth + 1);
    }
    return true;
}

// Objects that replace or add to the file's own for the rendering library only, by number.
using Replacements = std::map<Ref, Object>;

// The interactive form taken away when its fields are no tree: its dictionary replaced by one
// without fields, or the catalog by one without it when it is written in the catalog.
void dropBrokenForm(PdfFile& f, Replacements& out) {
    Object rootRef = f.trailer().get("Root");
    if (!rootRef.isRef()) return;
    Object root = f.resolve(rootRef);
    Object acro = root.get("AcroForm");
    Object form = f.resolve(acro);
    if (!form.isDict() || formIsTree(f, form)) return;
    PDFLOG(0, "the form's fields are no tree: pages are drawn without the form");
    if (acro.isRef()) {
        Object empty = Object::dictionary();
        empty.set("Fields", Object::array());
        out[acro.ref] = empty;
    } else {
        Object c = root.clone();
        c.erase("AcroForm");
        out[rootRef.ref] = c;
    }
}

// Pages written directly in their parent's kids, which the rendering library does not take, made
// objects of their own under new numbers.
void indirectPages(PdfFile& f, Replacements& out) {
    uint32_t next = f.size();
    std::set<uint32_t> done;
    for (int k = 0; k < f.pageCount(); ++k) {
        if (f.pageRef(k).num != 0) continue;
        std::vector<Ref> up = f.pageAncestors(k);
        if (up.empty() || !done.insert(up[0].num).second) continue;
        Object node;
        if (!f.getObject(up[0].num, node) || !node.isDict()) continue;
        node = node.clone();
        Object kids = f.resolve(node.get("Kids")).clone();
        if (!kids.isArray()) continue;
        for (auto& kid : *kids.arr) {
            if (!kid.isDict() || PdfFile::isPagesNode(kid, f.resolve(kid.get("Kids")))) continue;
            Object pg = kid.clone();
            pg.set("Parent", Object::reference(up[0].num, up[0].gen));
            out[Ref{next, 0}] = pg;
            kid = Object::reference(next++, 0);
        }
        node.set("Kids", kids);
        out[up[0]] = node;
    }
}

Replacements replacements(PdfFile& f) {
    Replacements objs;
    dropBrokenForm(f, objs);
    indirectPages(f, objs);
    return objs;
}

// The file written out again as this reader reads it, without its encryption and with its repairs
// and the replacements: for a file the rendering library does not open (an encryption it refuses
// although the file opens, damage it does not mend).
std::string plainCopy(PdfFile& f, const Replacements& objs) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    uint32_t size = f.size();
    for (const auto& [r, o] : objs)
        size = std::max(size, r.num + 1);
    std::vector<std::pair<size_t, uint32_t>> at(size, {0, 0}); // offset (0: none) and generation
    const auto& xref = f.xref();
    for (uint32_t num = 1; num < size; ++num) {
        Object o;
        uint32_t gen = num < xref.size() && xref[num].type == 1 ? xref[num].field3 : 0;
        auto it = objs.lower_bound(Ref{num, 0});
        if (it != objs.end() && it->first.num == num) {
            o = it->second;
            gen = it->first.gen;
        } else if (num == f.encryptNum() || !f.getObject(num, o))
            continue;
        if (o.isStream() && (o.get("Type").isName("XRef") || o.get("Type").isName("ObjStm"))) continue;
        at[num] = {out.size(), gen};
        out += std::to_string(num) + " " + std::to_string(gen) + " obj\n";
        if (o.isStream()) {
            Object d = o.clone();
            const size_t n = o.stream ? o.stream->size() : 0;
            d.set("Length", Object::integer(static_cast<int64_t>(n)));
            out += serialize(d) + "\nstream\n";
            if (o.stream) out += *o.stream;
            out += "\nendstream";
        } else
            out += serialize(o);
        out += "\nendobj\n";
    }
    const size_t x = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (uint32_t num = 1; num < size; ++num) {
        char line[40];
        if (at[num].first)
            std::snprintf(line, sizeof line, "%010zu %05u n \n", at[num].first, at[num].second);
        else
            std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        out += line;
    }
    Object tr = Object::dictionary();
    tr.set("Size", Object::integer(size));
    for (const char* key : {"Root", "Info", "ID"})
        if (const Object* v = f.trailer().find(key)) tr.set(key, *v);
    out += "trailer\n" + serialize(tr) + "\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return out;
}

// The file's data with the replacements appended as an update of its own; empty when there are
// none and the data can be rendered as they are.
std::string rasterData(PdfFile& f) {
    Replacements objs = replacements(f);
    if (objs.empty()) return {};
    const std::string_view d = f.data();
    std::string out(d);
    out += "\n";
    std::string table = "xref\n0 1\n0000000000 65535 f \n";
    int64_t size = f.size();
    for (const auto& [r, o] : objs) {
        char line[40];
        std::snprintf(line, sizeof line, "%010zu %05u n \n", out.size(), r.gen);
        table += std::to_string(r.num) + " 1\n" + line;
        out += std::to_string(r.num) + " " + std::to_string(r.gen) + " obj\n" + serialize(o) + "\nendobj\n";
        size = std::max<int64_t>(size, static_cast<int64_t>(r.num) + 1);
    }
    size_t x = out.size();
    Object tr = Object::dictionary();
    tr.set("Size", Object::integer(size));
    for (const char* key : {"Root", "Info", "ID", "Encrypt"})
        if (const Object* v = f.trailer().find(key)) tr.set(key, *v);
    size_t sx = d.rfind("startxref");
    if (sx != std::string::npos) {
        Lexer lx(d, sx + 9);
        Token t = lx.next();
        if (t.type == TokType::Int && t.i >= 0 && static_cast<uint64_t>(t.i) < d.size())
            tr.set("Prev", Object::integer(t.i));
    }
    out += table + "trailer\n" + serialize(tr) + "\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return out;
}

// Whether everything a content stream draws with these resources is grey: its colours are set only
// by the grey operators (the initial colour is black), every image it draws is a DeviceGray image or a
// stencil mask without a soft mask or colour-key mask, every form it draws is such a content without a
// transparency group, and no Type 3 font can draw glyphs of their own colour. Shadings, patterns,
// other colour spaces, graphics states and inline images count as colour, as anything unknown does,
// and so does a form the walk may not enter (too deep, drawing itself, or one too many).

bool fontsDrawInFillColour(PdfFile& f, const Object& resources) {
    Object fonts = f.resolve(resources.get("Font"));
    if (!fonts.isDict()) return true;
    for (const auto& [name, ref] : *fonts.dict)
        if (f.resolve(f.resolve(ref).get("Subtype")).isName("Type3")) return false;
    return true;
}

bool isGreyImage(PdfFile& f, const Object& image) {
    if (f.resolve(image.get("SMask")).isStream() || !f.resolve(image.get("Mask")).isNull()) return false;
    const Object mask = f.resolve(image.get("ImageMask"));
    if (mask.type == ObjType::Bool && mask.b) return true;
    return f.resolve(image.get("ColorSpace")).isName("DeviceGray");
}

bool drawsOnlyGrey(PdfFile& f, const Object& resources, const std::string& content, FormWalk& forms) {
    if (!fontsDrawInFillColour(f, resources)) return false;
    std::vector<ContentOp> ops;
    if (!tokenizeContent(content, ops)) return false;
    static const std::set<std::string> kColour = {"rg",  "RG",  "k",  "K",  "cs", "CS", "sc", "SC",
                                                  "scn", "SCN", "sh", "BI", "gs", "d0", "d1"};
    const Object xobjects = f.resolve(resources.get("XObject"));
    for (const ContentOp& op : ops) {
        if (kColour.count(op.op) != 0) return false;
        if (op.op != "Do") continue;
        if (op.operands.size() != 1 || !op.operands[0].isName() || !xobjects.isDict()) return false;
        const Object ref = xobjects.get(op.operands[0].str);
        const Object x = f.resolve(ref);
        const Object subtype = f.resolve(x.get("Subtype"));
        if (!x.isStream()) return false;
        if (subtype.isName("Image")) {
            if (!isGreyImage(f, x)) return false;
            continue;
        }
        if (!subtype.isName("Form") || !f.resolve(x.get("Group")).isNull()) return false;
        if (!forms.enter(ref.isRef() ? ref.ref.num : 0)) return false;
        const Object own = f.resolve(x.get("Resources"));
        std::string data;
        const bool grey =
            f.decodeStream(x, data) && drawsOnlyGrey(f, own.isDict() ? own : resources, data, forms);
        forms.leave();
        if (!grey) return false;
    }
    return true;
}

// Whether the page draws nothing but grey (see above), annotations and transparency groups counted as
// colour: drawn in grey levels it is the colour rendering with each pixel's components alike.
bool pageDrawsOnlyGrey(PdfFile& f, int pageIndex) {
    const Object page = f.page(pageIndex);
    if (!page.isDict() || !f.resolve(page.get("Group")).isNull()) return false;
    const Object annots = f.resolve(page.get("Annots"));
    if (annots.isArray() ? !annots.arr->empty() : !annots.isNull()) return false;
    const Object resources = f.resolve(f.inherited(pageIndex, "Resources"));
    std::vector<Object> streams;
    if (!pageContentStreams(f, page, streams)) return false;
    // The streams are one content: they are read as one, as the renderer reads them.
    std::string content;
    for (const Object& s : streams) {
        std::string data;
        if (!f.decodeStream(s, data)) return false;
        content += data;
        content += '\n';
    }
    FormWalk forms;
    return drawsOnlyGrey(f, resources.isDict() ? resources : Object::dictionary(), content, forms);
}

// The rendering library's document and the data it reads, which it does not copy.
struct Rasteriser {
    std::string data; // the file's data with an update of ours, when it needs one
    std::unique_ptr<poppler::document> doc;
};
} // namespace

// Renders a page into w x h pixels of 4 bytes (unused, R, G, B), or of 3 (R, G, B) when `threeBytes`,
// white where nothing is drawn: row y starts at out + y * rowBytes (at least 4 * w, or 3 * w); the
// bytes after a row's pixels are left as they are. Both forms hold the same colours: the renderer draws
// each colour component alike whatever the form it stores them in. *drawnPart, when given, receives the
// width and height of the part the renderer drew; the rest is the white fill.
bool renderPage(QvPDFDocument* doc, int pageIndex, double xres, double yres, int w, int h, unsigned char* out,
                size_t rowBytes, bool threeBytes, std::pair<int, int>* drawnPart) {
    static bool once = [] {
        poppler::set_debug_error_function(quiet, nullptr);
        return true;
    }();
    (void)once;
    const std::string_view data = doc->file.data();
    if (!doc->rasteriser) {
        auto r = std::make_shared<Rasteriser>();
        r->data = rasterData(doc->file);
        const std::string_view given = r->data.empty() ? data : std::string_view(r->data);
        // The password in the form the reader used (the library is not safe with longer ones).
        // The library reads data in memory up to 2 GiB; a larger file it reads from the file
        // itself, as it needs it.
        if (given.size() <= 0x7fffffff)
            r->doc.reset(poppler::document::load_from_raw_data(given.data(), static_cast<int>(given.size()),
                                                               doc->file.password(), doc->file.password()));
        else if (r->data.empty() && !doc->file.path().empty())
            r->doc.reset(poppler::document::load_from_file(doc->file.path(), doc->file.password(),
                                                           doc->file.password()));
        if ((!r->doc || r->doc->is_locked()) && doc->file.isUnlocked()) {
            // This reader opens the file but the rendering library does not: it is given the file
            // as this reader reads it.
            PDFLOG(0, "the page renderer does not open the file: it draws a plain copy of it");
            r->doc.reset(); // before the data it reads go
            r->data = plainCopy(doc->file, replacements(doc->file));
            if (r->data.size() <= 0x7fffffff)
                r->doc.reset(
                    poppler::document::load_from_raw_data(r->data.data(), static_cast<int>(r->data.size())));
        }
        if (!r->doc) return false;
        doc->rasteriser = r;
    }
    auto* pd = static_cast<Rasteriser*>(doc->rasteriser.get())->doc.get();
    if (pd->is_locked()) return false;
    std::unique_ptr<poppler::page> pg(pd->create_page(pageIndex));
    if (!pg) return false;
    poppler::page_renderer r;
    r.set_render_hint(poppler::page_renderer::antialiasing, true);
    r.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // A grey page is drawn in grey levels, a third of the colour work, and each level is given to
    // the three components.
    const bool grey = pageDrawsOnlyGrey(doc->file, pageIndex);
    r.set_image_format(grey         ? poppler::image::format_gray8
                       : threeBytes ? poppler::image::format_rgb24
                                    : poppler::image::format_argb32);
    r.set_paper_color(0xffffffff);
    poppler::image img = r.render_page(pg.get(), xres, yres);
    if (!img.is_valid()) return false;
    const int cw = std::max(0, std::min(w, img.width())), ch = std::max(0, std::min(h, img.height()));
    if (drawnPart != nullptr) *drawnPart = {cw, ch};
    const char* src = img.const_data();
    const size_t pixelBytes = threeBytes ? 3 : 4;
    qv::pixel::ForEachRowBand(h, pixelBytes * static_cast<size_t>(w), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* d = out + static_cast<size_t>(y) * rowBytes;
            const int drawn = y < ch ? cw : 0;
            const char* row = src + static_cast<size_t>(y) * img.bytes_per_row();
            if (grey) {
                spreadGreyRow(reinterpret_cast<const unsigned char*>(row), d, drawn, threeBytes);
            } else if (threeBytes) {
                std::memcpy(d, row, 3 * static_cast<size_t>(drawn));
            } else {
                const auto* s = reinterpret_cast<const uint32_t*>(row);
                for (int x = 0; x < drawn; ++x) {
                    uint32_t px = s[x];
                    d[4 * x] = 0;
                    d[4 * x + 1] = static_cast<unsigned char>((px >> 16) & 0xff);
                    d[4 * x + 2] = static_cast<unsigned char>((px >> 8) & 0xff);
                    d[4 * x + 3] = static_cast<unsigned char>(px & 0xff);
                }
            }
            std::memset(d + pixelBytes * static_cast<size_t>(drawn), 0xff,
                        pixelBytes * static_cast<size_t>(w - drawn));
        }
    });
    return true;
}

bool renderPage(QvPDFDocument* doc, int pageIndex, double xres, double yres, int w, int h,
                std::vector<unsigned char>& out) {
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return renderPage(doc, pageIndex, xres, yres, w, h, out.data(), static_cast<size_t>(w) * 4, false,
                      nullptr);
}

} // namespace qv::pdf
