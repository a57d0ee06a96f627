// The customisation bundle loaded with dlopen, as its hosts load it, and driven through its windows
// with clicks and keys on a private X server.
#include "sendto/customize/NewCustomBundle.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

using namespace qv::customize;

namespace {

// Takes the application that exists or creates one on the first call. The platform variable has to
// be set before the constructor, which reads it, and the arguments are static because QApplication
// keeps references to them.
QApplication& app() {
    static int argc = 1;
    static char name[] = "customize-host";
    static char* argv[] = {name, nullptr};
    // The windows run on a private X server; without Xvfb, offscreen.
    if (!qv::testing::VirtualDisplay::shared().ok() && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* instance = qApp ? qApp : new QApplication(argc, argv);
    return *instance;
}

// Looks through the visible top-level windows by object name; a null child name asks for the
// window itself. A closed window is hidden and gives null, which is how the tests tell that a
// window has gone. A result should not be kept beyond the life of its window.
template <typename T> T* find(const char* windowName, const char* childName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == windowName && w->isVisible()) {
            if (!childName) return qobject_cast<T*>(w);
            if (auto* child = w->findChild<T*>(childName)) return child;
        }
    return nullptr;
}

// Gives each test a share folder of its own, freshly written settings, a recorder in place of real
// alerts and a newly created bundle object. Tests open the window themselves, so that they can
// change the settings before it reads them.
class CustomizeBundle : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        const QString root = QString::fromStdString(qv::testing::makeTempDir("bundle"));
        ::setenv("QV_SHARE_DIR", (root + "/share").toUtf8().constData(), 1);
        QDir().mkpath(root + "/share/ActionPicker");
        QDir().mkpath(getPrefsPath());
        // The preferences folder may still hold what the test before saved. Both settings files
        // go, so that the window starts from the groups written below and not from another test's
        // choices.
        QFile::remove(getQMSettingFileName());
        QFile::remove(getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist");
        releaseAppData();
        // Registering a program under this identifier makes the home entry count as installed. The
        // identifier in the second group is not registered, so that group ends up with no entries.
        qv::launch::Registry::shared().setProgram({"jp.co.quelt.QuvindraDazu", "/bin/true", {}, {}});
        // Groups: the home targets; an empty configured group; the collecting group.
        const QVariantList groups{
            QVariantMap{{"AppList", QVariantList{"jp.co.quelt.QuvindraDazu", "jp.co.quelt.QM.Save2Document"}},
                        {"Label", "Home"}},
            QVariantMap{{"AppList", QVariantList{"org.example.NotInstalled"}}},
            QVariantMap{{"AppList", QVariantList{}}}};
        ASSERT_TRUE(qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                                          QVariantMap{{"Groups", groups}}, qv::plist::Format::Xml));
        ASSERT_TRUE(qv::plist::writePlist(
            getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
            QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                               {"CloudService App List", QVariantList{}}}}},
            qv::plist::Format::Xml));
        // The presenter is owned by setCurrent from the next line on. The raw pointer is kept for
        // reading alerts and setting answers, and is good until TearDown replaces the presenter.
        presenter = new qv::appkit::RecordingAlertPresenter;
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(presenter));

        // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror, and not in
        // the middle of a test. The bundle object's code lives in this library, so the library has
        // to stay loaded until the object is deleted.
        handle = ::dlopen(QV_CUSTOMIZE_BUNDLE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        auto principal =
            reinterpret_cast<CustomBundlePrincipalFunction>(::dlsym(handle, kCustomBundlePrincipalSymbol));
        ASSERT_NE(principal, nullptr);
        bundle.reset(principal());
    }
    void TearDown() override {
        // The bundle goes first, since deleting it deletes its window, and the alert presenter is
        // still in place while that happens.
        bundle.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        ::unsetenv("QV_SHARE_DIR");
    }
    // With kFromQM true the call returns while the window is open. With false it would run an
    // event loop until the window closed, and the test could not go on to click anything.
    int open() {
        return bundle->runCustSettingWndForQM(
            {{kArgRunMode, 0}, {kArgDeviceType, 50}, {kArgAEDevice, 0}, {kFromQM, true}});
    }
    // Looks the tree up at the time of the call, so the result is null once the window is closed.
    QTreeWidget* outline() { return find<QTreeWidget>("CustomizeSettingWindow", "outlineView"); }

    void* handle = nullptr;
    std::unique_ptr<NewCustomBundle> bundle;
    qv::appkit::RecordingAlertPresenter* presenter = nullptr;
};

TEST_F(CustomizeBundle, GroupsLeavesAndTheLastShownEntry) {
    // Counts the close notifications: a refused close has to leave it at 0, and the real one
    // brings it to 1.
    int closes = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        kCloseCustomizeWindow, nullptr, [&](const qv::Notification&) { ++closes; });
    ASSERT_EQ(open(), 0);
    QTreeWidget* tree = outline();
    ASSERT_NE(tree, nullptr);
    // The groups with no entries (the configured one whose application is missing, the empty
    // collecting one) have no row.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* group = tree->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->text(0), "Home");

    // Unchecking both entries (by clicking their check boxes) and closing shows the notice and
    // keeps the window.
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* leaf = group->child(i);
        const QRect rect = tree->visualItemRect(leaf);
        // The point 12 pixels from the left edge of the row is meant to hit the check box. A style
        // that draws the box elsewhere leaves the entry checked, and the lines below then uncheck
        // it directly.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 12, rect.center().y()));
        if (leaf->checkState(0) == Qt::Checked)
            leaf->setCheckState(0, Qt::Unchecked); // style without a click area
        EXPECT_EQ(leaf->checkState(0), Qt::Unchecked);
    }
    QWidget* window = find<QWidget>("CustomizeSettingWindow", nullptr);
    ASSERT_NE(window, nullptr);
    window->close();
    // One alert for two unchecked entries: the notice belongs to the closing, not to the
    // unchecking.
    ASSERT_EQ(presenter->alerts().size(), 1);
    EXPECT_EQ(presenter->alerts().at(0).key, "IDS_MSG_NOCHOOSE");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(closes, 0);

    // One entry shown again and its star clicked; the star of the entry not shown takes no click.
    // Escape closes and the file holds the choices.
    group->child(1)->setCheckState(0, Qt::Checked);
    // visualItemRect spans the columns of a row, so the star's own cell is asked for by its model
    // index: column 1 of the leaf, under the first group row. An empty rectangle would mean that
    // the cell is not in view and a click would hit nothing.
    auto clickStar = [&](QTreeWidgetItem* leaf) {
        const QModelIndex groupRow = tree->model()->index(0, 0);
        const QRect star = tree->visualRect(tree->model()->index(group->indexOfChild(leaf), 1, groupRow));
        ASSERT_FALSE(star.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, star.center());
    };
    clickStar(group->child(1));
    EXPECT_EQ(group->child(1)->checkState(1), Qt::Checked);
    // This entry is still unchecked from the loop above, so its star has to stay off.
    clickStar(group->child(0));
    EXPECT_EQ(group->child(0)->checkState(1), Qt::Unchecked) << "an entry not offered takes no star";
    // A second click takes the mark back, a third gives it again.
    clickStar(group->child(1));
    EXPECT_EQ(group->child(1)->checkState(1), Qt::Unchecked);
    // The favourites are looked at before the window closes, so taking the mark back has to leave
    // no entry behind even without a save.
    EXPECT_TRUE(g_arrFavoriteList.isEmpty());
    clickStar(group->child(1));
    EXPECT_EQ(group->child(1)->checkState(1), Qt::Checked);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(closes, 1);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    int mode = -1;
    // The settings are imported again, so the checks below see what was saved and not the state of
    // the widgets. The mode starts at -1 to show that the import sets it.
    ASSERT_EQ(importQMSetting(&mode), 0);
    EXPECT_EQ(mode, 2);
    const QVariantList apps = g_arrGroupList.at(0).toMap().value("AppList").toList();
    ASSERT_EQ(apps.size(), 2);
    // The first entry was left unchecked and the second checked again, so they come back as 0 and
    // 1, in their old order. An entry that is not shown keeps its place in the list.
    EXPECT_EQ(apps.at(0).toMap().value("Show app").toInt(), 0);
    EXPECT_EQ(apps.at(1).toMap().value("Show app").toInt(), 1);
    ASSERT_EQ(g_arrFavoriteList.size(), 1);
    EXPECT_EQ(g_arrFavoriteList.at(0).toMap().value("Application Bundle").toString(),
              "jp.co.quelt.QM.Save2Document");
}

TEST_F(CustomizeBundle, CustomApplicationsThroughTheListWindows) {
    ASSERT_EQ(open(), 0);
    QTest::mouseClick(find<QPushButton>("CustomizeSettingWindow", "m_btnAddOrRemove"), Qt::LeftButton);
    // The list window stays open while add windows come and go, so this pointer serves for all ten
    // additions.
    auto* add = find<QPushButton>("AppListWindow", "m_btnAdd");
    ASSERT_NE(add, nullptr);
    const QString program = QString::fromStdString(qv::testing::makeTempDir("prog")) + "/viewer";
    // QFile::copy carries the permissions over, so the copy is executable and passes as a
    // location.
    QFile::copy("/bin/true", program);

    // An application with a long name and description, and a command line as its location.
    QTest::mouseClick(add, Qt::LeftButton);
    auto* name = find<QLineEdit>("AddAppWindow", "m_txtAppName");
    ASSERT_NE(name, nullptr);
    // Cleared first, so that the count below is of typed characters alone: 70 are typed and 62
    // stay. The description takes 128 of 130 in the same way.
    name->clear();
    QTest::keyClicks(name, QString(70, u'n'));
    EXPECT_EQ(name->text().size(), 62);
    auto* description = find<QLineEdit>("AddAppWindow", "m_txtAppDescription");
    description->setFocus();
    QApplication::clipboard();
    QTest::keyClicks(description, QString(130, u'd'));
    EXPECT_EQ(description->text().size(), 128);
    auto* location = find<QLineEdit>("AddAppWindow", "m_txtAppLocal");
    // The whole text is taken as one path, and no file has that name, so OK raises the alert. The
    // add window stays open, and the next lines correct the location in the same field.
    QTest::keyClicks(location, program + " --evil");
    QTest::mouseClick(find<QPushButton>("AddAppWindow", "okButton"), Qt::LeftButton);
    ASSERT_FALSE(presenter->alerts().isEmpty());
    EXPECT_EQ(presenter->alerts().last().key, "AppInvalidLocation");
    location->setText(program);
    QTest::mouseClick(find<QPushButton>("AddAppWindow", "okButton"), Qt::LeftButton);
    // Null means that the window is no longer visible: OK accepted the entry and closed it.
    EXPECT_EQ(find<QWidget>("AddAppWindow", nullptr), nullptr);

    // Nine more: the Add button goes off at ten.
    for (int i = 0; i < 9; ++i) {
        QTest::mouseClick(add, Qt::LeftButton);
        // Just the location is filled in; the other fields stay as the window offers them, and OK
        // accepts that. The same program may be listed more than once.
        find<QLineEdit>("AddAppWindow", "m_txtAppLocal")->setText(program);
        QTest::mouseClick(find<QPushButton>("AddAppWindow", "okButton"), Qt::LeftButton);
    }
    EXPECT_FALSE(add->isEnabled());
    auto* table = find<QTableWidget>("AppListWindow", "m_tblApp");
    ASSERT_EQ(table->rowCount(), 10);
    find<QWidget>("AppListWindow", nullptr)->close();

    // Stored under the home settings and loaded by the library into the collecting group.
    qv::Defaults home("jp.co.quelt.QuvindraDazuSetting");
    const QVariantList stored = home.mapValue("Common").value("Application List").toList();
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.at(0).toMap().value("Application Command").toInt(), 100);
    // Ten additions to an empty list are numbered from 100 upwards, so the last one has 100 + 9 =
    // 109.
    EXPECT_EQ(stored.at(9).toMap().value("Application Command").toInt(), 109);
    EXPECT_EQ(stored.at(0).toMap().value("Application Name").toString(), QString(62, u'n'));
    QTreeWidget* tree = outline();
    // The collecting group had no row while it was empty and gets one now. The group whose
    // application is not installed still has none, so the custom applications are at row 1.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 10);
    QTest::keyClick(find<QWidget>("CustomizeSettingWindow", nullptr), Qt::Key_Escape);
}

TEST_F(CustomizeBundle, AFormatTestOpensASampleWithTheApplicationAfterItsNotice) {
    ASSERT_EQ(open(), 0);
    QTest::mouseClick(find<QPushButton>("CustomizeSettingWindow", "m_btnAddOrRemove"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("AppListWindow", "m_btnAdd"), Qt::LeftButton);
    // The application writes the arguments it is given.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("tested"));
    const QString program = folder + "/viewer", heard = folder + "/arguments";
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a ".part" file that is then renamed, so the awaited file appears
        // with its content complete. printf writes one argument to a line, which makes a path
        // split at its space show up as two lines.
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(heard)
                         .toUtf8());
        // Without the right to execute, the script would be refused as a location and could not be
        // started.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The space in the name is deliberate: the path has to arrive as a single argument.
    const QString sample = folder + "/sample scan.pdf";
    {
        QFile pdf(sample);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    // Waits up to 10 seconds for the panel, as it may open after the click has returned, then
    // enters the path and accepts with Return. "fileNameEdit" is the name field of Qt's own file
    // dialog, so the panel must not be a native one. The early return keeps a panel that did not
    // come from being dereferenced.
    auto typeIntoPanel = [](const char* panel, const QString& path) {
        QFileDialog* dialog = nullptr;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (dialog = find<QFileDialog>(panel, nullptr)) != nullptr; }, 10000))
            << panel;
        if (!dialog) return;
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(path);
        QTest::keyClick(field, Qt::Key_Return);
    };

    // The location from the file panel.
    QTest::mouseClick(find<QPushButton>("AddAppWindow", "m_btnBrowse"), Qt::LeftButton);
    typeIntoPanel("browserPanel", program);
    EXPECT_EQ(find<QLineEdit>("AddAppWindow", "m_txtAppLocal")->text(), program);

    // The test of a format the application is not said to open cannot be started.
    auto* testPDF = find<QPushButton>("AddAppWindow", "m_btnTestPDF");
    // The box is checked when the window opens, so the first click takes the format away and
    // disables its test button; the second click gives both back.
    QTest::mouseClick(find<QCheckBox>("AddAppWindow", "m_btnAppSupportPDF"), Qt::LeftButton);
    EXPECT_FALSE(testPDF->isEnabled());
    QTest::mouseClick(find<QCheckBox>("AddAppWindow", "m_btnAppSupportPDF"), Qt::LeftButton);
    ASSERT_TRUE(testPDF->isEnabled());

    // The notice first (answered OK), then the sample chosen in the panel goes to the application
    // as its argument.
    qv::Defaults home("jp.co.quelt.QuvindraDazuSetting");
    // Alerts are counted from here, so that the checks hold whatever was recorded before.
    const qsizetype before = presenter->alerts().size();
    QTest::mouseClick(testPDF, Qt::LeftButton);
    ASSERT_EQ(presenter->alerts().size(), before + 1);
    EXPECT_EQ(presenter->alerts().last().key, "AppTestSheetMsg");
    EXPECT_TRUE(presenter->alerts().last().message.contains("PDF"));
    // A remaining "%@" would mean that the format's name was not put into the text of the notice.
    EXPECT_FALSE(presenter->alerts().last().message.contains("%@"));
    // Answering OK alone does not turn the notice off for later tests.
    EXPECT_EQ(home.value("TestSheetStatus").toInt(), 0);
    typeIntoPanel("samplePanel", sample);
    // The script is a process of its own, so its file is waited for, for up to 20 seconds, with
    // the event loop running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(heard); }, 20000));
    QFile arguments(heard);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), (sample + "\n").toUtf8());

    // Asked not to see the notice again: the panel comes at once. Cancel on the notice stops.
    ASSERT_TRUE(home.setValue("TestSheetStatus", 1));
    QTest::mouseClick(testPDF, Qt::LeftButton);
    // The count has not grown, so no notice was shown, and the panel is found below without any
    // waiting.
    EXPECT_EQ(presenter->alerts().size(), before + 1);
    auto* panel = find<QFileDialog>("samplePanel", nullptr);
    ASSERT_NE(panel, nullptr);
    // Rejecting the panel ends this round without choosing a sample.
    panel->reject();
    ASSERT_TRUE(home.setValue("TestSheetStatus", 0));
    // The answer is the index of a button: 0 is OK and 1 is Cancel here.
    presenter->setAnswer(1);
    QTest::mouseClick(testPDF, Qt::LeftButton);
    EXPECT_EQ(presenter->alerts().size(), before + 2);
    // Pending events are handled first, so that a panel opened by a queued call would be there to
    // be found. Without this the check below could pass merely by coming too early.
    QApplication::processEvents();
    EXPECT_EQ(find<QFileDialog>("samplePanel", nullptr), nullptr);
    presenter->setAnswer(0);
    find<QWidget>("AddAppWindow", nullptr)->close();
    find<QWidget>("AppListWindow", nullptr)->close();
    QTest::keyClick(find<QWidget>("CustomizeSettingWindow", nullptr), Qt::Key_Escape);
}

// Restoring the defaults asks first, then resets the lists on a thread while the wait sheet covers
// the window: it takes neither the close box nor Escape until the window shows the defaults.
TEST_F(CustomizeBundle, RestoringTheDefaultsRunsBehindTheWaitSheet) {
    ASSERT_EQ(open(), 0);
    QWidget* window = find<QWidget>("CustomizeSettingWindow", nullptr);
    ASSERT_NE(window, nullptr);
    QTreeWidgetItem* group = outline()->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    // Three settings are moved away from their defaults: an entry is unchecked, one option turned
    // on and another off. The end of the test looks at the same three, so a restore that did
    // nothing would fail.
    group->child(0)->setCheckState(0, Qt::Unchecked);
    find<QCheckBox>("CustomizeSettingWindow", "m_btnIsDelete")->setChecked(true);
    find<QCheckBox>("CustomizeSettingWindow", "m_btnProfile")->setChecked(false);

    // Answered No: nothing happens.
    presenter->setAnswer(1);
    QTest::mouseClick(find<QPushButton>("CustomizeSettingWindow", "m_btnDefaultSetting"), Qt::LeftButton);
    ASSERT_EQ(presenter->alerts().size(), 1);
    EXPECT_EQ(presenter->alerts().at(0).key, "SHEETWND_MESSAGE");
    // The answer to the question is delivered through the event loop. Without this call the two
    // checks below would run before the window had reacted to it.
    QCoreApplication::processEvents(); // the answer
    EXPECT_EQ(window->findChild<QWidget*>("QVWaitingWC"), nullptr);
    EXPECT_EQ(outline()->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);

    // While the sheet shows (the work may end at any moment after), the window refuses to close.
    struct SheetWatch : QObject {
        QWidget* window = nullptr;
        bool shown = false, covered = false, stayed = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The sheet's Show event is a moment at which the work cannot yet have taken the sheet
            // away again, so closing is tried right here. Those tries send events that come back
            // through this filter; shown is set first so that they do not start a second round.
            if (event->type() == QEvent::Show && watched->objectName() == "QVWaitingWC" && !shown) {
                shown = true;
                // A child's geometry is given in its parent's coordinates, so being equal to the
                // window's rect means that the sheet covers the whole window.
                covered = static_cast<QWidget*>(watched)->geometry() == window->rect();
                window->close();
                QTest::keyClick(window, Qt::Key_Escape);
                stayed = window->isVisible();
            }
            // False lets the event go on to its receiver; the filter just watches.
            return false;
        }
    } watch;
    watch.window = window;
    // The sheet does not exist yet, so the filter is put on the application, where it sees the
    // events of all objects in this thread.
    qApp->installEventFilter(&watch);
    presenter->setAnswer(0);
    QTest::mouseClick(find<QPushButton>("CustomizeSettingWindow", "m_btnDefaultSetting"), Qt::LeftButton);
    ASSERT_EQ(presenter->alerts().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.shown; }, 60000));
    EXPECT_TRUE(watch.covered);
    EXPECT_TRUE(watch.stayed);
    // The sheet's going marks the end of the work. The result is kept and asserted after the
    // filter is removed, because a failed assertion leaves the function at once and takes the
    // local watch with it.
    const bool ended =
        QTest::qWaitFor([&] { return window->findChild<QWidget*>("QVWaitingWC") == nullptr; }, 60000);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(ended);
    EXPECT_EQ(presenter->alerts().size(), 2); // no failure message
    EXPECT_TRUE(window->isVisible());
    // The group is looked up again: the restore may have rebuilt the rows, and the old pointer
    // must not be used after that.
    group = outline()->topLevelItem(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->child(0)->checkState(0), Qt::Checked);
    EXPECT_FALSE(find<QCheckBox>("CustomizeSettingWindow", "m_btnIsDelete")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("CustomizeSettingWindow", "m_btnProfile")->isChecked());
    // With the sheet gone, the same key that was refused before closes the window.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CustomizeBundle, ADamagedSettingsFileIsToldWithItsCodeAndOpensNoWindow) {
    QFile damaged(getQMSettingFileName());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The property list breaks off after a key, with its elements unclosed, so it cannot be
    // parsed.
    damaged.write("<plist><dict><key>Groups</key>");
    damaged.close();
    // The code from openWindow comes through the bundle unchanged, and the alert carries the same
    // number. The bundle deletes the window on such a failure, so none is found below.
    EXPECT_EQ(open(), -1);
    ASSERT_FALSE(presenter->alerts().isEmpty());
    EXPECT_EQ(presenter->alerts().last().key, "OpenWndMsgContext");
    EXPECT_TRUE(presenter->alerts().last().message.contains("(error -1)"))
        << presenter->alerts().last().message.toStdString();
    EXPECT_EQ(find<QWidget>("CustomizeSettingWindow", nullptr), nullptr);
    // The file is left as it was.
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    // Compared byte for byte: a failed load must not write defaults over the user's file.
    EXPECT_EQ(damaged.readAll(), QByteArray("<plist><dict><key>Groups</key>"));
}

TEST_F(CustomizeBundle, MovesStayInTheirGroup) {
    QVariantList custom;
    for (int i = 0; i < 2; ++i)
        custom << QVariantMap{{"Application Command", 100 + i},
                              {"Application Name", QString("c%1").arg(i)},
                              {"Application Location", "/bin/true"},
                              {"Support Format", 0}};
    qv::Defaults home("jp.co.quelt.QuvindraDazuSetting");
    // The whole map is read, extended and written back, since setting "Common" replaces it; the
    // two other lists that SetUp put there would otherwise be lost. This comes before open(),
    // which loads the applications.
    QVariantMap common = home.mapValue("Common");
    common.insert("Application List", custom);
    ASSERT_TRUE(home.setValue("Common", common));
    ASSERT_EQ(open(), 0);
    QTreeWidget* tree = outline();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* homeGroup = tree->topLevelItem(0);
    QTreeWidgetItem* customGroup = tree->topLevelItem(1);
    auto names = [](QTreeWidgetItem* g) {
        QStringList out;
        for (int i = 0; i < g->childCount(); ++i)
            out << g->child(i)->text(0);
        return out;
    };
    const QStringList homeBefore = names(homeGroup);
    // A drag of a leaf, as the view gets it: enter, move, drop at a point.
    auto drag = [&](QTreeWidgetItem* leaf, QTreeWidgetItem* target, bool below) {
        tree->setCurrentItem(leaf);
        // mimeData returns an object that the caller owns, and the drag events keep a bare pointer
        // to it, so it has to outlive all three of them.
        std::unique_ptr<QMimeData> mime(tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
        const QRect rect = tree->visualItemRect(target);
        // One pixel inside the top or bottom edge of the row makes the view take the drop as above
        // or below that row and not as onto it.
        const QPoint at(rect.center().x(), below ? rect.bottom() - 1 : rect.top() + 1);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // An item view gets its drag events through the viewport, and the positions are in the
        // viewport's coordinates. The order matters as well: the view works out the place of the
        // drop during the move, before the drop arrives.
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
    };
    // Into another group: nothing changes.
    drag(customGroup->child(0), homeGroup->child(0), false);
    // Both groups are compared, as a wrong move could add a row to one or take a row from the
    // other.
    EXPECT_EQ(names(homeGroup), homeBefore);
    EXPECT_EQ(names(customGroup), (QStringList{"c0", "c1"}));
    // Inside its group: moved, and the saved order follows.
    drag(customGroup->child(0), customGroup->child(1), true);
    // c0 dropped below c1 gives c1, c0, so the saved numbers read 101, 100 further down.
    EXPECT_EQ(names(customGroup), (QStringList{"c1", "c0"}));
    QTest::keyClick(find<QWidget>("CustomizeSettingWindow", nullptr), Qt::Key_Escape);
    int mode = -1;
    ASSERT_EQ(importQMSetting(&mode), 0);
    // The index is 2 here although the outline shows this group at row 1: the group without
    // entries has no row but keeps its place in the list.
    const QVariantList apps = g_arrGroupList.at(2).toMap().value("AppList").toList();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).toMap().value("Application Command").toInt(), 101);
    EXPECT_EQ(apps.at(1).toMap().value("Application Command").toInt(), 100);
}

} // namespace

// Opened for a caller's window, the window stands over it and keeps it disabled until it closes;
// only a custom-application list handed back by the app list window is announced, with that list.
TEST_F(CustomizeBundle, OverACallersWindowWhichStaysDisabledUntilItCloses) {
    QWidget caller;
    // A fixed place and size give the caller a known centre, against which the window's position
    // is measured below.
    caller.setGeometry(200, 150, 900, 700);
    caller.show();
    QStringList posted;
    QVariantList handedBack;
    auto& center = qv::NotificationCenter::defaultCenter();
    // Both observers append to the same list, so the check at the end sees which notifications
    // came, how many and in what order.
    const auto closed = center.addObserver(kCloseCustomizeWindow, nullptr,
                                           [&](const qv::Notification&) { posted << kCloseCustomizeWindow; });
    const auto list =
        center.addObserver(kNotificationCloseCustomSettingWnd, nullptr, [&](const qv::Notification& n) {
            posted << kNotificationCloseCustomSettingWnd;
            handedBack = n.userInfo.value(kAppInfo).toList();
        });
    // The caller travels as a QObject pointer, the type that the bundle reads back before casting
    // it to a widget.
    const QVariantMap arguments{{kMainController, QVariant::fromValue<QObject*>(&caller)}, {kArgRunMode, 0}};
    // Both rounds share the posted list, which has to hold one entry at the end. So the first
    // round may post nothing, and the second just the list, without the close notification that a
    // window run for the quick menu sends.
    for (const bool throughTheAppList : {false, true}) {
        SCOPED_TRACE(throughTheAppList ? "after the app list" : "alone");
        ASSERT_EQ(bundle->runCustSettingWndForManager(arguments), 0)
            << "the call returns with the window open";
        // Looked up in each round, since the bundle deletes the former window and creates another
        // for every run.
        auto* window = find<QWidget>("CustomizeSettingWindow", nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(bundle->isChildWndOpen());
        EXPECT_FALSE(caller.isEnabled());
        // Centring rounds to whole pixels when sizes are odd, hence the allowance of 2 in x and y
        // together.
        EXPECT_LE((window->geometry().center() - caller.frameGeometry().center()).manhattanLength(), 2);
        if (throughTheAppList) {
            QTest::mouseClick(find<QPushButton>("CustomizeSettingWindow", "m_btnAddOrRemove"),
                              Qt::LeftButton);
            auto* appList = find<QWidget>("AppListWindow", nullptr);
            ASSERT_NE(appList, nullptr);
            // Closing the list window hands its list back even when nothing was added. An empty
            // list is not the same as none: the notification is still sent, with an empty list in
            // it.
            appList->close();
            ASSERT_EQ(find<QWidget>("AppListWindow", nullptr), nullptr);
        }
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        // Closing has to enable the caller again, or its user would be locked out of it.
        EXPECT_TRUE(caller.isEnabled());
        EXPECT_FALSE(bundle->isChildWndOpen());
    }
    EXPECT_EQ(posted, QStringList{kNotificationCloseCustomSettingWnd}) << "only the list handed back is told";
    EXPECT_TRUE(handedBack.isEmpty()) << "no custom application was added";
    // The observers refer to local variables of this test and are removed before those go out of
    // scope.
    center.removeObserver(closed);
    center.removeObserver(list);
}
