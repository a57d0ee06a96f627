// Choosing another application: a removed bundle, an outside extension that needs a newer program,
// the settings an extension locked given back, the quick menu's folder destination, the PDF-only and
// office-capable applications, and the display entry that follows the registration switch.

#include "RulesFixture.h"

#include <QFileInfo>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// The callbacks capture the fixture and read its members when called, so a test can change the
// installed applications, settings or locked keys after the form is built. Each test fills the
// members, builds a form, then drives it through choose() or a single engine call.
class AppChange : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        env.commonData = [this] { return std::optional<QVComSetting>(m_common); };
        env.extAppSettings = [this] { return m_settings; };
        // An application counts as installed unless its location is empty or listed in m_removed.
        // Its name is the last part of the path.
        env.applicationAt = [this](const QString& location) -> std::optional<InstalledApplication> {
            if (location.isEmpty() || m_removed.contains(location)) return std::nullopt;
            return InstalledApplication{QFileInfo(location).fileName(), ""};
        };
        // This merge writes Color Mode 4 into every configuration and reports m_lockedKeys as used
        // under configuration key "1". The lock tests therefore use a profile of type 1.
        env.mergeAppProfile = [this](const QVariantMap& profile, const QVariantMap&, qint64, qint64, bool) {
            QVariantMap merged = profile;
            QVariantList configs = merged["Configs"].toList();
            // toList and toMap return copies, so each edited map has to be stored back in the
            // list, and the list back in the profile, or the change is lost.
            for (QVariant& c : configs) {
                QVariantMap m = c.toMap();
                m["Color Mode"] = 4;
                c = m;
            }
            merged["Configs"] = configs;
            return std::optional<QVariantMap>(
                QVariantMap{{"ProfileData", merged},
                            {"UsedKeys", QVariantMap{{"ConfigKeys", QVariantMap{{"1", m_lockedKeys}}}}}});
        };
    }
    // Fills both sources an extension needs under one bundle name: the record in m_common and its
    // settings in m_settings. The location is "/opt/" plus the bundle, which is the string a test
    // must put in m_removed. The default interface version 10 does not ask for a newer program.
    void addExtension(qint64 command, const QString& bundle, qint64 recordType, qint64 ifVersion = 10) {
        QVExtApplication r;
        r.ApplicationType = recordType;
        r.ApplicationCommand = command;
        r.ApplicationBundle = bundle;
        r.ApplicationLocation = "/opt/" + bundle;
        m_common.ExtensionAppList << r;
        m_settings.insert(bundle, QVariantMap{{"Info", QVariantMap{{"IFVersion", ifVersion}}},
                                              {"Scanning", QVariantMap{{"eScanMode", 1}}}});
    }
    // The 16 passed here is the same one choose() passes, so the form and the later rule work on
    // the same kind of display.
    QSharedPointer<QVDisplayObject> form(const QVProfile& p) {
        return engine().profileST2DisplayObject(16, p, false, false);
    }
    // Selects `command` the way the windows do: value first, then the rule with the old entry.
    UIError choose(QVDisplayObject& o, qint64 command, const QVProfile& p) {
        // The old entry has to be looked up before the value is overwritten, since the current
        // value is the search key. It stays null if the list holds no such entry.
        QSharedPointer<QVDisplayAppObject> old;
        if (const auto* list = std::get_if<DisplayAppList>(&o.ApplicationID->content))
            for (const auto& app : *list)
                if (app->ApplicationCommand == o.ApplicationID->value) old = app;
        o.ApplicationID->value = command;
        return engine().updateForAppChange(old, o, p, 16);
    }
    QVComSetting m_common;
    QVariantMap m_settings;
    QStringList m_removed;
    QStringList m_lockedKeys{"Color Mode"};
};

} // namespace

// The bundle is still present while the form is built and disappears before the choice, so the
// failure arises in the change rule. Error 3 comes with a full reset: value 0 and the label for no
// application.
TEST_F(AppChange, ARemovedBundleResetsTheSelection) {
    addExtension(403, "com.example.bridge", 0);
    QVProfile p = profileWith({1});
    auto o = form(p);
    m_removed << "/opt/com.example.bridge";
    const UIError e = choose(*o, 403, p);
    EXPECT_EQ(e.errCode, 3);
    EXPECT_EQ(o->ApplicationID->value, 0);
    EXPECT_EQ(o->ApplicationID->strValue, "IDS_APPLICATIONNONE");
}

TEST_F(AppChange, ExtensionsLockAndGiveBackWhatTheyFix) {
    addExtension(403, "com.example.bridge", 0);
    addExtension(450, "com.example.outside", 1, 13);
    QVProfile p = profileWith({1});
    // The configuration holds 2 and the merge writes 4, so the value alone shows which of the two
    // is in effect.
    p.Configs[0].ColorMode = 2;
    auto o = form(p);
    EXPECT_EQ(choose(*o, 403, p).errCode, 0);
    EXPECT_EQ(o->DocDetails[0]->ColorMode->value, 4);
    EXPECT_FALSE(o->DocDetails[0]->ColorMode->canSave);
    EXPECT_FALSE(o->DocDetails[0]->ColorMode->isEnable);
    // Away to a folder application: the configuration's value comes back, editable.
    EXPECT_EQ(choose(*o, 304, p).errCode, 0);
    // choose() takes the profile as const, so p still holds 2 and can supply the value the merge
    // had replaced. Both canSave and isEnable are checked, because clearing the lock alone would
    // leave the control disabled.
    EXPECT_EQ(o->DocDetails[0]->ColorMode->value, 2);
    EXPECT_TRUE(o->DocDetails[0]->ColorMode->canSave);
    EXPECT_TRUE(o->DocDetails[0]->ColorMode->isEnable);
    EXPECT_EQ(o->ApplicationID->value, 304);
    // An outside extension asking for interface 13 needs a newer program; its merge still applies.
    EXPECT_EQ(choose(*o, 450, p).errCode, 20);
    EXPECT_EQ(o->DocDetails[0]->ColorMode->value, 4);
}

// Fixes 10 as acceptable and 13 as too new. The number must be stored as a number: the string "13"
// does not count, and neither do missing settings.
TEST_F(AppChange, InterfaceVersions) {
    const std::pair<QVariant, bool> cases[] = {{1, false}, {10, false}, {13, true}, {QString("13"), false}};
    for (const auto& [version, newer] : cases)
        EXPECT_EQ(
            NSProfileMethods::isNeedUpdateProgram(QVariantMap{{"Info", QVariantMap{{"IFVersion", version}}}}),
            newer)
            << version.toString().toStdString();
    EXPECT_FALSE(NSProfileMethods::isNeedUpdateProgram(QVariantMap()));
    EXPECT_FALSE(NSProfileMethods::isNeedUpdateProgram(std::nullopt));
}

// The profile has document type 3 and file format 1. The first entry fails on the document type
// with code 6, the second on the format with code 5, and each message names the mismatch first and
// the application second.
TEST_F(AppChange, ApplicationsThatDoNotFitTheProfile) {
    QVCustomApplication cards;
    cards.ApplicationName = "Cards";
    cards.ApplicationCommand = 101;
    cards.ApplicationLocation = "/opt/cards";
    cards.SupportFormat = 4;
    QVPredefineApplication jpegOnly;
    jpegOnly.ApplicationName = "Photos";
    jpegOnly.ApplicationCommand = 58;
    m_common.ApplicationList = {cards};
    QVProfile p = profileWith({3});
    p.DocType = 3;
    p.Configs[0].FileFormat = 1;
    auto o = form(p);
    // Entries the list would not offer, as a window could still hold them.
    auto cardEntry = engine().cusApp2DisplayAppObject(cards);
    auto photoEntry = engine().predefineApp2DisplayAppObject(jpegOnly);
    // Set on the display entry after conversion, so the mismatch does not depend on what the
    // conversion assigns.
    photoEntry->SupportFormat = 2;
    // The element type is deduced from the first tuple, which is why only that one is spelled out.
    for (const auto& [entry, code, first] : {std::tuple{cardEntry, 6, QString("IDS_DOCTYPE_RECEIPT_SIMPLE")},
                                             {photoEntry, 5, QString("IDS_FORMAT_PDF")}}) {
        // The list is copied out, extended and assigned back, so the second round still contains
        // the entry added in the first.
        DisplayAppList list = std::get<DisplayAppList>(o->ApplicationID->content);
        list.append(entry);
        o->ApplicationID->content = list;
        const UIError e = choose(*o, entry->ApplicationCommand, p);
        EXPECT_EQ(e.errCode, code);
        // Stops the test before the indexed reads below if the message has another size.
        ASSERT_EQ(e.errInfo.size(), 2);
        EXPECT_EQ(e.errInfo[0], first);
        EXPECT_EQ(e.errInfo[1], entry->ApplicationName);
    }
}

// Choosing 10000 sets destination 0 with registration off, and locks DestinationUI at 0. The
// destination text then comes from the SaveFolder of the profile.
TEST_F(AppChange, TheQuickMenuForcesTheFolderDestination) {
    env.quickMenuLocation = [] { return QStringLiteral("/opt/quickmenu"); };
    QVProfile p = profileWith({1});
    p.SaveFolder = QStringLiteral("/home/user/Scans");
    auto o = form(p);
    EXPECT_EQ(choose(*o, 10000, p).errCode, 0);
    EXPECT_EQ(o->Destination->value, 0);
    EXPECT_EQ(o->NotRegisterToDazu->value, 1);
    EXPECT_EQ(o->DestinationUI->value, 0);
    EXPECT_FALSE(o->DestinationUI->isEnable);
    EXPECT_EQ(o->Destination->strValue, "/home/user/Scans");
    // The display entry now reads as the file manager's.
    bool finder = false;
    for (const auto& app : std::get<DisplayAppList>(o->ApplicationID->content))
        finder |= app->ApplicationCommand == 305;
    EXPECT_TRUE(finder);
    // Moving on to 305 must release DestinationUI again, so the lock lasts only while the quick
    // menu is chosen.
    EXPECT_EQ(choose(*o, 305, p).errCode, 0);
    EXPECT_TRUE(o->DestinationUI->isEnable);
}

// Calls updateFileFormatByApp directly, with the application value set by hand, so nothing else of
// the change rule takes part.
TEST_F(AppChange, FileFormatsFollowTheApplication) {
    QVPredefineApplication acrobat;
    acrobat.ApplicationName = "PDF editor";
    acrobat.ApplicationCommand = 52;
    m_common.PredefineAppList = {acrobat};
    QVProfile p = profileWith({1, 2});
    p.Configs[1].FileFormat = 2;
    auto o = form(p);
    // std::get throws if the content holds something other than a list of UIInfo, which fails the
    // test.
    const auto values = [](const ControlPtr& c) {
        QList<qint64> out;
        for (const UIInfo& i : std::get<QList<UIInfo>>(c->content))
            out << i.value;
        return out;
    };
    EXPECT_EQ(values(o->DocDetails[0]->FileFormat), (QList<qint64>{5, 6, 2, 7, 8, 9}));
    o->ApplicationID->value = 52;
    engine().updateFileFormatByApp(*o);
    // The second detail started with format 2 and must be moved to 1 as well. The selected value 1
    // is not itself among the listed values 5 and 6.
    for (const auto& d : o->DocDetails) {
        EXPECT_EQ(d->FileFormat->value, 1);
        EXPECT_EQ(values(d->FileFormat), (QList<qint64>{5, 6}));
    }
    // A cloud destination keeps the choices an office-capable application would widen.
    o->Destination->value = 2;
    // Application 0 with destination 2 must leave the list at 5 and 6, not bring back the six
    // choices seen at the start.
    o->ApplicationID->value = 0;
    engine().updateFileFormatByApp(*o);
    EXPECT_EQ(values(o->DocDetails[0]->FileFormat), (QList<qint64>{5, 6}));
}

TEST_F(AppChange, TheDisplayEntryFollowsTheRegistrationSwitch) {
    QVProfile p = profileWith({1});
    p.ApplicationID = 304;
    auto o = form(p);
    // Switching registration off turns the selected 304 into 305, and the entry at index 1 changes
    // command and name with it.
    o->NotRegisterToDazu->value = 1;
    engine().updateDisplayAppListForDestinationTypeChange(*o);
    EXPECT_EQ(o->ApplicationID->value, 305);
    const auto list = std::get<DisplayAppList>(o->ApplicationID->content);
    EXPECT_EQ(list[1]->ApplicationCommand, 305);
    EXPECT_EQ(list[1]->ApplicationName, "IDS_APPNAME_DISPLAYINFINDER");
    // A selection the list no longer offers is reset by the list check.
    o->ApplicationID->value = 999;
    // No entry exists for 999, so the message takes the application name from this text.
    o->ApplicationID->strValue = QStringLiteral("Gone");
    const UIError e = engine().applicationIDValueCheckandSet(*o, false, 16);
    EXPECT_EQ(e.errCode, 6);
    EXPECT_EQ(e.errInfo, (QStringList{"IDS_DOCTYPE_AUTO_SIMPLE", "Gone"}));
    EXPECT_EQ(o->ApplicationID->value, 0);
    // The check above has reset the value to 0, so it is set again. updateAppList reports the same
    // situation as 3 instead of 6.
    o->ApplicationID->value = 999;
    EXPECT_EQ(engine().updateAppList(16, *o, p), 3);
    EXPECT_EQ(o->ApplicationID->value, 0);
}
