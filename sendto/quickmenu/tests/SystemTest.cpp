// The shipped quick menu on a virtual X server and this test's private bus, started with the start
// files of a scan, the registration engine played by the scripted bus peer: a click, Space or a double
// click on an entry hands it over once, the engine's answer closes the window and the program ends;
// the stored settings (read with plistutil) show the launch and the recommendation. Skipped without
// Xvfb or xdotool.

#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/QuickMenuStartFiles.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

using qv::testing::waitUntil;

namespace {

// Every dictionary below `v` (depth first).
void dictionaries(const QVariant& v, QList<QVariantMap>* out) {
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        *out << m;
        for (const QVariant& child : m)
            dictionaries(child, out);
    } else if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant& child : v.toList())
            dictionaries(child, out);
    }
}

class QuickMenuSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        xdotool = QStandardPaths::findExecutable("xdotool");
        if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        dir = QString::fromStdString(qv::testing::makeTempDir("qmsystem"));
        // The user's applications: one group of three viewers.
        ASSERT_TRUE(QDir().mkpath(dir + "/share/ActionPicker"));
        ASSERT_TRUE(qv::plist::writePlist(
            dir + "/share/ActionPicker/NewQMGroupSetting.plist",
            QVariantMap{
                {"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{}}, {"Label", "Viewers"}}}}},
            qv::plist::Format::Xml));
        ASSERT_TRUE(QDir().mkpath(getPrefsPath()));
        QFile::remove(getQMSettingFileName());
        QVariantList custom;
        for (int i = 0; i < 3; ++i)
            custom << QVariantMap{{"Application Command", 100 + i},
                                  {"Application Name", QString("Viewer %1").arg(i + 1)},
                                  {"Application Description", "Opens scans"},
                                  {"Application Location", "/bin/true"},
                                  {"Support Format", 0}};
        ASSERT_TRUE(qv::plist::writePlist(
            getPrefsPath() + "/jp.co.quelt.QuvindraDazuSetting.plist",
            QVariantMap{{"Common", QVariantMap{{"Extension App List", QVariantList{}},
                                               {"CloudService App List", QVariantList{}},
                                               {"Application List", custom}}}},
            qv::plist::Format::Xml));
        // The scan: two document pages in one PDF.
        qv::testing::QuickMenuScan scan;
        scan.folder = dir + "/scan";
        ASSERT_TRUE(QDir().mkpath(scan.folder));
        QFile pdf(scan.folder + "/scan.pdf");
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
        pdf.close();
        scan.files = {pdf.fileName()};
        scan.kinds = {1};
        start = qv::testing::writeQuickMenuStartFiles(scan);
        ASSERT_TRUE(start.ok);
        engine = std::make_unique<qv::testing::BusPeer>(
            "QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE", "--observe", "QMDoExtApp",
                                       "--answer", "QMDoExtApp:ERROR_CODE=0", "--observe", "QMClose"});
        ASSERT_TRUE(engine->ready());
        const QJsonObject registry{
            {"jp.co.quelt.QvhRegister", QJsonObject{{"executable", qv::testing::busPeerAs("QvhRegister")},
                                                    {"registerName", "QVXPC_PROCESS_DBREGISTE"}}},
            {"jp.co.quelt.QvhResident",
             QJsonObject{{"executable", dir + "/QvhResident"}, {"registerName", "QVXPC_PROCESS_DEVICE"}}},
            // No home application is installed: the viewers are all the menu offers.
            {"jp.co.quelt.QuvindraDazu", QJsonObject{{"executable", dir + "/QuvindraDazuMain"}}}};
        QFile f(dir + "/registry.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(registry).toJson());
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }
    void startQuickMenu() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // DISPLAY and xcb
        env.insert("QV_SHARE_DIR", dir + "/share");
        env.insert("QV_LAUNCH_REGISTRY", dir + "/registry.json");
        env.insert("QV_ALERT_RECORD", dir + "/alerts.txt");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QV_ACTIONPICKER_PATH, {start.scanResult, start.scanInfo});
        ASSERT_TRUE(program.waitForStarted(qv::testing::programBoundMs(30000)));
    }
    QString tool(const QStringList& args) {
        QProcess p;
        p.start("timeout", QStringList{"60", xdotool} + args);
        p.waitForFinished(90000);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
    // The quick menu's window, once shown.
    QString window() {
        return tool({"search", "--sync", "--onlyvisible", "--name", "^Quick Menu$"}).split(u'\n').value(0);
    }
    QList<QVariantMap> handOvers() const {
        QList<QVariantMap> out;
        for (const QVariant& r : engine->records())
            if (r.toMap().value("NOTIFICATION").toString() == "QMDoExtApp")
                out << r.toMap().value("userInfo").toMap();
        return out;
    }
    bool ended() {
        return waitUntil([&] { return program.state() == QProcess::NotRunning; },
                         qv::testing::programBoundMs(60000));
    }
    // The stored quick-menu settings, as plistutil reads them.
    QVariantMap storedSettings() {
        const QString xml = dir + "/settings.xml";
        QProcess p;
        p.start("plistutil", {"-i", getQMSettingFileName(), "-o", xml, "-f", "xml"});
        p.waitForFinished(30000);
        return qv::plist::readPlist(xml).toMap();
    }

    QString xdotool, dir;
    qv::testing::QuickMenuStartFiles start;
    std::unique_ptr<qv::testing::BusPeer> engine;
    QProcess program;
};

TEST_F(QuickMenuSystem, AChoiceIsHandedOverOnceAndTheAnswerEndsTheProgram) {
    // The first entry's cell: right of the 188-point toolbar, below the group's 30-point header.
    const QString x = "283", y = "105";
    const struct {
        const char* how;
        QStringList input; // xdotool commands on the window, {} for Space
    } cases[] = {
        {"a click", {"mousemove", "--window", "@", x, y, "click", "1"}},
        {"a double click",
         {"mousemove", "--window", "@", x, y, "click", "--repeat", "2", "--delay", "80", "1"}},
        {"space on the selected entry", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(getQMSettingFileName());
        const qsizetype before = handOvers().size();
        startQuickMenu();
        const QString id = window();
        ASSERT_FALSE(id.isEmpty()) << "the quick menu's window did not show";
        tool({"windowactivate", "--sync", id});
        if (c.input.isEmpty()) {
            // The list has the keys and its first entry is selected; keys count after the window's
            // first second, so Space is pressed until the hand-over comes (a hidden window takes none).
            waitUntil(
                [&] {
                    tool({"key", "--window", id, "space"});
                    return handOvers().size() > before || program.state() == QProcess::NotRunning;
                },
                qv::testing::programBoundMs(60000));
        } else {
            QStringList input = c.input;
            input.replaceInStrings("@", id);
            tool(input);
        }
        ASSERT_TRUE(ended()) << "the quick menu did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QList<QVariantMap> posted = handOvers().mid(before);
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted.first().value("Application Name").toString(), "Viewer 1");
        EXPECT_EQ(posted.first().value("SaveFolderPath").toString(), dir + "/scan");
        EXPECT_FALSE(QFile::exists(dir + "/alerts.txt"));
        // The launch took the entry's "new" mark away, and the entry is now recommended for documents.
        QList<QVariantMap> all;
        dictionaries(storedSettings(), &all);
        int marks = 0;
        for (const QVariantMap& d : all)
            if (d.value("Application Command").toInt() == 100 && d.contains("Launch Times")) {
                ++marks;
                EXPECT_GE(d.value("Launch Times").toInt(), 3);
            }
        EXPECT_GT(marks, 0);
        bool recommended = false;
        const QVariantMap settings = storedSettings();
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            if (!it.key().contains("Recommend", Qt::CaseInsensitive)) continue;
            QList<QVariantMap> inside;
            dictionaries(it.value(), &inside);
            for (const QVariantMap& d : inside)
                recommended |= d.value("Application Command").toInt() == 100;
        }
        EXPECT_TRUE(recommended) << "no recommendation of the chosen entry was stored";
    }
}

} // namespace
