// The journey of a scan sent to a folder: the scan daemon's no-device scanner feeds the sample sheets
// with a profile whose destination is the folder launcher, the real registration engine stores the
// document and starts the real DirSaveLauncher with the scan's export result, and the user names the
// document in the folder window and saves it with the keyboard.
#include "Journey.h"

namespace qv::journeys {
namespace {

class FolderJourney : public Journey {
protected:
    // The home application's place on the bus, as a scripted peer: it asks the daemon for a scan
    // with `profile`. Until the no-device scanner has settled the daemon may answer that there is
    // no device, and the request is made again.
    std::unique_ptr<qv::testing::BusPeer> requestScan(const QVariantMap& profile) {
        const QString request = folder_ + QStringLiteral("/scan-request.plist");
        EXPECT_TRUE(qv::plist::writePlist(request,
                                          QVariantMap{{"ACTION", "ACTION_PROFILE_SCAN"},
                                                      {"SESSIONID", "scan-1"},
                                                      {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                                      {"Profile", profile}},
                                          qv::plist::Format::Xml));
        // This test runs as the home application's program (for the real engine); the program file
        // becomes the scripted peer, and the running test keeps its own copy.
        QFile::remove(QString::fromStdString(qv::testing::testRoot()) +
                      QStringLiteral("/bin/QuvindraDazuMain"));
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto home = std::make_unique<qv::testing::BusPeer>(
                "QuvindraDazuMain",
                QStringList{"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
                QString());
            if (!home->ready()) {
                ADD_FAILURE() << "the home application's peer did not start: " << home->finish().constData();
                return nullptr;
            }
            if (!waitFor([&] { return !home->records("ACTION_PROFILE_SCAN_RE").isEmpty(); })) return nullptr;
            if (home->records("ACTION_PROFILE_SCAN_RE").at(0).value("ERROR_CODE").toInt() == 0) return home;
            waitFor([] { return false; }, 1000);
        }
        return nullptr;
    }
    // The shown X window of that title; empty when none shows.
    QString windowNamed(const QString& title) const {
        return x({"search", "--onlyvisible", "--name", u'^' + title + u'$'}).section(u'\n', 0, 0).trimmed();
    }
};

// The profile sends its documents to the folder launcher (the suite's fixed command 202). The engine
// hands the launcher the export result of the stored document (not the PDF itself), so the folder
// window lists it; the user types a name and presses Return twice (the name, then Save): the engine
// applies the window's change, and the document is saved under its new name in the folder the window
// offered (the last one used for this profile), which the store does not manage: the document
// leaves the store and the home folder, the PDF there passes qpdf's check with the scanned pages, and
// the scan ends without error once the launcher has gone.
TEST_F(FolderJourney, AScanToAFolderIsNamedAndSavedInTheFolderWindow) {
    const QString target = QDir::homePath() + QStringLiteral("/Documents/Filed scans");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString settings = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                             QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".DirSavePlugin.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    ASSERT_TRUE(qv::plist::writePlist(
        settings, QVariantMap{{"P-F", QVariantMap{{"STFLocalFolderHistory", QVariantList{target}}}}},
        qv::plist::Format::Xml));
    // The engine's children take these: the launcher's window on the X server, its alerts recorded.
    const QString launcherAlerts = folder_ + QStringLiteral("/launcher-alerts.txt");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QV_ALERT_RECORD", launcherAlerts.toUtf8());
    startEngine();
    qputenv("QT_QPA_PLATFORM", platform);
    qunsetenv("QV_ALERT_RECORD");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    startDaemon();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const QVariantMap profile{{"ProfileID", "P-F"},
                              {"DocType", 1},
                              {"Page Size Code", 9},
                              {"Paper Type", 0},
                              {"Application ID", 202},
                              {"Destination", 0},
                              {"Save Folder", home_},
                              {"Document Settings", QVariantMap{{"Color Mode", 2},
                                                                {"Resolutions", 3},
                                                                {"QTbl", 3},
                                                                {"File Format", 1},
                                                                {"PaperLagOcr", 9999},
                                                                {"Button Defination", 1}}}};
    const auto homeApp = requestScan(profile);
    ASSERT_TRUE(homeApp) << "the daemon took no scan request:\n" << daemonLog_.constData();

    QString window;
    ASSERT_TRUE(waitFor([&] { return !(window = windowNamed(QStringLiteral("Save to Folder"))).isEmpty(); }))
        << "the folder window did not show:\n"
        << daemonLog_.right(6000).constData() << screen("no-folder-window");
    ASSERT_EQ(query("SELECT count(*) FROM Content;"), "1");
    const QString pages = query("SELECT totalPages FROM Content;");
    x({"windowactivate", "--sync", window});
    // The window opens with the first document's name being edited.
    key(QStringLiteral("ctrl+a"));
    type(QStringLiteral("Road bill"));
    key(QStringLiteral("Return"));
    // Save, in the window's bottom right corner.
    QRect frame;
    for (const QString& line : x({"getwindowgeometry", "--shell", window}).split(u'\n')) {
        const QString name = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (name == QLatin1String("X")) frame.moveLeft(value.toInt());
        if (name == QLatin1String("Y")) frame.moveTop(value.toInt());
        if (name == QLatin1String("WIDTH")) frame.setWidth(value.toInt());
        if (name == QLatin1String("HEIGHT")) frame.setHeight(value.toInt());
    }
    ASSERT_FALSE(frame.isEmpty());
    clickAt(frame.bottomRight() - QPoint(52, 24));

    const QString saved = target + QStringLiteral("/Road bill.pdf");
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(saved); }))
        << "nothing was saved; the launcher's alerts: " << linesOf(launcherAlerts).join(u'\n').toStdString()
        << screen("not-saved");
    // A folder the store does not manage takes the document out of the store: it moved there.
    EXPECT_TRUE(waitFor([&] { return query("SELECT count(*) FROM Content;") == QLatin1String("0"); }))
        << query("SELECT title, fileName FROM Content;").toStdString();
    EXPECT_TRUE(QDir(home_).entryList({"*.pdf"}, QDir::Files).isEmpty())
        << "the document was copied, not moved";
    EXPECT_TRUE(run("qpdf", {"--check", saved}).ok);
    EXPECT_TRUE(run("pdfinfo", {saved}).out.contains(QRegularExpression("Pages:\\s+" + pages + "\\b")));
    // The launcher has gone and the scan is over, without error.
    EXPECT_TRUE(waitFor([&] { return windowNamed(QStringLiteral("Save to Folder")).isEmpty(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return !homeApp->records("ACTION_SCANNING_FINISHED").isEmpty(); }))
        << daemonLog_.right(6000).constData();
    EXPECT_TRUE(linesOf(launcherAlerts).isEmpty()) << linesOf(launcherAlerts).join(u'\n').toStdString();
}

} // namespace
} // namespace qv::journeys
