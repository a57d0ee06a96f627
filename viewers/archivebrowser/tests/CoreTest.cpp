/*
 * Tests the parts that need no stored document: name and file checks, the undo stacks, the naming
 * of JPEG results, the password cipher and the zoom. Files are made only in temporary folders that
 * vanish with the test. Each test stands alone and shares no state with the others.
 */
#include "qv/archivebrowser/OVChecker.h"
#include "qv/archivebrowser/OVResultNames.h"
#include "qv/archivebrowser/OVUndoManager.h"

#include <qv/defaults/StoredPassword.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::archivebrowser {
namespace {

TEST(ArchiveBrowserChecks, BlankAndNameLength) {
    struct Case {
        QString text;
        bool blank;
    };
    // Ideographic space, line separator and next-line count as blank, but the no-break space does
    // not. Text with a letter between spaces is not blank either.
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral(" \t\n\r"), true},
        {QString(QChar(0x3000)) + QChar(0x2028), true},
        {QString(QChar(0x0085)), true},
        {QString(QChar(0x00A0)), false},
        {QStringLiteral(" a "), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVChecker::isBlank(c.text), c.blank) << c.text.toStdString();

    EXPECT_TRUE(OVChecker::isValidFileNameLengthFor(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(OVChecker::isValidFileNameLengthFor(QString(256, QLatin1Char('a'))));
    // The empty name is refused as well, so the valid lengths run from 1 to 255.
    EXPECT_FALSE(OVChecker::isValidFileNameLengthFor(QString()));
    // A precomposed accented letter counts twice: 128 of them are 256 characters decomposed.
    EXPECT_TRUE(OVChecker::isValidFileNameLengthFor(QString(127, QChar(0x00E9))));
    EXPECT_FALSE(OVChecker::isValidFileNameLengthFor(QString(128, QChar(0x00E9))));

    EXPECT_TRUE(OVChecker::isPermitLauncher(LauncherKind::HomeApplication));
    EXPECT_TRUE(OVChecker::isPermitLauncher(LauncherKind::Organizer));
    EXPECT_FALSE(OVChecker::isPermitLauncher(LauncherKind::Manager));
    EXPECT_FALSE(OVChecker::isPermitLauncher(LauncherKind::Other));
}

TEST(ArchiveBrowserChecks, FileTypesAndTemporaryPaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The returned path is ready to read, because the file object closes and flushes when the
    // lambda ends.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_EQ(OVUtility::fileType(write("a.pdf", "%PDF-1.4\n")), 1);
    EXPECT_EQ(OVUtility::fileType(write("a.jpg", "\xFF\xD8\xFF\xE0rest")), 2);
    // Type 0 covers whatever is neither PDF nor JPEG: another image format, a folder or a file
    // that does not exist.
    EXPECT_EQ(OVUtility::fileType(write("a.png", "\x89PNG\r\n\x1A\n")), 0);
    EXPECT_EQ(OVUtility::fileType(dir.path()), 0);
    EXPECT_EQ(OVUtility::fileType(dir.filePath("absent.jpg")), 0);

    const QString temp = OVUtility::uniqueTempFilePathWithFileExtension(dir.path(), QStringLiteral("jpg"));
    EXPECT_TRUE(temp.startsWith(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(temp.endsWith(QLatin1String(".jpg")));
    // Only a name is handed out and no file is created, so two calls in a row must still differ.
    // Without a folder the result is empty.
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_NE(temp, OVUtility::uniqueTempFilePathWithFileExtension(dir.path(), QStringLiteral("jpg")));
    EXPECT_TRUE(OVUtility::uniqueTempFilePathWithFileExtension(QString(), QStringLiteral("jpg")).isEmpty());

    EXPECT_TRUE(OVUtility::removeFile(dir.filePath("a.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.jpg")));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(OVUtility::removeFile(dir.filePath("absent.jpg")));
}

TEST(ArchiveBrowserUndo, NineOfTenRunsCanBeUndoneAndRedone) {
    OVUndoManager undo;
    bool enabled = true;
    undo.setUndoButton([&](bool on) { enabled = on; });
    // Setting the callback reports the state at once, which turns the flag from true to false
    // before any step exists.
    EXPECT_FALSE(enabled);
    int value = 0;
    for (int run = 1; run <= 10; ++run) {
        // Both closures copy their numbers, so each step keeps its own pair; run 3 goes back to 2
        // and forward to 3.
        const int before = value;
        value = run;
        undo.registerStep({[&value, before] { value = before; }, [&value, run] { value = run; }});
    }
    EXPECT_EQ(undo.undoCount(), 9u);
    EXPECT_TRUE(enabled);
    // The steps of runs 10 down to 2 are undone, and the last of them restores the value from
    // before run 2, which is 1.
    for (int i = 0; i < 9; ++i)
        undo.undo();
    EXPECT_EQ(value, 1); // the first run is past the nine levels
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(undo.canUndo());
    // The step undone last is redone first, so this is run 2 again.
    undo.redo();
    EXPECT_EQ(value, 2);
    EXPECT_EQ(undo.undoCount(), 1u);
    // A new step drops what could be redone.
    undo.registerStep({[] {}, [] {}});
    EXPECT_FALSE(undo.canRedo());
    undo.removeAllActions();
    EXPECT_EQ(undo.undoCount(), 0u);
    EXPECT_FALSE(enabled);
}

TEST(ArchiveBrowserNames, JpegPagesTakeFreeNumberedNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty files are enough, since only the existence of a path matters to the naming.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "b_1.jpg", "p.jpeg"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList stored{dir.filePath("a.jpg"), dir.filePath("b.jpg"), dir.filePath("c.jpg")};
    // b_1.jpg exists, so the counter moves on to 2 for b; c then starts at 3 although c_1.jpg is
    // free.
    EXPECT_EQ(jpegResultFileNames(stored), (QStringList{"a.jpg", "b_2.jpg", "c_3.jpg"}));
    // The extension of a numbered name is .jpg even when the stored file ends in .jpeg.
    EXPECT_EQ(jpegResultFileNames({dir.filePath("a.jpg"), dir.filePath("p.jpeg")}),
              (QStringList{"a.jpg", "p_1.jpg"}));
}

// The non-ASCII letter shows that the text survives the trip through bytes and back.
TEST(ArchiveBrowserCipher, StoredPasswordsOpenBothWays) {
    const QString key = QStringLiteral("5E2A9C7B1D4F6083A5C7E9B2D4F61A3C");
    const std::optional<QString> sealed = qv::aes256Encrypt(QStringLiteral("pässwort 1"), key);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(*sealed, sealed->toLower());
    // Two hex digits stand for a byte, so a multiple of 32 digits means whole AES blocks of 16
    // bytes.
    EXPECT_EQ(sealed->size() % 32, 0);
    EXPECT_EQ(qv::aes256Decrypt(*sealed, key), QStringLiteral("pässwort 1"));
    EXPECT_EQ(qv::openStoredPassword(*sealed, key), QStringLiteral("pässwort 1"));
    EXPECT_NE(qv::aes256Decrypt(*sealed, QStringLiteral("00000000000000000000000000000000")),
              QStringLiteral("pässwort 1"));
    // A key of 33 characters is refused instead of being cut to length.
    EXPECT_FALSE(qv::aes256Encrypt(QStringLiteral("x"), QString(33, QLatin1Char('A'))));
}

} // namespace
} // namespace qv::archivebrowser

#include "qv/archivebrowser/OVZoom.h"

namespace qv::archivebrowser {
namespace {

TEST(ArchiveBrowserZoom, FitFirstThenStepsCarriedAcrossPages) {
    OVZoom zoom;
    // Fitting is not offered before a page has been shown.
    EXPECT_FALSE(zoom.isFitToSizeEnabled());
    // A page of 1000 × 500 points in a pane of 600 × 600: fitted at 0.6.
    zoom.showPage({1000, 500}, {600, 600});
    EXPECT_TRUE(zoom.isStayFitToSize());
    EXPECT_NEAR(zoom.scale(), 0.6, 1e-6);
    // The fitted scale lies between two steps, so zooming goes to the neighbour on either side,
    // 0.75 or 0.5.
    EXPECT_DOUBLE_EQ(zoom.nextScale(), 0.75);
    EXPECT_DOUBLE_EQ(zoom.lastScale(), 0.5);
    zoom.zoomIn();
    EXPECT_DOUBLE_EQ(zoom.scale(), 0.75);
    EXPECT_FALSE(zoom.isStayFitToSize());
    // The next page keeps the zoom.
    zoom.showPage({200, 300}, {600, 600});
    EXPECT_DOUBLE_EQ(zoom.scale(), 0.75);
    // More presses than there are steps left, to show that the scale stops at the end and the
    // button goes off.
    for (int i = 0; i < 12; ++i)
        zoom.zoomIn();
    EXPECT_DOUBLE_EQ(zoom.scale(), 4.0);
    EXPECT_FALSE(zoom.isZoomInEnabled());
    EXPECT_TRUE(zoom.isZoomOutEnabled());
    for (int i = 0; i < 12; ++i)
        zoom.zoomOut();
    EXPECT_NEAR(zoom.scale(), 0.1, 1e-6);
    EXPECT_FALSE(zoom.isZoomOutEnabled());
    // A fit beyond the ends is held to them; fitting again follows the pane.
    zoom.showPage({10, 10}, {600, 600});
    zoom.fitToSize();
    EXPECT_DOUBLE_EQ(zoom.scale(), 4.0);
    // Still in fitted mode, so the new page is fitted at once: 600 / 100000 = 0.006, raised to the
    // lowest step.
    zoom.showPage({100000, 100000}, {600, 600});
    EXPECT_NEAR(zoom.scale(), 0.1, 1e-6);
    zoom.showPage({1000, 1000}, {600, 600});
    // Halving the pane takes the fitted scale from 0.6 to 0.3 without a new page being shown.
    zoom.setRoom({300, 300});
    EXPECT_NEAR(zoom.scale(), 0.3, 1e-6);
}

} // namespace
} // namespace qv::archivebrowser
