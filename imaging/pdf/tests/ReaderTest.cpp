// The reader on files of other tools and on broken files, and pages copied into a new file.
#include "PdfTestUtil.h"

#include "PdfFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include <regex>

using namespace pdftest;

namespace {
std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Three pages: rotated by 90, MediaBox inherited from the tree, two content streams.
std::string threePages(const std::string& jpeg) {
    return buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 100] >>",
         "<< /Type /Page /Parent 2 0 R /Rotate 90 /Resources << /Font << /F1 9 0 R >> >> /Contents 6 0 R >>",
         "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 10 0 R >> >> /Contents 7 0 R >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 9 0 R >> >> "
         "/Contents [8 0 R 11 0 R] >>",
         stream("", "BT /F1 12 Tf 10 50 Td (Rotated) Tj ET"), stream("", "q 200 0 0 100 0 0 cm /Im0 Do Q"),
         stream("", "BT /F1 12 Tf 10 10 Td"), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         stream("/Type /XObject /Subtype /Image /Width 64 /Height 32 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Filter /DCTDecode",
                jpeg),
         stream("", "(Second) Tj ET")});
}
} // namespace

TEST(PdfReader, ObjectStreamsIncrementalUpdatesAndBrokenFiles) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(64, 32, 3);
    std::string src = dir + "/s.pdf";
    writeFile(src, threePages(jpeg));
    int rc = 0;
    run("qpdf --object-streams=generate " + src + " " + dir + "/os.pdf", &rc);
    ASSERT_EQ(rc, 0);
    {
        qv::pdf::PdfFile f;
        ASSERT_TRUE(f.load(dir + "/os.pdf", true)) << f.error();
        EXPECT_EQ(f.pageCount(), 3);
        EXPECT_TRUE(f.sections().front().isStream);
    }
    // An incremental update that changes page 1's content.
    std::string base = readFile(src);
    size_t sx = base.rfind("startxref");
    std::string prev = std::to_string(std::stoull(base.substr(sx + 10)));
    std::string upd = base;
    size_t off = upd.size();
    upd += "6 0 obj\n" + stream("", "BT /F1 12 Tf 10 50 Td (Changed) Tj ET") + "\nendobj\n";
    size_t x = upd.size();
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    upd += "xref\n6 1\n" + std::string(line) + "trailer\n<< /Size 12 /Root 1 0 R /Prev " + prev +
           " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    writeFile(dir + "/u.pdf", upd);
    EXPECT_NE(run("pdftotext " + dir + "/u.pdf -").find("Changed"), std::string::npos);
    char* s = GetContentsStringFromPDF((dir + "/u.pdf").c_str(), 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(std::string(s).find("Changed"), std::string::npos);
    QvSvcPDFFreeData(s);
    // Broken files: a damaged cross-reference is rebuilt by scanning for reading (the editor
    // refuses such files); files without a catalog or with a cyclic page tree fail cleanly.
    struct Bad {
        const char* what;
        std::string data;
        int pages; // -1: fails to open
    } bad[] = {
        {"garbage", "not a pdf at all, just some text that goes on for a while", -1},
        {"startxref past end", base.substr(0, sx) + "startxref\n99999999\n%%EOF\n", 3},
        {"prev loop",
         upd.substr(0, upd.rfind("trailer")) + "trailer\n<< /Size 12 /Root 1 0 R /Prev " + std::to_string(x) +
             " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n",
         3},
        {"cyclic tree",
         buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}),
         -1},
    };
    // A newer section that frees an object hides the older definition.
    std::string freed = base;
    {
        size_t x2 = freed.size();
        freed += "xref\n6 1\n0000000000 00001 f \ntrailer\n<< /Size 12 /Root 1 0 R /Prev " + prev +
                 " >>\nstartxref\n" + std::to_string(x2) + "\n%%EOF\n";
        qv::pdf::PdfFile f;
        ASSERT_TRUE(f.loadData(freed));
        qv::pdf::Object o;
        EXPECT_FALSE(f.getObject(6, o));
        EXPECT_TRUE(f.getObject(7, o));
    }
    // Cyclic forms end the search for the page's image instead of recursing for ever.
    {
        std::string cyc = buildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << /XObject << /Fm 4 0 R >> >> "
             "/Contents 5 0 R >>",
             stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm 4 0 R >> >>",
                    "/Fm Do"),
             stream("", "/Fm Do")});
        std::string p = dir + "/cyc.pdf";
        writeFile(p, cyc);
        QvPDFDocumentRef d = QvPDFDocumentCreateWithPath(p.c_str(), nullptr);
        ASSERT_NE(d, nullptr);
        int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
        EXPECT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(d, 1), 0, &depth, &hr, &vr, &w, &h), 0);
        EXPECT_EQ(hr, 72);
        QvPDFDocumentRelease(d);
    }
    for (const auto& b : bad) {
        std::string p = dir + "/bad.pdf";
        writeFile(p, b.data);
        QvPDFDocumentRef d = QvPDFDocumentCreateWithPath(p.c_str(), nullptr);
        if (b.pages < 0)
            EXPECT_EQ(d, nullptr) << b.what;
        else {
            ASSERT_NE(d, nullptr) << b.what;
            EXPECT_EQ(QvPDFDocumentGetNumberOfPages(d), b.pages) << b.what;
        }
        QvPDFDocumentRelease(d);
    }
}

TEST(PdfReader, CopiedPagesKeepRotationInheritedBoxesAndSeveralStreams) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(64, 32, 3);
    std::string src = dir + "/s.pdf";
    writeFile(src, threePages(jpeg));
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(src.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    std::string out = dir + "/c.pdf";
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(out.c_str(), &ctx), 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(QvSvcPDFAddPDFPageWithQuartz(ctx, QvPDFDocumentGetPage(doc, k), nullptr, 0), 0);
    QvSvcPDFSavePDFWithQuartz(&ctx);
    QvPDFDocumentRelease(doc);
    int rc = 0;
    std::string check = run("qpdf --check " + out, &rc);
    EXPECT_EQ(rc, 0) << check;
    std::string info = run("pdfinfo -f 1 -l 3 " + out);
    EXPECT_NE(info.find("Page    1 size:  100 x 200 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  200 x 100 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  300 x 300 pts"), std::string::npos) << info;
    std::string text = run("pdftotext " + out + " -");
    EXPECT_NE(text.find("Rotated"), std::string::npos) << text;
    EXPECT_NE(text.find("Second"), std::string::npos) << text;
    run("pdfimages -j " + out + " " + dir + "/i");
    EXPECT_EQ(readFile(dir + "/i-000.jpg"), jpeg);
    // The rotated page's text now runs upright: its box is taller than wide only by the text.
    std::string bbox = run("pdftotext -f 1 -l 1 -bbox " + out + " -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        bbox, m,
        std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Rotated")));
    EXPECT_GT(std::stod(m[4]) - std::stod(m[2]),
              std::stod(m[3]) - std::stod(m[1])); // vertical after rotation
}

TEST(PdfReader, MonochromeRebuildMakesAnImagePage) {
    std::string dir = tempDir();
    std::string src = dir + "/m.pdf";
    writeFile(
        src,
        buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Resources << /XObject << /Im0 4 0 R "
                  ">> >> /Contents 5 0 R >>",
                  stream("/Type /XObject /Subtype /Image /Width 16 /Height 8 /BitsPerComponent 1 "
                         "/ColorSpace [/Indexed [/CalGray << /WhitePoint [1 1 1] >>] 1 <FF00>] /Filter "
                         "/FlateDecode",
                         flate(std::string(16, '\xF0'))),
                  stream("", "q 144 0 0 72 0 0 cm /Im0 Do Q")}));
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(src.c_str(), nullptr);
    std::string out = dir + "/o.pdf";
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(out.c_str(), &ctx), 0);
    ASSERT_EQ(QvSvcPDFAddPDFPageWithQuartz_2(ctx, QvPDFDocumentGetPage(doc, 1), nullptr, 0, 1), 0);
    QvSvcPDFSavePDFWithQuartz(&ctx);
    QvPDFDocumentRelease(doc);
    std::string list = run("pdfimages -list " + out);
    EXPECT_TRUE(std::regex_search(list, std::regex("16\\s+8\\s+gray\\s+1\\s+1"))) << list;
    // 16 px at 8 dpi = 144 pt; black and white kept: source index 1 (black) in the high nibble.
    EXPECT_NE(run("pdfinfo " + out).find("144 x 72 pts"), std::string::npos);
    run("pdftoppm -r 8 -gray " + out + " " + dir + "/r");
    std::string pgm = readFile(dir + "/r-1.pgm");
    ASSERT_GE(pgm.size(), 128u);
    std::string px = pgm.substr(pgm.size() - 128);
    EXPECT_LT(static_cast<unsigned char>(px[0]), 60);
    EXPECT_GT(static_cast<unsigned char>(px[5]), 200);
}

// A page image is read from the file when it is asked for, and a /Length that lies is never
// followed past the end of the file: data that reach their endstream are taken up to it (as other
// readers repair them), data cut by the end of the file are refused as damaged.
TEST(PdfReader, StreamLengthsThatLieEndAtTheFile) {
    const std::string dir = tempDir();
    const std::string jpeg = makeJpeg(64, 32, 3);
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 64 /Height 32 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Filter /DCTDecode /Length LEN >>\nstream\n" +
                              jpeg + "\nendstream";
    auto pdfWith = [&](const std::string& length) {
        return buildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 32] /Resources << /XObject << /Im0 4 0 "
             "R >> >> /Contents 5 0 R >>",
             std::regex_replace(image, std::regex("LEN"), length),
             stream("", "q 64 0 0 32 0 0 cm /Im0 Do Q")});
    };
    const std::string whole = pdfWith(std::to_string(jpeg.size()));
    // Cut inside the image data: no endstream, no table, a length far past the end.
    const std::string cut = pdfWith("999999999").substr(0, whole.find("stream\n") + 7 + jpeg.size() / 2);
    const struct {
        const char* what;
        std::string data;
        bool readable;
    } cases[] = {{"a length past the end of a whole file", pdfWith("999999999"), true},
                 {"a length shorter than the data", pdfWith("10"), true},
                 {"a length past the end of a cut file", cut, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In memory the data end exactly where the file ends (a read past them is a fault the
        // sanitizer build reports); from the file they are mapped.
        qv::pdf::PdfFile inMemory;
        ASSERT_TRUE(inMemory.loadData(c.data));
        qv::pdf::Object img;
        EXPECT_EQ(inMemory.getObject(4, img), c.readable);
        if (c.readable) {
            ASSERT_TRUE(img.isStream());
            EXPECT_EQ(*img.stream, jpeg);
        }
        const std::string path = dir + "/lie.pdf", dest = dir + "/out.pdf";
        writeFile(path, c.data);
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path.c_str(), nullptr);
        ASSERT_NE(doc, nullptr);
        void* data = nullptr;
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        const int rc = QvSvcPDFAcquireImageWithQuartz(doc, 0, &data, &desc, nullptr);
        if (c.readable) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>((*desc)->dataSize)),
                      jpeg);
            QvSvcPDFFreeData(data);
            QvSvcPDFDisposeImageDescription(desc);
        } else
            EXPECT_EQ(rc, QVPDF_ERR_PAGE_DATA);
        QvPDFDocumentRelease(doc);
        // The editor repairs what it can read and refuses the rest, leaving nothing behind.
        int first[] = {0}, angle[] = {90};
        EXPECT_EQ(QvSvcPDFProcessFilePages(path.c_str(), nullptr, 0, first, angle, 1, dest.c_str()),
                  c.readable);
        if (c.readable) {
            EXPECT_EQ(run("qpdf --check " + dest).find("WARNING"), std::string::npos);
        }
        EXPECT_EQ(exists(dest), c.readable);
        ::unlink(dest.c_str());
    }
}
