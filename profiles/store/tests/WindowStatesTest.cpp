// The window slices the common reducer builds, and the profile chosen after a deletion.
#include "qv/profiles/store/WindowStates.h"
#include "qv/profiles/store/ProfileCommonReducer.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;

namespace {

QVProfile profile(const QString& id, qint64 destination, const QString& user = "me") {
    QVProfile p;
    p.ProfileID = id;
    p.Destination = destination;
    p.UserID = user;
    return p;
}

} // namespace

TEST(WindowStates, ProfileSelectedAfterADeletion) {
    // "c" marks the current user's service / cloud profiles, which are passed over.
    const auto mine = [](const QVProfile& p) { return p.UserID == "me"; };
    const QList<QVProfile> list{profile("f0", 0), profile("s1", 2), profile("c2", 3),
                                profile("o3", 3, "other")};
    struct Row {
        const char* what;
        QList<QVProfile> list;
        qsizetype index;
        std::optional<QString> chosen;
    } rows[] = {
        {"the one now at the position qualifies", list, 0, "f0"},
        {"forward to the next qualifying one", list, 1, "o3"},
        {"at the end: back to the nearest earlier one", list, 4, "o3"},
        {"only earlier ones qualify", {profile("f0", 4), profile("s1", 2), profile("c2", 3)}, 1, "f0"},
        {"none qualifies: the one at the position", {profile("s1", 2), profile("c2", 3)}, 1, "c2"},
        {"none qualifies at the length: nothing", {profile("s1", 2)}, 1, std::nullopt},
        {"an empty list", {}, 0, std::nullopt},
        {"past the length", list, 5, std::nullopt},
        {"negative", list, -1, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto got = selectProfileForDeleted(r.list, r.index, mine);
        EXPECT_EQ(got ? std::optional<QString>(got->ProfileID) : std::nullopt, r.chosen) << r.what;
    }
}

TEST(WindowStates, OpeningTheAddWindowBuildsItsSlice) {
    QVDevice device;
    device.DeviceSerialNo = "S1";
    device.DeviceType = 17;
    device.Profiles = {QVProfileSimple{}, QVProfileSimple{}, QVProfileSimple{}};
    device.Profiles[0].ID = "p2";
    device.Profiles[1].ID = "gone";
    device.Profiles[2].ID = "p1";
    const QList<QVProfile> all{profile("p1", 0), profile("p2", 0), profile("p3", 0)};
    WndActionParam open;
    open.openID = QVProfileWndID::AddProfile;
    open.activeID = QVProfileWndID::Scan;
    open.action = QVProfileWndAction::open;
    const BaseAction action(ProfileActionType::WndAction, "ProfileCommon", QVariant::fromValue(open));
    ProfileCommonReducer reducer;

    const StateDict tree{{"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(device)},
                                                       {"Profiles", QVariant::fromValue(all)}}}};
    const StateDict out = *reducer.handleAction(tree, action).state;
    ASSERT_EQ(out.value("AddProfile").userType(), qMetaTypeId<AddProfileState>());
    const auto s = out.value("AddProfile").value<AddProfileState>();
    EXPECT_EQ(s.qvDevice.DeviceSerialNo, "S1");
    EXPECT_EQ(s.qvAllProfiles.size(), 3);
    ASSERT_EQ(s.qvSelectProfiles.size(), 2);
    EXPECT_EQ(s.qvSelectProfiles[0].ProfileID, "p2");
    EXPECT_EQ(s.qvSelectProfiles[1].ProfileID, "p1");
    EXPECT_EQ(s.selectTemplate.TemplateID, 0);
    EXPECT_FALSE(s.bProfileChanged);
    EXPECT_EQ(s.uiError.errCode, 0);
    ASSERT_TRUE(s.qvDisplayObject && s.qvDisplayObjectCopy);
    EXPECT_NE(s.qvDisplayObject.data(), s.qvDisplayObjectCopy.data());
    EXPECT_EQ(s.nAutoDocType, initialDocType(*s.qvDisplayObject));
    EXPECT_NE(s.nAutoDocType, 0);
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(out).first, QVProfileWndID::AddProfile);

    // Without a selected scanner nothing but the window status changes.
    const StateDict bare{{"ProfileCommon", QVariantMap{{"Profiles", QVariant::fromValue(all)}}}};
    EXPECT_FALSE(reducer.handleAction(bare, action).state->contains("AddProfile"));

    QVDisplayObject autoDoc;
    autoDoc.DocType = ControlPtr::create();
    autoDoc.DocType->value = 0;
    EXPECT_EQ(initialDocType(autoDoc), 1);
    autoDoc.DocType->value = 3;
    EXPECT_EQ(initialDocType(autoDoc), 3);
}
