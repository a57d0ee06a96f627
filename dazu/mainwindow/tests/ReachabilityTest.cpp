// Every view and window controller built into the home application is made by one of the program's
// own paths. The classes come from the program's symbols (nm); the table beside this test
// (reachability.tsv) names for each the path that makes it: the start-up, or the code of another
// controller reached. The test starts the program's window as main() does, over the library fixture
// served by the real registration engine, and records every controller made; a class that only tests
// make has no path and is found, and the table says so. Along the way no view of the window, in the
// document, data-sync and cloud modes, shows a text key where its text belongs.
#include "WindowTestSupport.h"

#include "dazu/mainwindow/MainWindowInstall.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"

#include "AppDelegate.h"
#include "MainController.h"
#include "Slices.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/WidgetApp.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

using namespace qv::dazu;
using window_test::waitUntil;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_reachability_tests");
}

// A name of the kinds the table covers: view controllers and window controllers.
bool isControllerName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^(QVH\\w*ViewCtl|\\w*WndCtl)$"));
    return pattern.match(name).hasMatch();
}

QString unqualified(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
}

// The controller classes whose vtable or type information the program carries.
QSet<QString> classesInTheProgram() {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-C"), QStringLiteral("--defined-only"), QStringLiteral(QV_DAZU_MAIN_PATH)});
    EXPECT_TRUE(nm.waitForFinished(60000));
    static const QRegularExpression symbol(QStringLiteral("(?:vtable|typeinfo) for ([\\w:]+)$"));
    QSet<QString> out;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const auto m = symbol.match(QString::fromUtf8(line));
        if (m.hasMatch() && isControllerName(unqualified(m.captured(1))))
            out.insert(unqualified(m.captured(1)));
    }
    return out;
}

struct Row {
    QString className, how, entry;
};

std::vector<Row> table() {
    QFile file(QStringLiteral(QV_REACHABILITY_TABLE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Row> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QStringList f = line.split(u'\t');
        EXPECT_EQ(f.size(), 3) << line.toStdString();
        if (f.size() == 3) rows.push_back({f[0], f[1], f[2]});
    }
    return rows;
}

// Every QObject made in this process and not yet destroyed, through QtCore's object hooks (the ones
// debugging tools use), so that controllers nobody parents (singletons, objects held by pointers) are
// seen too. The lock also keeps an object from being freed while its class is read.
struct LiveObjects {
    std::mutex lock;
    QSet<QObject*> objects;
    static LiveObjects& shared() {
        static LiveObjects* live = new LiveObjects; // outlives every QObject of the program
        return *live;
    }
    static void added(QObject* o) {
        std::lock_guard guard(shared().lock);
        shared().objects.insert(o);
    }
    static void removed(QObject* o) {
        std::lock_guard guard(shared().lock);
        shared().objects.remove(o);
    }
};
// QtCore's hook table: entries 3 and 4 are called as each QObject is made and destroyed.
constexpr int kAddQObjectHook = 3, kRemoveQObjectHook = 4;
const bool kHooked = [] {
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&LiveObjects::added);
    qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&LiveObjects::removed);
    return true;
}();

// The controllers alive now, by each class of their chains.
void recordLive(QSet<QString>& seen) {
    LiveObjects& live = LiveObjects::shared();
    std::lock_guard guard(live.lock);
    for (QObject* o : std::as_const(live.objects))
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
            if (const QString name = unqualified(QString::fromLatin1(m->className())); isControllerName(name))
                seen.insert(name);
}

// The texts the program's widgets show: labels, buttons, fields, titles, tips, their actions and the
// rows of their item views.
QStringList shownTexts() {
    QStringList out;
    const auto add = [&out](const QString& t) {
        if (!t.isEmpty()) out << t;
    };
    const std::function<void(const QAbstractItemModel*, const QModelIndex&, int)> rows =
        [&](const QAbstractItemModel* m, const QModelIndex& parent, int depth) {
            for (int r = 0; r < m->rowCount(parent) && r < 200; ++r)
                for (int c = 0; c < m->columnCount(parent) && c < 20; ++c) {
                    const QModelIndex i = m->index(r, c, parent);
                    add(i.data(Qt::DisplayRole).toString());
                    add(i.data(Qt::ToolTipRole).toString());
                    if (c == 0 && depth < 4) rows(m, i, depth + 1);
                }
        };
    for (QWidget* w : QApplication::allWidgets()) {
        add(w->windowTitle());
        add(w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(e->placeholderText());
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            rows(v->model(), QModelIndex(), 0);
        for (QAction* a : w->actions()) {
            add(a->text());
            add(a->toolTip());
        }
    }
    return out;
}

// The shown texts that are text keys.
QStringList keysShown() {
    static const QRegularExpression key(QStringLiteral("\\bIDS_\\w+"));
    QStringList out;
    for (const QString& t : shownTexts())
        if (const auto m = key.match(t); m.hasMatch() && !out.contains(m.captured(0))) out << m.captured(0);
    return out;
}

class Reachability : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        std::string busError;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
        QString error;
        auto library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        library.reset();
        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
    }
    void TearDown() override { engine_.reset(); }
    std::unique_ptr<qv::testing::RealEngine> engine_;
};

} // namespace

TEST_F(Reachability, EveryViewAndWindowControllerOfTheProgramIsMadeByOneOfItsPaths) {
    const QSet<QString> built = classesInTheProgram();
    ASSERT_FALSE(built.isEmpty());
    const std::vector<Row> rows = table();
    QSet<QString> listed;
    for (const Row& r : rows)
        listed.insert(r.className);
    for (const QString& c : built)
        EXPECT_TRUE(listed.contains(c))
            << c.toStdString() << " is in the program but has no row in the table";
    for (const QString& c : listed)
        EXPECT_TRUE(built.contains(c)) << c.toStdString() << " has a row but is not in the program";

    // The program's start-up, as main() and the delegate's launch steps run it.
    qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
    app::AppDelegate::registerDefaults();
    routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };
    app::AppDelegate delegate(QStringList{QCoreApplication::applicationFilePath()}, app::StartupTiming{});
    installMainWindow(delegate);
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    app::MainController controller(app::LaunchOptions{});
    app::sliceRegistrar().appendReducers(app::cloudDocumentSliceKeys());
    controller.showWindows();
    app::sliceRegistrar().appendReducers(app::mainWindowSliceKeys());
    app::sliceRegistrar().loadInitialState();
    auto* window = qobject_cast<QVHMainWndCtl*>(controller.mainWC());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    // The commands on the selection (page editors, sends, removals) reach this window.
    EXPECT_EQ(commandContext().mainWindow(), window) << "the content commands find no main window";

    QSet<QString> seen;
    // What the program makes is recorded as it goes.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { recordLive(seen); });
    watch.start();
    ASSERT_TRUE(waitUntil([&] { return seen.contains(QStringLiteral("QVHSidebarViewCtl")); }));
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    QStringList unjoined;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.className.toStdString() + " by " + r.how.toStdString() + " " + r.entry.toStdString());
        if (r.how == QLatin1String("start-up")) {
            EXPECT_TRUE(seen.contains(r.className))
                << r.className.toStdString() << " was not made at start-up";
        } else if (r.how == QLatin1String("menu")) {
            // Made when the user chooses a command of the program's menus: the command is there.
            const QString command = r.entry.section(u' ', 0, 0);
            bool found = false;
            for (QWidget* w : QApplication::allWidgets())
                for (QAction* a : w->actions())
                    found = found || a->objectName() == command;
            EXPECT_TRUE(found) << "no menu command " << command.toStdString();
        } else if (r.how == QLatin1String("part")) {
            const QString maker = r.entry.section(u':', 0, 0);
            EXPECT_TRUE(listed.contains(maker) && seen.contains(maker))
                << "its maker " << maker.toStdString() << " is not reached";
        } else {
            ASSERT_EQ(r.how, QStringLiteral("none")) << "no such path";
            unjoined << r.className;
        }
    }
    // What the table says nothing makes is not made along the way either; once it is, its row
    // must name the path.
    for (const QString& c : unjoined)
        EXPECT_FALSE(seen.contains(c)) << c.toStdString() << " is made after all: give its row the path";
    std::printf("not made by the program: %s\n", qPrintable(unjoined.join(u' ')));

    // No view of the window shows a text key where its text belongs: the document view as it starts,
    // then the data-sync and cloud views.
    EXPECT_EQ(keysShown().join(u' ').toStdString(), "") << "in the document view";
    for (const char* mode : {"isDataSync", "isQcloud"}) {
        qv::Defaults::standard()->setValue(QString::fromLatin1(mode), true);
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(keysShown().join(u' ').toStdString(), "") << "in the view of " << mode;
    }
    watch.stop();
    std::printf("made: %s\n", qPrintable(QStringList(seen.begin(), seen.end()).join(u' ')));
}
