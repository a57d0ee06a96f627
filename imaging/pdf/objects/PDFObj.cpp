// Object records over the editor's object tree: the textual readings of one object's body
// (style, type, keys, references, page-tree records), renumbering, and building the records of a
// whole file from what the reader found.
#include <QvSvcPDFMaker/PDFObj.h>

#include "Helpers.h"
#include "PdfFile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

using namespace qv::pdf;

extern "C" {
// These strings are exported with C linkage as constant pointers. The ones ending in FORMAT are
// format strings, so their conversions fix the argument types: %ld needs a long, %lu an unsigned
// long, %llu an unsigned long long and %d an int.
const char* const PDF_OBJ_DICTIONARY_HEADER = "<<";
const char* const PDF_OBJ_DICTIONARY_TAILER = ">>";
const char* const PDF_OBJ_ARRAY_HEADER = "[";
const char* const PDF_OBJ_ARRAY_TAILER = "]";
const char* const PDF_OBJ_DICTIONARY_SEPARATE = "/";
const char* const PDF_OBJ_TAIL = "R";
// Names such as this one carry no slash because the parsers below cut the text at each slash first
// and then compare the bare pieces.
const char* const PDF_OBJ_TYPE_HEAD = "Type";
const char* const PDF_OBJ_TYPE_PAGES_HEAD = "Pages";
const char* const PDF_OBJ_TYPE_PAGE_HEAD = "Page";
const char* const PDF_OBJ_TYPE_CATALOG_HEAD = "Catalog";
const char* const PDF_OBJ_TYPE_KIDS_HEAD = "Kids";
const char* const PDF_OBJ_TYPE_OBJSTRM_HEAD = "ObjStm";
const char* const PDF_OBJ_TYPE_CONTENTS_HEAD = "Contents";
const char* const PDF_OBJ_TYPE_STARTXREF_HEAD = "startxref";
const char* const PDF_OBJ_TYPE_UNCOM_XREF_HEAD = "xref";
const char* const PDF_OBJ_TYPE_XREF_HEAD = "XRef";
const char* const PDF_OBJ_PARENT_KEY = "Parent";
const char* const PDF_OBJSTREAM_FILTER_KEY = "Filter";
const char* const PDF_OBJSTREAM_FIRST_KEY = "First";
const char* const PDF_OBJSTREAM_OBJNUMBER_KEY = "N";
const char* const PDF_OBJSTREAM_LENGTH_KEY = "Length";
const char* const PDF_OBJSTREAM_FIRST_FORMAT = "/First %d";
const char* const PDF_OBJSTREAM_OBJNUMBER_FORMAT = "/N %d";
const char* const PDF_OBJSTREAM_LENGTH_FORMAT = "Length %ld";
const char* const PDF_STREAM_FILTER_FLATEDECODE = "FlateDecode";
const char* const PDF_CONTENTS_STR_LITERAL_HEAD = "(";
const char* const PDF_CONTENTS_STR_LITERAL_TAIL = ")";
const char* const PDF_CONTENTS_STR_HEX_HEAD = "<";
const char* const PDF_CONTENTS_STR_HEX_TAIL = ">";
const char* const PDF_CONTENTS_STR_DRAW_BEGIN = "BT";
const char* const PDF_CONTENTS_STR_DRAW_END = "ET";
const char* const PDF_CONTENTS_STREAM_FORMAT = "\n<< /Length %ld >>\nstream\n";
const char* const PDF_CONTENTS_STREAM_END = "\nendstream\nendobj";
const char* const PDF_XREF_STR_STREAM_TAIL = "/Size %ld/Length %llu>>\nstream\n";
const char* const PDF_XREF_STR_DECODEPARMS_ELEMENT = "DecodeParms";
const char* const PDF_XREF_STR_FILTER_ELEMENT = "/Filter";
const char* const PDF_XREF_STR_INDEX_ELEMENT = "/Index";
const char* const PDF_XREF_STR_SIZE_ELEMENT = "/Size";
const char* const PDF_XREF_STR_LENGTH_ELEMENT = "/Length";
const char* const PDF_XREF_STR_WIDTH_ELEMENT = "/W";
const char* const PDF_XREF_STR_ROOT_ELEMENT = "Root";
const char* const PDF_XREF_STR_INFO_ELEMENT = "Info";
const char* const PDF_XREF_STR_PRE_ELEMENT = "Prev";
const char* const PDF_XREF_STR_WITH_FORMAT = "[%d %d %d]";
const char* const PDF_XREF_STR_PREDICTOR_ELEMENT = "Predictor";
// This is plain text, not a format, so both percent signs are literal. The format two lines below
// doubles them to print the same marker.
const char* const PDF_XREF_STR_EOF = "%%EOF";
const char* const PDF_XREF_STR_TAIL = "trailer";
const char* const PDF_XREF_STR_TAIL_FORMAT = "\nstartxref\n%lu\n%%%%EOF\n";
const char* const PDF_XREF_STR_ROOT_FORMAT = "/Root %d %d R";
const char* const PDF_XREF_STR_INFO_OBJ_FORMAT = "/Info %d %d R";
// %@ is the object placeholder of Apple's Foundation formatting; the printf family does not know
// it.
const char* const PDF_XREF_STR_INFO_STR_FORMAT = "/Info %@";
// A classic cross-reference entry is exactly 20 bytes, because readers find entry n by
// multiplication. The space before the newline is part of that width and must stay.
const char* const PDF_UNCOMPRESS_XREF_NOUSEFORMAT = "0000000000 00000 f \n";
// Ten digits padded with zeros, so offset 1234 becomes "0000001234 00000 n " and a newline, again
// 20 bytes.
const char* const PDF_UNCOMPRESS_XREF_USEFORMAT = "%.10lu 00000 n \n";
// The entry for object 0, the head of the free list, is already part of this text, so the count
// passed for %d has to include it.
const char* const PDF_UNCOMPRESS_XREF_HEADFORMAT = "\nxref\n0 %d\n0000000000 65535 f \n";
const char* const PDF_UNCOMPRESS_XREF_SIZEFORMAT = "/Size %d";
const char* const PDF_CONTENTS_UPDATEID_SPACE_FORMAT = " %d %d R";
const char* const PDF_CONTENTS_UPDATEID_PARENT_FORMAT = "/Parent %d %d R";
const char* const PDF_CONTENTS_UPDATEID_RETURN_FORMAT = "\n%d %d R";
const char* const PDF_CONTENTS_UPDATEID_SRETURN_FORMAT = "\r%d %d R";
const char* const PDF_CONTENTS_UPDATEID_ARRAY_FORMAT = "[%d %d R";
const char* const PDF_CONTENTS_UPDATEID_PARENT_RETURN_FORMAT = "/Parent\n%d %d R";
const char* const PDF_CONTENTS_UPDATEID_PARENT_SRETURN_FORMAT = "/Parent\r%d %d R";
const char* const PDF_OBJ_HEAD = "obj";
const char* const PDF_OBJ_END = "endobj";
const char* const PDF_OBJ_HEAD_FORMAT = "\n%d %d obj";
const char* const PDF_STREAM_BEGIN = "stream";
const char* const PDF_VERSION_KEY = "/Version";
}

namespace {

// Empty parts are kept and there is at least one part, even for empty text: "/Type/Page" gives "",
// "Type" and "Page". The loop runs one step past the last character so that the final part is
// added as well.
std::vector<std::string> splitAt(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t k = 0; k <= s.size(); ++k)
        if (k == s.size() || s[k] == sep) {
            out.push_back(s.substr(start, k - start));
            start = k + 1;
        }
    return out;
}

// Split at spaces, dropping the empty parts.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    for (auto& w : splitAt(s, ' '))
        if (!w.empty()) out.push_back(w);
    return out;
}

// Gives 0 for empty text or text with anything after the digits ("12x"), so a caller cannot tell a
// failed reading from a real 0. That works for object numbers because object 0 is never a usable
// object.
uint32_t number(const std::string& s) {
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 10);
    return end && *end == '\0' && !s.empty() ? static_cast<uint32_t>(v) : 0;
}

bool startsWith(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    return exStringByReplacingOccurrences(s, from, to);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Mode 1 finds the last occurrence and other modes the first: for "bc" in "abcabc" the result is
// {4, 2} with mode 1 and {1, 2} otherwise. Empty arguments or a pattern longer than the data count
// as not found, which is kExNotFound with length 0.
ExRange exRangeOfData(const std::string& data, const std::string& pattern, int mode) {
    ExRange none{kExNotFound, 0};
    if (data.empty() || pattern.empty() || pattern.size() > data.size()) return none;
    size_t at = mode == 1 ? data.rfind(pattern) : data.find(pattern);
    if (at == std::string::npos) return none;
    return {static_cast<int64_t>(at), static_cast<int64_t>(pattern.size())};
}

PDFObj::PDFObj(uint32_t first, uint32_t second) : u32ObjectIDFirst(first), u32ObjectIDSecond(second) {}
PDFObj::~PDFObj() = default;

// Makes a record that holds just its two numbers. The parsers use such records as placeholders for
// references, and link() later swaps them for the real record of the file.
PDFObjRef PDFObj::initWithFirstID(uint32_t first, uint32_t second) {
    return std::make_shared<PDFObj>(first, second);
}

// Used to turn a plain record into a typed one. The object type is not copied, so callers set
// u8ObjType themselves, and the style is overwritten, so a caller that wants another style must
// set it after this call.
void PDFObj::copyPropertyFromPDFObj(const PDFObj& s) {
    u32ObjectIDFirst = s.u32ObjectIDFirst;
    u32ObjectIDSecond = s.u32ObjectIDSecond;
    u8ObjStyle = s.u8ObjStyle;
    u64FileOffsetBegin = s.u64FileOffsetBegin;
    u64FileOffsetEnd = s.u64FileOffsetEnd;
    dataObjDes = s.dataObjDes;
    bNeedUpdate = s.bNeedUpdate;
    dataUpdate = s.dataUpdate;
    u32UpdateIDFirst = s.u32UpdateIDFirst;
    u32UpdateIDSecond = s.u32UpdateIDSecond;
    streamObj = s.streamObj;
    u8StreamObjIndex = s.u8StreamObjIndex;
    u32HeaderSize = s.u32HeaderSize;
    u32ParentFirst = s.u32ParentFirst;
    u32ParentSecond = s.u32ParentSecond;
    // Links are appended, not replaced: copying into a record that already has links keeps them,
    // and copying twice doubles them.
    arrLinkObjs.insert(arrLinkObjs.end(), s.arrLinkObjs.begin(), s.arrLinkObjs.end());
}

// The stream offsets come along only when the source is itself a stream record with stream style.
// For a plain source they keep their values and the caller has to fill them in.
void PDFStream::copyPropertyFromPDFObj(const PDFObj& s) {
    PDFObj::copyPropertyFromPDFObj(s);
    if (auto* st = dynamic_cast<const PDFStream*>(&s); st && s.u8ObjStyle == PDF_OBJ_STYLE_STREAM) {
        u64StreamOffsetBegin = st->u64StreamOffsetBegin;
        u64StreamOffsetEnd = st->u64StreamOffsetEnd;
    }
}

// Compares instead of subtracting, because the difference of two unsigned 64-bit offsets would not
// fit the int result.
int PDFObj::fileOffsetCompare(const PDFObj& o) const {
    return u64FileOffsetBegin < o.u64FileOffsetBegin ? -1
                                                     : (u64FileOffsetBegin > o.u64FileOffsetBegin ? 1 : 0);
}

int PDFObj::objectIDCompare(const PDFObj& o) const {
    // Orders by object number alone; two records that differ only in generation compare as equal.
    return u32ObjectIDFirst < o.u32ObjectIDFirst ? -1 : (u32ObjectIDFirst > o.u32ObjectIDFirst ? 1 : 0);
}

// Judges by the first characters after trimming. "<<" has to be tested before "<", or a dictionary
// would be taken for a hex string. Numbers, booleans, null and references all give OTHER, and
// stream style is not found here but set by the caller that knows a stream follows.
uint8_t PDFObj::parsePDFObjStyleWithData(const std::string& bytes) {
    std::string t = trim(bytes);
    if (t.empty()) {
        PDFLOG(0, "param error");
        return PDF_OBJ_STYLE_UNKNOWN;
    }
    if (startsWith(t, "<<")) return PDF_OBJ_STYLE_DICTIONARY;
    if (t[0] == '<' || t[0] == '(') return PDF_OBJ_STYLE_STRING;
    if (t[0] == '/') return PDF_OBJ_STYLE_NAME;
    if (t[0] == '[') return PDF_OBJ_STYLE_ARRAY;
    return PDF_OBJ_STYLE_OTHER;
}

// Walks the pieces between slashes and classifies the one that follows "Type". For
// "/Type/Page/Parent 3 0 R" the pieces are "", "Type", "Page" and "Parent 3 0 R", which gives
// PAGE. Whole pieces are compared, so Page and Pages stay apart, and the first Type met settles
// the answer.
uint8_t PDFObj::parsePDFObjTypeWithString(const std::string& text) {
    if (text.empty()) {
        PDFLOG(0, "param error");
        return PDF_OBJ_TYPE_OTHER;
    }
    std::string flat = stringByExRemoveComponent(text, PDF_OBJ_DICTIONARY_HEADER, PDF_OBJ_DICTIONARY_TAILER);
    std::string previous;
    for (const auto& raw : splitAt(flat, '/')) {
        std::string piece = trim(raw);
        if (previous == PDF_OBJ_TYPE_HEAD) {
            if (piece == PDF_OBJ_TYPE_PAGES_HEAD) return PDF_OBJ_TYPE_PAGES;
            if (piece == PDF_OBJ_TYPE_PAGE_HEAD) return PDF_OBJ_TYPE_PAGE;
            if (piece == PDF_OBJ_TYPE_CATALOG_HEAD) return PDF_OBJ_TYPE_CATALOG;
            if (piece == PDF_OBJ_TYPE_OBJSTRM_HEAD) return PDF_OBJ_TYPE_OBJSTM;
            if (piece == PDF_OBJ_TYPE_XREF_HEAD) return PDF_OBJ_TYPE_XREF;
            return PDF_OBJ_TYPE_OTHER;
        }
        previous = piece;
    }
    return PDF_OBJ_TYPE_OTHER;
}

// With slash set, the value is itself a name and so sits in the piece after the key; without it,
// the value follows the key in the same piece. In "/Length 120/Filter/FlateDecode", "Length"
// without slash gives "120" and "Filter" with slash gives "FlateDecode". The value ends at the
// next slash in both cases.
std::optional<std::string> PDFObj::findValueWithContent(const std::string& content, const std::string& key,
                                                        bool slash) {
    if (content.empty() || key.empty()) {
        PDFLOG(0, "param error");
        return std::nullopt;
    }
    auto pieces = splitAt(content, '/');
    if (pieces.size() <= 1) {
        PDFLOG(0, "\n separated failed");
        return std::nullopt;
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::string piece = trim(pieces[k]);
        if (slash) {
            if (piece == key && k + 1 < pieces.size()) return trim(pieces[k + 1]);
        } else if (startsWith(piece, key))
            return trim(piece.substr(key.size()));
    }
    return std::nullopt;
}

// Collects the "n g R" references of dataObjDes as placeholder records. The same reference may be
// added more than once, and calling this again on a record would add them all again.
bool PDFObj::parseObjlinksWithDictionaryInfo() {
    if (dataObjDes.empty()) return true;
    auto pieces = splitAt(dataObjDes, '/');
    for (const auto& raw : pieces) {
        std::string piece = trim(raw);
        std::string spaced = piece;
        // Brackets and line ends become spaces so that numbers touching them separate: "Kids [4 0
        // R 6 0 R]" yields the tokens 4, 0, R, 6, 0, R after the key, and each R then looks back
        // two places for its object number.
        for (const char* token : {"<<", ">>", "[", "]", "\n", "\r", "(", ")", "<", ">"})
            spaced = replaceAll(spaced, token, " ");
        auto tokens = splitAt(spaced, ' ');
        if (tokens.size() < 3) continue;
        for (size_t k = 2; k < tokens.size(); ++k) {
            if (tokens[k] != PDF_OBJ_TAIL) continue;
            uint32_t first = number(tokens[k - 2]), second = number(tokens[k - 1]);
            // A reference to the record itself would make it its own link, and 0 0 is what
            // number() gives when the two tokens before the R are not numbers.
            if ((first == u32ObjectIDFirst && second == u32ObjectIDSecond) || (first == 0 && second == 0))
                continue;
            // The parent is kept as a pair of numbers and not as a link, so a walk along
            // arrLinkObjs goes down the page tree and does not climb back up through it.
            if (piece.find(PDF_OBJ_PARENT_KEY) != std::string::npos) {
                u32ParentFirst = first;
                u32ParentSecond = second;
            } else
                arrLinkObjs.push_back(initWithFirstID(first, second));
        }
    }
    return true;
}

// Depth-first list of the records reachable from this one, without this one and without anything
// in visited. Page records are neither listed nor entered. Records are compared by pointer, so the
// links must already be resolved to shared records, and shared_from_this() requires this record to
// be held by a shared_ptr.
PDFObjList PDFObj::findAllLinksObjs(const PDFObjList& visited) {
    PDFObjList result;
    if (arrLinkObjs.empty()) return result;
    PDFObjList working = visited;
    working.push_back(shared_from_this());
    auto seen = [](const PDFObjList& list, const PDFObjRef& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    for (const auto& link : arrLinkObjs) {
        if (seen(visited, link) || link->u8ObjType == PDF_OBJ_TYPE_PAGE) continue;
        // A record already walked on this path is not walked again (reference cycles end).
        if (seen(working, link)) continue;
        result.push_back(link);
        working.push_back(link);
        PDFObjList sub = link->findAllLinksObjs(working);
        // What the branch found is added to the walked list so that later siblings skip it. If A
        // links to B and C and B links to C, walking A gives B and C, and the direct link to C is
        // then passed over.
        for (const auto& o : sub)
            if (!seen(working, o)) working.push_back(o);
        result.insert(result.end(), sub.begin(), sub.end());
    }
    return result;
}

// Callers first set the update numbers on the records to be renumbered. This then writes the new
// text of each reached record to dataUpdate and leaves dataObjDes as it was. The bUpdateID marks
// are not cleared here, so linked records still marked from an earlier run are not visited again.
bool PDFObj::updateDesDataWithNewID() {
    // Every record of the graph reachable from here is done once, without recursion.
    std::vector<PDFObj*> work{this};
    bool ok = true;
    while (!work.empty()) {
        PDFObj* o = work.back();
        work.pop_back();
        if (o->dataObjDes.empty()) {
            PDFLOG(0, "create strFromDesData error");
            // A linked record without text is skipped quietly; only a starting record without text
            // makes the result false.
            if (o == this) ok = false;
            continue;
        }
        o->bUpdateID = true;
        std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> renamed;
        for (const auto& link : o->arrLinkObjs) {
            // Update numbers 0 0 mean that the record keeps its old number, so references to it
            // stay as they are.
            if (link->u32UpdateIDFirst || link->u32UpdateIDSecond)
                renamed[{link->u32ObjectIDFirst, link->u32ObjectIDSecond}] = {link->u32UpdateIDFirst,
                                                                              link->u32UpdateIDSecond};
            // The child is told its parent's new number before it is put on the work list. Its
            // Parent reference is not among its links, so this is how its own turn learns what to
            // write there.
            if (link->u32ParentFirst == o->u32ObjectIDFirst &&
                link->u32ParentSecond == o->u32ObjectIDSecond) {
                link->u32ParentUpdateIDFirst = o->u32UpdateIDFirst;
                link->u32ParentUpdateIDSecond = o->u32UpdateIDSecond;
            }
            if (!link->bUpdateID) work.push_back(link.get());
        }
        if (o->u32ParentUpdateIDFirst || o->u32ParentUpdateIDSecond)
            renamed[{o->u32ParentFirst, o->u32ParentSecond}] = {o->u32ParentUpdateIDFirst,
                                                                o->u32ParentUpdateIDSecond};
        // One pass over the text: each "n g R" whose n is not the tail of a longer number.
        const std::string& s = o->dataObjDes;
        // New numbers go into a separate string and are not scanned again, so exchanges come out
        // right: with 5 becoming 7 and 7 becoming 5, "[5 0 R 7 0 R]" turns into "[7 0 R 5 0 R]".
        // Replacing one number after the other in place would merge the two.
        std::string out;
        out.reserve(s.size() + 16);
        size_t k = 0;
        while (k < s.size()) {
            // A run of digits may start a reference only when no digit or decimal point stands
            // before it, so the 12 in "0.12" or the 2 in "12" is not taken for an object number.
            if (isDigit(s[k]) && (k == 0 || (!isDigit(s[k - 1]) && s[k - 1] != '.'))) {
                size_t p = k;
                uint64_t a = 0, b = 0;
                // The limit stops the loop soon after 32 bits are exceeded, so a very long run of
                // digits cannot overflow the 64-bit sum.
                while (p < s.size() && isDigit(s[p]) && a < (1ull << 32))
                    a = a * 10 + static_cast<uint64_t>(s[p++] - '0');
                size_t ws1 = p;
                while (p < s.size() && isPdfWhite(static_cast<unsigned char>(s[p])))
                    ++p;
                size_t g0 = p;
                while (p < s.size() && isDigit(s[p]) && b < (1ull << 32))
                    b = b * 10 + static_cast<uint64_t>(s[p++] - '0');
                size_t g1 = p;
                while (p < s.size() && isPdfWhite(static_cast<unsigned char>(s[p])))
                    ++p;
                // Both numbers must be present with white space after each, and the R must stand
                // alone: at the end of the text or before white space or a delimiter. A longer
                // word that starts with R does not count.
                bool isRef = ws1 > k && g0 > ws1 && g1 > g0 && p > g1 && p < s.size() && s[p] == 'R' &&
                             (p + 1 == s.size() || isPdfWhite(static_cast<unsigned char>(s[p + 1])) ||
                              isPdfDelim(static_cast<unsigned char>(s[p + 1])));
                if (isRef) {
                    auto it = renamed.find({static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
                    if (it != renamed.end()) {
                        out +=
                            std::to_string(it->second.first) + " " + std::to_string(it->second.second) + " R";
                        k = p + 1;
                        continue;
                    }
                }
                // Only the first number is copied, and the scan goes on right behind it, because
                // the next number may start a reference. In "[0 5 0 R]" the 0 is copied first and
                // "5 0 R" is then recognised.
                out.append(s, k, ws1 - k);
                k = ws1;
                continue;
            }
            out += s[k++];
        }
        o->dataUpdate = std::move(out);
    }
    return ok;
}

void PDFObj::deleteLinkObjs() {
    // Runs from the back because erasing shifts the later elements down; the indexes still to be
    // visited stay valid.
    for (size_t k = arrLinkObjs.size(); k-- > 0;)
        if (arrLinkObjs[k]->bDelete) arrLinkObjs.erase(arrLinkObjs.begin() + static_cast<std::ptrdiff_t>(k));
}

// A kid of this node is held both in arrPages and, from the general reference scan, in
// arrLinkObjs, so both lists have to be cleared of deleted records.
void PDFPagesObj::deleteLinkObjs() {
    for (size_t k = arrPages.size(); k-- > 0;)
        if (arrPages[k]->bDelete) arrPages.erase(arrPages.begin() + static_cast<std::ptrdiff_t>(k));
    PDFObj::deleteLinkObjs();
}

// Expects the dictionary text without its outer brackets. Returns null when there is no Pages
// entry or its value is not a single reference; the caller then keeps the plain record.
std::shared_ptr<PDFCatalogObj> PDFCatalogObj::PDFCatalogWithObj(const PDFObjRef& plain,
                                                                const std::string& text) {
    if (text.empty() || !plain) {
        PDFLOG(0, "Parameter error!");
        return nullptr;
    }
    for (const auto& raw : splitAt(text, '/')) {
        std::string piece = replaceAll(replaceAll(trim(raw), "\n", " "), "\r", " ");
        if (!startsWith(piece, PDF_OBJ_TYPE_PAGES_HEAD)) continue;
        size_t r = piece.find('R');
        if (r == std::string::npos || r != piece.size() - 1) return nullptr;
        // "Pages 2 0 R" gives four words, and counting from the end, the third last is the object
        // number 2 and the second last the generation 0.
        auto tokens = words(piece);
        if (tokens.size() <= 3) {
            PDFLOG(0, "separate PDF object failed");
            return nullptr;
        }
        auto cat = std::make_shared<PDFCatalogObj>(plain->u32ObjectIDFirst, plain->u32ObjectIDSecond);
        cat->copyPropertyFromPDFObj(*plain);
        cat->u8ObjType = PDF_OBJ_TYPE_CATALOG;
        // Just a placeholder at this point; PDFObjRecordsFromFile replaces it by the page tree's
        // root record once all records exist.
        cat->pdfPages = initWithFirstID(number(tokens[tokens.size() - 3]), number(tokens[tokens.size() - 2]));
        return cat;
    }
    return nullptr;
}

// The index counts from 0. The first call flattens the page tree into arrAllPage in reading order
// and later calls use that list, so changes made to the tree afterwards do not show until the list
// is emptied.
PDFObjRef PDFCatalogObj::findPDFPageWithPageIndex(int index) {
    if (arrAllPage.empty()) {
        std::set<const PDFObj*> walked;
        std::vector<std::pair<PDFPagesObj*, size_t>> stack;
        if (auto* root = dynamic_cast<PDFPagesObj*>(pdfPages.get())) stack.push_back({root, 0});
        while (!stack.empty()) {
            // These names refer into the top element of the stack. The position is advanced before
            // a subtree is pushed, because push_back may move the elements and leave both
            // references dangling.
            auto& [node, at] = stack.back();
            if (at >= node->arrPages.size()) {
                stack.pop_back();
                continue;
            }
            PDFObjRef kid = node->arrPages[at++];
            // Kids that are neither a page nor a page-tree node, such as references with no record
            // behind them, are passed over and take no index. The walked set lets a node be pushed
            // as a kid once at most, so a loop in the Kids lists ends.
            if (dynamic_cast<PDFPageObj*>(kid.get()))
                arrAllPage.push_back(kid);
            else if (auto* sub = dynamic_cast<PDFPagesObj*>(kid.get()); sub && walked.insert(sub).second)
                stack.push_back({sub, 0});
        }
    }
    if (arrAllPage.empty()) {
        PDFLOG(QVPDF_ERR_PARAM_MISSING, "get page error!");
        return nullptr;
    }
    if (index < 0 || static_cast<size_t>(index) >= arrAllPage.size()) return nullptr;
    return arrAllPage[static_cast<size_t>(index)];
}

// Builds the node from the references in its Kids array, in their order, which is the page order.
// A node without readable kids gives null, and the caller then keeps the plain record.
std::shared_ptr<PDFPagesObj> PDFPagesObj::PDFPagesObjWithObj(const PDFObjRef& plain,
                                                             const std::string& text) {
    if (text.empty() || !plain) {
        PDFLOG(0, "param error");
        return nullptr;
    }
    auto pages = std::make_shared<PDFPagesObj>(plain->u32ObjectIDFirst, plain->u32ObjectIDSecond);
    pages->copyPropertyFromPDFObj(*plain);
    pages->u8ObjType = PDF_OBJ_TYPE_PAGES;
    for (const auto& raw : splitAt(text, '/')) {
        std::string piece = trim(raw);
        if (!startsWith(piece, PDF_OBJ_TYPE_KIDS_HEAD)) continue;
        // 4 is the length of "Kids"; what remains is the array with its brackets, which are cut
        // off next as the first and last character.
        std::string kids = trim(piece.substr(4));
        if (kids.size() < 2) {
            PDFLOG(0, kids.empty() ? "cannt get trimming strKidsContents"
                                   : "strKidsContents' length is little than 2");
            break;
        }
        std::string inner = trim(kids.substr(1, kids.size() - 2));
        if (inner.empty()) {
            PDFLOG(0, "cannt get strKidsContents with remove []");
            break;
        }
        // Splitting at the R leaves one pair of numbers per part: "4 0 R 6 0 R" gives "4 0", "6 0"
        // and an empty rest, which the check for two tokens drops.
        for (const auto& ref : splitAt(inner, 'R')) {
            auto tokens = words(replaceAll(replaceAll(trim(ref), "\n", " "), "\r", " "));
            if (tokens.size() > 1)
                pages->arrPages.push_back(initWithFirstID(number(tokens[0]), number(tokens[1])));
        }
        break;
    }
    return pages->arrPages.empty() ? nullptr : pages;
}

// Unlike a page-tree node without kids, a page without Contents is still returned, with no content
// streams. A blank page must stay a page record, or the indexes of the pages after it would shift.
std::shared_ptr<PDFPageObj> PDFPageObj::PDFPageObjWithObj(const PDFObjRef& plain, const std::string& text) {
    if (text.empty() || !plain) {
        PDFLOG(0, "param error");
        return nullptr;
    }
    auto page = std::make_shared<PDFPageObj>(plain->u32ObjectIDFirst, plain->u32ObjectIDSecond);
    page->copyPropertyFromPDFObj(*plain);
    page->u8ObjType = PDF_OBJ_TYPE_PAGE;
    auto value = findValueWithContent(text, PDF_OBJ_TYPE_CONTENTS_HEAD, false);
    if (!value) {
        PDFLOG(0, "cannt find contents");
        return page;
    }
    // Contents may be one reference or an array of them. The array order is kept, since the
    // streams of a page are read as one in that order.
    if (parsePDFObjStyleWithData(*value) == PDF_OBJ_STYLE_ARRAY) {
        std::string inner = value->size() >= 2 ? value->substr(1, value->size() - 2) : std::string();
        for (const auto& ref : splitAt(inner, 'R')) {
            auto tokens = words(trim(ref));
            if (tokens.size() >= 2)
                page->arrContentsStreams.push_back(initWithFirstID(number(tokens[0]), number(tokens[1])));
        }
    } else {
        auto tokens = words(*value);
        if (tokens.size() >= 2)
            page->arrContentsStreams.push_back(initWithFirstID(number(tokens[0]), number(tokens[1])));
        else
            PDFLOG(0, "cannt find contents");
    }
    return page;
}

// ---- The records of a file, from the reader's objects ----
namespace {

// Where a stored object's body begins and what its text is (up to "stream" or "endobj").
bool bodyOf(std::string_view d, const ObjLocation& loc, uint64_t& begin, std::string& text,
            uint64_t& streamBegin, uint64_t& streamEnd) {
    // The search starts at the object's header and a hit past the object's end is refused, so a
    // damaged header cannot pick up the body of the next object.
    size_t obj = d.find("obj", static_cast<size_t>(loc.headerStart));
    if (obj == std::string::npos || obj >= loc.end) return false;
    size_t p = obj + 3;
    size_t q = p;
    while (q < loc.end && isPdfWhite(static_cast<unsigned char>(d[q])))
        ++q;
    // The body starts at the last white-space byte before the value, or directly behind "obj" when
    // there is none. For "7 0 obj", a newline and "<<", it starts at the newline.
    begin = q > p ? q - 1 : p;
    // The end of the value is found by parsing and not by searching for "endobj" or "stream",
    // since those words may also occur inside a string. The lexer sees nothing beyond the object's
    // end.
    Lexer lx(std::string_view(d).substr(0, static_cast<size_t>(loc.end)), q);
    Object value;
    if (!parseObject(lx, value)) return false;
    size_t after = lx.pos();
    while (after < loc.end && isPdfWhite(static_cast<unsigned char>(d[after])))
        ++after;
    text = std::string(d.substr(static_cast<size_t>(begin), after - static_cast<size_t>(begin)));
    streamBegin = streamEnd = 0;
    if (d.compare(after, 6, "stream") == 0) {
        size_t s = after + 6;
        // The keyword is followed by CR LF or LF, and neither belongs to the data. A lone CR is
        // skipped too.
        if (s < d.size() && d[s] == '\r') ++s;
        if (s < d.size() && d[s] == '\n') ++s;
        // Searched from the object's end backwards, because the binary data may contain the word
        // "endstream" by chance. Without a match the stream counts as empty, with its end equal to
        // its begin.
        size_t e = d.rfind("endstream", static_cast<size_t>(loc.end));
        streamBegin = s;
        streamEnd = e != std::string::npos && e >= s ? e : s;
        while (streamEnd > s && (d[streamEnd - 1] == '\n' || d[streamEnd - 1] == '\r'))
            --streamEnd;
    }
    return true;
}

// The dictionary text without its outer brackets.
std::string innerDictionary(const std::string& body) {
    std::string t = trim(body);
    // "<<" and ">>" alone make four characters, so shorter text cannot be a dictionary. The last
    // ">>" is the outer one, and "<</Type/Page>>" gives "/Type/Page".
    if (t.size() < 4 || !startsWith(t, "<<")) return {};
    size_t end = t.rfind(">>");
    return end == std::string::npos || end < 2 ? std::string() : t.substr(2, end - 2);
}

// Swaps placeholders for the file's real records. Number and generation must both match; a
// reference to an object that has no record keeps its placeholder, which has numbers but no text.
void link(PDFObjList& list, const std::map<uint32_t, PDFObjRef>& byNumber) {
    for (auto& o : list) {
        auto it = byNumber.find(o->u32ObjectIDFirst);
        if (it != byNumber.end() && it->second->u32ObjectIDSecond == o->u32ObjectIDSecond) o = it->second;
    }
}

} // namespace

// The records hold each other through shared pointers, often in rings, for example an object
// stream and the objects in it. Reference counts alone would not free those, so the links are cut
// here. A record that a caller keeps longer than this object therefore loses its links.
PDFObjRecords::~PDFObjRecords() {
    for (auto& o : objects) {
        o->arrLinkObjs.clear();
        o->streamObj.reset();
        if (auto* c = dynamic_cast<PDFCatalogObj*>(o.get())) {
            c->pdfPages.reset();
            c->arrAllPage.clear();
        }
        if (auto* p = dynamic_cast<PDFPagesObj*>(o.get())) p->arrPages.clear();
        if (auto* p = dynamic_cast<PDFPageObj*>(o.get())) p->arrContentsStreams.clear();
        if (auto* s = dynamic_cast<PDFDesStreamObj*>(o.get())) s->arrPDFObj.clear();
        if (auto* s = dynamic_cast<PDFStream*>(o.get())) s->lengthObj.reset();
    }
}

// Works in two passes: the first makes one record per readable object with placeholders for its
// references, the second swaps these for the real records. A file that cannot be loaded or is
// encrypted gives an empty result.
PDFObjRecords PDFObjRecordsFromFile(const std::string& path) {
    PDFObjRecords out;
    PdfFile f;
    if (!f.load(path, true) || f.isEncrypted()) return out;
    const std::string_view d = f.data();
    std::map<uint32_t, PDFObjRef> byNumber;
    std::map<uint32_t, uint32_t> heldIn;
    const auto& x = f.xref();
    // Starts at 1 because entry 0 is the head of the free list. Entries of type 0 are free, type 1
    // is stored at a file offset and type 2 is held in an object stream.
    for (uint32_t n = 1; n < x.size(); ++n) {
        if (!x[n].set || x[n].type == 0) continue;
        Object value;
        if (!f.getObject(n, value)) continue;
        // For a stored object the third field is its generation. For a held one it is the position
        // in its stream, and the generation is 0 by definition.
        auto plain = PDFObj::initWithFirstID(n, x[n].type == 1 ? x[n].field3 : 0);
        uint64_t sb = 0, se = 0;
        if (x[n].type == 1) {
            ObjLocation loc;
            uint64_t begin = 0;
            if (!f.location(n, loc) || !bodyOf(d, loc, begin, plain->dataObjDes, sb, se)) continue;
            plain->u64FileOffsetBegin = begin;
            plain->u64FileOffsetEnd = loc.end;
            plain->u32HeaderSize = static_cast<uint32_t>(begin - loc.headerStart + 2);
            // Three characters are enough: the body begins with at most one white-space byte, and
            // two more tell "<<" from "<".
            plain->u8ObjStyle = PDFObj::parsePDFObjStyleWithData(plain->dataObjDes.substr(0, 3));
        } else {
            // Objects held in object streams keep the unclassified style; their text is theirs.
            plain->dataObjDes = serialize(value);
            // The field is one byte wide, so the position is capped at 255 instead of wrapping
            // round: 300 is stored as 255, not as 44.
            plain->u8StreamObjIndex = static_cast<uint8_t>(std::min<uint32_t>(x[n].field3, 255));
            heldIn[n] = static_cast<uint32_t>(x[n].field2);
        }
        // Has to come before the typed records are made, because they take over the links and
        // parent numbers by copying this record.
        plain->parseObjlinksWithDictionaryInfo();
        // Stays the plain record when the typed one cannot be built, so the object is still listed
        // and references to it still resolve.
        PDFObjRef rec = plain;
        // Held objects keep the unclassified style but are typed like stored ones.
        std::string inner = plain->u8ObjStyle == PDF_OBJ_STYLE_DICTIONARY || x[n].type == 2
                                ? innerDictionary(plain->dataObjDes)
                                : std::string();
        uint8_t type = PDF_OBJ_TYPE_OTHER;
        if (!inner.empty()) type = PDFObj::parsePDFObjTypeWithString(inner);
        if (type == PDF_OBJ_TYPE_CATALOG) {
            if (auto c = PDFCatalogObj::PDFCatalogWithObj(plain, inner)) rec = c;
        } else if (type == PDF_OBJ_TYPE_PAGES) {
            if (auto p = PDFPagesObj::PDFPagesObjWithObj(plain, inner)) rec = p;
        } else if (type == PDF_OBJ_TYPE_PAGE) {
            if (auto p = PDFPageObj::PDFPageObjWithObj(plain, inner)) rec = p;
        } else if (type == PDF_OBJ_TYPE_OBJSTM && value.isStream()) {
            auto s = std::make_shared<PDFDesStreamObj>(n, plain->u32ObjectIDSecond);
            s->copyPropertyFromPDFObj(*plain);
            s->u8ObjType = PDF_OBJ_TYPE_OBJSTM;
            Object first = f.resolve(value.get("First"));
            s->u32HeadSize = first.isNumber() ? static_cast<uint32_t>(first.number()) : 0;
            // True only for a filter given as the single name FlateDecode; a filter array gives
            // false.
            s->bCompressed = f.resolve(value.get("Filter")).isName("FlateDecode");
            rec = s;
        } else if (value.isStream()) {
            std::shared_ptr<PDFStream> s;
            if (type == PDF_OBJ_TYPE_XREF) {
                auto xr = std::make_shared<PDFXRefObj>(n, plain->u32ObjectIDSecond);
                xr->u8ObjType = PDF_OBJ_TYPE_XREF;
                xr->bCompressRef = true;
                Object w = f.resolve(value.get("W"));
                if (w.isArray() && w.arr->size() == 3) {
                    xr->u8FirstByteWidth = static_cast<uint8_t>((*w.arr)[0].number());
                    xr->u8SecondByteWidth = static_cast<uint8_t>((*w.arr)[1].number());
                    xr->u8ThirdByteWidth = static_cast<uint8_t>((*w.arr)[2].number());
                }
                // Root and Info are read without resolving them, because their object numbers are
                // wanted here. Prev is resolved, as its value is a file offset.
                Object root = value.get("Root"), info = value.get("Info"),
                       prev = f.resolve(value.get("Prev"));
                if (root.isRef())
                    xr->u32RootObjectIDFirst = root.ref.num, xr->u32RootObjectIDSecond = root.ref.gen;
                // Info may also stand directly in the dictionary; it then has no object number and
                // its text is kept instead.
                if (info.isRef())
                    xr->u32InfoObjectIDFirst = info.ref.num, xr->u32InfoObjectIDSecond = info.ref.gen;
                else if (!info.isNull())
                    xr->strInfoDes = serialize(info);
                xr->u64PreRefOffset = prev.isNumber() ? static_cast<uint64_t>(prev.number()) : 0;
                s = xr;
            } else
                s = std::make_shared<PDFStream>(n, plain->u32ObjectIDSecond);
            s->copyPropertyFromPDFObj(*plain);
            // Must follow the copy, which has just put the plain record's dictionary style here.
            // The offsets are set here as well, since the copy takes none from a plain record.
            s->u8ObjStyle = PDF_OBJ_STYLE_STREAM;
            s->u64StreamOffsetBegin = sb;
            s->u64StreamOffsetEnd = se;
            Object len = value.get("Length");
            // A length stored as its own object is kept as a record, so that it can be found when
            // the stream's length changes. A direct length leaves lengthObj unset.
            if (len.isRef()) s->lengthObj = PDFObj::initWithFirstID(len.ref.num, len.ref.gen);
            rec = s;
        }
        byNumber[n] = rec;
    }
    PDFObjList& all = out.objects;
    all.reserve(byNumber.size());
    for (auto& [n, rec] : byNumber) {
        // Linking waits until the map is complete, because an object may refer to one with a
        // higher number, whose record did not exist yet in the first pass.
        link(rec->arrLinkObjs, byNumber);
        if (auto* c = dynamic_cast<PDFCatalogObj*>(rec.get()); c && c->pdfPages) {
            // link() works on lists, so a single reference is put into a list of one and taken out
            // again.
            PDFObjList one{c->pdfPages};
            link(one, byNumber);
            c->pdfPages = one[0];
        }
        if (auto* p = dynamic_cast<PDFPagesObj*>(rec.get())) link(p->arrPages, byNumber);
        if (auto* p = dynamic_cast<PDFPageObj*>(rec.get())) link(p->arrContentsStreams, byNumber);
        if (auto* s = dynamic_cast<PDFStream*>(rec.get()); s && s->lengthObj) {
            PDFObjList one{s->lengthObj};
            link(one, byNumber);
            s->lengthObj = one[0];
        }
        auto h = heldIn.find(n);
        if (h != heldIn.end()) {
            auto it = byNumber.find(h->second);
            if (it != byNumber.end()) {
                // The held object and its stream now point at each other; the destructor of
                // PDFObjRecords breaks this ring.
                rec->streamObj = it->second;
                if (auto* s = dynamic_cast<PDFDesStreamObj*>(it->second.get())) s->arrPDFObj.push_back(rec);
            }
        }
        all.push_back(rec);
    }
    // Held objects were added in order of their object numbers, but their place in the stream is
    // what counts. If object 12 is at position 0 and object 5 at position 1, the list arrives as
    // 5, 12 and is sorted to 12, 5.
    for (auto& rec : all)
        if (auto* s = dynamic_cast<PDFDesStreamObj*>(rec.get()))
            std::sort(s->arrPDFObj.begin(), s->arrPDFObj.end(), [](const PDFObjRef& a, const PDFObjRef& b) {
                return a->u8StreamObjIndex < b->u8StreamObjIndex;
            });
    Object root = f.trailer().get("Root");
    if (root.isRef()) {
        auto it = byNumber.find(root.ref.num);
        // The cast gives null when the root object did not become a catalog record, for instance
        // for want of a usable Pages entry, so callers must check catalog before using it.
        if (it != byNumber.end()) out.catalog = std::dynamic_pointer_cast<PDFCatalogObj>(it->second);
    }
    return out;
}
