// The hand-off window on a private X server: filled for each of the five targets (the target opened
// through a recording application of the test's own desktop entries and settings), the drag-out
// data, the archive and the finishing paths; the shipped programs started as the registration
// engine starts them, with one real drag of the row onto a second process's window; and the
// window's pictures against the goldens. Skipped without Xvfb.
#include "sendto/handoff/HandOffAppWindowController.h"
#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/QVHandOffAppUtil.h"
#include "sendto/handoff/STDTAWindowController.h"

#include "qv/preview/STOMainView.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::sendto::handoff;
using qv::testing::VirtualDisplay;

namespace {

QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

// The fatal assertion returns from this helper only, so a caller goes on after a failed open, with
// the failure recorded. It is a void function because gtest allows fatal assertions in nothing
// else.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as an empty string and is no failure. The waiting loops
// depend on this: they poll logs that another process may not have created yet.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Polls with the event loop running, so timers, queued calls and paints of the windows under test
// go on during the wait. The condition is tried before the clock, so one that already holds costs
// no time. It may run many times, so it has to bear repetition; the drag test even moves the
// pointer inside it.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Runs a program to its end and returns its standard output alone; the exit code is handed out
// only when asked for. It blocks without running this process's event loop, so windows of this
// process stand still meanwhile. A timeout is recorded but not fatal, since a function that
// returns a value cannot use the fatal assertions.
QString tool(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (status) *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The export-result list of a scan: the files (small but real PDF-named and JPEG-named files) in a
// hand-over folder beside the list, one content per file.
struct Scan {
    explicit Scan(const QStringList& names) {
        // The folder has to be set before the loop, because path() builds on it.
        folder = tempDir("handover");
        QVariantList data;
        // The list holds one content per name, in the order given, and each has one file of one
        // page. "scan_001.pdf" gets the display name "scan_001" and the bytes "scanned
        // scan_001.pdf". With no names only the folder and an empty list are made, which
        // documents() then fills.
        for (const QString& n : names) {
            writeBytes(path(n), "scanned " + n.toUtf8());
            data << QVariantMap{{"DocType", 1},
                                {"DisplayName", QFileInfo(n).completeBaseName()},
                                {"FileCount", 1},
                                {"TotalPageCount", 1},
                                {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path(n)}}}}};
        }
        plist = path("ExportResult.plist");
        EXPECT_TRUE(qv::plist::writePlist(
            plist,
            QVariantMap{
                {"CONTENTS", QVariantMap{{"ContentsCount", int(names.size())}, {"ContentsData", data}}},
                {"INFO", QVariantMap{{"ProfileID", "P-hand"}, {"ScannerType", 1}}}},
            qv::plist::Format::Xml));
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    QString folder, plist;
};

// What the helper opened: an https handler of the test's desktop entries, and recording programs
// named as the targets' applications in the custom-install settings.
struct Openers {
    // Everything here is written before a window opens a target, and the window under test finds
    // it through the ordinary lookup of desktop entries and settings. A test that wants to see
    // openings therefore makes its Openers before its first open().
    Openers() {
        const QString bin = tempDir("openers");
        log = bin + "/opened.txt";
        const auto script = [&](const QString& name, const QString& word) {
            const QString p = bin + u'/' + name;
            writeBytes(
                p,
                QStringLiteral("#!/bin/sh\nprintf '%s %s\\n' '%1' \"$*\" >> '%2'\n").arg(word, log).toUtf8());
            // A newly written file has no execute permission, and without it the script could not
            // be started as a program.
            QFile::setPermissions(p,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return p;
        };
        const QString browser = script("browser", "browser");
        const QString apps = QString::fromStdString(qv::paths::dataHome()) + "/applications";
        QDir().mkpath(apps);
        // The entry declares itself a handler of https addresses. arg() fills %1 with the script's
        // path and leaves %u, which the launcher replaces with the address.
        writeBytes(apps + "/qvtest-browser.desktop",
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=%1 %u\n"
                                  "MimeType=x-scheme-handler/https;\n")
                       .arg(browser)
                       .toUtf8());
        const QString config = QString::fromStdString(qv::paths::configHome());
        QDir().mkpath(config);
        // Naming the entry as the default makes it the handler that is chosen, even if the machine
        // has other browsers installed.
        writeBytes(config + "/mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/https=qvtest-browser.desktop\n");
        const QString customize = QString::fromStdString(qv::paths::suiteSupportDir()) + "/Customize";
        QDir().mkpath(customize);
        // The scripts are written while this map is being built, so both exist by the time the
        // settings name them.
        EXPECT_TRUE(qv::plist::writePlist(
            customize + "/QVDragToLaunch.plist",
            QVariantMap{{"Teams", QVariantMap{{"launchType", 0}, {"appPath", script("teams", "teams")}}},
                        {"OneNote", QVariantMap{{"launchType", 0}, {"appPath", script("notes", "notes")}}}},
            qv::plist::Format::Xml));
    }
    // One entry per opening. The list is empty while the log does not exist, so deleting the log
    // is how a test starts counting afresh.
    QStringList lines() const { return readText(log).split(u'\n', Qt::SkipEmptyParts); }
    QString log;
};

// The presenter is installed on the first call and then kept for the whole process. Ownership
// passes to AlertPresenter, and the raw pointer stays good because nothing here installs another
// one. Its list of alerts is never emptied here, so tests compare against a count taken earlier.
qv::appkit::RecordingAlertPresenter* recorder() {
    static qv::appkit::RecordingAlertPresenter* r = [] {
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        auto* raw = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        return raw;
    }();
    return r;
}

// The keys of every alert since the process began, oldest first; newAlerts() cuts this down to the
// running test.
QStringList alertKeys() {
    QStringList keys;
    for (const qv::appkit::Alert& a : recorder()->alerts())
        keys << a.key;
    return keys;
}

class HandOffWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The display is checked before the application object is made, since a Qt application
        // cannot start without one. A skip here also keeps the test body from running.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("handoff_window_test");
        qv::testing::useGoldenFont();
        // The answer is an index into the alert's buttons and outlives a test, so each test starts
        // again from 0.
        recorder()->setAnswer(0);
        QDir().mkpath(getPrefsPath());
        // The recorder's list spans all tests. This count marks where the current test's alerts
        // begin.
        alertsBefore_ = int(recorder()->alerts().size());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        use(*identityForProgram("HandOffApp"));
    }
    // The default locale belongs to the whole process. Resetting it here also covers a test that
    // left early, by a fatal assertion, while Arabic was set.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Makes the process act as the given helper on its first run. The name has to be set before
    // the two removals, as the paths are built from it. The terminate flag goes back to false
    // because a finished window leaves it true. A settings file for the test must be written after
    // this call, or it would be deleted here.
    void use(const HandOffIdentity& id) {
        g_dragAppName = QLatin1String(id.appName);
        g_dragAppTitleName = titleOf(id);
        g_AppCanTerminate = false;
        QFile::remove(getDragSettingFileName(g_dragAppName));
        QFile::remove(getAppSettingPathWithAppName(g_dragAppName));
    }
    // A filled window for the scan; `ended` counts the helper's ends.
    std::unique_ptr<HandOffAppWindowController> open(const Scan& scan, HandOffAppBundle bundle,
                                                     int* ended = nullptr) {
        // The path of the list goes through this global, so it is set before the window is built
        // and filled.
        g_oldPlistPath = scan.plist;
        auto w = std::make_unique<HandOffAppWindowController>();
        // The hook is replaced before refreshView(), because a failed copy already ends the helper
        // while the window is being filled or soon after. The lambda keeps the bare pointer, so
        // the counter has to outlive the window; with a null pointer the ends are simply not
        // counted.
        w->terminate = [ended] {
            if (ended) ++*ended;
        };
        w->refreshView(bundle);
        return w;
    }
    // With 5 alerts recorded before the test and 7 now, this gives the last 2.
    QStringList newAlerts() const { return alertKeys().mid(alertsBefore_); }
    int alertsBefore_ = 0;
};

} // namespace

// Runs one window per helper program in a single process. use() between the cases swaps the
// identity and clears the files, and the log is deleted, so that no case sees what the one before
// it left.
TEST_F(HandOffWindow, EachTargetFillsTheWindowAndOpensItsTarget) {
    const Openers openers;
    struct Case {
        const char* program;
        const char* opened; // the first word of what the target's opener logged; empty: nothing
        const char* address;
    } cases[] = {
        {"HandOffOneNote", "notes", ""},
        {"HandOffTeams", "teams", ""},
        {"HandOffSharePointOnline", "browser", "https://intranet.example/sites/scans"},
        {"HandOffNotion", "browser", "https://www.notion.so/"},
        {"HandOffApp", "", ""},
    };
    for (const Case& c : cases) {
        const HandOffIdentity& id = *identityForProgram(QLatin1String(c.program));
        use(id);
        // This is the one target whose address comes from the settings here, so it needs a setting
        // written before the window opens. The writing stands after use(), which deletes the same
        // file.
        if (id.bundle == HandOffAppBundle::sharePointOnline) {
            ASSERT_TRUE(qv::plist::writePlist(
                getAppSettingPathWithAppName(g_dragAppName),
                QVariantMap{{"Quvindra Settings",
                             QVariantMap{{"launchURL", "https://intranet.example/sites/scans"}}}},
                qv::plist::Format::Xml));
        }
        // With the old log gone, the first line read below can only come from this case.
        QFile::remove(openers.log);
        const Scan scan({"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"});
        auto w = open(scan, id.bundle);
        EXPECT_TRUE(waitFor([&] { return w->isVisible(); })) << c.program; // raised once the target opened
        EXPECT_EQ(w->windowTitle(), titleOf(id)) << c.program;
        EXPECT_EQ(w->m_fileNameLab->text(), QStringLiteral("scan_001.pdf")) << c.program;
        // Three files: the first is named in its own label and the count covers the other 3 - 1 =
        // 2.
        EXPECT_EQ(w->numLab->text(), QStringLiteral("and 2 more")) << c.program;
        EXPECT_EQ(w->FolderPathLab->text(), scan.folder) << c.program;
        // One JPEG among two PDFs is enough for the mixed type.
        EXPECT_EQ(w->fileType, int(QVDragFilesType::QVDragMix_File));
        EXPECT_TRUE(w->btnFileState->isChecked()) << c.program; // the default: delete
        // Both sides are truth values: the description names the application for each target
        // except anyApplication, where the name must be absent.
        EXPECT_EQ(w->txtDes->text().contains(QLatin1String(id.appName)),
                  id.bundle != HandOffAppBundle::anyApplication);
        // This tests the first character, so an empty string stands for a target that opens
        // nothing. The log is waited for separately, because the opener is another process and may
        // write after the window is already up.
        if (*c.opened) {
            ASSERT_TRUE(waitFor([&] { return !openers.lines().isEmpty(); })) << c.program;
            const QString line = openers.lines().value(0);
            EXPECT_TRUE(line.startsWith(QLatin1String(c.opened))) << line.toStdString();
            if (*c.address) {
                EXPECT_TRUE(line.endsWith(QLatin1String(c.address))) << line.toStdString();
            }
        } else {
            // That nothing happens cannot be waited for, so the test gives a stray opener 300 ms
            // to write before it looks.
            QTest::qWait(300);
            EXPECT_TRUE(openers.lines().isEmpty()) << "HandOffApp opens nothing";
        }
    }
    // Checked once for all five cases: no target raised an alert.
    EXPECT_TRUE(newAlerts().isEmpty()) << newAlerts().join(',').toStdString();
}

TEST_F(HandOffWindow, OneFileArabicDigitsAndRefusedAddresses) {
    const Openers openers;
    {
        const Scan scan({"only.jpg"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // With a single file there are no others to count, so the label stays empty instead of
        // showing a zero.
        EXPECT_TRUE(w->numLab->text().isEmpty());
        EXPECT_EQ(w->fileType, int(QVDragFilesType::QVDragOne_JPG));
    }
    // The locale has to be set before the window is filled, as that is when the count's text is
    // made.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    {
        const Scan scan({"a.pdf", "b.pdf", "c.pdf"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // Three files leave two more, and the 2 has to appear as the Arabic-Indic digit U+0662.
        // The next check rules out a text that carries the western digit as well.
        EXPECT_TRUE(w->numLab->text().contains(QChar(0x0662))) << w->numLab->text().toStdString();
        EXPECT_FALSE(w->numLab->text().contains(u'2'));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A SharePoint address that is no https address is refused with a message and never opened.
    use(*identityForProgram("HandOffSharePointOnline"));
    // One address differs from an accepted one only in its scheme, the other names a local file.
    // Both have to be stopped before any handler is asked.
    for (const char* address : {"http://intranet.example/", "file:///etc/passwd"}) {
        ASSERT_TRUE(qv::plist::writePlist(
            getAppSettingPathWithAppName(g_dragAppName),
            QVariantMap{{"Quvindra Settings", QVariantMap{{"launchURL", address}}}}, qv::plist::Format::Xml));
        QFile::remove(openers.log);
        const Scan scan({"a.pdf"});
        auto w = open(scan, HandOffAppBundle::sharePointOnline);
        // The alert is there as soon as open() returns, so there is no wait. value() with an index
        // of -1, when no alert came, gives an empty string and a plain failure instead of a crash.
        EXPECT_EQ(newAlerts().value(newAlerts().size() - 1), getLocalString("IDS_Error_InvalidURL"))
            << address;
        QTest::qWait(300);
        EXPECT_TRUE(openers.lines().isEmpty()) << address;
        // A refused address does not end the helper: the window still shows, so the files can be
        // dragged out.
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(HandOffWindow, ACopyThatFailsEndsTheHelperAfterItsMessage) {
    const Scan scan({"a.pdf", "b.pdf"});
    // The file goes after the list was written, so the list names one file that exists and one
    // that does not. A single missing file is enough to fail the start.
    ASSERT_TRUE(QFile::remove(scan.path("b.pdf")));
    int ended = 0;
    auto w = open(scan, HandOffAppBundle::anyApplication, &ended);
    // The message is checked at once and the end is waited for, since the end may arrive later
    // through the event loop. The exact list also shows that one failure gives one message.
    EXPECT_EQ(newAlerts(), QStringList({getLocalString("QM_REOPEN_FAIL")}));
    EXPECT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_TRUE(g_AppCanTerminate);
}

TEST_F(HandOffWindow, DragDataCarriesTheKeptFiles) {
    {
        const Scan scan({"a.pdf", "b.jpg", "c.pdf"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // Removes the helper's own copy, not the scanned original, to show that the drag data is
        // built from what is on disk at the moment of the drag.
        ASSERT_TRUE(QFile::remove(w->initialPaths[1])); // removed after start-up
        // The caller owns the returned data, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(w->tableViewWriteRows());
        ASSERT_TRUE(data);
        QStringList paths;
        for (const QUrl& u : data->urls())
            paths << u.toLocalFile();
        // The middle of three copies is gone, so the first and third remain, in their old order,
        // and the count below is the text "2" and not 3.
        EXPECT_EQ(paths, QStringList({w->initialPaths[0], w->initialPaths[2]}));
        EXPECT_EQ(data->data(kDRGFilesCountPboardType), QByteArray("2"));
        // The ids are joined by line feeds, one per file, so splitting has to give as many parts
        // as the count says.
        EXPECT_EQ(data->data(kDRGObjectIdsPboardType).split('\n').size(), 2);
        EXPECT_TRUE(data->hasFormat("text/uri-list"));
        QFile::remove(w->initialPaths[0]);
        QFile::remove(w->initialPaths[2]);
        // With no copy left there is nothing to drag: the result is null and the user gets a
        // message. As that message is the test's first alert, the earlier drag with one file
        // missing raised none.
        EXPECT_FALSE(w->tableViewWriteRows());
        EXPECT_EQ(newAlerts().value(0), getLocalString("QVMC_ALERT_FILE_NOTEXIST"));
    }
    {
        // With an office document and the zip box off, the scanned files' own paths.
        const Scan scan({"a.pdf", "notes.docx"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        EXPECT_TRUE(w->bOfficeFile);
        std::unique_ptr<QMimeData> data(w->tableViewWriteRows());
        ASSERT_TRUE(data);
        QStringList paths;
        for (const QUrl& u : data->urls())
            paths << u.toLocalFile();
        // The comparison is with the scan folder and not with initialPaths, because here the drag
        // hands out the scanned files themselves and not the helper's copies.
        EXPECT_EQ(paths, QStringList({scan.path("a.pdf"), scan.path("notes.docx")}));
    }
}

TEST_F(HandOffWindow, ArchiveIsNamedFromTheFirstFileAndReusedOrMadeAnew) {
    if (QStandardPaths::findExecutable("unzip").isEmpty()) GTEST_SKIP() << "unzip is not installed";
    // setChecked() does not count as a click, so the click handler is called by hand after it.
    // Archiving runs on after the handler returns, and paths and labels are settled only once
    // archiving() is false.
    const auto toggle = [](HandOffAppWindowController& w, bool on) {
        w.btnCompress->setChecked(on);
        w.clickCompressBtn();
        EXPECT_TRUE(waitFor([&] { return !w.archiving(); }));
    };
    {
        const Scan scan({"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        toggle(*w, true);
        // The first file's name with its ending replaced: scan_001.pdf gives scan_001.zip in the
        // temporary folder.
        EXPECT_EQ(w->attachFileName, g_dragTempPath + "/scan_001.zip");
        // While the box is on, the archive is the one file on offer, so the type, the name label
        // and the empty count below all follow it.
        EXPECT_EQ(w->filePaths, QStringList{w->attachFileName});
        EXPECT_EQ(w->fileType, 4);
        EXPECT_EQ(w->m_fileNameLab->text(), QStringLiteral("scan_001.zip"));
        EXPECT_TRUE(w->numLab->text().isEmpty());
        int status = -1;
        EXPECT_TRUE(tool("unzip", {"-t", w->attachFileName}, &status).contains("No errors detected"));
        // With -Z1 unzip prints one stored name per line. The names are bare, with no folder part,
        // and stand in the order of the list.
        EXPECT_EQ(tool("unzip", {"-Z1", w->attachFileName}).split(u'\n', Qt::SkipEmptyParts),
                  QStringList({"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"}));
        const QDateTime made = QFileInfo(w->attachFileName).lastModified();
        // Despite its name, `inode` holds the time of the file's last metadata change. Writing or
        // replacing the file moves that time, so an equal value after the second zipping shows
        // that the archive was not touched.
        const auto inode = QFileInfo(w->attachFileName).fileTime(QFileDevice::FileMetadataChangeTime);
        toggle(*w, false);
        // Switching the box off brings back the copies and the count without asking for the list
        // again.
        EXPECT_EQ(w->filePaths, w->initialPaths);
        EXPECT_EQ(w->numLab->text(), QStringLiteral("and 2 more"));
        // The pause keeps a rewritten archive from getting the same time as the first one, which
        // would hide the rewrite.
        QTest::qWait(20);
        toggle(*w, true); // reused
        EXPECT_EQ(QFileInfo(w->attachFileName).fileTime(QFileDevice::FileMetadataChangeTime), inode);
        EXPECT_EQ(QFileInfo(w->attachFileName).lastModified(), made);
        std::unique_ptr<QMimeData> data(w->tableViewWriteRows());
        ASSERT_TRUE(data);
        EXPECT_EQ(data->urls().value(0).toLocalFile(), w->attachFileName);
        // The zip box is remembered by OK.
        use(*identityForProgram("HandOffApp"));
    }
    {
        const Scan scan({"report.docx", "scan.pdf"});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        toggle(*w, true);
        // The order is that of the scan list. With scan.pdf listed first, the archive would be
        // named scan.zip instead of report.zip.
        EXPECT_EQ(tool("unzip", {"-Z1", w->attachFileName}).split(u'\n', Qt::SkipEmptyParts),
                  QStringList({"report.docx", "scan.pdf"}));
        // With an office document in the scan the Open button is off, so such a scan cannot reach
        // the edit window.
        EXPECT_FALSE(w->openBtn->isEnabled());
        const auto first = QFileInfo(w->attachFileName).fileTime(QFileDevice::FileMetadataChangeTime);
        toggle(*w, false);
        // More than one second, so that a new archive gets a different change time even on a file
        // system that counts in whole seconds.
        QTest::qWait(1100);
        toggle(*w, true); // made anew
        // The opposite of the first block: with an office document in the scan, zipping again has
        // to write a new archive, so the change time must differ.
        EXPECT_NE(QFileInfo(w->attachFileName).fileTime(QFileDevice::FileMetadataChangeTime), first);
    }
}

TEST_F(HandOffWindow, OkDeletesTheScannedFilesAndSavesTheSetting) {
    const Scan scan({"a.pdf", "b.jpg"});
    // An unlisted file in the same folder. OK has to delete by the list; emptying the folder would
    // take this file too.
    const QString bystander = scan.path("keep.pdf");
    writeBytes(bystander, "not scanned");
    int ended = 0;
    auto w = open(scan, HandOffAppBundle::anyApplication, &ended);
    // With the zip on, the archive is what the window offers, yet OK still has to delete the
    // scanned originals. It also gives OK a changed box to save.
    w->btnCompress->setChecked(true);
    w->clickCompressBtn();
    ASSERT_TRUE(waitFor([&] { return !w->archiving(); }));
    w->btnFileState->setChecked(true);
    w->btnOk->performClick();
    // The end is expected within the click itself, so there is no wait, unlike after Cancel.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(QFileInfo::exists(scan.path("a.pdf")));
    EXPECT_FALSE(QFileInfo::exists(scan.path("b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(bystander));
    EXPECT_TRUE(QFileInfo::exists(scan.plist));
    // Reads the setting with an outside tool, which shows that other readers understand the stored
    // file, whatever its format. Without the tool only this check is left out.
    if (!QStandardPaths::findExecutable("plistutil").isEmpty()) {
        const QString xml =
            tool("plistutil", {"-i", getAppSettingPathWithAppName(g_dragAppName), "-f", "xml"});
        EXPECT_TRUE(xml.contains(QRegularExpression("<key>Delete ScanFiles</key>\\s*<integer>1</integer>")))
            << xml.toStdString();
    }
    const QVariantMap ui = qv::plist::readPlist(getDragSettingFileName(g_dragAppName)).toMap()["UI"].toMap();
    // Opening the window on a clean state raised the number to 1, and OK took it back to 0.
    EXPECT_EQ(ui["Launch Nums"].toInt(), 0);
    EXPECT_EQ(ui["Compress ScanData"], QVariant(true));
}

TEST_F(HandOffWindow, CancelAsksAndTheCloseBoxIsCancel) {
    const Scan scan({"a.pdf"});
    int ended = 0;
    auto w = open(scan, HandOffAppBundle::anyApplication, &ended);
    // The answers used here are 0 for Delete, 1 for Don't Delete and 2 for Cancel.
    recorder()->setAnswer(2); // Cancel: nothing happens
    w->btnCancel->performClick();
    EXPECT_EQ(newAlerts(), QStringList({"IDS_BTN_CLOSEMSG"}));
    // Gives an unwanted end time to arrive through the event loop before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(w->isVisible());
    recorder()->setAnswer(1); // Don't Delete
    w->close();
    // One question came from the button and one from closing the window, so both ways lead to the
    // same question.
    EXPECT_EQ(newAlerts().size(), 2);
    EXPECT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_TRUE(QFileInfo::exists(scan.path("a.pdf")));
    EXPECT_FALSE(QFileInfo::exists(getAppSettingPathWithAppName(g_dragAppName))); // Cancel writes no setting
    // The first window's end may have left the flag set, and open() does not clear it; use()
    // would, but it is not called between the two windows.
    g_AppCanTerminate = false;
    const Scan second({"b.pdf"});
    // Both windows share the counter, so the second end brings it to 2.
    auto w2 = open(second, HandOffAppBundle::anyApplication, &ended);
    recorder()->setAnswer(0); // Delete
    w2->btnCancel->performClick();
    EXPECT_TRUE(waitFor([&] { return ended == 2; }));
    EXPECT_FALSE(QFileInfo::exists(second.path("b.pdf")));
}

TEST_F(HandOffWindow, WindowStateCascadesAndSurvivesADamagedFile) {
    const QString state = getDragSettingFileName(g_dragAppName);
    const Scan scan({"a.pdf"});
    {
        auto w = open(scan, HandOffAppBundle::anyApplication);
        const QVariantMap ui = qv::plist::readPlist(state).toMap()["UI"].toMap();
        // use() removed the state file, so this is a first launch and the number starts at 1.
        EXPECT_EQ(ui["Launch Nums"].toInt(), 1);
        EXPECT_EQ(ui["Compress ScanData"], QVariant(false));
    }
    // Hands the window a saved place and a launch number of 2, as if two windows had been opened
    // before it.
    ASSERT_TRUE(qv::plist::writePlist(
        state,
        QVariantMap{
            {"UI", QVariantMap{{"Window PositionX", 100.0}, {"Window PositionY", 80.0}, {"Launch Nums", 2}}}},
        qv::plist::Format::Xml));
    {
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // The saved place is (100, 80), and at launch number 2 the window stands 600 further right
        // and 40 further down. Opening it raises the number to 3.
        EXPECT_EQ(w->pos(), QPoint(700, 120));
        EXPECT_EQ(qv::plist::readPlist(state).toMap()["UI"].toMap()["Launch Nums"].toInt(), 3);
    }
    {
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // The next window is back at the saved place, with no offset, so the shift does not grow
        // without end.
        EXPECT_EQ(w->pos(), QPoint(100, 80));
    }
    // The state can no longer be read as a plist. The window must still open, and the number must
    // start at 1 as on a first launch.
    writeBytes(state, "<plist>damaged");
    {
        auto w = open(scan, HandOffAppBundle::anyApplication);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(qv::plist::readPlist(state).toMap()["UI"].toMap()["Launch Nums"].toInt(), 1);
    }
}

// ---- the shipped programs ----

namespace {

// Empty when the tool is not installed, which the tests use to skip themselves.
QString xdotool() {
    return QStandardPaths::findExecutable("xdotool");
}

// Waits for a visible window of another process and returns its id, or an empty string if none
// came. --sync makes xdotool wait without limit, so timeout ends it after 60 s, within the 90 s
// allowed here. The title is used as a regular expression between ^ and $, so a longer title that
// contains it does not match.
QString searchWindow(const QString& title) {
    QProcess search;
    search.start("timeout",
                 {"60", xdotool(), "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
    search.waitForFinished(90000);
    return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
}

// Reads the lines of the --shell output, where "X=40" gives 40 and "Y=60" gives 60. A coordinate
// that is not printed stays 0.
QPoint windowOrigin(const QString& id) {
    const QString shell = tool(xdotool(), {"getwindowgeometry", "--shell", id});
    QPoint p;
    for (const QString& line : shell.split(u'\n')) {
        if (line.startsWith("X=")) p.setX(line.mid(2).toInt());
        if (line.startsWith("Y=")) p.setY(line.mid(2).toInt());
    }
    return p;
}

} // namespace

// Each program, started with the list as its one argument: its window shows, Return answers the
// Cancel it starts focused on (Don't Delete, from the recorded alerts) and it ends with status 0.
TEST_F(HandOffWindow, TheFiveProgramsStartShowTheirWindowAndEnd) {
    if (xdotool().isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    const Openers openers;
    int count = 0;
    const HandOffIdentity* all = identities(&count);
    // An unset or non-numeric variable gives 0, so normally all programs run. A number n starts
    // with the program at index n, which spares the earlier ones while one of them is being looked
    // into.
    const int first = qEnvironmentVariableIntValue("QV_HANDOFF_FIRST");
    for (int i = first; i < count; ++i) {
        const HandOffIdentity& id = all[i];
        use(id); // no settings or window state of earlier tests
        const Scan scan({"scan_001.pdf", "scan_002.pdf"});
        const QString alerts = tempDir("alerts") + "/alerts.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_ALERT_RECORD", alerts);
        // Answer 1 is Don't Delete, which the check for scan_001.pdf below depends on.
        env.insert("QV_ALERT_ANSWER", "1");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QV_HANDOFF_BIN) + u'/' + QLatin1String(id.program), {scan.plist});
        ASSERT_TRUE(program.waitForStarted()) << id.program;
        const QString window = searchWindow(titleOf(id));
        // If no window came, the program gets up to 5 s to end, so that the failure message can
        // report a real exit code.
        if (window.isEmpty()) program.waitForFinished(5000);
        ASSERT_FALSE(window.isEmpty()) << id.program << ": no window; the program "
                                       << (program.state() == QProcess::NotRunning ? "ended with " : "runs, ")
                                       << program.exitCode() << " " << readText(alerts).toStdString();
        // Keys go to the focused window, so the focus is set, and waited for, before Return is
        // sent.
        tool(xdotool(), {"windowfocus", "--sync", window});
        tool(xdotool(), {"key", "Return"});
        ASSERT_TRUE(program.waitForFinished(60000)) << id.program;
        // The next program starts once the server has let go of this one's window.
        ASSERT_TRUE(waitFor([&] {
            // This search has no --onlyvisible, so a window that is hidden but not yet destroyed
            // still counts as there.
            return tool(xdotool(), {"search", "--name", "^" + titleOf(id) + "$"}).isEmpty();
        }));
        // A crash is told apart from an ordinary end here; the exit code alone has no meaning
        // after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << id.program;
        // The tab after the key keeps a longer key from matching, and startsWith() shows that this
        // was the first alert of the run.
        EXPECT_TRUE(readText(alerts).startsWith("IDS_BTN_CLOSEMSG\t")) << readText(alerts).toStdString();
        EXPECT_TRUE(QFileInfo::exists(scan.path("scan_001.pdf")));
    }
    // Without its argument the program says so and ends.
    const QString alerts = tempDir("alerts") + "/alerts.txt";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_ALERT_RECORD", alerts);
    QProcess bare;
    bare.setProcessEnvironment(env);
    bare.start(QStringLiteral(QV_HANDOFF_BIN) + "/HandOffNotion", {});
    ASSERT_TRUE(bare.waitForFinished(60000));
    // Starting without the argument is reported by the alert only, and the status stays 0.
    EXPECT_EQ(bare.exitCode(), 0);
    EXPECT_TRUE(readText(alerts).startsWith("STO_APP_LAUNCH_FAILED\t"));
    // A list whose files are all gone: no window, status 0.
    const Scan gone({"x.pdf"});
    // The file is removed after the list was written, so the list is sound and names nothing that
    // exists. Where some files remain, as in the failed-copy test, the helper gives a message
    // instead.
    QFile::remove(gone.path("x.pdf"));
    QProcess none;
    none.start(QStringLiteral(QV_HANDOFF_BIN) + "/HandOffApp", {gone.plist});
    ASSERT_TRUE(none.waitForFinished(60000));
    EXPECT_EQ(none.exitCode(), 0);
}

// One real drag: xdotool drags the row of the running HandOffApp onto a recorder window of another
// process, which logs the dropped file list.
TEST_F(HandOffWindow, RealDragOntoAnotherProgramsWindow) {
    if (xdotool().isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    const Scan scan({"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"});
    // Where the row lies in the window: the same window, laid out in this process.
    QPoint rowCentre;
    {
        auto w = open(scan, HandOffAppBundle::anyApplication);
        w->show();
        QTest::qWait(100);
        // The row's centre in window coordinates. Adding the program's window origin later gives a
        // screen point without asking the other process for its layout.
        rowCentre = w->leftTableView->mapTo(w.get(), w->leftTableView->rect().center());
    }
    // The window laid out above has written its own state, which this removes before the known
    // place is stored.
    use(*identityForProgram("HandOffApp"));
    // A fixed place with launch number 0, so the window opens at a spot of the test's choosing,
    // away from the drop point.
    ASSERT_TRUE(qv::plist::writePlist(
        getDragSettingFileName(g_dragAppName),
        QVariantMap{
            {"UI", QVariantMap{{"Window PositionX", 40.0}, {"Window PositionY", 40.0}, {"Launch Nums", 0}}}},
        qv::plist::Format::Xml));
    const QString log = tempDir("drops") + "/drops.txt";
    QProcess dropTarget;
    dropTarget.setProcessChannelMode(QProcess::ForwardedChannels);
    dropTarget.start(QStringLiteral(QV_DROP_RECORDER), {log, "700", "100"});
    ASSERT_TRUE(dropTarget.waitForStarted());
    // The drop window has to be visible before the drag starts, or the pointer would reach an
    // empty place.
    ASSERT_FALSE(searchWindow("Drop Recorder").isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_ALERT_RECORD", tempDir("alerts") + "/alerts.txt");
    env.insert("QV_ALERT_ANSWER", "1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QV_HANDOFF_BIN) + "/HandOffApp", {scan.plist});
    ASSERT_TRUE(program.waitForStarted());
    const QString window = searchWindow(getLocalString("HandOffAPPIDS_NAME"));
    ASSERT_FALSE(window.isEmpty());
    // With the window at (40, 40) and the row's centre at (120, 90), the press lands at (160,
    // 130).
    const QPoint from = windowOrigin(window) + rowCentre;
    // This lies 150 right of and 100 below the 700 and 100 given to the drop recorder.
    const QPoint to(850, 200);
    tool(xdotool(), {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    tool(xdotool(), {"mousedown", "1"});
    // The pointer travels in twelve parts, since a toolkit starts a drag only after the pressed
    // pointer has moved some way, and a single jump gives it too few moves to follow. Step 6 is
    // half-way and step 12 is exactly the drop point.
    for (int step = 1; step <= 12; ++step) {
        const QPoint p = from + (to - from) * step / 12;
        tool(xdotool(), {"mousemove", QString::number(p.x()), QString::number(p.y())});
        QTest::qWait(60);
    }
    // The release waits until the window has taken two positions of the drag: the program then
    // knows the drop is accepted there. The pointer keeps moving within the window until then, as
    // a drag's positions follow its moves.
    int nudge = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            if (readText(log + ".moves").count(QStringLiteral("MOVE")) >= 2) return true;
            // The offset alternates, 854 for the first nudge and 846 for the second, so each call
            // really moves the pointer. A move to the place where it already is would send no
            // event.
            const QPoint p = to + QPoint(++nudge % 2 ? 4 : -4, 0);
            tool(xdotool(), {"mousemove", QString::number(p.x()), QString::number(p.y())});
            return false;
        },
        30000))
        << "the drag never reached the drop window";
    tool(xdotool(), {"mouseup", "1"});
    // END is waited for before the list is read, so that a half-written list is not taken for the
    // whole.
    ASSERT_TRUE(waitFor([&] { return readText(log).contains("END"); }, 30000)) << "nothing was dropped";
    // Lines of a URI list end in carriage return and line feed; the pattern takes a lone line feed
    // too.
    const QStringList uris = readText(log).split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
    QStringList paths;
    for (const QString& u : uris)
        if (u != "END") paths << QUrl(u).toLocalFile();
    // Fatal, because paths[0] is read below.
    ASSERT_EQ(paths.size(), 3) << readText(log).toStdString();
    for (const QString& p : paths) {
        // The dropped paths lead to the helper's copies and not to the scan folder, and they still
        // exist after the drop.
        EXPECT_TRUE(p.contains("/TemporaryItems/QueltHandOffApp/")) << p.toStdString();
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    }
    EXPECT_EQ(QFileInfo(paths[0]).fileName(), QStringLiteral("scan_001.pdf"));
    tool(xdotool(), {"windowfocus", "--sync", window});
    tool(xdotool(), {"key", "Return"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    // The drop recorder is ended by force. Waiting afterwards lets the process be collected before
    // its QProcess object is destroyed.
    dropTarget.kill();
    dropTarget.waitForFinished();
}

// ---- pictures ----

TEST_F(HandOffWindow, Pictures) {
    struct Case {
        const char* name;
        QStringList files;
        // Each picture changes one of these from the plain three-file one, so a difference points
        // to its cause.
        bool zip, dark, arabic;
    } cases[] = {
        {"handoff-one-file-light", {"scan_001.pdf"}, false, false, false},
        {"handoff-three-files-light", {"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"}, false, false, false},
        {"handoff-zip-light", {"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"}, true, false, false},
        {"handoff-three-files-dark", {"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"}, false, true, false},
        {"handoff-three-files-arabic", {"scan_001.pdf", "scan_002.jpg", "scan_003.pdf"}, false, false, true},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QPalette palette = qv::testing::windowPalette(c.dark);
        // windowPalette() is topped up with explicit colours for fields and buttons, so these
        // roles are fixed in the dark picture.
        if (c.dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        QApplication::setPalette(palette);
        use(*identityForProgram("HandOffNotion"));
        // The folder line shows where the files came from: a fixed place for the pictures.
        const QString folder = QString::fromStdString(qv::testing::testRoot()) + "/pictures/" + c.name;
        // Clears what an earlier run left. QFile::rename() does not replace an existing file, so
        // leftovers would make the moves below fail.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        Scan scan(c.files);
        for (const QString& f : c.files)
            ASSERT_TRUE(QFile::rename(scan.path(f), folder + u'/' + f));
        // The scan's list still names the old folder. Variant maps are handed out as copies, so
        // each level is taken out, changed and put back from the inside outwards; changing only
        // the inner map would leave the list as it was.
        QVariantMap raw = qv::plist::readPlist(scan.plist).toMap();
        QVariantMap contents = raw["CONTENTS"].toMap();
        QVariantList data = contents["ContentsData"].toList();
        for (int i = 0; i < data.size(); ++i) {
            QVariantMap d = data[i].toMap();
            // The contents were written in the order of the file names, so index i means the same
            // document in both.
            d["FileDataArray"] = QVariantList{QVariantMap{{"FilePath", folder + u'/' + c.files[i]}}};
            data[i] = d;
        }
        contents["ContentsData"] = data;
        raw["CONTENTS"] = contents;
        ASSERT_TRUE(qv::plist::writePlist(folder + "/ExportResult.plist", raw, qv::plist::Format::Xml));
        scan.plist = folder + "/ExportResult.plist";
        auto w = open(scan, HandOffAppBundle::anyApplication);
        // The real folder depends on the test root and would differ between runs, so the label
        // gets a fixed text before the picture is taken.
        w->FolderPathLab->setText(QStringLiteral("/home/user/Scans"));
        if (c.zip) {
            w->btnCompress->setChecked(true);
            w->clickCompressBtn();
            ASSERT_TRUE(waitFor([&] { return !w->archiving(); }));
        }
        w->move(0, 0);
        w->show();
        // The callback is handed over instead of a finished image, so the window can be grabbed
        // again until it has settled.
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.name);
    }
    // The palette belongs to the whole application and would colour the tests that follow.
    QApplication::setPalette(qv::testing::windowPalette(false));
}

// ---- the classic edit window ----

namespace {

// A scan of real documents: each content one PDF of `pages` pages, or `pages` JPEG files.
struct Document {
    // The base of the file names: "report" gives report.pdf, while "photos" with two pages gives
    // photos_1.jpg and photos_2.jpg.
    QString name;
    bool pdf;
    int pages;
};

// A PDF of text pages that names the suite as its creator.
bool makePdf(const QString& path, int pages) {
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("Quvindra Zove"));
    pdf.setPageSize(QPageSize(QPageSize::Letter));
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(40);
    painter.setFont(font);
    for (int p = 1; p <= pages; ++p) {
        // The painter begins on the first page, so newPage() is called only from the second page
        // on: twice for three pages.
        if (p > 1) pdf.newPage();
        // At the writer's default of 1200 dots per inch this is 1 inch across and 1 1/3 inch down.
        painter.drawText(QPointF(1200, 1600), QStringLiteral("Page %1").arg(p));
    }
    // Ending the painter completes the file, so this has to come before anyone reads it. The
    // result is false, too, if painting never began because the path could not be written.
    return painter.end();
}

bool makeJpeg(const QString& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 210, 220));
    image.setDotsPerMeterX(7874); // 200 dpi
    image.setDotsPerMeterY(7874);
    return image.save(path, "JPG");
}

// Each page's turn, from pdfinfo.
std::vector<int> pdfRotations(const QString& path) {
    std::vector<int> turns;
    static const QRegularExpression rot(QStringLiteral("^Page\\s+\\d+ rot:\\s+(\\d+)"));
    for (const QString& line : tool("pdfinfo", {"-f", "1", "-l", "999", path}).split(u'\n')) {
        const QRegularExpressionMatch m = rot.match(line);
        if (m.hasMatch()) turns.push_back(m.captured(1).toInt());
    }
    return turns;
}

Scan documents(const QList<Document>& docs) {
    // An empty scan supplies the folder and the path of the list, and the list itself is
    // overwritten at the end.
    Scan scan({});
    QVariantList data;
    for (const Document& d : docs) {
        QVariantList files;
        if (d.pdf) {
            const QString path = scan.path(d.name + ".pdf");
            EXPECT_TRUE(makePdf(path, d.pages));
            files << QVariantMap{{"FilePath", path}};
        } else {
            for (int p = 1; p <= d.pages; ++p) {
                // The width grows with the page number: page 1 is 161 x 100 and page 3 is 163 x
                // 100. A saved file's size therefore tells both which page it holds and whether it
                // was turned, as 100 x 163 can only be page 3 on its side.
                const QString path = scan.path(QStringLiteral("%1_%2.jpg").arg(d.name).arg(p));
                // Landscape pages, so that a turn shows in the saved file's size.
                EXPECT_TRUE(makeJpeg(path, 160 + p, 100));
                files << QVariantMap{{"FilePath", path}};
            }
        }
        // Files and pages are counted separately. A PDF of three pages has 1 file and 3 pages, a
        // JPEG document of two pages has 2 and 2.
        data << QVariantMap{{"DocType", 1},
                            {"DisplayName", d.name},
                            {"FileCount", int(files.size())},
                            {"TotalPageCount", d.pages},
                            {"FileDataArray", files}};
    }
    EXPECT_TRUE(qv::plist::writePlist(
        scan.plist,
        QVariantMap{{"CONTENTS", QVariantMap{{"ContentsCount", int(data.size())}, {"ContentsData", data}}},
                    {"INFO", QVariantMap{{"ProfileID", "P-hand"}, {"ScannerName", "T-100"}}}},
        qv::plist::Format::Xml));
    return scan;
}

// A click in the middle of a widget (or at a point of it), as the window system gives it.
void click(QWidget* w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

// Finds a child by object name and type together. A missing one is recorded as a failure and
// returned as null, since a function with a result cannot use the fatal assertion.
template <class T> T* part(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

} // namespace

class ClassicWindow : public HandOffWindow {
protected:
    // The hand-off window for the scan, and its classic window opened by a click on Open.
    STDTAWindowController* openClassic(HandOffAppWindowController& w) {
        w.move(0, 0);
        w.show();
        // A button takes no second press within 0.1 s of its click.
        EXPECT_TRUE(
            waitFor([&] { return w.isVisible() && w.openBtn->isEnabled() && !w.openBtn->bActionIn(); }));
        click(w.openBtn);
        // The classic window is built in steps after the click, so each link of the chain is
        // tested for null before the next is followed.
        EXPECT_TRUE(waitFor([&] {
            auto* c = qobject_cast<STDTAMainControllor*>(w.classicWindow());
            return c && c->windowController() && c->windowController()->window()->isVisible();
        }));
        // Looked up again because the pointer in the condition was local to it. If the wait ran
        // out, the result is null, and the tests check for that.
        auto* c = qobject_cast<STDTAMainControllor*>(w.classicWindow());
        if (!c || !c->windowController()) return nullptr;
        QWidget* window = c->windowController()->window();
        // A fixed place keeps the clicks and pictures the same from run to run; the move is waited
        // for because the window system carries it out later.
        window->move(0, 0);
        EXPECT_TRUE(waitFor([&] { return window->pos() == QPoint(0, 0); }));
        return c->windowController();
    }
    // Waits until the hand-off window has let go of its classic window. The controller from
    // openClassic() must not be used after that, and a test that goes on editing has to open a new
    // one.
    void waitClosed(HandOffAppWindowController& w) {
        EXPECT_TRUE(waitFor([&] { return !w.classicWindow(); }));
    }
    // Types into the name cell of a row after a click on it.
    void typeName(STDTAWindowController* c, int row, const QString& name) {
        QTableWidget* list = c->fileList();
        // Column 1 holds the name. The item's rectangle is in the viewport's coordinates, so the
        // click goes to the viewport and not to the table around it.
        click(list->viewport(), list->visualItemRect(list->item(row, 1)).center());
        ASSERT_TRUE(waitFor([&] { return c->fileList()->isEditing(); }));
        // While a cell is being edited, its editor is a line edit inside the viewport, so it can
        // be found only after the wait above.
        QWidget* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        // The old name is selected and removed first, which also makes it possible to enter an
        // empty name.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        if (!name.isEmpty()) QTest::keyClicks(editor, name);
        // Return commits the text and closes the editor. The name check may put the old name back
        // afterwards, so callers with a refused name wait for the cell's text.
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !c->fileList()->isEditing(); }));
    }
};

TEST_F(ClassicWindow, PagesRunAcrossDocumentsNamesAreCheckedAndSaveWritesTheEdits) {
    const Scan scan = documents({{"report", true, 3}, {"photos", false, 2}});
    auto w = open(scan, HandOffAppBundle::anyApplication);
    // A zip made before the edit.
    w->btnCompress->setChecked(true);
    w->clickCompressBtn();
    ASSERT_TRUE(waitFor([&] { return !w->archiving(); }));
    // The archive's path before the edit, kept because attachFileName changes when the first
    // document is renamed.
    const QString zip = w->attachFileName;
    ASSERT_TRUE(QFileInfo::exists(zip));
    STDTAWindowController* c = openClassic(*w);
    ASSERT_TRUE(c);
    QWidget* win = c->window();
    QLabel* page = part<QLabel>(win, "txtPageIndex");
    // The page number runs over all documents: 3 pages of the PDF and 2 JPEG files make 5.
    EXPECT_EQ(page->text(), "1/5");
    EXPECT_FALSE(part<QPushButton>(win, "btnTopPage")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(win, "btnPreviousPage")->isEnabled());

    // Next three times: the second document's first page is page 4 of 5.
    for (const char* expected : {"2/5", "3/5", "4/5"}) {
        click(part<QPushButton>(win, "btnNextPage"));
        ASSERT_TRUE(waitFor([&] { return page->text() == expected; }))
            << expected << " " << page->text().toStdString();
    }
    // Documents are counted from 0, so page 4 = 3 + 1 is the first page of document 1.
    EXPECT_EQ(c->currentDocument(), 1);
    // Previous goes into the first document's last page.
    click(part<QPushButton>(win, "btnPreviousPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "3/5"; }));
    EXPECT_EQ(c->currentDocument(), 0);
    // The view counts within the shown document and from 1, while the label counts over all of
    // them. Both say 3 here because this is the first document.
    EXPECT_EQ(c->mainView()->getCurrentPage(), 3);
    click(part<QPushButton>(win, "btnBottomPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "5/5"; }));
    EXPECT_FALSE(part<QPushButton>(win, "btnNextPage")->isEnabled());
    click(part<QPushButton>(win, "btnTopPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "1/5"; }));

    // Refused names keep the old one.
    struct Refused {
        const char* typed;
        const char* key;
    } refused[] = {{"", "MSG_FILE_NAME_EMPTY"},
                   {".hidden", "SYE_FILE_CANT_BE_USED"},
                   {"a/b", "SYE_FILE_CANT_BE_USED"},
                   {"a:b", "SYE_FILE_CANT_BE_USED"}};
    for (const Refused& r : refused) {
        // Counted before typing, so that the wait below sees the new alert and not one from the
        // round before.
        const int before = int(recorder()->alerts().size());
        typeName(c, 0, QString::fromUtf8(r.typed));
        ASSERT_TRUE(waitFor([&] { return recorder()->alerts().size() > before; })) << r.typed;
        EXPECT_EQ(recorder()->alerts().last().key, QLatin1String(r.key)) << r.typed;
        // The message alone is not enough: the cell must show the old name again, or the refused
        // one would be saved.
        ASSERT_TRUE(waitFor([&] { return c->fileList()->item(0, 1)->text() == "report"; })) << r.typed;
    }
    typeName(c, 0, "Quarterly");
    EXPECT_EQ(c->fileList()->item(0, 1)->text(), "Quarterly");

    // Turn page 2 of the PDF to the right, and save.
    click(part<QPushButton>(win, "btnNextPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "2/5"; }));
    click(part<QPushButton>(win, "btnRightRotate"));
    // The turn is kept per page of the document and given as text in degrees.
    ASSERT_TRUE(waitFor([&] { return c->mainView()->getDegreeFromPage(2) == "90"; }));
    const int alerts = int(recorder()->alerts().size());
    click(part<QVColorButton>(win, "btnOK"));
    waitClosed(*w);
    // The save itself raised no alert; if it did, the failure shows the keys of the new ones.
    EXPECT_EQ(int(recorder()->alerts().size()), alerts) << alertKeys().mid(alerts).join(',').toStdString();
    EXPECT_TRUE(w->m_isEdited);
    const QString saved = g_dragScanPath + "/Quarterly.pdf";
    EXPECT_TRUE(w->initialPaths.contains(saved)) << w->initialPaths.join(',').toStdString();
    // The working copy was renamed and not duplicated under the new name.
    EXPECT_FALSE(QFileInfo::exists(g_dragScanPath + "/report.pdf"));
    int status = -1;
    tool("qpdf", {"--check", saved}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(tool("pdfinfo", {saved}).contains(QRegularExpression("Pages:\\s+3")));
    // Only page 2 carries the turn. A turn written to the whole file would show as 90 three times.
    EXPECT_EQ(pdfRotations(saved), (std::vector<int>{0, 90, 0}));
    // No backup is left, the rewritten list names the new file, and the zip was made anew.
    EXPECT_TRUE(QDir(g_dragScanPath).entryList({".~tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(getPlistArr(g_newplistPath).contains(saved));
    // The zip, named from the first file again, is made anew from the edited files.
    ASSERT_TRUE(waitFor([&] { return !w->archiving() && QFileInfo::exists(w->attachFileName); }));
    EXPECT_EQ(w->attachFileName, g_dragTempPath + "/Quarterly.zip");
    // The archive from before the edit is gone, so the old content cannot be handed over by
    // mistake.
    EXPECT_FALSE(QFileInfo::exists(zip));
    EXPECT_EQ(tool("unzip", {"-Z1", w->attachFileName}).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"Quarterly.pdf", "photos_1.jpg", "photos_2.jpg"}));
    // The originals are untouched until OK.
    EXPECT_TRUE(QFileInfo::exists(scan.path("report.pdf")));
}

TEST_F(ClassicWindow, DeletingAJpegPageKeepsTheLaterTurnAndCancelAsks) {
    // The flag is shared by the whole run and tells whether the delete question was already asked.
    // Setting it to false makes the question come here, whatever ran earlier.
    STDTAWindowController::firstShowDeleteMsg() = false;
    const Scan scan = documents({{"pages", false, 3}, {"cover", true, 1}});
    auto w = open(scan, HandOffAppBundle::anyApplication);
    STDTAWindowController* c = openClassic(*w);
    ASSERT_TRUE(c);
    QWidget* win = c->window();
    QLabel* page = part<QLabel>(win, "txtPageIndex");
    click(part<QPushButton>(win, "btnNextPage"));
    click(part<QPushButton>(win, "btnNextPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "3/4"; }));
    click(part<QPushButton>(win, "btnRightRotate"));
    ASSERT_TRUE(waitFor([&] { return c->mainView()->getDegreeFromPage(3) == "90"; }));
    click(part<QPushButton>(win, "btnPreviousPage"));
    ASSERT_TRUE(waitFor([&] { return page->text() == "2/4"; }));
    const int before = int(recorder()->alerts().size());
    click(part<QPushButton>(win, "btnImageDelete"));
    // Of 3 + 1 pages one is deleted, which leaves 3. The view moves to the page that followed, the
    // former page 3, which is now page 2.
    ASSERT_TRUE(waitFor([&] { return page->text() == "2/3"; }));
    EXPECT_EQ(alertKeys().mid(before), QStringList{"STF_MSG_DELETE"}); // asked once a run, answered Yes
    EXPECT_EQ(c->mainView()->getPageCount(), 2);
    // The turn was given to page 3 before the deletion and has to move with its page to number 2.
    // If it stayed at the old number it would be lost or fall on another page.
    EXPECT_EQ(c->mainView()->getDegreeFromPage(2), "90");
    // Column 3 of the list shows the document's page count, brought down from 3 to 2.
    EXPECT_EQ(c->fileList()->item(0, 3)->text(), "2");

    // Cancel with edits asks; No keeps the window.
    recorder()->setAnswer(1);
    click(part<QVColorButton>(win, "btnCancle"));
    // One alert was the delete question and one is this one, hence two more than before.
    ASSERT_TRUE(waitFor([&] { return recorder()->alerts().size() == before + 2; }));
    EXPECT_EQ(recorder()->alerts().last().key, "HandOff/STF_MSG_DELETE_FILES");
    EXPECT_TRUE(win->isVisible());
    recorder()->setAnswer(0);

    // Save: page 2's file goes, page 3's is turned.
    const QString page2 = g_dragScanPath + "/pages_2.jpg";
    const QString page3 = g_dragScanPath + "/pages_3.jpg";
    ASSERT_TRUE(QFileInfo::exists(page2));
    click(part<QVColorButton>(win, "btnOK"));
    waitClosed(*w);
    EXPECT_FALSE(QFileInfo::exists(page2));
    // The file keeps its name although its page is now number 2. It was 163 x 100, and the right
    // turn made it 100 x 163.
    EXPECT_EQ(QImage(page3).size(), QSize(100, 163));
    EXPECT_EQ(QImage(g_dragScanPath + "/pages_1.jpg").size(), QSize(161, 100));

    // The close box is Cancel: with an edit it asks, and Yes drops the edit.
    c = openClassic(*w);
    ASSERT_TRUE(c);
    win = c->window();
    click(part<QPushButton>(win, "btnLeftRotate"));
    // A turn to the left is stored as 270 degrees to the right and not as -90.
    ASSERT_TRUE(waitFor([&] { return c->mainView()->getDegreeFromPage(1) == "270"; }));
    const int asked = int(recorder()->alerts().size());
    win->close();
    waitClosed(*w);
    EXPECT_EQ(alertKeys().mid(asked), QStringList{"HandOff/STF_MSG_DELETE_FILES"});
    // The size is still 161 x 100, so the turn that was dropped never reached the file.
    EXPECT_EQ(QImage(g_dragScanPath + "/pages_1.jpg").size(), QSize(161, 100));
}

// Deleting the only page of a document removes the document: the following one is shown, and Save
// leaves it out of the rewritten list and removes its file.
TEST_F(ClassicWindow, DeletingADocumentsOnlyPageRemovesTheDocument) {
    STDTAWindowController::firstShowDeleteMsg() = true; // asked already in this run
    const Scan scan = documents({{"first", true, 2}, {"middle", true, 1}, {"last", false, 1}});
    auto w = open(scan, HandOffAppBundle::anyApplication);
    STDTAWindowController* c = openClassic(*w);
    ASSERT_TRUE(c);
    QWidget* win = c->window();
    QLabel* page = part<QLabel>(win, "txtPageIndex");
    click(part<QPushButton>(win, "btnNextPage"));
    click(part<QPushButton>(win, "btnNextPage"));
    // The documents have 2, 1 and 1 pages, so page 3 of 4 is the only page of the middle one.
    ASSERT_TRUE(waitFor([&] { return page->text() == "3/4"; }));
    ASSERT_EQ(c->currentDocument(), 1);
    const int before = int(recorder()->alerts().size());
    click(part<QPushButton>(win, "btnImageDelete"));
    ASSERT_TRUE(waitFor([&] { return c->fileList()->rowCount() == 2; }));
    EXPECT_EQ(int(recorder()->alerts().size()), before); // no second question in a run
    // The index stays 1 because the last document moves up into the place of the removed one. Its
    // page is now the third of three.
    EXPECT_EQ(c->currentDocument(), 1);
    EXPECT_EQ(c->fileList()->item(1, 1)->text(), "last");
    EXPECT_EQ(page->text(), "3/3");
    const QString middle = g_dragScanPath + "/middle.pdf";
    // Deleting in the window changes no file; the copy is removed only by the save that follows.
    ASSERT_TRUE(QFileInfo::exists(middle));
    click(part<QVColorButton>(win, "btnOK"));
    waitClosed(*w);
    EXPECT_FALSE(QFileInfo::exists(middle));
    const QVariantMap list = qv::plist::readPlist(g_newplistPath).toMap()["CONTENTS"].toMap();
    // The stored count has to be lowered together with the entries, since the two are kept
    // separately in the list.
    EXPECT_EQ(list["ContentsCount"].toInt(), 2);
    EXPECT_EQ(getPlistArr(g_newplistPath),
              QStringList({g_dragScanPath + "/first.pdf", g_dragScanPath + "/last_1.jpg"}));
    // The hand-off window has taken over the new list, so a later drag does not offer the removed
    // document.
    EXPECT_EQ(w->initialPaths, getPlistArr(g_newplistPath));
}

TEST_F(ClassicWindow, Pictures) {
    struct Case {
        const char* name;
        bool dark, arabic;
    } cases[] = {{"handoff-classic-light", false, false},
                 {"handoff-classic-dark", true, false},
                 {"handoff-classic-arabic", false, true}};
    for (const Case& k : cases) {
        QLocale::setDefault(k.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QPalette palette = qv::testing::windowPalette(k.dark);
        if (k.dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        QApplication::setPalette(palette);
        const Scan scan = documents({{"report", true, 2}, {"photos", false, 1}});
        auto w = open(scan, HandOffAppBundle::anyApplication);
        STDTAWindowController* c = openClassic(*w);
        ASSERT_TRUE(c);
        // In Arabic the page text has Arabic-Indic digits and spaces around its slash.
        EXPECT_EQ(c->pageText(), k.arabic ? QStringLiteral("\u0661 / \u0663") : QStringLiteral("1/3"));
        qv::testing::compareWithGoldenOnceSettled([&] { return c->window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), k.name);
        recorder()->setAnswer(0);
        // The classic window is closed, and its end waited for, before the hand-off window that
        // holds it is destroyed at the end of the round.
        c->window()->close();
        waitClosed(*w);
    }
    QApplication::setPalette(qv::testing::windowPalette(false));
}

// The shipped HandOffApp by real clicks: Open, Next three times and a turn of the second
// document's first page, Previous into the first document's last page and a turn there, a refused
// and an accepted name typed into the list, and Save; the files show every step. The places of the
// controls come from the same windows laid out in this process.
TEST_F(ClassicWindow, TheShippedProgramEditsByRealClicks) {
    if (xdotool().isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    const Scan scan = documents({{"report", true, 3}, {"photos", false, 2}});
    QPoint openAt, cancelAt;
    QMap<QString, QPoint> at;
    {
        // Opened only to measure. The block closes both windows before the program starts, so that
        // a search by title cannot find these instead.
        auto w = open(scan, HandOffAppBundle::anyApplication);
        openAt = w->openBtn->mapTo(w.get(), w->openBtn->rect().center());
        cancelAt = w->btnCancel->mapTo(w.get(), w->btnCancel->rect().center());
        STDTAWindowController* c = openClassic(*w);
        ASSERT_TRUE(c);
        QWidget* win = c->window();
        for (const char* name :
             {"btnNextPage", "btnPreviousPage", "btnLeftRotate", "btnRightRotate", "btnOK"}) {
            QWidget* part = win->findChild<QWidget*>(QLatin1String(name));
            ASSERT_TRUE(part) << name;
            at.insert(QLatin1String(name), part->mapTo(win, part->rect().center()));
        }
        QTableWidget* list = c->fileList();
        // The cell's rectangle belongs to the viewport and is mapped to the window, which takes in
        // the header and the frame of the table.
        at.insert("name", list->viewport()->mapTo(win, list->visualItemRect(list->item(0, 1)).center()));
        win->close();
        waitClosed(*w);
    }
    // Clears the state written by the measuring window, so that the program starts from the place
    // stored below.
    use(*identityForProgram("HandOffApp"));
    ASSERT_TRUE(qv::plist::writePlist(
        getDragSettingFileName(g_dragAppName),
        QVariantMap{
            {"UI", QVariantMap{{"Window PositionX", 40.0}, {"Window PositionY", 40.0}, {"Launch Nums", 0}}}},
        qv::plist::Format::Xml));
    const QString alerts = tempDir("alerts") + "/alerts.txt";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_ALERT_RECORD", alerts);
    // The same answer serves every alert of the program; for the last question it means Don't
    // Delete.
    env.insert("QV_ALERT_ANSWER", "1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QV_HANDOFF_BIN) + "/HandOffApp", {scan.plist});
    ASSERT_TRUE(program.waitForStarted());
    const QString window = searchWindow(getLocalString("HandOffAPPIDS_NAME"));
    ASSERT_FALSE(window.isEmpty());
    // Move and click go in one xdotool call, with the move finished before the button is pressed.
    const auto clickAt = [](const QPoint& p) {
        tool(xdotool(),
             {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"});
    };
    clickAt(windowOrigin(window) + openAt);
    const QString classic = searchWindow(getLocalString("HandOff/EDIT_WINDOW_TITLE"));
    ASSERT_FALSE(classic.isEmpty());
    const QPoint origin = windowOrigin(classic);
    // From page 1 three steps lead to page 4, the first JPEG. The other process's page label
    // cannot be read from here, so the saved files have to prove that each click arrived.
    for (int i = 0; i < 3; ++i)
        clickAt(origin + at["btnNextPage"]);
    clickAt(origin + at["btnRightRotate"]);
    // Back from page 4 to page 3, the last page of the PDF, which the next click turns to the
    // left.
    clickAt(origin + at["btnPreviousPage"]);
    clickAt(origin + at["btnLeftRotate"]);
    const auto typeName = [&](const QString& name) {
        clickAt(origin + at["name"]);
        tool(xdotool(), {"windowfocus", "--sync", classic});
        tool(xdotool(), {"key", "ctrl+a", "BackSpace"});
        tool(xdotool(), {"type", "--delay", "30", name});
        tool(xdotool(), {"key", "Return"});
    };
    typeName(".hidden");
    // The refusal has to be recorded before the next name is typed, or those keys could reach the
    // program while it is still busy with the first one.
    ASSERT_TRUE(waitFor([&] { return readText(alerts).contains("SYE_FILE_CANT_BE_USED"); }));
    typeName("Quarterly");
    clickAt(origin + at["btnOK"]);

    // The run folder's files after the save.
    const QString root = getTempFolderPath(g_dragAppName);
    QString saved;
    // The new file alone does not prove that the save is over, so the edit window must be gone
    // from the screen too. The file is searched for below the root, because the name of the run's
    // own folder is not known here.
    ASSERT_TRUE(waitFor([&] {
        QDirIterator it(root, {"Quarterly.pdf"}, QDir::Files, QDirIterator::Subdirectories);
        saved = it.hasNext() ? it.next() : QString();
        return !saved.isEmpty() && tool(xdotool(), {"search", "--onlyvisible", "--name",
                                                    "^" + getLocalString("HandOff/EDIT_WINDOW_TITLE") + "$"})
                                       .trimmed()
                                       .isEmpty();
    })) << readText(alerts).toStdString();
    int status = -1;
    tool("qpdf", {"--check", saved}, &status);
    EXPECT_EQ(status, 0);
    // The left turn on the PDF's last page gives 270, and the first two pages are unchanged.
    EXPECT_EQ(pdfRotations(saved), (std::vector<int>{0, 0, 270}));
    const QString folder = QFileInfo(saved).absolutePath();
    // The first JPEG was 161 x 100 and now lies on its side. The second keeps its 162 x 100, so
    // the right turn touched one file only.
    EXPECT_EQ(QImage(folder + "/photos_1.jpg").size(), QSize(100, 161));
    EXPECT_EQ(QImage(folder + "/photos_2.jpg").size(), QSize(162, 100));
    EXPECT_FALSE(QFileInfo::exists(folder + "/report.pdf"));

    // The hand-off window's Cancel, answered Don't Delete, ends the helper.
    clickAt(windowOrigin(window) + cancelAt);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
}
