// Object records: classification, references, page-tree records, renumbering, the records of a
// real file and the exported text constants.
#include "PdfTestUtil.h"

#include <QvSvcPDFMaker/PDFObj.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace pdftest;

namespace {

// Makes a record of generation 0 that holds only its number and body text. Links and parent are
// filled in once parseObjlinksWithDictionaryInfo is called on it.
PDFObjRef body(uint32_t num, const std::string& text) {
    auto o = PDFObj::initWithFirstID(num, 0);
    o->dataObjDes = text;
    return o;
}

// Reduces records to pairs of number and generation, so that lists are compared by identity in the
// PDF and not by pointer. The entries must not be null.
std::vector<std::pair<uint32_t, uint32_t>> ids(const PDFObjList& list) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& o : list)
        out.emplace_back(o->u32ObjectIDFirst, o->u32ObjectIDSecond);
    return out;
}

using Ids = std::vector<std::pair<uint32_t, uint32_t>>;

} // namespace

TEST(PdfObjectModel, TypesStylesAndReferences) {
    struct Case {
        std::string text;
        uint8_t type;
        Ids links;
        std::pair<uint32_t, uint32_t> parent;
    } cases[] = {
        {"/Type /Pages /Kids [3 0 R 4 0 R] /Count 2", PDF_OBJ_TYPE_PAGES, {{3, 0}, {4, 0}}, {0, 0}},
        {"/Type/Page/Parent 2 0 R", PDF_OBJ_TYPE_PAGE, {}, {2, 0}},
        // A /Type inside a nested dictionary does not count.
        {"/Type /Page /Resources << /Font << /F1 << /Type /Font >> >> >> /Contents 7 0 R",
         PDF_OBJ_TYPE_PAGE,
         {{7, 0}},
         {0, 0}},
        {"/Type /Catalog /Pages 2 0 R", PDF_OBJ_TYPE_CATALOG, {{2, 0}}, {0, 0}},
        {"/Type /ObjStm /N 3 /First 20", PDF_OBJ_TYPE_OBJSTM, {}, {0, 0}},
        {"/Type /XRef /W [1 2 1]", PDF_OBJ_TYPE_XREF, {}, {0, 0}},
        // The object itself and 0 0 are never links; a key containing Parent is the parent.
        {"/Type /Annot /Self 9 0 R /Null 0 0 R /ParentTree 5 0 R", PDF_OBJ_TYPE_OTHER, {}, {5, 0}},
        {"/Length 12", PDF_OBJ_TYPE_OTHER, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        // The type is read from the bare dictionary text, while the link parsing below gets the
        // body with its << and >>.
        EXPECT_EQ(PDFObj::parsePDFObjTypeWithString(c.text), c.type) << c.text;
        // The record is number 9 so that "/Self 9 0 R" in the table is a reference to itself.
        auto o = body(9, "<<" + c.text + ">>");
        ASSERT_TRUE(o->parseObjlinksWithDictionaryInfo());
        EXPECT_EQ(ids(o->arrLinkObjs), c.links) << c.text;
        // The parent is kept apart from the links: "/Type/Page/Parent 2 0 R" gives no link and the
        // parent 2 0. A pair of zeros means there is no parent.
        EXPECT_EQ(std::make_pair(o->u32ParentIDFirst(), o->u32ParentIDSecond()), c.parent) << c.text;
    }
    struct Style {
        std::string bytes;
        uint8_t style;
    } styles[] = {{" <<", PDF_OBJ_STYLE_DICTIONARY}, {"<ab", PDF_OBJ_STYLE_STRING},
                  {"(x)", PDF_OBJ_STYLE_STRING},     {"/Na", PDF_OBJ_STYLE_NAME},
                  {"[1 ", PDF_OBJ_STYLE_ARRAY},      {"12 ", PDF_OBJ_STYLE_OTHER},
                  {" \n ", PDF_OBJ_STYLE_UNKNOWN}};
    // Leading blanks do not count, and a single "<" opens a hex string where "<<" opens a
    // dictionary. Bytes that are all blank give the unknown style, not the other one.
    for (const auto& s : styles)
        EXPECT_EQ(PDFObj::parsePDFObjStyleWithData(s.bytes), s.style) << s.bytes;
    EXPECT_EQ(PDFObj::findValueWithContent("/Type /ObjStm /First 30 /N 2", "First", false), "30");
    // With true as the last argument a name comes back without its slash. A missing key gives
    // nullopt, which differs from an empty value.
    EXPECT_EQ(PDFObj::findValueWithContent("/Type /ObjStm", "Type", true), "ObjStm");
    EXPECT_EQ(PDFObj::findValueWithContent("no keys", "Type", true), std::nullopt);

    // The body is empty on purpose: the typed records below take their entries from the dictionary
    // text passed beside it.
    auto plain = body(3, "");
    auto page = PDFPageObj::PDFPageObjWithObj(plain, "/Type /Page /Contents 7 0 R");
    ASSERT_TRUE(page);
    EXPECT_EQ(ids(page->arrContentsStreams), (Ids{{7, 0}}));
    // A single reference and an array of references both end up as a list, so callers need not
    // tell the two forms of /Contents apart.
    page = PDFPageObj::PDFPageObjWithObj(plain, "/Type /Page /Contents [7 0 R 8 0 R]");
    EXPECT_EQ(ids(page->arrContentsStreams), (Ids{{7, 0}, {8, 0}}));
    auto pages = PDFPagesObj::PDFPagesObjWithObj(plain, "/Type /Pages /Kids [] /Count 0");
    EXPECT_EQ(pages, nullptr); // no kids: the caller keeps the plain record
    auto cat = PDFCatalogObj::PDFCatalogWithObj(plain, "/Type /Catalog /Pages 2 0 R");
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->u8ObjType, PDF_OBJ_TYPE_CATALOG);
    EXPECT_EQ(ids({cat->getPdfPages()}), (Ids{{2, 0}}));

    // "bc" stands at 1 and at 4. With 0 as the last argument the first is found, with 1 the
    // second, so that 1 is not a position at which a match may begin. A pattern longer than the
    // data is reported as kExNotFound.
    EXPECT_EQ(exRangeOfData("abcabc", "bc", 0).location, 1);
    EXPECT_EQ(exRangeOfData("abcabc", "bc", 1).location, 4);
    EXPECT_EQ(exRangeOfData("abc", "abcd", 0).location, kExNotFound);
    EXPECT_EQ(exRangeOfData("", "a", 0).length, 0);
}

TEST(PdfObjectModel, RenumberingRewritesEveryReferenceOnce) {
    struct Case {
        std::string text;
        std::vector<std::pair<uint32_t, uint32_t>> renames; // old number -> new number (generation 0)
        std::string out;
    } cases[] = {
        {"<< /Font<</F1 7 0 R>> >>", {{7, 12}}, "<< /Font<</F1 12 0 R>> >>"},
        {"<< /A [7 0 R] >>", {{7, 12}}, "<< /A [12 0 R] >>"},
        {"<< /A 7 0 R /B [7 0 R] >>", {{7, 12}}, "<< /A 12 0 R /B [12 0 R] >>"},
        // The tail of 17 0 R is no reference to 7.
        {"<< /A 17 0 R /B 7 0 R >>", {{7, 12}}, "<< /A 17 0 R /B 12 0 R >>"},
        // New numbers that are other objects' old numbers are never renamed twice.
        {"<< /A 7 0 R /B 8 0 R >>", {{7, 8}, {8, 7}}, "<< /A 8 0 R /B 7 0 R >>"},
        {"<< /A 7 0 R\n/B 9 0 R >>", {{7, 12}}, "<< /A 12 0 R\n/B 9 0 R >>"},
    };
    for (const auto& c : cases) {
        auto o = body(1, c.text);
        ASSERT_TRUE(o->parseObjlinksWithDictionaryInfo());
        for (auto& link : o->arrLinkObjs) {
            // The update also visits the linked records, and a record with an empty body refuses
            // it, as the last check of this test shows. A body without references is enough.
            link->dataObjDes = "null";
            // Only the new number is set; the old one stays as the key for finding references in
            // the text. That is what makes the swap of 7 and 8 work: both are looked up by their
            // old numbers. A link without an entry here, such as 17, keeps its number.
            for (auto [from, to] : c.renames)
                if (link->u32ObjectIDFirst == from) link->u32UpdateIDFirst = to;
        }
        ASSERT_TRUE(o->updateDesDataWithNewID());
        // The rewritten text goes to dataUpdate, apart from the dataObjDes it was made from.
        EXPECT_EQ(o->dataUpdate, c.out) << c.text;
        EXPECT_TRUE(o->bUpdatedID());
        // Links that were not renamed are marked as well, so the mark means that a record was
        // visited, not that its number changed.
        for (auto& link : o->arrLinkObjs)
            EXPECT_TRUE(link->bUpdatedID());
    }
    // A renumbered parent is followed into its children's /Parent entries.
    auto parent = body(2, "<< /Type /Pages /Kids [3 0 R] >>");
    ASSERT_TRUE(parent->parseObjlinksWithDictionaryInfo());
    auto kid = body(3, "<< /Type /Page /Parent 2 0 R >>");
    ASSERT_TRUE(kid->parseObjlinksWithDictionaryInfo());
    // Puts the real child in place of the record that parsing made for 3 0 R, so that the update
    // of the parent reaches it.
    parent->arrLinkObjs = {kid};
    parent->u32UpdateIDFirst = 20;
    kid->u32UpdateIDFirst = 30;
    // Called on the parent only. The child's text is rewritten by the same call: its own number 30
    // goes into the parent's /Kids, and the parent's 20 into the child's /Parent.
    ASSERT_TRUE(parent->updateDesDataWithNewID());
    EXPECT_EQ(parent->dataUpdate, "<< /Type /Pages /Kids [30 0 R] >>");
    EXPECT_EQ(kid->dataUpdate, "<< /Type /Page /Parent 20 0 R >>");
    EXPECT_FALSE(body(4, "")->updateDesDataWithNewID());
}

TEST(PdfObjectModel, RecordsOfAFileFollowItsObjects) {
    std::string dir = tempDir();
    // A nested page tree: node 4 holds pages 5 and 7, the root holds node 4 and page 9.
    auto stream = [](const std::string& text) {
        // The length is computed from the text, so the contents can be edited without breaking the
        // stream.
        return "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
    };
    // Objects are numbered by their place in this list, starting at 1. The references between them
    // and the checks on "5 0 obj" below depend on that order.
    std::string pdf =
        buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R 9 0 R] /Count 3 >>",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                  "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 7 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 4 0 R /Contents 6 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
                  stream("BT /F1 9 Tf (a) Tj ET"), "<< /Type /Page /Parent 4 0 R /Contents [6 0 R 8 0 R] >>",
                  stream("BT (b) Tj ET"), "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>"});
    writeFile(dir + "/t.pdf", pdf);
    // Writes the same document with its objects packed into object streams. Numbers may change on
    // the way, so checks that name an object number are made on t.pdf only.
    run("qpdf --object-streams=generate " + dir + "/t.pdf " + dir + "/os.pdf");
    for (const char* name : {"/t.pdf", "/os.pdf"}) {
        PDFObjRecords r = PDFObjRecordsFromFile(dir + name);
        ASSERT_TRUE(r.catalog) << name;
        // Page order follows nested /Kids depth-first; the page count is past the end.
        Ids pages;
        for (int k = 0; k < 3; ++k) {
            PDFObjRef p = r.catalog->findPDFPageWithPageIndex(k);
            ASSERT_TRUE(p) << name << k;
            EXPECT_EQ(p->u8ObjType, PDF_OBJ_TYPE_PAGE);
            // These pairs are not object ids but the parent's number and the count of content
            // streams. The cast relies on the record being a PDFPageObj, as its page type says.
            pages.emplace_back(
                p->u32ParentIDFirst(),
                static_cast<uint32_t>(static_cast<PDFPageObj*>(p.get())->arrContentsStreams.size()));
        }
        EXPECT_EQ(r.catalog->findPDFPageWithPageIndex(3), nullptr);
        if (std::string(name) == "/t.pdf") {
            // Pages 5 and 7 hang under node 4 with one and two content streams, and page 9 hangs
            // under the root node 2 with one.
            EXPECT_EQ(pages, (Ids{{4, 1}, {4, 2}, {2, 1}}));
            // A stored object: its body's place and header size, links resolved to records.
            PDFObjRef page5 = r.catalog->findPDFPageWithPageIndex(0);
            // Going back from the body by the header size lands two bytes before the object
            // number, hence the + 2.
            EXPECT_EQ(pdf.substr(page5->u64FileOffsetBegin - page5->u32HeaderSize + 2, 7), "5 0 obj");
            // The end offset lies just past "endobj", so the keyword is the last six bytes before
            // it.
            EXPECT_EQ(pdf.substr(page5->u64FileOffsetEnd - 6, 6), "endobj");
            EXPECT_EQ(page5->u8ObjStyle, PDF_OBJ_STYLE_DICTIONARY);
            // The links are the contents, object 6, and the font, object 3, in the order of the
            // text. The /Parent entry is not among them.
            ASSERT_EQ(page5->arrLinkObjs.size(), 2u);
            EXPECT_EQ(page5->arrLinkObjs[1]->dataObjDes.substr(0, 12),
                      "\n<< /Type /F"); // from the line end before it
            // The link must be the full stream record; one that knows only a number and generation
            // would fail this cast.
            auto* content = dynamic_cast<PDFStream*>(page5->arrLinkObjs[0].get());
            ASSERT_NE(content, nullptr);
            EXPECT_EQ(content->u8ObjStyle, PDF_OBJ_STYLE_STREAM);
            // The range runs from the first data byte to just past the last, so the line end
            // before "endstream" is not part of it.
            EXPECT_EQ(pdf.substr(content->u64StreamOffsetBegin,
                                 content->u64StreamOffsetEnd - content->u64StreamOffsetBegin),
                      "BT /F1 9 Tf (a) Tj ET");
            // Everything reachable from the catalog except pages.
            PDFObjList reach = r.catalog->findAllLinksObjs({});
            for (const auto& o : reach)
                EXPECT_NE(o->u8ObjType, PDF_OBJ_TYPE_PAGE);
        } else {
            // Objects held in an object stream know their stream; the cross-reference stream is a record.
            int held = 0, xrefs = 0;
            for (const auto& o : r.objects) {
                if (o->streamObj) {
                    ++held;
                    EXPECT_EQ(o->streamObj->u8ObjType, PDF_OBJ_TYPE_OBJSTM);
                    EXPECT_EQ(o->u8ObjStyle, PDF_OBJ_STYLE_UNKNOWN);
                }
                // The cross-reference stream is found by its class among the ordinary records.
                if (auto* x = dynamic_cast<PDFXRefObj*>(o.get())) {
                    ++xrefs;
                    EXPECT_TRUE(x->bCompressRef);
                    EXPECT_EQ(x->u8FirstByteWidth, 1);
                    // The root named by the cross-reference stream must be the catalog that the
                    // lookup returned, whatever number it has in this file.
                    EXPECT_EQ(x->u32RootObjectIDFirst, r.catalog->u32ObjectIDFirst);
                }
            }
            // At most seven of the nine objects can be packed, because the two content streams may
            // not be stored inside another stream. The bound leaves room for some to stay outside.
            EXPECT_GT(held, 3);
            EXPECT_EQ(xrefs, 1);
        }
    }
    // A file that cannot be opened gives an empty set of records, so callers have to test for
    // that.
    EXPECT_TRUE(PDFObjRecordsFromFile(dir + "/missing.pdf").objects.empty());
}

TEST(PdfObjectModel, TextConstantsAreExportedByName) {
    // The library is opened at run time so that the constants are looked up by name, as a client
    // without the headers would do it.
    void* lib = dlopen(QVPDF_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"PDF_OBJ_HEAD", "obj"},
                 {"PDF_OBJ_END", "endobj"},
                 {"PDF_OBJ_TYPE_OBJSTRM_HEAD", "ObjStm"},
                 {"PDF_UNCOMPRESS_XREF_HEADFORMAT", "\nxref\n0 %d\n0000000000 65535 f \n"},
                 {"PDF_XREF_STR_TAIL_FORMAT", "\nstartxref\n%lu\n%%%%EOF\n"},
                 {"PDF_CONTENTS_UPDATEID_PARENT_SRETURN_FORMAT", "/Parent\r%d %d R"},
                 {"PDF_VERSION_KEY", "/Version"}};
    for (const auto& c : cases) {
        // dlsym gives the address of the variable, and the variable is itself a pointer to the
        // text, hence the extra level and the *p below.
        auto* p = static_cast<const char* const*>(dlsym(lib, c.name));
        ASSERT_NE(p, nullptr) << c.name;
        // Format strings are compared as they are stored, before any formatting: the four percent
        // signs before EOF become two only when printf handles them.
        EXPECT_STREQ(*p, c.value) << c.name;
    }
    // Comes after the comparisons because the pointers lead into the library and may not be used
    // once it is closed.
    dlclose(lib);
}
