// The folder plug-in loaded by the folder launcher's controller from the library folder, on a
// virtual X server, driven by mouse clicks and keys: documents renamed, pages turned and removed, a
// photo date typed, a folder chosen and saved; the registration engine played by the scripted bus
// peer under its program name. The edited files are checked with qpdf, pdfinfo and exiv2. Skipped
// without Xvfb.
#include "STLauncherController.h"

#include "sendto/folder/STFRecords.h"
#include "sendto/folder/STFSaveWork.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOThumbView.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/ExportResult.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"
#include "qv/volumes/Volumes.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using qv::testing::VirtualDisplay;

namespace {

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

// A PDF of `pages` pages, each with its number written large, made by the suite as an export is.
void writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Quvindra Scan Engine"));
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 120));
        painter.drawText(QRect(0, 0, 400, 500), Qt::AlignCenter, QString::number(p));
    }
}

void writeJpeg(const QString& path) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::yellow);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

// The export-result list the registration engine writes for a send to a folder: three documents of
// 2, 3 and 1 pages (the last a photo), files in the scan's hand-over folder.
struct ExportFixture {
    explicit ExportFixture(bool notRegistered = false) {
        folder = QString::fromStdString(qv::testing::makeTempDir("handover"));
        writePdf(path("a.pdf"), 2);
        writePdf(path("b.pdf"), 3);
        writeJpeg(path("photo.jpg"));
        auto content = [this](const char* title, int type, const char* file, int pages) {
            return QVariantMap{{"Title", title},
                               {"Title1", QStringLiteral("%1 suggested").arg(QLatin1String(title))},
                               {"DisplayName", title},
                               {"DocType", type},
                               {"FileCount", 1},
                               {"TotalPageCount", pages},
                               {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path(file)}}}}};
        };
        QVariantMap photo = content("Holiday", 4, "photo.jpg", 1);
        photo.insert("PhotoDate", "20240101");
        QVariantMap result{
            {"CONTENTS",
             QVariantMap{{"ContentsCount", 3},
                         {"ContentsData", QVariantList{content("Scan 1", 1, "a.pdf", 2),
                                                       content("Scan 2", 1, "b.pdf", 3), photo}}}},
            {"INFO", QVariantMap{{"ProfileID", "P-folder"}, {"ScannerName", "Falcon"}, {"ScannerType", 1}}},
            {"DOCTYPE", QVariantList{1, 4}},
            {"SCAN", QVariantMap{{"ScanType", 0}, {"FileSize", 3}}},
            {"SCANPHOTO", QVariantMap{{"ScanType", 0}, {"FileSize", 3}}},
        };
        if (notRegistered) result.insert("NOTREGISTERTOHOME", 1);
        plist = path("ExportResult.plist");
        EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
    }
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }
    QString folder;
    QString plist;
};

QWidget* folderWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("STFMainWindow") && w->isVisible()) return w;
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

// Key presses for every character, also those beyond ASCII.
void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types `text` into cell (row, column) as a user does: a double click opens the editor, the text
// replaces the old one, Return ends the edit.
void typeIntoCell(QTableWidget* list, int row, int column, const QString& text) {
    const QRect cell = list->visualItemRect(list->item(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(
        qv::testing::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 10000));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeText(editor, text);
    // The list commits the typed text on the next pass of the event loop and then drops the editor.
    QPointer<QWidget> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return open.isNull(); }, 10000));
}

// One run of the launcher's controller in this process, the engine played by the bus peer.
struct LauncherRun {
    explicit LauncherRun(
        const QStringList& engineAnswers = {QStringLiteral("STFContentInfoChange:ERROR_CODE=0")},
        const QString& launcherName = QStringLiteral("QvhRegister")) {
        QStringList args{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")};
        for (const char* n :
             {"STFContentInfoChange", "STFCancelClose", "STMFDeletedFiles", "STFContentSaveFolderTypeCheck"})
            args << QStringLiteral("--observe") << QLatin1String(n);
        for (const QString& a : engineAnswers)
            args << QStringLiteral("--answer") << a;
        // The peer plays the engine and is the program that started the launcher.
        engine = std::make_unique<qv::testing::BusPeer>(launcherName, args);
        EXPECT_TRUE(engine->ready());
        qputenv("QV_LIBRARY_DIR", QV_DIRSAVE_PLUGIN_DIR);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        returnCodeObserver = qv::NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("Application return code"), nullptr, [this](const qv::Notification& n) {
                returnCode = n.userInfo.value(QStringLiteral("Return code"), -1).toInt();
                bundleId = n.userInfo.value(QStringLiteral("bundleID")).toString();
            });
        controller.quitApplication = [this](int) { quit = true; };
        controller.applicationWillFinishLaunching(engine->pid());
    }
    ~LauncherRun() {
        qv::NotificationCenter::defaultCenter().removeObserver(returnCodeObserver);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    QWidget* open(const QString& plist) {
        controller.handleOpenDocuments({plist}, engine->pid());
        QWidget* window = nullptr;
        EXPECT_TRUE(qv::testing::waitUntil([&] { return (window = folderWindow()) != nullptr; }, 20000));
        if (window) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    QList<QVariantMap> posted(const char* name) const {
        QList<QVariantMap> found;
        for (const QVariant& r : engine->records())
            if (r.toMap().value(QStringLiteral("NOTIFICATION")).toString() == QLatin1String(name))
                found << r.toMap().value(QStringLiteral("userInfo")).toMap();
        return found;
    }
    std::unique_ptr<qv::testing::BusPeer> engine;
    qv::sendto::STLauncherController controller{qv::sendto::LauncherKind::Folder};
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    qv::ObserverToken returnCodeObserver = 0;
    int returnCode = -1;
    QString bundleId;
    bool quit = false;
};

class FolderWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("dirsave_window_test");
        qv::testing::useGoldenFont();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    }
};

QStringList keysOf(const QList<qv::appkit::Alert>& alerts) {
    QStringList keys;
    for (const auto& a : alerts)
        keys << a.key;
    return keys;
}

} // namespace

TEST_F(FolderWindow, DocumentsRenamedPagesEditedAndSavedByClicks) {
    ExportFixture fixture;
    const QString saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));
    LauncherRun run;
    EXPECT_EQ(run.controller.launchMode(), 4);
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "fileList");
    auto* pageLabel = child<QLabel>(window, "pageLabel");
    ASSERT_EQ(list->rowCount(), 3);
    // Pages are counted over all documents.
    EXPECT_EQ(pageLabel->text(), QStringLiteral("1/6"));

    // The first name is open for typing when the window shows.
    ASSERT_TRUE(
        qv::testing::waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 10000));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Invoice March"));
    QPointer<QWidget> open(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return open.isNull(); }, 10000));

    // Document 2: renamed, its second page turned right, its last page removed.
    typeIntoCell(list, 1, 1, QStringLiteral("Contract Müller"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pageLabel->text() == QLatin1String("3/6"); }, 10000))
        << pageLabel->text().toStdString();
    click(child<QPushButton>(window, "btnNext"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("4/6"));
    click(child<QPushButton>(window, "btnRight"));
    click(child<QPushButton>(window, "btnNext"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("5/6"));
    // The first removal asks once; the last page of a document gone, the next document shows.
    click(child<QPushButton>(window, "btnDelete"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("5/5"));
    EXPECT_EQ(list->currentRow(), 2);

    // Document 3, the photo: a new photo date.
    typeIntoCell(list, 2, 3, QStringLiteral("2023/12/24"));
    EXPECT_EQ(list->item(2, 3)->text(), QStringLiteral("2023/12/24"));

    auto* folder = child<QLineEdit>(window, "localFolder");
    QTest::mouseClick(folder, Qt::LeftButton);
    QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(folder, saveFolder);
    click(child<QPushButton>(window, "btnOK"));

    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 60000))
        << keysOf(run.alerts->alerts()).join(u' ').toStdString();
    EXPECT_EQ(run.returnCode, 1);
    EXPECT_EQ(run.bundleId, QLatin1String(qv::kFolderLauncherBundleId));
    EXPECT_EQ(keysOf(run.alerts->alerts()), QStringList{"STF_MSG_DELETE"});

    // The hand-over the engine received.
    const QList<QVariantMap> handed = run.posted("STFContentInfoChange");
    ASSERT_EQ(handed.size(), 1);
    const QVariantMap contents = handed[0].value("CONTENTS").toMap();
    EXPECT_FALSE(contents.contains("isFolderManaged"));
    const QVariantList data = contents.value("ContentsData").toList();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].toMap().value("Title").toString(), QStringLiteral("Invoice March"));
    EXPECT_EQ(data[1].toMap().value("Title").toString(), QStringLiteral("Contract Müller"));
    EXPECT_EQ(data[2].toMap().value("Title").toString(), QStringLiteral("Holiday"));
    for (const QVariant& d : data)
        EXPECT_EQ(d.toMap().value("SavePath").toString(), saveFolder);
    EXPECT_EQ(data[1].toMap().value("ModifyPaths").toStringList(), QStringList{fixture.path("b.pdf")});
    EXPECT_TRUE(data[1].toMap().value("RotateFlag").toBool());
    EXPECT_EQ(data[2].toMap().value("ModifyPaths").toStringList(), QStringList{fixture.path("photo.jpg")});
    EXPECT_EQ(data[2].toMap().value("PhotoDate").toDateTime().date(), QDate(2023, 12, 24));
    EXPECT_TRUE(data[0].toMap().value("ModifyPaths").toList().isEmpty());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STMFDeletedFiles").isEmpty(); }, 20000));
    EXPECT_TRUE(run.posted("STMFDeletedFiles")[0].value("DeletedFiles").toList().isEmpty());

    // The edited files, read with outside tools.
    EXPECT_EQ(tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), fixture.path("b.pdf")})
                  .contains("No syntax or stream encoding errors"),
              true);
    const QString info =
        tool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("2"), fixture.path("b.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page    2 rot:\\s+90"))))
        << info.toStdString();
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {fixture.path("a.pdf")})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString exif = tool(QStringLiteral("exiv2"),
                              {QStringLiteral("-pt"), QStringLiteral("-K"),
                               QStringLiteral("Exif.Photo.DateTimeOriginal"), fixture.path("photo.jpg")});
    EXPECT_TRUE(exif.contains(QStringLiteral("2023:12:24"))) << exif.toStdString();
    // No backup or staging file is left beside the exported files.
    for (const QString& n : QDir(fixture.folder).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(n.startsWith(u'.')) << n.toStdString();
    // The folder goes to the front of the profile's history, which the engine reads.
    const QVariantMap settings =
        qv::plist::readPlist(qv::sendto::folder::STFPlistInfo::defaultPlistPath()).toMap();
    EXPECT_EQ(settings.value("P-folder").toMap().value("STFLocalFolderHistory").toStringList().value(0),
              saveFolder);
    EXPECT_EQ(settings.value("P-folder").toMap().value("STFFlieNameHistory").toStringList(),
              (QStringList{QStringLiteral("Contract Müller"), QStringLiteral("Invoice March")}));
}

namespace {

void typeFolder(QWidget* window, const QString& folder) {
    auto* field = child<QLineEdit>(window, "localFolder");
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, folder);
}

QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> all;
    for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(QDir(folder).filePath(n));
        all.insert(n, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return all;
}

} // namespace

// The close button asks whether to delete the scanned files: Back keeps the window, Don't Delete
// tells the engine to keep them and ends the run with 2.
TEST_F(FolderWindow, CloseQuestionBackThenKeepTheFiles) {
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    run.alerts->setAnswer(0); // Back
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(keysOf(run.alerts->alerts()), QStringList{"STF_MSG_DELETE_FILES"});
    run.alerts->setAnswer(2); // Don't Delete
    click(child<QPushButton>(window, "btnCancle"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    EXPECT_EQ(run.returnCode, 2);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STFCancelClose").isEmpty(); }, 20000));
    const QVariantMap cancel = run.posted("STFCancelClose")[0];
    EXPECT_EQ(cancel.value("DELETEDFILE").toInt(), 0);
    EXPECT_EQ(cancel.value("IsOpenSaveFolder").toInt(), 0);
    EXPECT_TRUE(run.posted("STFContentInfoChange").isEmpty());
}

// Answers the alerts with the given buttons in turn (0 once they are used up) and records them.
class AnswersInTurn : public qv::appkit::RecordingAlertPresenter {
public:
    explicit AnswersInTurn(QList<int> answers) : answers_(std::move(answers)) {}
    int runModal(const qv::appkit::Alert& alert) override {
        RecordingAlertPresenter::runModal(alert);
        return answers_.isEmpty() ? 0 : answers_.takeFirst();
    }

private:
    QList<int> answers_;
};

// Not-registered mode, a folder the engine does not manage, both PDF names already there: Cancel on
// the second question stops with nothing written; Yes to All on the first saves without the second.
TEST_F(FolderWindow, OverwriteQuestionsYesToAllAndCancel) {
    const QString saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));
    for (const char* n : {"Scan 1.pdf", "Scan 2.pdf"}) {
        QFile f(QDir(saveFolder).filePath(QLatin1String(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("already here");
    }
    const struct {
        QList<int> answers;
        int questions;
        bool saved;
    } cases[] = {{{0, 2}, 2, false}, {{1}, 1, true}};
    for (const auto& c : cases) {
        ExportFixture fixture(true);
        LauncherRun run({QStringLiteral("STFContentInfoChange:ERROR_CODE=0"),
                         QStringLiteral("STFContentSaveFolderTypeCheck:isFolderManaged=0")});
        auto presenter = std::make_unique<AnswersInTurn>(c.answers);
        run.alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        QWidget* window = run.open(fixture.plist);
        ASSERT_TRUE(window);
        const auto before = filesOf(fixture.folder);
        const auto targets = filesOf(saveFolder);
        typeFolder(window, saveFolder);
        click(child<QPushButton>(window, "btnOK"));
        ASSERT_TRUE(
            qv::testing::waitUntil([&] { return int(run.alerts->alerts().size()) >= c.questions; }, 30000));
        EXPECT_EQ(run.posted("STFContentSaveFolderTypeCheck").size(), 1);
        EXPECT_EQ(keysOf(run.alerts->alerts()),
                  QStringList(c.questions, QStringLiteral("SAME_FILE_NAME_MSG")));
        if (c.saved) {
            ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
            EXPECT_EQ(run.returnCode, 1);
            const QVariantMap contents =
                run.posted("STFContentInfoChange").value(0).value("CONTENTS").toMap();
            EXPECT_EQ(contents.value("isFolderManaged").toInt(), 0);
            EXPECT_EQ(contents.value("ContentsData").toList().value(0).toMap().value("FilePath").toString(),
                      fixture.path("a.pdf"));
        } else {
            EXPECT_TRUE(child<QPushButton>(window, "btnOK")->isEnabled());
            EXPECT_TRUE(run.posted("STFContentInfoChange").isEmpty());
            EXPECT_EQ(filesOf(fixture.folder), before);
            EXPECT_EQ(filesOf(saveFolder), targets);
            window->hide();
        }
    }
}

// The engine refuses the hand-over: every exported file is put back, the message names the limit in
// not-registered mode (code 6), and the window stays for another try.
TEST_F(FolderWindow, RefusedHandOverRollsTheFilesBack) {
    ExportFixture fixture(true);
    LauncherRun run({QStringLiteral("STFContentInfoChange:ERROR_CODE=6"),
                     QStringLiteral("STFContentSaveFolderTypeCheck:isFolderManaged=7")});
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    const auto before = filesOf(fixture.folder);
    auto* list = child<QTableWidget>(window, "fileList");
    list->setCurrentCell(1, 1);
    click(child<QPushButton>(window, "btnRight"));
    typeFolder(window, QString::fromStdString(qv::testing::makeTempDir("saved")));
    click(child<QPushButton>(window, "btnOK"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.alerts->alerts().isEmpty(); }, 30000));
    EXPECT_EQ(run.alerts->alerts().back().key, QStringLiteral("MSG_FILE_NAME_LENGTH"));
    EXPECT_TRUE(run.alerts->alerts().back().message.contains(QStringLiteral("251")));
    // A managed-folder answer of 7 counts as managed: no overwrite question, 1 in the hand-over.
    EXPECT_EQ(run.posted("STFContentInfoChange")
                  .value(0)
                  .value("CONTENTS")
                  .toMap()
                  .value("isFolderManaged")
                  .toInt(),
              1);
    EXPECT_EQ(filesOf(fixture.folder), before);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(child<QPushButton>(window, "btnOK")->isEnabled());
    EXPECT_FALSE(run.quit);
    window->hide();
}

// Checks made when Save is pressed, each with its one message and nothing sent to the engine.
TEST_F(FolderWindow, SaveChecksStopWithTheirMessage) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"no folder", "DIALOG_WARNING_MSG"},
        {"file gone", "STF_MSG_NO_FILES"},
        {"folder refuses writing", "STF_MSG_FOLDER_NOT_WRITABLE"},
        {"file outside the export", "STF_MSG_NO_FILES"},
    };
    for (const auto& c : cases) {
        ExportFixture fixture;
        const QString name = QLatin1String(c.name);
        if (name == "file outside the export") {
            QVariantMap result = qv::plist::readPlist(fixture.plist).toMap();
            QVariantMap contents = result.value("CONTENTS").toMap();
            QVariantList data = contents.value("ContentsData").toList();
            QVariantMap first = data[0].toMap();
            first.insert("FileDataArray",
                         QVariantList{QVariantMap{{"FilePath", QStringLiteral("/etc/hostname")}}});
            data[0] = first;
            contents.insert("ContentsData", data);
            result.insert("CONTENTS", contents);
            ASSERT_TRUE(qv::plist::writePlist(fixture.plist, result, qv::plist::Format::Xml));
        }
        LauncherRun run;
        QWidget* window = run.open(fixture.plist);
        ASSERT_TRUE(window);
        const QString saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));
        // The test runs as root, who may write anywhere but on a file system that takes no files.
        typeFolder(window, name == "no folder"                ? QString()
                           : name == "folder refuses writing" ? QStringLiteral("/proc")
                                                              : saveFolder);
        if (name == "file gone") QFile::remove(fixture.path("b.pdf"));
        click(child<QPushButton>(window, "btnOK"));
        EXPECT_EQ(keysOf(run.alerts->alerts()), QStringList{QLatin1String(c.key)}) << c.name;
        EXPECT_TRUE(run.posted("STFContentInfoChange").isEmpty()) << c.name;
        EXPECT_TRUE(
            QDir(saveFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        window->hide();
    }
}

// A window left partly off the screen is not kept: the next run opens at its minimum size, centred;
// a frame on the screen is kept for the next run.
TEST_F(FolderWindow, FrameOffTheScreenReopensCentredAtMinimumSize) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QPoint moveTo;
        bool kept;
    } cases[] = {{QPoint(screen.left() + 40, screen.top() + 30), true},
                 {QPoint(screen.left() - 300, 100), false}};
    for (const auto& c : cases) {
        QRect left;
        {
            ExportFixture fixture;
            LauncherRun run;
            QWidget* window = run.open(fixture.plist);
            ASSERT_TRUE(window);
            window->setGeometry(QRect(c.moveTo, QSize(900, 600)));
            ASSERT_TRUE(
                qv::testing::waitUntil([&] { return window->geometry().topLeft() == c.moveTo; }, 10000));
            left = window->geometry();
            run.alerts->setAnswer(2);
            window->close();
            ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
        }
        ExportFixture fixture;
        LauncherRun run;
        QWidget* window = run.open(fixture.plist);
        ASSERT_TRUE(window);
        if (c.kept) {
            EXPECT_EQ(window->geometry(), left);
        } else {
            EXPECT_EQ(window->size(), window->minimumSize());
            EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
        }
        run.alerts->setAnswer(2);
        window->close();
        ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    }
}

// The shipped launcher program, started by a program named as the registration engine, loads the
// folder plug-in from its own library folder and shows the window; Escape asks the close question
// (answered Don't Delete; the first Escape ends the name edit the window opens with), the engine is told to
// keep the files and the launcher ends.
TEST_F(FolderWindow, RealLauncherProgramShowsTheWindowAndEndsOnEscape) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    ExportFixture fixture;
    const QString bin = QString::fromStdString(qv::testing::makeTempDir("engine"));
    const QString parent = QDir(bin).filePath(QStringLiteral("QvhRegister"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_PARENT_PATH), parent));
    QFile::setPermissions(parent, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QString alerts = QDir(bin).filePath(QStringLiteral("alerts.txt"));
    QList<QVariantMap> cancels;
    const qv::notify::ObserverToken token =
        qv::notify::addObserver(QStringLiteral("STFCancelClose"),
                                [&](const qv::notify::DistributedNotification& n) { cancels << n.userInfo; });

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QV_LIBRARY_DIR")); // the launcher's own library folder
    env.insert(QStringLiteral("QV_ALERT_RECORD"), alerts);
    env.insert(QStringLiteral("QV_ALERT_ANSWER"), QStringLiteral("2"));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    launcher.start(parent, {QStringLiteral(QV_DIRSAVE_LAUNCHER_PATH), fixture.plist});
    ASSERT_TRUE(launcher.waitForStarted());
    QProcess search;
    search.start(QStringLiteral("timeout"), {QStringLiteral("60"), xdotool, QStringLiteral("search"),
                                             QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Save to Folder$")});
    ASSERT_TRUE(search.waitForFinished(90000));
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    ASSERT_FALSE(id.isEmpty()) << "the launcher's window did not show";
    tool(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    tool(xdotool, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"),
                   QStringLiteral("Escape"), QStringLiteral("Escape")});
    ASSERT_TRUE(qv::testing::waitUntil([&] { return launcher.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(launcher.exitCode(), 0);
    QFile record(alerts);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().startsWith("STF_MSG_DELETE_FILES\t"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !cancels.isEmpty(); }, 20000));
    EXPECT_EQ(cancels[0].value("DELETEDFILE").toInt(), 0);
    qv::notify::removeObserver(token);
}

// Started by the earlier quick menu (launch mode 2): the return code goes into the setting file the
// launcher's information plist names, and the launcher's notification carries no user info.
TEST_F(FolderWindow, QuickMenuLaunchWritesTheReturnCodeIntoTheSettingFile) {
    ExportFixture fixture;
    LauncherRun run({}, QStringLiteral("ActionPickerClassic"));
    EXPECT_EQ(run.controller.launchMode(), 2);
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    run.alerts->setAnswer(1); // Delete
    window->close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    EXPECT_EQ(run.returnCode, -1);
    const QString setting = QDir(QString::fromStdString(qv::paths::preferencesDir()))
                                .filePath(QStringLiteral("jp.co.quelt.DirSavePluginSetting.plist"));
    const QVariantMap written = qv::plist::readPlist(setting).toMap();
    EXPECT_EQ(written.value("LaunchMode").toInt(), 2);
    EXPECT_EQ(written.value("ReturnCode").toInt(), 2);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STFCancelClose").isEmpty(); }, 20000));
    EXPECT_EQ(run.posted("STFCancelClose")[0].value("DELETEDFILE").toInt(), 1);
}

// Removing the only page of the last document removes the document: the one before it shows at its
// last page, the hand-over has an empty entry for it and its file is reported deleted.
TEST_F(FolderWindow, RemovingTheOnlyPageOfTheLastDocumentRemovesIt) {
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "fileList");
    auto* pageLabel = child<QLabel>(window, "pageLabel");
    click(child<QPushButton>(window, "btnBottom"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("6/6"));
    EXPECT_EQ(list->currentRow(), 2);
    click(child<QPushButton>(window, "btnDelete"));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("5/5"));
    click(child<QPushButton>(window, "btnPrevious"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("4/5"));
    typeFolder(window, QString::fromStdString(qv::testing::makeTempDir("saved")));
    click(child<QPushButton>(window, "btnOK"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 60000));
    EXPECT_EQ(run.returnCode, 1);
    const QVariantList data =
        run.posted("STFContentInfoChange").value(0).value("CONTENTS").toMap().value("ContentsData").toList();
    ASSERT_EQ(data.size(), 3);
    EXPECT_TRUE(data[2].toMap().isEmpty());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STMFDeletedFiles").isEmpty(); }, 20000));
    EXPECT_EQ(run.posted("STMFDeletedFiles")[0].value("DeletedFiles").toStringList(),
              QStringList{fixture.path("photo.jpg")});
    EXPECT_FALSE(QFileInfo::exists(fixture.path("photo.jpg")));
    EXPECT_FALSE(QFileInfo::exists(fixture.path(".~tmpphoto.jpg")));
}

// Names typed into the list in registered mode: 64 characters are taken, 65 refused with the length
// message, a leading dot, a slash or a colon refused; a refused name leaves the name before it.
TEST_F(FolderWindow, TypedNamesCheckedAsTheyAreStored) {
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "fileList");
    const struct {
        QString typed;
        const char* alert; // empty: taken
    } cases[] = {
        {QString(64, u'x'), ""},
        {QString(65, u'y'), "MSG_FILE_NAME_LENGTH_MAX"},
        {".hidden", "SYE_FILE_CANT_BE_USED"},
        {"a/b", "SYE_FILE_CANT_BE_USED"},
        {"a:b", "SYE_FILE_CANT_BE_USED"},
        {"v1.2 final", ""},
    };
    QString stored = QStringLiteral("Scan 1");
    for (const auto& c : cases) {
        const qsizetype before = run.alerts->alerts().size();
        typeIntoCell(list, 0, 1, c.typed);
        if (*c.alert) {
            ASSERT_EQ(run.alerts->alerts().size(), before + 1) << c.typed.toStdString();
            EXPECT_EQ(run.alerts->alerts().back().key, QLatin1String(c.alert));
        } else {
            EXPECT_EQ(run.alerts->alerts().size(), before) << c.typed.toStdString();
            stored = c.typed;
        }
        EXPECT_EQ(list->item(0, 1)->text(), stored) << c.typed.toStdString();
    }
    window->hide();
}

namespace {

// Clicks a browse button and chooses `chosen` in the folder browser it opens.
void chooseInFolderBrowser(QPushButton* browse, const QString& chosen) {
    QTimer::singleShot(0, [chosen] {
        QFileDialog* dialog = nullptr;
        qv::testing::waitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
                return dialog != nullptr;
            },
            20000);
        if (!dialog) return;
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(browse);
}

} // namespace

// The folder chooser (no native dialog) puts the chosen folder into the save field; the name history
// offers the names saved before and a chosen one becomes the current document's name.
TEST_F(FolderWindow, FolderChooserAndNameHistory) {
    const QString chosen = QString::fromStdString(qv::testing::makeTempDir("chosen"));
    QVariantMap settings{
        {"P-folder", QVariantMap{{"STFFlieNameHistory", QStringList{"Receipts 2024", "Tax"}}}}};
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writePlist(qv::sendto::folder::STFPlistInfo::defaultPlistPath(), settings,
                                      qv::plist::Format::Xml));
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    chooseInFolderBrowser(child<QPushButton>(window, "btnChoose"), chosen);
    EXPECT_EQ(QFileInfo(child<QLineEdit>(window, "localFolder")->text()).canonicalFilePath(),
              QFileInfo(chosen).canonicalFilePath());

    auto* history = child<QToolButton>(window, "nameHistory");
    ASSERT_TRUE(history->menu());
    QStringList offered;
    for (QAction* a : history->menu()->actions())
        if (!a->isSeparator()) offered << a->text();
    EXPECT_EQ(offered, (QStringList{"Receipts 2024", "Tax", "Clear History"}));
    history->menu()->actions().value(1)->trigger();
    EXPECT_EQ(child<QTableWidget>(window, "fileList")->item(0, 1)->text(), QStringLiteral("Tax"));
    run.alerts->setAnswer(2);
    window->close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
}

// The export result of a generated library, registered and not: the window lists every document
// under its stored title (not registered: its file's name) with its pages; the not-registered list
// shows the type column.
TEST_F(FolderWindow, AGeneratedLibrarysExportResultListsItsDocuments) {
    const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
    QDir(support).removeRecursively();
    QString error;
    auto library = qv::testing::LibraryFixture::make(support, &error, true);
    ASSERT_TRUE(library) << error.toStdString();
    std::vector<qv::testing::LibraryContent> chosen;
    for (const auto& c : library->listed())
        if (c.fileType == 1 && chosen.size() < 3) chosen.push_back(c);
    ASSERT_EQ(chosen.size(), 3u);
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        const QString plist =
            QString::fromStdString(qv::testing::makeTempDir("export")) + "/ExportResult.plist";
        ASSERT_TRUE(qv::testing::writeExportResult(plist, chosen, "P-library", registered));
        LauncherRun run;
        QWidget* window = run.open(plist);
        ASSERT_TRUE(window);
        auto* list = child<QTableWidget>(window, "fileList");
        ASSERT_EQ(list->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(list->item(row, 1)->text(),
                      registered ? chosen[size_t(row)].title
                                 : QFileInfo(chosen[size_t(row)].fullPath).completeBaseName());
        EXPECT_EQ(list->isColumnHidden(2), registered);
        int pages = 0;
        for (const auto& c : chosen)
            pages += c.pages;
        EXPECT_EQ(child<QLabel>(window, "pageLabel")->text(), QStringLiteral("1/%1").arg(pages));
        run.alerts->setAnswer(2);
        window->close();
        ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    }
}

// A start with a scanned file in place of an export result (or a result without documents) has
// nothing to list: the user is told, no window opens, the engine hears that the files stay, and the
// run ends as cancelled.
TEST_F(FolderWindow, AStartWithoutAnExportResultSaysSoAndKeepsTheFiles) {
    ExportFixture fixture;
    LauncherRun run;
    run.controller.handleOpenDocuments({fixture.path("a.pdf")}, run.engine->pid());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
    EXPECT_EQ(run.returnCode, 2);
    EXPECT_EQ(keysOf(run.alerts->alerts()), QStringList{"STF_MSG_NO_DOCUMENTS"});
    EXPECT_FALSE(folderWindow());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !run.posted("STFCancelClose").isEmpty(); }, 20000));
    EXPECT_EQ(run.posted("STFCancelClose")[0].value("DELETEDFILE").toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(fixture.path("a.pdf")));
}

namespace {

// The mounts the folder window sees: the root file system, a file server's share and a WebDAV disk
// (folders of this test standing in for them).
struct FakeMounts {
    FakeMounts() {
        share = QString::fromStdString(qv::testing::makeTempDir("share"));
        disk = QString::fromStdString(qv::testing::makeTempDir("disk"));
        const std::string text = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                 "36 22 0:41 / " +
                                 share.toStdString() +
                                 " rw - cifs //nas/scans rw\n"
                                 "37 22 0:42 / " +
                                 disk.toStdString() + " rw - fuse.davfs2 https://dav rw\n";
        qv::volumes::mountInfoReader() = [text] { return text; };
    }
    ~FakeMounts() { qv::volumes::mountInfoReader() = nullptr; }
    QString share;
    QString disk;
};

} // namespace

// The file-server tab: an address is checked before connecting, a browsed folder must be on a file
// server (and a local folder on a local volume), and a save there puts the folder and the server
// into their histories. Without the desktop's SMB support a connect says so.
TEST_F(FolderWindow, FileServerTabChecksAddressesAndFoldersAndKeepsHistories) {
    FakeMounts mounts;
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    qsizetype mark = 0;
    const auto newAlerts = [&] { return keysOf(run.alerts->alerts().mid(mark)); };
    auto* tabs = child<QTabWidget>(window, "tvSaveFolderTab");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // A folder on the share is no local folder.
    chooseInFolderBrowser(child<QPushButton>(window, "btnChoose"), mounts.share);
    EXPECT_EQ(newAlerts(), QStringList{"SELECT_LOCAL_FOLDER"});
    EXPECT_TRUE(child<QLineEdit>(window, "localFolder")->text().isEmpty());

    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto* server = child<QComboBox>(window, "combServerAddress");
    auto* connect = child<QPushButton>(window, "btnServerConnect");
    EXPECT_FALSE(connect->isEnabled());
    const struct {
        const char* typed;
        const char* alert; // after a click on Connect
    } addresses[] = {
        {"ftp://nas/scans", "DIALOG_MSG_ERRORADDRESS_TITLE"},
        {"smb://", "DIALOG_MSG_ERRORADDRESS_TITLE"},
        {"  SMB://NAS/scans", qv::workspace::canMountScheme("smb") ? nullptr : "STF_MSG_NO_NETWORK_MOUNTS"}};
    for (const auto& a : addresses) {
        if (!a.alert) continue;
        mark = run.alerts->alerts().size();
        QTest::mouseClick(server->lineEdit(), Qt::LeftButton);
        QTest::keyClick(server->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(server->lineEdit(), QLatin1String(a.typed));
        click(connect);
        EXPECT_EQ(newAlerts(), QStringList{QLatin1String(a.alert)}) << a.typed;
    }
    // A local folder is no network folder; the share is.
    mark = run.alerts->alerts().size();
    auto* lanBrowse = child<QPushButton>(window, "btnLanBrowse");
    chooseInFolderBrowser(lanBrowse, QString::fromStdString(qv::testing::makeTempDir("local")));
    EXPECT_EQ(newAlerts(), QStringList{"SELECT_NETWORK_FOLDER"});
    auto* lanFolder = child<QComboBox>(window, "combLanFolder");
    EXPECT_TRUE(lanFolder->currentText().isEmpty());
    chooseInFolderBrowser(lanBrowse, mounts.share);
    EXPECT_EQ(QFileInfo(lanFolder->currentText()).canonicalFilePath(),
              QFileInfo(mounts.share).canonicalFilePath());

    mark = run.alerts->alerts().size();
    click(child<QPushButton>(window, "btnOK"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 60000))
        << newAlerts().join(u' ').toStdString();
    EXPECT_EQ(run.returnCode, 1);
    const QList<QVariantMap> handed = run.posted("STFContentInfoChange");
    ASSERT_EQ(handed.size(), 1);
    for (const QVariant& d : handed[0].value("CONTENTS").toMap().value("ContentsData").toList())
        EXPECT_EQ(QFileInfo(d.toMap().value("SavePath").toString()).canonicalFilePath(),
                  QFileInfo(mounts.share).canonicalFilePath());
    const QVariantMap profile = qv::plist::readPlist(qv::sendto::folder::STFPlistInfo::defaultPlistPath())
                                    .toMap()
                                    .value("P-folder")
                                    .toMap();
    EXPECT_EQ(QFileInfo(profile.value("STFNetworkHistory").toStringList().value(0)).canonicalFilePath(),
              QFileInfo(mounts.share).canonicalFilePath());
    EXPECT_EQ(profile.value("STFServerList").toStringList().value(0), QStringLiteral("SMB://NAS/scans"));
    EXPECT_TRUE(profile.value("STFLocalFolderHistory").toStringList().isEmpty());
}

// A network folder from the history is the save folder at once, and its list comes back with the
// next window.
TEST_F(FolderWindow, NetworkHistoriesFillTheFileServerTab) {
    FakeMounts mounts;
    QVariantMap settings{
        {"P-folder", QVariantMap{{"STFNetworkHistory", QStringList{mounts.share, "/srv/old"}},
                                 {"STFServerList", QStringList{"smb://nas/scans"}}}}};
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writePlist(qv::sendto::folder::STFPlistInfo::defaultPlistPath(), settings,
                                      qv::plist::Format::Xml));
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* lanFolder = child<QComboBox>(window, "combLanFolder");
    EXPECT_EQ(lanFolder->currentText(), mounts.share);
    EXPECT_EQ(lanFolder->count(), 2);
    EXPECT_EQ(child<QComboBox>(window, "combServerAddress")->currentText(),
              QStringLiteral("smb://nas/scans"));
    EXPECT_TRUE(child<QPushButton>(window, "btnServerConnect")->isEnabled());
    auto* history = child<QToolButton>(window, "btnNetworkHistory");
    ASSERT_TRUE(history->menu());
    history->menu()->actions().value(1)->trigger();
    EXPECT_EQ(lanFolder->currentText(), QStringLiteral("/srv/old"));
    run.alerts->setAnswer(2);
    window->close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
}

namespace {

// The rectangle of the page drawn in the page view: its white pixels (the view's ground is grey).
QRect drawnPageRect(QWidget* view) {
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255)) found |= QRect(x, y, 1, 1);
    return found;
}

} // namespace

// The current document's pages in the page view and its thumbnail strip: a strip click picks the
// page the window counts, the slider zooms from the fitting scale to 4.0 and back, a turn is drawn
// turned, a removed page leaves the strip and the turns stay on their pages, a larger window refits.
TEST_F(FolderWindow, PagesShowInTheViewAndTheStripWithZoomTurnsAndRemovals) {
    ExportFixture fixture;
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "fileList");
    auto* pageLabel = child<QLabel>(window, "pageLabel");
    auto* view = child<qv::preview::STOMainView>(window, "pageView");
    auto* strip = child<qv::preview::STOThumbView>(window, "thumbnails");
    auto* zoom = child<QSlider>(window, "zoom");
    ASSERT_TRUE(list && pageLabel && view && strip && zoom);

    // Document 1, two pages: both in the strip, drawn by its renderer.
    EXPECT_EQ(view->getPageCount(), 2);
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            return strip->renderedFlags() == QList<bool>{true, true};
        },
        60000));
    EXPECT_EQ(view->displayTypeOfContentsInfo(), qv::preview::kSTOShowPage);
    const QRect upright = drawnPageRect(view);
    ASSERT_TRUE(upright.isValid());
    EXPECT_LT(upright.width(), upright.height()); // an A5 page standing

    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(2).center().toPoint());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pageLabel->text() == QLatin1String("2/6"); }, 10000))
        << pageLabel->text().toStdString();
    EXPECT_EQ(view->getCurrentPage(), 2);
    click(child<QPushButton>(window, "btnPrevious"));
    EXPECT_EQ(strip->getCurrentPage(), 1);

    // The slider: from the fitting scale up to 4.0, and at its left end fitted again.
    const float fit = view->getMinScale();
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_EQ(zoom->maximum(), 400);
    EXPECT_EQ(zoom->minimum(), int(std::floor(fit * 100)));
    zoom->setValue(zoom->maximum());
    EXPECT_FLOAT_EQ(view->getScale(), 4.0f);
    EXPECT_GT(view->width(), child<QWidget>(window, "preview")->width());
    zoom->setValue(zoom->minimum());
    EXPECT_FLOAT_EQ(view->getScale(), fit);

    // Document 2, three pages: page 2 turned right is drawn lying; page 1 removed, the turned page
    // is page 1 now and still turned, and the strip holds two rows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 0)).center());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return view->getPageCount() == 3; }, 10000));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("3/6"));
    click(child<QPushButton>(window, "btnNext"));
    click(child<QPushButton>(window, "btnRight"));
    EXPECT_EQ(view->getDegreeFromPage(2), QStringLiteral("90"));
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            const QRect r = drawnPageRect(view);
            return r.isValid() && r.width() > r.height();
        },
        10000));
    click(child<QPushButton>(window, "btnPrevious"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("3/6"));
    click(child<QPushButton>(window, "btnDelete"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return view->getPageCount() == 2; }, 10000))
        << pageLabel->text().toStdString() << " " << keysOf(run.alerts->alerts()).join(u' ').toStdString();
    EXPECT_EQ(pageLabel->text(), QStringLiteral("3/5"));
    EXPECT_EQ(view->getDegreeFromPage(1), QStringLiteral("90"));
    EXPECT_EQ(view->getDegreeFromPage(2), QString());
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            return strip->renderedFlags() == QList<bool>{true, true};
        },
        60000))
        << strip->renderedFlags().size() << " " << strip->renderedFlags().count(true);
    EXPECT_EQ(strip->getCurrentPage(), 1);

    // Document 3, the photo: one page.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2, 0)).center());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return view->getPageCount() == 1; }, 10000));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("5/5"));

    // A larger window fits the page again at a larger scale.
    const float before = view->getMinScale();
    window->resize(window->width() + 300, window->height() + 300);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return view->getMinScale() > before; }, 20000))
        << view->getMinScale() << " " << before;
    EXPECT_EQ(zoom->minimum(), int(std::floor(view->getMinScale() * 100)));

    run.alerts->setAnswer(2); // Don't Delete
    window->close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
}

// One date for all photos: the picker starts at the photos' most frequent date and is off until the
// box is ticked; then the column shows no dates and takes none, the calendar picks the day by keys,
// and the saved photo carries the picked date.
TEST_F(FolderWindow, OneDateForAllPhotosFromThePickersCalendar) {
    ExportFixture fixture;
    const QString saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    auto* list = child<QTableWidget>(window, "fileList");
    auto* box = child<QCheckBox>(window, "btnApplyToAllPhotoDate");
    auto* picker = child<QDateEdit>(window, "txtPhotoDatePicker");
    auto* calendarButton = child<QToolButton>(window, "btnPhotoDateImage");
    ASSERT_TRUE(list && box && picker && calendarButton);
    EXPECT_FALSE(list->isColumnHidden(3));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(picker->date(), QDate(2024, 1, 1));
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_FALSE(calendarButton->isEnabled());
    EXPECT_EQ(list->item(2, 3)->text(), QStringLiteral("2024/01/01"));

    click(box);
    ASSERT_TRUE(box->isChecked());
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_EQ(list->item(2, 3)->text(), QString());
    EXPECT_FALSE(list->item(2, 3)->flags() & Qt::ItemIsEditable);

    // The calendar: the day before by the left arrow, taken by Return, and the calendar closes.
    click(calendarButton);
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (calendar = w->findChild<QCalendarWidget*>("datePopOver"))) return true;
            return false;
        },
        20000));
    // Keys go where a user's would: to the calendar's focused day view once it has the focus.
    QWidget* days = nullptr;
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            days = QApplication::focusWidget();
            return days && calendar->isAncestorOf(days);
        },
        20000));
    QTest::keyClick(days, Qt::Key_Left);
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return calendar->selectedDate() == QDate(2023, 12, 31); }, 20000))
        << calendar->selectedDate().toString().toStdString();
    QTest::keyClick(days, Qt::Key_Return);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return picker->date() == QDate(2023, 12, 31); }, 20000));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !calendar->isVisible(); }, 20000));

    typeFolder(window, saveFolder);
    click(child<QPushButton>(window, "btnOK"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 60000))
        << keysOf(run.alerts->alerts()).join(u' ').toStdString();
    EXPECT_EQ(run.returnCode, 1);
    const QVariantList data =
        run.posted("STFContentInfoChange").value(0).value("CONTENTS").toMap().value("ContentsData").toList();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[2].toMap().value("PhotoDate").toDateTime().date(), QDate(2023, 12, 31));
    const QString exif = tool(QStringLiteral("exiv2"),
                              {QStringLiteral("-pt"), QStringLiteral("-K"),
                               QStringLiteral("Exif.Photo.DateTimeOriginal"), fixture.path("photo.jpg")});
    EXPECT_TRUE(exif.contains(QStringLiteral("2023:12:31"))) << exif.toStdString();
}

// A photo Escan scan offers no photo dates: no column, no box, no picker.
TEST_F(FolderWindow, APhotoEscanScanOffersNoPhotoDates) {
    ExportFixture fixture;
    QVariantMap result = qv::plist::readPlist(fixture.plist).toMap();
    result.insert("SCANPHOTO", QVariantMap{{"ScanType", 1}, {"FileSize", 3}});
    ASSERT_TRUE(qv::plist::writePlist(fixture.plist, result, qv::plist::Format::Xml));
    LauncherRun run;
    QWidget* window = run.open(fixture.plist);
    ASSERT_TRUE(window);
    EXPECT_TRUE(child<QTableWidget>(window, "fileList")->isColumnHidden(3));
    for (const char* name :
         {"btnApplyToAllPhotoDate", "labelPhotoDate", "txtPhotoDatePicker", "btnPhotoDateImage"})
        EXPECT_FALSE(child<QWidget>(window, name)->isVisible()) << name;
    run.alerts->setAnswer(2); // Don't Delete
    window->close();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return run.quit; }, 30000));
}
