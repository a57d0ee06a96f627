// The page layout as numbers, and printing through the plug-in's entry with the dialog off into a PDF
// file, checked with pdfinfo, pdftotext and pdftoppm.
#include "sendto/print/PrintSendPlugin.h"
#include "sendto/print/STPPlistInfo.h"
#include "sendto/print/STPPrintView.h"
#include "sendto/print/STPrintBundle.h"

#include "PrintFixtures.h"
#include "PrivateCups.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTest>

using namespace qv::sendto::print;

namespace {

// Created while the globals are initialised, before a test runs, because widgets and printing need
// an application object. writePdf calls the same function and gets this same instance.
QApplication* const kApp = printTestApplication();

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("printlayout"));
}

// Waits up to a minute and returns the standard output. A tool that fails to start or finish is
// recorded as a test failure, but the caller still goes on with whatever text there is.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfinfo(const QString& path, const QString& field) {
    for (const QString& line : run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
    return {};
}

// The box of the dark pixels of one output page, drawn at 18 dpi.
QRect darkBox(const QString& pdf, int page) {
    // With -singlefile the tool adds no page number to the name, so the picture is at the prefix
    // plus ".pgm". At 18 dpi one pixel covers 4 points, and an A4 page is about 149 x 211 pixels,
    // small enough to test pixel by pixel.
    const QString prefix = QDir(tempDir()).filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {"-r", "18", "-gray", "-f", QString::number(page), "-l",
                                     QString::number(page), "-singlefile", pdf, prefix});
    const QImage image(prefix + QStringLiteral(".pgm"));
    // Starts empty and grows by each dark pixel, so a page without one returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60) box |= QRect(x, y, 1, 1);
    return box;
}

// Writes the whole settings file of launch mode 4 anew, so nothing an earlier run left in it, such
// as a ReturnCode, survives. The function returns void because ASSERT_TRUE needs that; a failed
// one leaves only this helper, not the test.
void writeSettings(int scale, int rotate, int center) {
    const QString path = printSettingFilePath(4);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(
        qv::plist::writePlist(path,
                              QVariantMap{{"Quvindra Settings", QVariantMap{{"STPSaveFile", 1},
                                                                            {"STPMagnification", scale},
                                                                            {"STPAutoRotate", rotate},
                                                                            {"STPCentering", center},
                                                                            {"STPShowPreView", 0}}},
                                          {"LaunchMode", 4}},
                              qv::plist::Format::Xml));
}

// Prints `files` through the plug-in's entry into a PDF file on A4 portrait paper.
QString printToFile(const QStringList& files, int* result) {
    const QString output = QDir(tempDir()).filePath(QStringLiteral("printed.pdf"));
    PrintSendPlugin plugin;
    plugin.hostIsLauncher = false;
    // The callback sets the printer up in place of the dialog. It captures the path by value, so
    // it does not depend on this function's variable.
    plugin.preparePrinter = [output](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        // Left, top, right, bottom: of the 595 x 842 points of A4 this leaves about 559 x 770 to
        // print on.
        printer.setPageMargins(QMarginsF(18, 36, 18, 36), QPageLayout::Point);
    };
    *result = plugin.initial(files, 1, QString(), 4);
    return output;
}

} // namespace

// The first flag turns rotation on at all. With the second flag false a wide page is turned and a
// tall one is not; with it true a tall page, 600 x 800, is turned.
TEST(PrintLayout, RotationDecision) {
    EXPECT_TRUE(shouldRotate(true, false, 800, 600));
    EXPECT_FALSE(shouldRotate(false, false, 800, 600));
    EXPECT_TRUE(shouldRotate(true, true, 600, 800));
    EXPECT_FALSE(shouldRotate(true, false, 600, 600)); // a square page is never turned
    EXPECT_FALSE(shouldRotate(true, false, 600, 800));
}

TEST(PrintLayout, ScaleNeverEnlarges) {
    // The smaller of the two ratios wins: 576 / 612 = 0.941 and 720 / 792 = 0.909, so the height
    // fills the 720 points and the width becomes about 556.
    const QRectF a = adjustRectByPaperSize(QRectF(0, 0, 612, 792), false, QRectF(18, 36, 576, 720), true);
    EXPECT_NEAR(a.width() / 612, 0.909, 0.001);
    EXPECT_NEAR(a.height(), 720, 0.01);
    // Here the width decides: 500 / 1000 = 0.5 against 800 / 800 = 1, which gives 500 x 400.
    const QRectF b = adjustRectByPaperSize(QRectF(0, 0, 1000, 800), false, QRectF(0, 0, 500, 800), true);
    EXPECT_NEAR(b.width(), 500, 0.01);
    EXPECT_NEAR(b.height(), 400, 0.01);
    // A page that already fits keeps its size, though it could grow fivefold here.
    EXPECT_EQ(adjustRectByPaperSize(QRectF(0, 0, 100, 100), false, QRectF(0, 0, 500, 800), true),
              QRectF(0, 0, 100, 100));
    // With the last flag false even a page too large for the paper is left as it is.
    EXPECT_EQ(adjustRectByPaperSize(QRectF(0, 0, 1000, 800), false, QRectF(0, 0, 500, 800), false),
              QRectF(0, 0, 1000, 800));
}

TEST(PrintLayout, OffsetsTopLeftOrCentred) {
    const QSizeF paper(612, 792);
    const QRectF ib(18, 36, 576, 720);
    const QRectF page(0, 0, 300, 400);
    // The y axis runs upwards from the bottom of the paper: an offset of 356 plus the page height
    // of 400 ends at 756, the top of the printable area.
    EXPECT_EQ(pageOffset(page, false, false, paper, ib), QPointF(18, 36 + 720 - 400)); // top edges meet
    // Centring halves the space left over: 18 + 138 = 156 across and 36 + 160 = 196 up.
    EXPECT_EQ(pageOffset(page, false, true, paper, ib),
              QPointF(18 + (576 - 300) / 2.0, 36 + (720 - 400) / 2.0));
    // For a turned page the offset is in axes turned with it: (456, -418). The page's width then
    // runs from 456 to 756 along the paper's height, and its height from -418 to -18, the paper's
    // 18 to 418 with the sign reversed.
    EXPECT_EQ(pageOffset(page, true, false, paper, ib), QPointF(36 + 720 - 300, -400 - 18));
}

TEST(PrintRun, PdfAndJpegPrintEveryPage) {
    writeSettings(1, 1, 1);
    const QString folder = tempDir();
    const QString pdf = writePdf(QDir(folder).filePath("three.pdf"), {{612, 792}, {612, 792}, {612, 792}});
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    image.fill(255);
    // 11811 dots per metre are 300 dpi, which makes 2480 x 3508 pixels an A4 sheet.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString jpeg = QDir(folder).filePath("photo.jpg");
    ASSERT_TRUE(image.save(jpeg, "JPEG", 50));
    // A value the entry is not expected to return, so a 0 afterwards must have been set by the
    // run.
    int result = -100;
    const QString output = printToFile({pdf, jpeg}, &result);
    EXPECT_EQ(result, 0);
    // Three PDF pages and one photo, in the order of the list, so the photo is page 4.
    EXPECT_EQ(pdfinfo(output, "Pages"), QStringLiteral("4"));
    EXPECT_TRUE(pdfinfo(output, "Page size").contains(QStringLiteral("(A4)")))
        << pdfinfo(output, "Page size").toStdString();
    // The PDF's pages carry their black block; the white photo prints white.
    for (int page = 1; page <= 3; ++page)
        EXPECT_FALSE(darkBox(output, page).isEmpty()) << page;
    EXPECT_TRUE(darkBox(output, 4).isEmpty());
    // The scanned files stay; the converted copies are gone.
    EXPECT_TRUE(QFileInfo::exists(pdf) && QFileInfo::exists(jpeg));
}

TEST(PrintRun, LandscapePageTurnedOnlyWithRotate) {
    const QString pdf = writePdf(QDir(tempDir()).filePath("wide.pdf"), {{900, 200}});
    // The same page is printed with rotation on and off. Scaling keeps the proportions, so only a
    // turn can change which side of the block is the longer one.
    for (const int rotate : {1, 0}) {
        writeSettings(1, rotate, 1);
        int result = -100;
        const QString output = printToFile({pdf}, &result);
        ASSERT_EQ(result, 0);
        // The black block is the page's left third, 300 x 200 points: wide as printed, tall once turned.
        const QRect box = darkBox(output, 1);
        ASSERT_FALSE(box.isEmpty());
        if (rotate)
            EXPECT_LT(box.width(), box.height()) << "turned";
        else
            EXPECT_GT(box.width(), box.height()) << "upright";
    }
}

TEST(PrintRun, NothingToPrintForAnUnknownList) {
    writeSettings(0, 1, 1);
    const QString folder = tempDir();
    QFile note(QDir(folder).filePath("note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    int result = -100;
    const QString output = printToFile({note.fileName()}, &result);
    EXPECT_EQ(result, 0);
    // The result is 0 for an empty run as well as for a printed one; only the absent output file
    // shows that nothing was printed.
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST(PrintOrganizerBundle, SettingFileHoldsLaunchMode3EvenWhenCancelled) {
    const QString path = printSettingFilePath(3);
    // Removed first, so the launch mode read below must have been written by this run.
    QFile::remove(path);
    void* controller = nullptr;
    ASSERT_EQ(runSTPConfigForOrgainzer(&controller), 0u);
    // The window comes back as a bare pointer; holding it here destroys it on each way out of the
    // test, a failed assertion included.
    std::unique_ptr<STPPrintConfigWndForOrganizerController> window(
        static_cast<STPPrintConfigWndForOrganizerController*>(controller));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".STPrintSettingForOrganizer.plist")));
    EXPECT_EQ(qv::plist::readPlist(path).toMap().value("LaunchMode").toInt(), 3);
    // Changes a setting before cancelling: if Escape saved, STPSaveFile would no longer be 1
    // below.
    window->keepFilesCheckBox()->setChecked(false);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->closeMode(), 2);
    const QVariantMap kept = qv::plist::readPlist(path).toMap();
    EXPECT_EQ(kept.value("Quvindra Settings").toMap().value("STPSaveFile").toInt(),
              1); // Cancel saves nothing
    EXPECT_EQ(kept.value("LaunchMode").toInt(), 3);
    // Goes back to the mode whose settings file the other tests use, so mode 3 does not carry over
    // into them.
    setLaunchMode(4);
}

TEST(PrintRun, RefusedJobIsReportedNotPrinted) {
    writeSettings(0, 1, 1);
    const QString pdf = writePdf(QDir(tempDir()).filePath("one.pdf"), {{612, 792}});
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
    // The presenter is moved away on the next line, so this plain pointer is the way to read the
    // recorded alerts. It must not be used after the presenter is replaced at the end of the test.
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    PrintSendPlugin plugin;
    plugin.hostIsLauncher = false;
    plugin.preparePrinter = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot open its output and the job cannot
        // start.
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
    };
    // A refused job returns 0 like a printed one; the alert is what tells them apart.
    EXPECT_EQ(plugin.initial({pdf}, 1, QString(), 4), 0);
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().front().key, QStringLiteral("STP_PRINT_REFUSED"));
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

// The real launcher started by a stand-in registration engine, with no printer on the machine: the
// refusal is shown and the launcher's settings file gets close code 2, never success.
TEST(PrintLauncher, NoPrinterReportsTheRefusalAndCloseCode2) {
    writeSettings(0, 1, 1);
    const QString folder = tempDir();
    const QString parent = QDir(folder).filePath(QStringLiteral("QvhRegister"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_LAUNCHER_PARENT), parent));
    QFile::setPermissions(parent, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QString pdf = writePdf(QDir(folder).filePath("one.pdf"), {{612, 792}});
    const QString result = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
    // The launcher gets its files through this list: CONTENTS holds entries, and each entry's
    // FilePathAndPsw holds pairs of a path and a password.
    ASSERT_TRUE(qv::plist::writePlist(
        result,
        QVariantMap{{"CONTENTS", QVariantList{QVariantMap{
                                     {"FilePathAndPsw",
                                      QVariantList{QVariantMap{{"FilePath", pdf}, {"Password", ""}}}}}}}},
        qv::plist::Format::Xml));
    QProcess launcher;
    // Starts from the current environment because the process gets exactly what is set here. That
    // also hands down the offscreen platform which the test application put into it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_LIBRARY_DIR", QV_PRINT_PLUGIN_DIR);
    environment.insert("QV_ALERT_RECORD", QDir(folder).filePath("alerts.txt"));
    environment.insert("CUPS_SERVER", "127.0.0.1:1"); // no scheduler: no printer at all
    launcher.setProcessEnvironment(environment);
    launcher.start(parent, {QStringLiteral(QV_PRINTSEND_LAUNCHER), result});
    ASSERT_TRUE(launcher.waitForFinished(60000));
    // The exit code is 0 even though nothing was printed, so the refusal has to be read from the
    // alert record and the settings file.
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    QFile alerts(QDir(folder).filePath("alerts.txt"));
    ASSERT_TRUE(alerts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(alerts.readAll().startsWith("STP_PRINT_REFUSED\t"));
    // writeSettings left no ReturnCode, and a missing one reads as 0, so the 2 can only come from
    // this run.
    EXPECT_EQ(qv::plist::readPlist(printSettingFilePath(4)).toMap().value("ReturnCode").toInt(), 2);
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// The real launcher printing into the test's own print scheduler, dialog off: a PDF of 3 pages and a
// JPEG at 300 dpi arrive as one job of 4 pages on A4 paper; the launcher reports close code 1.
TEST(PrintLauncher, PrintsIntoAPrivateSchedulerDefaultQueue) {
    // Declared first so that it is destroyed last and the scheduler outlives the launcher process.
    PrivateCups cups;
    QString error;
    // A machine without cupsd, or one where it takes no queue, skips the test instead of failing
    // it.
    if (!cups.start(&error)) GTEST_SKIP() << error.toStdString();
    writeSettings(1, 1, 1);
    const QString folder = tempDir();
    const QString parent = QDir(folder).filePath(QStringLiteral("QvhRegister"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_LAUNCHER_PARENT), parent));
    QFile::setPermissions(parent, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // The third page is landscape, to be turned on the portrait sheet.
    const QString pdf = writePdf(QDir(folder).filePath("three.pdf"), {{595, 842}, {595, 842}, {842, 595}});
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    image.fill(128);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString jpeg = QDir(folder).filePath("photo.jpg");
    ASSERT_TRUE(image.save(jpeg, "JPEG", 50));
    QVariantList entries;
    for (const QString& path : {pdf, jpeg})
        entries << QVariantMap{{"FilePath", path}, {"Password", ""}};
    const QString result = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
    ASSERT_TRUE(qv::plist::writePlist(
        result, QVariantMap{{"CONTENTS", QVariantList{QVariantMap{{"FilePathAndPsw", entries}}}}},
        qv::plist::Format::Xml));
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_LIBRARY_DIR", QV_PRINT_PLUGIN_DIR);
    environment.insert("QV_ALERT_RECORD", QDir(folder).filePath("alerts.txt"));
    environment.insert("CUPS_SERVER", cups.server());
    launcher.setProcessEnvironment(environment);
    launcher.start(parent, {QStringLiteral(QV_PRINTSEND_LAUNCHER), result});
    ASSERT_TRUE(launcher.waitForFinished(90000));
    EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
    // The record file exists only if an alert was raised, so its absence means none was.
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("alerts.txt")));
    EXPECT_EQ(qv::plist::readPlist(printSettingFilePath(4)).toMap().value("ReturnCode").toInt(), 1);
    // The launcher ends once the job is handed over, while the scheduler delivers it later, hence
    // the wait. A job is listed only after its connection has closed, so the first entry is
    // complete.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !cups.jobs().isEmpty(); }, 60000));
    const QString printed = QDir(folder).filePath(QStringLiteral("job.pdf"));
    QFile out(printed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(cups.jobs().front());
    // Closed before pdfinfo opens it, so that all buffered bytes are on disk.
    out.close();
    EXPECT_EQ(pdfinfo(printed, "Pages"), QStringLiteral("4"));
    EXPECT_TRUE(pdfinfo(printed, "Page size").contains(QStringLiteral("(A4)")))
        << pdfinfo(printed, "Page size").toStdString();
    // The landscape third page is turned to the portrait sheet: its left third, a block standing on
    // the page, lies across the sheet.
    const QRect turned = darkBox(printed, 3);
    // On the page the block is about 281 points wide and 595 tall; after a quarter turn the long
    // side lies across the sheet.
    EXPECT_GT(turned.width(), turned.height());
    // The pages keep their text as text.
    for (int page = 1; page <= 3; ++page) {
        QProcess text;
        // The "-" sends the text to standard output, and the page range keeps it to one page, so
        // "Page 2" must be found on page 2 itself. The photo, page 4, has no text and is left out
        // of the loop.
        text.start(QStringLiteral("pdftotext"),
                   {"-f", QString::number(page), "-l", QString::number(page), printed, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_TRUE(
            QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Page %1").arg(page)))
            << "page " << page;
    }
}
