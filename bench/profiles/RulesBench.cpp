// The rules engine against peers doing comparable work in the same run:
// - 100 generated profiles through the form and back (profileST2DisplayObject, then
//   DisplayObject2ProfileST), against a property-list decode and encode of the same dictionaries;
// - the application list over 50 stored application records installed as desktop entries, against a
//   bare stat() of the same 50 paths;
// - 1,000 random control changes (updateForControlValueChange, then updateDisplayObjectForAll) on the
//   form of a 6-detail profile, against 1,000 deep copies of the same form.
//
// profiles_rules_bench [repetitions]   (default 7, at least 5)

#include "../../profiles/ProfileManage/tests/RulesCorpus.h"
#include "qv/bench/Interleaved.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/ProfileMethods.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace qv::profiles;

// Prepares every input before the timing starts, then runs three comparisons in turn. The
// profiles, devices and dictionaries come from one seeded generator, and devices[i] always belongs
// to profiles[i]. One environment of fixed answers serves three engines and gains its application
// lookup just before the second engine is built. The last comparison starts from a form made out
// of the first generated profile. The environment variables and the keychain store have to be set
// before any engine work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    // This directory becomes XDG_DATA_HOME, and XDG_DATA_DIRS names a subdirectory that is never
    // created, so a lookup that follows these variables sees the desktop entries written below and
    // not those installed on the machine.
    QTemporaryDir home;
    ::setenv("XDG_DATA_HOME", qPrintable(home.path() + "/share"), 1);
    ::setenv("XDG_DATA_DIRS", qPrintable(home.path() + "/none"), 1);
    qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());

    // Fixed answers keep the machine's locale, region and home directory out of the results.
    rules::ProfileEnvironment env;
    env.localLanguage = [] { return Languages::LAN_EN; };
    env.preferredLanguages = [] { return QStringList{"en-US"}; };
    env.regionCode = [] { return QStringLiteral("US"); };
    env.languageInfoWithID = [](int) { return std::optional<QVariantMap>(); };
    env.ocrLanguages = [] { return QVariantList(); };
    env.localString = [](const QString& key) { return key; };
    env.homeDir = [] { return QStringLiteral("/home/user"); };

    // The control changes further down draw from this same generator, so adding or removing a draw
    // here also alters that sequence.
    std::mt19937 random(1);
    QList<QVProfile> profiles;
    QVariantList dicts;
    QList<qint64> devices;
    for (int i = 0; i < 100; ++i) {
        // The device is drawn first because the profile is generated for it.
        devices << testing::corpusDevice(random);
        profiles << testing::showableProfile(random, devices.last());
        dicts << profiles.last().toDict();
    }
    const QByteArray binary = qv::plist::toPlistData(dicts, qv::plist::Format::Binary);
    std::printf("100 profiles of 4 configurations; 50 application records; %d repetitions\n", reps);
    NSProfileMethods engine(env);
    qv::bench::compareInterleaved(
        "profile -> form -> profile, 100 profiles", reps,
        [&] {
            for (qsizetype i = 0; i < profiles.size(); ++i) {
                const auto form = engine.profileST2DisplayObject(devices[i], profiles[i], false, false);
                // The form is written back into a copy, so each repetition starts from the same
                // stored profiles.
                QVProfile back = profiles[i];
                engine.DisplayObject2ProfileST(*form, back);
                benchmark::DoNotOptimize(back);
            }
        },
        [&] {
            benchmark::DoNotOptimize(
                qv::plist::toPlistData(qv::plist::fromPlistData(binary), qv::plist::Format::Binary));
        },
        "rules", "plist decode+encode");

    const QString apps = home.path() + "/share/applications";
    QDir().mkpath(apps);
    QList<QVCustomApplication> records;
    QList<QByteArray> paths;
    for (int i = 0; i < 50; ++i) {
        const QString program = home.path() + QStringLiteral("/program%1").arg(i);
        // Opening for writing creates an empty file, which is enough for the peer's stat() to
        // succeed.
        QFile(program).open(QIODevice::WriteOnly);
        QFile entry(apps + QStringLiteral("/program%1.desktop").arg(i));
        entry.open(QIODevice::WriteOnly);
        entry.write(
            QStringLiteral("[Desktop Entry]\nName=Program %1\nExec=%2\n").arg(i).arg(program).toUtf8());
        QVCustomApplication r;
        r.ApplicationName = QStringLiteral("Program %1").arg(i);
        r.ApplicationCommand = 100 + i;
        r.ApplicationLocation = program;
        records << r;
        // Encoded here so that the timed peer does nothing but stat().
        paths << QFile::encodeName(program);
    }
    // Has to be assigned before the desktop engine is constructed from env.
    env.applicationAt = rules::defaultEnvironment().applicationAt;
    NSProfileMethods desktop(env);
    qv::bench::compareInterleaved(
        "application list, 50 records", reps,
        [&] { benchmark::DoNotOptimize(desktop.AppListAll2DisplayAppObject({}, records, {}, true, {}, {})); },
        [&] {
            struct stat st {};
            int found = 0;
            for (const QByteArray& p : paths)
                found += ::stat(p.constData(), &st) == 0;
            benchmark::DoNotOptimize(found);
        },
        "rules", "stat of the paths");

    // One form of six details, changed by a fixed random sequence of controls and values.
    QVProfile six = profiles.first();
    // Keeps the first profile's other settings but replaces its configurations with one for each
    // document type from 0 to 5.
    six.Configs.clear();
    for (qint64 type : {0, 1, 2, 3, 4, 5}) {
        QVConfig c;
        c.DocType = type;
        six.Configs << c;
    }
    const qint64 sixDevice = 52;
    NSProfileMethods rulesEngine(env);
    const auto sixForm = rulesEngine.profileST2DisplayObject(sixDevice, six, false, false);
    struct Change {
        QVControlID control;
        qint64 value, docType;
    };
    const std::vector<std::pair<QVControlID, std::vector<qint64>>> choices{
        {QVControlID::kColorMode, {1, 2, 3, 4}},      {QVControlID::kFileFormat, {1, 2, 7}},
        {QVControlID::kResolutions, {1, 2, 3, 4, 5}}, {QVControlID::kPDFSearchable, {0, 1}},
        {QVControlID::kFileNamingMethod, {0, 1}},     {QVControlID::kDestination, {0, 1, 4}},
        {QVControlID::kContinueScan, {0, 1, 2}},      {QVControlID::kPageSizeCode, {0, 1, 4}},
        {QVControlID::kPaperType, {0, 1, 2}},         {QVControlID::kUseAISettings, {0, 1}}};
    std::vector<Change> changes;
    for (int i = 0; i < 1000; ++i) {
        // Controls are picked evenly, then a value within the control, so a given kPDFSearchable
        // value has a chance of 1 in 20 and a given kResolutions value 1 in 50.
        const auto& [control, values] = choices[random() % choices.size()];
        // Braced initialisers are evaluated left to right, so the value is drawn before the
        // document type. The type runs from 1 to 5, which means type 0 is never the target.
        changes.push_back({control, values[random() % values.size()], qint64(1 + random() % 5)});
    }
    std::printf("1000 control changes on a form of %lld details\n", qlonglong(sixForm->DocDetails.size()));
    qv::bench::compareInterleaved(
        "control changes, 1000 on a 6-detail form", reps,
        [&] {
            // Changes accumulate in the form, so every repetition needs a fresh copy; that one
            // copy is part of our time.
            auto form = sixForm->copy();
            for (const Change& c : changes) {
                benchmark::DoNotOptimize(rulesEngine.updateForControlValueChange(
                    c.control, c.value, c.docType, *form, sixDevice, six));
                benchmark::DoNotOptimize(
                    rulesEngine.updateDisplayObjectForAll(*form, c.docType, c.control, sixDevice, six));
            }
            benchmark::DoNotOptimize(form);
        },
        [&] {
            // One copy for each control change, so both sides do 1,000 steps.
            for (int i = 0; i < 1000; ++i)
                benchmark::DoNotOptimize(sixForm->copy());
        },
        "rules", "deep copy of the form");
    return 0;
}
