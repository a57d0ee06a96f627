// The application list: stored application records against applications installed as desktop
// entries under the test's XDG data folder, the fixed entries, the order and the narrowing.

#include "RulesFixture.h"

#include "qv/Paths.h"

#include <QDir>
#include <QFile>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class AppLists : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        m_apps = QString::fromStdString(qv::paths::dataHome()) + "/applications";
        QDir().mkpath(m_apps);
        m_bin = QString::fromStdString(qv::paths::homeDir()) + "/bin";
        QDir().mkpath(m_bin);
        env.applicationAt = rules::defaultEnvironment().applicationAt;
        env.extAppSettings = [this] { return m_settings; };
        env.commonData = [this] { return std::optional<QVComSetting>(m_common); };
    }
    // An installed program with its desktop entry; its path.
    QString install(const QString& name, const QString& shownName) {
        const QString program = m_bin + '/' + name;
        QFile(program).open(QIODevice::WriteOnly);
        QFile entry(m_apps + '/' + name + ".desktop");
        entry.open(QIODevice::WriteOnly);
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %U\n")
                        .arg(shownName, program)
                        .toUtf8());
        return program;
    }
    QVExtApplication extension(qint64 command, const QString& bundle, const QString& location) {
        QVExtApplication r;
        r.ApplicationCommand = command;
        r.ApplicationBundle = bundle;
        r.ApplicationLocation = location;
        return r;
    }
    static QList<qint64> commands(const DisplayAppList& list) {
        QList<qint64> out;
        for (const auto& app : list)
            out << app->ApplicationCommand;
        return out;
    }
    QString m_apps, m_bin;
    QVariantMap m_settings;
    QVComSetting m_common;
};

} // namespace

TEST_F(AppLists, RecordsBecomeEntries) {
    const QString mail = install("mailsend", "Mail Send");
    const QString folder = install("dirsave", "Folder Save");
    const QString teams = install("handoff", "Hand Off");
    const QString custom = install("viewer", "Viewer");
    m_settings = {
        {"com.example.mail", QVariantMap{{"Launch", QVariantMap{{"Label", "   "}, {"SupportFileFormat", 3}}},
                                         {"Scanning", QVariantMap{{"eScanMode", 1}}},
                                         {"Info", QVariantMap{{"IFVersion", 12}}}}},
        {"com.example.folder", QVariantMap{{"Launch", QVariantMap{{"SupportFileFormat", 1}}}}},
        {"com.example.handoff", QVariantMap{{"Launch", QVariantMap{{"Label", "Teams"}}}}}};
    auto& e = engine();
    const auto entry = e.extApp2DisplayAppObject(extension(200, "com.example.mail", mail), m_settings);
    EXPECT_EQ(entry->ApplicationName, "Mail Send");
    EXPECT_EQ(entry->SupportFormat, 0);
    EXPECT_TRUE(entry->beScanModeSupport);
    EXPECT_EQ(entry->IFVersion, 12);
    EXPECT_EQ(entry->ApplicationType, 2);
    EXPECT_EQ(
        e.extApp2DisplayAppObject(extension(202, "com.example.folder", folder), m_settings)->SupportFormat,
        6);
    const auto dragTo = e.extApp2DisplayAppObject(extension(409, "com.example.handoff", teams), m_settings);
    EXPECT_EQ(dragTo->SupportFormat, 6);
    EXPECT_EQ(dragTo->ApplicationName, "Teams");

    QVCustomApplication own;
    own.ApplicationName = "Own";
    own.ApplicationLocation = custom;
    own.ApplicationCommand = 150;
    own.SupportFormat = 7;
    QVCustomApplication mailCommand = own;
    mailCommand.ApplicationCommand = 200;
    QVCustomApplication gone = own;
    gone.ApplicationLocation = m_bin + "/absent";
    QVExtApplication missing = extension(201, "com.example.print", m_bin + "/absent");
    const auto all =
        e.AppListAll2DisplayAppObject({missing}, {own, mailCommand, gone}, m_settings, true, {}, {});
    ASSERT_EQ(commands(all), QList<qint64>{150});
    EXPECT_EQ(all.first()->SupportFormat, 0);
    EXPECT_EQ(all.first()->ApplicationType, 4);
}

TEST_F(AppLists, OrderAndNarrowing) {
    using B = QVApplicationBundle;
    m_common.ExtensionAppList = {
        extension(409, "com.example.handoff", install("handoff", "Hand Off")),
        extension(201, rawString(B::AppBundle_PrintSendLauncher), install("print", "Print")),
        extension(202, rawString(B::AppBundle_DirSaveLauncher), install("dirsave", "Folder")),
        extension(200, rawString(B::AppBundle_ScanToEmail), install("mail", "Mail")),
    };
    QVPredefineApplication preview;
    preview.ApplicationName = "Preview";
    preview.ApplicationCommand = 55;
    QVPredefineApplication reader = preview;
    reader.ApplicationCommand = 53;
    m_common.PredefineAppList = {reader, preview};
    QVExtApplication drive;
    drive.ApplicationCommand = 300;
    drive.ApplicationBundle = rawString(QVCloudAppBundleID::DropBox);
    m_common.CloudServiceAppList = {drive};
    QVCustomApplication cardOnly;
    cardOnly.ApplicationName = "Cards";
    cardOnly.ApplicationCommand = 101;
    cardOnly.ApplicationLocation = install("cards", "Cards");
    cardOnly.SupportFormat = 4;
    m_common.ApplicationList = {cardOnly};
    auto& e = engine();

    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(1, 0, 0, 0)),
              (QList<qint64>{0, 304, 307, 202, 200, 201, 300, 55, 409}));
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(2, 0, 0, 1)),
              (QList<qint64>{0, 305, 307, 202, 200, 201, 300, 55, 409, 101}));
    // PDF only: the PDF reader joins; Office formats: only what takes every format.
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(3, 1, 0, 0)),
              (QList<qint64>{0, 304, 307, 202, 200, 201, 300, 55, 53, 409}));
    m_settings = {{rawString(B::AppBundle_PrintSendLauncher),
                   QVariantMap{{"Launch", QVariantMap{{"SupportFileFormat", 2}}}}}};
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(3, 1, 0, 0)),
              (QList<qint64>{0, 304, 307, 202, 200, 300, 55, 53, 409}));
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(1, 6, 0, 0)),
              (QList<qint64>{0, 304, 307, 202, 300, 409}));

    // An application that hides the list is alone in it.
    m_settings = {{"com.example.handoff", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 1}}}}}};
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(1, 0, 409, 0)), QList<qint64>{409});
    EXPECT_EQ(commands(e.getDisplayAppListByDocTypeAndFileFormat(1, 0, 0, 0)),
              (QList<qint64>{0, 304, 307, 202, 200, 201, 300, 55}));
}

TEST_F(AppLists, FileFormatCodeOfTheForm) {
    QVDisplayObject o;
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 0);
    for (qint64 f : {1, 1, 2, 1}) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = o.DocDetails.size() + 1;
        d->FileFormat->value = f;
        o.DocDetails.append(d);
    }
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 0);
    o.DocDetails[2]->FileFormat->value = 1;
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 1);
    o.DocType->value = 3;
    o.DocDetails[2]->FileFormat->value = 8;
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 6);
    o.DocDetails[2]->FileFormat->value = 5;
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 2);
    o.DocType->value = 1;
    o.DocDetails[0]->FileFormat->value = 5;
    EXPECT_EQ(NSProfileMethods::getfileFormatOfCurDocDetail(o), 1);
}

TEST_F(AppLists, SyncFoldersOfCloudClients) {
    env.syncFolder = [](qint64 kind) -> std::optional<QString> {
        if (kind == 1) return QStringLiteral("/home/user/Dropbox");
        return std::nullopt;
    };
    EXPECT_EQ(engine().getSyncFolderPath(300), "/home/user/Dropbox");
    EXPECT_FALSE(engine().getSyncFolderPath(301));
    EXPECT_FALSE(engine().getSyncFolderPath(302));
    EXPECT_EQ(NSProfileMethods::getCloudServiceKind(303), 4);
}

TEST_F(AppLists, ANewlyInstalledApplicationIsSeen) {
    QVCustomApplication own;
    own.ApplicationCommand = 120;
    own.ApplicationLocation = install("first", "First");
    auto& e = engine();
    EXPECT_EQ(e.AppListAll2DisplayAppObject({}, {own}, {}, true, {}, {}).size(), 1);
    QVExtApplication later = extension(201, "com.example.later", install("later", "Later Program"));
    EXPECT_EQ(e.extApp2DisplayAppObject(later, {})->ApplicationName, "Later Program");
}
