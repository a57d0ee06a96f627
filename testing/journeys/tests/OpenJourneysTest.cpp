// The journeys of opening a stored document from the home window: with no program of the desktop
// for PDF documents, with the desktop's default program for them, from the Open With list, and with
// the document's file gone. What the windows show is read through the desktop's accessibility layer
// (the accessibility bus on the test's private bus), and what the programs were handed from their
// command lines and files.
#include "Journey.h"

#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeFileManager.h"

#include <QUrl>

#include <sys/prctl.h>
#include <sys/wait.h>

namespace qv::journeys {
namespace {

constexpr char kViewerTitle[] = "Minutes of the spring meeting"; // two pages
constexpr char kViewerEntry[] = "jp.co.quelt.Quvindra.Viewer.desktop";

class OpenJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        if (IsSkipped()) return;
        for (const char* needed : {"python3", "dbus-send", "tesseract"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is not installed";
        // A program the desktop starts for the home application ends up a child of this test when
        // its starter does not wait for it: the test then ends it, as it started it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The desktop's folders hold the system's types and none of the system's programs.
        const QString system = folder_ + QStringLiteral("/system");
        QDir().mkpath(system);
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime")));
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("XDG_DATA_DIRS", system);
        environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        if (!startAccessibility())
            GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is not installed";
        if (HasFailure()) return;
        // The library's PDFs are this suite's own, as its scans are: the viewer shows only those.
        ASSERT_NO_FATAL_FAILURE(makeLibrary({}, true));
        startEngine();
    }
    void TearDown() override {
        for (const pid_t pid : started_)
            if (qv::testing::signalOwnProcess(pid, SIGTERM)) {
                // Bounded: a viewer that does not end on the signal is killed.
                int status = 0;
                QDeadlineTimer bound(qint64(qv::testing::programBoundMs(10000)));
                while (::waitpid(pid, &status, WNOHANG) == 0 && !bound.hasExpired())
                    QThread::msleep(20);
                if (!bound.hasExpired()) continue;
                qv::testing::signalOwnProcess(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        Journey::TearDown();
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // What the process's windows show through the accessibility layer: "role<TAB>name" lines.
    QStringList shown(pid_t pid) const {
        const ToolRun said =
            run("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(pid), "--list"});
        return said.ok ? said.out.split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    bool shows(pid_t pid, const QString& role, const QString& name) const {
        return shown(pid).contains(role + u'\t' + name);
    }
    // Presses the process's push button of that accessible name.
    bool press(pid_t pid, const QString& name) const {
        return run("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(pid), "--name", name})
            .ok;
    }

    // The page viewer's window on the display, and its process (which the test ends).
    pid_t viewerShown() {
        pid_t pid = 0;
        waitFor([&] {
            const QString window =
                x({"search", "--onlyvisible", "--name", "^Quvindra Viewer$"}).section(u'\n', 0, 0);
            if (window.isEmpty()) return false;
            pid = pid_t(x({"getwindowpid", window}).toInt());
            return pid > 0;
        });
        if (pid > 0 && !started_.contains(pid)) started_ << pid;
        return pid;
    }
    // A process's command line, an argument a line.
    static QStringList commandLine(pid_t pid) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(f.readAll()).split(QChar(u'\0'), Qt::SkipEmptyParts);
    }

    // The suite's desktop entries for the build's programs in the private home, as the install
    // step writes them.
    void installEntries() {
        const ToolRun done = run("bash", {QStringLiteral(QV_DESKTOP_ENTRIES_SCRIPT), "install",
                                          QFileInfo(QStringLiteral(QV_DAZU_MAIN_PATH)).absolutePath()});
        ASSERT_TRUE(done.ok) << done.out.toStdString();
    }
    // The private home's default program for PDF documents: a recorder that keeps the path and the
    // bytes it was given in `recorded_`.
    void installRecorder() {
        recorded_ = folder_ + QStringLiteral("/recorded");
        const QString script = folder_ + QStringLiteral("/recorder.sh");
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        const QByteArray out = QFile::encodeName(recorded_);
        s.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + out + ".path'\ncat \"$1\" > '" + out + ".bytes'\nmv '" +
                out + ".path' '" + out + "'\n");
        s.close();
        ASSERT_NO_FATAL_FAILURE(makeDefaultPdfProgram(script));
    }
    // Selects the content row showing `title` (the content list takes the focus).
    void select(const QString& title) {
        clickRow(contentView(), title);
        EXPECT_TRUE(waitFor([&] { return focus().value("name").toString() == contentView(); }))
            << screen("select");
    }
    // The text in that part of the screen, as an OCR program reads it (enlarged, in grey).
    QString textOnScreen(const QRect& rect) const {
        const QString picture = folder_ + QStringLiteral("/part.png");
        if (!shot(rect)
                 .scaled(rect.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_Grayscale8)
                 .save(picture))
            return {};
        return run("tesseract", {picture, "-", "--psm", "6"}).out;
    }
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QProcessEnvironment environment_;
    QList<pid_t> started_;
    QString recorded_;
};

// A newcomer's desktop has no program for PDF documents: Open shows the document in the suite's
// page viewer, handed the stored file itself, with its two pages listed.
TEST_F(OpenJourney, WithoutAPdfProgramOpenShowsTheDocumentInTheViewer) {
    ASSERT_NO_FATAL_FAILURE(startHome(environment_));
    const QString title = QString::fromLatin1(kViewerTitle);
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); })) << screen("listed");
    const QString stored = storedFile(title);
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_EQ(run("pdfinfo", {stored}).out.contains(QRegularExpression("Pages:\\s+2\\b")), true);
    select(title);
    trigger("openFiles:");
    const pid_t viewer = viewerShown();
    ASSERT_GT(viewer, 0) << "no viewer window showed" << screen("open");
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(viewer)).canonicalFilePath(),
              QFileInfo(QFileInfo(QStringLiteral(QV_DAZU_MAIN_PATH)).absolutePath() + "/Quvindra Viewer")
                  .canonicalFilePath());
    EXPECT_EQ(commandLine(viewer).mid(1), QStringList{stored});
    // The viewer lists the document and, once it has read it, its pages.
    const QString document = QFileInfo(stored).completeBaseName();
    EXPECT_TRUE(waitFor([&] {
        const QStringList now = shown(viewer);
        return now.contains("table cell\t" + document) && now.contains("table cell\t1") &&
               now.contains("table cell\t2") && !now.contains("table cell\t3");
    })) << shown(viewer).join(u'\n').toStdString()
        << screen("viewer");
    EXPECT_EQ(filesNamed(QFileInfo(stored).fileName()), QStringList{stored}) << "a copy was made";
    EXPECT_FALSE(alerts().contains(QStringLiteral("The file could not be opened.")))
        << alerts().toStdString();

    // A second document opened goes to the viewer that runs, which lists it in place of the first
    // (its question whether to is answered yes).
    const QString other = storedFile(QStringLiteral("Lease renewal"));
    ASSERT_FALSE(other.isEmpty());
    x({"windowraise",
       x({"search", "--onlyvisible", "--pid", QString::number(homeApp_.processId())}).section(u'\n', -1)});
    select(QStringLiteral("Lease renewal"));
    trigger("openFiles:");
    EXPECT_TRUE(waitFor([&] {
        const QStringList now = shown(viewer);
        return now.contains("table cell\t" + QFileInfo(other).completeBaseName()) &&
               !now.contains("table cell\t" + document);
    })) << shown(viewer).join(u'\n').toStdString()
        << screen("second");
    EXPECT_EQ(::kill(viewer, 0), 0) << "the viewer that ran has ended";
    EXPECT_EQ(
        x({"search", "--onlyvisible", "--name", "^Quvindra Viewer$"}).split(u'\n', Qt::SkipEmptyParts).size(),
        1);
}

// With the suite's entries installed and a program of the user's the default for PDF documents:
// Open hands that program the stored file, and the Open With list offers both it and the viewer.
TEST_F(OpenJourney, OpenGoesToTheUsersDefaultAndOpenWithListsItAndTheViewer) {
    ASSERT_NO_FATAL_FAILURE(installRecorder());
    ASSERT_NO_FATAL_FAILURE(installEntries());
    ASSERT_NO_FATAL_FAILURE(startHome(environment_));
    const QString title = QString::fromLatin1(kViewerTitle);
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); })) << screen("listed");
    const QString stored = storedFile(title);
    ASSERT_FALSE(stored.isEmpty());
    const QByteArray before = bytesOf(stored);
    select(title);
    trigger("openFiles:");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(recorded_); }))
        << "the default program was not started" << screen("open");
    EXPECT_EQ(bytesOf(recorded_), QFile::encodeName(stored));
    EXPECT_EQ(bytesOf(recorded_ + QStringLiteral(".bytes")), before);
    EXPECT_EQ(bytesOf(stored), before);
    EXPECT_EQ(filesNamed(QFileInfo(stored).fileName()), QStringList{stored}) << "a copy was made";

    // Open With from the row's menu.
    clickRow(contentView(), title, {}, false, QStringLiteral("right"));
    QJsonObject openWith;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& value : mapped("menus"))
            if (value.toObject().value("action").toString() == QLatin1String("openFilesFromProgram:"))
                openWith = value.toObject();
        return !openWith.isEmpty();
    })) << "the menu has no Open With"
        << screen("menu");
    clickAt(middle(openWith.value("rect")));
    // The submenu's entries, read from the screen (the accessibility layer leaves pop-up menus out
    // of a program's windows).
    QString read;
    const bool listed = waitFor([&] {
        QRect submenu;
        for (const auto& value : mapped("windows")) {
            const QJsonObject w = value.toObject();
            if (w.value("class").toString() == QLatin1String("QMenu") &&
                w.value("name").toString() != QLatin1String("rightClickMenu"))
                submenu = rectOf(w.value("rect"));
        }
        if (submenu.isEmpty()) return false;
        read = textOnScreen(submenu);
        return read.contains(QLatin1String("Journey recorder")) &&
               read.contains(QLatin1String("Quvindra Viewer"));
    });
    EXPECT_TRUE(listed) << read.toStdString() << screen("open-with");
    // The default comes first, and says so.
    EXPECT_LT(read.indexOf(QLatin1String("Journey recorder")), read.indexOf(QLatin1String("Quvindra Viewer")))
        << read.toStdString();
    EXPECT_TRUE(read.contains(QRegularExpression("Journey recorder\\s+Default Application")))
        << read.toStdString();
    key(QStringLiteral("Escape"));
    key(QStringLiteral("Escape"));
    // The install named no default of its own for PDF documents.
    QFile choices(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(choices.open(QIODevice::ReadOnly));
    const QByteArray list = choices.readAll();
    EXPECT_TRUE(list.contains("application/pdf=journey-recorder.desktop")) << list.constData();
    EXPECT_FALSE(list.contains(kViewerEntry)) << list.constData();
}

// The document's file is gone from the library's folder: Open says so, and Show in Folder has the
// file manager show the folder it was in.
TEST_F(OpenJourney, AMissingFileIsSaidAndItsFolderOffered) {
    qv::testing::FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.isValid());
    ASSERT_NO_FATAL_FAILURE(startHome(environment_));
    const QString title = QString::fromLatin1(kViewerTitle);
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); })) << screen("listed");
    const QString stored = storedFile(title);
    ASSERT_TRUE(QFile::remove(stored));
    select(title);
    trigger("openFiles:");
    const pid_t home = pid_t(homeApp_.processId());
    EXPECT_TRUE(waitFor([&] {
        const QStringList now = shown(home);
        return now.contains(QStringLiteral("label\tThe document's file is missing.")) &&
               now.contains(QStringLiteral("push button\tShow in Folder"));
    })) << shown(home).filter(QRegularExpression("^(label|push button)\t")).join(u'\n').toStdString()
        << screen("missing");
    EXPECT_TRUE(press(home, QStringLiteral("Show in Folder")));
    const QString folder = QUrl::fromLocalFile(QFileInfo(stored).absolutePath()).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(waitFor([&] { return fileManager.shown == QStringList{folder}; }))
        << fileManager.shown.join(u'|').toStdString() << screen("shown");
    // Choosing from Open With meets the same (before any application is asked).
    fileManager.shown.clear();
    clickRow(contentView(), title, {}, false, QStringLiteral("right"));
    QJsonObject openWith, other;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& value : mapped("menus"))
            if (value.toObject().value("action").toString() == QLatin1String("openFilesFromProgram:"))
                openWith = value.toObject();
        return !openWith.isEmpty();
    })) << screen("menu");
    clickAt(middle(openWith.value("rect")));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& value : mapped("menus"))
            if (value.toObject().value("text").toString().startsWith(QLatin1String("Other")))
                other = value.toObject();
        return !other.isEmpty();
    })) << screen("open-with");
    clickAt(middle(other.value("rect")));
    EXPECT_TRUE(waitFor([&] {
        const QStringList now = shown(home);
        return now.contains(QStringLiteral("label\tThe document's file is missing.")) &&
               now.contains(QStringLiteral("push button\tShow in Folder"));
    })) << shown(home).filter(QRegularExpression("^(label|push button)\t")).join(u'\n').toStdString()
        << screen("missing-open-with");
    EXPECT_TRUE(press(home, QStringLiteral("Show in Folder")));
    EXPECT_TRUE(waitFor([&] { return fileManager.shown == QStringList{folder}; }))
        << fileManager.shown.join(u'|').toStdString() << screen("shown-open-with");
    // Nothing was started for it, and the store keeps the content.
    EXPECT_EQ(x({"search", "--onlyvisible", "--name", "^Quvindra Viewer$"}), QString());
    EXPECT_EQ(query("SELECT count(*) FROM Content WHERE title = " + quoted(title) + ";"), "1");
}

} // namespace
} // namespace qv::journeys
