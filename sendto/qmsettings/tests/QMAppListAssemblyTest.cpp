// The list assembly over a hermetic application set: the group configuration in a resources
// folder of the test's own, the home settings and send-to info plists made in the test.
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The installed clients are desktop entries in the test's own data folder, there before the first
// look-up of the program.
class DesktopEntries : public ::testing::Environment {
public:
    void SetUp() override {
        const QString folder = QString::fromStdString(qv::paths::dataHome()) + "/applications";
        QDir().mkpath(folder);
        QFile entry(folder + "/com.getdropbox.dropbox.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Dropbox\nExec=/bin/true\n");
    }
};
const auto* const kDesktopEntries = ::testing::AddGlobalTestEnvironment(new DesktopEntries);

const QString kWord = "jp.co.quelt.WordBridge";
const QString kExcel = "jp.co.quelt.ExcelBridge";
const QString kPowerPoint = "jp.co.quelt.PowerPointBridge";

class Assembly : public ::testing::Test {
protected:
    void SetUp() override {
        root = QString::fromStdString(qv::testing::makeTempDir("assembly"));
        ::setenv("QV_SHARE_DIR", (root + "/share").toUtf8().constData(), 1);
        QDir().mkpath(root + "/share/ActionPicker");
        QDir().mkpath(getPrefsPath());
        for (const QString& name : {getQMSettingFileName(), getOldQMSettingFileName(), servicesFile()})
            QFile::remove(name);
        releaseAppData();
        g_arrISVAppList.clear();
        f_isAddFront = 1;
        qv::launch::Registry::shared().clear();
        qv::launch::Registry::shared().setProgram({"jp.co.quelt.QuvindraDazu", "/bin/true", {}, {}});
        // Groups: the home targets; office and viewer programs; the collecting group; the cloud group.
        const QVariantList groups{
            QVariantMap{
                {"AppList", QVariantList{"jp.co.quelt.QuvindraDazu", "jp.co.quelt.QM.Save2Document"}}},
            QVariantMap{{"AppList", QVariantList{kWord, kExcel, kPowerPoint, "org.example.Viewer",
                                                 "org.example.Broken"}}},
            QVariantMap{{"AppList", QVariantList{}}},
            QVariantMap{{"AppList", QVariantList{"com.getdropbox.dropbox"}}}};
        ASSERT_TRUE(qv::plist::writePlist(root + "/share/ActionPicker/NewQMGroupSetting.plist",
                                          QVariantMap{{"GroupVersion", 3}, {"Groups", groups}},
                                          qv::plist::Format::Xml));
        // A Dropbox client (its desktop entry, written before the program's first look-up) with its
        // folder.
        QDir().mkpath(QDir::homePath() + "/Dropbox");
        QDir().mkpath(QDir::homePath() + "/.dropbox");
        QFile host(QDir::homePath() + "/.dropbox/host.db");
        ASSERT_TRUE(host.open(QIODevice::WriteOnly | QIODevice::Truncate));
        host.write("x\n" + (QDir::homePath() + "/Dropbox").toUtf8().toBase64());
    }
    void TearDown() override { ::unsetenv("QV_SHARE_DIR"); }

    static QString servicesFile() { return getPrefsPath() + "/jp.co.quelt.QvhISVServiceInfo.plist"; }

    // A send-to application with its info plist (or an unreadable one).
    QVariantMap sendTo(const QString& bundle, bool readable = true, int command = 0, int eScanMode = 0) {
        const QString app = root + "/apps/" + bundle;
        QDir().mkpath(app);
        QFile f(app + "/send.plist");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(readable
                    ? qv::plist::toPlistData(
                          QVariantMap{{"Launch", QVariantMap{{"ActionPickerClassic", 1}, {"Label", bundle}}},
                                      {"Scanning", QVariantMap{{"eScanMode", eScanMode}}}},
                          qv::plist::Format::Xml)
                    : QByteArray("<plist><dict>"));
        return {{"Application Bundle", bundle},
                {"Application Command", command},
                {"Application Location", app},
                {"Application Plist Location", "send.plist"}};
    }
    void homeSettings(const QVariantList& extensions) {
        const QVariantList cloud{
            QVariantMap{{"Application Bundle", "com.getdropbox.dropbox"}, {"Application Command", 300}}};
        ASSERT_TRUE(
            qv::plist::writePlist(getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
                                  QVariantMap{{"Common", QVariantMap{{"Extension App List", extensions},
                                                                     {"CloudService App List", cloud},
                                                                     {"Application List", QVariantList{}}}}},
                                  qv::plist::Format::Xml));
    }
    // Bundle identifiers and launch times of one group of the written file.
    static QStringList group(int index) {
        QStringList out;
        const QVariantMap file = qv::plist::readPlist(getQMSettingFileName()).toMap();
        for (const QVariant& e :
             file.value("Groups").toList().value(index).toMap().value("AppList").toList()) {
            const QVariantMap entry = e.toMap();
            out << entry.value("Application Bundle").toString() + u'/' +
                       entry.value("Launch Times").toString();
        }
        return out;
    }
    QString root;
};

TEST_F(Assembly, FirstLoadDropsUnreadableAndPlacesEverything) {
    ASSERT_TRUE(QFile::exists(qmGroupSettingFileName())) << qmGroupSettingFileName().toStdString();
    homeSettings({sendTo("org.example.Viewer"), sendTo("org.example.Broken", false)});
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(0), (QStringList{"jp.co.quelt.QuvindraDazu/3", "jp.co.quelt.QM.Save2Document/3"}));
    EXPECT_EQ(group(1), QStringList{"org.example.Viewer/3"});
    EXPECT_EQ(group(2), QStringList{});
    EXPECT_EQ(group(3), QStringList{"com.getdropbox.dropbox/3"});
    EXPECT_EQ(qv::plist::readPlist(getQMSettingFileName()).toMap().value("GroupVersion").toInt(), 3);
    ASSERT_EQ(g_arrGroupList.size(), 4);
    const auto record = appInfoOf(g_arrGroupList.at(1).toMap().value("AppList").toList().at(0).toMap());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Label, "org.example.Viewer");
}

TEST_F(Assembly, PartnerServiceReplacesTheLocalClient) {
    homeSettings({sendTo("org.example.Viewer")});
    ASSERT_TRUE(qv::plist::writePlist(
        servicesFile(),
        QVariantMap{
            {"Service", QVariantList{QVariantMap{
                            {"name", "Dropbox"}, {"group", 0}, {"display_service_name", "Dropbox"}}}}},
        qv::plist::Format::Xml));
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    // The service lands in the group at position 3 for service group 0; the client is gone.
    EXPECT_EQ(group(3), QStringList{"Dropbox/3"});
    const QVariantMap service = qv::plist::readPlist(getQMSettingFileName())
                                    .toMap()
                                    .value("Groups")
                                    .toList()
                                    .at(3)
                                    .toMap()
                                    .value("AppList")
                                    .toList()
                                    .at(0)
                                    .toMap();
    EXPECT_EQ(service.value("Application Type").toInt(), 3);
}

TEST_F(Assembly, NewApplicationsFirstAndUninstalledOnesGone) {
    const QVariantMap viewer = sendTo("org.example.Viewer");
    homeSettings({viewer});
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    // The viewer becomes a favourite and a recommendation for documents.
    QVariantMap file = qv::plist::readPlist(getQMSettingFileName()).toMap();
    QVariantMap viewerEntry =
        file.value("Groups").toList().at(1).toMap().value("AppList").toList().at(0).toMap();
    viewerEntry.insert("Favorite", 1);
    file.insert("FavoriteMode", QVariantList{viewerEntry});
    QVariantMap recommend = file.value("Recommend Apps").toMap();
    recommend.insert("Document", QVariantList{viewerEntry} + recommend.value("Document").toList());
    file.insert("Recommend Apps", recommend);
    ASSERT_EQ(overwritePlist(getQMSettingFileName(), file), 0);

    // Word, Excel and PowerPoint arrive together (listed in another order).
    releaseAppData();
    homeSettings({viewer, sendTo(kPowerPoint), sendTo(kWord), sendTo(kExcel)});
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(1),
              (QStringList{kWord + "/0", kExcel + "/0", kPowerPoint + "/0", "org.example.Viewer/3"}));
    file = qv::plist::readPlist(getQMSettingFileName()).toMap();
    EXPECT_EQ(file.value("FavoriteMode").toList().size(), 1);

    // The viewer is uninstalled: it leaves its group, the favourites and the recommendations.
    QDir(viewer.value("Application Location").toString()).removeRecursively();
    releaseAppData();
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(1), (QStringList{kWord + "/0", kExcel + "/0", kPowerPoint + "/0"}));
    file = qv::plist::readPlist(getQMSettingFileName()).toMap();
    EXPECT_TRUE(file.value("FavoriteMode").toList().isEmpty());
    for (const QVariant& e : file.value("Recommend Apps").toMap().value("Document").toList())
        EXPECT_NE(e.toMap().value("Application Bundle").toString(), "org.example.Viewer");
}

TEST_F(Assembly, EarlierQuickMenuFileIsImported) {
    homeSettings({sendTo(kWord), sendTo("org.example.Viewer"), sendTo(kExcel)});
    const QVariantList customize{
        QVariantMap{
            {"Application Type", 1}, {"Application Bundle", "org.example.viewer"}, {"Favorite", true}},
        QVariantMap{{"Application Type", 1}, {"Application Bundle", kWord}, {"Favorite", false}}};
    ASSERT_EQ(overwritePlist(getOldQMSettingFileName(), {{"Add Order", 0}, {"Customize", customize}}), 0);
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    // Entries unknown to the earlier order first, then the known ones in that order.
    EXPECT_EQ(group(1), (QStringList{kExcel + "/3", "org.example.Viewer/3", kWord + "/3"}));
    const QVariantMap file = qv::plist::readPlist(getQMSettingFileName()).toMap();
    const QVariantList favourites = file.value("FavoriteMode").toList();
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.at(0).toMap().value("Application Bundle").toString(), "org.example.Viewer");
    EXPECT_EQ(file.value("Add Order").toInt(), 0);
}

TEST_F(Assembly, EScanModeShowsOnlyWhatSupportsItAndSavesTheWholeGroup) {
    const QString earlier = "org.example.Earlier"; // of the earlier manager, with eScan support
    const QVariantMap viewer = sendTo("org.example.Viewer");
    QVariantMap config = qv::plist::readPlist(qmGroupSettingFileName()).toMap();
    QVariantList groups = config.value("Groups").toList();
    QVariantMap office = groups.at(1).toMap();
    office.insert("AppList", office.value("AppList").toList() << earlier);
    groups[1] = office;
    config.insert("Groups", groups);
    ASSERT_TRUE(qv::plist::writePlist(qmGroupSettingFileName(), config, qv::plist::Format::Xml));
    homeSettings({viewer, sendTo(earlier, true, 250, 1)});
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(1), (QStringList{"org.example.Viewer/3", earlier + "/3"}));

    // An eScan start shows only the earlier manager's application; its favourite mark and a
    // drag are saved into the whole group, where the hidden viewer keeps its place.
    releaseAppData();
    ASSERT_EQ(initAppData(nullptr, false, 1), 0);
    QVariantList shown = g_arrGroupList.at(1).toMap().value("AppList").toList();
    ASSERT_EQ(shown.size(), 1);
    QVariantMap favourite = shown.at(0).toMap();
    EXPECT_EQ(favourite.value("Application Bundle").toString(), earlier);
    favourite.insert("Favorite", 1);
    setFavorite(favourite);
    refreshApplistAfterDrag({favourite}, 2);
    ASSERT_EQ(saveQMSettingFile(), 0);
    EXPECT_EQ(group(1), (QStringList{"org.example.Viewer/3", earlier + "/3"}));
    const QVariantMap file = qv::plist::readPlist(getQMSettingFileName()).toMap();
    EXPECT_EQ(file.value("Groups")
                  .toList()
                  .at(1)
                  .toMap()
                  .value("AppList")
                  .toList()
                  .at(1)
                  .toMap()
                  .value("Favorite")
                  .toInt(),
              1);
    const QVariantList favourites = file.value("FavoriteMode").toList();
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.at(0).toMap().value("Application Bundle").toString(), earlier);
}

TEST_F(Assembly, DragToHelpersAreOfferedWhenTheirTargetCanBeReached) {
    const QString teams = "jp.co.quelt.HandOffTeams", notion = "jp.co.quelt.HandOffNotion";
    QVariantMap config = qv::plist::readPlist(qmGroupSettingFileName()).toMap();
    QVariantList groups = config.value("Groups").toList();
    QVariantMap office = groups.at(1).toMap();
    office.insert("AppList", office.value("AppList").toList() << teams << notion);
    groups[1] = office;
    config.insert("Groups", groups);
    ASSERT_TRUE(qv::plist::writePlist(qmGroupSettingFileName(), config, qv::plist::Format::Xml));
    // Both helpers are installed; Teams itself is not, and Notion is a web address.
    homeSettings({sendTo(teams, true, 407), sendTo(notion, true, 412)});
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(1), QStringList{notion + "/3"});
    qv::launch::Registry::shared().setProgram({"com.microsoft.teams2", "/bin/true", {}, {}});
    releaseAppData();
    ASSERT_EQ(initAppData(nullptr, false, 0), 0);
    EXPECT_EQ(group(1), (QStringList{teams + "/0", notion + "/3"}));
}

} // namespace
