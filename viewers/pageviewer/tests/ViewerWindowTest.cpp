// The page viewer's windows offscreen: the column layout and the window's smallest size, list
// enabling by mode, the error table, the save sheet's names, the merge preview's turns and
// arrangements, the zoom ends, a switched-off table, and a folder listed with a merge saved.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/WidgetApp.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace qv::pageviewer;

namespace {

QApplication& app() {
    return qv::testing::testApp("pageviewer_window_test");
}

QVariantMap pageInfo(QSize pixels, int dpi) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    return {{QLatin1String(QVPM_KEY_IMAGE_OBJECT), image},
            {QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH), dpi},
            {QLatin1String(QVPM_KEY_IMAGE_PREVIEW_DPI_HEIGHT), dpi}};
}

QVariantMap options(int r1 = 0, int r2 = 0) {
    return {{QVPM_KEY_MERGE_MODE_SIDE, 0},
            {QVPM_KEY_MERGE_MODE_POSITION, 0},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE1, r1},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE2, r2}};
}

// A4 at 50 dpi: portrait and landscape.
const QSize kPortrait(413, 585), kLandscape(585, 413);

QString writePage(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 80)) return {};
    QString out = path;
    const QVariantMap o{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Zove #Raven")}};
    return QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), 1, &out, o) == 0 ? out : QString();
}

// Waits for `condition` with a bound a loaded machine stays well inside.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 30000);
}

// A home-mode save and a closed window end the program a moment later; outside a running
// application that ending would stay pending and end every later modal loop at once. It ends
// this short run instead.
// Each ending asked for before the call (a home-mode save's after 0.1 s, a closed window's at
// once) is due before this run's own ending, so it ends one of these runs and none of a later test;
// the run's own timer goes with it, so it never ends a later modal loop either.
void endPendingQuit() {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 400) {
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, qApp, [] { QApplication::exit(0); });
        end.start(int(std::max<qint64>(1, 400 - elapsed.elapsed())));
        QApplication::exec();
    }
}

class ViewerWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app();
        ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES)));
    }
    void SetUp() override {
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override { endPendingQuit(); }
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
};

} // namespace

TEST_F(ViewerWindow, ColumnsInBothDirections) {
    struct Case {
        bool pages, arabic;
        ColumnLayout expected;
    } cases[] = {
        {true, false, {{0, 0, 200, 700}, {200, 0, 200, 700}, {400, 0, 600, 700}}},
        {false, false, {{0, 0, 200, 700}, {200, 0, 0, 700}, {200, 0, 800, 700}}},
        {true, true, {{800, 0, 200, 700}, {600, 0, 200, 700}, {0, 0, 600, 700}}},
        {false, true, {{800, 0, 200, 700}, {800, 0, 0, 700}, {0, 0, 800, 700}}},
    };
    for (const Case& c : cases) {
        const ColumnLayout l = columnLayout(1000, 700, c.pages, c.arabic);
        EXPECT_EQ(l.fileList, c.expected.fileList) << c.pages << c.arabic;
        EXPECT_EQ(l.pageList, c.expected.pageList) << c.pages << c.arabic;
        EXPECT_EQ(l.preview, c.expected.preview) << c.pages << c.arabic;
    }
    QVPMMainWindowController window;
    window.resize(300, 300);
    EXPECT_EQ(window.minimumSize(), QSize(820, 700));
    EXPECT_GE(window.width(), 820);
}

TEST_F(ViewerWindow, ListsAreEnabledByMode) {
    QVPMMainWindowController window;
    window.initSplitViewIsDisplay(true);
    window.updateListStatus();
    EXPECT_TRUE(window.fileListViewController()->table()->isEnable());
    EXPECT_TRUE(window.pageListViewController()->pageTableView()->isEnable());
    window.initSplitViewIsDisplay(false);
    window.updateListStatus();
    EXPECT_TRUE(window.fileListViewController()->table()->isEnable());
    EXPECT_FALSE(window.pageListViewController()->pageTableView()->isEnable());
}

TEST_F(ViewerWindow, ErrorsOfFileOperations) {
    const struct {
        int code, number;
        const char* title;
    } cases[] = {{-3001, 14, ""},
                 {-2003, 14, ""},
                 {-2007, 19, "IDS_MSG_ERR_TITLE_0019"},
                 {-2005, 22, "IDS_MSG_ERR_TITLE_0022"},
                 {0, 22, "IDS_MSG_ERR_TITLE_0022"}};
    for (const auto& c : cases) {
        const ShownError e = errorForFileOperation(c.code);
        EXPECT_EQ(e.number, c.number) << c.code;
        EXPECT_EQ(e.title, QLatin1String(c.title)) << c.code;
    }
}

TEST_F(ViewerWindow, SaveSheetNames) {
    const struct {
        const char* old;
        QString typed;
        const char* target;
        int error;
    } cases[] = {
        {"/d/a.jpg", "scan.JPG", "/d/scan.jpg", 0},
        {"/d/a.jpg", "scan.jpeg", "/d/scan.jpeg.jpg", 0},
        {"/d/a.jpg", "scan.pdf", "/d/scan.pdf.jpg", 0},
        {"/d/a.pdf", "scan", "/d/scan.pdf", 0},
        {"/d/a.pdf", "scan.PDF", "/d/scan.pdf", 0},
        {"/d/a.jpg", "", "", 15},
        {"/d/a.jpg", "   ", "", 15},
        {"/d/a.jpg", ".x", "", 18},
        {"/d/a.jpg", "a/b", "", 18},
        {"/d/a.jpg", "a:b", "", 18},
        {"/d/a.jpg", QString(252, u'n'), "", 20},
        {"/d/a.jpg", QString(251, u'n'), "", 0},
    };
    for (const auto& c : cases) {
        int error = -1;
        const QString target = saveTarget(QLatin1String(c.old), c.typed, &error);
        EXPECT_EQ(error, c.error) << c.typed.toStdString();
        if (c.error == 0 && *c.target) {
            EXPECT_EQ(target, QLatin1String(c.target)) << c.typed.toStdString();
        }
        if (c.error) {
            EXPECT_TRUE(target.isEmpty());
        }
    }
    // In home mode the typed name is ignored: the proposed path is the result.
    QWidget parent;
    QVPMSavePanelController sheet(&parent);
    QTimer::singleShot(0, &sheet, [&] {
        sheet.nameField()->setText(QStringLiteral("other"));
        sheet.clickOK();
    });
    EXPECT_EQ(sheet.runSavePanelForFiles({QStringLiteral("/d/Title.pdf")}, QVariant(1.8), 4, true),
              QStringLiteral("/d/Title.pdf"));
    EXPECT_FALSE(sheet.notice()->text().isEmpty()); // PDF 1.8 gets the notice
    QTimer::singleShot(0, &sheet, [&] { sheet.clickOK(); });
    sheet.runSavePanelForFiles({QStringLiteral("/d/Title.pdf")}, QVariant(1.7), 4, true);
    EXPECT_TRUE(sheet.notice()->text().isEmpty());
}

TEST_F(ViewerWindow, MergePreviewTurnsAndArrangements) {
    EXPECT_EQ(rotationAdd(-90, -90), -180);
    EXPECT_EQ(rotationAdd(90, 270), 0);
    QVPMMainWindowController window;
    window.resize(1000, 760);
    QVPMMergePreviewController& merge = *window.mergePreviewController();
    merge.resize(800, 700);
    auto r = [&](const char* key) { return merge.options().value(QLatin1String(key)).toInt(); };

    // A portrait beside a landscape page of the same paper: the turn button turns by -90.
    merge.setMergeInfo({pageInfo(kPortrait, 50), pageInfo(kLandscape, 50), options()}, false);
    merge.rightImageRotate();
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE2), -90);
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE1), 0);
    // Two pages of the same orientation turn by 180.
    merge.setMergeInfo({pageInfo(kPortrait, 50), pageInfo(kPortrait, 50), options()}, false);
    merge.leftImageRotate();
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE1), 180);

    // Up-down turns both by -90 and keeps the order; down-up swaps it.
    merge.setMergeInfo({pageInfo(kLandscape, 50), pageInfo(kLandscape, 50), options()}, false);
    merge.upDownMerge();
    EXPECT_EQ(merge.position(), 1);
    EXPECT_FALSE(merge.swapped());
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE1), -90);
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE2), -90);
    EXPECT_EQ(merge.half(true)->image().size(), kPortrait);
    merge.setMergeInfo({pageInfo(kLandscape, 50), pageInfo(kPortrait, 50), options()}, false);
    merge.downUpMerge();
    EXPECT_TRUE(merge.swapped());
    EXPECT_EQ(merge.half(true)->image().size(), kLandscape); // the second page, turned, comes first
    EXPECT_EQ(merge.arrangementGroup()->checkedId(), 3);

    // Swapping by drag and choosing left-right again restores the order.
    merge.setMergeInfo({pageInfo(kPortrait, 50), pageInfo(kLandscape, 50), options()}, false);
    merge.doDragDropSubView();
    EXPECT_TRUE(merge.swapped());
    EXPECT_EQ(merge.half(true)->image().size(), kLandscape);
    merge.leftRightMerge();
    EXPECT_FALSE(merge.swapped());
    EXPECT_EQ(merge.half(true)->image().size(), kPortrait);
    // A turn of a half counts for the page it shows.
    merge.doDragDropSubView();
    merge.leftImageRotate(); // the first half shows the second page
    EXPECT_EQ(r(QVPM_KEY_ROTATE_DEGREE_IMAGE1), 0);
    EXPECT_NE(r(QVPM_KEY_ROTATE_DEGREE_IMAGE2), 0);
    merge.saveInfoToOptionDic();
    EXPECT_TRUE(merge.options().value(QStringLiteral("QVPM_KEY_MERGE_SWAP_POSITION")).toBool());

    // Incomplete information switches the controls off.
    merge.setMergeInfo({pageInfo(kPortrait, 50)}, false);
    EXPECT_FALSE(merge.saveButton()->isEnabled());
}

TEST_F(ViewerWindow, ZoomEndsAndASwitchedOffTable) {
    QScrollArea area;
    area.resize(400, 400);
    QVPMImagePreview view(&area);
    EXPECT_EQ(view.getImageZoomStatus(), 0);
    QImage image(800, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    view.setImage(image);
    EXPECT_EQ(view.currentRateIndex(), 5);
    EXPECT_EQ(view.getImageZoomStatus(), 12);
    for (int i = 0; i < 6; ++i)
        view.zoomIn();
    EXPECT_EQ(view.currentRateIndex(), 9);
    EXPECT_EQ(view.getImageZoomStatus(), 8);
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < 10; ++i)
        view.zoomOut();
    EXPECT_EQ(view.currentRateIndex(), 1);
    EXPECT_EQ(view.getImageZoomStatus(), 4);
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QVPMCommonTableView table;
    table.setRowCount(3);
    for (int i = 0; i < 3; ++i)
        table.setItem(i, 0, new QTableWidgetItem(QString::number(i)));
    table.resize(200, 400);
    table.show();
    table.selectRow(0);
    table.SetEnable(false);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(2, 0)).center());
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentRow(), 0);
    EXPECT_EQ(table.focusPolicy(), Qt::NoFocus);
    table.SetEnable(true);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(2, 0)).center());
    EXPECT_EQ(table.currentRow(), 2);
}

TEST_F(ViewerWindow, AFolderIsListedAndTwoFilesMergeIntoOneOfThem) {
    QTemporaryDir dir;
    const QString a = writePage(dir.filePath("a.jpg"), {300, 400}, Qt::red);
    const QString b = writePage(dir.filePath("b.jpg"), {300, 400}, Qt::blue);
    ASSERT_FALSE(a.isEmpty() || b.isEmpty());
    QVPMMainWindowController window;
    window.show();
    QVPMFileListController& files = *window.fileListViewController();
    files.setCurrentDirectory(dir.path());
    files.showKind(0);
    ASSERT_EQ(files.table()->rowCount(), 2);
    // A third row leaves only the clicked one; two rows are what a merge takes.
    files.table()->selectRow(0);
    files.table()->selectionModel()->select(files.table()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitFor([&] { return files.selectionEntrysForMerging().has_value(); }));
    window.mergeImage(true);
    ASSERT_EQ(window.currentDisplayMode(), 2) << alerts->alerts().size();
    EXPECT_FALSE(files.table()->isEnable());
    // The save sheet proposes the first file's name; keeping it asks nothing.
    QTimer::singleShot(0, &window, [&window] {
        for (auto* sheet : window.findChildren<QVPMSavePanelController*>())
            if (sheet->isVisible()) sheet->clickOK();
    });
    window.mergePreviewController()->saveMergePage();
    EXPECT_EQ(window.currentDisplayMode(), 1);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_FALSE(QFile::exists(b));
    ASSERT_EQ(files.shownEntries().size(), 1);
    EXPECT_EQ(QImage(a).size(), QSize(600, 400));
}

TEST_F(ViewerWindow, StartedByAnyoneButTheHomeApplicationItRefusesAndEnds) {
    // This test is the viewer's parent, and its hand-over archive lies outside the home
    // application's editor folder.
    QTemporaryDir dir;
    const QString record = dir.filePath("alerts.txt");
    QFile archive(dir.filePath("SendInfo.archive"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write("x");
    archive.close();
    for (const QStringList& arguments : {QStringList{}, QStringList{"--send-info", archive.fileName()}}) {
        QFile::remove(record);
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_ALERT_RECORD", record);
        viewer.setProcessEnvironment(env);
        viewer.start(QStringLiteral(QV_VIEWER_PATH), arguments);
        ASSERT_TRUE(viewer.waitForFinished(60000));
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.exitCode(), 0);
        QFile shown(record);
        ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = shown.readAll().split('\n');
        EXPECT_TRUE(lines.first().startsWith("IDS_MSG_ERR_NotAllowedLaunch\t"))
            << lines.first().toStdString();
    }
}

// Home mode: a multi-page PDF content of a real library, handed over without a working-folder name
// (as the home application sends it); two pages merged, added and saved land in the results folder.
TEST_F(ViewerWindow, AHandedOverDocumentIsSavedIntoTheResultsFolder) {
    QTemporaryDir root;
    QString error;
    const auto library = qv::testing::LibraryFixture::make(root.path(), &error, true);
    ASSERT_TRUE(library) << qPrintable(error);
    const qv::testing::LibraryContent* multi = nullptr;
    for (const qv::testing::LibraryContent& c : library->contents())
        if (c.fileType == 1 && c.pages >= 2 && !c.inTrash && !multi) multi = &c;
    ASSERT_NE(multi, nullptr);
    const QString handOver = root.filePath("Editors/SendInfoTest");
    ASSERT_TRUE(QDir().mkpath(handOver));
    auto file = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(),
                                  QUrl::fromLocalFile(multi->fullPath), multi->pages);
    auto content = QVHContentInfo::make(
        multi->contentId, QVHContentType::document, multi->title, QDateTime(), QDateTime(),
        QUrl::fromLocalFile(QFileInfo(multi->fullPath).absolutePath()), file, {}, QVHSaveType::replace,
        QUrl::fromLocalFile(handOver + u'/'), std::nullopt);
    content->setUniqueDirName(std::nullopt); // the home application's records carry none
    // Through its archive, as the viewer receives it.
    const auto info = QVHSendInfo::unarchive(
        QVHSendInfo::make(std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"), QUrl()),
                          std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.Quvindra.Viewer"), QUrl()),
                          QStringLiteral("test"), {content}, QUrl::fromLocalFile(handOver + u'/'))
            ->archivedData());
    ASSERT_TRUE(info);
    QVPMMainWindowController window;
    window.show();
    window.fileListViewController()->updateContentsFromDazu(info);
    QVPMPageListController& pages = *window.pageListViewController();
    ASSERT_TRUE(waitFor([&] { return pages.qvpmCollection() != nullptr; }));
    ASSERT_TRUE(window.getPageListViewStatus());
    QVPMCommonTableView& table = *pages.pageTableView();
    ASSERT_EQ(table.rowCount(), multi->pages);
    table.selectRow(0);
    table.selectionModel()->select(table.model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.mergeImage(true);
    ASSERT_EQ(window.currentDisplayMode(), 2) << alerts->alerts().size();
    window.mergePreviewController()->addMergePage();
    EXPECT_EQ(window.currentDisplayMode(), 1);
    ASSERT_TRUE(pages.hasNewPage());
    EXPECT_EQ(table.rowCount(), multi->pages - 1);
    QTimer::singleShot(0, &window, [&window] {
        for (auto* sheet : window.findChildren<QVPMSavePanelController*>())
            if (sheet->isVisible()) sheet->clickOK();
    });
    EXPECT_TRUE(window.saveMergedPage());
    EXPECT_TRUE(alerts->alerts().isEmpty()) << alerts->alerts().value(0).key.toStdString();
    // The stored file is untouched; the result is a new content in the results folder.
    const QString results = info->tempResultsFolder().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(results + "/content.plist"));
    const QStringList made = QDir(results + "/Files").entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {QDir(results + "/Files").filePath(made.first())});
    pdfinfo.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(multi->pages - 1))));
    QProcess original;
    original.start("pdfinfo", {multi->fullPath});
    original.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(original.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages: +%1\\n").arg(multi->pages))));
}

TEST_F(ViewerWindow, FilesChangedOnDiskAreReCheckedBeforeAMerge) {
    QTemporaryDir dir;
    const QString a = writePage(dir.filePath("a.jpg"), {300, 400}, Qt::red);
    const QString b = writePage(dir.filePath("b.jpg"), {300, 400}, Qt::blue);
    QVPMMainWindowController window;
    window.show();
    QVPMFileListController& files = *window.fileListViewController();
    files.setCurrentDirectory(dir.path());
    files.showKind(0);
    ASSERT_EQ(files.table()->rowCount(), 2);
    auto selectBoth = [&] {
        files.table()->selectRow(0);
        files.table()->selectionModel()->select(files.table()->model()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    ASSERT_TRUE(
        waitFor([&] { return files.shownEntries().value(1).contains(QVPM_KEY_FILE_THUMNAIL_IMAGE); }));
    selectBoth();
    // b.jpg replaced by another file: its row is rebuilt and error 21 is shown; no merge preview.
    // The new file is written outside the listed folder and moved over the old one, as an editor
    // saves: written after a removal it could take the freed file number within the same timestamp
    // tick, and nothing on disk would tell the two apart.
    QTemporaryDir aside;
    const QString replacement = writePage(aside.filePath("b.jpg"), {200, 300}, Qt::green);
    ASSERT_FALSE(replacement.isEmpty());
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QFile::rename(replacement, b));
    window.mergeImage(true);
    EXPECT_EQ(window.currentDisplayMode(), 1);
    ASSERT_TRUE(waitFor([&] { return !alerts->alerts().isEmpty(); }));
    EXPECT_EQ(alerts->alerts().first().key, QStringLiteral("IDS_MSG_ERR_0021"));
    // The folder deleted: error 24 and the list empties.
    selectBoth();
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    window.mergeImage(true);
    EXPECT_EQ(window.currentDisplayMode(), 1);
    ASSERT_TRUE(waitFor([&] { return alerts->alerts().size() >= 2; }));
    EXPECT_EQ(alerts->alerts().at(1).key, QStringLiteral("IDS_MSG_ERR_0024"));
    ASSERT_TRUE(waitFor([&] { return files.table()->rowCount() == 0; }));
}

namespace {

QString runTool(const QString& program, const QStringList& arguments, int* status = nullptr) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page files a saved content's "content.plist" names, in order.
QStringList pagesOfContentFile(const QString& contentFile) {
    const QString xml = runTool("plistutil", {"-i", contentFile, "-f", "xml", "-o", "-"});
    QStringList out;
    const QRegularExpression name(QStringLiteral("<string>([^<]*\\.(jpg|JPG))</string>"));
    for (auto it = name.globalMatch(xml); it.hasNext();) {
        const QString path = it.next().captured(1);
        out << (path.startsWith("file:") ? QUrl(path).toLocalFile() : path);
    }
    return out;
}

void clickRow(QVPMCommonTableView& table, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                      table.visualItemRect(table.item(row, 0)).center());
}

// A hand-over of a four-page JPEG collection "Receipt" (pages red, green, blue, yellow) whose
// pages lie in `root`/stored, as the viewer receives it.
QVHSendInfoRef handOverCollection(const QString& root, QStringList* paths) {
    const QString stored = root + "/stored";
    QDir().mkpath(stored);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    std::vector<QVHFileInfoRef> files;
    for (int i = 0; i < 4; ++i) {
        *paths << writePage(stored + QStringLiteral("/%1.jpg").arg(i + 1), {300, 400}, colours[i]);
        if (paths->last().isEmpty()) return nullptr;
        auto f = QVHFileInfo::make(QStringLiteral("x-qvstore://S/Page/p%1").arg(i + 1), 0, 0,
                                   QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(paths->last()), 1);
        f->refresh();
        files.push_back(f);
    }
    const QString handOver = root + "/Editors/SendInfoTest";
    QDir().mkpath(handOver);
    auto content = QVHContentInfo::make(
        QStringLiteral("C1"), QVHContentType::receipt, QStringLiteral("Receipt"), QDateTime(), QDateTime(),
        QUrl::fromLocalFile(stored + u'/'),
        QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), 4), files,
        QVHSaveType::replace, QUrl::fromLocalFile(handOver + u'/'), std::nullopt);
    return QVHSendInfo::unarchive(
        QVHSendInfo::make(std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"), QUrl()),
                          std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.Quvindra.Viewer"), QUrl()),
                          QStringLiteral("test"), {content}, QUrl::fromLocalFile(handOver + u'/'))
            ->archivedData());
}

// Pages 1 and 3 merged through the window: clicks on the rows, the toolbar's merge button and the
// merge pane's Add Merged Page.
void mergeFirstAndThird(QVPMMainWindowController& window) {
    QVPMCommonTableView& table = *window.pageListViewController()->pageTableView();
    clickRow(table, 0);
    clickRow(table, 2, Qt::ControlModifier);
    ASSERT_EQ(window.pageListViewController()->selectedRows(), (QList<int>{0, 2}));
    auto* mergeAction = window.findChild<QAction*>(QStringLiteral("Merge Toolbar Merge Identifier"));
    ASSERT_NE(mergeAction, nullptr);
    QWidget* mergeButton = window.findChild<QToolBar*>()->widgetForAction(mergeAction);
    ASSERT_NE(mergeButton, nullptr);
    QTest::mouseClick(mergeButton, Qt::LeftButton);
    ASSERT_EQ(window.currentDisplayMode(), 2);
    QTest::mouseClick(window.mergePreviewController()->addButton(), Qt::LeftButton);
    EXPECT_EQ(window.currentDisplayMode(), 1);
}

} // namespace

// Home mode with a JPEG collection: the content is listed with the JPEG files, its pages fill the
// page list, two pages chosen by clicks merge, undo brings them back, a second merge is saved as a
// new content in the results folder, and the stored pages stay as they were.
TEST_F(ViewerWindow, AHandedOverJpegCollectionIsMergedAndSavedIntoTheResultsFolder) {
    QTemporaryDir root;
    QStringList paths;
    const QVHSendInfoRef info = handOverCollection(root.path(), &paths);
    ASSERT_TRUE(info);
    QList<QByteArray> before;
    for (const QString& p : paths)
        before << bytesOf(p);
    QVPMMainWindowController window;
    window.show();
    QVPMFileListController& list = *window.fileListViewController();
    list.updateContentsFromDazu(info);
    EXPECT_EQ(list.currentDisplayType(), 0) << "a collection is listed with the JPEG files";
    ASSERT_EQ(list.table()->rowCount(), 1);
    EXPECT_EQ(list.table()->item(0, 0)->text(), "Receipt");
    QVPMPageListController& pages = *window.pageListViewController();
    ASSERT_TRUE(waitFor([&] { return pages.qvpmCollection() != nullptr; }));
    ASSERT_TRUE(pages.qvpmCollection()->isCollection());
    ASSERT_TRUE(window.getPageListViewStatus());
    QVPMCommonTableView& table = *pages.pageTableView();
    ASSERT_EQ(table.rowCount(), 4);
    // The preview shows the clicked page.
    clickRow(table, 1);
    auto shownColour = [&] {
        const QImage& shown = window.imagePreviewController()->preview()->image();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    ASSERT_TRUE(waitFor([&] { return shownColour().green() > 200 && shownColour().red() < 60; }));

    mergeFirstAndThird(window);
    ASSERT_EQ(table.rowCount(), 3);
    ASSERT_TRUE(pages.hasNewPage());
    // Undo brings the two pages back, selected.
    QPushButton* undoButton = nullptr;
    for (auto* b : pages.findChildren<QPushButton*>())
        if (b->text() == qv::strings::localizedString("IDS_BUTTON_UNDO_MERGE")) undoButton = b;
    ASSERT_NE(undoButton, nullptr);
    ASSERT_TRUE(undoButton->isEnabled());
    QTest::mouseClick(undoButton, Qt::LeftButton);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(pages.selectedRows(), (QList<int>{0, 2}));
    EXPECT_FALSE(pages.hasNewPage());
    mergeFirstAndThird(window);
    ASSERT_EQ(table.rowCount(), 3);

    QTimer::singleShot(0, &window, [&window] {
        for (auto* sheet : window.findChildren<QVPMSavePanelController*>())
            if (sheet->isVisible()) sheet->clickOK();
    });
    EXPECT_TRUE(window.saveMergedPage());
    EXPECT_TRUE(alerts->alerts().isEmpty()) << alerts->alerts().value(0).key.toStdString();

    // The new content: page 2, the merged page, page 4, each a JPEG; the kept pages are copies of
    // the stored ones, the merged one is the two pages side by side.
    const QString results = QDir::cleanPath(info->tempResultsFolder().toLocalFile());
    ASSERT_TRUE(QFileInfo::exists(results + "/content.plist"));
    const QStringList saved = pagesOfContentFile(results + "/content.plist");
    ASSERT_EQ(saved.size(), 3) << saved.join(", ").toStdString();
    for (const QString& page : saved) {
        int status = 0;
        runTool("identify", {page}, &status);
        EXPECT_EQ(status, 0) << page.toStdString();
        EXPECT_TRUE(page.startsWith(results + u'/')) << page.toStdString();
    }
    EXPECT_EQ(bytesOf(saved[0]), before[1]);
    EXPECT_EQ(bytesOf(saved[2]), before[3]);
    EXPECT_EQ(QImage(saved[1]).size(), QSize(600, 400));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytesOf(paths[i]), before[i]) << "a stored page is never changed";
}

// The unsaved-pages question before closing and before Open Folder: Yes saves, No drops the merged
// pages and goes on, Cancel keeps them and gives the page table the focus.
TEST_F(ViewerWindow, UnsavedPagesAreAskedAboutBeforeClosingAndOpeningAFolder) {
    const struct {
        const char* name;
        int answer; // 0 Yes, 1 Cancel, 2 No
        bool opensFolder;
        bool sheetCancelled = false; // the save sheet of Yes
    } cases[] = {{"Open Folder, Cancel", 1, true}, {"Open Folder, No", 2, true},
                 {"close, Cancel", 1, false},      {"close, No", 2, false},
                 {"close, Yes", 0, false},         {"close, Yes, the save sheet cancelled", 0, false, true}};
    for (const auto& c : cases) {
        QTemporaryDir root;
        QStringList paths;
        const QVHSendInfoRef info = handOverCollection(root.path(), &paths);
        ASSERT_TRUE(info);
        QVPMMainWindowController window;
        window.show();
        window.fileListViewController()->updateContentsFromDazu(info);
        QVPMPageListController& pages = *window.pageListViewController();
        ASSERT_TRUE(waitFor([&] { return pages.qvpmCollection() != nullptr; }));
        mergeFirstAndThird(window);
        ASSERT_TRUE(pages.hasNewPage()) << c.name;
        const qsizetype asked = alerts->alerts().size();
        alerts->setAnswer(c.answer);
        bool folderChooser = false;
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, &window, [&] {
            for (auto* d : window.findChildren<QFileDialog*>())
                if (d->isVisible()) {
                    folderChooser = true;
                    d->reject();
                }
            for (auto* sheet : window.findChildren<QVPMSavePanelController*>())
                if (sheet->isVisible()) c.sheetCancelled ? sheet->reject() : sheet->clickOK();
        });
        closer.start();
        if (c.opensFolder)
            window.openFolder();
        else
            window.close();
        closer.stop();
        alerts->setAnswer(0);
        ASSERT_GE(alerts->alerts().size(), asked + 1) << c.name;
        EXPECT_EQ(alerts->alerts().at(asked).key, "IDS_MSG_FILE_CHANGED_TITLE") << c.name;
        const bool saved = QFileInfo::exists(info->tempResultsFolder().toLocalFile() + "/content.plist");
        EXPECT_EQ(saved, c.answer == 0 && !c.sheetCancelled) << c.name;
        if (c.answer == 1 || c.sheetCancelled) {
            EXPECT_TRUE(window.isVisible()) << c.name;
            EXPECT_TRUE(pages.hasNewPage()) << c.name;
            EXPECT_EQ(window.focusWidget(), pages.pageTableView()) << c.name;
            EXPECT_FALSE(folderChooser) << c.name;
        } else if (c.opensFolder) {
            EXPECT_TRUE(folderChooser) << c.name;
        } else {
            EXPECT_FALSE(window.isVisible()) << c.name;
            EXPECT_EQ(pages.qvpmCollection(), nullptr) << c.name;
        }
        endPendingQuit();
    }
}

namespace {

// A hand-over of three contents, listed in this order with the JPEG files: the single page "Alpha",
// the four-page collection "Receipt" and the single page "Zulu".
QVHSendInfoRef handOverAroundACollection(const QString& root) {
    QStringList paths;
    const QVHSendInfoRef collection = handOverCollection(root, &paths);
    if (!collection || collection->contents().size() != 1) return nullptr;
    const QString handOver = root + "/Editors/SendInfoTest";
    auto single = [&](const QString& id, const QString& title, QColor colour) -> QVHContentInfoRef {
        const QString folder = root + u'/' + id;
        QDir().mkpath(folder);
        const QString page = writePage(folder + "/page.jpg", {300, 400}, colour);
        if (page.isEmpty()) return nullptr;
        auto file = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                      QUrl::fromLocalFile(page), 1);
        return QVHContentInfo::make(id, QVHContentType::document, title, QDateTime(), QDateTime(),
                                    QUrl::fromLocalFile(folder + u'/'), file, {}, QVHSaveType::replace,
                                    QUrl::fromLocalFile(handOver + u'/'), std::nullopt);
    };
    const QVHContentInfoRef alpha = single("A1", "Alpha", Qt::cyan), zulu = single("Z1", "Zulu", Qt::magenta);
    if (!alpha || !zulu) return nullptr;
    return QVHSendInfo::unarchive(
        QVHSendInfo::make(std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"), QUrl()),
                          std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.Quvindra.Viewer"), QUrl()),
                          QStringLiteral("test"), {alpha, collection->contents().front(), zulu},
                          QUrl::fromLocalFile(handOver + u'/'))
            ->archivedData());
}

} // namespace

// Up on the first page and Down on the last go on to the neighbour file, as the preview's previous
// and next segments do past the page list's ends; with merged pages not saved the question comes
// first: Yes saves, No drops them, Cancel stays on the document with the page table focused.
TEST_F(ViewerWindow, TheFileChangesAtThePageListsEndsAfterTheUnsavedPagesQuestion) {
    enum How { DownKey, UpKey, NextSegment, PreviousSegment, ClickOnTheNextFile };
    const struct {
        const char* name;
        How how;
        bool merged;
        int answer;                  // 0 Yes, 1 Cancel, 2 No
        bool sheetCancelled = false; // the save sheet of Yes
    } cases[] = {{"Down on the last page", DownKey, false, 0},
                 {"Up on the first page", UpKey, false, 0},
                 {"next segment on the last page", NextSegment, false, 0},
                 {"previous segment on the first page", PreviousSegment, false, 0},
                 {"merged, Down, Cancel", DownKey, true, 1},
                 {"merged, Down, No", DownKey, true, 2},
                 {"merged, Up, Yes", UpKey, true, 0},
                 {"merged, Down, Yes, the save sheet cancelled", DownKey, true, 0, true},
                 {"merged, a click on the next file, No", ClickOnTheNextFile, true, 2},
                 {"merged, a click on the next file, Yes, the save sheet cancelled", ClickOnTheNextFile, true,
                  0, true}};
    for (const auto& c : cases) {
        QTemporaryDir root;
        const QVHSendInfoRef info = handOverAroundACollection(root.path());
        ASSERT_TRUE(info) << c.name;
        QVPMMainWindowController window;
        window.show();
        QVPMFileListController& files = *window.fileListViewController();
        files.updateContentsFromDazu(info);
        ASSERT_EQ(files.table()->rowCount(), 3) << c.name;
        int receipt = -1;
        for (int r = 0; r < 3; ++r)
            if (files.table()->item(r, 0)->text() == "Receipt") receipt = r;
        ASSERT_EQ(receipt, 1) << c.name;
        clickRow(*files.table(), receipt);
        QVPMPageListController& pages = *window.pageListViewController();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages.qvpmCollection() != nullptr; }, 30000)) << c.name;
        QVPMCommonTableView& table = *pages.pageTableView();
        ASSERT_EQ(table.rowCount(), 4) << c.name;
        if (c.merged) {
            mergeFirstAndThird(window);
            ASSERT_TRUE(pages.hasNewPage()) << c.name;
        }
        const bool down = c.how == DownKey || c.how == NextSegment || c.how == ClickOnTheNextFile;
        clickRow(table, down ? table.rowCount() - 1 : 0);
        ASSERT_EQ(files.table()->currentRow(), receipt) << c.name;
        const qsizetype asked = alerts->alerts().size();
        alerts->setAnswer(c.answer);
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, &window, [&] {
            for (auto* sheet : window.findChildren<QVPMSavePanelController*>())
                if (sheet->isVisible()) c.sheetCancelled ? sheet->reject() : sheet->clickOK();
        });
        closer.start();
        if (c.how == DownKey || c.how == UpKey) {
            QTest::keyClick(&table, down ? Qt::Key_Down : Qt::Key_Up);
        } else if (c.how == ClickOnTheNextFile) {
            clickRow(*files.table(), receipt + 1);
        } else {
            QToolButton* segment = nullptr;
            const QString tip =
                qv::strings::localizedString(down ? "IDS_TOOLTIP_NEXT_PAGE" : "IDS_TOOLTIP_PREVIOUS_PAGE");
            for (auto* b : window.imagePreviewController()->findChildren<QToolButton*>())
                if (b->toolTip() == tip) segment = b;
            ASSERT_NE(segment, nullptr) << c.name;
            ASSERT_TRUE(segment->isEnabled()) << c.name;
            QTest::mouseClick(segment, Qt::LeftButton);
        }
        closer.stop();
        alerts->setAnswer(0);
        const bool saved = QFileInfo::exists(info->tempResultsFolder().toLocalFile() + "/content.plist");
        QStringList shownKeys;
        for (const auto& a : alerts->alerts())
            shownKeys << a.key;
        EXPECT_EQ(saved, c.merged && c.answer == 0 && !c.sheetCancelled)
            << c.name << " " << shownKeys.join(", ").toStdString();
        if (!c.merged) {
            EXPECT_EQ(alerts->alerts().size(), asked) << c.name;
        } else {
            ASSERT_GE(alerts->alerts().size(), asked + 1) << c.name;
            EXPECT_EQ(alerts->alerts().at(asked).key, "IDS_MSG_FILE_CHANGED_TITLE") << c.name;
        }
        if (c.merged && (c.answer == 1 || c.sheetCancelled)) {
            EXPECT_EQ(files.table()->currentRow(), receipt) << c.name;
            EXPECT_TRUE(pages.hasNewPage()) << c.name;
            EXPECT_EQ(window.focusWidget(), &table) << c.name;
        } else if (!(c.merged && c.answer == 0)) {
            EXPECT_EQ(files.table()->currentRow(), down ? receipt + 1 : receipt - 1) << c.name;
            EXPECT_EQ(files.table()->item(files.table()->currentRow(), 0)->text(), down ? "Zulu" : "Alpha")
                << c.name;
            EXPECT_FALSE(pages.hasNewPage()) << c.name;
            EXPECT_FALSE(window.getPageListViewStatus()) << c.name;
        }
        endPendingQuit();
    }
}

// The file and page lists take the dark background when the appearance turns dark while they are
// shown, and the light one back; the preview's segment images turn white and back.
TEST_F(ViewerWindow, TheListsFollowAChangeOfAppearance) {
    const QPalette before = QApplication::palette();
    QVPMMainWindowController window;
    window.show();
    QVPMCommonTableView* tables[] = {window.fileListViewController()->table(),
                                     window.pageListViewController()->pageTableView()};
    const QColor light = QColor::fromRgbF(0.89, 0.92, 0.96), dark(42, 42, 42);
    // The zoom-in segment's image: its opaque pixels' colour (the "+" is drawn black, and white in
    // the dark appearance).
    auto segmentInk = [&] {
        const QImage icon = window.imagePreviewController()->zoomInButton()->icon().pixmap(18, 18).toImage();
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) == 255) return QColor(icon.pixel(x, y));
        return QColor();
    };
    auto showsBoth = [&](const QColor& colour) {
        // The change reaches the lists and the segments through the event loop.
        return QTest::qWaitFor(
            [&] {
                return tables[0]->palette().color(QPalette::Base) == colour &&
                       tables[1]->palette().color(QPalette::Base) == colour &&
                       segmentInk() == (colour == dark ? QColor(Qt::white) : QColor(Qt::black));
            },
            30000);
    };
    QApplication::setPalette(qv::testing::windowPalette(false));
    EXPECT_TRUE(showsBoth(light));
    QApplication::setPalette(qv::testing::windowPalette(true));
    EXPECT_TRUE(showsBoth(dark));
    QApplication::setPalette(qv::testing::windowPalette(false));
    EXPECT_TRUE(showsBoth(light));
    QApplication::setPalette(before);
}

// The thumbnail workers' next row: from the first row in view on, wrapping to row 0.
TEST(ViewerThumbnailOrder, TheRowsInViewComeFirst) {
    const struct {
        int first, count;
        QSet<int> done;
        int row;
    } cases[] = {{0, 10, {}, 0},     {5, 10, {}, 5},        {5, 10, {5, 6}, 7},
                 {8, 10, {8, 9}, 0}, {8, 10, {8, 9, 0}, 1}, {3, 4, {0, 1, 2, 3}, -1},
                 {-1, 4, {}, -1},    {4, 4, {}, -1},        {0, 0, {}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(nextUnfinishedRow(c.first, c.count, c.done), c.row) << c.first << " of " << c.count;
}

// The window's undo key undoes a page merge as the page list's Undo Merge does, and does nothing
// once nothing is left to undo.
TEST_F(ViewerWindow, TheUndoKeyUndoesAPageMerge) {
    QTemporaryDir root;
    QStringList paths;
    const QVHSendInfoRef info = handOverCollection(root.path(), &paths);
    ASSERT_TRUE(info);
    QVPMMainWindowController window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    window.fileListViewController()->updateContentsFromDazu(info);
    QVPMPageListController& pages = *window.pageListViewController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.qvpmCollection() != nullptr; }, 30000));
    QVPMCommonTableView& table = *pages.pageTableView();
    mergeFirstAndThird(window);
    ASSERT_EQ(table.rowCount(), 3);
    // The progress sheet of the merge had the focus; the window has it again.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    QTest::keySequence(&window, QKeySequence::Undo);
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(pages.selectedRows(), (QList<int>{0, 2}));
    EXPECT_FALSE(pages.hasNewPage());
    QTest::keySequence(&window, QKeySequence::Undo);
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

// Help in folder mode opens the viewer's page of the shipped help book in the browser, and the save
// sheet's Help the page of its kind; an anchor that cannot be opened is tried once without it, and a
// missing page or book gives its status without opening anything.
TEST_F(ViewerWindow, HelpOpensTheShippedPageInTheBrowser) {
    QList<QUrl> opened;
    bool refuseAnchors = false;
    setHelpOpener([&](const QUrl& address) {
        opened << address;
        return !(refuseAnchors && address.hasFragment());
    });
    QVPMMainWindowController window;
    window.showHelp();
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/en.lproj/QueltQvMonHelp/viewer.html")))
        << opened[0].toString().toStdString();
    QFile page(opened[0].toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<title>Quvindra Viewer Help</title>"));

    const struct {
        int type;
        const char* page;
    } sheets[] = {{1, "viewer_save_replace.html"}, {2, "viewer_save_newpath.html"}, {4, "viewer_save.html"}};
    for (const auto& s : sheets) {
        opened.clear();
        QVPMSavePanelController sheet(&window);
        QTimer::singleShot(0, &sheet, [&] {
            sheet.helpButton()->click();
            sheet.reject();
        });
        sheet.runSavePanelForFiles({QStringLiteral("/d/a.jpg")}, QVariant(), s.type, false);
        ASSERT_EQ(opened.size(), 1) << s.type;
        EXPECT_EQ(opened[0].fileName(), QLatin1String(s.page));
        EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile()) << s.page;
    }

    opened.clear();
    refuseAnchors = true;
    EXPECT_EQ(LocateHelpPage(QStringLiteral("viewer.html"), QStringLiteral("merge")), 0);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("merge"));
    EXPECT_FALSE(opened[1].hasFragment());

    opened.clear();
    EXPECT_EQ(LocateHelpPage(QString()), -50);
    EXPECT_EQ(LocateHelpPage(QStringLiteral("none.html")), -43);
    QTemporaryDir empty;
    qputenv("QV_SHARE_DIR", QFile::encodeName(empty.path()));
    QString folder = QStringLiteral("x");
    EXPECT_EQ(GetPreferLocalResourcePath(&folder), -43);
    EXPECT_TRUE(folder.isEmpty());
    EXPECT_EQ(LocateHelpPage(QStringLiteral("viewer.html")), -43);
    ASSERT_TRUE(QDir().mkpath(empty.filePath(QStringLiteral("QuvindraViewer/Resources"))));
    EXPECT_EQ(GetPreferLocalResourcePath(&folder), -50);
    qunsetenv("QV_SHARE_DIR");
    EXPECT_TRUE(opened.isEmpty());
    setHelpOpener({});
}
