// How good the stored PDF is on pages that look like real scans, against the tools a user would script
// instead, in one run:
//   ours      the suite's road: the scan daemon's no-device feed (one scan a sheet of two sides), the
//             image server with its crop, deskew, orientation and blank-page plug-ins, OCR, the PDF
//             writer and the registration engine, on a private bus and home;
//   tesseract tesseract alone, a PDF per page;
//   unpaper   unpaper (its default deskew, border and blank filters), then tesseract;
//   ocrmypdf  OCRmyPDF --deskew --rotate-pages --clean.
// The peers are told each page's language (and vertical setting); the road decides for itself.
// OCRmyPDF, the peer of the speed goal, takes the pages sheet by sheet in turn with the road: for each
// sheet the road scans its two sides and OCRmyPDF reads the same two pages in two processes at once
// (the road reads a sheet's two sides on a thread each), the order of the two swapped every sheet;
// pages per minute come from the median time of a sheet on each side. tesseract and unpaper run
// before, `jobs` processes at a time.
// Every output page is read back with pdftotext and rendered with pdftoppm, and measured with the
// scorer (testing/quality). A page a side refuses or loses counts as failed: all its text wrong,
// turned wrong, its skew uncorrected, no paper cropped.
//
// quality_bench [--pages N] [--jobs J] [--seed S] [--keep DIR]
//   N pages (default 120, at least 2, even), J parallel peer processes (default: all cores), pages
//   from seed S; --keep DIR keeps pages and outputs in DIR. Exits 0 when it ran (whatever the
//   figures), 1 when it cannot run.

#include "qv/bench/RoadPrograms.h"
#include "qv/pagegen/ScanPage.h"
#include "qv/quality/Score.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace qv;
using Clock = bench::RoadClock;
using bench::secondsSince;

namespace {

constexpr double kA4WidthMm = 8.27 * 25.4, kA4HeightMm = 11.69 * 25.4;
const char* const kSides[] = {"ours", "tesseract", "unpaper+tesseract", "ocrmypdf"};
constexpr int kSideCount = 4;

[[noreturn]] void cannotRun(const QString& why) {
    bench::cannotRun("quality_bench", why);
}

std::optional<QByteArray> run(const QString& program, const QStringList& args, int boundMs = 300000,
                              const QStringList& environment = {}) {
    return bench::runProgram(program, args, boundMs, environment);
}

// Runs `work(i)` for i in [0, count) on `jobs` threads.
template <class F> void parallel(int count, int jobs, F work) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, jobs); ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < count;)
                work(i);
        });
    for (auto& t : threads)
        t.join();
}

struct Truth {
    pagegen::ScanKind kind;
    std::string text, language;
    bool vertical = false, blank = false;
    int turn = 0;
    double skew = 0;
};

// What one side made of one page.
struct Outcome {
    bool failed = true; // refused, lost or unreadable
    bool kept = false;  // a page in the output (false: removed as blank)
    std::string text;
    bool linesFound = false;
    double residualSkew = 0;
    int turn = -1;
    double overlap = 0, bed = 0;
};

// Reads back page `n` (from 1) of a PDF: its text, and its image's skew, turn and crop.
Outcome readBack(const QString& pdf, int n, const Truth& truth, const QString& scratch) {
    Outcome o;
    const QString page = QString::number(n);
    const auto text = run("pdftotext", {"-f", page, "-l", page, "-enc", "UTF-8", pdf, "-"});
    const auto info = run("pdfinfo", {"-f", page, "-l", page, pdf});
    if (!text || !info) return o;
    const QRegularExpressionMatch size =
        QRegularExpression(R"(size:\s+([\d.]+) x ([\d.]+) pts)").match(QString::fromUtf8(*info));
    if (!size.hasMatch()) return o;
    if (!run("pdftoppm", {"-f", page, "-l", page, "-r", "150", "-gray", "-singlefile", pdf, scratch}))
        return o;
    const quality::Grey grey = quality::readPnm((scratch + ".pgm").toStdString());
    QFile::remove(scratch + ".pgm");
    if (grey.pixels.empty()) return o;
    o.failed = false;
    o.kept = true;
    o.text = text->toStdString();
    const quality::TextLines lines = quality::measureLines(grey);
    o.linesFound = lines.found;
    o.residualSkew = std::abs(lines.skewDeg);
    const bool textKind = truth.kind == pagegen::ScanKind::English ||
                          truth.kind == pagegen::ScanKind::JapaneseHorizontal ||
                          truth.kind == pagegen::ScanKind::JapaneseVertical;
    if (textKind) o.turn = quality::measureTurn(grey, truth.vertical);
    o.overlap = quality::paperOverlap(size.captured(1).toDouble() * 25.4 / 72,
                                      size.captured(2).toDouble() * 25.4 / 72, kA4WidthMm, kA4HeightMm);
    o.bed = quality::bedLeft(grey);
    return o;
}

QString tesseractLanguage(const Truth& t) {
    if (t.language != "ja") return "eng";
    return t.vertical ? "jpn_vert" : "jpn";
}

// ---- the suite's road ----

class Road {
public:
    explicit Road(const QString& root) : programs_(root, "quality_bench"), root_(root) {}

    // Starts the engine and the daemon; false when the daemon does not connect its scanner.
    bool start() { return programs_.start().has_value(); }

    // One sheet: its sides scanned, registered and read back; both outcomes. *scanned: the seconds
    // from the button to the stored content.
    std::pair<Outcome, Outcome> scanSheet(int sheet, const QString& front, const QString& back,
                                          const Truth& tf, const Truth& tb, double* scanned) {
        programs_.feed({{front, back}});
        const int before = programs_.contents();
        const size_t from = programs_.lines();
        Outcome a, b;
        const auto t0 = Clock::now();
        // A scan that ends with an error stores nothing: its pages failed.
        const bool stored = programs_.pressButton() && programs_.waitForContentAfter(before, from, 180000);
        *scanned = secondsSince(t0);
        if (!stored) return {a, b};
        const QString pdf = programs_.newestPdf();
        if (pdf.isEmpty()) return {a, b};
        const auto info = run("pdfinfo", {pdf});
        const int pages = info ? QRegularExpression(R"(Pages:\s+(\d+))").match(*info).captured(1).toInt() : 0;
        const QString scratch = root_ + "/page-" + QString::number(sheet);
        if (pages >= 2) {
            a = readBack(pdf, 1, tf, scratch);
            b = readBack(pdf, 2, tb, scratch);
        } else if (pages == 1) {
            // One side was removed as blank. Beside a blank side, the kept page is the text side when it
            // shows lines of text; else it is the side whose text it reads closer.
            Outcome kept = readBack(pdf, 1, tf, scratch);
            bool front;
            if (tf.blank != tb.blank) {
                front = kept.linesFound == !tf.blank;
            } else {
                const auto ef = quality::scoreText(tf.text, kept.text, tf.language == "ja").charErrors;
                const auto eb = quality::scoreText(tb.text, kept.text, tb.language == "ja").charErrors;
                front = ef <= eb;
            }
            Outcome removed;
            removed.failed = kept.failed;
            if (front) {
                a = kept;
                b = removed;
            } else {
                b = readBack(pdf, 1, tb, scratch); // measured as the back's kind
                a = removed;
            }
        }
        return {a, b};
    }

private:
    bench::RoadPrograms programs_;
    QString root_;
};

// ---- figures ----

struct Figure {
    std::string name;
    double values[kSideCount];
    bool lowerIsBetter;
    bool valid[kSideCount] = {true, true, true, true};
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(p * v.size())) - (p > 0 ? 1 : 0))];
}

void print(const Figure& f) {
    std::printf("%-44s", f.name.c_str());
    double best = NAN;
    for (int s = 0; s < kSideCount; ++s) {
        if (f.valid[s] && std::isfinite(f.values[s]))
            std::printf("  %s %9.4f", kSides[s], f.values[s]);
        else
            std::printf("  %s %9s", kSides[s], "n/a");
        if (s > 0 && f.valid[s] && std::isfinite(f.values[s]))
            best = std::isnan(best)
                       ? f.values[s]
                       : (f.lowerIsBetter ? std::min(best, f.values[s]) : std::max(best, f.values[s]));
    }
    if (f.valid[0] && std::isfinite(f.values[0]) && std::isfinite(best) && best != 0)
        std::printf("  ratio %.3f\n", f.values[0] / best);
    else
        std::printf("  ratio n/a\n");
}

} // namespace

// The pages as sheets of two sides, each page once. A sheet is read in its front's language (the back
// follows the front unless the front is blank), so a side's partner is the next page of its own
// language or a blank one: no page is read in a language that is not its own.
std::vector<std::pair<int, int>> sheetsOf(const std::vector<Truth>& truth) {
    const int count = int(truth.size()) / 2 * 2;
    std::vector<bool> used(size_t(count), false);
    std::vector<std::pair<int, int>> sheets;
    for (int n = 0; n < count; ++n) {
        if (used[size_t(n)]) continue;
        used[size_t(n)] = true;
        int partner = -1;
        for (int m = n + 1; m < count && partner < 0; ++m)
            if (!used[size_t(m)] &&
                (truth[size_t(m)].blank || truth[size_t(m)].language == truth[size_t(n)].language))
                partner = m;
        for (int m = n + 1; m < count && partner < 0; ++m)
            if (!used[size_t(m)]) partner = m;
        if (partner < 0) break;
        used[size_t(partner)] = true;
        sheets.emplace_back(n, partner);
    }
    return sheets;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int count = 120, jobs = int(std::thread::hardware_concurrency());
    uint32_t seed = 1;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString a = argv[i];
        const QString v = i + 1 < argc ? argv[i + 1] : QString();
        if (a == "--pages")
            count = v.toInt(), ++i;
        else if (a == "--jobs")
            jobs = v.toInt(), ++i;
        else if (a == "--seed")
            seed = v.toUInt(), ++i;
        else if (a == "--keep")
            keep = v, ++i;
        else
            cannotRun("unknown option " + a + " (see the head of QualityBench.cpp)");
    }
    if (count < 2 || count % 2 || jobs < 1)
        cannotRun("--pages needs an even count of 2 or more, --jobs 1 or more");
    for (const char* tool :
         {"tesseract", "unpaper", "ocrmypdf", "pdftotext", "pdftoppm", "pdfinfo", "sqlite3"})
        if (!run(tool, {"--version"}, 60000) && !run(tool, {"-v"}, 60000))
            cannotRun(QString("%1 is missing (./scripts/setup.sh installs it)").arg(tool));

    QTemporaryDir tmp(QDir::tempPath() + "/qvquality.XXXXXX");
    if (!tmp.isValid()) cannotRun("no temporary folder");
    const QString root = keep.isEmpty() ? tmp.path() : QDir(keep).absolutePath();
    QDir().mkpath(root + "/pages");
    for (const char* side : kSides)
        QDir().mkpath(root + "/" + side);

    // The pages, made on all cores.
    std::vector<Truth> truth(static_cast<size_t>(count));
    std::atomic<bool> madeAll{true};
    parallel(count, jobs, [&](int n) {
        const auto layout = pagegen::scanLayout(pagegen::scanKindOfPage(n), seed + uint32_t(n));
        std::string error;
        const auto page = pagegen::renderScan(layout, &error);
        char stem[32];
        std::snprintf(stem, sizeof stem, "/pages/scan-%03d", n);
        if (!page || !pagegen::writeScan(*page, (root + stem).toStdString(), &error)) {
            std::fprintf(stderr, "page %d: %s\n", n, error.c_str());
            madeAll = false;
            return;
        }
        truth[size_t(n)] = {layout.kind, page->text,  page->language, page->vertical,
                            page->blank, layout.turn, layout.skewDeg};
    });
    if (!madeAll) cannotRun("the pages could not be made");
    auto pagePath = [&](int n) { return root + QString::asprintf("/pages/scan-%03d.jpg", n); };
    std::printf("%d pages, %d parallel peer processes, seed %u\n", count, jobs, seed);

    std::vector<std::vector<Outcome>> out(kSideCount, std::vector<Outcome>(static_cast<size_t>(count)));
    double seconds[kSideCount] = {};
    QStringList oneThread = QProcess::systemEnvironment();
    oneThread << "OMP_THREAD_LIMIT=1";

    // The peers, one process (chain) a page, `jobs` at a time.
    auto peer = [&](int side, auto&& make) {
        const auto t0 = Clock::now();
        parallel(count, jobs, [&](int n) {
            const QString stem = root + "/" + kSides[side] + QString::asprintf("/scan-%03d", n);
            if (make(n, stem))
                out[size_t(side)][size_t(n)] = readBack(stem + ".pdf", 1, truth[size_t(n)], stem + "-read");
        });
        seconds[side] = secondsSince(t0);
        std::fprintf(stderr, "%s: %d pages in %.1f s\n", kSides[side], count, seconds[side]);
    };
    peer(1, [&](int n, const QString& stem) {
        return run("tesseract", {pagePath(n), stem, "-l", tesseractLanguage(truth[size_t(n)]), "pdf"}, 300000,
                   oneThread)
            .has_value();
    });
    peer(2, [&](int n, const QString& stem) {
        // unpaper reads no JPEG: the page is decoded to a grey map first, as a script would.
        if (!QImage(pagePath(n)).convertToFormat(QImage::Format_Grayscale8).save(stem + "-in.pgm"))
            return false;
        return run("unpaper", {"--overwrite", stem + "-in.pgm", stem + ".pgm"}, 300000, oneThread) &&
               run("tesseract",
                   {stem + ".pgm", stem, "--dpi", "300", "-l", tesseractLanguage(truth[size_t(n)]), "pdf"},
                   300000, oneThread);
    });
    auto ocrmypdf = [&](int n) {
        const QString stem = root + "/" + kSides[3] + QString::asprintf("/scan-%03d", n);
        return run("ocrmypdf",
                   {"--deskew", "--rotate-pages", "--clean", "--jobs", "1", "--output-type", "pdf",
                    "--optimize", "0", "-l", tesseractLanguage(truth[size_t(n)]), pagePath(n), stem + ".pdf"},
                   600000, oneThread)
            .has_value();
    };
    auto ocrmypdfReadBack = [&](int n) {
        const QString stem = root + "/" + kSides[3] + QString::asprintf("/scan-%03d", n);
        out[3][size_t(n)] = readBack(stem + ".pdf", 1, truth[size_t(n)], stem + "-read");
    };
    QDir().mkpath(root + "/" + kSides[3]);

    // Ours and OCRmyPDF, sheet by sheet in turn: one scan a sheet, as the daemon takes them, and the
    // same two pages through OCRmyPDF in two processes. A sheet is timed on each side without the
    // reading back.
    std::vector<double> sheetSeconds[kSideCount];
    {
        Road road(root + "/ours");
        const bool started = road.start();
        if (!started)
            std::fprintf(stderr,
                         "quality_bench: the scan daemon did not connect its no-device scanner; every page "
                         "of the road counts as failed\n");
        const auto sheets = sheetsOf(truth);
        for (size_t s = 0; s < sheets.size(); ++s) {
            const auto [front, back] = sheets[s];
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (s % 2 == 0)) {
                    if (!started) continue;
                    double scanned = 0;
                    auto [f, b] = road.scanSheet(int(s), pagePath(front), pagePath(back),
                                                 truth[size_t(front)], truth[size_t(back)], &scanned);
                    sheetSeconds[0].push_back(scanned);
                    out[0][size_t(front)] = f;
                    out[0][size_t(back)] = b;
                } else {
                    const auto t0 = Clock::now();
                    bool backRead = false;
                    std::thread other([&] { backRead = ocrmypdf(back); });
                    const bool frontRead = ocrmypdf(front);
                    other.join();
                    sheetSeconds[3].push_back(secondsSince(t0));
                    if (frontRead) ocrmypdfReadBack(front);
                    if (backRead) ocrmypdfReadBack(back);
                }
            }
            std::fprintf(stderr, "ours and ocrmypdf: sheet %zu of %zu\n", s + 1, sheets.size());
        }
    }

    // Start-up of each peer's process, measured apart: the median of five runs of a trivial call.
    auto startUp = [&](const QString& program, const QStringList& args) {
        std::vector<double> t;
        for (int r = 0; r < 5; ++r) {
            const auto t0 = Clock::now();
            run(program, args, 60000, oneThread);
            t.push_back(secondsSince(t0) * 1000);
        }
        return percentile(t, 0.5);
    };
    const double tesseractStart = startUp("tesseract", {"--version"}),
                 unpaperStart = startUp("unpaper", {"--version"}),
                 ocrmypdfStart = startUp("ocrmypdf", {"--version"});

    // The figures, per kind and side.
    std::printf("\n%-44s  one column per side: ours, then the peers; ratio = ours / best peer\n", "figure");
    for (pagegen::ScanKind kind : pagegen::kScanKinds) {
        const std::string k = pagegen::scanKindName(kind);
        const bool text = kind != pagegen::ScanKind::Blank;
        const bool lines = text && kind != pagegen::ScanKind::NearBlank;
        Figure cer{k + " character error rate", {}, true}, wer{k + " word error rate", {}, true},
            orient{k + " orientation right", {}, false},
            skewMedian{k + " residual skew median (deg)", {}, true},
            skewP95{k + " residual skew p95 (deg)", {}, true}, overlap{k + " paper box overlap", {}, false},
            bed{k + " dark bed left", {}, true}, failed{k + " pages failed", {}, true};
        for (int s = 0; s < kSideCount; ++s) {
            size_t errors = 0, chars = 0, wordErrors = 0, words = 0, right = 0, textPages = 0, fails = 0,
                   kept = 0;
            std::vector<double> skews;
            double overlapSum = 0, bedSum = 0;
            for (int n = 0; n < count; ++n) {
                const Truth& t = truth[size_t(n)];
                if (t.kind != kind) continue;
                const Outcome& o = out[size_t(s)][size_t(n)];
                fails += o.failed;
                const auto score =
                    quality::scoreText(t.text, o.failed ? std::string() : o.text, t.language == "ja");
                errors += score.charErrors;
                chars += score.chars;
                wordErrors += score.wordErrors;
                words += score.words;
                ++textPages;
                right += !o.failed && o.kept && o.turn == 0;
                if (!o.failed && o.kept) {
                    ++kept;
                    overlapSum += o.overlap;
                    bedSum += o.bed;
                    if (o.linesFound) skews.push_back(o.residualSkew);
                } else if (lines) {
                    skews.push_back(std::abs(t.skew)); // not deskewed
                }
            }
            cer.values[s] = chars ? double(errors) / chars : NAN;
            wer.values[s] = words ? double(wordErrors) / words : NAN;
            orient.values[s] = textPages ? double(right) / textPages : NAN;
            skewMedian.values[s] = percentile(skews, 0.5);
            skewP95.values[s] = percentile(skews, 0.95);
            overlap.values[s] = kept ? overlapSum / kept : 0;
            bed.values[s] = kept ? bedSum / kept : NAN;
            failed.values[s] = double(fails);
        }
        if (text) {
            print(cer);
            if (kind == pagegen::ScanKind::English) print(wer);
        }
        if (lines) {
            print(orient);
            print(skewMedian);
            print(skewP95);
        }
        print(overlap);
        print(bed);
        print(failed);
    }
    // Blank pages over the whole set: a removed page is a side's call "blank".
    Figure precision{"all blank-page precision", {}, false}, recall{"all blank-page recall", {}, false},
        textLost{"all text pages removed as blank", {}, true}, ppm{"all pages per minute", {}, false};
    for (int s = 0; s < kSideCount; ++s) {
        size_t removedBlank = 0, removed = 0, blanks = 0, lost = 0;
        for (int n = 0; n < count; ++n) {
            const Outcome& o = out[size_t(s)][size_t(n)];
            const bool isRemoved = !o.failed && !o.kept;
            removed += isRemoved;
            removedBlank += isRemoved && truth[size_t(n)].blank;
            blanks += truth[size_t(n)].blank;
            lost += isRemoved && !truth[size_t(n)].blank;
        }
        precision.values[s] = removed ? double(removedBlank) / removed : NAN;
        recall.values[s] = blanks ? double(removedBlank) / blanks : NAN;
        textLost.values[s] = double(lost);
        // The road and OCRmyPDF by their median sheet, the other peers by their wall time.
        const double sheet = sheetSeconds[s].empty() ? 0 : percentile(sheetSeconds[s], 0.5);
        if (s == 0 || s == 3) seconds[s] = sheet * double(count) / 2;
        ppm.values[s] = seconds[s] > 0 ? count * 60.0 / seconds[s] : NAN;
    }
    print(precision);
    print(recall);
    print(textLost);
    print(ppm);
    std::printf(
        "%-44s  tesseract %.1f ms, unpaper %.1f ms, ocrmypdf %.1f ms (each page pays it once a process)\n",
        "peer process start-up (median of 5)", tesseractStart, unpaperStart, ocrmypdfStart);
    std::printf("%-44s  tesseract %.1f s, unpaper %.1f s on %d processes\n", "peer wall time", seconds[1],
                seconds[2], jobs);
    for (int s : {0, 3}) {
        const auto& v = sheetSeconds[s];
        std::printf("%-44s  %s median %.3f s (range %.3f .. %.3f, %zu sheets, interleaved)\n",
                    "seconds a sheet of two pages", kSides[s], v.empty() ? NAN : percentile(v, 0.5),
                    v.empty() ? NAN : *std::min_element(v.begin(), v.end()),
                    v.empty() ? NAN : *std::max_element(v.begin(), v.end()), v.size());
    }
    if (!keep.isEmpty()) std::printf("pages and outputs kept in %s\n", qPrintable(root));
    return 0;
}
