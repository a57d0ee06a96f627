// The viewer's file rules: support checks, merge rules, arithmetic, creator tags, keywords and
// save paths.

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/ViewerServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qv::pageviewer;
using FC = QVPMFileController;

TEST(ViewerFileRules, SupportChecks) {
    EXPECT_TRUE(FC::checkContentCreator(QStringLiteral("Quvindra Zove #Raven")));
    EXPECT_FALSE(FC::checkContentCreator(QStringLiteral("quvindra zove"))); // the brand word in lower case
    EXPECT_FALSE(FC::checkContentCreator(QString()));

    // One-bit pages pass up to 1210 dpi and deeper ones up to 610, both limits included. A
    // resolution of 0, a depth of 0 and a missing depth all fail.
    struct Resolution {
        QVariant dpi, depth;
        bool passes;
    } resolutions[] = {
        {1200, 1, true},  {1210, 1, true}, {1211, 1, false}, {1200, 8, false},         {610, 24, true},
        {611, 24, false}, {0, 8, false},   {300, 0, false},  {300, QVariant(), false},
    };
    QStringList lines;
    // The sink is shared by the whole process and holds a reference to lines. It must be removed
    // again below, before lines goes out of scope, or a later log call would write to a dead
    // object.
    setLogSink([&](const QString& line) { lines << line; });
    setLogLevel(kLogInfo);
    for (const Resolution& r : resolutions) {
        QVariantMap m{{QVPM_KEY_IMAGE_DPI_WIDTH, r.dpi}, {QVPM_KEY_IMAGE_DPI_HEIGHT, r.dpi}};
        // The missing depth is tested as an absent key, not as a key with an invalid value.
        if (r.depth.isValid()) m.insert(QVPM_KEY_IMAGE_DEPTH, r.depth);
        EXPECT_EQ(FC::checkResolution(m), r.passes) << r.dpi.toInt() << " dpi, depth " << r.depth.toInt();
    }
    setLogLevel(kLogNothing);
    setLogSink({});
    EXPECT_TRUE(lines.contains(QStringLiteral("[WRN] [checkResolution]doesn't support:[300 300]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[WRN] [checkResolution]no image info!")));

    // The limit of 1073741824 bytes is itself allowed, one byte more is not, and an empty file is
    // refused.
    EXPECT_TRUE(FC::checkJpgFileSize(qint64(1073741824)));
    EXPECT_FALSE(FC::checkJpgFileSize(qint64(1073741825)));
    EXPECT_FALSE(FC::checkJpgFileSize(0));
    // The size must be held as a number; a string of digits does not count.
    EXPECT_FALSE(FC::checkPdfFileSize(QStringLiteral("12")));
    EXPECT_TRUE(FC::checkPdfFileSize(qint64(600000000)));
    EXPECT_EQ(FC::supportUTIs(kKindPdf), QStringList{QStringLiteral("com.adobe.pdf")});
    EXPECT_EQ(FC::supportUTIs(kKindJpeg).size(), 3);
    EXPECT_TRUE(FC::supportUTIs(7).isEmpty());
}

TEST(ViewerFileRules, WhichPagesMerge) {
    const QString ours = QStringLiteral("Quvindra Zove #Raven");
    // A null creator stands for the brand's own one, so most cases need only a size. To test a
    // foreign creator, pass its text.
    const auto doc = [&](QSizeF mm, int cls = 1, QString creator = {}, bool supported = true) {
        return MergeCandidate{cls, supported, creator.isNull() ? ours : creator, mm};
    };
    // The long sides differ by 436 - 420.9 = 15.1 mm in the first case, which passes, and by 437 -
    // 420.9 = 16.1 in the second, which does not. Two foreign pages may merge, while one of each
    // may not. An unsupported page is refused with the error left at 0, so callers must check the
    // result itself.
    struct Case {
        const char* name;
        MergeCandidate a, b;
        bool merges;
        int error;
    } cases[] = {
        {"sides within 16 mm", doc({297.9, 420.9}), doc({300.5, 436}), true, 0},
        {"long sides 17 mm apart", doc({297.9, 420.9}), doc({300.5, 437}), false, kErrSizeDiffers},
        {"two kinds", doc({210, 297}, 0), doc({210, 297}, 1), false, kErrDifferentKinds},
        {"one not ours", doc({210, 297}), doc({210, 297}, 1, QStringLiteral("Other")), false, kErrNotOurs},
        {"neither ours", doc({210, 297}, 1, QStringLiteral("A")), doc({210, 297}, 1, QStringLiteral("B")),
         true, 0},
        {"too long", doc({300, 454}), doc({300, 454}), false, kErrPageSize},
        {"A3 side by side", doc({297, 420}), doc({297, 420}), true, 0},
        {"not supported", doc({210, 297}, 1, {}, false), doc({210, 297}), false, 0},
        {"merged page too wide", doc({314, 314}), doc({314, 314}), false, kErrPageSize},
    };
    for (const Case& c : cases) {
        QVariantMap mode;
        int error = 0;
        EXPECT_EQ(FC::canBeMerged(c.a, c.b, &mode, &error), c.merges) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(ViewerFileRules, DefaultMergeMode) {
    // The first page decides the layout and is never turned; the second is turned by -90 when its
    // orientation differs. The last case shows that a square first page counts as landscape: the
    // pages are stacked and the portrait second one is turned.
    struct Case {
        QSizeF a, b;
        int position, rotate2;
    } cases[] = {
        {{420, 297}, {420, 297}, 1, 0},   // two landscape pages: one above the other
        {{210, 297}, {297, 210}, 0, -90}, // portrait then landscape: side by side, second turned
        {{210, 297}, {210, 297}, 0, 0},
        {{300, 300}, {210, 297}, 1, -90},
    };
    for (const Case& c : cases) {
        QVariantMap mode;
        FC::judgeMergeMode(c.a, c.b, &mode);
        EXPECT_EQ(mode.value(QVPM_KEY_MERGE_MODE_POSITION).toInt(), c.position);
        EXPECT_EQ(mode.value(QVPM_KEY_ROTATE_DEGREE_IMAGE2).toInt(), c.rotate2);
        EXPECT_EQ(mode.value(QVPM_KEY_ROTATE_DEGREE_IMAGE1).toInt(), 0);
        EXPECT_EQ(mode.value(QVPM_KEY_MERGE_MODE_SIDE).toInt(), 0);
    }
    // Side by side, two A3 pages measure 594 x 420 and fit.
    EXPECT_TRUE(FC::isAllowableSizeAfterMerge({297, 420}, {297, 420}, 0));
    EXPECT_FALSE(FC::isAllowableSizeAfterMerge({297, 420}, {297, 420}, 1)); // 840 high
    // The width of 400 would fit, but the height is that of the taller page, 567, and that is too
    // much although 594 passes as a width above.
    EXPECT_FALSE(FC::isAllowableSizeAfterMerge({200, 567}, {200, 300}, 0));
}

TEST(ViewerFileRules, ResolutionAndSizeArithmetic) {
    EXPECT_EQ(FC::pixelAfterDpiChanged(1001, 300, 200), 668u); // 667.33 rounded up
    EXPECT_EQ(FC::pixelAfterDpiChanged(1001, 300, 300), 1001u);
    // Each axis takes the larger of the two values and is then capped: 300.7 and 400 give 400,
    // while 1200 and 400 give 600 under a limit of 600.
    EXPECT_EQ(FC::dpiAfterMerged({300.7, 600}, {400, 200}, 600), QSizeF(400, 600));
    EXPECT_EQ(FC::dpiAfterMerged({1200, 600}, {400, 200}, 600), QSizeF(600, 600));
    // Odd multiples of 90 swap the sides, also when negative; 180 leaves them.
    EXPECT_EQ(FC::sizeRotated({3, 5}, -270), QSizeF(5, 3));
    EXPECT_EQ(FC::sizeRotated({3, 5}, 180), QSizeF(3, 5));
    // Without the flag the whole image fits inside: a scale of 0.5 gives 100 x 50, centred with 25
    // above. With the flag the image covers the area, here 200 x 100 from the same corner. An
    // empty image size returns the area itself.
    EXPECT_EQ(FC::scaleImageSize({200, 100}, {0, 0, 100, 100}, 0, false), QRectF(0, 25, 100, 50));
    EXPECT_EQ(FC::scaleImageSize({200, 100}, {0, 0, 100, 100}, 0, true), QRectF(0, 0, 200, 100));
    EXPECT_EQ(FC::scaleImageSize({0, 0}, {0, 0, 10, 10}, 0, false), QRectF(0, 0, 10, 10));

    QImage page(600, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    QVariantMap m;
    // At 300 dpi the page is above the preview's 200, so 600 x 300 pixels shrink to 400 x 200. The
    // colour model given here is not carried into the preview.
    FC::addImageInfo({300, 300}, {600, 300}, 32, QStringLiteral("RGB"), page, &m);
    const QVariantMap preview = FC::newImageInfoForPreview(m);
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 400);
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), 200);
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt(), 200);
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_OBJECT).value<QImage>().size(), QSize(400, 200));
    EXPECT_FALSE(preview.contains(QVPM_KEY_IMAGE_COLOR_MODEL));
    QVariantMap small;
    FC::addImageInfo({200, 150}, {600, 300}, 8, QString(), QVariant(), &small);
    EXPECT_TRUE(FC::newImageInfoForPreview(small).isEmpty()); // needs no reduction
}

TEST(ViewerFileRules, CreatorTagsAndKeywords) {
    // The "(W)" is dropped before the tags are compared, so the first pair counts as equal. Two
    // different known tags give the first one with an M added, and an unknown first tag comes back
    // trimmed with no M. Without a tag on either page there is no merged tag.
    struct Tags {
        const char *a, *b, *merged;
    } tags[] = {
        {"Quvindra Zove #Raven (W)", "Quvindra Zove #Raven", "#Raven"},
        {"Quvindra Zove #Wren", "Quvindra Zove #Wren", "#Wren"}, // equal tags are not normalised
        {"Quvindra Zove #Wren", "Quvindra Zove #Robin", "#WrenM"},
        {"Quvindra Zove #Unknown\n", "Quvindra Zove #Robin", "#Unknown"},
        {"Quvindra Zove", "Quvindra Zove #Robin", nullptr},
    };
    for (const Tags& t : tags) {
        const QString merged = FC::mergeDeviceType(QLatin1String(t.a), QLatin1String(t.b));
        // The last case needs a null string, which QString tells apart from an empty one, hence
        // isNull.
        if (t.merged)
            EXPECT_EQ(merged, QLatin1String(t.merged)) << t.a;
        else
            EXPECT_TRUE(merged.isNull()) << t.a;
    }
    EXPECT_EQ(FC::getDeviceTypeFormated(QStringLiteral("#robin (W)")), QStringLiteral("#Robin"));

    // All keywords together are held to 512 characters: the first takes 300, so the second is cut
    // to 212.
    const QStringList a{QString(300, u'a')}, b{QString(300, u'b')};
    const QStringList merged = FC::mergeKeywords(&a, &b);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].size(), 300);
    EXPECT_EQ(merged[1], QString(212, u'b'));
    const QStringList spaced{QStringLiteral("  one "), QStringLiteral("   "), QStringLiteral("two\n")};
    EXPECT_EQ(FC::mergeKeywords(&spaced, nullptr), QStringList({"one", "two"}));
    // When the 512 characters are used up exactly, the next keyword is dropped, leaving no empty
    // entry behind.
    const QStringList exact{QString(512, u'x'), QStringLiteral("more")};
    EXPECT_EQ(FC::mergeKeywords(&exact, nullptr), QStringList{QString(512, u'x')});
    EXPECT_TRUE(FC::mergeKeywords(nullptr, nullptr).isEmpty());
}

TEST(ViewerFileRules, SavePathsAndErrors) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // An empty file is enough to block the path, since only its existence matters.
    QFile existing(dir.filePath(QStringLiteral("out/taken.pdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("/sub")));
    struct Case {
        QString path;
        bool accepted;
        int error;
    } cases[] = {
        {folder + QStringLiteral("/new.pdf"), true, 0},
        {folder + QStringLiteral("/sub"), true, 0}, // a folder at the path is no obstacle
        {folder + QStringLiteral("/taken.pdf"), false, kErrFileExists},
        {dir.filePath(QStringLiteral("missing/new.pdf")), false, kErrFolderMissing},
        {QString(), false, kErrParameter},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_EQ(!FC::checkSavedFileUrl(c.path, &error).isEmpty(), c.accepted) << qPrintable(c.path);
        EXPECT_EQ(error, c.error) << qPrintable(c.path);
    }
    // A plain file where the folder should be is reported as a missing folder.
    EXPECT_EQ(FC::checkOutputFolder(existing.fileName()), kErrFolderMissing);
    EXPECT_EQ(FC::convertSystemErrorToViewerError(EACCES), kErrNotWritable);
    EXPECT_EQ(FC::convertSystemErrorToViewerError(ENOSPC), kErrDiskFull);
    // A system error with no viewer code of its own gives 0, so a 0 from here does not prove that
    // the system call succeeded.
    EXPECT_EQ(FC::convertSystemErrorToViewerError(ENOENT), 0);

    // The folder still holds taken.pdf and sub, so the removal has to work through its contents. A
    // second call finds nothing and returns false.
    EXPECT_TRUE(FC::cleanTempFile(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(FC::cleanTempFile(folder));
}
