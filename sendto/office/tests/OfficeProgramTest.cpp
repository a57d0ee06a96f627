// The office-document programs as programs: started with an export-result list as the registration
// engine starts them, a scripted engine on the private bus answering their hand-over notifications, a
// scripted OCR wrapper (or the real one over Tesseract), the test's own opener for the documents, and
// the error-result window answered with a real key on a private X server.
#include "QVOCRWrapper.h"
#include "STOfficeHelpers.h"
#include "STOfficeWindows.h"

#include "qv/Paths.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::office;

namespace {

class OfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qv::testing::VirtualDisplay::shared();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qv::testing::testApp("office-tests");
    }
};
::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool waitFor(const std::function<bool()>& done, int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

QString tool(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    if (status) *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A one-page PDF of some text; `creator` names the program that made it.
void makePdf(const QString& path, const QString& creator, const QStringList& lines = {"Scanned page"}) {
    const QString jpeg = path + ".jpg";
    QImage page(2100, 300 + 90 * int(lines.size()), QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    QPainter p(&page);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(150, 200 + 90 * i, lines.at(i));
    p.end();
    ASSERT_TRUE(page.save(jpeg, "JPEG", 95));
    int status = -1;
    tool("img2pdf", {"--creator", creator, "--producer", creator, "-o", path, jpeg}, &status);
    ASSERT_EQ(status, 0);
    QFile::remove(jpeg);
}

// The library folder the programs load the handler and the wrapper from.
struct Libraries {
    explicit Libraries(bool realWrapper = false) {
        folder = tempDir("libs");
        packages = folder + "/packages.plist";
        if (realWrapper) {
            QFile::link(QV_REAL_HANDLER, folder + "/libQvSvcOCRHandler.so");
            QFile::link(QV_REAL_OCRHUB, folder + "/libocrhub.so");
            QFile::link(QV_REAL_OPQV, folder + "/libOPQV.so");
            QFile::link(QStringLiteral(QV_OCRHUB_FAKES) + "/libbillfields.so", folder + "/libbillfields.so");
            QFile::link(QFileInfo(QV_REAL_HANDLER).absolutePath() + "/PlugIns", folder + "/PlugIns");
        } else {
            QFile::link(QV_FAKE_HANDLER, folder + "/libQvSvcOCRHandler.so");
            QFile::link(QV_FAKE_OCRHUB, folder + "/libocrhub.so");
        }
        qv::plist::writePlist(packages,
                              QVariantMap{{"Languages", QVariantList{QVariantMap{{"ID", 10},
                                                                                 {"Name", "English"},
                                                                                 {"bMarkerOCR", 0},
                                                                                 {"SDKLanguageID", 1},
                                                                                 {"LIBOCR_ID", 0}}}}},
                              qv::plist::Format::Xml);
        exports = folder + "/exports.txt";
    }
    QString folder, packages, exports;
};

// The desktop's application for the three document types: records what it is asked to open.
struct Opener {
    Opener() {
        const QString bin = tempDir("opener");
        log = bin + "/opened.txt";
        const QString script = bin + "/office";
        writeBytes(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(log).toUtf8());
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString apps = QString::fromStdString(qv::paths::dataHome()) + "/applications";
        QDir().mkpath(apps);
        const QString types = "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
                              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;"
                              "application/vnd.openxmlformats-officedocument.presentationml.presentation;";
        writeBytes(
            apps + "/qvtest-office.desktop",
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Test Office\nExec=%1 %F\nMimeType=%2\n")
                .arg(script, types)
                .toUtf8());
        const QString config = QString::fromStdString(qv::paths::configHome());
        QDir().mkpath(config);
        QString defaults = "[Default Applications]\n";
        for (const QString& t : types.split(u';', Qt::SkipEmptyParts))
            defaults += t + "=qvtest-office.desktop\n";
        writeBytes(config + "/mimeapps.list", defaults.toUtf8());
    }
    QStringList opened() const { return readText(log).split(u'\n', Qt::SkipEmptyParts); }
    QString log;
};

// The export-result list of a scan: PDFs in a hand-over folder, each with its planned document.
struct Scan {
    QString folder, plist;
    QStringList pdfs;
    QString pdf(const QString& name) const { return folder + u'/' + name; }
    QString des(const QString& name, const char* ext = "docx") const {
        return folder + u'/' + QFileInfo(name).completeBaseName() + u'.' + QLatin1String(ext);
    }
};

Scan makeScan(const QStringList& names, int launchMode, const QVariantMap& settings,
              const char* ext = "docx") {
    Scan s;
    s.folder = tempDir("handover");
    QVariantList files;
    for (const QString& n : names) {
        const QString path = s.pdf(n);
        if (n.startsWith("foreign"))
            makePdf(path, "Other Writer");
        else
            makePdf(path, "Quvindra Scan");
        if (n.startsWith("locked")) {
            const QString open = path + ".open.pdf";
            QFile::rename(path, open);
            int status = -1;
            tool("qpdf", {"--encrypt", "user-pw", "owner-pw", "256", "--", open, path}, &status);
            EXPECT_EQ(status, 0);
            QFile::remove(open);
        }
        s.pdfs << path;
        if (launchMode == 6)
            files << QVariantMap{{"SrcPath", path}, {"DesPath", s.des(n, ext)}};
        else
            files << path;
    }
    s.plist = s.folder + "/ExportResult.plist";
    QVariantMap plist{{"LaunchMode", launchMode}, {"Files", files}, {"Quvindra Settings", settings}};
    if (launchMode == 6) plist.insert("NotRegisterToDazu", 1);
    qv::plist::writePlist(s.plist, plist, qv::plist::Format::Xml);
    return s;
}

QVariantMap wordSettings(const QVariantMap& changes = {}) {
    QVariantMap s{{"WordRenameBeforeSave", 0},
                  {"WordOpenDocument", 1},
                  {"WordDeleteScanFile", 0},
                  {"WordOcrLanguage", 10},
                  {"WordKeepLines", 0},
                  {"WordKeepTextColor", 1},
                  {"WordHighlightErrorsWithBackgroundColor", 0},
                  {"WordKeepImages", 1},
                  {"WordPictureQuality", 1},
                  {"IsSaveTmpPDF", 1}};
    s.insert(changes);
    return s;
}

struct ProgramRun {
    QProcess process;
    QString alerts;
};

void start(ProgramRun& run, const QString& program, const QStringList& args, const Libraries& libs,
           int alertAnswer) {
    run.alerts = tempDir("alerts") + "/alerts.txt";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_LIBRARY_DIR", libs.folder);
    env.insert("QV_FAKE_OCR_PACKAGES", libs.packages);
    env.insert("QV_FAKE_OCRHUB_LOG", libs.exports);
    env.insert("QV_ALERT_RECORD", run.alerts);
    env.insert("QV_ALERT_ANSWER", QString::number(alertAnswer));
    env.insert("LANG", "en_US.UTF-8");
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::ForwardedChannels);
    run.process.start(QStringLiteral(QV_OFFICE_BIN) + u'/' + program, args);
    ASSERT_TRUE(run.process.waitForStarted());
}

bool finished(ProgramRun& run) {
    return waitFor([&] { return run.process.state() == QProcess::NotRunning; });
}

// The engine: answers the hand-over notifications of `prefix` and records them.
std::unique_ptr<qv::testing::BusPeer> engine(const QString& prefix) {
    auto peer = std::make_unique<qv::testing::BusPeer>("QvhRegister",
                                                       QStringList{"--observe", prefix + "DoChange",
                                                                   "--observe", prefix + "CancelClose",
                                                                   "--observe", prefix + "Close"},
                                                       QString());
    EXPECT_TRUE(peer->ready());
    return peer;
}

QList<QVariantMap> notes(const qv::testing::BusPeer& peer) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().contains("NOTIFICATION")) out << r.toMap();
    return out;
}

QStringList exported(const Libraries& libs) {
    return readText(libs.exports).split(u'\n', Qt::SkipEmptyParts);
}

// Presses Return in the error-result window once it shows.
void answerErrorWindow() {
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    ASSERT_FALSE(xdotool.isEmpty());
    QProcess search;
    search.start("timeout", {"120", xdotool, "search", "--sync", "--onlyvisible", "--name",
                             "^Office Document Conversion$"});
    search.waitForFinished(150000);
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    ASSERT_FALSE(id.isEmpty()) << "no error-result window";
    tool(xdotool, {"windowfocus", "--sync", id});
    tool(xdotool, {"key", "Return"});
}

class OfficeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        if (QStandardPaths::findExecutable("img2pdf").isEmpty()) GTEST_SKIP() << "img2pdf is not installed";
    }
};

} // namespace

// The password sheet, once it shows over the progress window and has the keyboard, answered by keys:
// a first answer and, when it is a wrong password, the second one typed after it.
void answerPasswordSheet(const QStringList& keys, const QString& retype = {}) {
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    ASSERT_FALSE(xdotool.isEmpty());
    const auto sheet = [&] {
        QProcess search;
        search.start("timeout",
                     {"120", xdotool, "search", "--sync", "--onlyvisible", "--name", "^Password Required$"});
        search.waitForFinished(150000);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    };
    const QString id = sheet();
    if (id.isEmpty()) {
        QProcess names;
        names.start(xdotool, {"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
        names.waitForFinished(30000);
        FAIL() << "no password sheet; windows: " << names.readAllStandardOutput().toStdString();
    }
    const auto focused = [&] {
        return waitFor([&] {
            tool(xdotool, {"windowfocus", id});
            QProcess active;
            active.start(xdotool, {"getwindowfocus"});
            active.waitForFinished(30000);
            return QString::fromLatin1(active.readAllStandardOutput()).trimmed() == id;
        });
    };
    ASSERT_TRUE(focused()) << "the password sheet never got the keyboard";
    for (const QString& k : keys) {
        if (k == "click Skip") {
            // The Skip button sits at the sheet's lower left corner.
            QProcess geometry;
            geometry.start(xdotool, {"getwindowgeometry", "--shell", id});
            geometry.waitForFinished(30000);
            const QString shell = QString::fromLatin1(geometry.readAllStandardOutput());
            const int height = shell.section("HEIGHT=", 1).section(u'\n', 0, 0).toInt();
            ASSERT_GT(height, 40) << shell.toStdString();
            tool(xdotool,
                 {"mousemove", "--window", id, "--sync", "45", QString::number(height - 24), "click", "1"});
            continue;
        }
        tool(xdotool, k.startsWith(u'=') ? QStringList{"type", k.mid(1)} : QStringList{"key", k});
    }
    if (retype.isEmpty()) return;
    // A wrong password keeps the sheet open: the next typing replaces the field's text.
    ASSERT_EQ(sheet(), id);
    ASSERT_TRUE(focused());
    tool(xdotool, {"key", "ctrl+a"});
    tool(xdotool, {"type", retype});
    tool(xdotool, {"key", "Return"});
}

// Five PDFs from the engine, the second encrypted and the third not made by the suite. The password
// sheet's Skip gives the second error 12, the third error 13 is never exported, and closing the
// error-result window hands the three documents written at their planned paths to the engine; its
// Cancel (Escape) ends the run with the files after it untouched; a wrong password keeps the sheet and
// the right one converts the encrypted file with it. A quit asked for meanwhile is refused.
TEST_F(OfficeProgram, EncryptedAndForeignPdfsFromTheEngine) {
    const QStringList names{"one.pdf", "locked.pdf", "foreign.pdf", "four.pdf", "five.pdf"};
    struct Case {
        QStringList keys; // on the password sheet; "=" types the text
        QString retype;   // typed after a wrong password
        const char* note;
        QStringList written;
    } cases[] = {
        // The Quit command first: refused while the conversion runs.
        {{"ctrl+q", "click Skip"}, {}, "WordClose", {"one.docx", "four.docx", "five.docx"}},
        {{"Escape"}, {}, "WordCancelClose", {}},
        {{"=wrong", "Return"}, "user-pw", "WordClose", {"one.docx", "locked.docx", "four.docx", "five.docx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note + c.keys.join(u' ').toStdString());
        const Libraries libs;
        const Scan scan = makeScan(names, 6, wordSettings());
        auto peer = engine("Word");
        ProgramRun run;
        start(run, "WordBridge", {scan.plist}, libs, 0);
        ASSERT_NO_FATAL_FAILURE(answerPasswordSheet(c.keys, c.retype));
        if (!c.written.isEmpty()) answerErrorWindow();
        ASSERT_TRUE(finished(run));
        EXPECT_EQ(run.process.exitCode(), 0);
        const auto posted = notes(*peer);
        ASSERT_EQ(posted.size(), 1) << readText(run.alerts).toStdString();
        EXPECT_EQ(posted.at(0).value("NOTIFICATION").toString(), c.note);
        const QStringList calls = exported(libs);
        // The password reaches the wrapper and nothing else: no alert, no settings file holds it.
        EXPECT_FALSE(readText(run.alerts).contains("user-pw"));
        if (!c.written.isEmpty()) {
            const QVariantMap info = posted.at(0).value("userInfo").toMap();
            EXPECT_EQ(info.value("ErrorCode").toInt(), 0);
            QStringList written;
            for (const QVariant& f : info.value("FilesDic").toList())
                written << QFileInfo(f.toMap().value("DesPath").toString()).fileName();
            EXPECT_EQ(written, c.written);
            ASSERT_EQ(calls.size(), c.written.size()) << calls.join(u'\n').toStdString();
            // Each to the engine's planned path, never replacing, as Word, in English.
            EXPECT_EQ(calls.at(0), scan.pdf("one.pdf") + "\t" + scan.des("one.pdf") + "\t0\t0\t1");
            if (c.written.size() == 4) {
                EXPECT_EQ(calls.at(1), scan.pdf("locked.pdf") + "\t" + scan.des("locked.pdf") +
                                           "\t0\t0\t1\twith password user-pw");
            }
        } else {
            EXPECT_EQ(calls.size(), 1);
            EXPECT_FALSE(QFileInfo::exists(scan.des("four.pdf")));
        }
        // The scans are kept (IsSaveTmpPDF 1).
        for (const QString& p : scan.pdfs)
            EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    }
}

// The wrapper's "not enough disk space" on the second of five files marks files 2-5 with error 14;
// the first document is handed over.
TEST_F(OfficeProgram, NoDiskSpaceOnTheSecondFileMarksTheRest) {
    const Libraries libs;
    const Scan scan =
        makeScan({"one.pdf", "full2.pdf", "three.pdf", "four.pdf", "five.pdf"}, 6, wordSettings());
    auto peer = engine("Word");
    ProgramRun run;
    start(run, "WordBridge", {scan.plist}, libs, 0);
    answerErrorWindow();
    ASSERT_TRUE(finished(run));
    EXPECT_EQ(run.process.exitCode(), 0);
    const auto posted = notes(*peer);
    ASSERT_EQ(posted.size(), 1);
    const QVariantMap info = posted.at(0).value("userInfo").toMap();
    EXPECT_EQ(posted.at(0).value("NOTIFICATION").toString(), "WordClose");
    ASSERT_EQ(info.value("FilesDic").toList().size(), 1);
    EXPECT_EQ(info.value("FilesDic").toList().at(0).toMap().value("SrcPath").toString(), scan.pdf("one.pdf"));
    EXPECT_EQ(exported(libs).size(), 2); // files 3-5 are never tried
}

// A plain run with the open setting: the first document has no application, so the second is opened
// and the third is not; every document is written and the program ends by itself.
TEST_F(OfficeProgram, OpensTheFirstDocumentThatCanBeOpened) {
    const Libraries libs;
    const Opener opener;
    const Scan scan = makeScan({"odd1.pdf", "two.pdf", "three.pdf"}, 0, wordSettings());
    ProgramRun run;
    start(run, "WordBridge", {scan.plist}, libs, 0);
    ASSERT_TRUE(finished(run));
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(exported(libs).size(), 3);
    ASSERT_TRUE(waitFor([&] { return !opener.opened().isEmpty(); }));
    EXPECT_EQ(opener.opened(), QStringList{scan.des("two.pdf")});
    EXPECT_TRUE(QFileInfo::exists(scan.des("three.pdf")));
}

// Launch mode 6 with the rename setting: the output-name dialog is shown, but the documents go to the
// engine's planned paths.
TEST_F(OfficeProgram, EngineRunWithRenameWritesThePlannedPaths) {
    const Libraries libs;
    const Scan scan = makeScan({"one.pdf", "two.pdf"}, 6, wordSettings({{"WordRenameBeforeSave", 1}}));
    auto peer = engine("Word");
    ProgramRun run;
    start(run, "WordBridge", {scan.plist}, libs, 0);
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    QProcess search;
    search.start("timeout",
                 {"120", xdotool, "search", "--sync", "--onlyvisible", "--name", "^Save the Documents As$"});
    search.waitForFinished(150000);
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    ASSERT_FALSE(id.isEmpty()) << "no output-name dialog";
    tool(xdotool, {"windowfocus", "--sync", id});
    tool(xdotool, {"type", "--delay", "50", "Renamed"});
    tool(xdotool, {"key", "Return"});
    ASSERT_TRUE(finished(run));
    const auto posted = notes(*peer);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.at(0).value("NOTIFICATION").toString(), "WordDoChange");
    const QStringList calls = exported(libs);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls.at(0).contains("\t" + scan.des("one.pdf") + "\t")) << calls.at(0).toStdString();
    EXPECT_TRUE(calls.at(1).contains("\t" + scan.des("two.pdf") + "\t")) << calls.at(1).toStdString();
    EXPECT_FALSE(QFileInfo::exists(scan.folder + "/Renamed.docx"));
}

// Started by hand without its list: the launch-failed message, then the program ends.
TEST_F(OfficeProgram, WithoutItsListTheProgramSaysSoAndEnds) {
    const Libraries libs;
    ProgramRun run;
    start(run, "ExcelBridge", {}, libs, 0);
    ASSERT_TRUE(finished(run));
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_TRUE(readText(run.alerts).startsWith("STO_APP_LAUNCH_FAILED\t"));
}

// The three programs over the real wrapper and Tesseract: a scanned page becomes a Word, Excel and
// PowerPoint document at the engine's path, handed over with "...DoChange", and readable by other tools.
TEST_F(OfficeProgram, TheRealWrapperConvertsForTheEngine) {
    if (!QFileInfo::exists("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"))
        GTEST_SKIP() << "no English recognition data";
    struct Build {
        const char* program;
        const char* prefix;
        const char* ext;
        QVariantMap settings;
    } builds[] = {
        {"WordBridge", "Word", "docx", wordSettings()},
        {"ExcelBridge",
         "Excel",
         "xlsx",
         {{"ExcelRenameBeforeSave", 0},
          {"ExcelOpenDocument", 1},
          {"ExcelDeleteScanFile", 0},
          {"ExcelOcrLanguage", 10},
          {"ExcelTablesOnly", 0},
          {"IsSaveTmpPDF", 0}}},
        {"PowerPointBridge",
         "PPT",
         "pptx",
         {{"PowerPointRenameBeforeSave", 0},
          {"PowerPointOpenDocument", 1},
          {"PowerPointDeleteScanFile", 0},
          {"PowerPointOcrLanguage", 10},
          {"PowerPointKeepLines", 0},
          {"PowerPointKeepImages", 1},
          {"PowerPointPictureQuality", 1},
          {"IsSaveTmpPDF", 1}}},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.program);
        const Libraries libs(true);
        const Scan scan = makeScan({"page.pdf"}, 6, b.settings, b.ext);
        // The real page has words to read.
        makePdf(scan.pdf("page.pdf"), "Quvindra Scan",
                {"Quarterly invoice summary", "Delivered to the harbour office"});
        auto peer = engine(b.prefix);
        ProgramRun run;
        start(run, b.program, {scan.plist}, libs, 0);
        ASSERT_TRUE(finished(run));
        EXPECT_EQ(run.process.exitCode(), 0);
        const auto posted = notes(*peer);
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted.at(0).value("NOTIFICATION").toString(), QString(b.prefix) + "DoChange");
        const QVariantList files = posted.at(0).value("userInfo").toMap().value("FilesDic").toList();
        ASSERT_EQ(files.size(), 1);
        const QString doc = files.at(0).toMap().value("DesPath").toString();
        EXPECT_EQ(doc, scan.des("page.pdf", b.ext));
        int status = -1;
        tool("unzip", {"-tq", doc}, &status);
        EXPECT_EQ(status, 0);
        QString text;
        if (QString(b.ext) == "docx")
            text = tool("docx2txt", {doc, "-"});
        else if (QString(b.ext) == "xlsx")
            text = tool("python3", {"-c",
                                    "import sys, openpyxl\n"
                                    "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                                    "    for row in ws.iter_rows(values_only=True):\n"
                                    "        print(' '.join(str(v) for v in row if v is not None))\n",
                                    doc});
        else
            text = tool("unzip", {"-p", doc, "ppt/slides/slide1.xml"});
        EXPECT_TRUE(text.contains("invoice")) << text.toStdString();
        EXPECT_TRUE(text.contains("harbour")) << text.toStdString();
        // IsSaveTmpPDF 0 removes the scan once its document is written.
        EXPECT_EQ(QFileInfo::exists(scan.pdf("page.pdf")), b.settings.value("IsSaveTmpPDF").toInt() != 0);
    }
}

// ---- the error-result window in this process ----

// Its rows name the errors; closed by its close box in launch mode 6 it posts "WordClose" just as OK
// does and stays until the engine answers.
TEST(OfficeErrorWindow, CloseBoxReportsToTheEngineLikeOk) {
    auto peer = engine("Word");
    STOfficeErrorResultController window;
    window.launchMode = 6;
    window.finalResult = {
        {"ErrorCode", 0},
        {"FilesDic", QVariantList{QVariantMap{{"SrcPath", "/s/a.pdf"}, {"DesPath", "/s/a.docx"}}}}};
    window.setArrData({QVariantMap{{"ErrorCode", 10}, {"Files", "/s/b.pdf"}},
                       QVariantMap{{"ErrorCode", 12}, {"Files", "/s/c.pdf"}},
                       QVariantMap{{"ErrorCode", 99}, {"Files", "/s/d.pdf"}}});
    EXPECT_EQ(window.getErrorStringValue(0), getLocalString("STO_ERROR_FILEPATH_MAX_LENGTH"));
    EXPECT_EQ(window.getErrorStringValue(1), getLocalString("STO_ERROR_HASPASSWORD"));
    EXPECT_EQ(window.getErrorStringValue(2), getLocalString("STO_ERROR_CONVERT_FAILED"));
    EXPECT_EQ(window.tvErrorResult->item(1, 2)->text(), "c.pdf");
    window.show();
    window.close(); // what the close box does
    ASSERT_TRUE(waitFor([&] { return notes(*peer).size() == 1; }, 60000));
    EXPECT_TRUE(window.isVisible());
    const QVariantMap info = notes(*peer).at(0).value("userInfo").toMap();
    EXPECT_EQ(notes(*peer).at(0).value("NOTIFICATION").toString(), "WordClose");
    EXPECT_EQ(info.value("FilesDic").toList().size(), 1);
    window.closeForGood();
    EXPECT_FALSE(window.isVisible());
}

TEST(OfficeSameNames, FiveNamesThenAnEllipsis) {
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << QStringLiteral("/out/Report_%1.docx").arg(i);
    const QString text = sameNameListText(paths);
    EXPECT_EQ(text.count(u'\n'), 6);
    EXPECT_TRUE(text.endsWith("\nReport_4.docx\n…")) << text.toStdString();
}
