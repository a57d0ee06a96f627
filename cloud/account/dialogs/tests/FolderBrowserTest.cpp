// The folder browser on a private X server against the cloud stand-in's folder trees: the rules
// that pick a row and grey an image as tables, then the sheet worked with the pointer for the
// services whose levels load differently, its answers and its expansion to a configured folder.

#include "qv/cloud/dialogs/QVMCFolderInfoWndController.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QUrlQuery>

namespace d = qv::cloud::dialogs;
namespace acc = qv::cloud::account;
namespace c = qv::cloud;
using Controller = d::QVMCFolderInfoWndController;

namespace {

// The server's options and the CloudInfo.plist written in SetUpTestSuite both take the pair from
// here, so the two sides hold the same values.
constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

// The server is started by the first call and then shared by all tests of the program, so its
// folder levels and request log carry over from test to test unless SetUp clears them. A failed
// start is recorded with ADD_FAILURE, since a function that returns a reference cannot use the
// fatal ASSERT macros.
qv::cloudsim::CloudServer& server() {
    static std::unique_ptr<qv::cloudsim::CloudServer> s;
    if (!s) {
        s = std::make_unique<qv::cloudsim::CloudServer>(
            qv::cloudsim::Options{qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        std::string error;
        if (!s->start(&error)) ADD_FAILURE() << error;
    }
    return *s;
}

// Without a fullname the key is left out. The browser then answers with the title as the folder's
// name, which the Dropbox test checks.
QVariantMap folder(const char* id, const char* path, const char* title, bool children = true,
                   bool selectable = true, const char* fullname = nullptr) {
    QVariantMap m{{"child_id", id},
                  {"child_path", path},
                  {"child_title", title},
                  {"child_has_children", children},
                  {"child_selectable", selectable}};
    if (fullname) m.insert("child_fullname", fullname);
    return m;
}

// The default currentID is a null QString, which still makes a valid QVariant, so "current_id" is
// written with an empty value. Passing QVariant() is what leaves the key out, and the drive test
// depends on that difference.
QByteArray level(const char* service, const QVariantList& folders, const QVariant& currentID = QString(),
                 const char* parentID = "", const char* parentPath = "") {
    QVariantMap m{{"external_service", service},
                  {"parent_id", parentID},
                  {"parent_path", parentPath},
                  {"category", folders}};
    if (currentID.isValid()) m.insert("current_id", currentID);
    return QJsonDocument::fromVariant(m).toJson(QJsonDocument::Compact);
}

// A null list gives an empty result, so a column that is not there fails the comparison instead of
// crashing the test.
QStringList titles(QListWidget* list) {
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What the folder requests asked for, as "id|path|business".
QStringList asked() {
    QStringList out;
    // The log holds what came in since it was last cleared. A request by path alone reads
    // "|/Work|false" and one by id alone "10||false". Decoding turns the %2F of a path back into a
    // slash.
    for (const auto& r : server().requests("/api/v5/hierarchyinfo")) {
        const QUrlQuery form(QString::fromUtf8(r.body));
        out << form.queryItemValue("folder_id", QUrl::FullyDecoded) + "|" +
                   form.queryItemValue("external_folder_path", QUrl::FullyDecoded) + "|" +
                   form.queryItemValue("for_business_mode");
    }
    return out;
}

// Collects what the sheet hands to its completion. block() captures the address of this object, so
// an Answer must not be copied or moved after that, and it has to live as long as the sheet may
// still call it.
struct Answer {
    // The code starts at 0 and would not show by itself that an answer came, so the tests wait for
    // the count of calls.
    int code = 0, calls = 0;
    std::optional<QString> id, name, path;
    bool business = false;
    Controller::Completed block() {
        return [this](int rc, const std::optional<QString>& i, const std::optional<QString>& n,
                      const std::optional<QString>& p, bool b) {
            code = rc;
            id = i;
            name = n;
            path = p;
            business = b;
            ++calls;
        };
    }
};

class FolderBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("qvcloud_dialogs_folder_tests");
        qv::testing::useGoldenFont();
        // The store is replaced before the account's tokens are written further down, so what this
        // program keeps in the keychain stays in memory.
        qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
        const QString config =
            QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
        QDir().mkpath(config);
        // Asking for baseUrl() is the first use of server() and starts it, so its address can be
        // written here. The authority's certificate goes along with it for the connection to the
        // test server.
        ASSERT_TRUE(qv::plist::writePlist(
            config + "/CloudInfo.plist",
            QVariantMap{{"CloudURL", QString::fromStdString(server().baseUrl())},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(server().authorityPem())},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret}},
            qv::plist::Format::Xml));
        const auto [access, refresh] = server().issueTokens();
        const QString base = QString::fromStdString(server().baseUrl());
        ASSERT_TRUE(c::QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        // The cloud, region and authorization addresses are all the same base, so the one test
        // server answers for all three. The tokens were issued by that server, and the account
        // counts as signed in without going through a sign-in.
        ASSERT_TRUE(c::QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {c::QCLOUDINFO_KEY_QCLOUDURL, base},
                        {c::QCLOUDINFO_KEY_USERLOCALE, "en_US"},
                        {c::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                        {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {c::QCLOUDINFO_KEY_REGIONURL, base},
                        {c::QCLOUDINFO_KEY_AUTHURL, base}}));
        acc::useHomeApplicationBuild();
        // This comes after both the configuration and the account have been written. A result of 0
        // means success.
        ASSERT_EQ(acc::initRestFrmwk(1, {}), 0);
        acc::QCloudController::shared().qvhQCManager = c::QVDazuQCloudController::qCloudShareManager();
    }
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        // The server outlives each test, so levels and requests of an earlier one would otherwise
        // show up in this one's columns and in asked().
        server().clearFolders();
        server().clearRequests();
        // The hook captures this fixture, and TearDown has to take it out again before the fixture
        // is destroyed.
        acc::QCloudController::applicationHooks().showWarning = [this](const QString& m) { warnings << m; };
        parent = std::make_unique<QWidget>();
        parent->resize(700, 500);
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    }
    // The shared controller outlives the test. Its sheet must be gone before the parent window is
    // destroyed, and before the next test opens it again. endSheet() does not call the completion,
    // which matters because the test's local Answer no longer exists by now.
    void TearDown() override {
        Controller::sharedController().endSheet();
        waitFor([] { return !Controller::sharedController().isVisible(); });
        acc::QCloudController::applicationHooks() = {};
    }
    // qWaitFor keeps the event loop running, so replies arrive and columns fill while it waits. It
    // returns as soon as the condition holds, and false when the bound is reached.
    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, qv::testing::programBoundMs(10000));
    }
    static Controller& sheet() { return Controller::sharedController(); }
    // Waits until column `n` shows `count` rows and no level is loading.
    static bool columnShows(int n, int count) {
        // Loading is asked about first, so a count seen halfway through a load is not accepted.
        // The column may not exist yet and is checked before it is counted.
        return waitFor([&] {
            return !sheet().loadingData() && sheet().column(n) && sheet().column(n)->count() == count;
        });
    }
    static void click(int column, int row) {
        QListWidget* list = sheet().column(column);
        // A fatal failure in a helper leaves the helper alone. The calling test goes on to its
        // next wait.
        ASSERT_TRUE(list);
        const QRect cell = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    std::unique_ptr<QWidget> parent;
    QStringList warnings;
};

TEST_F(FolderBrowser, TheBestRowKeysAndGreyImages) {
    EXPECT_EQ(Controller::getColumnKeyWithColumn(3), "Column_3");
    EXPECT_EQ(Controller::getColumnWithKey("Column_12"), 12);
    EXPECT_EQ(Controller::commonPrefixLengthBetween("abc", "abd"), 2);
    EXPECT_EQ(Controller::commonPrefixLengthBetween("", "abd"), 0);
    // The rows are 0 to 3 in this order. "a1" has no children, so the prefix rule and the fallback
    // pass over it, and "q" is the one folder with a full name.
    const acc::QCFolderInfo info(QVariantMap{
        {"category", QVariantList{folder("a1", "", "A", false), folder("b", "", "B"), folder("zz9", "", "Z"),
                                  folder("q", "", "Q", true, true, "Target")}}});
    struct Row {
        const char* folderID;
        int row;
    };
    // Traced for "zz1": it shares two characters with "zz9" and none with "b" or "q", so row 2
    // wins. "nothing" shares none with any of the three, and the first folder with children is at
    // row 1, not 0.
    for (const Row& r : {Row{"a1", 0},       // the id itself, even without children
                         Row{"Target", 3},   // the full name
                         Row{"b/c/d", 1},    // a folder with children whose id is a prefix
                         Row{"zz1", 2},      // the longest common prefix among folders with children
                         Row{"nothing", 1}}) // the first folder with children
        EXPECT_EQ(Controller::findBestRowInFolderInfo(info, r.folderID), r.row) << r.folderID;
    // The single folder neither matches "y" nor has children, so even the fallback finds no row
    // and the result is -1.
    EXPECT_EQ(
        Controller::findBestRowInFolderInfo(
            acc::QCFolderInfo(QVariantMap{{"category", QVariantList{folder("x", "", "X", false)}}}), "y"),
        -1);

    // The left half is opaque blue and the right half stays clear, which gives one pixel of each
    // kind to check.
    QPixmap image(4, 4);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.fillRect(0, 0, 2, 4, Qt::blue);
    }
    const QImage grey = Controller::grayImageFromImage(image).toImage();
    // The colour is replaced and not desaturated: blue turns into exactly Qt::gray, where its own
    // brightness by qGray would be 39.
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(grey.pixelColor(3, 3).alpha(), 0) << "a clear pixel stays clear";
    EXPECT_EQ(d::QVMCBrowserCell::cellImage(QPixmap(40, 40)).size(), QSize(16, 16));
}

// An empty service name is refused through the return value alone. The completion is not called,
// so a caller that waits for it has to look at the result first.
TEST_F(FolderBrowser, WithoutAServiceNothingIsShown) {
    Answer answer;
    EXPECT_FALSE(
        sheet().beginSheetWithModalWindow(parent.get(), "", std::nullopt, std::nullopt, 0, answer.block()));
    EXPECT_FALSE(sheet().isVisible());
    EXPECT_EQ(answer.calls, 0);
}

TEST_F(FolderBrowser, DropboxLoadsEachLevelByPathAndReturnsTheChosenFolder) {
    // The arguments are the service, the business mode, the folder's id and its path, then the
    // answer to give. Empty id and path stand for the top level.
    server().setFolderLevel(
        "dropbox", false, "", "",
        level("Dropbox", {folder("id:1", "/Work", "Work"), folder("id:2", "/Old", "Old", false, false),
                          folder("id:3", "/Notes", "Notes", false)}));
    // This level is stored under its path with an empty id, so a request that also sent "id:1"
    // would not match it.
    server().setFolderLevel("dropbox", false, "", "/Work",
                            level("Dropbox", {folder("id:4", "/Work/2026", "2026", false)}));
    Answer answer;
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "Dropbox", std::nullopt, std::nullopt, 0,
                                                  answer.block()));
    ASSERT_TRUE(columnShows(0, 3));
    EXPECT_EQ(titles(sheet().column(0)), (QStringList{"Work", "Old", "Notes"}));
    EXPECT_EQ(sheet().column(0)->item(1)->foreground().color(), QColor(Qt::gray)) << "not selectable";
    EXPECT_FALSE(sheet().selectButton->isEnabled());

    // A folder that cannot be selected still takes the click and becomes the selected path. What
    // it does not do is enable the button.
    click(0, 1);
    ASSERT_TRUE(waitFor([] { return sheet().selectedPath() == "/Old"; }));
    EXPECT_FALSE(sheet().selectButton->isEnabled()) << "an unselectable folder cannot be chosen";
    click(0, 0);
    ASSERT_TRUE(columnShows(1, 1));
    EXPECT_EQ(titles(sheet().column(1)), QStringList{"2026"});
    click(1, 0);
    // Both conditions are needed: the path shows that the click has arrived, and the button that
    // the folder may be chosen.
    ASSERT_TRUE(
        waitFor([] { return sheet().selectedPath() == "/Work/2026" && sheet().selectButton->isEnabled(); }));
    EXPECT_EQ(asked(), (QStringList{"||false", "|/Work|false"})) << "Dropbox folders go by path alone";

    // Going back to a folder opened before takes its level from what this opening has loaded.
    click(0, 0);
    ASSERT_TRUE(columnShows(1, 1));
    // Still the two requests from before, for the top level and for "/Work".
    EXPECT_EQ(asked().size(), 2);
    click(1, 0);
    ASSERT_TRUE(waitFor([] { return sheet().selectButton->isEnabled(); }));
    QTest::mouseClick(sheet().selectButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.code, d::kFolderSelected);
    // The answer carries the id as well, although the levels of this service were requested by
    // path.
    EXPECT_EQ(answer.id, QString("id:4"));
    EXPECT_EQ(answer.name, QString("2026")) << "the title where there is no full name";
    EXPECT_EQ(answer.path, QString("/Work/2026"));
    EXPECT_FALSE(answer.business);
    EXPECT_FALSE(sheet().isVisible());
}

TEST_F(FolderBrowser, ADoubleClickFetchesTheLevelAgain) {
    server().setFolderLevel("box", false, "", "", level("box", {folder("10", "", "Shared")}));
    // Here the level is stored under the id with an empty path, the opposite of the Dropbox
    // levels.
    server().setFolderLevel("box", false, "10", "", level("box", {folder("11", "", "Inside", false)}));
    Answer answer;
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "box", std::nullopt, std::nullopt, 0,
                                                  answer.block()));
    ASSERT_TRUE(columnShows(0, 1));
    click(0, 0);
    ASSERT_TRUE(columnShows(1, 1));
    EXPECT_EQ(asked(), (QStringList{"||false", "10||false"})) << "box folders go by id alone";
    // The server's answer for folder 10 changes after it has been loaded once. A level kept from
    // before would still show one row, so two rows below prove a new request.
    server().setFolderLevel(
        "box", false, "10", "",
        level("box", {folder("11", "", "Inside", false), folder("12", "", "New", false)}));
    QListWidget* top = sheet().column(0);
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, {}, top->visualItemRect(top->item(0)).center());
    ASSERT_TRUE(columnShows(1, 2));
    EXPECT_EQ(titles(sheet().column(1)), (QStringList{"Inside", "New"}));
    QTest::mouseClick(sheet().cancelButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
    // Cancel does call the completion, once, with its own code and without an id. That is the
    // difference from endSheet(), which calls nothing.
    EXPECT_EQ(answer.code, d::kFolderCancelled);
    EXPECT_FALSE(answer.id.has_value());
}

TEST_F(FolderBrowser, EvernoteListsPersonalThenBusinessNotebooksAndLoadsNothingBelow) {
    server().setFolderLevel("evernote", false, "", "",
                            level("Evernote", {folder("p1", "", "Diary"), folder("p2", "", "Recipes")}));
    // The business notebooks are a separate top level on the server, told apart from the personal
    // ones by the second argument.
    server().setFolderLevel("evernote", true, "", "", level("Evernote", {folder("b1", "", "Team")}));
    Answer answer;
    // The 1 before the completion, where the other tests pass 0, makes the sheet ask for the
    // business notebooks as well.
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "Evernote", std::nullopt, std::nullopt, 1,
                                                  answer.block()));
    ASSERT_TRUE(columnShows(0, 3));
    // The business level is requested first but listed last, so the rows do not follow the order
    // of the requests. The suffix is added by the browser, as the server sends just "Team".
    EXPECT_EQ(titles(sheet().column(0)), (QStringList{"Diary", "Recipes", "Team( for Business )"}));
    EXPECT_EQ(asked(), (QStringList{"||true", "||false"}));
    click(0, 0);
    // A click on a notebook still opens a second column, so the column count shows that the click
    // was handled even though no request follows.
    const auto idle = [] {
        return waitFor([] { return sheet().columnCount() == 2 && !sheet().loadingData(); });
    };
    ASSERT_TRUE(idle());
    QListWidget* top = sheet().column(0);
    // A double click fetches again for box. Here it must not cause a request either, which the
    // count of two below confirms.
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, {}, top->visualItemRect(top->item(0)).center());
    ASSERT_TRUE(idle());
    click(0, 2);
    // These folders have no path, so the selected path falls back to the text of the row, suffix
    // included.
    ASSERT_TRUE(waitFor([] { return sheet().selectedPath() == "Team( for Business )"; }))
        << sheet().selectedPath().toStdString();
    ASSERT_TRUE(waitFor([] { return sheet().selectButton->isEnabled() && !sheet().loadingData(); }));
    EXPECT_EQ(asked().size(), 2) << "nothing is loaded below Evernote's notebooks";
    QTest::mouseClick(sheet().selectButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
    // The id comes back as the server sent it, without the suffix of the title. The business flag
    // tells the opener which of the two lists it belongs to.
    EXPECT_EQ(answer.id, QString("b1"));
    EXPECT_TRUE(answer.business);
}

TEST_F(FolderBrowser, ATopLevelWithoutCurrentIdShowsItsParentAndShoeboxedStopsThere) {
    // No "current_id": the parent of the first folder, "/" for an empty path.
    server().setFolderLevel("drive", false, "", "", level("drive", {folder("d1", "/a", "A")}, QVariant()));
    server().setFolderLevel("drive", false, "d1", "/a", level("drive", {}, QString(), "root", ""));
    Answer answer;
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "drive", std::nullopt, std::nullopt, 0,
                                                  answer.block()));
    ASSERT_TRUE(columnShows(0, 1));
    EXPECT_EQ(titles(sheet().column(0)), QStringList{"/"});
    sheet().endSheet();
    ASSERT_TRUE(waitFor([] { return !sheet().isVisible(); }));
    EXPECT_EQ(answer.calls, 0) << "a sheet ended from outside calls nothing";

    // The drive requests are dropped so that the count of two at the end covers Shoeboxed alone.
    server().clearRequests();
    server().setFolderLevel("shoeboxed", false, "", "", level("shoeboxed", {folder("s1", "/r", "Receipts")}));
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "Shoeboxed", std::nullopt, std::nullopt, 0,
                                                  answer.block()));
    ASSERT_TRUE(columnShows(0, 1));
    click(0, 0);
    // An empty second column could also be one that is still loading, so the test waits for the
    // load to finish before it counts the rows.
    ASSERT_TRUE(waitFor([] { return sheet().columnCount() == 2 && !sheet().loadingData(); }));
    EXPECT_EQ(sheet().column(1)->count(), 0) << "Shoeboxed folders have no levels below";
    EXPECT_EQ(asked().size(), 2) << "the level was asked for and its answer put aside";
}

TEST_F(FolderBrowser, OpeningGoesDownToTheConfiguredFolder) {
    // Opening at "g2-x" is traced like this: at the top no id is equal, but "g2" is a prefix of
    // it, so row 1 is taken. In the level below "g2" the id itself stands at row 1, and the search
    // ends there.
    server().setFolderLevel("googledrive", false, "", "",
                            level("googledrive", {folder("g1", "", "Docs"), folder("g2", "", "Photos")}));
    // The configured folder needs an answer of its own on the server. The name "gone" further down
    // has none, and that is what leads to the warning.
    server().setFolderLevel("googledrive", false, "g2-x", "", level("googledrive", {}));
    server().setFolderLevel(
        "googledrive", false, "g2", "",
        level("googledrive", {folder("g2-a", "", "2025", false), folder("g2-x", "", "2026", false)}));
    Answer answer;
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "googledrive", QString("g2-x"), std::nullopt,
                                                  0, answer.block()));
    ASSERT_TRUE(columnShows(1, 2));
    // Waited for separately, because the column can be filled before its row is selected.
    ASSERT_TRUE(waitFor([] { return sheet().selectedRowInColumn(1) == 1; }));
    EXPECT_EQ(sheet().selectedRowInColumn(0), 1);
    ASSERT_TRUE(
        waitFor([] { return sheet().selectedPath() == "2026" && sheet().selectButton->isEnabled(); }));
    QTest::mouseClick(sheet().selectButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.id, QString("g2-x"));

    // A configured folder the service no longer has: its error is shown and the top level stays.
    server().clearRequests();
    // Cleared so that the wait below can end just for a warning of this second opening.
    warnings.clear();
    ASSERT_TRUE(sheet().beginSheetWithModalWindow(parent.get(), "googledrive", QString("gone"), std::nullopt,
                                                  0, answer.block()));
    ASSERT_TRUE(columnShows(0, 2));
    ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty(); }));
    // By prefix alone "gone" would still match a row, since "g1" and "g2" share its first letter.
    // After the error no row is taken, and the sheet stays at one column with nothing selected.
    EXPECT_EQ(sheet().selectedColumn(), -1);
    EXPECT_EQ(sheet().columnCount(), 1);
}

TEST_F(FolderBrowser, LooksAsItsPicturesInLightDarkAndArabic) {
    struct Look {
        const char* name;
        bool dark, arabic;
    };
    server().setFolderLevel(
        "dropbox", false, "", "",
        level("Dropbox", {folder("id:1", "/Work", "Work"), folder("id:2", "/Old", "Old", false, false),
                          folder("id:3", "/Notes", "Notes", false)}));
    server().setFolderLevel("dropbox", false, "", "/Work",
                            level("Dropbox", {folder("id:4", "/Work/2026", "2026", false)}));
    // The palette and the default locale belong to the whole process, so both are set back after
    // the loop for the tests that follow.
    const QPalette before = QApplication::palette();
    // The dark and the Arabic look each change one thing against the first, so a picture that
    // differs points to either the colours or the direction.
    for (const Look& look : {Look{"folder-browser", false, false}, Look{"folder-browser-dark", true, false},
                             Look{"folder-browser-arabic", false, true}}) {
        QPalette palette = qv::testing::windowPalette(look.dark);
        // The lists paint with Base and Text, so these two are set on top of the window palette.
        palette.setColor(QPalette::Base, look.dark ? QColor(30, 30, 30) : QColor(Qt::white));
        palette.setColor(QPalette::Text, look.dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
        QLocale::setDefault(look.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                        : QLocale(QLocale::English));
        // A sheet of its own: the interface's direction is taken when the sheet is made.
        auto* browser = new Controller;
        Answer answer;
        ASSERT_TRUE(browser->beginSheetWithModalWindow(parent.get(), "Dropbox", std::nullopt, std::nullopt, 0,
                                                       answer.block()));
        ASSERT_TRUE(waitFor([&] {
            return !browser->loadingData() && browser->column(0) && browser->column(0)->count() == 3;
        }));
        EXPECT_EQ(browser->layoutDirection(), look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QListWidget* top = browser->column(0);
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, top->visualItemRect(top->item(0)).center());
        // The level below "/Work" must have arrived and the selection must be in place before the
        // picture is taken, or it would show the sheet halfway through a load.
        ASSERT_TRUE(waitFor([&] {
            return !browser->loadingData() && browser->column(1) && browser->column(1)->count() == 1 &&
                   browser->selectedPath() == "/Work";
        })) << look.name;
        // The sheet is grabbed anew through the callback while the comparison waits for it to
        // settle. The name of the look picks the stored picture.
        qv::testing::compareWithGoldenOnceSettled([&] { return browser->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), look.name);
        // Cancelling calls the completion, so it has to happen while this round's Answer is still
        // alive. The browser was made without a parent and is deleted by hand.
        browser->cancelButtonAction();
        delete browser;
    }
    QLocale::setDefault(QLocale(QLocale::English));
    QApplication::setPalette(before);
}

} // namespace
