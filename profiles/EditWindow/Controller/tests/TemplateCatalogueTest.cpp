// The add window's template rules without a window: which templates the outline lists, the mail and
// SP answers, the count limit, and the catalogue the scan daemon ships.
#include "qv/profiles/edit/TemplateCatalogue.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"

#include "qv/plist/QtPlist.h"

#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

using namespace qv::profiles;

namespace {

// Builds a template from the few fields the filter tests vary. An empty device or region list
// means no restriction, so make(2) alone is an unrestricted template whose profile has destination
// 0.
QVTemplate make(qint64 id, qint64 destination = 0, QList<qint64> devices = {}, QStringList regions = {}) {
    QVTemplate t;
    t.TemplateID = id;
    t.Profile.Destination = destination;
    t.SupportDevice = std::move(devices);
    t.SupportRegion = std::move(regions);
    return t;
}

// Rereads the plist on each call and loads each entry of TemplateTypes. If the root is not a map
// or the key is absent, the Qt conversions give an empty list rather than an error, so the caller
// has to check for emptiness.
QList<QVTemplateType> shippedGroups() {
    const QVariant root = qv::plist::readPlist(QStringLiteral(SHIPPED_TEMPLATE_PLIST));
    QList<QVTemplateType> groups;
    for (const QVariant& g : root.toMap().value(QStringLiteral("TemplateTypes")).toList())
        groups << QVTemplateType().load(g.toMap());
    return groups;
}

} // namespace

TEST(TemplateCatalogue, WhichTemplatesAreShown) {
    // Each filter below starts as a copy, so it differs from its base by one setting; mail builds
    // on cloud and therefore has both services on. A change to plain reaches all of them.
    TemplateFilter plain;
    plain.deviceType = 17;
    plain.regionCode = "DE";
    TemplateFilter cloud = plain;
    cloud.isAvailableQCloud = true;
    TemplateFilter mail = cloud;
    mail.isAvailableEmail = true;
    TemplateFilter ae = plain;
    // This flag works in both directions: with it template 46 is shown and 7 is hidden, without it
    // 43 is hidden and 9 is shown.
    ae.deviceIsAE = true;
    TemplateFilter ai = plain;
    // With this set, template 52 is shown even though its lists name only device 51 and region JP
    // while the filter says 17 and DE. The cloud rule still applies to it.
    ai.showAIControl = true;
    TemplateFilter noRegion = plain;
    // An empty region code and an unset device type switch off their list check. A template
    // listing only JP is hidden for DE but shown here.
    noRegion.regionCode.clear();
    TemplateFilter noScanner = plain;
    noScanner.deviceType.reset();

    // Rows come mostly in pairs that keep the template and change the filter, or the reverse, so a
    // failing row points at one rule. The text in what is printed on failure.
    const struct {
        const char* what;
        QVTemplate t;
        TemplateFilter f;
        bool shown;
    } cases[] = {
        {"plain folder template", make(2), plain, true},
        {"region excluded", make(12, 0, {}, {"JP"}), plain, false},
        {"region listed", make(12, 0, {}, {"DE", "JP"}), plain, true},
        {"locale without region excludes nothing", make(12, 0, {}, {"JP"}), noRegion, true},
        {"device excluded", make(12, 0, {51}), plain, false},
        {"device listed", make(12, 0, {17, 51}), plain, true},
        {"no scanner excludes nothing", make(12, 0, {51}), noScanner, true},
        {"service kind without cloud", make(30, 2), plain, false},
        {"cloud kind without cloud", make(20, 3), plain, false},
        {"cloud kind with cloud", make(20, 3), cloud, true},
        {"mail without mail service", make(39, 2), cloud, false},
        {"mail with mail service", make(39, 2), mail, true},
        {"AE-only template on another scanner", make(43), plain, false},
        {"AE-only template on an AE scanner", make(46), ae, true},
        {"non-AE template on an AE scanner", make(7), ae, false},
        {"non-AE template elsewhere", make(9), plain, true},
        {"50 never, non-AE", make(50), plain, false},
        {"50 never, AE", make(50), ae, false},
        {"AI without the AI control", make(52), plain, false},
        {"AI with the control, lists ignored", make(52, 0, {51}, {"JP"}), ai, true},
        {"AI still needs the cloud for a cloud kind", make(52, 3), ai, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTemplateShown(c.t, c.f), c.shown) << c.what;
}

TEST(TemplateCatalogue, GroupsWithoutShownTemplatesGetNoRowAndTypesAreFound) {
    QVTemplateType cloudOnly;
    cloudOnly.type = 3;
    cloudOnly.Templates = {make(20, 3), make(39, 2)};
    QVTemplateType folder;
    folder.type = 1;
    folder.Templates = {make(1), make(43), make(2)};
    TemplateFilter f;
    // Cloud and mail stay off, so both templates of cloudOnly are hidden and that group yields no
    // row. In folder, 43 is hidden and 1 and 2 remain in their order, which puts 2 at index 1.
    f.deviceType = 17;
    const auto rows = visibleTemplateGroups({cloudOnly, folder}, f);
    // Must be fatal, because first() on an empty list is undefined.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().group.type, 1);
    ASSERT_EQ(rows.first().templates.size(), 2);
    EXPECT_EQ(rows.first().templates.at(1).TemplateID, 2);
    // The lookup goes by template id over the unfiltered groups: 43 is found in the group of type
    // 1 although the filter above hides it, and an id in no group gives -1.
    EXPECT_EQ(templateGroupType({cloudOnly, folder}, make(43)), 1);
    EXPECT_EQ(templateGroupType({cloudOnly, folder}, make(77)), -1);
}

TEST(TemplateCatalogue, MailNeedsCloudModelUseQcloudAndTheService) {
    // Counts how often the service is queried; of the calls passing this lambda, only the first
    // gets that far.
    int asked = 0;
    const auto yes = [&] {
        ++asked;
        return QVariant(true);
    };
    EXPECT_TRUE(isEmailAvailable(true, 51, true, yes));
    EXPECT_FALSE(isEmailAvailable(false, 51, true, yes));
    EXPECT_FALSE(isEmailAvailable(true, 16, true, yes));
    EXPECT_FALSE(isEmailAvailable(true, 17, QVariant(1), yes)); // not a Boolean
    EXPECT_FALSE(isEmailAvailable(true, 19, QVariant(), yes));
    // The service's answer must be a real Boolean as well: QVariant would convert this string to
    // true, yet it is refused. This lambda does not touch the counter.
    EXPECT_FALSE(isEmailAvailable(true, 19, true, [] { return QVariant(QStringLiteral("true")); }));
    EXPECT_EQ(asked, 1); // asked only when everything before it holds
}

TEST(TemplateCatalogue, LocalSPAndCountLimit) {
    QVDevice device;
    QVProfileSimple a, b;
    a.ID = "A";
    b.ID = "B";
    device.Profiles = {a, b};
    QVProfile folder, sp, othersSP;
    folder.ProfileID = "A";
    sp.ProfileID = "B";
    sp.Destination = 3;
    sp.UserID = "me";
    // The copy keeps ID B and destination 3, so only the owner differs and the refusal below can
    // come only from the ownership predicate.
    othersSP = sp;
    othersSP.UserID = "someone";
    const auto mine = [](const QVProfile& p) { return p.UserID == "me"; };
    EXPECT_TRUE(hasLocalSP(device, {folder, sp}, mine));
    EXPECT_FALSE(hasLocalSP(device, {folder, othersSP}, mine));
    EXPECT_FALSE(hasLocalSP(device, {folder}, mine)); // listed but not stored

    // The second argument is the present number of profiles, and the limit depends on the device
    // type. For 16 the error starts at 30, for 51 and 52 at 100; one below the limit still gives
    // no error.
    EXPECT_EQ(profileCountError(16, 29), std::nullopt);
    EXPECT_EQ(profileCountError(16, 30), std::optional<qint64>(21));
    EXPECT_EQ(profileCountError(51, 30), std::nullopt);
    EXPECT_EQ(profileCountError(51, 99), std::nullopt);
    EXPECT_EQ(profileCountError(51, 100), std::optional<qint64>(87));
    EXPECT_EQ(profileCountError(52, 100), std::optional<qint64>(87));
}

TEST(TemplateCatalogue, WindowTitleNames) {
    QVDevice d;
    d.DeviceName = "Scanner";
    d.DeviceSerialNo = "S1";
    for (qint64 type : {16, 17, 19, 32, 50, 51}) {
        d.DeviceType = type;
        EXPECT_EQ(windowDeviceName(d), "Scanner") << type;
    }
    // These types get the serial number appended after a hyphen, while the types above show the
    // bare name.
    for (qint64 type : {40, 52}) {
        d.DeviceType = type;
        EXPECT_EQ(windowDeviceName(d), "Scanner-S1") << type;
    }
}

// The file the daemon ships: every group and template loads, names itself in English and Arabic (keyed by
// language name), makes a profile of its own kind, and the roles the window gives fixed ids are where it
// expects them.
TEST(TemplateCatalogue, ShippedCatalogue) {
    const QVariant root = qv::plist::readPlist(QStringLiteral(SHIPPED_TEMPLATE_PLIST));
    // Stops here on an unreadable file, since a root that is not a map would leave the icon list
    // empty and first() invalid.
    ASSERT_EQ(root.typeId(), QMetaType::QVariantMap);
    const QStringList icons = root.toMap().value(QStringLiteral("IconList")).toStringList();
    // An exact count, so adding or removing an icon in the plist means changing this number too.
    EXPECT_EQ(icons.size(), 97);
    EXPECT_EQ(icons.first(), "001");
    const auto groups = shippedGroups();
    ASSERT_FALSE(groups.isEmpty());
    // Shared by all groups, because ids must be unique across the whole catalogue: lookups by id
    // stop at one match.
    QSet<qint64> ids;
    for (const QVTemplateType& g : groups) {
        EXPECT_FALSE(g.Name.value("English").toString().isEmpty()) << g.type;
        EXPECT_FALSE(g.Name.value("Arabic").toString().isEmpty()) << g.type;
        EXPECT_EQ(g.curName(), g.Name.value("English").toString()) << g.type; // English by default
        for (const QVTemplate& t : g.Templates) {
            EXPECT_FALSE(ids.contains(t.TemplateID)) << t.TemplateID;
            ids.insert(t.TemplateID);
            EXPECT_FALSE(t.TemplateName.value("English").toString().isEmpty()) << t.TemplateID;
            EXPECT_FALSE(t.TemplateName.value("Arabic").toString().isEmpty()) << t.TemplateID;
            EXPECT_EQ(t.curTemplateName(), t.TemplateName.value("English").toString()) << t.TemplateID;
            EXPECT_TRUE(icons.contains(t.Icon)) << t.TemplateID;
            EXPECT_FALSE(t.Profile.Configs.isEmpty()) << t.TemplateID;
        }
    }
    EXPECT_EQ(templateGroupType(groups, make(52)), 6); // the AI group the daemon's readers look for
    // The group of type 0 holds the folder template a change to a network folder starts from.
    const auto local = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.type == 0; });
    // Fatal because the iterator is dereferenced next.
    ASSERT_NE(local, groups.end());
    EXPECT_TRUE(std::any_of(local->Templates.begin(), local->Templates.end(),
                            [](const QVTemplate& t) { return t.Profile.Destination == 0; }));
    // Gives -1 for an id the catalogue lacks, so a missing template fails its comparison below.
    // The casts give both returns the same type, which the lambda's deduced return type requires.
    const auto kindOf = [&](qint64 id) {
        for (const QVTemplateType& g : groups)
            for (const QVTemplate& t : g.Templates)
                if (t.TemplateID == id) return qint64(NSProfileMethods::distinguishProfileType(t.Profile));
        return qint64(-1);
    };
    EXPECT_EQ(kindOf(kSPTemplateID), 3);
    EXPECT_EQ(kindOf(TemplateID_QVMail), 2);
    EXPECT_EQ(kindOf(TemplateID_NP), 4);

    // A Falcon without cloud sees the local templates of every group but the cloud one.
    TemplateFilter falcon;
    falcon.deviceType = 17;
    const auto rows = visibleTemplateGroups(groups, falcon);
    QList<qint64> shown;
    for (const auto& r : rows)
        for (const QVTemplate& t : r.templates)
            shown << t.TemplateID;
    EXPECT_TRUE(shown.contains(1));
    EXPECT_TRUE(shown.contains(2));
    EXPECT_FALSE(shown.contains(43));
    EXPECT_FALSE(shown.contains(kSPTemplateID));
    EXPECT_FALSE(shown.contains(TemplateID_NP)); // network folders are the Harrier's and Merlin's
}
