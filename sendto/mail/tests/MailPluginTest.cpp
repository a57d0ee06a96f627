// The mail plug-in: in process with a recording alert presenter (limits, the size question, the close
// questions and their reports, the window's renames and send), and as the real launcher started by a
// stand-in registration engine, sending at once with the preview off.
#include "STMMainController.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOThumbView.h"
#include "sendto/mail/MailSendPlugin.h"
#include "sendto/mail/STMConfigWindowController.h"
#include "sendto/mail/STMMailRules.h"
#include "sendto/mail/STMPlistInfo.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

using namespace qv::sendto::mail;

namespace {

// Built during static initialisation, before main() and so before the first test body, because a
// QWidget cannot be created without a QApplication. The platform variable is set first, since Qt
// reads it in the constructor; offscreen lets the windows open without a display. argc, name and
// argv are static because QApplication keeps references to them for its whole life.
QApplication* const kApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "MailSendPlugin_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}();

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("mailplugin"));
}

// Creates the folder when needed and replaces a file that is already there, so a test can put back
// a scan that an earlier step deleted. The QFile closes as the function returns, so the bytes are
// on disk before a controller reads them. EXPECT is used here because the ASSERT macros only work
// in functions returning void.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty. The polling loops rely on this: until the mail
// record exists it counts zero newlines, and the wait simply goes on.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Path of the file in which the sent mails are recorded, taken from the environment. Tests remove
// the file before sending, so that lines of an earlier test cannot satisfy their wait.
QString mailRecord() {
    return qEnvironmentVariable("QV_MAIL_RECORD");
}

// The file written is the one for launch mode 4, whatever `mode` says; `mode` only becomes the
// LaunchMode value inside it. That is how a test can run with mode 4 set in the process and still
// give the controller another stored mode. Call it before building the controller, window or
// process that is to see the values.
void writeSettings(int preview, int deleteFile, int maxSize, int mode) {
    const QString path = mailSettingFilePath(4);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(
        qv::plist::writePlist(path,
                              QVariantMap{{"Quvindra Settings", QVariantMap{{"STMPreview", preview},
                                                                            {"STMDeleteFile", deleteFile},
                                                                            {"STMMaxFileSize", maxSize}}},
                                          {"LaunchMode", mode}},
                              qv::plist::Format::Xml));
}

// Alerts answered by button index, from a queue (then `fallback`), recorded by key.
class ScriptedAlerts : public qv::appkit::AlertPresenter {
public:
    QList<int> answers;
    // Answer given once the queue is empty: 0, the first button. Tests that queue nothing
    // therefore press the first button on each alert, such as the first-deletion question.
    int fallback = 0;
    QStringList keys;
    QStringList texts;
    // Adds one entry to both lists for each alert, so texts.at(i) belongs to keys.at(i). Queued
    // answers are used from the front, in the order in which the questions are expected.
    int runModal(const qv::appkit::Alert& alert) override {
        keys << alert.key;
        texts << alert.informative;
        return answers.isEmpty() ? fallback : answers.takeFirst();
    }
    // Answers at once: `done` has run before showSheet returns, so code behind a sheet runs
    // synchronously in these tests and needs no event loop.
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        done(runModal(alert));
    }
};

// Installs the scripted presenter for one scope. setCurrent takes ownership, so `script` is a
// plain pointer that must not be used after the destructor has replaced the presenter. Declare it
// before the controller or plug-in: locals are destroyed in reverse order, so the presenter then
// outlives the object that may still raise alerts.
struct Alerts {
    Alerts() {
        auto presenter = std::make_unique<ScriptedAlerts>();
        script = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    ~Alerts() { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    ScriptedAlerts* script;
};

// The notifications the plug-in posts, as they arrive on the bus.
struct Reports {
    // The callbacks capture `this`, so the object has to stay where it was built and be there
    // before the action that posts. `name` can be captured as a pointer because it refers to a
    // string literal.
    Reports() {
        for (const char* name : {"STMCancelClose", "STMFDeletedFiles"})
            tokens << qv::notify::addObserver(QString::fromLatin1(name), [this, name](const auto& n) {
                received << QPair<QString, QVariantMap>(QString::fromLatin1(name), n.userInfo);
            });
    }
    // Removing the observers is required: a notification arriving later would otherwise call back
    // into a destroyed object.
    ~Reports() {
        for (auto token : tokens)
            qv::notify::removeObserver(token);
    }
    QList<qv::notify::ObserverToken> tokens;
    QList<QPair<QString, QVariantMap>> received;
};

} // namespace

// Both limits are checked with the same steps: a list of 1000 names, and a single file of 20 *
// 1024 * 1024 bytes. Each must return kResultOverLimits and show its own alert first, with the
// expected number in the text; for the 1000 names that is 999.
TEST(MailPlugin, LimitsRefuseWithTheirNumbers) {
    setLaunchMode(4);
    writeSettings(0, 1, 3, 4);
    const QString folder = tempDir();
    QStringList many;
    // The names are only put together, no such files are written. The count alert has to come
    // first even though none of the paths exists.
    for (int i = 0; i < 1000; ++i)
        many << QDir(folder).filePath(QStringLiteral("s%1.pdf").arg(i));
    const QString big = writeFile(folder, "big.pdf", QByteArray(20 * 1024 * 1024, 'x'));
    for (const auto& [files, key, number] :
         {std::tuple{many, "MAILSENDLAUNCHER_FILE_TOO_MANY", "999"},
          std::tuple{QStringList{big}, "MAILSENDLAUNCHER_FILE_TOO_LAGER", "20"}}) {
        Alerts alerts;
        MailSendPlugin plugin;
        EXPECT_EQ(plugin.initial(files, 1, QString(), 4), kResultOverLimits);
        ASSERT_FALSE(alerts.script->keys.isEmpty());
        EXPECT_EQ(alerts.script->keys.front(), QString::fromLatin1(key));
        EXPECT_TRUE(alerts.script->texts.front().contains(QString::fromLatin1(number)));
    }
    Alerts alerts;
    MailSendPlugin plugin;
    // An empty list has a result and an alert of its own, apart from the limits. The cast makes
    // the comparison with kResultNoFiles an unsigned one.
    EXPECT_EQ(uint32_t(plugin.initial({}, 1, QString(), 4)), kResultNoFiles);
    EXPECT_EQ(alerts.script->keys, QStringList{QStringLiteral("STM_MSG_NO_FILES_GIVEN")});
    // The file refused above with 1 as the second argument is accepted with 2, so the size limit
    // depends on that argument.
    EXPECT_EQ(plugin.initial({big}, 2, QString(), 4), 0);
}

TEST(MailPlugin, SizeQuestionNoByLaunchMode) {
    const QString folder = tempDir();
    // 3,001,000 bytes lies just over the limit of 3 only if a megabyte is 1,000,000 bytes: 3.001
    // against 3. Counted in units of 1024 * 1024 it would be about 2.86 and no question would
    // come. 3.001 to two decimals is the 3.00 looked for in the alert's text.
    const QString file = writeFile(folder, "scan.pdf", QByteArray(3 * 1000 * 1000 + 1000, 'x'));
    {
        // LaunchMode 4: the folder question follows; Yes deletes the scanned files.
        setLaunchMode(4);
        writeSettings(0, 1, 3, 4);
        Alerts alerts;
        // Button 1 answers the size question with No, button 0 then answers the folder question
        // with Yes. The order of the queue is the order of the alerts.
        alerts.script->answers = {1, 0};
        STMMainController controller({file}, {});
        int quit = 0;
        // Replaces the real quit, so the test process goes on and the calls can be counted. It has
        // to be set before the call that may end the send; the count of 1 also shows that quitting
        // is not requested twice.
        controller.quitApplication = [&](int) { ++quit; };
        controller.processMailAtchment();
        EXPECT_EQ(alerts.script->keys, (QStringList{"STM_MSG_ATTACHFIlEINFO", "STM_MSG_FOLDERINFO"}));
        EXPECT_TRUE(alerts.script->texts.front().contains(QStringLiteral("3.00")));
        EXPECT_TRUE(alerts.script->texts.at(1).contains(folder));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(quit, 1);
    }
    {
        // LaunchMode 2: no question; close code 2 goes to the quick menu's settings file.
        writeFile(folder, "scan.pdf", QByteArray(3 * 1000 * 1000 + 1000, 'x'));
        setLaunchMode(4);
        // Only the stored LaunchMode becomes 2; the settings still lie in the file for mode 4.
        // With the same file and the same No, the folder question must now stay away and the scan
        // must survive.
        writeSettings(0, 1, 3, 2);
        Alerts alerts;
        alerts.script->answers = {1};
        STMMainController controller({file}, {});
        int quit = 0;
        controller.quitApplication = [&](int) { ++quit; };
        controller.processMailAtchment();
        EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_ATTACHFIlEINFO"});
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(quit, 1);
        // The code is looked for in the file for mode 2, not in the one written above, so it was
        // the controller that put it there.
        EXPECT_EQ(qv::plist::readPlist(mailSettingFilePath(2)).toMap().value("ReturnCode").toInt(), 2);
    }
}

TEST(MailPlugin, CloseQuestionsAnswersAndReports) {
    setLaunchMode(4);
    writeSettings(1, 1, 3, 4);
    const QString file = writeFile(tempDir(), "scan.pdf", "pdf");
    // Buttons: cancel, delete, keep.
    const struct {
        int button;
        int deleted; // -1: nothing posted
    } cases[] = {{0, -1}, {1, 1}, {2, 0}};
    // Each case gets a new controller, presenter and observer, so one case's answers and reports
    // cannot reach the next. Button 0 must leave the application running, and the case ends there;
    // the other two quit once and report in DELETEDFILE whether deletion was chosen.
    for (const auto& c : cases) {
        Reports reports;
        Alerts alerts;
        alerts.script->answers = {c.button};
        STMMainController controller({file}, {});
        int quit = 0;
        controller.quitApplication = [&](int) { ++quit; };
        controller.cancel();
        if (c.deleted < 0) {
            EXPECT_EQ(quit, 0);
            continue;
        }
        EXPECT_EQ(quit, 1);
        // The report comes over the notification bus and need not be there when cancel() returns.
        // The ASSERT also guards the front() calls below, which are invalid on an empty list.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return !reports.received.isEmpty(); }));
        EXPECT_EQ(reports.received.front().first, QStringLiteral("STMCancelClose"));
        EXPECT_EQ(reports.received.front().second.value("DELETEDFILE").toInt(), c.deleted);
    }
}

TEST(MailPlugin, SettingsWindowFieldAndEscape) {
    setLaunchMode(4);
    // Stored limits are valid from 1 to 10. A value outside falls back to 1 and is not moved to
    // the nearest end: 11 is shown as 1, not as 10.
    for (const auto& [stored, shown] : {std::pair{0, "1"}, std::pair{11, "1"}, std::pair{10, "10"}}) {
        writeSettings(1, 1, stored, 4);
        STMConfigWindowController window;
        EXPECT_EQ(window.sizeField()->text(), QString::fromLatin1(shown)) << stored;
    }
    writeSettings(1, 1, 1, 4);
    STMConfigWindowController window;
    window.show();
    window.sizeField()->setFocus();
    // With the old text selected, the typed 1 replaces it. Without the selection it would be added
    // to the 1 already there, making 11, which is out of range.
    window.sizeField()->selectAll();
    QTest::keyClicks(window.sizeField(), QStringLiteral("1"));
    QTest::keyClicks(window.sizeField(), QStringLiteral("2")); // 12: refused, 1 stays
    EXPECT_EQ(window.sizeField()->text(), QStringLiteral("1"));
    // The stepper works on the value left in the field, so 1 plus a step of 1 gives 2. This also
    // shows that the refused key left no hidden value behind.
    window.filesizeStepperAction(1);
    EXPECT_EQ(window.sizeField()->text(), QStringLiteral("2"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.closeMode(), 2);
    EXPECT_FALSE(window.isVisible());
}

TEST(MailPlugin, WindowRenamesAndSendsUnderTheChosenNames) {
    setLaunchMode(4);
    writeSettings(1, 0, 3, 4);
    const QString folder = tempDir();
    const QStringList files{writeFile(folder, "scan1.pdf", "first"),
                            writeFile(folder, "scan2.pdf", "second")};
    QFile::remove(mailRecord());
    Alerts alerts;
    STMMainController controller(files, {});
    int quit = 0;
    controller.quitApplication = [&](int) { ++quit; };
    controller.runWindow();
    auto* table = controller.window()->findChild<QTableWidget*>(QStringLiteral("filesTableView"));
    ASSERT_TRUE(table);
    // Column 1 holds the name without its extension. Setting the item's text goes through the
    // table's change signal as a finished edit does; the refused name raises the alert and the
    // cell goes back to the name it had.
    table->item(0, 1)->setText(QStringLiteral(".bad"));
    EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_SYSTEM_SYMBOL_CANT_BE_USED"});
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("scan1"));
    controller.okMainWndAction(); // the refusal stops the next OK once
    EXPECT_EQ(quit, 0);
    table->item(0, 1)->setText(QStringLiteral("Invoice"));
    // Both rows now carry the same name, and OK must refuse the send. A mail with two equal names
    // would also show up below, where quit has to be exactly 1 after the last OK.
    table->item(1, 1)->setText(QStringLiteral("Invoice"));
    controller.okMainWndAction();
    EXPECT_EQ(alerts.script->keys.back(), QStringLiteral("STM_MSG_FILE_NAME_SAMEFILE"));
    // Only the first line of a name with a line break is used: the record below must show
    // Receipt.pdf.
    table->item(1, 1)->setText(QStringLiteral("Receipt\nsecond line"));
    controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(quit, 1);
    // The record has one leading line and then a line per file. Three newlines therefore mean that
    // the lines of both files are complete; with fewer, the test could read a half-written one.
    ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(mailRecord()).count('\n') >= 3; }, 20000));
    const QList<QByteArray> lines = readAll(mailRecord()).split('\n');
    // A file's line holds its path, a tab and its content in hex. Matching name and content
    // together proves that each chosen name went to the right scan, not just that both names
    // occur.
    EXPECT_TRUE(lines[1].contains("/Invoice.pdf\t" + QByteArray("first").toHex())) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("/Receipt.pdf\t" + QByteArray("second").toHex())) << lines[2].toStdString();
    // The preview kept the scanned files; the names went into the history.
    EXPECT_TRUE(QFileInfo::exists(files[0]) && QFileInfo::exists(files[1]));
    // The history has the newest name first, so the second file's name stands before the first's.
    // Only the first two entries are compared, which leaves room for names stored earlier.
    EXPECT_EQ(controller.history().getConfigForKey(kSTMFileHistory).toStringList().mid(0, 2),
              (QStringList{"Receipt", "Invoice"}));
}

// A library's stored documents (the home window's Send To): a turned page is sent as a turned copy
// and the library's file stays as it was; Cancel and the window's close ask nothing about deleting
// and keep the files.
TEST(MailPlugin, StoredDocumentsAreSentAsCopiesAndNeverChanged) {
    setLaunchMode(4);
    writeSettings(1, 0, 3, 4);
    const QString folder = tempDir();
    // The sides differ on purpose: a quarter turn makes 40 x 20 into 20 x 40, so the size alone
    // tells whether the sent copy was turned.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString page = QDir(folder).filePath(QStringLiteral("Page.jpg"));
    ASSERT_TRUE(image.save(page, "JPEG", 80));
    const QStringList files{page, writeFile(folder, "Other.jpg", readAll(page))};
    // Kept from before the controller exists, so the later checks compare the library's file byte
    // for byte and would notice even a re-encoded JPEG of the same picture.
    const QByteArray stored = readAll(page);
    const QVariantMap stores{{"FILES", files}, {"STOREDDOCUMENTS", 1}};
    {
        QFile::remove(mailRecord());
        Alerts alerts;
        STMMainController controller(files, stores);
        int quit = 0;
        controller.quitApplication = [&](int) { ++quit; };
        controller.runWindow();
        controller.rotateAction(0, 90);
        controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        EXPECT_EQ(quit, 1);
        EXPECT_EQ(alerts.script->keys, QStringList());
        ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(mailRecord()).count('\n') >= 3; }, 20000));
        const QList<QByteArray> line = readAll(mailRecord()).split('\n')[1].split('\t');
        // The fields are split at tabs and the third is the content in hex. The size check comes
        // first because line[2] would be out of range on a shorter line.
        ASSERT_EQ(line.size(), 3);
        QImage sent;
        ASSERT_TRUE(sent.loadFromData(QByteArray::fromHex(line[2]), "JPEG"));
        EXPECT_EQ(sent.size(), QSize(20, 40)); // the copy is turned
        EXPECT_EQ(readAll(page), stored);      // the library's file is not
        EXPECT_TRUE(QFileInfo::exists(files[1]));
    }
    // Both ways out of the window have to behave alike: one quit, no alert, and a report with
    // DELETEDFILE 0. `closeBox` is printed on failure to tell which way it was.
    for (const bool closeBox : {false, true}) {
        Alerts alerts;
        Reports reports;
        STMMainController controller(files, stores);
        int quit = 0;
        controller.quitApplication = [&](int) { ++quit; };
        controller.runWindow();
        if (closeBox)
            controller.window()->close();
        else
            controller.window()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        EXPECT_EQ(quit, 1) << closeBox;
        EXPECT_EQ(alerts.script->keys, QStringList()) << closeBox;
        ASSERT_TRUE(qv::testing::waitUntil([&] { return !reports.received.isEmpty(); }));
        EXPECT_EQ(reports.received.front().second.value("DELETEDFILE").toInt(), 0);
        EXPECT_EQ(readAll(page), stored);
        EXPECT_TRUE(QFileInfo::exists(files[1]));
    }
}

namespace {

QString makePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Quvindra Zove")); // pages of the suite's own PDFs are shown
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // A new page is started only between pages; QPdfWriter begins with one, so calling it for
        // page 1 as well would leave a blank page in front.
        if (page > 1) writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("page%1").arg(page));
    }
    // Ending the painter finishes the document. It has to happen while the writer still exists,
    // and before the caller opens the file.
    painter.end();
    return path;
}

// Runs the program named by the first argument with the rest as its arguments and returns its
// standard output. A program that does not start gives an empty string, so pdfTurns returns an
// empty list and the comparison fails instead of passing by chance.
QString tool(const QStringList& arguments) {
    QProcess p;
    p.start(arguments.front(), arguments.mid(1));
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The pages' turns of a PDF, by pdfinfo.
QList<int> pdfTurns(const QString& pdf) {
    // With a page range pdfinfo prints a line for each page such as "Page 2 rot: 90"; the text
    // after "rot:" becomes 90. The entries follow the page order, so the length of the list is
    // also the page count. The end of 99 is just higher than any document made here.
    QList<int> turns;
    for (const QString& line : tool({"pdfinfo", "-f", "1", "-l", "99", pdf}).split(u'\n'))
        if (line.startsWith(QLatin1String("Page")) && line.contains(QLatin1String("rot:")))
            turns << line.section(QLatin1String("rot:"), 1).trimmed().toInt();
    return turns;
}

} // namespace

// File mode: the page view shows the selected PDF's pages; a page turned and one removed go into the
// copy that is sent and, for a scan, over the scanned file after the hand-off.
TEST(MailPlugin, PdfPagesAreTurnedAndRemovedInTheWindow) {
    setLaunchMode(4);
    writeSettings(1, 1, 3, 4);
    const QString folder = tempDir();
    const QStringList files{makePdf(QDir(folder).filePath("three.pdf"), 3),
                            makePdf(QDir(folder).filePath("one.pdf"), 1)};
    QFile::remove(mailRecord());
    Alerts alerts;
    STMMainController controller(files, {});
    int quit = 0;
    controller.quitApplication = [&](int) { ++quit; };
    controller.runWindow();
    ASSERT_TRUE(controller.fileView());
    qv::preview::STOThumbView* strip = controller.pageStrip();
    ASSERT_TRUE(strip);
    // The thumbnail drawer holds the file's pages, drawn by its renderer, and marks the shown one.
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return strip->renderedFlags() == QList<bool>(3, true); }, 60000));
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("1 / 3"));
    controller.movePage(1);
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("2 / 3"));
    EXPECT_EQ(strip->getCurrentPage(), 2);
    // The 0 is the file's index, not a page: the turn goes to the page being shown, which is page
    // 2 after the move. The pages sent at the end confirm it.
    controller.rotateAction(0, 90);
    controller.movePage(1);
    controller.imageDelete(0); // page 3 of three.pdf, after the first-deletion question
    EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_DELETE"});
    // Removing a page leaves the file in the list. The last page was the one shown, so the view
    // falls back to the new last page, 2 of 2.
    EXPECT_EQ(controller.files().size(), 2);
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("2 / 2"));
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return strip->renderedFlags() == QList<bool>(2, true); }, 60000));
    EXPECT_EQ(strip->getCurrentPage(), 2);
    // A click on the first thumbnail shows that page; the slider zooms it up to 4.0 and back.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(1).center().toPoint());
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("1 / 2"));
    EXPECT_EQ(controller.fileView()->getCurrentPage(), 1);
    auto* zoom = controller.window()->findChild<QSlider*>(QStringLiteral("zoomSlider"));
    ASSERT_TRUE(zoom);
    // The scale at the slider's lower end, read before zooming so that the way back can be
    // compared with it.
    const float fit = controller.fileView()->getMinScale();
    zoom->setValue(zoom->maximum());
    EXPECT_FLOAT_EQ(controller.fileView()->getScale(), 4.0f);
    zoom->setValue(zoom->minimum());
    EXPECT_FLOAT_EQ(controller.fileView()->getScale(), fit);
    // Another file and back: the edits stay with their file.
    auto* table = controller.window()->findChild<QTableWidget*>(QStringLiteral("filesTableView"));
    table->selectRow(1);
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("1 / 1"));
    table->selectRow(0);
    EXPECT_EQ(controller.fileView()->getPageCount(), 2);
    controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(quit, 1);
    ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(mailRecord()).count('\n') >= 3; }, 20000));
    const QList<QByteArray> line = readAll(mailRecord()).split('\n')[1].split('\t');
    ASSERT_EQ(line.size(), 3);
    const QString sent = QDir(tempDir()).filePath("sent.pdf");
    {
        // The inner block closes the file, so everything is on disk before pdfinfo reads it by its
        // path.
        QFile f(sent);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex(line[2]));
    }
    // Page 1 was left alone, page 2 was turned by 90 and page 3 was removed, which leaves exactly
    // {0, 90}. The length of the list checks the removal and the values check the turn.
    EXPECT_EQ(pdfTurns(sent), (QList<int>{0, 90}));
    EXPECT_EQ(pdfTurns(files[0]), (QList<int>{0, 90})); // the scan's file took the edits
    EXPECT_EQ(pdfTurns(files[1]), (QList<int>{0}));
}

// Every file a JPEG: the files are the pages of one view, their thumbnails in the drawer. A click on
// a thumbnail selects its file, the table's selection shows its page, a turn is the turned page's in
// the view, and a removed file leaves the view and the drawer, the turns moving with their files.
TEST(MailPlugin, JpegFilesArePagesOfOneViewWithTheirThumbnails) {
    setLaunchMode(4);
    writeSettings(1, 1, 3, 4);
    const QString folder = tempDir();
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 100, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("scan%1.jpg").arg(i + 1));
        ASSERT_TRUE(image.save(path, "JPEG"));
        files << path;
    }
    Alerts alerts;
    STMMainController controller(files, {});
    // Cancel at the end may ask the application to quit; that must not end the test process, and
    // nothing here depends on the count.
    controller.quitApplication = [](int) {};
    controller.runWindow();
    // When every file is a JPEG there is no file view; jpegView() shows the pages instead. Code
    // that uses either has to allow for the other being the one in use.
    ASSERT_FALSE(controller.fileView());
    qv::preview::STOMainView* view = controller.jpegView();
    qv::preview::STOThumbView* strip = controller.pageStrip();
    ASSERT_TRUE(view && strip);
    EXPECT_EQ(view->getPageCount(), 3);
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return strip->renderedFlags() == QList<bool>(3, true); }, 60000));
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("1 / 3"));
    auto* table = controller.window()->findChild<QTableWidget*>(QStringLiteral("filesTableView"));
    ASSERT_TRUE(table);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(3).center().toPoint());
    // Pages count from 1 and table rows from 0, so the third thumbnail belongs to row 2. The same
    // shift applies to rotateAction(1, 90) below, which turns page 2.
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(view->getCurrentPage(), 3);
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("3 / 3"));
    controller.movePage(-1);
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(strip->getCurrentPage(), 2);
    controller.rotateAction(1, 90);
    EXPECT_EQ(view->getDegreeFromPage(2), QStringLiteral("90"));
    EXPECT_EQ(view->getCurrentPage(), 2);
    // File 1 removed (after the first-removal question): the turn moves with its file to page 1.
    table->selectRow(0);
    controller.imageDelete(0);
    EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_DELETE"});
    EXPECT_EQ(view->getPageCount(), 2);
    // Turns follow the file and not the position: the 90 set on page 2 is found on page 1 once the
    // first file has gone. Left at its old position it would turn the wrong scan.
    EXPECT_EQ(view->getDegreeFromPage(1), QStringLiteral("90"));
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return strip->renderedFlags() == QList<bool>(2, true); }, 60000));
    EXPECT_EQ(controller.pageNumberText(), QStringLiteral("1 / 2"));
    controller.window()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
}

// Serial naming of 12 files: three digits reserve 4 characters, so 96 pass and 97 are refused (the
// window stays open); the accepted names number the files and the base name goes to the history.
TEST(MailPlugin, SerialNamingReservesItsDigits) {
    setLaunchMode(4);
    writeSettings(1, 1, 3, 4);
    const QString folder = tempDir();
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << writeFile(folder, qPrintable(QStringLiteral("scan%1.pdf").arg(i)), "x");
    Alerts alerts;
    STMMainController controller(files, {});
    controller.quitApplication = [](int) {};
    controller.runWindow();
    controller.window()->findChild<QPushButton*>(QStringLiteral("counterWndButton"))->click();
    QDialog* window = controller.serialWindow();
    ASSERT_TRUE(window && window->isVisible());
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("counterFileNameOutlet"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("counterOkButton"));
    // The window suggests the first file's name without its extension. The example for the last of
    // the 12 files adds an underscore and three digits, giving scan0_012.
    EXPECT_EQ(field->text(), QStringLiteral("scan0"));
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("lastExample"))->text().contains("scan0_012"));
    // The boundary in numbers: 97 + 4 = 101 is refused and 96 + 4 = 100 is accepted. After the
    // refusal the names in the list must be the old ones, so nothing is applied until the whole
    // check has passed.
    field->setText(QString(97, u'a'));
    ok->click();
    EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_FILE_NAME_LENGTH"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller.displayNames().front(), QStringLiteral("scan0.pdf"));
    field->setText(QString(96, u'b'));
    ok->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(controller.serialNamingInForce());
    EXPECT_EQ(controller.displayNames().front(), QString(96, u'b') + "_001.pdf");
    EXPECT_EQ(controller.displayNames().back(), QString(96, u'b') + "_012.pdf");
    // With 1200 files the reserve grows to 5: 96 characters no longer fit.
    EXPECT_EQ(checkFileNameIsAvailable(QString(96, u'b'), 4, 1200, false), kNameTooLong);
    // Stores the base name without a number, so that it can be offered again for another batch; it
    // goes to the front of the history.
    controller.saveHistoryMenu();
    EXPECT_EQ(controller.history().getConfigForKey(kSTMFileHistory).toStringList().front(),
              QString(96, u'b'));
}

TEST(MailLauncher, PreviewOffSendsAtOnceDeletingOnlyWhenAsked) {
    const QString parent = QDir(tempDir()).filePath(QStringLiteral("QvhRegister"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_LAUNCHER_PARENT), parent));
    // Sets the owner's read and execute rights explicitly, so the copy can be started whatever
    // rights came over with the file.
    QFile::setPermissions(parent, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    for (const int deleteFile : {1, 0}) {
        writeSettings(0, deleteFile, 3, 4);
        const QString folder = tempDir();
        const QStringList files{writeFile(folder, "a.pdf", "alpha"), writeFile(folder, "b.jpg", "beta")};
        const QString result = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
        ASSERT_TRUE(qv::plist::writePlist(result, QVariantMap{{"FILES", files}}, qv::plist::Format::Xml));
        QFile::remove(mailRecord());
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LIBRARY_DIR", QV_MAIL_PLUGIN_DIR);
        // The launcher runs in a process of its own, where ScriptedAlerts cannot be installed, so
        // its alerts are recorded in a file. An empty or absent file both read as empty, which
        // here means that no alert was shown.
        environment.insert("QV_ALERT_RECORD", QDir(folder).filePath("alerts.txt"));
        launcher.setProcessEnvironment(environment);
        launcher.start(parent, {QStringLiteral(QV_MAILSEND_LAUNCHER), result});
        ASSERT_TRUE(launcher.waitForFinished(60000));
        EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
        EXPECT_EQ(readAll(QDir(folder).filePath("alerts.txt")), QByteArray());
        ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(mailRecord()).count('\n') >= 3; }, 20000));
        const QList<QByteArray> lines = readAll(mailRecord()).split('\n');
        EXPECT_TRUE(lines[1].endsWith("/a.pdf\t" + QByteArray("alpha").toHex())) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].endsWith("/b.jpg\t" + QByteArray("beta").toHex())) << lines[2].toStdString();
        // The scans are gone exactly when STMDeleteFile was 1. Both values go through the same
        // send, so the difference comes from the setting alone.
        EXPECT_EQ(QFileInfo::exists(files[0]), deleteFile != 0);
        EXPECT_EQ(QFileInfo::exists(files[1]), deleteFile != 0);
    }
}

TEST(MailOrganizerBundle, PreviewAlwaysClearedFileWrittenAtOpen) {
    const QString path = mailSettingFilePath(3);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(
        path,
        QVariantMap{{"Quvindra Settings",
                     QVariantMap{{"stmpreview", 1}, {"STMDeleteFile", 0}, {"STMMaxFileSize", 7}}}},
        qv::plist::Format::Xml));
    void* controller = nullptr;
    ASSERT_EQ(runConfigSettingWndForOrganizer(&controller), 0u);
    // The window is handed back through a void pointer and belongs to the caller; the unique_ptr
    // deletes it even if a later check ends the test.
    std::unique_ptr<STMConfigWindowController> window(static_cast<STMConfigWindowController*>(controller));
    EXPECT_FALSE(window->previewCheckBox()->isChecked());
    EXPECT_EQ(window->sizeField()->text(), QStringLiteral("7"));
    // The file written above had no LaunchMode, so the 3 read here was stored by opening the
    // window, before the user closed it.
    const QVariantMap saved = qv::plist::readPlist(path).toMap();
    EXPECT_EQ(saved.value("LaunchMode").toInt(), 3);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->closeMode(), 2);
    // Puts the launch mode back to 4, the value the other tests here work with.
    setLaunchMode(4);
}

// Files over the limit in a send the quick menu started: Change opens the settings, the new limit
// reaches the quick menu's preferences and the question is asked again with it, and the send goes.
TEST(MailPlugin, ChangeFromTheQuickMenuCopiesTheNewLimitToTheQuickMenu) {
    setLaunchMode(4);
    writeSettings(1, 0, 1, 4);
    const QString folder = tempDir();
    // 1536 * 1024 is 1,572,864 bytes: over the first limit of 1 and well under the later limit of
    // 5, so only the changed setting can let the send through.
    const QStringList files{writeFile(folder, "big.pdf", QByteArray(1536 * 1024, 'x'))};
    QFile::remove(mailRecord());
    Alerts alerts;
    alerts.script->answers = {2}; // Change
    STMMainController controller(files, {{"Application", "/opt/quvindra/Helpers/ActionPicker.app"}});
    int quit = 0;
    controller.quitApplication = [&](int) { ++quit; };
    int opened = 0;
    // Stands in for the settings window. The new limit has to be in the file before this returns,
    // because the controller goes on with the stored value afterwards.
    controller.openSettingBundle = [&] {
        ++opened;
        writeSettings(1, 0, 5, 4); // the user raised the limit to 5 MB
        return 0;
    };
    controller.runWindow();
    controller.window()->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return quit == 1; }, 20000))
        << alerts.script->keys.join(u' ').toStdString();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(alerts.script->keys, QStringList{"STM_MSG_ATTACHFIlEINFO"}); // asked once: 1.5 MB is within 5
    // The quick menu keeps its settings in its own preferences, nested by extension and keyed by
    // the mail launcher's bundle identifier. A missing level yields an empty map and so 0, which
    // cannot be taken for the expected 5.
    const QVariantMap menu = qv::Defaults(QString::fromLatin1(qv::kSuitePrefix) + ".QuvindraDazuNewQMSetting")
                                 .mapValue("Zereverer Settings")
                                 .value("Extension App Settings")
                                 .toMap()
                                 .value(QString::fromLatin1(qv::kMailLauncherBundleId))
                                 .toMap();
    EXPECT_EQ(menu.value("STMMaxFileSize").toInt(), 5);
    // One file this time, so the leading line and a single file line make two newlines.
    ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(mailRecord()).count('\n') >= 2; }, 20000));
}
