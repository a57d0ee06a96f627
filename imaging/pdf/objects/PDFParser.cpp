#include "PDFParser.h"

#include "Crypt.h"
#include "Helpers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::pdf {

void collectRefs(const Object& o, std::vector<uint32_t>& out) {
    switch (o.type) {
    case ObjType::Ref:
        out.push_back(o.ref.num);
        break;
    case ObjType::Array:
        for (const auto& e : *o.arr)
            collectRefs(e, out);
        break;
    case ObjType::Dict:
    case ObjType::Stream:
        for (const auto& [k, v] : *o.dict)
            collectRefs(v, out);
        break;
    default:
        break;
    }
}

bool sameFile(const std::string& source, const std::string& dest) {
    if (dest.empty()) return true;
    struct stat a {
    }, b{};
    if (::stat(source.c_str(), &a) != 0) return true;
    if (::stat(dest.c_str(), &b) == 0) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    char ra[PATH_MAX], rb[PATH_MAX];
    if (realpath(source.c_str(), ra) && realpath(dest.c_str(), rb)) return std::strcmp(ra, rb) == 0;
    return false;
}

bool PDFParser::parserEx(const std::string& path) {
    path_ = path;
    if (!VailatePDFPath(path)) {
        error_ = "vailate path failed";
        return false;
    }
    // Read as other tools read: a damaged cross-reference is rebuilt by a scan of the file, a
    // table entry that misses its object takes the object where its header lies, and a stream
    // whose /Length is wrong ends at its endstream. What was repaired is written anew.
    if (!file_.load(path, false)) {
        error_ = file_.error();
        return false;
    }
    if (file_.isEncrypted() && !file_.isUnlocked()) {
        encrypted_ = true;
        error_ = "encrypted file";
        return false;
    }
    const auto& x = file_.xref();
    std::vector<std::pair<uint32_t, uint32_t>> strays; // entry, the object at its offset
    // The numbers come in rising order, so each object goes in at the end of the tables.
    auto keep = [this](uint32_t n, Obj&& o) {
        objs_.insert_or_assign(objs_.end(), n, std::move(o));
        used_.insert(used_.end(), n);
    };
    for (uint32_t n = 1; n < x.size(); ++n) {
        if (!x[n].set || x[n].type == 0) continue;
        Obj o;
        if (x[n].type == 1 && x[n].field2 == 0) {
            // An entry in use at offset 0 (a common writer slip) names no object: it is read as
            // null, as other readers do, and its number stays taken.
            PDFLOG(0, "object " + std::to_string(n) + " is in use at offset 0: taken as null");
            o.gen = x[n].field3;
            o.changed = true;
            o.isNew = true; // written after the stored objects, having no place of its own
            keep(n, std::move(o));
            continue;
        }
        if (!file_.readObject(n, o.value)) {
            uint32_t there = 0;
            if (x[n].type == 1 && file_.headerAt(x[n].field2, there) && there != n) {
                // The entry points at another object (hybrid and stream tables often list the
                // table's own object so): unused when nothing refers to it, decided below.
                strays.emplace_back(n, there);
                continue;
            }
            error_ = "cannt parse pdfObj: " + file_.error();
            return false;
        }
        if (x[n].type == 1) {
            o.gen = x[n].field3;
            if (!file_.location(n, o.loc)) {
                error_ = "cannt locate object";
                return false;
            }
            // Repaired objects are written from what was read; a whole file rebuilt by a scan
            // is written anew throughout, so that none of its damage is copied.
            if (file_.reconstructed() || file_.repaired(n))
                o.changed = true;
            else if (o.value.isStream() && o.value.stream && o.value.stream->size() >= (64u << 10)) {
                o.value.stream.reset();
                o.lazy = true;
            }
        } else {
            o.direct = false;
            o.stream = static_cast<uint32_t>(x[n].field2);
            o.index = x[n].field3;
            hasObjStm_ = true;
        }
        keep(n, std::move(o));
    }
    if (!strays.empty()) {
        std::vector<uint32_t> refs;
        collectRefs(file_.trailer(), refs);
        for (const auto& [n, o] : objs_)
            collectRefs(o.value, refs);
        std::set<uint32_t> referred(refs.begin(), refs.end());
        for (auto [n, there] : strays) {
            if (referred.count(n)) {
                error_ = "cannt parse pdfObj: object " + std::to_string(n) + " is not at its offset";
                return false;
            }
            // Dropped: written as a free entry.
            PDFLOG(0, "warning: unused entry of object " + std::to_string(n) + " points at object " +
                          std::to_string(there) + ": dropped");
        }
    }
    // Cross-reference streams are rewritten; they are not objects of the result.
    for (const auto& s : file_.sections())
        if (s.isStream) {
            Lexer lx(file_.data(), static_cast<size_t>(s.offset));
            Token t = lx.next();
            if (t.type == TokType::Int) {
                auto it = objs_.find(static_cast<uint32_t>(t.i));
                if (it != objs_.end() && it->second.value.get("Type").isName("XRef"))
                    it->second.deleted = true;
            }
        }
    // Old cross-reference streams (also those of hybrid files) and the linearisation
    // dictionary describe the old layout only.
    for (auto& [n, o] : objs_)
        if (o.value.isDict() && (o.value.get("Linearized").type != ObjType::Null ||
                                 (o.value.isStream() && o.value.get("Type").isName("XRef"))))
            o.deleted = true;
    trailer_ = file_.trailer().clone();
    for (const char* k : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length", "Size"})
        trailer_.erase(k);
    if (!file_.buildPages() || file_.pageCount() == 0) {
        error_ = "parser failed";
        return false;
    }
    pages_ = file_.pageRefs();
    for (int k = 0; k < file_.pageCount(); ++k)
        ancestors_.push_back(file_.pageAncestors(k));
    return repairPageTree();
}

bool PDFParser::repairPageTree() {
    // Pages are edited as the objects they are. A page written directly in its parent's kids
    // becomes an object of its own, and a page object listed again becomes a copy of its own, as
    // other tools repair them: every page keeps its place and the file its page count.
    std::set<uint32_t> seen;
    std::map<uint32_t, size_t> cursor; // per parent: the kids already matched to pages
    for (size_t k = 0; k < pages_.size(); ++k) {
        const Ref r = pages_[k];
        const bool direct = r.num == 0;
        const bool again = !direct && !seen.insert(r.num).second;
        if (ancestors_[k].empty()) {
            if (!direct && !again) continue;
            error_ = "page without a parent";
            return false;
        }
        const Ref parent = ancestors_[k][0];
        Obj* node = get(parent.num);
        Object kidsEntry = node && node->value.isDict() ? node->value.get("Kids") : Object{};
        Object kids = resolve(kidsEntry);
        if (!kids.isArray()) {
            if (!direct && !again) continue;
            error_ = "cannt read the page's parent";
            return false;
        }
        // The page's own entry among its parent's kids, after those of the pages before it.
        size_t& at = cursor[parent.num];
        while (at < kids.arr->size()) {
            const Object& kid = (*kids.arr)[at];
            if (direct ? kid.isDict() && !PdfFile::isPagesNode(kid, resolve(kid.get("Kids")))
                       : kid.isRef() && kid.ref.num == r.num)
                break;
            ++at;
        }
        if (!direct && !again) {
            ++at;
            continue;
        }
        if (at >= kids.arr->size()) {
            error_ = "cannt find the page in its parent's kids";
            return false;
        }
        Object page =
            (direct ? file_.page(static_cast<int>(k)) : resolve(Object::reference(r.num, 0))).clone();
        if (!page.isDict()) {
            error_ = "cannt read a page";
            return false;
        }
        page.set("Parent", Object::reference(parent.num, parent.gen));
        const uint32_t n = add(page);
        PDFLOG(0, std::string(direct ? "a page written in its parent's kids" : "a page listed twice") +
                      " is written as object " + std::to_string(n));
        kids = kids.clone();
        (*kids.arr)[at++] = Object::reference(n, 0);
        pages_[k] = Ref{n, 0};
        if (kidsEntry.isRef())
            change(kidsEntry.ref.num, kids);
        else {
            Object nd = node->value.clone();
            nd.set("Kids", kids);
            change(parent.num, nd);
        }
    }
    return true;
}

PDFParser::Obj* PDFParser::get(uint32_t num) {
    auto it = objs_.find(num);
    if (it == objs_.end() || it->second.deleted) return nullptr;
    return &it->second;
}

bool PDFParser::full(uint32_t num, Object& out) {
    Obj* o = get(num);
    if (!o) return false;
    if (!o->lazy || o->changed) {
        out = o->value;
        return true;
    }
    return file_.getObject(num, out);
}

Object PDFParser::resolve(const Object& o) {
    Object cur = o;
    for (int k = 0; k < 32 && cur.isRef(); ++k) {
        Obj* p = get(cur.ref.num);
        if (!p) return {};
        cur = p->value;
    }
    return cur.isRef() ? Object{} : cur;
}

void PDFParser::change(uint32_t num, Object value) {
    Obj& o = objs_[num];
    o.value = std::move(value);
    o.changed = true;
    o.deleted = false;
}

uint32_t PDFParser::add(Object value) {
    uint32_t n = nextFree_ ? nextFree_ : 1;
    while (used_.count(n))
        ++n;
    nextFree_ = n + 1;
    used_.insert(n);
    Obj o;
    o.value = std::move(value);
    o.isNew = true;
    o.changed = true;
    objs_[n] = std::move(o);
    return n;
}

Object PDFParser::inherited(int index, const std::string& key) {
    Obj* p = get(pageRef(index).num);
    if (p && p->value.find(key)) return resolve(p->value.get(key));
    for (const Ref& a : ancestors(index)) {
        Obj* n = get(a.num);
        if (n && n->value.find(key)) return resolve(n->value.get(key));
    }
    return {};
}

std::set<uint32_t> PDFParser::closure(uint32_t from, bool stopAtPages) {
    std::set<uint32_t> seen;
    std::vector<uint32_t> work{from};
    while (!work.empty()) {
        uint32_t n = work.back();
        work.pop_back();
        if (!seen.insert(n).second) continue;
        Obj* o = get(n);
        if (!o) continue;
        std::vector<uint32_t> refs;
        if (o->value.isDict()) {
            for (const auto& [k, v] : *o->value.dict) {
                if (k == "Parent" || k == "P" || k == "Dest" || k == "D") continue;
                collectRefs(v, refs);
            }
        } else
            collectRefs(o->value, refs);
        for (uint32_t r : refs) {
            if (seen.count(r)) continue;
            Obj* t = get(r);
            if (!t) continue;
            if (stopAtPages && t->value.isDict() &&
                (t->value.get("Type").isName("Page") || t->value.get("Type").isName("Pages")))
                continue;
            work.push_back(r);
        }
    }
    return seen;
}

void PDFParser::collect(const std::set<uint32_t>& candidates) {
    if (candidates.empty()) return;
    // Everything reachable from the trailer stays.
    std::set<uint32_t> live;
    std::vector<uint32_t> work;
    collectRefs(trailer_, work);
    while (!work.empty()) {
        uint32_t n = work.back();
        work.pop_back();
        if (!live.insert(n).second) continue;
        Obj* o = get(n);
        if (o) collectRefs(o->value, work);
    }
    for (uint32_t c : candidates)
        if (!live.count(c)) {
            auto it = objs_.find(c);
            if (it != objs_.end()) it->second.deleted = true;
        }
}

void PDFParser::setInfo(const std::string& key, Object value) {
    Object info = trailer_.get("Info");
    if (info.isRef() && get(info.ref.num)) {
        Object d = get(info.ref.num)->value.clone();
        d.set(key, std::move(value));
        change(info.ref.num, d);
        return;
    }
    Object d = info.isDict() ? info.clone() : Object::dictionary();
    d.set(key, std::move(value));
    uint32_t n = add(d);
    trailer_.set("Info", Object::reference(n, 0));
}

namespace {
bool gapIsBlank(std::string_view d, uint64_t b, uint64_t e) {
    for (uint64_t k = b; k < e; ++k) {
        unsigned char c = static_cast<unsigned char>(d[k]);
        if (isPdfWhite(c)) continue;
        if (c == '%') {
            if (d.compare(k, 5, "%%EOF") == 0) return false;
            while (k < e && d[k] != '\n' && d[k] != '\r')
                ++k;
            continue;
        }
        return false;
    }
    return true;
}

// Strings and stream data of an object written into an encrypted file, under the object's own
// number (the value is a deep copy).
void encryptValue(Object& o, const SecurityHandler& sec, uint32_t num, uint32_t gen) {
    switch (o.type) {
    case ObjType::String:
        o.str = sec.encryptString(o.str, num, gen);
        break;
    case ObjType::Array:
        for (auto& e : *o.arr)
            encryptValue(e, sec, num, gen);
        break;
    case ObjType::Dict:
        for (auto& [k, v] : *o.dict)
            encryptValue(v, sec, num, gen);
        break;
    case ObjType::Stream: {
        const bool plain =
            o.get("Type").isName("XRef") || (!sec.encryptMetadata() && o.get("Type").isName("Metadata"));
        for (auto& [k, v] : *o.dict)
            encryptValue(v, sec, num, gen);
        if (!plain && o.stream)
            o.stream = std::make_shared<std::string>(sec.encryptStream(*o.stream, num, gen));
        break;
    }
    default:
        break;
    }
}
} // namespace

std::string PDFParser::objectText(uint32_t num, uint32_t gen, const Object& value) const {
    // An encrypted file keeps its encryption: what is written anew is encrypted as the file's
    // other objects are, all but the encryption dictionary itself.
    Object v = value;
    const SecurityHandler* sec = file_.security();
    if (sec && num != file_.encryptNum()) {
        v = value.clone();
        encryptValue(v, *sec, num, gen);
    }
    std::string s = std::to_string(num) + " " + std::to_string(gen) + " obj\n";
    if (v.isStream()) {
        Object d = v;
        d.type = ObjType::Dict;
        d.dict = std::make_shared<Dict>(*v.dict);
        d.set("Length", Object::integer(static_cast<int64_t>(v.stream ? v.stream->size() : 0)));
        serialize(d, s);
        s += "\nstream\n";
        if (v.stream) s += *v.stream;
        s += "\nendstream";
    } else
        serialize(v, s);
    s += "\nendobj\n";
    return s;
}

bool PDFParser::writeTo(int fd) {
    const std::string_view d = file_.data();
    std::string out;
    auto flush = [&]() -> bool {
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        out.clear();
        return true;
    };
    uint64_t written = 0;
    auto emit = [&](std::string_view s) {
        out.append(s);
        written += s.size();
    };
    // Stored objects in file order; untouched ones are copied byte for byte.
    struct Stored {
        uint64_t start;
        uint32_t num;
        Obj* obj;
    };
    if (!rebuildObjectStreams()) return false;
    std::vector<Stored> direct;
    direct.reserve(objs_.size());
    std::set<uint32_t> neededStreams;
    const uint32_t maxNum = objs_.empty() ? 0 : objs_.rbegin()->first;
    // Each object by its number, so that the passes below walk a plain list, not the tree.
    std::vector<Obj*> byNum(static_cast<size_t>(maxNum) + 2, nullptr);
    for (auto& [n, o] : objs_) {
        byNum[n] = &o;
        if (o.direct && !o.isNew) direct.push_back({o.loc.headerStart, n, &o});
        if (!o.direct && !o.deleted && !o.changed) neededStreams.insert(o.stream);
    }
    std::sort(direct.begin(), direct.end(), [](const Stored& a, const Stored& b) {
        return a.start != b.start ? a.start < b.start : a.num < b.num;
    });
    const uint64_t kNone = ~0ull;
    std::vector<uint64_t> offsets(static_cast<size_t>(maxNum) + 2, kNone);
    uint64_t pos = 0;
    bool first = true;
    for (const Stored& stored : direct) {
        const uint32_t n = stored.num;
        Obj& o = *stored.obj;
        bool isStm = o.value.isStream() && o.value.get("Type").isName("ObjStm");
        if (isStm && !neededStreams.count(n)) o.deleted = true;
        uint64_t hs = o.loc.headerStart;
        if (hs < pos) {
            // Only an object written anew may lie in what was copied before it (a damaged file's
            // objects can touch): nothing of the source is copied twice.
            if (!o.changed || o.deleted) {
                if (o.deleted) continue;
                error_ = "overlapping objects";
                return false;
            }
            emit("\n");
        } else if (first) {
            emit(std::string_view(d).substr(0, static_cast<size_t>(hs)));
            first = false;
        } else if (gapIsBlank(d, pos, hs))
            emit(std::string_view(d).substr(static_cast<size_t>(pos), static_cast<size_t>(hs - pos)));
        else
            emit("\n");
        pos = std::max(pos, o.loc.end);
        if (o.deleted) continue;
        offsets[n] = written;
        if (o.changed)
            emit(objectText(n, o.gen, o.value));
        else
            emit(std::string_view(d).substr(static_cast<size_t>(hs), static_cast<size_t>(o.loc.end - hs)));
        if (out.size() > (1u << 22)) {
            if (!flush()) return false;
            // What was copied need not stay in memory.
            file_.dropPages(0, pos);
        }
    }
    emit("\n");
    // Objects changed inside object streams and new objects follow as stored objects; whether
    // any object stays in an object stream is noted on the way.
    bool anyStm = false;
    for (uint32_t n = 0; n <= maxNum; ++n) {
        if (!byNum[n]) continue;
        Obj& o = *byNum[n];
        if (!o.deleted && o.changed && (!o.direct || o.isNew)) {
            offsets[n] = written;
            emit(objectText(n, o.gen, o.value));
            o.direct = true;
            if (out.size() > (1u << 22) && !flush()) return false;
        }
        if (!o.deleted && !o.direct) anyStm = true;
    }
    uint32_t size = objs_.empty() ? 1 : objs_.rbegin()->first + 1;
    Object tr = trailer_.clone();
    uint64_t xrefPos = written;
    if (!anyStm) {
        tr.set("Size", Object::integer(size));
        std::string x = "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        char line[32];
        for (uint32_t n = 1; n < size; ++n) {
            const Obj* o = byNum[n];
            if (offsets[n] != kNone && o && (o->gen > 65535 || offsets[n] > 9999999999ull)) {
                error_ = "cross-reference value does not fit its field";
                return false;
            }
            if (offsets[n] != kNone && o)
                std::snprintf(line, sizeof line, "%010llu %05u n \n",
                              static_cast<unsigned long long>(offsets[n]), o->gen);
            else
                std::snprintf(line, sizeof line, "0000000000 00000 f \n");
            x += line;
        }
        emit(x);
        emit("trailer\n" + serialize(tr) + "\n");
    } else {
        uint32_t xnum = size;
        ++size;
        offsets[xnum] = xrefPos;
        int w2 = 1;
        uint64_t maxv = std::max<uint64_t>(xrefPos, size);
        while (w2 < 8 && (maxv >> (8 * w2)) != 0)
            ++w2;
        std::string table;
        table.reserve(static_cast<size_t>(size) * static_cast<size_t>(w2 + 3));
        auto put = [&](int type, uint64_t f2, uint32_t f3) {
            table += static_cast<char>(type);
            for (int k = w2 - 1; k >= 0; --k)
                table += static_cast<char>((f2 >> (8 * k)) & 0xff);
            table += static_cast<char>((f3 >> 8) & 0xff);
            table += static_cast<char>(f3 & 0xff);
        };
        for (uint32_t n = 0; n < size; ++n) {
            const Obj* o = byNum[n];
            if (offsets[n] != kNone) {
                const uint32_t gen = o ? o->gen : 0;
                if (gen > 0xffff) {
                    error_ = "generation does not fit";
                    return false;
                }
                put(1, offsets[n], gen);
            } else if (o && !o->deleted && !o->direct) {
                if (o->index > 0xffff) {
                    error_ = "object stream index does not fit";
                    return false;
                }
                put(2, o->stream, o->index);
            } else
                put(0, 0, n == 0 ? 65535 : 0);
        }
        tr.set("Type", Object::name("XRef"));
        tr.set("Size", Object::integer(size));
        tr.set("W", Object::array({Object::integer(1), Object::integer(w2), Object::integer(2)}));
        tr.set("Length", Object::integer(static_cast<int64_t>(table.size())));
        std::string s = std::to_string(xnum) + " 0 obj\n" + serialize(tr) + "\nstream\n" + table +
                        "\nendstream\nendobj\n";
        emit(s);
    }
    emit("startxref\n" + std::to_string(xrefPos) + "\n%%EOF\n");
    return flush();
}

bool PDFParser::rebuildObjectStreams() {
    // An object stream whose members were changed or deleted is rebuilt from the members that
    // stay in it; changed members are written as stored objects.
    std::map<uint32_t, std::vector<uint32_t>> members;
    std::set<uint32_t> dirty;
    for (auto& [n, o] : objs_) {
        if (o.direct || o.isNew) continue;
        members[o.stream].push_back(n);
        if (o.deleted || o.changed) dirty.insert(o.stream);
    }
    for (uint32_t stm : dirty) {
        auto& list = members[stm];
        std::sort(list.begin(), list.end(),
                  [&](uint32_t a, uint32_t b) { return objs_[a].index < objs_[b].index; });
        std::string header, body;
        uint32_t kept = 0;
        for (uint32_t n : list) {
            Obj& o = objs_[n];
            if (o.deleted || o.changed) continue;
            header += std::to_string(n) + " " + std::to_string(body.size()) + " ";
            serialize(o.value, body);
            body += "\n";
            o.index = kept++;
        }
        Obj* s = get(stm);
        if (!s) continue;
        if (kept == 0) {
            s->deleted = true;
            continue;
        }
        Object d = Object::dictionary();
        d.set("Type", Object::name("ObjStm"));
        d.set("N", Object::integer(kept));
        d.set("First", Object::integer(static_cast<int64_t>(header.size())));
        std::string data = header + body;
        auto z = CompressDataByFlateDecode(data);
        if (z) {
            d.set("Filter", Object::name("FlateDecode"));
            data = std::move(*z);
        }
        d.type = ObjType::Stream;
        d.stream = std::make_shared<std::string>(std::move(data));
        s->value = d;
        s->changed = true;
    }
    return true;
}

bool replaceThroughTemp(const std::string& path, const std::function<bool(int fd)>& fill) {
    std::string dir = ".";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) dir = path.substr(0, slash == 0 ? 1 : slash);
    std::string tmpl = dir + "/.qvpdf-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return false;
    std::string tmp = buf.data();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = fill(fd);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool PDFParser::writeCheckedTo(int fd) {
    const int expected = expectedPages_ >= 0 ? expectedPages_ : pageCount();
    if (expected <= 0) {
        error_ = "the edit would write a file without pages";
        return false;
    }
    if (!writeTo(fd)) return false;
    // Read back through the descriptor, mapped as any file is, so that a large result is not
    // held in memory to be counted.
    PdfFile check;
    const int pages =
        check.load("/proc/self/fd/" + std::to_string(fd), true) && check.isUnlocked() && check.buildPages()
            ? check.pageCount()
            : -1;
    if (pages != expected) {
        error_ = "the written file has " + std::to_string(pages) + " pages, not " + std::to_string(expected);
        PDFLOG(0, error_);
        return false;
    }
    return true;
}

bool PDFParser::write(const std::string& dest) {
    if (sameFile(path_, dest)) {
        error_ = "file path error";
        return false;
    }
    if (!replaceThroughTemp(dest, [this](int fd) { return writeCheckedTo(fd); })) {
        if (error_.empty()) error_ = "cannt create new file";
        return false;
    }
    return true;
}

bool PDFParser::replaceSource() {
    if (!replaceThroughTemp(path_, [this](int fd) { return writeCheckedTo(fd); })) {
        if (error_.empty()) error_ = "cannt write the file";
        return false;
    }
    return true;
}

} // namespace qv::pdf
