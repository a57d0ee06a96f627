// The object records of the object-level editor: one record per numbered object of a file, with
// its place in the file, its body text, the references it holds and what an edit does to it; the
// type and style values; and the shared text constants of reading and writing. Records are read
// from a file with PDFObjRecordsFromFile; the editor itself works on its object tree.
#pragma once

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- Object types (u8ObjType) ----
enum : uint8_t {
    PDF_OBJ_TYPE_NONE = 0,
    PDF_OBJ_TYPE_PAGES = 1,
    PDF_OBJ_TYPE_PAGE = 2,
    PDF_OBJ_TYPE_OTHER = 5,
    PDF_OBJ_TYPE_CATALOG = 6,
    PDF_OBJ_TYPE_OBJSTM = 7,
    PDF_OBJ_TYPE_XREF = 8,
    PDF_OBJ_TYPE_STARTXREF = 9,
};

// ---- Object styles (u8ObjStyle): the syntactic kind of a body ----
enum : uint8_t {
    PDF_OBJ_STYLE_UNKNOWN = 0,
    PDF_OBJ_STYLE_DICTIONARY = 1,
    PDF_OBJ_STYLE_STREAM = 2,
    PDF_OBJ_STYLE_STRING = 3,
    PDF_OBJ_STYLE_NAME = 4,
    PDF_OBJ_STYLE_OTHER = 5,
    PDF_OBJ_STYLE_ARRAY = 6,
};

// ---- Shared text constants ----
extern "C" {
QVPDF_EXPORT extern const char* const PDF_OBJ_DICTIONARY_HEADER;
QVPDF_EXPORT extern const char* const PDF_OBJ_DICTIONARY_TAILER;
QVPDF_EXPORT extern const char* const PDF_OBJ_ARRAY_HEADER;
QVPDF_EXPORT extern const char* const PDF_OBJ_ARRAY_TAILER;
QVPDF_EXPORT extern const char* const PDF_OBJ_DICTIONARY_SEPARATE;
QVPDF_EXPORT extern const char* const PDF_OBJ_TAIL;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_PAGES_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_PAGE_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_CATALOG_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_KIDS_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_OBJSTRM_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_CONTENTS_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_STARTXREF_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_UNCOM_XREF_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_TYPE_XREF_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_PARENT_KEY;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_FILTER_KEY;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_FIRST_KEY;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_OBJNUMBER_KEY;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_LENGTH_KEY;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_FIRST_FORMAT;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_OBJNUMBER_FORMAT;
QVPDF_EXPORT extern const char* const PDF_OBJSTREAM_LENGTH_FORMAT;
QVPDF_EXPORT extern const char* const PDF_STREAM_FILTER_FLATEDECODE;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_LITERAL_HEAD;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_LITERAL_TAIL;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_HEX_HEAD;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_HEX_TAIL;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_DRAW_BEGIN;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STR_DRAW_END;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STREAM_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_STREAM_END;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_STREAM_TAIL;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_DECODEPARMS_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_FILTER_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_INDEX_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_SIZE_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_LENGTH_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_WIDTH_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_ROOT_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_INFO_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_PRE_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_WITH_FORMAT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_PREDICTOR_ELEMENT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_EOF;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_TAIL;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_TAIL_FORMAT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_ROOT_FORMAT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_INFO_OBJ_FORMAT;
QVPDF_EXPORT extern const char* const PDF_XREF_STR_INFO_STR_FORMAT;
QVPDF_EXPORT extern const char* const PDF_UNCOMPRESS_XREF_NOUSEFORMAT;
QVPDF_EXPORT extern const char* const PDF_UNCOMPRESS_XREF_USEFORMAT;
QVPDF_EXPORT extern const char* const PDF_UNCOMPRESS_XREF_HEADFORMAT;
QVPDF_EXPORT extern const char* const PDF_UNCOMPRESS_XREF_SIZEFORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_SPACE_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_PARENT_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_RETURN_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_SRETURN_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_ARRAY_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_PARENT_RETURN_FORMAT;
QVPDF_EXPORT extern const char* const PDF_CONTENTS_UPDATEID_PARENT_SRETURN_FORMAT;
QVPDF_EXPORT extern const char* const PDF_OBJ_HEAD;
QVPDF_EXPORT extern const char* const PDF_OBJ_END;
QVPDF_EXPORT extern const char* const PDF_OBJ_HEAD_FORMAT;
QVPDF_EXPORT extern const char* const PDF_STREAM_BEGIN;
QVPDF_EXPORT extern const char* const PDF_VERSION_KEY;
}

class PDFObj;
using PDFObjRef = std::shared_ptr<PDFObj>;
using PDFObjList = std::vector<PDFObjRef>;

// Location and length of a byte match; location kExNotFound when there is none.
struct ExRange {
    int64_t location;
    int64_t length;
};
constexpr int64_t kExNotFound = INT64_MAX;
// The first match of pattern in data, or the last one with mode 1.
QVPDF_EXPORT ExRange exRangeOfData(const std::string& data, const std::string& pattern, int mode);

// The base record of every object. Records are shared: lists and other records hold them.
class QVPDF_EXPORT PDFObj : public std::enable_shared_from_this<PDFObj> {
public:
    PDFObj(uint32_t first, uint32_t second);
    virtual ~PDFObj();
    static PDFObjRef initWithFirstID(uint32_t first, uint32_t second);

    uint32_t u32ObjectIDFirst = 0;
    uint32_t u32ObjectIDSecond = 0;
    uint8_t u8ObjType = PDF_OBJ_TYPE_NONE;
    uint8_t u8ObjStyle = PDF_OBJ_STYLE_UNKNOWN;
    uint64_t u64FileOffsetBegin = 0;
    uint64_t u64FileOffsetEnd = 0;
    std::string dataObjDes;
    bool bNeedUpdate = false;
    std::string dataUpdate;
    uint32_t u32UpdateIDFirst = 0, u32UpdateIDSecond = 0;
    uint32_t u32ParentFirst = 0, u32ParentSecond = 0;
    uint32_t u32ParentUpdateIDFirst = 0, u32ParentUpdateIDSecond = 0;
    PDFObjRef streamObj;
    uint8_t u8StreamObjIndex = 0;
    uint32_t u32HeaderSize = 0;
    PDFObjList arrLinkObjs;
    bool bDelete = false;
    bool bUpdateID = false;

    bool needUpdate() const { return bNeedUpdate; }
    void setNeedUpdate(bool v) { bNeedUpdate = v; }
    uint32_t u32ParentIDFirst() const { return u32ParentFirst; }
    uint32_t u32ParentIDSecond() const { return u32ParentSecond; }
    bool bUpdatedID() const { return bUpdateID; }
    void setBUpdatedID(bool v) { bUpdateID = v; }

    // Copies what a typed record takes over from the plain record first read (not the type, the
    // parent update numbers, bDelete or bUpdatedID); links are appended.
    virtual void copyPropertyFromPDFObj(const PDFObj& source);
    // -1, 0, 1: by u64FileOffsetBegin, and by object number alone.
    int fileOffsetCompare(const PDFObj& other) const;
    int objectIDCompare(const PDFObj& other) const;
    // Fills arrLinkObjs (placeholders) and the parent numbers from the body.
    bool parseObjlinksWithDictionaryInfo();
    // Every record reachable through links, pages neither followed nor returned.
    PDFObjList findAllLinksObjs(const PDFObjList& visited);
    // Gives every reference to a renumbered link its new number in dataUpdate (all references of
    // the body in one pass, so that a rewritten reference is never matched again).
    bool updateDesDataWithNewID();
    virtual void deleteLinkObjs();

    static uint8_t parsePDFObjStyleWithData(const std::string& bytes);
    static uint8_t parsePDFObjTypeWithString(const std::string& dictionaryText);
    static std::optional<std::string> findValueWithContent(const std::string& content, const std::string& key,
                                                           bool slash);
};

class QVPDF_EXPORT PDFCatalogObj : public PDFObj {
public:
    using PDFObj::PDFObj;
    PDFObjRef pdfPages;
    PDFObjList arrAllPage;
    const PDFObjRef& getPdfPages() const { return pdfPages; }
    void setPdfPages(PDFObjRef p) { pdfPages = std::move(p); }
    static std::shared_ptr<PDFCatalogObj> PDFCatalogWithObj(const PDFObjRef& plain, const std::string& text);
    // The page of that 0-based index, from the page list cached at the first call.
    PDFObjRef findPDFPageWithPageIndex(int index);
};

class QVPDF_EXPORT PDFPagesObj : public PDFObj {
public:
    using PDFObj::PDFObj;
    PDFObjList arrPages;
    static std::shared_ptr<PDFPagesObj> PDFPagesObjWithObj(const PDFObjRef& plain, const std::string& text);
    void deleteLinkObjs() override;
};

class QVPDF_EXPORT PDFPageObj : public PDFObj {
public:
    using PDFObj::PDFObj;
    PDFObjList arrContentsStreams;
    static std::shared_ptr<PDFPageObj> PDFPageObjWithObj(const PDFObjRef& plain, const std::string& text);
};

class QVPDF_EXPORT PDFDesStreamObj : public PDFObj {
public:
    using PDFObj::PDFObj;
    PDFObjList arrPDFObj;
    uint32_t u32HeadSize = 0;
    bool bCompressed = false;
};

class QVPDF_EXPORT PDFStartxrefObj : public PDFObj {
public:
    using PDFObj::PDFObj;
    uint64_t u64XrefStartPos = 0;
};

class QVPDF_EXPORT PDFStream : public PDFObj {
public:
    using PDFObj::PDFObj;
    uint64_t u64StreamOffsetBegin = 0, u64StreamOffsetEnd = 0;
    PDFObjRef lengthObj;
    void copyPropertyFromPDFObj(const PDFObj& source) override;
};

class QVPDF_EXPORT PDFXRefObj : public PDFStream {
public:
    using PDFStream::PDFStream;
    uint8_t u8FirstByteWidth = 0, u8SecondByteWidth = 0, u8ThirdByteWidth = 0;
    uint8_t u8NewThirdByteWidth = 0;
    uint8_t u8NewThirdByteWIdth() const { return u8NewThirdByteWidth; }
    void setU8NewThirdByteWidth(uint8_t v) { u8NewThirdByteWidth = v; }
    uint32_t u32RootObjectIDFirst = 0, u32RootObjectIDSecond = 0;
    uint32_t u32InfoObjectIDFirst = 0, u32InfoObjectIDSecond = 0;
    std::string strInfoDes;
    std::string strResultFormat;
    bool bCompressRef = false;
    uint64_t u64PreRefOffset = 0;
};

// The records of every object of a file (objects of object streams included, each linked to its
// stream), with their links resolved to the records they name, in object-number order, and the
// catalog's record. Records refer to each other as the file's objects do, cycles included: this
// owner breaks those links when it goes, so that the records go with it.
struct QVPDF_EXPORT PDFObjRecords {
    PDFObjList objects;
    std::shared_ptr<PDFCatalogObj> catalog;
    PDFObjRecords() = default;
    PDFObjRecords(PDFObjRecords&&) = default;
    PDFObjRecords& operator=(PDFObjRecords&&) = default;
    PDFObjRecords(const PDFObjRecords&) = delete;
    PDFObjRecords& operator=(const PDFObjRecords&) = delete;
    ~PDFObjRecords();
};
// Empty for a file the editor cannot read (damaged or encrypted).
QVPDF_EXPORT PDFObjRecords PDFObjRecordsFromFile(const std::string& path);
