// The editor's window offscreen with a handed-over content of four stored pages: the page editing
// and its undo, the save question and what a save leaves in the results folder, the failures of a
// save, the window frame and the preview's zoom.

#include "JpegEditor.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>

using namespace qv::jpegeditor;

namespace {

// Drives a real editor window through its controllers, with scripted alert answers, a counted
// program end and page files in a temporary folder. SetUp writes four JPEG pages, notes their
// hashes and hands them to a new window; the tests edit through the sidebar controller and read
// back page numbers, selection, alert keys and the results folder. Answers must be queued before
// the call that raises an alert, and the event loop must turn before a sheet's answer takes
// effect. Two tests run tables and call SetUp and TearDown themselves around each case.
QApplication& app() {
    return qv::testing::testApp("jpegeditor_window_test");
}

// Records every alert and answers each with the next answer (then 1, the second button), after
// the caller has returned, as a sheet does.
class AnsweringPresenter : public qv::appkit::AlertPresenter {
public:
    // Taken from the front, one for each alert. The numbers are button indexes: for the save
    // question 0 is Yes, 1 is Cancel and 2 is No, so an alert nobody planned for is cancelled
    // there.
    std::deque<int> answers;
    QStringList keys;
    int runModal(const qv::appkit::Alert& alert) override {
        keys << alert.key;
        return next();
    }
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        keys << alert.key;
        // The answer is taken when the sheet is shown, not when it is delivered, so answers go out
        // in the order of the alerts. The zero timer then holds done back until the event loop
        // turns.
        const int answer = next();
        QTimer::singleShot(0, [done, answer] {
            if (done) done(answer);
        });
    }

private:
    int next() {
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

QString writeImage(const QString& path, QSize size, QColor colour, const char* format = "JPEG") {
    // The format comes from the argument and not from the file's extension, which lets a test
    // write PNG data under a .jpg name. A failed write fails the test but still returns the path.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

QByteArray hashOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, which can never equal the 32 bytes of a
    // real SHA-256 digest.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString run(const QString& program, const QStringList& arguments, int* status = nullptr) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    // A program that crashed is reported as -1, so a caller expecting 0 fails on it as on any
    // other error.
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

class EditorWindow : public ::testing::Test {
public: // the tables' edits reach the fixture
    static void SetUpTestSuite() { app(); }

    void SetUp() override {
        auto presenter = std::make_unique<AnsweringPresenter>();
        // The presenter is owned by AlertPresenter once it is set; this pointer only serves to
        // queue answers and read the keys, and ends with the presenter in TearDown.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        terminated = 0;
        // Counts requests to end the program in place of quitting, so the test process lives on
        // and can check how often the end was asked for.
        applicationTerminator() = [this] { ++terminated; };
        QVHPageEntry::setFreeSpaceQuery({});
        root = QString::fromStdString(qv::testing::makeTempDir("editor"));
        stored = root + "/stored";
        QDir().mkpath(stored);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        std::vector<QVHFileInfoRef> pages;
        for (int i = 0; i < 4; ++i) {
            // The widths run 300, 320, 340 and 360 and the colours differ too, so the four files
            // have different hashes and a mixed-up page is noticed.
            const QString path =
                writeImage(stored + QStringLiteral("/%1.jpg").arg(i + 1), {300 + 20 * i, 400}, colours[i]);
            auto file = QVHFileInfo::make(QStringLiteral("x-qvstore://S/Page/p%1").arg(i + 1), 0, 0,
                                          QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(path), 1);
            file->refresh();
            pages.push_back(file);
            // Taken before the window sees the files, as the measure for both the saved copies and
            // the stored originals.
            hashes << hashOf(path);
        }
        const QString handOver = root + "/SendInfo001";
        QDir().mkpath(handOver);
        auto content = QVHContentInfo::make(
            QStringLiteral("C1"), QVHContentType::document, QStringLiteral("Garden notes"), QDateTime(),
            QDateTime(), QUrl::fromLocalFile(stored + u'/'),
            QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), 4), pages,
            QVHSaveType::replace, QUrl::fromLocalFile(handOver + u'/'), std::nullopt);
        // The record goes through its archived form and back, so the window gets what a receiver
        // would read from the bytes and not the objects built here.
        sendInfo = QVHSendInfo::unarchive(
            QVHSendInfo::make(
                std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"), QUrl()),
                std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.Quvindra.QVHJpegCollectionEditor"),
                                             QUrl()),
                QStringLiteral("test"), {content}, QUrl::fromLocalFile(handOver + u'/'))
                ->archivedData());
        ASSERT_TRUE(sendInfo);
        // The results folder is asked from the unarchived record, the same one the window is
        // given.
        results = qvh::pathOfURL(sendInfo->tempResultsFolder());
        window = std::make_unique<MainWindowController>();
        window->show();
        list = window->sidebarController();
        list->updateContentFromDazu(sendInfo);
        ASSERT_TRUE(list->collection);
        ASSERT_TRUE(list->sendInfo);
        SidebarViewController::setFileChooser({});
    }
    void TearDown() override {
        // The window goes first, while the presenter it may still use is in place. From here on
        // list points to nothing valid until SetUp fills it again.
        window.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QVHPageEntry::setFreeSpaceQuery({});
        SidebarViewController::setFileChooser({});
    }

    // The page numbers in list order.
    QList<qint64> order() const {
        // With no collection, as after a finished save, the result is an empty list.
        QList<qint64> out;
        if (list->collection)
            for (const auto& page : list->collection->pageEntries())
                out << page->pageNumber();
        return out;
    }
    QStringList resultFiles() const {
        // Folders are listed as well, so an empty answer means that nothing at all was left there.
        return QDir(results).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    void waitForSheets() {
        // One turn delivers a sheet's answer; the others let follow-up events run that the answer
        // sets off.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QString file(const char* name, QColor colour, const char* format = "JPEG") {
        return writeImage(root + "/" + name, {200, 260}, colour, format);
    }

    AnsweringPresenter* alerts = nullptr;
    int terminated = 0;
    QString root, stored, results;
    // Entry i belongs to stored page i + 1.
    QList<QByteArray> hashes;
    QVHSendInfoRef sendInfo;
    std::unique_ptr<MainWindowController> window;
    SidebarViewController* list = nullptr;
};

TEST_F(EditorWindow, TheEditedPagesAreSavedInTheirNewOrderAndTheStoredFilesStayAsTheyWere) {
    EXPECT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(list->selectedRow(), 0);
    EXPECT_FALSE(window->saveContentBtn()->isEnabled());
    EXPECT_TRUE(window->windowTitle() == "Garden notes");

    list->selectRow(1);
    // Page 2 leaves row 1 and the selection keeps its index, so it now stands on page 3.
    window->deleteContent(); // [1, 3, 4]
    EXPECT_EQ(order(), (QList<qint64>{1, 3, 4}));
    EXPECT_EQ(list->selectedRow(), 1);
    EXPECT_TRUE(window->saveContentBtn()->isEnabled());

    const QString scan = file("scan.JPG", Qt::magenta);
    const QByteArray scanHash = hashOf(scan);
    // Answers at once with the one path, in place of a dialog that would wait for a user.
    SidebarViewController::setFileChooser(
        [scan](QWidget*, std::function<void(const QStringList&)> done) { done({scan}); });
    // The new page takes number 5, one above the highest so far, and goes to the row after the
    // selected one, where it becomes the selection.
    list->performCommand("insert:"); // after row 1: [1, 3, 5, 4]
    EXPECT_EQ(order(), (QList<qint64>{1, 3, 5, 4}));
    EXPECT_EQ(list->selectedRow(), 2);

    // The target 3 is an insertion index counted before the page is taken out. Page 1 leaves row 0
    // and goes in front of page 4, which puts it on row 2, and the selection is on it.
    list->movePageEntry(0, 3); // [3, 5, 1, 4]
    EXPECT_EQ(order(), (QList<qint64>{3, 5, 1, 4}));
    EXPECT_EQ(list->selectedRow(), 2);

    list->selectRow(0);
    list->copyPageEntry();
    list->selectRow(3);
    // The copy becomes a page of its own with the next number, 6, and redo must bring it back with
    // that same number.
    list->pastePageEntry(); // a copy of page 3 at the end: [3, 5, 1, 4, 6]
    EXPECT_EQ(order(), (QList<qint64>{3, 5, 1, 4, 6}));
    list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{3, 5, 1, 4}));
    list->undoManager()->redo();
    EXPECT_EQ(order(), (QList<qint64>{3, 5, 1, 4, 6}));

    alerts->answers = {0}; // Yes
    requestTermination();
    // The Yes reaches the editor only by a timer, so the check has to keep the event loop turning
    // until the save has ended the program.
    QTRY_COMPARE(terminated, 1);
    EXPECT_EQ(alerts->keys, QStringList{"IDS_MESSAGE_SAVE_OR_NOT"});
    EXPECT_FALSE(list->collection);

    // The results folder holds the new content; its record lists the pages in the new order.
    const QString folder = results + "/Garden notes";
    // The record may lie in the results folder itself or in a folder named after the content's
    // title; either place is accepted.
    ASSERT_TRUE(QFileInfo::exists(results + "/content.plist") || QFileInfo::exists(folder + "/content.plist"))
        << resultFiles().join(", ").toStdString();
    const QString plist = QFileInfo::exists(results + "/content.plist") ? results + "/content.plist"
                                                                        : folder + "/content.plist";
    int status = 0;
    // A separate tool has to be able to read the record too, so that it is a proper property list
    // and not just something the editor's own reader accepts. The XML is used only as the failure
    // message.
    const QString xml = run("plistutil", {"-i", plist, "-f", "xml"}, &status);
    ASSERT_EQ(status, 0);
    const auto content = QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(plist));
    ASSERT_TRUE(content) << xml.toStdString();
    ASSERT_EQ(content->subDocuments().size(), 5u);
    // Stored pages keep their object ID, while the inserted page and the pasted copy have none,
    // which the comparison below reads as an empty string.
    const QStringList expectedIds{"x-qvstore://S/Page/p3", "", "x-qvstore://S/Page/p1",
                                  "x-qvstore://S/Page/p4", ""};
    for (size_t i = 0; i < 5; ++i) {
        const auto& page = content->subDocuments()[i];
        EXPECT_EQ(page->strObjectID().value_or(QString()), expectedIds[int(i)]) << i;
        const QString path = qvh::pathOfURL(page->fileURL());
        // An exit code of 0 shows that the saved file is a readable image.
        run("identify", {path}, &status);
        EXPECT_EQ(status, 0) << path.toStdString();
        if (!expectedIds[int(i)].isEmpty()) {
            // The last digit of the ID is the stored page's number: p3 gives 3, whose hash is
            // hashes[2]. This holds as long as the numbers have one digit.
            const int stored = expectedIds[int(i)].right(1).toInt();
            EXPECT_EQ(hashOf(path), hashes[stored - 1]) << path.toStdString();
        }
    }
    // The inserted file was copied under its page number with its own extension, and left alone.
    EXPECT_EQ(qvh::lastPathComponent(content->subDocuments()[1]->fileURL()), "5.JPG");
    EXPECT_EQ(hashOf(qvh::pathOfURL(content->subDocuments()[1]->fileURL())), scanHash);
    EXPECT_EQ(hashOf(scan), scanHash);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hashOf(stored + QStringLiteral("/%1.jpg").arg(i + 1)), hashes[i]);
}

// Part of the page editing as a table: the edit, the order after it, the selected row after it.
TEST_F(EditorWindow, PageEditsLeaveTheListAndTheSelectionAsExpected) {
    struct Case {
        const char* name;
        std::function<void(EditorWindow&)> edit;
        QList<qint64> order;
        int selected;
    };
    const Case cases[] = {
        {"deleting the last row selects the one before it",
         [](EditorWindow& t) {
             // With row 3 gone only rows 0 to 2 are left, so the selection has to move to 2.
             t.list->selectRow(3);
             t.list->removePageEntry();
         },
         {1, 2, 3},
         2},
        {"deleting another row keeps the index",
         [](EditorWindow& t) { t.list->removePageEntry(); },
         {2, 3, 4},
         0},
        {"row 0 dragged to insertion index 3 lands on row 2",
         [](EditorWindow& t) {
             // This index marks the drag as one from the list itself, so no mime data is needed.
             // Insertion index 3 means in front of page 4 with the dragged row still counted; once
             // row 0 is out, that place is row 2.
             t.list->itemIndexBeingDragged = 0;
             EXPECT_TRUE(t.list->acceptDrop(nullptr, true, 3));
         },
         {2, 3, 1, 4},
         2},
        {"a drop on the dragged row itself changes nothing",
         [](EditorWindow& t) {
             // Row 2 dropped at index 2 would go back to where it came from, so the drop is
             // refused.
             t.list->itemIndexBeingDragged = 2;
             t.list->selectRow(2);
             EXPECT_FALSE(t.list->acceptDrop(nullptr, true, 2));
         },
         {1, 2, 3, 4},
         2},
        {"the delete button with one page left does nothing",
         [](EditorWindow& t) {
             // Three deletions from row 0 leave page 4 alone, and the fourth must not empty the
             // content.
             for (int i = 0; i < 4; ++i)
                 t.window->deleteContent();
         },
         {4},
         0},
        {"a drop of a folder and of PNG files adds nothing",
         [](EditorWindow& t) {
             QMimeData data;
             // The last file has a JPEG name but PNG data, so its extension alone must not get it
             // in.
             data.setUrls({QUrl::fromLocalFile(t.root), QUrl::fromLocalFile(t.file("a.png", Qt::cyan, "PNG")),
                           QUrl::fromLocalFile(t.file("b.jpg", Qt::cyan, "PNG"))});
             // 8 is the answer when nothing in the drop can be added; a drop with at least one
             // usable file gets 1, as the next case shows.
             EXPECT_EQ(t.list->validateDrop(&data, false), 8);
             EXPECT_FALSE(t.list->acceptDrop(&data, false, 1));
         },
         {1, 2, 3, 4},
         0},
        {"a drop of JPEG files adds them at the drop row",
         [](EditorWindow& t) {
             QMimeData data;
             // A mixed drop is accepted and only its JPEG file is taken: one new page, number 5,
             // appears and nothing is added for the PNG file.
             data.setUrls({QUrl::fromLocalFile(t.file("a.jpg", Qt::cyan)),
                           QUrl::fromLocalFile(t.file("b.png", Qt::cyan, "PNG"))});
             EXPECT_EQ(t.list->validateDrop(&data, false), 1);
             EXPECT_TRUE(t.list->acceptDrop(&data, false, 1));
         },
         {1, 5, 2, 3, 4},
         1},
        {"a paste whose paths are JPEG files adds them all after the selected row",
         [](EditorWindow& t) {
             // Allocated on the heap because the clipboard takes ownership of it, unlike the data
             // of the drops, which lives on the stack.
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(t.file("a.jpg", Qt::cyan)),
                            QUrl::fromLocalFile(t.file("b.jpeg", Qt::darkCyan))});
             QApplication::clipboard()->setMimeData(data);
             EXPECT_TRUE(t.list->validateBeforePaste());
             // Row 0 is selected, so the two files become pages 5 and 6 on rows 1 and 2, and the
             // selection goes to the first of them.
             t.list->pastePageEntry();
         },
         {1, 5, 6, 2, 3, 4},
         1},
        {"a paste whose first path is no JPEG file is not offered",
         [](EditorWindow& t) {
             auto* data = new QMimeData;
             // The second path is a real JPEG file, yet the paste is still refused: here the first
             // path decides, whereas a drop picks out the files it can use.
             data->setUrls({QUrl::fromLocalFile(t.file("a.png", Qt::cyan, "PNG")),
                            QUrl::fromLocalFile(t.file("b.jpg", Qt::cyan))});
             QApplication::clipboard()->setMimeData(data);
             EXPECT_FALSE(t.list->validateBeforePaste());
             EXPECT_FALSE(t.list->validateCommand("paste:", nullptr));
         },
         {1, 2, 3, 4},
         0},
        {"a file that fails to copy in the middle of three removes all three after OK",
         [](EditorWindow& t) {
             t.alerts->answers = {0};
             // The second is a PNG file named as a JPEG one: refused by its content.
             EXPECT_FALSE(t.list->creatNewPageEntry(
                 {t.file("a.jpg", Qt::cyan), t.file("b.jpg", Qt::cyan, "PNG"), t.file("c.jpg", Qt::darkCyan)},
                 1));
             // The pages are taken out again only once the sheet's OK has arrived, so the event
             // loop must turn before the order is checked.
             t.waitForSheets();
             EXPECT_EQ(t.alerts->keys, QStringList{"IDS_MESSAGE_FAIL_CREATEPAGE"});
         },
         {1, 2, 3, 4},
         2},
        {"a file that is a link is refused",
         [](EditorWindow& t) {
             const QString link = t.root + "/link.jpg";
             // The link leads to a good JPEG file, so being a link is the only reason left for the
             // refusal.
             QFile::link(t.stored + "/1.jpg", link);
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(link)});
             EXPECT_EQ(t.list->validateDrop(&data, false), 8);
             EXPECT_FALSE(t.list->acceptDrop(&data, false, 0));
         },
         {1, 2, 3, 4},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once for the test; calling it again gives this
        // case a new window, folder and presenter. After the last case the framework's own
        // TearDown finds the window gone already, which does no harm.
        SetUp();
        c.edit(*this);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(list->selectedRow(), c.selected);
        TearDown();
    }
}

TEST_F(EditorWindow, EveryEditIsUndoneAndRedoneOneStepAtATime) {
    list->movePageEntry(0, 3);
    // Undo brings back the selection as well as the order: row 0 was selected before the move.
    list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(list->selectedRow(), 0);
    list->undoManager()->redo();
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4}));

    // Index 4 is the end of the list. The three files become pages 5, 6 and 7, and though added by
    // one call they are three undo steps, so the first undo takes away page 7 only.
    ASSERT_TRUE(list->creatNewPageEntry(
        {file("a.jpg", Qt::cyan), file("b.jpg", Qt::gray), file("c.jpg", Qt::black)}, 4));
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4, 5, 6, 7}));
    list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4, 5, 6}));
    list->undoManager()->undo();
    list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4}));
    list->undoManager()->redo();
    list->undoManager()->redo();
    list->undoManager()->redo();
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4, 5, 6, 7}));

    list->selectRow(1);
    list->removePageEntry();
    // Page 3 was removed from row 1 and must return to that row, selected again.
    list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1, 4, 5, 6, 7}));
    EXPECT_EQ(list->selectedRow(), 1);
    // Back to the start: nothing is left to save.
    while (list->undoManager()->canUndo())
        list->undoManager()->undo();
    EXPECT_EQ(order(), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_FALSE(list->collection->hasChangedPages());
    EXPECT_FALSE(window->saveContentBtn()->isEnabled());
}

// What each answer and each failure of a save leaves: the alerts in order, whether the program
// ended, and whether the results folder got anything.
TEST_F(EditorWindow, TheSaveQuestionAndTheFailuresOfASave) {
    // The expected alerts are given in the order shown, and collectionKept tells whether the
    // window still holds its content afterwards. Answers are used up in the same order.
    struct Case {
        const char* name;
        std::function<void(EditorWindow&)> before;
        std::deque<int> answers;
        QStringList alerts;
        int terminated;
        bool collectionKept;
    };
    const Case cases[] = {
        {"no changed page: the program ends at once", [](EditorWindow&) {}, {}, {}, 1, true},
        {"No ends without saving",
         [](EditorWindow& t) { t.list->removePageEntry(); },
         {2},
         {"IDS_MESSAGE_SAVE_OR_NOT"},
         1,
         false},
        {"Cancel keeps the editor open",
         [](EditorWindow& t) { t.list->removePageEntry(); },
         {1},
         {"IDS_MESSAGE_SAVE_OR_NOT"},
         0,
         true},
        {"a page file deleted after opening is reported once, and OK ends",
         [](EditorWindow& t) {
             // Page 1 is the one removed, so pages 3 and 4 are still in the list when their files
             // vanish. Two missing files give one alert, and it comes in place of the save
             // question.
             t.list->removePageEntry();
             QFile::remove(t.stored + "/3.jpg");
             QFile::remove(t.stored + "/4.jpg");
         },
         {0},
         {"IDS_ERROR_CONTENTFILE_NOTFOUND"},
         1,
         true},
        {"too little free space: Retry asks again, Cancel ends without result",
         [](EditorWindow& t) {
             t.list->removePageEntry();
             // Reports no error and 1000 bytes free, too little for the pages. The four answers
             // are then Yes, Retry, Yes and Cancel: Retry leads back to the save question, and
             // Cancel ends the program without a result.
             QVHPageEntry::setFreeSpaceQuery([](const QString&, int* e) -> std::optional<quint64> {
                 *e = 0;
                 return quint64(1000);
             });
         },
         {0, 0, 0, 1},
         {"IDS_MESSAGE_SAVE_OR_NOT", "IDS_MESSAGE_DISKFULL", "IDS_MESSAGE_SAVE_OR_NOT",
          "IDS_MESSAGE_DISKFULL"},
         1,
         false},
        {"another save error is the unknown error, and OK ends",
         [](EditorWindow& t) {
             t.list->removePageEntry();
             t.list->collection->content()->setTitle("../outside"); // no name a result may take
         },
         {0, 0},
         {"IDS_MESSAGE_SAVE_OR_NOT", "IDS_MSG_UNKNOWN_ERROR"},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before(*this);
        alerts->answers = c.answers;
        requestTermination();
        // Each answer costs a turn of the event loop and may raise the next alert. The longest
        // case has four alerts, so twenty turns leave room to spare.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(alerts->keys, c.alerts);
        EXPECT_EQ(terminated, c.terminated);
        EXPECT_EQ(bool(list->collection), c.collectionKept);
        // Holds for all the cases, the failed saves included: a save that breaks off must not
        // leave a partial result for the receiver.
        EXPECT_TRUE(resultFiles().isEmpty()) << resultFiles().join(", ").toStdString();
        TearDown();
    }
}

TEST_F(EditorWindow, AFrameBeyondTheScreenOpensAtTheDefaultNextTimeAndAFittingOneIsRestored) {
    const QRect visible = QApplication::primaryScreen()->availableGeometry();
    // 200 pixels more than the screen in both directions, so this frame cannot fit.
    window->setGeometry(QRect(visible.topLeft(), visible.size() + QSize(200, 200)));
    window->saveWindowFrame();
    // A saved frame is read when a controller is built, which is why each check makes a new one.
    MainWindowController next;
    EXPECT_EQ(next.size(), QSize(800, 600));
    QRect centred(QPoint(0, 0), QSize(800, 600));
    centred.moveCenter(visible.center());
    // Allows two pixels, since centring in whole pixels rounds.
    EXPECT_LE((next.geometry().center() - centred.center()).manhattanLength(), 2);

    // Reaches 660 pixels to the right and 530 down from the screen's corner, and so fits where at
    // least that much is available.
    const QRect fitting(visible.x() + 20, visible.y() + 30, 640, 500);
    next.setGeometry(fitting);
    next.saveWindowFrame();
    MainWindowController third;
    EXPECT_EQ(third.geometry(), fitting);

    // Full screen keeps the frame the window had when it entered it.
    third.show();
    third.showFullScreen();
    QTRY_VERIFY(third.isFullScreen());
    third.saveWindowFrame();
    MainWindowController fourth;
    EXPECT_EQ(fourth.geometry(), fitting);
}

TEST_F(EditorWindow, ThePreviewFitsAtStepFiveAndZoomsAroundTheVisibleCentre) {
    window->resize(800, 600);
    // Lets the resize be laid out first, as the fitting rate depends on the size of the view.
    QTest::qWait(1);
    CanvasViewController* canvas = window->canvasController();
    QVHImagePreviewView* view = canvas->imagePreviewView();
    QScrollArea* scroll = canvas->scrollView();
    ASSERT_FALSE(view->image().isNull());
    EXPECT_EQ(view->currentRateIndex(), 5);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One step above the fit enlarges by 1.3, while a step below it shrinks to 0.8; four steps
    // down give 0.4096 of the fitting rate.
    EXPECT_NEAR(view->zoomRate(6), view->zoomRate(5) * 1.3, 1e-9);
    EXPECT_NEAR(view->zoomRate(1), view->zoomRate(5) * 0.8 * 0.8 * 0.8 * 0.8, 1e-9);
    // Dragging without scrollers moves nothing.
    QTest::mousePress(view, Qt::LeftButton, {}, view->rect().center());
    QTest::mouseMove(view, view->rect().center() + QPoint(-40, -40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->rect().center() + QPoint(-40, -40));
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);

    // Kept from before the zoom, to show below that the same point of the picture stays in the
    // middle.
    const QPointF centre = view->visibleCenterPoint();
    // Segment 0 zooms in. Four steps lead from 5 to 9, the largest, where the segment is disabled.
    for (int i = 0; i < 4; ++i)
        window->zoomImageView(0);
    EXPECT_EQ(view->currentRateIndex(), 9);
    EXPECT_FALSE(window->zoomSegmentedControl()->isEnabled(0));
    window->zoomImageView(0); // disabled at the largest step: nothing
    EXPECT_EQ(view->currentRateIndex(), 9);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The scroll bars get their new ranges through events, so the centre is read only after these
    // have run.
    QCoreApplication::processEvents();
    EXPECT_NEAR(view->visibleCenterPoint().x(), centre.x(), 2);
    EXPECT_NEAR(view->visibleCenterPoint().y(), centre.y(), 2);
    // Centring on a corner is clamped at the image's edge.
    view->scrollToCenterPoint(QPointF(0, 0));
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    view->scrollToCenterPoint(QPointF(view->image().width(), view->image().height()));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    // With scrollers, a drag moves the picture.
    const int before = scroll->verticalScrollBar()->value();
    // The view stands at the lower edge, so only a downward drag can move it. Pulling the picture
    // 40 pixels down shows what lies above, and the scroll value falls.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseMove(view, QPoint(100, 340));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(100, 340));
    EXPECT_LT(scroll->verticalScrollBar()->value(), before);
}

TEST_F(EditorWindow, OnlyTheHomeApplicationHandsAContentOverAndOnlyAWholeRecordIsTaken) {
    const QByteArray archive = sendInfo->archivedData();
    // Starts over with a window that holds no content, so whatever appears in it below came
    // through the open event. The archive was taken from the record beforehand.
    window = std::make_unique<MainWindowController>();
    list = window->sidebarController();
    auto& registry = qv::launch::Registry::shared();
    // With no program registered, the sender's process cannot be recognised as the home
    // application, and even a whole record is ignored.
    registry.clear();
    handleOpenApplicationEvent(::getpid(), archive); // this program is not the home application
    EXPECT_FALSE(list->collection);
    EXPECT_FALSE(window->pidForQuvindraDazu);
    window->showHelp(); // without a home process: nothing

    // Registers this test's own executable under the home application's ID, so that its process ID
    // now passes as the home application's.
    registry.setProgram(
        {QString::fromLatin1(qv::kHomeAppBundleId), QCoreApplication::applicationFilePath(), {}, {}});
    // Bytes that only begin like a binary property list, a record cut in half and an empty one;
    // after each of them the window must still hold nothing.
    for (const QByteArray& bad :
         {QByteArray("bplist00garbage"), archive.left(archive.size() / 2), QByteArray()}) {
        handleOpenApplicationEvent(::getpid(), bad);
        EXPECT_FALSE(list->collection);
        EXPECT_FALSE(list->sendInfo);
    }
    // A record naming a page outside the content's folder (a sibling folder sharing its name's
    // beginning) is refused as a whole.
    {
        QVHSendInfoRef outside = QVHSendInfo::unarchive(archive);
        // The path continues the stored folder's own, as in "stored" and "stored-other", so
        // comparing the beginnings of the paths alone would let the page through. The file is
        // really there, so its absence cannot be the reason for the refusal.
        const QString sibling = stored + "-other";
        QDir().mkpath(sibling);
        QFile::copy(stored + "/2.jpg", sibling + "/2.jpg");
        auto pages = outside->contents().front()->subDocuments();
        pages[1]->setFileURL(QUrl::fromLocalFile(sibling + "/2.jpg"));
        pages[1]->refresh();
        outside->contents().front()->setSubDocuments(pages);
        handleOpenApplicationEvent(::getpid(), outside->archivedData());
        EXPECT_FALSE(list->collection);
        EXPECT_FALSE(list->sendInfo);
    }
    // The same bytes that were ignored at the start are taken now that the sender is known, and
    // the refused records before them do not stand in the way.
    handleOpenApplicationEvent(::getpid(), archive);
    EXPECT_EQ(window->pidForQuvindraDazu, ::getpid());
    ASSERT_TRUE(list->collection);
    EXPECT_EQ(list->model()->rowCount(), 4);
    // The registry is shared by the whole process, so the entry must not stay for later tests.
    registry.clear();
}

} // namespace
