// The viewer as a program: who may start it, one instance per user, and its end with its launcher.

#include "HandOverFixture.h"
#include "StoredContent.h"

#include "qv/Paths.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::archivebrowser {
namespace {

using qv::testing::waitUntil;
// A starting or ending program may be held for many seconds on a loaded machine.
constexpr int kProgramWaitMs = 60000;

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class ArchiveBrowserProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qvarchivebrowser_program_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        ASSERT_TRUE(dir_.isValid());
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
    }
    // The launch registry the viewer reads: bundle identifier -> executable.
    QString registry(const QVariantMap& executables) {
        QJsonObject root;
        for (auto it = executables.begin(); it != executables.end(); ++it)
            root.insert(it.key(), QJsonObject{{"executable", it.value().toString()}});
        const QString path = dir_.filePath(QStringLiteral("registry-%1.json").arg(++registries_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(root).toJson());
        return path;
    }
    void start(QProcess& viewer, const QString& registryPath, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_LAUNCH_REGISTRY", registryPath);
        env.insert("QV_ALERT_RECORD", alerts());
        viewer.setProcessEnvironment(env);
        viewer.start(QStringLiteral(QV_ARCHIVEBROWSER_PATH), arguments);
        ASSERT_TRUE(viewer.waitForStarted(60000));
    }
    QString alerts() const { return dir_.filePath("alerts.txt"); }
    static QString lockHolder() {
        return readAll(QString::fromStdString(qv::paths::runtimeDir()) + "/ArchiveBrowser.lock").trimmed();
    }
    static QStringList workFolders() {
        return QDir(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser")
            .entryList({"ArchiveBrowser-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir_;
    int registries_ = 0;
};

// Started by the earlier manager product, by a program the registry does not know, or with a
// hand-over while the home application is not running: the refusal alert, then the end.
TEST_F(ArchiveBrowserProgramTest, OtherLaunchersAreRefusedWithTheAlert) {
    StoredContent content(storedContentFolder("RF01"));
    content.addPage("1", 1);
    const QString archive = writeHandOverArchive("RF01", dir_.filePath("results"));
    const QString self = QCoreApplication::applicationFilePath();
    const struct {
        const char* name;
        QVariantMap executables;
        QStringList arguments;
    } cases[] = {
        {"the earlier manager product", {{"jp.co.quelt.QuvindraManager", self}}, {"--send-info", archive}},
        {"an unknown program", {}, {}},
        {"a hand-over without the home application",
         {{"jp.co.quelt.QuvindraDazu",
           dir_.filePath(QStringLiteral("abnohome%1").arg(QCoreApplication::applicationPid()))}},
         {"-FromQuvindraDazu", "--send-info", archive}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(alerts());
        QProcess viewer;
        start(viewer, registry(c.executables), c.arguments);
        ASSERT_TRUE(viewer.waitForFinished(60000));
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(viewer.exitCode(), 0);
        EXPECT_TRUE(readAll(alerts()).startsWith("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH\t"))
            << qPrintable(readAll(alerts()));
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

// Handed over by a running home application: a second start leaves at once and the first stays;
// the home application's end ends the viewer, which leaves no work folder and logs why.
TEST_F(ArchiveBrowserProgramTest, OneViewerPerUserEndingWithItsLauncher) {
    StoredContent content(storedContentFolder("LN02"));
    content.addPage("1", 1);
    content.addPage("2", 2);
    const QString archive = writeHandOverArchive("LN02", dir_.filePath("results"));
    // The home application: a process of its own executable that this test ends.
    const QString home = dir_.filePath(QStringLiteral("abhome%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), home));
    QProcess launcher;
    launcher.start(home, {"600"});
    ASSERT_TRUE(launcher.waitForStarted(60000));
    const QString reg = registry({{"jp.co.quelt.QuvindraDazu", home}});
    const QStringList arguments{"-FromQuvindraDazu", "--send-info", archive};

    QProcess first;
    start(first, reg, arguments);
    ASSERT_TRUE(waitUntil([&] { return lockHolder() == QString::number(first.processId()); }, kProgramWaitMs))
        << qPrintable(readAll(alerts()));
    ASSERT_TRUE(waitUntil([] { return !workFolders().isEmpty(); }, kProgramWaitMs));

    QProcess second;
    start(second, reg, arguments);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(workFolders().size(), 1);

    launcher.kill();
    ASSERT_TRUE(launcher.waitForFinished(60000));
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(workFolders().isEmpty());
    const QString log =
        readAll(QString::fromStdString(qv::paths::joinPath(qv::paths::logsDir(), "ArchiveBrowser.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("> the launcher ended\n"))) << qPrintable(log);
    EXPECT_TRUE(readAll(alerts()).isEmpty()) << qPrintable(readAll(alerts()));
}

} // namespace
} // namespace qv::archivebrowser
