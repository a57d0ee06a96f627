// Reading pages back: extraction, page descriptions, rendering, content flags and encryption.
#include "PdfTestUtil.h"

#include "Extract.h"
#include "Fax.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace pdftest;

namespace {

// Wraps data as a PDF stream object. dict holds bare entries, without the angle brackets. /Length
// is taken from data.size(), so zero bytes in binary data count, while the newline put before
// endstream does not: stream("", "0 g") declares a length of 3.
std::string stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Returns the path it wrote, so a call can stand directly inside a Doc constructor. A second call
// with the same dir and name reuses the same path, which the loops below rely on; give files
// separate names when several must exist at once.
std::string fixture(const std::string& dir, const std::string& name, const std::string& data) {
    std::string p = dir + "/" + name;
    writeFile(p, data);
    return p;
}

// One page drawing one image of w x h across the page.
std::string imagePagePdf(const std::string& media, const std::string& imageDict, const std::string& imageData,
                         const std::string& content, const std::string& pageExtra = "") {
    // Objects are referred to by their place in this list: 1 catalog, 2 page tree, 3 page, 4
    // image, 5 content. The content must therefore call the image /Im0, and pageExtra lands inside
    // the page dictionary, so it takes entries such as "/Rotate 90". A reference to object 6
    // points at nothing in such a file.
    return buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox " + media +
                         " /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R " + pageExtra + ">>",
                     stream("/Type /XObject /Subtype /Image " + imageDict, imageData), stream("", content)});
}

// Holds one document reference for the length of a scope, so a failed ASSERT that leaves the test
// early still releases it. A copy would release the same reference a second time; open a new Doc
// instead.
struct Doc {
    // Null when the file could not be opened, for example with a wrong password. Tests that go on
    // to use the document assert on it first.
    QvPDFDocumentRef d = nullptr;
    // A null pw opens the file without offering a password, which is a different case from
    // offering a wrong one: see the encryption test.
    explicit Doc(const std::string& p, const char* pw = nullptr)
        : d(QvPDFDocumentCreateWithPath(p.c_str(), pw)) {}
    // Runs for a null document too, as when the constructor was given a wrong password.
    ~Doc() { QvPDFDocumentRelease(d); }
};

} // namespace

// Has img2pdf wrap a JPEG in a PDF and expects extraction to return the very same bytes, not a
// recoded picture. At 300 dpi the 2550 x 3300 pixels make a page of 8.5 x 11 inches, or 612 x 792
// points, from which the library must find the 300 dpi again.
TEST(PdfExtract, JpegOfAnotherToolComesBackUnchanged) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(2550, 3300, 3, 30);
    writeFile(dir + "/p.jpg", jpeg);
    int rc = 0;
    std::string out = run("img2pdf -s 300dpi -o " + dir + "/p.pdf " + dir + "/p.jpg", &rc);
    // A missing or failing img2pdf stops the test here, with the tool's own output as the message,
    // rather than later as a puzzling extraction error.
    ASSERT_EQ(rc, 0) << out;
    Doc doc(dir + "/p.pdf");
    ASSERT_NE(doc.d, nullptr);
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    // Starts at -1 so that the check for 0 below proves the call wrote the rotation.
    int rot = -1;
    // The page argument counts from 0 here, while QvPDFDocumentGetPage further down counts from 1.
    // On success the caller owns both results: data goes back through free and the description
    // through its own dispose function.
    ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, &rot), 0);
    // Built with an explicit length, since JPEG data holds zero bytes at which a plain C string
    // would end.
    EXPECT_EQ(std::string(static_cast<char*>(data), (*desc)->dataSize), jpeg);
    EXPECT_EQ((*desc)->cType, 0x6A706567u);
    EXPECT_STREQ((*desc)->name, "Quvindra_JPEG");
    // A JPEG of three components is described as 32 bits deep; the grey one in the next test is
    // described as 8.
    EXPECT_EQ((*desc)->depth, 32);
    EXPECT_EQ((*desc)->hRes, 300);
    EXPECT_EQ((*desc)->vRes, 300);
    EXPECT_EQ(rot, 0);
    std::free(data);
    QvSvcPDFDisposeImageDescription(desc);
    // The order of the results is depth, the two resolutions, then width and height. So h and v
    // here are dots per inch, and w and hh are the size in pixels.
    int depth, h, v, w, hh;
    ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &h, &v, &w, &hh), 0);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(v, 300);
    EXPECT_EQ(w, 2550);
    EXPECT_EQ(hh, 3300);
    // The document has one page, so index 1 does not exist and gives -5. The bitmap call answers
    // the same mistake with -2. The rotation pointer may be null when the caller has no use for
    // it.
    EXPECT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 1, &data, &desc, nullptr), -5);
}

// Checks how a page's size and resolution are worked out: from the image itself when one image
// fills the page, otherwise from the page box and the way its images are drawn. A grey JPEG of
// 2550 x 3300 is used in each table case, so the differences come from the box, the rotation and
// the drawing matrix.
TEST(PdfExtract, PageDescriptions) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(2550, 3300, 1, 30);
    // One page layout with the description expected of it. The content comes last because it has a
    // default, which lets most rows leave it out.
    struct Case {
        const char* media;
        const char* extra;
        // Expected width and height in pixels, then horizontal and vertical dots per inch.
        int w, h, hr, vr;
        // Draws the image over 612 x 792 points. 2550 pixels over 612 points is 2550 * 72 / 612 =
        // 300 dpi. The row with the 600 point wide box keeps this content and still expects 2550 *
        // 72 / 600 = 306, so there the width of the box decides and not the width drawn.
        const char* content = "q 612 0 0 792 0 0 cm /Im0 Do Q";
    } cases[] = {
        {"[0 0 612 792]", "", 2550, 3300, 300, 300},
        // landscape page, image stored upright and drawn turned
        {"[0 0 792 612]", "", 3300, 2550, 300, 300, "q 0 612 -792 0 792 0 cm /Im0 Do Q"},
        {"[100 100 712 892]", "", 2550, 3300, 300, 300, "q 612 0 0 792 100 100 cm /Im0 Do Q"}, // offset box
        {"[0 0 612 792]", "/Rotate 90", 3300, 2550, 300, 300}, // rotated: sizes exchanged
        {"[0 0 600 792]", "", 2550, 3300, 306, 300},
        // Born-digital pages: the size comes from the box, the resolution from how images are drawn.
        // A 2550 x 3300 figure drawn at half the page's size (so at 600 dpi).
        {"[0 0 612 792]", "", 5100, 6600, 600, 600, "q 306 0 0 396 100 100 cm /Im0 Do Q"},
    };
    for (const auto& c : cases) {
        std::string p =
            fixture(dir, "d.pdf",
                    imagePagePdf(c.media,
                                 "/Width 2550 /Height 3300 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                 "/Filter /DCTDecode",
                                 jpeg, c.content, c.extra));
        // Declared inside the loop so that the document is released before the next round writes
        // d.pdf again.
        Doc doc(p);
        ASSERT_NE(doc.d, nullptr);
        int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
        ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &hr, &vr, &w, &h), 0)
            << c.media;
        // Pages described by their image report its 8 bits; the page at 600 dpi is described as
        // something to be rendered, at 32. The resolution tells the two apart here, so a new row
        // with another resolution needs this condition looked at again.
        EXPECT_EQ(depth, c.hr == 300 || c.hr == 306 ? 8 : 32) << c.content;
        EXPECT_EQ(w, c.w) << c.media << c.extra;
        EXPECT_EQ(h, c.h) << c.media << c.extra;
        EXPECT_EQ(hr, c.hr) << c.media << c.extra;
        EXPECT_EQ(vr, c.vr) << c.media << c.extra;
    }
    // A text page whose only image is a rule drawn as a 1 x 1 image mask: a page of its box at
    // 72 dpi, which renders.
    std::string p =
        fixture(dir, "rule.pdf",
                imagePagePdf("[0 0 612 792]",
                             "/Width 1 /Height 1 /ImageMask true /BitsPerComponent 1 /Filter /FlateDecode",
                             flate(std::string(1, '\0')),
                             "BT /F1 12 Tf 72 700 Td (Text) Tj ET q 400 0 0 1 100 500 cm /Im0 Do Q"));
    // The mask is one pixel stretched over 400 points, about 0.18 dpi. That is no usable
    // resolution for a page, so the figures expected below are those of the bare box: 612 x 792 at
    // 72 dpi.
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
    ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &hr, &vr, &w, &h), 0);
    // Compared as one vector so that a failure prints all five values together.
    EXPECT_EQ(std::vector<int>({depth, w, h, hr, vr}), std::vector<int>({32, 612, 792, 72, 72}));
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 0, 0), 0);
    // With 0 passed for both resolutions, this page is rendered at 300 dpi although it is
    // described at 72: 612 * 300 / 72 = 2550 pixels.
    EXPECT_EQ(img.nWidth, 612 * 300 / 72);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
}

// Covers a page that draws one image object under two names at two sizes, and then the choice of
// resolution for rendering: the inferred one when 0 is passed, the caller's when a usable one is
// given.
TEST(PdfExtract, ResolutionInferenceAndRendering) {
    std::string dir = tempDir();
    // Two images: no single image, so the resolution is inferred from how they are drawn.
    std::string pdf = buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /A 4 0 R /B 4 0 R "
         ">> >> "
         "/Contents 5 0 R >>",
         stream("/Type /XObject /Subtype /Image /Width 2550 /Height 100 /ColorSpace /DeviceGray "
                "/BitsPerComponent 8 "
                "/Filter /FlateDecode",
                flate(std::string(255000, '\x80'))),
         stream("", "q 600 0 0 30 0 0 cm /A Do Q q 300 0 0 20 0 100 cm /B Do Q 0 0 1 rg 0 700 612 92 re f")});
    std::string p = fixture(dir, "r.pdf", pdf);
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    // The other drawing spreads the same 2550 pixels over 600 points, which is 306 dpi. The finer
    // of the two must win, or the smaller drawing would lose detail.
    EXPECT_EQ(ParserDPIFromPDFFileWithPageIndex(doc.d, 0), 612); // 2550 px across 300 pt
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    // Zeros leave the choice of resolution to the library, which is expected to take the 612 found
    // above.
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 0, 0), 0);
    EXPECT_EQ(img.nDepth, 32);
    EXPECT_EQ(img.nXReso, 612);
    // 612 points at 612 dpi make 5202 pixels.
    EXPECT_EQ(img.nWidth, 612 * 612 / 72);
    // nEndY is the index of the last row, not the number of rows.
    EXPECT_EQ(img.nEndY, img.nHeight - 1);
    // The blue band at the top: pixels are (unused, R, G, B).
    const unsigned char* px = img.pData + 10 * img.nLineBytes + 40;
    // px points at row 10, pixel 10, as a pixel takes 4 bytes. The band covers the top 92 points,
    // about 782 rows at this resolution, so this also shows that rows run from the top of the page
    // down. The limits leave room for small differences in colour.
    EXPECT_LT(px[1], 30);
    EXPECT_GT(px[3], 220);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    // Requested resolution within range is used.
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 100, 100), 0);
    // 612 * 100 / 72 = 850 pixels, so the caller's 100 dpi replaced the inferred 612.
    EXPECT_EQ(img.nWidth, 612 * 100 / 72);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    // Index 1 is past the single page. Nothing is freed after this call, as it hands nothing out.
    EXPECT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 1, &img, &desc, 0, 0), -2);
}

// Forms that draw themselves, or each other many times over, are followed only so far: the
// resolution of the image they draw is still found, and the reading ends at once where following
// every drawing would take ten to the twelfth steps or more.
TEST(PdfExtract, ResolutionOfFormsThatDrawEachOtherOverAndOver) {
    // Builds two files that would explode if every Do were followed: one form that calls itself,
    // and a chain in which the number of drawings grows tenfold at each link. Both must still give
    // the resolution of the image.
    const std::string dir = tempDir();
    // The height plays no part in the expected value; the width of 2550 pixels drawn over 300
    // points does. The data is 2550 * 10 bytes, one for each pixel.
    const std::string image =
        stream("/Type /XObject /Subtype /Image /Width 2550 /Height 10 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 /Filter /FlateDecode",
               flate(std::string(25500, '\x80')));
    // Gives " /S Do" ten times over for the name S. The leading space keeps the first name apart
    // from the operator it is appended to.
    auto tenTimes = [](const std::string& name) {
        std::string s;
        for (int i = 0; i < 10; ++i)
            s += " /" + name + " Do";
        return s;
    };
    // The first object passed becomes number 4, the form the page calls /F; the second must be the
    // page content, number 5; the third is number 6, which the callers make the image. Further
    // objects count on from 7.
    auto pageOf = [](const std::vector<std::string>& objects) {
        std::vector<std::string> all = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject "
            "<< /F 4 0 R >> >> /Contents 5 0 R >>"};
        all.insert(all.end(), objects.begin(), objects.end());
        return buildPdf(all);
    };
    // Object 4 draws the image (object 6) 300 points wide, then itself ten times.
    const std::string selfDrawing = pageOf(
        {stream(
             "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /S 4 0 R /Im 6 0 R "
             ">> >>",
             "q 300 0 0 20 0 0 cm /Im Do Q" + tenTimes("S")),
         stream("", "/F Do"), image});
    // Objects 4 and 7 to 17: twelve forms, each drawing the next ten times; the last draws the image.
    std::vector<std::string> chain;
    // The form made in round i ends up as object 4 for i = 0 and as object 6 + i after that,
    // because objects 5 and 6 are taken by the content and the image.
    for (int i = 0; i < 12; ++i) {
        // The next form is object 7 + i: round 0 points at 7 and round 10 at 17, the last form,
        // which names the image in place of another form.
        const std::string resources = i == 11 ? "/Im 6 0 R" : "/N " + std::to_string(7 + i) + " 0 R";
        const std::string content = i == 11 ? "q 300 0 0 20 0 0 cm /Im Do Q" : tenTimes("N");
        chain.push_back(
            stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << " +
                       resources + " >> >>",
                   content));
    }
    // Puts the first form, the content and the image in places 4 to 6, and the remaining eleven
    // forms behind them, so that the numbers written into the chain come true.
    std::vector<std::string> objects = {chain[0], stream("", "/F Do"), image};
    objects.insert(objects.end(), chain.begin() + 1, chain.end());
    for (const auto& [what, pdf] :
         {std::pair{"a form drawing itself", selfDrawing}, {"a chain of forms", pageOf(objects)}}) {
        const std::string p = fixture(dir, "forms.pdf", pdf);
        Doc doc(p);
        ASSERT_NE(doc.d, nullptr) << what;
        // The form that draws itself shows the image before its first call, so one pass is enough.
        // In the chain the image lies twelve forms deep, so a limit on nesting must not be set
        // below that depth.
        EXPECT_EQ(ParserDPIFromPDFFileWithPageIndex(doc.d, 0), 612) << what; // 2550 px across 300 pt
    }
}

namespace {
// A page of a 50 x 40 colour gradient drawn at (5, 2) with a blue box over it at `box` (x y w h).
std::string gradientPage(const std::string& dir, const std::string& box) {
    // Three bytes a pixel, top row first, 6000 bytes in all. The largest values are 245, 234 and
    // 176, so none overflows a byte, and the three channels rise differently so that swapped
    // colours or a shifted row show up.
    std::string rgb;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            rgb += {char(x * 5), char(y * 6), char((x + y) * 2)};
    // The page is 70 x 43 points and the image covers 5 to 55 across and 2 to 42 up, which leaves
    // white on all four sides. The box is painted after the image and so lies on top of it.
    return fixture(
        dir, "colour.pdf",
        imagePagePdf("[0 0 70 43]",
                     "/Width 50 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                     flate(rgb), "q 50 0 0 40 5 2 cm /Im0 Do Q 0 0 1 rg " + box + " re f"));
}
} // namespace

// A colour bitmap is the page as pdftoppm draws it at the same resolution, each pixel (unused, R, G,
// B) with its unused byte and the bytes that round a row up to 16 zero, white where the drawing ends.
TEST(PdfExtract, AColourBitmapIsThePageAsPdftoppmDrawsIt) {
    // Compares the bitmap byte for byte with the output of pdftoppm, and checks the bytes that
    // carry no colour separately, so that a failure tells which part went wrong.
    const std::string dir = tempDir();
    const std::string p = gradientPage(dir, "30 30 20 8");
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 100, 100), 0);
    // Sizes are cut down, not rounded: 97.2 gives 97 here and 59.7 gives 59 for the height.
    ASSERT_EQ(img.nWidth, 70 * 100 / 72);
    ASSERT_EQ(img.nHeight, 43 * 100 / 72);
    // A row of 97 pixels is 388 bytes, rounded up to 400, which leaves 12 bytes of padding to look
    // at.
    ASSERT_EQ(img.nLineBytes, (4 * img.nWidth + 15) / 16 * 16);
    ASSERT_GT(img.nLineBytes, 4 * img.nWidth); // the fixture's rows have padding
    // The error output is dropped so that warnings cannot mix with the binary picture.
    const std::string ppm = run("(pdftoppm -r 100 " + p + " 2>/dev/null)");
    int pw = 0, ph = 0, used = 0;
    // sscanf does not count %n among its results, so 2 means that the size was read. The offset of
    // the first pixel is stored only if the header matched up to its end, which is why used is
    // checked as well.
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6\n%d %d\n255\n%n", &pw, &ph, &used), 2);
    ASSERT_GT(used, 0);
    // Counting the misfits gives one failure with a number in place of thousands of messages, and
    // the number hints at whether a few edge pixels or the whole page is off.
    size_t differ = 0, unusedSet = 0, paddingSet = 0, notWhite = 0;
    for (int y = 0; y < img.nHeight; ++y) {
        const unsigned char* row = img.pData + size_t(y) * size_t(img.nLineBytes);
        for (int x = 0; x < img.nWidth; ++x) {
            const unsigned char* px = row + 4 * x;
            unusedSet += px[0] != 0;
            // The two pictures may differ in size by rounding. Where pdftoppm has a pixel the
            // colours must match; beyond its edge the bitmap must be white.
            if (x < pw && y < ph) {
                const auto* want = reinterpret_cast<const unsigned char*>(ppm.data()) + used +
                                   (size_t(y) * size_t(pw) + size_t(x)) * 3;
                differ += px[1] != want[0] || px[2] != want[1] || px[3] != want[2];
            } else {
                notWhite += px[1] != 0xFF || px[2] != 0xFF || px[3] != 0xFF;
            }
        }
        // From the end of the last pixel to the end of the row, 388 to 399 here.
        for (int k = 4 * img.nWidth; k < img.nLineBytes; ++k)
            paddingSet += row[k] != 0;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(unusedSet, 0u);
    EXPECT_EQ(paddingSet, 0u);
    EXPECT_EQ(notWhite, 0u);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
}

// A page drawn 3 bytes a pixel into the caller's rows holds the colour bitmap's red, green and blue,
// and leaves the bytes after each row's pixels as they are; a page with no rows, or asked without a
// place for them, is an error.
TEST(PdfExtract, APageDrawnIntoRGBRowsHoldsTheColourBitmapsColours) {
    // Draws the same page twice, as a colour bitmap and through the callback interface, and
    // compares the two. The bitmap serves as the reference, since the test above ties it to
    // pdftoppm.
    const std::string dir = tempDir();
    const std::string p = gradientPage(dir, "30.3 30.6 20 8");
    Doc doc(p);
    ASSERT_NE(doc.d, nullptr);
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 100, 100), 0);
    // What the callback leaves for the test: the memory it handed out and the row length it chose.
    struct Rows {
        std::vector<unsigned char> data;
        size_t rowBytes = 0;
    } rows;
    // The drawing code passes the page size in pixels and the context pointer, and expects the
    // address of the first row and, through rowBytes, the distance between rows. The lambda
    // captures nothing, so it converts to a plain function pointer; its state travels through
    // context.
    auto place = [](int width, int height, size_t* rowBytes, void* context) -> unsigned char* {
        auto* r = static_cast<Rows*>(context);
        // Five bytes more than the pixels need: 97 * 3 + 5 = 296. The odd length also shows that
        // the caller's row distance is used and not one worked out by the library.
        r->rowBytes = size_t(width) * 3 + 5;
        // Filled with a marker value, so that a write beyond a row's pixels can be seen
        // afterwards.
        r->data.assign(r->rowBytes * size_t(height), 0xA5);
        *rowBytes = r->rowBytes;
        // The memory stays owned by rows, which outlives the drawing call. Nothing may resize the
        // vector while the page is being drawn.
        return r->data.data();
    };
    ImageDescriptionHandle_QueltPDFLib drawnDesc = nullptr;
    int drawnWidth = 0, drawnHeight = 0;
    ASSERT_EQ(
        QvSvcPDFDrawColorPageRGB(doc.d, 0, 100, 100, place, &rows, &drawnWidth, &drawnHeight, &drawnDesc), 0);
    // Holds when the callback was given the same height as the bitmap; it also keeps the loops
    // below inside the vector.
    ASSERT_EQ(rows.data.size(), rows.rowBytes * size_t(img.nHeight));
    EXPECT_EQ(drawnWidth, img.nWidth);
    EXPECT_EQ(drawnHeight, img.nHeight);
    size_t differ = 0, paddingTouched = 0;
    for (int y = 0; y < img.nHeight; ++y) {
        // The two sources have their own row distances and pixel layouts: 4 bytes with the colours
        // at 1 to 3 in the bitmap, 3 bytes with the colours at 0 to 2 in the rows.
        const unsigned char* want = img.pData + size_t(y) * size_t(img.nLineBytes);
        const unsigned char* got = rows.data.data() + size_t(y) * rows.rowBytes;
        for (int x = 0; x < img.nWidth; ++x)
            differ += got[3 * x] != want[4 * x + 1] || got[3 * x + 1] != want[4 * x + 2] ||
                      got[3 * x + 2] != want[4 * x + 3];
        for (size_t k = size_t(img.nWidth) * 3; k < rows.rowBytes; ++k)
            paddingTouched += got[k] != 0xA5;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(paddingTouched, 0u);
    const ImageDescription_QueltPDFLib &a = **desc, &b = **drawnDesc;
    // The description must be the same as for the bitmap, down to dataSize, even though the
    // caller's rows hold 3 bytes a pixel and not 4.
    EXPECT_EQ(std::vector<int>({b.width, b.height, b.hRes, b.vRes, b.depth, b.dataSize}),
              std::vector<int>({a.width, a.height, a.hRes, a.vRes, a.depth, a.dataSize}));
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    QvSvcPDFDisposeImageDescription(drawnDesc);

    // A callback that returns null, as one that found no memory would, ends the drawing with a
    // failure. A missing callback and a page that does not exist are told apart from it as
    // parameter errors.
    auto none = [](int, int, size_t*, void*) -> unsigned char* { return nullptr; };
    EXPECT_EQ(
        QvSvcPDFDrawColorPageRGB(doc.d, 0, 100, 100, none, nullptr, &drawnWidth, &drawnHeight, &drawnDesc),
        QVPDF_ERR_FAILED);
    EXPECT_EQ(
        QvSvcPDFDrawColorPageRGB(doc.d, 0, 100, 100, nullptr, nullptr, &drawnWidth, &drawnHeight, &drawnDesc),
        QVPDF_ERR_PARAMETER);
    EXPECT_EQ(
        QvSvcPDFDrawColorPageRGB(doc.d, 1, 100, 100, place, &rows, &drawnWidth, &drawnHeight, &drawnDesc),
        QVPDF_ERR_PARAMETER);
}

// A page is drawn as pdftoppm draws it in colour, into RGB rows and into the colour bitmap alike,
// whether it draws only grey (drawn in grey levels) or anything in colour: a grey image scaled into a
// box narrower than its pixels, grey fills and black text, a grey image drawn through a form, and
// the same pages with a coloured fill, a colour image in the form or a coloured annotation; and a
// page whose form draws itself over and over is drawn in its time.
TEST(PdfExtract, GreyAndColourPagesAreDrawnAsPdftoppmDrawsThem) {
    // Runs five pages at three resolutions through pdftoppm, the colour bitmap and the RGB rows,
    // and wants the same pixels from all three. The coloured cases are the grey page with one
    // thing in colour, each in a place a check for colour has to look: the content, an image
    // inside a form, an annotation.
    const std::string dir = tempDir();
    int rowBytes = 0;
    // 83 pixels do not fill whole bytes: a row takes 11 bytes, the last of them partly used.
    const std::vector<unsigned char> bits = makeBits(83, 61, rowBytes);
    const std::string mono =
        stream("/Type /XObject /Subtype /Image /Width 83 /Height 61 /ColorSpace /DeviceGray "
               "/BitsPerComponent 1 /Filter /FlateDecode",
               flate(std::string(bits.begin(), bits.end())));
    const std::string jpeg =
        stream("/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 /Filter /DCTDecode",
               makeJpeg(40, 30, 1));
    // The largest values are 234, 232 and 204, so each fits a byte.
    std::string rgb;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            rgb += {char(x * 6), char(y * 8), char((x + y) * 3)};
    const std::string colourImage = stream("/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace "
                                           "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                                           flate(rgb));
    // Helvetica is one of the standard PDF fonts, so the file needs no font program.
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // Objects 4 to 7: the image drawn, the font, the form with image 8 and the annotation.
    auto page = [&](const std::string& content, const std::string& formImage, const std::string& extra) {
        const std::string form = "q 30 0 0 20 2 2 cm /Im1 Do Q";
        // After those, object 8 is the form's image, 9 the page content and 10 the annotation's
        // blue appearance. The annotation is written into each of these files but belongs to the
        // page only when extra lists it under /Annots.
        return buildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 59 43] /Resources << /XObject << /Im0 4 0 R "
             "/Fm0 6 0 R >> /Font << /F1 5 0 R >> >> /Contents 9 0 R " +
                 extra + ">>",
             mono, font,
             stream("/Type /XObject /Subtype /Form /BBox [0 0 59 43] /Resources << /XObject << /Im1 "
                    "8 0 R >> >>",
                    form),
             "<< /Type /Annot /Subtype /Square /Rect [40 5 55 15] /AP << /N 10 0 R >> >>", formImage,
             stream("", content),
             stream("/Type /XObject /Subtype /Form /BBox [0 0 15 10]", "0 0 1 rg 0 0 15 10 re f")});
    };
    // The mono image is drawn 59.76 x 43.92 points large, a little over the page box of 59 x 43.
    // At 100 dpi that is exactly its own 83 x 61 pixels, while at 78 dpi the 83 pixels are
    // squeezed into about 65, so both plain and scaled drawing are covered.
    const std::string grey = "q 59.76 0 0 43.92 0 0 cm /Im0 Do Q 0.5 g 5 30 20 8 re f 0 g BT /F1 9 Tf 3 3 Td "
                             "(Agx) Tj ET /Fm0 Do";
    const struct {
        // More than a label: a page named exactly "grey" is expected to have no coloured pixel,
        // and any other name to have some. Keep that in mind when renaming or adding cases.
        const char* what;
        std::string pdf;
    } cases[] = {
        {"grey", page(grey, jpeg, "")},
        {"a coloured fill", page(grey + " 1 0 0 rg 30 30 10 5 re f", jpeg, "")},
        {"a colour image in the form", page(grey, colourImage, "")},
        {"a coloured annotation", page(grey, jpeg, "/Annots [7 0 R]")},
        // A form that draws itself ten times over (by the page's name for it: it has no resources of
        // its own), which the check must not follow to the end.
        {"grey",
         buildPdf(
             {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 59 43] /Resources << /XObject << /Fm0 4 0 R >> "
              ">> /Contents 5 0 R >>",
              stream("/Type /XObject /Subtype /Form /BBox [0 0 59 43]",
                     "0.3 g 5 5 20 10 re f /Fm0 Do /Fm0 Do /Fm0 Do /Fm0 Do /Fm0 Do /Fm0 Do /Fm0 Do /Fm0 Do "
                     "/Fm0 Do /Fm0 Do"),
              stream("", "/Fm0 Do")})},
    };
    // Widths of 63, 64 and 81 pixels: rows of whole blocks of 16 pixels and rows ending in part of one.
    const struct { int dpi, width; } sizes[] = {{78, 63}, {79, 64}, {100, 81}};
    // Each round rewrites page.pdf, so the document must be gone by the end of the round; the Doc
    // inside the loop sees to that.
    for (const auto& c : cases)
        for (const auto& size : sizes) {
            const std::string p = fixture(dir, "page.pdf", c.pdf);
            Doc doc(p);
            ASSERT_NE(doc.d, nullptr) << c.what;
            const int dpi = size.dpi;
            const std::string ppm = run("(pdftoppm -r " + std::to_string(dpi) + " " + p + " 2>/dev/null)");
            int pw = 0, ph = 0, used = 0;
            ASSERT_EQ(std::sscanf(ppm.c_str(), "P6\n%d %d\n255\n%n", &pw, &ph, &used), 2) << c.what;
            const auto* want = reinterpret_cast<const unsigned char*>(ppm.data()) + used;
            KELVAIMG img{};
            ImageDescriptionHandle_QueltPDFLib desc = nullptr;
            ASSERT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, dpi, dpi), 0)
                << c.what << " " << dpi;
            std::vector<unsigned char> rows;
            // Rows without padding this time, 3 bytes a pixel, so that row ends follow directly on
            // one another; the test above covers rows with spare bytes.
            auto place = [](int width, int height, size_t* rowBytes, void* context) -> unsigned char* {
                auto* r = static_cast<std::vector<unsigned char>*>(context);
                r->assign(size_t(width) * 3 * size_t(height), 0);
                *rowBytes = size_t(width) * 3;
                return r->data();
            };
            ImageDescriptionHandle_QueltPDFLib drawnDesc = nullptr;
            int drawnWidth = 0, drawnHeight = 0;
            ASSERT_EQ(QvSvcPDFDrawColorPageRGB(doc.d, 0, dpi, dpi, place, &rows, &drawnWidth, &drawnHeight,
                                               &drawnDesc),
                      0)
                << c.what << " " << dpi;
            // Pins the widths in the table. The page is 59 points wide, so 78 dpi gives 63.9, cut
            // to 63. Should the rounding change, the row ends meant to be tested would no longer
            // occur, and this says so.
            ASSERT_EQ(img.nWidth, size.width) << c.what;
            size_t bitmapDiffers = 0, rowsDiffer = 0, coloured = 0;
            // Only the area both pictures share is compared, as their sizes may differ by
            // rounding.
            for (int y = 0; y < std::min(ph, img.nHeight); ++y)
                for (int x = 0; x < std::min(pw, img.nWidth); ++x) {
                    // Each of the three pictures has its own row distance: pw * 3 for pdftoppm,
                    // nLineBytes for the bitmap, nWidth * 3 for the rows.
                    const unsigned char* w = want + (size_t(y) * size_t(pw) + size_t(x)) * 3;
                    const unsigned char* b = img.pData + size_t(y) * size_t(img.nLineBytes) + 4 * size_t(x);
                    const unsigned char* r = rows.data() + (size_t(y) * size_t(img.nWidth) + size_t(x)) * 3;
                    bitmapDiffers += b[1] != w[0] || b[2] != w[1] || b[3] != w[2];
                    rowsDiffer += r[0] != w[0] || r[1] != w[1] || r[2] != w[2];
                    // Counted in pdftoppm's picture, not in the library's, so it tests the
                    // fixture: a coloured case whose colour did not show would otherwise pass
                    // without testing anything.
                    coloured += w[0] != w[1] || w[1] != w[2];
                }
            EXPECT_EQ(bitmapDiffers, 0u) << c.what << " " << dpi;
            EXPECT_EQ(rowsDiffer, 0u) << c.what << " " << dpi;
            EXPECT_EQ(coloured != 0, std::string(c.what) != "grey") << c.what;
            std::free(img.pData);
            QvSvcPDFDisposeImageDescription(desc);
            QvSvcPDFDisposeImageDescription(drawnDesc);
        }
}

// Finds the border between black and white in a 1-bit render. Two grey fills hide the image
// completely, so the image sets the depth and the resolution of the page while the fills decide
// its pixels: 0.494 * 255 is about 126 and 0.498 * 255 about 127.
TEST(PdfExtract, MonochromeRenderThresholdAndInversion) {
    std::string dir = tempDir();
    // A 1-bit page: grey 126 becomes a set bit, 127 a clear bit; the inversion flag turns it round.
    std::string pdf = imagePagePdf(
        "[0 0 72 72]", "/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
        flate(std::string(8, '\xF0')),
        "q 72 0 0 72 0 0 cm /Im0 Do Q 0.494 g 0 0 36 72 re f 0.498 g 36 0 36 72 re f");
    std::string p = fixture(dir, "m.pdf", pdf);
    Doc doc(p);
    KELVAIMG img{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz_2(doc.d, 0, &img, &desc, 0), 0);
    EXPECT_EQ(img.nDepth, 1);
    // 8 pixels over a 72 point page are 8 dpi, so the render has the image's own 8 pixels across.
    EXPECT_EQ(img.nWidth, 8);
    // One byte holds the 8 pixels, and the row is filled up to 4 bytes.
    EXPECT_EQ(img.nLineBytes, 4);
    // Looks at row 3. The left half is the darker grey, and the leftmost pixel is the highest bit,
    // so the first four bits are set.
    EXPECT_EQ(img.pData[3 * img.nLineBytes], 0xF0);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
    ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz_2(doc.d, 0, &img, &desc, 1), 0);
    // The same page with the last argument at 1: each bit is the opposite of the one before.
    EXPECT_EQ(img.pData[3 * img.nLineBytes], 0x0F);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
}

// Broken image data must give an error code and not a partly filled picture, and an impossible
// page size must be refused. Between these stand images that look unusual but must still be read.
TEST(PdfExtract, BadImagesAndHugePages) {
    std::string dir = tempDir();
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    {
        // Flate data shorter than the image.
        Doc doc(
            fixture(dir, "s.pdf",
                    imagePagePdf("[0 0 100 100]",
                                 "/Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
                                 "/FlateDecode",
                                 flate(std::string(500, 'a')), "q 100 0 0 100 0 0 cm /Im0 Do Q")));
        // 500 bytes arrive where 100 x 100 pixels need 10000.
        EXPECT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), -6);
    }
    {
        // Damaged Flate data.
        std::string bad = flate(std::string(10000, 'a'));
        // One changed byte in the middle, and six bytes off the end, which takes away the four
        // bytes of checksum that close a zlib stream and the last of the packed data.
        bad[bad.size() / 2] ^= 0x55;
        bad.resize(bad.size() - 6);
        Doc doc(
            fixture(dir, "d.pdf",
                    imagePagePdf("[0 0 100 100]",
                                 "/Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
                                 "/FlateDecode",
                                 bad, "q 100 0 0 100 0 0 cm /Im0 Do Q")));
        EXPECT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), -6);
    }
    {
        // A filter array ending in DCT gives the JPEG bytes; Flate images report their real depth.
        std::string jpeg = makeJpeg(64, 64, 3);
        Doc doc(
            fixture(dir, "a.pdf",
                    imagePagePdf("[0 0 64 64]",
                                 "/Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter "
                                 "[/FlateDecode /DCTDecode]",
                                 flate(jpeg), "q 64 0 0 64 0 0 cm /Im0 Do Q")));
        // The outer Flate layer is undone and the JPEG inside is left packed, so the bytes match
        // the original.
        ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), 0);
        EXPECT_EQ(std::string(static_cast<char*>(data), (*desc)->dataSize), jpeg);
        std::free(data);
        QvSvcPDFDisposeImageDescription(desc);
        // 64 x 64 grey pixels are the 4096 bytes given here, so this image is complete.
        Doc g(fixture(dir, "g.pdf",
                      imagePagePdf("[0 0 64 64]",
                                   "/Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter "
                                   "/FlateDecode",
                                   flate(std::string(4096, 'a')), "q 64 0 0 64 0 0 cm /Im0 Do Q")));
        ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(g.d, 0, &data, &desc, nullptr), 0);
        EXPECT_EQ((*desc)->depth, 8);
        // Decoded samples carry this type; JPEG bytes carry the one checked in the first test. The
        // caller needs it to know what data holds.
        EXPECT_EQ((*desc)->cType, 0x72617720u);
        std::free(data);
        QvSvcPDFDisposeImageDescription(desc);
    }
    {
        // An old-style monochrome image (index 0 white, 1 black) comes back as device grey. With the
        // ICC stream missing the base has no known components: not the old encoding, bits as they are.
        const struct {
            const char* name;
            const char* base;
            // The sample byte is 0x0F, four pixels of index 0 and then four of index 1. The
            // palette FF00 makes index 0 white, and white is 1 in device grey, so a recognised
            // image gives 0xF0. Where the base is not understood, 0x0F comes back untouched.
            unsigned char firstByte;
        } cases[] = {{"o.pdf", "[/ICCBased 6 0 R]", 0x0F}, {"o2.pdf", "[/CalGray <<>>]", 0xF0}};
        for (const auto& c : cases) {
            Doc doc(fixture(dir, c.name,
                            imagePagePdf("[0 0 8 1]",
                                         std::string("/Width 8 /Height 1 /ColorSpace [/Indexed ") + c.base +
                                             " 1 <FF00>] /BitsPerComponent 1 /Filter /FlateDecode",
                                         flate("\x0F"), "q 8 0 0 1 0 0 cm /Im0 Do Q")));
            ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), 0) << c.base;
            EXPECT_EQ(static_cast<unsigned char*>(data)[0], c.firstByte) << c.base;
            std::free(data);
            QvSvcPDFDisposeImageDescription(desc);
        }
    }
    {
        // A render larger than 1 GiB fails before any memory is taken.
        std::string pdf =
            buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /Contents 4 0 R >>",
                      stream("", "0 0 1 1 re f")});
        Doc doc(fixture(dir, "h.pdf", pdf));
        KELVAIMG img{};
        // 14400 points are 200 inches, or 240000 pixels at 1200 dpi. At 4 bytes a pixel that would
        // be about 230 GB, far past the limit.
        EXPECT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 1200, 1200), -1);
        EXPECT_EQ(img.pData, nullptr);
    }
}

// Checks the bits that tell what a page contains. The table shows them one by one: 0x01 for text
// of any kind, 0x02 added when some of it is visible, 0x04 for a signature field, 0x08 for a link;
// 0x20 is added for a font with a /ToUnicode entry.
TEST(PdfExtract, ContentFlags) {
    std::string dir = tempDir();
    // extra goes into the page dictionary and more into the font's. Each call writes f.pdf anew,
    // so a path returned earlier then leads to the new content.
    auto page = [&](const std::string& content, const std::string& extra, const std::string& more = "") {
        std::vector<std::string> objs = {
            "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> >> "
            "/Contents 4 0 R " +
                extra + ">>",
            stream("", content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + more + ">>"};
        return fixture(dir, "f.pdf", buildPdf(objs));
    };
    // Content, page entries, font entries and the flags expected of them. Text drawn with "3 Tr"
    // is invisible. In the third row the mode is set outside any text object and must hold for
    // both that follow, so the page still counts as having no visible text.
    struct Case {
        std::string content, extra, font;
        int flags;
    } cases[] = {
        {"BT /F1 12 Tf 3 Tr (x) Tj ET", "", "", 0x01},
        {"BT /F1 12 Tf (x) Tj ET", "", "", 0x03},
        {"3 Tr BT /F1 12 Tf (x) Tj ET BT (y) Tj ET", "", "", 0x01},
        {"q 0 0 1 1 re f Q", "/Annots [<< /Subtype /Link /Rect [0 0 1 1] >>]", "", 0x08},
        {"q Q", "/Annots [<< /FT /Sig /Subtype /Widget /Rect [0 0 1 1] >>]", "", 0x04},
        {"BT /F1 12 Tf 3 Tr (x) Tj ET", "", "/ToUnicode 6 0 R", 0x01},
        {"(BT) Tj", "", "", 0x00}, // a string that reads BT is not a text object
    };
    for (const auto& c : cases) {
        std::string p = page(c.content, c.extra, c.font);
        // The files made by page stop at object 5, so a font that refers to object 6 needs a file
        // with one more. This version leaves c.extra out; the row that comes here has none.
        if (!c.font.empty()) {
            // add the ToUnicode stream as object 6
            std::vector<std::string> objs = {
                "<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>",
                stream("", c.content),
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " + c.font + ">>",
                stream("", "x")};
            p = fixture(dir, "f.pdf", buildPdf(objs));
        }
        int flags = 0;
        EXPECT_EQ(QvSvcPDFAcquirePageContents(p.c_str(), 0, &flags), 0);
        // The table gives the flags without the font bit, which is added here: the /ToUnicode row
        // expects 0x01 + 0x20 = 0x21.
        EXPECT_EQ(flags, c.flags + (c.font.empty() ? 0 : 0x20)) << c.content << " " << c.extra;
    }
    int flags = 0;
    // A file that cannot be opened gives -4, and a page that does not exist in a good file gives
    // -2.
    EXPECT_EQ(QvSvcPDFAcquirePageContents((dir + "/missing.pdf").c_str(), 0, &flags), -4);
    EXPECT_EQ(QvSvcPDFAcquirePageContents(page("q Q", "").c_str(), 1, &flags), -2);
}

// Reads content streams one at a time by their place in the page's /Contents array, then asks for
// the first one with its invisible text taken out. Strings and data from these calls go back
// through QvSvcPDFFreeData.
TEST(PdfExtract, ContentStringsAndTextRemoval) {
    std::string dir = tempDir();
    // Two text objects, the first invisible and the second switched back to visible. The second
    // sets no font of its own and depends on the one chosen in the first.
    std::string content = "q 1 0 0 1 0 0 cm Q\nBT /F1 12 Tf 3 Tr 10 10 Td (in) Tj ET\nBT 0 Tr (vis) Tj ET\n";
    std::string p =
        fixture(dir, "c.pdf",
                buildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents [4 0 R 5 0 R] >>",
                          stream("/Filter /FlateDecode", flate(content)), stream("", "0 g")}));
    char* s = GetContentsStringFromPDF(p.c_str(), 0, 0);
    ASSERT_NE(s, nullptr);
    // The stream is stored Flate packed, so equality shows that the text comes back decoded.
    EXPECT_EQ(std::string(s), content);
    QvSvcPDFFreeData(s);
    s = GetContentsStringFromPDF(p.c_str(), 0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "0 g");
    QvSvcPDFFreeData(s);
    // The array has two entries, so index 2 is past its end and gives null, not an empty string.
    EXPECT_EQ(GetContentsStringFromPDF(p.c_str(), 0, 2), nullptr);
    size_t len = 0;
    // The length comes back separately because the result is data to be written to a file, not a C
    // string.
    void* body = GetNoTextContentsDataFromPDF(p.c_str(), 0, 0, &len);
    ASSERT_NE(body, nullptr);
    std::string b(static_cast<char*>(body), len);
    QvSvcPDFFreeData(body);
    // The invisible text object goes, along with its position and string, but its font and render
    // mode stay as plain operators. Text settings outlast ET, so without "/F1 12 Tf" the visible
    // text that follows would have no font.
    std::string kept = "q 1 0 0 1 0 0 cm Q\n/F1 12 Tf\n3 Tr\n\nBT 0 Tr (vis) Tj ET\n";
    // The result is an object body ready to follow an "n 0 obj" line: it starts with a newline and
    // ends with endobj. The stream is left unpacked, so it has no /Filter, and /Length counts the
    // kept text, 55 bytes here.
    EXPECT_EQ(b,
              "\n<< /Length " + std::to_string(kept.size()) + " >>\nstream\n" + kept + "\nendstream\nendobj");
}

// Encrypts one page in each of four ways qpdf offers and opens it without a password, with a wrong
// one, and with each of the two right ones.
TEST(PdfExtract, EncryptedFiles) {
    std::string dir = tempDir();
    std::string jpeg = makeJpeg(100, 100, 3);
    std::string plain =
        fixture(dir, "p.pdf",
                imagePagePdf("[0 0 72 72]",
                             "/Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                             "/Filter /DCTDecode",
                             jpeg, "q 72 0 0 72 0 0 cm /Im0 Do Q BT (hello) Tj ET"));
    struct Case {
        const char* args;
    } cases[] = {{"40"}, {"128 --use-aes=n"}, {"128 --use-aes=y"}, {"256"}};
    for (const auto& c : cases) {
        std::string enc = dir + "/e.pdf";
        int rc = 0;
        // "user" and "owner" are the two passwords, and args gives the key length and cipher.
        // Without --allow-weak-crypto qpdf may refuse to write the older RC4 forms.
        std::string out = run("qpdf --allow-weak-crypto --encrypt user owner " + std::string(c.args) +
                                  " -- " + plain + " " + enc,
                              &rc);
        ASSERT_EQ(rc, 0) << out;
        {
            // Without a password the document still opens, as one that knows it is encrypted and
            // locked. Its contents cannot be read, so the flags show 0x10 alone, although the page
            // has text.
            Doc locked(enc);
            ASSERT_NE(locked.d, nullptr) << c.args;
            EXPECT_TRUE(QvPDFDocumentIsEncrypted(locked.d));
            EXPECT_FALSE(QvPDFDocumentIsUnlocked(locked.d));
            int flags = 0;
            EXPECT_EQ(QvSvcPDFAcquirePageContentsWithDoc(locked.d, 0, &flags), 0);
            EXPECT_EQ(flags, 0x10);
        }
        // A wrong password gives no document at all, unlike a missing one.
        EXPECT_EQ(Doc(enc, "wrong").d, nullptr) << c.args;
        // Either password must open the file fully: image, flags and rendering.
        for (const char* pw : {"user", "owner"}) {
            Doc doc(enc, pw);
            ASSERT_NE(doc.d, nullptr) << c.args << " " << pw;
            void* data = nullptr;
            ImageDescriptionHandle_QueltPDFLib desc = nullptr;
            ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), 0) << c.args;
            EXPECT_EQ(std::string(static_cast<char*>(data), (*desc)->dataSize), jpeg) << c.args;
            std::free(data);
            QvSvcPDFDisposeImageDescription(desc);
            int flags = 0;
            EXPECT_EQ(QvSvcPDFAcquirePageContentsWithDoc(doc.d, 0, &flags), 0);
            // 0x10 for encryption, which stays set after unlocking, and 0x03 for the visible text
            // that can now be read.
            EXPECT_EQ(flags, 0x13) << c.args;
            KELVAIMG img{};
            EXPECT_EQ(QvSvcPDFAcquireColorBitmapWithQuartz(doc.d, 0, &img, &desc, 100, 100), 0) << c.args;
            std::free(img.pData);
            QvSvcPDFDisposeImageDescription(desc);
        }
    }
}

// A filter array lists the decoders in the order they are applied. Where the last one is DCT and
// those before it can be undone, the JPEG bytes come back; otherwise the call must fail and leave
// nothing to free.
TEST(PdfExtract, ImagesUnderFilterArraysAreDecodedOrRefused) {
    std::string dir = tempDir();
    const std::string jpeg = makeJpeg(32, 32, 3);
    std::string hex;
    // Written as unsigned char so that ch >> 4 stays between 0 and 15; a signed byte above 0x7F
    // would give a negative index.
    for (unsigned char ch : jpeg) {
        static const char* d = "0123456789ABCDEF";
        hex += d[ch >> 4];
        hex += d[ch & 15];
    }
    // The sign that ends ASCIIHex data.
    hex += '>';
    const struct {
        const char* filter;
        std::string data;
        int result; // 0: the JPEG bytes come back
    } cases[] = {
        {"[/ASCIIHexDecode /DCTDecode]", hex, 0},
        {"[/FlateDecode /ASCIIHexDecode /DCTDecode]", flate(hex), 0},
        {"[/DCTDecode /FlateDecode]", flate(jpeg), -6}, // JPEG bytes under another filter
        {"[/LZWDecode /DCTDecode]", jpeg, -6},          // a filter we cannot undo
        {"[/FlateDecode /DCTDecode]", jpeg, -6},        // not Flate data at all
    };
    // The expected result also steers the round: 0 goes on to compare the bytes, anything else
    // ends it once data is seen to be null.
    for (const auto& c : cases) {
        Doc doc(fixture(
            dir, "f.pdf",
            imagePagePdf("[0 0 32 32]",
                         std::string("/Width 32 /Height 32 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                     "/Filter ") +
                             c.filter,
                         c.data, "q 32 0 0 32 0 0 cm /Im0 Do Q")));
        ASSERT_NE(doc.d, nullptr);
        void* data = nullptr;
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), c.result) << c.filter;
        // A refused image leaves data null and no description, so there is nothing to dispose of.
        if (c.result != 0) {
            EXPECT_EQ(data, nullptr) << c.filter;
            continue;
        }
        EXPECT_EQ((*desc)->cType, 0x6A706567u) << c.filter;
        EXPECT_EQ(std::string(static_cast<char*>(data), (*desc)->dataSize), jpeg) << c.filter;
        std::free(data);
        QvSvcPDFDisposeImageDescription(desc);
    }
}

// Follows one fax-coded page through extraction, description and rendering, and pins down which
// bit value means black in each.
TEST(PdfExtract, OneBitPageOfAnotherTool) {
    // A 1-bit page coded as CCITT fax data by another tool: not handed out as JPEG, described
    // from its image, and rendered back at its own resolution.
    std::string dir = tempDir();
    // Header of a raw PBM file, in which a set bit is black and a row of 64 pixels takes 8 bytes.
    std::string pbm = "P4\n64 32\n";
    for (int y = 0; y < 32; ++y)
        pbm += std::string(4, '\xFF') + std::string(4, '\0'); // left half black
    writeFile(dir + "/b.pbm", pbm);
    int rc = 0;
    std::string out = run("img2pdf -s 200dpi -o " + dir + "/b.pdf " + dir + "/b.pbm", &rc);
    ASSERT_EQ(rc, 0) << out;
    // Makes sure img2pdf did choose fax coding; with any other the test would pass without
    // touching the fax decoder.
    ASSERT_NE(run("pdfimages -list " + dir + "/b.pdf").find("ccitt"), std::string::npos);
    Doc doc(dir + "/b.pdf");
    ASSERT_NE(doc.d, nullptr);
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    // Extraction hands out the decoded samples, as for a Flate-coded 1-bit image.
    ASSERT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), 0);
    EXPECT_EQ((*desc)->cType, 0x72617720u);
    EXPECT_EQ((*desc)->depth, 1);
    // 64 pixels at 1 bit are 8 bytes a row, with no padding, for 32 rows.
    EXPECT_EQ((*desc)->dataSize, 8 * 32);
    const auto* px = static_cast<const unsigned char*>(data);
    for (int y = 0; y < 32; ++y)
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(px[y * 8 + b], b < 4 ? 0x00 : 0xFF) << y << " " << b; // 0 black
    std::free(data);
    QvSvcPDFDisposeImageDescription(desc);
    int depth = 0, hr = 0, vr = 0, w = 0, h = 0;
    // 64 pixels at 200 dpi make a page about 23 points wide. The size and resolution expected are
    // those of the image, not of the small page box at 72 dpi.
    ASSERT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &hr, &vr, &w, &h), 0);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(hr, 200);
    EXPECT_EQ(vr, 200);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    KELVAIMG img{};
    ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz_2(doc.d, 0, &img, &desc, 0), 0);
    EXPECT_EQ(img.nDepth, 1);
    EXPECT_EQ(img.nWidth, 64);
    EXPECT_EQ(img.nHeight, 32);
    EXPECT_EQ(img.nXReso, 200);
    const unsigned char* row = img.pData + 16 * img.nLineBytes;
    // In the rendered bitmap a set bit is black, the reverse of the extracted samples above, where
    // black is 0.
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[7], 0x00);
    std::free(img.pData);
    QvSvcPDFDisposeImageDescription(desc);
}

// Monochrome pages in the forms other tools write them: every one is described, handed out and
// drawn as pdftoppm draws it (the left half black), whatever its coding, polarity or mask.
TEST(PdfExtract, MonochromePagesOfEveryShape) {
    // Each entry describes the same picture, 64 x 32 with a black left half, in another way. One
    // set of checks therefore serves for all of them, with the image masks treated apart where
    // they are rendered in colour.
    const std::string dir = tempDir();
    const int w = 64, h = 32;
    // Rows in device grey (0 black), and the same rows inverted (1 black).
    std::string black0, black1;
    for (int y = 0; y < h; ++y) {
        black0 += std::string(4, '\0') + std::string(4, '\xFF');
        black1 += std::string(4, '\xFF') + std::string(4, '\0');
    }
    std::string predicted;
    // A PNG predictor puts one byte before each row to name its filter; 0 means that the row is
    // stored as it is. The packed rows are thus 9 bytes long, not 8.
    for (int y = 0; y < h; ++y)
        predicted += std::string(1, '\0') + black0.substr(static_cast<size_t>(y) * 8, 8);
    // Coded from the rows in which 0 is black, 8 bytes apart. The entry with /BlackIs1 uses the
    // same code: that setting turns the decoded bits round and /Decode [1 0] turns them back.
    const auto g4 = qv::pdf::encodeFaxG4(black0.data(), 8, w, h);
    ASSERT_TRUE(g4);
    const std::string size = "/Width 64 /Height 32 ";
    const std::string gray = size + "/ColorSpace /DeviceGray /BitsPerComponent 1 ";
    const std::string fax = "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 /Rows 32 >> ";
    // The dictionary and data of one image, and the depth its page is described with. In a mask a
    // 0 bit paints by default and "/Decode [1 0]" makes the 1 bits paint, which is why the two
    // plain masks use opposite rows.
    const struct {
        const char* what;
        std::string dict, data;
        int depth = 1; // as described: image masks have no colour components
    } shapes[] = {
        {"raw samples", gray, black0},
        {"Flate", gray + "/Filter /FlateDecode", flate(black0)},
        {"Flate with a PNG predictor",
         gray + "/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 1 /Columns "
                "64 >>",
         flate(predicted)},
        {"Decode [1 0]", gray + "/Decode [1 0] /Filter /FlateDecode", flate(black1)},
        {"indexed, white and black",
         size + "/ColorSpace [/Indexed [/DeviceGray] 1 <FF00>] /BitsPerComponent 1", black1},
        {"image mask", size + "/ImageMask true", black0, 0},
        {"image mask painting its 1 bits", size + "/ImageMask true /BitsPerComponent 1 /Decode [1 0]", black1,
         0},
        {"CCITT G4", gray + fax, *g4},
        {"CCITT G4 with BlackIs1",
         gray + "/Decode [1 0] /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 "
                "/Rows 32 /BlackIs1 true >>",
         *g4},
        {"CCITT G4 in filter arrays",
         gray + "/Filter [/CCITTFaxDecode] /DecodeParms [<< /K -1 /Columns 64 /Rows 32 >>]", *g4},
        {"CCITT G4 image mask", size + "/ImageMask true " + fax, *g4, 0},
        {"CCITT G4 without rows", gray + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 64 >>", *g4},
        {"CCITT G4 cut short", gray + fax, g4->substr(0, g4->size() / 2)},
        {"Flate cut short", gray + "/Filter /FlateDecode", flate(black0.substr(0, black0.size() * 3 / 4))},
        {"raw samples cut short", gray, black0.substr(0, black0.size() * 3 / 4)},
        {"a cut Flate stream", gray + "/Filter /FlateDecode",
         flate(black0).substr(0, flate(black0).size() - 6)},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.what);
        const std::string p = fixture(
            dir, "mono.pdf", imagePagePdf("[0 0 64 32]", s.dict, s.data, "0 g q 64 0 0 32 0 0 cm /Im0 Do Q"));
        // What poppler's tools make of it: the fixture itself is sound.
        EXPECT_NE(run("pdfinfo " + p).find("Pages:           1"), std::string::npos);
        // The page is 64 x 32 points, so at 72 dpi one pixel of the picture is one pixel of the
        // output.
        const std::string pbm = run("(pdftoppm -r 72 -mono " + p + " 2>/dev/null)");
        // The header is 9 characters long, so the first row is the 8 bytes from there.
        ASSERT_EQ(pbm.substr(0, 9), "P4\n64 32\n");
        EXPECT_EQ(pbm.substr(9, 8), std::string(4, '\xFF') + std::string(4, '\0')) << "pdftoppm: 1 black";
        Doc doc(p);
        ASSERT_NE(doc.d, nullptr);
        int depth = 0, hr = 0, vr = 0, pw = 0, ph = 0;
        EXPECT_EQ(QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc.d, 1), 0, &depth, &hr, &vr, &pw, &ph), 0);
        EXPECT_EQ(depth, s.depth);
        EXPECT_EQ(pw, w);
        void* data = nullptr;
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        // Not an ASSERT, so that the rendering below is still checked when extraction fails; the
        // test of data guards the description in that case.
        EXPECT_EQ(QvSvcPDFAcquireImageWithQuartz(doc.d, 0, &data, &desc, nullptr), 0);
        if (data) {
            // Holds for masks as well: their samples have 1 bit, although the page is described
            // with depth 0.
            EXPECT_EQ((*desc)->depth, 1);
            std::free(data);
            QvSvcPDFDisposeImageDescription(desc);
        }
        KELVAIMG img{};
        ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz_2(doc.d, 0, &img, &desc, 0), 0);
        ASSERT_EQ(img.nWidth, w);
        ASSERT_EQ(img.nHeight, h);
        // Row 16 lies in the middle, and also inside the part that is left of the rows cut to
        // three quarters, which keep 24 of their 32.
        const unsigned char* row = img.pData + 16 * img.nLineBytes;
        // A page whose image is a mask is rendered in colour, so its pixels are looked at in the 4
        // byte layout instead.
        if (s.depth == 1) {
            EXPECT_EQ(img.nDepth, 1);
            // Skips the 9 byte header and 16 rows of 8 bytes in pdftoppm's picture. Both use a set
            // bit for black, so the bytes can be compared directly.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 8), pbm.substr(9 + 16 * 8, 8))
                << "set bits are black, as pdftoppm draws the row";
        } else {
            ASSERT_EQ(img.nDepth, 32); // unused, R, G, B
            // Pixel 4 is in the black half and pixel 60, below, in the white one; the red byte
            // stands for the grey value.
            EXPECT_EQ(row[4 * 4 + 1], 0);
            EXPECT_EQ(row[4 * 60 + 1], 0xFF);
        }
        std::free(img.pData);
        QvSvcPDFDisposeImageDescription(desc);
    }
}

// A monochrome page in the file shapes other tools open: damaged page boxes (taken as pdfinfo
// takes them), a rotation out of range or unreadable, and encryptions that qpdf opens with the empty password
// but the page renderer refuses as they are. Each page is drawn as pdftoppm draws it, at its size.
TEST(PdfExtract, MonochromePagesOfEveryFileShape) {
    // Collects files of two kinds, pages with odd boxes or rotations and encrypted files with odd
    // key lengths, then renders each and compares it with pdftoppm.
    const std::string dir = tempDir();
    std::string black0;
    for (int y = 0; y < 32; ++y)
        black0 += std::string(4, '\0') + std::string(4, '\xFF');
    const std::string image = stream(
        "/Type /XObject /Subtype /Image /Width 64 /Height 32 /ColorSpace /DeviceGray /BitsPerComponent 1 "
        "/Filter /FlateDecode",
        flate(black0));
    const std::string content = stream("", "0 g q 64 0 0 32 0 0 cm /Im0 Do Q");
    // The page's own entries, and its parent's.
    auto pagePdf = [&](const std::string& page, const std::string& parent = "") {
        // A page without a box of its own takes it from its parent, so parent lets a case place a
        // good box above a damaged one.
        return buildPdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 " + parent + ">>",
             "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R " +
                 page + " >>",
             image, content});
    };
    const std::string plain = fixture(dir, "plain.pdf", pagePdf("/MediaBox [0 0 64 32]"));
    // Encrypted with an empty user password, so it opens without one. Its key length entry is
    // altered below.
    const std::string rc4 = dir + "/rc4.pdf";
    run("qpdf --allow-weak-crypto --encrypt \"\" owner 128 --use-aes=n -- " + plain + " " + rc4);
    // An unusable box with none above it gives 612 x 792. A crop box counts only where it overlaps
    // the media box, so [0 0 32 32] cuts the page to 32 x 32, while one that lies outside is
    // ignored.
    const struct {
        const char* what;
        std::string data;
        int w, h; // as pdftoppm draws it at 72 dpi
    } shapes[] = {
        {"three numbers", pagePdf("/MediaBox [0 0 64]"), 612, 792},
        {"five numbers", pagePdf("/MediaBox [0 0 64 32 0]"), 612, 792},
        {"all zero", pagePdf("/MediaBox [0 0 0 0]"), 612, 792},
        {"a name in the box", pagePdf("/MediaBox [0 0 64 /x]"), 612, 792},
        {"a name for the box", pagePdf("/MediaBox /Letter"), 612, 792},
        {"a damaged box over its parent's", pagePdf("/MediaBox [0 0 0 0]", "/MediaBox [0 0 64 32]"), 64, 32},
        {"corners the other way round", pagePdf("/MediaBox [64 32 0 0]"), 64, 32},
        {"a crop box of zeros", pagePdf("/MediaBox [0 0 64 32] /CropBox [0 0 0 0]"), 64, 32},
        {"a crop box larger than the page", pagePdf("/MediaBox [0 0 64 32] /CropBox [0 0 200 200]"), 64, 32},
        {"a crop box off the page", pagePdf("/MediaBox [0 0 64 32] /CropBox [100 100 200 200]"), 64, 32},
        {"a crop box within the page", pagePdf("/MediaBox [0 0 64 32] /CropBox [0 0 32 32]"), 32, 32},
        {"a rotation out of range",
         pagePdf("/MediaBox [0 0 64 32] /Rotate 1000000000000000000000000000000.0"), 64, 32},
        {"an unknown word for the rotation", pagePdf("/MediaBox [0 0 64 32] /Rotate 1e30"), 64, 32},
        {"a rotation written as a real, which turns nothing", pagePdf("/MediaBox [0 0 64 32] /Rotate 450.0"),
         64, 32},
    };
    std::vector<std::pair<std::string, std::string>> files; // what, path
    for (const auto& s : shapes) {
        // Named by number, 0.pdf, 1.pdf and so on, because the files must all still exist when the
        // last loop opens them.
        files.emplace_back(s.what, fixture(dir, std::to_string(files.size()) + ".pdf", s.data));
        SCOPED_TRACE(s.what);
        // The fixture is read as the table says.
        const std::string pbm =
            run("(pdftoppm -r 72 -mono -cropbox -singlefile " + files.back().second + " 2>/dev/null)");
        // Compares the header alone. The search starts at 3, behind "P4" and its newline, and so
        // finds the end of the line with the size.
        EXPECT_EQ(pbm.substr(0, pbm.find('\n', 3) + 1),
                  "P4\n" + std::to_string(s.w) + " " + std::to_string(s.h) + "\n");
    }
    // Key lengths qpdf reads as 128 bits, which the page renderer refuses.
    for (const char* length : {"044", "0", "-1"}) {
        // Read afresh in each round, so that every change starts from the unaltered file.
        std::string data = readFile(rc4);
        // The /O that follows singles out the entry of the encryption dictionary, as a stream's
        // length could also read 128.
        const size_t at = data.find("/Length 128 /O");
        ASSERT_NE(at, std::string::npos);
        // Replaces the 11 characters of "/Length 128". A shorter value moves the rest of the file,
        // so offsets in it may no longer fit.
        data.replace(at, 11, std::string("/Length ") + length);
        files.emplace_back(std::string("RC4 128 with /Length ") + length,
                           fixture(dir, std::to_string(files.size()) + ".pdf", data));
        int rc = 0;
        run("qpdf --check " + files.back().second, &rc);
        // qpdf ends with 3 when it had warnings but no errors, which a file with moved offsets can
        // cause.
        EXPECT_TRUE(rc == 0 || rc == 3) << files.back().first << ": qpdf opens it";
        // Shows that the fixture does what it is for: poppler by itself turns the file away, so
        // the library has to render it some other way.
        EXPECT_NE(run("pdfinfo " + files.back().second).find("Incorrect password"), std::string::npos)
            << files.back().first << ": poppler refuses it";
    }
    for (const auto& [what, path] : files) {
        SCOPED_TRACE(what);
        // What pdftoppm draws, of the file as qpdf decrypts it.
        run("qpdf --decrypt " + path + " " + dir + "/clear.pdf");
        Doc doc(path);
        ASSERT_NE(doc.d, nullptr);
        KELVAIMG img{};
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        ASSERT_EQ(QvSvcPDFAcquireBitmapWithQuartz_2(doc.d, 0, &img, &desc, 0), 0);
        // The library chooses the resolution, and pdftoppm is then run at the same one so that the
        // pixels correspond.
        const std::string res = std::to_string((*desc)->hRes);
        const std::string pbm =
            run("(pdftoppm -r " + res + " -mono -cropbox -singlefile " + dir + "/clear.pdf 2>/dev/null)");
        const std::string head =
            "P4\n" + std::to_string(img.nWidth) + " " + std::to_string(img.nHeight) + "\n";
        // Compares the size first; the pixel loop below reads pdftoppm's rows by the bitmap's
        // width and height.
        ASSERT_EQ(pbm.substr(0, head.size()), head);
        // PBM rows are filled up to whole bytes, whereas the bitmap has its own nLineBytes.
        const size_t pbmRow = (static_cast<size_t>(img.nWidth) + 7) / 8;
        ASSERT_EQ(pbm.size(), head.size() + pbmRow * static_cast<size_t>(img.nHeight));
        // pdftoppm dithers the grey of a drawn edge: pixels beside an edge are not compared.
        auto pbmBlack = [&](int x, int y) {
            // Lets the loop ask for the neighbours of the first and last column: outside the page
            // the nearest pixel answers, so those columns are compared too.
            x = std::clamp(x, 0, img.nWidth - 1);
            // The leftmost pixel of a byte is its highest bit, so x = 0 shifts by 7 and x = 7 by
            // 0.
            return ((static_cast<unsigned char>(pbm[head.size() + y * pbmRow + x / 8]) >> (7 - x % 8)) & 1) !=
                   0;
        };
        int wrong = 0;
        for (int y = 0; y < img.nHeight; ++y)
            for (int x = 0; x < img.nWidth; ++x) {
                const bool black = pbmBlack(x, y);
                // An edge pixel has a neighbour of the other colour to its left or right and is
                // passed over. Inside an even area every pixel counts.
                if (pbmBlack(x - 1, y) != black || pbmBlack(x + 1, y) != black) continue;
                const unsigned char* row = img.pData + static_cast<size_t>(y) * img.nLineBytes;
                // The bitmap is 1-bit or 32-bit depending on the page; in the latter a red value
                // below 128 is taken as black.
                const bool ours =
                    img.nDepth == 1 ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : row[4 * x + 1] < 128;
                wrong += black != ours;
            }
        EXPECT_EQ(wrong, 0);
        std::free(img.pData);
        QvSvcPDFDisposeImageDescription(desc);
    }
}
