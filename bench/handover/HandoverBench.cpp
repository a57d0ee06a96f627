// 200 contents handed to an SDK application: the engine's hand-over (a fresh private hand-over folder,
// the 200 files copied into it, the result plist listing them written atomically) against `cp` of
// the same files into a new folder plus `plistutil` writing the same plist from its XML text. Both
// sides read and write the same bytes. Repetitions alternate (order swapped each time); medians and
// the ratio ours / peer. The peer's start-up (cp of one empty file, plistutil of an empty plist) is
// timed apart and printed on its own line.
//
// handover_bench [repetitions]   (default 7, at least 3)

#include "ExtFileHander.h"
#include "TaskInfoScan.h"

#include "qv/Paths.h"
#include "qv/bench/Interleaved.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qv::reg;

namespace {

constexpr int kContents = 200;
constexpr int kBytes = 64 * 1024;

void run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
}

// The SDK layout of one scanned image per content, the image handed over as `files` lists it.
QVariantMap resultOf(const QStringList& files) {
    std::vector<ActionInfoScanPtr> records;
    int n = 0;
    for (const QString& f : files) {
        auto r = std::make_shared<ActionInfo_SCAN>();
        r->_contentID = QStringLiteral("C%1").arg(n++);
        r->_contentType = 1;
        r->_scanFormat = 2;
        auto page = std::make_shared<ScanData>();
        page->imgPath = page->imgSDKPath = f;
        page->rawDataArray = {std::make_shared<RawData>(), std::make_shared<RawData>()};
        r->_scanData = ScanDataList{page};
        records.push_back(r);
    }
    const auto dic =
        ExtFileHander::createSDKResultDicInfo({}, records, QString(), CardDataOption{}, ExtType::SDKAppExt);
    if (!dic) std::exit(1);
    return *dic;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    const QString root =
        QString::fromStdString(qv::paths::makeTempDir(qv::paths::workDir(), "handover-bench-"));
    QDir().mkpath(root + "/src");
    QStringList sources;
    QByteArray body(kBytes, 'x');
    for (int i = 0; i < kContents; ++i) {
        const QString path = root + QStringLiteral("/src/Scan %1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size()) return 1;
        sources << path;
    }
    QString oursFolder;
    auto ours = [&] {
        oursFolder = *ExtFileHander::createResultFileSaveFolder();
        QStringList copies;
        for (const QString& s : sources) {
            const QString to = oursFolder + u'/' + QFileInfo(s).fileName();
            if (qv::fs::copyFile(s.toStdString(), to.toStdString(), {.sync = false})) std::exit(1);
            copies << to;
        }
        if (!ExtFileHander::writeExtResultFile(oursFolder, resultOf(copies))) std::exit(1);
    };
    // The peer's plist text, made before: plistutil only converts and writes it.
    // On the same file system as ours: beside the hand-over folders.
    const QString peerTarget = ExtFileHander::resultFileBaseFolder() + "/peer-bench";
    const QString xml = root + "/peer.xml";
    {
        // The same layout over the peer's copies: the sources' plist with their folder replaced.
        QString text = QString::fromUtf8(qv::plist::toPlistData(resultOf(sources), qv::plist::Format::Xml));
        text.replace(root + "/src", peerTarget);
        QFile f(xml);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) return 1;
    }
    QString peerFolder;
    auto peer = [&] {
        peerFolder = peerTarget;
        QDir().mkpath(peerFolder);
        run("cp", sources + QStringList{peerFolder});
        run("plistutil", {"-i", xml, "-o", peerFolder + "/ExportResult.plist", "-f", "xml"});
    };
    // Cleaning up between repetitions, outside the timings.
    auto clean = [&] {
        if (!oursFolder.isEmpty()) ExtFileHander::removeResultFileSaveFolder(oursFolder);
        if (!peerFolder.isEmpty()) QDir(peerFolder).removeRecursively();
        oursFolder.clear();
        peerFolder.clear();
    };
    std::printf("%d contents of %d KiB, %d repetitions\n", kContents, kBytes / 1024, reps);
    std::vector<double> a, b;
    for (int r = 0; r < reps; ++r) {
        const auto timeOurs = [&] {
            a.push_back(qv::bench::millisOf(ours));
            clean();
        };
        const auto timePeer = [&] {
            b.push_back(qv::bench::millisOf(peer));
            clean();
        };
        if (r % 2) {
            timePeer();
            timeOurs();
        } else {
            timeOurs();
            timePeer();
        }
    }
    const auto [bmin, bmax] = std::minmax_element(b.begin(), b.end());
    std::printf("%-44s ours %8.2f ms   %-16s %8.2f ms [%.2f-%.2f]   ratio %.2f\n",
                "hand-over: folder, files, plist", qv::bench::medianOf(a), "cp + plistutil",
                qv::bench::medianOf(b), *bmin, *bmax, qv::bench::medianOf(a) / qv::bench::medianOf(b));
    // The peer's start-up alone.
    QFile(root + "/empty").open(QIODevice::WriteOnly);
    qv::plist::writePlist(root + "/empty.xml", QVariantMap(), qv::plist::Format::Xml);
    std::vector<double> startup;
    for (int r = 0; r < reps; ++r)
        startup.push_back(qv::bench::millisOf([&] {
            run("cp", {root + "/empty", root + "/empty.copy"});
            run("plistutil", {"-i", root + "/empty.xml", "-o", root + "/empty.out", "-f", "xml"});
        }));
    std::printf("%-44s %8.2f ms (median)\n", "peer start-up (cp + plistutil, empty)",
                qv::bench::medianOf(startup));
    QDir(root).removeRecursively();
    return 0;
}
