// Files shown in the file manager: through org.freedesktop.FileManager1 on the test's private bus
// (played here), else the folder opened by an xdg-open stand-in.
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/FakeFileManager.h"
#include "qv/testing/TestEnv.h"
#include "qv/workspace/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

bool revealOffThread(const std::vector<std::string>& paths, std::string* error) {
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread t([&] {
        ok = qv::workspace::revealInFileManager(paths, error);
        done = true;
    });
    qv::testing::waitUntil([&] { return done.load(); }, 20000);
    t.join();
    return ok;
}

} // namespace

TEST(Reveal, FilesAreSelectedByTheFileManagerServiceOrTheirFolderIsOpened) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("reveal"));
    const QString file = dir + "/a b#1.pdf";
    // Without the service: the xdg-open stand-in gets the folder.
    const QString bin = dir + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Written whole, then named: the test reads the file as soon as it is there.
        script.write(
            QString(
                "#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1/opened.part' && mv '%1/opened.part' '%1/opened'\n")
                .arg(dir)
                .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    std::string error;
    EXPECT_TRUE(revealOffThread({file.toStdString()}, &error)) << error;
    EXPECT_TRUE(qv::testing::waitUntil([&] { return QFile::exists(dir + "/opened"); }, 20000));
    QFile opened(dir + "/opened");
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll().trimmed(), dir.toUtf8());
    qputenv("PATH", path);

    // With the service: it gets the files' URIs.
    {
        qv::testing::FakeFileManager fm;
        ASSERT_TRUE(fm.isValid());
        EXPECT_TRUE(revealOffThread({file.toStdString()}, &error)) << error;
        EXPECT_EQ(fm.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    }

    EXPECT_FALSE(qv::workspace::revealInFileManager({"relative/path"}, &error));
}
