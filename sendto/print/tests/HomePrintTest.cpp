// The print command of the home window on the shipped programs: the real home application on the
// test's private bus and X server, the real registration engine over a generated library, the real
// print launcher and plug-in, and a print scheduler of the test's own. The user picks a stored
// document with the pointer and chooses Print in its menu; the document's pages arrive at the
// scheduler as one job. Skipped without Xvfb, xdotool or cupsd.
#include "sendto/print/STPPlistInfo.h"

#include "PrivateCups.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <gtest/gtest.h>

using qv::testing::daemonPath;
using qv::testing::linesOf;
using qv::testing::tool;
using qv::testing::waitUntil;

namespace {

QString pdfinfo(const QString& pdf, const QString& field) {
    for (const QString& line : tool({QStringLiteral("pdfinfo"), pdf}).split(u'\n'))
        if (line.startsWith(field + u':')) return line.mid(field.size() + 1).trimmed();
    return {};
}

// The processes of this build's print launcher started for this test: those whose environment names
// its scheduler (another test program's run beside it has launchers of its own).
QList<pid_t> printLaunchers() {
    return qv::testing::processesOf(QStringLiteral(QV_PRINTSEND_LAUNCHER),
                                    "CUPS_SERVER=" + qgetenv("CUPS_SERVER"));
}

void stopPeers() {
    for (const char* name : {"QVXPC_PROCESS_DEVICE", "QVXPC_PROCESS_MENUBAR", "QVXPC_PROCESS_QCLOUD"})
        if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
            qv::testing::signalOwnProcess(pid, SIGKILL);
}

class HomePrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        QString error;
        if (!cups_.start(&error)) GTEST_SKIP() << error.toStdString();
        folder_ = QString::fromStdString(qv::testing::makeTempDir("homeprint"));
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
        stopPeers();
    }
    // Runs xdotool with `arguments` on the window.
    QString x(QStringList arguments) {
        arguments.prepend(QStringLiteral("xdotool"));
        return tool(arguments);
    }

    // The print launcher's settings (no dialog, the pages as they are), the library, the engine and
    // the home application with the document "Lease renewal" chosen in its list. `realDaemon`: the
    // scan daemon runs (started first, as the run script does), with its list of send-to applications.
    void openWithTheDocumentChosen(bool realDaemon, int printPanel = 0) {
        settings_ = qv::sendto::print::printSettingFilePath(4);
        QDir().mkpath(QFileInfo(settings_).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(
            settings_,
            QVariantMap{{"Quvindra Settings", QVariantMap{{"STPSaveFile", 1},
                                                          {"STPMagnification", 1},
                                                          {"STPAutoRotate", 1},
                                                          {"STPCentering", 1},
                                                          {"STPShowPreView", printPanel}}},
                        {"LaunchMode", 4}},
            qv::plist::Format::Xml));
        // The newcomer's tour, which holds the commands on the selection, was seen.
        {
            // Of this version of the tour: an older one's mark would turn the tour on again at start.
            qv::Defaults tour(QString::fromLatin1(qv::kSuitePrefix) +
                              QStringLiteral(".QuvindraTutorial.plist"));
            tour.setValue(QStringLiteral("tutorialVersion"), 1);
            tour.setValue(QStringLiteral("tutorialShown"), true);
            tour.setValue(QStringLiteral("tutorialSwitch"), false);
        }
        const QString support = QString::fromStdString(qv::paths::suiteSupportDir());
        {
            const QString notices = support + QStringLiteral("/ResidentNotices");
            QDir().mkpath(notices);
            qv::plist::writePlist(notices + QStringLiteral("/WizardStatus.plist"),
                                  QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
        }
        QString error;
        auto library = qv::testing::LibraryFixture::make(support, &error);
        ASSERT_TRUE(library) << error.toStdString();
        // A stored PDF document.
        for (const auto& c : library->listed())
            if (c.title == QStringLiteral("Lease renewal")) chosen_ = c;
        ASSERT_TRUE(chosen_ && chosen_->fileType == 1);
        const QString store = library->storePath();
        library.reset();
        // Its extraction finished, so that the engine does not take it up again while it is chosen
        // (a content being read is neither printed nor sent).
        ASSERT_EQ(tool({"sqlite3", store,
                        "UPDATE Content SET processStatus = 2147745792 WHERE title = 'Lease renewal'; "
                        "SELECT changes();"}),
                  QStringLiteral("1"));

        // The launcher reaches the test's scheduler through the engine that starts it.
        qputenv("CUPS_SERVER", cups_.server().toUtf8());
        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());

        if (realDaemon) {
            daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
            daemon_.start(daemonPath(), {});
            ASSERT_TRUE(waitUntil(
                [&] {
                    return QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DEVICE")) ==
                           pid_t(daemon_.processId());
                },
                60000));
        }
        const QString texts = folder_ + QStringLiteral("/window-texts.txt");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QV_LAUNCH_REGISTRY", qv::testing::writeHomeCompanionRegistry(
                                                     folder_, realDaemon ? daemonPath() : QString()));
        environment.insert("QV_ALERT_RECORD", folder_ + QStringLiteral("/alerts.txt"));
        environment.insert("QV_WINDOW_TEXTS_RECORD", texts);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        home_.setProcessEnvironment(environment);
        home_.setProcessChannelMode(QProcess::ForwardedChannels);
        home_.start(QStringLiteral(QV_DAZU_MAIN_PATH), {});
        ASSERT_TRUE(home_.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return linesOf(texts).contains(chosen_->title); }, 60000))
            << linesOf(texts).join(u'\n').toStdString();

        ASSERT_TRUE(waitUntil(
            [&] {
                window_ = x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
                              .section(u'\n', -1);
                return !window_.isEmpty();
            },
            30000));
        x({"windowactivate", "--sync", window_});
        // The window's layout on this screen (the home window's goldens show it): the document's row.
        x({"mousemove", "--sync", "588", "472", "click", "1"});
        // Print acts on the window's selection, which follows the list's a moment later: the
        // information panel, which shows the window's selection, tells when it has come.
        ASSERT_TRUE(waitUntil([&] { return linesOf(texts).contains(QStringLiteral("PDF document")); }, 30000))
            << linesOf(texts).join(u'\n').toStdString();
    }
    // The home application's windows on screen, its menus' pop-ups among them.
    qsizetype shown() {
        return x({"search", "--onlyvisible", "--pid", QString::number(home_.processId())})
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    }
    // File > Send To, the submenu's second application: the print launcher, under its name.
    void chooseThePrintLauncher() {
        const qsizetype windows = shown();
        x({"mousemove", "--sync", "295", "26", "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return shown() > windows; }, 20000));
        x({"mousemove", "--sync", "332", "75", "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return shown() > windows + 1; }, 20000));
        x({"mousemove", "--sync", "569", "100", "click", "1"});
    }
    // The document's page arrived at the scheduler as one job of A4 pages and the launcher reported
    // success, with no alert on the way.
    void expectPrinted() {
        // The engine started the print launcher, which printed the document into the default queue.
        ASSERT_TRUE(waitUntil([&] { return !cups_.jobs().isEmpty(); }, 120000))
            << "no job; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString();
        const QString printed = folder_ + QStringLiteral("/job.pdf");
        QFile out(printed);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(cups_.jobs().front());
        out.close();
        EXPECT_EQ(pdfinfo(printed, "Pages"), QString::number(chosen_->pages));
        EXPECT_TRUE(pdfinfo(printed, "Page size").contains(QStringLiteral("(A4)")));
        ASSERT_TRUE(waitUntil(
            [&] { return qv::plist::readPlist(settings_).toMap().value("ReturnCode").toInt() == 1; }, 60000));
        EXPECT_EQ(cups_.jobs().size(), 1);
        EXPECT_EQ(linesOf(folder_ + "/alerts.txt"), QStringList());
    }

    QString settings_;
    std::optional<qv::testing::LibraryContent> chosen_;
    QString window_;

    PrivateCups cups_;
    QString folder_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
    QProcess daemon_;
    QProcess home_;
};

} // namespace

TEST_F(HomePrint, TheChosenDocumentIsPrintedByThePrintLauncher) {
    ASSERT_NO_FATAL_FAILURE(openWithTheDocumentChosen(false));
    // The File menu, once it shows, its Print item.
    const qsizetype windows = shown();
    x({"mousemove", "--sync", "295", "26", "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return shown() > windows; }, 20000));
    x({"mousemove", "--sync", "328", "100", "click", "1"});
    ASSERT_NO_FATAL_FAILURE(expectPrinted());
}

// With the scan daemon's list the Send To menu offers the suite's print launcher (never the folder
// launcher, by the menu's rule); choosing it prints as Print does.
TEST_F(HomePrint, SendToOffersThePrintLauncherWhichPrintsTheDocument) {
    ASSERT_NO_FATAL_FAILURE(openWithTheDocumentChosen(true));
    ASSERT_NO_FATAL_FAILURE(chooseThePrintLauncher());
    ASSERT_NO_FATAL_FAILURE(expectPrinted());
}

// With the print panel on, Send To opens the print dialog (with the layout pane); Return, its
// default button, prints.
TEST_F(HomePrint, SendToOpensThePrintDialogWhoseReturnPrints) {
    const QList<pid_t> before = printLaunchers();
    ASSERT_NO_FATAL_FAILURE(openWithTheDocumentChosen(true, 1));
    ASSERT_NO_FATAL_FAILURE(chooseThePrintLauncher());
    QString dialog;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const pid_t pid : printLaunchers())
                if (!before.contains(pid))
                    dialog = x({"search", "--onlyvisible", "--pid", QString::number(pid)}).section(u'\n', -1);
            return !dialog.isEmpty();
        },
        120000))
        << "no print dialog; alerts: " << linesOf(folder_ + "/alerts.txt").join(u'\n').toStdString();
    EXPECT_TRUE(cups_.jobs().isEmpty()); // nothing printed before the dialog's answer
    x({"windowactivate", "--sync", dialog});
    x({"key", "--window", dialog, "Return"});
    ASSERT_NO_FATAL_FAILURE(expectPrinted());
}
