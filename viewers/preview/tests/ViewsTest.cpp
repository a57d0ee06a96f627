/*
 * Drives the preview's main view and its thumbnail strip through their public calls and simulated
 * clicks and keys. Turns and deletions in a content collect in a record of page information, which
 * a send then takes as the file's edits. A strip bound to a main view works on that view's model,
 * and selecting a row moves the main view to the same page. Loading comes before paging or
 * editing, and the strip's drawing must be stopped before the views release their memory. The
 * remaining tests cover the size calculations, image turning and the recognition of network paths.
 */
#include "PreviewFixtures.h"

#include "qv/preview/STOImage.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOThumbView.h"

#include <qv/testing/WaitUntil.h>
#include <qv/volumes/Volumes.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv::preview;
using namespace preview_test;

namespace {

// Builds the record of one content. The view takes it as it is or wrapped under "CONTENT1" with a
// "ContentsCount", and recognises the same content in either form.
QVariantMap contentOf(const QString& id, const QStringList& paths) {
    QVariantList files;
    for (const QString& p : paths)
        files.append(QVariantMap{{"FilePath", p}, {"Password", ""}});
    return {{"ContentID", id}, {"FileCount", paths.size()}, {"FileDataArray", files}};
}

// A main view and a strip in scroll areas, as the send-to windows hold them.
struct Host {
    // The window has to stay the first member: the scroll areas use its address as their parent.
    // Members are destroyed in reverse order, so the scroll areas leave the window before it goes
    // and it doesn't try to delete them.
    QWidget window;
    QScrollArea mainScroll{&window};
    QScrollArea stripScroll{&window};
    STOMainView* main = new STOMainView;
    STOThumbView* strip = new STOThumbView;
    Host() {
        // setWidget hands the view to its scroll area, which deletes it. That is why Host has no
        // delete for main or strip.
        mainScroll.setWidget(main);
        stripScroll.setWidget(strip);
        stripScroll.setGeometry(0, 0, 200, 400);
        mainScroll.setGeometry(210, 0, 400, 400);
        // The strip takes the width of its viewport; the height of 10 is only a start, since a
        // loaded model sets it from the number of rows.
        strip->resize(stripScroll.viewport()->width(), 10);
        window.resize(620, 400);
    }
    ~Host() {
        // Rendering ends first, so it can't use what the next two calls release. This body runs
        // before the members are destroyed, while both views still exist.
        strip->drawStop();
        strip->releaseViewMemory();
        main->releaseViewMemory();
    }
};

} // namespace

TEST(PreviewGeometry, FitsScalesAndPreviewSizes) {
    // The smaller ratio wins: 300 / 600 is 0.5 and 300 / 800 is 0.375.
    EXPECT_FLOAT_EQ(fitScale({600, 800}, {300, 300}, 0), 0.375f);
    // One is taken off each scaled side: 600 × 0.375 = 225 gives 224, and 300 gives 299.
    EXPECT_EQ(scaledSize({600, 800}, 0.375f), QSizeF(224, 299));
    // The ratios are 10 and 20, but the scale stops at 4.
    EXPECT_FLOAT_EQ(fitScale({100, 50}, {1000, 1000}, 0), 4.0f);
    // Exchanged, the page is 800 × 600, with ratios 1 and 0.5. Without the exchange the result
    // would be 300 / 800 = 0.375.
    EXPECT_FLOAT_EQ(fitScale({600, 800}, {800, 300}, 90), 0.5f)
        << "a quarter-turned page is fitted exchanged";
    // An empty page gets the largest scale instead of a division by zero.
    EXPECT_FLOAT_EQ(fitScale({0, 0}, {300, 300}, 0), 4.0f);
    EXPECT_EQ(scaledSize({612, 10}, 1.0f), QSizeF(611, 9));
    // A scale of 0 returns the size untouched, without the one taken off.
    EXPECT_EQ(scaledSize({612, 10}, 0.0f), QSizeF(612, 10));
    // The longer side becomes 128 and the other follows in proportion. Small pages are enlarged
    // too, as 50 × 50 shows.
    EXPECT_EQ(previewSize({200, 100}), QSizeF(128, 64));
    EXPECT_EQ(previewSize({100, 200}), QSizeF(64, 128));
    EXPECT_EQ(previewSize({50, 50}), QSizeF(128, 128));
}

TEST(PreviewImages, TurnsKeepOrExchangeTheSides) {
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // Whole turns in either direction count as no turn. Equal data pointers show that the pixels
    // are shared, not copied.
    for (float a : {0.0f, 360.0f, -720.0f}) {
        bool same = false;
        const QImage out = imageRotated(wide, a, &same);
        EXPECT_TRUE(same) << a;
        EXPECT_EQ(out.constBits(), wide.constBits()) << "the very same picture";
    }
    EXPECT_EQ(imageRotated(wide, 90).size(), QSize(100, 200));
    EXPECT_EQ(imageRotated(wide, -90).size(), QSize(100, 200));
    EXPECT_EQ(imageRotated(wide, 180).size(), QSize(200, 100));
    EXPECT_EQ(imageRotated(QImage(100, 50, QImage::Format_ARGB32), 45).size(), QSize(120, 120));
    // Sizes are cut to whole pixels: 0.5 becomes 0 and gives a null image, while 200.7 becomes
    // 200.
    EXPECT_TRUE(bitmapImageRepresentation(wide, QSizeF(0.5, 100)).isNull());
    EXPECT_EQ(bitmapImageRepresentation(wide, QSizeF(200.7, 100)).size(), QSize(200, 100));
    STOImage holder;
    holder.setImageWithFlag(wide, 1);
    // Setting an image without a flag leaves the earlier flag in place, even when the picture is
    // cleared.
    holder.setImage(QImage());
    EXPECT_TRUE(holder.image().isNull());
    EXPECT_EQ(holder.flag(), 1);
}

TEST(PreviewMainView, PagingZoomAndSameLoads) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/three.pdf", 3, "Quvindra Zove"));
    Host host;
    STOMainView& view = *host.main;
    // Without a file the page number is 0; pages count from 1 once something is loaded.
    EXPECT_EQ(view.getCurrentPage(), 0);
    EXPECT_EQ(view.getPageCount(), 0);
    EXPECT_EQ(view.getImageSize(), QSizeF(0, 0));
    ASSERT_TRUE(view.setSTOFileWithPath({dir + "/three.pdf"}));
    EXPECT_EQ(view.getPageCount(), 3);
    EXPECT_EQ(view.getCurrentPage(), 1);
    EXPECT_LE(view.getMinScale(), 4.0f);
    // After loading, the page is fitted to the viewport. This value is the reference for the
    // checks below.
    const float fit = view.getScale();
    view.previousPage();
    EXPECT_EQ(view.getCurrentPage(), 1);
    view.bottomPage();
    EXPECT_EQ(view.getCurrentPage(), 3);
    view.nextPage();
    EXPECT_EQ(view.getCurrentPage(), 3);
    view.topPage();
    EXPECT_EQ(view.getCurrentPage(), 1);
    // Scales must be above 0 and at most 4. Others are ignored, not clamped: 4.5 leaves the fitted
    // scale instead of giving 4.
    for (float ignored : {0.0f, -1.0f, 4.5f}) {
        view.scaleView(ignored);
        EXPECT_FLOAT_EQ(view.getScale(), fit) << ignored;
    }
    view.scaleView(4.0f);
    EXPECT_FLOAT_EQ(view.getScale(), 4.0f);
    EXPECT_GT(view.width(), host.mainScroll.viewport()->width()) << "a zoomed page scrolls";
    // The false here means "already shown", not a failure, and the zoom of 4 survives the call.
    EXPECT_FALSE(view.setSTOFileWithPath({dir + "/three.pdf"})) << "the shown PDF is not loaded again";
    EXPECT_FLOAT_EQ(view.getScale(), 4.0f);
    // Choosing the page that is already shown still does something: it drops the zoom and fits the
    // page again.
    view.setCurrentPage(1);
    EXPECT_FLOAT_EQ(view.getScale(), fit) << "the shown page refits";
    host.mainScroll.resize(200, 300);
    view.setCurrentPage(1);
    EXPECT_LT(view.getScale(), fit) << "a resize refits";
    EXPECT_EQ(view.displayType(), kSTOShowPage);
}

TEST(PreviewMainView, TurnsAndDeletionsOfAPdfContent) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/three.pdf", 3, "Quvindra Zove"));
    Host host;
    STOMainView& view = *host.main;
    ASSERT_TRUE(view.setSTOFileWithContentsInfo(
        {{"ContentsCount", 1}, {"CONTENT1", contentOf("C1", {dir + "/three.pdf"})}}));
    EXPECT_FALSE(view.setSTOFileWithContentsInfo(contentOf("C1", {dir + "/three.pdf"})))
        << "the same content";
    view.ResetPreviewImages();
    ASSERT_EQ(view.getPreviewImages().size(), 3);
    // 612 × 128 / 792 is 98.9, rounded to 99.
    EXPECT_EQ(view.getPreviewImages().at(0).size(), QSize(99, 128)) << "612 x 792 with its longer side 128";

    view.setCurrentPage(2);
    QStringList degrees;
    // Turns add up and wrap at 360: the fourth quarter turn stores "0" and the entry stays in the
    // record.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(view.rotatePage(90));
        degrees << view.getPageInfosDic()->value("RotateInfo").toMap().value("2").toString();
    }
    EXPECT_EQ(degrees, QStringList({"90", "180", "270", "0"}));
    ASSERT_TRUE(view.rotatePage(270));
    EXPECT_EQ(view.getDegreeFromPage(2), "270");
    // The counter is compared before and after: five turns of page 2 since the previews were made
    // cost one drawing, and the other two pages none.
    const int before = view.previewRenderCount();
    view.UpdatePreviewImages();
    EXPECT_EQ(view.previewRenderCount(), before + 1) << "only the turned page is drawn again";
    EXPECT_EQ(view.getPreviewImages().at(1).size(), QSize(128, 99));

    view.setCurrentPage(1);
    ASSERT_TRUE(view.deletePage());
    // A copy of the record, so it keeps this state whatever the view does later. It goes into the
    // send below as the file's edits.
    const QVariantMap info = *view.getPageInfosDic();
    // The remaining pages keep their original numbers, 2 and 3, though the view now counts two
    // pages.
    EXPECT_EQ(info.value("ArrPDFPages").toList(),
              QVariantList({QVariantMap{{"page", 2}}, QVariantMap{{"page", 3}}}));
    EXPECT_EQ(info.value("ArrDeletePages").toList(), QVariantList({1}));
    EXPECT_EQ(info.value("RotateInfo").toMap().value("2").toString(), "270")
        << "kept under its original number";
    EXPECT_EQ(view.getPreviewImages().size(), 2);
    EXPECT_EQ(view.getPageCount(), 2);

    // The send: the copy of the edited file in a fresh folder.
    const QString folder =
        view.saveFileToTemporary({QVariantMap{{"F1", QVariantMap{{"FILE_PATH", dir + "/three.pdf"},
                                                                 {"FILE_INDEX", 1},
                                                                 {"FileEditedInfo", info}}}}},
                                 {}, "Quvindra Zove");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(folder, STOMainView::getTempFolderPath());
    EXPECT_EQ(pdfPages(folder + "/three.pdf"), 2);
    // Page 2 of the source, turned by 270, comes first in the copy because page 1 was deleted.
    EXPECT_EQ(pdfRotations(folder + "/three.pdf"), std::vector<int>({270, 0}));
    EXPECT_EQ(pageText(folder + "/three.pdf", 1), "page2 word2");
}

TEST(PreviewMainView, JpegContentsAndPlainFilesAreNotEdited) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeJpeg(dir + "/a.jpg", 200, 100, 72, {}));
    ASSERT_TRUE(makeJpeg(dir + "/b.jpg", 200, 100, 72, {}));
    Host host;
    STOMainView& view = *host.main;
    ASSERT_TRUE(view.setSTOFileWithContentsInfo(contentOf("J", {dir + "/a.jpg", dir + "/b.jpg"})));
    EXPECT_FALSE(view.deletePage()) << "JPEG pages are removed by the caller";
    // The angle is passed as text, and an empty one means no turn. The quarter turn below
    // exchanges the sides of the 128 × 64 preview.
    const QImage preview = view.getPreviewImageWithPage(1, {});
    EXPECT_EQ(preview.size(), QSize(128, 64));
    EXPECT_EQ(view.getPreviewImageWithPage(1, "90").size(), QSize(64, 128));
    ASSERT_TRUE(view.setSTOFileWithPath({dir + "/a.jpg", dir + "/b.jpg"}));
    // The same files were editable as a content. Loaded by path they have no record in which a
    // turn could be kept.
    EXPECT_FALSE(view.rotatePage(90)) << "a plain file has no content page";
    EXPECT_TRUE(view.setSTOFileWithPath({dir + "/a.jpg", dir + "/b.jpg"})) << "a JPEG list is loaded again";
    EXPECT_FALSE(view.setSTOFileWithPath({dir + "/a.tif"}));
    EXPECT_EQ(view.getPageCount(), 0) << "a failed load leaves the view empty";
}

TEST(PreviewMainView, ALockedContentShowsItsIcon) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/plain.pdf", 2, "Quvindra Zove"));
    ASSERT_TRUE(encryptPdf(dir + "/plain.pdf", dir + "/locked.pdf", "s3cret"));
    Host host;
    QVariantMap record = contentOf("L", {dir + "/locked.pdf"});
    // toList and toMap return copies, so the changed password has to be put back level by level:
    // the map into the list, then the list into the record.
    QVariantList files = record["FileDataArray"].toList();
    QVariantMap file = files[0].toMap();
    file["Password"] = storedForm("wrong");
    files[0] = file;
    record["FileDataArray"] = files;
    // A wrong password doesn't make the load fail. The content counts as shown, with the locked
    // icon in place of its pages, and edits are refused.
    ASSERT_TRUE(host.main->setSTOFileWithContentsInfo(record));
    EXPECT_EQ(host.main->displayTypeOfContentsInfo(), kSTOShowLocked);
    EXPECT_FALSE(host.main->rotatePage(90));
    EXPECT_FALSE(host.main->deletePage());
    const QImage preview = host.main->getPreviewImageWithPage(1, "90");
    EXPECT_EQ(preview.size(), QSize(128, 128)) << "the icon's preview, never turned";
}

TEST(PreviewStrip, RowsLabelsPicturesAndSelection) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/three.pdf", 3, "Quvindra Zove"));
    Host host;
    host.stripScroll.resize(200, 300);
    STOThumbView& strip = *host.strip;
    // Before a model is set there are no rows: the rectangle is empty and the page range unknown.
    // Both output pointers may be null.
    EXPECT_EQ(strip.rectForPage(1), QRectF());
    EXPECT_FALSE(strip.knowsPageRange(nullptr, nullptr));
    ASSERT_TRUE(host.main->setSTOFileWithPath({dir + "/three.pdf"}));
    strip.setSTOMainView(host.main);
    EXPECT_FALSE(strip.setSTOFileWithPath({dir + "/three.pdf"})) << "bound to a main view: its model, and NO";
    // Three rows of 120.
    EXPECT_EQ(strip.height(), 360);
    strip.resize(200, 360);
    EXPECT_EQ(strip.rectForPage(1), QRectF(0, 0, 200, 120));
    // Row 2 reaches from 120 to 240, so its label ends at 180, half way down.
    EXPECT_EQ(strip.labelRectForPage(2).bottom(), strip.rectForPage(2).bottom() - 60);
    const QRectF picture = strip.pictureRectForPage(1, QSizeF(400, 200));
    // 400 × 200 is scaled by 0.325 to a width of 130. The height of 65 leaves 55 of the row's 120,
    // split into 27.5 above and below.
    EXPECT_EQ(picture.size(), QSizeF(130, 65));
    EXPECT_EQ(picture.left(), 0);
    EXPECT_DOUBLE_EQ(strip.rectForPage(1).bottom() - picture.bottom(), 27.5);

    strip.drawStart();
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            // Events are processed in each pass so that results waiting in the event queue can
            // arrive. The size is checked as well, because an empty list contains no false either.
            QCoreApplication::processEvents();
            const QList<bool> flags = strip.renderedFlags();
            return flags.size() == 3 && !flags.contains(false);
        },
        20000));
    strip.drawStop();

    // A height of 250 lies in the third row, from 240 to 360.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(50, 250));
    EXPECT_EQ(strip.getCurrentPage(), 3);
    EXPECT_EQ(host.main->getCurrentPage(), 3);
    QTest::keyClick(&strip, Qt::Key_Down);
    EXPECT_EQ(strip.getCurrentPage(), 3) << "nothing below the last page";
    QTest::keyClick(&strip, Qt::Key_Up);
    EXPECT_EQ(strip.getCurrentPage(), 2);
    EXPECT_EQ(host.main->getCurrentPage(), 2);
    // The first key goes from page 2 to page 1, and the second finds nothing above it.
    QTest::keyClick(&strip, Qt::Key_Up);
    QTest::keyClick(&strip, Qt::Key_Up);
    EXPECT_EQ(strip.getCurrentPage(), 1);
    EXPECT_EQ(host.main->getCurrentPage(), 1);
}

TEST(PreviewStrip, AModelSwapStopsTheRenderer) {
    const QString dir = freshFolder();
    // Forty pages make it likely that rendering is still under way when the model is replaced. The
    // rounds repeat the swap because its timing varies.
    ASSERT_TRUE(makeTextPdf(dir + "/many.pdf", 40, "Quvindra Zove"));
    ASSERT_TRUE(makeTextPdf(dir + "/other.pdf", 2, "Quvindra Zove"));
    for (int round = 0; round < 3; ++round) {
        Host host;
        ASSERT_TRUE(host.main->setSTOFileWithPath({dir + "/many.pdf"}));
        host.strip->setSTOMainView(host.main);
        host.strip->drawStart();
        // The main view swaps its model while the strip renders; the strip follows.
        ASSERT_TRUE(host.main->setSTOFileWithPath({dir + "/other.pdf"}));
        host.strip->setSTOFileWithPath({dir + "/other.pdf"});
        // One flag for each page of the new file; 40 would mean that the strip still held the old
        // model.
        EXPECT_EQ(host.strip->renderedFlags().size(), 2);
    }
}

TEST(PreviewMainView, NetworkPathsAreTheSharesNotNfs) {
    // The reader is shared by the whole process, so it is saved and put back at the end. The
    // checks between are EXPECTs, which don't leave the test early and skip that.
    const std::function<std::string()> saved = qv::volumes::mountInfoReader();
    qv::volumes::mountInfoReader() = [] {
        // Lines as in Linux's mountinfo: the fifth field is the mount point, and the file system
        // type follows the lone dash.
        return std::string("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                           "30 22 0:40 / /mnt/smb rw - cifs //server/share rw\n"
                           "31 22 0:41 / /mnt/dav rw - fuse.davfs2 http://server/dav rw\n"
                           "32 22 0:42 / /mnt/nfs rw - nfs4 server:/export rw\n"
                           "33 22 0:43 / /mnt/ssh rw - fuse.sshfs user@server:/ rw\n");
    };
    EXPECT_TRUE(STOMainView::isNetWorkPath("/mnt/smb/a.pdf"));
    EXPECT_TRUE(STOMainView::isNetWorkPath("/mnt/dav/a.pdf"));
    EXPECT_TRUE(STOMainView::isNetWorkPath("/mnt/ssh/a.pdf"));
    EXPECT_FALSE(STOMainView::isNetWorkPath("/mnt/nfs/a.pdf"));
    // No listed mount but the root covers this path, and the root is a local ext4 disk.
    EXPECT_FALSE(STOMainView::isNetWorkPath("/home/a.pdf"));
    qv::volumes::mountInfoReader() = saved;
}
