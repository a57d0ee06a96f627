// The journey of a stored newspaper page: the library fixture's two-page PDF, with the page records
// the earlier products left in its raw folder, opened from the home window's "remove newspaper
// background" command in the earlier-library viewer; the user selects both pages, erases their
// background, undoes and redoes that and saves and quits; the home application has the engine store
// the corrected pages in place of the content's.
#include "Journey.h"

#include "../../../imaging/server/shared/tests/ScanSettingsFixture.h"

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <vector>

namespace qv::journeys {
namespace {

class BackgroundJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        if (IsSkipped()) return;
        for (const char* needed : {"pdfinfo", "pdftoppm"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is not installed";
        ASSERT_NO_FATAL_FAILURE(makeLibrary());
    }
    const qv::testing::LibraryContent& made(const QString& title) const {
        for (const auto& c : library_)
            if (c.title == title) return c;
        static const qv::testing::LibraryContent none{};
        return none;
    }
    // The content's raw folder as the earlier products left it: their scan settings, the copy of the
    // stored PDF they made ("ResultFiles"), and per page a thumbnail and a crop-information plist
    // ("1.plist", "2.plist", ...) of the finger-cut form naming that copy as the page's result.
    void writeEarlierPageRecords(const qv::testing::LibraryContent& c) {
        const QString raw = support_ + "/Managed/Content/raw/" + c.contentId.left(2) + u'/' + c.contentId;
        ASSERT_TRUE(QDir().mkpath(raw + "/settings"));
        ASSERT_TRUE(QDir().mkpath(raw + "/ResultFiles"));
        ASSERT_NO_FATAL_FAILURE(greyPages(c.fullPath, c.pages));
        const QString result = raw + "/ResultFiles/" + QFileInfo(c.fullPath).fileName();
        ASSERT_TRUE(QFile::copy(c.fullPath, result));
        const QString settings = raw + "/settings/ScanSettings.plist";
        ASSERT_TRUE(
            qv::plist::writePlist(settings, qvh::fixtures::scanSettingsDict(40, 2), qv::plist::Format::Xml));
        for (int n = 1; n <= c.pages; ++n) {
            const QString thumb = raw + QStringLiteral("/%1_thumb.jpg").arg(n);
            QImage small(62, 88, QImage::Format_Grayscale8);
            small.fill(QColor(200, 200, 200));
            ASSERT_TRUE(small.save(thumb, "JPG"));
            const QVariantMap record{{"Crop Image Path", result},
                                     {"Preview Image Path", thumb},
                                     {"Result File Path", result},
                                     {"Image Index", n},
                                     {"Image Position Type", 0}};
            ASSERT_TRUE(qv::plist::writePlist(raw + QStringLiteral("/%1.plist").arg(n),
                                              QVariantMap{{"Device Type", 40},
                                                          {"Scanned Index", n},
                                                          {"Scanned Settings", settings},
                                                          {"Crop Mode", 5},
                                                          {"Cut Image Info", QVariantList{record}}},
                                              qv::plist::Format::Xml));
        }
    }
    // The stored PDF's pages on grey newspaper: each page rendered, its paper and ink brought
    // together, and the PDF written again at the pages' resolution.
    void greyPages(const QString& pdf, int pages) {
        const QString out = folder_ + "/grey";
        ASSERT_TRUE(run("pdftoppm", {"-gray", "-r", "75", pdf, out}).ok);
        QPdfWriter writer(pdf + ".part");
        writer.setResolution(75);
        QPainter painter;
        for (int n = 1; n <= pages; ++n) {
            QImage page(out + QStringLiteral("-%1.pgm").arg(n));
            ASSERT_FALSE(page.isNull()) << "page " << n << " was not rendered";
            page = page.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < page.height(); ++y) {
                uchar* line = page.scanLine(y);
                for (int x0 = 0; x0 < page.width(); ++x0)
                    line[x0] = uchar(30 + line[x0] * 160 / 255);
            }
            writer.setPageSize(QPageSize(QSizeF(page.width() * 72.0 / 75, page.height() * 72.0 / 75),
                                         QPageSize::Point, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            if (n == 1)
                ASSERT_TRUE(painter.begin(&writer));
            else
                writer.newPage();
            painter.drawImage(QRect(0, 0, page.width(), page.height()), page);
        }
        painter.end();
        QFile::remove(pdf);
        ASSERT_TRUE(QFile::rename(pdf + ".part", pdf));
    }
    // The launch registry of the home application's companions, with the viewer of this build.
    QString registryWithViewer() {
        const QString path = qv::testing::writeHomeCompanionRegistry(folder_, qv::testing::daemonPath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        root.insert(QStringLiteral("jp.co.quelt.Quvindra.ArchiveBrowser"),
                    QJsonObject{{"executable", QStringLiteral(QV_ARCHIVEBROWSER_PATH)}});
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(root).toJson());
        return path;
    }
    // The viewer's main window on the screen, once it shows: its X id and frame.
    struct Frame {
        QString id;
        QRect rect;
    };
    Frame viewerWindow() {
        Frame frame;
        waitFor([&] {
            const QStringList ids =
                x({"search", "--onlyvisible", "--class", "ArchiveBrowser"}).split(u'\n', Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                const QString shell = x({"getwindowgeometry", "--shell", id});
                QMap<QString, int> g;
                for (const QString& line : shell.split(u'\n'))
                    g.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
                // The main window, not a dialog of it.
                if (g.value("WIDTH") >= 800) {
                    frame = {id, QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT"))};
                    return true;
                }
            }
            return false;
        });
        return frame;
    }
    // The engine and the home window; the content with this title opened by the "remove newspaper
    // background" command; in the viewer it shows, both pages selected in its thumbnails with the
    // pointer and the keys, and their background erased. The viewer's window is kept in viewer_.
    void eraseInTheViewer(const QString& title) {
        startEngine();
        ASSERT_FALSE(HasFatalFailure());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LAUNCH_REGISTRY", registryWithViewer());
        ASSERT_NO_FATAL_FAILURE(startHome(environment));
        ASSERT_TRUE(waitFor([&] { return titles().contains(title); })) << titles().join(u'|').toStdString();
        clickRow(contentView(), title);
        ASSERT_TRUE(waitFor([&] { return focus().value("name").toString() == contentView(); }))
            << screen("select");
        trigger("removeNewsBackground:");

        viewer_ = viewerWindow();
        const Frame& viewer = viewer_;
        ASSERT_FALSE(viewer.id.isEmpty()) << "the viewer did not show" << screen("viewer");
        x({"windowactivate", "--sync", viewer.id});
        // The first thumbnail, in the pane's upper left corner below the toolbar; then up to the last.
        clickAt(viewer.rect.topLeft() + QPoint(70, 100));
        key("shift+End");
        // Execute, the toolbar's first button.
        clickAt(viewer.rect.topLeft() + QPoint(28, 18));
        ASSERT_TRUE(waitFor([&] { return viewerEdits() >= 2; })) << "no page was erased" << screen("execute");
        // The run is over once its progress has gone.
        ASSERT_TRUE(waitFor([&] { return viewerWindows() == 1; })) << "the run did not end" << screen("run");
    }
    // The viewer's windows on the screen.
    qsizetype viewerWindows() {
        return x({"search", "--onlyvisible", "--class", "ArchiveBrowser"})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    }
    Frame viewer_;
    // The files of the viewer's private cache folder (its edits).
    int viewerEdits() const {
        int n = 0;
        for (QDirIterator it(qEnvironmentVariable("XDG_CACHE_HOME") + "/ArchiveBrowser", QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++n;
        return n;
    }
    // A PDF's page rendered at its resolution: the mean grey of its paper (its lighter half) and
    // of its ink (its darkest pixels, one in a thousand).
    struct Tones {
        double paper = -1, ink = -1;
    };
    Tones tonesOfPage(const QString& pdf, int n) {
        const QString out = folder_ + "/tones";
        QFile::remove(out + ".pgm");
        run("pdftoppm", {"-gray", "-r", "75", "-f", QString::number(n), "-l", QString::number(n),
                         "-singlefile", pdf, out});
        const QImage page = QImage(out + ".pgm").convertToFormat(QImage::Format_Grayscale8);
        if (page.isNull()) return {};
        std::vector<int> values;
        for (int y = 0; y < page.height(); ++y)
            for (int x0 = 0; x0 < page.width(); ++x0)
                values.push_back(page.constScanLine(y)[x0]);
        std::sort(values.begin(), values.end());
        const auto mean = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t k = from; k < to; ++k)
                sum += values[k];
            return sum / double(to - from);
        };
        return {mean(values.size() / 2, values.size()), mean(0, std::max<size_t>(1, values.size() / 1000))};
    }
};

TEST_F(BackgroundJourney, ErasedPagesOfAStoredPdfAreStoredInPlaceOfTheContentsPages) {
    const QString title = QStringLiteral("Minutes of the spring meeting");
    const qv::testing::LibraryContent& minutes = made(title);
    ASSERT_EQ(minutes.pages, 2);
    ASSERT_NO_FATAL_FAILURE(writeEarlierPageRecords(minutes));
    const Tones before[] = {tonesOfPage(minutes.fullPath, 1), tonesOfPage(minutes.fullPath, 2)};
    ASSERT_GT(before[0].paper, 0);
    ASSERT_GT(before[1].paper, 0);
    const QString others = query("SELECT Z_PK, title, fileName FROM Content WHERE title != " + quoted(title) +
                                 " ORDER BY Z_PK;");

    ASSERT_NO_FATAL_FAILURE(eraseInTheViewer(title));
    const Frame& viewer = viewer_;
    key("ctrl+z");
    key("ctrl+shift+z");
    // Save and Quit, the toolbar's last button.
    clickAt(QPoint(viewer.rect.right() - 30, viewer.rect.top() + 18));
    ASSERT_TRUE(waitFor([&] {
        return x({"search", "--onlyvisible", "--class", "ArchiveBrowser"}).isEmpty();
    })) << "the viewer did not quit"
        << screen("quit");

    // The engine stores the corrected pages as the content, in place of the stored one.
    const QString fresh = "SELECT contentId FROM Content WHERE title = " + quoted(title) + ";";
    ASSERT_TRUE(waitFor([&] {
        const QString id = query(fresh);
        return !id.isEmpty() && !id.contains(u'\n') && id != minutes.contentId;
    })) << query(fresh).toStdString()
        << screen("stored");
    const QString file = storedFile(title);
    ASSERT_FALSE(file.isEmpty()) << "no single file named as the row says";
    EXPECT_TRUE(run("qpdf", {"--check", file}).ok) << file.toStdString();
    const QString info = run("pdfinfo", {file}).out;
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    // The first page's size is its picture's pixel size at its resolution, rounded down.
    const QStringList picture = run("pdfimages", {"-list", "-f", "1", "-l", "1", file})
                                    .out.split(u'\n')
                                    .value(2)
                                    .simplified()
                                    .split(u' ');
    ASSERT_GE(picture.size(), 14) << picture.join(u' ').toStdString();
    const int points[] = {picture[3].toInt() * 72 / picture[12].toInt(),
                          picture[4].toInt() * 72 / picture[13].toInt()};
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       %1 x %2 pts").arg(points[0]).arg(points[1])))
        << info.toStdString() << picture.join(u' ').toStdString();
    EXPECT_EQ(query("SELECT totalPages FROM Content WHERE title = " + quoted(title) + ";"), "2");
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey\\n")))
        << info.toStdString();
    for (int n = 1; n <= 2; ++n) {
        const Tones after = tonesOfPage(file, n);
        EXPECT_GT(after.paper, before[n - 1].paper + 20) << "erased page " << n << " is not lighter";
        EXPECT_LE(after.ink, before[n - 1].ink + 10) << "erased page " << n << " lost its text's contrast";
        std::printf("page %d: paper %.1f, ink %.1f before; paper %.1f, ink %.1f after\n", n,
                    before[n - 1].paper, before[n - 1].ink, after.paper, after.ink);
    }
    // No other content changed, and the viewer left no edit behind.
    EXPECT_EQ(query("SELECT Z_PK, title, fileName FROM Content WHERE title != " + quoted(title) +
                    " ORDER BY Z_PK;"),
              others);
    EXPECT_EQ(viewerEdits(), 0);
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
}

// The home application ends while the viewer asks whether to save its erased pages: the viewer
// ends with it, leaving no edit behind, and the content stays as it was.
TEST_F(BackgroundJourney, TheViewerEndsWithTheHomeApplicationAlsoWhileItAsks) {
    const QString title = QStringLiteral("Minutes of the spring meeting");
    const qv::testing::LibraryContent& minutes = made(title);
    ASSERT_NO_FATAL_FAILURE(writeEarlierPageRecords(minutes));
    // The library's files and the contents' managed files.
    const auto stored = [&] {
        auto sums = checksums();
        std::erase_if(sums, [&](const auto& entry) {
            return !entry.first.startsWith(libraryFolder_ + u'/') &&
                   !entry.first.contains("/Managed/Content/");
        });
        return sums;
    };
    const auto sums = stored();
    ASSERT_FALSE(sums.empty());
    ASSERT_NO_FATAL_FAILURE(eraseInTheViewer(title));
    // Escape closes the window as its close button does: the question shows, a window more.
    const qsizetype before = viewerWindows();
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return viewerWindows() > before; }))
        << "the viewer did not ask" << screen("asked");
    homeApp_.kill();
    ASSERT_TRUE(homeApp_.waitForFinished(qv::testing::programBoundMs(kStepMs)));
    EXPECT_TRUE(waitFor([&] {
        return x({"search", "--onlyvisible", "--class", "ArchiveBrowser"}).isEmpty();
    })) << "the viewer outlived the home application"
        << screen("ended");
    EXPECT_TRUE(waitFor([&] { return viewerEdits() == 0; })) << "the viewer left its edits behind";
    EXPECT_EQ(query("SELECT contentId FROM Content WHERE title = " + quoted(title) + ";"), minutes.contentId);
    EXPECT_TRUE(stored() == sums) << "a file of the library changed";
}

} // namespace
} // namespace qv::journeys
