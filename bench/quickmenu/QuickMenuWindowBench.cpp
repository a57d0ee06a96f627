// The quick menu's window with 8 groups of 60 applications: from the
// controller's start to the first painted window, and to the first key that reaches the focused
// list, against the floor: a QListView in icon mode showing the same icons and labels. Runs on a
// private home; repetitions interleaved.
//
//   quickmenu_window_bench [repetitions]      (on a display, or with QT_QPA_PLATFORM=offscreen)
#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMFiles.h"
#include "QQMMainController.h"

#include "qv/plist/QtPlist.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <qv/bench/Interleaved.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qv::quickmenu;

namespace {

constexpr int kGroups = 8, kPerGroup = 60;

// Waits for the first paint of a window, or the first key press that reaches a widget.
class Watch : public QObject {
public:
    bool painted = false, keyed = false;
    QObject* keyTarget = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        if (event->type() == QEvent::KeyPress && watched == keyTarget) keyed = true;
        return false;
    }
};

void runUntil(const bool& flag) {
    while (!flag)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

// The settings of a user with 8 groups of 60 applications, as the customisation window stores them.
void writeUser(const QString& root) {
    QVariantList groups, custom;
    for (int g = 0; g < kGroups; ++g)
        groups << QVariantMap{{"AppList", QVariantList{}}, {"Label", QString("Group %1").arg(g + 1)}};
    for (int i = 0; i < kGroups * kPerGroup; ++i)
        custom << QVariantMap{{"Application Command", 100 + i},
                              {"Application Name", QString("Application %1").arg(i + 1)},
                              {"Application Description", "Opens scans"},
                              {"Application Location", "/bin/true"},
                              {"Support Format", 0}};
    QDir().mkpath(root + "/share/ActionPicker");
    qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                          QVariantMap{{"Groups", groups}}, qv::plist::Format::Xml);
    QDir().mkpath(getPrefsPath());
    qv::plist::writePlist(getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
                          QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                                             {"CloudService App List", QVariantList{}},
                                                             {"Application List", custom}}}},
                          qv::plist::Format::Xml);
    // New applications land in the first group: the user spread them over the eight.
    initAppData(nullptr, false, 0);
    QVariantList all = g_arrGroupList.value(0).toMap().value("AppList").toList();
    for (int g = 0; g < kGroups && g < g_arrGroupList.size(); ++g) {
        QVariantMap group = g_arrGroupList.at(g).toMap();
        group.insert("AppList", all.mid(g * kPerGroup, kPerGroup));
        g_arrGroupList[g] = group;
    }
    saveQMSettingFile();
    releaseAppData();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        ::setenv(xdg, QFile::encodeName(home.path() + "/" + xdg).constData(), 1);
    ::setenv("QV_SHARE_DIR", QFile::encodeName(home.path() + "/share").constData(), 1);
    QApplication app(argc, argv);
    writeUser(home.path());
    QIcon icon; // the floor shows the icon the desktop gives the applications
    GetApplicationIconRef("/bin/true", &icon);
    const int reps = argc > 1 ? std::atoi(argv[1]) : 5;

    QQMFiles files;
    QQMAppLauncher launcher;
    QQMAppLaunchNotification observers([] { return pid_t(0); });
    // One start of the quick menu: `key` waits for a key to reach the list, else for the first paint.
    auto quickMenu = [&](bool key) {
        return [&, key] {
            Watch watch;
            app.installEventFilter(&watch);
            {
                auto controller = std::make_unique<QQMMainController>(&launcher, &observers);
                controller->initQM(&files);
                if (key) {
                    watch.keyTarget = QApplication::focusWidget();
                    if (watch.keyTarget) {
                        QApplication::postEvent(
                            watch.keyTarget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
                        runUntil(watch.keyed);
                    }
                } else {
                    runUntil(watch.painted);
                }
                app.removeEventFilter(&watch);
            }
            releaseAppData();
        };
    };
    // The floor: the same icons and labels in a list view.
    auto floor = [&](bool key) {
        return [&, key] {
            Watch watch;
            app.installEventFilter(&watch);
            {
                QListView view;
                view.setViewMode(QListView::IconMode);
                view.setIconSize(QSize(56, 56));
                view.setGridSize(QSize(180, 120));
                view.setResizeMode(QListView::Adjust);
                QStandardItemModel model;
                for (int i = 0; i < kGroups * kPerGroup; ++i)
                    model.appendRow(new QStandardItem(icon, QString("Application %1").arg(i + 1)));
                view.setModel(&model);
                view.resize(958, 736);
                view.show();
                view.setFocus();
                if (key) {
                    watch.keyTarget = view.viewport();
                    QApplication::postEvent(view.viewport(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
                    runUntil(watch.keyed);
                } else {
                    runUntil(watch.painted);
                }
                app.removeEventFilter(&watch);
            }
        };
    };
    qv::bench::compareInterleaved("8 x 60 entries, start to first paint", reps, quickMenu(false),
                                  floor(false), "quick menu", "QListView");
    qv::bench::compareInterleaved("8 x 60 entries, start to a key taken", reps, quickMenu(true), floor(true),
                                  "quick menu", "QListView");
    return 0;
}
