// The table's open-with submenu over the shared builder (stand-in application lists), and opening
// with the application chosen there or in the chooser: the checks, the viewer's notices, the
// recent open-with record and the error of a failed open.
#include "FileListTableSupport.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/WidgetApp.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace tabletest;

// Several rounds rather than one, because an event handled in one round can post another that is
// only delivered in the next.
void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The path is derived from the name: "Viewer" gives /usr/bin/viewer. The tests tell applications
// apart by the id, not by this path.
AppInfo app(const QString& name, const QString& id) {
    AppInfo a;
    a.appName = name;
    a.appBundleID = id;
    a.appPath = QStringLiteral("/usr/bin/") + name.toLower();
    return a;
}

// The service lambdas capture the fixture and read its fields when they are called, so a test
// changes what the table meets by assigning a field, even after SetUp. What the table does in
// return is gathered in the counters and lists.
class FileListTableOpenWith : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_table_tests");
        host = std::make_unique<TableHost>(tableContents(3));
        QVHFileListTableView& t = host->table;
        auto& s = t.services();
        s.sheetOrModal = [] { return false; };
        s.folderType = [] { return FolderType{.bFolder = true, .bCheckSuccess = true}; };
        s.isDataSync = [] { return false; };
        s.isContainScanToFiles = [this](const QVariantList&) { return held; };
        s.checkContentAccess = [](const QVariantList&) { return true; };
        s.showScanEditFailed = [this] { ++heldAlerts; };
        // The builder's own lookup below reads the same list, so clearing it makes the file
        // missing both when the submenu is gathered and when an entry is chosen.
        s.openablePaths = [this](const QVariantMap&) { return files; };
        s.showFileNotExist = [this](const QVariantMap&) { ++missingErrors; };
        s.isPlatformViewer = [](const AppInfo& a) {
            return a.appBundleID == QLatin1String("viewer.desktop");
        };
        // True means the notice is up and the opening must wait for the stored callback; false
        // lets it go on at once.
        s.pswPdfNotice = [this](const QVariantList&, std::function<void()> ok) {
            if (!pswPdf) return false;
            confirm = std::move(ok);
            return true;
        };
        s.aiErrorNotice = [](const QVariantList&, std::function<void()>) { return false; };
        // The attempt is noted before the result is returned, so a failed launch also adds to this
        // list.
        s.openWithApplication = [this](const AppInfo& a, const QStringList& paths, QString*) {
            opened.push_back({a.appBundleID, paths});
            return launchWorks;
        };
        // Appends the elements of the given list, not the list as one value, so the size counts
        // single records.
        s.updateRecentOpenWith = [this](const QVariantList& records) { recent << records; };
        s.showOpenError = [this](const QString&) { ++openErrors; };
        // A fixed clock lets the record's date be compared exactly.
        s.now = [] { return QDateTime(QDate(2026, 12, 20), QTime(9, 0)); };
        QVHOpenWithMenuBuilder::Services b;
        b.openablePaths = [this](const QVariantMap&) { return files; };
        b.fileUrl = [](const QVariantMap&) { return QUrl::fromLocalFile(QStringLiteral("/data/a.pdf")); };
        b.appsForFile = [this](const QUrl&) { return byFile; };
        b.appsForType = [this](const QString& uti, const QUrl&) {
            typeAsked = uti;
            return byType;
        };
        b.iconOf = [](const AppInfo&) { return QString(); };
        b.themeIcon = [](const QString&) { return QIcon(); };
        b.localize = [](const QString& k) { return k; };
        // Runs the gathering job inline, so no thread is involved. The entries still appear only
        // once events are processed, which openMenuOn relies on to see the placeholder first.
        b.runInBackground = [](std::function<void()> job) { job(); };
        t.setOpenWithBuilder(new QVHOpenWithMenuBuilder(b, &t));
        menu = std::make_unique<QMenu>();
        // The table's submenu is found through this tag, not through the title.
        menu->addAction(QStringLiteral("Open With"))->setData(ContextMenuKey::openWithTag);
        t.setTableMenu(menu.get());
        t.resize(360, 200);
        t.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    }
    // Right-clicks row `row` and waits for the submenu; its entries' titles.
    QStringList openMenuOn(int row) {
        // Starts from no selection, so that rows selected by an earlier step play no part.
        QVHFileListTableView& t = host->table;
        t.clearSelection();
        EXPECT_EQ(t.menuFor(t.visualRect(t.model()->index(row, 0)).center()), menu.get());
        submenu = qv::appkit::actionWithTag(menu.get(), ContextMenuKey::openWithTag)->menu();
        EXPECT_NE(submenu, nullptr);
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value, hence the explicit way out before the pointer is used.
        if (!submenu) return {};
        // Checked before events are processed: until then the submenu holds just the placeholder.
        EXPECT_EQ(submenu->actions().size(), 1);
        EXPECT_EQ(submenu->actions().value(0)->text(), QLatin1String(OpenWithMenu::kGettingAppList));
        settle();
        QStringList titles;
        for (QAction* a : submenu->actions())
            titles << (a->isSeparator() ? QStringLiteral("---") : a->text());
        return titles;
    }
    // Finds an entry by its tag, the application's position in the gathered list, or kOtherAppTag
    // for the chooser. The validity test matters for tag 0, since an action without data also
    // converts to 0. Needs openMenuOn to have set the submenu.
    QAction* entry(int tag) {
        for (QAction* a : submenu->actions())
            if (!a->isSeparator() && a->data().toInt() == tag && a->data().isValid()) return a;
        return nullptr;
    }

    std::unique_ptr<TableHost> host;
    std::unique_ptr<QMenu> menu;
    // Not owned here; each openMenuOn fetches it again from the menu's action.
    QMenu* submenu = nullptr;
    QStringList files{QStringLiteral("/data/a.pdf")};
    // The order counts: the first application is shown as the default, above the separator, and
    // the positions become the tags, 0 for Viewer and 1 for Editor.
    QList<AppInfo> byFile{app(QStringLiteral("Viewer"), QStringLiteral("viewer.desktop")),
                          app(QStringLiteral("Editor"), QStringLiteral("editor.desktop"))};
    QList<AppInfo> byType{app(QStringLiteral("Reader"), QStringLiteral("reader.desktop"))};
    QString typeAsked;
    bool held = false, pswPdf = false, launchWorks = true;
    int heldAlerts = 0, missingErrors = 0;
    std::function<void()> confirm;
    std::vector<std::pair<QString, QStringList>> opened;
    QVariantList recent;
    int openErrors = 0;
};

TEST_F(FileListTableOpenWith, SubmenuThenOpenRecordsTheContent) {
    const QStringList titles = openMenuOn(1);
    // Default, separator, Editor and the chooser entry make four at least; the chooser entry is
    // looked up as the last, so more may stand before it.
    ASSERT_GE(titles.size(), 4);
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("Viewer  ")));
    EXPECT_TRUE(titles[0].contains(QLatin1String(OpenWithMenu::kDefaultApp)));
    EXPECT_EQ(titles[1], QStringLiteral("---"));
    EXPECT_EQ(titles[2], QStringLiteral("Editor"));
    EXPECT_EQ(titles.last(), QLatin1String(OpenWithMenu::kOther));
    EXPECT_EQ(host->table._openAppInfos(), byFile);
    // The editor is not the viewer: it opens at once, and the record reaches the recent list.
    pswPdf = true;
    entry(1)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("editor.desktop"));
    EXPECT_EQ(opened[0].second, files);
    ASSERT_EQ(recent.size(), 1);
    const QVariantMap record = recent[0].toMap();
    EXPECT_EQ(record.value(QLatin1String(K::objectIdKey)).toString(), QStringLiteral("obj1"));
    EXPECT_EQ(record.value(QLatin1String(K::contentIdKey)).toString(), QStringLiteral("cid1"));
    EXPECT_EQ(record.value(QLatin1String(ContextMenuKey::openFileDate)).toDateTime(),
              QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    // Exactly the two ids and the date, nothing else of the content.
    EXPECT_EQ(record.size(), 3);
    // The viewer waits for the encrypted-PDF notice; after it the files are looked up again.
    entry(0)->trigger();
    // Still the editor's opening alone: the viewer's is held until the callback runs.
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_TRUE(confirm);
    confirm();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].first, QStringLiteral("viewer.desktop"));
    // A failed open shows the task error and records nothing.
    launchWorks = false;
    pswPdf = false;
    entry(1)->trigger();
    EXPECT_EQ(openErrors, 1);
    // The two records come from the editor and the viewer opened before; the failed attempt adds
    // none.
    EXPECT_EQ(recent.size(), 2);
}

TEST_F(FileListTableOpenWith, MissingFileHeldContentAndStaleEntries) {
    // No file, but a known type: the type's applications are listed, and choosing one shows the
    // missing-file error.
    files.clear();
    QVariantMap typed = tableContent(0);
    // With no path to ask about, the builder falls back on this type, and Reader takes tag 0.
    typed.insert(QLatin1String(K::uniformTypeIdKey), QStringLiteral("com.adobe.pdf"));
    host->setContents({typed, tableContent(1), tableContent(2)});
    QStringList titles = openMenuOn(0);
    EXPECT_EQ(typeAsked, QStringLiteral("com.adobe.pdf"));
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("Reader")));
    entry(0)->trigger();
    EXPECT_EQ(missingErrors, 1);
    EXPECT_TRUE(opened.empty());
    // The chooser entry goes through the same file check, so the error count rises from 1 to 2.
    entry(OpenWithMenu::kOtherAppTag)->trigger();
    EXPECT_EQ(missingErrors, 2);
    // Held by a scan-to application: the alert, nothing opens.
    files = QStringList{QStringLiteral("/data/a.pdf")};
    held = true;
    entry(0)->trigger();
    EXPECT_EQ(heldAlerts, 1);
    EXPECT_TRUE(opened.empty());
    held = false;
    // An entry of an older list, whose tag now names another application, opens nothing.
    QAction* stale = entry(0);
    // The file exists again, so this list comes from byFile and tag 0 now means Viewer.
    titles = openMenuOn(1);
    QAction old(QStringLiteral("Reader"));
    old.setData(0);
    // Tag 0 is valid in the new list, but the id recorded on the action says Reader while the list
    // says Viewer; the mismatch is what stops the opening.
    old.setProperty(OpenWithMenu::kDesktopIdProperty, QStringLiteral("reader.desktop"));
    Q_UNUSED(stale);
    host->table.openFileFromProgram(&old);
    EXPECT_TRUE(opened.empty());
    // Two selected contents: no submenu is gathered, a choice does nothing.
    host->table.selectAll();
    // The Editor entry is current and its file is present, so only the selection of more than one
    // content can hold it back.
    entry(1)->trigger();
    EXPECT_TRUE(opened.empty());
}

TEST_F(FileListTableOpenWith, ChooserOpensTheChosenApplication) {
    QString message, prompt;
    std::function<void(std::optional<AppInfo>)> answer;
    // Keeps the callback instead of answering at once, so the test can cancel first and then
    // choose through the same callback.
    host->table.services().chooseApplication = [&](QWidget* window, const QString& m, const QString& p,
                                                   std::function<void(std::optional<AppInfo>)> done) {
        EXPECT_EQ(window, host->table.window());
        message = m, prompt = p, answer = std::move(done);
    };
    // The localizer is shared by the whole program, so the old one is kept and put back.
    const auto localizer = routesLocalizer();
    routesLocalizer() = [](const QString& k) {
        return k == QLatin1String(ContextMenuText::kOpenAppPanelTitle)
                   ? QStringLiteral("Open \u201c%@\u201d with")
                   : k;
    };
    openMenuOn(2);
    entry(OpenWithMenu::kOtherAppTag)->trigger();
    // Restored before the first ASSERT, which would leave the test early on failure and let the
    // replacement leak into later tests.
    routesLocalizer() = localizer;
    EXPECT_EQ(message, QStringLiteral("Open \u201cContent 2\u201d with"));
    // The replacement localizer returns other keys unchanged, so the prompt equals its key.
    EXPECT_EQ(prompt, QLatin1String(ContextMenuText::kOpenAppPanelOpen));
    ASSERT_TRUE(answer);
    answer(std::nullopt); // cancelled
    EXPECT_TRUE(opened.empty());
    // This application is not in the submenu's list; a choice from the chooser opens without being
    // matched against it, and is recorded like the others.
    answer(app(QStringLiteral("Other"), QStringLiteral("other.desktop")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("other.desktop"));
    EXPECT_EQ(recent.size(), 1);
}

} // namespace
} // namespace qv::dazu
