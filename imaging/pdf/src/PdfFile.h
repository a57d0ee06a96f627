// Reading an existing PDF file: cross-reference sections (tables, streams, hybrid and
// incremental files), objects and object streams, the standard security handler, stream
// filters and the page tree.
#pragma once

#include "PdfObject.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::pdf {

struct XrefEntry {
    uint8_t type = 0; // 0 free, 1 stored at an offset, 2 held in an object stream
    bool set = false;
    uint64_t field2 = 0; // offset, or the object stream's number
    uint32_t field3 = 0; // generation, or the index in the object stream
};

struct XrefSection {
    uint64_t offset = 0; // where the section begins (keyword xref or the stream object's header)
    uint64_t end = 0;    // just past its table or stream object (or its %%EOF when one follows)
    bool isStream = false;
    Object trailer; // trailer dictionary, or the stream's dictionary
};

struct ObjLocation {
    uint64_t headerStart = 0; // first digit of "n g obj"
    uint64_t end = 0;         // just past endobj
};

class SecurityHandler;

class PdfFile {
public:
    PdfFile();
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // strict: every stream needs a valid /Length and its endstream, and the cross-reference must
    // be whole. The file is mapped, not read: only what is looked at comes into memory.
    bool load(const std::string& path, bool strict = false);
    bool loadData(std::string data, bool strict = false);
    const std::string& error() const { return error_; }
    std::string_view data() const { return data_; }
    const std::string& path() const { return path_; }
    // Lets the pages of a mapped file between two offsets go from memory (they are read again
    // from the file when looked at); nothing for data held in memory.
    void dropPages(uint64_t begin, uint64_t end) const;
    // Notes that the mapped file was read between two offsets. What was read since the last drop
    // goes from memory once it spans more than a few megabytes: the system maps a file's pages in
    // blocks of up to 2 MB (a file just written is held so), and without this the objects of a
    // large file read one by one (its pages, say) would bring in a block each.
    void touched(uint64_t begin, uint64_t end) const;

    // Repairs made while reading: the cross-reference was rebuilt by a scan of the file, or the
    // data of this stream were found by its endstream because its /Length was wrong.
    bool reconstructed() const { return reconstructed_; }
    bool repaired(uint32_t num) const { return repaired_.count(num) != 0; }

    bool isEncrypted() const { return encrypted_; }
    // The unlocked file's security handler, for writing objects under the same encryption (null
    // for a file that is not encrypted or still locked), and the number of the /Encrypt object,
    // which is never encrypted itself (0 when it is written in the trailer).
    const SecurityHandler* security() const { return unlocked_ ? security_.get() : nullptr; }
    uint32_t encryptNum() const { return encryptNum_; }
    bool isUnlocked() const { return !encrypted_ || unlocked_; }
    bool unlock(const std::string& password);       // user or owner password
    bool authenticate(const std::string& password); // checks a password even when already unlocked
    // The password that unlocked the file, cut as the security handler cuts it: the form to hand
    // on to anything else that opens the same data.
    const std::string& password() const { return password_; }

    const Object& trailer() const { return trailer_; }
    const std::vector<XrefSection>& sections() const { return sections_; }
    const std::vector<XrefEntry>& xref() const { return xref_; }
    uint32_t size() const { return static_cast<uint32_t>(xref_.size()); }

    bool getObject(uint32_t num, Object& out);
    // The same, without keeping the object with the document: for a caller that keeps every
    // object of the file itself.
    bool readObject(uint32_t num, Object& out) {
        keep_ = false;
        const bool ok = getObject(num, out);
        keep_ = true;
        return ok;
    }
    // Follows references (bounded), giving null for missing objects.
    Object resolve(const Object& o);
    Object resolvedGet(const Object& dict, std::string_view key);
    bool location(uint32_t num, ObjLocation& out);
    // The number of the object whose "n g obj" header begins at offset (after white space).
    bool headerAt(uint64_t offset, uint32_t& num) const;

    // Decodes a stream through its filters. Fails for unknown filters or damaged data.
    bool decodeStream(const Object& stream, std::string& out);
    // Decodes all filters but a final image codec (DCT, JPX, CCITT, JBIG2); codec gets its name.
    bool decodeStreamToCodec(const Object& stream, std::string& out, std::string& codec);
    // The same, but Flate data cut or damaged give what was inflated before the damage, as
    // other readers draw such an image.
    bool decodeStreamPrefixToCodec(const Object& stream, std::string& out, std::string& codec);

    // Page tree, in document order. A page written directly in its parent's /Kids has no number:
    // its pageRef is {0, 0} (page() still gives it).
    bool buildPages();
    int pageCount();
    Ref pageRef(int index);
    Object page(int index);
    Object inherited(int index, std::string_view key);
    const std::vector<Ref>& pageRefs() {
        buildPages();
        return pages_;
    }
    const std::vector<Ref>& pageNodes() {
        buildPages();
        return nodes_;
    }
    // Whether a node of the page tree is an inner node (with its resolved /Kids), else a page.
    static bool isPagesNode(const Object& node, const Object& kids);
    // Ancestors of a page, nearest first.
    std::vector<Ref> pageAncestors(int index);

    static bool applyPredictor(std::string& data, const Object& parms);

private:
    bool parse(bool strict);
    bool parseXref();
    bool reconstruct();
    std::vector<std::pair<uint32_t, XrefEntry>> scanHeaders() const;
    // Where the header of object num lies by a scan of the file, for a table entry that misses it.
    bool relocate(uint32_t num, uint32_t gen, uint64_t& offset);
    bool readSection(uint64_t offset, std::set<uint64_t>& visited, int depth);
    bool readClassicTable(Lexer& lx, XrefSection& sec);
    bool readXrefStream(uint64_t offset, XrefSection& sec, bool addEntries);
    void addEntry(uint32_t num, const XrefEntry& e);
    bool parseIndirectAt(uint64_t offset, uint32_t expectNum, Object& out, ObjLocation* loc, bool decrypt,
                         uint32_t* numOut = nullptr);
    bool loadFromObjStm(uint32_t stmNum, uint32_t index, uint32_t num, Object& out);
    bool setupSecurity();
    void decryptObject(Object& o, uint32_t num, uint32_t gen);
    bool decodeFilters(const Object& stream, std::string& out, std::string* codec, bool prefix = false);

    void unmap();

    std::string path_;
    std::string owned_;         // the data, when they were given in memory
    const char* map_ = nullptr; // the mapped file
    size_t mapLen_ = 0;
    mutable uint64_t touchedBegin_ = ~0ull, touchedEnd_ = 0; // read since the last drop
    std::string_view data_;
    std::string error_;
    bool strict_ = false;
    bool reconstructed_ = false;
    std::set<uint32_t> repaired_;
    std::vector<XrefEntry> xref_;
    std::vector<XrefSection> sections_;
    Object trailer_;
    std::unordered_map<uint32_t, Object> cache_;
    bool keep_ = true; // objects read are kept in cache_
    std::unordered_map<uint32_t, ObjLocation> locations_;
    std::set<uint32_t> loading_;
    bool headersScanned_ = false;
    std::unordered_map<uint32_t, std::vector<std::pair<uint32_t, uint64_t>>> headers_; // gen, offset
    struct ObjStm {
        std::string data;
        std::vector<std::pair<uint32_t, uint64_t>> entries;
        uint64_t first = 0;
    };
    std::unordered_map<uint32_t, std::shared_ptr<ObjStm>> objstms_;

    bool encrypted_ = false;
    bool unlocked_ = false;
    std::string password_;
    uint32_t encryptNum_ = 0;
    std::unique_ptr<SecurityHandler> security_;

    bool pagesBuilt_ = false;
    bool pagesOk_ = false;
    std::vector<Ref> pages_;
    std::unordered_map<size_t, Object> directPages_; // by page index
    std::vector<Ref> nodes_;
    std::vector<std::vector<Ref>> ancestors_;
};

} // namespace qv::pdf
