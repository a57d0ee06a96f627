#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

QVariantList entries(const QStringList& ids) {
    QVariantList out;
    for (const QString& id : ids)
        out << QVariantMap{{"ID", id}, {"LCDDisplay", 1}};
    return out;
}

QStringList ids(const QVariantList& list) {
    QStringList out;
    for (const QVariant& e : list)
        out << e.toMap().value("ID").toString();
    return out;
}

class ProfileSync : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        me = store()->getCommonValueForKey(kComUserID).toString();
    }
    QVariantMap mine(const QString& id, QVariantMap values = {}) {
        values.insert("UserID", me);
        values.insert("Setting Name", id);
        if (!values.contains("Destination")) values.insert("Destination", 0);
        return profile(id, values);
    }
    QStringList listOf(const QString& serial) { return store()->getDeviceAllProfileID(serial); }
    QString me;
};

TEST_F(ProfileSync, OnGivesEveryScannerTheUnionButMerlinsOnlyPlainLocalProfiles) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A"), mine("B"), mine("C"), mine("NP", {{"Destination", 4}}),
                    profile("OTHER", {{"UserID", "elsewhere"}, {"Destination", 0}}),
                    mine("CLOUD", {{"Destination", 3}})});
    s->setAllDevices({device("H1", 51, {{"Profiles", entries({"A", "NP", "OTHER"})}}),
                      device("H2", 51, {{"Profiles", entries({"B", "CLOUD"})}}),
                      device("M1", 52, {{"Profiles", entries({"C"})}})});
    s->updateProfilesByProfileSyncOn("H1", false);
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "NP", "B", "CLOUD", "C", "OTHER"}));
    EXPECT_EQ(listOf("H2"), listOf("H1"));
    EXPECT_EQ(listOf("M1"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(s->getProfiles().size(), 6);
}

TEST_F(ProfileSync, OffGivesEachScannerItsOwnCopies) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A"), profile("OTHER", {{"UserID", "elsewhere"}})});
    s->setAllDevices(
        {device("H1", 51, {{"Profiles", entries({"A", "OTHER"})}, {"Current Profile ID", "A"}}),
         device("H2", 51, {{"Profiles", entries({"A", "OTHER"})}, {"Current Profile ID", "A"}})});
    s->updateProfilesByProfileSyncOff(QString());
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "OTHER"}));
    const QStringList second = listOf("H2");
    ASSERT_EQ(second.size(), 2);
    EXPECT_NE(second.at(0), "A");
    EXPECT_EQ(second.at(1), "OTHER");
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "H2"), second.at(0));
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "H1"), "A");
    EXPECT_EQ(s->getProfileWithID(second.at(0)).value("Setting Name"), "A");
    EXPECT_EQ(s->getProfiles().size(), 3);
}

TEST_F(ProfileSync, OneScannerAloneIsLeftAlone) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A")});
    s->setAllDevices({device("H1", 51, {{"Profiles", entries({"A", "A"})}})});
    s->updateProfilesByProfileSyncOff(QString());
    s->updateProfilesByProfileSyncOn(QString(), false);
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "A"}));
}

TEST_F(ProfileSync, ReorderingFollowsTheOtherList) {
    EXPECT_EQ(ids(QVMonitorConfigController::getSortedProfile(entries({"a", "b", "x"}), entries({"a", "b"}),
                                                              entries({"b", "a", "c"}))),
              (QStringList{"b", "a", "x", "c"}));
    EXPECT_TRUE(
        QVMonitorConfigController::getSortedProfile(entries({"a"}), entries({"a", "b"}), entries({"a"}))
            .isEmpty());

    QVMonitorConfigController* s = store();
    const QVariantList oldDevices{device("M1", 52, {{"Profiles", entries({"a", "b"})}}),
                                  device("H1", 51, {{"Profiles", entries({"a", "b", "x"})}})};
    const QVariantList newDevices{device("M1", 52, {{"Profiles", entries({"b", "a"})}}),
                                  device("H1", 51, {{"Profiles", entries({"a", "b", "x"})}})};
    const QVariantList sorted = s->sortProfileForProfileSyncOn(oldDevices, newDevices, "M1");
    EXPECT_EQ(ids(sorted.at(1).toMap().value("Profiles").toList()), (QStringList{"b", "a", "x"}));
    EXPECT_EQ(ids(sorted.at(0).toMap().value("Profiles").toList()), (QStringList{"b", "a"}));
    // Only a Merlin's change reorders.
    EXPECT_EQ(s->sortProfileForProfileSyncOn(oldDevices, newDevices, "H1"), newDevices);
}

TEST_F(ProfileSync, NewEntriesReachEveryPairScannerOnlyWithSyncOn) {
    QVMonitorConfigController* s = store();
    s->setAllDevices({device("H1", 51), device("M1", 52), device("O1", 40)});
    s->setCommonValue(1, kComProfileSync);
    s->updateDeviceConfigForProfileSync("M1", entries({"N1"}), false);
    EXPECT_EQ(listOf("H1"), QStringList{"N1"});
    EXPECT_TRUE(listOf("M1").isEmpty());
    EXPECT_TRUE(listOf("O1").isEmpty());
    s->setCommonValue(0, kComProfileSync);
    s->updateDeviceConfigForProfileSync("M1", entries({"N2"}), true);
    EXPECT_EQ(listOf("M1"), QStringList{"N2"});
    EXPECT_EQ(listOf("H1"), QStringList{"N1"});
}

} // namespace
