// The package download and installation against curl and unzip, in one run.
//
// A signed package of 200 MB (one payload file of incompressible bytes) served by the update
// stand-in over TLS on 127.0.0.1, then, interleaved:
//   ours: RKXConnectController's download into a folder, then the installing program (size, digest
//         and signature checked, unpacked into the prefix's staging folder, exchanged into place);
//   peer: curl of the same address into the same folder, then unzip -q into a fresh folder.
// The tools' start-up (curl of a one-byte file, unzip of a one-entry archive) is timed in the same
// repetitions and printed apart; the ratio is ours against the peer's time less its start-up.
//
// update_bench [repetitions]   (default 5)

#include "RKXConnectController.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/bench/Interleaved.h"
#include "qv/updateserver/PackageMaker.h"
#include "qv/updateserver/UpdateServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using qv::bench::medianOf;
using qv::bench::millisOf;

namespace {

// Runs a program to its end with no time limit and drops its standard output, so what a tool
// prints cannot mix with the figures. A crash or a non-zero exit code aborts the whole benchmark,
// so a failed repetition never enters a median.
void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::abort();
    }
}

// Prints the median with the lowest and highest value in brackets. The list must not be empty,
// since both iterators are dereferenced.
void print(const char* name, const std::vector<double>& v) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::printf("%-28s %9.1f ms [%.1f-%.1f]\n", name, medianOf(v), *lo, *hi);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so "0" or "abc" still runs one repetition and the
    // lists handed to print are filled.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/update-bench-XXXXXX")); // the disk of the run
    QDir().mkpath(dir.filePath("packages"));
    QDir().mkpath(dir.filePath("server"));
    qv::updatesim::PackageMaker maker(dir.filePath("packages"));
    if (!maker.ok()) return 1;
    // Both variables are set before the installing program is started, because a child process
    // takes over the environment as it is at its start.
    qputenv("XDG_CONFIG_DIRS", maker.configDir().toUtf8());
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());

    // The buffer can start uninitialized because the generator fills it completely: 200,000,000
    // bytes are exactly 50,000,000 words of four bytes. The fixed seed 7 gives the same bytes in
    // each run.
    QByteArray payload(200 * 1000 * 1000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(payload.data()), payload.size() / 4);
    const auto package = maker.make(
        "Big.zip", {{"manifest.plist", qv::updatesim::PackageMaker::manifest("a.big", "1.0.0", "Big")},
                    {"payload/share/big.bin", payload}});
    payload.clear();
    QByteArray tiny = "x";
    const auto one = maker.make(
        "One.zip", {{"manifest.plist", qv::updatesim::PackageMaker::manifest("a.one", "1.0.0", "One")},
                    {"payload/one", tiny}});
    QFile f(package.path);
    f.open(QIODevice::ReadOnly);
    qv::updatesim::UpdateServer server(dir.filePath("server").toStdString());
    std::string error;
    if (!server.start(&error)) return 1;
    // The archive is read from disk here, ahead of the repetitions, so this read is in neither
    // side's time.
    server.setPackage("/pkg/Big.zip", f.readAll());
    server.setFile("/one", "x", "application/octet-stream");
    qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server.authorityPath()));
    const QString url = QString::fromStdString(server.url("/pkg/Big.zip"));
    std::printf("package %lld bytes from %s\n", static_cast<long long>(package.size), qPrintable(url));

    RKXConnectController connection;
    std::vector<double> ours, peer, startup;
    for (int r = 0; r < reps; ++r) {
        const QString downloads = dir.filePath(QStringLiteral("downloads-%1").arg(r));
        const QString prefix = dir.filePath(QStringLiteral("prefix-%1").arg(r));
        const QString unpacked = dir.filePath(QStringLiteral("unzip-%1").arg(r));
        QDir().mkpath(prefix);
        // The download reports through notifications: setSavePath brings the path of the file, and
        // downloadFinish ends the local event loop. Only then does the installer start, as it
        // needs that path. Its process start-up counts in our time.
        auto mine = [&] {
            connection.setDownloadFolder(downloads);
            connection.setIsDownloadInstaller(true);
            connection.setDataTotalLength(package.size);
            connection.set_itnTotalLength(package.size);
            QString saved;
            QEventLoop loop;
            auto& center = qv::NotificationCenter::defaultCenter();
            const auto a = center.addObserver("setSavePath", nullptr, [&](const qv::Notification& n) {
                saved = n.userInfo.value("object").toString();
            });
            const auto b =
                center.addObserver("downloadFinish", nullptr, [&](const qv::Notification&) { loop.quit(); });
            const auto c =
                center.addObserver("downloadError", nullptr, [&](const qv::Notification&) { std::abort(); });
            connection.beginDownload(QUrl(url), "save");
            loop.exec();
            // The observers hold references to saved and loop, which end with this call. Left
            // registered, they would run in the next repetition on variables that are gone.
            center.removeObserver(a);
            center.removeObserver(b);
            center.removeObserver(c);
            run(QStringLiteral(QV_INSTALLER_PATH),
                {"-pkg", saved, "-target", prefix, "-size", QString::number(package.size), "-sha256",
                 package.sha256, "-signature", package.signature});
        };
        auto theirs = [&] {
            QDir().mkpath(downloads + "-curl");
            const QString file = downloads + "-curl/Big.zip";
            // With -f curl exits with an error code on an HTTP error, which run turns into an
            // abort; without it an error page would be saved as the archive.
            run("curl",
                {"-s", "-f", "--cacert", QString::fromStdString(server.authorityPath()), "-o", file, url});
            run("unzip", {"-q", file, "-d", unpacked});
        };
        auto tools = [&] {
            run("curl",
                {"-s", "-f", "--cacert", QString::fromStdString(server.authorityPath()), "-o",
                 dir.filePath(QStringLiteral("one-%1").arg(r)), QString::fromStdString(server.url("/one"))});
            run("unzip", {"-q", "-o", one.path, "-d", dir.filePath(QStringLiteral("one-unzip-%1").arg(r))});
        };
        // Even repetitions run ours first, odd ones the peer, so that a warm cache or a slow drift
        // of the machine does not favour one side.
        if (r % 2) {
            peer.push_back(millisOf(theirs));
            ours.push_back(millisOf(mine));
        } else {
            ours.push_back(millisOf(mine));
            peer.push_back(millisOf(theirs));
        }
        startup.push_back(millisOf(tools));
        // The cleaning lies outside the timed calls and keeps the disk from filling up with
        // several copies of the package per repetition.
        QDir(downloads).removeRecursively();
        QDir(downloads + "-curl").removeRecursively();
        QDir(prefix).removeRecursively();
        QDir(unpacked).removeRecursively();
    }
    print("download + install (ours)", ours);
    print("curl + unzip", peer);
    print("curl + unzip start-up", startup);
    // The start-up is taken off the peer's median only. With ours 1200 ms, the peer 900 ms and the
    // start-up 100 ms, the ratio is 1200 / 800 = 1.50. If nothing is left after the subtraction,
    // 0.00 is printed instead of dividing.
    const double base = medianOf(peer) - medianOf(startup);
    std::printf("ratio %.2f\n", base > 0 ? medianOf(ours) / base : 0.0);
    server.stop();
    return 0;
}
