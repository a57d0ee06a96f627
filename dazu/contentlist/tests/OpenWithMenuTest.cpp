// The open-with submenu: entries gathered on a worker from desktop entries and a mimeapps.list of
// the test's own data folders (nothing of the machine's), icons scaled to a 16-point shorter side,
// and stale or orphaned gathers dropped.
#include "dazu/contentlist/QVHApplicationChooser.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <deque>
#include <thread>

using namespace qv::dazu;

namespace {

namespace K = qv::db::ItemKey::Text;

// Read from the environment on each call, so XDG_DATA_HOME has to keep its value from the suite
// setup to the last test: the desktop entries and the alpha script hold absolute paths built from
// it.
QString root() {
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/openwith");
}

// Makes the missing parent folders first and replaces what the file held. A failed open ends just
// this helper, since ASSERT_TRUE returns from the function it stands in; the caller goes on with
// the failure recorded.
void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
}

// Makes no folders, unlike writeFile, so the target's folder has to exist already.
void writeIcon(const QString& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// The path is not checked here. Tests with hand-run gathers pass names such as "/first" that need
// not exist on disk.
QVariantMap contentWithFile(const QString& path) {
    return {{QLatin1String(K::objectIdKey), QStringLiteral("x-qvstore://s/Content/p1")},
            {QLatin1String(K::fileTypeKey), 1},
            {QLatin1String(K::fullPathKey), path}};
}

// What the tests compare of one menu action. The defaulted equality takes in every field, so a
// right title with a wrong tag, desktop id or icon size still fails.
struct Entry {
    QString title;
    int tag = -1; // -1: no tag (separator, placeholder, no-application entry)
    bool enabled = true;
    bool visible = true;
    QString desktopId;
    QSize icon; // the icon's size; empty without
    bool operator==(const Entry&) const = default;
};

// Flattens the menu in its display order, so one comparison covers the order, the separators and
// the state of the entries.
std::vector<Entry> entriesOf(QMenu& menu) {
    std::vector<Entry> out;
    for (QAction* a : menu.actions()) {
        Entry e;
        e.title = a->isSeparator() ? QStringLiteral("---") : a->text();
        // The flag tells a stored 0 from no data at all: toInt gives 0 for both, and 0 is the tag
        // of the first application.
        bool ok = false;
        const int tag = a->data().toInt(&ok);
        if (ok) e.tag = tag;
        e.enabled = a->isEnabled();
        e.visible = a->isVisible();
        // An action without the property gives an invalid variant and so an empty string, which is
        // what separators and the special entries are expected to have.
        e.desktopId = a->property(OpenWithMenu::kDesktopIdProperty).toString();
        if (!a->icon().isNull() && !a->icon().availableSizes().isEmpty())
            e.icon = a->icon().availableSizes().first();
        out.push_back(e);
    }
    return out;
}

// A separator action is enabled and visible unless told otherwise, hence the two true values.
const Entry separator{QStringLiteral("---"), -1, true, true, {}, {}};
// Hidden actions report themselves disabled.
const Entry appStore{QStringLiteral("IDS_RightSubMenu_AppStore_Title"), 9999, false, false, {}, {}};
// The special entries' tags, 9999 and 10000, lie far above the application tags, which count up
// from 0 as indexes into the gathered list.
const Entry other{QStringLiteral("IDS_RightSubMenu_Other_Title"), 10000, true, true, {}, {}};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << '"' << e.title.toStdString() << "\" tag " << e.tag << (e.enabled ? "" : " disabled")
        << (e.visible ? "" : " hidden") << " id " << e.desktopId.toStdString() << " icon " << e.icon.width()
        << 'x' << e.icon.height();
}

// The desktop data is made once for the suite and shared, so tests must not change it. Builders
// and menus belong to the single test.
class OpenWithSubmenu : public ::testing::Test {
protected:
    // Written before the desktop first reads its entries (it sees later ones only from its event
    // loop); the machine's own data folders are left out.
    static void SetUpTestSuite() {
        const QString dataDir = root() + QStringLiteral("/data");
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dataDir));
        // The machine's type database stays (file types are read through it), its applications not.
        QDir().mkpath(dataDir);
        // The shared MIME database is looked up as a folder named "mime" below each data folder,
        // so the link needs exactly this name.
        QFile::link(QStringLiteral("/usr/share/mime"), dataDir + QStringLiteral("/mime"));
        if (!QCoreApplication::instance()) {
            // The platform is chosen while QApplication is constructed, so the variable has to be
            // set before that. The offscreen platform lets the widgets work without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // QApplication keeps a reference to argc and the argv pointer for its whole life, and
            // this one outlives the function, so they are static.
            static int argc = 1;
            static char name[] = "qvdazucontentlist_openwith_tests";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        const QString bin = root() + QStringLiteral("/bin");
        // Beta's program is a real executable, like the others. Its place below Trash/files is
        // what sets it apart, and both the submenu and the chooser are expected to leave it out.
        const QString trashed =
            QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/beta");
        for (const QString& program : {bin + "/zeta", bin + "/gamma", bin + "/tiffy", trashed})
            writeFile(program, "#!/bin/sh\n", true);
        // Alpha records its arguments, one file each, then marks the end.
        writeFile(bin + "/alpha",
                  "#!/bin/sh\ni=0\nfor a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > '" + root().toUtf8() +
                      "/arg'$i; done\ntouch '" + root().toUtf8() + "/done'\n",
                  true);
        // The icon files cover three cases: 32x16 already has a shorter side of 16 and stays,
        // 64x64 shrinks to 16x16, and the empty file exists but holds no image, so its entry shows
        // no icon.
        writeIcon(root() + QStringLiteral("/wide.png"), QSize(32, 16));
        writeIcon(root() + QStringLiteral("/big.png"), QSize(64, 64));
        writeFile(root() + QStringLiteral("/empty.png"), QByteArray());
        // The id becomes the file name below "applications", and with it the desktop id the tests
        // compare. The "%f" in Exec stands for a single file, which is why a started program
        // receives one argument.
        auto entry = [&](const char* id, const char* name, const QString& exec, const char* mime,
                         const QString& icon) {
            writeFile(dataDir + "/applications/" + id,
                      "[Desktop Entry]\nType=Application\nName=" + QByteArray(name) + "\nExec=" +
                          exec.toUtf8() + " %f\nMimeType=" + mime + ";\nIcon=" + icon.toUtf8() + "\n");
        };
        entry("alpha.desktop", "Alpha Viewer", bin + "/alpha", "application/pdf", root() + "/wide.png");
        entry("zeta.desktop", "Zeta Reader", bin + "/zeta", "application/pdf", root() + "/big.png");
        // Two entries share the name Gamma, so the submenu has to add the desktop ids to tell them
        // apart. Their icons differ too: one is an unreadable file, the other a theme name
        // answered by services().
        entry("gamma-one.desktop", "Gamma", bin + "/gamma", "application/pdf", root() + "/empty.png");
        entry("gamma-two.desktop", "Gamma", bin + "/gamma", "application/pdf", QStringLiteral("gamma-theme"));
        entry("beta.desktop", "Beta", trashed, "application/pdf", QString());
        entry("tiffy.desktop", "Tiffy", bin + "/tiffy", "image/tiff", QString());
        // The cache maps types to desktop ids and is written by hand here. Beta is listed for PDF
        // as well, so its absence from the menu cannot come from a missing association.
        writeFile(
            dataDir + "/applications/mimeinfo.cache",
            "[MIME Cache]\napplication/pdf=alpha.desktop;zeta.desktop;gamma-one.desktop;gamma-two.desktop;"
            "beta.desktop;\nimage/tiff=tiffy.desktop;\n");
        // A default is named for PDF alone. TIFF has none, so Tiffy gets its default label by
        // being the sole application.
        writeFile(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/mimeapps.list",
                  "[Default Applications]\napplication/pdf=alpha.desktop\n");
        writeFile(root() + "/doc.pdf", "%PDF-1.4\n");
        // Control bytes under a made-up extension: neither the name nor the content points to a
        // type that one of the entries above handles.
        writeFile(root() + "/blob.qvnoapp", QByteArray(64, '\x01'));
    }

    // The desktop's services; theme icons come from a table (the test has no icon theme).
    static QVHOpenWithMenuBuilder::Services services() {
        // Starts from the real services, so files, types and applications are looked up as in use.
        // The localizer returns the key itself, which keeps the expected titles independent of a
        // language.
        QVHOpenWithMenuBuilder::Services s = QVHOpenWithMenuBuilder::defaultServices();
        s.localize = [](const QString& key) { return key; };
        s.themeIcon = [](const QString& name) {
            if (name != QLatin1String("gamma-theme")) return QIcon();
            // 48x24 is no multiple of the target: the shorter side 24 becomes 16 and the longer
            // one 48 * 16 / 24 = 32, so the entry is expected with a 32x16 icon.
            QPixmap pixmap(48, 24);
            pixmap.fill(Qt::blue);
            return QIcon(pixmap);
        };
        return s;
    }

    // Gathers on the pool and waits for the entries.
    static void gatherAndWait(QVHOpenWithMenuBuilder& builder, const QVariantMap& content, QMenu& menu) {
        // The spy has to exist before the gather starts, or a signal sent early would be missed.
        // Its wait runs the event loop, through which the worker's result can come back.
        QSignalSpy applied(&builder, &QVHOpenWithMenuBuilder::entriesApplied);
        const quint64 generation = builder.gather(content, &menu);
        ASSERT_TRUE(applied.wait(20000));
        // The signal carries the number of its gather. If an overtaken gather were applied too,
        // its number would come first and this comparison would fail.
        EXPECT_EQ(applied.first().first().toULongLong(), generation);
    }
};

} // namespace

// The default application comes first and is set off by a separator; the rest follow by name, then
// the special entries. Beta, though associated with PDF, is missing.
TEST_F(OpenWithSubmenu, ApplicationsOfAFileComeDefaultFirstWithScaledIcons) {
    QVHOpenWithMenuBuilder builder(services());
    QMenu menu;
    builder.gather(contentWithFile(root() + "/doc.pdf"), &menu);
    // At once: only the placeholder.
    EXPECT_EQ(entriesOf(menu),
              (std::vector<Entry>{
                  {QStringLiteral("IDS_RightSubMenu_GettingAppList_Title"), -1, false, true, {}, {}}}));
    // Starts a second gather for the same menu while the first may still run. The number check in
    // gatherAndWait shows that the first one's result is dropped.
    gatherAndWait(builder, contentWithFile(root() + "/doc.pdf"), menu);
    // The tags run on across the separator: 0 for Alpha, 1 and 2 for the two Gammas, 3 for Zeta.
    // Titles with an addition end in two spaces, while the plain "Zeta Reader" has none.
    const std::vector<Entry> expected = {
        {QStringLiteral("Alpha Viewer  IDS_RightSubMenu_DefaultApp_Title  "), 0, true, true, "alpha.desktop",
         QSize(32, 16)},
        separator,
        {QStringLiteral("Gamma  (gamma-one.desktop)  "), 1, true, true, "gamma-one.desktop", {}},
        {QStringLiteral("Gamma  (gamma-two.desktop)  "), 2, true, true, "gamma-two.desktop", QSize(32, 16)},
        {QStringLiteral("Zeta Reader"), 3, true, true, "zeta.desktop", QSize(16, 16)},
        separator,
        appStore,
        other};
    EXPECT_EQ(entriesOf(menu), expected);
    ASSERT_EQ(builder.openAppInfos().size(), 4);
    // Tag 3 and index 3 name the same application, the link by which a chosen entry is turned back
    // into its application.
    EXPECT_EQ(builder.openAppInfos()[3].appBundleID, QStringLiteral("zeta.desktop"));
}

// One builder and one menu pass through all the gathers, so the order counts: the second check
// relies on the list the first gather left.
TEST_F(OpenWithSubmenu, TypeIdentifiersNoApplicationsAndNeitherFileNorType) {
    QVHOpenWithMenuBuilder builder(services());
    QMenu menu;
    // No file, a stored type identifier: that type's applications; the only one is the default.
    gatherAndWait(builder, {{QLatin1String(K::uniformTypeIdKey), QStringLiteral("public.tiff")}}, menu);
    EXPECT_EQ(entriesOf(menu),
              (std::vector<Entry>{{QStringLiteral("Tiffy  IDS_RightSubMenu_DefaultApp_Title  "),
                                   0,
                                   true,
                                   true,
                                   "tiffy.desktop",
                                   {}},
                                  separator,
                                  appStore,
                                  other}));
    // Neither a file nor a type identifier: the previous list stays.
    gatherAndWait(builder, {{QLatin1String(K::uniformTypeIdKey), 5}}, menu);
    // The identifier is the number 5, not a string, so there is no type to look up. The signal
    // still comes, as gatherAndWait needs it, but the list and the menu entries remain.
    EXPECT_EQ(entriesOf(menu).front().desktopId, QStringLiteral("tiffy.desktop"));
    EXPECT_EQ(builder.openAppInfos().size(), 1);
    // A file that no application opens, and a type identifier the suite does not know.
    const std::vector<Entry> none = {
        {QStringLiteral("IDS_RightSubMenu_NoSupportApp_Title"), -1, false, true, {}, {}},
        separator,
        appStore,
        other};
    gatherAndWait(builder, contentWithFile(root() + "/blob.qvnoapp"), menu);
    EXPECT_EQ(entriesOf(menu), none);
    // Here, in contrast to the case before, the lookup ran and found nothing, so the Tiffy list is
    // replaced by an empty one.
    EXPECT_TRUE(builder.openAppInfos().isEmpty());
    gatherAndWait(builder, {{QLatin1String(K::uniformTypeIdKey), QStringLiteral("org.example.nothing")}},
                  menu);
    EXPECT_EQ(entriesOf(menu), none);
}

// Gathers whose jobs the test runs by hand, in any order.
struct ManualWorker {
    // Finished jobs stay in the queue, so an index counts the gathers since the start of the test:
    // jobs[2] is the third. The services hold a pointer to this object, which therefore has to
    // outlive their use.
    std::deque<std::function<void()>> jobs;
    QVHOpenWithMenuBuilder::Services services() {
        QVHOpenWithMenuBuilder::Services s;
        s.localize = [](const QString& key) { return key; };
        // The literal has to match the key under which contentWithFile stores the path.
        s.openablePaths = [](const QVariantMap& c) {
            return QStringList{c.value(QStringLiteral("fullPath")).toString()};
        };
        s.fileUrl = [](const QVariantMap& c) {
            return QUrl::fromLocalFile(c.value(QStringLiteral("fullPath")).toString());
        };
        // The application is named after the file: "/second" gives "second.desktop". The desktop
        // id in the menu thus shows which gather was applied.
        s.appsForFile = [](const QUrl& url) {
            AppInfo app;
            app.appName = url.fileName();
            app.appBundleID = url.fileName() + QStringLiteral(".desktop");
            return QList<AppInfo>{app};
        };
        s.iconOf = [](const AppInfo&) { return QString(); };
        s.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        return s;
    }
};

// Three reasons to drop a result are tried in turn: a newer gather for the menu, a deleted menu
// and a deleted builder.
TEST_F(OpenWithSubmenu, OnlyTheNewestGatherForAMenuThatStillExistsIsShown) {
    ManualWorker worker;
    QVHOpenWithMenuBuilder builder(worker.services());
    QMenu menu;
    builder.gather(contentWithFile(QStringLiteral("/first")), &menu);
    builder.gather(contentWithFile(QStringLiteral("/second")), &menu);
    ASSERT_EQ(worker.jobs.size(), 2u);
    // The second gather ends first, then the first: only the second list shows.
    worker.jobs[1]();
    worker.jobs[0]();
    // Delivers whatever the jobs left in the event queue, so that a result wrongly applied late
    // would show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(entriesOf(menu).front().desktopId, QStringLiteral("second.desktop"));
    ASSERT_EQ(builder.openAppInfos().size(), 1);
    EXPECT_EQ(builder.openAppInfos().first().appBundleID, QStringLiteral("second.desktop"));

    // A menu gone before its gather ends changes nothing.
    auto* gone = new QMenu;
    builder.gather(contentWithFile(QStringLiteral("/third")), gone);
    // The third gather is the newest, so its number would let it through. The death of the menu is
    // the sole reason left to drop it.
    delete gone;
    worker.jobs[2]();
    QCoreApplication::processEvents();
    EXPECT_EQ(builder.openAppInfos().first().appBundleID, QStringLiteral("second.desktop"));

    // A builder gone before its gather ends is not reached: its menu keeps the placeholder.
    auto builder2 = std::make_unique<QVHOpenWithMenuBuilder>(worker.services());
    QMenu menu2;
    builder2->gather(contentWithFile(QStringLiteral("/fourth")), &menu2);
    // The job is still queued when the builder goes, so running it must not touch the builder. The
    // menu belongs to the test and lives on, which allows the check of its contents.
    builder2.reset();
    worker.jobs[3]();
    QCoreApplication::processEvents();
    ASSERT_EQ(menu2.actions().size(), 1);
    EXPECT_EQ(menu2.actions().first()->text(), QStringLiteral("IDS_RightSubMenu_GettingAppList_Title"));
}

// A tag alone is not enough to find the application, because the list can change while an old
// action still exists. The desktop id has to agree as well.
TEST_F(OpenWithSubmenu, AnEntryStandsOnlyForTheApplicationWhoseDesktopIdItCarries) {
    ManualWorker worker;
    QVHOpenWithMenuBuilder builder(worker.services());
    QMenu menu;
    builder.gather(contentWithFile(QStringLiteral("/viewer")), &menu);
    worker.jobs[0]();
    QCoreApplication::processEvents();
    QAction* entry = menu.actions().first();
    QSignalSpy triggered(&builder, &QVHOpenWithMenuBuilder::entryTriggered);
    // A trigger emits its signal directly, so the spy can be read without running the event loop.
    entry->trigger();
    ASSERT_EQ(triggered.size(), 1);
    ASSERT_TRUE(builder.appInfoFor(entry));
    EXPECT_EQ(builder.appInfoFor(entry)->appBundleID, QStringLiteral("viewer.desktop"));
    // Tag 0 of an entry made for another list.
    QAction stale;
    // 0 is a valid index in the current list, which holds viewer.desktop. The differing id is what
    // makes the lookup fail.
    stale.setData(0);
    stale.setProperty(OpenWithMenu::kDesktopIdProperty, QStringLiteral("other.desktop"));
    EXPECT_FALSE(builder.appInfoFor(&stale));
    QAction special;
    // This tag is no index into the list, and the action carries no desktop id.
    special.setData(OpenWithMenu::kOtherAppTag);
    EXPECT_FALSE(builder.appInfoFor(&special));
    EXPECT_FALSE(builder.appInfoFor(nullptr));
}

TEST(OpenWithMenuIcons, TheShorterSideBecomesSixteen) {
    // Both directions are covered: 100x50 shrinks by 16/50 to 32x16, and 8x8 grows to 16x16. A
    // side of 0 gives no size at all, since no factor can be taken from it.
    const std::pair<QSize, std::optional<QSize>> cases[] = {
        {QSize(32, 16), QSize(32, 16)}, {QSize(64, 64), QSize(16, 16)},  {QSize(16, 48), QSize(16, 48)},
        {QSize(8, 8), QSize(16, 16)},   {QSize(100, 50), QSize(32, 16)}, {QSize(0, 16), std::nullopt},
        {QSize(16, 0), std::nullopt},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QVHOpenWithMenuBuilder::scaledIconSize(in), out) << in.width() << 'x' << in.height();
    EXPECT_TRUE(QVHOpenWithMenuBuilder::scaledIcon(QImage()).isNull());
}

// From the right click to the started program: the real gather, the desktop's launch and the
// open-file history.
TEST_F(OpenWithSubmenu, ChoosingAnEntryStartsItsApplicationWithTheContentsFile) {
    QVariantMap content = contentWithFile(root() + "/doc.pdf");
    content.insert(QLatin1String(K::contentIdKey), QStringLiteral("content-1"));
    content.insert(QLatin1String(K::titleKey), QStringLiteral("Doc"));
    content.insert(QLatin1String(K::docTypeKey), 1);
    // Kept as a 64-bit number: bit 31 would make the value negative in a signed 32-bit integer.
    content.insert(QLatin1String(K::processStatusKey), qint64(0x80000000));
    QVHSummaryDataViewCtl ctl;
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    ctl.setDataSource({content});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    QCoreApplication::processEvents();
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    // Places the items now instead of waiting for a later pass, because the test needs the first
    // item's frame to aim the click.
    view.placeNow();
    ASSERT_TRUE(view.visibleItem({0, 0}));

    // The default hooks stay except where they would depend on other state or block. In particular
    // popUp does nothing, as a shown menu would wait for the user.
    QVHCollectionContextMenu::Hooks hooks = QVHCollectionContextMenu::defaultHooks();
    hooks.isBlockedByModal = [] { return false; };
    hooks.isContainScanToFiles = [](const QVariantList&) { return false; };
    hooks.checkContentAccess = [](const QVariantList&) { return true; };
    hooks.popUp = [](QMenu*, const QPoint&) {};
    hooks.localize = [](const QString& key) { return key; };
    auto* controller = new QVHCollectionContextMenu(&view, hooks, services());
    view.setContextMenuController(controller);
    QMenu rightClickMenu;
    rightClickMenu.addAction(QStringLiteral("Open with"))->setData(1);
    controller->setMenu(&rightClickMenu);
    // An empty history makes the single record expected at the end attributable to this launch.
    qv::Defaults::standard()->setValue(QStringLiteral("openFileHistorys"), QVariantList());

    // The spy comes before menuFor, because that call starts the gather for the submenu.
    QSignalSpy applied(&controller->openWithBuilder(), &QVHOpenWithMenuBuilder::entriesApplied);
    ASSERT_EQ(controller->menuFor(view.visibleItem({0, 0})->frame.center().toPoint()), &rightClickMenu);
    ASSERT_TRUE(applied.wait(20000));
    QAction* alpha = rightClickMenu.actions().first()->menu()->actions().first();
    ASSERT_EQ(alpha->property(OpenWithMenu::kDesktopIdProperty), QVariant(QStringLiteral("alpha.desktop")));
    // Traces of an earlier run have to go first: an old "done" would end the wait below at once.
    for (const char* f : {"/done", "/arg1", "/arg2"})
        QFile::remove(root() + QLatin1String(f));
    alpha->trigger();
    // The program runs as a process of its own, so its marker file is polled for up to 2000 * 10
    // ms = 20 seconds. It writes the marker last, so the argument files are complete once that
    // exists.
    for (int i = 0; i < 2000 && !QFile::exists(root() + "/done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFile::exists(root() + "/done"));
    QFile arg(root() + "/arg1");
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    EXPECT_EQ(arg.readAll(), QFile::encodeName(root() + "/doc.pdf"));
    // The second file is missing when the path arrived as one argument and nothing followed it.
    EXPECT_FALSE(QFile::exists(root() + "/arg2"));
    const QVariantList history = qv::Defaults::standard()->value(QStringLiteral("openFileHistorys")).toList();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().toMap().value(QLatin1String(K::contentIdKey)),
              QVariant(QStringLiteral("content-1")));
}

// The chooser is not bound to a file type: Tiffy stands beside the PDF applications. The two
// Gammas appear under the same plain name, without the ids the submenu adds.
TEST_F(OpenWithSubmenu, TheChooserListsOnlyApplicationsOutsideTheTrash) {
    QVHApplicationChooser chooser(QStringLiteral("Open Doc with:"), QStringLiteral("Open"));
    QStringList names;
    for (int i = 0; i < chooser.list()->count(); ++i)
        names << chooser.list()->item(i)->text();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Alpha Viewer"), QStringLiteral("Gamma"), QStringLiteral("Gamma"),
                           QStringLiteral("Tiffy"), QStringLiteral("Zeta Reader")}));
    // Nothing is selected at first, so there is no result and the button stays disabled until a
    // row is current.
    EXPECT_FALSE(chooser.chosenDesktopFile());
    EXPECT_FALSE(chooser.openButton()->isEnabled());
    EXPECT_EQ(chooser.openButton()->text(), QStringLiteral("Open"));
    chooser.list()->setCurrentRow(3);
    EXPECT_TRUE(chooser.openButton()->isEnabled());
    // Rows count from 0, so row 3 is Tiffy. The result is the full path of the desktop file, not
    // the desktop id the submenu entries carry.
    EXPECT_EQ(chooser.chosenDesktopFile(), root() + QStringLiteral("/data/applications/tiffy.desktop"));
}
