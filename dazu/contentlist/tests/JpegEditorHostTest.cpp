// The JPEG collection command with the real editor in place of the stand-in: the editor runs on a
// private X server, is driven with real keys, saves with Yes, and the home application's saver sends
// the result to a scripted registration engine.

#include "PageEditorTestSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVErrorDefine.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/Goldens.h"

#include "qv/SuiteIdentifiers.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace editortest {
namespace {

using Ctl = QVHFileListCommonCtl;
using qvh::pathOfURL;

// The toolbar's zoom-in segment: its distance from the window's right edge, and the segments' line.
constexpr int kZoomInFromRight = 150, kToolbarSegmentY = 41;

QString run(const QString& program, const QStringList& arguments, int* status = nullptr) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray hashOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

class JpegEditorHost : public EditorTest {
protected:
    static void SetUpTestSuite() {
        EditorTest::SetUpTestSuite();
        connectToEngine();
    }
    void SetUp() override {
        EditorTest::SetUp();
        // The editor's window goes to a private X server; this program stays offscreen.
        display = &qv::testing::VirtualDisplay::shared();
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        qv::launch::Registry::shared().setProgram({QString::fromLatin1(QVHJPEGCOLLECTIONEDITOR_BUNDLEID),
                                                   QStringLiteral(QV_JPEG_EDITOR_PATH),
                                                   {},
                                                   QString()});
        dir = QString::fromStdString(qv::testing::makeTempDir("jpegeditor"));
        // The editor knows this program as the home application.
        const QJsonObject registry{{QString::fromLatin1(qv::kHomeAppBundleId),
                                    QJsonObject{{"executable", QCoreApplication::applicationFilePath()}}}};
        writeFile(dir + "/registry.json", QJsonDocument(registry).toJson());
        qputenv("QV_LAUNCH_REGISTRY", (dir + "/registry.json").toLocal8Bit());
        qputenv("QV_ALERT_RECORD", (dir + "/alerts.txt").toLocal8Bit());
        qputenv("QV_ALERT_ANSWER", "0"); // Yes to the save question
    }
    void TearDown() override {
        for (const char* v : {"QV_LAUNCH_REGISTRY", "QV_ALERT_RECORD", "QV_ALERT_ANSWER"})
            qunsetenv(v);
        engine.reset();
        EditorTest::TearDown();
    }
    void startEngine(const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << QStringLiteral("ACTION_EDIT_JPEG_COLLECTION ") + r;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    // Sends keys to the editor's window, in order.
    void keys(const QString& window, const QStringList& sequence) {
        int status = 0;
        run("xdotool", QStringList{"windowfocus", "--sync", window});
        run("xdotool", QStringList{"key", "--delay", "60"} + sequence, &status);
        EXPECT_EQ(status, 0);
    }
    // The editor's window, once it shows the content of that title; empty when the editor ended
    // first or did not show it in time.
    QString editorWindow(const QString& title) {
        const QString name = "^" + QRegularExpression::escape(title) + "$";
        QString id;
        waitUntil(
            [&] {
                id = run("xdotool", {"search", "--onlyvisible", "--name", name}).section(u'\n', 0, 0);
                return !id.isEmpty() || QVHExternalAppManager::shared().openEditorCount() == 0;
            },
            120000);
        return id;
    }
    // What a test that did not find the editor's window knows: whether the editor still runs, the
    // windows shown instead and a picture of the screen.
    QString lostWindowReport(const QString& title) {
        QStringList shown;
        for (const QString& w :
             run("xdotool", {"search", "--onlyvisible", "--name", "."}).split(u'\n', Qt::SkipEmptyParts))
            shown << run("xdotool", {"getwindowname", w});
        run("import", {"-window", "root", dir + "/lost.png"});
        return QStringLiteral("no window \"%1\"; editors open: %2; windows shown: [%3]; screen: %4")
            .arg(title)
            .arg(QVHExternalAppManager::shared().openEditorCount())
            .arg(shown.join(", "), dir + "/lost.png");
    }
    static QImage shotOf(const QString& window) {
        QProcess p;
        p.start("import", {"-window", window, "png:-"});
        p.waitForFinished(60000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }
    // Where the editor's window draws its selected row: the bounding box of the selection colour.
    static QRect selectedRow(const QString& window) {
        const QImage shot = shotOf(window);
        QRect box;
        const QRgb wanted = qRgb(192, 217, 244);
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                if ((line[x] & 0xffffff) == (wanted & 0xffffff)) box |= QRect(x, y, 1, 1);
        }
        return box;
    }
    QString alertKeys() const {
        QFile f(dir + "/alerts.txt");
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
                out << line.section(u'\t', 0, 0);
        return out.join(", ");
    }

    qv::testing::VirtualDisplay* display = nullptr;
    QString dir;
    std::unique_ptr<qv::testing::BusPeer> engine;
};

TEST_F(JpegEditorHost, PagesEditedWithKeysAreSavedAndSentToTheEngine) {
    startEngine({"set ERROR_CODE 0", "sessionreply"});
    const QVariantMap content = fourPageCollection();
    QStringList stored, storedIds;
    QList<QByteArray> hashes;
    for (const QVariant& d : content.value("documents").toList()) {
        stored << d.toMap().value("fullPath").toString();
        storedIds << d.toMap().value("objectId").toString();
        hashes << hashOf(stored.last());
    }
    ASSERT_EQ(stored.size(), 4);
    // A page to insert, of its own colour and size.
    const QString scan = dir + "/scan.JPG";
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(scan, "JPEG"));
    const QByteArray scanHash = hashOf(scan);

    Ctl::editJpegCollection({content}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    EXPECT_FALSE(window->isEnabled());
    const QString title = content.value("title").toString();
    const QString id = editorWindow(title);
    ASSERT_FALSE(id.isEmpty()) << lostWindowReport(title).toStdString();
    run("xdotool", {"windowfocus", "--sync", id});
    // Row 0 is selected once the content is shown: its rounded selection gives the rows' place.
    QRect selection;
    ASSERT_TRUE(waitUntil([&] { return !(selection = selectedRow(id)).isEmpty(); }, 30000));
    const QString geometry = run("xdotool", {"getwindowgeometry", "--shell", id});
    QPoint origin;
    for (const QString& line : geometry.split(u'\n')) {
        if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
        if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
    // Zoomed in from the fitting step 5 to step 9 with the toolbar's zoom-in segment: each click
    // enlarges the page, and at step 9 the segment is off, so a fifth click changes nothing.
    int width = 0;
    for (const QString& line : geometry.split(u'\n'))
        if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
    const QPoint zoomIn(width - kZoomInFromRight, kToolbarSegmentY);
    // The preview with its scroll bars, right of the page list (a zoomed page may show only white).
    const QRect page(185, kToolbarSegmentY + 40, width - 185, 2000);
    auto clickZoomIn = [&] {
        run("xdotool", {"mousemove", "--window", id, QString::number(zoomIn.x()), QString::number(zoomIn.y()),
                        "click", "1"});
    };
    QImage before = shotOf(id);
    for (int step = 6; step <= 9; ++step) {
        clickZoomIn();
        ASSERT_TRUE(waitUntil([&] { return shotOf(id).copy(page) != before.copy(page); }, 30000))
            << "zoom step " << step;
        before = shotOf(id);
    }
    const QImage segment = before.copy(QRect(zoomIn - QPoint(8, 8), QSize(16, 16)));
    clickZoomIn();
    keys(id, {"Escape"});
    const QImage after = shotOf(id);
    EXPECT_EQ(after.copy(page), before.copy(page)) << "a click on the switched-off segment";
    EXPECT_EQ(after.copy(QRect(zoomIn - QPoint(8, 8), QSize(16, 16))), segment);
    // Row 0 dragged into the lower half of row 2, insertion index 3: it lands on row 2,
    // [2, 3, 1, 4].
    const QPoint from = origin + selection.center();
    const QPoint to = origin + QPoint(selection.center().x(), selection.top() + 2 * 152 + 120);
    QStringList drag{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (int step = 1; step <= 10; ++step)
        drag << "sleep"
             << "0.05"
             << "mousemove" << QString::number(from.x())
             << QString::number(from.y() + (to.y() - from.y()) * step / 10);
    drag << "sleep"
         << "0.2"
         << "mouseup"
         << "1";
    int status = 0;
    run("xdotool", drag, &status);
    ASSERT_EQ(status, 0);
    // Row 1 (page 3) selected and deleted: [2, 1, 4]; page 1 selected.
    keys(id, {"Up", "Delete"});
    // Insert through the open panel: the file typed into it, after row 1: [2, 1, 5, 4].
    keys(id, {"ctrl+i"});
    const QString pid = run("xdotool", {"getwindowpid", id});
    auto editorWindows = [&] {
        return run("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "."})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(waitUntil([&] { return editorWindows().size() >= 2; }, 30000)) << "the open panel";
    run("xdotool", {"type", "--delay", "20", scan});
    run("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return editorWindows().size() == 1; }, 30000)) << "the open panel closes";
    // The inserted page copied and pasted after itself, undone and redone: [2, 1, 5, 6, 4].
    keys(id, {"ctrl+c", "ctrl+v", "ctrl+z", "ctrl+shift+z"});
    // Quit: the save question, answered Yes.
    keys(id, {"ctrl+q"});
    const bool ended =
        waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 30000);
    if (!ended) run("import", {"-window", "root", dir + "/unended.png"});
    ASSERT_TRUE(ended) << (dir + "/unended.png").toStdString();
    ASSERT_TRUE(waitUntil([&] { return engine->records("ACTION_EDIT_JPEG_COLLECTION").size() == 1; }, 30000))
        << alertKeys().toStdString() << " / " << alerts->keys().join(", ").toStdString();
    EXPECT_EQ(alertKeys(), "IDS_MESSAGE_SAVE_OR_NOT");
    ASSERT_TRUE(waitUntil([&] { return window->isEnabled(); }));
    EXPECT_TRUE(alerts->keys().isEmpty()) << alerts->keys().join(", ").toStdString();

    const QVariantMap sent = engine->records("ACTION_EDIT_JPEG_COLLECTION").front();
    const QString dump = QString::fromUtf8(QJsonDocument::fromVariant(sent).toJson(QJsonDocument::Compact));
    // The pages the save names, in the new order: the stored ones by their store objects, in place,
    // the added ones copied under their page numbers.
    QStringList pages;
    for (const QVariant& v : sent.value("DstContent").toMap().value("SubDocuments").toList()) {
        const QVariantMap page = v.toMap();
        const QString url = page.value("FileURL").toString();
        const qsizetype storedPage = storedIds.indexOf(page.value("kFileObjectId").toString());
        pages << (storedPage >= 0
                      ? QStringLiteral("stored %1").arg(storedPage + 1)
                      : QFileInfo(url.startsWith("file:") ? QUrl(url).toLocalFile() : url).fileName());
        if (storedPage < 0)
            EXPECT_EQ(QFileInfo(url).path().section(u'/', -2), "Results/Files") << url.toStdString();
    }
    EXPECT_EQ(pages, (QStringList{"stored 2", "stored 1", "5.JPG", "6.JPG", "stored 4"}))
        << dump.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hashOf(stored[i]), hashes[i]) << "a stored page is never changed";
    EXPECT_EQ(hashOf(scan), scanHash);
}

// Files pasted from another program's copy (a file manager's, held on the display's clipboard) or
// dropped from its window: a list whose first file is not a JPEG, a PNG under a ".jpg" name or a
// folder, leaves paste off and adds nothing; a drop of a folder and that PNG is refused; two pasted
// JPEGs are copied in after the selected page, a dropped one where it is let go, and the save names
// them there.
TEST_F(JpegEditorHost, FilesPastedOrDroppedFromAnotherProgramAreTakenOnlyAsJpegs) {
    startEngine({"set ERROR_CODE 0", "sessionreply"});
    const QVariantMap content = fourPageCollection();
    QStringList storedIds;
    for (const QVariant& d : content.value("documents").toList())
        storedIds << d.toMap().value("objectId").toString();
    ASSERT_EQ(storedIds.size(), 4);
    QImage image(200, 280, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString png = dir + "/photo.jpg", a = dir + "/a.jpg", b = dir + "/b.jpg", folder = dir + "/album";
    ASSERT_TRUE(image.save(png, "PNG"));
    ASSERT_TRUE(image.save(a, "JPEG"));
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(b, "JPEG"));
    ASSERT_TRUE(QDir().mkpath(folder));

    Ctl::editJpegCollection({content}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    const QString title = content.value("title").toString();
    const QString id = editorWindow(title);
    ASSERT_FALSE(id.isEmpty()) << lostWindowReport(title).toStdString();
    QRect first;
    ASSERT_TRUE(waitUntil([&] { return !(first = selectedRow(id)).isEmpty(); }, 30000));
    // Each list is offered by a program of its own, which holds the clipboard until it is ended.
    auto pasteFrom = [&](const QStringList& paths, bool adds) {
        QProcess source;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        source.setProcessEnvironment(env);
        source.start(QV_CLIPBOARD_SOURCE_PATH, paths);
        ASSERT_TRUE(waitUntil(
            [&] {
                source.waitForReadyRead(100);
                return source.readAllStandardOutput().contains("READY");
            },
            30000));
        if (adds) {
            // The pasted pages come after the selected one, the first of them selected.
            keys(id, {"ctrl+v"});
            EXPECT_TRUE(waitUntil([&] { return selectedRow(id).top() > first.top(); }, 30000));
        } else {
            // The editor takes its keys in order: once the Down after the paste has moved the
            // selection, the paste has read the clipboard. Up brings the selection back.
            keys(id, {"ctrl+v", "Down"});
            EXPECT_TRUE(waitUntil([&] { return selectedRow(id).top() > first.top(); }, 30000));
            keys(id, {"Up"});
            EXPECT_TRUE(waitUntil([&] { return selectedRow(id) == first; }, 30000));
        }
        source.terminate();
        source.waitForFinished(30000);
    };
    pasteFrom({png, a}, false);
    pasteFrom({folder, a}, false);
    pasteFrom({a, b}, true);
    // Drops from the other program's window onto the lower half of row 0: an insertion at index 1.
    QPoint origin;
    for (const QString& line : run("xdotool", {"getwindowgeometry", "--shell", id}).split(u'\n')) {
        if (line.startsWith("X=")) origin.setX(line.mid(2).toInt());
        if (line.startsWith("Y=")) origin.setY(line.mid(2).toInt());
    }
    const QPoint target = origin + QPoint(first.center().x(), first.center().y() + first.height() / 4);
    // The drop's data is read from its source after the drop: each source stays until the end.
    std::vector<std::unique_ptr<QProcess>> sources;
    auto dropFrom = [&](const QStringList& paths) {
        sources.push_back(std::make_unique<QProcess>());
        QProcess& source = *sources.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        source.setProcessEnvironment(env);
        source.start(QV_CLIPBOARD_SOURCE_PATH, QStringList{"--drag"} + paths);
        QByteArray said;
        auto saw = [&](const char* what) {
            return waitUntil(
                [&] {
                    source.waitForReadyRead(100);
                    said += source.readAllStandardOutput();
                    return said.contains(what);
                },
                30000);
        };
        EXPECT_TRUE(saw("READY"));
        QStringList drag{"mousemove", "1160", "680", "mousedown", "1"};
        for (int step = 1; step <= 10; ++step)
            drag << "sleep"
                 << "0.05"
                 << "mousemove" << QString::number(1160 + (target.x() - 1160) * step / 10)
                 << QString::number(680 + (target.y() - 680) * step / 10);
        drag << "sleep"
             << "0.2"
             << "mouseup"
             << "1";
        run("xdotool", drag);
        EXPECT_TRUE(saw("DROP ")) << said.toStdString();
        return said.contains("DROP 1");
    };
    EXPECT_FALSE(dropFrom({folder, png})) << "a folder and a PNG are refused";
    EXPECT_TRUE(dropFrom({b}));
    keys(id, {"ctrl+q"});
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return engine->records("ACTION_EDIT_JPEG_COLLECTION").size() == 1; }, 30000))
        << alertKeys().toStdString();
    EXPECT_EQ(alertKeys(), "IDS_MESSAGE_SAVE_OR_NOT");
    const QVariantMap sent = engine->records("ACTION_EDIT_JPEG_COLLECTION").front();
    QStringList pages;
    for (const QVariant& v : sent.value("DstContent").toMap().value("SubDocuments").toList()) {
        const qsizetype storedPage = storedIds.indexOf(v.toMap().value("kFileObjectId").toString());
        pages << (storedPage >= 0 ? QStringLiteral("stored %1").arg(storedPage + 1)
                                  : QFileInfo(v.toMap().value("FileURL").toString()).fileName());
    }
    EXPECT_EQ(pages, (QStringList{"stored 1", "7.jpg", "5.jpg", "6.jpg", "stored 2", "stored 3", "stored 4"}))
        << QJsonDocument::fromVariant(sent).toJson(QJsonDocument::Compact).toStdString();
    ASSERT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    for (const auto& source : sources) {
        source->terminate();
        source->waitForFinished(30000);
    }
}

// The editor killed during its save, at the moment the complete result is to be moved into the
// results folder (strace stops its rename there with SIGKILL): the results folder holds no
// "content.plist", the home application sends nothing to the engine and takes its window back, and
// the stored pages are as they were.
TEST_F(JpegEditorHost, AKillDuringTheSaveLeavesNoContentInTheResultsFolder) {
    if (QStandardPaths::findExecutable("strace").isEmpty()) GTEST_SKIP() << "strace is not installed";
    startEngine({"set ERROR_CODE 0", "sessionreply"});
    const QVariantMap content = fourPageCollection();
    QStringList stored;
    QList<QByteArray> hashes;
    for (const QVariant& d : content.value("documents").toList()) {
        stored << d.toMap().value("fullPath").toString();
        hashes << hashOf(stored.last());
    }
    ASSERT_EQ(stored.size(), 4);
    Ctl::editJpegCollection({content}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    const QString title = content.value("title").toString();
    const QString id = editorWindow(title);
    ASSERT_FALSE(id.isEmpty()) << lostWindowReport(title).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !selectedRow(id).isEmpty(); }, 30000));
    const QString pid = run("xdotool", {"getwindowpid", id});
    ASSERT_FALSE(pid.isEmpty());
    const QStringList handOvers = sendInfoFolders();
    ASSERT_EQ(handOvers.size(), 1);
    const QString handOver = QDir(QVHSendInfoEditing::editorWorkRoot()).filePath(handOvers.first());
    const QString results = handOver + "/Results";
    // The first page deleted: a changed collection, which the quit offers to save.
    keys(id, {"Delete"});
    QProcess strace;
    // The result goes into place by renames onto the results folder, its "Files" folder or its
    // "content.plist": the first of them is where the save is killed.
    strace.start("strace", {"-f", "-o", "/dev/null", "-p", pid, "-P", results, "-P", results + "/Files", "-P",
                            results + "/content.plist", "-e", "trace=rename,renameat,renameat2", "-e",
                            "inject=rename,renameat,renameat2:signal=SIGKILL"});
    ASSERT_TRUE(strace.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            strace.waitForReadyRead(100);
            said += strace.readAllStandardError();
            return said.contains("attached");
        },
        30000))
        << said.toStdString();
    keys(id, {"ctrl+q"});
    ASSERT_TRUE(strace.waitForFinished(60000)) << "the save never moved its result into place";
    EXPECT_EQ(alertKeys(), "IDS_MESSAGE_SAVE_OR_NOT");
    // The save had written its whole record, outside the results folder, when it was killed (read
    // before the home application, which runs in this test's event loop, clears the hand-over).
    QStringList staged, placed;
    for (QDirIterator it(handOver, {"content.plist"}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (path.startsWith(results + "/")) placed << path;
        if (path.contains("/.qvstage-")) staged << path; // the save's staging folder
    }
    EXPECT_EQ(staged.size(), 1) << staged.join(", ").toStdString();
    EXPECT_TRUE(placed.isEmpty()) << placed.join(", ").toStdString();
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(handOver); }, 30000)) << "the hand-over is cleared";
    // Nothing is sent, and the window is the user's again.
    ASSERT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(engine->records("ACTION_EDIT_JPEG_COLLECTION").isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hashOf(stored[i]), hashes[i]) << "a stored page is never changed";
}

} // namespace
} // namespace editortest
