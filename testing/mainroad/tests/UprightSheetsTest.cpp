// Ordinary text sheets fed askew (up to 9.5 degrees either way), upright or turned, and scanned by a
// profile of their resolution are stored upright and judged in their script, with the real programs on
// the test's private bus: the home application's profile scan, the daemon in its no-device mode, the
// image server and the registration engine; each side's decision line of the image server is checked.
#include "RoadPrograms.h"

#include "qv/testing/BusPeer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

using namespace qv::mainroad;

namespace {

struct SheetsCase {
    const char* name;
    int dpi;
    int resolutionCode; // the profile's resolution setting: 1 150 dpi, 2 200 dpi, 3 300 dpi
    bool japanese;
    int turn = 0; // degrees clockwise the sheets are fed turned
};

void PrintTo(const SheetsCase& c, std::ostream* os) {
    *os << c.name;
}

class UprightSheets : public RoadPrograms, public ::testing::WithParamInterface<SheetsCase> {
protected:
    // The home application asks the daemon for a scan with a profile at the case's resolution; until
    // the stand-in scanner is there the daemon answers that there is no device, and it is asked again.
    bool requestScan(const SheetsCase& c) {
        const QString saveFolder = QDir::homePath() + "/Documents/Upright sheets";
        if (!QDir().mkpath(saveFolder)) return false;
        const QVariantMap profile{{"ProfileID", "P-1"},
                                  {"DocType", 1},
                                  {"Page Size Code", 9},
                                  {"Paper Type", 0},
                                  {"Application ID", 304}, // the suite's own store
                                  {"Destination", 0},
                                  {"Save Folder", saveFolder},
                                  {"Document Settings", QVariantMap{{"Color Mode", 2},
                                                                    {"Resolutions", c.resolutionCode},
                                                                    {"QTbl", 3},
                                                                    {"File Format", 1},
                                                                    {"PaperLagOcr", 9999},
                                                                    {"Button Defination", 1}}}}; // both sides
        const QString request = path(qv::paths::cachesDir()) + "/upright-scan-request.plist";
        const QVariantMap message{{"ACTION", "ACTION_PROFILE_SCAN"},
                                  {"SESSIONID", "upright-1"},
                                  {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                  {"Profile", profile}};
        if (!qv::plist::writePlist(request, message, qv::plist::Format::Xml)) return false;
        for (int attempt = 0; attempt < 20; ++attempt) {
            qv::testing::BusPeer home(
                "QuvindraDazuMain",
                {"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
                QString());
            if (!home.ready()) return false;
            if (!qv::testing::waitUntil([&] { return !home.records("ACTION_PROFILE_SCAN_RE").isEmpty(); },
                                        20000))
                return false;
            if (home.records("ACTION_PROFILE_SCAN_RE").at(0).value("ERROR_CODE").toInt() == 0) return true;
            readOutputs(200);
        }
        return false;
    }
};

std::string caseName(const ::testing::TestParamInfo<SheetsCase>& info) {
    return info.param.name;
}

} // namespace

TEST_P(UprightSheets, EverySideIsStoredUprightInItsScript) {
    const SheetsCase& c = GetParam();
    // Three sheets, both sides upright, fed at -9.5, -5.7, -1.9, 1.9, 5.7 and 9.5 degrees.
    pages = path(qv::paths::cachesDir()) + "/upright-pages";
    QDir(pages).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    QStringList made{pages,    "--count", "6",      "--dpi", QString::number(c.dpi),
                     "--jpeg", "--feed",  "--seed", "7"};
    if (c.japanese) made << "--cjk";
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, made));
    if (c.turn != 0)
        for (const QString& side : QDir(pages).entryList({"*.jpg"}, QDir::Files))
            ASSERT_TRUE(runTool(
                "convert", {pages + "/" + side, "-rotate", QString::number(c.turn), pages + "/" + side}));
    startPrograms();
    const int before = contents();
    const qsizetype from = daemon->output().size();
    ASSERT_TRUE(requestScan(c)) << daemon->output().constData();
    ASSERT_TRUE(waitForContentAfter(before)) << daemon->output().mid(from).constData();

    QStringList lines;
    for (const QString& line : QString::fromUtf8(daemon->output().mid(from)).split('\n'))
        if (line.contains(QRegularExpression("page decisions, (front|back): "))) lines << line;
    ASSERT_EQ(lines.size(), 6) << daemon->output().mid(from).constData();
    const QString script = c.japanese ? "script 8," : "script 1,";
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QString(": turn %1,").arg(c.turn)) && line.contains(script))
            << line.toStdString();
    // Each side's tilt is the one it was fed at, also where a corner of the sheet lies above the
    // scanned area (the sides' lines come in the order their work ends: the tilts are compared sorted).
    std::vector<double> fed, logged;
    for (const QString& truth : QDir(pages).entryList({"*.json"}, QDir::Files)) {
        QFile f(pages + "/" + truth);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        fed.push_back(QJsonDocument::fromJson(f.readAll()).object().value("angle").toDouble());
    }
    for (const QString& line : lines)
        logged.push_back(QRegularExpression("skew (-?[\\d.]+),").match(line).captured(1).toDouble());
    std::sort(fed.begin(), fed.end());
    std::sort(logged.begin(), logged.end());
    ASSERT_EQ(fed.size(), logged.size());
    for (size_t i = 0; i < fed.size(); ++i)
        EXPECT_NEAR(logged[i], fed[i], 1.0) << lines.join('\n').toStdString();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

INSTANTIATE_TEST_SUITE_P(Sheets, UprightSheets,
                         ::testing::Values(SheetsCase{"Latin300", 300, 3, false},
                                           SheetsCase{"Latin200", 200, 2, false},
                                           SheetsCase{"Latin150", 150, 1, false},
                                           SheetsCase{"Japanese300", 300, 3, true},
                                           SheetsCase{"Japanese150", 150, 1, true},
                                           SheetsCase{"Latin300Turned180", 300, 3, false, 180},
                                           SheetsCase{"Latin200Turned270", 200, 2, false, 270},
                                           SheetsCase{"Latin150Turned90", 150, 1, false, 90},
                                           SheetsCase{"Japanese200Turned90", 200, 2, true, 90}),
                         caseName);
