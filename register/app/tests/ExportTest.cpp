// Library documents sent to applications through the real QvhRegister: the home application, played
// by a scripted peer, asks with "ACTION_EXTER_EXPORT"; the chosen application is a stand-in of the
// launch registry (or a desktop entry) that records what it was started with and stays until the
// test ends it. The hand-over files are read with plistutil and python3-vobject, the store with
// sqlite3.
#include "EngineProcess.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/LibraryFixture.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/EntityName.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::helperAs;
using qv::reg::testing::homeApplication;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::UserHome;
using qv::testing::waitUntil;

namespace {

// A stored password as it is kept: sealed, never in clear.
constexpr char kSealed[] = "v2:q1dSeEtNbkZ4dHJ0c2VhbGVk";
const QString kWordId = QString(qv::kSuitePrefix) + ".WordBridge";

class Export : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    QString record = QString::fromStdString(qv::testing::makeTempDir("export")) + "/record.txt";
    QString viewer = helperAs("Viewer"), word = helperAs("WordBridge"), print = helperAs("PrintSendLauncher");
    std::unique_ptr<Engine> engine;
    QList<pid_t> started;
    QString twoSidedCard; // its content id

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        contents = fixture->contents();
        // The two cards carry a Latin and a Japanese name, recognised as a whole only.
        const QStringList names{"Taro Yamada", QString::fromUtf8("山田 太郎")};
        QStringList cardIds;
        for (const auto& c : cards())
            cardIds << c.contentId;
        ASSERT_GE(cardIds.size(), 2);
        fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            for (int i = 0; i < 2; ++i)
                for (const auto& c : t.fetchObjects<qv::db::QVBusinessCardMO>(
                         qv::db::FetchRequest::forClass<qv::db::QVBusinessCardMO>(
                             qv::db::Predicate::equal(QStringLiteral("contentId"), cardIds[i])))) {
                    c->setValue("fullName", names[i]);
                    c->setValue("company", QStringLiteral("Example Works"));
                }
        });
        // The first PDF document's scan kept its password, sealed as the profile windows store it.
        const QString profile = user.home + "/profile.plist";
        qv::plist::writePlist(profile,
                              QVariantMap{{"Document Settings",
                                           QVariantMap{{"SavePassword", 1}, {"Password", QString(kSealed)}}}},
                              qv::plist::Format::Xml);
        fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            for (const auto& c :
                 t.fetchObjects<qv::db::QVContentMO>(qv::db::FetchRequest::forClass<qv::db::QVContentMO>(
                     qv::db::Predicate::equal(QStringLiteral("contentId"), first("Document", 1).contentId))))
                c->object(QStringLiteral("scanInfo"))->setValue("scanDataPath", profile);
        });
        // A two-sided card kept as a collection of its two page images.
        const QString cardFolder = fixture->libraryFolder() + "/Two_sided_card";
        QDir().mkpath(cardFolder);
        for (const char* side : {"front.jpg", "back.jpg"})
            ASSERT_TRUE(QFile::copy(cards().front().fullPath, cardFolder + '/' + side));
        fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
            const auto existing =
                t.fetchObjects<qv::db::QVContentMO>(qv::db::FetchRequest::forClass<qv::db::QVContentMO>(
                    qv::db::Predicate::equal(QStringLiteral("contentId"), cardIds[0])));
            auto card = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::businessCard);
            card->setValue("title", QStringLiteral("Two-sided card"));
            card->setValue("fileName", QStringLiteral("Two_sided_card"));
            card->setValue("fileType", 3);
            card->setValue("totalPages", 2);
            card->setValue("fullName", QStringLiteral("Hanako Suzuki"));
            card->setObject("contentFolder", existing.front()->object(QStringLiteral("contentFolder")));
            for (const char* side : {"front.jpg", "back.jpg"}) {
                auto page = t.create<qv::db::QVContentMO>(qv::db::QVEntityName::businessCard);
                page->setValue("fileName", QString::fromLatin1(side));
                page->setValue("fileType", 2);
                page->setObject("docCollection", card);
            }
            twoSidedCard = card->stringValue("contentId");
        });
        fixture.reset();
        // The applications: stand-ins of the launch registry that stay until they are ended.
        QJsonObject registry;
        auto add = [&](const QString& id, const QString& exe) {
            registry.insert(id, QJsonObject{{"executable", exe},
                                            {"arguments", QJsonArray{"--record", record, "--stay"}}});
        };
        add("test.viewer", viewer);
        add(kWordId, word);
        add(QString(qv::kSuitePrefix) + ".Quvindra.VEZUvo", print);
        const QString registryFile = QFileInfo(record).path() + "/registry.json";
        QFile f(registryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(registry).toJson());
        f.close();
        QProcessEnvironment env;
        env.insert("QV_LAUNCH_REGISTRY", registryFile);
        engine = std::make_unique<Engine>(user, env);
        ASSERT_TRUE(engine->serving());
    }
    void TearDown() override {
        for (pid_t pid : started)
            qv::testing::signalOwnProcess(pid, SIGKILL);
    }
    const qv::testing::LibraryContent& first(const char* entity, qint64 fileType = 0) const {
        for (const auto& c : contents)
            if (c.entity == QLatin1String(entity) && !c.inTrash && (fileType == 0 || c.fileType == fileType))
                return c;
        throw std::runtime_error("no such content in the fixture");
    }
    QList<qv::testing::LibraryContent> cards() const {
        QList<qv::testing::LibraryContent> out;
        for (const auto& c : contents)
            if (c.entity == QLatin1String("BusinessCard") && !c.inTrash) out << c;
        return out;
    }
    // Sends one export and waits for its reply; the started application is ended with the test.
    QVariantMap send(const QString& session, const QStringList& ids, const QString& app, int format) {
        auto home = homeApplication({QVariantMap{{"ACTION", "ACTION_EXTER_EXPORT"},
                                                 {"SESSIONID", session},
                                                 {"FILEIDS", ids},
                                                 {"EXPORT_OPTION", 2},
                                                 {"EXPORT_APP_PATH", app},
                                                 {"EXPORT_FORMAT", format}}});
        const QVariantMap reply = finalReply(*home, session, 120000);
        if (const pid_t pid = pid_t(reply.value("PROCESS_ID").toLongLong()); pid > 0) started << pid;
        return reply;
    }
    // The arguments of the next start of the stand-in `name` not read before, once it is recorded.
    QStringList startedWith(const QString& name) {
        QStringList line;
        waitUntil(
            [&] {
                QFile f(record);
                if (!f.open(QIODevice::ReadOnly)) return false;
                int n = 0;
                for (const QByteArray& l : f.readAll().split('\n'))
                    if (l.startsWith(name.toUtf8() + '\t') && n++ == seen[name])
                        line = QString::fromUtf8(l).split('\t').mid(1);
                return !line.isEmpty();
            },
            10000);
        if (!line.isEmpty()) ++seen[name];
        return line;
    }
    QMap<QString, int> seen; // starts of each stand-in read so far
    // The plist against the reviewed golden tests/goldens/<name>.xml, the fixture's folder as "@LIBRARY@".
    void expectGolden(const QString& plist, const QString& name) const {
        qv::reg::testing::expectPlistGolden(plist, QStringLiteral(QV_PLIST_GOLDEN_DIR) + u'/' + name + ".xml",
                                            {{QFileInfo(contents.front().fullPath).path(), "@LIBRARY@"}});
    }
    QString handOverBase() const {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quvindra/Quelt/Quvindra Zove/Extension/Temp";
    }
};

} // namespace

TEST_F(Export, FilesGoToTheApplicationWhichIsRecordedOnEachDocument) {
    const auto& pdf = first("Document", 1);
    const auto& photo = first("Photo");
    const QVariantMap reply =
        send("files", {pdf.objectId, "x-qvstore://nowhere/Content/p999", photo.objectId}, viewer, 1);
    // The others go; the unknown one is left out and told: its record could not be made.
    EXPECT_EQ(reply.value("ERROR_CODE").toInt(), 10);
    ASSERT_GT(reply.value("PROCESS_ID").toInt(), 0);
    EXPECT_EQ(startedWith("Viewer"), QStringList({pdf.fullPath, photo.fullPath}));
    EXPECT_EQ(reply.value("FILES").toList().size(), 2);
    const QString row = pdf.objectId.mid(pdf.objectId.lastIndexOf("/p") + 2);
    EXPECT_EQ(sqlRows(user.store, "SELECT reserveText1 FROM Content WHERE Z_PK = " + row),
              QStringList{viewer});

    // Sent again to the same application: nothing changes in the store.
    const QVariantMap again = send("again", {pdf.objectId}, viewer, 1);
    EXPECT_EQ(again.value("ERROR_CODE").toInt(), 0);
    EXPECT_TRUE(again.value("FILES").toList().isEmpty());
}

TEST_F(Export, RefusedApplicationsAndEmptyListsLaunchNothing) {
    const auto& pdf = first("Document", 1);
    struct Case {
        const char* what;
        QStringList ids;
        QString app;
        int code;
    } cases[] = {
        {"a deleted application", {pdf.objectId}, QFileInfo(record).path() + "/Gone", 38},
        {"an executable nobody registered", {pdf.objectId}, "/bin/true", 38},
        {"no document with files", {"x-qvstore://nowhere/Content/p999"}, viewer, 35},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QVariantMap reply = send(QString("refused%1").arg(n++), c.ids, c.app, 1);
        EXPECT_EQ(reply.value("ERROR_CODE").toInt(), c.code) << c.what;
        EXPECT_EQ(reply.value("PROCESS_ID").toInt(), 0) << c.what;
        EXPECT_TRUE(reply.value("FILES").toList().isEmpty()) << c.what;
    }
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_TRUE(QDir(handOverBase()).isEmpty()) << "no hand-over folder is left";
}

TEST_F(Export, TheOfficeHelperGetsItsPlistAndThePrintLauncherTheFilesWithPasswords) {
    const auto& pdf = first("Document", 1);
    const auto& photo = first("Photo");
    const QVariantMap reply = send("office", {pdf.objectId, photo.objectId}, word, 1);
    EXPECT_EQ(reply.value("ERROR_CODE").toInt(), 0);
    const QStringList args = startedWith("WordBridge");
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args[0].startsWith(handOverBase() + '/') && args[0].endsWith("/ExportResult.plist"));
    expectGolden(args[0], "office-export");
    // The hand-over goes with the helper.
    qv::testing::signalOwnProcess(pid_t(reply.value("PROCESS_ID").toInt()), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(args[0]); }, 10000));

    const QVariantMap printed = send("print", {pdf.objectId, photo.objectId}, print, 2);
    EXPECT_EQ(printed.value("ERROR_CODE").toInt(), 0);
    EXPECT_TRUE(printed.value("FILES").toList().isEmpty()) << "the print launcher is not recorded";
    const QStringList printArgs = startedWith("PrintSendLauncher");
    ASSERT_EQ(printArgs.size(), 1);
    expectGolden(printArgs[0], "print-export");
}

TEST_F(Export, BusinessCardsBecomeOneVCardEachWithTheirNameParts) {
    const auto list = cards();
    ASSERT_GE(list.size(), 2);
    // Ten identifiers of the same card give one file.
    QStringList ids{list[0].objectId, list[1].objectId};
    for (int i = 0; i < 8; ++i)
        ids << list[0].objectId;
    const QVariantMap reply = send("cards", ids, viewer, 3);
    EXPECT_EQ(reply.value("ERROR_CODE").toInt(), 0);
    const QStringList files = startedWith("Viewer");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), list[0].contentId + ".vcf");
    EXPECT_EQ(QFileInfo(files[1]).fileName(), list[1].contentId + ".vcf");
    // The cards as a reader of vCards sees them: family;given name parts, the page image.
    const char* script = "import sys, vobject\n"
                         "for p in sys.argv[1:]:\n"
                         "    c = vobject.readOne(open(p, encoding='utf-8').read())\n"
                         "    print(c.fn.value + '|' + c.n.value.family + '|' + c.n.value.given + '|' + "
                         "str(len(c.contents.get('photo', []))))\n";
    QByteArray out;
    ASSERT_EQ(run("/usr/bin/python3", QStringList{"-c", script} + files, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
              QStringList({"Taro Yamada|Yamada|Taro|1", QString::fromUtf8("山田 太郎|山田|太郎|1")}));

    // The contact XML of the same cards is well formed.
    const QVariantMap xmlReply = send("xml", {list[0].objectId, list[1].objectId}, viewer, 5);
    EXPECT_EQ(xmlReply.value("ERROR_CODE").toInt(), 0);
    const QStringList xmlFiles = startedWith("Viewer");
    ASSERT_EQ(xmlFiles.size(), 2);
    for (const QString& f : xmlFiles)
        EXPECT_EQ(run("xmllint", {"--noout", f}), 0) << f.toStdString();

    // A two-sided card carries both its page images.
    QByteArray both;
    const QString objectId =
        sqlRows(user.store, "SELECT Z_PK FROM Content WHERE contentId = '" + twoSidedCard + "'").value(0);
    ASSERT_FALSE(objectId.isEmpty());
    const QString uri = list[0].objectId.left(list[0].objectId.lastIndexOf("/p") + 2) + objectId;
    EXPECT_EQ(send("twosided", {uri}, viewer, 4).value("ERROR_CODE").toInt(), 0);
    const QStringList twoSided = startedWith("Viewer");
    ASSERT_EQ(twoSided.size(), 1);
    ASSERT_EQ(run("/usr/bin/python3", QStringList{"-c", script} + twoSided, &both), 0);
    EXPECT_EQ(QString::fromUtf8(both).trimmed(), "Hanako Suzuki|Suzuki|Hanako|2");

    // A document is no card: the contact export fails and launches nothing.
    const QVariantMap none = send("nocard", {first("Document", 1).objectId}, viewer, 3);
    EXPECT_EQ(none.value("ERROR_CODE").toInt(), 35);
    EXPECT_EQ(none.value("PROCESS_ID").toInt(), 0);
}
