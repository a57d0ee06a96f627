// Shapes of files that other readers take as they are: page trees, damaged tables, pages without a
// media box, form trees that are no trees and long passwords. Each fixture is checked beside
// pdfinfo where it reads the file too.
#include "PdfTestUtil.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace pdftest;

namespace {

std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

struct Doc {
    QvPDFDocumentRef d = nullptr;
    explicit Doc(const std::string& p, const char* pw = nullptr)
        : d(QvPDFDocumentCreateWithPath(p.c_str(), pw)) {}
    ~Doc() { QvPDFDocumentRelease(d); }
};

int pdfinfoPages(const std::string& path) {
    std::smatch m;
    std::string info = run("pdfinfo " + path);
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// The page's size in points as the library describes it (box 0).
std::pair<int, int> pointSize(QvPDFDocumentRef d, int pageNumber) {
    int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
    if (QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(d, pageNumber), 0, &depth, &hr, &vr, &w, &h) != 0 ||
        hr <= 0 || vr <= 0)
        return {-1, -1};
    return {w * 72 / hr, h * 72 / vr};
}

// A colour bitmap of the page at 72 dpi and a thumbnail image: both must come back.
void expectRenders(QvPDFDocumentRef d, int pageIndex, const std::string& what) {
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(d, pageIndex, &img, &desc, 72, 72), 0) << what;
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    QvImageRef thumb = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireCGImageWithQuartz(d, pageIndex, &thumb, &desc), 0) << what;
    QvImageRelease(thumb);
    QvSvcPDFDisposeImageDescription(desc);
}

const char* kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

// Moves the table entry of object num by delta bytes.
std::string shiftEntry(std::string pdf, int num, int delta) {
    size_t x = pdf.rfind("xref\n0 ");
    size_t line = pdf.find('\n', x + 5) + 1 + 20 * static_cast<size_t>(num);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010lld", std::atoll(pdf.c_str() + line) + delta);
    pdf.replace(line, 10, buf);
    return pdf;
}

// An update appended to the file that gives object 4 anew and names the earlier table by
// something other than its offset, so that only a scan of the file finds objects 1 to 3.
std::string updateWithBadPrev(std::string pdf, const std::string& newContent) {
    const std::string prev = pdf.substr(pdf.rfind("startxref\n") + 10);
    const size_t obj = pdf.size();
    pdf += "4 0 obj\n" + newContent + "\nendobj\n";
    const size_t x = pdf.size();
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", obj);
    pdf += "xref\n0 1\n0000000000 65535 f \n4 1\n" + std::string(line) +
           "trailer\n<< /Size 5 /Root 1 0 R /Prev [" + std::to_string(std::atoll(prev.c_str())) +
           "] >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return pdf;
}

// Pages nodes that each hold their child twice, levels deep, over one page.
std::string sharedNodes(int levels) {
    std::vector<std::string> objs = {kCatalog};
    for (int k = 0; k < levels; ++k) {
        std::string kid = std::to_string(k + 3) + " 0 R ";
        objs.push_back("<< /Type /Pages /Kids [" + kid + kid + "] >>");
    }
    objs.push_back("<< /Type /Page /MediaBox [0 0 10 10] >>");
    return buildPdf(objs);
}

// One page with a blue square and a widget whose unnamed fields each hold their child twice,
// levels deep; the form dictionary is in the catalog or an object of its own.
std::string formDag(int levels, bool ownObject) {
    const int top = 7;
    std::vector<std::string> objs = {
        ownObject ? "<< /Type /Catalog /Pages 2 0 R /AcroForm 6 0 R >>"
                  : "<< /Type /Catalog /Pages 2 0 R /Lang (en) /AcroForm << /Fields [7 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
        stream("", "0 0 1 rg 50 50 100 100 re f"),
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [0 0 20 20] /Parent " +
            std::to_string(top + levels - 1) + " 0 R >>",
        "<< /Fields [7 0 R] >>"};
    for (int k = 0; k < levels; ++k) {
        int n = top + k;
        std::string kid = std::to_string(k + 1 < levels ? n + 1 : 5) + " 0 R ";
        std::string parent = k ? "/Parent " + std::to_string(n - 1) + " 0 R " : "";
        objs.push_back("<< " + parent + "/Kids [" + kid + kid + "] >>");
    }
    return buildPdf(objs);
}

} // namespace

TEST(PdfOtherReaders, PageTreesAndTablesAsOtherReadersTakeThem) {
    std::string dir = tempDir();
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 4 0 R >>";
    const std::string content = stream("", "0 0 1 rg 10 10 20 20 re f");
    using Sizes = std::vector<std::pair<int, int>>;
    const struct {
        const char* what;
        std::string data;
        Sizes sizes;        // in points; none: refused
        bool otherReadsToo; // pdfinfo gives the same page count
    } cases[] = {
        {"page listed twice",
         buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", page, content}),
         {{100, 50}, {100, 50}},
         true},
        {"page dictionaries in the kids",
         buildPdf({kCatalog,
                   "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 100 50] /Contents 4 0 R >> << /Type "
                   "/Page "
                   "/MediaBox [0 0 300 300] /Contents 4 0 R >>] /Count 2 >>",
                   "<< >>", content}),
         {{100, 50}, {300, 300}},
         true},
        {"table offset two bytes late",
         shiftEntry(buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", page, content,
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>"}),
                    2, 2),
         {{100, 50}, {300, 300}},
         true},
        {"table offset two bytes early",
         shiftEntry(buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, content}), 3, -2),
         {{100, 50}},
         true},
        {"stray reference part in the catalog",
         buildPdf({"<< /Type /Catalog /X 1 0 R 0 R /Pages 2 0 R >>",
                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, content}),
         {{100, 50}},
         true},
        {"update whose /Prev is no offset",
         updateWithBadPrev(buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, content}),
                           stream("", "1 0 0 rg 10 10 20 20 re f")),
         {{100, 50}},
         true},
        {"no media box anywhere",
         buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", content}),
         {{612, 792}},
         true},
        {"node under itself",
         buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                   "<< /Type /Pages /Kids [2 0 R] >>", page}),
         {},
         false},
        // 2^22 pages through 24 objects: beyond any real document, refused at once.
        {"shared nodes 22 levels deep", sharedNodes(22), {}, false},
    };
    for (const auto& c : cases) {
        std::string p = dir + "/t.pdf";
        writeFile(p, c.data);
        Doc doc(p);
        const int pages = static_cast<int>(c.sizes.size());
        if (c.otherReadsToo) {
            EXPECT_EQ(pdfinfoPages(p), pages) << c.what;
        }
        if (c.sizes.empty()) {
            EXPECT_EQ(doc.d, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(doc.d, nullptr) << c.what;
        ASSERT_EQ(QvPDFDocumentGetNumberOfPages(doc.d), pages) << c.what;
        for (int k = 1; k <= pages; ++k) {
            EXPECT_EQ(pointSize(doc.d, k), c.sizes[static_cast<size_t>(k - 1)]) << c.what << " " << k;
            expectRenders(doc.d, k - 1, c.what);
        }
    }
    // The size of a page without a media box is the one pdfinfo gives, and its bitmap has it.
    std::string p = dir + "/letter.pdf";
    writeFile(p, cases[6].data);
    EXPECT_NE(run("pdfinfo " + p).find("612 x 792 pts (letter)"), std::string::npos);
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz(doc.d, 0, &img, &desc), 0);
    EXPECT_EQ(img.nWidth * 72 / img.nXReso, 612);
    EXPECT_EQ(img.nHeight * 72 / img.nYReso, 792);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
}

// A 1-bit image one pixel high stretched over the page is under one pixel per inch upright: the
// page is still described with a resolution and drawn.
TEST(PdfOtherReaders, AStripImageCoarserThanOnePixelPerInchRenders) {
    const std::string p = tempDir() + "/strip.pdf";
    writeFile(p,
              buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
                        "/XObject << /Im1 5 0 R >> >> >>",
                        stream("", "q 612 0 0 792 0 0 cm /Im1 Do Q"),
                        stream("/Type /XObject /Subtype /Image /Width 151 /Height 1 /BitsPerComponent 1 "
                               "/ColorSpace /DeviceGray",
                               std::string(19, '\x55'))}));
    ASSERT_EQ(pdfinfoPages(p), 1);
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
    ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &hr, &vr, &w, &h), 0);
    EXPECT_EQ(depth, 1);
    // The image is taken upright on the upright page (151 pixels over 792 points), and its other
    // direction, under one pixel per inch, at one.
    EXPECT_EQ(hr, 1);
    EXPECT_EQ(vr, 13);
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz(doc.d, 0, &img, &desc), 0);
    EXPECT_EQ(img.nDepth, 1);
    EXPECT_GE(img.nWidth, 1);
    EXPECT_GE(img.nHeight, 1);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    expectRenders(doc.d, 0, "strip");
}

TEST(PdfOtherReaders, PagesWithAFormThatIsNoTreeRender) {
    // 2^24 paths through the fields: the rendering library would follow each of them.
    std::string dir = tempDir();
    for (bool ownObject : {false, true}) {
        std::string p = dir + "/form.pdf";
        writeFile(p, formDag(24, ownObject));
        Doc doc(p);
        ASSERT_NE(doc.d, nullptr);
        EXPECT_EQ(pointSize(doc.d, 1), std::make_pair(200, 200));
        KELVAIMG img{};
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 72, 72), 0) << ownObject;
        // The square is drawn: blue in the middle, white in the corner (pixels: unused, R, G, B).
        const unsigned char* mid = img.pData + (img.nHeight / 2) * img.nLineBytes + (img.nWidth / 2) * 4;
        EXPECT_EQ(mid[1], 0);
        EXPECT_EQ(mid[3], 255);
        EXPECT_EQ(img.pData[5 * img.nLineBytes + 5 * 4 + 1], 255);
        std::free(img.pData);
        QvSvcPDFDisposeImageDescription(desc);
        expectRenders(doc.d, 0, ownObject ? "form object" : "form in the catalog");
    }
}

TEST(PdfOtherReaders, LongPasswordsReachTheRendererCut) {
    // The user password is 127 bytes, the longest the newest handler uses; a longer one given to
    // open the file is cut to it, and every consumer of the file gets the cut form.
    std::string dir = tempDir();
    std::string plain = dir + "/p.pdf";
    writeFile(plain, buildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R >>",
                               stream("", "0 0 1 rg 0 0 72 72 re f")}));
    std::string pw;
    for (int k = 0; k < 127; ++k)
        pw += static_cast<char>('a' + k % 26);
    const std::string longer = pw + std::string(73, 'Z');
    for (const char* bits : {"256", "128 --use-aes=y"}) {
        std::string enc = dir + "/e.pdf";
        int rc = 0;
        std::string out = run("qpdf --encrypt " + pw + " owner " + bits + " -- " + plain + " " + enc, &rc);
        ASSERT_EQ(rc, 0) << out;
        {
            Doc doc(enc, longer.c_str());
            ASSERT_NE(doc.d, nullptr) << bits;
            EXPECT_TRUE(QvPDFDocumentIsUnlocked(doc.d));
            expectRenders(doc.d, 0, bits);
        }
        Doc locked(enc);
        ASSERT_NE(locked.d, nullptr);
        ASSERT_EQ(QvPDFDocumentUnlockWithPassword(locked.d, longer.c_str()), 1) << bits;
        expectRenders(locked.d, 0, bits);
        EXPECT_EQ(Doc(enc, (longer.substr(0, 31) + "!").c_str()).d, nullptr) << bits;
    }
}
