// The profile export archive against the zip tools, in one run.
//
// 100 profiles, 30 of them with an extension application's settings file, then:
// 1. export: ProfileExportImport::exportProfiles against `zip -r -q` of the same tree (the tree the
//    export builds, unpacked once beforehand);
// 2. reading: ProfileArchiveReader::getProfilesFromBackUpFile (unpacking with every check, JSON
//    parsed, profiles loaded) against `unzip -t -q` of the same archive and against a bare libzip
//    listing (open, every name and size).
// Each tool's start-up is the same command on a tree or archive of one entry, timed in the same
// repetitions and printed apart; the tool's ratio is ours against its time less its start-up.
//
// profileexport_bench [repetitions]   (default 9)

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "qv/bench/Interleaved.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv::profiles;
using namespace qv::profiles::exportimport;
using qv::bench::medianOf;
using qv::bench::millisOf;

namespace {

// Waits without a time limit and aborts on a non-zero exit code, so a tool that reports failure
// never adds a sample.
void run(const QString& program, const QStringList& args, const QString& cwd = {}) {
    QProcess p;
    if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::abort();
}

// Milliseconds, one entry for each repetition. The start-up list stays empty where the peer runs
// inside this process.
struct Times {
    std::vector<double> ours, peer, startup;
};

// Prints medians with their ranges, and the ratio of ours to the peer. With ours at 30 ms, the
// peer at 50 and start-up at 5, subtracting gives 30 / 45 = 0.67; without it, 0.60.
void report(const char* name, const char* peerName, const Times& t, bool subtractStartup) {
    const double o = medianOf(t.ours), p = medianOf(t.peer), s = t.startup.empty() ? 0 : medianOf(t.startup);
    // The iterators are dereferenced below, so both lists need at least one sample; main ensures
    // this by raising the repetitions to 1 or more.
    const auto [pmin, pmax] = std::minmax_element(t.peer.begin(), t.peer.end());
    const auto [omin, omax] = std::minmax_element(t.ours.begin(), t.ours.end());
    const double base = subtractStartup ? p - s : p;
    std::printf(
        "%-10s ours %8.3f ms [%.3f-%.3f]   %-14s %8.3f ms [%.3f-%.3f], start-up %.3f ms   ratio %.2f\n", name,
        o, *omin, *omax, peerName, p, *pmin, *pmax, s, base > 0 ? o / base : 0.0);
}

// Even repetitions run a first and odd ones b first, so neither side always profits from what the
// other left in the caches.
void interleave(int r, const std::function<void()>& a, const std::function<void()>& b) {
    if (r % 2) {
        b();
        a();
    } else {
        a();
        b();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString settings = root + QStringLiteral("/settings");

    QVComSetting common;
    common.UserID = QStringLiteral("bench");
    QVExtApplication ext;
    ext.ApplicationType = 1;
    ext.ApplicationBundle = QStringLiteral("org.example.bench");
    // The same number is the ApplicationID of the first 30 profiles below, and the bundle name
    // begins the names of their settings files.
    ext.ApplicationCommand = 205;
    common.ExtensionAppList = {ext};
    QList<QVProfile> profiles;
    for (int i = 0; i < 100; ++i) {
        QVProfile p;
        // Leaves the 32 hexadecimal digits of the UUID, in capitals.
        p.ProfileID = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
        p.SettingName = QStringLiteral("Profile %1").arg(i);
        for (qint64 t = 1; t <= 4; ++t) {
            QVConfig c;
            c.DocType = t;
            p.Configs.append(c);
        }
        if (i < 30) {
            p.ApplicationID = 205;
            // The number is padded to five digits: i = 0 gives 00001 and i = 29 gives 00030.
            p.AppSettingsFolder = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            QDir().mkpath(settings + u'/' + p.AppSettingsFolder);
            QFile f(settings + u'/' + p.AppSettingsFolder +
                    QStringLiteral("/org.example.bench.AppSettings.plist"));
            f.open(QIODevice::WriteOnly);
            // Filler of one repeated byte, which compresses to very little.
            f.write(QByteArray(4096, 'x'));
        }
        profiles.append(p);
    }
    // The callbacks capture main's locals by reference, so common, root and settings must outlive
    // methods; being declared earlier, they are destroyed later.
    ExportImportEnvironment env;
    env.commonState = [&] {
        return std::optional<QVariantMap>({{QStringLiteral("Common"), common.toDict()}});
    };
    env.workBase = [&] { return root + QStringLiteral("/work"); };
    env.appSettingsRoot = [&] { return settings; };
    env.profileVersionSetting = [] { return QVariant(); };
    NSProfileMethods engine;
    ProfileExportImport methods(engine, env);

    // The peer's tree: the export's own, unpacked once; the start-up tree holds one small file.
    const QString archive = root + QStringLiteral("/bench.qvmp");
    // This archive serves twice: unpacked, it is the tree zip packs, and as it stands it is the
    // input of both reading comparisons.
    if (methods.exportProfiles(17, 0, archive, profiles).errCode != 0) std::abort();
    const QString tree = root + QStringLiteral("/tree");
    QDir().mkpath(tree);
    run(QStringLiteral("/usr/bin/unzip"),
        {QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("-d"), tree, archive});
    const QString one = root + QStringLiteral("/one");
    QDir().mkpath(one);
    // Opening for writing is enough to create the file; nothing is written, and the temporary
    // object closes it at the end of the statement.
    QFile(one + QStringLiteral("/a")).open(QIODevice::WriteOnly);
    const QString oneArchive = root + QStringLiteral("/one.zip");
    run(QStringLiteral("/usr/bin/zip"),
        {QStringLiteral("-r"), QStringLiteral("-q"), oneArchive, QStringLiteral(".")}, one);
    std::printf("100 profiles, 30 settings files; %d repetitions, interleaved\n", reps);

    Times exporting, testing, listing;
    // Each repetition takes a sample of all three comparisons, so a slow spell on the machine is
    // spread over them.
    for (int r = 0; r < reps; ++r) {
        interleave(
            r,
            [&] {
                exporting.ours.push_back(millisOf([&] {
                    if (methods.exportProfiles(17, 0, root + QStringLiteral("/ours.qvmp"), profiles)
                            .errCode != 0)
                        std::abort();
                }));
            },
            [&] {
                // zip updates an archive that already exists, so the last repetition's files are
                // removed to make it build a new one each time. The removal stays outside the
                // timing.
                QFile::remove(root + QStringLiteral("/peer.zip"));
                QFile::remove(root + QStringLiteral("/peer-one.zip"));
                exporting.peer.push_back(millisOf([&] {
                    run(QStringLiteral("/usr/bin/zip"),
                        {QStringLiteral("-r"), QStringLiteral("-q"), root + QStringLiteral("/peer.zip"),
                         QStringLiteral(".")},
                        tree);
                }));
                // Taken right after the full run, with the same options on the one-file tree, so
                // both samples see similar conditions.
                exporting.startup.push_back(millisOf([&] {
                    run(QStringLiteral("/usr/bin/zip"),
                        {QStringLiteral("-r"), QStringLiteral("-q"), root + QStringLiteral("/peer-one.zip"),
                         QStringLiteral(".")},
                        one);
                }));
            });
        // Shared by both reading comparisons, each of which collects its own samples. A new reader
        // is made inside the timing, and anything but 100 loaded profiles aborts.
        auto ours = [&](std::vector<double>& into) {
            into.push_back(millisOf([&] {
                ProfileArchiveReader reader(methods);
                QList<QVProfile> out;
                qint64 device = 0, ae = 0;
                QString version;
                if (reader.getProfilesFromBackUpFile(17, archive, out, device, version, ae).errCode != 0 ||
                    out.size() != 100)
                    std::abort();
            }));
        };
        interleave(
            r, [&] { ours(testing.ours); },
            [&] {
                testing.peer.push_back(millisOf([&] {
                    run(QStringLiteral("/usr/bin/unzip"),
                        {QStringLiteral("-t"), QStringLiteral("-q"), archive});
                }));
                // The same test on the archive with the single empty file, which leaves little but
                // the cost of starting unzip.
                testing.startup.push_back(millisOf([&] {
                    run(QStringLiteral("/usr/bin/unzip"),
                        {QStringLiteral("-t"), QStringLiteral("-q"), oneArchive});
                }));
            });
        interleave(
            r, [&] { ours(listing.ours); },
            [&] {
                // Runs in this process, so there is no start-up to measure and listing.startup
                // stays empty.
                listing.peer.push_back(millisOf([&] {
                    int error = 0;
                    // ZIP_CHECKCONS adds libzip's consistency checks to the open, so the listing
                    // costs somewhat more than reading the directory alone.
                    zip_t* z =
                        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
                    if (!z) std::abort();
                    zip_uint64_t total = 0;
                    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
                        zip_stat_t st;
                        // The size added is the uncompressed one; no entry's data is unpacked.
                        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0) total += st.size;
                    }
                    // Closes the archive without writing anything back.
                    zip_discard(z);
                    if (total == 0) std::abort();
                }));
            });
    }
    // The first two peers are separate processes, so their start-up is taken off; the libzip
    // listing below is compared as measured.
    report("export", "zip -r -q", exporting, true);
    report("read", "unzip -t -q", testing, true);
    report("read", "libzip listing", listing, false);
    return 0;
}
