// Drag and drop in the summary and thumbnail views with synthetic mouse and drag events: which
// selections drag, what a drag carries and offers, the thumbnail drag image, and which drops are
// refused or imported into the folder shown (the import reaching the shared store).
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;
namespace P = ContentPasteboard;

// Handed out as SelectedItemType through the command context. A drop is imported under 2 and
// refused under 6 and 12; 12 also stops a drag from starting.
constexpr int kUserFolder = 2, kSmartView = 6, kTrash = 12;
const QString kFolderID = QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Folder/p7");

// The key is the character code of the name's first letter: "a" gives .../Content/p97 and "u"
// gives p117. Names in one test therefore need different first letters, and an empty name is not
// allowed.
QString objectID(const QString& name) {
    return QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Content/p") +
           QString::number(name.front().unicode());
}

// The services and the command context answer from the fixture's members, and what the code under
// test does is collected in lists: messages, progress window types and the types of dispatched
// actions. A test sets the flags, drives a view with events and then reads the lists.
class CollectionDragDrop : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_commands_tests");
        dir = QString::fromStdString(qv::testing::makeTempDir("dragdrop"));
        QVHContentCommandServices s;
        // The same flag also feeds the command context below, so both sources agree on whether the
        // data-sync view is shown.
        s.isDataSync = [this] { return dataSync; };
        s.tutorialRunning = [this] { return tutorial; };
        s.showMessage = [this](const QString& key) { messages << key; };
        s.applicationActive = [this] { return active; };
        s.activateApplication = [this] { ++activations; };
        setContentCommandServices(s);
        CommandContext c;
        c.sidebarSelectedItem = [this] {
            return QVariant(QVariantMap{{"SelectedItemType", sidebarKind}, {"SelectedItemObjID", kFolderID}});
        };
        c.isDataSync = [this] { return dataSync; };
        c.isSearching = [this] { return searching; };
        c.mainWindow = [] { return nullptr; };
        c.hasModalWindow = [] { return false; };
        setCommandContext(c);
        P::Services ps;
        // Only the type is recorded; no progress window opens in these tests.
        ps.runProgressWindow = [this](int type, const QString&) { progressTypes << type; };
        ps.showMessage = [this](const QString& key) { messages << key; };
        P::setCommandServices(ps);
        store = qv::redux::QVStore::shared();
        ASSERT_TRUE(store);
        // The store is shared by the whole process, so its own dispatch function is kept and put
        // back in TearDown.
        savedDispatch = store->dispatchFunction();
        // The action is recorded and handed back without going on to the saved function, so an
        // import ends here and changes no state.
        store->replaceDispatchFunction([this](const qv::redux::ActionPtr& action) {
            dispatched << action->type();
            return action;
        });
    }
    // All the replaced functions capture `this`; they are taken out before the fixture is
    // destroyed.
    void TearDown() override {
        store->replaceDispatchFunction(savedDispatch);
        P::setCommandServices({});
        setCommandContext({});
        setContentCommandServices({});
    }

    // The file really is created, with one byte in it, because a drag carries only the paths that
    // exist on disk.
    QString file(const QString& name) {
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    // With no status the key is removed rather than set to 0, and the two mean different things:
    // below, the content without a status can be dragged and the one with status 0 can't.
    static QVariantMap pdf(const QString& id, const QString& path, std::optional<qint64> status) {
        QVariantMap m = content(id, id.toUpper());
        m.insert(QLatin1String(K::objectIdKey), objectID(id));
        m.insert(QLatin1String(K::fileTypeKey), 1);
        m.insert(QLatin1String(K::fullPathKey), path);
        if (status)
            m.insert(QLatin1String(K::processStatusKey), *status);
        else
            m.remove(QLatin1String(K::processStatusKey));
        return m;
    }
    // A drop of `data` onto the view: its move's answer, then whether the drop was taken.
    static std::pair<bool, bool> drop(QWidget* viewport, QMimeData* data) {
        const QPoint at(20, 20);
        // Enter, move and drop are sent in the order of a real drag. The source offers both copy
        // and move, so the view has to choose the copy itself.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // Accepting the move is not enough: a view that accepted it as a move action would count
        // as not movable here.
        const bool movable = move.isAccepted() && move.dropAction() == Qt::CopyAction;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                           Qt::NoModifier);
        // The drop is sent even when the move was refused, so the drop handler has to refuse on
        // its own too.
        QApplication::sendEvent(viewport, &dropped);
        return {movable, dropped.isAccepted()};
    }
    // The caller owns the result. An empty list of paths still gives a mime object, which is what
    // the empty file list case needs.
    static QMimeData* files(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    // Several rounds, because work queued in one round may queue more for the next. An import is
    // dispatched only after the drop has returned, so tests must call this before they look at
    // `dispatched`.
    void settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    QString dir;
    // The controllers are locals of the test bodies and are destroyed before this member, so the
    // environment they were given outlives them.
    ManualEnvironment env;
    // Read through the callbacks at each call, so a test may switch them between two drags or
    // drops.
    bool dataSync = false, tutorial = false, searching = false, active = true;
    int sidebarKind = kUserFolder;
    int activations = 0;
    QStringList messages, dispatched;
    QList<int> progressTypes;
    qv::redux::StorePtr<qv::redux::StateDict> store;
    qv::redux::DispatchFunction savedDispatch;
};

TEST_F(CollectionDragDrop, OnlyFinishedContentsDragAndTheDragCarriesTheirFilesAsCopyOnly) {
    const QString a = file("a.pdf"), b = file("b.pdf");
    const QString page = file("page1.jpg");
    // The collection has no path of its own; its files come from its documents, one of which
    // exists while gone.jpg was never created.
    QVariantMap collection = pdf("c", {}, db::QVContentProcessStatus::finished);
    collection.insert(QLatin1String(K::fileTypeKey), kFileTypeJpegCollection);
    collection.remove(QLatin1String(K::fullPathKey));
    collection.insert(QLatin1String(K::documentsKey),
                      QVariantList{QVariantMap{{QLatin1String(K::fullPathKey), page}},
                                   QVariantMap{{QLatin1String(K::fullPathKey), dir + "/gone.jpg"}}});
    QVHSummaryDataViewCtl ctl(env.environment());
    // "a" and the collection are finished, "b" has no status and "u" has status 0, the only one
    // that holds a drag back.
    ctl.setDataSource({pdf("a", a, db::QVContentProcessStatus::finished), pdf("b", b, std::nullopt),
                       collection, pdf("u", file("u.pdf"), 0)});
    ctl.view()->resize(500, 600);
    ctl.view()->show();
    QVHSummaryAndThumbnailEventView* view = ctl.eventView();
    view->placeNow();
    QVHCollectionDragDrop* dd = ctl.contentCommands()->dragDrop();
    QList<QMimeData*> carried;
    QList<Qt::DropActions> offered;
    Qt::DropAction answer = Qt::CopyAction;
    // Takes the place of the real drag, which would wait for the user's mouse. `answer` is
    // captured by reference, so changing it later changes how the next drag ends. The mime data
    // belongs to the drag, so the recorded pointers are good only while that drag lives.
    dd->execDrag = [&](QDrag* drag, Qt::DropActions actions) {
        carried << drag->mimeData();
        offered << actions;
        // Dropped back onto its own view: refused.
        EXPECT_EQ(drop(view->viewport(), drag->mimeData()), std::pair(false, false));
        return answer;
    };
    // Finds the positions by object id in the grouped data, so the test doesn't depend on how the
    // view groups or sorts its contents.
    auto pathsOf = [&](const QStringList& ids) {
        return ctl.groupedDataSource()
            .findFileIndexPathsWith([&] {
                QStringList o;
                for (const QString& id : ids)
                    o << objectID(id);
                return o;
            }())
            .selIndexPaths;
    };
    // Three selected, one unfinished: no drag.
    view->setSelectionIndexPaths(pathsOf({"a", "b", "u"}));
    // The single "u" blocks the whole selection; it is not dropped from the drag to let the other
    // two go.
    EXPECT_FALSE(dd->canDragItemsAt(view->selectionIndexPaths()));
    EXPECT_EQ(dd->beginDrag(), Qt::IgnoreAction);
    EXPECT_TRUE(carried.isEmpty());
    // Out of the data (the list changed meanwhile): no drag, nothing written.
    QMimeData scratch;
    // No position 7 exists among four contents. The mime data must stay without formats, so
    // nothing may be written before the position is checked.
    EXPECT_FALSE(dd->canDragItemsAt({{7, 0}}));
    EXPECT_FALSE(dd->writeItemsAt({{7, 0}}, &scratch));
    EXPECT_TRUE(scratch.formats().isEmpty());

    // Pressed on a selected item and moved far enough: the drag of the whole selection, a copy only.
    view->setSelectionIndexPaths(pathsOf({"b", "c"}));
    const QVHCollectionItemRenderer* item = view->visibleItem(pathsOf({"b"}).first());
    ASSERT_NE(item, nullptr);
    const QPointF press = item->frame.center();
    QMouseEvent down(QEvent::MouseButtonPress, press, view->viewport()->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &down);
    // 40 pixels is well beyond Qt's default start distance of 10, so the move counts as a drag and
    // not as an unsteady click.
    const QPointF far = press + QPointF(40, 0);
    // As in Qt's own move events, no button caused the event, but the left one is reported as
    // held.
    QMouseEvent moved(QEvent::MouseMove, far, view->viewport()->mapToGlobal(far), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that finding it set after the move shows that starting the drag set it.
    view->records.isMouseActionEnd = false;
    QApplication::sendEvent(view->viewport(), &moved);
    ASSERT_EQ(carried.size(), 1);
    EXPECT_EQ(offered.first(), Qt::DropActions(Qt::CopyAction));
    EXPECT_TRUE(view->records.isMouseActionEnd);
    // Only the existing files: the first's own, the collection's page that is there.
    EXPECT_EQ(P::fileList(carried.first()).paths, (QStringList{b, page}));
    // The ids are listed even though one page of the collection is missing. value_or makes an
    // absent id list fail the comparison instead of being read as a value.
    EXPECT_EQ(P::contentIds(carried.first()).value_or(QStringList()),
              (QStringList{objectID("b"), objectID("c")}));

    // No drag in the trash or the data-sync view.
    for (int c = 0; c < 2; ++c) {
        // Each condition is tried by itself: first the trash without data sync, then the user
        // folder with it.
        sidebarKind = c == 0 ? kTrash : kUserFolder;
        dataSync = c == 1;
        EXPECT_EQ(dd->beginDrag(), Qt::IgnoreAction);
    }
    // Still the one drag from the mouse: the two refused attempts never reached execDrag.
    EXPECT_EQ(carried.size(), 1);
    // A cancelled drag imports nothing.
    sidebarKind = kUserFolder;
    dataSync = false;
    // This drag does start, as the selection and the folder allow it; only its end differs.
    answer = Qt::IgnoreAction;
    EXPECT_EQ(dd->beginDrag(), Qt::IgnoreAction);
    settle();
    EXPECT_TRUE(dispatched.isEmpty());
}

TEST_F(CollectionDragDrop, TheThumbnailDragImageCoversEightyPointsAtItsOwnProportions) {
    QVHThumbnailViewCtl ctl(env.environment());
    ctl.setDataSource({content("a", "A"), content("b", "B"), content("c", "C")});
    ctl.view()->resize(700, 400);
    ctl.view()->show();
    QVHSummaryAndThumbnailEventView* view = ctl.eventView();
    view->placeNow();
    const QList<QVHIndexPath> row{{0, 0}, {1, 0}, {2, 0}};
    // Collects the rectangle around the three items, whose proportions the drag image has to keep.
    QRectF bounds;
    for (const QVHIndexPath& p : row) {
        ASSERT_NE(view->visibleItem(p), nullptr);
        bounds = bounds.united(view->visibleItem(p)->frame);
    }
    // The check of the height below holds only for a group wider than it is tall, where the height
    // is the shorter side and becomes 80. A group of 600 by 150 would give 320 by 80.
    ASSERT_GT(bounds.width(), bounds.height() * 2); // a wide group
    const QPixmap image = ctl.contentCommands()->dragDrop()->draggingImageForItemsAt(row);
    EXPECT_EQ(image.height(), 80);
    // The tolerance leaves room for rounding to whole pixels: at a height of 80, one pixel of
    // width changes the ratio by 0.0125.
    EXPECT_NEAR(double(image.width()) / image.height(), bounds.width() / bounds.height(), 0.02);
    // A tall one covers the square by its width; an image without size stays as it is.
    EXPECT_EQ(QVHCollectionDragDrop::scaledDragImage(QPixmap(40, 200)).size(), QSize(80, 400));
    // A null pixmap has width and height 0, so there is no side to scale from.
    EXPECT_TRUE(QVHCollectionDragDrop::scaledDragImage(QPixmap()).isNull());
}

TEST_F(CollectionDragDrop, DropsImportLocalFilesIntoTheUserFolderShownAndRefuseTheRest) {
    const QString one = file("one.pdf"), two = file("two.jpg");
    // The folder is dropped along with two good files, and the whole drop is refused rather than
    // just the folder.
    const QString folder = dir + "/sub";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The link leads to an existing local file that may be dropped by itself, so the refusal is
    // due to the link.
    const QString link = dir + "/link.pdf";
    ASSERT_TRUE(QFile::link(one, link));
    QVHSummaryDataViewCtl summary(env.environment());
    summary.setDataSource({content("a", "A")});
    QVHThumbnailViewCtl thumbnails(env.environment());
    thumbnails.setDataSource({content("a", "A")});
    // The refused drops go to the summary view and the accepted one at the end to the thumbnail
    // view, so both views are exercised.
    QWidget* viewport = summary.eventView()->viewport();

    // `movable` is the answer to the drag move and `taken` the answer to the drop. Rows without
    // messages expect that none is shown.
    struct Case {
        const char* name;
        std::function<QMimeData*()> data;
        bool movable, taken;
        QStringList messages = {};
        std::function<void()> setup = {};
    };
    // The length is given because the data ends in a zero byte, which would otherwise be taken as
    // the end of the string and left out.
    auto tiff = [] {
        auto* d = new QMimeData;
        d->setData("image/tiff", QByteArray("II*\0", 4));
        return d;
    };
    // Exactly kMaxDroppedFiles paths, numbered from 0, are already too many; the limit itself is
    // not allowed. The files are not created, since the count alone decides.
    QStringList many;
    for (int i = 0; i < QVHCollectionDragDrop::kMaxDroppedFiles; ++i)
        many << dir + QStringLiteral("/f%1.pdf").arg(i);
    // The last three rows pass the move and fail only at the drop, and these are the ones that
    // tell the user why. The refusals at the move stay silent. In the UTF-8 row, %FF%FE decodes to
    // bytes that can't occur in UTF-8.
    const std::vector<Case> cases{
        {"two files and a folder",
         [&] {
             return files({one, two, folder});
         },
         false, false},
        {"a symbolic link", [&] { return files({link}); }, false, false},
        {"during a search", [&] { return files({one}); }, false, false, {}, [&] { searching = true; }},
        {"onto a smart item",
         [&] { return files({one}); },
         false,
         false,
         {},
         [&] { sidebarKind = kSmartView; }},
        {"onto the trash", [&] { return files({one}); }, false, false, {}, [&] { sidebarKind = kTrash; }},
        {"during the tutorial", [&] { return files({one}); }, false, false, {}, [&] { tutorial = true; }},
        {"a picture without file names", tiff, false, false},
        {"an empty file list", [&] { return files({}); }, false, false},
        {"a remote URL",
         [&] {
             auto* d = new QMimeData;
             d->setUrls({QUrl("https://example.invalid/a.pdf")});
             return d;
         },
         true,
         false,
         {DropText::kNotLocalFiles}},
        {"a name that is not UTF-8",
         [&] {
             auto* d = new QMimeData;
             d->setData("text/uri-list", "file://" + dir.toUtf8() + "/%FF%FE.pdf\r\n");
             return d;
         },
         true,
         false,
         {kFileNameNotReadableMessage}},
        {"ten thousand files", [&] { return files(many); }, true, false, {DropText::kTooManyFiles}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setups change members of the fixture, so everything is put back first; otherwise
        // "during a search" would make each later row fail for the wrong reason.
        searching = tutorial = false;
        sidebarKind = kUserFolder;
        messages.clear();
        if (c.setup) c.setup();
        // The events hold only a bare pointer, so the data is kept alive here until drop() has
        // returned.
        std::unique_ptr<QMimeData> data(c.data());
        EXPECT_EQ(drop(viewport, data.get()), std::pair(c.movable, c.taken));
        EXPECT_EQ(messages, c.messages);
    }
    // Without this the next check would prove little, as an import that had been queued would not
    // have been dispatched yet.
    settle();
    EXPECT_TRUE(dispatched.isEmpty());

    // The two files alone: taken as a copy and imported into the folder shown, once the drop has
    // answered; from the background the application is asked to come to the front.
    searching = tutorial = false;
    sidebarKind = kUserFolder;
    // Makes the application count as being in the background, which is what leads to the one
    // activation request checked below.
    active = false;
    std::unique_ptr<QMimeData> data(files({one, two}));
    EXPECT_EQ(drop(thumbnails.eventView()->viewport(), data.get()), std::pair(true, true));
    EXPECT_EQ(activations, 1);
    // The drop has been answered, but the import is still waiting in the event queue; it must not
    // run inside the drop handler.
    EXPECT_TRUE(dispatched.isEmpty());
    settle();
    // Two files make one action and one progress window, not one for each file.
    EXPECT_EQ(dispatched, QStringList{"##ActionType-File-add##"});
    EXPECT_EQ(progressTypes, QList<int>{5});
}

} // namespace
} // namespace qv::dazu
