#pragma once

// A user's day with the suite, one journey a test: the real registration engine, the scan daemon in
// its no-device mode (with the image server it starts for each scan) and the home application on the
// test program's private bus and X server. The test works the home window from outside, as a user
// does: the X server's pointer and keys (xdotool), aimed at what the window's map shows where
// (the application writes it to QV_WINDOW_MAP_RECORD: its widgets by name, rows, items and menu
// items with their places on the screen). What a step did is read from the store with sqlite3 and
// from the files with the outside tools; each wait is bounded and generous, and a step whose wait
// runs out fails.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Accessibility.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/CompanionRegistry.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <sys/prctl.h>

namespace qv::journeys {

using qv::testing::linesOf;

// A step's bound: what a user would wait at most on a loaded machine (times the checker's slowdown).
inline constexpr int kStepMs = 60000;
// A scan of the two sample sheets through the whole road.
inline constexpr int kScanMs = 240000;

// A tool run to its end: its standard output, and whether it ended with status 0.
struct ToolRun {
    bool ok = false;
    QString out;
};
inline ToolRun run(const QString& program, const QStringList& arguments, int ms = 60000) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(qv::testing::programBoundMs(ms))) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// Waits until `done` holds, looking again every 200 ms while the event loop runs.
inline bool waitFor(const std::function<bool()>& done, int ms = kStepMs) {
    QDeadlineTimer deadline(qint64(qv::testing::programBoundMs(ms)));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QDeadlineTimer pause(200);
        while (!pause.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }
    return true;
}

// The middle of a map's rectangle [x, y, width, height] on the screen.
inline QPoint middle(const QJsonValue& rect) {
    const QJsonArray r = rect.toArray();
    return {r.at(0).toInt() + r.at(2).toInt() / 2, r.at(1).toInt() + r.at(3).toInt() / 2};
}
inline QRect rectOf(const QJsonValue& rect) {
    const QJsonArray r = rect.toArray();
    return {r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt()};
}
// How the map names a menu item: its action's name, with its data after '#' when it has some.
inline QString menuKey(const QJsonObject& item) {
    const QString data = item.value("data").toString();
    return data.isEmpty() ? item.value("action").toString() : item.value("action").toString() + u'#' + data;
}
// Whether the map's action key names the action `name` (of data `tag`, when it is not negative).
inline bool namesAction(const QString& key, const QString& name, int tag) {
    return tag < 0 ? key.section(u'#', 0, 0) == name : key == name + u'#' + QString::number(tag);
}
inline bool holdsAction(const QJsonArray& keys, const QString& name, int tag) {
    for (const auto& key : keys)
        if (namesAction(key.toString(), name, tag)) return true;
    return false;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        for (const char* needed : {"xdotool", "import", "sqlite3", "qpdf", "pdftotext"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is not installed";
        folder_ = QString::fromStdString(qv::testing::makeTempDir("journey"));
        support_ = QString::fromStdString(qv::paths::suiteSupportDir());
        store_ = support_ + QStringLiteral("/Managed/QuvindraDazu.sqlite");
        home_ = QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder");
        // The newcomer's tour was seen and the set-up wizard has run, as on a machine in use.
        qv::Defaults tutorial(QString::fromLatin1(qv::kSuitePrefix) +
                              QStringLiteral(".QuvindraTutorial.plist"));
        tutorial.setValue(QStringLiteral("tutorialVersion"), 1);
        tutorial.setValue(QStringLiteral("tutorialShown"), true);
        tutorial.setValue(QStringLiteral("tutorialSwitch"), false);
        const QString notices = support_ + QStringLiteral("/ResidentNotices");
        QDir().mkpath(notices);
        qv::plist::writePlist(notices + QStringLiteral("/WizardStatus.plist"),
                              QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
        clock_.start();
    }
    void TearDown() override {
        if (clock_.isValid() && !folder_.isEmpty())
            std::printf("journey %s took %.1f s\n",
                        ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                        double(clock_.elapsed()) / 1000.0);
        for (QProcess* p : {&homeApp_, &daemon_, &accessibilityBus_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000)) p->kill();
                p->waitForFinished(10000);
            }
        engine_.reset();
        for (const char* name : {"QVXPC_PROCESS_DBREGISTE", "QVXPC_PROCESS_DEVICE", "QVXPC_PROCESS_MENUBAR",
                                 "QVXPC_PROCESS_QCLOUD"})
            if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
                qv::testing::signalOwnProcess(pid, SIGKILL);
    }

    // ---- the programs ----

    // How many more stored documents the library holds besides the fixture's: QV_JOURNEY_STORED_CONTENTS
    // (set by the journeys' bench for its large library), else none.
    static int storedContents() { return qEnvironmentVariableIntValue("QV_JOURNEY_STORED_CONTENTS"); }
    // Adds them to `library`, telling how long that took (the bench leaves it out of the journey's time).
    static void addStoredContents(qv::testing::LibraryFixture& library) {
        QElapsedTimer making;
        making.start();
        QString error;
        ASSERT_GE(library.addContents(storedContents(), &error), storedContents()) << error.toStdString();
        std::printf("journey library of %d stored documents made in %.1f s\n", storedContents(),
                    double(making.elapsed()) / 1000.0);
    }

    // The library fixture's contents in the store, their extraction over, so that the engine does
    // not take them up again while the journey works.
    // With `pdfsOfThisSuite` its PDFs name this suite as their creator, as its scans do.
    void makeLibrary(const QStringList& folders = {}, bool pdfsOfThisSuite = false) {
        QString error;
        auto library = qv::testing::LibraryFixture::make(support_, &error, pdfsOfThisSuite);
        ASSERT_TRUE(library) << error.toStdString();
        if (!folders.isEmpty()) {
            ASSERT_FALSE(library->addFolders(folders, &error).isEmpty()) << error.toStdString();
        }
        if (storedContents() > 0) {
            ASSERT_NO_FATAL_FAILURE(addStoredContents(*library));
        }
        library_ = library->contents();
        libraryFolder_ = library->libraryFolder();
        library.reset();
        ASSERT_NE(query("UPDATE Content SET processStatus = 2147745792; SELECT changes();"), "0");
    }
    // The engine; on an empty library it makes the home folder scans go into.
    void startEngine() {
        const bool empty = !QFile::exists(store_);
        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
        if (empty) {
            ASSERT_TRUE(waitFor([&] { return QFileInfo(home_).isDir(); }))
                << "the engine made no home folder";
        }
    }
    // The scan daemon without a scanner: its no-device scanner feeds the sample sides of `sheets`.
    void startDaemon(const QStringList& sheets = {"sheet-001", "sheet-002"}) {
        pages_ = folder_ + QStringLiteral("/pages");
        QDir().mkpath(pages_);
        for (const QString& side : QDir(QStringLiteral(QV_SAMPLE_PAGES_DIR)).entryList({"*.jpg", "*.json"}))
            if (sheets.contains(side.section(u'-', 0, 1))) {
                ASSERT_TRUE(
                    QFile::copy(QStringLiteral(QV_SAMPLE_PAGES_DIR "/") + side, pages_ + u'/' + side));
            }
        const QString testMode = folder_ + QStringLiteral("/testmode");
        QDir().mkpath(testMode);
        ASSERT_TRUE(qv::plist::writePlist(
            testMode + QStringLiteral("/QueltQvTestMode.plist"),
            QVariantMap{{"NoDeviceMode", 1}, {"RawFolderPath", pages_}, {"SerialNo", "NODEV000001"}},
            qv::plist::Format::Xml));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QVH_TEST_MODE_DIR", testMode);
        environment.remove("QVH_RESIDENT_USB");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&daemon_, &QProcess::readyReadStandardOutput,
                         [this] { daemonLog_ += daemon_.readAllStandardOutput(); });
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(qv::testing::daemonPath(), {});
        ASSERT_TRUE(waitFor([&] {
            return QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DEVICE")) ==
                   pid_t(daemon_.processId());
        })) << "the scan daemon did not join the bus";
        ASSERT_TRUE(waitFor([&] { return daemonSaid("no-device mode's scanner .* is connected"); }))
            << "the daemon did not connect its no-device scanner:\n"
            << daemonLog_.constData();
    }
    bool daemonSaid(const QString& pattern) const {
        return QRegularExpression(pattern).match(QString::fromUtf8(daemonLog_)).hasMatch();
    }
    // The home application with its driver, its window shown; with `foldersLoaded` also the
    // library's folders in its sidebar.
    void startHome(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                   bool foldersLoaded = true) {
        // A journey that starts more companions brings its own registry of them.
        if (!environment.contains("QV_LAUNCH_REGISTRY"))
            environment.insert("QV_LAUNCH_REGISTRY",
                               qv::testing::writeHomeCompanionRegistry(folder_, qv::testing::daemonPath()));
        // An empty record shows the alerts on the screen, for a test that reads them there.
        if (!environment.contains("QV_ALERT_RECORD"))
            environment.insert("QV_ALERT_RECORD", folder_ + QStringLiteral("/alerts.txt"));
        environment.insert("QV_WINDOW_TEXTS_RECORD", folder_ + QStringLiteral("/window-texts.txt"));
        environment.insert("QV_WINDOW_MAP_RECORD", mapFile());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        homeApp_.setProcessEnvironment(environment);
        homeApp_.setProcessChannelMode(QProcess::ForwardedChannels);
        homeApp_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        homeApp_.start(QStringLiteral(QV_DAZU_MAIN_PATH), {});
        ASSERT_TRUE(homeApp_.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return find("QVHMainWnd").value("shown").toBool(); }))
            << "the home window did not show";
        // The window in front, taking the keys (the screen has no window manager to give it them).
        const QString window =
            x({"search", "--onlyvisible", "--pid", QString::number(homeApp_.processId())}).section(u'\n', -1);
        if (!window.isEmpty()) x({"windowactivate", "--sync", window});
        if (!foldersLoaded) return;
        // The sidebar has loaded the library's folders.
        ASSERT_TRUE(waitFor([&] { return sidebar().contains(QStringLiteral("Trash")); }))
            << sidebar().join(u'\n').toStdString();
    }
    // Presses the no-device scanner's button; a press the daemon did not take (it logs why) is
    // repeated, three times at most.
    void pressScanButton() {
        const qsizetype before = daemonLog_.size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            ASSERT_EQ(::kill(pid_t(daemon_.processId()), SIGUSR1), 0);
            if (waitFor([&] {
                    return QRegularExpression("scanner button is pressed|scanner button starts a scan")
                        .match(QString::fromUtf8(daemonLog_.mid(before)))
                        .hasMatch();
                }))
                return;
        }
        FAIL() << "the daemon took none of three button presses:\n" << daemonLog_.constData();
    }

    // ---- the desktop's programs ----

    // Makes the executable `script` the private home's default program for PDF documents, through a
    // desktop entry of its own and the home's mimeapps.list.
    static void makeDefaultPdfProgram(const QString& script) {
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applications);
        QFile entry(applications + QStringLiteral("/journey-recorder.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Journey recorder\nExec=" +
                    QFile::encodeName(script) + " %f\nMimeType=application/pdf;\n");
        entry.close();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QFile mime(config + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(mime.open(QIODevice::WriteOnly));
        mime.write("[Default Applications]\napplication/pdf=journey-recorder.desktop\n");
    }

    // ---- the accessibility layer ----

    // The desktop's accessibility bus on the test's private bus, as a desktop session starts it; the
    // home application started afterwards with `accessibleEnvironment()` shows its controls there.
    // False when at-spi2-core or python3-pyatspi is missing.
    bool startAccessibility() {
        const QString launcher = qv::testing::accessibilityLauncher();
        if (launcher.isEmpty()) return false;
        accessibilityBus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        accessibilityBus_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        accessibilityBus_.start(launcher, qv::testing::accessibilityLauncherArguments());
        EXPECT_TRUE(accessibilityBus_.waitForStarted(10000));
        EXPECT_TRUE(waitFor(qv::testing::accessibilityBusUp)) << "the accessibility bus did not start";
        return true;
    }
    static QProcessEnvironment accessibleEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("QV_ALERT_RECORD", QString()); // the alerts on the screen
        return environment;
    }
    // The texts the home application's shown controls of `role` carry on the accessibility bus.
    QStringList accessibleTexts(const QString& role = QStringLiteral("label")) const {
        return run("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(homeApp_.processId()),
                               "--role", role, "--list"})
            .out.split(u'\n', Qt::SkipEmptyParts);
    }
    // Presses the home application's shown push button of that accessible name.
    bool pressAccessible(const QString& name) const {
        return run("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(homeApp_.processId()),
                               "--name", name})
            .ok;
    }

    // ---- the window ----

    QString mapFile() const { return folder_ + QStringLiteral("/window-map.json"); }
    // What the home application's windows show where, as it last wrote it.
    QJsonObject map() const {
        QFile f(mapFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QJsonArray mapped(const char* part) const { return map().value(QLatin1String(part)).toArray(); }
    // The shown widgets of that name ("class:<class>" names those of a class), lying in the widget
    // named `in` where one is given.
    QList<QJsonObject> widgets(const QString& name, const QString& in = {}) const {
        const bool byClass = name.startsWith(QLatin1String("class:"));
        QList<QJsonObject> found;
        for (const auto& value : mapped("widgets")) {
            const QJsonObject w = value.toObject();
            if ((byClass ? w.value("class").toString() != name.mid(6) : w.value("name").toString() != name) ||
                (!in.isEmpty() && !w.value("in").toArray().contains(in)))
                continue;
            found << w;
        }
        return found;
    }
    // The shown widget of that name, with "shown" true; {"shown": false} when none shows.
    QJsonObject find(const QString& name, const QString& in = {}) const {
        const QList<QJsonObject> found = widgets(name, in);
        if (found.isEmpty()) return {{"shown", false}};
        QJsonObject w = found.front();
        w.insert("shown", true);
        return w;
    }
    QJsonObject focus() const { return map().value("focus").toObject(); }

    // The X server's input, as a user's hands make it.
    QString x(QStringList arguments) const {
        arguments.prepend(QStringLiteral("xdotool"));
        return qv::testing::tool(arguments);
    }
    void pointAt(QPoint at) const {
        x({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    void clickAt(QPoint at, const QString& button = {}, bool twice = false) const {
        pointAt(at);
        QStringList arguments{"click"};
        if (twice)
            arguments << "--repeat"
                      << "2";
        arguments << (button == QLatin1String("right") ? "3" : "1");
        x(arguments);
    }
    // A click in the middle of the shown widget of that name.
    void click(const QString& name, const QString& in = {}) {
        QJsonObject w;
        ASSERT_TRUE(waitFor([&] { return !(w = find(name, in)).isEmpty() && w.value("shown").toBool(); }))
            << "no widget " << name.toStdString() << " shows" << screen("click");
        clickAt(middle(w.value("rect")));
    }
    // Typed into the focused widget.
    void type(const QString& text) const { x({"type", "--delay", "20", "--", text}); }
    // One key with its modifiers, as xdotool names them: "Return", "ctrl+a".
    void key(const QString& keys) const { x({"key", "--clearmodifiers", keys}); }

    // The row or item of `view` showing `text`, once the map has it.
    QJsonObject row(const QString& view, const QString& text) {
        QJsonObject found;
        waitFor([&] {
            const QJsonObject now = map();
            for (const char* part : {"items", "rows"})
                for (const auto& value : now.value(QLatin1String(part)).toArray()) {
                    const QJsonObject r = value.toObject();
                    if (r.value("view").toString() == view && r.value("text").toString() == text) {
                        found = r;
                        return true;
                    }
                }
            return false;
        });
        return found;
    }
    // A click on the row of `view` showing `text`: on its `part` ("picture", "title", "favourite")
    // where the view's items have parts, else in its middle.
    void clickRow(const QString& view, const QString& text, const QString& part = {}, bool twice = false,
                  const QString& button = {}) {
        const QJsonObject r = row(view, text);
        ASSERT_FALSE(r.isEmpty()) << view.toStdString() << " shows no row " << text.toStdString()
                                  << screen("row");
        const QString rect = part.isEmpty() ? QStringLiteral("rect") : part + QStringLiteral("Rect");
        ASSERT_TRUE(r.contains(rect)) << "the row has no " << part.toStdString();
        clickAt(middle(r.value(rect)), button, twice);
    }
    // Chooses the menu item whose action has that name (and data `tag`) from the main window's
    // menu bar: its menu title clicked, then the items down to it; false, with the menus closed,
    // when the item is disabled once shown.
    bool choose(const char* action, int tag = -1) {
        const QString wanted = QString::fromLatin1(action);
        QJsonObject title;
        for (const auto& value : mapped("menubar"))
            if (title.isEmpty() && holdsAction(value.toObject().value("holds").toArray(), wanted, tag))
                title = value.toObject();
        if (title.isEmpty()) {
            ADD_FAILURE() << "no menu holds " << wanted.toStdString();
            return false;
        }
        // A click on the title while the last chosen menu is still closing opens nothing (a busy
        // machine draws the close late): the close is waited for first.
        waitFor([&] { return mapped("menus").isEmpty(); }, 5000);
        clickAt(middle(title.value("rect")));
        // The submenus opened on the way, by their items' places.
        QList<QRect> opened;
        for (int depth = 0; depth < 4; ++depth) {
            QJsonObject item;
            bool leaf = false;
            const bool shown = waitFor([&] {
                const QJsonArray menus = mapped("menus");
                for (const auto& value : menus)
                    if (namesAction(menuKey(value.toObject()), wanted, tag)) {
                        item = value.toObject();
                        return leaf = true;
                    }
                for (const auto& value : menus) {
                    const QJsonObject i = value.toObject();
                    if (holdsAction(i.value("holds").toArray(), wanted, tag) &&
                        !opened.contains(rectOf(i.value("rect")))) {
                        item = i;
                        return true;
                    }
                }
                return false;
            });
            if (!shown) {
                ADD_FAILURE() << "the menu item " << wanted.toStdString() << " did not show"
                              << screen("menu");
                for (int i = 0; i <= depth; ++i)
                    key(QStringLiteral("Escape"));
                return false;
            }
            if (!leaf) {
                opened << rectOf(item.value("rect"));
                clickAt(middle(item.value("rect")));
                continue;
            }
            if (!item.value("enabled").toBool()) {
                for (int i = 0; i <= depth; ++i)
                    key(QStringLiteral("Escape"));
                waitFor([&] { return mapped("menus").isEmpty(); });
                return false;
            }
            clickAt(middle(item.value("rect")));
            return true;
        }
        return false;
    }
    void trigger(const char* action, int tag = -1) {
        EXPECT_TRUE(choose(action, tag)) << action << " is disabled" << screen("trigger");
    }
    // The action once it is enabled (the clipboard's owner answers in its own time).
    void triggerOnceEnabled(const char* action) {
        EXPECT_TRUE(waitFor([&] { return choose(action); })) << action << " stayed disabled";
    }
    // The content view in sight: the summary rows or the thumbnail grid.
    QString contentView() {
        for (const char* name : {"summaryCollectionView", "thumbnailCollectionView"})
            if (find(QString::fromLatin1(name)).value("shown").toBool()) return QString::fromLatin1(name);
        return QStringLiteral("summaryCollectionView");
    }
    // The rows of `view` in sight, top first.
    QJsonArray rowsOf(const QString& view, const char* part) {
        QJsonArray out;
        for (const auto& value : mapped(part))
            if (value.toObject().value("view").toString() == view) out.append(value);
        return out;
    }
    // The content view's items in sight, top first.
    QJsonArray items() { return rowsOf(contentView(), "items"); }
    QStringList titles() {
        QStringList out;
        for (const auto& item : items())
            out << item.toObject().value("text").toString();
        return out;
    }
    QStringList sidebar() {
        QStringList out;
        for (const auto& row : rowsOf(QStringLiteral("slidebarView"), "rows"))
            out << row.toObject().value("text").toString();
        return out;
    }
    void selectSidebarRow(const QString& text) { clickRow(QStringLiteral("slidebarView"), text); }
    QString alerts() const { return linesOf(folder_ + QStringLiteral("/alerts.txt")).join(u'\n'); }
    QStringList texts() const { return linesOf(folder_ + QStringLiteral("/window-texts.txt")); }
    // The screen's picture now (part of it where `rect` is given).
    QImage shot(const QRect& rect = {}) const {
        const QString file = folder_ + QStringLiteral("/screen.png");
        QFile::remove(file);
        qv::testing::tool(
            {QStringLiteral("import"), QStringLiteral("-window"), QStringLiteral("root"), file});
        const QImage whole(file);
        return rect.isNull() ? whole : whole.copy(rect);
    }
    // The screen's picture now, kept beside the test's files for a failure's message.
    std::string screen(const char* name) const {
        const QString file = folder_ + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        shot().save(file);
        return " (screen: " + file.toStdString() + "; alerts: " + alerts().toStdString() + "; windows: " +
               QJsonDocument(map().value("windows").toArray()).toJson(QJsonDocument::Compact).toStdString() +
               "; focus: " + QJsonDocument(focus()).toJson(QJsonDocument::Compact).toStdString() + ")";
    }

    // ---- the store and the files ----

    QString query(const QString& sql) const { return run("sqlite3", {store_, sql}).out; }
    QString assistantQuery(const QString& sql) const {
        return run("sqlite3", {support_ + QStringLiteral("/Assistant/QVAssistant.sqlite"), sql}).out;
    }
    static QString quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }
    // The paths of the files named `fileName` below the store's folders and the home folder.
    QStringList filesNamed(const QString& fileName) const {
        QStringList found;
        for (const QString& root : {support_, QDir::homePath() + QStringLiteral("/Documents")})
            for (QDirIterator it(root, {fileName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();)
                found << it.next();
        return found;
    }
    // The stored file of the content with this title (empty unless exactly one file has its name).
    QString storedFile(const QString& title) const {
        const QStringList found =
            filesNamed(query("SELECT fileName FROM Content WHERE title = " + quoted(title) + ";"));
        return found.size() == 1 ? found.front() : QString();
    }
    // A checksum of every file below the store's folders and the home folder, by path, leaving out
    // the store's own database files.
    std::map<QString, QByteArray> checksums(const QStringList& except = {}) const {
        std::map<QString, QByteArray> sums;
        for (const QString& root : {support_, QDir::homePath() + QStringLiteral("/Documents")})
            for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString file = it.next();
                if (file.contains(QStringLiteral(".sqlite")) ||
                    file.contains(QStringLiteral("/Assistant/")) || except.contains(file))
                    continue;
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    sums[file] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
            }
        return sums;
    }

    QString folder_, support_, store_, home_, pages_, libraryFolder_;
    std::vector<qv::testing::LibraryContent> library_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
    QProcess daemon_, homeApp_, accessibilityBus_;
    QByteArray daemonLog_;
    QElapsedTimer clock_;
};

} // namespace qv::journeys
