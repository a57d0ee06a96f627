// The rules engine against peers doing comparable work in the same run:
// - 100 generated profiles through the form and back (profileST2DisplayObject, then
//   DisplayObject2ProfileST), against a property-list decode and encode of the same dictionaries;
// - the application list over 50 stored application records installed as desktop entries, against a
//   bare stat() of the same 50 paths.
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    QTemporaryDir home;
    ::setenv("XDG_DATA_HOME", qPrintable(home.path() + "/share"), 1);
    ::setenv("XDG_DATA_DIRS", qPrintable(home.path() + "/none"), 1);
    qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());

    rules::ProfileEnvironment env;
    env.localLanguage = [] { return Languages::LAN_EN; };
    env.preferredLanguages = [] { return QStringList{"en-US"}; };
    env.regionCode = [] { return QStringLiteral("US"); };
    env.languageInfoWithID = [](int) { return std::optional<QVariantMap>(); };
    env.ocrLanguages = [] { return QVariantList(); };
    env.localString = [](const QString& key) { return key; };
    env.homeDir = [] { return QStringLiteral("/home/user"); };

    std::mt19937 random(1);
    QList<QVProfile> profiles;
    QVariantList dicts;
    QList<qint64> devices;
    for (int i = 0; i < 100; ++i) {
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
        paths << QFile::encodeName(program);
    }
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
    return 0;
}
