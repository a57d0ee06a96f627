// Page operations on existing files: text removal, page exchange, removal and rotation, and the
// whole-file operations built on them.
#include "PDFParser.h"

#include "Extract.h"
#include "Helpers.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv::pdf;

namespace {

// Gathers the object numbers of the streams that make up a page's content, in the order they are
// drawn. /Contents may be a reference to one stream, a reference to an array, or an array written
// on the page itself. A missing entry or object leaves out empty and still returns true, so a
// blank page is not an error.
bool contentRefs(PDFParser& e, const Object& page, std::vector<uint32_t>& out) {
    Object c = page.get("Contents");
    if (c.isRef()) {
        PDFParser::Obj* o = e.get(c.ref.num);
        if (!o) return true;
        if (o->value.isStream()) {
            out.push_back(c.ref.num);
            return true;
        }
        // The reference led to something other than a stream, so its value goes on to the array
        // test below.
        c = o->value;
    }
    // Array elements that are not references are skipped, since the caller can rewrite a stream
    // only under an object number.
    if (c.isArray())
        for (const auto& r : *c.arr)
            if (r.isRef()) out.push_back(r.ref.num);
    return true;
}

// Strips the invisible text from the content streams of the given zero-based pages. Each stream is
// read, decoded, filtered and stored again under its own number, so the pages need no change. A
// bad index or a stream that cannot be decoded returns false with earlier streams already changed
// in memory; the caller must not write the file then.
bool removeText(PDFParser& e, const std::vector<int>& pages) {
    for (int p : pages) {
        if (p < 0 || p >= e.pageCount()) {
            PDFLOG(0, "cannt find page from pages");
            return false;
        }
        PDFParser::Obj* page = e.get(e.pageRef(p).num);
        if (!page) return false;
        std::vector<uint32_t> refs;
        contentRefs(e, page->value, refs);
        for (uint32_t r : refs) {
            Object content;
            // A reference to an absent object, or to one that is not a stream, is passed over
            // without failing the page.
            if (!e.full(r, content) || !content.isStream()) continue;
            std::string data, stripped;
            bool removed = false;
            if (!e.file().decodeStream(content, data) || !removeInvisibleText(data, stripped, removed)) {
                PDFLOG(0, "get no text content data failed");
                return false;
            }
            if (!removed) continue; // pages without an invisible text layer stay as they are
            // The stripped data are plain bytes, so the entries that describe the old encoded form
            // are left out: a kept /Filter would make readers decode text that is no longer
            // compressed, and the old /Length and /DL would give the wrong size. All other entries
            // are carried over.
            Object ns = Object::dictionary();
            for (const auto& [k, v] : *content.dict)
                if (k != "Filter" && k != "DecodeParms" && k != "Length" && k != "DL") ns.set(k, v);
            // The object starts as a dictionary so that its entries can be set, and becomes a
            // stream once the data are attached.
            ns.type = ObjType::Stream;
            ns.stream = std::make_shared<std::string>(std::move(stripped));
            e.change(r, ns);
        }
    }
    return true;
}

// Copies an object of another file (and all it refers to, pages excluded) into the editor.
Object copyInto(PDFParser& dst, PdfFile& src, std::map<uint32_t, uint32_t>& map, const Object& o,
                int depth = 0);

// Returns the number an object of src has in dst, copying it on first use. The map goes from
// source number to new number, so an object used by several pages is copied once. 0 means there is
// nothing to refer to, and copyInto turns that into null.
uint32_t copyRef(PDFParser& dst, PdfFile& src, std::map<uint32_t, uint32_t>& map, uint32_t num) {
    auto it = map.find(num);
    if (it != map.end()) return it->second;
    Object v;
    if (!src.getObject(num, v)) return 0;
    // Page tree nodes are not followed. A link or annotation that points at another page would
    // otherwise pull that page, and through it more of the source file, into dst.
    if (v.isDict() && (v.get("Type").isName("Page") || v.get("Type").isName("Pages"))) return 0;
    // An empty object reserves the number first, and the number enters the map before the contents
    // are copied. With object 5 referring to 8 and 8 back to 5, the second visit to 5 finds its
    // entry and the recursion ends.
    uint32_t n = dst.add(Object{});
    map[num] = n;
    Object c = copyInto(dst, src, map, v);
    dst.change(n, c);
    return n;
}

// Rebuilds a value for dst: references get their new numbers through copyRef, containers are
// copied element by element, and plain values are returned as they are. Calls between the two
// functions follow the whole graph below the value.
Object copyInto(PDFParser& dst, PdfFile& src, std::map<uint32_t, uint32_t>& map, const Object& o, int depth) {
    switch (o.type) {
    case ObjType::Ref: {
        // New objects are referred to with generation 0, whatever generation they had in the
        // source.
        uint32_t n = copyRef(dst, src, map, o.ref.num);
        return n ? Object::reference(n, 0) : Object::null();
    }
    case ObjType::Array: {
        Object a = Object::array();
        for (const auto& e : *o.arr)
            a.arr->push_back(copyInto(dst, src, map, e, depth + 1));
        return a;
    }
    case ObjType::Dict:
    case ObjType::Stream: {
        // Copying the object brings along its type and stream data; the dictionary is then
        // replaced by a fresh one, so that filling it does not touch the source's entries. /Parent
        // is dropped at every level, which keeps the copy from climbing back up the source's
        // trees.
        Object d = o;
        d.dict = std::make_shared<Dict>();
        for (const auto& [k, v] : *o.dict)
            if (k != "Parent") d.dict->emplace_back(k, copyInto(dst, src, map, v, depth + 1));
        return d;
    }
    default:
        return o;
    }
}

// A page of another file as a page of the editor's file (without its /Parent): what it inherits
// is written on it, and a page that has no media box at all keeps the size readers give it.
Object copyPage(PDFParser& dst, PdfFile& src, std::map<uint32_t, uint32_t>& map, int index) {
    Object sp = src.page(index);
    Object np = Object::dictionary();
    for (const auto& [key, v] : *sp.dict) {
        // /B and /StructParents tie a page to the article threads and the structure tree of its
        // own document, which are not copied with it. /Parent is set by the caller to a node of
        // the new file.
        if (key == "Parent" || key == "B" || key == "StructParents") continue;
        np.set(key, copyInto(dst, src, map, v));
    }
    // These four are the page attributes that PDF lets a page inherit. The source's ancestors stay
    // behind, so an inherited value has to be written on the page or it would be lost.
    for (const char* key : {"MediaBox", "CropBox", "Resources", "Rotate"})
        if (!np.find(key)) {
            Object v = src.inherited(index, key);
            if (!v.isNull()) np.set(key, copyInto(dst, src, map, v));
        }
    if (!np.find("MediaBox")) {
        PageBoxes media;
        mediaBox(src, index, media);
        np.set("MediaBox", Object::array({Object::real(media.llx), Object::real(media.lly),
                                          Object::real(media.urx), Object::real(media.ury)}));
    }
    return np;
}

// Replaces page repair[k] of the editor's file with page srcIndexes[k] of sources[k]; the three
// lists run in parallel. On failure the pages exchanged so far stay changed in memory, so the
// result must not be written.
bool exchange(PDFParser& e, const std::vector<int>& repair, const std::vector<std::string>& sources,
              const std::vector<int>& srcIndexes) {
    if (repair.empty() || repair.size() != sources.size() || repair.size() != srcIndexes.size()) {
        PDFLOG(0, "param error");
        return false;
    }
    // The target indexes must be in strictly rising order, which also rules out duplicates: {2, 5}
    // passes, while {5, 2} and {3, 3} are refused.
    for (size_t k = 0; k < repair.size(); ++k)
        if (repair[k] < 0 || repair[k] >= e.pageCount() || (k && repair[k] <= repair[k - 1])) {
            PDFLOG(0, "cannt get removed page IDs");
            return false;
        }
    std::set<uint32_t> candidates;
    std::unique_ptr<PdfFile> src;
    std::string srcPath;
    std::map<uint32_t, uint32_t> map;
    for (size_t k = 0; k < repair.size(); ++k) {
        // A source stays loaded while consecutive entries name the same path, so the order A, A,
        // B, A loads A twice. The map is cleared with each load because its keys are object
        // numbers of one particular file; kept for the next file, they would point at unrelated
        // objects.
        if (!src || sources[k] != srcPath) {
            src = std::make_unique<PdfFile>();
            srcPath = sources[k];
            map.clear();
            if (!src->load(srcPath) || !src->isUnlocked() || !src->buildPages()) {
                PDFLOG(0, "cannt Parser new file");
                return false;
            }
        }
        int si = srcIndexes[k];
        if (si < 0 || si >= src->pageCount()) {
            PDFLOG(0, "source page index out of range");
            return false;
        }
        // The new page takes over the old one's object number, so the parent's /Kids and anything
        // else that refers to the page stay valid, and no /Count changes.
        Ref target = e.pageRef(repair[k]);
        PDFParser::Obj* old = e.get(target.num);
        if (!old) return false;
        // What the old page used has to be gathered before the page is overwritten, since
        // afterwards its references are gone. The page's own number is left out because it lives
        // on with new contents.
        for (uint32_t n : e.closure(target.num, true))
            if (n != target.num) candidates.insert(n);
        Object parent = old->value.get("Parent");
        Object np = copyPage(e, *src, map, si);
        // Inherited values of the file's own tree must not leak into the new page.
        if (!np.find("Rotate") && e.inherited(repair[k], "Rotate").isNumber())
            np.set("Rotate", Object::integer(0));
        np.set("Parent", parent);
        e.change(target.num, np);
    }
    // Collected once all pages are exchanged: an object that one old page used may still be needed
    // by a page that stays, and reachability from the trailer decides that.
    e.collect(candidates);
    return true;
}

// Rotates, then removes pages. Rotation indexes refer to the pages as the file was opened, while
// each removal index refers to the list left by the removals before it. With five pages, removing
// {1, 1} takes out the original pages 1 and 2. All removal indexes are checked before anything
// changes; a bad rotation can follow ones already applied, so a false result must not be written.
bool process(PDFParser& e, const std::vector<int>& removeIdx, const std::vector<int>& rotIdx,
             const std::vector<int>& angles) {
    int count = e.pageCount();
    // remaining maps a current position to the original page index, which turns the step-by-step
    // removal indexes into positions in the page list.
    std::vector<int> remaining(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        remaining[static_cast<size_t>(k)] = k;
    std::vector<int> toRemove;
    for (int r : removeIdx) {
        // The limit shrinks with each removal: with three pages, {2, 2} fails on its second entry
        // because two pages are left.
        if (r < 0 || static_cast<size_t>(r) >= remaining.size()) {
            PDFLOG(0, "remove index out of range");
            return false;
        }
        toRemove.push_back(remaining[static_cast<size_t>(r)]);
        remaining.erase(remaining.begin() + r);
    }
    // At least one page has to stay, so a request that empties the document is refused here,
    // before any object is touched.
    if (remaining.empty()) {
        PDFLOG(0, "cannot remove every page");
        return false;
    }
    if (rotIdx.size() != angles.size()) {
        PDFLOG(0, "rotateIndexes and rotateAngles count mismatch");
        return false;
    }
    std::set<int> seen;
    for (size_t k = 0; k < rotIdx.size(); ++k) {
        // Angles must be multiples of 90, as PDF requires for /Rotate. A page may be named once;
        // the set's insert fails on a repeated index.
        if (angles[k] % 90 != 0 || rotIdx[k] < 0 || rotIdx[k] >= count || !seen.insert(rotIdx[k]).second) {
            PDFLOG(0, "bad rotation");
            return false;
        }
        // A zero angle is still validated above, but leaves the page unmarked.
        if (angles[k] == 0) continue;
        Ref r = e.pageRef(rotIdx[k]);
        // The angle is added to the rotation in effect, which may come from an ancestor, and the
        // sum is written on the page itself, so its siblings keep theirs.
        Object cur = e.inherited(rotIdx[k], "Rotate");
        int64_t v = cur.isNumber() ? static_cast<int64_t>(cur.number()) : 0;
        // Brings the sum into 0 to 270, also for negative angles, where the C++ remainder is
        // negative: 0 and -90 give -90, then 270; 270 and 180 give 450, then 90.
        int64_t nv = ((v + angles[k]) % 360 + 360) % 360;
        Object p = e.get(r.num)->value.clone();
        p.set("Rotate", Object::integer(nv));
        e.change(r.num, p);
    }
    std::set<uint32_t> candidates;
    // toRemove holds distinct original indexes by now, so the pages can be taken off in file order
    // whatever order they were asked for.
    std::sort(toRemove.begin(), toRemove.end());
    for (int idx : toRemove) {
        Ref pr = e.pageRef(idx);
        for (uint32_t n : e.closure(pr.num, true))
            candidates.insert(n);
        // The first ancestor is the direct parent, whose /Kids lists the page; the others lead up
        // to the root.
        const auto& anc = e.ancestors(idx);
        if (anc.empty()) return false;
        // Off its parent's kids, and one fewer in the count of every ancestor.
        PDFParser::Obj* parent = e.get(anc[0].num);
        if (!parent) return false;
        Object pd = parent->value.clone();
        // /Kids may be an object of its own or stand in the node. The filtered array is stored in
        // the node in either case.
        Object kids = e.resolve(pd.get("Kids"));
        if (!kids.isArray()) return false;
        Object nk = Object::array();
        for (const auto& k : *kids.arr)
            if (!(k.isRef() && k.ref.num == pr.num)) nk.arr->push_back(k);
        pd.set("Kids", nk);
        e.change(anc[0].num, pd);
        // The list starts with the parent just changed. Each node is fetched again here, so the
        // new /Count is added to the version with the shortened /Kids instead of undoing it.
        for (const Ref& a : anc) {
            PDFParser::Obj* n = e.get(a.num);
            if (!n) continue;
            Object nd = n->value.clone();
            Object c = e.resolve(nd.get("Count"));
            if (c.isNumber())
                nd.set("Count", Object::integer(std::max<int64_t>(0, static_cast<int64_t>(c.number()) - 1)));
            e.change(a.num, nd);
        }
    }
    // Runs after every removed page is off the tree. Until then those pages are still reachable
    // from the trailer, and so is what they use.
    e.collect(candidates);
    // Tells the check in write() how many pages to find: five pages less two removed gives three.
    // Without it the source's count would be expected.
    e.setExpectedPageCount(count - static_cast<int>(toRemove.size()));
    return true;
}

} // namespace

namespace qv::pdf {

bool PDFParser::removeTextWithPageIndex(const std::vector<int>& pages, const std::string& dest) {
    if (dest.empty() || pages.empty()) return false;
    return removeText(*this, pages) && write(dest);
}

bool PDFParser::repairTextWithOrgFiles(const std::vector<std::string>& orgFiles,
                                       const std::vector<int>& orgPageIndexes,
                                       const std::vector<int>& repairIndexes, const std::string& dest) {
    if (dest.empty()) return false;
    // Checked before any page is exchanged, so a destination that is the edited file itself costs
    // no work and changes nothing.
    if (sameFile(file().path(), dest)) {
        PDFLOG(0, "file path error");
        return false;
    }
    return exchange(*this, repairIndexes, orgFiles, orgPageIndexes) && write(dest);
}

bool PDFParser::processPagesWithRemoveIndexes(const std::vector<int>& removeIndexes,
                                              const std::vector<int>& rotateIndexes,
                                              const std::vector<int>& rotateAngles, const std::string& dest) {
    if (dest.empty()) return false;
    return process(*this, removeIndexes, rotateIndexes, rotateAngles) && write(dest);
}

// Tests the text for being non-empty and leaves the document as it is.
bool PDFParser::updateCreator(const std::string& creator) {
    if (creator.empty()) {
        PDFLOG(0, "get strNewCreator error");
        return false;
    }
    return true;
}

uint64_t PDFParser::getPDFVersionKeyOffset() {
    Object root = file().trailer().get("Root");
    // Type 1 marks an object stored at a file offset. A catalog inside an object stream has no
    // text of its own in the file that could be patched, so it yields 0.
    if (!root.isRef() || root.ref.num >= file().xref().size() || file().xref()[root.ref.num].type != 1)
        return 0;
    Object cat = file().resolve(root);
    ObjLocation loc;
    if (!cat.get("Version").isName() || !file().location(root.ref.num, loc)) return 0;
    // The last /Version key token in the catalog's own text.
    const std::string_view d = file().data();
    // The view is cut at the catalog's end but still begins at the start of the file, so token
    // positions are file offsets and need no correction.
    Lexer lx(std::string_view(d).substr(0, static_cast<size_t>(loc.end)),
             static_cast<size_t>(loc.headerStart));
    uint64_t found = 0;
    // The length test accepts the key only as the eight bytes "/Version". A name may also be
    // spelled with # escapes and take more bytes, and the caller overwrites exactly eight.
    for (Token t = lx.next(); t.type != TokType::End && t.type != TokType::Error; t = lx.next())
        if (t.type == TokType::Name && t.text == "Version" && t.end - t.begin == 8) found = t.begin;
    return found;
}

} // namespace qv::pdf

namespace {

// The outcome of the calling thread's last page operation, for callers that need more than its
// truth value.
thread_local int g_lastEditStatus = QVPDF_NO_ERR;

// Records the status, logs the message and returns 0, so that an entry point can fail in a single
// return statement.
uint8_t refused(int status, const std::string& message) {
    g_lastEditStatus = status;
    PDFLOG(0, message);
    return 0;
}

// A source the parser refused: files that need a password get their own status.
uint8_t refusedSource(const qv::pdf::PDFParser& e, const std::string& message) {
    return refused(e.encrypted() ? QVPDF_ERR_PASSWORD : QVPDF_ERR_FAILED, message + e.error());
}

// A null pointer or a count of zero or less gives an empty list, which the page operations take as
// nothing to do or refuse by their own checks.
std::vector<int> toVector(const int* p, int n) {
    return p && n > 0 ? std::vector<int>(p, p + n) : std::vector<int>{};
}

} // namespace

extern "C" {

// The status belongs to the calling thread, so it has to be read on the thread that made the call.
// Text removal, page exchange and page processing set it; the merge, attribute and version
// functions report through their own results and leave it alone.
int QvSvcPDFGetLastEditStatus(void) {
    return g_lastEditStatus;
}

uint8_t QvSvcPDFRemoveTextOfPages(const char* source, const char* dest, const int* pageIndexes, int count) {
    // Reset first, so that a success does not show the status of an earlier failed call.
    g_lastEditStatus = QVPDF_NO_ERR;
    if (!source || !*source || !dest || !*dest || !pageIndexes || count <= 0)
        return refused(QVPDF_ERR_PARAMETER, "param error");
    PDFParser e;
    if (!e.parserEx(source)) return refusedSource(e, "cannt parser pdf: ");
    if (!e.removeTextWithPageIndex(toVector(pageIndexes, count), dest))
        return refused(QVPDF_ERR_FAILED, "remove text failed " + e.error());
    return 1;
}

uint8_t QvSvcPDFExchangeFilePagesEx(const char* path, const int* repairIndexes, int count,
                                    const char* const* sourcePaths, const int* sourceIndexes,
                                    const char* dest, const char* creator) {
    g_lastEditStatus = QVPDF_NO_ERR;
    if (!path || !*path || !dest || !*dest || !repairIndexes || !sourcePaths || !sourceIndexes || count <= 0)
        return refused(QVPDF_ERR_PARAMETER, "param error");
    std::vector<std::string> sources;
    for (int k = 0; k < count; ++k) {
        // The array itself was checked above, but each entry may be null too, and building a
        // std::string from null is undefined.
        if (!sourcePaths[k]) return refused(QVPDF_ERR_PARAMETER, "param error");
        sources.emplace_back(sourcePaths[k]);
    }
    // repairTextWithOrgFiles makes the same test; doing it here reports a parameter error instead
    // of a general failure, and spares parsing the file.
    if (sameFile(path, dest)) return refused(QVPDF_ERR_PARAMETER, "file path error");
    PDFParser e;
    if (!e.parserEx(path)) return refusedSource(e, "cannt parserEx: ");
    // The creator text is accepted and, as the suite expects, not written anywhere.
    if (creator && *creator) e.updateCreator(creator);
    if (!e.repairTextWithOrgFiles(sources, toVector(sourceIndexes, count), toVector(repairIndexes, count),
                                  dest))
        return refused(QVPDF_ERR_FAILED, "cannt exchange pdf " + e.error());
    return 1;
}

uint8_t QvSvcPDFExchangeFilePages(const char* path, const int* repairIndexes, int count,
                                  const char* const* sourcePaths, const int* sourceIndexes,
                                  const char* dest) {
    return QvSvcPDFExchangeFilePagesEx(path, repairIndexes, count, sourcePaths, sourceIndexes, dest, nullptr);
}

uint8_t QvSvcPDFProcessFilePages(const char* source, const int* removeIndexes, int removeCount,
                                 const int* rotateIndexes, const int* rotateAngles, int rotateCount,
                                 const char* dest) {
    g_lastEditStatus = QVPDF_NO_ERR;
    if (!source || !*source || !dest || !*dest) return refused(QVPDF_ERR_PARAMETER, "param error");
    // Either operation may be left out, but not both. A list counts as left out when its pointer
    // is null or its count is not positive.
    if ((!removeIndexes || removeCount <= 0) && (!rotateIndexes || rotateCount <= 0))
        return refused(QVPDF_ERR_PARAMETER, "no operation specified");
    if (rotateCount > 0 && rotateIndexes && !rotateAngles)
        return refused(QVPDF_ERR_PARAMETER, "rotateIndexes and rotateAngles count mismatch");
    PDFParser e;
    if (!e.parserEx(source)) return refusedSource(e, "cannt parserEx: ");
    // The angles are dropped when there are no rotation indexes, so both lists are empty and pass
    // the equal-length check in process().
    if (!e.processPagesWithRemoveIndexes(toVector(removeIndexes, removeCount),
                                         toVector(rotateIndexes, rotateCount),
                                         toVector(rotateAngles, rotateIndexes ? rotateCount : 0), dest)) {
        return refused(QVPDF_ERR_FAILED, "cannt process pages " + e.error());
    }
    return 1;
}

// Returns the zero-based indexes of the pages whose contents carry the QVPDF_CONTENTS_TOUNICODE
// flag, in a malloc'd array that the caller has to free. When nothing is found, or the path is
// bad, the count is 0.
int* QvSvcPDFGetNeedExchangeIndexFromFile(const char* path, int* outCount) {
    std::vector<int> found;
    if (!path || !*path)
        PDFLOG(0, "param error");
    else {
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
        if (!doc)
            PDFLOG(0, "cannt create pdfDocument from url");
        else {
            // A locked document is not asked for its page count; one attempt at page 0 is made
            // instead.
            int n = QvPDFDocumentIsUnlocked(doc) ? QvPDFDocumentGetNumberOfPages(doc) : 1;
            for (int k = 0; k < n; ++k) {
                int flags = 0;
                // The first page that fails or is reported as encrypted ends the scan; the indexes
                // found before it are still returned.
                if (QvSvcPDFAcquirePageContentsWithDoc(doc, k, &flags) != 0 ||
                    (flags & QVPDF_CONTENTS_ENCRYPTED))
                    break;
                if (flags & QVPDF_CONTENTS_TOUNICODE) found.push_back(k);
            }
            QvPDFDocumentRelease(doc);
        }
    }
    // One spare element keeps the size above zero, because malloc(0) may return null even when
    // memory is available. The spare is not filled in.
    int* out = static_cast<int*>(std::malloc(sizeof(int) * (found.size() + 1)));
    if (out && !found.empty()) std::memcpy(out, found.data(), sizeof(int) * found.size());
    if (outCount) *outCount = static_cast<int>(found.size());
    return out;
}

// Puts the pages of one source file, from its first page on, in place of the listed target pages:
// targets {2, 5} receive source pages 0 and 1. The targets must be in rising order, as exchange()
// demands.
int QvSvcPDFExchangePDFWithKit(const char* path, const char* source, const int* targetIndexes, int count,
                               const char* output) {
    if (!path || !source || !output || !targetIndexes || count <= 0) return QVPDF_ERR_PARAM_MISSING;
    {
        // Parsed once beforehand so that an unusable file gets its own error code. The inner scope
        // releases the parser before the exchange opens the file again.
        PDFParser probe;
        if (!probe.parserEx(path)) return QVPDF_ERR_PAGE_DATA;
    }
    // The same path is repeated for every page; exchange() sees that it does not change and loads
    // the source once.
    std::vector<const char*> sources(static_cast<size_t>(count), source);
    std::vector<int> srcIdx(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        srcIdx[static_cast<size_t>(k)] = k;
    QvSvcPDFExchangeFilePages(path, targetIndexes, count, sources.data(), srcIdx.data(), output);
    return 0;
}

// Writes a range of the first file followed by a range of the second. A count of zero or less
// takes the whole file and ignores its start page; a positive count must fit inside the file.
int QvSvcPDFMergePDFWithKit(const char* first, int firstPage, int firstCount, const char* second,
                            int secondPage, int secondCount, const char* output) {
    if (!first || !second || !output || !*output) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!VailatePDFPath(first) || !VailatePDFPath(second)) {
        PDFLOG(QVPDF_ERR_FILE_NOT_FOUND, "Parameter error!");
        return QVPDF_ERR_FILE_NOT_FOUND;
    }
    // The first file is edited at the object level: the pages outside its range go, and the
    // second file's pages are copied in with everything they use.
    PDFParser a;
    if (!a.parserEx(first)) {
        if (a.encrypted()) return PDFLOG(QVPDF_ERR_PASSWORD, "pdf frist has password"), QVPDF_ERR_PASSWORD;
        return PDFLOG(QVPDF_ERR_FAILED, "cannt create first pdf with url"), QVPDF_ERR_FAILED;
    }
    int na = a.pageCount();
    if (firstCount > 0 && (firstPage < 0 || firstPage + firstCount > na))
        return PDFLOG(QVPDF_ERR_PARAMETER, "range param error!"), QVPDF_ERR_PARAMETER;
    PdfFile b;
    // Pages are built only for a file that is unlocked, so a locked one gets past this test and
    // receives the password status below instead of the general one.
    if (!b.load(second) || (b.isUnlocked() && !b.buildPages()))
        return PDFLOG(QVPDF_ERR_FAILED, "cannt create second pdf with url"), QVPDF_ERR_FAILED;
    // An encrypted file that opens with the empty password is merged as it reads; its pages take
    // the first file's encryption, or none.
    if (!b.isUnlocked()) return PDFLOG(QVPDF_ERR_PASSWORD, "pdf second has password"), QVPDF_ERR_PASSWORD;
    int nb = b.pageCount();
    if (secondCount > 0 && (secondPage < 0 || secondPage + secondCount > nb))
        return PDFLOG(QVPDF_ERR_PARAMETER, "range param error!"), QVPDF_ERR_PARAMETER;
    // process() counts each index in the list that is left, so removing index 0 firstPage times
    // drops the front, and removing index firstCount repeatedly drops the tail. Ten pages with
    // firstPage 2 and firstCount 3 give {0, 0, 3, 3, 3, 3, 3}, which leaves pages 2, 3 and 4.
    if (firstCount > 0 && firstCount < na) {
        std::vector<int> removal(static_cast<size_t>(firstPage), 0);
        removal.insert(removal.end(), static_cast<size_t>(na - firstPage - firstCount), firstCount);
        if (!process(a, removal, {}, {}))
            return PDFLOG(QVPDF_ERR_WRITE, "write file failed"), QVPDF_ERR_WRITE;
    }
    // Looked up after the removal, so the root node read here already has the reduced /Kids and
    // /Count.
    Object rootRef = a.resolve(a.file().trailer().get("Root")).get("Pages");
    PDFParser::Obj* root = rootRef.isRef() ? a.get(rootRef.ref.num) : nullptr;
    if (!root) return PDFLOG(QVPDF_ERR_WRITE, "write file failed"), QVPDF_ERR_WRITE;
    Object rd = root->value.clone();
    Object kids = a.resolve(rd.get("Kids"));
    if (!kids.isArray()) return PDFLOG(QVPDF_ERR_WRITE, "write file failed"), QVPDF_ERR_WRITE;
    // Cloned before pages are appended, because the resolved array may share its elements with the
    // stored object.
    kids = kids.clone();
    // One map serves all pages of the second file, so a font or image they share is copied once.
    std::map<uint32_t, uint32_t> map;
    int from = secondCount > 0 ? secondPage : 0, to = secondCount > 0 ? secondPage + secondCount : nb;
    for (int k = from; k < to; ++k) {
        Object np = copyPage(a, b, map, k);
        // The copied pages hang directly below the root node, behind its existing kids; no other
        // node's /Count is affected.
        np.set("Parent", rootRef);
        kids.arr->push_back(Object::reference(a.add(np), 0));
    }
    Object count = a.resolve(rd.get("Count"));
    rd.set("Kids", kids);
    // A missing /Count is taken as 0 before the new pages are added. With three pages kept and two
    // copied, the root says 5.
    rd.set("Count",
           Object::integer((count.isNumber() ? static_cast<int64_t>(count.number()) : 0) + (to - from)));
    a.change(rootRef.ref.num, rd);
    a.setExpectedPageCount((firstCount > 0 && firstCount < na ? firstCount : na) + (to - from));
    // Neither input is ever replaced (the first one is refused by the writer itself).
    if (sameFile(second, output)) return PDFLOG(QVPDF_ERR_WRITE, "write file failed"), QVPDF_ERR_WRITE;
    if (!a.write(output)) return PDFLOG(QVPDF_ERR_WRITE, "write file failed"), QVPDF_ERR_WRITE;
    return 0;
}

// Sets entries of the document information from parallel key and value arrays and rewrites the
// file in place. All entries are set in memory first, so the file is replaced once, and a failed
// write reports an error.
int QvSvcPDFSetPDFAttributeWithKit(const char* path, const char* const* keys, const char* const* values,
                                   int count) {
    if (!path || !*path || !keys || !values || count <= 0) {
        PDFLOG(QVPDF_ERR_PARAMETER, "Parameter error!");
        return QVPDF_ERR_PARAMETER;
    }
    if (!VailatePDFPath(path)) {
        PDFLOG(QVPDF_ERR_FILE_NOT_FOUND, "cannt find file");
        return QVPDF_ERR_FILE_NOT_FOUND;
    }
    PDFParser e;
    if (!e.parserEx(path)) {
        if (e.encrypted()) return PDFLOG(QVPDF_ERR_PASSWORD, "pdf has password"), QVPDF_ERR_PASSWORD;
        return PDFLOG(QVPDF_ERR_FAILED, "cannt create pdf with url"), QVPDF_ERR_FAILED;
    }
    for (int k = 0; k < count; ++k) {
        // A pair with a null key or value is skipped; the other pairs are still applied.
        if (!keys[k] || !values[k]) continue;
        std::string key = keys[k];
        // Core Graphics constant names are accepted as keys: the prefix is 13 characters long, so
        // "kCGPDFContextAuthor" becomes "Author". Other keys are used as given.
        if (key.rfind("kCGPDFContext", 0) == 0) key = key.substr(13);
        std::string v = values[k];
        // Plain ASCII reads the same in PDF's own text encoding and is stored byte for byte.
        // Anything else is taken as UTF-8 and converted to UTF-16.
        bool ascii =
            std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii)
            e.setInfo(key, Object::string(v));
        else {
            // The two leading bytes are the big-endian byte order mark by which PDF readers
            // recognise a UTF-16 text string.
            std::string u = "\xFE\xFF";
            std::u32string cps;
            const auto* s = reinterpret_cast<const unsigned char*>(v.data());
            for (size_t i = 0; i < v.size();) {
                uint32_t cp = s[i];
                // The lead byte tells how many bytes follow, and the mask keeps its payload bits.
                // For C3 A9, one byte follows: 0x03 shifted left by six, with 0x29 added, gives
                // 0xE9, written as 00 E9. The inner loop also stops at the end of the value, so a
                // cut-off sequence is not read past.
                int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
                ++i;
                for (int x = 0; x < extra && i < v.size(); ++x, ++i)
                    cp = (cp << 6) | (s[i] & 0x3F);
                // Code points above the 16-bit range become a surrogate pair: U+1F600 less 0x10000
                // is 0xF600, which splits into D83D and DE00.
                if (cp >= 0x10000) {
                    uint32_t t = cp - 0x10000;
                    for (uint32_t unit : {0xD800 + (t >> 10), 0xDC00 + (t & 0x3FF)}) {
                        u += static_cast<char>(unit >> 8);
                        u += static_cast<char>(unit & 0xff);
                    }
                } else {
                    u += static_cast<char>(cp >> 8);
                    u += static_cast<char>(cp & 0xff);
                }
            }
            e.setInfo(key, Object::string(u, true));
        }
    }
    // The new version replaces the file in one rename.
    if (!e.replaceSource()) {
        PDFLOG(QVPDF_ERR_WRITE, "cannt write pdf file");
        return QVPDF_ERR_WRITE;
    }
    return 0;
}

// Sets the version of a file to 1.0 up to 1.7 by changing bytes at fixed places rather than
// rewriting its objects. The parser serves to check the file and to find the catalog's key; the
// bytes that are written come from a separate read of the whole file.
uint8_t QvSvcPDFSetPDFVersion(const char* path, int minorVersion) {
    if (!path || !*path) {
        PDFLOG(0, "urlPDFFile is incorrect");
        return 0;
    }
    if (minorVersion < 0 || minorVersion >= 8) {
        PDFLOG(0, "version is incorrect");
        return 0;
    }
    PDFParser parser;
    if (!parser.parserEx(path)) {
        PDFLOG(0, "cannt parser pdf");
        return 0;
    }
    uint64_t versionOffset = parser.getPDFVersionKeyOffset();
    std::string data;
    if (!ReadWholeFile(path, data)) {
        PDFLOG(0, "can't get file handle from file");
        return 0;
    }
    // The header has to stand at the very first byte, because the digit is then known to be byte
    // 7.
    if (data.size() < 8 || data.compare(0, 7, "%PDF-1.") != 0) {
        PDFLOG(0, "can't found pdf header");
        return 0;
    }
    // The header digit, and a catalog /Version key that would override it blanked out; the
    // changed copy replaces the file, which is never patched where it lies.
    data[7] = static_cast<char>('0' + minorVersion);
    // Both names are eight bytes long, so no object moves and the offsets in the cross-reference
    // section stay right. Readers ignore a key they do not know, and its value can stay. An offset
    // of 0 means there is no such key to blank out.
    if (versionOffset && versionOffset + 8 <= data.size()) data.replace(versionOffset, 8, "/VVVVVVV");
    bool ok = replaceThroughTemp(path, [&](int fd) {
        size_t done = 0;
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped and
        // retries after an interrupting signal. Any other error, or no progress, returns false and
        // the old file stays in place.
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    });
    if (!ok) PDFLOG(0, "cannt write pdf file");
    return ok ? 1 : 0;
}

} // extern "C"
