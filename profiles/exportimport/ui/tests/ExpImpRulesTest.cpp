// The export and import window's rules without a window: result messages, firmware and limit rules,
// scanner titles, the free-space rule, the change log and the profile table model.
#include "qv/profiles/exportimport/ExpImpRules.h"
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::profiles;
using namespace qv::profiles::exportimport;

namespace {

// Creates the application at the first call and returns the same one afterwards. Tests that build
// widgets call it first; the pure rule tests do without. The argument variables are static because
// QApplication goes on using them.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvprofiles_expimp_rules_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// The name serves as both the ID and the setting name, so a test can recognise a profile in the
// table, which shows the name, as well as in a list of IDs.
QVProfile profile(const char* name, qint64 destination) {
    QVProfile p;
    p.ProfileID = QString::fromLatin1(name);
    p.SettingName = QString::fromLatin1(name);
    p.Destination = destination;
    return p;
}

} // namespace

TEST(ExpImpRules, ImportResultMessages) {
    using M = QVManagerErrorCode;
    // The changed flag matters only together with noErr, where it selects between the two success
    // messages. With profileSync or deviceOccupied it is set and has no effect. Codes the rule
    // does not know, here 9999 and -7, show nothing.
    const struct {
        qint64 code;
        bool changed;
        ImportResultMessage expected;
    } cases[] = {
        {qint64(M::noErr), true, ImportResultMessage::SuccessWithChanges},
        {qint64(M::noErr), false, ImportResultMessage::Success},
        {qint64(M::deviceInUseSyncErr), false, ImportResultMessage::ManagerError},
        {qint64(M::profileSync), true, ImportResultMessage::ManagerError},
        {qint64(M::smErrDazuVersionLow), false, ImportResultMessage::VersionTooLow},
        {qint64(M::configSaveErr), false, ImportResultMessage::Failed},
        {qint64(M::deviceOccupied), true, ImportResultMessage::Failed},
        {9999, false, ImportResultMessage::Nothing},
        {-7, false, ImportResultMessage::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(importResultMessage(c.code, c.changed), c.expected) << c.code << " changed " << c.changed;
    EXPECT_EQ(pageHelpId(PROFILE_IMPFROMFILEVIEW), "ope_profile_import_export_01_m");
    EXPECT_EQ(pageHelpId(PROFILE_IMPFROMDEVICEVIEW), "ope_profile_import_export_03_m");
    // The export page has no help topic, which is expressed by an empty ID.
    EXPECT_EQ(pageHelpId(PROFILE_EXPVIEW), "");
}

TEST(ExpImpRules, ReturnCodesAndTitles) {
    // A round trip: each text must parse to a code whose raw value is the same text. The parse
    // result is dereferenced, so all four have to be known codes.
    for (const char* raw : {"200", "400", "409", "412"})
        EXPECT_EQ(rawValue(*returnCodeFromString(raw)), raw);
    // Unknown text gives an empty result, even when it looks like a success code.
    EXPECT_FALSE(returnCodeFromString("201"));
    EXPECT_FALSE(returnCodeFromString(""));

    QVDevice d;
    d.DeviceName = QStringLiteral("Desk");
    d.DeviceSerialNo = QStringLiteral("SN01");
    // These types are titled by name alone. The types in the second loop, 0 among them, get the
    // serial number added, as in "Desk-SN01".
    for (qint64 type : {16, 17, 19, 32, 50, 51}) {
        d.DeviceType = type;
        EXPECT_EQ(scannerTitle(d), "Desk") << type;
    }
    for (qint64 type : {18, 52, 0}) {
        d.DeviceType = type;
        EXPECT_EQ(scannerTitle(d), "Desk-SN01") << type;
    }
}

TEST(ExpImpRules, NetworkFolderFirmware) {
    // The rows sit on both sides of each boundary. Harrier is supported from 0G01 up to 0R99, not
    // in the 0S series, and again from 0T00. Condor starts at 0R00 when ae is 1 and at 0P00 when
    // it is 0. Spaces around the text are ignored, while a Harrier version that is empty, too
    // short or ends in a non-digit is refused. Kestrel passes even with an empty version.
    const struct {
        qint64 type, ae;
        const char* firmware;
        bool supported;
    } cases[] = {
        {model::Harrier, 0, "0G00", false},  {model::Harrier, 0, "0G01", true},
        {model::Harrier, 0, "0R99", true},   {model::Harrier, 0, "0S00", false},
        {model::Harrier, 0, "0S99", false},  {model::Harrier, 0, "0T00", true},
        {model::Harrier, 0, "0g01", true}, // lower case is normalised
        {model::Harrier, 0, " 0T01 ", true}, {model::Harrier, 0, "0T0", false},
        {model::Harrier, 0, "", false},      {model::Harrier, 0, "0T0-", false},
        {model::Condor, 1, "0Q99", false},   {model::Condor, 1, "0R00", true},
        {model::Condor, 0, "0O99", false},   {model::Condor, 0, "0P00", true},
        {model::Condor, 0, "0p00", true},    {model::Kestrel, 0, "", true},
        {model::Merlin, 0, "0A00", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firmwareSupportsNetworkFolder(c.type, c.ae, QString::fromLatin1(c.firmware)), c.supported)
            << c.type << " ae " << c.ae << " '" << c.firmware << "'";
}

TEST(ExpImpRules, MailServiceFirmware) {
    // Falcon's boundary lies between 0Y99 and 0Z00, Condor's between 0D99 and 0E00, with lower
    // case accepted. "E00" lacks the leading digit and is refused. Harrier has no boundary here,
    // so even an empty version passes.
    EXPECT_FALSE(firmwareSupportsMailService(model::Falcon, "0Y99"));
    EXPECT_TRUE(firmwareSupportsMailService(model::Falcon, "0Z00"));
    EXPECT_FALSE(firmwareSupportsMailService(model::Condor, "0D99"));
    EXPECT_TRUE(firmwareSupportsMailService(model::Condor, "0e00"));
    EXPECT_FALSE(firmwareSupportsMailService(model::Condor, "E00"));
    EXPECT_TRUE(firmwareSupportsMailService(model::Harrier, ""));
}

TEST(ExpImpRules, ProfileLimits) {
    // Harrier counts its other profiles; Merlin has the same bound without them; others take 30.
    EXPECT_TRUE(fitsProfileLimit(model::Harrier, 10, 40, 50));
    // The arguments are the type, the number to add, the scanner's own profiles and its other
    // profiles. 11 + 40 + 50 is 101, one over Harrier's 100; the line before lands exactly on 100
    // and still fits.
    EXPECT_FALSE(fitsProfileLimit(model::Harrier, 11, 40, 50));
    EXPECT_EQ(profileRoomLeft(model::Harrier, 40, 50), 10);
    EXPECT_TRUE(fitsProfileLimit(model::Merlin, 60, 40, 50));
    // 61 + 40 is 101, too many even with no other profiles. The line before passes with 60 + 40
    // although 50 others are given, because Merlin leaves them out.
    EXPECT_FALSE(fitsProfileLimit(model::Merlin, 61, 40, 0));
    EXPECT_EQ(profileRoomLeft(model::Merlin, 40, 50), 60);
    EXPECT_TRUE(fitsProfileLimit(model::Condor, 5, 25, 99));
    // 6 + 25 is 31, over the limit of 30. The 5 + 25 before it fits despite the 99 others.
    EXPECT_FALSE(fitsProfileLimit(model::Condor, 6, 25, 0));
    // 30 - 35 would be -5; the room left is never reported below zero. The same holds for Harrier
    // in the next line, where 100 - 90 - 20 is -10.
    EXPECT_EQ(profileRoomLeft(model::Condor, 35, 0), 0);
    EXPECT_EQ(profileRoomLeft(model::Harrier, 90, 20), 0);
}

TEST(ExpImpRules, FreeSpaceRule) {
    const std::uint64_t MiB = 1048576;
    // Makes a volume query that gives the same answer for every path, so the rule is tested apart
    // from the machine's real disk.
    auto answers = [](std::optional<std::uint64_t> v) { return [v](const QString&) { return v; }; };
    // Result 1 means the volume gave no answer, 2 too little space and 0 enough. An answer of zero
    // bytes is still an answer and gives 2.
    EXPECT_EQ(diskSizeCheck("/x", answers(std::nullopt)), 1);
    EXPECT_EQ(diskSizeCheck("/x", answers(10 * MiB - 1)), 2);
    EXPECT_EQ(diskSizeCheck("/x", answers(0)), 2);
    // Exactly 10 MiB is enough; one byte less, 10485759, was refused above.
    EXPECT_EQ(diskSizeCheck("/x", answers(10 * MiB)), 0);
    // The real volume query: a path that does not exist cannot be asked.
    EXPECT_EQ(diskSizeCheck("/nonexistent/folder/qvmp"), 1);
    // Only an unanswered query is ruled out, since the free space of the machine running the test
    // may give 0 or 2.
    EXPECT_NE(diskSizeCheck(QString::fromStdString(qv::testing::makeTempDir("vol"))), 1);
}

TEST(ExpImpRules, ChangeLogLinesAndFile) {
    // The records cover a full entry, one without a new value, one without a name, an unknown
    // ModifyType and fields of the wrong type.
    const QList<QVariantMap> records = {
        {{"SettingName", "Receipts"}, {"ModifyType", 1}, {"NewValue", "/home/u/Scans"}},
        {{"SettingName", "Cards"}, {"ModifyType", 1}},
        {{"ModifyType", 2}},
        {{"SettingName", "Odd"}, {"ModifyType", 7}},
        {{"SettingName", 5}, {"ModifyType", "2"}},
    };
    const QStringList lines = changeLogText(records).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("No.1,Receipts,")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("/home/u/Scans"));
    EXPECT_TRUE(lines[1].startsWith("No.2,Cards,"));
    // Without a new value the line still carries a text after the name.
    EXPECT_GT(lines[1].size(), QString("No.2,Cards,").size());
    // A record without a name drops the name's comma too, so the text follows the number directly.
    EXPECT_TRUE(lines[2].startsWith("No.3,") && !lines[2].startsWith("No.3,,"));
    EXPECT_GT(lines[2].size(), 4);
    // An unknown ModifyType keeps number and name but adds no text.
    EXPECT_EQ(lines[3], "No.4,Odd,");
    // A numeric name and a ModifyType held as a string both count as absent, which leaves only the
    // number.
    EXPECT_EQ(lines[4], "No.5,");
    // Line breaks stand between the lines and not after the last one, so splitting gives one part
    // per record.
    EXPECT_FALSE(changeLogText(records).endsWith('\n'));
    EXPECT_EQ(changeLogText({}), "");

    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The time is written as year, month, day, hour, minute and second, padded with zeros to 14
    // digits: 5:06:07 becomes 050607.
    EXPECT_EQ(changeLogName(at), "ProfileSettingModify20260304050607.log");

    // In the per-user runtime folder by default, a new private file.
    const QString path = writeChangeLog(records.mid(0, 2), at);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QDir(QString::fromStdString(qv::paths::runtimeDir())).absolutePath());
    EXPECT_TRUE(QRegularExpression("^ProfileSettingModify\\d{14}\\.log$")
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), changeLogText(records.mid(0, 2)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets only the owner read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link planted under the next name is refused and its target stays untouched.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("log"));
    const QString victim = folder + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    // The link is named from this time and the write below is given the same time and folder, so
    // both arrive at the same path.
    const QDateTime later = at.addSecs(1);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                        QFile::encodeName(folder + "/" + changeLogName(later)).constData()),
              0);
    // A refusal is reported as an empty path.
    EXPECT_TRUE(writeChangeLog(records, later, folder).isEmpty());
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep");
}

TEST(ExpImpRules, TableRowsAndModel) {
    // Must come before the pages, as widgets cannot be created without an application.
    app();
    QVExpProfileViewController exportPage;
    QVImpProfileFFileViewController filePage;
    QVImpProfileFDeviceViewController devicePage;
    const QList<QVProfile> profiles = {profile("folder", 0), profile("service", 2), profile("cloud", 3),
                                       profile("network", 4)};

    // The base rule without the Falcon series: service and cloud rows are unsupported and disabled.
    filePage.bSupportNP = false;
    filePage.updateDataSource(profiles);
    // Unsupported profiles keep their rows, so row numbers still match the order of the list
    // passed in.
    ASSERT_EQ(filePage.profileData.size(), 4);
    // Attached before the reload, so the reset is checked as well. In Fatal mode a breach of the
    // item model contract ends the program.
    QAbstractItemModelTester tester(filePage.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filePage.model->reload();
    auto* m = filePage.model;
    const struct {
        int row;
        bool checked, enabled;
        bool tip;
    } rows[] = {
        {0, true, true, false}, {1, false, false, false}, {2, false, false, false}, {3, true, true, true}};
    for (const auto& r : rows) {
        const QModelIndex i = m->index(r.row, 0);
        EXPECT_EQ(m->data(i, Qt::CheckStateRole).toInt() == Qt::Checked, r.checked) << r.row;
        EXPECT_EQ(bool(m->flags(i) & Qt::ItemIsEnabled), r.enabled) << r.row;
        // On this page only the network-folder row has a tip. The disabled rows have none, unlike
        // on the export page below.
        EXPECT_EQ(m->data(i, Qt::ToolTipRole).isValid(), r.tip) << r.row;
    }
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "folder");
    // The network-folder row the target cannot take stays enabled but greyed.
    EXPECT_TRUE(m->data(m->index(3, 0), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::ForegroundRole).isValid());
    // The model is a flat list, so a row has no children.
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 0);

    // The export page's rows: the unsupported ones carry the explanation.
    exportPage.updateDataSource(profiles);
    exportPage.model->reload();
    QAbstractItemModelTester exportTester(exportPage.model,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(exportPage.model->data(exportPage.model->index(1, 0), Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(exportPage.model->flags(exportPage.model->index(2, 0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(exportPage.model->flags(exportPage.model->index(3, 0)) & Qt::ItemIsEnabled);

    // Outside the import-from-scanner page no scanner counts as Falcon series.
    EXPECT_FALSE(filePage.isImpFrmDeviceViewAndFalconSeries());
    EXPECT_FALSE(devicePage.isImpFrmDeviceViewAndFalconSeries()); // no selected scanner in the state
    // The second argument says whether the Falcon rule applies. It makes destination 2 supported,
    // while destination 3 stays unsupported either way.
    EXPECT_TRUE(isUnsupportedDestination(2, false));
    EXPECT_FALSE(isUnsupportedDestination(2, true));
    EXPECT_TRUE(isUnsupportedDestination(3, true));
    EXPECT_TRUE(isFalconSeries(model::Condor));
    EXPECT_FALSE(isFalconSeries(model::Kestrel));

    // A back button without a switch does nothing; with one it asks for the chooser.
    filePage.backAction();
    // A start value that is no page ID, so the check shows that the callback really ran.
    int asked = -1;
    filePage.viewChanged = [&](int id) { asked = id; };
    filePage.backAction();
    EXPECT_EQ(asked, PROFILE_IMPEXPVIEW_ID);
}

TEST(ExpImpRules, ProgressSheetShowsAndClosesOnce) {
    app();
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVProfileExpImpProgressBar sheet;
    sheet.strLabel = QStringLiteral("Working");
    sheet.showWaitingSheetOnParent(nullptr);
    // Without a parent the call is ignored and the sheet is not marked as showing.
    EXPECT_FALSE(sheet.bSheetShowing);
    sheet.showWaitingSheetOnParent(&window);
    sheet.showWaitingSheetOnParent(&window);
    EXPECT_TRUE(sheet.bSheetShowing);
    // The second call on the same window did not register another sheet.
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&window).size(), 1);
    sheet.closeWaitingSheet();
    // A repeated close has no further effect, and the sheet can still be shown again afterwards.
    sheet.closeWaitingSheet();
    EXPECT_FALSE(sheet.bSheetShowing);
    EXPECT_FALSE(sheet.isVisible());
    sheet.showWaitingSheetOnParent(&window);
    EXPECT_TRUE(sheet.isVisible());
    sheet.closeWaitingSheet();
}

TEST(ExpImpRules, PostedServiceProfilesReply) {
    const QList<QVProfile> posted = {profile("S1", 2), profile("S2", 2)};
    const QList<QVProfile> all = {profile("F", 0), posted[0], posted[1]};
    // Builds one profile's entry of the reply. An invalid revision leaves the key out altogether,
    // which stands for an answer without a revision.
    auto entry = [](const char* id, QVariant revision, const char* code) {
        QVariantMap e{{"prof_id", id}, {"return_code", code}};
        if (revision.isValid()) e["prof_revision"] = revision;
        return QVariant(e);
    };
    // Writes the list as "ID:revision", so one text comparison checks which profiles are left,
    // their order and their revisions.
    auto ids = [](const QList<QVProfile>& list) {
        QStringList out;
        for (const auto& p : list)
            out << p.ProfileID + ":" + QString::number(p.QCloudCommon.ProfileRevision);
        return out.join(' ');
    };
    // Each posted profile is judged by its own return code, not by total_result. In the rejected
    // case S2 answers 500 and is removed, so its revision 3 is not used. An accepted entry without
    // a revision keeps the profile's 1. Without a usable list no posted profile counts as
    // accepted, and only F, which was not posted, stays.
    const struct {
        const char* what;
        QVariantMap reply;
        const char* expected;
    } cases[] = {
        {"accepted with revisions",
         {{"total_result", true}, {"profiles", QVariantList{entry("S1", 7, "200"), entry("S2", 9, "200")}}},
         "F:1 S1:7 S2:9"},
        {"one rejected",
         {{"total_result", false}, {"profiles", QVariantList{entry("S1", 7, "200"), entry("S2", 3, "500")}}},
         "F:1 S1:7"},
        {"412 counts as accepted",
         {{"total_result", false}, {"profiles", QVariantList{entry("S1", 4, "412"), entry("S2", {}, "200")}}},
         "F:1 S1:4 S2:1"},
        {"no lists", {}, "F:1"},
        {"lists of the wrong type", {{"total_result", 1}, {"profiles", "x"}}, "F:1"},
    };
    for (const auto& c : cases) {
        // The reply is applied to the list in place, so each case starts from a fresh copy.
        QList<QVProfile> profiles = all;
        applyPostedProfilesReply(profiles, posted, c.reply);
        EXPECT_EQ(ids(profiles), c.expected) << c.what;
    }
}
