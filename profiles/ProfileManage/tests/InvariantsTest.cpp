// Invariants over a corpus of generated profiles: a profile the form can show comes back unchanged
// through the form, the content rules change no value, and no control an application locks is
// enabled.

#include "RulesCorpus.h"
#include "RulesFixture.h"

#include "qv/keychain/SuiteSecret.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class Invariants : public RulesTest {};

// Every control of the form with the name of its place.
void eachControl(const QVDisplayObject& o,
                 const std::function<void(const QString&, const ControlModel&)>& f) {
    for (const auto& c : QVDisplayObject::controlFields())
        f(QLatin1String(c.name), *(o.*c.member));
    for (qsizetype i = 0; i < o.DocDetails.size(); ++i) {
        const QVDisplayModeDetail& d = *o.DocDetails[i];
        for (const auto& c : QVDisplayModeDetail::controlFields())
            f(QStringLiteral("%1.%2").arg(i).arg(QLatin1String(c.name)), *(d.*c.member));
        for (const auto& c : QVWordSettingsObject::controlFields())
            f(QStringLiteral("%1.%2").arg(i).arg(QLatin1String(c.name)), *((*d.WordSettings).*c.member));
    }
}

QString openedOrSelf(const QString& text) {
    if (auto clear = qv::keychain::openSuiteSecret(text.toStdString())) return QString::fromStdString(*clear);
    return text;
}

// The sealed texts of a profile replaced by their clear texts (a fresh seal differs every time).
QVProfile opened(QVProfile p) {
    for (QVConfig& c : p.Configs)
        c.Password2 = openedOrSelf(c.Password2);
    p.SNetworkFolderInfo.User = openedOrSelf(p.SNetworkFolderInfo.User);
    p.SNetworkFolderInfo.Password = openedOrSelf(p.SNetworkFolderInfo.Password);
    p.SNetworkFolderInfo.Domain = openedOrSelf(p.SNetworkFolderInfo.Domain);
    return p;
}

} // namespace

TEST_F(Invariants, ProfileFormProfileIsTheIdentity) {
    std::mt19937 random(20261219);
    for (int i = 0; i < 200; ++i) {
        const qint64 device = corpusDevice(random);
        QVProfile p = showableProfile(random, device);
        p.unknownKeys = {{"Future Key", 7}};
        const auto o = engine().profileST2DisplayObject(device, p, false, false);
        QVProfile back = p;
        engine().DisplayObject2ProfileST(*o, back);
        ASSERT_TRUE(opened(back) == opened(p)) << i << "\n"
                                               << qPrintable(QVariant(opened(back).toDict()).toString());
        EXPECT_EQ(back.unknownKeys, p.unknownKeys);
        // The stored dictionaries agree key by key, the secrets aside.
        EXPECT_EQ(opened(back).toDict(), opened(p).toDict()) << i;
    }
}

TEST_F(Invariants, ContentRulesChangeNoValue) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const qint64 device = corpusDevice(random);
        const auto o =
            engine().profileST2DisplayObject(device, showableProfile(random, device), false, false);
        const auto before = o->copy();
        engine().setDisplayObjectControlsContent(device, *o, false);
        QStringList changed;
        QMap<QString, std::pair<qint64, std::optional<QString>>> values;
        eachControl(*before, [&](const QString& name, const ControlModel& c) {
            values[name] = {c.value, c.strValue};
        });
        eachControl(*o, [&](const QString& name, const ControlModel& c) {
            if (values[name] != std::pair{c.value, c.strValue}) changed << name;
        });
        EXPECT_TRUE(changed.isEmpty()) << i << ": " << qPrintable(changed.join(", "));
    }
}

TEST_F(Invariants, LockedControlsStayDisabled) {
    std::mt19937 random(99);
    QVComSetting common;
    QVExtApplication bridge;
    bridge.ApplicationCommand = 403;
    bridge.ApplicationBundle = QStringLiteral("com.example.bridge");
    bridge.ApplicationLocation = QStringLiteral("/opt/bridge");
    common.ExtensionAppList = {bridge};
    env.commonData = [common] { return std::optional<QVComSetting>(common); };
    env.applicationAt = [](const QString&) {
        return std::optional<InstalledApplication>(InstalledApplication{"B", ""});
    };
    env.extAppSettings = [] {
        return QVariantMap{{"com.example.bridge", QVariantMap{{"Info", QVariantMap()}}}};
    };
    QStringList used;
    env.mergeAppProfile = [&used](const QVariantMap& profile, const QVariantMap&, qint64, qint64, bool) {
        return std::optional<QVariantMap>(QVariantMap{
            {"ProfileData", profile},
            {"UsedKeys", QVariantMap{{"CommonKeys", used}, {"ConfigKeys", QVariantMap{{"1", used}}}}}});
    };
    const QStringList keys{"Page Size Code", "Continue Scan", "Destination", "Color Mode", "File Format",
                           "Resolutions",    "Labels",        "DocType",     "Multi crop", "Save Folder"};
    for (int i = 0; i < 200; ++i) {
        used.clear();
        for (const QString& k : keys)
            if (random() % 3 == 0) used << k;
        const qint64 device = corpusDevice(random);
        QVProfile p = showableProfile(random, device);
        p.ApplicationID = 403;
        const auto o = engine().profileST2DisplayObject(device, p, false, false);
        // The controls the rules enable from other controls' state: the file format follows its split
        // switch, the searchable-PDF language its switch, the password fields the password mode.
        static const QStringList byOtherControls{"FileFormat",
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
        QStringList enabled;
        eachControl(*o, [&](const QString& name, const ControlModel& c) {
            if (!c.canSave && c.isEnable && !byOtherControls.contains(name.section('.', -1))) enabled << name;
        });
        EXPECT_TRUE(enabled.isEmpty()) << i << ": " << qPrintable(enabled.join(", "));
    }
}
