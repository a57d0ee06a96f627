// Saving 500 page images of a JPEG collection into a new folder: ours (unique names, exclusive
// creation, reflink or copy_file_range, mode and times kept) against `cp -n --reflink=auto` of the
// same 500 files in one process. The peer's process start-up (one `cp` of one small file) is
// measured apart and printed on its own line.
//
// contentlist_imagesave_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHImageSave.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace qv::dazu;

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    constexpr int kPages = 500, kPageBytes = 200 * 1024;

    const QString source = root.filePath("source");
    QDir().mkpath(source);
    QVariantList documents;
    QStringList files;
    QByteArray data(kPageBytes, '\0');
    for (int i = 0; i < kPages; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(data.data()), kPageBytes / 4);
        const QString page = source + QStringLiteral("/page%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return 1;
        files << page;
        documents << QVariantMap{{"fullPath", page}, {"fileType", 2}};
    }
    const QVariantMap collection{{"fileType", 3},
                                 {"documents", documents},
                                 {"title", "Bench"},
                                 {"fileSize", qint64(kPages) * kPageBytes}};
    std::printf("saving %d page images of %d KiB: %d repetitions, medians [min-max]\n", kPages,
                kPageBytes / 1024, reps);

    int run = 0;
    auto fresh = [&] {
        const QString d = root.filePath(QStringLiteral("dest%1").arg(run++));
        QDir().mkpath(d);
        return d;
    };
    bool failed = false;
    qv::bench::compareInterleaved(
        "500 page images into a new folder", reps,
        [&] {
            if (QVHFileListCommonCtl::saveImage(fresh(), {collection}) != saveImageErr::success)
                failed = true;
        },
        [&] {
            const QString d = fresh() + "/Bench";
            QDir().mkpath(d);
            if (QProcess::execute("cp", QStringList{"-n", "--reflink=auto"} + files + QStringList{d}) != 0)
                failed = true;
        },
        "saveImage", "cp -n --reflink=auto");
    std::vector<double> startup;
    for (int r = 0; r < reps; ++r)
        startup.push_back(qv::bench::millisOf([&] {
            QProcess::execute("cp", {"-n", "--reflink=auto", files.first(), fresh()});
        }));
    std::printf("%-44s %8.2f ms\n", "cp start-up (one small file)", qv::bench::medianOf(startup));
    if (failed) std::printf("a run failed\n");
    return failed ? 1 : 0;
}
