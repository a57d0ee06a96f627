// The scan window's window-free rules: paging the strip, the page buttons and position bar, which
// profiles are listed, the limits and the quick-setting segments.
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

namespace {
// Only the fields that the tests vary are set. The default icon "001" stays out of the icon cases,
// which pass "093" explicitly.
QVProfile profile(const QString& id, qint64 destination, const QString& user, const QString& icon = "001") {
    QVProfile p;
    p.ProfileID = id;
    p.Destination = destination;
    p.UserID = user;
    p.ProfileIcon = icon;
    return p;
}
// Each scanner gets the serial "S", so a test that puts one in the state selects it by that same
// serial. AEDevice and OtherProfilesCount are not parameters; cases that need them set them on the
// returned value.
QVDevice device(qint64 type, qint64 mode = 0, const QString& current = {}) {
    QVDevice d;
    d.DeviceSerialNo = "S";
    d.DeviceType = type;
    d.DeviceMode = mode;
    d.CurrentProfileID = current;
    return d;
}
// The order is kept, so comparing the result with a QStringList checks the order of the listed
// profiles as well as their membership.
QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const auto& p : list)
        out << p.ProfileID;
    return out;
}
// The user has two identities, the common ID "me" and the dashed account ID "ab-cd". The callback
// takes "me" exactly, or the account ID in any case with or without dashes, and ignores its second
// argument. It is looser than some ownership rules below, so a case can tell whether a rule relies
// on it alone.
CurrentUser user() {
    CurrentUser u;
    u.commonUserID = QStringLiteral("me");
    u.accountID = QStringLiteral("ab-cd");
    u.createdByUser = [](const QString& id, qint64) {
        return id == "me" || QString(id).remove(u'-').compare("abcd", Qt::CaseInsensitive) == 0;
    };
    return u;
}
} // namespace

TEST(SavedProfiles, OnlyFoldersAndNetworkFoldersGoToTheScanner) {
    // Writing std::pair on the first element fixes the element type of the list; the bare braces
    // after it could not be deduced alone.
    for (const auto& [destination, tells] :
         {std::pair{0, true}, {1, false}, {2, false}, {3, false}, {4, true}})
        EXPECT_EQ(tellsScannerOfSavedProfile(destination), tells) << destination;
}

TEST(ScanWindowConstants, AsTheWindowUsesThem) {
    EXPECT_EQ(SCAN_MAX_PAGE_PROFILECOUNT, 5);
    EXPECT_EQ(SCAN_MAX_PROFILECOUNT, 30);
    EXPECT_EQ(SCAN_MAX_PROFILECOUNTTAMARACK, 100);
    EXPECT_EQ(SCAN_MAX_DEVICECOUNT, 10);
    EXPECT_EQ(SCAN_MAX_USERINFOCOUNT, 48);
    EXPECT_EQ(SCAN_ADDDEVICE_TAG, 99);
    EXPECT_EQ(ScanViewScrollWidth, 110.0);
    // The cover states are combined in one integer, and the window tests read and clear them with
    // bit masks. The union must stay 15, the low four bits; a flag moved to a higher bit changes
    // it.
    EXPECT_EQ(qint64(CoverState::launchApp) | qint64(CoverState::waiting) | qint64(CoverState::scanning) |
                  qint64(CoverState::extApp),
              15);
    EXPECT_EQ(qint64(ScanViewID::none), 7);
}

// Origins are zero or negative, and a tile is 110 points wide. The lowest origin is the view width
// minus the strip width: 550 - 1650 = -1100 leaves room for a full page of 5 * 110 = 550, while
// 550 - 770 = -220 cuts the same page short. Going back is capped at 0, so -110 + 550 gives 0.
TEST(StripPaging, MovesAsPureFunctionsOfPositionAndWidths) {
    // For the select functions the first two numbers are the visible span in strip coordinates,
    // followed by tile index and tile count. Left to right, tile i starts at 110 * i; right to
    // left, it starts at 110 * (count - 1 - i), so tile 0 of 10 lies at 990 to 1100.
    struct Case {
        const char* name;
        double got, want;
    };
    // Tile 7 ends at 880, so a view ending at 550 needs 550 - 880 = -330. The check variant also
    // uncovers a neighbour: with the view starting at 360, tile 3 starts at 330 and is cut by 30,
    // and 30 plus one tile gives 140. Mirrored, tile 4 of 10 spans 550 to 660, is cut by 100 at
    // 560, and gives -210. Both mirrored rows with a negative left bound span 630 points, but
    // three tiles expect 0 and seven expect the left bound, -100. The 300 after a shrink is 630
    // less three tiles.
    const std::vector<Case> cases{
        {"next from 0, strip much wider", navigateForward(0, 550, 1650, 5), -550},
        {"next from 0 stops at the lowest origin", navigateForward(0, 550, 770, 5), -220},
        {"next at the end does nothing", navigateForward(-220, 550, 770, 1), -220},
        {"back from -110 stops at 0", navigateBack(-110, 5), 0},
        {"back at 0 does nothing", navigateBack(0, 1), 0},
        {"one tile back", navigateBack(-330, 1), -220},
        {"ltr: tile 7 to the right edge", scrollSelectShift(0, 550, 7, 10, false), -330},
        {"ltr: tile 2 already visible", scrollSelectShift(0, 550, 2, 10, false), 0},
        {"ltr: tile 0 from a moved strip", scrollSelectShift(330, 880, 0, 10, false), 330},
        {"ltr check: tile 7 not partly visible", checkScrollSelectShift(0, 550, 7, 10, false), 0},
        {"ltr check: tile 4 at the edge shows tile 5", checkScrollSelectShift(0, 550, 4, 10, false), -110},
        {"ltr check: last tile at the edge stays", checkScrollSelectShift(550, 1100, 9, 10, false), 0},
        {"ltr check: tile cut at the left", checkScrollSelectShift(360, 910, 3, 10, false), 140},
        {"rtl: tile 0 of 10 from the start", scrollSelectShift(550, 1100, 0, 10, true), 0},
        {"rtl: tile 9 of 10 brought in", scrollSelectShift(550, 1100, 9, 10, true), 550},
        {"rtl: a short strip's visible tile stays", scrollSelectShift(-300, 330, 2, 3, true), 0},
        {"rtl: the 630-point rule", scrollSelectShift(-100, 530, 6, 7, true), -100},
        {"rtl check: tile cut at the right", checkScrollSelectShift(0, 560, 4, 10, true), -210},
        {"origin after shrink, ltr", stripOriginAfterShrink(3, false), 0},
        {"origin after shrink, rtl, three profiles", stripOriginAfterShrink(3, true), 300},
        {"origin after shrink, rtl, more than a page", stripOriginAfterShrink(7, true), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.name;
}

TEST(StripPaging, WheelsTouchpadsAndArrowKeys) {
    using E = PageEvent;
    // The initialiser gives the event type, the subtype, the horizontal and vertical deltas, and
    // the key. Only the sign of the delta matters: 3.5 still moves one tile. A positive delta goes
    // back (-1) and a negative one forward (1).
    EXPECT_EQ(pageStep(E{E::scrollWheel, 0, 0, 3.5, E::noKey}), -1);
    EXPECT_EQ(pageStep(E{E::scrollWheel, 0, 9, -1, E::noKey}), 1); // a wheel's horizontal delta is not read
    EXPECT_EQ(pageStep(E{E::scrollWheel, 1, -2, 9, E::noKey}), 1); // a touchpad's vertical delta is not read
    // A subtype other than 0 or 1 gives no step even though both deltas are set.
    EXPECT_EQ(pageStep(E{E::scrollWheel, 2, 5, 5, E::noKey}), 0);
    EXPECT_EQ(pageStep(E{E::scrollWheel, 0, 0, 0, E::noKey}), 0);
    EXPECT_EQ(pageStep(E{E::keyDown, 0, 0, 0, E::leftArrow}), -1);
    EXPECT_EQ(pageStep(E{E::keyDown, 0, 0, 0, E::rightArrow}), 1);
    // The key counts only in a keyDown event, so an arrow left in another kind of event must not
    // page.
    EXPECT_EQ(pageStep(E{E::other, 0, 0, 0, E::rightArrow}), 0);
}

TEST(StripPaging, PageButtonsAndPositionBar) {
    // Four tiles take 440 points and fit in the 550-point view, so there is nothing to page to in
    // either direction and both buttons are hidden.
    const PageState four = pageState(0, 550, 440, 4, false, 2);
    EXPECT_TRUE(four.preHiddenValue);
    EXPECT_TRUE(four.nextHiddenValue);
    EXPECT_EQ(four.count, 4);
    EXPECT_EQ(four.start, 0);

    // The origin -550 is already the lowest one (550 - 1100), which hides the next button. The bar
    // starts at tile 550 / 110 = 5 and a page holds 550 / 110 = 5 tiles. Without a selected index,
    // current falls back to 0.
    const PageState ten = pageState(-550, 550, 1100, 10, false, std::nullopt);
    EXPECT_FALSE(ten.preHiddenValue);
    EXPECT_TRUE(ten.nextHiddenValue);
    EXPECT_EQ(ten.pageCount, 5);
    EXPECT_EQ(ten.start, 5);
    EXPECT_EQ(ten.current, 0);

    const PageState start = pageState(0, 550, 1100, 10, false, 7);
    EXPECT_TRUE(start.preHiddenValue);
    EXPECT_FALSE(start.nextHiddenValue);
    // The selected index is passed through even though tile 7 lies outside the first five tiles on
    // show.
    EXPECT_EQ(start.current, 7);

    // A true first argument hides the button whatever the pointer does. Otherwise a true second
    // argument hides it until the third is true as well; with the second false it stays shown.
    EXPECT_TRUE(pageButtonHidden(true, false, true));
    EXPECT_TRUE(pageButtonHidden(false, true, false));
    EXPECT_FALSE(pageButtonHidden(false, true, true));
    EXPECT_FALSE(pageButtonHidden(false, false, false));
}

TEST(ListedProfiles, OwnershipByDestination) {
    const CurrentUser u = user();
    struct Case {
        QVProfile p;
        bool mine;
    };
    // Destinations 0 and 4 compare with the common ID, and "Me" shows that case matters for 0.
    // Destination 2 accepts the account ID without dashes in any case but refuses "ab-cd", which
    // the callback of user() would take. Destination 3 accepts the dashed form and also "ME",
    // which that callback would refuse.
    const std::vector<Case> cases{
        {profile("folder", 0, "me"), true},
        {profile("folder-other", 0, "Me"), false},
        {profile("network", 4, "me"), true},
        {profile("service", 2, "ABCD"), true},
        {profile("service-dashed", 2, "ab-cd"), false},
        {profile("cloud", 3, "AB-CD"), true},
        {profile("cloud-common", 3, "ME"), true},
        {profile("cloud-other", 3, "x"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(belongsToCurrentUser(c.p, u), c.mine) << c.p.ProfileID.toStdString();
    // A user with no identity set owns nothing, whether the destination is matched by common ID or
    // by account ID.
    CurrentUser none;
    EXPECT_FALSE(belongsToCurrentUser(profile("folder", 0, "me"), none));
    EXPECT_FALSE(belongsToCurrentUser(profile("service", 2, "abcd"), none));
}

TEST(ListedProfiles, ModeSwitchModelsInLocalAndCloudMode) {
    // The first three profiles belong to the user, two of them cloud-side and one local; the last
    // two belong to someone else. The stored order puts c1 before c2, which makes any reordering
    // visible.
    const QList<QVProfile> all{profile("c1", 3, "ab-cd"), profile("l1", 0, "me"), profile("c2", 2, "abcd"),
                               profile("c-other", 3, "x"), profile("l-other", 1, "x")};
    for (qint64 type : {16, 32, 50}) {
        SCOPED_TRACE(type);
        const QVDevice d = device(type, 0, "c2");
        // The scanner's current profile, c2, is moved to the front here, whereas displayProfiles
        // below keeps the stored order c1, c2.
        EXPECT_EQ(ids(profilesOnState(all, d, ScanMode::cloud, true, user())), (QStringList{"c2", "c1"}));
        EXPECT_EQ(ids(profilesOnState(all, d, ScanMode::local, true, user())), (QStringList{"l1"}));
        // With the fourth argument false the local mode is disregarded and the cloud list comes
        // back.
        EXPECT_EQ(ids(profilesOnState(all, d, ScanMode::local, false, user())), (QStringList{"c2", "c1"}));

        DisplayInput cloud{d, all, ScanMode::cloud};
        const DisplayResult rc = displayProfiles(cloud, user());
        EXPECT_EQ(ids(rc.profiles), (QStringList{"c1", "c2"}));
        EXPECT_EQ(rc.selectProfileID, QString("c2"));
        EXPECT_FALSE(rc.clickLocalMode);

        DisplayInput local{d, all, ScanMode::local};
        const DisplayResult rl = displayProfiles(local, user());
        // The display list also holds the other user's local profile, which profilesOnState left
        // out for the same mode.
        EXPECT_EQ(ids(rl.profiles), (QStringList{"l1", "l-other"}));
        EXPECT_EQ(rl.selectProfileID, QString("l1")); // the user's own, chosen by the window
        // The scanner's current profile, c2, is not in the local list, so the selection of l1 is
        // marked as forced.
        EXPECT_TRUE(rl.forced);

        // A local profile just added while in cloud mode: local list, the new one, back to local mode.
        DisplayInput added{d, all, ScanMode::cloud, QString("l-other")};
        const DisplayResult ra = displayProfiles(added, user());
        EXPECT_EQ(ids(ra.profiles), (QStringList{"l1", "l-other"}));
        EXPECT_TRUE(ra.clickLocalMode);

        // Cloud mode without a cloud profile of the user: the state's profiles, local mode.
        DisplayInput empty{d, {profile("l1", 0, "me")}, ScanMode::cloud};
        const DisplayResult re = displayProfiles(empty, user());
        EXPECT_EQ(ids(re.profiles), (QStringList{"l1"}));
        EXPECT_TRUE(re.clickLocalMode);
    }
    // For a model without the mode switch, and with no scanner at all, neither mode nor ownership
    // filters: all five profiles come back.
    EXPECT_EQ(ids(profilesOnState(all, device(17), ScanMode::cloud, true, user())).size(), all.size());
    EXPECT_EQ(ids(profilesOnState(all, std::nullopt, ScanMode::cloud, true, user())).size(), all.size());
}

TEST(ListedProfiles, HarrierAndSingleModeFilterTheUsersOwn) {
    const QList<QVProfile> all{profile("mine", 0, "me", "093"), profile("theirs", 0, "x"),
                               profile("mine2", 0, "me")};
    struct Case {
        const char* name;
        QVDevice d;
        QStringList listed;
        QString icon; // of the first listed
        std::optional<QString> doSelect;
    };
    QVDevice harrierAE = device(51, 0, "theirs");
    harrierAE.AEDevice = 1;
    // Types 51 and 52, and any scanner with a non-zero mode here, list only the user's own
    // profiles. If the current profile drops out, as "theirs" does, the first remaining one is to
    // be selected; "mine2" stays listed, so nothing is requested. Icon 093 becomes 001 only for 51
    // and 52 without AE; the Falcon keeps it even in single mode.
    const std::vector<Case> cases{
        {"Falcon lists all", device(17, 0, "theirs"), {"mine", "theirs", "mine2"}, "093", std::nullopt},
        {"Harrier, not AE: 093 shown as 001",
         device(51, 0, "theirs"),
         {"mine", "mine2"},
         "001",
         QString("mine")},
        {"Harrier, AE keeps 093", harrierAE, {"mine", "mine2"}, "093", QString("mine")},
        {"Merlin, not AE, single mode", device(52, 2, "mine2"), {"mine", "mine2"}, "001", std::nullopt},
        {"Falcon in single mode, current is another's",
         device(17, 3, "theirs"),
         {"mine", "mine2"},
         "093",
         QString("mine")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayInput in{c.d, all};
        // The state names the same scanner as the input, so each case runs with the displayed
        // scanner also being the selected one.
        in.stateDevices = {c.d};
        in.stateSelectDeviceID = c.d.DeviceSerialNo;
        const DisplayResult r = displayProfiles(in, user());
        EXPECT_EQ(ids(r.profiles), c.listed);
        // first() needs a non-empty list, so every row has to list at least one profile.
        EXPECT_EQ(r.profiles.first().ProfileIcon, c.icon);
        EXPECT_EQ(r.doSelectProfileID, c.doSelect);
    }
    EXPECT_EQ(all.first().ProfileIcon, "093"); // the stored profile keeps its icon
}

TEST(ProfileLimits, ExcessMessagesAndIndicatorBounds) {
    QVDevice harrier = device(51);
    harrier.OtherProfilesCount = 3;
    struct Case {
        const char* name;
        QVDevice d;
        qsizetype count;
        qint64 excess;
        QString key, log;
    };
    // The limit is 100 for types 51 and 52 and 30 for the others. Profiles held elsewhere count
    // too: 100 + 3 - 100 = 3. The log line appears only for the Plover and for single mode, and a
    // Falcon in single mode also switches to the cloud message key. At exactly the limit the
    // excess is 0 and both texts are empty.
    const std::vector<Case> cases{
        {"Falcon 31", device(17), 31, 1, "IDS_MSG_INVALID_PROFILECOUNT", ""},
        {"Falcon 30", device(17), 30, 0, "", ""},
        {"Harrier 100 + 3 others", harrier, 100, 3, "IDS_MSG_INVALID_CLOUD_PROFILE_COUNT_HARRIER", ""},
        {"Merlin 101", device(52), 101, 1, "IDS_MSG_INVALID_CLOUD_PROFILE_COUNT_HARRIER", ""},
        {"Merlin single 102", device(52, 2), 102, 2, "IDS_MSG_INVALID_CLOUD_PROFILE_COUNT_HARRIER",
         "Current Device's Profiles > 100!"},
        {"Plover 32", device(50), 32, 2, "IDS_MSG_INVALID_CLOUD_PROFILE_COUNT",
         "ScanView SingleMode: Current Device's Profiles > 30!"},
        {"Falcon single 35", device(17, 3), 35, 5, "IDS_MSG_INVALID_CLOUD_PROFILE_COUNT",
         "ScanView SingleMode: Current Device's Profiles > 30!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileExcess e = profileExcess(c.d, c.count);
        EXPECT_EQ(e.excess, c.excess);
        EXPECT_EQ(e.messageKey, c.key);
        EXPECT_EQ(e.logLine, c.log);
    }
    // The add button at the limits.
    using K = AddButtonLimit::Kind;
    const QString max = "IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX",
                  maxH = "IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_MAX_HARRIER";
    QVDevice harrier90 = device(51);
    harrier90.OtherProfilesCount = 10;
    struct Limit {
        const char* name;
        QVDevice d;
        qsizetype count;
        K kind;
        QString key;
    };
    // The button is disabled when the scanner's own count reaches the limit, 30 or 100. The
    // Harrier separates own count from total: 90 own plus 10 others makes 100 and gives enabled,
    // 89 plus 10 stays untouched, and 100 own gives disabled. The Plover at 30 and a single-mode
    // Falcon at 31 are enabled rather than disabled. Only the disabled kind carries a tooltip key.
    const std::vector<Limit> limits{
        {"Falcon 29", device(17), 29, K::untouched, ""},
        {"Falcon 30", device(17), 30, K::disabled, max},
        {"Plover 30", device(50), 30, K::enabled, ""},
        {"Falcon single 31", device(17, 2), 31, K::enabled, ""},
        {"Harrier 90 + 10", harrier90, 90, K::enabled, ""},
        {"Harrier 89 + 10", harrier90, 89, K::untouched, ""},
        {"Harrier 100", device(51), 100, K::disabled, maxH},
        {"Merlin 99", device(52), 99, K::untouched, ""},
        {"Merlin 100", device(52), 100, K::disabled, maxH},
        {"Merlin 40", device(52), 40, K::untouched, ""},
    };
    for (const Limit& c : limits) {
        SCOPED_TRACE(c.name);
        const AddButtonLimit l = addButtonLimit(c.d, c.count, false);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.tooltipKey, c.key);
    }
    // A true third argument leaves the button alone even above the limit, where the table's false
    // would let the count decide.
    EXPECT_EQ(addButtonLimit(device(17), 31, true).kind, K::untouched);
    QVDevice tamarack = device(51);
    tamarack.OtherProfilesCount = 6;
    // Here the limit itself is still allowed, unlike for the add button: 94 + 6 = 100 passes and
    // 95 + 6 = 101 does not, just as 30 passes and 31 fails for the Falcon.
    EXPECT_FALSE(mergeIndicatorAllowed(tamarack, 95));
    EXPECT_TRUE(mergeIndicatorAllowed(tamarack, 94));
    EXPECT_TRUE(mergeIndicatorAllowed(device(17), 30));
    EXPECT_FALSE(mergeIndicatorAllowed(device(17), 31));
}

TEST(QuickSettings, SegmentsAndTheAIMark) {
    // Document types run from 1 to 4 while segments start at 0. Mirrored, segment 0 stands for
    // type 4 and segment 3 for type 1, and the conversion back must land on the same segment or
    // the wrong one would light up.
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(docTypeForSegment(s, false), s + 1);
        EXPECT_EQ(docTypeForSegment(s, true), 4 - s);
        EXPECT_EQ(segmentForDocType(docTypeForSegment(s, true), true), s);
    }
    // With only two segments, mirroring simply swaps styles 1 and 2.
    EXPECT_EQ(hawthornStyleForSegment(0, false), 1);
    EXPECT_EQ(hawthornStyleForSegment(1, false), 2);
    EXPECT_EQ(hawthornStyleForSegment(0, true), 2);
    EXPECT_EQ(hawthornStyleForSegment(1, true), 1);
    // Each refusal below differs from this accepted call in exactly one argument, so each
    // condition is shown to rule out the mark by itself.
    EXPECT_TRUE(showsAIMark(1, "001", 1));
    EXPECT_FALSE(showsAIMark(0, "001", 1));
    EXPECT_FALSE(showsAIMark(1, "094", 1));
    EXPECT_FALSE(showsAIMark(1, "001", 4));
}
