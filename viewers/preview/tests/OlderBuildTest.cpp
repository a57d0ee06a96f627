// The older build (QVViewer): plain files only, with passwords for protected PDFs, turns of plain
// files keyed by the shown page, and page deletions kept as the edited document's bytes.
#include "PreviewFixtures.h"

#include "qv/preview/STOContentFile.h"
#include "qv/preview/STOFile.h"
#include "qv/preview/STOMainView.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QFile>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace qv::preview;
using namespace preview_test;

namespace {

// An empty path reports that the PDF could not be made, which then fails the caller's next step.
QString pdfWithCreator(const QString& dir, const QString& name, int pages, const QString& creator) {
    const QString path = dir + "/" + name;
    return makeTextPdf(path, pages, creator) ? path : QString();
}

} // namespace

TEST(PreviewOlderBuild, FileTypesAndSetsKeepEveryPath) {
    // Office documents have no type in this build, so they get 0 like an unknown extension.
    EXPECT_EQ(STOFile::getFileType("/a/b.pptx"), 0);
    EXPECT_EQ(STOFile::getFileType("/a/b.PDF"), 1);
    const QString dir = freshFolder();
    ASSERT_TRUE(makeJpeg(dir + "/1.jpg", 20, 10, 72, {}));
    ASSERT_TRUE(makeJpeg(dir + "/3.jpg", 20, 10, 72, {}));
    // The missing 2.jpg keeps its place, so page numbers stay equal to positions in the list
    // given. Page 2 then has a null picture and a size of 0 x 0, which callers must expect.
    const auto set = STOJPEGFile::initWithFile({dir + "/1.jpg", dir + "/2.jpg", dir + "/3.jpg"});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getTotalPage(), 3);
    set->setCurrentPage(2);
    EXPECT_TRUE(set->getImageRep().isNull());
    EXPECT_EQ(set->getImageSize(), QSizeF(0, 0));
}

TEST(PreviewOlderBuild, PasswordsAndTheCloudServicesPageMap) {
    const QString dir = freshFolder();
    const QString suite = pdfWithCreator(dir, "suite.pdf", 3, "Quvindra Zove");
    ASSERT_TRUE(encryptPdf(suite, dir + "/locked.pdf", "s3cret"));
    // Passwords are matched to files by position, so a file without an entry is not opened: the
    // object exists but has no pages and no rep. An unprotected file needs an empty string in its
    // place.
    const auto none = STOPDFFile::initWithFileWithPassword({suite}, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getTotalPage(), 0);
    EXPECT_FALSE(none->getPDFRep());
    const auto opened = STOPDFFile::initWithFileWithPassword({dir + "/locked.pdf"}, {storedForm("s3cret")});
    EXPECT_EQ(opened->getPDFFlag(), kSTOPDFReadable);
    EXPECT_EQ(opened->getTotalPage(), 3);
    EXPECT_TRUE(opened->getPDFRep());
    // An empty password on a protected file gives the locked state with one page to show, not a
    // null object.
    const auto locked = STOPDFFile::initWithFileWithPassword({dir + "/locked.pdf"}, {""});
    EXPECT_EQ(locked->getPDFFlag(), kSTOPDFLocked);
    EXPECT_EQ(locked->getTotalPage(), 1);

    const QString cloud = pdfWithCreator(dir, "cloud.pdf", 4, "Quelt Quvindra Cloud+ 2.1");
    const auto doc = STOPDFFile::initWithFileWithPassword({cloud}, {""});
    ASSERT_TRUE(doc->getQuvindraAI());
    // Sets up the list of pages 1 to 4 that the deletion below takes its entry from.
    doc->initWithArrPDFPages();
    // Removing page 2 leaves 1, 3 and 4, so shown page 2 leads to page 3 and the total is 3. Page
    // 4 is then out of range, and deleting it gives -1 and changes nothing.
    ASSERT_EQ(doc->deletePDFPage(2, {}), 0);
    EXPECT_EQ(doc->getArrPDFPages(),
              QVariantList({QVariantMap{{"page", 1}}, QVariantMap{{"page", 3}}, QVariantMap{{"page", 4}}}));
    EXPECT_EQ(doc->getDestPageForIndex(2), 3);
    EXPECT_EQ(doc->getArrDeletePages(), QVariantList({2}));
    EXPECT_EQ(doc->getTotalPage(), 3);
    EXPECT_EQ(doc->deletePDFPage(4, {}), -1);

    const auto turned = STOPDFFile::initWithFileWithPassword({suite}, {""});
    // The turns are keyed by the page shown before the deletion. Page 1 takes its 90 into the new
    // bytes, the 180 goes away with page 2, and the old page 3 moves up unturned: 90, 0.
    ASSERT_EQ(turned->deletePDFPage(2, {{"1", 90}, {"2", 180}}), 0);
    const QString out = dir + "/after.pdf";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The edited document exists only in memory, so it is written out for the command-line tools
    // to read.
    f.write(turned->getPDFData());
    f.close();
    EXPECT_EQ(pdfPages(out), 2);
    EXPECT_EQ(pdfRotations(out), std::vector<int>({90, 0}));
    EXPECT_EQ(pageText(out, 2), "page3 word3");
}

TEST(PreviewOlderBuild, PlainPagesAreTurnedAndDeletedInTheView) {
    const QString dir = freshFolder();
    const QString suite = pdfWithCreator(dir, "suite.pdf", 3, "Quvindra Zove");
    QScrollArea scroll;
    auto* view = new STOMainView;
    // The scroll area takes ownership of the view and deletes it, which is why the view is not
    // deleted here.
    scroll.setWidget(view);
    scroll.resize(400, 400);
    ASSERT_TRUE(view->setSTOFileWithPathDeletePageOfJPEGs({suite}, -1, {""}));
    EXPECT_EQ(view->getPageCount(), 3);
    view->setCurrentPage(2);
    ASSERT_TRUE(view->rotatePage(90));
    // The turn is kept as a string under the shown page number, not yet applied to the document.
    EXPECT_EQ(view->getPageInfosDic()->value("RotateInfo").toMap().value("2").toString(), "90");
    view->setCurrentPage(3);
    ASSERT_TRUE(view->deletePage());
    // A copy, because the view goes on to other files below while this record has to keep the
    // edits.
    const QVariantMap info = *view->getPageInfosDic();
    EXPECT_EQ(info.keys(), QStringList({"PDFDoc"})) << "the turns are part of the document now";
    EXPECT_EQ(view->getPageCount(), 2);
    ASSERT_TRUE(makeJpeg(dir + "/other.jpg", 20, 10, 72, {}));
    ASSERT_TRUE(view->setSTOFileWithPathDeletePageOfJPEGs({dir + "/other.jpg"}, -1, {}));
    // Showing the file again and handing the record back shows the edited document.
    ASSERT_TRUE(view->setSTOFileWithPathDeletePageOfJPEGs({suite}, -1, {""}));
    // The deletion never touched the file on disk, so opening it afresh shows all three pages
    // until the record is handed back.
    EXPECT_EQ(view->getPageCount(), 3);
    view->setPageInfosDic(&info, false);
    EXPECT_EQ(view->getPageCount(), 2);
    view->releaseViewMemory();
}

TEST(PreviewOlderBuild, TheSendWritesTheViewsDocumentAndTurnedJpegPages) {
    QVSVC_IMAGE_GLOBAL_PARAMS params{};
    // The image framework is started before the sends and reset once the last result has been
    // examined.
    ASSERT_EQ(QvSvcImgFrmwkInit(&params, 0), 0u);
    const QString dir = freshFolder();
    const QString suite = pdfWithCreator(dir, "suite.pdf", 3, "Quvindra Zove");
    const QByteArray before = fileBytes(suite);
    const auto doc = STOPDFFile::initWithFileWithPassword({suite}, {""});
    // Leaves old page 2, turned by 90, as page 1 and old page 3 as page 2.
    ASSERT_EQ(doc->deletePDFPage(1, {{"2", 90}}), 0);
    const QVariantMap entry{{"FilePath", suite},
                            {"FileEditedInfo", QVariantMap{{"PDFDoc", doc->getPDFData()},
                                                           {"RotateInfo", QVariantMap{{"2", "180"}}}}}};
    // The record's remaining turn counts pages of the edited document: key 2 means old page 3,
    // which gets 180, beside the 90 already in the bytes. Counted in the original file it would
    // have hit old page 2 instead.
    const QString folder = saveOlderFilesToTemporary({entry}, {suite}, false, "Quvindra Zove");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(pdfPages(folder + "/suite.pdf"), 2);
    EXPECT_EQ(pdfRotations(folder + "/suite.pdf"), std::vector<int>({90, 180}));
    EXPECT_EQ(pageText(folder + "/suite.pdf", 1), "page2 word2");
    EXPECT_EQ(fileBytes(suite), before);

    ASSERT_TRUE(makeJpeg(dir + "/a.jpg", 60, 40, 200, {}));
    ASSERT_TRUE(makeJpeg(dir + "/b.jpg", 60, 40, 200, {}));
    // For a JPEG set the key is the position in the list of paths, so 2 means b.jpg although the
    // record names a.jpg. The angle is a number here and a string elsewhere; both forms are taken.
    const QVariantList edits{
        QVariantMap{{"FilePath", dir + "/a.jpg"},
                    {"FileCompress", 2},
                    {"FileEditedInfo", QVariantMap{{"RotateInfo", QVariantMap{{"2", 270}}}}}}};
    const QString jpegs =
        saveOlderFilesToTemporary(edits, {dir + "/a.jpg", dir + "/b.jpg"}, true, "Quvindra Zove");
    ASSERT_FALSE(jpegs.isEmpty());
    // Only the turned page is written. A turn by 270 swaps the sides, so 60 x 40 becomes 40 x 60.
    EXPECT_FALSE(QFile::exists(jpegs + "/a.jpg"));
    EXPECT_EQ(run("identify", {"-format", "%w %h", jpegs + "/b.jpg"}).trimmed(), "40 60");
    QvSvcImgFrmwkReset(0);
}
