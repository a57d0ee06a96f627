// Send To of the home window on the shipped programs, to the mail launcher: the real home application
// on the test's private bus and X server, the real scan daemon with its list of send-to applications,
// the real registration engine over a generated library, the real mail launcher and plug-in, and a
// recording mail program as the desktop's default mailto handler. The user picks a stored document
// with the pointer, opens File > Send To, reads the launchers under their names and chooses the mail
// launcher: the mail program is given a copy of the document, the library's file stays as it was and
// the launcher ends. Skipped without Xvfb or xdotool.
#include "sendto/mail/STMPlistInfo.h"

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
#include "qv/testing/Processes.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>

#include <csignal>
#include <gtest/gtest.h>

using qv::testing::daemonPath;
using qv::testing::linesOf;
using qv::testing::tool;
using qv::testing::waitUntil;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The processes of this build's mail launcher started for this test: those whose environment names
// its mail record.
QList<pid_t> mailLaunchers() {
    return qv::testing::processesOf(QStringLiteral(QV_MAILSEND_LAUNCHER),
                                    "QV_MAIL_RECORD=" + qgetenv("QV_MAIL_RECORD"));
}

class HomeMail : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        folder_ = QString::fromStdString(qv::testing::makeTempDir("homemail"));
        // The recording mail program is the desktop's default mailto handler.
        record_ = folder_ + QStringLiteral("/mail-record.txt");
        qputenv("QV_MAIL_RECORD", record_.toUtf8());
        writeFile(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/recmail.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recording Mail\nExec=" QV_MAIL_RECORDER
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
        writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/mailto=recmail.desktop\n");
    }
    void TearDown() override {
        if (home_.state() != QProcess::NotRunning) {
            home_.kill();
            home_.waitForFinished(10000);
        }
        engine_.reset();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(10000)) daemon_.kill();
            daemon_.waitForFinished(10000);
        }
        for (const char* name : {"QVXPC_PROCESS_MENUBAR", "QVXPC_PROCESS_QCLOUD"})
            if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
                qv::testing::signalOwnProcess(pid, SIGKILL);
        for (const pid_t pid : mailLaunchers())
            if (!before_.contains(pid)) qv::testing::signalOwnProcess(pid, SIGKILL);
    }
    QString x(QStringList arguments) {
        arguments.prepend(QStringLiteral("xdotool"));
        return tool(arguments);
    }
    qsizetype shownWindows() {
        return x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    }

    // The mail settings (`preview`; deleting the scanned files after the send asked for), the
    // library, the daemon, the engine and the home application with "Lease renewal" chosen.
    void openWithTheDocumentChosen(int preview) {
        before_ = mailLaunchers();
        const QString settings = qv::sendto::mail::mailSettingFilePath(4);
        QDir().mkpath(QFileInfo(settings).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(
            settings,
            QVariantMap{{"Quvindra Settings",
                         QVariantMap{{"STMPreview", preview}, {"STMDeleteFile", 0}, {"STMMaxFileSize", 10}}},
                        {"LaunchMode", 4}},
            qv::plist::Format::Xml));
        {
            // Of this version of the tour: an older one's mark would turn the tour on again at start.
            qv::Defaults tour(QString::fromLatin1(qv::kSuitePrefix) +
                              QStringLiteral(".QuvindraTutorial.plist"));
            tour.setValue(QStringLiteral("tutorialVersion"), 1);
            tour.setValue(QStringLiteral("tutorialShown"), true);
            tour.setValue(QStringLiteral("tutorialSwitch"), false);
        }
        const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
        QDir().mkpath(support + QStringLiteral("/ResidentNotices"));
        qv::plist::writePlist(support + QStringLiteral("/ResidentNotices/WizardStatus.plist"),
                              QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
        QString error;
        auto library = qv::testing::LibraryFixture::make(support, &error);
        ASSERT_TRUE(library) << error.toStdString();
        for (const auto& c : library->listed())
            if (c.title == QStringLiteral("Lease renewal")) chosen_ = c;
        ASSERT_TRUE(chosen_ && chosen_->fileType == 1);
        const QString store = library->storePath();
        library.reset();
        // Its extraction finished, so that the engine does not take it up while it is sent.
        ASSERT_EQ(tool({"sqlite3", store,
                        "UPDATE Content SET processStatus = 2147745792 WHERE title = 'Lease renewal'; "
                        "SELECT changes();"}),
                  QStringLiteral("1"));

        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        daemon_.start(daemonPath(), {});
        ASSERT_TRUE(waitUntil(
            [&] {
                return QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DEVICE")) ==
                       pid_t(daemon_.processId());
            },
            60000));
        texts_ = folder_ + QStringLiteral("/window-texts.txt");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LAUNCH_REGISTRY",
                           qv::testing::writeHomeCompanionRegistry(folder_, daemonPath()));
        environment.insert("QV_ALERT_RECORD", folder_ + QStringLiteral("/alerts.txt"));
        environment.insert("QV_WINDOW_TEXTS_RECORD", texts_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        home_.setProcessEnvironment(environment);
        home_.setProcessChannelMode(QProcess::ForwardedChannels);
        home_.start(QStringLiteral(QV_DAZU_MAIN_PATH), {});
        ASSERT_TRUE(home_.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return linesOf(texts_).contains(chosen_->title); }, 60000))
            << linesOf(texts_).join(u'\n').toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                window_ = x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                              .section(u'\n', -1);
                return !window_.isEmpty();
            },
            30000));
        x({"windowactivate", "--sync", window_});
        // The document's row (the layout of the home window's goldens).
        x({"mousemove", "--sync", "588", "472", "click", "1"});
        // Send To acts on the window's selection, which follows the list's a moment later: the
        // information panel, which shows the window's selection, tells when it has come.
        ASSERT_TRUE(
            waitUntil([&] { return linesOf(texts_).contains(QStringLiteral("PDF document")); }, 30000))
            << linesOf(texts_).join(u'\n').toStdString();
    }
    // Whether a shown window of the home application covers `point` of the screen.
    bool shownWindowCovers(QPoint point) {
        const QStringList ids = x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            QMap<QString, int> g;
            for (const QString& line : x({"getwindowgeometry", "--shell", id}).split(u'\n'))
                g.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
            if (id != window_ &&
                QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT")).contains(point))
                return true;
        }
        return false;
    }
    // File > Send To, its first application: the mail launcher, under its name.
    void chooseTheMailLauncher() {
        const qsizetype windows = shownWindows();
        x({"mousemove", "--sync", "295", "26", "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return shownWindows() > windows; }, 20000));
        x({"mousemove", "--sync", "332", "75", "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return shownWindows() > windows + 1; }, 20000));
        // The launchers are listed under their names, never their program names.
        ASSERT_TRUE(
            waitUntil([&] { return linesOf(texts_).contains(QStringLiteral("Send by Mail")); }, 20000))
            << linesOf(texts_).join(u'\n').toStdString();
        const QStringList shown = linesOf(texts_);
        EXPECT_TRUE(shown.contains(QStringLiteral("Print")));
        for (const char* program : {"MailSendLauncher", "PrintSendLauncher", "DirSaveLauncher"})
            EXPECT_FALSE(shown.contains(QString::fromLatin1(program))) << program;
        // Saving to a folder and the drag-to helpers are registered with the engine but never
        // offered to send a content to.
        EXPECT_FALSE(shown.contains(QStringLiteral("Save to Folder")));
        for (const QString& line : shown)
            EXPECT_FALSE(line.startsWith(QStringLiteral("Drag to "))) << line.toStdString();
        // The submenu is clicked once it is shown where its launchers are.
        ASSERT_TRUE(waitUntil([&] { return shownWindowCovers(QPoint(569, 75)); }, 20000));
        // A click the submenu misses while it settles on a busy machine leaves the menus open; one
        // that takes closes them, and only then is the launcher asked to start.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            x({"mousemove", "--sync", "569", "75", "click", "1"});
            closed = waitUntil([&] { return shownWindows() <= windows; }, 10000);
        }
        ASSERT_TRUE(closed) << "the menus stayed open after three clicks on the launcher";
    }
    // The mail program was given one message whose only attachment is a copy of the document's file,
    // which the library keeps as it was; the launcher ended.
    void expectSentAsACopy(const QByteArray& stored) {
        ASSERT_TRUE(waitUntil([&] { return readAll(record_).count('\n') >= 2; }, 120000))
            << "nothing sent; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString();
        const QList<QByteArray> lines = readAll(record_).split('\n');
        EXPECT_TRUE(lines[0].startsWith("mailto:?")) << lines[0].toStdString();
        const QList<QByteArray> file = lines[1].split('\t');
        ASSERT_EQ(file.size(), 3) << lines[1].toStdString();
        EXPECT_NE(file[1], chosen_->fullPath.toUtf8()); // a copy, never the library's own file
        EXPECT_TRUE(file[1].endsWith(".pdf")) << file[1].toStdString();
        EXPECT_EQ(QByteArray::fromHex(file[2]), stored);
        EXPECT_EQ(readAll(chosen_->fullPath), stored);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const pid_t pid : mailLaunchers())
                    if (!before_.contains(pid)) return false;
                return true;
            },
            60000))
            << "the mail launcher is still running";
        EXPECT_EQ(linesOf(folder_ + "/alerts.txt"), QStringList());
    }

    QString folder_;
    QString record_;
    QString texts_;
    QString window_;
    QList<pid_t> before_;
    std::optional<qv::testing::LibraryContent> chosen_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
    QProcess daemon_;
    QProcess home_;
};

} // namespace

// Preview off: the document goes to the mail program at once; the setting that deletes a scan's
// files after the send leaves a stored document alone.
TEST_F(HomeMail, SendToMailHandsACopyOfTheStoredDocumentToTheMailProgram) {
    ASSERT_NO_FATAL_FAILURE(openWithTheDocumentChosen(0));
    ASSERT_FALSE(chosen_->fullPath.isEmpty());
    const QByteArray stored = readAll(chosen_->fullPath);
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_NO_FATAL_FAILURE(chooseTheMailLauncher());
    ASSERT_NO_FATAL_FAILURE(expectSentAsACopy(stored));
}

// Preview on: the mail window opens with the document's file; OK (Return, its default button) hands
// it to the mail program.
TEST_F(HomeMail, SendToMailOpensTheMailWindowWhoseOkSends) {
    ASSERT_NO_FATAL_FAILURE(openWithTheDocumentChosen(1));
    const QByteArray stored = readAll(chosen_->fullPath);
    ASSERT_NO_FATAL_FAILURE(chooseTheMailLauncher());
    QString mailWindow;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const pid_t pid : mailLaunchers())
                if (!before_.contains(pid))
                    mailWindow =
                        x({"search", "--onlyvisible", "--pid", QString::number(pid)}).section(u'\n', -1);
            return !mailWindow.isEmpty();
        },
        120000))
        << "no mail window; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString();
    EXPECT_EQ(x({"getwindowname", mailWindow}), QStringLiteral("Send by Mail"));
    EXPECT_TRUE(readAll(record_).isEmpty()); // nothing sent before OK
    x({"windowactivate", "--sync", mailWindow});
    x({"key", "--window", mailWindow, "Return"});
    ASSERT_NO_FATAL_FAILURE(expectSentAsACopy(stored));
}
