// Writing PDF files: image pages, pages copied from other PDF files, the invisible OCR text
// layer and document attributes.
#include "Internal.h"

#include "Crypt.h"

#include "Fax.h"
#include "Helpers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

using namespace qv::pdf;

namespace {

// ---- A glyphless TrueType font: every character maps to one empty glyph ----
void be16(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xff);
    s += static_cast<char>(v & 0xff);
}
void be32(std::string& s, uint32_t v) {
    be16(s, v >> 16);
    be16(s, v & 0xffff);
}
uint32_t tableChecksum(const std::string& t) {
    std::string p = t;
    while (p.size() % 4)
        p += '\0';
    uint32_t sum = 0;
    for (size_t k = 0; k < p.size(); k += 4)
        sum += (static_cast<uint32_t>(static_cast<unsigned char>(p[k])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(p[k + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(p[k + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(p[k + 3]));
    return sum;
}

std::string buildGlyphlessFont() {
    std::map<std::string, std::string> t;
    std::string head;
    be32(head, 0x00010000);
    be32(head, 0x00010000);
    be32(head, 0); // checkSumAdjustment, set below
    be32(head, 0x5F0F3CF5);
    be16(head, 0x000B);
    be16(head, 1000); // units per em
    for (int k = 0; k < 4; ++k)
        be32(head, 0);
    be16(head, 0);
    be16(head, 0);
    be16(head, 500);
    be16(head, 1000); // bbox
    be16(head, 0);
    be16(head, 8);
    be16(head, 2);
    be16(head, 0); // short loca
    be16(head, 0);
    t["head"] = head;
    std::string hhea;
    be32(hhea, 0x00010000);
    be16(hhea, 1000);
    be16(hhea, 0);
    be16(hhea, 0);
    be16(hhea, 500);
    be16(hhea, 0);
    be16(hhea, 0);
    be16(hhea, 500);
    be16(hhea, 1);
    be16(hhea, 0);
    be16(hhea, 0);
    for (int k = 0; k < 4; ++k)
        be16(hhea, 0);
    be16(hhea, 0);
    be16(hhea, 2); // number of hMetrics
    t["hhea"] = hhea;
    std::string maxp;
    be32(maxp, 0x00010000);
    be16(maxp, 2);
    for (int k = 0; k < 13; ++k)
        be16(maxp, k == 0 || k == 1 ? 0 : (k == 4 ? 1 : 0));
    t["maxp"] = maxp;
    std::string hmtx;
    be16(hmtx, 500);
    be16(hmtx, 0);
    be16(hmtx, 500);
    be16(hmtx, 0);
    t["hmtx"] = hmtx;
    std::string loca;
    be16(loca, 0);
    be16(loca, 0);
    be16(loca, 0);
    t["loca"] = loca;
    t["glyf"] = std::string(4, '\0');
    std::string cmap; // format 4: one segment ending at 0xFFFF mapping nothing
    be16(cmap, 0);
    be16(cmap, 1);
    be16(cmap, 3);
    be16(cmap, 1);
    be32(cmap, 12);
    be16(cmap, 4);
    be16(cmap, 24);
    be16(cmap, 0);
    be16(cmap, 2);
    be16(cmap, 2);
    be16(cmap, 0);
    be16(cmap, 0);
    be16(cmap, 0xFFFF);
    be16(cmap, 0);
    be16(cmap, 0xFFFF);
    be16(cmap, 1);
    be16(cmap, 0);
    t["cmap"] = cmap;
    std::string os2;
    be16(os2, 1);
    be16(os2, 500);
    be16(os2, 400);
    be16(os2, 5);
    be16(os2, 0);
    for (int k = 0; k < 10; ++k)
        be16(os2, 0);
    be16(os2, 0);
    be16(os2, 0);
    os2 += std::string(10, '\0');
    for (int k = 0; k < 4; ++k)
        be32(os2, 0);
    os2 += "QVZV";
    be16(os2, 0x40);
    be16(os2, 0x20);
    be16(os2, 0xFFFF);
    be16(os2, 1000);
    be16(os2, 0);
    be16(os2, 0);
    be16(os2, 1000);
    be16(os2, 0);
    be32(os2, 1);
    be32(os2, 0);
    t["OS/2"] = os2;
    std::string post;
    be32(post, 0x00030000);
    for (int k = 0; k < 7; ++k)
        be32(post, 0);
    t["post"] = post;
    std::string name;
    std::string nm = "QvGlyphless";
    std::string u16;
    for (char c : nm)
        be16(u16, static_cast<unsigned char>(c));
    be16(name, 0);
    be16(name, 2);
    be16(name, 6 + 24);
    for (int id : {1, 6}) {
        be16(name, 3);
        be16(name, 1);
        be16(name, 0x409);
        be16(name, static_cast<uint32_t>(id));
        be16(name, static_cast<uint32_t>(u16.size()));
        be16(name, 0);
    }
    name += u16;
    t["name"] = name;

    std::string font;
    uint16_t n = static_cast<uint16_t>(t.size());
    be32(font, 0x00010000);
    be16(font, n);
    be16(font, 128);
    be16(font, 3);
    be16(font, n * 16 - 128);
    uint32_t offset = 12 + 16u * n;
    std::string body;
    size_t headOffset = 0;
    for (auto& [tag, data] : t) {
        font += tag;
        be32(font, tableChecksum(data));
        be32(font, offset + static_cast<uint32_t>(body.size()));
        be32(font, static_cast<uint32_t>(data.size()));
        if (tag == "head") headOffset = offset + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    font += body;
    uint32_t adj = 0xB1B0AFBA - tableChecksum(font);
    for (int k = 0; k < 4; ++k)
        font[headOffset + 8 + k] = static_cast<char>((adj >> (24 - 8 * k)) & 0xff);
    return font;
}

// ---- The file being written ----
struct FontRes {
    uint32_t type0 = 0, cidFont = 0;
};

struct CopyMap {
    std::map<uint32_t, uint32_t> numbers; // source object number -> destination number
};

} // namespace

struct QvPDFContext {
    std::string path;
    std::string tempName; // only where the file system has no unnamed files
    int fd = -1;
    bool failed = false;
    bool open = true;
    bool workFile = false; // saved without waiting for the disk
    uint64_t pos = 0;
    std::string buffer;
    std::vector<uint64_t> offsets{0, 0, 0}; // index = object number; 1 catalog, 2 page tree
    std::vector<uint32_t> pages;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::map<std::string, FontRes> fonts;
    uint32_t fontFile = 0, toUnicode = 0, cidToGid = 0;
    std::map<uint32_t, uint16_t> cids;  // code point -> CID
    std::map<uint64_t, CopyMap> copies; // per source document serial
    // The page being written
    bool inPage = false;
    std::string content;
    std::set<std::string> pageFonts;

    uint32_t allocate() {
        offsets.push_back(0);
        return static_cast<uint32_t>(offsets.size() - 1);
    }
    // Large pieces (page images) go to the file straight from where they lie, after what the
    // buffer holds, instead of being copied into it.
    static constexpr size_t kDirectWrite = 64u << 10;
    void write(std::string_view s) {
        pos += s.size();
        if (s.size() >= kDirectWrite) {
            writeOut(s);
            return;
        }
        buffer.append(s);
        if (buffer.size() > (1u << 20)) flush();
    }
    void flush() { writeOut({}); }
    // Writes the buffer, then tail, in one call where the system takes it all.
    void writeOut(std::string_view tail) {
        if (tail.size() >= kDirectWrite) reserve(buffer.size() + tail.size());
        iovec parts[2] = {{buffer.data(), buffer.size()}, {const_cast<char*>(tail.data()), tail.size()}};
        int first = 0;
        size_t done = 0;
        while (!failed) {
            // Past what is written, and past empty parts.
            while (first < 2 && done >= parts[first].iov_len) {
                done -= parts[first].iov_len;
                ++first;
            }
            if (first == 2) break;
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
            done = 0;
            ssize_t n = ::writev(fd, parts + first, 2 - first);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                failed = true;
            else {
                done = static_cast<size_t>(n);
                written += static_cast<uint64_t>(n);
            }
        }
        buffer.clear();
        startWriteback();
    }
    // A file that is flushed at its save has what is written of it sent towards the disk every
    // megabyte on the way, without waiting: the flush then waits only for the last of it, not for
    // the whole file written out at once (a page image or so: a step of several would leave a
    // ten-page file's last few images to the flush).
    static constexpr uint64_t kWritebackStep = 1u << 20;
    uint64_t written = 0, writebackFrom = 0;
    void startWriteback() {
        if (workFile || failed || written - writebackFrom < kWritebackStep) return;
        ::sync_file_range(fd, static_cast<off_t>(writebackFrom), static_cast<off_t>(written - writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        writebackFrom = written;
    }
    // Before a page image is written to a file that is flushed at its save, the file's room for it
    // is taken at once, so that the file system finds its blocks in one step instead of page by page
    // as it is copied in. That step is a record of the file system's journal, which the flush
    // commits anyway. A work file is left to find its blocks as it is written: it is copied and
    // removed soon, mostly before any of it reaches the disk, and a room taken at once would have
    // to be given back block by block at its removal (a one-page file written and removed took a
    // fifth longer so, though its writing alone took a fifth less).
    bool reserving = true;
    uint64_t reservedTo = 0;
    void reserve(uint64_t count) {
        if (workFile || !reserving || written + count <= reservedTo) return;
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written), static_cast<off_t>(count)) != 0)
            reserving = false; // blocks are then found as they are written
        else
            reservedTo = written + count;
    }
    // Where a page image read from its file passes on its way to the PDF: one block kept for the
    // whole document, so that no page touches new memory for its bytes.
    static constexpr size_t kFileBlock = 1u << 20;
    std::unique_ptr<char[]> fileBlock;
    // length bytes of an open file, from its start, after what the buffer holds.
    void writeFromFile(int source, uint64_t length) {
        if (!fileBlock) fileBlock.reset(new char[kFileBlock]);
        reserve(buffer.size() + length);
        pos += length;
        for (uint64_t done = 0; done < length && !failed;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kFileBlock, length - done));
            // A file cut short while it is copied leaves a stream shorter than its length: the
            // document then fails as a whole rather than being saved wrong.
            if (!ReadFileAt(source, fileBlock.get(), n, done)) {
                failed = true;
                break;
            }
            writeOut({fileBlock.get(), n});
            done += n;
        }
    }
    void beginObject(uint32_t num) {
        if (num >= offsets.size()) offsets.resize(num + 1, 0);
        offsets[num] = pos;
        write(std::to_string(num));
        write(" 0 obj\n");
    }
    // With a password set, every string of an object is written encrypted for that object.
    std::unique_ptr<SecurityHandler> security;
    Object encryptDict;
    Object sealed(const Object& o, uint32_t num) const {
        switch (o.type) {
        case ObjType::String: {
            Object out = Object::string(security->encryptString(o.str, num, 0), true);
            return out;
        }
        case ObjType::Array: {
            Array items;
            items.reserve(o.arr ? o.arr->size() : 0);
            if (o.arr)
                for (const Object& item : *o.arr)
                    items.push_back(sealed(item, num));
            return Object::array(std::move(items));
        }
        case ObjType::Dict:
        case ObjType::Stream: {
            Object out = o;
            Dict entries;
            if (o.dict)
                for (const auto& [key, value] : *o.dict)
                    entries.emplace_back(key, sealed(value, num));
            out.dict = std::make_shared<Dict>(std::move(entries));
            return out;
        }
        default:
            return o;
        }
    }
    void writeObject(uint32_t num, const Object& o) {
        beginObject(num);
        std::string s;
        serialize(security ? sealed(o, num) : o, s);
        write(s);
        write("\nendobj\n");
    }
    // A stream of a file's bytes as they are (no password set).
    void writeFileStream(uint32_t num, Object dict, int source, uint64_t length) {
        dict.type = ObjType::Dict;
        dict.set("Length", Object::integer(static_cast<int64_t>(length)));
        beginObject(num);
        std::string s;
        serialize(dict, s);
        write(s);
        write("\nstream\n");
        writeFromFile(source, length);
        write("\nendstream\nendobj\n");
    }
    void writeStream(uint32_t num, Object dict, std::string_view plain) {
        std::string encrypted;
        if (security) {
            encrypted = security->encryptStream(std::string(plain), num, 0);
            if (encrypted.empty() && !plain.empty()) failed = true;
            dict = sealed(dict, num);
        }
        const std::string_view data = security ? std::string_view(encrypted) : plain;
        dict.type = ObjType::Dict;
        dict.set("Length", Object::integer(static_cast<int64_t>(data.size())));
        beginObject(num);
        std::string s;
        serialize(dict, s);
        write(s);
        write("\nstream\n");
        write(data);
        write("\nendstream\nendobj\n");
    }
};

namespace {

std::mutex g_listLock;
std::vector<QvPDFContext*>* g_arrQuartzPDFs = nullptr;
// Saved documents: their records, emptied at save, stay allocated until the framework goes, so that no
// later document gets the address of an old handle and a call with that handle is refused.
std::unordered_set<QvPDFContext*>* g_retiredPDFs = nullptr;

bool known(QvPDFContext* h) {
    if (!g_arrQuartzPDFs) return false;
    return std::find(g_arrQuartzPDFs->begin(), g_arrQuartzPDFs->end(), h) != g_arrQuartzPDFs->end();
}

bool usable(QvPDFContext* h) {
    std::lock_guard<std::mutex> g(g_listLock);
    return h && known(h) && h->open;
}

Object nameArrayBox(double x0, double y0, double x1, double y1) {
    return Object::array({Object::real(x0), Object::real(y0), Object::real(x1), Object::real(y1)});
}

void beginPage(QvPDFContext* c) {
    c->inPage = true;
    c->content.clear();
    c->pageFonts.clear();
}

void endPage(QvPDFContext* c, const QvRect& rect, Object xobjects) {
    uint32_t contentNum = c->allocate();
    uint32_t pageNum = c->allocate();
    Object res = Object::dictionary();
    if (xobjects.isDict() && !xobjects.dict->empty()) res.set("XObject", xobjects);
    if (!c->pageFonts.empty()) {
        Object f = Object::dictionary();
        for (const auto& name : c->pageFonts) {
            const FontRes& fr = c->fonts[name];
            std::string key = "F";
            key += std::to_string(fr.type0);
            f.set(key, Object::reference(fr.type0, 0));
        }
        res.set("Font", f);
    }
    Object page = Object::dictionary();
    page.set("Type", Object::name("Page"));
    page.set("Parent", Object::reference(2, 0));
    page.set("MediaBox", nameArrayBox(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height));
    page.set("Resources", res);
    page.set("Contents", Object::reference(contentNum, 0));
    c->writeObject(pageNum, page);
    Object cd = Object::dictionary();
    auto z = CompressDataByFlateDecode(c->content);
    if (z && z->size() < c->content.size()) {
        cd.set("Filter", Object::name("FlateDecode"));
        c->writeStream(contentNum, cd, *z);
    } else
        c->writeStream(contentNum, cd, c->content);
    c->pages.push_back(pageNum);
    c->inPage = false;
    c->content.clear();
}

// ---- Fonts of the text layer ----
void* g_ocrDLLModule = nullptr;
std::mutex g_ocrLoadLock;

// The OCR language-package handler is a neighbour of this library in the suite's library folder;
// it is loaded once, locally, and kept for the life of the process.
void loadOCRHandle() {
    std::lock_guard<std::mutex> g(g_ocrLoadLock);
    if (g_ocrDLLModule) return;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&loadOCRHandle), &info) || !info.dli_fname) return;
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    if (slash == std::string::npos) return;
    std::string path = self.substr(0, slash) + "/libQvSvcOCRHandler.so";
    g_ocrDLLModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

const char* fallbackFont(int lang) {
    if (lang == 8) return "HiraKakuPro-W3";
    if (lang == 9 || lang == 10) return "STHeiti";
    if (lang == 11) return "AppleGothic";
    if (lang < 8) return "Helvetica";
    return nullptr;
}

std::string fontNameFor(int lang) {
    const char* n = GetLanguageFontWithID(lang);
    if (n && *n) return n;
    const char* f = fallbackFont(lang);
    if (f) {
        return f;
    }
    return {};
}

uint16_t cidFor(QvPDFContext* c, uint32_t cp) {
    auto it = c->cids.find(cp);
    if (it != c->cids.end()) return it->second;
    if (c->cids.size() >= 65534) return 0;
    uint16_t cid = static_cast<uint16_t>(c->cids.size() + 1);
    c->cids.emplace(cp, cid);
    return cid;
}

FontRes& fontFor(QvPDFContext* c, const std::string& name) {
    FontRes& f = c->fonts[name];
    if (!f.type0) {
        f.type0 = c->allocate();
        f.cidFont = c->allocate();
        if (!c->fontFile) {
            c->fontFile = c->allocate();
            c->toUnicode = c->allocate();
            c->cidToGid = c->allocate();
        }
    }
    c->pageFonts.insert(name);
    return f;
}

bool validCodePoint(uint32_t cp) {
    if (cp < 0x20 && cp != 0x09) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF) return false;
    return true;
}

int drawOneLine(QvPDFContext* c, const std::u32string& text, double x0, double y0, double x1, double y1,
                bool vertical, int lang, int fontSize, double drawnSize = 0) {
    if (text.empty()) return QVPDF_TEXT_NO_LINE;
    std::string name = fontNameFor(lang);
    if (name.empty()) return QVPDF_TEXT_NO_FONT;
    FontRes& f = fontFor(c, name);
    // The line is placed by its own size and its text may be drawn larger (a block's line pitch).
    const double own = fontSize > 0 ? fontSize : std::max(1.0, vertical ? (x1 - x0) : (y1 - y0));
    const double size = std::max(own, drawnSize);
    std::string hex;
    static const char* hexd = "0123456789ABCDEF";
    for (char32_t cp : text) {
        uint16_t cid = cidFor(c, cp);
        hex += hexd[(cid >> 12) & 15];
        hex += hexd[(cid >> 8) & 15];
        hex += hexd[(cid >> 4) & 15];
        hex += hexd[cid & 15];
    }
    double natural = static_cast<double>(text.size()) * size * 0.5;
    double extent = vertical ? (y1 - y0) : (x1 - x0);
    double scale = natural > 0 && extent > 0 ? 100.0 * extent / natural : 100.0;
    std::string s = "BT\n3 Tr\n/F" + std::to_string(f.type0) + " " + formatReal(size) + " Tf\n" +
                    formatReal(scale) + " Tz\n";
    if (vertical)
        s += "0 -1 1 0 " + formatReal(x0 + own * 0.5) + " " + formatReal(y1) + " Tm\n";
    else
        s += "1 0 0 1 " + formatReal(x0) + " " + formatReal(y0) + " Tm\n";
    s += "<" + hex + "> Tj\nET\n";
    c->content += s;
    return 0;
}

// Text extraction takes two lines for one block when their base lines lie within 1.5 times their size
// of each other. Lines set farther apart than that (1.6 times their size is common print) each make a
// block of their own, and blocks of single lines side by side (columns) are read across the page. So
// the invisible text of a block's lines is drawn at least at the block's line pitch over this share,
// though never more than kMostTextSizeRaise times the line's own size; each line still spans its box.
constexpr double kLinePitchOverTextSize = 1.4, kMostTextSizeRaise = 1.5;

// The median distance in points between the base lines of a block's consecutive lines; 0 for a block
// of one line.
double blockLinePitch(const _OcrBlockResults& blk, bool vertical, double ph, double pv) {
    std::vector<double> pitches;
    for (int l = 1; l < blk.lineCount; ++l) {
        const _OcrRect& a = blk.arrayLineResults[l - 1].rect;
        const _OcrRect& b = blk.arrayLineResults[l].rect;
        const double pitch =
            vertical ? std::abs(double(a.right) - b.right) / ph : std::abs(double(b.bottom) - a.bottom) / pv;
        if (pitch > 0) pitches.push_back(pitch);
    }
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + ptrdiff_t(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

int drawText(_OcrPageResults* ocr, QvPDFContext* c, int lang) {
    if (!c || !c->inPage || !ocr) return QVPDF_TEXT_NO_LINE;
    if (!ocr->analyzeImage) return QVPDF_TEXT_NO_LINE;
    const KELVAIMG& img = *ocr->analyzeImage;
    if (img.nXReso <= 0 || img.nYReso <= 0) return QVPDF_TEXT_NO_LINE;
    double ph = img.nXReso / 72.0, pv = img.nYReso / 72.0;
    int64_t H = img.nHeight, W = img.nWidth;
    if (ocr->blockCount == 0) return 0;
    if (!ocr->arrayBlockResults) return QVPDF_TEXT_NO_LINE;
    for (uint32_t b = 0; b < ocr->blockCount; ++b) {
        const _OcrBlockResults& blk = ocr->arrayBlockResults[b];
        if (blk.lineCount <= 0 || !blk.arrayLineResults) continue;
        bool vertical = blk.direction == 2;
        const double blockSize = blockLinePitch(blk, vertical, ph, pv) / kLinePitchOverTextSize;
        for (int l = 0; l < blk.lineCount; ++l) {
            const _OcrLineResults& line = blk.arrayLineResults[l];
            if (!line.text) continue;
            std::u32string text;
            for (size_t k = 0; k < 65536 && line.text[k]; ++k)
                if (validCodePoint(static_cast<uint32_t>(line.text[k])))
                    text += static_cast<char32_t>(line.text[k]);
            if (text.empty()) continue;
            // A vertical line takes its first character's size; a line without characters its own.
            int twips = vertical && line.arrayCharResults && line.charCount > 0
                            ? line.arrayCharResults[0].fontsize
                            : line.fontsize;
            int points = twips / 20;
            int64_t left = std::clamp<int64_t>(line.rect.left, 0, W),
                    right = std::clamp<int64_t>(line.rect.right, 0, W);
            int64_t top = std::clamp<int64_t>(line.rect.top, 0, H),
                    bottom = std::clamp<int64_t>(line.rect.bottom, 0, H);
            if (right <= left || bottom <= top) continue;
            double x0 = std::trunc(left / ph), y0 = std::trunc((H - bottom) / pv);
            double x1 = std::trunc(right / ph), y1 = std::trunc((H - top) / pv);
            const double drawn = points > 0 ? std::min(blockSize, kMostTextSizeRaise * points) : 0;
            int err = drawOneLine(c, text, x0, y0, x1, y1, vertical, lang, points, drawn);
            if (err) {
                PDFLOG(err, "err = " + std::to_string(err));
                if (err == QVPDF_TEXT_NO_FONT) return QVPDF_TEXT_NO_FONT;
            }
        }
    }
    return 0;
}

void runTextLayer(QvPDFContext* c, _OcrPageResults* ocr, int lang, int depth, int width, int height, int hRes,
                  int vRes) {
    if (!ocr) return;
    KELVAIMG temp{};
    bool tempUsed = false;
    if (!ocr->analyzeImage) {
        ocr->analyzeImage = &temp;
        tempUsed = true;
    }
    ocr->analyzeImage->nDepth = depth;
    ocr->analyzeImage->nWidth = width;
    ocr->analyzeImage->nHeight = height;
    ocr->analyzeImage->nXReso = hRes;
    ocr->analyzeImage->nYReso = vRes;
    int err = drawText(ocr, c, lang);
    if (err) PDFLOG(err, "DrawTextIntoPDFWithQuartz error!");
    if (tempUsed) ocr->analyzeImage = nullptr;
}

// An image's samples as a PDF image holds them: its rows without their padding, and 32-bit pixels
// without their unused first byte.
std::string imageSamplesForPdf(const QvImage& img, int components) {
    std::string out;
    const size_t row = img.bitsPerPixel == 1
                           ? (static_cast<size_t>(img.width) + 7) / 8
                           : static_cast<size_t>(img.width) * static_cast<size_t>(components);
    out.reserve(row * static_cast<size_t>(img.height));
    for (int y = 0; y < img.height; ++y) {
        const char* src = img.data.data() + static_cast<size_t>(y) * static_cast<size_t>(img.bytesPerRow);
        if (img.bitsPerPixel == 32)
            for (int x = 0; x < img.width; ++x)
                out.append(src + 4 * x + 1, 3);
        else
            out.append(src, row);
    }
    return out;
}

uint32_t writeImage(QvPDFContext* c, const QvImage& img) {
    uint32_t num = c->allocate();
    Object d = Object::dictionary();
    d.set("Type", Object::name("XObject"));
    d.set("Subtype", Object::name("Image"));
    d.set("Width", Object::integer(img.width));
    d.set("Height", Object::integer(img.height));
    if (img.jpeg) {
        d.set("ColorSpace",
              Object::name(img.components == 1 ? "DeviceGray"
                                               : (img.components == 3 ? "DeviceRGB" : "DeviceCMYK")));
        d.set("BitsPerComponent", Object::integer(8));
        if (img.components == 4 && img.adobeInverted) {
            Array dec;
            for (int k = 0; k < 4; ++k) {
                dec.push_back(Object::integer(1));
                dec.push_back(Object::integer(0));
            }
            d.set("Decode", Object::array(dec));
        }
        d.set("Filter", Object::name("DCTDecode"));
        if (img.fd >= 0 && img.data.empty() && !c->security)
            c->writeFileStream(num, d, img.fd, img.fileLength);
        else
            c->writeStream(num, d, img.data);
        return num;
    }
    const int comps = img.bitsPerPixel <= 8 ? 1 : 3;
    d.set("ColorSpace", Object::name(comps == 1 ? "DeviceGray" : "DeviceRGB"));
    d.set("BitsPerComponent", Object::integer(img.bitsPerPixel == 1 ? 1 : 8));
    if (img.bitsPerPixel == 1) {
        // 1-bit pages in fax Group 4, far smaller than Flate for scanned text, coded from the
        // image's rows where they lie.
        auto g4 = encodeFaxG4(img.data.data(), static_cast<size_t>(img.bytesPerRow), img.width, img.height);
        if (g4) {
            d.set("Filter", Object::name("CCITTFaxDecode"));
            d.set("DecodeParms", Object::dictionary({{"K", Object::integer(-1)},
                                                     {"Columns", Object::integer(img.width)},
                                                     {"Rows", Object::integer(img.height)}}));
            c->writeStream(num, d, *g4);
            return num;
        }
    }
    const std::string samples = imageSamplesForPdf(img, comps);
    auto z = CompressDataByFlateDecode(samples, 6);
    if (z) {
        d.set("Filter", Object::name("FlateDecode"));
        c->writeStream(num, d, *z);
    } else
        c->writeStream(num, d, samples);
    return num;
}

// ---- Copying objects of another file ----
Object copyValue(QvPDFContext* c, PdfFile& src, CopyMap& map, const Object& o, std::vector<uint32_t>& queue) {
    switch (o.type) {
    case ObjType::Ref: {
        auto it = map.numbers.find(o.ref.num);
        if (it != map.numbers.end()) return Object::reference(it->second, 0);
        Object target;
        if (!src.getObject(o.ref.num, target)) return Object::null();
        // Other pages of the source are never brought along: such references become null.
        if (target.isDict() && (target.get("Type").isName("Page") || target.get("Type").isName("Pages")))
            return Object::null();
        uint32_t n = c->allocate();
        map.numbers[o.ref.num] = n;
        queue.push_back(o.ref.num);
        return Object::reference(n, 0);
    }
    case ObjType::Array: {
        Object a = Object::array();
        for (const auto& e : *o.arr)
            a.arr->push_back(copyValue(c, src, map, e, queue));
        return a;
    }
    case ObjType::Dict:
    case ObjType::Stream: {
        Object d = o;
        d.dict = std::make_shared<Dict>();
        for (const auto& [k, v] : *o.dict) {
            if (k == "Parent") continue;
            d.dict->emplace_back(k, copyValue(c, src, map, v, queue));
        }
        return d;
    }
    default:
        return o;
    }
}

void drainCopies(QvPDFContext* c, PdfFile& src, CopyMap& map, std::vector<uint32_t>& queue) {
    while (!queue.empty()) {
        uint32_t srcNum = queue.back();
        queue.pop_back();
        Object o;
        src.getObject(srcNum, o);
        Object copy = copyValue(c, src, map, o, queue);
        uint32_t dst = map.numbers[srcNum];
        if (copy.isStream())
            c->writeStream(dst, copy, *o.stream);
        else
            c->writeObject(dst, copy);
    }
}

// A name beside the target that no file has yet: "name-1.pdf", "name-2.pdf", ...
bool linkUnderFreeName(const std::string& target, const std::function<bool(const std::string&)>& link,
                       std::string& out) {
    size_t slash = target.rfind('/');
    size_t dot = target.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = target.size();
    for (int k = 1; k <= 1000; ++k) {
        std::string name = target.substr(0, dot) + "-" + std::to_string(k) + target.substr(dot);
        if (link(name)) {
            out = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Makes the written file durable (a work file is left to the system) and gives it its name. A file that is
// complete but cannot take its name (another file appeared there, or naming failed) is kept under a free name
// beside it, whose path is logged and handed out; only a file that could not be written completely is
// dropped. Closes the file in every case.
int finishFile(QvPDFContext* c, char** outKeptPath) {
    int rc = QVPDF_NO_ERR;
    bool complete = !c->failed;
    if (complete && !c->workFile && ::fsync(c->fd) != 0) {
        rc = QVPDF_ERR_WRITE;
        PDFLOG(rc, "cannot flush the pdf file " + c->path + ": " + std::strerror(errno));
    }
    auto linkTo = [c](const std::string& name) {
        if (c->tempName.empty()) {
            std::string proc = "/proc/self/fd/" + std::to_string(c->fd);
            return ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }
        return ::link(c->tempName.c_str(), name.c_str()) == 0;
    };
    if (complete && rc == QVPDF_NO_ERR && !linkTo(c->path)) {
        rc = errno == EEXIST ? QVPDF_ERR_FILE_EXISTS : QVPDF_ERR_WRITE;
        PDFLOG(rc, "cannot name the pdf file " + c->path + ": " + std::strerror(errno));
    }
    if (complete && rc != QVPDF_NO_ERR) {
        std::string kept;
        if (linkUnderFreeName(c->path, linkTo, kept)) {
            PDFLOG(rc, "the pdf file is kept as " + kept);
            if (outKeptPath) *outKeptPath = strdup(kept.c_str());
        } else
            PDFLOG(rc, "cannot keep the pdf file " + c->path + ": " + std::strerror(errno));
    }
    if (!c->tempName.empty()) ::unlink(c->tempName.c_str());
    if (::close(c->fd) != 0 && rc == QVPDF_NO_ERR && complete) {
        // The name is given already; a failed close of a synced file loses nothing.
        PDFLOG(QVPDF_ERR_WRITE, "cannot close the pdf file " + c->path + ": " + std::strerror(errno));
    }
    c->fd = -1;
    if (!complete) {
        rc = QVPDF_ERR_WRITE;
        PDFLOG(rc, "fail to write pdf file " + c->path);
    }
    return rc;
}

} // namespace

size_t qv::pdf::openContextCount() {
    std::lock_guard<std::mutex> g(g_listLock);
    return g_arrQuartzPDFs ? g_arrQuartzPDFs->size() : 0;
}

extern "C" {

int QvSvcPDFCreateEmptyFileWithQuartz(const char* path, QvPDFContextRef* outHandle) {
    if (!path || !*path || !outHandle) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    struct stat st {};
    bool pending = false;
    {
        std::lock_guard<std::mutex> g(g_listLock);
        if (g_arrQuartzPDFs)
            for (QvPDFContext* o : *g_arrQuartzPDFs)
                if (o->open && o->path == path) pending = true;
    }
    if (pending || ::lstat(path, &st) == 0) {
        PDFLOG(QVPDF_ERR_FILE_EXISTS, "pdf file is exist");
        return QVPDF_ERR_FILE_EXISTS;
    }
    // The document is written into an unnamed file in the destination's folder and gets its
    // name only when it is complete, so that no half-written file is ever seen under it.
    std::string p = path;
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string tempName;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::string tmpl = dir + "/.qvpdf-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        fd = ::mkstemp(buf.data());
        if (fd >= 0) {
            tempName = buf.data();
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    if (fd < 0) {
        PDFLOG(QVPDF_ERR_FAILED, "fail to create CGContextRef");
        return QVPDF_ERR_FAILED;
    }
    auto* c = new QvPDFContext;
    c->path = path;
    c->fd = fd;
    c->tempName = tempName;
    c->write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    {
        std::lock_guard<std::mutex> g(g_listLock);
        if (!g_arrQuartzPDFs) g_arrQuartzPDFs = new std::vector<QvPDFContext*>;
        g_arrQuartzPDFs->push_back(c);
    }
    *outHandle = c;
    return 0;
}

int QvSvcPDFAddImageWithQuartz(QvPDFContextRef handle, QvImageRef image, _OcrPageResults* ocr, int langID,
                               int hRes, int vRes, QvRect pageRect) {
    if (!usable(handle) || !image || handle->inPage) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!(pageRect.width > 0) || !(pageRect.height > 0) || pageRect.width > 14400 * 100 ||
        pageRect.height > 14400 * 100) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (image->fd >= 0 && image->data.empty()) {
        // An image of a file: the file must still hold what it held when the image was made; with
        // a password set its bytes are needed in memory to be encrypted.
        struct stat st {};
        if (::fstat(image->fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < image->fileLength ||
            (handle->security && !image->loadFileBytes())) {
            PDFLOG(QVPDF_ERR_PAGE_DATA, "the image file is shorter than it was");
            return QVPDF_ERR_PAGE_DATA;
        }
    }
    beginPage(handle);
    uint32_t imgNum = writeImage(handle, *image);
    handle->content = "q\n" + formatReal(pageRect.width) + " 0 0 " + formatReal(pageRect.height) + " " +
                      formatReal(pageRect.x) + " " + formatReal(pageRect.y) + " cm\n/Im0 Do\nQ\n";
    runTextLayer(handle, ocr, langID, 0, image->width, image->height, hRes, vRes);
    Object xo = Object::dictionary();
    xo.set("Im0", Object::reference(imgNum, 0));
    endPage(handle, pageRect, xo);
    return 0;
}

int QvSvcPDFAddPDFPageWithQuartz(QvPDFContextRef handle, QvPDFPageRef page, _OcrPageResults* ocr,
                                 int langID) {
    if (!usable(handle) || !page || !page->doc || handle->inPage) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    QvPDFDocument* doc = page->doc;
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    PdfFile& f = doc->file;
    int depth = 0, hRes = 0, vRes = 0, w = 0, h = 0;
    int rc = QvSvcPDFGetPageSizeInfo(page, 1, &depth, &hRes, &vRes, &w, &h);
    if (rc != 0) return rc;
    PageBoxes crop;
    if (!pageBox(f, page->index, 1, crop)) return QVPDF_ERR_PAGE_DATA;
    int rot = std::abs(pageRotation(f, page->index)) % 360;
    double cw = std::fabs(crop.width()), ch = std::fabs(crop.height());
    double llx = std::min(crop.llx, crop.urx), lly = std::min(crop.lly, crop.ury);
    QvRect rect{0, 0, (rot == 90 || rot == 270) ? ch : cw, (rot == 90 || rot == 270) ? cw : ch};
    // The page's own rotation (clockwise) is applied so that its content stands upright.
    double pr = pageRotation(f, page->index);
    int r = static_cast<int>(pr) % 360;
    if (r < 0) r += 360;
    double a = 1, b = 0, cc = 0, d = 1, e = -llx, ff = -lly;
    if (r == 90) {
        a = 0, b = -1, cc = 1, d = 0, e = -lly, ff = llx + cw;
    } else if (r == 180) {
        a = -1, b = 0, cc = 0, d = -1, e = llx + cw, ff = lly + ch;
    } else if (r == 270) {
        a = 0, b = 1, cc = -1, d = 0, e = lly + ch, ff = -llx;
    }
    std::vector<Object> streams;
    Object pg = f.page(page->index);
    pageContentStreams(f, pg, streams);
    std::string content;
    for (const auto& s : streams) {
        std::string dec;
        if (!f.decodeStream(s, dec)) {
            PDFLOG(QVPDF_ERR_PAGE_DATA, "cannt get data from content stream");
            return QVPDF_ERR_PAGE_DATA;
        }
        content += dec;
        content += '\n';
    }
    beginPage(handle);
    CopyMap& map = handle->copies[doc->serial];
    std::vector<uint32_t> queue;
    Object resources = f.inherited(page->index, "Resources");
    Object form = Object::dictionary();
    form.set("Type", Object::name("XObject"));
    form.set("Subtype", Object::name("Form"));
    form.set("BBox", nameArrayBox(llx, lly, llx + cw, lly + ch));
    if (resources.isDict()) form.set("Resources", copyValue(handle, f, map, resources, queue));
    Object group = f.resolve(pg.get("Group"));
    if (group.isDict()) form.set("Group", copyValue(handle, f, map, group, queue));
    uint32_t formNum = handle->allocate();
    auto z = CompressDataByFlateDecode(content);
    if (z) form.set("Filter", Object::name("FlateDecode"));
    handle->writeStream(formNum, form, z ? *z : content);
    drainCopies(handle, f, map, queue);
    handle->content = "q\n" + formatReal(a) + " " + formatReal(b) + " " + formatReal(cc) + " " +
                      formatReal(d) + " " + formatReal(e) + " " + formatReal(ff) + " cm\n/Fm0 Do\nQ\n";
    runTextLayer(handle, ocr, langID, depth, w, h, hRes, vRes);
    Object xo = Object::dictionary();
    xo.set("Fm0", Object::reference(formNum, 0));
    endPage(handle, rect, xo);
    return 0;
}

int QvSvcPDFAddPDFPageWithQuartz_2(QvPDFContextRef handle, QvPDFPageRef page, _OcrPageResults* ocr,
                                   int langID, int rebuildMonochrome) {
    if (!usable(handle) || !page || !page->doc) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!rebuildMonochrome) return QvSvcPDFAddPDFPageWithQuartz(handle, page, ocr, langID);
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    bool oldMono = false;
    size_t len = 0;
    if (!qvpdfAcquireImage(page->doc, page->index, &data, &desc, nullptr, false, &oldMono, &len)) {
        PDFLOG(QVPDF_ERR_PAGE_DATA, "Acquire Image error!");
        return QVPDF_ERR_PAGE_DATA;
    }
    int rc;
    if (oldMono && data && desc && (*desc)->hRes > 0 && (*desc)->vRes > 0) {
        // The acquisition already inverted the samples to device grey (0 black, 1 white).
        const ImageDescription_QueltPDFLib& dd = **desc;
        int row = (dd.width + 7) / 8;
        QvImageRef img = nullptr;
        if (static_cast<uint64_t>(row) * static_cast<uint64_t>(dd.height) <= len)
            img = QvImageCreateWithSamples(dd.width, dd.height, 1, row, data);
        if (!img) {
            rc = QVPDF_ERR_PAGE_DATA;
        } else {
            QvRect r{0, 0, static_cast<double>(static_cast<int64_t>(dd.width) * 72 / dd.hRes),
                     static_cast<double>(static_cast<int64_t>(dd.height) * 72 / dd.vRes)};
            rc = QvSvcPDFAddImageWithQuartz(handle, img, ocr, langID, dd.hRes, dd.vRes, r);
            QvImageRelease(img);
        }
    } else
        rc = QvSvcPDFAddPDFPageWithQuartz(handle, page, ocr, langID);
    std::free(data);
    QvSvcPDFDisposeImageDescription(desc);
    return rc;
}

int DrawTextIntoPDFWithQuartz(_OcrPageResults* ocr, QvPDFContextRef handle, int langID) {
    if (!usable(handle)) return QVPDF_TEXT_NO_LINE;
    return drawText(ocr, handle, langID);
}

int DrawOneLine2PDFPage(const uint16_t* units, int count, QvPDFContextRef handle, int x0, int y0, int x1,
                        int y1, int vertical, int langID, int fontSize) {
    if (!units || count <= 0 || !usable(handle) || !handle->inPage) return QVPDF_TEXT_NO_LINE;
    std::u32string text;
    for (int k = 0; k < count; ++k) {
        uint32_t u = units[k];
        if (u >= 0xD800 && u < 0xDC00 && k + 1 < count && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[k + 1] - 0xDC00u);
            ++k;
        }
        if (validCodePoint(u)) text += static_cast<char32_t>(u);
    }
    return drawOneLine(handle, text, x0, y0, x1, y1, vertical != 0, langID, fontSize);
}

int GetFontIDLayout(int* ids, int* count, uint32_t systemVersion, int langID) {
    (void)systemVersion;
    (void)langID;
    if (!ids || !count) return QVPDF_TEXT_NO_LINE;
    // The fonts the text layer can use are looked up by name in its own registry, where every name
    // (the Japanese one of either system generation included) resolves to the one embedded
    // glyphless font: all six are found, in lookup order, and none is ever missing.
    for (int k = 0; k < 6; ++k)
        ids[k] = k + 1;
    *count = 6;
    return 0;
}

int DrawPDFForArabic(void* first, void* second, int value) {
    (void)value;
    return first && second ? 0 : 6;
}

const char* GetLanguageFontWithID(int langID) {
    loadOCRHandle();
    if (!g_ocrDLLModule) return nullptr;
    using CountFn = int (*)();
    using FontFn = const char* (*)(int, int*);
    auto count = reinterpret_cast<CountFn>(dlsym(g_ocrDLLModule, "QvSvcOCRHandler_languageCount"));
    auto font = reinterpret_cast<FontFn>(dlsym(g_ocrDLLModule, "QvSvcOCRHandler_languageFontWithID"));
    if (!count || !font) return nullptr;
    count();
    int err = 0;
    const char* name = font(langID, &err);
    return err == 0 ? name : nullptr;
}

int QvSvcPDFSetPasswordWithQuartz(QvPDFContextRef handle, const char* password) {
    std::lock_guard<std::mutex> g(g_listLock);
    if (!handle || !password || !*password || !known(handle) || !handle->open || !handle->pages.empty() ||
        handle->inPage || handle->security) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    auto security = std::make_unique<SecurityHandler>();
    Object encrypt;
    // Printing and copying stay allowed: the password guards the opening only.
    if (!security->setUpNewEncryption(password, -4, encrypt)) {
        PDFLOG(QVPDF_ERR_FAILED, "no encryption key");
        return QVPDF_ERR_FAILED;
    }
    handle->security = std::move(security);
    handle->encryptDict = encrypt;
    return 0;
}

int QvSvcPDFSetWorkFileWithQuartz(QvPDFContextRef handle) {
    std::lock_guard<std::mutex> g(g_listLock);
    if (!handle || !known(handle) || !handle->open) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    handle->workFile = true;
    return 0;
}

int QvSvcPDFSetPDFAttributeWithQuartz(QvPDFContextRef handle, const char* key, const char* value) {
    std::lock_guard<std::mutex> g(g_listLock);
    if (!handle || !key || !value || !known(handle) || !handle->open) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    for (auto& [k, v] : handle->attributes)
        if (k == key) {
            v = value;
            return 0;
        }
    handle->attributes.emplace_back(key, value);
    return 0;
}

int QvSvcPDFGetPDFAttributeWithQuartz(QvPDFContextRef handle, const char* key, const char** outValue) {
    std::lock_guard<std::mutex> g(g_listLock);
    if (!handle || !key || !outValue) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!g_arrQuartzPDFs) {
        PDFLOG(QVPDF_ERR_PARAMETER, "g_arrQuartzPDFs is NULL!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!known(handle) || !handle->open) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    *outValue = nullptr;
    for (auto& [k, v] : handle->attributes)
        if (k == key) *outValue = v.c_str();
    return 0;
}

int QvSvcPDFSavePDFWithQuartzStatus(QvPDFContextRef* handlePtr, char** outKeptPath) {
    if (outKeptPath) *outKeptPath = nullptr;
    if (!handlePtr || !*handlePtr) return QVPDF_ERR_PARAMETER;
    QvPDFContext* c = *handlePtr;
    {
        std::lock_guard<std::mutex> g(g_listLock);
        if (!known(c) || !c->open) return QVPDF_ERR_PARAMETER;
        c->open = false;
    }
    // Fonts of the text layer
    if (c->fontFile) {
        std::string font = buildGlyphlessFont();
        Object ff = Object::dictionary();
        ff.set("Length1", Object::integer(static_cast<int64_t>(font.size())));
        auto z = CompressDataByFlateDecode(font);
        ff.set("Filter", Object::name("FlateDecode"));
        c->writeStream(c->fontFile, ff, *z);
        // Every CID draws the one empty glyph.
        uint32_t maxCid = static_cast<uint32_t>(c->cids.size());
        std::string map;
        map.reserve((maxCid + 1) * 2);
        for (uint32_t k = 0; k <= maxCid; ++k) {
            map += '\0';
            map += static_cast<char>(k == 0 ? 0 : 1);
        }
        Object md = Object::dictionary();
        auto mz = CompressDataByFlateDecode(map);
        md.set("Filter", Object::name("FlateDecode"));
        c->writeStream(c->cidToGid, md, *mz);
        std::vector<std::pair<uint16_t, uint32_t>> byCid;
        for (auto [cp, cid] : c->cids)
            byCid.emplace_back(cid, cp);
        std::sort(byCid.begin(), byCid.end());
        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        char buf[64];
        for (size_t k = 0; k < byCid.size(); k += 100) {
            size_t n = std::min<size_t>(100, byCid.size() - k);
            cmap += std::to_string(n) + " beginbfchar\n";
            for (size_t j = k; j < k + n; ++j) {
                uint32_t cp = byCid[j].second;
                if (cp >= 0x10000) {
                    uint32_t v = cp - 0x10000;
                    std::snprintf(buf, sizeof buf, "<%04X> <%04X%04X>\n", byCid[j].first, 0xD800 + (v >> 10),
                                  0xDC00 + (v & 0x3FF));
                } else
                    std::snprintf(buf, sizeof buf, "<%04X> <%04X>\n", byCid[j].first, cp);
                cmap += buf;
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        c->writeStream(c->toUnicode, Object::dictionary(), cmap);
        for (auto& [name, fr] : c->fonts) {
            uint32_t desc = c->allocate();
            Object fd = Object::dictionary();
            fd.set("Type", Object::name("FontDescriptor"));
            fd.set("FontName", Object::name(name));
            fd.set("Flags", Object::integer(4));
            fd.set("FontBBox", Object::array({Object::integer(0), Object::integer(0), Object::integer(500),
                                              Object::integer(1000)}));
            fd.set("ItalicAngle", Object::integer(0));
            fd.set("Ascent", Object::integer(1000));
            fd.set("Descent", Object::integer(0));
            fd.set("CapHeight", Object::integer(1000));
            fd.set("StemV", Object::integer(80));
            fd.set("FontFile2", Object::reference(c->fontFile, 0));
            c->writeObject(desc, fd);
            Object cf = Object::dictionary();
            cf.set("Type", Object::name("Font"));
            cf.set("Subtype", Object::name("CIDFontType2"));
            cf.set("BaseFont", Object::name(name));
            Object csi = Object::dictionary();
            csi.set("Registry", Object::string("Adobe"));
            csi.set("Ordering", Object::string("Identity"));
            csi.set("Supplement", Object::integer(0));
            cf.set("CIDSystemInfo", csi);
            cf.set("FontDescriptor", Object::reference(desc, 0));
            cf.set("DW", Object::integer(500));
            cf.set("CIDToGIDMap", Object::reference(c->cidToGid, 0));
            c->writeObject(fr.cidFont, cf);
            Object t0 = Object::dictionary();
            t0.set("Type", Object::name("Font"));
            t0.set("Subtype", Object::name("Type0"));
            t0.set("BaseFont", Object::name(name + "-Identity-H"));
            t0.set("Encoding", Object::name("Identity-H"));
            t0.set("DescendantFonts", Object::array({Object::reference(fr.cidFont, 0)}));
            t0.set("ToUnicode", Object::reference(c->toUnicode, 0));
            c->writeObject(fr.type0, t0);
        }
    }
    Object pages = Object::dictionary();
    pages.set("Type", Object::name("Pages"));
    Array kids;
    kids.reserve(c->pages.size());
    for (uint32_t p : c->pages)
        kids.push_back(Object::reference(p, 0));
    pages.set("Kids", Object::array(std::move(kids)));
    pages.set("Count", Object::integer(static_cast<int64_t>(c->pages.size())));
    c->writeObject(2, pages);
    Object cat = Object::dictionary();
    cat.set("Type", Object::name("Catalog"));
    cat.set("Pages", Object::reference(2, 0));
    c->writeObject(1, cat);
    uint32_t infoNum = 0;
    if (!c->attributes.empty()) {
        infoNum = c->allocate();
        Object info = Object::dictionary();
        for (auto& [k, v] : c->attributes) {
            std::string key = k;
            if (key == "kCGPDFContextCreator")
                key = "Creator";
            else if (key == "kCGPDFContextKeywords")
                key = "Keywords";
            else if (key == "kCGPDFContextTitle")
                key = "Title";
            else if (key == "kCGPDFContextAuthor")
                key = "Author";
            else if (key == "kCGPDFContextSubject")
                key = "Subject";
            bool ascii = std::all_of(v.begin(), v.end(),
                                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
            if (ascii)
                info.set(key, Object::string(v));
            else {
                // Non-ASCII text as UTF-16BE with a byte order mark.
                std::string u = "\xFE\xFF";
                const auto* s = reinterpret_cast<const unsigned char*>(v.data());
                size_t i = 0, n = v.size();
                while (i < n) {
                    uint32_t cp = s[i];
                    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                    if (cp >= 0x80 && cp < 0xC0) {
                        cp = 0xFFFD;
                        extra = 0;
                    } else
                        cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
                    ++i;
                    for (int e = 0; e < extra && i < n; ++e, ++i)
                        cp = (cp << 6) | (s[i] & 0x3F);
                    if (cp >= 0x10000) {
                        uint32_t t = cp - 0x10000;
                        be16(u, 0xD800 + (t >> 10));
                        be16(u, 0xDC00 + (t & 0x3FF));
                    } else
                        be16(u, cp);
                }
                info.set(key, Object::string(u, true));
            }
        }
        c->writeObject(infoNum, info);
    }
    uint64_t xrefPos = c->pos;
    std::string x = "xref\n0 " + std::to_string(c->offsets.size()) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t k = 1; k < c->offsets.size(); ++k) {
        if (c->offsets[k] == 0 && k > 2)
            std::snprintf(line, sizeof line, "0000000000 00000 f \n");
        else
            std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(c->offsets[k]));
        x += line;
    }
    c->write(x);
    Object tr = Object::dictionary();
    tr.set("Size", Object::integer(static_cast<int64_t>(c->offsets.size())));
    tr.set("Root", Object::reference(1, 0));
    if (infoNum) tr.set("Info", Object::reference(infoNum, 0));
    std::string id;
    {
        uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^ c->pos ^
                        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c));
        for (int k = 0; k < 16; ++k) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            id += static_cast<char>(seed & 0xff);
        }
    }
    tr.set("ID", Object::array({Object::string(id, true), Object::string(id, true)}));
    if (c->security) tr.set("Encrypt", c->encryptDict);
    c->write("trailer\n" + serialize(tr) + "\nstartxref\n" + std::to_string(xrefPos) + "\n%%EOF\n");
    c->flush();
    int rc = finishFile(c, outKeptPath);
    // The document is finished: what its writing record holds goes now, not with the framework.
    {
        std::lock_guard<std::mutex> g(g_listLock);
        auto it = g_arrQuartzPDFs ? std::find(g_arrQuartzPDFs->begin(), g_arrQuartzPDFs->end(), c)
                                  : std::vector<QvPDFContext*>::iterator();
        if (g_arrQuartzPDFs && it != g_arrQuartzPDFs->end()) {
            g_arrQuartzPDFs->erase(it);
            {
                // Moved out and dropped: assigning an empty record would keep the strings' capacity.
                QvPDFContext contents(std::move(*c));
            }
            c->open = false;
            c->fd = -1;
            if (!g_retiredPDFs) g_retiredPDFs = new std::unordered_set<QvPDFContext*>();
            g_retiredPDFs->insert(c);
        } else {
            delete c; // the framework was freed while the document was being saved
        }
    }
    return rc;
}

void QvSvcPDFSavePDFWithQuartz(QvPDFContextRef* handlePtr) {
    char* kept = nullptr;
    QvSvcPDFSavePDFWithQuartzStatus(handlePtr, &kept);
    std::free(kept);
}

void QvSvcPDFFreeFramework(void) {
    std::lock_guard<std::mutex> g(g_listLock);
    if (!g_arrQuartzPDFs) return;
    for (auto it = g_arrQuartzPDFs->rbegin(); it != g_arrQuartzPDFs->rend(); ++it) {
        QvPDFContext* c = *it;
        if (!c->open) continue; // being saved on another thread: its save frees it
        if (c->fd >= 0) {
            // Never saved: the unfinished file is not left behind.
            ::close(c->fd);
            if (!c->tempName.empty()) ::unlink(c->tempName.c_str());
        }
        delete c;
    }
    delete g_arrQuartzPDFs;
    g_arrQuartzPDFs = nullptr;
    if (g_retiredPDFs)
        for (QvPDFContext* c : *g_retiredPDFs)
            delete c;
    delete g_retiredPDFs;
    g_retiredPDFs = nullptr;
}

} // extern "C"
