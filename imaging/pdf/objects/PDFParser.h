// Object-level editing of an existing PDF file: every object of the file, marked changed,
// deleted or new, written again into a new file with one new cross-reference section.
#pragma once

#include "PdfFile.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::pdf {

class PDFParser {
public:
    struct Obj {
        Object value;
        uint32_t gen = 0;
        bool direct = true;  // stored at an offset (else held in an object stream)
        uint32_t stream = 0; // the object stream holding it
        uint32_t index = 0;  // its index there
        ObjLocation loc;
        bool changed = false;
        bool deleted = false;
        bool isNew = false;
        bool lazy = false; // a large stream whose data stay in the file until they are needed
    };

    // Reads every object of the file; false for files that cannot be edited safely.
    bool parserEx(const std::string& path);

    // Page operations (each writes dest through a temporary file; the source is only read).
    bool removeTextWithPageIndex(const std::vector<int>& pages, const std::string& dest);
    bool repairTextWithOrgFiles(const std::vector<std::string>& orgFiles,
                                const std::vector<int>& orgPageIndexes, const std::vector<int>& repairIndexes,
                                const std::string& dest);
    bool processPagesWithRemoveIndexes(const std::vector<int>& removeIndexes,
                                       const std::vector<int>& rotateIndexes,
                                       const std::vector<int>& rotateAngles, const std::string& dest);
    bool updateCreator(const std::string& creator);
    // File offset of the catalog's /Version key; 0 when there is none or the catalog is not
    // stored directly in the file.
    uint64_t getPDFVersionKeyOffset();
    const std::string& error() const { return error_; }
    // The file is encrypted and its user password is not empty: it cannot be opened, so it is
    // refused. A file that opens with the empty password is edited under its own encryption.
    bool encrypted() const { return encrypted_; }
    PdfFile& file() { return file_; }

    Obj* get(uint32_t num);
    // The object with its stream data (read from the file for a large stream); null when absent.
    bool full(uint32_t num, Object& out);
    Object resolve(const Object& o);
    void change(uint32_t num, Object value);
    uint32_t add(Object value); // under the lowest unused number
    int pageCount() { return static_cast<int>(pages_.size()); }
    Ref pageRef(int index) const { return pages_[static_cast<size_t>(index)]; }
    const std::vector<Ref>& ancestors(int index) const { return ancestors_[static_cast<size_t>(index)]; }
    Object inherited(int index, const std::string& key);

    // Deletes the candidates that nothing reachable from the trailer refers to any more.
    void collect(const std::set<uint32_t>& candidates);
    std::set<uint32_t> closure(uint32_t from, bool stopAtPages);
    void setInfo(const std::string& key, Object value);

    // Writes the file into dest through a temporary file and a rename. The written file is read
    // back first: one without the pages the edit leaves (the source's count, less the pages an edit
    // removes) is never put in place.
    bool write(const std::string& dest);
    // Writes the file over its own source, the same way.
    bool replaceSource();
    // The number of pages the edit leaves, when it is not the source's.
    void setExpectedPageCount(int pages) { expectedPages_ = pages; }

private:
    bool writeTo(int fd);
    bool writeCheckedTo(int fd);
    bool rebuildObjectStreams();
    bool repairPageTree();
    std::string objectText(uint32_t num, uint32_t gen, const Object& v) const;

    std::string path_;
    std::string error_;
    PdfFile file_;
    std::map<uint32_t, Obj> objs_;
    std::set<uint32_t> used_;
    std::vector<Ref> pages_;
    std::vector<std::vector<Ref>> ancestors_;
    Object trailer_;
    bool hasObjStm_ = false;
    bool encrypted_ = false;
    uint32_t nextFree_ = 0;
    int expectedPages_ = -1;
};

void collectRefs(const Object& o, std::vector<uint32_t>& out);
// Replaces (or creates) the file at path with what fill writes into a new file beside it, in one
// rename after a flush, so that a failure at any point leaves the old file whole. The name in
// between is reserved for this call alone; the new file keeps the old one's permissions.
bool replaceThroughTemp(const std::string& path, const std::function<bool(int fd)>& fill);
// true when dest names the same file as source (also through a link), or cannot be used.
bool sameFile(const std::string& source, const std::string& dest);

} // namespace qv::pdf
