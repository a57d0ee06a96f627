// The card store controller on stores the generator makes in each layout. The entry runs on a
// thread of its own as the engine runs it, the main thread runs the progress window offscreen, and
// the alerts are recorded. The given folder is compared with a copy taken before, file by file
// with cmp; the upgraded work file is read with sqlite3 and the card readers.
#include "convert/legacy/cards/NMDatabaseController.h"
#include "convert/engine/QVHCNomiroDB.h"
#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/cards/NMMessage.h"
#include "convert/legacy/cards/NMNetDBLockController.h"
#include "convert/legacy/receipt/QVRCommon.h"
#include "qv/testing/ProgramBounds.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/CardStore.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

using namespace qv::convert::cards;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvconvertcards_controller_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

QString sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", db, sql});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// The files below a folder, by relative name, without the lock file the controller keeps there.
QStringList filesBelow(const QString& root) {
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString n = QDir(root).relativeFilePath(it.next());
        if (n != ".NMLock.nmlk") names << n;
    }
    names.sort();
    return names;
}

void expectSameTree(const QString& a, const QString& b) {
    const QStringList names = filesBelow(a);
    EXPECT_EQ(names, filesBelow(b));
    for (const QString& n : names)
        EXPECT_EQ(QProcess::execute("cmp", {"-s", QDir(a).filePath(n), QDir(b).filePath(n)}), 0)
            << n.toStdString();
}

struct Outcome {
    bool result = false;
    QString work;
    int skips = 0;
    int resumes = 0;
};

class CardController : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto recorder = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = recorder.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(recorder));
        root = QString::fromStdString(qv::testing::makeTempDir("cardctl"));
        NMNetDBLockController::setDbOpenMode(0);
    }
    void TearDown() override {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::convert::receipt::setFreeBytesOverrideForTests(std::nullopt);
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            holder.waitForFinished(qv::testing::programBoundMs(30000));
        }
    }
    // Makes a store and a copy of it to compare with.
    // `fileAs` renames the store's SQLite file (a "cxdb" folder whose Nomiro1.sqldb has no version
    // table).
    QString make(const QString& name, int layout, const qv::testing::CardStoreContent& content,
                 const QString& fileAs = {}) {
        const QString folder = root + '/' + name;
        QString error;
        EXPECT_TRUE(qv::testing::makeCardStore(folder, layout, content, &error)) << error.toStdString();
        if (!fileAs.isEmpty()) {
            EXPECT_TRUE(
                QFile::rename(folder + '/' + qv::testing::cardStoreFileName(layout), folder + '/' + fileAs));
        }
        pristine = root + "/pristine-" + name;
        QDir().mkpath(pristine);
        EXPECT_EQ(QProcess::execute("cp", {"-a", folder + "/.", pristine}), 0);
        return folder;
    }
    // Runs the entry as the engine does, on its own thread, each hand-over to the main thread ending
    // in skip or resume; `onWindow` runs on the main thread whenever it is idle meanwhile.
    Outcome run(const QString& path, std::function<void()> onWindow = {}) {
        Outcome out;
        std::counting_semaphore<8> answered(0);
        bool finished = false;
        QEventLoop loop;
        std::thread engine([&] {
            out.result = NMDatabaseController::migrateDatabaseIfNeeded(
                true, path, &out.work, [&] { ++out.skips, answered.release(); },
                [&] { ++out.resumes, answered.release(); }, [&] { answered.acquire(); }, nullptr);
            qv::mainQueueAsync([&] {
                finished = true;
                loop.quit();
            });
        });
        QTimer idle;
        if (onWindow) {
            QObject::connect(&idle, &QTimer::timeout, onWindow);
            idle.start(0);
        }
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(qv::testing::programBoundMs(120000));
        if (!finished) loop.exec();
        idle.stop();
        EXPECT_TRUE(finished) << "the entry did not end within the bound";
        if (!finished) answered.release(4); // let the engine thread end before it is joined
        engine.join();
        return out;
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys << a.key;
        return keys;
    }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QString root, pristine;
    QProcess holder;
};

TEST_F(CardController, AnEmptyFolderIsANewStore) {
    const QString folder = root + "/New";
    ASSERT_TRUE(QDir().mkpath(folder));
    const Outcome out = run(folder);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.work, folder);
    EXPECT_EQ(NMNetDBLockController::dbOpenMode(), 2);
    EXPECT_EQ(qv::Defaults::standard()->value("DB path").toString(), folder);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(CardController, TheNewestLayoutIsReadFromAFreshWorkFile) {
    const QString folder = make("cards.cxdb", 53, qv::testing::standardCardContent(53));
    QFile stale(folder + "/Nomiro_Convert.sqldb");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    const Outcome out = run(folder);
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.work, folder);
    EXPECT_EQ(out.skips + out.resumes, 0);
    EXPECT_EQ(QProcess::execute("cmp", {"-s", folder + "/Nomiro1.sqldb", folder + "/Nomiro_Convert.sqldb"}),
              0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/cards_verup.cxdb"));
    // The lock was released when the entry ended.
    EXPECT_FALSE(NMCheckDBFileLocked(folder + "/.NMLock.nmlk"));
}

// Every older layout is upgraded in a copy; the store stays as it was.
TEST_F(CardController, OlderLayoutsAreUpgradedInACopy) {
    struct Case {
        int layout;
        QString name, copy, fileAs = {};
    };
    ASSERT_TRUE(QDir().mkpath(root + "/taken_verup.cxdb"));
    for (const Case& c :
         {Case{1, "cards.nmdb", "cards_verup.cxdb"}, Case{5, "five", "five_verup.cxdb"},
          Case{51, "fifty.cxdb", "fifty_verup.cxdb"}, Case{1, "taken.nmdb", "taken_verup_1.cxdb"},
          Case{5, "marked.cxdb", "marked_verup.cxdb", "Nomiro1.sqldb"}}) {
        SCOPED_TRACE(c.name.toStdString());
        const QString folder = make(c.name, c.layout, qv::testing::standardCardContent(c.layout), c.fileAs);
        const Outcome out = run(folder);
        ASSERT_TRUE(out.result) << alertKeys().join(',').toStdString();
        EXPECT_EQ(out.work, root + '/' + c.copy);
        EXPECT_EQ(out.resumes, 1);
        EXPECT_EQ(out.skips, 0);
        EXPECT_TRUE(alerts->alerts().isEmpty());
        expectSameTree(folder, pristine);
        EXPECT_FALSE(NMCheckDBFileLocked(folder + "/.NMLock.nmlk"));

        const QString work = out.work + "/Nomiro_Convert.sqldb";
        EXPECT_EQ(sqlite(work, "select ZDATABASE_VERSION, ZDATABASE_NAME, ZPRODUCT_VL from ZVERSION;"),
                  "2|cxdb|V53L10");
        EXPECT_EQ(sqlite(work,
                         "select count(*), sum(ZINPUT_TYPE), sum(ZFIXED_FLAG), count(ZPREVIOUS_CREATOR) "
                         "from ZCARD;"),
                  "6|0|0|0");
        EXPECT_FALSE(QFileInfo::exists(out.work + "/Nomiro_bk.sqldb"));
        if (c.layout == 51) continue; // its own folders and memberships stay as they were
        EXPECT_EQ(sqlite(work, "select count(*) from ZCARD where ZFLAG1 = '1';"), "6");
        EXPECT_EQ(
            sqlite(work,
                   "select ZFOLDER_TYPE, ZFOLDER_LEVEL, ZFOLDER_NAME from ZFOLDER order by ZFOLDER_TYPE;"),
            "1|1|All data\n2|2|Inbox");
        // One membership per card in the Inbox; the deleted card's names the two folders.
        EXPECT_EQ(sqlite(work,
                         "select C.ZCARDID, coalesce(B.ZFOLDER1_NAME, '-'), coalesce(B.ZFOLDER2_NAME, '-') "
                         "from ZCARDBELONG B join ZCARD C on C.Z_PK = B.ZTOCARDRELATION order by C.ZCARDID;"),
                  "C001|-|-\nC002|-|-\nC003|All data|Inbox\nC004|-|-\nC005|-|-\nC006|-|-");
        EXPECT_EQ(sqlite(work, "select count(distinct B.ZFOLDER_ID) from ZCARDBELONG B join ZFOLDER F on "
                               "F.ZFOLDER_ID = B.ZFOLDER_ID where F.ZFOLDER_TYPE = 2;"),
                  "1");
        if (c.layout == 1) {
            // The two-page face file became <uuid>_N1.pdf and <uuid>_N2.pdf; the others only got
            // their page marks and the former connection in flag2.
            const QString face = sqlite(work, "select ZFACE_IMAGE_FILE from ZCARD where ZCARDID='C002';");
            const QString back = sqlite(work, "select ZBACK_IMAGE_FILE from ZCARD where ZCARDID='C002';");
            EXPECT_TRUE(face.endsWith("_N1.pdf") && face.size() == 36 + 7) << face.toStdString();
            EXPECT_EQ(back, face.left(36) + "_N2.pdf");
            EXPECT_EQ(pdfPages(out.work + "/Images/" + face), 1);
            EXPECT_EQ(pdfPages(out.work + "/Images/" + back), 1);
            EXPECT_FALSE(QFileInfo::exists(out.work + "/Images/C002_N1.pdf"));
            EXPECT_EQ(
                sqlite(work,
                       "select ZFACE_IMAGE_PAGE, ZBACK_IMAGE_PAGE, ZOTHER_IMAGE_PAGE, ZFLAG2, ZCONNECTED "
                       "from ZCARD where ZCARDID='C001';"),
                "1|1|1|1|0");
        }
        // The readers find the live cards in the Inbox and the deleted one in the trash.
        qv::convert::QVHCNomiroDB db;
        db.open(work);
        EXPECT_EQ(db.getTotalCardCount(false), 6);
        EXPECT_EQ(db.getTotalCardCount(true), 1);
        qv::convert::SqliteDB::release();
    }
}

TEST_F(CardController, StoresThatCannotBeReadGetTheirMessage) {
    // Newer than this program.
    qv::testing::CardStoreContent newer = qv::testing::standardCardContent(53);
    newer.databaseVersion = 3;
    const QString tooNew = make("new.cxdb", 53, newer);
    Outcome out = run(tooNew);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.work, tooNew);
    EXPECT_EQ(out.skips, 1);
    EXPECT_EQ(alertKeys(), QStringList{"IDS_MSG_ERR_0216"});
    expectSameTree(tooNew, pristine);

    // A SQLite file path over 504 bytes (made at a short path: SQLite itself opens none so long).
    QString deep = root;
    while (QFile::encodeName(deep + "/Nomiro.sqldb").size() <= 504)
        deep += '/' + QString(120, 'd');
    const QString shallow = make("deep.nmdb", 1, qv::testing::standardCardContent(1));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).path()));
    ASSERT_TRUE(QDir().rename(shallow, deep));
    out = run(deep);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ERR_0222");

    // A folder without its SQLite file.
    ASSERT_TRUE(QDir().mkpath(root + "/broken.nmdb/Images"));
    QFile note(root + "/broken.nmdb/Images/x");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    out = run(root + "/broken.nmdb");
    EXPECT_FALSE(out.result);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ERR_0012");
}

TEST_F(CardController, AStoreLockedByAnotherProcess) {
    const QString folder = make("locked.nmdb", 1, qv::testing::standardCardContent(1));
    const QString lock = folder + "/.NMLock.nmlk";
    QFile(lock).open(QIODevice::WriteOnly);
    holder.start("flock", {"-x", lock, "-c", "echo held; exec cat"});
    ASSERT_TRUE(holder.waitForStarted(qv::testing::programBoundMs(30000)));
    ASSERT_TRUE(holder.waitForReadyRead(qv::testing::programBoundMs(30000)))
        << "flock did not report holding the lock";
    const Outcome out = run(folder);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(alertKeys(), QStringList{"IDS_MSG_ERR_0017"});
    EXPECT_FALSE(QFileInfo::exists(root + "/locked_verup.cxdb"));
}

TEST_F(CardController, FailuresOfTheCopy) {
    const QString folder = make("cards.nmdb", 1, qv::testing::standardCardContent(1));
    // Too little disk for the copy.
    qv::convert::receipt::setFreeBytesOverrideForTests(1000);
    Outcome out = run(folder);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(alertKeys(), QStringList{"IDS_MSG_ERR_0011"});
    EXPECT_EQ(out.skips, 2); // the window's end and the message
    qv::convert::receipt::setFreeBytesOverrideForTests(std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(root + "/cards_verup.cxdb"));

    // A stop before the copy's first item: -2007 and nothing of the copy left.
    {
        auto ctl = NMDatabaseController::initDBwithPath(folder);
        ASSERT_TRUE(ctl);
        ctl->setStopRunning(true);
        EXPECT_EQ(ctl->migrateDatabase(), NMCopyStopped);
        EXPECT_EQ(ctl->operationError(), NMCopyStopped);
        EXPECT_TRUE(ctl->workDBFullPath().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(root + "/cards_verup.cxdb"));
    }
    EXPECT_FALSE(NMCheckDBFileLocked(folder + "/.NMLock.nmlk"));

    // Every copy name taken.
    ASSERT_TRUE(QDir().mkdir(root + "/cards_verup.cxdb"));
    for (int n = 1; n <= 9999; ++n)
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("%1/cards_verup_%2.cxdb").arg(root).arg(n)));
    out = run(folder);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ERR_0135");
    expectSameTree(folder, pristine);
}

// A confirmed Cancel during the folder copy stops it, and nothing of the copy is left.
TEST_F(CardController, ACancelDuringTheCopyLeavesNoCopy) {
    qv::testing::CardStoreContent content = qv::testing::standardCardContent(1);
    const QString folder = make("cards.nmdb", 1, content);
    // Enough items that the copy is still going when the click is seen.
    ASSERT_TRUE(QDir().mkpath(folder + "/Files/many"));
    for (int i = 0; i < 300; ++i) {
        QFile f(QStringLiteral("%1/Files/many/%2.txt").arg(folder).arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto* window = NMProgressWindowController::sharedController();
    bool clicked = false;
    alerts->setAnswer(0); // Yes, stop
    const Outcome out = run(folder, [&] {
        if (!clicked && window->isVisible() && window->_btnCancel->isEnabled()) {
            clicked = true;
            window->_btnCancel->click();
        }
    });
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.work, folder);
    EXPECT_EQ(out.skips, 1);
    EXPECT_EQ(alertKeys(), QStringList{"IDS_MSG_ConfirmCancelOperation"}); // no error message
    EXPECT_FALSE(QFileInfo::exists(root + "/cards_verup.cxdb"));
    EXPECT_FALSE(NMCheckDBFileLocked(folder + "/.NMLock.nmlk"));
}

// With 100 cards the rebuild moves the bar from 30 to 90; the newest layout's step takes it to 100.
TEST_F(CardController, ProgressOfTheRebuild) {
    qv::testing::CardStoreContent content;
    for (int i = 1; i <= 100; ++i)
        content.rows.append(
            {"ZCARD", {{"Z_PK", i}, {"ZCARDID", QStringLiteral("K%1").arg(i)}, {"ZFLAG1", "1"}}});
    const QString folder = make("hundred", 5, content);
    auto* window = NMProgressWindowController::sharedController();
    QList<int> values;
    const auto connection =
        QObject::connect(window->_pgiProgressBar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    const Outcome out = run(folder);
    QObject::disconnect(connection);
    ASSERT_TRUE(out.result);
    ASSERT_FALSE(values.isEmpty());
    const qsizetype from = values.indexOf(30);
    ASSERT_GE(from, 0);
    const qsizetype to = values.indexOf(90, from);
    ASSERT_GT(to, from);
    for (qsizetype i = from + 1; i <= to; ++i)
        EXPECT_GE(values[i], values[i - 1]);
    EXPECT_EQ(values.last(), 100);
    EXPECT_EQ(sqlite(out.work + "/Nomiro_Convert.sqldb", "select count(*) from ZCARDBELONG;"), "100");
}

// The data steps on their own: a converted card is left alone, a face file the product made loses
// its back name, an existing version record is reused and refreshed, and the newest columns
// cannot be added twice.
TEST_F(CardController, DataSteps) {
    qv::testing::CardStoreContent content;
    content.rows = {{"ZCARD",
                     {{"Z_PK", 1},
                      {"ZCARDID", "A"},
                      {"ZFLAG1", "1"},
                      {"ZFACE_IMAGE_FILE", "A_N1.pdf"},
                      {"ZFACE_IMAGE_PAGE", 7}}},
                    {"ZCARD",
                     {{"Z_PK", 2},
                      {"ZCARDID", "B"},
                      {"ZFACE_IMAGE_FILE", "B_N1.pdf"},
                      {"ZBACK_IMAGE_FILE", "B_N2.pdf"},
                      {"ZCONNECTED", 3}}},
                    {"ZCARD", {{"Z_PK", 3}, {"ZCARDID", "C"}, {"ZFACE_IMAGE_FILE", "../outside.pdf"}}}};
    content.pictures = {{"A_N1.pdf", 1}, {"B_N1.pdf", 1, "Nomiro"}, {"B_N2.pdf", 1}};
    const QString folder = root + "/steps.nmdb";
    QString error;
    ASSERT_TRUE(qv::testing::makeCardStore(folder, 1, content, &error)) << error.toStdString();
    auto ctl = NMDatabaseController::initDBwithPath(folder);
    ASSERT_TRUE(ctl);
    ASSERT_EQ(ctl->migrateDatabaseToV5(), 0);
    ASSERT_EQ(ctl->saveOldDB(), 0);
    const QString db = folder + "/Nomiro.sqldb";
    EXPECT_EQ(sqlite(db,
                     "select ZCARDID, ZFACE_IMAGE_PAGE, quote(ZBACK_IMAGE_FILE), ZOTHER_IMAGE_PAGE, ZFLAG1, "
                     "ZFLAG2, ZCONNECTED from ZCARD order by Z_PK;"),
              "A|7|NULL||1||\nB|1|''|0|1|3|0\nC|0|NULL||1||0");

    // The rebuild into a work file that has a version record already keeps it and adds the cards.
    ASSERT_TRUE(QFile::rename(db, folder + "/Nomiro_bk.sqldb"));
    const QString work = folder + "/Nomiro_Convert.sqldb";
    {
        auto ctx = NMManagedContext::open(work, NMModel::CardData);
        ASSERT_TRUE(ctx);
        ASSERT_GT(
            ctx->insert("Version", {{"database_name", "old"}, {"database_version", 1}, {"create_Date", 1.0}}),
            0);
        ASSERT_TRUE(ctx->save());
    }
    ASSERT_EQ(ctl->migrateDatabaseToV51L10("Rebuilding"), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "/Nomiro_bk.sqldb"));
    EXPECT_EQ(sqlite(work, "select count(*), max(ZDATABASE_NAME), max(ZCREATE_DATE) from ZVERSION;"),
              "1|old|1");
    ASSERT_EQ(ctl->migrateDatabaseToV53("Finishing", work), 0);
    EXPECT_EQ(sqlite(work, "select ZDATABASE_NAME, ZDATABASE_VERSION, ZCREATE_DATE > 1 from ZVERSION;"),
              "old|2|1");
    ctl->closeDatabase();
    EXPECT_EQ(ctl->migrateDatabaseToV53("Again", work), NMLockedByOther);
    ctl->closeDatabase();
    EXPECT_EQ(ctl->migrateDatabaseToV53("None", folder + "/none.sqldb"), NMMissingArgument);
    EXPECT_EQ(NMDatabaseController::productOSText(encodeSystemVersion(14, 2, 1)), "Mac 14.2.1");
    EXPECT_EQ(NMDatabaseController::productOSText(encodeSystemVersion(10, 15, 7)), "Mac 10.f.7");
    EXPECT_EQ(NMDatabaseController::productOSText(encodeSystemVersion(10, 6, 0)), "Mac 10.6");
}

} // namespace
