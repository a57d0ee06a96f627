// The viewer's JPEG collection: made by the document factory from a record of file type 3, its page
// list, merges with their one undo, the check of the content's files, thumbnails with the
// multi-page mark, and the saves into a new content.

#include "qv/pageviewer/JpegCollection.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

// Encodes a page of one colour in memory, 827 x 1169 pixels at 100 dots per inch or about A4, and
// writes it through the viewer's own save. Returns the path really written, or an empty string if
// encoding or saving fails.
QString writePage(const QString& path, QColor colour) {
    QImage image(QSize(827, 1169), QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 80)) return {};
    // The save may pick another name when the wanted one is taken and writes it back here, so a
    // copy is passed and returned.
    QString out = path;
    // The creator is not optional: the save refuses data when this key is missing.
    const QVariantMap options{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Zove #Raven")}};
    return QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), 1, &out, options) == 0 ? out : QString();
}

// Merge options that turn neither picture, shared by the page merges and the file merge.
QVariantMap sideBySide() {
    return {{QVPM_KEY_MERGE_MODE_SIDE, 0},
            {QVPM_KEY_MERGE_MODE_POSITION, 0},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE1, 0},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE2, 0}};
}

// Builds collections from real files in a temporary folder. The primitive library is loaded once
// for the suite, because JPEG compression needs it, while the folder and the counter are new for
// each test.
class ViewerCollection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES))); }
    // Runs even when an ASSERT leaves a test early, so a replaced volume query cannot leak into
    // the next test.
    void TearDown() override { setVolumeQuery({}); }

    // A handed-over record of `pages` pages with its working folder.
    QVHContentInfoRef record(int pages) {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        std::vector<QVHFileInfoRef> files;
        // Each record's pages in a folder of their own.
        stored = dir.filePath(QStringLiteral("stored%1").arg(++made));
        QDir().mkpath(stored);
        for (int i = 0; i < pages; ++i) {
            // Pages are named from 1, the same number that ends their object id, so p2 is in
            // 2.jpg. Neighbouring pages differ in colour.
            const QString p = writePage(stored + QStringLiteral("/%1.jpg").arg(i + 1), colours[i % 4]);
            auto f = QVHFileInfo::make(QStringLiteral("x-qvstore://S/Page/p%1").arg(i + 1), 0, 0,
                                       QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(p), 1);
            // The info is made with zeros and an empty date, so refresh() has to come after the
            // page file has been written.
            f->refresh();
            files.push_back(f);
        }
        QDir().mkpath(dir.filePath("handover"));
        auto content = QVHContentInfo::make(
            QStringLiteral("C1"), QVHContentType::receipt, QStringLiteral("Receipt"), QDateTime(),
            QDateTime(), QUrl::fromLocalFile(stored + u'/'),
            QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), pages),
            files, QVHSaveType::saveAs, QUrl::fromLocalFile(dir.filePath("handover") + u'/'), std::nullopt);
        // ASSERT macros need a function returning void, so this check can only record the failure
        // and go on.
        EXPECT_TRUE(QVHContentInfo::createDummyFileFor(*content));
        return content;
    }
    // Goes through the general factory and then casts. The result is null if the factory chose
    // another class, which is why tests check it before use.
    QVPMJpegCollectionRef collection(int pages) {
        return std::dynamic_pointer_cast<QVPMJpegCollection>(QVPMFile::qvpmFileFrom(record(pages)));
    }
    // Page numbers in list order. Numbers stay with their pages when the list changes, so
    // comparing them shows both what is left and where it stands.
    static QList<uint64_t> numbers(const QVPMCollection& c) {
        QList<uint64_t> out;
        for (const QVariantMap& e : c.pageEntrys())
            out << QVPMPageEntry(e).pageNumber();
        return out;
    }
    // a and b are positions in the current list, counted from 0, not page numbers. Both must
    // exist, since the looked-up entries are dereferenced unchecked. The options are those of
    // sideBySide().
    static bool merge(QVPMCollection& c, uint64_t a, uint64_t b, int* error = nullptr) {
        int e = 0;
        const bool ok = c.replacePageEntryByMerge(*c.pageEntryAtIndex(a), *c.pageEntryAtIndex(b),
                                                  sideBySide(), error ? error : &e);
        return ok;
    }
    QTemporaryDir dir;
    QString stored; // the pages of the last record made
    // Gives each record its own folder, stored1, stored2 and so on, so a second collection in the
    // same test does not meet the first one's files.
    int made = 0;
};

TEST_F(ViewerCollection, ARecordOfFileTypeThreeOpensAsACollectionOfItsPages) {
    const auto c = collection(3);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fileType(), QVHFileInfo::UTI_JpegCollection);
    EXPECT_EQ(c->displayName(), "Receipt");
    EXPECT_EQ(numbers(*c), (QList<uint64_t>{1, 2, 3}));
    EXPECT_EQ(QVPMPageEntry(*c->pageEntryAtIndex(0)).contentMOID(), "x-qvstore://S/Page/p1");
    // Three pages have positions 0 to 2; position 3 gives an empty result rather than an error.
    EXPECT_FALSE(c->pageEntryAtIndex(3));
    EXPECT_TRUE(c->isSupportFile(nullptr));
    EXPECT_TRUE(c->isMultiImage());
    // Inserting at or beyond the count appends; a lookup by a number no longer there finds nothing.
    const QVariantMap extra =
        QVPMPageEntry::newPageEntry(9, QString(), false, {}, {}, {}, std::nullopt, true, {});
    c->insertPageEntry(extra, 3);
    c->insertPageEntry(QVPMPageEntry::newPageEntry(10, {}, false, {}, {}, {}, std::nullopt, true, {}), 99);
    EXPECT_EQ(numbers(*c), (QList<uint64_t>{1, 2, 3, 9, 10}));
    c->removePageEntry(extra);
    // Removing the same entry again finds no page 9 and must leave the other pages alone.
    c->removePageEntry(extra);
    EXPECT_EQ(c->indexOfPageEntry(extra), -1);
    EXPECT_EQ(numbers(*c), (QList<uint64_t>{1, 2, 3, 10}));
}

TEST_F(ViewerCollection, MergesReplaceTheirPagesAndTheLastOneIsUndone) {
    const auto c = collection(3);
    ASSERT_TRUE(c);
    // Pages 1 and 3 are merged. The new page gets the next unused number, 4. The later source
    // stood at position 2, so the result goes to position 1, after page 2.
    ASSERT_TRUE(merge(*c, 0, 2));
    EXPECT_EQ(numbers(*c), (QList<uint64_t>{2, 4}));
    const QVPMPageEntry merged(*c->pageEntryAtIndex(1));
    EXPECT_TRUE(merged.isUnsaved());
    // The merged picture is written at once to a temporary file named after its page number.
    EXPECT_EQ(QFileInfo(merged.pageTmpFile()).fileName(), "4.jpg");
    EXPECT_FALSE(merged.thumbnail().isNull());
    ASSERT_TRUE(c->undo());
    EXPECT_EQ(numbers(*c), (QList<uint64_t>{1, 2, 3}));
    // Undo also deletes the file of the merge. The entry was taken before the undo, so its path is
    // still known here.
    EXPECT_FALSE(QFile::exists(merged.pageTmpFile()));
    EXPECT_FALSE(c->undo()) << "one level of undo";

    // The merged page stands where the later source was, less one: [5, 3, 4]. A second merge
    // replaces the first's undo; three merges in four pages number 5, 6 and 7.
    const auto four = collection(4);
    ASSERT_TRUE(merge(*four, 0, 1));
    EXPECT_EQ(numbers(*four), (QList<uint64_t>{5, 3, 4}));
    // Position 0 now holds merged page 5, so this merges a merge: 5 and 3 become 6, leaving page 4
    // behind it.
    ASSERT_TRUE(merge(*four, 0, 1));
    EXPECT_EQ(numbers(*four), (QList<uint64_t>{6, 4}));
    // Only the second merge is taken back. Page 5 returns to the list, but the pages it was made
    // from can no longer be restored.
    ASSERT_TRUE(four->undo());
    EXPECT_EQ(numbers(*four), (QList<uint64_t>{5, 3, 4}));
    EXPECT_FALSE(four->undo());
    // A new collection is needed because the one above has no undo left and has already used
    // number 6. Here the list goes [5, 3, 4], [6, 4], [7].
    const auto fresh = collection(4);
    ASSERT_TRUE(merge(*fresh, 0, 1));
    ASSERT_TRUE(merge(*fresh, 0, 1));
    ASSERT_TRUE(merge(*fresh, 0, 1));
    EXPECT_EQ(numbers(*fresh), (QList<uint64_t>{7}));
    // The count still tells the four pages of the record, although the list holds one entry; the
    // multi-page state follows the same rule.
    EXPECT_EQ(fresh->pageCount(), 4u);
    EXPECT_TRUE(fresh->isMultiImage()) << "after its pages were merged into one";
}

TEST_F(ViewerCollection, TheFileStatusTellsAGonePageFromARewrittenOne) {
    const auto c = collection(3);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->checkFileStatus(), 0);
    // Rewritten: another file under the same name, written aside and moved over the old one as an
    // editor saves. Written after a removal it could take the freed file number within the same
    // timestamp tick, at the same size, and nothing on disk would tell the two apart.
    const QString replacement = writePage(dir.filePath(QStringLiteral("2-new.jpg")), Qt::black);
    ASSERT_FALSE(replacement.isEmpty());
    // QFile::rename() refuses an existing target, so the old page is removed just before the move.
    // The replacement already exists by then and has a file number of its own.
    ASSERT_TRUE(QFile::remove(stored + "/2.jpg"));
    ASSERT_TRUE(QFile::rename(replacement, stored + "/2.jpg"));
    EXPECT_EQ(c->checkFileStatus(), 1);
    // Making another collection moves `stored` to a new folder, so the removal below hits this
    // collection and not the one above.
    const auto other = collection(2);
    QFile::remove(stored + "/2.jpg");
    EXPECT_EQ(other->checkFileStatus(), 2);
}

TEST_F(ViewerCollection, TheDocumentThumbnailCarriesTheMultiPageMarkAtItsPlace) {
    // At 84 the mark ends exactly at the right edge, since 52 + 32 = 84. At 120 it keeps its
    // distance from the left, which shows that it is not tied to the right edge.
    for (int size : {84, 120}) {
        const auto c = collection(2);
        const QImage thumb = c->newThumbnailImage(size);
        ASSERT_EQ(thumb.size(), QSize(size, size));
        const QRect mark = QVPMJpegCollection::multiPageIconRect(size);
        // The position is defined from the lower left corner, while QImage counts rows from the
        // top, so y becomes size - 32: 52 for 84 and 88 for 120.
        EXPECT_EQ(mark, QRect(52, size - 32, 32, 32)) << "(52, 0, 32, 32) from the lower left";
        // The mark's outline is drawn inside its rectangle and nowhere beside it.
        bool inside = false;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                inside = inside || qGray(thumb.pixel(x, y)) < 100;
        EXPECT_TRUE(inside) << size;
        // The overload for one page with false as its last argument draws no mark, which gives a
        // picture to compare with at the mark's centre.
        const QImage plain = c->newThumbnailImage(size, *c->pageEntryAtIndex(0), false);
        EXPECT_NE(plain.pixel(mark.center()), thumb.pixel(mark.center())) << size;
    }
    // With a single page the document thumbnail must equal the unmarked page thumbnail pixel for
    // pixel.
    const auto one = collection(1);
    const QImage single = one->newThumbnailImage(84);
    EXPECT_EQ(single, one->newThumbnailImage(84, *one->pageEntryAtIndex(0), false));
}

TEST_F(ViewerCollection, ASaveListsItsPagesAndChecksSpaceAndFilesFirst) {
    auto c = collection(3);
    const QString target = dir.filePath("handover/Results/Receipt.jpg");
    // The results folder is created here, before the save is asked to write into it.
    QDir().mkpath(QFileInfo(target).path());
    int error = 0;
    const QString saved = c->contentFileUrlBySaveToURL(target, &error);
    ASSERT_FALSE(saved.isEmpty()) << error;
    // The save returns the path of a content file, not of a picture. Reading it back shows what a
    // receiver of the result would see.
    auto result = QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(saved));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), "Receipt");
    EXPECT_EQ(result->fileInfo()->pageCount(), 3);
    ASSERT_EQ(result->subDocuments().size(), 3u);
    // Saved pages keep their order, and each keeps the object id of the stored page it came from.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(qvh::lastPathComponent(result->subDocuments()[size_t(i)]->fileURL()),
                  QStringLiteral("%1.jpg").arg(i + 1));
        EXPECT_EQ(result->subDocuments()[size_t(i)]->strObjectID().value_or(""),
                  QStringLiteral("x-qvstore://S/Page/p%1").arg(i + 1));
    }

    // After merging pages 1 and 2: [merged 4.jpg without a copy and without an id, page 3 copied].
    c = collection(3);
    // Merging positions 0 and 1 of three pages leaves [4, 3], so the result must list two pages in
    // that order.
    ASSERT_TRUE(merge(*c, 0, 1));
    const QString mergedFile = QVPMPageEntry(*c->pageEntryAtIndex(0)).pageTmpFile();
    const QString again = c->contentFileUrlBySaveToURL(dir.filePath("handover/Results/Merged.jpg"), &error);
    ASSERT_FALSE(again.isEmpty()) << error;
    result = QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(again));
    ASSERT_EQ(result->subDocuments().size(), 2u);
    EXPECT_EQ(qvh::lastPathComponent(result->subDocuments()[0]->fileURL()), "4.jpg");
    // The merged page matches no stored page, so its id is absent; the untouched page 3 keeps its
    // own.
    EXPECT_FALSE(result->subDocuments()[0]->strObjectID());
    EXPECT_EQ(qvh::lastPathComponent(result->subDocuments()[1]->fileURL()), "3.jpg");
    EXPECT_EQ(result->subDocuments()[1]->strObjectID().value_or(""), "x-qvstore://S/Page/p3");
    EXPECT_EQ(QFileInfo(mergedFile).fileName(), "4.jpg");

    // `before` spoils one condition after the collection has been made, and `code` is the error
    // the save must then report.
    struct Case {
        const char* name;
        std::function<void(QVPMJpegCollection&)> before;
        int code;
    };
    const Case cases[] = {
        {"a page file gone", [this](QVPMJpegCollection&) { QFile::remove(stored + "/2.jpg"); }, -2001},
        {"free space below the pages plus 512 KiB",
         [](QVPMJpegCollection&) {
             // 60000 bytes are less than the 512 KiB reserve alone, so the save fails whatever the
             // size of the pages.
             setVolumeQuery([](const QString&, uint64_t* free) {
                 *free = 3 * 20000;
                 return true;
             });
         },
         -3001},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = collection(3);
        // The first case reads `stored` only when it is called, so it removes a page of the
        // collection made one line up.
        k.before(*d);
        // The working folder is remembered before the save so that it can be listed afterwards. It
        // must hold no files, which proves that the checks come before the first copy.
        const QString folder = d->tmpSaveDirURL();
        int code = 0;
        EXPECT_TRUE(
            d->contentFileUrlBySaveToURL(dir.filePath("handover/Results/Failed.jpg"), &code).isEmpty());
        EXPECT_EQ(code, k.code);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "nothing copied";
        // TearDown runs only after the whole loop, so the query is put back here for the next
        // case.
        setVolumeQuery({});
    }
}

TEST_F(ViewerCollection, AFileMergeTakesAnotherCollectionOnly) {
    const auto a = collection(1);
    const auto b = collection(1);
    int error = 0;
    const QString pdfPath = dir.filePath("x.pdf");
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // A few bytes of PDF are enough for a partner that is not a collection. The merge must refuse
    // it with an empty path and -1001.
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();
    const QVPMFileRef other = QVPMFile::initWithUrl(pdfPath);
    EXPECT_TRUE(a->contentFileUrlByMergeWith(other.get(), sideBySide(),
                                             dir.filePath("handover/Results/M.jpg"), &error)
                    .isEmpty());
    EXPECT_EQ(error, -1001);
    // The refused call used the same target name, and the valid merge must still succeed with it.
    const QString merged =
        a->contentFileUrlByMergeWith(b.get(), sideBySide(), dir.filePath("handover/Results/M.jpg"), &error);
    ASSERT_FALSE(merged.isEmpty()) << error;
    const auto result = QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(merged));
    ASSERT_EQ(result->subDocuments().size(), 1u);
    // Page numbers start again at 1 in the new content, unlike a merge inside a collection, which
    // continues after the existing pages.
    EXPECT_EQ(qvh::lastPathComponent(result->subDocuments()[0]->fileURL()), "1.jpg");
}

} // namespace
