// The page merge command with the real page viewer in place of the stand-in: a JPEG collection of
// the library is handed to the viewer on a private X server, a second start of the viewer ends at
// once, two of the collection's pages are merged with real clicks and keys, the pages are saved
// into the hand-over's results folder, the viewer quits, and the home application's saver sends
// the new content to a scripted registration engine.

#include "PageEditorTestSupport.h"

#include "dazu/QVCommunicationClient.h"

#include "qv/testing/BusPeer.h"
#include "qv/testing/Goldens.h"

#include "qv/SuiteIdentifiers.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace editortest {
namespace {

using Ctl = QVHFileListCommonCtl;

// Where the viewer's buttons are, in its window: the merge button at the right end of the toolbar
// and the merge pane's Add Merged Page at the right end of its strip.
constexpr int kRightInset = 40, kToolbarY = 38, kAddButtonY = 72;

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
        for (const char* v : {"QV_LAUNCH_REGISTRY", "QV_ALERT_RECORD", "QV_LIBRARY_DIR"})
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

    qv::testing::VirtualDisplay* display = nullptr;
    QString dir, id;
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
    int status = 0;
    id = run("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Quvindra Viewer$"}, &status)
             .section(u'\n', 0, 0);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(id.isEmpty());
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
    run("xdotool", {"windowfocus", "--sync", id});
    const QString geometry = run("xdotool", {"getwindowgeometry", "--shell", id});
    QSize size;
    for (const QString& line : geometry.split(u'\n')) {
        if (line.startsWith("WIDTH=")) size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT=")) size.setHeight(line.mid(7).toInt());
    }
    ASSERT_GT(size.width(), 800);
    // The collection's pages fill the page column (the second 200 pixels), its first page selected.
    QRect first;
    ASSERT_TRUE(waitUntil([&] { return !(first = selection(205, 395)).isEmpty(); }, 30000))
        << keep("nopages").toStdString();
    // A click on the first page and shift+Down: pages 1 and 2.
    click(first.center());
    keys({"shift+Down"});
    QRect both;
    ASSERT_TRUE(
        waitUntil([&] { return (both = selection(205, 395)).height() > first.height() * 3 / 2; }, 30000))
        << keep("noselection").toStdString();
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
    // Save As: the sheet proposes the content's title; Return keeps it.
    keys({"ctrl+s"});
    const QString pid = run("xdotool", {"getwindowpid", id});
    auto viewerWindows = [&] {
        return run("xdotool", {"search", "--onlyvisible", "--pid", pid, "--name", "."})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(waitUntil([&] { return viewerWindows().size() >= 2; }, 30000))
        << keep("nosheet").toStdString();
    keys({"Return"});
    // The viewer quits after the save; the home application sends the new content.
    const bool ended =
        waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; }, 60000);
    if (!ended) run("import", {"-window", "root", dir + "/unended.png"});
    ASSERT_TRUE(ended) << (dir + "/unended.png").toStdString() << " " << alertKeys().toStdString();
    ASSERT_TRUE(waitUntil([&] { return engine->records("A3_MERGE").size() == 1; }, 30000))
        << alertKeys().toStdString() << " / " << alerts->keys().join(", ").toStdString();
    EXPECT_TRUE(alertKeys().isEmpty()) << alertKeys().toStdString();

    const QVariantMap sent = engine->records("A3_MERGE").front();
    const QString dump = QString::fromUtf8(QJsonDocument::fromVariant(sent).toJson(QJsonDocument::Compact));
    QStringList files;
    for (const QVariant& sub : sent["DstContent"].toMap()["SubDocuments"].toList()) {
        const QString url = sub.toMap()["FileURL"].toString();
        files << (url.startsWith("file:") ? QUrl(url).toLocalFile() : url);
    }
    // The merged page first, then pages 3 and 4 as copies of the stored ones.
    ASSERT_EQ(files.size(), 3) << dump.toStdString();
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

} // namespace
} // namespace editortest
