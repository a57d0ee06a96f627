// The send-to-store program by clicks and keys under a virtual display, the registration engine
// played by the bus peer: titles, receipt dates, the receipt and invoice rows, the extra tax rows,
// Save with edited pages and the engine's answer; the program started by hand and by the engine;
// the settings bundle loaded with dlopen by a small host.
#include "STQVDazuMainControllor.h"
#include "STQVDazuReceiptInfoViewCtl.h"
#include "STQVDazuWindowController.h"

#include "QVApplicationProfileController.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::sendto::tostore;
using qv::testing::VirtualDisplay;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

void writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 60));
        painter.drawText(QRect(0, 0, 280, 400), Qt::AlignCenter, QString::number(p));
    }
}

// A scan of a three-page PDF receipt and a one-page JPEG, in the scan's hand-over folder.
struct ScanFixture {
    ScanFixture() {
        folder = QString::fromStdString(qv::testing::makeTempDir("handover"));
        writePdf(path("a.pdf"), 3);
        QImage image(200, 140, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        EXPECT_TRUE(image.save(path("b.jpg"), "JPEG"));
        const QVariantList data{
            QVariantMap{{"ContentID", "x-qvstore://S/Content/p7"},
                        {"Title", "Receipt"},
                        {"DocType", 3},
                        {"FileCount", 1},
                        {"TotalPageCount", 3},
                        {"reserveInteger0", 0},
                        {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path("a.pdf")}}}},
                        {"ReceiptInfo", QVariantMap{{"vendor", "V1"}, {"amount", 12.5}}}},
            QVariantMap{{"ContentID", "x-qvstore://S/Content/p8"},
                        {"Title", "Photo"},
                        {"DocType", 1},
                        {"FileCount", 1},
                        {"TotalPageCount", 1},
                        {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path("b.jpg")}}}}},
        };
        const QVariantMap result{
            {"CONTENTS", QVariantMap{{"ContentsCount", 2}, {"ContentsData", data}}},
            {"INFO", QVariantMap{{"ProfileID", "P1"}, {"ScannerName", "Falcon"}}},
            {"SCAN", QVariantMap{{"FileSize", 3}}},
            {"SCANRECEIPT", QVariantMap{{"FileSize", 3}, {"ScanType", 0}}},
            {"vendor", QVariantList{QVariantMap{{"code", "V1"}, {"value", "Corner Shop"}},
                                    QVariantMap{{"code", "V2"}, {"value", "Hidden"}, {"isHidden", true}}}},
        };
        plist = path("ExportResult.plist");
        EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
    }
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }
    QString folder;
    QString plist;
};

QWidget* storeWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("STQVDazuMainWindow") && w->isVisible()) return w;
    return nullptr;
}

template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

void click(QWidget* w) {
    ASSERT_TRUE(qv::testing::waitUntil([w] { return w->isVisible() && w->isEnabled(); }, 20000))
        << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Types into a field as a user does and leaves it with Tab.
void typeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Types a title into row `row` of the file list and commits it with Return.
void typeTitle(QTableWidget* list, int row, const QString& text) {
    const QRect cell = list->visualItemRect(list->item(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(
        qv::testing::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 10000));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QPointer<QWidget> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return open.isNull(); }, 10000));
}

// One run of the program's controllers in this process, the engine played by the bus peer.
struct StoreRun {
    explicit StoreRun(int engineError = 0) {
        QStringList args{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")};
        for (const char* n : {"STQVDazuContentInfoChange", "STQVDazuCancelClose", "STMFDeletedFiles"})
            args << QStringLiteral("--observe") << QLatin1String(n);
        args << QStringLiteral("--answer")
             << QStringLiteral("STQVDazuContentInfoChange:ERROR_CODE=%1").arg(engineError);
        engine = std::make_unique<qv::testing::BusPeer>(QStringLiteral("QvhRegister"), args);
        EXPECT_TRUE(engine->ready());
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        quitApplication() = [this] { quit = true; };
        delegate.applicationWillFinishLaunching(engine->pid());
    }
    ~StoreRun() {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        quitApplication() = [] { QCoreApplication::exit(0); };
    }
    QWidget* open(const QString& plist) {
        delegate.handleOpenDocuments({plist});
        QWidget* window = nullptr;
        EXPECT_TRUE(qv::testing::waitUntil([&] { return (window = storeWindow()) != nullptr; }, 20000));
        if (window) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    STQVDazuWindowController* controller() const { return delegate.controller()->windowController(); }
    QList<QVariantMap> posted(const char* name) const {
        QList<QVariantMap> found;
        for (const QVariant& r : engine->records())
            if (r.toMap().value(QStringLiteral("NOTIFICATION")).toString() == QLatin1String(name))
                found << r.toMap().value(QStringLiteral("userInfo")).toMap();
        return found;
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys << a.key;
        return keys;
    }
    std::unique_ptr<qv::testing::BusPeer> engine;
    AppDelegate delegate;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    bool quit = false;
};

class StoreWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("tostore_window_test");
        qv::testing::useGoldenFont();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    }
};

} // namespace

// Titles: 64 characters are taken, 65 and a leading dot are refused with their messages and leave the
// title as it was; a text with a line break keeps its first line.
TEST_F(StoreWindow, TitlesByTheListRules) {
    ScanFixture scan;
    StoreRun run;
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "tvFileList");
    struct Case {
        QString typed;
        QString kept;
        QString alert;
    } cases[] = {
        {QString(64, u'x'), QString(64, u'x'), {}},
        {QString(65, u'y'), QString(64, u'x'), "MSG_FILE_NAME_LENGTH_MAX"},
        {QStringLiteral(".hidden"), QString(64, u'x'), "SYE_FILE_CANT_BE_USED"},
        {QStringLiteral("a.b"), QStringLiteral("a.b"), {}},
    };
    for (const Case& c : cases) {
        const qsizetype before = run.alerts->alerts().size();
        typeTitle(list, 0, c.typed);
        EXPECT_EQ(list->item(0, 1)->text(), c.kept) << c.typed.toStdString();
        EXPECT_EQ(run.alerts->alerts().size(), before + (c.alert.isEmpty() ? 0 : 1)) << c.typed.toStdString();
        if (!c.alert.isEmpty()) {
            EXPECT_EQ(run.alertKeys().last(), c.alert);
        }
    }
    // A pasted text with a line break.
    list->item(1, 1)->setText(QStringLiteral("First line\nsecond"));
    EXPECT_EQ(list->item(1, 1)->text(), "First line");
    // While a title is edited the focus ring, the focus colour lightened, rims its cell only.
    const QRect cell = list->visualItemRect(list->item(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(
        qv::testing::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 10000));
    const QColor focus = list->palette().color(QPalette::Highlight);
    const QColor ring(focus.red() + int((255 - focus.red()) * 0.4),
                      focus.green() + int((255 - focus.green()) * 0.4),
                      focus.blue() + int((255 - focus.blue()) * 0.4));
    const auto near = [&](const QPoint& at) {
        const QColor c =
            list->viewport()->grab().toImage().pixelColor(at * list->viewport()->devicePixelRatioF());
        return std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                   std::abs(c.blue() - ring.blue()) <
               24;
    };
    EXPECT_TRUE(qv::testing::waitUntil([&] { return near({cell.left() - 1, cell.center().y()}); }, 10000));
    EXPECT_TRUE(near({cell.center().x(), cell.top() - 1}));
    const QRect other = list->visualItemRect(list->item(0, 1));
    EXPECT_FALSE(near({other.left() - 1, other.center().y()})) << "only the edited cell";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// Receipt dates typed in part are completed from today; eight digits without separators and a month
// 13 are no dates and give back the date the field had.
TEST_F(StoreWindow, ReceiptDatesAreCompleted) {
    ScanFixture scan;
    StoreRun run;
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    auto* date = child<QLineEdit>(window, "receiptDate");
    const QDate today = QDate::currentDate();
    struct Case {
        QString typed;
        QString shown;
    } cases[] = {
        {"2024/05/03", "2024/05/03"}, {"2024", QStringLiteral("2024/%1").arg(today.toString("MM/dd"))},
        {"9999/12/31", "9999/12/31"}, {"20240517", "9999/12/31"},
        {"2024/13/01", "9999/12/31"},
    };
    for (const Case& c : cases) {
        typeInto(date, c.typed);
        EXPECT_EQ(date->text(), c.shown) << c.typed.toStdString();
    }
    // Letters, "-" and an eleventh character cannot be typed into the field.
    date->setFocus();
    date->end(false);
    QTest::keyClicks(date, QStringLiteral("a-1"));
    EXPECT_EQ(date->text(), "9999/12/31");
    // The calendar beside the field picks a day with Return.
    QTimer pick;
    pick.setInterval(50);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        auto* calendar = menu ? menu->findChild<QCalendarWidget*>() : nullptr;
        if (!calendar) return;
        pick.stop();
        calendar->setSelectedDate(QDate(2024, 2, 29));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    pick.start();
    click(child<QToolButton>(window, "receiptOrInvoiceDateImage"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return date->text() == "2024/02/29"; }, 20000))
        << date->text().toStdString();
    typeInto(date, QStringLiteral("9999/12/31"));
    EXPECT_EQ(run.controller()
                  ->receiptForm()
                  ->getContentInfo()
                  .value("ReceiptInfo")
                  .toMap()
                  .value("receiptDate")
                  .toDateTime()
                  .date(),
              QDate(9999, 12, 31));
}

// Switching to invoice shows the terms and due-date rows and moves the rows below down by their
// height; back to receipt they close up again, and the hidden values are still collected.
TEST_F(StoreWindow, InvoiceRowsMoveTheRowsBelow) {
    ScanFixture scan;
    StoreRun run;
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    auto* currency = child<QLineEdit>(window, "currencySign");
    auto* terms = child<QLineEdit>(window, "reserveText44");
    auto* due = child<QLineEdit>(window, "reserveText42");
    auto* status = child<QComboBox>(window, "popDocTypeSatus");
    const auto settledY = [&](QWidget* w) {
        QApplication::processEvents();
        int y = -1;
        qv::testing::waitUntil(
            [&] {
                QApplication::processEvents();
                const int now = w->mapTo(window, QPoint()).y();
                const bool same = now == y;
                y = now;
                return same;
            },
            5000);
        return y;
    };
    EXPECT_FALSE(terms->isVisible());
    // Tab runs from the reference number past the hidden invoice rows to the currency.
    child<QLineEdit>(window, "reserveText43")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), currency);
    const int receiptY = settledY(currency);
    status->setCurrentIndex(1);
    emit status->activated(1);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return terms->isVisible() && due->isVisible(); }, 5000));
    const int invoiceY = settledY(currency);
    EXPECT_GE(invoiceY - receiptY, terms->height() + due->height());
    typeInto(terms, QStringLiteral("030"));
    typeInto(due, QStringLiteral("2024/06/30"));
    status->setCurrentIndex(0);
    emit status->activated(0);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !terms->isVisible(); }, 5000));
    EXPECT_EQ(settledY(currency), receiptY);
    const QVariantMap info = run.controller()->receiptForm()->getContentInfo();
    EXPECT_EQ(info.value("reserveInteger0").toInt(), 0);
    EXPECT_EQ(info.value("ReceiptInfo").toMap().value("reserveText44").toString(), "030");
    EXPECT_EQ(dueDateFromText(info.value("ReceiptInfo").toMap().value("reserveText42").toString())
                  .value_or(QDate()),
              QDate(2024, 6, 30));
}

// The home application's tax settings show GST and a renamed QST; only shown rows are collected.
TEST_F(StoreWindow, TaxRowsForGstAndQst) {
    const QString suite = qv::Defaults(QLatin1String(qv::dazu::kHomeSettingsSuite)).filePath();
    QDir().mkpath(QFileInfo(suite).path());
    const QVariantList taxSlots{
        QVariantMap{{"ShowTax", 1}, {"TaxName", ""}}, QVariantMap{{"ShowTax", 0}, {"TaxName", "PST"}},
        QVariantMap{{"ShowTax", 0}, {"TaxName", "HST"}}, QVariantMap{{"ShowTax", 1}, {"TaxName", "TVQ"}},
        QVariantMap{{"ShowTax", 0}, {"TaxName", ""}}};
    ASSERT_TRUE(qv::plist::writePlist(suite, QVariantMap{{"Common", QVariantMap{{"TaxSettings", taxSlots}}}},
                                      qv::plist::Format::Xml));
    ScanFixture scan;
    StoreRun run;
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    QFile::remove(suite);
    EXPECT_TRUE(child<QLineEdit>(window, "gst")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(window, "pst")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(window, "qst")->isVisible());
    bool titled = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        titled = titled || (l->text() == "TVQ:" && l->isVisible());
    EXPECT_TRUE(titled);
    typeInto(child<QLineEdit>(window, "qst"), QStringLiteral("1.5"));
    const QVariantMap receipt =
        run.controller()->receiptForm()->getContentInfo().value("ReceiptInfo").toMap();
    EXPECT_DOUBLE_EQ(receipt.value("qst").toDouble(), 1.5);
    EXPECT_TRUE(receipt.contains("gst"));
    EXPECT_FALSE(receipt.contains("pst"));
}

// Save after removing page 2 of the PDF and turning page 1: the engine gets the result with the
// PDF in ModifyPaths, an error answer puts the scanned file back byte for byte and keeps the window;
// the next Save and a success answer end the program and report the deleted files.
TEST_F(StoreWindow, SaveHandsTheEditsOverAndAnEngineErrorRestores) {
    ScanFixture scan;
    const QByteArray before = readFile(scan.path("a.pdf"));
    {
        StoreRun run(5);
        QWidget* window = run.open(scan.plist);
        ASSERT_TRUE(window);
        click(child<QPushButton>(window, "btnNextPage"));
        EXPECT_EQ(run.controller()->pageIndexText(), "2/4");
        click(child<QPushButton>(window, "btnImageDelete")); // the question answered Yes
        EXPECT_EQ(run.controller()->pageIndexText(), "2/3");
        click(child<QPushButton>(window, "btnPreviousPage"));
        click(child<QPushButton>(window, "btnRightRotate"));
        click(child<QPushButton>(window, "btnOK"));
        ASSERT_TRUE(
            qv::testing::waitUntil([&] { return run.alertKeys().contains("SAVE_FILES_FAILED_NEW"); }, 30000));
        const auto saved = run.posted("STQVDazuContentInfoChange");
        ASSERT_EQ(saved.size(), 1);
        const QVariantList data = saved[0].value("CONTENTS").toMap().value("ContentsData").toList();
        ASSERT_EQ(data.size(), 2);
        EXPECT_EQ(data[0].toMap().value("ModifyPaths").toStringList(), QStringList{scan.path("a.pdf")});
        EXPECT_EQ(data[0].toMap().value("ContentID").toString(), "x-qvstore://S/Content/p7");
        EXPECT_EQ(readFile(scan.path("a.pdf")), before);
        EXPECT_FALSE(QFile::exists(scan.path(".~tmpa.pdf")));
        EXPECT_TRUE(storeWindow());
        EXPECT_FALSE(run.quit);
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("STQVDazuMainWindow")) w->hide();
    StoreRun run(0);
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    click(child<QPushButton>(window, "btnNextPage"));
    click(child<QPushButton>(window, "btnImageDelete"));
    click(child<QPushButton>(window, "btnOK"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    EXPECT_EQ(tool("pdfinfo", {scan.path("a.pdf")}).contains(QRegularExpression("Pages:\\s+2")), true);
    EXPECT_EQ(tool("qpdf", {"--check", scan.path("a.pdf")}).contains("No syntax or stream encoding errors"),
              true);
    EXPECT_FALSE(QFile::exists(scan.path(".~tmpa.pdf")));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STMFDeletedFiles").isEmpty(); }, 20000));
    EXPECT_TRUE(run.posted("STMFDeletedFiles")[0].value("DeletedFiles").toList().isEmpty());
}

// Started by hand the program shows its refusal once and quits, with or without a document.
TEST_F(StoreWindow, StartedByHandShowsTheRefusalOnce) {
    ScanFixture scan;
    for (const QStringList& args : {QStringList{}, QStringList{scan.plist}}) {
        const QString alerts = QString::fromStdString(qv::testing::makeTempDir("alerts")) + "/alerts.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_ALERT_RECORD", alerts);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QV_TOSTORE_PATH), args);
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0);
        const QList<QByteArray> lines = readFile(alerts).trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("STO_OPEN_ERR\t")) << lines[0].toStdString();
    }
}

// The shipped program started by a program named as the engine shows its window; Escape asks the
// close question (answered Don't Delete), the engine is told to keep the files and the program ends.
TEST_F(StoreWindow, RealProgramStartedByTheEngineEndsOnEscape) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ScanFixture scan;
    const QString bin = QString::fromStdString(qv::testing::makeTempDir("engine"));
    const QString parent = QDir(bin).filePath(QStringLiteral("QvhRegister"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_PARENT_PATH), parent));
    QFile::setPermissions(parent, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QString alerts = QDir(bin).filePath(QStringLiteral("alerts.txt"));
    QList<QVariantMap> cancels;
    const qv::notify::ObserverToken token =
        qv::notify::addObserver(QStringLiteral("STQVDazuCancelClose"),
                                [&](const qv::notify::DistributedNotification& n) { cancels << n.userInfo; });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_ALERT_RECORD"), alerts);
    env.insert(QStringLiteral("QV_ALERT_ANSWER"), QStringLiteral("2"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(parent, {QStringLiteral(QV_TOSTORE_PATH), scan.plist});
    ASSERT_TRUE(program.waitForStarted());
    QProcess search;
    search.start(QStringLiteral("timeout"),
                 {QStringLiteral("60"), xdotool, QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Review Scanned Documents$")});
    ASSERT_TRUE(search.waitForFinished(90000));
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    ASSERT_FALSE(id.isEmpty()) << "the program's window did not show";
    tool(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    tool(xdotool, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"),
                   QStringLiteral("Escape"), QStringLiteral("Escape")});
    ASSERT_TRUE(qv::testing::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(readFile(alerts).startsWith("STF_MSG_DELETE_FILES\t"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !cancels.isEmpty(); }, 20000));
    EXPECT_EQ(cancels[0].value("DELETEDFILE").toInt(), 0);
    qv::notify::removeObserver(token);
}

// The settings bundle in a small host: without a settings file the first choice is on; OK writes
// both switches and LaunchMode 4; Cancel and the close box write nothing; launch mode 2 reports
// the close as ReturnCode.
TEST_F(StoreWindow, SettingsBundleLoadedByAHost) {
    void* bundle = ::dlopen(QV_TOSTORE_CONFIG_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(bundle) << ::dlerror();
    using Entry = int (*)(void**);
    const auto entry = reinterpret_cast<Entry>(::dlsym(bundle, "runSTQVDazuConfig"));
    ASSERT_TRUE(entry);
    const QString file = STQVDazuPlistInfo::settingPlistPath();
    QFile::remove(file);
    const auto openWindow = [&] {
        void* controller = nullptr;
        EXPECT_EQ(entry(&controller), 0);
        return static_cast<QDialog*>(controller);
    };
    QDialog* w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->findChild<QRadioButton*>("ShowQuvindraDazuWindow_Setting")->isChecked());
    click(w->findChild<QRadioButton*>("DoNotShowTheDialogAgain_Setting"));
    click(w->findChild<QPushButton*>("cancelCWnd"));
    EXPECT_EQ(w->result(), 2);
    EXPECT_FALSE(QFile::exists(file));
    delete w;

    w = openWindow();
    w->close(); // the close box
    EXPECT_EQ(w->result(), 2);
    EXPECT_FALSE(QFile::exists(file));
    delete w;

    w = openWindow();
    click(w->findChild<QRadioButton*>("DoNotShowTheDialogAgain_Setting"));
    click(w->findChild<QPushButton*>("okCWnd"));
    EXPECT_EQ(w->result(), 1);
    delete w;
    QVariantMap written = qv::plist::readPlist(file).toMap();
    EXPECT_EQ(written.value("LaunchMode").toInt(), 4);
    EXPECT_EQ(written.value("Quvindra Settings").toMap().value("QVDazuWndDisplay").toInt(), 0);
    EXPECT_EQ(written.value("Quvindra Settings").toMap().value("STQVDazuDialogDisPlay").toInt(), 1);
    EXPECT_FALSE(written.contains("ReturnCode"));

    // Started from the quick menu: the close is reported as the return code.
    written.insert("LaunchMode", 2);
    ASSERT_TRUE(qv::plist::writePlist(file, written, qv::plist::Format::Xml));
    w = openWindow();
    click(w->findChild<QPushButton*>("cancelCWnd"));
    delete w;
    EXPECT_EQ(qv::plist::readPlist(file).toMap().value("ReturnCode").toInt(), 2);
    w = openWindow();
    click(w->findChild<QPushButton*>("okCWnd"));
    delete w;
    EXPECT_EQ(qv::plist::readPlist(file).toMap().value("ReturnCode").toInt(), 1);
}

// The registration engine reaches the program as the scan daemon lists it: the bundle folder among
// the home application's helpers names its identifier, and the engine's launch registry names the
// program beside the engine for that identifier.
TEST(StoreProgramReach, HelperBundleAndLaunchRegistry) {
    const QString bundle = QString::fromStdString(qv::paths::shareDir()) +
                           QStringLiteral("/QuvindraDazuMain.app/Contents/Helpers/ScanToQVDazu.app/Contents");
    const QVariantMap info = qv::plist::readPlist(bundle + QStringLiteral("/Info.plist")).toMap();
    EXPECT_EQ(info.value("CFBundleIdentifier").toString(), "jp.co.quelt.ScanToQVDazu");
    EXPECT_EQ(info.value("CFBundleExecutable").toString(), "ScanToQVDazu");
    EXPECT_TRUE(QFile::exists(bundle + QStringLiteral("/Resources/QuvindraInfo.plist")));
    // The scan daemon lists it as send-to application 401 under its label.
    qv::config::QVApplicationProfileController c;
    c.refresh();
    const QVariantMap entry = c.getExtAppWithBundleID(QStringLiteral("jp.co.quelt.ScanToQVDazu"));
    EXPECT_EQ(entry.value("Application Command").toInt(), 401);
    EXPECT_TRUE(entry.value("Application Location").toString().endsWith("ScanToQVDazu.app"));
    // Its settings bundle is the one the information file names.
    const QVariantMap launch = qv::plist::readPlist(bundle + QStringLiteral("/Resources/QuvindraInfo.plist"))
                                   .toMap()
                                   .value("Launch")
                                   .toMap();
    EXPECT_EQ(QFileInfo(launch.value("Bundle").toString()).canonicalFilePath(),
              QFileInfo(QStringLiteral(QV_TOSTORE_CONFIG_PATH)).canonicalFilePath());
    qv::launch::Registry registry;
    qv::launch::addSendLaunchers(registry, QFileInfo(QStringLiteral(QV_TOSTORE_PATH)).absolutePath());
    const auto program = registry.program(QStringLiteral("jp.co.quelt.ScanToQVDazu"));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->executable, QStringLiteral(QV_TOSTORE_PATH));
}

// In receipt scan mode the first turn or removal asks once; No cancels that one action. The vendor
// menu offers the visible entries of the export's list only, and a pick fills the field. The
// description takes at most 256 characters, also when pasted.
TEST_F(StoreWindow, EscanWarningOnceLookupMenuAndTextLimit) {
    ScanFixture scan;
    QVariantMap result = qv::plist::readPlist(scan.plist).toMap();
    result.insert("SCANRECEIPT", QVariantMap{{"FileSize", 3}, {"ScanType", 1}});
    ASSERT_TRUE(qv::plist::writePlist(scan.plist, result, qv::plist::Format::Xml));
    StoreRun run;
    QWidget* window = run.open(scan.plist);
    ASSERT_TRUE(window);
    click(child<QPushButton>(window, "btnRightRotate"));
    click(child<QPushButton>(window, "btnLeftRotate"));
    EXPECT_EQ(run.alertKeys().count("STF_MSG_ESCANMODE"), 1);

    auto* vendor = child<QLineEdit>(window, "vendor");
    QStringList offered;
    QTimer pick;
    pick.setInterval(50);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        pick.stop();
        for (QAction* a : menu->actions())
            offered << a->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    pick.start();
    click(child<QToolButton>(window, "vendorBtn"));
    EXPECT_EQ(offered, QStringList{"Corner Shop"});
    EXPECT_EQ(vendor->text(), "Corner Shop");

    auto* description = child<QPlainTextEdit>(window, "reserveText45");
    description->setPlainText(QString(250, u'd'));
    description->moveCursor(QTextCursor::End);
    description->insertPlainText(QString(20, u'e'));
    EXPECT_EQ(description->toPlainText(), QString(250, u'd') + QString(6, u'e'));
}
