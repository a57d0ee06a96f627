// The page merge command with the real page viewer in place of the stand-in: a JPEG collection of
// the library is handed to the viewer on a private X server, a second start of the viewer ends at
// once, two of the collection's pages are merged with real clicks and keys, the pages are saved
// into the hand-over's results folder, the viewer quits, and the home application's saver sends
// the new content to a scripted registration engine.

#include "PageEditorTestSupport.h"

#include "dazu/QVCommunicationClient.h"

#include "QVHExchangeData/AEHelper.h"
#include "qv/appevents/AppEvents.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/Goldens.h"

#include "qv/SuiteIdentifiers.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <csignal>

namespace editortest {
namespace {

using Ctl = QVHFileListCommonCtl;

// Where the viewer's buttons are, in its window: the merge button at the right end of the toolbar
// and the merge pane's Add Merged Page at the right end of its strip.
constexpr int kRightInset = 40, kToolbarY = 38, kAddButtonY = 72;
// In the merge pane: the top of the halves, the distance of a half's turn button from its top right
// corner, and the up-down segment from the pane's left edge.
constexpr int kMergeTop = 97, kTurnInset = 18, kUpDownX = 283;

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

QSize imageSize(const QString& path) {
    const QStringList wh = run("identify", {"-format", "%w %h", path}).split(u' ');
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// A page as the user sees it: a JPEG file, or page `page` of a PDF drawn at 75 dpi.
QImage pageImage(const QString& path, int page = 1) {
    if (!path.endsWith(".pdf", Qt::CaseInsensitive))
        return QImage(path).convertToFormat(QImage::Format_Grayscale8);
    QTemporaryDir out;
    QProcess p;
    p.start("pdftoppm", {"-r", "75", "-f", QString::number(page), "-l", QString::number(page), "-singlefile",
                         "-png", path, out.filePath("page")});
    p.waitForFinished(60000);
    return QImage(out.filePath("page.png")).convertToFormat(QImage::Format_Grayscale8);
}

// How far two pictures are apart: the mean difference of their grey levels at 80 x 80 points.
double distance(const QImage& a, const QImage& b) {
    const QImage x = a.scaled(80, 80).convertToFormat(QImage::Format_Grayscale8),
                 y = b.scaled(80, 80).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int row = 0; row < 80; ++row)
        for (int col = 0; col < 80; ++col)
            sum += std::abs(int(x.constScanLine(row)[col]) - int(y.constScanLine(row)[col]));
    return sum / 6400;
}

QImage turned(const QImage& image, int clockwise) {
    return image.transformed(QTransform().rotate(clockwise));
}

// Gives a JPEG file the comment segment a scan of this suite writes (its creator), without
// re-encoding it: the viewer merges only pages of its own scans.
bool markAsScanned(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray data = f.readAll();
    if (!data.startsWith("\xff\xd8")) return false;
    const QByteArray creator = "Quvindra Zove #Raven";
    QByteArray segment("\xff\xfe", 2);
    segment.append(char((creator.size() + 2) >> 8)).append(char((creator.size() + 2) & 0xff)).append(creator);
    data.insert(2, segment);
    f.seek(0);
    return f.write(data) == data.size();
}

class ViewerHost : public EditorTest {
protected:
    static void SetUpTestSuite() {
        EditorTest::SetUpTestSuite();
        connectToEngine();
    }
    void SetUp() override {
        EditorTest::SetUp();
        display = &qv::testing::VirtualDisplay::shared();
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        qv::launch::Registry::shared().setProgram(
            {QString::fromLatin1(QVVIEWER_BUNDLEID), QStringLiteral(QV_VIEWER_PATH), {}, QString()});
        dir = QString::fromStdString(qv::testing::makeTempDir("viewerhost"));
        // The viewer knows this program as the home application.
        const QJsonObject registry{{QString::fromLatin1(qv::kHomeAppBundleId),
                                    QJsonObject{{"executable", QCoreApplication::applicationFilePath()}}}};
        writeFile(dir + "/registry.json", QJsonDocument(registry).toJson());
        qputenv("QV_LAUNCH_REGISTRY", (dir + "/registry.json").toLocal8Bit());
        qputenv("QV_ALERT_RECORD", (dir + "/alerts.txt").toLocal8Bit());
        qputenv("QV_LIBRARY_DIR", QV_PRIMITIVES_DIR);
    }
    void TearDown() override {
        for (const char* v : {"QV_LAUNCH_REGISTRY", "QV_ALERT_RECORD", "QV_LIBRARY_DIR", "QV_ALERT_ANSWER"})
            qunsetenv(v);
        engine.reset();
        EditorTest::TearDown();
    }
    // The engine answers a save once `released` exists: until then the files it names stay.
    void startEngine(const QString& released) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r :
             {"await " + released, QStringLiteral("set ERROR_CODE 0"), QStringLiteral("sessionreply")})
            args << "--on" << QStringLiteral("A3_MERGE ") + r;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    QImage shot() const {
        QProcess p;
        p.start("import", {"-window", id, "png:-"});
        p.waitForFinished(60000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }
    // The box of the table's selection colour inside the columns from x0 to x1 of the window.
    QRect selection(int x0, int x1) const {
        const QImage image = shot();
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = std::max(0, x0); x < std::min(int(image.width()), x1); ++x)
                if (isSelectionColour(line[x])) box |= QRect(x, y, 1, 1);
        }
        return box;
    }
    static bool isSelectionColour(QRgb c) {
        // The highlight of the window's style (a saturated blue).
        return qBlue(c) > 150 && qRed(c) < 90 && qGreen(c) > 100 && qGreen(c) < 180;
    }
    void click(QPoint at) {
        int status = 0;
        run("xdotool",
            {"mousemove", "--window", id, "--sync", QString::number(at.x()), QString::number(at.y()), "click",
             "1"},
            &status);
        EXPECT_EQ(status, 0);
    }
    void keys(const QStringList& sequence) {
        int status = 0;
        run("xdotool", QStringList{"key", "--delay", "80"} + sequence, &status);
        EXPECT_EQ(status, 0);
    }
    QString alertKeys() const {
        QFile f(dir + "/alerts.txt");
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
                out << line.section(u'\t', 0, 0);
        return out.join(", ");
    }
    QString keep(const char* name) const {
        const QString path = dir + u'/' + QLatin1String(name) + ".png";
        shot().save(path);
        return path;
    }

    // Finds the viewer's window, gives it the focus and reads its size.
    void findViewer() {
        int status = 0;
        id = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Quvindra Viewer$"}, &status)
                 .section(u'\n', 0, 0);
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(id.isEmpty());
        focusViewer();
        const QString geometry = run("xdotool", {"getwindowgeometry", "--shell", id});
        for (const QString& line : geometry.split(u'\n')) {
            if (line.startsWith("WIDTH=")) size.setWidth(line.mid(6).toInt());
            if (line.startsWith("HEIGHT=")) size.setHeight(line.mid(7).toInt());
        }
        ASSERT_GT(size.width(), 800);
    }
    // Gives the viewer's window the keyboard focus; the keys pressed after it go to that window.
    void focusViewer() {
        int status = 0;
        run("xdotool", {"windowfocus", "--sync", id}, &status);
        EXPECT_EQ(status, 0);
    }
    // Selects the first two rows of the table in the columns from x0 to x1: a click on the selected
    // first row and shift+Down.
    void selectTwoRows(int x0, int x1) {
        QRect first, both;
        ASSERT_TRUE(waitUntil([&] { return !(first = selection(x0, x1)).isEmpty(); }, 30000))
            << keep("norows").toStdString();
        click(first.center());
        keys({"shift+Down"});
        ASSERT_TRUE(
            waitUntil([&] { return (both = selection(x0, x1)).height() > first.height() * 3 / 2; }, 30000))
            << keep("noselection").toStdString();
    }
    // Presses the left button at `from`, moves to `to` in steps and lets go there, paced as a hand
    // moves, so that the drag gets its motion events.
    void drag(QPoint from, QPoint to) {
        QStringList steps{
            "mousemove", "--window", id, "--sync", QString::number(from.x()), QString::number(from.y()),
            "mousedown", "1"};
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            steps << "sleep"
                  << "0.05"
                  << "mousemove"
                  << "--window" << id << QString::number(at.x()) << QString::number(at.y());
        }
        steps << "sleep"
              << "0.2"
              << "mouseup"
              << "1";
        int status = 0;
        run("xdotool", steps, &status);
        EXPECT_EQ(status, 0);
    }
    // Waits until the window's picture inside `area` differs from `before`.
    bool changed(const QImage& before, const QRect& area) {
        return waitUntil([&] { return shot().copy(area) != before.copy(area); }, 30000);
    }

    // Answers the save sheet with Return (it keeps the content's name), waits for the viewer to quit
    // and the home application to send its save, and gives the files that save names.
    QStringList sheetAnsweredAndSentFiles() {
        const QString pid = run("xdotool", {"getwindowpid", id});
        const bool sheet = waitUntil(
            [&] {
                return run("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "."})
                           .split(u'\n', Qt::SkipEmptyParts)
                           .size() >= 2;
            },
            30000);
        EXPECT_TRUE(sheet) << keep("nosheet").toStdString();
        if (!sheet) return {};
        keys({"Return"});
        const bool ended =
            waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 60000);
        if (!ended) run("import", {"-window", "root", dir + "/unended.png"});
        EXPECT_TRUE(ended) << (dir + "/unended.png").toStdString() << " " << alertKeys().toStdString();
        const bool sent = waitUntil([&] { return engine->records("A3_MERGE").size() == 1; }, 30000);
        EXPECT_TRUE(sent) << alertKeys().toStdString() << " / " << alerts->keys().join(", ").toStdString();
        EXPECT_TRUE(alertKeys().isEmpty()) << alertKeys().toStdString();
        if (!ended || !sent) return {};
        const QVariantMap save = engine->records("A3_MERGE").front();
        QStringList files;
        for (const QVariant& sub : save["DstContent"].toMap()["SubDocuments"].toList()) {
            const QString url = sub.toMap()["FileURL"].toString();
            files << (url.startsWith("file:") ? QUrl(url).toLocalFile() : url);
        }
        // A content of one file names it in its file information.
        if (files.isEmpty()) {
            const QString url = save["DstContent"].toMap()["FileInfo"].toMap()["FileURL"].toString();
            if (!url.isEmpty()) files << (url.startsWith("file:") ? QUrl(url).toLocalFile() : url);
        }
        if (files.isEmpty())
            ADD_FAILURE() << QJsonDocument::fromVariant(save).toJson(QJsonDocument::Compact).toStdString();
        return files;
    }

    // A single-page content in a folder of its own, as the library keeps each content; a JPEG file
    // is given this suite's creator, as a scan writes it.
    QVariantMap inItsOwnFolder(QVariantMap r) {
        const QString folder = QString::fromStdString(qv::testing::makeTempDir("content"));
        const QString copy = folder + u'/' + QFileInfo(r.value("fullPath").toString()).fileName();
        EXPECT_TRUE(QFile::copy(r.value("fullPath").toString(), copy));
        if (r.value("fileType").toLongLong() == 2) EXPECT_TRUE(markAsScanned(copy));
        r["fullPath"] = copy;
        r["contentFolderPath"] = QUrl::fromLocalFile(folder + "/").toString();
        return r;
    }
    // Two finished single-page contents of one document type and file type, each in its own
    // folder: the command merges only contents of one kind.
    QList<QVariantMap> twoOfOneKind(qint64 fileType) {
        QVariantMap first;
        for (const QVariantMap& r : records_) {
            if (r.value("fileType").toLongLong() != fileType || r.value("totalPages").toLongLong() != 1)
                continue;
            if (first.isEmpty() || first.value("docType") != r.value("docType")) {
                first = r;
                continue;
            }
            QVariantMap second = r;
            first["processStatus"] = second["processStatus"] = qint64(0x80000000); // finished
            return {inItsOwnFolder(first), inItsOwnFolder(second)};
        }
        ADD_FAILURE() << "the library has no two such contents";
        return {};
    }

    qv::testing::VirtualDisplay* display = nullptr;
    QString dir, id;
    QSize size;
    std::unique_ptr<qv::testing::BusPeer> engine;
};

TEST_F(ViewerHost, TwoPagesOfACollectionMergedWithClicksAreSavedAndSentToTheEngine) {
    const QString released = dir + "/released";
    startEngine(released);
    const QVariantMap content = collection(4);
    QStringList stored;
    for (const QVariant& d : content.value("documents").toList()) {
        stored << d.toMap().value("fullPath").toString();
        ASSERT_TRUE(markAsScanned(stored.last()));
    }
    const QByteArray storedHash = hashOf(stored.first());
    const QSize page = imageSize(stored.first());
    ASSERT_TRUE(page.isValid());

    Ctl::mergePages({content}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    EXPECT_FALSE(window->isEnabled());
    ASSERT_NO_FATAL_FAILURE(findViewer());
    // A second start brings the first forward and ends at once, asking nothing; the first keeps its
    // window.
    QProcess second;
    second.start(QStringLiteral(QV_VIEWER_PATH), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(run("xdotool", {"search", "--onlyvisible", "--name", "^Quvindra Viewer$"})
                  .split(u'\n', Qt::SkipEmptyParts)
                  .size(),
              1);
    focusViewer();
    // The collection's pages fill the page column (the second 200 pixels), its first page selected;
    // a click on it and shift+Down select pages 1 and 2.
    ASSERT_NO_FATAL_FAILURE(selectTwoRows(205, 395));
    const QRect both = selection(205, 395);
    // Merge (the toolbar's button at its right end), then Add Merged Page (the merge pane's button at
    // the right end of its strip).
    click(QPoint(size.width() - kRightInset, kToolbarY));
    QRect merged;
    click(QPoint(size.width() - kRightInset, kAddButtonY));
    // Three pages remain; the merged one is selected.
    ASSERT_TRUE(waitUntil(
        [&] {
            merged = selection(205, 395);
            return !merged.isEmpty() && merged.height() < both.height() * 3 / 4;
        },
        30000))
        << keep("nomerge").toStdString();
    // Save As: the sheet proposes the content's title; Return keeps it. The viewer quits after the
    // save; the home application sends the new content. The merge's progress sheet had the keyboard
    // focus while it was up, and with no window manager nobody hands it back to the window when the
    // sheet closes: the window is given it first, as the user's click would.
    focusViewer();
    keys({"ctrl+s"});
    const QStringList files = sheetAnsweredAndSentFiles();
    // The merged page first, then pages 3 and 4 as copies of the stored ones.
    ASSERT_EQ(files.size(), 3);
    const QSize made = imageSize(files[0]);
    EXPECT_TRUE(made == QSize(page.width() * 2, page.height()) ||
                made == QSize(page.width(), page.height() * 2))
        << made.width() << "x" << made.height();
    EXPECT_EQ(hashOf(files[1]), storedHash);
    EXPECT_EQ(hashOf(files[2]), storedHash);
    for (const QString& s : stored)
        EXPECT_EQ(hashOf(s), storedHash) << "a stored page is never changed";
    // The engine's answer: the home application takes its window back.
    writeFile(released, "x");
    EXPECT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(waitUntil([] { return sendInfoFolders().isEmpty(); }, 30000));
}

// An open-documents request from the home application while files are listed asks first; Cancel
// keeps the list as it was (both selected rows), and help still goes to the home application.
TEST_F(ViewerHost, ContentsSentWhileFilesAreListedAreAskedForAndCancelKeepsTheList) {
    qputenv("QV_ALERT_ANSWER", "1"); // the second button: Cancel
    startEngine(dir + "/released");
    const QList<QVariantMap> pdfs = twoOfOneKind(1);
    ASSERT_EQ(pdfs.size(), 2);
    Ctl::mergePages({pdfs[0], pdfs[1]}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(findViewer());
    ASSERT_NO_FATAL_FAILURE(selectTwoRows(5, 195));
    const QRect both = selection(5, 195);
    // The archive the home application handed to the viewer, sent again.
    QDirIterator found(QVHSendInfoEditing::editorWorkRoot(), {"SendInfo.archive"}, QDir::Files,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    QFile archive(found.next());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray data = archive.readAll();

    std::atomic<pid_t> helpFrom{0};
    ASSERT_TRUE(
        AEHelper::registerShowHelpHandler([&](const AEHelper::ShowHelpEvent& e) { helpFrom = e.senderPid; }));
    const pid_t viewer = pid_t(run("xdotool", {"getwindowpid", id}).toInt());
    ASSERT_GT(viewer, 0);
    const auto sent = qv::appevents::sendEvent(viewer, qv::appevents::fourCharCode("aevt"),
                                               qv::appevents::fourCharCode("odoc"), {{"----", data}}, 30000);
    EXPECT_EQ(sent.status, qv::appevents::kNoError) << sent.errorText.toStdString();
    EXPECT_EQ(alertKeys(), "IDS_MSG_ACCEPT_HOMEMAIN_CONTENTS");
    // Had the contents been taken, the list would show its first row selected alone.
    EXPECT_EQ(selection(5, 195), both) << keep("reloaded").toStdString();
    keys({"F1"});
    EXPECT_TRUE(waitUntil([&] { return helpFrom == viewer; }, 30000));
    AEHelper::removeShowHelpHandler();
    // The window has no frame to close on a server without a window manager: the viewer is ended.
    ::kill(viewer, SIGTERM);
    EXPECT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(engine->records("A3_MERGE").empty());
}

// The earlier organizer product's file list (a scripted peer running as that product) reaches the
// running viewer as an open-documents request: with files listed it asks first, and OK lists the
// organizer's files in place of the home application's, the first row selected alone; the list holds
// its two PDFs.
TEST_F(ViewerHost, AnOrganizerFileListIsAskedForAndListedInPlaceOfTheContents) {
    qputenv("QV_ALERT_ANSWER", "0"); // the first button: OK
    // The organizer is known by its program, run here as the scripted peer under that name.
    const QString organizer = qv::testing::busPeerAs("QuvindraOrganizer");
    const QJsonObject registry{
        {QString::fromLatin1(qv::kHomeAppBundleId),
         QJsonObject{{"executable", QCoreApplication::applicationFilePath()}}},
        {QStringLiteral("jp.co.quelt.QuvindraOrganizer"), QJsonObject{{"executable", organizer}}}};
    writeFile(dir + "/registry.json", QJsonDocument(registry).toJson());
    startEngine(dir + "/released");
    const QList<QVariantMap> pdfs = twoOfOneKind(1);
    ASSERT_EQ(pdfs.size(), 2);
    Ctl::mergePages({pdfs[0], pdfs[1]}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(findViewer());
    ASSERT_NO_FATAL_FAILURE(selectTwoRows(5, 195));
    const QRect both = selection(5, 195);

    // Two of the library's PDFs and one of its JPEGs, as the organizer names them.
    QVariantList items;
    QString jpeg;
    for (const QVariantMap& r : records_) {
        const QString path = r.value("fullPath").toString();
        if (r.value("fileType").toLongLong() == 1 && items.size() < 2)
            items << QUrl::fromLocalFile(path).toString();
        if (r.value("fileType").toLongLong() == 2 && jpeg.isEmpty()) jpeg = path;
    }
    ASSERT_EQ(items.size(), 2);
    ASSERT_FALSE(jpeg.isEmpty());
    items.insert(1, QUrl::fromLocalFile(jpeg).toString());
    ASSERT_TRUE(
        qv::plist::writePlist(dir + "/odoc.plist", QVariantMap{{"----", items}}, qv::plist::Format::Xml));
    const QString viewer = run("xdotool", {"getwindowpid", id});
    ASSERT_FALSE(viewer.isEmpty());
    QProcess peer;
    peer.start(organizer, {"--send-event", viewer + ":" + dir + "/odoc.plist", "--exit-after-send"});
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_TRUE(peer.readAllStandardOutput().contains("EVENT 0"));
    EXPECT_EQ(alertKeys(), "IDS_MSG_ACCEPT_ORGANIZERFILES");
    // The new list shows its first row selected alone; Down moves to the second row, and a second
    // Down stays there: two rows.
    QRect first;
    ASSERT_TRUE(waitUntil(
        [&] {
            first = selection(5, 195);
            return !first.isEmpty() && first.height() < both.height() * 3 / 4;
        },
        30000))
        << keep("organizer").toStdString();
    keys({"Down"});
    QRect second;
    ASSERT_TRUE(waitUntil(
        [&] {
            second = selection(5, 195);
            return !second.isEmpty() && second.top() > first.bottom();
        },
        30000))
        << keep("organizerdown").toStdString();
    keys({"Down"});
    EXPECT_EQ(selection(5, 195), second) << keep("organizerend").toStdString();
    // The window has no frame to close on a server without a window manager: the viewer is ended.
    ::kill(pid_t(viewer.toInt()), SIGTERM);
    EXPECT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(engine->records("A3_MERGE").empty());
}

// Without the image primitive library the viewer still starts, lists the contents and shows their
// merge; only the save, which compresses the merged page with that library, fails: the error is
// shown, nothing reaches the results folder or the engine, and the viewer stays open.
TEST_F(ViewerHost, WithoutThePrimitiveLibraryTheViewerStartsAndASaveReportsItsFailure) {
    const QString empty = dir + "/nolibrary";
    ASSERT_TRUE(QDir().mkpath(empty));
    qputenv("QV_LIBRARY_DIR", empty.toLocal8Bit());
    startEngine(dir + "/released");
    const QList<QVariantMap> jpegs = twoOfOneKind(2);
    ASSERT_EQ(jpegs.size(), 2);
    Ctl::mergePages({jpegs[0], jpegs[1]}, nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(findViewer());
    ASSERT_NO_FATAL_FAILURE(selectTwoRows(5, 195));
    const QRect pane(200, kMergeTop, size.width() - 200, size.height() - kMergeTop);
    QImage before = shot();
    click(QPoint(size.width() - kRightInset, kToolbarY));
    ASSERT_TRUE(changed(before, pane)) << keep("nomerge").toStdString();
    // Save: the sheet comes; Return keeps the content's name; the failure is shown.
    click(QPoint(size.width() - kRightInset, kAddButtonY));
    const QString pid = run("xdotool", {"getwindowpid", id});
    ASSERT_TRUE(waitUntil(
        [&] {
            return run("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "."})
                       .split(u'\n', Qt::SkipEmptyParts)
                       .size() >= 2;
        },
        30000))
        << keep("nosheet").toStdString();
    keys({"Return"});
    ASSERT_TRUE(waitUntil([&] { return !alertKeys().isEmpty(); }, 60000)) << keep("noalert").toStdString();
    EXPECT_EQ(alertKeys(), "IDS_MSG_ERR_0022");
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 1) << "the viewer stays open";
    QStringList results;
    for (QDirIterator it(QVHSendInfoEditing::editorWorkRoot(), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        if (const QString f = it.next();
            f.contains(u'/' + QLatin1String(QVHSendInfo::Name_ResultsFolder) + u'/'))
            results << f;
    EXPECT_TRUE(results.isEmpty()) << results.join(", ").toStdString();
    // The window has no frame to close on a server without a window manager: the viewer is ended.
    ::kill(pid_t(pid.toInt()), SIGTERM);
    EXPECT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(engine->records("A3_MERGE").empty());
}

// Two single-page contents of one kind, or the two pages of one content.
struct MergeCase {
    const char* name;
    qint64 fileType; // 1 PDF, 2 JPEG
    bool onePageEach;
};

class ViewerHostMerge : public ViewerHost, public ::testing::WithParamInterface<MergeCase> {};

// Merge mode, one half turned, the halves swapped by dragging, one above the other, and Save: the
// result goes into the hand-over's results folder, the viewer quits and the home application sends
// exactly that file to the engine. The pages are 620 x 877 pixels at 75 dpi: turned a quarter each
// to stand one above the other, the result is 877 x 1240.
TEST_P(ViewerHostMerge, MergedWithClicksAndADragIntoOneFileSentToTheEngine) {
    const MergeCase c = GetParam();
    const QString released = dir + "/released";
    startEngine(released);
    QList<QVariantMap> contents;
    if (c.onePageEach) {
        contents = twoOfOneKind(c.fileType);
        ASSERT_EQ(contents.size(), 2);
    } else {
        contents << record(1, true);
    }
    QStringList stored;
    QList<QByteArray> hashes;
    for (const QVariantMap& r : contents) {
        stored << r.value("fullPath").toString();
        hashes << hashOf(stored.last());
    }

    Ctl::mergePages(QVariantList(contents.begin(), contents.end()), nullptr);
    ASSERT_TRUE(waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 1; }))
        << alerts->keys().join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(findViewer());
    // Two files in the file column, or two pages in the page column; the preview is right of them.
    const int x0 = c.onePageEach ? 0 : 200;
    ASSERT_NO_FATAL_FAILURE(selectTwoRows(x0 + 5, x0 + 195));
    const int left = x0 + 200, width = size.width() - left;
    const QRect pane(left, kMergeTop, width, size.height() - kMergeTop);
    QImage before = shot();
    click(QPoint(size.width() - kRightInset, kToolbarY));
    ASSERT_TRUE(changed(before, pane)) << keep("nomerge").toStdString();
    const QString merging = keep("merging");

    // The first half's turn button, at its top right corner.
    const int half = (width - 3) / 2;
    before = shot();
    click(QPoint(left + half - kTurnInset, kMergeTop + kTurnInset));
    ASSERT_TRUE(changed(before, pane)) << keep("noturn").toStdString() << " " << merging.toStdString();
    // The first half dropped on the second.
    before = shot();
    const int middle = kMergeTop + (size.height() - kMergeTop) / 2;
    drag(QPoint(left + half / 2, middle), QPoint(left + half + half / 2, middle));
    ASSERT_TRUE(changed(before, pane)) << keep("noswap").toStdString();
    // One above the other: the third of the arrangement segments.
    before = shot();
    click(QPoint(left + kUpDownX, kAddButtonY));
    ASSERT_TRUE(changed(before, pane)) << keep("noupdown").toStdString();
    keep("arranged");
    // Save (file merge), or Add Merged Page and then Save As (page merge); the sheet keeps the
    // content's name.
    before = shot();
    click(QPoint(size.width() - kRightInset, kAddButtonY));
    if (!c.onePageEach) {
        ASSERT_TRUE(changed(before, pane)) << keep("noadd").toStdString();
        keys({"ctrl+s"});
    }
    const QStringList files = sheetAnsweredAndSentFiles();
    ASSERT_EQ(files.size(), 1);
    const QString made = files.first();
    ASSERT_TRUE(QFileInfo(made).isFile()) << made.toStdString();
    if (c.fileType == 2) {
        EXPECT_EQ(run("identify", {"-format", "%m %w %h", made}), "JPEG 877 1240");
    } else {
        int status = -1;
        run("qpdf", {"--check", made}, &status);
        EXPECT_EQ(status, 0);
        const QString info = run("pdfinfo", {made});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages: +1\\n"))) << info.toStdString();
        // 877 x 1240 pixels at 75 dpi in points.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size: +84[12](\\.\\d+)? x 1190(\\.\\d+)? pts")))
            << info.toStdString();
        const QStringList images = run("pdfimages", {"-list", made}).split(u'\n').mid(2);
        ASSERT_EQ(images.size(), 1) << images.join("\n").toStdString();
        const QStringList row = images.first().simplified().split(u' ');
        ASSERT_GE(row.size(), 5);
        EXPECT_EQ(row[3] + u' ' + row[4], "877 1240");
    }
    // The first page on top, turned by a half and back by a quarter (counter-clockwise), the second
    // below it turned a quarter clockwise.
    const QImage result = pageImage(made);
    ASSERT_FALSE(result.isNull());
    const QImage top = result.copy(0, 0, result.width(), result.height() / 2),
                 bottom = result.copy(0, result.height() / 2, result.width(), result.height() / 2);
    const QImage a = pageImage(stored.first()), b = pageImage(stored.last(), c.onePageEach ? 1 : 2);
    EXPECT_LT(distance(top, turned(a, -90)), distance(top, turned(a, 90)) / 2)
        << keep("result").toStdString();
    EXPECT_LT(distance(bottom, turned(b, 90)), distance(bottom, turned(b, -90)) / 2);
    if (c.fileType == 2) EXPECT_LT(distance(top, turned(a, -90)), distance(top, turned(b, -90)));
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(hashOf(stored[i]), hashes[i]) << "a stored file is never changed";
    writeFile(released, "x");
    EXPECT_TRUE(waitUntil([&] { return window->isEnabled(); }, 30000));
    EXPECT_TRUE(waitUntil([] { return sendInfoFolders().isEmpty(); }, 30000));
}

INSTANTIATE_TEST_SUITE_P(Contents, ViewerHostMerge,
                         ::testing::Values(MergeCase{"TwoJpegContents", 2, true},
                                           MergeCase{"TwoPdfContents", 1, true},
                                           MergeCase{"ATwoPagePdf", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace editortest
