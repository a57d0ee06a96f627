// The detail list in the shipped home application: the real program on the test's private bus and X
// server, the real registration engine over the library fixture, the list mode chosen from the
// toolbar. The library's kinds show in their sections; a document row's Delete moves it to the trash,
// the trash row's Put Back and Delete Immediately restore or remove it for good, a row's star makes
// a favourite; each is read back from the store (sqlite3), from the rows the program records as shown
// and from the screen. Skipped without Xvfb or xdotool.
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/CompanionRegistry.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

using qv::testing::daemonPath;
using qv::testing::linesOf;
using qv::testing::tool;
using qv::testing::waitUntil;

namespace {

void stopPeers() {
    for (const char* name : {"QVXPC_PROCESS_DEVICE", "QVXPC_PROCESS_MENUBAR", "QVXPC_PROCESS_QCLOUD"})
        if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
            qv::testing::signalOwnProcess(pid, SIGKILL);
}

// Where the pointer goes on the test's screen (1280 by 800; the home window, 1024 by 768, at 128, 16).
struct Spot {
    int x, y;
};
constexpr Spot kTrashRow{190, 157}, kListModeButton{1009, 67};
// The documents table's first row, and the items of the menus a right click there opens, from the click.
constexpr Spot kFirstDocumentRow{450, 157};
constexpr Spot kDeleteItem{46, 166}, kDeleteImmediatelyItem{60, 12}, kPutBackItem{50, 37};
// The sections' titles.
constexpr const char* kSections[] = {"Documents", "Business Cards", "Receipts", "Photos"};
// The star of the documents table's first row (no favourite), and of its second (a favourite).
constexpr Spot kFirstStar{798, 157}, kSecondStar{798, 181};

class DetailListProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        folder_ = QString::fromStdString(qv::testing::makeTempDir("detailprogram"));
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override {
        if (home_.state() != QProcess::NotRunning) {
            home_.kill();
            home_.waitForFinished(10000);
        }
        engine_.reset();
        stopPeers();
    }
    QString x(QStringList arguments) {
        arguments.prepend(QStringLiteral("xdotool"));
        return tool(arguments);
    }
    void click(Spot s, int button = 1) {
        x({"mousemove", "--sync", QString::number(s.x), QString::number(s.y), "click",
           QString::number(button)});
    }
    // The screen as it is now, kept beside the test's output for a failure's message.
    std::string screen(const char* name) {
        const QString path = folder_ + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        tool({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), path});
        return " (screen: " + path.toStdString() + ")";
    }
    QStringList texts() const { return linesOf(folder_ + QStringLiteral("/window-texts.txt")); }
    QString alerts() const { return linesOf(folder_ + QStringLiteral("/alerts.txt")).join(u'\n'); }
    // The program's windows on screen.
    int windows() {
        return int(x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                       .split(u'\n', Qt::SkipEmptyParts)
                       .size());
    }
    // A right click on `row`, then, once the menu is up, a click on `item` of it.
    void rowMenu(Spot row, Spot item) {
        const int before = windows();
        click(row, 3);
        EXPECT_TRUE(waitUntil([&] { return windows() > before; }, 10000)) << screen("nomenu");
        click({row.x + item.x, row.y + item.y});
    }
    // Whether the star at `s` is drawn filled (a favourite's gold) on the screen as it is now.
    bool starFilled(Spot s) {
        const QString path = folder_ + QStringLiteral("/star.png");
        tool({QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), path});
        const QImage screen(path);
        if (screen.isNull()) return false;
        // Gold somewhere in the star's middle.
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) {
                const QColor c = screen.pixelColor(s.x + dx, s.y + dy);
                if (c.red() > 200 && c.green() > 140 && c.blue() < 90) return true;
            }
        return false;
    }
    QString query(const QString& sql) { return tool({QStringLiteral("sqlite3"), store_, sql}); }
    QString inTrash(const qv::testing::LibraryContent& c) {
        return query(QStringLiteral("SELECT isInTrash FROM Content WHERE title = '%1';").arg(c.title));
    }

    // The library, the engine and the home window in the list mode, its detail tables showing the
    // library's contents.
    void open() {
        qv::Defaults tutorial(QString::fromLatin1(qv::kSuitePrefix) +
                              QStringLiteral(".QuvindraTutorial.plist"));
        tutorial.setValue(QStringLiteral("tutorialVersion"), 1);
        tutorial.setValue(QStringLiteral("tutorialShown"), true);
        tutorial.setValue(QStringLiteral("tutorialSwitch"), false);
        const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
        const QString notices = support + QStringLiteral("/ResidentNotices");
        QDir().mkpath(notices);
        qv::plist::writePlist(notices + QStringLiteral("/WizardStatus.plist"),
                              QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
        QString error;
        auto library = qv::testing::LibraryFixture::make(support, &error);
        ASSERT_TRUE(library) << error.toStdString();
        for (const auto& c : library->listed())
            if (c.title == QStringLiteral("Lease renewal")) chosen_ = c;
        for (const auto& c : library->contents())
            if (c.inTrash) trashed_ = c;
        ASSERT_TRUE(chosen_ && trashed_);
        store_ = library->storePath();
        library.reset();
        // Their extraction finished, so that the engine does not take them up again while the test
        // works.
        ASSERT_NE(query(QStringLiteral("UPDATE Content SET processStatus = 2147745792; SELECT changes();")),
                  QStringLiteral("0"));

        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LAUNCH_REGISTRY", qv::testing::writeHomeCompanionRegistry(folder_));
        environment.insert("QV_ALERT_RECORD", folder_ + QStringLiteral("/alerts.txt"));
        environment.insert("QV_WINDOW_TEXTS_RECORD", folder_ + QStringLiteral("/window-texts.txt"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        home_.setProcessEnvironment(environment);
        home_.setProcessChannelMode(QProcess::ForwardedChannels);
        home_.start(QStringLiteral(QV_DAZU_MAIN_PATH), {});
        ASSERT_TRUE(home_.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return texts().contains(chosen_->title); }, 60000))
            << texts().join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                window_ = x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                              .section(u'\n', -1);
                return !window_.isEmpty();
            },
            30000));
        x({"windowactivate", "--sync", window_});
        // The list mode from the toolbar: the detail tables.
        click(kListModeButton);
        ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Documents")); }, 30000))
            << texts().join(u'\n').toStdString() << screen("listmode");
        // The library's four kinds, each in its section.
        for (const char* section : kSections)
            EXPECT_TRUE(texts().contains(QLatin1String(section))) << section;
    }

    std::optional<qv::testing::LibraryContent> chosen_, trashed_;
    QString folder_, store_, window_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
    QProcess home_;
};

} // namespace

// A document's Delete in its row menu moves it to the trash: the engine stores it there, the document
// table drops its row and the trash's table lists it; Put Back in the trash's row menu brings it back.
TEST_F(DetailListProgram, DeleteAndPutBackFromTheRowMenus) {
    ASSERT_EQ(inTrash(*chosen_), QStringLiteral("0"));
    rowMenu(kFirstDocumentRow, kDeleteItem);
    ASSERT_TRUE(waitUntil([&] { return inTrash(*chosen_) == QStringLiteral("1"); }, 60000))
        << "not in the trash; alerts: " << alerts().toStdString() << screen("delete");
    EXPECT_TRUE(waitUntil([&] { return !texts().contains(chosen_->title); }, 30000))
        << texts().join(u'\n').toStdString() << screen("deleted");
    EXPECT_TRUE(texts().contains(QStringLiteral("Minutes of the spring meeting")));

    click(kTrashRow);
    ASSERT_TRUE(waitUntil(
        [&] { return texts().contains(chosen_->title) && texts().contains(trashed_->title); }, 30000))
        << texts().join(u'\n').toStdString() << screen("trash");
    // The trash lists the newest first: the document just deleted.
    rowMenu(kFirstDocumentRow, kPutBackItem);
    ASSERT_TRUE(waitUntil([&] { return inTrash(*chosen_) == QStringLiteral("0"); }, 60000))
        << "still in the trash; alerts: " << alerts().toStdString() << screen("putback");
    EXPECT_TRUE(waitUntil([&] { return !texts().contains(chosen_->title); }, 30000))
        << texts().join(u'\n').toStdString() << screen("putback-list");
    EXPECT_TRUE(texts().contains(trashed_->title));
    EXPECT_EQ(inTrash(*trashed_), QStringLiteral("1"));
    EXPECT_EQ(alerts(), QString());
}

// Delete Immediately in the trash's row menu asks first (the recorded alert is answered with its first
// button, Delete): the engine removes the content from the store and the trash's table empties.
TEST_F(DetailListProgram, DeleteImmediatelyFromTheTrashRowMenu) {
    click(kTrashRow);
    ASSERT_TRUE(waitUntil([&] { return texts().contains(trashed_->title); }, 30000))
        << texts().join(u'\n').toStdString();
    // The trash holds a document only: the other sections are not shown.
    for (const char* section : kSections)
        EXPECT_EQ(texts().contains(QLatin1String(section)), section == kSections[0]) << section;
    const QString count =
        QStringLiteral("SELECT COUNT(*) FROM Content WHERE title = '%1';").arg(trashed_->title);
    ASSERT_EQ(query(count), QStringLiteral("1"));
    rowMenu(kFirstDocumentRow, kDeleteImmediatelyItem);
    ASSERT_TRUE(waitUntil([&] { return query(count) == QStringLiteral("0"); }, 60000))
        << "still stored; alerts: " << alerts().toStdString() << screen("deleteimmediately");
    EXPECT_TRUE(alerts().startsWith(QStringLiteral("IDS_Confirm_DeleteFileInTrash")))
        << alerts().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !texts().contains(trashed_->title); }, 30000))
        << texts().join(u'\n').toStdString() << screen("deleted");
    EXPECT_EQ(inTrash(*chosen_), QStringLiteral("0"));
}

// The star of a document's row asks the engine: the store keeps the favourite and the row draws its
// star filled; the other rows' stars stay as they were.
TEST_F(DetailListProgram, TheStarOfARowMakesTheContentAFavourite) {
    const QString favourite =
        QStringLiteral("SELECT isFavorite FROM Content WHERE title = '%1';").arg(chosen_->title);
    ASSERT_EQ(query(favourite), QStringLiteral("0"));
    // The program records the list's texts before the screen shows its rows: the favourite's star
    // is waited for on the screen, then the other one is read beside it.
    ASSERT_TRUE(waitUntil([&] { return starFilled(kSecondStar); }, 30000)) << screen("stars");
    ASSERT_FALSE(starFilled(kFirstStar)) << screen("stars");
    click(kFirstStar);
    ASSERT_TRUE(waitUntil([&] { return query(favourite) == QStringLiteral("1"); }, 60000))
        << "no favourite; alerts: " << alerts().toStdString() << screen("star");
    EXPECT_TRUE(waitUntil([&] { return starFilled(kFirstStar); }, 30000)) << screen("star-drawn");
    EXPECT_TRUE(starFilled(kSecondStar));
    EXPECT_EQ(alerts(), QString());
}
