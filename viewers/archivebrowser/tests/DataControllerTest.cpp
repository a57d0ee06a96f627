/*
 * Runs the data controller from loading a document's plists through processing, undo and saving,
 * on documents built afresh in a temporary folder. A test adds pages to a StoredContent, loads
 * their plists with a launcher kind, and then looks at the pages, the return codes and the files
 * written. Several tests damage or lock the stored files first, to check which error comes back
 * and what is left on disk. The saved PDFs are examined with the external tools qpdf and pdfinfo,
 * which have to be installed.
 */
#include "qv/archivebrowser/OVDataController.h"
#include "qv/archivebrowser/OVEngineController.h"

#include "StoredContent.h"
#include "qv/defaults/Defaults.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/plist/QtPlist.h"
#include "qvh/CropInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace qv::archivebrowser {
namespace {

// Gives each test its own temporary folder, removed with the fixture. Content, cache and results
// are kept in separate subfolders of it, so a test can look at each of them alone.
class ArchiveBrowserData : public testing::Test {
protected:
    // The library folder is put into the environment before the test body creates a controller.
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        ASSERT_TRUE(dir_.isValid());
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(ArchiveBrowserData, PagesAreReadInPageOrderFromLowerCasePlistsOnly) {
    StoredContent content(path("content"));
    // Added in the order 7, 2, so that the ascending order checked below cannot come from the
    // order of adding.
    content.addPage("seven", 7);
    content.addPage("two", 2);
    // A valid plist whose extension is in upper case; the folder listing must leave it out, hence
    // two entries and not three.
    QFile::copy(content.folder() + "/two.plist", content.folder() + "/other.PLIST");
    const QStringList plists = OVDataController::plistsInFolder(content.folder());
    ASSERT_EQ(plists.size(), 2);

    OVDataController data(path("cache"));
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    ASSERT_EQ(data.pages().size(), 2u);
    EXPECT_EQ(data.pages()[0].nPageIndex, 2);
    EXPECT_EQ(data.pages()[1].nPageIndex, 7);
    EXPECT_EQ(data.pages()[0].ovFileType, 2);
    EXPECT_EQ(data.pages()[0].nCompressQTbl, 389u);
    // Loading alone must not count as a change to be saved.
    EXPECT_FALSE(data.isResultsNeedSave());

    // A launcher that may not open the viewer, and no plists at all.
    OVDataController other(path("cache"));
    // The same plists were accepted above, so only the launcher kind can cause this refusal.
    EXPECT_EQ(other.loadPlists(plists, LauncherKind::Manager, content.folder()), kOVErrNoPage);
    EXPECT_EQ(other.loadPlists({}, LauncherKind::HomeApplication, content.folder()), kOVErrNoPlist);
}

// One bad page must refuse the whole document. Each case builds its own content, and the load must
// give the error code and keep no page, even where another page was good.
TEST_F(ArchiveBrowserData, BadDocumentsAreRefusedWhole) {
    struct Case {
        const char* what;
        std::function<QStringList(StoredContent&)> make;
    };
    const Case cases[] = {
        {"the first plist's crop mode decides: a finger-only plist in a book document",
         [](StoredContent& c) {
             // Page a is good by itself; it is the differing value of the second page that spoils
             // the document.
             return QStringList{c.addPage("a", 1, 3), c.addPage("b", 2, 5)};
         }},
        {"a PNG result", [](StoredContent& c) { return QStringList{c.addPage("a", 1, 3, "png")}; }},
        {"a result outside the content's folder",
         [this](StoredContent& c) {
             const QString plist = c.addPage("a", 1);
             // The file outside is a real copy of the page, so the plist is refused for where the
             // path points and not for a missing file.
             QFile::copy(c.folder() + "/a.jpg", path("outside.jpg"));
             QVariantMap m = qv::plist::readPlist(plist).toMap();
             QVariantMap record = m.value("Book Image Info").toList().front().toMap();
             record.insert("Result File Path", path("outside.jpg"));
             m.insert("Book Image Info", QVariantList{record});
             EXPECT_TRUE(qv::plist::writePlist(plist, m, qv::plist::Format::Xml));
             return QStringList{plist};
         }},
        {"a truncated plist",
         [](StoredContent& c) {
             const QString plist = c.addPage("a", 1);
             QFile f(plist);
             EXPECT_TRUE(f.open(QIODevice::ReadWrite));
             // Half of the XML is cut off, so the plist can no longer be parsed.
             f.resize(f.size() / 2);
             return QStringList{plist};
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case a folder of its own, so no files are left over from the case
        // before.
        StoredContent content(path(QString("content%1").arg(n++)));
        const QStringList plists = c.make(content);
        OVDataController data(path("cache"));
        EXPECT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), kOVErrNoPage)
            << c.what;
        EXPECT_TRUE(data.pages().empty()) << c.what;
    }
}

// A corpus of damaged plists (bytes flipped, cut short, lengthened; XML and binary), page plists
// and scan settings alike: every start ends with a code, none keeps a page of a refused document,
// and the stored content is never changed.
TEST_F(ArchiveBrowserData, MutatedPlistsEndTheStartWithACodeAndChangeNothing) {
    // Lists every file with the SHA-1 of its bytes, so that an added, removed or altered file
    // makes two snapshots differ. The list is sorted because the iterator promises no order.
    const auto snapshot = [](const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            files << file + u' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        files.sort();
        return files;
    };
    // A fixed seed repeats the same damage on each run, so a failing round can be run again.
    std::mt19937 random(20261231);
    int refused = 0;
    for (int round = 0; round < 120; ++round) {
        StoredContent content(path(QString("mutated%1").arg(round)));
        QStringList plists{content.addPage("a", 1), content.addPage("b", 2)};
        // Odd rounds use binary plists and the round modulo 3 picks the kind of damage, so 120
        // rounds give each of the six combinations 20 times.
        const bool binary = round % 2 == 1;
        const QStringList targets = plists + QStringList{content.folder() + "/settings/ScanSettings.plist"};
        if (binary)
            for (const QString& t : targets)
                ASSERT_TRUE(qv::plist::writePlist(t, qv::plist::readPlist(t), qv::plist::Format::Binary));
        // One of three files is damaged: either page plist or the scan settings.
        const QString victim = targets.at(int(random() % uint32_t(targets.size())));
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        switch (round % 3) {
        case 0: // flipped bytes
            // The bound is drawn anew on each pass, but it is at least 1, so one byte or more is
            // hit. The mask runs from 1 to 255 and is never 0, so each flip changes its byte.
            for (int i = 0; i < 1 + int(random() % 8); ++i)
                bytes[int(random() % uint32_t(bytes.size()))] ^= char(1 + random() % 255);
            break;
        case 1: // cut short
            // The new length is always below the old one, and may be 0, which leaves an empty
            // file.
            bytes.truncate(int(random() % uint32_t(bytes.size())));
            break;
        default: // bytes put in
            bytes.insert(int(random() % uint32_t(bytes.size())),
                         QByteArray(1 + int(random() % 16), char(random())));
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Taken after the damage, so that only what the controller does from here on can make a
        // difference.
        const QStringList before = snapshot(content.folder());
        OVDataController data(path("cache"));
        const int32_t code = data.loadPlists(plists, LauncherKind::HomeApplication, content.folder());
        SCOPED_TRACE(QString("round %1, %2, code %3").arg(round).arg(victim).arg(code).toStdString());
        // Some damage does no harm, so success is allowed too; what matters is that the load
        // returns a code and that a refusal keeps no pages.
        EXPECT_LE(code, 0);
        if (code != 0) {
            EXPECT_TRUE(data.pages().empty());
            ++refused;
        }
        // Cleaning up must work after a refused load as well, and must not reach into the stored
        // content.
        data.cleanupBeforeTerminate();
        EXPECT_EQ(snapshot(content.folder()), before);
    }
    // Guards the test itself: if no round were refused, the damage would have proved nothing.
    EXPECT_GT(refused, 0);
}

// A run that stops halfway must keep the pages already done, and one undo must take them back
// together.
TEST_F(ArchiveBrowserData, FailedRunsKeepWhatWasDoneAsOneStep) {
    StoredContent content(path("content"));
    const QStringList plists{content.addPage("a", 1), content.addPage("b", 2), content.addPage("c", 3)};
    int calls = 0;
    int failAt = 2;
    // Stands in for the page filter: the call numbered failAt reports a memory error, and the
    // others go on to the real engine. Both counters are captured by reference, so the test can
    // move the failure later.
    OVDataController data(path("cache"), [&](const QString& source, int page, const QString& destination,
                                             const QString& preview, const QString& password, int32_t q) {
        if (++calls == failAt) return int32_t(kOVErrMemory);
        return OVEngineController::defaultEngineController().doNewspaperBackgroundFilter(
            source, page, destination, preview, password, q);
    });
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    const QString stored = data.pages()[0].strCropImagePath;

    // The second of three fails: the first stays processed, and one step undoes it.
    OVDataController::RunResult run = data.eraseNewspaperBackgroundWithSelections({0, 1, 2});
    EXPECT_EQ(run.code, kOVErrMemory);
    EXPECT_EQ(run.succeeded, 1);
    EXPECT_NE(data.pages()[0].strNewCropImagePath, stored);
    // The page that failed still points at its stored file.
    EXPECT_EQ(data.pages()[1].strNewCropImagePath, data.pages()[1].strCropImagePath);
    // The unfinished run counts as one undo step.
    EXPECT_EQ(data.undoManager().undoCount(), 1u);
    EXPECT_TRUE(data.isResultsNeedSave());
    data.undo();
    EXPECT_EQ(data.pages()[0].strNewCropImagePath, stored);
    EXPECT_FALSE(data.undoManager().canUndo());
    data.redo();
    EXPECT_NE(data.pages()[0].strNewCropImagePath, stored);

    // A run whose first page fails leaves no step and nothing to redo.
    data.undoManager().removeAllActions();
    // Counting starts again, so the first call of the next run is the one that fails.
    calls = 0;
    failAt = 1;
    run = data.eraseNewspaperBackgroundWithSelections({1});
    EXPECT_EQ(run.succeeded, 0);
    EXPECT_FALSE(data.undoManager().canUndo());
    EXPECT_FALSE(data.undoManager().canRedo());

    // Closing without saving leaves no temporary file behind.
    const QString temp = data.temporaryFolder();
    // Makes sure there are temporary files to remove; otherwise the check after the cleanup would
    // pass for nothing.
    EXPECT_FALSE(QDir(temp).isEmpty());
    data.cleanupBeforeTerminate();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(QFileInfo::exists(stored)) << "the stored pages are never touched";
}

// Follows JPEG pages through a save: the result names, the thumbnails, the image size and
// resolution, and the paths in the new plists. A second save into the same folder then has to
// fail.
TEST_F(ArchiveBrowserData, SavedJpegPagesCarryTheirThumbnailsAndPlists) {
    StoredContent content(path("content"));
    const QStringList plists{content.addPage("a", 1), content.addPage("b", 2), content.addPage("c", 3, 3)};
    // Takes the name b_1.jpg, so page b has to be saved as b_2.jpg and page c as c_3.jpg.
    QFile::copy(content.folder() + "/b.jpg", content.folder() + "/b_1.jpg");
    OVDataController data(path("cache"));
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    // Page b is left unprocessed on purpose; it must be saved all the same.
    const OVDataController::RunResult run = data.eraseNewspaperBackgroundWithSelections({0, 2});
    ASSERT_EQ(run.code, 0);
    int reported = 0;
    const QString results = path("results");
    ASSERT_EQ(data.saveResults(results,
                               [&](int done, int all) {
                                   EXPECT_EQ(all, 3);
                                   reported = done;
                               }),
              0);
    EXPECT_EQ(reported, 3);
    EXPECT_EQ(QDir(results + "/resultFile").entryList(QDir::Files),
              (QStringList{"a.jpg", "b_2.jpg", "c_3.jpg"}));
    EXPECT_EQ(QDir(results + "/thumbnail").entryList(QDir::Files).size(), 3);
    const QImage saved(results + "/resultFile/a.jpg");
    EXPECT_EQ(saved.size(), QSize(120, 90));
    // Qt gives the resolution in dots per metre; times 0.0254 and rounded, that is 300 dots per
    // inch.
    EXPECT_EQ(std::lround(saved.dotsPerMeterX() * 0.0254), 300);
    for (const char* name : {"a", "b", "c"}) {
        // The plists keep the names of the stored ones even where the image was renamed, as with
        // b.plist for b_2.jpg.
        const std::optional<qvh::CropInfoPlist> plist =
            qvh::CropInfoPlist::initWithContentOfFile(results + "/raw/" + name + ".plist");
        ASSERT_TRUE(plist) << name;
        ASSERT_EQ(plist->arrBookImageInfo.size(), 1u);
        // The path must lead into the results folder and no longer to the stored page, and the
        // original image it names must exist.
        EXPECT_TRUE(plist->arrBookImageInfo[0].strResultFilePath.startsWith(results + "/resultFile/"));
        EXPECT_TRUE(QFileInfo::exists(plist->arrBookImageInfo[0].strOrgImagePath));
    }
    // No half-written file may remain under its working name.
    EXPECT_TRUE(QDir(results + "/resultFile").entryList({"*.partial"}, QDir::Files).isEmpty());
    // A missing results folder cannot be named.
    EXPECT_EQ(data.saveResults(QString()), kOVSaveNoFolder);
    // Saving again meets the thumbnails already there: the failed save leaves nothing behind.
    EXPECT_EQ(data.saveResults(results), kOVSaveCopy);
    EXPECT_FALSE(QFileInfo::exists(results + "/resultFile"));
    // Both folders were filled by the first save, and the failed one removes them too.
    EXPECT_FALSE(QFileInfo::exists(results + "/raw"));
}

// Pages that share one PDF come out as a single PDF, while plists and thumbnails are still written
// per page.
TEST_F(ArchiveBrowserData, PdfDocumentsAreSavedAsOnePdfOfAllPages) {
    StoredContent content(path("content"));
    const QStringList plists = content.addPdfDocument("doc", 2);
    OVDataController data(path("cache"));
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    ASSERT_EQ(data.pages().size(), 2u);
    // Page numbers inside a PDF count from 1, so the second page has number 2.
    EXPECT_EQ(data.pages()[1].nNewPageIndexInImage, 2);
    // Only the second page is processed, so the saved file has to join a new page with an
    // untouched one.
    ASSERT_EQ(data.eraseNewspaperBackgroundWithSelections({1}).code, 0);
    const QString results = path("results");
    ASSERT_EQ(data.saveResults(results), 0);
    const QString saved = results + "/resultFile/doc.pdf";
    QProcess qpdf;
    // Has qpdf check the file's structure, so the result is not judged by the library that wrote
    // it.
    qpdf.start("qpdf", {"--check", saved});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAll().toStdString();
    QProcess info;
    info.start("pdfinfo", {saved});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The word boundary keeps a count such as 20 from matching.
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+2\\b"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
        << text.toStdString();
    // One plist and one thumbnail for each of the two pages.
    EXPECT_EQ(QDir(results + "/raw").entryList({"*.plist"}, QDir::Files).size(), 2);
    EXPECT_EQ(QDir(results + "/thumbnail").entryList(QDir::Files).size(), 2);
}

// A locked document with its password kept by the scan is saved protected with that password; with
// the password not kept, its pages cannot be opened and the save fails with -5003.
TEST_F(ArchiveBrowserData, LockedPdfDocumentsAreSavedProtectedWithTheirPassword) {
    // Runs qpdf and returns its exit code with its standard output; waiting up to 60 seconds keeps
    // a hung process from blocking the suite.
    const auto run = [](const QStringList& arguments) {
        QProcess qpdf;
        qpdf.start("qpdf", arguments);
        EXPECT_TRUE(qpdf.waitForFinished(60000));
        return std::make_pair(qpdf.exitCode(), QString::fromUtf8(qpdf.readAllStandardOutput()));
    };
    // The suite's stored-password key, as its shared settings hold it.
    qv::Defaults("jp.co.quelt.QuvindraShared")
        .setValue("StoredPasswordKey", QStringLiteral("5E5F9C37F00A450639DF61F1F61DB814"));
    // Encrypted with the key just stored, so that the controller can open it again while loading.
    const std::optional<QString> sealed = qv::aes256Encrypt("s3cret", qv::storedPasswordKey());
    ASSERT_TRUE(sealed);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "password kept" : "password not kept");
        StoredContent content(path(kept ? "locked-kept" : "locked-lost"));
        const QStringList plists = content.addPdfDocument("doc", 2);
        // The stored document locked, and the scan settings holding its password as the suite stores it.
        const QString stored = content.folder() + "/doc.pdf";
        // The first two arguments are the user and the owner password and the third is the key
        // length in bits. The output goes to a second file, which then takes the place of the
        // stored one.
        ASSERT_EQ(run({"--encrypt", "s3cret", "s3cret", "256", "--", stored, stored + ".locked"}).first, 0);
        ASSERT_TRUE(QFile::remove(stored) && QFile::rename(stored + ".locked", stored));
        const QString settingsPath = content.folder() + "/settings/ScanSettings.plist";
        QVariantMap settings = qv::plist::readPlist(settingsPath).toMap();
        QVariantMap group = settings.value("Document Settings").toMap();
        // The encrypted password is written in both rounds and only this flag differs, so the
        // empty password expected below shows that the flag decides.
        group.insert("SavePassword", kept ? 1 : 0);
        group.insert("Password", *sealed);
        settings.insert("Document Settings", group);
        ASSERT_TRUE(qv::plist::writePlist(settingsPath, settings, qv::plist::Format::Xml));
        OVDataController data(path(kept ? "cache-kept" : "cache-lost"));
        // Loading succeeds in both rounds; the lost password makes itself felt only when saving.
        ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
        ASSERT_EQ(data.pages().front().strPdfPassword, kept ? "s3cret" : "");
        // Processing has to open the page, so it is tried only where the password is known.
        if (kept) ASSERT_EQ(data.eraseNewspaperBackgroundWithSelections({1}).code, 0);
        const QString results = path(kept ? "results-kept" : "results-lost");
        if (!kept) {
            EXPECT_EQ(data.saveResults(results), kOVSaveTemporaryPdf);
            // The failed save must not leave a PDF under its final name.
            EXPECT_FALSE(QFileInfo::exists(results + "/resultFile/doc.pdf"));
            continue;
        }
        ASSERT_EQ(data.saveResults(results), 0);
        const QString saved = results + "/resultFile/doc.pdf";
        const auto [shown, encryption] = run({"--show-encryption", "--password=s3cret", saved});
        EXPECT_EQ(shown, 0);
        // Revision 6 with AESv3 is the 256-bit AES protection, the same strength the stored file
        // was given.
        EXPECT_TRUE(encryption.contains("R = 6")) << encryption.toStdString();
        EXPECT_TRUE(encryption.contains("AESv3")) << encryption.toStdString();
        EXPECT_EQ(run({"--check", "--password=s3cret", saved}).first, 0);
        EXPECT_NE(run({"--check", saved}).first, 0); // no way in without the password
        // An open copy is made so that pdfinfo can read the page count and creator without a
        // password.
        const auto [decrypted, unused] = run({"--decrypt", "--password=s3cret", saved, path("open.pdf")});
        EXPECT_EQ(decrypted, 0);
        QProcess info;
        info.start("pdfinfo", {path("open.pdf")});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+2\\b"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
            << text.toStdString();
    }
}

// A document of one-bit pages only must offer no processing, and asking for it anyway must change
// nothing and leave no undo step.
TEST_F(ArchiveBrowserData, OneBitPagesAreNeverProcessed) {
    StoredContent content(path("content"));
    // The last argument asks for a one-bit page; the grey document below goes without it.
    QStringList plists = content.addPdfDocument("mono", 1, true);
    OVDataController data(path("cache"));
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    EXPECT_TRUE(data.pages()[0].bMonochrome);
    EXPECT_TRUE(data.isAllMonochrome());
    EXPECT_FALSE(data.isExecuteBtnEnabledWithSelections({0}));
    // Called although the button is off, to show that the controller itself skips the page.
    EXPECT_EQ(data.eraseNewspaperBackgroundWithSelections({0}).succeeded, 0);
    EXPECT_FALSE(data.isUndoBtnEnabled());
    // With a grey page beside it, only the grey page enables Execute.
    plists << content.addPdfDocument("grey", 1);
    OVDataController mixed(path("cache"));
    ASSERT_EQ(mixed.loadPlists(plists, LauncherKind::HomeApplication, content.folder()), 0);
    // One grey page is enough to end the all-monochrome state.
    EXPECT_FALSE(mixed.isAllMonochrome());
    // This page holds only a picture, so the search for text has to come back empty.
    EXPECT_FALSE(mixed.pages()[1].isResultImageContainsText());
}

// The page is made with 0 and must be written back with 5. The test also covers a load through the
// Organizer launcher and a save without any processing.
TEST_F(ArchiveBrowserData, FingerOnlyPagesAreSavedWithCropModeFive) {
    StoredContent content(path("content"));
    const QStringList plists{content.addPage("a", 1, 0)};
    OVDataController data(path("cache"));
    ASSERT_EQ(data.loadPlists(plists, LauncherKind::Organizer, content.folder()), 0);
    ASSERT_EQ(data.saveResults(path("results")), 0);
    const std::optional<qvh::CropInfoPlist> plist =
        qvh::CropInfoPlist::initWithContentOfFile(path("results/raw/a.plist"));
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->u32CropMode, 5u);
    // The saved plist still carries its single cut-image record.
    EXPECT_EQ(plist->arrCutImageInfo.size(), 1u);
}

} // namespace
} // namespace qv::archivebrowser
