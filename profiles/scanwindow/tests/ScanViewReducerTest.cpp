// The scan window's slice: key-value writes, equality, the three actions and the rebuild from the
// common slice, with the real rules engine.
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/ScanViewRebuild.h"
#include "qv/profiles/store/ProfileCommonReducer.h"

#include "qv/profiles/FileCodes.h"
#include "qv/profiles/PaperCodes.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVLog/QVLog.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;
using ObjectPtr = QSharedPointer<QVDisplayObject>;

namespace {

// Guards lines: the sink appends to it, logged searches it and SetUp clears it, and each of them
// takes this lock first.
std::mutex linesMutex;
QStringList lines;
// A plain function pointer carries no context, which is why the list lives at file level. The text
// is copied into a QString, so the caller's buffer need not outlive the call; the integer is
// ignored.
void sink(int, const char* text) {
    std::lock_guard lock(linesMutex);
    lines << QString::fromUtf8(text);
}
// A substring search over everything collected since SetUp. An earlier line of the same test also
// counts, so each check looks for text that only its own case produces, such as the key name in
// brackets.
bool logged(const QString& part) {
    std::lock_guard lock(linesMutex);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
}

// For tests that check what is logged. Tests declared with plain TEST run without the sink and
// must not call logged.
class LogLines : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(linesMutex);
            // Emptied before the sink goes in, so a line left by an earlier test cannot satisfy
            // this one. The inner block gives the lock back first: the mutex is not recursive, and
            // a line logged during setLogSink would otherwise block in the sink.
            lines.clear();
        }
        qv::log::setLogSink(&sink, false);
    }
    void TearDown() override { qv::log::setLogSink(nullptr); }
};

// The id doubles as the setting name. In these tests destination 2 is a cloud profile and 0 a
// folder profile, and docType 0 stands for the automatic document type.
QVProfile profile(const QString& id, qint64 destination, const QString& user, qint64 docType = 1) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = id;
    p.Destination = destination;
    p.UserID = user;
    p.DocType = docType;
    return p;
}

// Puts only the ids on the scanner, in the given order and with duplicates kept, so the profiles'
// contents have to come from the common list. Neither the ids nor current are checked, which lets
// a test name a profile that does not exist.
QVDevice scanner(const QString& serial, const QStringList& ids, const QString& current) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = 17;
    d.DeviceName = serial;
    for (const QString& id : ids) {
        QVProfileSimple s;
        s.ID = id;
        d.Profiles << s;
    }
    d.CurrentProfileID = current;
    return d;
}

// Builds a tree with the common slice alone; the scan window's slice is absent, so whatever a test
// finds there was made by the rebuild.
StateDict commonTree(const QList<QVDevice>& devices, const QList<QVProfile>& profiles,
                     const std::optional<QVDevice>& selected, const QString& user = "me") {
    QVariantMap common{{COMMON_KEY_DEVICES, QVariant::fromValue(devices)},
                       {COMMON_KEY_PROFILES, QVariant::fromValue(profiles)},
                       {COMMON_KEY_DEVICE_STATUS, qint64(1)}};
    // Without a selection the key is left out altogether, which is a different input from a
    // default-constructed scanner under that key.
    if (selected) common.insert(COMMON_KEY_SELECTDEVICE, QVariant::fromValue(*selected));
    QVComSetting setting;
    setting.UserID = user;
    common.insert(COMMON_KEY_COMMON, QVariant::fromValue(setting));
    return {{kProfileCommonKey, common}};
}

// QVariant::value yields a default-constructed state when the slot is missing or holds another
// type, so a lost slice shows up in the compared fields.
ScanViewState sliceOf(const StateDict& t) {
    return t.value(kScanViewSlice).value<ScanViewState>();
}
QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const auto& p : list)
        out << p.ProfileID;
    return out;
}
// Dereferences without a check: call it only on a tree whose common slice holds a selected
// scanner.
QVDevice selectedIn(const StateDict& t) {
    return *deviceFrom(t.value(kProfileCommonKey).toMap().value(COMMON_KEY_SELECTDEVICE));
}

} // namespace

TEST_F(LogLines, SetValueTakesOnlyTheExactTypeAndLogsWhatItRefuses) {
    ScanViewState s = defaultScanViewState();
    EXPECT_TRUE(setScanViewValue(s, qint64(3), "deviceState"));
    EXPECT_EQ(s.deviceState, 3);
    EXPECT_TRUE(setScanViewValue(s, QVariant::fromValue(QList<QVDevice>{scanner("A", {}, "")}), "devices"));
    EXPECT_EQ(s.devices.size(), 1);

    EXPECT_FALSE(setScanViewValue(s, QVariant(), "deviceState"));
    EXPECT_TRUE(logged("Unsupport value type for the key name.[deviceState]"));
    // QVariant could convert this text to the number 3, so the refusal shows that the stored type
    // is compared and no conversion is tried.
    EXPECT_FALSE(setScanViewValue(s, QStringLiteral("3"), "nDocType"));
    EXPECT_TRUE(logged("Unsupport value type for the key name.[nDocType]"));
    // Key names are case-sensitive: deviceState was accepted above, DeviceState is unknown and
    // gets the other message.
    EXPECT_FALSE(setScanViewValue(s, qint64(2), "DeviceState"));
    EXPECT_TRUE(logged("Unsupport the key name.[DeviceState]"));
    // Refused writes leave the state alone: 3 is from the first write, and the document type still
    // has its default of 1.
    EXPECT_EQ(s.deviceState, 3);
    EXPECT_EQ(s.nDocType, 1);
}

TEST(ScanViewState, EqualByContentOfTheDisplayObjectAndByOrderOfTheLists) {
    ScanViewState a = defaultScanViewState();
    a.devices = {scanner("A", {}, ""), scanner("B", {}, "")};
    ScanViewState b = a;
    // Copying the state shares the display object, so b needs its own copy; otherwise the
    // comparison would pass on the pointer alone and the change to 4 below would alter a as well.
    b.displayObject = a.displayObject->copy();
    EXPECT_NE(a.displayObject.get(), b.displayObject.get());
    EXPECT_TRUE(sameScanView(a, b));
    b.displayObject->DocType->value = 4;
    EXPECT_FALSE(sameScanView(a, b));
    // Back to a full match, display object included, so that the swapped scanners are the only
    // difference left.
    b = a;
    std::swap(b.devices[0], b.devices[1]);
    EXPECT_FALSE(sameScanView(a, b));
}

TEST(ScanViewActions, TheThreeTypesChangeTheirFieldAndNothingElseDoes) {
    EXPECT_EQ(rawString(ScanViewActionTypes::setAutoDocType), "##QVReduxKit-ScanView-setAutoDocType##");
    EXPECT_EQ(rawString(ScanViewActionTypes::saveDisplayObject), "##QVReduxKit-ScanView-saveDisplayObject##");
    EXPECT_EQ(rawString(ScanViewActionTypes::setHawthornType), "##QVReduxKit-ScanView-setHawthornType##");
    // The closing ## is missing here: a type is recognised by its whole string, not by a prefix.
    EXPECT_FALSE(scanViewActionType("##QVReduxKit-ScanView-saveDisplayObject"));

    const StateDict start{{kScanViewSlice, QVariant::fromValue(defaultScanViewState())}};
    // Every call reduces the same start tree, so no expectation depends on the one before it.
    const auto apply = [&](ScanViewActionTypes t, const QVariant& payload) {
        return sliceOf(*ScanViewReducer::handleAction(start, *makeScanViewAction(t, payload)));
    };
    EXPECT_EQ(
        apply(ScanViewActionTypes::setAutoDocType, QVariant::fromValue(QVDocType::DocType_Receipt)).nDocType,
        3);
    EXPECT_EQ(apply(ScanViewActionTypes::setAutoDocType, qint64(3)).nDocType,
              1); // a number is no document type
    EXPECT_EQ(apply(ScanViewActionTypes::setHawthornType, QVariant::fromValue(QVHawthornStyle::ReturnPath))
                  .nHawthornType,
              2);
    EXPECT_EQ(apply(ScanViewActionTypes::setHawthornType, QVariant::fromValue(QVHawthornStyle::UTurn))
                  .nHawthornType,
              1);

    // The slice keeps a copy: a later change of the dispatched object does not reach it.
    auto object = ObjectPtr::create();
    object->DocType->value = 2;
    const ScanViewState saved = apply(ScanViewActionTypes::saveDisplayObject, QVariant::fromValue(object));
    // Changed after the dispatch: had the slice kept the shared pointer, the saved value would now
    // read 4 instead of 2.
    object->DocType->value = 4;
    EXPECT_NE(saved.displayObject.get(), object.get());
    EXPECT_EQ(saved.displayObject->DocType->value, 2);

    // Carries the slice's own name but an unknown type, so it is the type that makes the reducer
    // leave the state alone.
    const BaseAction other("##QVReduxKit-ScanView-other##", kScanViewSlice, QVariant());
    EXPECT_TRUE(sliceOf(*ScanViewReducer::handleAction(start, other)).nDocType == 1);
    const BaseAction init(qv::redux::ActionTypes::Init, QString(), QVariant());
    EXPECT_TRUE(sameScanView(sliceOf(*ScanViewReducer::handleAction(start, init)), defaultScanViewState()));
    // A slot that holds no slice stays as it is.
    const StateDict wrong{{kScanViewSlice, 7}};
    EXPECT_EQ(ScanViewReducer::handleAction(
                  wrong, *makeScanViewAction(ScanViewActionTypes::setAutoDocType,
                                             QVariant::fromValue(QVDocType::DocType_Photo)))
                  ->value(kScanViewSlice),
              QVariant(7));
}

TEST_F(LogLines, InitScanViewBuildsTheSliceFromTheCommonSlice) {
    // P1 is the account's cloud profile, P2 the user's own folder profile, P3 another user's, and
    // AUTO has the automatic document type.
    const QList<QVProfile> all{profile("P1", 2, "acct"), profile("P2", 0, "me"), profile("P3", 0, "other"),
                               profile("AUTO", 0, "me", 0)};
    // P2 is listed twice and P9 is in no profile list, so the slice should show P1, P2, P2.
    const QVDevice a = scanner("A", {"P1", "P2", "P9", "P2"}, "P1");
    const QVDevice b = scanner("B", {"P3"}, "P3");
    // Same serial number but another name: the selected scanner has to equal a listed one in full,
    // so this one matches nothing.
    QVDevice stale = a;
    stale.DeviceName = "renamed";
    // The current id is not among the scanner's profiles, so the first listed, P3, takes over,
    // even though it belongs to another user.
    const QVDevice noCurrent = scanner("A", {"P3", "P2"}, "gone");
    const QVDevice autoDoc = scanner("A", {"AUTO"}, "AUTO");

    struct Case {
        const char* name;
        StateDict tree;
        bool tutorial;
        QString selectDeviceID;
        QStringList profiles;
        QString current; // the scanner's current profile afterwards ("" when not looked at)
        qint64 docType;
    };
    // The first case stores the number 1 where a list of scanners belongs; it yields an empty
    // selection and the warning checked after the loop.
    const std::vector<Case> cases{
        {"missing common data",
         StateDict{{kProfileCommonKey, QVariantMap{{"Devices", 1}}}},
         false,
         "",
         {},
         "",
         1},
        {"selected scanner differs in a field", commonTree({a, b}, all, stale), false, "", {}, "", 1},
        {"no selected scanner", commonTree({a, b}, all, std::nullopt), false, "", {}, "", 1},
        {"scanner's own order, twice listed kept, unknown dropped",
         commonTree({a, b}, all, a),
         false,
         "A",
         {"P1", "P2", "P2"},
         "P1",
         1},
        {"tutorial moves off a cloud profile to the user's folder profile",
         commonTree({a, b}, all, a),
         true,
         "A",
         {"P1", "P2", "P2"},
         "P2",
         1},
        {"no current profile: the first becomes current",
         commonTree({noCurrent, b}, all, noCurrent),
         false,
         "A",
         {"P3", "P2"},
         "P3",
         1},
        {"automatic document type shown as Document",
         commonTree({autoDoc}, all, autoDoc),
         false,
         "A",
         {"AUTO"},
         "AUTO",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StateDict out = ScanViewReducer::initScanView(c.tree, {c.tutorial, QStringLiteral("acct")});
        const ScanViewState s = sliceOf(out);
        EXPECT_EQ(s.selectDeviceID, c.selectDeviceID);
        EXPECT_EQ(ids(s.profiles), c.profiles);
        EXPECT_EQ(s.nDocType, c.docType);
        EXPECT_EQ(s.nHawthornType, 1);
        EXPECT_FALSE(s.bWaitControllerShow);
        ASSERT_TRUE(s.displayObject);
        // Cases without a matching scanner leave this empty; selectedIn must not run for them, as
        // there may be no selected scanner to dereference.
        if (!c.current.isEmpty()) {
            EXPECT_EQ(selectedIn(out).CurrentProfileID, c.current);
            // A changed current profile has to reach both places: the selected scanner in the
            // common slice and the same scanner in this slice's list.
            for (const QVDevice& d : s.devices)
                if (d.DeviceSerialNo == "A") EXPECT_EQ(d.CurrentProfileID, c.current);
            EXPECT_EQ(s.accountId, "acct");
            EXPECT_EQ(s.deviceState, 1);
        }
    }
    EXPECT_TRUE(logged("ScanView Warning : Wrong commonData!"));
    // Without a matching scanner every scanner is still listed.
    EXPECT_EQ(sliceOf(ScanViewReducer::initScanView(commonTree({a, b}, all, stale), {})).devices.size(), 2);
    // An empty tree gives state 4, the same value the scanner-change test expects for a
    // disconnected scanner.
    EXPECT_EQ(sliceOf(ScanViewReducer::initScanView(StateDict{}, {})).deviceState, 4);
}

TEST(ScanViewReducer, RegisteredReducerAnswersOnlyItsOwnName) {
    const auto reducer = ScanViewReducer::reducer();
    EXPECT_EQ(reducer->name(), "ScanView");
    const StateDict start{{kScanViewSlice, QVariant::fromValue(defaultScanViewState())}};
    // The type is right but the name belongs to another reducer, so the document type must stay 1;
    // the same type under the slice's own name gives 4 below.
    const BaseAction elsewhere(rawString(ScanViewActionTypes::setAutoDocType), "AddProfile",
                               QVariant::fromValue(QVDocType::DocType_Photo));
    EXPECT_EQ(sliceOf(*reducer->reduce(start, elsewhere)).nDocType, 1);
    EXPECT_EQ(
        sliceOf(*reducer->reduce(start, *makeScanViewAction(ScanViewActionTypes::setAutoDocType,
                                                            QVariant::fromValue(QVDocType::DocType_Photo))))
            .nDocType,
        4);
}

namespace {
// The common reducer's environment as the application gives it: the scan window's rebuild.
struct RebuildingEnvironment : ProfileReducerEnvironment {
    StateDict initScanView(StateDict tree) const override {
        return rebuildScanView(std::move(tree), false, {});
    }
};
// Feeds the payload in as the fulfilled answer to a ChangeDevice request. The reducer is made anew
// each time, so calls share nothing but the tree passed in.
StateDict changed(const StateDict& tree, const QVariant& payload) {
    ProfileCommonReducer reducer(std::make_shared<RebuildingEnvironment>());
    return *reducer
                .handleAction(tree, qv::redux::StatusChangedAction(ProfileActionType::ChangeDevice,
                                                                   kProfileCommonKey, payload, QVariant(),
                                                                   false, qv::redux::ActionStatus::Fulfilled))
                .state;
}
} // namespace

TEST(ScanViewReducer, AnsweredScannerChangeSelectsTheScannerAndRebuildsTheSlice) {
    const QList<QVProfile> all{profile("P1", 0, "me"), profile("P2", 0, "me"), profile("P3", 0, "me")};
    const QVDevice a = scanner("A", {"P1", "P2"}, "P2");
    const QVDevice b = scanner("B", {"P3"}, "P3");
    const StateDict start = ScanViewReducer::initScanView(commonTree({a, b}, all, a), {});
    ASSERT_EQ(sliceOf(start).selectDeviceID, "A");
    // Only the code and the serial number vary; the scanners and profiles are the ones already in
    // the tree, so a changed slice can only come from the selection.
    const auto answer = [&](qint64 code, const QString& serial) {
        return QVariantMap{{"ErrorCode", code},
                           {"DeviceSerialNo", serial},
                           {"Profiles", QVariant::fromValue(all)},
                           {"Devices", QVariant::fromValue(QList<QVDevice>{a, b})},
                           {"NoProfileNotice", 0}};
    };
    const StateDict toB = changed(start, answer(0, "B"));
    EXPECT_EQ(sliceOf(toB).selectDeviceID, "B");
    EXPECT_EQ(ids(sliceOf(toB).profiles), QStringList{"P3"});
    EXPECT_EQ(selectedIn(toB).DeviceSerialNo, "B");
    // Code 5: the scanner is taken, shown disconnected.
    EXPECT_EQ(sliceOf(changed(start, answer(5, "B"))).deviceState, 4);
    // Another code or a reply of another shape changes neither slice.
    for (const QVariant& refused : {QVariant(answer(7, "B")), QVariant(qint64(3))}) {
        // The first payload is well formed and names B, so only its code 7 can refuse it; the
        // second is a bare number instead of a map.
        const StateDict out = changed(start, refused);
        EXPECT_EQ(sliceOf(out).selectDeviceID, "A");
        EXPECT_EQ(selectedIn(out).DeviceSerialNo, "A");
    }
}
