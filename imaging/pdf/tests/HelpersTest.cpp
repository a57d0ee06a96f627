// Flate, byte-string, integer and content-reading helpers; a mutated corpus for the parsers.
#include "PdfTestUtil.h"

#include "Extract.h"
#include "Helpers.h"
#include "PdfFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <gtest/gtest.h>

#include "Internal.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace qv::pdf;

TEST(PdfHelpers, FlateRoundTripAndDamage) {
    std::string data(3000, '\0');
    // The values run through 0 to 250 and repeat after 251 bytes, so the input holds zero bytes
    // and bytes above 127, and still has repeats for Flate to shorten.
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = static_cast<char>(k * 7 % 251);
    auto z = CompressDataByFlateDecode(data);
    ASSERT_TRUE(z);
    auto back = UnCompressDataWithFlateDecode(*z);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, data);
    EXPECT_FALSE(UnCompressDataWithFlateDecode(z->substr(0, z->size() / 2))); // cut: an error, not a prefix
    // Empty input is refused; it does not count as a stream that unpacks to nothing.
    EXPECT_FALSE(UnCompressDataWithFlateDecode(""));
    EXPECT_FALSE(UnCompressDataWithFlateDecode(*z, 100)); // over the output cap
}

TEST(PdfHelpers, StringsAndIntegers) {
    const unsigned char a[] = {0x80, 0, 0, 0}, b[] = {1, 2};
    // Bytes are read with the highest first: {1, 2} is 1 * 256 + 2 = 258. The four-byte value has
    // its top bit set and must come back as 2147483648, not as a negative number. A null pointer
    // gives 0 even with a length of 2.
    EXPECT_EQ(IntInData(a, 4), 2147483648ull);
    EXPECT_EQ(IntInData(b, 2), 258u);
    EXPECT_EQ(IntInData(nullptr, 2), 0u);
    struct Case {
        const char *in, *out;
    } spans[] = {{"ab", "ab"}, {"(x)", "(x)"}, {"a(x)b(y", "ab(y"}, {"(a(b)c)", "c)"}};
    // This variant does not count nesting: in "(a(b)c)" the first "(" pairs with the first ")", so
    // "(a(b)" goes and "c)" stays. An opener without a closer is kept, as is a string that is one
    // component from end to end, such as "(x)".
    for (const auto& c : spans)
        EXPECT_EQ(stringByRemoveComponent(c.in, "(", ")"), c.out) << c.in;
    // The Ex variant pairs nested delimiters, so the outer "<<" is closed by the last ">>" and
    // nothing is left over.
    EXPECT_EQ(stringByExRemoveComponent("<<a<<b>>c>>", "<<", ">>"), "");
    EXPECT_EQ(stringByExRemoveComponent("x<<a>>y", "<<", ">>"), "xy");
    // The replacement contains the text searched for, so replaced text must not be searched again,
    // or the call would never finish.
    EXPECT_EQ(exStringByReplacingOccurrences("a-b-c", "-", "--"), "a--b--c");
    std::string dir = pdftest::tempDir();
    // Appending needs an existing file: a missing one is a failure and is not created on the way.
    EXPECT_FALSE(AppendDataToFile(dir + "/missing", "x"));
    EXPECT_FALSE(pdftest::exists(dir + "/missing"));
}

// Arrays inside arrays and dictionaries are read whole, each with its own elements only, also
// after a read that failed inside one and after one longer than the reader keeps room for.
TEST(PdfHelpers, NestedArraysHoldTheirOwnElements) {
    // Only the result of reading one object is returned; text left over behind that object is not
    // looked at here.
    auto read = [](const std::string& text, Object& out) {
        Lexer lx(text);
        return parseObject(lx, out);
    };
    // Builds "[0 1 ... 1999 [1 2]]". The inner array comes last, so it is read while 2000 elements
    // of the outer one are already waiting.
    std::string wide = "[";
    for (int k = 0; k < 2000; ++k)
        wide += std::to_string(k) + " ";
    wide += "[1 2]]";
    const std::string inputs[] = {
        "[1 [2 3] [4 [5 6] 7] 8]",  "[[] [[]] 1]", "<< /A [1 << /B [2 3 0 R] >> 4] /C [5] >>", wide,
        "[(a) /b [true null] 1.5]",
    };
    for (const std::string& in : inputs) {
        // The two serialized forms are compared with each other, not with the input, whose spacing
        // may differ. An element lost in the same way by both reads would go unseen here, which is
        // why the sizes and values are checked one by one further down.
        Object o, again;
        ASSERT_TRUE(read(in, o)) << in;
        // What it reads is what it writes: no element lost, moved or taken from another array.
        ASSERT_TRUE(read(serialize(o), again)) << in;
        EXPECT_EQ(serialize(again), serialize(o)) << in;
    }
    Object nested;
    ASSERT_TRUE(read("[1 [2 3] [4 [5 6] 7] 8]", nested));
    ASSERT_EQ(nested.arr->size(), 4u);
    EXPECT_EQ(nested.arr->at(1).arr->size(), 2u);
    ASSERT_EQ(nested.arr->at(2).arr->size(), 3u);
    // Follows the nesting by index: element 2 is [4 [5 6] 7], its element 1 is [5 6], and element
    // 1 of that is 6.
    EXPECT_EQ(nested.arr->at(2).arr->at(1).arr->at(1).i, 6);
    EXPECT_EQ(nested.arr->at(3).i, 8);
    Object big;
    ASSERT_TRUE(read(wide, big));
    // 2000 numbers and the one inner array make 2001 elements, so index 1999 is the last number
    // and back() is [1 2].
    ASSERT_EQ(big.arr->size(), 2001u);
    EXPECT_EQ(big.arr->at(1999).i, 1999);
    EXPECT_EQ(big.arr->back().arr->size(), 2u);
    // The first two inputs end inside an inner array, the second also inside a string, and the
    // third meets the wrong closing token. Elements have been read by then in each case, and they
    // must not turn up in a later read.
    for (const char* broken : {"[1 [2 3", "[1 [2 (x", "[4 5 >>"}) {
        Object o;
        EXPECT_FALSE(read(broken, o)) << broken;
        Object after;
        ASSERT_TRUE(read("[7 [8] 9]", after)) << broken;
        // Elements left behind by the failed read would make this more than three, or put
        // something other than 7 in front.
        ASSERT_EQ(after.arr->size(), 3u) << broken;
        EXPECT_EQ(after.arr->at(0).i, 7) << broken;
        EXPECT_EQ(after.arr->at(1).arr->size(), 1u) << broken;
    }
}

TEST(PdfHelpers, RotationRulesAndPredictor) {
    EXPECT_EQ(GetRotateDegreeFromStreamData("xxxxxxxxxxq 2550 0 0 3300 0 0 cm /Im0 Do Q"), 0);
    // The signs of the second and third matrix numbers tell the two quarter turns apart: positive
    // then negative gives 270, negative then positive gives 90.
    EXPECT_EQ(GetRotateDegreeFromStreamData("xxxxxxxxxxq 0 3300 -2550 0 2550 0 cm /Im0 Do Q"), 270);
    EXPECT_EQ(GetRotateDegreeFromStreamData("xxxxxxxxxxq 0 -3300 2550 0 0 3300 cm /Im0 Do Q"), 90);
    // The _Update variant answers the other way round for a quarter turn: negative then positive
    // is 270 here and 90 above, so one function cannot stand in for the other. Two negative scales
    // on the diagonal are 180.
    EXPECT_EQ(GetRotateDegreeFromStreamData_Update("/Perceptual ri q 0 -612 792 0 0 612 cm /Im0 Do Q"), 270);
    EXPECT_EQ(GetRotateDegreeFromStreamData_Update("q -612 0 0 -792 612 792 cm /Im0 Do Q"), 180);
    // PNG rows of every type with /Columns 3.
    std::string raw = std::string("\x00\x01\x02\x03", 4) + std::string("\x01\x01\x01\x01", 4) +
                      std::string("\x02\x01\x01\x01", 4) + std::string("\x03\x00\x00\x00", 4) +
                      std::string("\x04\x00\x00\x00", 4);
    Object parms = Object::dictionary();
    parms.set("Predictor", Object::integer(12));
    parms.set("Columns", Object::integer(3));
    // The data is decoded in place, and the type byte at the head of each row selects the filter,
    // whatever PNG predictor /Predictor names. Five rows of 1 + 3 bytes shrink from 20 bytes to
    // 15. In the average row, zeros below 2 3 4 give (0 + 2) / 2 = 1, (1 + 3) / 2 = 2 and (2 + 4)
    // / 2 = 3.
    ASSERT_TRUE(PdfFile::applyPredictor(raw, parms));
    EXPECT_EQ(raw, std::string("\x01\x02\x03\x01\x02\x03\x02\x03\x04\x01\x02\x03\x01\x02\x03", 15));
    // With three columns a row takes four bytes, so these three are an incomplete row and must be
    // refused.
    std::string cut = std::string("\x02\x01\x01", 3);
    EXPECT_FALSE(PdfFile::applyPredictor(cut, parms));
}

TEST(PdfHelpers, MutatedFilesNeverCrashTheReaders) {
    std::string dir = pdftest::tempDir();
    std::string jpeg = pdftest::makeJpeg(32, 32, 3);
    // One page that gives the calls below something to work on: a JPEG image with an indexed
    // colour space, invisible text (3 Tr) for the text removal, an annotation and a font. Object 5
    // serves both as the page's contents and as the font's /ToUnicode.
    std::string base = pdftest::buildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 32 32] /Resources << /XObject << /Im0 4 0 R >> /Font "
         "<< /F1 6 0 R >> >> "
         "/Contents 5 0 R /Annots [<< /Subtype /Link >>] >>",
         "<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace [/Indexed /DeviceRGB 1 "
         "<FF00FF000000>] "
         "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
             std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
         "<< /Length 46 >>\nstream\nq 32 0 0 32 0 0 cm /Im0 Do Q BT 3 Tr (a) Tj ET\nendstream",
         "<< /Type /Font /Subtype /Type0 /ToUnicode 5 0 R >>"});
    // Listing the directory opens a descriptor of its own, which is counted too. That happens in
    // both calls, so the difference between them is still right.
    auto openFds = [] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)e;
            ++n;
        }
        return n;
    };
    const int fdsBefore = openFds();
    const size_t contextsBefore = qv::pdf::openContextCount();
    int edited = 0, refused = 0, described = 0;
    // The seed is fixed so that the same draws come on each run and a round number in a failure
    // message can be traced again.
    std::mt19937 rng(1234);
    for (int round = 0; round < 150; ++round) {
        std::string m = base;
        // Round 0 is the file itself; every third round changes bytes in place only, so that the
        // offsets hold and more of the files get past the cross-reference reading.
        int edits = round == 0 ? 0 : 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // The modulus cannot become zero: at most eight edits of at most 15 erased bytes take
            // away 120 bytes, far less than the base file holds.
            size_t at = rng() % m.size();
            switch (round % 3 == 0 ? 0 : rng() % 3) {
            case 0:
                m[at] = static_cast<char>(rng());
                break;
            case 1:
                m.erase(at, rng() % 16);
                break;
            default:
                // Inserts one to four copies of one character that means something in PDF syntax.
                // The 23 is the length of the literal and must change with it.
                m.insert(at, std::string(1 + rng() % 4, "0123456789 /<>[]()Rnobj"[rng() % 23]));
                break;
            }
        }
        std::string p = dir + "/m.pdf";
        pdftest::writeFile(p, m);
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(p.c_str(), nullptr);
        if (doc) {
            void* data = nullptr;
            ImageDescriptionHandle_QueltPDFLib desc = nullptr;
            int rc = QvSvcPDFAcquireImageWithQuartz(doc, 0, &data, &desc, nullptr);
            // Damage may surface only as one of these two errors; another status is a failure even
            // though nothing crashed.
            EXPECT_TRUE(rc == 0 || rc == QVPDF_ERR_PAGE_DATA || rc == QVPDF_ERR_PAGE_INDEX) << rc;
            if (rc == 0) {
                // A description handed out describes what was handed out.
                ASSERT_NE(data, nullptr);
                ASSERT_NE(desc, nullptr);
                EXPECT_GT((*desc)->width, 0);
                EXPECT_GT((*desc)->height, 0);
                EXPECT_GE((*desc)->dataSize, 0);
                ++described;
                // The caller owns both results: the image bytes go back through free, the
                // description through its own dispose function.
                std::free(data);
                QvSvcPDFDisposeImageDescription(desc);
            }
            int flags = 0;
            // The results of these calls are not checked, since a damaged file has no right
            // answer; they only have to return without crashing or leaving anything open.
            QvSvcPDFAcquirePageContentsWithDoc(doc, 0, &flags);
            int d, h, v, w, hh;
            QvSvcPDFGetPageSizeInfo(QvPDFDocumentGetPage(doc, 1), 1, &d, &h, &v, &w, &hh);
            ParserDPIFromPDFFileWithPageIndex(doc, 0);
            QvPDFDocumentRelease(doc);
        }
        int idx[] = {0};
        int angle[] = {90};
        // Each edit either writes a well-formed file or refuses with a status and leaves none;
        // the source is never touched.
        for (int op = 0; op < 2; ++op) {
            // The output of an earlier success has to go first, or the check that a refused edit
            // leaves no file would find the old one.
            std::string out = dir + "/o.pdf";
            ::unlink(out.c_str());
            bool ok = op == 0 ? QvSvcPDFProcessFilePages(p.c_str(), nullptr, 0, idx, angle, 1, out.c_str())
                              : QvSvcPDFRemoveTextOfPages(p.c_str(), out.c_str(), idx, 1);
            // Read before the next edit, because the status describes the last one only.
            int status = QvSvcPDFGetLastEditStatus();
            if (ok) {
                ++edited;
                EXPECT_EQ(status, QVPDF_NO_ERR);
                // Starts as a failure, so that the check cannot pass if run leaves it unset.
                int rc = 1;
                std::string check = pdftest::run("qpdf --check " + out, &rc);
                EXPECT_TRUE(rc == 0 || rc == 3) << "round " << round << ": " << check; // 3: warnings only
            } else {
                ++refused;
                EXPECT_EQ(status, QVPDF_ERR_FAILED) << "round " << round;
                EXPECT_FALSE(pdftest::exists(out)) << "round " << round;
            }
        }
        EXPECT_EQ(pdftest::readFile(p), m);
    }
    // Both outcomes occur, and nothing is left open.
    EXPECT_GT(edited, 10);
    // 150 rounds with two edits each make 300 attempts. These lower bounds keep the test from
    // passing when the mutations are so harsh, or so mild, that one path is hardly taken.
    EXPECT_GT(refused, 10);
    EXPECT_GT(described, 10);
    EXPECT_EQ(openFds(), fdsBefore);
    EXPECT_EQ(qv::pdf::openContextCount(), contextsBefore);
}

TEST(PdfHelpers, InvisibleTextRemovalKeepsEveryOtherByte) {
    const std::string inlineImage = std::string("BI /W 2 /H 1 /BPC 8 /CS /G ID BT", 30) + " EI\n";
    // When a text object is removed, its Tr and Tf operators stay, each on a line of its own,
    // because text state outlives ET and later text may depend on it. Strings and the operators
    // that show them go, together with BT and ET. An object with any visible text is kept whole.
    struct Case {
        const char* what;
        std::string in, out;
        bool removed;
    } cases[] = {
        {"strings that read ET or BT", "BT 3 Tr (a ET \\) BT) Tj ET\n0 g", "3 Tr\n\n0 g", true},
        {"inline image bytes that read BT", inlineImage + "BT 3 Tr (h) Tj ET", inlineImage + "3 Tr\n", true},
        {"a comment is not a text object", "% BT 3 Tr (c) Tj ET\nBT 0 Tr (v) Tj ET",
         "% BT 3 Tr (c) Tj ET\nBT 0 Tr (v) Tj ET", false},
        {"the mode is restored with the graphics state", "3 Tr q 0 Tr BT (v) Tj ET Q BT (h) Tj ET x",
         "3 Tr q 0 Tr BT (v) Tj ET Q  x", true},
        {"visible and invisible in one object", "BT 3 Tr (h) Tj 0 Tr (v) Tj ET",
         "BT 3 Tr (h) Tj 0 Tr (v) Tj ET", false},
        {"an unfinished text object stays", "BT 3 Tr (h) Tj", "BT 3 Tr (h) Tj", false},
        {"hex strings and arrays", "BT 3 Tr /F1 9 Tf [<0041> -20 (b)] TJ ET 1 w", "3 Tr\n/F1 9 Tf\n 1 w",
         true},
    };
    for (const auto& c : cases) {
        std::string out;
        // Starts as the opposite of what is expected, so the function has to set the flag itself,
        // also when nothing was removed.
        bool removed = !c.removed;
        ASSERT_TRUE(removeInvisibleText(c.in, out, removed)) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(removed, c.removed) << c.what;
    }
    std::string out;
    bool removed = false;
    // A string that never closes fails the whole call, unlike the text object without ET above,
    // which succeeds and is left as it was.
    EXPECT_FALSE(removeInvisibleText("BT 3 Tr (unterminated Tj ET", out, removed));
}
