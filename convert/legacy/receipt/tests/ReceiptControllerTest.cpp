// The controller the conversion engine calls, offscreen: the entry runs on a thread of its own as
// the engine runs it, the main thread runs the progress window, and the alerts are recorded. The
// given folder is compared with a copy taken before, file by file, with cmp.
#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRDBManager.h"
#include "convert/legacy/receipt/QVRDatabaseController.h"
#include "qv/testing/ProgramBounds.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/ReceiptDatabase.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

using namespace qv::convert::receipt;

namespace {

// Calls migrationDataBaseIfNeeded() on real folders and checks what it returns, shows and leaves
// on disk. make() builds a database of a chosen version and copies the folder to pristine, so it
// has to run before expectSameTree(folder, pristine). run() then calls the entry on a worker
// thread while the main thread turns an event loop; the worker waits on a semaphore until a skip
// or resume callback releases it. The application, alert presenter, free-byte override and
// database manager are shared by the whole process, so TearDown() resets the last three between
// tests.
QApplication& app() {
    // QApplication keeps a reference to argc and uses argv later, so these have to live as long as
    // the application does, hence the statics.
    static int argc = 1;
    static char name[] = "qvconvertreceipt_controller_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Columns come back joined by "|" and rows by line breaks, the form the expected strings use. The
// shell opens the file read-only, so a check cannot alter the database it looks at.
QString sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", db, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every file below `a` is the same, by cmp, as the one at the same place below `b`, and both
// hold the same names.
void expectSameTree(const QString& a, const QString& b) {
    QStringList names;
    // Hidden files are listed too, so a dotted leftover in the given folder fails the comparison.
    QDirIterator it(a, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(a).relativeFilePath(it.next());
    QStringList other;
    QDirIterator jt(b, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (jt.hasNext())
        other << QDir(b).relativeFilePath(jt.next());
    // QDirIterator promises no order, so both lists are sorted before they are compared.
    names.sort();
    other.sort();
    EXPECT_EQ(names, other);
    for (const QString& n : names) {
        // cmp exits with 0 only for equal bytes; a difference, a file absent from b or a cmp that
        // cannot start gives another code.
        const int code = QProcess::execute("cmp", {"-s", QDir(a).filePath(n), QDir(b).filePath(n)});
        EXPECT_EQ(code, 0) << n.toStdString();
    }
}

// What one run() gave: the entry's return value, the folder path it wrote out, and how often it
// called skip and resume.
struct Outcome {
    bool result = false;
    QString work;
    int skips = 0;
    int resumes = 0;
};

class ReceiptController : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto recorder = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The pointer is taken before the move, because the recorder belongs to the presenter slot
        // afterwards and the tests still read the alerts through it.
        alerts = recorder.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(recorder));
        root = QString::fromStdString(qv::testing::makeTempDir("receiptctl"));
        folder = root + "/Receipts";
    }
    void TearDown() override {
        // This also runs after a failed ASSERT, so an override set halfway through a test cannot
        // reach the next one.
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setFreeBytesOverrideForTests(std::nullopt);
        QVRDBManager::sharedDBManager().close();
    }
    void make(const QString& version) {
        QString error;
        ASSERT_TRUE(qv::testing::makeReceiptDatabase(folder + "/qvrdat/receipt.qvrd", version,
                                                     qv::testing::standardReceiptContent(version),
                                                     folder + "/qvrimg/body", &error))
            << error.toStdString();
        pristine = root + "/pristine";
        QDir().mkpath(pristine);
        // The "/." makes cp place the folder's contents, hidden files included, directly in
        // pristine and not in a subfolder, so relative paths match.
        ASSERT_EQ(QProcess::execute("cp", {"-a", folder + "/.", pristine}), 0);
    }
    // Runs the entry as the engine does: on its own thread, waiting for each piece of main-thread
    // work to call skip or resume.
    Outcome run(const QString& path) {
        Outcome out;
        std::counting_semaphore<8> answered(0);
        bool finished = false;
        QEventLoop loop;
        // The lambda captures locals by reference, which holds because the thread is joined before
        // run() returns.
        std::thread engine([&] {
            QVRDatabaseController controller;
            out.result = controller.migrationDataBaseIfNeeded(
                path, &out.work, [&] { ++out.skips, answered.release(); },
                [&] { ++out.resumes, answered.release(); }, [&] { answered.acquire(); }, nullptr);
            // Sent through the main queue, so finished is written and read on the main thread only
            // and the loop is ended from there.
            qv::mainQueueAsync([&] {
                finished = true;
                loop.quit();
            });
        });
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, [&] { loop.quit(); });
        bound.start(qv::testing::programBoundMs(120000));
        loop.exec();
        EXPECT_TRUE(finished) << "the entry did not return within the bound";
        // After a timeout the worker may still be blocked in the wait callback. Releasing eight,
        // the semaphore's maximum, lets it go on so that join() can return.
        if (!finished) answered.release(8);
        engine.join();
        return out;
    }
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QString root, folder, pristine;
};

TEST_F(ReceiptController, ACurrentDatabaseIsReadWhereItIs) {
    make("5.0.0");
    const Outcome out = run(folder);
    EXPECT_TRUE(out.result);
    // No copy is made for a current version: the work path is the given folder itself, and neither
    // callback is called.
    EXPECT_EQ(out.work, folder);
    EXPECT_EQ(out.skips + out.resumes, 0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    expectSameTree(folder, pristine);
}

TEST_F(ReceiptController, AnOlderDatabaseIsUpgradedInACopyAndTheFolderStaysAsItWas) {
    make("4.0.0");
    const Outcome first = run(folder);
    EXPECT_TRUE(first.result);
    EXPECT_EQ(first.work, folder + "_verup");
    EXPECT_EQ(first.resumes, 1);
    EXPECT_EQ(first.skips, 0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_EQ(sqlite(first.work + "/qvrdat/receipt.qvrd", "select DBVersion from Version;"), "5.0.0");
    EXPECT_EQ(sqlite(first.work + "/qvrdat/receipt.qvrd", "select count(*) from Receipt;"), "5");
    expectSameTree(folder, pristine);

    const Outcome second = run(folder);
    EXPECT_TRUE(second.result);
    // The first run's "_verup" folder still exists, so the second run takes the next name,
    // "_verup_1", and does not reuse or overwrite it.
    EXPECT_EQ(second.work, folder + "_verup_1");
    expectSameTree(folder, pristine);
}

TEST_F(ReceiptController, RefusalsShowTheirMessageAndSkip) {
    // A null version makes no database and passes an empty path; freeBytes, when set, replaces the
    // measured free disk space.
    struct Case {
        QString version; // empty path when null
        std::optional<qint64> freeBytes;
        QString key;
        int skips;
    };
    // 6.0.0 is newer than the current 5.0.0, 3.0.0 needs an upgrade but has just 1000 bytes free,
    // and the last case has no path. The disk refusal is the one that calls skip twice.
    for (const Case& c :
         {Case{"6.0.0", {}, "IDS_MSG_ERR_9153", 1}, Case{"3.0.0", 1000, "IDS_MSG_ERR_9105", 2},
          Case{QString(), {}, "IDS_MSG_ERR_9135", 1}}) {
        SCOPED_TRACE(c.key.toStdString());
        // The recorder keeps the alerts of earlier cases, so each case is measured from the count
        // before it.
        const int before = int(alerts->alerts().size());
        // Clears the former case's database and pristine copy, which cp would otherwise merge with
        // the new one.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        if (!c.version.isNull()) make(c.version);
        setFreeBytesOverrideForTests(c.freeBytes);
        const Outcome out = run(c.version.isNull() ? QString() : folder);
        setFreeBytesOverrideForTests(std::nullopt);
        EXPECT_FALSE(out.result);
        EXPECT_EQ(out.skips, c.skips);
        EXPECT_EQ(out.resumes, 0);
        ASSERT_EQ(alerts->alerts().size(), before + 1);
        EXPECT_EQ(alerts->alerts().last().key, c.key);
        EXPECT_EQ(alerts->alerts().last().hasHelp(), c.key == "IDS_MSG_ERR_9135");
        if (!c.version.isNull()) expectSameTree(folder, pristine);
    }
}

TEST_F(ReceiptController, CancelStopsSilently) {
    make("4.0.0");
    auto* progress = QVRProgressWindowController::sharedController();
    // With progress as context object, the click runs in the thread that object lives in,
    // whichever thread emits the signal.
    const auto connection = QObject::connect(progress, &QVRProgressWindowController::migrationStarted,
                                             progress, [progress] { progress->btnStopMigration->click(); });
    const Outcome out = run(folder);
    // The shared controller outlives this test; a connection left on it would cancel upgrades in
    // later tests too.
    QObject::disconnect(connection);
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.skips, 1);
    EXPECT_EQ(out.resumes, 0);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    expectSameTree(folder, pristine);
    // The copy was put back as it was before the upgrade began.
    EXPECT_EQ(sqlite(out.work + "/qvrdat/receipt.qvrd", "select DBVersion from Version;"), "4.0.0");
}

TEST(ReceiptMessages, TextsByCode) {
    int code = 0;
    // The number is right-aligned to four places, so 0 gets three blanks before it, while 12345 is
    // longer and is shown whole.
    EXPECT_EQ(QVRMessage::messageText(code), "Undefined Err:   0");
    code = 12345;
    EXPECT_EQ(QVRMessage::messageText(code), "Undefined Err:12345");
    code = 9000;
    // The code is passed by reference and may be replaced: 9000 with a last argument of -1 becomes
    // 9139, and the caller sees the new value.
    EXPECT_EQ(QVRMessage::messageText(code, {}, -1), QVRgetLocalString("IDS_MSG_ERR_9139"));
    EXPECT_EQ(code, 9139);
    // The sign is ignored in the lookup: -9105 gives the text of 9105.
    code = -9105;
    EXPECT_EQ(QVRMessage::messageText(code), QVRgetLocalString("IDS_MSG_ERR_9105"));
}

} // namespace
