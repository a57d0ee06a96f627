/*
 * Checks how file paths and content records become page models. The file models work from plain
 * paths and report type, size and PDF state, while the wrapper adds what a record carries: stored
 * passwords, a file count and the list of deleted pages. The tests build their files in a fresh
 * folder, open them through the init functions and read the result back through getters. Shown
 * page numbers start at 1, and a locked or damaged PDF still yields a model with one page instead
 * of a null result.
 */
#include "PreviewFixtures.h"

#include "qv/preview/STOContentFile.h"
#include "qv/preview/STOFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv::preview;
using namespace preview_test;

namespace {

// A negative count means the true number of entries. Passing another number gives a record whose
// FileCount disagrees with its array.
QVariantMap record(const QString& id, const QVariantList& files, int count = -1) {
    return {{"ContentID", id}, {"FileCount", count < 0 ? files.size() : count}, {"FileDataArray", files}};
}

QVariantMap fileEntry(const QString& path, const QString& password = QString()) {
    return {{"FilePath", path}, {"Password", password}};
}

} // namespace

// The extension alone decides, in upper or lower case: 1 is PDF, 2 is JPEG, 3 is an office
// document and 0 is the answer for the rest, including a path without an extension and an empty
// one. None of these paths needs to exist.
TEST(PreviewFileModels, FileTypesByExtension) {
    const struct {
        const char* path;
        int type;
    } cases[] = {{"/a/b.PDF", 1},  {"/a/b.JPEG", 2}, {"/a/b.jpg", 2}, {"/a/b.pptx", 3}, {"/a/b.docx", 3},
                 {"/a/b.xlsx", 3}, {"/a/b.tif", 0},  {"/a/b", 0},     {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(STOFile::getFileType(c.path), c.type) << c.path;
}

TEST(PreviewFileModels, AJpegSetKeepsOnlyFilesThatExist) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeJpeg(dir + "/1.jpg", 200, 100, 72, {}));
    ASSERT_TRUE(makeJpeg(dir + "/3.jpg", 100, 200, 144, {}));
    // The missing 2.jpg is dropped when the set is made, so page 2 is 3.jpg and the total is 2.
    const auto set = STOJPEGFile::initWithFile({dir + "/1.jpg", dir + "/2.jpg", dir + "/3.jpg"});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getTotalPage(), 2);
    EXPECT_EQ(set->getCurrentPage(), 1);
    EXPECT_EQ(set->getImageSize(), QSizeF(200, 100));
    set->setCurrentPage(2);
    // Points are pixels * 72 / dpi: 100 x 200 pixels at 144 dpi give 50 x 100, while the first
    // picture at 72 dpi keeps its pixel numbers.
    EXPECT_EQ(set->getImageSize(), QSizeF(50, 100)) << "the size in points at the file's resolution";
    // Zero and one past the end are both ignored, not clamped: 0 would otherwise move the set back
    // to page 1.
    for (int outside : {0, 3}) {
        set->setCurrentPage(outside);
        EXPECT_EQ(set->getCurrentPage(), 2);
    }
    // With no existing file left there is no set at all, so callers must test the result before
    // using it.
    EXPECT_FALSE(STOJPEGFile::initWithFile({dir + "/none.jpg"}));
}

TEST(PreviewFileModels, PdfStatesAndCreatorRules) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/suite.pdf", 3, "quvindra zove"));
    ASSERT_TRUE(makeTextPdf(dir + "/other.pdf", 3, "Another Writer"));
    ASSERT_TRUE(makeBarePdf(dir + "/nocreator.pdf", "<< /Producer (a writer) >>"));
    ASSERT_TRUE(makeBarePdf(dir + "/noinfo.pdf", ""));
    ASSERT_TRUE(encryptPdf(dir + "/suite.pdf", dir + "/locked.pdf", "pw"));
    QFile damaged(dir + "/damaged.pdf");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("%PDF-1.4\nnot a document");
    damaged.close();
    // Flag 0 is readable, 1 locked, -1 unusable. Creator 0 is the suite, matched here in lower
    // case, 1 is another writer and -1 means none could be read. Only the suite's own readable
    // file gets a rep and its real page count; the other five report one page. A file without an
    // info dictionary gets flag -1 like a damaged one, though a file that merely lacks the creator
    // entry stays at 0.
    const struct {
        const char* name;
        int flag, creator, pages;
        bool rep;
    } cases[] = {{"suite.pdf", 0, 0, 3, true},       {"other.pdf", 0, 1, 1, false},
                 {"nocreator.pdf", 0, -1, 1, false}, {"noinfo.pdf", -1, -1, 1, false},
                 {"locked.pdf", 1, -1, 1, false},    {"damaged.pdf", -1, -1, 1, false}};
    for (const auto& c : cases) {
        const auto pdf = STOPDFFile::initWithFile({dir + "/" + c.name});
        ASSERT_TRUE(pdf) << c.name;
        EXPECT_EQ(pdf->getPDFFlag(), c.flag) << c.name;
        EXPECT_EQ(pdf->getPDFCreator(), c.creator) << c.name;
        EXPECT_EQ(pdf->getTotalPage(), c.pages) << c.name;
        EXPECT_EQ(bool(pdf->getPDFRep()), c.rep) << c.name;
    }
    const auto pdf = STOPDFFile::initWithFile({dir + "/suite.pdf"});
    pdf->setCurrentPage(2);
    EXPECT_EQ(pdf->getCurrentPage(), 2);
    EXPECT_EQ(pdf->getBoundsForPage(1).size(), QSizeF(612, 792));
    // Pages outside 1 to 3 give an empty rectangle, so a caller can't tell a bad page number by a
    // failure.
    EXPECT_EQ(pdf->getBoundsForPage(0), QRectF());
    EXPECT_EQ(pdf->getBoundsForPage(4), QRectF());
    EXPECT_EQ(pdf->getCurrentPage(), 2) << "bounds leave the current page";
}

TEST(PreviewFileModels, ContentRecordsAndTheirCounts) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeJpeg(dir + "/1.jpg", 20, 10, 72, {}));
    ASSERT_TRUE(makeJpeg(dir + "/2.jpg", 20, 10, 72, {}));
    // "ContentsCount" 0: nothing, and no failure.
    const auto none = STOFile::initWithContentsInfo({{"ContentsCount", 0}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->getFilePathDict().isEmpty());
    EXPECT_TRUE(none->getContentIDArray().isEmpty());

    // Three entries of which the middle one has no FilePath, so record() writes a FileCount of 3
    // while only two paths can be collected.
    const QVariantList withGap{fileEntry(dir + "/1.jpg"), QVariantMap{{"Password", ""}},
                               fileEntry(dir + "/2.jpg")};
    EXPECT_FALSE(STOFile::initWithContentsInfo(record("C1", withGap)))
        << "a single record must match its count";
    // In the form with several contents the same record is accepted: the entry without a path is
    // left out and the two others keep their order. Paths are filed under the CONTENT keys, the
    // ids in a list of their own.
    const auto dict =
        STOFile::initWithContentsInfo({{"ContentsCount", 2},
                                       {"CONTENT1", record("C1", withGap)},
                                       {"CONTENT2", record("C2", {fileEntry(dir + "/2.jpg")})}});
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->getFilePathDict().value("CONTENT1"), QStringList({dir + "/1.jpg", dir + "/2.jpg"}));
    EXPECT_EQ(dict->getFilePathDict().value("CONTENT2"), QStringList({dir + "/2.jpg"}));
    EXPECT_EQ(dict->getContentIDArray(), QStringList({"C1", "C2"}));
    EXPECT_EQ(dict->getFileUrlDict().value("CONTENT1").size(), 2);

    // Cutting out the middle entry leaves two files and a count of 2, which satisfies the single
    // form.
    const auto jpegs =
        STOContentFileWrapper::initWithContentsInfo(record("C1", withGap.mid(0, 1) + withGap.mid(2)));
    ASSERT_TRUE(jpegs);
    EXPECT_EQ(jpegs->getContentType(), kSTOContentJPEG);
    EXPECT_EQ(jpegs->getTotalPage(), 2);
}

TEST(PreviewFileModels, ProtectedContentsOpenWithTheirStoredPassword) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/plain.pdf", 2, "Quvindra Zove"));
    ASSERT_TRUE(encryptPdf(dir + "/plain.pdf", dir + "/locked.pdf", "s3cret"));
    // storedForm() also writes the key to the defaults, so it has to run before the wrapper opens
    // the record and deciphers the password.
    const auto open = STOContentFileWrapper::initWithContentsInfo(
        record("P", {fileEntry(dir + "/locked.pdf", storedForm("s3cret"))}));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->getContentType(), kSTOContentPDF);
    EXPECT_EQ(open->getPDFFlag(), kSTOPDFReadable);
    EXPECT_EQ(open->getTotalPage(), 2);
    EXPECT_TRUE(open->getPDFRep());
    // The dictionary holds the deciphered text, filed under CONTENT1 even though this single
    // record has no such key.
    EXPECT_EQ(open->getFilePasswordDict().value("CONTENT1"), QStringList({"s3cret"}));

    // This password deciphers well but does not open the PDF. The wrapper is still made, in the
    // locked state with one page.
    const auto wrong = STOContentFileWrapper::initWithContentsInfo(
        record("P", {fileEntry(dir + "/locked.pdf", storedForm("wrong"))}));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->getContentType(), kSTOContentPDF);
    EXPECT_EQ(wrong->getPDFFlag(), kSTOPDFLocked);
    EXPECT_EQ(wrong->getTotalPage(), 1);
}

TEST(PreviewFileModels, TheWrapperMapsShownPagesThroughDeletions) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/three.pdf", 3, "Quvindra Zove"));
    const QVariantMap info = record("T", {fileEntry(dir + "/three.pdf")});
    auto wrapper = STOContentFileWrapper::initWithContentsInfo(info);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->getTotalPage(), 3);
    // Deleting shown page 2 of 3 leaves content pages 1 and 3, so shown page 2 now leads to
    // content page 3. Shown page 3 no longer exists, which is why mapping it and deleting it both
    // give -1.
    EXPECT_EQ(wrapper->deletePage(2), 0);
    EXPECT_EQ(wrapper->getTotalPage(), 2);
    EXPECT_EQ(wrapper->getDestPageForIndex(2), 3);
    EXPECT_EQ(wrapper->getDestPageForIndex(0), -1);
    EXPECT_EQ(wrapper->getDestPageForIndex(3), -1);
    EXPECT_EQ(wrapper->getArrDeletePages(), QVariantList({2}));
    EXPECT_EQ(wrapper->deletePage(3), -1);

    wrapper = STOContentFileWrapper::initWithContentsInfo(info);
    // The last page goes first, so number 1 still means content page 1 afterwards. The delete list
    // keeps the order of the calls, hence 3 before 1.
    EXPECT_EQ(wrapper->deletePage(3), 0);
    EXPECT_EQ(wrapper->deletePage(1), 0);
    EXPECT_EQ(wrapper->getArrPDFPages(), QVariantList({QVariantMap{{"page", 2}}}));
    EXPECT_EQ(wrapper->getArrDeletePages(), QVariantList({3, 1}));
    wrapper->setCurrentPage(1);
    EXPECT_EQ(wrapper->getImageSize(), QSizeF(612, 792));
    EXPECT_EQ(wrapper->wrapped()->getCurrentPage(), 2) << "the shown page reaches content page 2";

    // A new wrapper on the same record starts with all three pages. Handing it both lists brings
    // the deletions back, which is how edits survive reopening the content.
    auto restored = STOContentFileWrapper::initWithContentsInfo(info);
    restored->setArrPDFPagesInfo(
        {{"ArrPDFPages", wrapper->getArrPDFPages()}, {"ArrDeletePages", wrapper->getArrDeletePages()}});
    EXPECT_EQ(restored->getTotalPage(), 1);
    EXPECT_EQ(restored->getDestPageForIndex(1), 2);
}

// Truncated and damaged copies of a PDF and a JPEG open as the states the views draw (never a
// crash; the sanitizer build runs the same corpus).
TEST(PreviewFileModels, DamagedFilesGiveStatesNotCrashes) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/good.pdf", 2, "Quvindra Zove"));
    ASSERT_TRUE(makeJpeg(dir + "/good.jpg", 40, 30, 300, "Quvindra Zove"));
    const QByteArray pdf = fileBytes(dir + "/good.pdf");
    const QByteArray jpeg = fileBytes(dir + "/good.jpg");
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same damaged files on
    // each run, so a failing round can be repeated.
    uint32_t seed = 20261230;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 40; ++round) {
        QByteArray p = pdf, j = jpeg;
        // Odd rounds cut the file to a length from 0 to size - 1, so an empty file is possible.
        // Even rounds keep the length and overwrite up to eight bytes.
        if (round % 2) {
            p.truncate(qsizetype(next() % uint32_t(p.size())));
            j.truncate(qsizetype(next() % uint32_t(j.size())));
        } else {
            for (int k = 0; k < 8; ++k) {
                p[qsizetype(next() % uint32_t(p.size()))] = char(next());
                j[qsizetype(next() % uint32_t(j.size()))] = char(next());
            }
        }
        const QString pp = dir + QString("/d%1.pdf").arg(round), jp = dir + QString("/d%1.jpg").arg(round);
        QFile fp(pp), fj(jp);
        ASSERT_TRUE(fp.open(QIODevice::WriteOnly) && fj.open(QIODevice::WriteOnly));
        fp.write(p);
        fj.write(j);
        // Closing flushes the buffered bytes; the models below open the files by path and would
        // otherwise see less than was written.
        fp.close();
        fj.close();
        const auto model = STOPDFFile::initWithFile({pp});
        ASSERT_TRUE(model);
        EXPECT_GE(model->getTotalPage(), 1);
        // A file that could not be read as the suite's PDF has no rep, so drawing is tried only
        // where there is one.
        if (model->getPDFRep()) model->getPDFRep()->render(0, QSize(40, 50));
        const auto content = STOContentFileWrapper::initWithContentsInfo(
            QVariantMap{{"ContentID", "D"},
                        {"FileCount", 1},
                        {"FileDataArray", QVariantList{QVariantMap{{"FilePath", pp}}}}});
        ASSERT_TRUE(content);
        // The set asks only that the file exists, so even an empty or undecodable JPEG gives a
        // model.
        const auto photo = STOJPEGFile::initWithFile({jp});
        ASSERT_TRUE(photo);
        // The answer doesn't matter for damaged bytes; the call only has to return.
        STOContentFileWrapper::isJpgCreatedByQuvindraNotEScan(jp);
    }
}
