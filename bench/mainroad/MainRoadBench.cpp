// Sheets per minute through the suite's main road, against the shell pipeline a user would script
// instead, on the same sample sheets and the same processors, in one run:
//   ours  the scan daemon's no-device feed (one scan of all the sheets from the scanner's button), the
//         image server with its crop, deskew, orientation and blank-page stages, OCR and the PDF
//         writer, and the registration engine, on a private bus and home; a repetition is timed
//         from the button to the new content in the store;
//   peer  unpaper, then tesseract's text-only PDF per side (OMP_THREAD_LIMIT=1, the sides in
//         parallel), img2pdf for the cleaned page images and qpdf to join the text layers and lay
//         them over the images: one shell pipeline for all the sides of a repetition. The JPEG sides
//         are decoded to grey maps first (unpaper reads no JPEG), timed as part of the peer.
// The peer is told each side's language; the road judges it. Both run pinned to the same processors.
// Repetitions alternate the sides (order swapped each time); median and range are printed. The
// programs' start-up is measured apart: the road's from launch to its connected scanner, once; the
// peer's as the median of five runs of each tool's --version, times the processes of one run.
// The road's stage times come from the daemon's log, stamped as its lines arrive: the device
// hand-off (button to the image server's first page), the image server (OCR and the PDF writer
// included: they run inside its one-page pipeline) and the registration (the last page to the
// stored content). Once a content is stored the registration engine has its recognition stored for
// the search; that recognition (stored content to its end in the store) is counted in the road's
// time that the ratio compares (button to the recognised content), since the peer's pipeline
// includes its text, and the next turn waits for it to end, so that no turn runs beside the work of
// another. The machine's load (/proc/loadavg) is printed at the start and the end.
//
// With --before, a second road from another build's programs (an earlier version, say) runs beside
// the first on a bus and home of its own and takes its turn in every repetition (the three in a
// rotating order), so that a change is measured against its baseline in one run.
//
// mainroad_bench [--sheets S] [--repetitions R] [--cpus N] [--keep DIR] [--before BIN]
//   S sheets of two sides a repetition (default 4, taken in turn from the build's sample sheets), R
//   repetitions (default 5, at least 3), pinned to the first N processors (default 8); BIN the
//   programs' folder of the other build. Exits 0 when it ran, 1 when it cannot run.

#include "QVDBManager/Entities.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/RoadPrograms.h"
#include "qv/bench/RunTimes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <sched.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using Clock = qv::bench::RoadClock;
using qv::bench::secondsSince;

namespace {

[[noreturn]] void cannotRun(const QString& why) {
    qv::bench::cannotRun("mainroad_bench", why);
}

std::optional<QByteArray> run(const QString& program, const QStringList& args, int boundMs = 600000,
                              const QStringList& environment = {}) {
    return qv::bench::runProgram(program, args, boundMs, environment);
}

// One side of a sample sheet: its JPEG and whether its truth is Japanese text.
struct Side {
    QString jpeg;
    bool japanese = false;
};

std::vector<Side> sampleSides() {
    std::vector<Side> sides;
    const QDir dir(QV_SAMPLE_PAGES_DIR);
    for (const QString& name : dir.entryList({"sheet-*.jpg"}, QDir::Files, QDir::Name)) {
        QFile truth(dir.filePath(QString(name).replace(".jpg", ".json")));
        const bool japanese =
            truth.open(QIODevice::ReadOnly) &&
            QJsonDocument::fromJson(truth.readAll()).object().value("script").toString() == "cjk";
        sides.push_back({dir.filePath(name), japanese});
    }
    return sides;
}

// One scan of the road from the button to the new content, with the stages read from the daemon's
// log: the device hand-off (button to the first page handed to the image monitor), the image
// server (to its last page's report; OCR and the PDF writer run inside it) and the registration.
struct Scan {
    double seconds = 0, handOff = 0, imageServer = 0, registration = 0;
    std::optional<double> recognition;
    int pages = 0;
};

std::optional<Scan> scanOnce(qv::bench::RoadPrograms& road) {
    const int before = road.contents();
    const size_t from = road.lines();
    const auto t0 = Clock::now();
    if (!road.pressButton() || !road.waitForContentAfter(before, from, 600000)) return std::nullopt;
    Scan s;
    const auto stored = Clock::now();
    s.seconds = std::chrono::duration<double>(stored - t0).count();
    const auto firstPage = road.find("page 1 is handed to the image monitor", from);
    const auto lastPage = road.find("Received last page info from image monitor", from);
    if (firstPage && lastPage) {
        s.handOff = std::chrono::duration<double>(*firstPage - t0).count();
        s.imageServer = std::chrono::duration<double>(*lastPage - *firstPage).count();
        s.registration = std::chrono::duration<double>(stored - *lastPage).count();
    }
    if (road.waitForNewestFinished(qv::db::QVContentProcessStatus::finished, from, 600000))
        s.recognition = secondsSince(stored);
    // Counted once the road's work is over, so that no program of the benchmark's own runs beside it.
    const auto info = run("pdfinfo", {road.newestPdf()});
    s.pages = info ? QRegularExpression(R"(Pages:\s+(\d+))").match(*info).captured(1).toInt() : 0;
    return s;
}

// The peer's shell pipeline over the sides of one repetition, in `folder`; its page count, or
// nullopt when it failed.
std::optional<int> peerRun(const std::vector<Side>& sides, const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::vector<std::thread> decoders;
    std::vector<bool> decoded(sides.size(), false);
    for (size_t i = 0; i < sides.size(); ++i)
        decoders.emplace_back([&, i] {
            decoded[i] = QImage(sides[i].jpeg)
                             .convertToFormat(QImage::Format_Grayscale8)
                             .save(folder + QString::asprintf("/side-%03zu.pgm", i));
        });
    for (std::thread& t : decoders)
        t.join();
    for (bool ok : decoded)
        if (!ok) return std::nullopt;
    QString script = "set -e\ncd \"$1\"\npids=\n";
    QStringList cleaned, texts;
    for (size_t i = 0; i < sides.size(); ++i) {
        const QString s = QString::asprintf("side-%03zu", i);
        script +=
            QString("( unpaper --overwrite %1.pgm %1-clean.pgm >/dev/null && tesseract %1-clean.pgm "
                    "%1-text -l %2 --dpi 300 -c textonly_pdf=1 pdf 2>/dev/null ) &\npids=\"$pids $!\"\n")
                .arg(s, sides[i].japanese ? "jpn" : "eng");
        cleaned << s + "-clean.pgm";
        texts << s + "-text.pdf";
    }
    script += "for p in $pids; do wait $p; done\n";
    script += "img2pdf --imgsize 300dpi " + cleaned.join(' ') + " -o images.pdf\n";
    script += "qpdf --empty --pages " + texts.join(' ') + " -- text.pdf\n";
    script += "qpdf images.pdf --overlay text.pdf -- out.pdf\n";
    QStringList environment = QProcess::systemEnvironment();
    environment << "OMP_THREAD_LIMIT=1";
    if (!run("bash", {"-c", script, "peer", folder}, 600000, environment)) return std::nullopt;
    const auto info = run("pdfinfo", {folder + "/out.pdf"});
    if (!info) return std::nullopt;
    return QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(*info)).captured(1).toInt();
}

void printSpread(const char* name, const std::vector<double>& v, const char* unit) {
    const qv::bench::Spread s = qv::bench::spreadOf(v);
    std::printf("%-46s median %8.3f %s  (range %.3f .. %.3f, %zu runs)\n", name, s.median, unit, s.low,
                s.high, s.count);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int sheets = 4, repetitions = 5, cpus = 8;
    QString keep, beforeBin;
    for (int i = 1; i < argc; ++i) {
        const QString a = argv[i];
        const QString v = i + 1 < argc ? argv[i + 1] : QString();
        if (a == "--sheets")
            sheets = v.toInt(), ++i;
        else if (a == "--repetitions")
            repetitions = v.toInt(), ++i;
        else if (a == "--cpus")
            cpus = v.toInt(), ++i;
        else if (a == "--keep")
            keep = v, ++i;
        else if (a == "--before")
            beforeBin = QDir(v).absolutePath(), ++i;
        else
            cannotRun("unknown option " + a + " (see the head of MainRoadBench.cpp)");
    }
    if (sheets < 1 || repetitions < 3 || cpus < 1)
        cannotRun("--sheets needs 1 or more, --repetitions 3 or more, --cpus 1 or more");
    for (const char* tool : {"unpaper", "tesseract", "img2pdf", "qpdf", "pdfinfo", "sqlite3"})
        if (!run(tool, {"--version"}, 60000) && !run(tool, {"-v"}, 60000))
            cannotRun(QString("%1 is missing (./scripts/setup.sh installs it)").arg(tool));

    // Both sides on the same processors: the children inherit the mask.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    const int online = int(std::thread::hardware_concurrency());
    for (int c = 0; c < std::min(cpus, online); ++c)
        CPU_SET(c, &mask);
    if (::sched_setaffinity(0, sizeof mask, &mask) != 0) cannotRun("cannot pin to the first processors");

    const std::vector<Side> samples = sampleSides();
    if (samples.size() < 2 || samples.size() % 2) cannotRun("no sample sheets in " QV_SAMPLE_PAGES_DIR);
    std::vector<Side> sides;
    std::vector<std::pair<QString, QString>> fed;
    for (int s = 0; s < sheets; ++s) {
        const size_t k = size_t(s) % (samples.size() / 2);
        sides.push_back(samples[2 * k]);
        sides.push_back(samples[2 * k + 1]);
        fed.emplace_back(samples[2 * k].jpeg, samples[2 * k + 1].jpeg);
    }

    QTemporaryDir tmp(QDir::tempPath() + "/qvmainroad.XXXXXX");
    if (!tmp.isValid()) cannotRun("no temporary folder");
    const QString root = keep.isEmpty() ? tmp.path() : QDir(keep).absolutePath();
    QDir().mkpath(root);

    qv::bench::RoadPrograms road(root + "/ours", "mainroad_bench");
    const auto roadStart = road.start();
    if (!roadStart)
        cannotRun("the scan daemon did not connect its no-device scanner (log in " + root + "/ours)");
    road.feed(fed);
    std::unique_ptr<qv::bench::RoadPrograms> before;
    if (!beforeBin.isEmpty()) {
        if (!QFileInfo(beforeBin + "/QvhResident").isExecutable())
            cannotRun("no QvhResident in " + beforeBin);
        before = std::make_unique<qv::bench::RoadPrograms>(root + "/before", "mainroad_bench", beforeBin);
        if (!before->start())
            cannotRun("the other build's scan daemon did not connect its scanner (log in " + root +
                      "/before)");
        before->feed(fed);
    }

    struct RoadTimes {
        std::vector<double> total, handOff, imageServer, registration, recognition, recognised;
        int pages = 0;
    } oursTimes, beforeTimes;
    std::vector<double> peer;
    int peerPages = 0, failed = 0;
    auto scanRoad = [&](qv::bench::RoadPrograms& programs, RoadTimes& times, const char* name, int r) {
        const auto s = scanOnce(programs);
        if (!s) {
            ++failed;
            std::fprintf(stderr, "%s: repetition %d failed (log in %s/%s)\n", name, r + 1, qPrintable(root),
                         name);
            return;
        }
        times.total.push_back(s->seconds);
        times.pages = s->pages;
        if (s->imageServer > 0) {
            times.handOff.push_back(s->handOff);
            times.imageServer.push_back(s->imageServer);
            times.registration.push_back(s->registration);
        }
        if (s->recognition) {
            times.recognition.push_back(*s->recognition);
            times.recognised.push_back(s->seconds + *s->recognition);
        } else {
            ++failed;
            std::fprintf(stderr, "%s: repetition %d, the recognition after storing did not end\n", name,
                         r + 1);
        }
        std::fprintf(stderr, "%s: repetition %d, %.2f s\n", name, r + 1, s->seconds);
    };
    const std::string loadBefore = qv::bench::machineLoad();
    const int turns = before ? 3 : 2;
    for (int r = 0; r < repetitions; ++r) {
        for (int turn = 0; turn < turns; ++turn) {
            // Ours, the peer and the other build by turns, the first of a repetition rotating.
            const int who = (turn + r) % turns;
            if (who == 0) {
                scanRoad(road, oursTimes, "ours", r);
            } else if (who == 2) {
                scanRoad(*before, beforeTimes, "before", r);
            } else {
                const auto t0 = Clock::now();
                const auto pages = peerRun(sides, root + "/peer");
                if (!pages) {
                    ++failed;
                    std::fprintf(stderr, "peer: repetition %d failed\n", r + 1);
                    continue;
                }
                peer.push_back(secondsSince(t0));
                peerPages = *pages;
                std::fprintf(stderr, "peer: repetition %d, %.2f s\n", r + 1, peer.back());
            }
        }
    }

    // The peer's process start-up: the median of five runs of each tool's --version, paid once a
    // process; a repetition starts unpaper and tesseract once a side, img2pdf once, qpdf twice.
    auto startUp = [](const QString& program) {
        std::vector<double> t;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            run(program, {"--version"}, 60000);
            t.push_back(secondsSince(t0));
        }
        return qv::bench::spreadOf(t).median;
    };
    const double unpaperStart = startUp("unpaper"), tesseractStart = startUp("tesseract"),
                 img2pdfStart = startUp("img2pdf"), qpdfStart = startUp("qpdf");
    const double peerStartUps =
        double(sides.size()) * (unpaperStart + tesseractStart) + img2pdfStart + 2 * qpdfStart;

    std::printf("\n%d sheets (%zu sides) a repetition, %d repetitions interleaved, pinned to %d processors\n",
                sheets, sides.size(), repetitions, std::min(cpus, online));
    std::printf("machine load (1, 5, 15 min): %s at the start, %s at the end\n", loadBefore.c_str(),
                qv::bench::machineLoad().c_str());
    std::printf("pages out: ours %d (blank sides removed), peer %d\n", oursTimes.pages, peerPages);
    printSpread("ours: button to recognised content", oursTimes.recognised, "s");
    printSpread("peer: pipeline run (start-ups included)", peer, "s");
    printSpread("ours: button to stored content", oursTimes.total, "s");
    printSpread("ours: device hand-off", oursTimes.handOff, "s");
    printSpread("ours: image server (framework, OCR, PDF)", oursTimes.imageServer, "s");
    printSpread("ours: registration", oursTimes.registration, "s");
    printSpread("ours: recognition after storing", oursTimes.recognition, "s");
    if (before) {
        std::printf("before (%s): pages out %d\n", qPrintable(beforeBin), beforeTimes.pages);
        printSpread("before: button to recognised content", beforeTimes.recognised, "s");
        printSpread("before: button to stored content", beforeTimes.total, "s");
        printSpread("before: device hand-off", beforeTimes.handOff, "s");
        printSpread("before: image server (framework, OCR, PDF)", beforeTimes.imageServer, "s");
        printSpread("before: recognition after storing", beforeTimes.recognition, "s");
        const double b = qv::bench::spreadOf(beforeTimes.recognised).median,
                     a = qv::bench::spreadOf(oursTimes.recognised).median;
        if (a > 0 && b > 0)
            std::printf("%-46s before %.3f s, ours %.3f s, %.3f (before / ours; above 1 ours is faster)\n",
                        "seconds per duplex sheet, before and ours", b / sheets, a / sheets, b / a);
    }
    const double o = qv::bench::spreadOf(oursTimes.recognised).median, p = qv::bench::spreadOf(peer).median;
    if (o > 0 && p > 0) {
        std::printf("%-46s ours %.2f, peer %.2f\n", "sheets per minute", sheets * 60.0 / o,
                    sheets * 60.0 / p);
        std::printf("%-46s ours %.3f s, peer %.3f s\n", "seconds per duplex sheet", o / sheets, p / sheets);
        std::printf("%-46s %.3f s a repetition (the sides' processes in parallel: %.3f s of it on the "
                    "critical path)\n",
                    "peer: process start-ups (sum)", peerStartUps,
                    unpaperStart + tesseractStart + img2pdfStart + 2 * qpdfStart);
        std::printf("%-46s unpaper %.1f ms, tesseract %.1f ms, img2pdf %.1f ms, qpdf %.1f ms\n",
                    "peer: start-up of one process (median of 5)", unpaperStart * 1000, tesseractStart * 1000,
                    img2pdfStart * 1000, qpdfStart * 1000);
        std::printf("%-46s %.3f s (once, not in the repetitions)\n",
                    "ours: start-up to the connected scanner", *roadStart);
        std::printf("%-46s %.3f (peer time / ours, the recognition after storing counted in; above 1 ours "
                    "is faster)\n",
                    "ratio", p / o);
    }
    if (failed) std::printf("failed repetitions: %d\n", failed);
    if (!keep.isEmpty()) std::printf("logs and outputs kept in %s\n", qPrintable(root));
    return 0;
}
