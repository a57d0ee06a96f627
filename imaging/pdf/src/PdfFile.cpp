/*
 * Reads the object structure of a PDF. load or loadData sets data_, then parse reads the
 * cross-reference sections, or rebuilds them by scanning when not strict, and sets up decryption.
 * getObject then finds objects through xref_, in the file or in an object stream, and keeps the
 * smaller ones in cache_; resolve, the stream filters and the page list, built on first use, rest
 * on it. Once a password fits, what was cached before is dropped and read again. Failures leave a
 * text in error_. Reading changes these members, so threads sharing a PdfFile need a lock.
 */
#include "PdfFile.h"

#include "Crypt.h"
#include "Helpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::pdf {

namespace {
constexpr uint64_t kMaxFile = 1ull << 32;
// Bounds object numbers, since addEntry sizes xref_ by the largest one: a single absurd number
// must not claim gigabytes.
constexpr uint32_t kMaxObjects = 10'000'000;
// Streams at least this long (page images) are read from the file each time they are asked for
// and never kept with the document.
constexpr size_t kUncachedStream = 256 * 1024;
// What was read of a mapped file goes from memory once it spans this much.
constexpr uint64_t kTouchedSpan = 16u << 20;

// Reading stops at the first character that is no digit; without a digit the result is 0.
uint64_t decimalAt(std::string_view d, size_t pos) {
    uint64_t v = 0;
    std::from_chars(d.data() + pos, d.data() + d.size(), v);
    return v;
}

// A cross-reference entry as writers write it, "oooooooooo ggggg n": ten digits, five digits and
// the kind, ending there. False for anything else, which is read token by token.
bool entryAt(std::string_view d, size_t q, int64_t& offset, int64_t& generation, char& kind) {
    // The length is tested first, so that the fixed positions can be read: ten digits at 0 to 9, a
    // space at 10, five digits at 11 to 15, a space at 16 and the kind at 17, as in "0000000017
    // 00000 n".
    if (q + 18 > d.size() || d[q + 10] != ' ' || d[q + 16] != ' ' || (d[q + 17] != 'n' && d[q + 17] != 'f'))
        return false;
    // The kind must end there; a longer word such as "nx" is left to the token reader.
    if (q + 18 < d.size() && !isPdfWhite(static_cast<unsigned char>(d[q + 18])) &&
        !isPdfDelim(static_cast<unsigned char>(d[q + 18])))
        return false;
    int64_t o = 0, g = 0;
    for (size_t k = 0; k < 10; ++k) {
        const char c = d[q + k];
        if (c < '0' || c > '9') return false;
        o = o * 10 + (c - '0');
    }
    for (size_t k = 11; k < 16; ++k) {
        const char c = d[q + k];
        if (c < '0' || c > '9') return false;
        g = g * 10 + (c - '0');
    }
    offset = o;
    generation = g;
    kind = d[q + 17];
    return true;
}

// The keyword must be followed by white space, a delimiter or the end of the data, so "xref"
// matches before a line break but not in "xrefs".
bool matchKeyword(std::string_view d, size_t pos, const char* kw) {
    size_t n = std::strlen(kw);
    if (pos + n > d.size() || d.compare(pos, n, kw) != 0) return false;
    return pos + n == d.size() || isPdfWhite(static_cast<unsigned char>(d[pos + n])) ||
           isPdfDelim(static_cast<unsigned char>(d[pos + n]));
}
} // namespace

PdfFile::PdfFile() = default;
PdfFile::~PdfFile() {
    unmap();
}

// The touched range is reset to empty, with begin at the maximum and end at 0, so that the first
// min and max in touched set both. Views into the mapping end here.
void PdfFile::unmap() {
    if (map_) ::munmap(const_cast<char*>(map_), mapLen_);
    map_ = nullptr;
    mapLen_ = 0;
    touchedBegin_ = ~0ull;
    touchedEnd_ = 0;
}

// Gives back only pages lying wholly inside the range, so neighbouring data stay in memory: with
// 4096-byte pages, 5000 to 20000 becomes 8192 to 16384. The mapping stays valid, and a later
// access reads the file again.
void PdfFile::dropPages(uint64_t begin, uint64_t end) const {
    if (!map_ || end > mapLen_ || begin >= end) return;
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t b = (begin + page - 1) / page * page, e = end / page * page;
    if (e > b) ::madvise(const_cast<char*>(map_) + b, static_cast<size_t>(e - b), MADV_DONTNEED);
}

void PdfFile::touched(uint64_t begin, uint64_t end) const {
    if (!map_ || begin >= end) return;
    touchedBegin_ = std::min(touchedBegin_, begin);
    touchedEnd_ = std::max(touchedEnd_, std::min<uint64_t>(end, mapLen_));
    // The span runs from the lowest to the highest byte seen since the last drop, not over the
    // bytes read: two small objects 20 MiB apart reach the limit at once.
    if (touchedEnd_ - touchedBegin_ < kTouchedSpan) return;
    // Whole pages, those at the ends too: what is still needed is read again from the file.
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t b = touchedBegin_ / page * page,
                   e = std::min<uint64_t>((touchedEnd_ + page - 1) / page * page,
                                          (mapLen_ + page - 1) / page * page);
    ::madvise(const_cast<char*>(map_) + b, static_cast<size_t>(e - b), MADV_DONTNEED);
    touchedBegin_ = ~0ull;
    touchedEnd_ = 0;
}

bool PdfFile::load(const std::string& path, bool strict) {
    path_ = path;
    unmap();
    owned_.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kMaxFile) {
        if (fd >= 0) ::close(fd);
        error_ = "cannot read file";
        return false;
    }
    // mmap refuses a length of 0, so an empty file takes the path through ReadWholeFile and is
    // then turned down by parseXref as too short.
    if (st.st_size > 0) {
        void* m = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m != MAP_FAILED) {
            map_ = static_cast<const char*>(m);
            mapLen_ = static_cast<size_t>(st.st_size);
        }
    }
    ::close(fd);
    // Where the file cannot be mapped, it is read into owned_ instead; the rest of the class sees
    // only data_ and works the same way.
    if (!map_) {
        std::string d;
        if (!ReadWholeFile(path, d, kMaxFile)) {
            error_ = "cannot read file";
            return false;
        }
        return loadData(std::move(d), strict);
    }
    ::madvise(const_cast<char*>(map_), mapLen_, MADV_RANDOM);
    // data_ is only a view: it holds as long as the mapping does. The mapping itself does not need
    // the descriptor closed above.
    data_ = std::string_view(map_, mapLen_);
    return parse(strict);
}

bool PdfFile::loadData(std::string data, bool strict) {
    unmap();
    // The bytes are moved into owned_ before the view is taken, because data_ must point at their
    // final place.
    owned_ = std::move(data);
    data_ = owned_;
    return parse(strict);
}

bool PdfFile::parse(bool strict) {
    strict_ = strict;
    // Files with a damaged cross-reference are still read, as other tools read them: the objects
    // are found by scanning the file. A table that reads but leads to no catalog is damaged too.
    bool tableRead = parseXref();
    if (tableRead && !strict_) {
        // Tests that the table really leads to a dictionary. Strict reading leaves this out and
        // takes the table as it stands.
        const bool catalog = resolve(trailer_.get("Root")).isDict();
        // Read before the security handler is set up: nothing of it may be kept decoded.
        cache_.clear();
        objstms_.clear();
        if (!catalog) {
            error_ = "the catalog cannot be read";
            tableRead = false;
        }
    }
    if (!tableRead) {
        // In strict mode the error from parseXref stands, and no scan is tried.
        if (strict_ || !reconstruct()) return false;
        reconstructed_ = true;
    }
    // Comes last because it needs the final trailer_. An encrypted file whose password is still
    // unknown also returns true here and stays locked.
    if (!setupSecurity()) return false;
    return true;
}

// Lists each "n g obj" header in file order, including several for one number; both callers count
// on that order to prefer the later definition. The search also stops at "endobj", which falls out
// because no digits stand before its "obj".
std::vector<std::pair<uint32_t, XrefEntry>> PdfFile::scanHeaders() const {
    std::vector<std::pair<uint32_t, XrefEntry>> found;
    size_t dropped = 0;
    for (size_t pos = data_.find("obj"); pos != std::string_view::npos; pos = data_.find("obj", pos + 3)) {
        // A scan of a large file keeps only the part it is reading in memory.
        if (pos - dropped > (64u << 20)) {
            // The last 4 KiB before pos are kept, since the walk back over the two numbers may
            // still need them.
            dropPages(dropped, pos - 4096);
            dropped = pos - 4096;
        }
        if (pos + 3 < data_.size() && !isPdfWhite(static_cast<unsigned char>(data_[pos + 3])) &&
            !isPdfDelim(static_cast<unsigned char>(data_[pos + 3])))
            continue;
        // Walk back over "n g ".
        size_t p = pos;
        // Steps back over white space and then over digits, leaving q on the first digit. It fails
        // when there are no digits or more than ten. For "12 0 obj" the first call finds 0 and the
        // second finds 12.
        auto backNumber = [&](size_t& q) -> bool {
            while (q > 0 && isPdfWhite(static_cast<unsigned char>(data_[q - 1])))
                --q;
            size_t end = q;
            while (q > 0 && data_[q - 1] >= '0' && data_[q - 1] <= '9')
                --q;
            return q < end && end - q <= 10;
        };
        size_t g = p;
        if (!backNumber(g)) continue;
        size_t n = g;
        if (!backNumber(n)) continue;
        // The number must stand by itself: in "x12 0 obj" the 12 is part of another word.
        if (n > 0 && !isPdfWhite(static_cast<unsigned char>(data_[n - 1])) &&
            !isPdfDelim(static_cast<unsigned char>(data_[n - 1])))
            continue;
        uint64_t num = decimalAt(data_, n);
        uint64_t gen = decimalAt(data_, g);
        // Object 0 is the head of the free list and cannot be a real object; generations go up to
        // 65535.
        if (num == 0 || num >= kMaxObjects || gen > 65535) continue;
        XrefEntry e;
        e.type = 1;
        e.field2 = n;
        e.field3 = static_cast<uint32_t>(gen);
        found.emplace_back(static_cast<uint32_t>(num), e);
    }
    return found;
}

// Only looks at the header and leaves error_ alone. getObject uses it to tell a wrong table offset
// from an object that is in its place but damaged.
bool PdfFile::headerAt(uint64_t offset, uint32_t& num) const {
    if (offset >= data_.size()) return false;
    Lexer lx(data_, static_cast<size_t>(offset));
    Token n = lx.next(), g = lx.next(), kw = lx.next();
    if (n.type != TokType::Int || g.type != TokType::Int || kw.type != TokType::Keyword || kw.text != "obj" ||
        n.i < 0 || n.i >= kMaxObjects)
        return false;
    num = static_cast<uint32_t>(n.i);
    return true;
}

bool PdfFile::relocate(uint32_t num, uint32_t gen, uint64_t& offset) {
    // The whole file is scanned once, on the first miss, and the headers are kept for later
    // misses. The flag is set even if nothing is found, so the scan is not repeated.
    if (!headersScanned_) {
        headersScanned_ = true;
        for (const auto& [n, e] : scanHeaders())
            headers_[n].emplace_back(e.field3, e.field2);
    }
    auto it = headers_.find(num);
    if (it == headers_.end()) return false;
    // The last definition in the file, of the entry's generation when there is one.
    const auto& list = it->second;
    // With generation 0 at 500, generation 1 at 900 and generation 0 at 1500, asking for 0 gives
    // 1500, for 1 gives 900, and for 2 gives the last one, 1500.
    auto match = std::find_if(list.rbegin(), list.rend(), [&](const auto& p) { return p.first == gen; });
    offset = match != list.rend() ? match->second : list.back().second;
    return true;
}

bool PdfFile::reconstruct() {
    // The attempts below overwrite error_; the reason the table was rejected is put back if the
    // rebuilding fails too.
    std::string why = error_;
    xref_.clear();
    sections_.clear();
    cache_.clear();
    locations_.clear();
    objstms_.clear();
    Object trailer;
    // Later definitions win, as an incremental update would have it.
    std::vector<std::pair<uint32_t, XrefEntry>> found = scanHeaders();
    // Walked from the end because addEntry keeps the first entry it gets for a number, so the last
    // definition in the file must arrive first.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        addEntry(it->first, it->second);
    // Objects held in object streams.
    for (uint32_t n = 1; n < xref_.size(); ++n) {
        // xref_ can grow inside this loop through addEntry. The entries added for objects in
        // streams have type 2 and are passed over here.
        if (!xref_[n].set || xref_[n].type != 1) continue;
        Object o;
        if (!parseIndirectAt(xref_[n].field2, n, o, nullptr, false) || !o.isStream()) continue;
        if (o.get("Type").isName("XRef")) {
            // The dictionary of a cross-reference stream doubles as a trailer; it is kept in case
            // no usable "trailer" keyword turns up below.
            if (trailer.isNull() && o.get("Root").isRef()) trailer = o;
            continue;
        }
        if (!o.get("Type").isName("ObjStm")) continue;
        std::string d;
        if (!decodeStream(o, d)) continue;
        Object cnt = o.get("N");
        Lexer lx(d);
        for (int64_t k = 0; cnt.type == ObjType::Int && k < cnt.i && k < 100000; ++k) {
            // The stream begins with pairs of object number and offset. Only the number and its
            // position k are recorded; loadFromObjStm reads the offsets when the object is wanted.
            Token a = lx.next(), b = lx.next();
            if (a.type != TokType::Int || b.type != TokType::Int || a.i <= 0 || a.i >= kMaxObjects) break;
            XrefEntry e;
            e.type = 2;
            e.field2 = n;
            e.field3 = static_cast<uint32_t>(k);
            // A number that already has a plain header keeps it, since addEntry does not replace
            // entries.
            addEntry(static_cast<uint32_t>(a.i), e);
        }
    }
    // Searches backwards for the last trailer dictionary whose /Root is a reference, and prefers
    // it to one taken from a cross-reference stream.
    size_t tpos = data_.rfind("trailer");
    while (tpos != std::string_view::npos) {
        Lexer lx(data_, tpos + 7);
        Object t;
        if (parseObject(lx, t) && t.type == ObjType::Dict && t.get("Root").isRef()) {
            trailer = t;
            break;
        }
        // At position 0 there is nothing further back, and tpos - 1 would wrap to a search of the
        // whole file.
        tpos = tpos ? data_.rfind("trailer", tpos - 1) : std::string_view::npos;
    }
    if (trailer.isNull() || !trailer.get("Root").isRef()) {
        // No trailer: look for the catalog itself.
        for (uint32_t n = 1; n < xref_.size() && trailer.isNull(); ++n) {
            Object o;
            if (xref_[n].set && xref_[n].type == 1 &&
                parseIndirectAt(xref_[n].field2, n, o, nullptr, false) && o.isDict() &&
                o.get("Type").isName("Catalog")) {
                trailer = Object::dictionary();
                trailer.set("Root", Object::reference(n, xref_[n].field3));
            }
        }
    }
    if (trailer.isNull() || !trailer.get("Root").isRef()) {
        error_ = why;
        return false;
    }
    // The trailer may be a whole cross-reference stream object. It is cloned and made a plain
    // dictionary, without the stream bytes, so that the object it came from is not changed.
    trailer_ = trailer.clone();
    trailer_.type = ObjType::Dict;
    trailer_.stream.reset();
    XrefSection sec;
    sec.trailer = trailer_;
    sections_.push_back(sec);
    return true;
}

// The first entry for a number wins, so callers must add sections from newest to oldest. xref_
// grows as needed, and the numbers in between stay unset.
void PdfFile::addEntry(uint32_t num, const XrefEntry& e) {
    if (num == 0 || num >= kMaxObjects) return;
    if (num >= xref_.size()) xref_.resize(num + 1);
    if (xref_[num].set) return; // a newer section already defined it (free entries stay free)
    xref_[num] = e;
    xref_[num].set = true;
}

bool PdfFile::parseXref() {
    if (data_.size() < 8) {
        error_ = "file too short";
        return false;
    }
    // The keyword must lie in the last 2048 bytes; one found further up is not taken as the file's
    // end marker.
    size_t tailStart = data_.size() > 2048 ? data_.size() - 2048 : 0;
    size_t sx = data_.rfind("startxref");
    if (sx == std::string_view::npos || sx < tailStart) {
        error_ = "cannt find startxref";
        return false;
    }
    // Skips the nine letters of "startxref" to reach the offset.
    Lexer lx(data_, sx + 9);
    Token t = lx.next();
    if (t.type != TokType::Int || t.i < 0 || static_cast<uint64_t>(t.i) >= data_.size()) {
        error_ = "startxref offset out of range";
        return false;
    }
    std::set<uint64_t> visited;
    // Fills sections_ newest first, and xref_ along with it.
    if (!readSection(static_cast<uint64_t>(t.i), visited, 0)) return false;
    if (sections_.empty()) {
        error_ = "no cross-reference section";
        return false;
    }
    trailer_ = sections_.front().trailer.clone();
    trailer_.type = ObjType::Dict;
    trailer_.stream.reset();
    // The newest trailer counts, but keys it leaves out are taken from the newest older section
    // that has them. Without this an update with a short trailer would lose /Encrypt or /ID.
    for (const char* key : {"Root", "Info", "ID", "Encrypt"})
        if (!trailer_.find(key))
            for (const auto& s : sections_)
                if (s.trailer.find(key)) {
                    trailer_.set(key, s.trailer.get(key));
                    break;
                }
    if (!trailer_.get("Root").isRef()) {
        error_ = "no catalog";
        return false;
    }
    return true;
}

// Follows the /Prev chain in a loop, from the newest section to the oldest, which gives addEntry
// the order it needs.
bool PdfFile::readSection(uint64_t offset, std::set<uint64_t>& visited, int depth) {
    while (true) {
        if (offset >= data_.size()) {
            error_ = "section offset past the end";
            return false;
        }
        // An offset seen before means the chain runs in a circle; the depth limit also ends a very
        // long chain of different offsets.
        if (!visited.insert(offset).second || depth > 10000) {
            error_ = "cross-reference /Prev loop";
            return false;
        }
        ++depth;
        XrefSection sec;
        sec.offset = offset;
        Lexer lx(data_, static_cast<size_t>(offset));
        lx.skipWhitespace();
        // A section begins either with the word "xref" and a table in plain text, or with the
        // header of a cross-reference stream object.
        if (matchKeyword(data_, lx.pos(), "xref")) {
            sec.offset = lx.pos();
            lx.seek(lx.pos() + 4);
            if (!readClassicTable(lx, sec)) return false;
            Object xs = sec.trailer.get("XRefStm");
            sections_.push_back(sec);
            if (xs.type == ObjType::Int && xs.i > 0 && static_cast<uint64_t>(xs.i) < data_.size()) {
                XrefSection hs;
                // The extra stream of a hybrid file is read after the table and before /Prev, so
                // its entries rank between the two. Its dictionary is not added to sections_, and
                // /Prev is taken from the table's trailer.
                if (!readXrefStream(static_cast<uint64_t>(xs.i), hs, true)) return false;
            }
        } else {
            if (!readXrefStream(lx.pos(), sec, true)) return false;
            sections_.push_back(sec);
        }
        const Object* prevEntry = sections_.back().trailer.find("Prev");
        if (!prevEntry || prevEntry->type == ObjType::Null) return true;
        // A /Prev that is no offset leaves the earlier sections unknown: the table is damaged.
        const Object prev = *prevEntry;
        if (prev.type != ObjType::Int || prev.i < 0) {
            error_ = "bad /Prev";
            return false;
        }
        offset = static_cast<uint64_t>(prev.i);
    }
}

// Entries are collected first and added only after the trailer has been read, so a table that
// breaks off adds nothing to xref_.
bool PdfFile::readClassicTable(Lexer& lx, XrefSection& sec) {
    std::vector<std::pair<uint32_t, XrefEntry>> entries;
    for (;;) {
        Token a = lx.next();
        // Subsections, each headed by a first number and a count, follow one another until the
        // word "trailer".
        if (a.type == TokType::Keyword && a.text == "trailer") break;
        Token b = lx.next();
        if (a.type != TokType::Int || b.type != TokType::Int || a.i < 0 || b.i < 0 ||
            a.i + b.i > kMaxObjects) {
            error_ = "bad cross-reference subsection";
            return false;
        }
        // Room for the entries the rest of the file can hold (each takes 18 bytes at least).
        entries.reserve(entries.size() +
                        std::min<size_t>(static_cast<size_t>(b.i),
                                         (data_.size() - std::min(data_.size(), lx.pos())) / 18));
        for (int64_t k = 0; k < b.i; ++k) {
            int64_t offset = 0, generation = 0;
            char kindChar = 0;
            lx.skipWhitespace();
            const size_t q = lx.pos();
            if (entryAt(data_, q, offset, generation, kindChar))
                lx.seek(q + 18); // the usual fixed-width entry, read as its three tokens would be
            else {
                Token off = lx.next(), gen = lx.next(), kind = lx.next();
                if (off.type != TokType::Int || gen.type != TokType::Int || kind.type != TokType::Keyword ||
                    (kind.text != "n" && kind.text != "f")) {
                    error_ = "cut cross-reference entry";
                    return false;
                }
                offset = off.i;
                generation = gen.i;
                kindChar = kind.text[0];
            }
            // A free entry's generation names no object: several writers give the head of the
            // free list 65536, which is taken as the free entry it is.
            if (offset < 0 || generation < 0 || (kindChar == 'n' && generation > 65535) ||
                generation > 99999) {
                error_ = "cut cross-reference entry";
                return false;
            }
            XrefEntry e;
            e.type = kindChar == 'n' ? 1 : 0;
            e.field2 = static_cast<uint64_t>(offset);
            // Only a free entry can still exceed 65535 here, and it is cut to that value.
            e.field3 = static_cast<uint32_t>(std::min<int64_t>(generation, 65535));
            // Checked for entries in use only: in a free entry this field is the number of the
            // next free object, not an offset.
            if (e.type == 1 && (e.field2 >= data_.size())) {
                error_ = "object offset past the end";
                return false;
            }
            entries.emplace_back(static_cast<uint32_t>(a.i + k), e);
        }
    }
    Object tr;
    if (!parseObject(lx, tr) || tr.type != ObjType::Dict) {
        error_ = "bad trailer";
        return false;
    }
    sec.trailer = tr;
    sec.end = lx.pos();
    sec.isStream = false;
    for (auto& [n, e] : entries)
        addEntry(n, e);
    return true;
}

bool PdfFile::readXrefStream(uint64_t offset, XrefSection& sec, bool addEntries) {
    Object st;
    ObjLocation loc;
    // An expected number of 0 accepts whatever object stands there. Decryption is off because
    // cross-reference streams are not encrypted, and their dictionary is needed to find the key.
    if (!parseIndirectAt(offset, 0, st, &loc, false) || !st.isStream() || !st.get("Type").isName("XRef")) {
        if (error_.empty()) error_ = "bad cross-reference stream";
        error_ = "bad cross-reference stream";
        return false;
    }
    sec.offset = loc.headerStart;
    sec.end = loc.end;
    sec.isStream = true;
    sec.trailer = st;
    std::string raw;
    if (!decodeStream(st, raw)) {
        error_ = "cannot decode cross-reference stream";
        return false;
    }
    Object w = st.get("W");
    if (!w.isArray() || w.arr->size() < 3) {
        error_ = "bad /W";
        return false;
    }
    int wd[3];
    for (int k = 0; k < 3; ++k) {
        const Object& x = (*w.arr)[static_cast<size_t>(k)];
        if (x.type != ObjType::Int || x.i < 0 || x.i > 8) {
            error_ = "bad /W";
            return false;
        }
        wd[k] = static_cast<int>(x.i);
    }
    // The three widths in /W make one entry. With widths 1, 2 and 1 an entry takes 4 bytes, and 01
    // 02 10 00 reads as type 1, offset 528 and generation 0.
    size_t esz = static_cast<size_t>(wd[0] + wd[1] + wd[2]);
    if (esz == 0) {
        error_ = "bad /W";
        return false;
    }
    std::vector<std::pair<int64_t, int64_t>> ranges;
    Object idx = st.get("Index");
    Object size = st.get("Size");
    // /Index holds pairs of first number and count; without it the entries run from 0 up to /Size.
    if (idx.isArray()) {
        for (size_t k = 0; k + 1 < idx.arr->size(); k += 2)
            ranges.emplace_back(static_cast<int64_t>((*idx.arr)[k].number()),
                                static_cast<int64_t>((*idx.arr)[k + 1].number()));
    } else
        ranges.emplace_back(0, static_cast<int64_t>(size.number()));
    size_t pos = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (auto [start, count] : ranges) {
        if (start < 0 || count < 0 || start + count > kMaxObjects) {
            error_ = "bad /Index";
            return false;
        }
        for (int64_t k = 0; k < count; ++k) {
            if (pos + esz > raw.size()) {
                error_ = "cut cross-reference stream entry";
                return false;
            }
            // A first field of width 0 means type 1, as the format defines; the other fields read
            // as 0 when their width is 0.
            uint64_t f1 = wd[0] ? IntInData(p + pos, static_cast<size_t>(wd[0])) : 1;
            uint64_t f2 = IntInData(p + pos + wd[0], static_cast<size_t>(wd[1]));
            uint64_t f3 = IntInData(p + pos + wd[0] + wd[1], static_cast<size_t>(wd[2]));
            pos += esz;
            if (f1 > 2) continue; // reserved types are treated as null references
            XrefEntry e;
            e.type = static_cast<uint8_t>(f1);
            e.field2 = f2;
            // The third field is a generation for type 1 and a position in the object stream for
            // type 2; XrefEntry keeps 32 bits of it.
            if (f3 > 0xffffffffULL) {
                error_ = "cross-reference field too large";
                return false;
            }
            e.field3 = static_cast<uint32_t>(f3);
            if (e.type == 1 && e.field2 >= data_.size()) {
                error_ = "object offset past the end";
                return false;
            }
            if (addEntries) addEntry(static_cast<uint32_t>(start + k), e);
        }
    }
    return true;
}

// Reads a whole indirect object: header, value, stream bytes if there are some, and endobj. loc
// receives its extent in the file and numOut the number found. In strict mode a departure from the
// expected form is an error; otherwise the object is accepted where possible and its number noted
// in repaired_.
bool PdfFile::parseIndirectAt(uint64_t offset, uint32_t expectNum, Object& out, ObjLocation* loc,
                              bool decrypt, uint32_t* numOut) {
    Lexer lx(data_, static_cast<size_t>(offset));
    Token n = lx.next();
    Token g = lx.next();
    Token kw = lx.next();
    if (n.type != TokType::Int || g.type != TokType::Int || kw.type != TokType::Keyword || kw.text != "obj" ||
        n.i < 0 || (expectNum && static_cast<uint64_t>(n.i) != expectNum)) {
        error_ = "no object at offset " + std::to_string(offset);
        return false;
    }
    uint32_t num = static_cast<uint32_t>(n.i), gen = static_cast<uint32_t>(g.i);
    if (numOut) *numOut = num;
    if (loc) loc->headerStart = n.begin;
    Object o;
    if (!parseObject(lx, o, 0, !strict_)) {
        error_ = "syntax error in object " + std::to_string(num);
        return false;
    }
    if (lx.mended) repaired_.insert(num); // written anew from what was read
    size_t afterObj = lx.pos();
    Token next = lx.next();
    if (o.type == ObjType::Dict && next.type == TokType::Keyword && next.text == "stream") {
        // The data begin after the line end that follows "stream": CR LF, LF alone or CR alone.
        // Where neither is there, they begin right after the word.
        size_t p = next.end;
        if (p < data_.size() && data_[p] == '\r') ++p;
        if (p < data_.size() && data_[p] == '\n') ++p;
        const Object* lenObj = o.find("Length");
        int64_t len = -1;
        if (lenObj && lenObj->type == ObjType::Int)
            len = lenObj->i;
        else if (lenObj && lenObj->isRef()) {
            // A stream that names itself as its length has none: it is found by its endstream.
            if (lenObj->ref.num == num && strict_) {
                error_ = "self-referencing /Length";
                return false;
            }
            Object lv;
            // Reading the length may load another object. A circle of lengths across several
            // objects is stopped by loading_ in getObject, and the length then counts as unknown.
            if (lenObj->ref.num != num && getObject(lenObj->ref.num, lv) && lv.type == ObjType::Int)
                len = lv.i;
        }
        size_t dataEnd = 0;
        bool good = false;
        // A length is believed only if "endstream" is the next token after that many bytes: with
        // data at 500 and a length of 100, the keyword must follow at 600, with white space
        // allowed before it.
        if (len >= 0 && static_cast<uint64_t>(len) <= data_.size() - p) {
            Lexer el(data_, p + static_cast<size_t>(len));
            Token es = el.next();
            if (es.type == TokType::Keyword && es.text == "endstream") {
                good = true;
                dataEnd = p + static_cast<size_t>(len);
                lx.seek(es.end);
            }
        }
        if (!good) {
            if (strict_) {
                error_ = len < 0 ? "missing /Length" : "stream length does not reach endstream";
                return false;
            }
            // A /Length that lies: the data are taken up to their endstream, looked for no
            // further than the end of the file. A length that fits the file and is followed by the
            // object's end before any endstream keeps its data: the keyword itself is damaged.
            // Without either the object is damaged.
            size_t es = data_.find("endstream", p);
            const bool fits = len >= 0 && static_cast<uint64_t>(len) <= data_.size() - p;
            const size_t eo =
                fits ? data_.find("endobj", p + static_cast<size_t>(len)) : std::string_view::npos;
            repaired_.insert(num);
            if (fits && eo != std::string_view::npos && (es == std::string_view::npos || es > eo)) {
                dataEnd = p + static_cast<size_t>(len);
                lx.seek(dataEnd);
            } else if (es == std::string_view::npos) {
                dropPages(p, data_.size());
                error_ = "no endstream";
                return false;
            } else {
                dataEnd = es;
                // One line end before "endstream" belongs to the keyword, not to the data: CR LF
                // loses both characters, a single LF or CR just one.
                if (dataEnd > p && data_[dataEnd - 1] == '\n') --dataEnd;
                if (dataEnd > p && data_[dataEnd - 1] == '\r') --dataEnd;
                lx.seek(es + 9);
            }
        }
        o.type = ObjType::Stream;
        // The object gets its own copy of the bytes, so it does not depend on the mapping, and the
        // pages of a large stream can be dropped right after.
        o.stream = std::make_shared<std::string>(data_.substr(p, dataEnd - p));
        if (dataEnd - p >= kUncachedStream) dropPages(p, dataEnd);
        next = lx.next();
    }
    if (next.type == TokType::Keyword && next.text == "endobj") {
        if (loc) loc->end = next.end;
    } else {
        // Even strict reading lets endobj be absent when a number follows, as the header of the
        // next object would.
        if (strict_ && next.type != TokType::Int) {
            error_ = "no endobj after object " + std::to_string(num);
            return false;
        }
        // Without endobj the extent must not swallow what comes next: a plain object ends right
        // after its value, and a stream ends where the following token begins.
        repaired_.insert(num); // written anew with its endobj
        if (loc) loc->end = o.isStream() ? lx.pos() : afterObj;
        if (loc && !o.isStream()) loc->end = afterObj;
        if (loc && o.isStream()) loc->end = next.begin;
    }
    touched(n.begin, lx.pos());
    // The encryption dictionary itself is stored in clear, so its number is left out. Objects from
    // object streams do not come through here; they were decrypted along with the stream that
    // holds them.
    if (decrypt && security_ && unlocked_ && num != encryptNum_) decryptObject(o, num, gen);
    out = std::move(o);
    return true;
}

// Strings and streams nested in an object are decrypted with the number and generation of the
// indirect object around them, so both are passed down unchanged.
void PdfFile::decryptObject(Object& o, uint32_t num, uint32_t gen) {
    switch (o.type) {
    case ObjType::String:
        o.str = security_->decryptString(o.str, num, gen);
        break;
    case ObjType::Array:
        for (auto& e : *o.arr)
            decryptObject(e, num, gen);
        break;
    case ObjType::Dict:
        for (auto& [k, v] : *o.dict)
            decryptObject(v, num, gen);
        break;
    case ObjType::Stream: {
        // Cross-reference streams are stored in clear, and so is the metadata stream when the
        // handler says so. Only the stream bytes are skipped; the strings in the dictionary are
        // still treated.
        bool skip = o.get("Type").isName("XRef") ||
                    (!security_->encryptMetadata() && o.get("Type").isName("Metadata"));
        for (auto& [k, v] : *o.dict)
            decryptObject(v, num, gen);
        if (!skip) o.stream = std::make_shared<std::string>(security_->decryptStream(*o.stream, num, gen));
        break;
    }
    default:
        break;
    }
}

bool PdfFile::setupSecurity() {
    Object enc = trailer_.get("Encrypt");
    if (enc.isNull()) return true;
    encrypted_ = true;
    if (enc.isRef()) encryptNum_ = enc.ref.num;
    Object ed;
    if (enc.isRef()) {
        // security_ is still empty at this point, so the dictionary is read as it stands in the
        // file.
        if (!getObject(enc.ref.num, ed)) {
            error_ = "cannot read /Encrypt";
            return false;
        }
    } else
        ed = enc;
    std::string id0;
    Object id = trailer_.get("ID");
    // The first part of the file identifier goes into the key. Without /ID it stays empty.
    if (id.isArray() && !id.arr->empty()) id0 = (*id.arr)[0].str;
    security_ = std::make_unique<SecurityHandler>();
    if (!security_->init(ed, id0)) {
        error_ = "unsupported security handler";
        security_.reset();
        unlocked_ = false;
        return true; // opens locked
    }
    // Many encrypted files need no password for reading, and the empty one opens them at once. If
    // it does not fit, the file just stays locked until unlock or authenticate is called.
    unlock("");
    return true;
}

// Once the file is unlocked, this returns true whatever password is given; use authenticate to
// test one.
bool PdfFile::unlock(const std::string& password) {
    if (!encrypted_) return true;
    if (!security_) return false;
    if (unlocked_) return true;
    if (!security_->authenticate(password)) return false;
    unlocked_ = true;
    password_ = security_->usedPassword(password);
    // Anything read before the key was known is read again.
    cache_.clear();
    objstms_.clear();
    return true;
}

// Tests the password even when the file is already open. A wrong one returns false and leaves
// unlocked_ and password_ as they were.
bool PdfFile::authenticate(const std::string& password) {
    if (!encrypted_) return true;
    if (!security_ || !security_->authenticate(password)) return false;
    unlocked_ = true;
    password_ = security_->usedPassword(password);
    cache_.clear();
    objstms_.clear();
    return true;
}

// Locations are noted as a side effect of getObject, so an object not read yet is loaded first.
// Objects held in object streams have no place of their own in the file and give false.
bool PdfFile::location(uint32_t num, ObjLocation& out) {
    auto it = locations_.find(num);
    if (it == locations_.end()) {
        Object dummy;
        if (!getObject(num, dummy)) return false;
        it = locations_.find(num);
        if (it == locations_.end()) return false;
    }
    out = it->second;
    return true;
}

// Looks in the cache, then reads through the table entry. A number that is unknown or free gives
// false and a null object.
bool PdfFile::getObject(uint32_t num, Object& out) {
    auto it = cache_.find(num);
    if (it != cache_.end()) {
        out = it->second;
        return true;
    }
    if (num >= xref_.size() || !xref_[num].set || xref_[num].type == 0) {
        out = Object{};
        return false;
    }
    // The number is already being read further up the call chain, for example two streams that
    // each name the other as their /Length. Going on would recurse without end.
    if (loading_.count(num)) {
        error_ = "reference cycle while reading object " + std::to_string(num);
        return false;
    }
    loading_.insert(num);
    // This reference points into xref_, so nothing called from here on may add entries: a resize
    // would leave it dangling.
    const XrefEntry& e = xref_[num];
    bool ok;
    Object o;
    if (e.type == 1) {
        ObjLocation loc;
        uint64_t at = e.field2;
        ok = parseIndirectAt(at, num, o, &loc, true);
        uint32_t there = 0;
        // The search for another place runs only when the header at the table offset is absent or
        // belongs to another number. An object that is in place but damaged stays an error.
        if (!ok && !strict_ && (!headerAt(at, there) || there != num) && relocate(num, e.field3, at)) {
            // A table entry that does not land on its object: the object is taken from where
            // its header lies, as other readers take it.
            PDFLOG(0, "object " + std::to_string(num) + " is not at its table offset " +
                          std::to_string(e.field2) + ": found at " + std::to_string(at));
            // The table is corrected, so the next read goes straight to the right place.
            xref_[num].field2 = at;
            ok = parseIndirectAt(at, num, o, &loc, true);
        }
        if (ok) locations_[num] = loc;
    } else
        ok = loadFromObjStm(static_cast<uint32_t>(e.field2), e.field3, num, o);
    loading_.erase(num);
    if (!ok) return false;
    // Large streams (page images) are read again when they are asked for again, so that a
    // document holds no image longer than its caller does.
    if (keep_ && (!o.isStream() || !o.stream || o.stream->size() < kUncachedStream)) cache_[num] = o;
    out = std::move(o);
    return true;
}

// Unpacks the object stream on first use and keeps it in objstms_, so that the many small objects
// in it cost one decoding.
bool PdfFile::loadFromObjStm(uint32_t stmNum, uint32_t index, uint32_t num, Object& out) {
    std::shared_ptr<ObjStm> os;
    auto it = objstms_.find(stmNum);
    if (it != objstms_.end())
        os = it->second;
    else {
        Object st;
        // The holder must itself lie in the file as a type 1 object, so object streams cannot be
        // nested in one another.
        if (stmNum >= xref_.size() || xref_[stmNum].type != 1 || !getObject(stmNum, st) || !st.isStream()) {
            error_ = "missing object stream";
            return false;
        }
        os = std::make_shared<ObjStm>();
        if (!decodeStream(st, os->data)) {
            error_ = "cannot decode object stream";
            return false;
        }
        Object n = st.get("N"), first = st.get("First");
        if (n.type != ObjType::Int || first.type != ObjType::Int || n.i < 1 || first.i < 1 ||
            static_cast<uint64_t>(first.i) > os->data.size()) {
            error_ = "inconsistent /N or /First";
            return false;
        }
        os->first = static_cast<uint64_t>(first.i);
        // The lexer sees only the bytes before /First, so an /N that is too large ends in an error
        // instead of reading objects as pairs.
        Lexer lx(std::string_view(os->data).substr(0, os->first));
        uint64_t prevOff = 0;
        for (int64_t k = 0; k < n.i; ++k) {
            Token a = lx.next(), b = lx.next();
            // Offsets must lie inside the data and must not decrease from one pair to the next.
            if (a.type != TokType::Int || b.type != TokType::Int || a.i < 0 || b.i < 0 ||
                os->first + static_cast<uint64_t>(b.i) > os->data.size() ||
                static_cast<uint64_t>(b.i) < prevOff) {
                error_ = "inconsistent /N or /First";
                return false;
            }
            prevOff = static_cast<uint64_t>(b.i);
            os->entries.emplace_back(static_cast<uint32_t>(a.i), static_cast<uint64_t>(b.i));
        }
        objstms_[stmNum] = os;
    }
    if (index >= os->entries.size() || os->entries[index].first != num) {
        // Some writers put wrong indexes; fall back on a search by number.
        auto f = std::find_if(os->entries.begin(), os->entries.end(),
                              [&](const auto& p) { return p.first == num; });
        if (f == os->entries.end()) {
            error_ = "object not in its object stream";
            return false;
        }
        index = static_cast<uint32_t>(f - os->entries.begin());
    }
    // Offsets count from /First: with the header "11 0 12 30 " and /First 11, object 12 begins at
    // byte 41.
    Lexer lx(os->data, static_cast<size_t>(os->first + os->entries[index].second));
    if (!parseObject(lx, out, 0, !strict_)) {
        error_ = "syntax error in object " + std::to_string(num);
        return false;
    }
    return true;
}

// Follows references to references for up to 32 steps. A longer chain, a circle or an object that
// cannot be read gives null, so callers need test only the type of the result.
Object PdfFile::resolve(const Object& o) {
    Object cur = o;
    for (int k = 0; k < 32 && cur.isRef(); ++k) {
        Object next;
        if (!getObject(cur.ref.num, next)) return Object{};
        cur = std::move(next);
    }
    if (cur.isRef()) return Object{};
    return cur;
}

Object PdfFile::resolvedGet(const Object& dict, std::string_view key) {
    return resolve(dict.get(key));
}

// Undoes the row prediction applied before Flate coding. Without /Predictor, or with 1, the data
// stay as they are.
bool PdfFile::applyPredictor(std::string& data, const Object& parms) {
    int pred = parms.find("Predictor") ? static_cast<int>(parms.get("Predictor").number()) : 1;
    if (pred <= 1) return true;
    int colors = parms.find("Colors") ? static_cast<int>(parms.get("Colors").number()) : 1;
    int bpc = parms.find("BitsPerComponent") ? static_cast<int>(parms.get("BitsPerComponent").number()) : 8;
    int64_t columns = parms.find("Columns") ? static_cast<int64_t>(parms.get("Columns").number()) : 1;
    if (colors < 1 || colors > 32 || bpc < 1 || bpc > 16 || columns < 1 || columns > (1 << 24)) return false;
    // Distance in bytes to the same sample of the pixel on the left, at least 1: three colours of
    // 8 bits give 3, one colour of 1 bit gives 1. A row is rounded up to whole bytes.
    size_t bpp = std::max<size_t>(1, static_cast<size_t>(colors * bpc + 7) / 8);
    size_t rowLen = static_cast<size_t>((columns * colors * bpc + 7) / 8);
    // Predictor 2 stores differences to the left pixel: 10 5 5 in one colour becomes 10 15 20. It
    // works in place, and bytes of an incomplete last row are left alone.
    if (pred == 2) {
        if (bpc != 8) return false;
        for (size_t r = 0; r + rowLen <= data.size(); r += rowLen)
            for (size_t k = bpp; k < rowLen; ++k)
                data[r + k] = static_cast<char>(data[r + k] + data[r + k - bpp]);
        return true;
    }
    // From 10 upwards the byte in front of each row names its filter, so the exact value of
    // /Predictor does not matter.
    if (pred < 10) return false;
    std::string out;
    out.reserve(data.size());
    std::string prev(rowLen, '\0');
    size_t pos = 0;
    while (pos < data.size()) {
        if (pos + 1 + rowLen > data.size()) return false; // cut row
        int type = static_cast<unsigned char>(data[pos]);
        std::string row = data.substr(pos + 1, rowLen);
        pos += 1 + rowLen;
        auto* c = reinterpret_cast<unsigned char*>(row.data());
        const auto* u = reinterpret_cast<const unsigned char*>(prev.data());
        for (size_t k = 0; k < rowLen; ++k) {
            // a is the byte to the left, b the one above, and cc the one above on the left.
            // Outside the image they are 0, which is why prev starts as a row of zeros.
            unsigned a = k >= bpp ? c[k - bpp] : 0, b = u[k], cc = k >= bpp ? u[k - bpp] : 0;
            switch (type) {
            case 0:
                break;
            case 1:
                c[k] = static_cast<unsigned char>(c[k] + a);
                break;
            case 2:
                c[k] = static_cast<unsigned char>(c[k] + b);
                break;
            case 3:
                c[k] = static_cast<unsigned char>(c[k] + (a + b) / 2);
                break;
            case 4: {
                // Takes the neighbour closest to a + b - cc, with ties going to a, then b. For a
                // 10, b 20, cc 10 the estimate is 20, so b is added.
                int p = static_cast<int>(a + b) - static_cast<int>(cc);
                int pa = std::abs(p - static_cast<int>(a)), pb = std::abs(p - static_cast<int>(b)),
                    pc = std::abs(p - static_cast<int>(cc));
                unsigned pr = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : cc);
                c[k] = static_cast<unsigned char>(c[k] + pr);
                break;
            }
            default:
                return false;
            }
        }
        out += row;
        prev = std::move(row);
    }
    data = std::move(out);
    return true;
}

static bool asciiHexDecode(const std::string& in, std::string& out) {
    out.clear();
    int hi = -1;
    for (unsigned char c : in) {
        if (c == '>') break;
        if (isPdfWhite(c)) continue;
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (v < 0) return false;
        if (hi < 0)
            hi = v;
        else {
            out += static_cast<char>(hi * 16 + v);
            hi = -1;
        }
    }
    // A single digit at the end counts as if followed by 0: "61 7>" gives the bytes 61 and 70 in
    // hexadecimal.
    if (hi >= 0) out += static_cast<char>(hi * 16);
    return true;
}

static bool ascii85Decode(const std::string& in, std::string& out) {
    out.clear();
    uint32_t tuple = 0;
    int count = 0;
    for (size_t k = 0; k < in.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(in[k]);
        if (c == '~') break;
        if (isPdfWhite(c)) continue;
        // "z" is short for four zero bytes and is allowed only between groups; inside a group it
        // fails the range test below.
        if (c == 'z' && count == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') return false;
        tuple = tuple * 85 + (c - '!');
        if (++count == 5) {
            for (int s = 3; s >= 0; --s)
                out += static_cast<char>((tuple >> (8 * s)) & 0xff);
            tuple = 0;
            count = 0;
        }
    }
    // One leftover character carries too few bits for a byte, so it is an error.
    if (count == 1) return false;
    if (count > 0) {
        // A short last group is filled up with the highest digit, 84, and gives one byte fewer
        // than it has characters: two characters make one byte, four make three.
        for (int k = count; k < 5; ++k)
            tuple = tuple * 85 + 84;
        for (int s = 3; s >= 3 - (count - 2); --s)
            out += static_cast<char>((tuple >> (8 * s)) & 0xff);
    }
    return true;
}

static bool runLengthDecode(const std::string& in, std::string& out) {
    out.clear();
    size_t k = 0;
    while (k < in.size()) {
        int len = static_cast<unsigned char>(in[k++]);
        // 128 ends the data. Lower values copy the next len + 1 bytes, and higher ones repeat one
        // byte 257 - len times: 2 copies three bytes, and 254 repeats one three times. Data that
        // simply stop at a run's end are accepted too.
        if (len == 128) break;
        if (len < 128) {
            if (k + static_cast<size_t>(len) + 1 > in.size()) return false;
            out.append(in, k, static_cast<size_t>(len) + 1);
            k += static_cast<size_t>(len) + 1;
        } else {
            if (k >= in.size()) return false;
            out.append(static_cast<size_t>(257 - len), in[k++]);
        }
    }
    return true;
}

// Applies the filters in the order listed, each to the output of the one before. With codec given,
// an image codec in last place is left undone: out then holds its coded data and codec its full
// name. Without codec, such a filter makes the call fail.
bool PdfFile::decodeFilters(const Object& stream, std::string& out, std::string* codec, bool prefix) {
    if (!stream.isStream() || !stream.stream) return false;
    Object f = resolve(stream.get("Filter"));
    Object p = resolve(stream.get("DecodeParms"));
    std::vector<std::string> filters;
    std::vector<Object> parms;
    if (f.isName()) {
        filters.push_back(f.str);
        // /DecodeParms may be one dictionary or an array that runs parallel to the filters; a
        // filter without an entry gets null, meaning defaults.
        parms.push_back(p.isArray() ? (p.arr->empty() ? Object{} : resolve((*p.arr)[0])) : p);
    } else if (f.isArray()) {
        for (size_t k = 0; k < f.arr->size(); ++k) {
            Object fk = resolve((*f.arr)[k]);
            if (!fk.isName()) return false;
            filters.push_back(fk.str);
            parms.push_back(p.isArray() && k < p.arr->size() ? resolve((*p.arr)[k]) : Object{});
        }
    } else if (!f.isNull())
        return false;
    // Works on a copy, so the stream object keeps its coded bytes.
    out = *stream.stream;
    for (size_t k = 0; k < filters.size(); ++k) {
        const std::string& name = filters[k];
        bool last = k + 1 == filters.size();
        if (name == "FlateDecode" || name == "Fl") {
            auto r = UnCompressDataWithFlateDecode(out, 1ull << 30, prefix);
            if (!r) return false;
            out = std::move(*r);
            if (parms[k].isDict() && !applyPredictor(out, parms[k])) return false;
        } else if (name == "ASCIIHexDecode" || name == "AHx") {
            std::string t;
            if (!asciiHexDecode(out, t)) return false;
            out = std::move(t);
        } else if (name == "ASCII85Decode" || name == "A85") {
            std::string t;
            if (!ascii85Decode(out, t)) return false;
            out = std::move(t);
        } else if (name == "RunLengthDecode" || name == "RL") {
            std::string t;
            if (!runLengthDecode(out, t)) return false;
            out = std::move(t);
        } else if (codec && last &&
                   (name == "DCTDecode" || name == "DCT" || name == "JPXDecode" || name == "CCITTFaxDecode" ||
                    name == "CCF" || name == "JBIG2Decode")) {
            *codec = name == "DCT" ? "DCTDecode" : (name == "CCF" ? "CCITTFaxDecode" : name);
            return true;
        } else
            return false;
    }
    // An empty codec tells the caller that out is fully decoded.
    if (codec) codec->clear();
    return true;
}

bool PdfFile::decodeStream(const Object& stream, std::string& out) {
    return decodeFilters(stream, out, nullptr);
}

bool PdfFile::decodeStreamToCodec(const Object& stream, std::string& out, std::string& codec) {
    return decodeFilters(stream, out, &codec);
}

// Also accepts Flate data that break off or are damaged, as long as something could be inflated,
// so a partly broken image can still be used.
bool PdfFile::decodeStreamPrefixToCodec(const Object& stream, std::string& out, std::string& codec) {
    return decodeFilters(stream, out, &codec, true);
}

// /Type decides when it is Pages or Page. With another value or none, a node counts as an inner
// node if it has an array of kids.
bool PdfFile::isPagesNode(const Object& node, const Object& kids) {
    return node.get("Type").isName("Pages") || (!node.get("Type").isName("Page") && kids.isArray());
}

bool PdfFile::buildPages() {
    if (pagesBuilt_) return pagesOk_;
    // Returns before pagesBuilt_ is set, so the list can still be built after a later unlock. From
    // there on the result, a failure included, is kept and the tree is not walked again.
    if (!isUnlocked()) return false;
    pagesBuilt_ = true;
    Object root = resolve(trailer_.get("Root"));
    Object pagesRef = root.get("Pages");
    if (!pagesRef.isRef()) return false;
    // Iterative depth-first walk, so that deep trees cannot exhaust the stack. A node that is its
    // own ancestor makes the tree cyclic; a node reached again elsewhere is walked again, as other
    // readers do (a page listed twice is two pages), within a bound on the whole walk.
    constexpr size_t kMaxEntries = 1u << 20;
    constexpr size_t kMaxDepth = 10000;
    struct Frame {
        Ref node;
        Object kids;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    // chain lists the inner nodes from the root down to the current one, in step with stack, and
    // onChain holds the same numbers for quick lookup. All three must be pushed and popped
    // together.
    std::vector<Ref> chain;
    std::set<uint32_t> onChain, nodeSeen;
    size_t entries = 0;
    // Stores the ancestors nearest parent first, the order inherited searches them in. pages_ and
    // ancestors_ grow together and share their index.
    auto addPage = [&](Ref r) {
        pages_.push_back(r);
        ancestors_.emplace_back(chain.rbegin(), chain.rend());
    };
    // 1 entered, 0 skipped (unreadable), -1 cyclic.
    auto enter = [&](Ref r) -> int {
        if (onChain.count(r.num)) return -1;
        Object n;
        if (!getObject(r.num, n) || !n.isDict()) return 0;
        Object kids = resolve(n.get("Kids"));
        if (isPagesNode(n, kids)) {
            // A node reached a second time is walked again but listed in nodes_ only once.
            if (nodeSeen.insert(r.num).second) nodes_.push_back(r);
            stack.push_back({r, kids.isArray() ? kids : Object::array(), 0});
            chain.push_back(r);
            onChain.insert(r.num);
            return 1;
        }
        addPage(r);
        return 1;
    };
    auto fail = [&](const char* why) {
        error_ = why;
        pages_.clear();
        ancestors_.clear();
        directPages_.clear();
        return false;
    };
    // The root must be readable, unlike nodes further down. A root that is itself a page gives a
    // document of one page.
    if (enter(pagesRef.ref) <= 0) return fail("cannot read the page tree");
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.kids.arr->size()) {
            onChain.erase(f.node.num);
            stack.pop_back();
            chain.pop_back();
            continue;
        }
        // The kid is copied out and next advanced before enter is called, because enter may grow
        // stack and make f invalid.
        Object kid = (*f.kids.arr)[f.next++];
        // Counts each kid, usable or not. Nodes listed several times at each level could otherwise
        // multiply into an endless walk.
        if (++entries > kMaxEntries) return fail("page tree too large");
        if (kid.isDict()) {
            // A page written directly in its parent's kids (not as a reference) is a page too.
            if (!isPagesNode(kid, resolve(kid.get("Kids")))) {
                // The key is the index the page is about to get, so it is set before addPage. The
                // empty reference stored in pages_ tells page() to look here.
                directPages_[pages_.size()] = kid;
                addPage(Ref{});
            }
            continue;
        }
        if (!kid.isRef()) continue;
        // Only a cycle ends the walk; a kid that cannot be read gives 0 and is left out of the
        // page list.
        if (enter(kid.ref) < 0) return fail("cyclic page tree");
        if (stack.size() > kMaxDepth) return fail("page tree too deep");
    }
    pagesOk_ = true;
    return true;
}

// 0 also stands for a locked file and for a page tree that could not be read.
int PdfFile::pageCount() {
    buildPages();
    return static_cast<int>(pages_.size());
}

// The empty reference means either an index out of range or a page written directly in its parent.
Ref PdfFile::pageRef(int index) {
    buildPages();
    if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return {};
    return pages_[static_cast<size_t>(index)];
}

Object PdfFile::page(int index) {
    Ref r = pageRef(index);
    if (r.num == 0) {
        // An index out of range is not in directPages_ either, so it ends in a null object.
        auto it = directPages_.find(static_cast<size_t>(index));
        return it != directPages_.end() ? it->second : Object{};
    }
    Object o;
    getObject(r.num, o);
    return o;
}

std::vector<Ref> PdfFile::pageAncestors(int index) {
    buildPages();
    if (index < 0 || static_cast<size_t>(index) >= ancestors_.size()) return {};
    return ancestors_[static_cast<size_t>(index)];
}

// The page's own entry comes first, then the nearest ancestor that has the key. The first one
// found ends the search, even if its value resolves to null.
Object PdfFile::inherited(int index, std::string_view key) {
    Object p = page(index);
    if (p.find(key)) return resolve(p.get(key));
    for (const Ref& a : pageAncestors(index)) {
        Object n;
        if (getObject(a.num, n) && n.find(key)) return resolve(n.get(key));
    }
    return {};
}

} // namespace qv::pdf
