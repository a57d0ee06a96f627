// Invariants over a corpus of generated profiles: a profile the form can show comes back unchanged
// through the form, the content rules change no value, and no control an application locks is
// enabled.

#include "RulesCorpus.h"
#include "RulesFixture.h"

#include "qv/keychain/SuiteSecret.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Shared setup for the four tests, which build a form from a generated profile, run rules on it
// and compare it with what it was or with its locks. The fixed seeds make each run repeat the same
// draws, so the index printed on failure leads back to one profile.
class Invariants : public RulesTest {
protected:
    // An extension application (403) that locks the settings named in `used`.
    void lockingApplication(QStringList& used) {
        // The setting is built once and copied into the commonData callback, because this local is
        // gone by the time the engine asks for it.
        QVComSetting common;
        QVExtApplication bridge;
        bridge.ApplicationCommand = 403;
        bridge.ApplicationBundle = QStringLiteral("com.example.bridge");
        bridge.ApplicationLocation = QStringLiteral("/opt/bridge");
        common.ExtensionAppList = {bridge};
        env.commonData = [common] { return std::optional<QVComSetting>(common); };
        // Any path gets an answer, so nothing has to exist at /opt/bridge for the application to
        // count as installed.
        env.applicationAt = [](const QString&) {
            return std::optional<InstalledApplication>(InstalledApplication{"B", ""});
        };
        // The key has to be the ApplicationBundle set above, since that is what ties these
        // settings to application 403.
        env.extAppSettings = [] {
            return QVariantMap{{"com.example.bridge", QVariantMap{{"Info", QVariantMap()}}}};
        };
        // The profile comes back as it was sent, so the merge adds locks without altering values.
        // `used` is captured by reference: the list must outlive the calls to the engine, and
        // refilling it changes the locks of the next form without calling lockingApplication
        // again. The same keys are reported for the common part and for the config under "1".
        env.mergeAppProfile = [&used](const QVariantMap& profile, const QVariantMap&, qint64, qint64, bool) {
            return std::optional<QVariantMap>(QVariantMap{
                {"ProfileData", profile},
                {"UsedKeys", QVariantMap{{"CommonKeys", used}, {"ConfigKeys", QVariantMap{{"1", used}}}}}});
        };
    }
};

// lockedProfile takes a key when its draw is divisible by three, so a profile locks three or four
// of these ten on average and may lock none. Adding or moving a key shifts every later draw of the
// seed and so changes the profiles tested.
const QStringList kLockableKeys{"Page Size Code", "Continue Scan", "Destination", "Color Mode",
                                "File Format",    "Resolutions",   "Labels",      "DocType",
                                "Multi crop",     "Save Folder"};

// The controls the rules enable from other controls' state even when an application locked them:
// the file format follows its split switch, the searchable-PDF language its switch, the password
// fields the password mode, the naming items the naming method, the fixed position its switch.
const QStringList kByOtherControls{"FileFormat",
                                   "PDFLagOcr",
                                   "Password2",
                                   "PDFPassword",
                                   "UseFixedPassword",
                                   "TypFNUseItem",
                                   "TypFNUseDate",
                                   "TypFNDateFormatUI",
                                   "DocModeValue",
                                   "DestinationUI",
                                   "DocumentUnitePosition",
                                   "DarkMode"};

// Every control of the form with the name of its place.
void eachControl(const QVDisplayObject& o,
                 const std::function<void(const QString&, const ControlModel&)>& f) {
    // The field tables hold pointers to members, so a control added to such a table is covered by
    // these tests without a change here.
    for (const auto& c : QVDisplayObject::controlFields())
        f(QLatin1String(c.name), *(o.*c.member));
    // The position goes in front of the name, as in "0.FileFormat" and "1.FileFormat", because
    // details of two document types hold controls of the same name and a map keyed by the bare
    // name would mix them up.
    for (qsizetype i = 0; i < o.DocDetails.size(); ++i) {
        const QVDisplayModeDetail& d = *o.DocDetails[i];
        for (const auto& c : QVDisplayModeDetail::controlFields())
            f(QStringLiteral("%1.%2").arg(i).arg(QLatin1String(c.name)), *(d.*c.member));
        // The Word controls get the prefix of the detail that owns them, with no level of their
        // own, so cutting at the last dot still gives the bare field name.
        for (const auto& c : QVWordSettingsObject::controlFields())
            f(QStringLiteral("%1.%2").arg(i).arg(QLatin1String(c.name)), *((*d.WordSettings).*c.member));
    }
}

// Text that does not open as a sealed secret is returned as it is, so the helper takes sealed and
// clear values alike.
QString openedOrSelf(const QString& text) {
    if (auto clear = qv::keychain::openSuiteSecret(text.toStdString())) return QString::fromStdString(*clear);
    return text;
}

// The sealed texts of a profile replaced by their clear texts (a fresh seal differs every time).
QVProfile opened(QVProfile p) {
    // The profile was passed by value, so opening the secrets here leaves the caller's copy
    // sealed.
    for (QVConfig& c : p.Configs)
        c.Password2 = openedOrSelf(c.Password2);
    // Three texts of the network folder are opened, not just the password. Another field that gets
    // sealed must be added to this function, or the identity test will compare two different seals
    // of one text.
    p.SNetworkFolderInfo.User = openedOrSelf(p.SNetworkFolderInfo.User);
    p.SNetworkFolderInfo.Password = openedOrSelf(p.SNetworkFolderInfo.Password);
    p.SNetworkFolderInfo.Domain = openedOrSelf(p.SNetworkFolderInfo.Domain);
    return p;
}

} // namespace

// Profile to form and back. Both sides go through opened() before they are compared, as writing
// the form back may seal a secret anew.
TEST_F(Invariants, ProfileFormProfileIsTheIdentity) {
    std::mt19937 random(20261219);
    for (int i = 0; i < 200; ++i) {
        const qint64 device = corpusDevice(random);
        QVProfile p = showableProfile(random, device);
        // A key that no control shows must survive the trip as well.
        p.unknownKeys = {{"Future Key", 7}};
        const auto o = engine().profileST2DisplayObject(device, p, false, false);
        // The target starts as a copy of the source, so what the form does not carry is already
        // there and the comparison is about what the form writes.
        QVProfile back = p;
        engine().DisplayObject2ProfileST(*o, back);
        // ASSERT ends the test at the first profile that differs and prints its dictionary, where
        // EXPECT would go on through the rest of the 200.
        ASSERT_TRUE(opened(back) == opened(p)) << i << "\n"
                                               << qPrintable(QVariant(opened(back).toDict()).toString());
        EXPECT_EQ(back.unknownKeys, p.unknownKeys);
        // The stored dictionaries agree key by key, the secrets aside.
        EXPECT_EQ(opened(back).toDict(), opened(p).toDict()) << i;
    }
}

// Values and text values are compared, nothing else: the content rules may still change choices or
// the enabled state without failing here.
TEST_F(Invariants, ContentRulesChangeNoValue) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const qint64 device = corpusDevice(random);
        const auto o =
            engine().profileST2DisplayObject(device, showableProfile(random, device), false, false);
        // The rules work on the form in place, so the copy has to be taken before the call.
        const auto before = o->copy();
        engine().setDisplayObjectControlsContent(device, *o, false);
        QStringList changed;
        QMap<QString, std::pair<qint64, std::optional<QString>>> values;
        // The first pass records the copy and the second compares the live form by name. If
        // "0.FileFormat" went from 2 to 1, `changed` would hold that one name.
        eachControl(*before, [&](const QString& name, const ControlModel& c) {
            values[name] = {c.value, c.strValue};
        });
        eachControl(*o, [&](const QString& name, const ControlModel& c) {
            // A control that was not in the copy gets a default entry of value 0 and no text, so
            // it is reported unless it holds just that.
            if (values[name] != std::pair{c.value, c.strValue}) changed << name;
        });
        EXPECT_TRUE(changed.isEmpty()) << i << ": " << qPrintable(changed.join(", "));
    }
}

namespace {

// The locked controls that are enabled, beyond those other controls decide; `locked` counts the locked ones.
QStringList enabledLocked(const QVDisplayObject& o, int& locked) {
    // A control is locked when canSave is false, and it is reported when it is also enabled and
    // not in kByOtherControls.
    QStringList enabled;
    eachControl(o, [&](const QString& name, const ControlModel& c) {
        // The count adds to what the caller passed in and includes the controls exempted on the
        // next line, so it grows over the whole run.
        locked += c.canSave ? 0 : 1;
        // The last section of "0.FileFormat" is "FileFormat", and a form control such as
        // "DarkMode" has no dot and stays whole, so one list of bare names serves both.
        if (!c.canSave && c.isEnable && !kByOtherControls.contains(name.section('.', -1))) enabled << name;
    });
    return enabled;
}

// A generated profile sent to the locking application, which locks a random third of the keys.
QVProfile lockedProfile(std::mt19937& random, QStringList& used, qint64& device) {
    // The caller's list is emptied and refilled in place, because the merge callback refers to
    // that very object.
    used.clear();
    for (const QString& k : kLockableKeys)
        if (random() % 3 == 0) used << k;
    device = corpusDevice(random);
    QVProfile p = showableProfile(random, device);
    // Set after generation so that it replaces whatever application the corpus chose. It must
    // equal the ApplicationCommand in lockingApplication, or the locks would not apply.
    p.ApplicationID = 403;
    return p;
}

} // namespace

TEST_F(Invariants, LockedControlsStayDisabled) {
    std::mt19937 random(99);
    QStringList used;
    // The callbacks keep a reference to `used`, which is still empty here and is filled anew for
    // each profile.
    lockingApplication(used);
    int locked = 0;
    for (int i = 0; i < 200; ++i) {
        qint64 device = 0;
        // This has to come before the form is built, because building it reads the keys through
        // the merge.
        const QVProfile p = lockedProfile(random, used, device);
        const auto o = engine().profileST2DisplayObject(device, p, false, false);
        const QStringList enabled = enabledLocked(*o, locked);
        EXPECT_TRUE(enabled.isEmpty()) << i << ": " << qPrintable(enabled.join(", "));
    }
    // Without this the test would also pass if the merge locked nothing. 200 profiles must give
    // more than 200 locked controls, over one each on average.
    EXPECT_GT(locked, 200);
}

// The locks must also hold after a chain of user changes, where one control's rule may enable or
// disable others.
TEST_F(Invariants, ControlChangesKeepLockedControlsDisabled) {
    using ID = QVControlID;
    // These belong to the form as a whole and are sent without a document type; those in
    // detailControls are sent with one. The two moduli below, 10 and 6, are the lengths of these
    // arrays and must follow them.
    static const ID formControls[] = {ID::kDestination,
                                      ID::kContinueScan,
                                      ID::kPageSizeCode,
                                      ID::kPaperType,
                                      ID::kDarkMode,
                                      ID::kUseAISettings,
                                      ID::kDocType,
                                      ID::kOspreyContinueScanSetting,
                                      ID::kOspreyStartScanSetting,
                                      ID::kContentsCorrectionSetting};
    static const ID detailControls[] = {ID::kResolutions, ID::kPDFSearchable,    ID::kFileNamingMethod,
                                        ID::kFileSplit,   ID::kButtonDefination, ID::kSavePassword2};
    std::mt19937 random(4242);
    QStringList used;
    lockingApplication(used);
    int locked = 0;
    for (int i = 0; i < 100; ++i) {
        qint64 device = 0;
        const QVProfile p = lockedProfile(random, used, device);
        auto o = engine().profileST2DisplayObject(device, p, false, false);
        for (int step = 0; step < 5; ++step) {
            // Read again at each step, so the type is one the form has at that moment; 1 stands in
            // when there are no details.
            const qint64 type = o->DocDetails.isEmpty() ? 1 : o->DocDetails[0]->DocType->value;
            if (random() % 2 == 0)
                engine().updateDisplayObjectForAll(*o, std::nullopt, formControls[random() % 10], device, p);
            else
                engine().updateDisplayObjectForAll(*o, type, detailControls[random() % 6], device, p);
        }
        // The check runs once after the five steps, on the state they build up together, so a
        // failure names the profile but not the step.
        const QStringList enabled = enabledLocked(*o, locked);
        EXPECT_TRUE(enabled.isEmpty()) << i << ": " << qPrintable(enabled.join(", "));
    }
    EXPECT_GT(locked, 100);
}

TEST_F(Invariants, WhatNoRuleKnowsChangesNothing) {
    using ID = QVControlID;
    std::mt19937 random(31);
    // A number outside the known controls, to reach the path where no rule matches.
    const auto unknown = static_cast<ID>(987654);
    for (int i = 0; i < 100; ++i) {
        const qint64 device = corpusDevice(random);
        QVProfile p = showableProfile(random, device);
        const auto o = engine().profileST2DisplayObject(device, p, false, false);
        // What remains are the types from 1 to 4 that the form has no detail for: a form with 1
        // and 3 leaves 2 and 4.
        QList<qint64> absent{1, 2, 3, 4};
        for (const auto& d : o->DocDetails)
            absent.removeAll(d->DocType->value);
        // The reference for the last comparison, taken before any of the calls.
        const auto before = o->copy();
        EXPECT_EQ(engine().updateDisplayObjectForAll(*o, std::nullopt, unknown, device, p), UIError{});
        EXPECT_EQ(engine().updateDisplayObjectForAll(*o, 1, unknown, device, p), UIError{});
        EXPECT_EQ(engine().updateDisplayObjectForControlAction(unknown, *o, device), UIError{});
        for (qint64 type : absent) {
            if (type == 1) continue;
            // A change sent to a type without a detail must be answered with an empty UIError and
            // not fail on the missing detail.
            EXPECT_EQ(engine().updateForControlValueChange(ID::kColorMode, 3, type, *o, device, p),
                      UIError{});
            EXPECT_EQ(engine().updateForUseDigitsValueChange(1, type, *o), UIError{});
            EXPECT_EQ(engine().updateForDigitsValueChange(5, type, *o), UIError{});
            EXPECT_EQ(engine().updateForReceiptOrBCard(type, ID::kPaperLagOcr, 9999, *o, device, p),
                      UIError{});
        }
        // Content of the wrong kind: a custom name that is not a token list.
        for (const auto& d : o->DocDetails)
            d->TypFNCustomFormat->content = QStringLiteral("not tokens");
        // Taken after the strings are put in, so this comparison shows what AddNewItem did and not
        // the swap made by the test.
        const auto wrongKind = o->copy();
        for (qint64 type : {2, 3})
            engine().updateForTypFNUseItemChange(QVTypFNUseItemChangeType::AddNewItem, type, *o, p, device,
                                                 {});
        EXPECT_TRUE(o->isEqual(wrongKind.data())) << i;
        // The real token lists go back by position, which works because the copy keeps the order
        // of the details. Otherwise the comparison with `before` would fail on the test's own
        // strings.
        for (const auto& d : o->DocDetails)
            d->TypFNCustomFormat->content =
                before->DocDetails[o->DocDetails.indexOf(d)]->TypFNCustomFormat->content;
        EXPECT_TRUE(o->isEqual(before.data())) << i;
    }
}
