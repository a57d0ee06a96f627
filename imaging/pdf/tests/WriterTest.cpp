// Writing image pages, the invisible text layer, attributes and copied pages; checked with the
// poppler and qpdf command-line tools.
#include "PdfTestUtil.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Internal.h"

using namespace pdftest;

namespace {

struct Ocr {
    std::vector<std::u32string> texts;
    std::vector<std::vector<wchar_t>> buffers;
    std::vector<_OcrLineResults> lines;
    std::vector<_OcrCharResults> chars;
    _OcrBlockResults block{};
    _OcrPageResults page{};
    void add(const std::u32string& t, int l, int top, int r, int b, int twips) {
        buffers.emplace_back(t.begin(), t.end());
        buffers.back().push_back(0);
        _OcrLineResults line{};
        line.rect = {l, top, r, b};
        line.fontsize = twips;
        lines.push_back(line);
    }
    _OcrPageResults* finish(int kind = 0) {
        chars.resize(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            lines[k].text = buffers[k].data();
            chars[k].fontsize = lines[k].fontsize;
            lines[k].arrayCharResults = &chars[k];
            lines[k].charCount = 1;
        }
        block.direction = kind;
        block.lineCount = static_cast<int>(lines.size());
        block.arrayLineResults = lines.data();
        page.blockCount = 1;
        page.arrayBlockResults = &block;
        return &page;
    }
};

std::string writeJpegPdf(const std::string& dir, const std::string& name, const std::string& jpeg, int w,
                         int h, int dpi, _OcrPageResults* ocr, int lang = 0) {
    std::string path = dir + "/" + name;
    QvPDFContextRef ctx = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
    QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
    EXPECT_NE(img, nullptr);
    QvRect r{0, 0, static_cast<double>(w * 72 / dpi), static_cast<double>(h * 72 / dpi)};
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, ocr, lang, dpi, dpi, r), 0);
    QvImageRelease(img);
    QvSvcPDFSavePDFWithQuartz(&ctx);
    return path;
}

} // namespace

TEST(PdfWriter, JpegPagesKeepTheirBytesAndResolution) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(600, 900, 3);
    std::string path = writeJpegPdf(dir, "a.pdf", jpeg, 600, 900, 300, nullptr);
    int rc = 0;
    std::string check = run("qpdf --check " + path, &rc);
    EXPECT_EQ(rc, 0) << check;
    std::string list = run("pdfimages -list " + path);
    EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
    EXPECT_TRUE(std::regex_search(list, std::regex("600\\s+900\\s+rgb\\s+3\\s+8\\s+jpeg.*300\\s+300")))
        << list;
    run("pdfimages -j " + path + " " + dir + "/img");
    EXPECT_EQ(readFile(dir + "/img-000.jpg"), jpeg);
}

// 1-bit pages are written as fax data of their rows alone: the bytes that pad a row past the
// image's width (black here, so that they would show) are no part of it, nor are the bits past
// the width in a row's last byte.
TEST(PdfWriter, MonochromePageAndSamples) {
    std::string dir = tempDir();
    const struct { int width, height, padding; } cases[] = {{240, 160, 0}, {237, 50, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        int row = 0;
        auto bits = makeBits(c.width, c.height, row);
        const int stride = row + c.padding;
        std::vector<unsigned char> padded(static_cast<size_t>(stride) * c.height, 0x00);
        for (int y = 0; y < c.height; ++y)
            std::copy_n(bits.begin() + static_cast<ptrdiff_t>(y) * row, row,
                        padded.begin() + static_cast<ptrdiff_t>(y) * stride);
        const std::string path = dir + "/m" + std::to_string(c.width) + ".pdf";
        QvPDFContextRef ctx = nullptr;
        ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
        QvImageRef img = QvImageCreateWithSamples(c.width, c.height, 1, stride, padded.data());
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 200, 200,
                                             QvRect{0, 0, c.width * 72.0 / 200, c.height * 72.0 / 200}),
                  0);
        QvImageRelease(img);
        QvSvcPDFSavePDFWithQuartz(&ctx);
        int rc = 0;
        EXPECT_EQ((run("qpdf --check " + path, &rc), rc), 0);
        std::string list = run("pdfimages -list " + path);
        EXPECT_TRUE(
            std::regex_search(list, std::regex(std::to_string(c.width) + "\\s+" + std::to_string(c.height) +
                                               "\\s+gray\\s+1\\s+1\\s+ccitt")))
            << list;
        const std::string out = dir + "/b" + std::to_string(c.width);
        run("pdfimages " + path + " " + out);
        // A portable bitmap: 1 means black, the inverse of our samples.
        std::string pbm = readFile(out + "-000.pbm");
        ASSERT_GT(pbm.size(), bits.size());
        std::string body = pbm.substr(pbm.size() - bits.size());
        const unsigned char last = static_cast<unsigned char>(0xFF00 >> (c.width % 8 ? c.width % 8 : 8));
        for (size_t k = 0; k < bits.size(); ++k) {
            const unsigned char mask = (k + 1) % static_cast<size_t>(row) == 0 ? last : 0xFF;
            ASSERT_EQ(static_cast<unsigned char>(~body[k]) & mask, bits[k] & mask) << k;
        }
    }
}

TEST(PdfWriter, TextLayerIsFoundInItsBoxesAndInvisible) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(2550, 3300, 1, 50);
    Ocr ocr;
    ocr.add(U"Hello world", 300, 150, 560, 200, 239);
    ocr.add(U"Zeile \u00e4\u00f6 \U0001F600 x", 300, 1000, 840, 1080, 400);
    std::string with = writeJpegPdf(dir, "t.pdf", jpeg, 2550, 3300, 300, ocr.finish());
    std::string without = writeJpegPdf(dir, "n.pdf", jpeg, 2550, 3300, 300, nullptr);
    int rc = 0;
    EXPECT_EQ((run("qpdf --check " + with, &rc), rc), 0);
    std::string fonts = run("pdffonts " + with);
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Identity-H"), std::string::npos) << fonts;
    std::string text = run("pdftotext -enc UTF-8 " + with + " -");
    EXPECT_NE(text.find("Hello world"), std::string::npos) << text;
    EXPECT_NE(text.find("\U0001F600"), std::string::npos) << text; // beyond the BMP
    std::string bbox = run("pdftotext -bbox " + with + " -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        bbox, m,
        std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">Hello")))
        << bbox;
    // Box 300..560 x 150..200 px at 300 dpi: x 72..134 pt, y (from the top) 36..48 pt.
    double cx = (std::stod(m[1]) + std::stod(m[3])) / 2, cy = (std::stod(m[2]) + std::stod(m[4])) / 2;
    EXPECT_GT(cx, 72);
    EXPECT_LT(cx, 135);
    EXPECT_GT(cy, 30);
    EXPECT_LT(cy, 50);
    // Read back: our own file's image, resolution and flags (invisible text with a Unicode map).
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(with.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc, 0, &data, &desc, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(data), (*desc)->dataSize), jpeg);
    EXPECT_EQ((*desc)->hRes, 300);
    EXPECT_EQ((*desc)->depth, 8);
    std::free(data);
    QvSvcPDFDisposeImageDescription(desc);
    int flags = 0;
    EXPECT_EQ(QvSvcPDFAcquirePageContentsWithDoc(doc, 0, &flags), 0);
    EXPECT_EQ(flags, 0x21);
    QvPDFDocumentRelease(doc);
    run("pdftoppm -r 30 -png " + with + " " + dir + "/w");
    run("pdftoppm -r 30 -png " + without + " " + dir + "/o");
    EXPECT_EQ(sha(readFile(dir + "/w-1.png")), sha(readFile(dir + "/o-1.png")));
}

TEST(PdfWriter, UnsupportedLanguageKeepsThePage) {
    std::string dir = tempDir();
    Ocr ocr;
    ocr.add(U"abc", 10, 10, 100, 40, 200);
    std::string path = writeJpegPdf(dir, "l.pdf", makeJpeg(200, 200, 3), 200, 200, 200, ocr.finish(), 12);
    int count = 0;
    EXPECT_EQ(QvSvcPDFGetPDFPageCountWithQuartz(path.c_str(), &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(run("pdftotext " + path + " -").find("abc"), std::string::npos);
    // The temporary image record was not left in the caller's results.
    EXPECT_EQ(ocr.page.analyzeImage, nullptr);
}

TEST(PdfWriter, CreateRefusesExistingFilesAndBadInput) {
    std::string dir = tempDir();
    std::string path = dir + "/x.pdf";
    writeFile(path, "keep");
    QvPDFContextRef ctx = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), -3);
    EXPECT_EQ(readFile(path), "keep");
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(nullptr, &ctx), -2);
    // A path another open document will be saved under counts as taken; nothing is seen there
    // before the save.
    std::string pending = dir + "/p.pdf";
    QvPDFContextRef first = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(pending.c_str(), &first), 0);
    EXPECT_FALSE(exists(pending));
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(pending.c_str(), &ctx), -3);
    QvSvcPDFSavePDFWithQuartz(&first);
    EXPECT_TRUE(exists(pending));
    std::string notJpeg = "\xFF\xD8\xFF\xDA\x00\x02garbage";
    EXPECT_EQ(QvImageCreateWithJPEGData(notJpeg.data(), notJpeg.size()), nullptr);
    std::string p2 = dir + "/y.pdf";
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(p2.c_str(), &ctx), 0);
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, nullptr, nullptr, 0, 300, 300, QvRect{0, 0, 10, 10}), -2);
    QvPDFContextRef saved = ctx;
    QvSvcPDFSavePDFWithQuartz(&ctx);
    QvSvcPDFSavePDFWithQuartz(&ctx); // a second save does nothing
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(saved, "kCGPDFContextCreator", "x"), -2);
    std::string jpeg = makeJpeg(16, 16, 1);
    QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(saved, img, nullptr, 0, 72, 72, QvRect{0, 0, 16, 16}), -2);
    QvImageRelease(img);
    QvSvcPDFFreeFramework();
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(saved, "k", "v"), -2);
}

TEST(PdfWriter, AttributesAreWrittenAndReadBack) {
    std::string dir = tempDir();
    std::string a = dir + "/a.pdf", b = dir + "/b.pdf";
    QvPDFContextRef ca = nullptr, cb = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(a.c_str(), &ca), 0);
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(b.c_str(), &cb), 0);
    EXPECT_EQ(
        QvSvcPDFSetPDFAttributeWithQuartz(ca, "kCGPDFContextCreator", "Scanner \u00c4\u00e9 \u65e5\u672c"),
        0);
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(ca, "kCGPDFContextKeywords", "one, two"), 0);
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(cb, "kCGPDFContextKeywords", "other"), 0);
    const char* v = nullptr;
    EXPECT_EQ(QvSvcPDFGetPDFAttributeWithQuartz(ca, "kCGPDFContextKeywords", &v), 0);
    EXPECT_STREQ(v, "one, two");
    std::string jpeg = makeJpeg(64, 64, 3);
    for (auto* c : {ca, cb}) {
        QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
        ASSERT_EQ(QvSvcPDFAddImageWithQuartz(c, img, nullptr, 0, 72, 72, QvRect{0, 0, 64, 64}), 0);
        QvImageRelease(img);
    }
    QvSvcPDFSavePDFWithQuartz(&ca);
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(cb, "kCGPDFContextCreator", "still open"), 0);
    QvSvcPDFSavePDFWithQuartz(&cb);
    std::string info = run("pdfinfo " + a);
    EXPECT_NE(info.find("Scanner \u00c4\u00e9 \u65e5\u672c"), std::string::npos) << info;
    EXPECT_NE(info.find("one, two"), std::string::npos) << info;
    EXPECT_EQ(QvSvcPDFGetPDFAttributeWithQuartzByURL(a.c_str(), "Keywords", &v), 0);
    EXPECT_STREQ(v, "one, two");
    EXPECT_EQ(QvSvcPDFGetPDFAttributeWithQuartzByURL(a.c_str(), "Creator", &v), 0);
    EXPECT_STREQ(v, "Scanner \u00c4\u00e9 \u65e5\u672c");
    EXPECT_EQ(QvSvcPDFGetPDFAttributeWithQuartzByURL(a.c_str(), "Title", &v), -6);
    EXPECT_EQ(QvSvcPDFGetPDFAttributeWithQuartzByURL((dir + "/none.pdf").c_str(), "Title", &v), -3);
    EXPECT_NE(run("pdfinfo " + b).find("still open"), std::string::npos);
}

TEST(PdfWriter, TextLayerGeometryAndFonts) {
    std::string dir = tempDir();
    struct Case {
        int kind, lang, vres;
        std::string font, tm;
    } cases[] = {
        // 3300 px at 300 dpi; line 300,150-900,200: from (72, 744).
        {0, 0, 300, "Helvetica", "1 0 0 1 72 744 Tm"},
        {0, 8, 300, "HiraKakuPro-W3", "1 0 0 1 72 744 Tm"},
        // Vertical: the first character's size (400 twips = 20 pt); x0 + size / 2, top edge.
        {2, 9, 300, "STHeiti", "0 -1 1 0 82 756 Tm"},
        // The vertical resolution gives y: (3300 - 200) / (150 / 72) = 1488.
        {0, 11, 150, "AppleGothic", "1 0 0 1 72 1488 Tm"},
        // A language the handler library knows takes its font name from there.
        {0, 42, 300, "QvTestFont-Regular", "1 0 0 1 72 744 Tm"},
    };
    std::string jpeg = makeJpeg(2550, 3300, 1, 20);
    for (const auto& c : cases) {
        std::string path = dir + "/g" + std::to_string(c.lang) + ".pdf";
        QvPDFContextRef ctx = nullptr;
        ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
        QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
        Ocr ocr;
        ocr.add(U"Text", 300, 150, 900, 200, c.kind == 2 ? 100 : 239);
        _OcrPageResults* r = ocr.finish(c.kind);
        ocr.chars[0].fontsize = 400;
        KELVAIMG rec{};
        r->analyzeImage = &rec;
        ASSERT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, r, c.lang, 300, c.vres, QvRect{0, 0, 612, 792}), 0);
        // The caller's record is overwritten with the image's size and the given resolutions.
        EXPECT_EQ(rec.nWidth, 2550);
        EXPECT_EQ(rec.nHeight, 3300);
        EXPECT_EQ(rec.nYReso, c.vres);
        QvImageRelease(img);
        QvSvcPDFSavePDFWithQuartz(&ctx);
        char* s = GetContentsStringFromPDF(path.c_str(), 0, 0);
        ASSERT_NE(s, nullptr);
        std::string content = s;
        QvSvcPDFFreeData(s);
        EXPECT_NE(content.find("3 Tr"), std::string::npos) << content;
        EXPECT_NE(content.find(c.tm), std::string::npos) << content;
        EXPECT_NE(content.find(c.kind == 2 ? " 20 Tf" : " 11 Tf"), std::string::npos) << content;
        EXPECT_NE(run("pdffonts " + path).find(c.font), std::string::npos) << c.font;
    }
}

// A vertical line whose character list is empty but whose pointer is set takes the line's size:
// nothing past the character count is ever read.
TEST(PdfWriter, VerticalLineWithoutCharactersTakesTheLineSize) {
    std::string dir = tempDir();
    std::string path = dir + "/v.pdf";
    std::string jpeg = makeJpeg(2550, 3300, 1, 20);
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
    QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
    Ocr ocr;
    ocr.add(U"Text", 300, 150, 900, 200, 240);
    _OcrPageResults* r = ocr.finish(2);
    // Past the (empty) list lies a character of another size that must not be taken.
    ocr.chars[0].fontsize = 2000;
    ocr.lines[0].charCount = 0;
    ASSERT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, r, 0, 300, 300, QvRect{0, 0, 612, 792}), 0);
    QvImageRelease(img);
    QvSvcPDFSavePDFWithQuartz(&ctx);
    char* s = GetContentsStringFromPDF(path.c_str(), 0, 0);
    ASSERT_NE(s, nullptr);
    std::string content = s;
    QvSvcPDFFreeData(s);
    EXPECT_NE(content.find(" 12 Tf"), std::string::npos) << content;
    EXPECT_EQ(content.find(" 100 Tf"), std::string::npos) << content;
}

namespace {
QvPDFContextRef startOnePage(const std::string& path, const std::string& jpeg) {
    QvPDFContextRef ctx = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
    QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 72, 72, QvRect{0, 0, 200, 100}), 0);
    QvImageRelease(img);
    return ctx;
}
} // namespace

// A save that cannot give the file its name keeps the document beside it and says so; a write
// that fails leaves nothing and says so; every saved context is gone at once.
TEST(PdfWriter, SaveNeverDropsTheDocumentSilently) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(200, 100, 3);
    size_t before = qv::pdf::openContextCount();

    // Another file took the name after create: it stays, the document is kept as s-1.pdf.
    QvPDFContextRef ctx = startOnePage(dir + "/s.pdf", jpeg);
    writeFile(dir + "/s.pdf", "someone else's");
    char* kept = nullptr;
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, &kept), QVPDF_ERR_FILE_EXISTS);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept), dir + "/s-1.pdf");
    QvSvcPDFFreeData(kept);
    EXPECT_EQ(readFile(dir + "/s.pdf"), "someone else's");
    int rc = 1;
    std::string check = run("qpdf --check " + dir + "/s-1.pdf", &rc);
    EXPECT_EQ(rc, 0) << check;
    // The saved handle is unknown now.
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, &kept), QVPDF_ERR_PARAMETER);
    EXPECT_EQ(kept, nullptr);

    // The void form keeps it the same way, under the next free name.
    ctx = startOnePage(dir + "/u.pdf", jpeg);
    QvPDFContextRef other = startOnePage(dir + "/t.pdf", jpeg);
    writeFile(dir + "/u.pdf", "x");
    writeFile(dir + "/u-1.pdf", "y");
    QvSvcPDFSavePDFWithQuartz(&ctx);
    EXPECT_EQ(readFile(dir + "/u-1.pdf"), "y");
    EXPECT_TRUE(std::regex_search(run("pdfinfo " + dir + "/u-2.pdf"), std::regex("Pages:\\s+1\\n")));
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&other, nullptr), QVPDF_NO_ERR);
    EXPECT_TRUE(exists(dir + "/t.pdf"));

    // A write the file system refuses (file size limit): the status says so, no file is left.
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {
            4096, 4096
        };
        setrlimit(RLIMIT_FSIZE, &lim);
        std::string big = makeJpeg(1200, 1200, 3, 95);
        QvPDFContextRef c = startOnePage(dir + "/big.pdf", big);
        char* k = nullptr;
        int status = QvSvcPDFSavePDFWithQuartzStatus(&c, &k);
        _exit(status == QVPDF_ERR_WRITE && !k && !exists(dir + "/big.pdf") && !exists(dir + "/big-1.pdf")
                  ? 0
                  : 1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;

    // Contexts are freed at save, not kept until the framework goes.
    for (int k = 0; k < 20; ++k) {
        QvPDFContextRef c = startOnePage(dir + "/n" + std::to_string(k) + ".pdf", jpeg);
        QvSvcPDFSavePDFWithQuartz(&c);
    }
    EXPECT_EQ(qv::pdf::openContextCount(), before);

    // A saved handle stays refused after later documents are made: it never reaches one of them.
    QvPDFContextRef saved = startOnePage(dir + "/old.pdf", jpeg);
    QvPDFContextRef stale = saved;
    QvSvcPDFSavePDFWithQuartz(&saved);
    std::vector<QvPDFContextRef> later;
    for (int k = 0; k < 5; ++k) {
        later.push_back(startOnePage(dir + "/later" + std::to_string(k) + ".pdf", jpeg));
        EXPECT_NE(later.back(), stale);
    }
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(stale, "kCGPDFContextCreator", "stale"), QVPDF_ERR_PARAMETER);
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&stale, nullptr), QVPDF_ERR_PARAMETER);
    for (QvPDFContextRef& c : later)
        EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&c, nullptr), QVPDF_NO_ERR);
    EXPECT_EQ(qv::pdf::openContextCount(), before);
}

TEST(PdfWriter, BadOcrCodePointsAndBoxesAreSkippedOrClamped) {
    std::string dir = tempDir();
    Ocr ocr;
    std::u32string mixed = U"Ke";
    for (char32_t bad :
         {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0x01), char32_t(0xFFFE)})
        mixed += bad;
    mixed += U"ep";
    ocr.add(mixed, 20, 20, 300, 80, 200);
    ocr.add(U"Wide", -5000, 200, 99999, 260, 200); // clamped to the image
    ocr.add(U"Inverted", 400, 300, 100, 360, 200); // right of the box before its left: skipped
    ocr.add(U"Below", 20, 700, 300, 900, 200);     // wholly outside the image: skipped
    ocr.add(std::u32string(1, char32_t(0xD800)), 20, 400, 300, 460, 200); // nothing valid left
    ocr.add(std::u32string(700, U'y'), 20, 500, 580, 560, 200);           // longer than any fixed line buffer
    std::string path = writeJpegPdf(dir, "o.pdf", makeJpeg(600, 600, 3), 600, 600, 300, ocr.finish());
    int rc = 0;
    std::string check = run("qpdf --check " + path, &rc);
    EXPECT_EQ(rc, 0) << check;
    std::string text = run("pdftotext -enc UTF-8 " + path + " -");
    EXPECT_NE(text.find("Keep"), std::string::npos) << text;
    EXPECT_NE(text.find("Wide"), std::string::npos) << text;
    EXPECT_EQ(text.find("Inverted"), std::string::npos) << text;
    EXPECT_EQ(text.find("Below"), std::string::npos) << text;
    { // (the text tool merges glyphs squeezed this tightly, so the content itself is checked)
        char* cs = GetContentsStringFromPDF(path.c_str(), 0, 0);
        ASSERT_NE(cs, nullptr);
        std::string content = cs;
        QvSvcPDFFreeData(cs);
        const std::regex tj("<([0-9A-F]+)> Tj");
        std::string longest;
        for (auto it = std::sregex_iterator(content.begin(), content.end(), tj); it != std::sregex_iterator();
             ++it)
            if ((*it)[1].length() > static_cast<long>(longest.size())) longest = (*it)[1];
        EXPECT_EQ(longest.size(), 700u * 4); // the long line is drawn whole
    }
    std::string bbox = run("pdftotext -bbox " + path + " -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        bbox, m,
        std::regex("xMin=\"([-0-9.]+)\" yMin=\"[-0-9.]+\" xMax=\"([-0-9.]+)\" yMax=\"[-0-9.]+\">Wide")))
        << bbox;
    // 600 px at 300 dpi: a page of 144 pt.
    EXPECT_GE(std::stod(m[1]), -0.5);
    EXPECT_LE(std::stod(m[2]), 144.5);
}

TEST(PdfWriter, MonochromePageWithATextLayer) {
    std::string dir = tempDir();
    int row = 0;
    auto bits = makeBits(400, 300, row);
    auto write = [&](const std::string& name, _OcrPageResults* r) {
        std::string path = dir + "/" + name;
        QvPDFContextRef ctx = nullptr;
        EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
        QvImageRef img = QvImageCreateWithSamples(400, 300, 1, row, bits.data());
        EXPECT_NE(img, nullptr);
        EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, r, 0, 200, 200, QvRect{0, 0, 144, 108}), 0);
        QvImageRelease(img);
        QvSvcPDFSavePDFWithQuartz(&ctx);
        return path;
    };
    Ocr ocr;
    ocr.add(U"Mono line", 40, 40, 300, 80, 240);
    std::string with = write("w.pdf", ocr.finish()), without = write("n.pdf", nullptr);
    for (const std::string& p : {with, without}) {
        int rc = 0;
        std::string check = run("qpdf --check " + p, &rc);
        EXPECT_EQ(rc, 0) << check;
    }
    EXPECT_NE(run("pdftotext " + with + " -").find("Mono line"), std::string::npos);
    EXPECT_TRUE(std::regex_search(run("pdfimages -list " + with),
                                  std::regex("400\\s+300\\s+gray\\s+1\\s+1\\s+ccitt.*200\\s+200")));
    // Read back: the page's description, its samples as written, and the flag word.
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(with.c_str(), nullptr);
    ASSERT_NE(doc, nullptr);
    int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
    ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc, 1), 0, &depth, &hr, &vr, &w, &h), 0);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(hr, 200);
    EXPECT_EQ(vr, 200);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc, 0, &data, &desc, nullptr), 0);
    EXPECT_EQ((*desc)->depth, 1);
    EXPECT_EQ((*desc)->cType, 0x72617720u);
    ASSERT_EQ(static_cast<size_t>((*desc)->dataSize), bits.size());
    EXPECT_EQ(std::memcmp(data, bits.data(), bits.size()), 0);
    std::free(data);
    QvSvcPDFDisposeImageDescription(desc);
    int flags = 0;
    EXPECT_EQ(QvSvcPDFAcquirePageContentsWithDoc(doc, 0, &flags), 0);
    EXPECT_EQ(flags, 0x21);
    QvPDFDocumentRelease(doc);
    run("pdftoppm -r 50 -png " + with + " " + dir + "/w");
    run("pdftoppm -r 50 -png " + without + " " + dir + "/o");
    EXPECT_EQ(sha(readFile(dir + "/w-1.png")), sha(readFile(dir + "/o-1.png")));
}

// A password set before the first page protects the whole file (AES-256): the file opens with it in
// the suite's own reader and in the outside tools, never without it; the image bytes come back
// whole. After a page, or empty, it is refused.
TEST(PdfWriter, PasswordProtectsTheWholeFile) {
    std::string dir = tempDir();
    std::string path = dir + "/locked.pdf";
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
    EXPECT_EQ(QvSvcPDFSetPasswordWithQuartz(ctx, ""), QVPDF_ERR_PARAMETER);
    ASSERT_EQ(QvSvcPDFSetPasswordWithQuartz(ctx, "k\xC3\xA4y 1"), 0);
    EXPECT_EQ(QvSvcPDFSetPasswordWithQuartz(ctx, "again"), QVPDF_ERR_PARAMETER);
    EXPECT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(ctx, "kCGPDFContextCreator", "Quvindra Manager #Osprey"), 0);
    const std::string jpeg = makeJpeg(300, 450, 3);
    QvImageRef img = QvImageCreateWithJPEGData(jpeg.data(), jpeg.size());
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 300, 300, QvRect{0, 0, 72, 108}), 0);
    EXPECT_EQ(QvSvcPDFSetPasswordWithQuartz(ctx, "late"), QVPDF_ERR_PARAMETER);
    QvImageRelease(img);
    QvSvcPDFSavePDFWithQuartz(&ctx);

    int rc = 0;
    const std::string shown = run("qpdf --show-encryption '--password=k\xC3\xA4y 1' " + path, &rc);
    EXPECT_EQ(rc, 0) << shown;
    EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
    EXPECT_EQ((run("qpdf --check '--password=k\xC3\xA4y 1' " + path, &rc), rc), 0);
    EXPECT_NE((run("qpdf --check " + path, &rc), rc), 0);
    EXPECT_NE((run("qpdf --check --password=wrong " + path, &rc), rc), 0);
    const std::string info = run("pdfinfo -upw 'k\xC3\xA4y 1' " + path);
    EXPECT_NE(info.find("Quvindra Manager #Osprey"), std::string::npos) << info;
    run("pdfimages -j -upw 'k\xC3\xA4y 1' " + path + " " + dir + "/img");
    EXPECT_EQ(readFile(dir + "/img-000.jpg"), jpeg);
    EXPECT_EQ(QvPDFDocumentCreateWithPath(path.c_str(), "wrong"), nullptr);
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path.c_str(), "k\xC3\xA4y 1");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(QvPDFDocumentGetNumberOfPages(doc), 1);
    QvPDFDocumentRelease(doc);
}

namespace {
// The JPEG with `count` comment segments of 64 KB before its frame header.
std::string withComments(const std::string& jpeg, int count) {
    std::string out = jpeg.substr(0, 2);
    for (int k = 0; k < count; ++k) {
        out += "\xFF\xFE\xFF\xFF";
        out += std::string(65533, static_cast<char>('a' + k % 26));
    }
    return out + jpeg.substr(2);
}
} // namespace

// Pages made from JPEG files carry the files' bytes unchanged, among pages from memory, in a work
// file and in a flushed document with a password; a file of several copying blocks, whose frame
// header lies past megabytes of comments, too.
TEST(PdfWriter, JpegFilePagesCarryTheFilesBytes) {
    std::string dir = tempDir();
    struct Case {
        std::string bytes;
        int width, height, bitsPerPixel;
    } cases[] = {{makeJpeg(300, 200, 3), 300, 200, 24},
                 {makeJpeg(120, 160, 1), 120, 160, 8},
                 {withComments(makeJpeg(64, 48, 3), 70), 64, 48, 24}};
    // Past the copying block, and past the step at which a flushed file's writing is sent on.
    ASSERT_GT(cases[2].bytes.size(), 4u << 20);
    const std::string between = makeJpeg(80, 80, 3);
    for (bool locked : {false, true}) {
        const std::string path = dir + (locked ? "/locked.pdf" : "/work.pdf");
        QvPDFContextRef ctx = nullptr;
        ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &ctx), 0);
        ASSERT_EQ(locked ? QvSvcPDFSetPasswordWithQuartz(ctx, "pw") : QvSvcPDFSetWorkFileWithQuartz(ctx), 0);
        std::vector<std::string> expected;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            const std::string file = dir + "/page" + std::to_string(k) + ".jpg";
            writeFile(file, c.bytes);
            QvImageRef img = QvImageCreateWithJPEGFile(file.c_str());
            ASSERT_NE(img, nullptr) << k;
            EXPECT_EQ(QvImageGetWidth(img), c.width);
            EXPECT_EQ(QvImageGetHeight(img), c.height);
            EXPECT_EQ(QvImageGetBitsPerPixel(img), c.bitsPerPixel);
            EXPECT_EQ(QvImageIsJPEG(img), 1);
            EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 72, 72, QvRect{0, 0, 100, 100}), 0);
            if (k == 0) {
                size_t length = 0;
                const void* data = QvImageGetData(img, &length);
                EXPECT_EQ(std::string(static_cast<const char*>(data), length), c.bytes);
            }
            QvImageRelease(img);
            expected.push_back(c.bytes);
            // A page from memory between them.
            img = QvImageCreateWithJPEGData(between.data(), between.size());
            EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 72, 72, QvRect{0, 0, 80, 80}), 0);
            QvImageRelease(img);
            expected.push_back(between);
        }
        ASSERT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr), QVPDF_NO_ERR);
        // The room taken for the pages ahead of their bytes is all used: none is left past the end.
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_LE(static_cast<long long>(st.st_blocks) * 512,
                  static_cast<long long>(st.st_size) + (64 << 10));
        const std::string pw = locked ? " --password=pw " : " ";
        int rc = 1;
        const std::string check = run("qpdf --check" + pw + path, &rc);
        EXPECT_EQ(rc, 0) << check;
        const std::string out = dir + (locked ? "/l" : "/w");
        run("pdfimages -j" + std::string(locked ? " -upw pw " : " ") + path + " " + out);
        for (size_t k = 0; k < expected.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "-%03zu.jpg", k);
            EXPECT_TRUE(readFile(out + name) == expected[k]) << locked << " page " << k;
        }
    }
}

// What is no JPEG file gives no image; a file cut short after its image was made fails that page
// only, and the document saves whole without it.
TEST(PdfWriter, JpegFileImagesRefuseOtherFilesAndFilesCutShort) {
    std::string dir = tempDir();
    const std::string jpeg = makeJpeg(200, 100, 3);
    writeFile(dir + "/empty.jpg", "");
    writeFile(dir + "/text.jpg", "not a picture");
    writeFile(dir + "/noframe.jpg", withComments(jpeg, 2).substr(0, 2 + 2 * 65537));
    ::mkdir((dir + "/folder.jpg").c_str(), 0755);
    for (const std::string name : {"/absent.jpg", "/empty.jpg", "/text.jpg", "/noframe.jpg", "/folder.jpg"})
        EXPECT_EQ(QvImageCreateWithJPEGFile((dir + name).c_str()), nullptr) << name;
    EXPECT_EQ(QvImageCreateWithJPEGFile(nullptr), nullptr);
    EXPECT_EQ(QvImageCreateWithJPEGFile(""), nullptr);

    const std::string file = dir + "/cut.jpg";
    writeFile(file, jpeg);
    QvImageRef cut = QvImageCreateWithJPEGFile(file.c_str());
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(jpeg.size() / 2)), 0);
    const std::string path = dir + "/doc.pdf";
    QvPDFContextRef ctx = startOnePage(path, jpeg);
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, cut, nullptr, 0, 72, 72, QvRect{0, 0, 200, 100}),
              QVPDF_ERR_PAGE_DATA);
    QvImageRelease(cut);
    QvPDFContextRef saved = ctx;
    ASSERT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr), QVPDF_NO_ERR);
    int rc = 1;
    const std::string check = run("qpdf --check " + path, &rc);
    EXPECT_EQ(rc, 0) << check;
    EXPECT_TRUE(std::regex_search(run("pdfinfo " + path), std::regex("Pages:\\s+1\\n")));
    EXPECT_EQ(QvSvcPDFSetWorkFileWithQuartz(saved), QVPDF_ERR_PARAMETER);
    EXPECT_EQ(QvSvcPDFSetWorkFileWithQuartz(nullptr), QVPDF_ERR_PARAMETER);
}

// Text set 1.6 times its size apart, in two blocks side by side (two columns of rows) or one above the
// other (columns of vertical text): pdftotext reads each block whole, its rows top to bottom and its
// columns right to left, as the blocks come; no line stands apart as a paragraph of its own.
TEST(PdfWriter, BlocksOfWidelySetLinesAreReadBlockByBlock) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(2480, 3508, 1, 20);
    for (const bool vertical : {false, true}) {
        // 10 pt at 300 dpi is 42 px, the lines 67 px apart; six lines a block.
        std::vector<std::vector<wchar_t>> texts;
        std::vector<std::vector<_OcrLineResults>> lines(2);
        std::vector<_OcrCharResults> chars(12);
        std::vector<std::wstring> expected;
        for (int b = 0; b < 2; ++b)
            for (int l = 0; l < 6; ++l) {
                std::wstring t = vertical ? L"縦書きの列" : L"横書きの行";
                t += std::to_wstring(b * 6 + l);
                expected.push_back(t);
                texts.emplace_back(t.begin(), t.end());
                texts.back().push_back(0);
                _OcrLineResults line{};
                if (vertical) {
                    const int right = 2200 - l * 67, top = 300 + b * 1600;
                    line.rect = {right - 42, top, right, top + 42 * 8};
                } else {
                    const int left = 300 + b * 1100, top = 300 + l * 67;
                    line.rect = {left, top, left + 42 * 8, top + 42};
                }
                line.fontsize = 200;
                lines[size_t(b)].push_back(line);
            }
        size_t k = 0;
        std::vector<_OcrBlockResults> blocks(2);
        for (int b = 0; b < 2; ++b) {
            for (auto& line : lines[size_t(b)]) {
                line.text = texts[k].data();
                chars[k].fontsize = 200;
                line.arrayCharResults = &chars[k++];
                line.charCount = 1;
            }
            blocks[size_t(b)].direction = vertical ? 2 : 0;
            blocks[size_t(b)].lineCount = 6;
            blocks[size_t(b)].arrayLineResults = lines[size_t(b)].data();
        }
        _OcrPageResults page{};
        page.blockCount = 2;
        page.arrayBlockResults = blocks.data();
        const std::string path =
            writeJpegPdf(dir, vertical ? "columns.pdf" : "rows.pdf", jpeg, 2480, 3508, 300, &page, 8);
        std::string text = run("pdftotext -enc UTF-8 " + path + " -");
        size_t at = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            std::string utf8;
            for (wchar_t ch : expected[i]) {
                const uint32_t cp = uint32_t(ch);
                if (cp < 0x80) {
                    utf8 += char(cp);
                } else {
                    utf8 += char(0xE0 | (cp >> 12));
                    utf8 += char(0x80 | ((cp >> 6) & 0x3F));
                    utf8 += char(0x80 | (cp & 0x3F));
                }
            }
            const size_t found = text.find(utf8 + "\n", at);
            ASSERT_NE(found, std::string::npos) << (vertical ? "columns: " : "rows: ") << i << "\n" << text;
            // The next line follows at once: no blank line of a paragraph between.
            if (i % 6 != 0) {
                EXPECT_EQ(found, at) << (vertical ? "columns: " : "rows: ") << i << "\n" << text;
            }
            at = found + utf8.size() + 1;
        }
    }
}
