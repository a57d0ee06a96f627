// The card image functions over PDFs the generator draws, read back with poppler's pdfinfo and
// pdfimages and compared with cmp.
#include "convert/legacy/cards/NMImage.h"

#include "qv/testing/CardStore.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::convert::cards;

namespace {

// Draws small PDFs into a temporary card store, runs the image functions on them and judges the
// results with outside programs, so the code under test does not vouch for itself. drawPdfs
// returns the store folder and the tests work in its Images folder. What run captures from a
// program's output is searched by pdfinfoField, while pageImage and same compare the pictures
// themselves. Tests that draw PDFs get a folder of their own, so no test relies on another's
// files. The last test works on content streams in memory alone.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    // A program that crashed gives -1, so it cannot pass for one that ended with code 0.
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the first line that starts with the field and a colon and trims the padding, so "Pages:
// 1" gives "1". The colon keeps a field from matching a longer name that begins the same way. A
// field that pdfinfo does not print gives a null string.
QString pdfinfoField(const QString& path, const QString& field) {
    for (const QString& line : run("pdfinfo", {path}).split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    return {};
}

// cmp ends with 0 only for equal bytes; a file it cannot open gives another code, so a missing
// file counts as different.
bool same(const QString& a, const QString& b) {
    return QProcess::execute("cmp", {"-s", a, b}) == 0;
}

// The first image of a page of a PDF, extracted by pdfimages.
QString pageImage(const QString& pdf, int page, const QString& stem) {
    // With -all the extension depends on how the image is stored, and pdfimages adds a number to
    // the stem. The result is therefore looked up by pattern, and the sorted listing puts the
    // lowest number first.
    run("pdfimages", {"-all", "-f", QString::number(page), "-l", QString::number(page), pdf, stem});
    const QStringList found = QDir(QFileInfo(stem).path()).entryList({QFileInfo(stem).fileName() + "-*"});
    return found.isEmpty() ? QString() : QFileInfo(stem).path() + '/' + found.first();
}

// PDFs drawn by the generator in <folder>/Images.
QString drawPdfs(const QList<qv::testing::CardStoreContent::Picture>& pictures) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("nmimage")) + "/store";
    qv::testing::CardStoreContent content;
    content.pictures = pictures;
    QString error;
    // EXPECT is used because gtest's ASSERT returns without a value, which does not compile in a
    // function that returns a QString.
    EXPECT_TRUE(qv::testing::makeCardStore(folder, 53, content, &error)) << error.toStdString();
    return folder;
}

TEST(NMImage, KindsOfPdf) {
    // The third member is the creator text. Left out, the generator's own default applies and the
    // file counts as kind 3; "Nomiro" gives 2, and an empty or foreign creator gives 1.
    const QString folder = drawPdfs({{"scan.pdf", 1},
                                     {"two.pdf", 2},
                                     {"card.pdf", 1, "Nomiro"},
                                     {"plain.pdf", 1, ""},
                                     {"other.pdf", 1, "Another Maker"}});
    const QString images = folder + "/Images/";
    QFile junk(images + "junk.pdf");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A valid header with nothing behind it: the file must not be accepted by its first bytes
    // alone.
    junk.write("%PDF-1.4\nnot really");
    junk.close();
    QFile whole(images + "two.pdf");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(images + "cut.pdf");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half of a good PDF lacks the cross-reference data and trailer that stand at the
    // end.
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    struct Case {
        QString name;
        int kind;
    };
    // Broken files share kind 1 with foreign ones; 0 is kept for a file that does not exist.
    for (const Case& c :
         {Case{"scan.pdf", 3}, Case{"two.pdf", 3}, Case{"card.pdf", 2}, Case{"plain.pdf", 1},
          Case{"other.pdf", 1}, Case{"junk.pdf", 1}, Case{"cut.pdf", 1}, Case{"none.pdf", 0}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(CheckPDF(images + c.name), c.kind);
    }
    // An empty path is an argument error, apart from the 0 for a missing file.
    EXPECT_EQ(CheckPDF(""), -50);
    QVariantMap info;
    EXPECT_EQ(checkPdfFile2(images + "two.pdf", &info), 3);
    EXPECT_EQ(info.value("PAGE_COUNT"), 2);
    EXPECT_TRUE(isImagePdf(images + "two.pdf", 2));
    EXPECT_FALSE(isImagePdf(images + "two.pdf", 1));
    EXPECT_FALSE(isImagePdf("", 1));
    EXPECT_EQ(GetPDFPageCount(images + "two.pdf"), 2);
    // A file that cannot be read as a PDF has 0 pages rather than an error code.
    EXPECT_EQ(GetPDFPageCount(images + "junk.pdf"), 0);
}

TEST(NMImage, ImportWritesTheFirstTwoPagesAsFaceAndBack) {
    const QString folder = drawPdfs({{"three.pdf", 3, "Another Quvindra tool"}, {"one.pdf", 1, ""}});
    const QString images = folder + "/Images/";
    const QString work = QString::fromStdString(qv::testing::makeTempDir("nmimage"));

    QVariantMap card;
    ASSERT_EQ(importCardImageFile(&card, "ID1", images + "three.pdf", folder, 0), 0);
    EXPECT_EQ(card.value("face_Image_File"), "ID1_N1.pdf");
    EXPECT_EQ(card.value("back_Image_File"), "ID1_N2.pdf");
    // Each page goes to a file of its own, so the page number is 1 for the back too, although it
    // was page 2 of the source.
    EXPECT_EQ(card.value("face_Image_Page"), 1);
    // This key ends in a lower-case "page", unlike its neighbours, and QVariantMap keys are
    // case-sensitive.
    EXPECT_EQ(card.value("back_Image_page"), 1);
    EXPECT_EQ(card.value("other_Image_Page"), 1);
    // The number is the page in the source; in the written file the same picture is on page 1.
    for (const auto& [file, page] : {std::pair{"ID1_N1.pdf", 1}, std::pair{"ID1_N2.pdf", 2}}) {
        SCOPED_TRACE(file);
        int code = -1;
        run("qpdf", {"--check", images + file}, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(pdfinfoField(images + file, "Pages"), "1");
        // The source's creator stays for input type 0.
        EXPECT_EQ(pdfinfoField(images + file, "Creator"), "Another Quvindra tool");
        const QString got = pageImage(images + file, 1, work + "/got" + QString::number(page));
        const QString want = pageImage(images + "three.pdf", page, work + "/want" + QString::number(page));
        ASSERT_FALSE(got.isEmpty());
        EXPECT_TRUE(same(got, want));
    }

    // One page, input type 2: the creator is replaced; a missing one is set for any type.
    QVariantMap other;
    ASSERT_EQ(importCardImageFile(&other, "ID2", images + "three.pdf", folder, 2), 0);
    EXPECT_EQ(pdfinfoField(images + "ID2_N1.pdf", "Creator"), "Quvindra Nomiro");
    // Only the face file takes the new creator; the back file keeps the one from the source.
    EXPECT_EQ(pdfinfoField(images + "ID2_N2.pdf", "Creator"), "Another Quvindra tool");
    // A fresh map, so that a back entry from an earlier import cannot be mistaken for one of this
    // import.
    QVariantMap single;
    ASSERT_EQ(importCardImageFile(&single, "ID3", images + "one.pdf", folder, 0), 0);
    EXPECT_EQ(pdfinfoField(images + "ID3_N1.pdf", "Creator"), "Quvindra Nomiro");
    EXPECT_FALSE(single.contains("back_Image_File"));
    EXPECT_FALSE(QFileInfo::exists(images + "ID3_N2.pdf"));
}

TEST(NMImage, ImportRefusesAndKeepsWhatIsThere) {
    const QString folder = drawPdfs({{"two.pdf", 2}});
    const QString images = folder + "/Images/";
    QVariantMap card;
    EXPECT_EQ(importCardImageFile(nullptr, "X", images + "two.pdf", folder, 0), -1001);
    // An id of blanks is refused like a missing map, source or store folder.
    EXPECT_EQ(importCardImageFile(&card, " ", images + "two.pdf", folder, 0), -1001);
    EXPECT_EQ(importCardImageFile(&card, "X", images + "none.pdf", folder, 0), -1001);
    EXPECT_EQ(importCardImageFile(&card, "X", images + "two.pdf", folder + "/none", 0), -1001);
    // A back file of that name exists: nothing is written and it stays as it was.
    ASSERT_TRUE(QFile::copy(images + "two.pdf", images + "X_N2.pdf"));
    // Two pages need both X_N1 and X_N2, so the taken back name must be noticed before the face is
    // written.
    EXPECT_EQ(importCardImageFile(&card, "X", images + "two.pdf", folder, 0), -4006);
    EXPECT_FALSE(QFileInfo::exists(images + "X_N1.pdf"));
    EXPECT_TRUE(same(images + "X_N2.pdf", images + "two.pdf"));
    // The same map went through the refused calls above, so none of them left a value in it.
    EXPECT_TRUE(card.isEmpty());
}

TEST(NMImage, TurningAPage) {
    const QString folder = drawPdfs({{"two.pdf", 2}});
    const QString path = folder + "/Images/two.pdf";
    // The copy lies outside Images so that the file count at the end finds only two.pdf.
    const QString copy = folder + "/before.pdf";
    ASSERT_TRUE(QFile::copy(path, copy));
    // Angles are not normalised: -90 is refused, not taken as 270, and a full turn is refused as
    // well.
    for (int degrees : {45, 0, -90, 360})
        EXPECT_EQ(RotatePDFPage(path, 0, degrees), -50);
    EXPECT_TRUE(same(path, copy));
    // Pages count from 0 here, so 2 is past the end of a two-page file. pdfinfo counts from 1,
    // which is why turning page 1 below shows up as its page 2.
    EXPECT_EQ(RotatePDFPage(path, 2, 90), -1);
    EXPECT_EQ(RotatePDFPage(folder + "/none.pdf", 0, 90), -38);
    EXPECT_TRUE(same(path, copy));
    ASSERT_EQ(RotatePDFPage(path, 1, 90), 0);
    const QString pages = run("pdfinfo", {"-f", "1", "-l", "2", path});
    EXPECT_TRUE(pages.contains(QRegularExpression("Page +1 rot: +0"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QRegularExpression("Page +2 rot: +90"))) << pages.toStdString();
    EXPECT_EQ(QDir(folder + "/Images").entryList(QDir::Files).size(), 1); // no work file left
}

// The resolution of a page's images from its content stream: the card PDFs are drawn at 150 dpi.
TEST(NMImage, ResolutionFromThePageContents) {
    const QString folder = drawPdfs({{"one.pdf", 1}});
    const QString pdf = folder + "/Images/one.pdf";
    QStringList list;
    ASSERT_TRUE(parsePageContents(pdf, 0, 1, &list));
    // An entry holds the operands first and the operator last, so the operations are found by
    // their endings.
    EXPECT_TRUE(list.filter(QRegularExpression(" cm$")).size() >= 1) << list.join('|').toStdString();
    EXPECT_EQ(list.filter(QRegularExpression(" Do$")).size(), 1) << list.join('|').toStdString();
    const auto sizes = pageXObjectSizes(pdf, 0);
    int x = -1, y = -1;
    ASSERT_EQ(AcquirePageDpiByXObject(&sizes, &list, &x, &y), 0);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 150);
    EXPECT_FALSE(parsePageContents(pdf, 1, 1, &list));

    // 1240 x 744 pixels drawn 297.6 x 178.56 points, upright and turned, and inside a saved state.
    const QMap<QString, QSize> image{{"Im0", QSize(1240, 744)}};
    struct Case {
        QStringList list;
        int dpi;
    };
    // At 72 points to the inch, 297.6 points are 4.1333 inches, and 1240 pixels over that give 300
    // dpi. The turned matrix has the same lengths off the diagonal. In the third case Q must drop
    // the doubling: 148.8 points give 600, whereas a scale that stayed would give 300 again.
    for (const Case& c : {Case{{"297.6 0 0 178.56 0 0 cm", "Im0 Do"}, 300},
                          Case{{"0 297.6 -178.56 0 178.56 0 cm", "Im0 Do"}, 300},
                          Case{{"q", "2 0 0 2 0 0 cm", "Q", "148.8 0 0 89.28 10 10 cm", "Im0 Do"}, 600}}) {
        ASSERT_EQ(AcquirePageDpiByXObject(&image, &c.list, &x, &y), 0);
        EXPECT_EQ(x, c.dpi) << c.list.join('|').toStdString();
        EXPECT_EQ(y, c.dpi);
    }
    const QStringList unknown{"1 0 0 1 0 0 cm", "Other Do"};
    // An image name that is not in the map gives 2; having no map gives 1.
    EXPECT_EQ(AcquirePageDpiByXObject(&image, &unknown, &x, &y), 2);
    EXPECT_EQ(AcquirePageDpiByXObject(nullptr, &unknown, &x, &y), 1);
    QTransform m;
    // A cm needs six numbers and a Do exactly one name; other operand counts are refused.
    EXPECT_FALSE(parseOP_cm("1 0 0 1 cm", &m));
    QString name;
    EXPECT_FALSE(parseOP_Do("a b Do", &name));
}

TEST(NMImage, TurnFromAContentStream) {
    struct Case {
        const char* stream;
        int degrees;
    };
    // A negative diagonal means 180. Rows three to five share the matrix 0 1 -1 0, so the offset
    // decides: 0 297.6 gives 90 and 178.56 0 gives 270. A sheared matrix, or a stream without cm,
    // gives 0.
    for (const Case& c : {Case{"0123456789 q\n297.6 0 0 178.56 0 0 cm /Im0 Do Q", 0},
                          Case{"0123456789 q\n-297.6 0 0 -178.56 297.6 178.56 cm /Im0 Do Q", 180},
                          Case{"0123456789 q\n0 1 -1 0 0 297.6 cm /Im0 Do Q", 90},
                          Case{"0123456789 q\n0 1 -1 0 178.56 0 cm /Im0 Do Q", 270},
                          Case{"/CS0 cs /Perceptual ri q\n0 1 -1 0 178.56 0 cm /Im0 Do Q", 270},
                          Case{"0123456789 q\n1 1 0 1 0 0 cm", 0}, Case{"q 0 1 -1 0 5 0", 0}}) {
        // Starts at -1, so the expected 0 shows that the function wrote its answer even when it
        // found no turn.
        int degrees = -1;
        GetRotateDegreeFromStreamData(QByteArray(c.stream), &degrees);
        EXPECT_EQ(degrees, c.degrees) << c.stream;
    }
}

} // namespace
