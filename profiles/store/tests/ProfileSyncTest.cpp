// The profile lists of scanners that share their profiles, after an edit and after an import.
#include "qv/profiles/store/QVProfileCommon.h"

#include <gtest/gtest.h>

using namespace qv::profiles;

namespace {

// Only the fields these tests vary are set. The defaults give a profile without an application
// that belongs to "me", the user the import test counts as its own.
QVProfile profile(const QString& id, qint64 destination, qint64 app = 0, const QString& user = "me") {
    QVProfile p;
    p.ProfileID = id;
    p.Destination = destination;
    p.ApplicationID = app;
    p.UserID = user;
    return p;
}

// Each id becomes an entry in the given order, whether or not a profile with that id exists. That
// lets a list hold "gone", which resolves to nothing.
QVDevice scanner(const QString& serial, qint64 type, qint64 ae, const QStringList& ids = {},
                 qint64 mode = 1) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.AEDevice = ae;
    d.DeviceMode = mode;
    for (const QString& id : ids) {
        QVProfileSimple e;
        e.ID = id;
        e.LCDDisplay = 7; // entries passed through keep theirs; built ones get 1
        d.Profiles << e;
    }
    return d;
}

// A star marks an entry whose LCDDisplay is not 1, so one string comparison checks both the order
// and whether an entry was passed through or built anew. For example, "F" was built from a
// profile, while "SEL*" is a copied entry.
QStringList ids(const QVDevice& d) {
    QStringList out;
    for (const QVProfileSimple& e : d.Profiles)
        out << e.ID + (e.LCDDisplay == 1 ? "" : "*");
    return out;
}

QVariantMap sharing(qint64 on) {
    QVComSetting c;
    c.ProfileSync = on;
    return {{"Common", QVariant::fromValue(c)}};
}

} // namespace

// The outcome depends on the type and AE value of both scanners. Equal pairs take the selected
// scanner's entries as they are, while differing pairs get a list built from mainTemp, filtered
// for the receiver and merged with those of its own profiles that the selected scanner could not
// show.
TEST(ProfileSync, EditCarriedToEachKindOfScanner) {
    // F folder, A AE-only folder (401), S service, N network folder; W's own P2 service, P4 AE-only.
    const QList<QVProfile> all{profile("F", 0),  profile("A", 0, 401), profile("S", 2),
                               profile("N", 4),  profile("P1", 0),     profile("P2", 2),
                               profile("P3", 0), profile("P4", 0, 402)};
    // The order matters, because profiles that pass the filter keep this order in the expected
    // lists.
    const QList<QVProfile> mainTemp{profile("F", 0), profile("A", 0, 401), profile("S", 2), profile("N", 4)};
    const QList<QVProfileSimple> selEntries = scanner("", 0, 0, {"SEL"}).Profiles;
    // "gone" is not in the profile list and drops out before positions are counted. P4 therefore
    // sits at 3, not 4, and P2 at 1. From Merlin to AE Harrier, these two hold places 1 and 3
    // while F, A, S and N fill the gaps: F, P2, A, P4, S, N.
    const QStringList wList{"P1", "P2", "gone", "P3", "P4"};
    struct Row {
        const char* what;
        qint64 selType, selAE, wType, wAE;
        QStringList expected;
    } rows[] = {
        {"AE Harrier to Merlin", 51, 1, 52, 0, {"F"}},
        {"AE Harrier to AE Harrier", 51, 1, 51, 1, {"SEL*"}},
        {"AE Harrier to Harrier", 51, 1, 51, 0, {"F", "S", "N"}},
        {"Harrier to Merlin", 51, 0, 52, 0, {"F", "A"}},
        {"Harrier to AE Harrier: AE-only P4 keeps position 3", 51, 0, 51, 1, {"F", "A", "S", "P4", "N"}},
        {"Harrier to Harrier", 51, 0, 51, 0, {"SEL*"}},
        {"Merlin to AE Harrier: P2 and P4 keep theirs", 52, 0, 51, 1, {"F", "P2", "A", "P4", "S", "N"}},
        {"Merlin to Harrier: only the service P2 keeps its place", 52, 0, 51, 0, {"F", "P2", "A", "S", "N"}},
        {"Merlin to Merlin", 52, 0, 52, 0, {"SEL*"}},
    };
    for (const Row& r : rows) {
        const QVDevice selected = scanner("SEL", r.selType, r.selAE, {"F"});
        const QList<QVDevice> devices{scanner("SEL", r.selType, r.selAE, {"old"}),
                                      scanner("W", r.wType, r.wAE, wList), scanner("X", 17, 0, {"keep"})};
        const auto out = QVProfileCommon::profileCopyDeleteSaveForSync(sharing(1), selected, mainTemp, all,
                                                                       devices, selEntries);
        // This has to stop the test on failure, since the next checks index into the result. One
        // scanner comes back for each one given, in the same order.
        ASSERT_EQ(out.size(), 3) << r.what;
        EXPECT_EQ(ids(out[1]), r.expected) << r.what;
        EXPECT_EQ(ids(out[2]), QStringList{"keep*"}) << r.what;
    }

    // A worked example: Merlin selected, a non-AE Harrier with P1, P2 (service), P3.
    const QList<QVDevice> pair{scanner("W", 51, 0, {"P1", "P2", "P3"})};
    // P2 stays at index 1 because a Merlin cannot show services, so M1 and M2 go around it. P1 and
    // P3 are folder profiles absent from the new list and are removed. With an empty new list, P2
    // alone is left.
    const QVDevice merlin = scanner("SEL", 52, 0);
    EXPECT_EQ(ids(QVProfileCommon::profileCopyDeleteSaveForSync(
                  sharing(1), merlin, {profile("M1", 0), profile("M2", 0)}, all, pair, {})[0]),
              QStringList({"M1", "P2", "M2"}));
    EXPECT_EQ(ids(QVProfileCommon::profileCopyDeleteSaveForSync(sharing(1), merlin, {}, all, pair, {})[0]),
              QStringList({"P2"}));

    // No sharing: the selected scanner's record replaces its entry; nothing else changes.
    const QList<QVDevice> devices{scanner("SEL", 51, 0, {"old"}), scanner("W", 51, 0, {"w"})};
    // A state without common settings counts as sharing switched off. W has the same type and AE
    // value as the selected scanner, so with sharing on it would have received the selected
    // entries.
    for (const QVariantMap& state : {sharing(0), QVariantMap{}}) {
        const auto out = QVProfileCommon::profileCopyDeleteSaveForSync(state, scanner("SEL", 51, 0, {"new"}),
                                                                       mainTemp, all, devices, {});
        EXPECT_EQ(ids(out[0]), QStringList{"new*"});
        EXPECT_EQ(ids(out[1]), QStringList{"w*"});
    }
    EXPECT_TRUE(
        QVProfileCommon::profileCopyDeleteSaveForSync(sharing(1), merlin, mainTemp, all, {}, {}).isEmpty());
}

TEST(ProfileSync, ImportCarriedToTheOtherScanners) {
    const QList<QVProfile> all{profile("o1", 0, 0, "other"), profile("m1", 0), profile("a", 0, 401),
                               profile("s", 2), profile("n", 0, 0, "other")};
    const QList<QVProfile> added{profile("a", 0, 401), profile("s", 2), profile("n", 0, 0, "other")};
    // Ownership rests on the user name alone here, and the second argument is ignored.
    const CreatedByUser mine = [](const QString& user, qint64) { return user == "me"; };
    const QList<QVDevice> devices{scanner("SEL", 51, 0, {"o1"}),
                                  scanner("H1", 51, 0, {"o1", "gone"}, 1),
                                  scanner("H2", 51, 0, {"o1", "gone"}, 2),
                                  scanner("HA", 51, 1, {}),
                                  scanner("M", 52, 0, {"o1", "m1"}),
                                  scanner("H9", 51, 5, {"x"}),
                                  scanner("C", 17, 0, {"x"})};
    const auto out = QVProfileCommon::updateDeviceInfoForSync(devices, all, devices[0], added, mine);
    EXPECT_EQ(ids(out[0]), QStringList{"o1*"});                      // the target itself
    EXPECT_EQ(ids(out[1]), QStringList({"o1*", "gone*", "s", "n"})); // mode 1: appended, not re-sorted
    // "gone" has no profile and is dropped, and o1 loses its star because it is rebuilt. The
    // user's own s moves ahead of o1 and n, which belong to "other" and keep their order. The
    // AE-only a is left out on a scanner without AE.
    EXPECT_EQ(ids(out[2]), QStringList({"s", "o1", "n"}));           // mode 2: resolved and sorted
    EXPECT_EQ(ids(out[3]), QStringList({"a", "s", "n"}));            // AE Harrier: all of them
    // This scanner has mode 1 like H1, yet its old entries are rebuilt and sorted too. The service
    // s and the AE-only a are not added.
    EXPECT_EQ(ids(out[4]), QStringList({"m1", "o1", "n"}));          // Merlin: folders only, sorted
    EXPECT_EQ(ids(out[5]), QStringList{"x*"});                       // another AE value: unchanged
    EXPECT_EQ(ids(out[6]), QStringList{"x*"});                       // another model
}
