// The wizard's archive helpers against the zip tools, in one run.
//
// An archive of 10,000 small entries and the export-information record (made with zip), then:
// 1. the record read by name into a folder: ArchiveAccess::unzipSingleFilePath against
//    `unzip -p <archive> <record>` written to a file;
// 2. every entry listed: ArchiveAccess::unzipGetAllFileOffSet (names with positions) against
//    `zipinfo -1 <archive>`.
// Each tool's start-up is the same command on an archive of one entry, timed in the same
// repetitions and printed apart; the ratio is ours against the tool's time less its start-up.
//
// exportimport_archive_bench [repetitions]   (default 9)

#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include "qv/bench/Interleaved.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using qv::bench::medianOf;
using qv::bench::millisOf;
using qv::dazu::ArchiveAccess;

namespace {

// Counts the page files only. The record comes on top, so a full listing has kEntries + 1 = 10,001
// names.
constexpr int kEntries = 10000;
// The same path creates the record on disk, names it for ArchiveAccess and names it for unzip, so
// it has to equal the entry's name in the archive exactly.
const char* const kRecord = "QuvindraDazuExportContent/Mac/ExportInfo.json";

// Output goes straight to a file or to the null device, so no pipe has to be drained and the child
// cannot stall on a full one. The wait has no time limit, and the caller's timing covers the whole
// life of the process, its launch included.
void run(const QString& program, const QStringList& args, const QString& output = {}) {
    QProcess p;
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    else
        p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
}

// Lays out a source tree beside the archive and zips it. With entries = 0 the archive holds the
// record and its folders but no pages, which serves for the start-up runs.
QString makeArchive(const QString& dir, const QString& name, int entries) {
    const QString src = dir + QStringLiteral("/src-") + name;
    for (int i = 0; i < entries; ++i) {
        // The number is padded to five digits: i = 42 gives the folder c00042. Each page gets a
        // folder of its own.
        const QString path =
            QStringLiteral("%1/QuvindraDazuExportContent/Mac/Contents/c%2/ContentFile/page.txt")
                .arg(src)
                .arg(i, 5, 10, QLatin1Char('0'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("content ") + QByteArray::number(i));
    }
    // Needed when entries is 0, since the loop above has then made no folder for the record to go
    // into.
    QDir().mkpath(src + QStringLiteral("/QuvindraDazuExportContent/Mac"));
    QFile record(src + QLatin1Char('/') + QLatin1String(kRecord));
    record.open(QIODevice::WriteOnly);
    record.write(
        R"({"ExportSummary":{"ExportContentNum":10000,"ExportRelativeFolderPath":"Quvindra Zove"}})");
    // Closing flushes the buffered text to disk; zip runs while this object still exists and would
    // otherwise find an incomplete record.
    record.close();
    const QString archive = dir + QLatin1Char('/') + name;
    QProcess zip;
    // zip stores names relative to its working directory, so running it inside the source tree
    // makes the entries start at the path in kRecord and not at the temporary folder.
    zip.setWorkingDirectory(src);
    zip.setStandardOutputFile(QProcess::nullDevice());
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")});
    zip.waitForFinished(-1);
    return archive;
}

// Every repetition adds one value to each list, so the three stay equally long.
struct Times {
    std::vector<double> ours, peer, startup;
};

void report(const char* name, const char* oursName, const char* peerName, const Times& t) {
    // The start-up median is taken off the tool's median, not run by run. With ours 2 ms, the tool
    // 12 ms and start-up 4 ms, the ratio is 2 / 8 = 0.25; below 1 means ours is faster. When
    // nothing is left after the subtraction, the ratio is printed as 0.
    const double o = medianOf(t.ours), p = medianOf(t.peer), s = medianOf(t.startup);
    // The iterators are dereferenced in the output, so the list must not be empty; main ensures
    // this with at least one repetition.
    const auto [pmin, pmax] = std::minmax_element(t.peer.begin(), t.peer.end());
    std::printf("%-28s %s %8.3f ms   %s %8.3f ms [%.3f-%.3f], start-up %.3f ms, less start-up %.3f ms   "
                "ratio %.2f\n",
                name, oursName, o, peerName, p, *pmin, *pmax, s, p - s, p - s > 0 ? o / (p - s) : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument, like 0 or a negative one,
    // ends up as a single repetition.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QTemporaryDir dir;
    const QString big = makeArchive(dir.path(), QStringLiteral("big.qvma"), kEntries);
    const QString small = makeArchive(dir.path(), QStringLiteral("small.qvma"), 0);
    const QString out = dir.path() + QStringLiteral("/out");
    std::printf("archive of %d entries and the record; %d repetitions, interleaved\n", kEntries + 1, reps);

    Times byName, listing;
    for (int r = 0; r < reps; ++r) {
        auto ours = [&] {
            byName.ours.push_back(millisOf([&] {
                // A failed read ends the program, so its time never enters the medians.
                if (ArchiveAccess::unzipSingleFilePath(big, out, QLatin1String(kRecord)) != 0) std::abort();
            }));
        };
        auto peer = [&] {
            byName.peer.push_back(millisOf([&] {
                run(QStringLiteral("unzip"), {QStringLiteral("-p"), big, QLatin1String(kRecord)},
                    out + QStringLiteral("/peer.json"));
            }));
            // Timed right after the full run so that both meet much the same machine load. It
            // reads the same record, so the difference reflects mainly the larger archive.
            byName.startup.push_back(millisOf([&] {
                run(QStringLiteral("unzip"), {QStringLiteral("-p"), small, QLatin1String(kRecord)},
                    out + QStringLiteral("/peer-small.json"));
            }));
        };
        // Even repetitions run ours first, odd ones the tool, so neither side always gains from
        // files the other has just brought into the cache.
        if (r % 2) {
            peer();
            ours();
        } else {
            ours();
            peer();
        }

        // Declared outside the timed lambda so that the count can be checked once the clock has
        // stopped.
        size_t listed = 0;
        auto oursList = [&] {
            listing.ours.push_back(millisOf([&] {
                // Turning the result into a list and counting it is part of our measured time. A
                // missing "OffSets" value gives an empty list, so the check below stops the
                // program.
                listed = size_t(ArchiveAccess::unzipGetAllFileOffSet(big)
                                    .value(QStringLiteral("OffSets"))
                                    .toList()
                                    .size());
            }));
            if (listed != size_t(kEntries + 1)) std::abort();
        };
        auto peerList = [&] {
            listing.peer.push_back(millisOf([&] {
                // Without an output path the names go to the null device, so no file writing is
                // added to the tool's time.
                run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), big});
            }));
            listing.startup.push_back(millisOf([&] {
                run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), small});
            }));
        };
        // The same alternation as above, run after the record reads are done, so the two
        // comparisons do not mix within a repetition.
        if (r % 2) {
            peerList();
            oursList();
        } else {
            oursList();
            peerList();
        }
    }
    report("record by name", "ArchiveAccess", "unzip -p", byName);
    report("entries with positions", "ArchiveAccess", "zipinfo -1", listing);
    return 0;
}
