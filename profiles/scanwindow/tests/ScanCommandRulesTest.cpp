// The scan window's way to the scanner without a window: the checks before a scan, the need-sync
// test of the shown settings, the connect answer, the admission answer and the search image.
#include "qv/profiles/scanwindow/ScanCommandRules.h"

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

namespace {

// The checks depend on type and firmware only, so the serial number is fixed. The default 0A00
// lies below the Falcon's limit of 0V00; rows that test this limit pass their own version.
QVDevice scanner(qint64 type, const QString& firmware = "0A00") {
    QVDevice d;
    d.DeviceSerialNo = "S1";
    d.DeviceType = type;
    d.FirmwareVersion = firmware;
    return d;
}
// Destinations 2 and 3 are cloud profiles, 4 is a network folder, and 0 or an unknown number is a
// folder.
QVProfile profile(qint64 destination) {
    QVProfile p;
    p.ProfileID = "P1";
    p.Destination = destination;
    return p;
}

} // namespace

// The decision combines scanner, profile, mode and cover. Missing scanner or profile ends quietly,
// a mismatch ends in an alert or the mode sheet, and only a folder profile gets as far as a scan.
TEST(ScanCommandRules, TheChecksBeforeAScan) {
    // The scanning state is a bit within the cover value: with 2 alone the scan goes ahead, with
    // scanning | 2 the press is ignored.
    const qint64 scanning = qint64(CoverState::scanning);
    // The Falcon rows fix the limit: 0V00 itself still gets the general text, 0V01 the single-mode
    // one. Cloud mode stops a folder profile on the Robin but not on type 19, so the mode counts
    // only for some models.
    struct Case {
        const char* what;
        std::optional<QVDevice> device;
        std::optional<QVProfile> profile;
        bool cloudMode;
        qint64 cover;
        ScanDecision::Kind kind;
        const char* key;
    } cases[] = {
        {"no scanner", std::nullopt, profile(0), false, 0, ScanDecision::nothing, ""},
        {"no profile", scanner(16), std::nullopt, false, 0, ScanDecision::nothing, ""},
        {"a cloud profile on a Raven in local mode", scanner(16), profile(3), false, 0,
         ScanDecision::modeSheet, ""},
        {"a folder profile on a Robin in cloud mode", scanner(32), profile(0), true, 0, ScanDecision::alert,
         "IDS_MSG_WRONG_CLOUDMODE_FOR_LOCALPROFILE"},
        {"a cloud profile on a Raven in cloud mode is scanned on the scanner", scanner(16), profile(2), true,
         0, ScanDecision::alert, "IDS_MSG_SINGLEMODE_CLICKSCAN_FROM_SCANVIEW"},
        {"a Falcon at 0V00", scanner(17, "0V00"), profile(3), false, 0, ScanDecision::alert,
         "IDS_MSG_CLICKSCAN_FROM_SCANVIEW"},
        {"a Falcon above 0V00", scanner(17, "0V01"), profile(3), false, 0, ScanDecision::alert,
         "IDS_MSG_SINGLEMODE_CLICKSCAN_FROM_SCANVIEW"},
        {"a cloud profile on a Harrier", scanner(51), profile(3), false, 0, ScanDecision::alert,
         "IDS_MSG_CLICKSCAN_FROM_SCANVIEW_HARRIER"},
        {"a network folder on a Harrier", scanner(51), profile(4), false, 0, ScanDecision::alert,
         "IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW_HARRIER"},
        {"a network folder elsewhere", scanner(19), profile(4), false, 0, ScanDecision::alert,
         "IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW"},
        {"an unknown destination counts as a folder", scanner(16), profile(9), false, 0, ScanDecision::scan,
         ""},
        {"a second press while the first is outstanding", scanner(16), profile(0), false, scanning | 2,
         ScanDecision::ignored, ""},
        {"a folder profile is scanned", scanner(19), profile(0), true, 2, ScanDecision::scan, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScanDecision d = decideScan(c.device, c.profile, c.cloudMode, c.cover);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.alertKey, QString(c.key));
    }
}

// Details are matched by document type, not by position, and a stored type that is not shown
// cannot cause a sync.
TEST(ScanCommandRules, TheShownSettingsNeedASyncWhenTheyDifferFromTheStoredOnes) {
    // Each array holds document type, colour, button definition and resolution, in that order.
    const auto object = [](std::initializer_list<std::array<qint64, 4>> details, qint64 continueScan) {
        QVDisplayObject o;
        o.ContinueScan->value = continueScan;
        for (const auto& d : details) {
            auto detail = QSharedPointer<QVDisplayModeDetail>::create();
            detail->DocType->value = d[0];
            detail->ColorMode->value = d[1];
            detail->ButtonDefination->value = d[2];
            detail->Resolutions->value = d[3];
            o.DocDetails << detail;
        }
        return o;
    };
    const QVDisplayObject stored = object({{1, 2, 0, 3}, {2, 2, 0, 3}}, 0);
    // With different counts only stored type 1 is compared. In the last row it is the third shown
    // detail, and its colour 1 against the stored 2 asks for a sync. One shown detail equal to
    // stored type 1 asks for none, although type 2 is not shown.
    struct Case {
        const char* what;
        std::optional<QVDisplayObject> shown;
        qint64 expected;
    } cases[] = {
        {"nothing shown", std::nullopt, 1},
        {"the same", object({{1, 2, 0, 3}, {2, 2, 0, 3}}, 0), 0},
        {"only the continuous scan differs", object({{1, 2, 0, 3}, {2, 2, 0, 3}}, 1), 1},
        {"the second type's resolution", object({{1, 2, 0, 3}, {2, 2, 0, 4}}, 0), 1},
        {"the second type's button definition", object({{1, 2, 0, 3}, {2, 2, 1, 3}}, 0), 1},
        {"a stored type without a shown one is skipped", object({{1, 2, 0, 3}, {4, 5, 5, 5}}, 0), 0},
        {"other counts: only the first stored type is compared", object({{1, 2, 0, 3}}, 0), 0},
        {"other counts: the first stored type's colour",
         object({{2, 2, 0, 3}, {3, 1, 1, 1}, {1, 1, 0, 3}}, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null pointer stands for nothing shown, which counts as needing a sync.
        EXPECT_EQ(scanSettingNeedSync(stored, c.shown ? &*c.shown : nullptr), c.expected);
    }
}

// The reply has to be a map with an ERROR_CODE; whatever cannot be used ends in stopOnly, so the
// connection attempt is always brought to an end.
TEST(ScanCommandRules, TheConnectAnswer) {
    using K = ConnectStep::Kind;
    // Two codes need a second entry. Code 1 without PC_NAME and code 5 without ProfilesCountOver
    // fall back to stopOnly and say why in logError. Type 51 is the exception for code 1: it goes
    // on to takeOver with an empty name.
    struct Case {
        const char* what;
        QVariant reply;
        qint64 type;
        K kind;
        QString pcName;
        qint64 over;
        const char* log;
    } cases[] = {
        {"not a dictionary", QVariant(7), 16, K::stopOnly, {}, 0, ""},
        {"no code", QVariantMap{{"PC_NAME", "x"}}, 16, K::stopOnly, {}, 0, ""},
        {"connected", QVariantMap{{"ERROR_CODE", 0}}, 16, K::connected, {}, 0, ""},
        {"held by another computer", QVariantMap{{"ERROR_CODE", 1}, {"PC_NAME", "Desk"}}, 32, K::takeOver,
         "Desk", 0, ""},
        {"held, no name", QVariantMap{{"ERROR_CODE", 1}}, 32, K::stopOnly, {}, 0, "pcName is nil!"},
        {"a Harrier held needs no name", QVariantMap{{"ERROR_CODE", 1}}, 51, K::takeOver, {}, 0, ""},
        {"not found", QVariantMap{{"ERROR_CODE", 2}}, 16, K::notFound, {}, 0, ""},
        {"not found either", QVariantMap{{"ERROR_CODE", 3}}, 16, K::notFound, {}, 0, ""},
        {"the profile limit", QVariantMap{{"ERROR_CODE", 4}}, 51, K::profileLimit, {}, 0, ""},
        {"too many cloud profiles",
         QVariantMap{{"ERROR_CODE", 5}, {"ProfilesCountOver", 3}},
         51,
         K::tooManyCloud,
         {},
         3,
         ""},
        {"too many, no count",
         QVariantMap{{"ERROR_CODE", 5}},
         51,
         K::stopOnly,
         {},
         0,
         "profilesCountOver is nil!"},
        {"check again", QVariantMap{{"ERROR_CODE", 6}}, 50, K::checkAgain, {}, 0, ""},
        {"anything else", QVariantMap{{"ERROR_CODE", 7}}, 16, K::stopOnly, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectStep s = connectStep(c.reply, c.type);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.pcName, c.pcName);
        EXPECT_EQ(s.countOver, c.over);
        EXPECT_EQ(s.logError, QString(c.log));
    }
    // The Plover, type 50, asks for a forced connection, the Harrier does not.
    EXPECT_EQ(forceConnectFor(50), 1);
    EXPECT_EQ(forceConnectFor(51), 0);
}

// The answer counts only for the selected scanner; for another one even an admission of 0 does
// nothing.
TEST(ScanCommandRules, TheAdmissionAnswerAndTheSearchImage) {
    // The value's type matters too: the text "0" is not converted to the number 0 and so does not
    // reconnect. Numbers outside 0 to 3 are ignored.
    struct Case {
        QVariantMap info;
        bool selected;
        AdmitStep::Kind kind;
        qint64 error;
    } cases[] = {
        {{{"DeviceAdmit", 0}}, true, AdmitStep::reconnect, 0},
        {{{"DeviceAdmit", 1}}, true, AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitFailed)},
        {{{"DeviceAdmit", 2}}, true, AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitCancelOrTimeOut)},
        {{{"DeviceAdmit", 3}}, true, AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitInUse)},
        {{{"DeviceAdmit", 7}}, true, AdmitStep::none, 0},
        {{{"DeviceAdmit", "0"}}, true, AdmitStep::none, 0},
        {{{"DeviceAdmit", 0}}, false, AdmitStep::none, 0},
    };
    for (const Case& c : cases) {
        const AdmitStep s = admitStep(c.info, c.selected);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.uiError, c.error);
    }
    int angle = 0;
    QList<int> seen;
    // Each tick takes 30 off, so the eleventh, at index 10, is -330. The twelfth gives 0 and not
    // -360, which keeps the angle from growing without limit while the search runs.
    for (int tick = 0; tick < 12; ++tick)
        seen << (angle = nextRotation(angle));
    EXPECT_EQ(seen.first(), -30);
    EXPECT_EQ(seen[10], -330);
    EXPECT_EQ(angle, 0) << "twelve ticks make one turn";
}
