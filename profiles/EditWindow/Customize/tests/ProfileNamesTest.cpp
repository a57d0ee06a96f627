// The profile-name rules the add and edit windows share: trimming, equality, the taken names of each
// kind of profile and the free name proposed instead, as tables of cases.
#include "qv/profiles/edit/ProfileNames.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::profile_names;

namespace {

// Fills just the four fields that the name rules read. The default destination 0 makes a local
// profile, which ownsCloudProfile rejects.
QVProfile profile(const QString& id, const QString& name, const QString& user, qint64 destination = 0) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = name;
    p.UserID = user;
    p.Destination = destination;
    return p;
}

// The common user comes first and the account second. The account has hyphens and small letters so
// that the cases can show which differences the owner test ignores.
const Owners kMe{QStringLiteral("me"), QStringLiteral("ab-cd-01")};
const QString kEAcute = QString::fromUtf8("\xC3\xA9");       // é, composed
const QString kEDecomposed = QString::fromUtf8("e\xCC\x81"); // e + combining acute
// The two units form a surrogate pair, which a cut by plain unit count could split.
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80"); // one emoji, two UTF-16 units

} // namespace

// The name of two blanks checks the empty result: the first loop runs begin up to end, the second
// then has nothing to do, and mid returns an empty string.
TEST(ProfileNames, TrimmingKeepsLineBreaksAndInnerSpaces) {
    const struct {
        QString typed, stored;
    } cases[] = {
        {" Scan ", "Scan"},
        {"\tScan\t", "Scan"},
        {QString::fromUtf8("\xE3\x80\x80Scan\xC2\xA0"), "Scan"}, // ideographic and no-break spaces
        {"  ", ""},
        {"\nScan\n", "\nScan\n"},
        {" My  Scan ", "My  Scan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimmed(c.typed), c.stored) << c.typed.toStdString();
}

// The first two pairs differ unit by unit and become equal only after normalization to form C,
// which joins e and the accent. Nothing folds case or trims, so a trailing blank makes another
// name; callers must trim beforehand.
TEST(ProfileNames, EqualityIsCanonicalAndCaseCounts) {
    EXPECT_TRUE(equalNames(kEAcute, kEDecomposed));
    EXPECT_TRUE(equalNames("Caf" + kEAcute, "Caf" + kEDecomposed));
    EXPECT_FALSE(equalNames("Scan", "scan"));
    EXPECT_FALSE(equalNames("Scan", "Scan "));
}

// Each row changes one condition of takenNames. Leaving out ID "1" skips the only "Scan", so a
// profile may keep its own name. "Shared" is asked for with kind 2 though its profile has
// destination 3, which shows that the two cloud destinations share one set of names.
TEST(ProfileNames, TakenNamesByKindAndOwner) {
    const QList<QVProfile> list{
        profile("1", "Scan", "me"),           profile("2", "Theirs", "other"),
        profile("3", "Mail", "ABCD01", 2),    // the account without its hyphens, other case
        profile("4", "Cloud", "AB-CD-01", 3), // the account itself
        profile("5", "Shared", "ME", 3),      // the common user, other case
        profile("6", "Foreign", "zz", 3),
    };
    // With no common user the local rule no longer looks at UserID: allWithoutCommon alone
    // decides, so "Theirs" is free with false and taken with true.
    const Owners noCommon{std::nullopt, QStringLiteral("ab-cd-01")};
    // The missing account ends ownsCloudProfile before any comparison, so "Mail" stays free.
    const Owners noAccount{QStringLiteral("me"), std::nullopt};
    const struct {
        const char* what;
        QString name;
        qint64 kind;
        Owners owners;
        QString leaveOut;
        bool allWithoutCommon;
        bool taken;
    } cases[] = {
        {"own local name", "Scan", 0, kMe, "", false, true},
        {"letter case counts", "scan", 0, kMe, "", false, false},
        {"renaming to its own name", "Scan", 0, kMe, "1", false, false},
        {"another user's name", "Theirs", 0, kMe, "", false, false},
        {"network folder is local", "Scan", 4, kMe, "", false, true},
        {"edit window without common settings", "Theirs", 0, noCommon, "", false, false},
        {"add window without common settings", "Theirs", 0, noCommon, "", true, true},
        {"cloud: a service profile of the account", "Mail", 2, kMe, "", false, true},
        {"cloud: the account's own cloud profile", "cloud", 3, kMe, "", false, false},
        {"cloud: ignoring case only in the owner", "Cloud", 3, kMe, "", false, true},
        {"cloud: the common user's cloud profile", "Shared", 2, kMe, "", false, true},
        {"cloud: a stranger's cloud profile", "Foreign", 3, kMe, "", false, false},
        {"cloud: local names do not count", "Scan", 3, kMe, "", false, false},
        {"cloud: without an account nothing counts", "Mail", 2, noAccount, "", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameTaken(c.name, list, c.kind, c.owners, c.leaveOut, c.allWithoutCommon), c.taken)
            << c.what;
}

TEST(ProfileNames, FreeNames) {
    // Exactly as long as the limit: adding "_(1)" would give 36 units, so 28 letters are kept and
    // the proposal has 32 again.
    const QString n32 = QString(32, QLatin1Char('a'));
    const QString n31 = QString(31, QLatin1Char('b'));
    // The emoji takes units 27 and 28 counted from zero, so a cut at 28 would fall inside it. The
    // cut moves back to 27 and the proposal has 31 units, one less than the limit.
    const QString emojiAtCut = QString(27, QLatin1Char('c')) + kFace + QLatin1String("cc"); // 31 units
    const struct {
        const char* what;
        QString name;
        QStringList mine;
        QStringList others;
        QString proposal;
    } cases[] = {
        {"first proposal", "Scan", {"Scan"}, {}, "Scan_(1)"},
        {"next number", "Scan", {"Scan", "Scan_(1)"}, {}, "Scan_(2)"},
        {"numbers skip taken ones", "Scan", {"Scan", "Scan_(1)", "Scan_(2)"}, {}, "Scan_(3)"},
        {"other users do not count", "Scan", {"Scan"}, {"Scan_(1)"}, "Scan_(1)"},
        {"a 32-unit name is cut to 28", n32, {n32}, {}, n32.left(28) + "_(1)"},
        {"a 31-unit name too", n31, {n31}, {}, n31.left(28) + "_(1)"},
        {"a taken cut name goes on with the next number",
         n32,
         {n32, n32.left(28) + "_(1)"},
         {},
         n32.left(28) + "_(2)"},
        {"an emoji at the cut is dropped whole", emojiAtCut, {emojiAtCut}, {}, emojiAtCut.left(27) + "_(1)"},
        {"composed and decomposed are one name",
         "Caf" + kEAcute,
         {"Caf" + kEDecomposed + "_(1)"},
         {},
         "Caf" + kEAcute + "_(2)"},
    };
    for (const auto& c : cases) {
        QList<QVProfile> list;
        // The IDs only have to differ; freeName leaves no profile out, so their values do not
        // affect the result.
        int id = 0;
        for (const QString& n : c.mine)
            list << profile(QString::number(++id), n, "me");
        for (const QString& n : c.others)
            list << profile(QString::number(++id), n, "other");
        const QString got = freeName(c.name, list, 0, kMe);
        EXPECT_EQ(got, c.proposal) << c.what;
        // Checked for every row, because a proposal over the limit would not be a usable name even
        // if it were unused.
        EXPECT_LE(got.size(), kNameLimit) << c.what;
    }
}

TEST(ProfileNames, FreeNameEdgesOfOwners) {
    const QList<QVProfile> list{profile("1", "Scan", "me"), profile("2", "Scan_(1)", "me"),
                                profile("3", "Mail", "abcd01", 2)};
    // No common settings: no local name is taken, so the first suffix is free.
    EXPECT_EQ(freeName("Scan", list, 0, Owners{std::nullopt, std::nullopt}), "Scan_(1)");
    // A cloud kind counts the account's cloud-side profiles only.
    EXPECT_EQ(freeName("Mail", list + QList<QVProfile>{profile("4", "Mail_(1)", "ABCD01", 2)}, 2, kMe),
              "Mail_(2)");
    // The local "Scan_(1)" belongs to the same user but has destination 0, so it does not block
    // the cloud proposal.
    EXPECT_EQ(freeName("Scan", list, 2, kMe), "Scan_(1)");
    // An empty name starts from the copy source's name itself.
    EXPECT_EQ(freeName("", list, 0, kMe, "Fresh"), "Fresh");
    // "Scan" is tried first and is taken, then "Scan_(1)" is taken as well, so the count stops at
    // 2.
    EXPECT_EQ(freeName("", list, 0, kMe, "Scan"), "Scan_(2)");
    // With neither a name nor a copy source the base is the literal "(1)", returned as it is
    // because the list is empty.
    EXPECT_EQ(freeName("", {}, 0, kMe, ""), "(1)");
}
