// How good the stored PDF is on pages that look like real scans, against the tools a user would script
// instead, in one run:
//   ours      the suite's road: the scan daemon's no-device feed (one scan a sheet of two sides), the
//             image server with its crop, deskew, orientation and blank-page plug-ins, OCR, the PDF
//             writer and the registration engine, on a private bus and home;
//   tesseract tesseract alone, a PDF per page;
//   unpaper   unpaper (its default deskew, border and blank filters), then tesseract;
//   ocrmypdf  OCRmyPDF --deskew --rotate-pages --clean;
//   road+tesseract the same road with the engine loader taken from its library folder, so that the
//             OCR wrapper reads Japanese pages with the outside engine over tesseract as it does when
//             the own engine cannot start: the road's figures before its own engine.
//   road-no-plug-in the same road with the engine loader's settings (ocrloader.plist, in a library
//             folder of its own) switching the region-recognition plug-in off (Use_ExtOcr 0);
//   road-no-module  the same road with a library folder whose Japanese dictionary profile
//             (glyphread-dic/Dicpath.prf) names no language dictionary, so that the own engine reads
//             without its language module. The two run with --road-only too: ours as shipped against
//             ours with one correction step off, on the same pages; the Japanese kinds' character
//             errors of the three are printed with each step's gain.
// The peers are told each page's language (and vertical setting); the road decides for itself.
// OCRmyPDF, the peer of the speed goal, takes the pages sheet by sheet in turn with the road: for each
// sheet the road scans its two sides and OCRmyPDF reads the same two pages in two processes at once
// (the road reads a sheet's two sides on a thread each), the order of the two swapped every sheet;
// pages per minute come from the median time of a sheet on each side. tesseract and unpaper run
// before, `jobs` processes at a time.
// Every output page is read back with pdftotext and rendered with pdftoppm, and measured with the
// scorer (testing/quality). A page a side refuses or loses counts as failed: all its text wrong,
// turned wrong, its skew uncorrected, no paper cropped.
// The pages carry what real scans carry (testing/pagegen's realScanLayout): colour and grey JPEG at
// quality 70 to 90, lamp falloff, a dark bed, 0 to 5 degrees of skew in all four turns, blur and
// noise, serif and sans faces at 9 to 12 pt (vertical Japanese at 10 and 11 pt), English pages in
// colour, near-blank pages of one word or one line. Of the road it also prints what only it has: the
// orientation by the paper's turn, the pages read and stored in their language, colour pages kept in
// colour, black-and-white pages stored with one bit, the Japanese phrases pdftotext finds, and a table
// of each page's decisions (from the image server's decision lines) beside its truth.
//
// Recognition alone, for the Japanese kinds: each Japanese page as 8-bit grey at 300 dpi, read by the
// suite's own engine through its loader (ocrloader_ExecRecognition, in this process, one thread,
// started once before), by the same engine without its language module (a copy of the loader and
// engine from road-no-module's library folder, started beside it) and, unless --road-only, by
// tesseract jpn or jpn_vert (one thread, the median start-up of a process that loads the same
// language apart), by turns, page after page.
//
// Two sets of pages: the text set (the default; testing/pagegen's textSetLayout) of grey JPEG pages
// of English in several faces and sizes, Japanese rows and columns in one or two blocks, Chinese,
// Korean, and Japanese rows with Latin words, each kind in the four turns, the pages in turn as the
// sides of sheets whatever their scripts; and the real set (--set real) described above, with blank
// and near-blank sides, its sheets paired by language. Per kind it prints besides the share of pages
// read in the language of their script (the engine of the script reads them) and the reading order
// kept (the share of truth lines whose successor follows them in the text).
//
// quality_bench [--pages N] [--jobs J] [--seed S] [--keep DIR] [--road-only] [--set text|real]
//   N pages (default 120, at least 2, even), J parallel peer processes (default: all cores), pages
//   from seed S; --keep DIR keeps pages and outputs in DIR; --road-only runs the road alone (the
//   peers' columns print n/a). Exits 0 when it ran (whatever the figures), 1 when it cannot run.

#include "ocrloader/OcrLoader.h"
#include "qv/bench/RoadPrograms.h"
#include "qv/pagegen/ScanPage.h"
#include "qv/quality/Score.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <functional>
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
const char* const kSides[] = {"ours",           "tesseract",       "unpaper+tesseract", "ocrmypdf",
                              "road+tesseract", "road-no-plug-in", "road-no-module"};
constexpr int kSideCount = 7;
// The road once more with its OCR wrapper's own engine taken away: the outside engine over tesseract
// reads every page, Japanese included.
constexpr int kRoadOutside = 4;
// The road once more with the own engine's region-recognition plug-in off: not a peer.
constexpr int kRoadNoPlugin = 5;
// The road once more with the own engine's language module off: not a peer.
constexpr int kRoadNoModule = 6;
bool IsPeer(int side) {
    return side > 0 && side != kRoadNoPlugin && side != kRoadNoModule;
}
bool IsRoad(int side) {
    return side == 0 || side == kRoadOutside || side == kRoadNoPlugin || side == kRoadNoModule;
}

[[noreturn]] void cannotRun(const QString& why) {
    bench::cannotRun("quality_bench", why);
}

std::optional<QByteArray> run(const QString& program, const QStringList& args, int boundMs = 300000,
                              const QStringList& environment = {}) {
    return bench::runProgram(program, args, boundMs, environment);
}

// ---- the road's library folders ----

QDir builtLibraries() {
    return QDir(QFileInfo(QStringLiteral(QV_BIN_DIR)).absolutePath() + "/lib");
}

// Fills `folder` with links to every entry of `from` but those named in `except`.
void linkEntries(const QDir& from, const QString& folder, const QStringList& except) {
    if (!QDir().mkpath(folder)) cannotRun("the library folder " + folder + " cannot be made");
    for (const QString& entry : from.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!except.contains(entry) && !QFile::link(from.filePath(entry), folder + "/" + entry))
            cannotRun("the library folder " + folder + " cannot hold a link to " + entry);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        cannotRun("cannot write " + path);
}

// The road's libraries with the engine loader taken away: the OCR wrapper reads with the outside
// engine.
QString librariesWithoutLoader(const QString& folder) {
    linkEntries(builtLibraries(), folder, {"libocrloader.so"});
    return folder;
}

// The road's libraries with the loader's settings (ocrloader.plist) switching the region-recognition
// plug-in off (Use_ExtOcr 0).
QString librariesWithoutPlugin(const QString& folder) {
    const QDir built = builtLibraries();
    linkEntries(built, folder, {"ocrloader.plist"});
    QFile shipped(built.filePath("ocrloader.plist"));
    if (!shipped.open(QIODevice::ReadOnly)) cannotRun("the engine loader's settings cannot be read");
    QString settings = QString::fromUtf8(shipped.readAll());
    static const QRegularExpression useExtOcr("<key>Use_ExtOcr</key>\\s*<integer>(\\d+)</integer>");
    const QRegularExpressionMatch match = useExtOcr.match(settings);
    if (!match.hasMatch()) cannotRun("the engine loader's settings name no Use_ExtOcr to switch off");
    settings.replace(match.capturedStart(1), match.capturedLength(1), "0");
    writeFile(folder + "/ocrloader.plist", settings.toUtf8());
    return folder;
}

// The road's libraries with a Japanese dictionary profile (glyphread-dic/Dicpath.prf) that names no
// language dictionary, so that the engine starts without its language module. The loader, the engine
// and its plug-in are copies, not links, so that this process can also start this engine beside the
// build's for the recognition alone.
QString librariesWithoutModule(const QString& folder) {
    const QDir built = builtLibraries();
    const QStringList copied = {"libocrloader.so", "libglyphread.so", "libExtOCRTNOCR.so"};
    linkEntries(built, folder, QStringList(copied) << "glyphread-dic");
    for (const QString& file : copied)
        if (!QFile::copy(built.filePath(file), folder + "/" + file))
            cannotRun("the library folder " + folder + " cannot hold a copy of " + file);
    const QDir dictionaries(built.filePath("glyphread-dic"));
    linkEntries(dictionaries, folder + "/glyphread-dic", {"Dicpath.prf"});
    QFile shipped(dictionaries.filePath("Dicpath.prf"));
    if (!shipped.open(QIODevice::ReadOnly)) cannotRun("the Japanese dictionary profile cannot be read");
    // Key and value lines in turn, each ended by CR LF.
    const QList<QByteArray> lines = shipped.readAll().split('\n');
    QByteArray profile;
    bool named = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray key = lines[i].trimmed();
        if (key == "DICNAME_LANG_DIC" || key == "DICNAME_LANG_USR") {
            named = named || key == "DICNAME_LANG_DIC";
            continue;
        }
        profile += lines[i] + '\n' + lines[i + 1] + '\n';
    }
    if (!named) cannotRun("the Japanese dictionary profile names no language dictionary to take away");
    writeFile(folder + "/glyphread-dic/Dicpath.prf", profile);
    return folder;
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
    bool colour = false, grey = false, serif = false;
    int fontPt = 0;
    std::vector<std::string> lines; // the text's lines in reading order
};

// Japanese and Chinese are compared by characters, without spaces.
bool byCharacters(const Truth& t) {
    return t.language == "ja" || t.language == "zh";
}

// What the road decided for one side, from the image server's decision line.
struct Decisions {
    bool found = false;
    int turn = -1, script = -1, language = -1;
    double skew = 0;
    bool blank = false;
    std::string colourMode;
};

// The framework's language codes of the languages of the pages (the Chinese pages are simplified
// Chinese: 9 is traditional Chinese).
constexpr int kEnglishCode = 1, kJapaneseCode = 8, kChineseCode = 10, kKoreanCode = 11;

// What one side made of one page.
struct Outcome {
    bool failed = true; // refused, lost or unreadable
    bool kept = false;  // a page in the output (false: removed as blank)
    std::string text;
    bool linesFound = false;
    double residualSkew = 0;
    int turn = -1;
    double overlap = 0, bed = 0;
    // The page's image in the PDF (pdfimages -list): encoding, colour space, bits a component, bytes.
    std::string imageEncoding, imageColour;
    int imageBits = 0;
    long long imageBytes = 0;
    Decisions decided;
    QString storedLanguage; // the content's ocrLanguage in the store
};

// "page decisions, front: turn 90, skew 1.25, crop box ..., blank no, script 8, language 8, colour mode grey"
Decisions parseDecisions(const QString& line) {
    static const QRegularExpression re(
        R"(turn (-?\d+), skew (-?[\d.]+), crop box .*, blank (yes|no), script (-?\d+), language (-?\d+), colour mode (.+)$)");
    Decisions d;
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return d;
    d.found = true;
    d.turn = m.captured(1).toInt();
    d.skew = m.captured(2).toDouble();
    d.blank = m.captured(3) == "yes";
    d.script = m.captured(4).toInt();
    d.language = m.captured(5).toInt();
    d.colourMode = m.captured(6).trimmed().toStdString();
    return d;
}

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
    if (!truth.blank && truth.kind != pagegen::ScanKind::NearBlank)
        o.turn = quality::measureTurn(grey, truth.vertical);
    o.overlap = quality::paperOverlap(size.captured(1).toDouble() * 25.4 / 72,
                                      size.captured(2).toDouble() * 25.4 / 72, kA4WidthMm, kA4HeightMm);
    o.bed = quality::bedLeft(grey);
    // The page's largest image: how it is stored.
    if (const auto list = run("pdfimages", {"-list", "-f", page, "-l", page, pdf})) {
        const QStringList rows = QString::fromUtf8(*list).split('\n', Qt::SkipEmptyParts);
        for (int r = 2; r < rows.size(); ++r) {
            const QStringList f = rows[r].simplified().split(' ');
            if (f.size() < 15) continue;
            const QString size = f[14];
            double bytes = size.left(size.size() - 1).toDouble();
            if (size.endsWith('K')) bytes *= 1024;
            if (size.endsWith('M')) bytes *= 1024 * 1024;
            if (size.endsWith('B')) bytes = size.left(size.size() - 1).toDouble();
            if ((long long)bytes < o.imageBytes) continue;
            o.imageBytes = (long long)bytes;
            o.imageColour = f[5].toStdString();
            o.imageBits = f[7].toInt();
            o.imageEncoding = f[8].toStdString();
        }
    }
    return o;
}

QString tesseractLanguage(const Truth& t) {
    if (t.language == "zh") return "chi_sim";
    if (t.language == "ko") return "kor";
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
        // The decisions of the sheet's two sides, logged by the image server before it hands them on.
        programs_.readMore(200);
        Decisions decidedFront, decidedBack;
        for (const QString& line : programs_.linesMatching("page decisions, (front|back):", from))
            (line.contains("decisions, front:") ? decidedFront : decidedBack) = parseDecisions(line);
        auto withDecisions = [&](std::pair<Outcome, Outcome> sides) {
            sides.first.decided = decidedFront;
            sides.second.decided = decidedBack;
            return sides;
        };
        if (!stored) return withDecisions({a, b});
        const QString pdf = programs_.newestPdf();
        if (pdf.isEmpty()) return withDecisions({a, b});
        const QString language = programs_.newestContentValue("ocrLanguage");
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
                const auto ef = quality::scoreText(tf.text, kept.text, byCharacters(tf)).charErrors;
                const auto eb = quality::scoreText(tb.text, kept.text, byCharacters(tb)).charErrors;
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
        a.storedLanguage = b.storedLanguage = language;
        return withDecisions({a, b});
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
    bool valid[kSideCount] = {true, true, true, true, true, true, true};
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(p * v.size())) - (p > 0 ? 1 : 0))];
}

bool g_roadOnly = false; // the peers were not run

void print(const Figure& f) {
    std::printf("%-44s", f.name.c_str());
    double best = NAN;
    for (int s = 0; s < kSideCount; ++s) {
        if (IsPeer(s) && g_roadOnly) {
            std::printf("  %s %9s", kSides[s], "n/a");
            continue;
        }
        if (f.valid[s] && std::isfinite(f.values[s]))
            std::printf("  %s %9.4f", kSides[s], f.values[s]);
        else
            std::printf("  %s %9s", kSides[s], "n/a");
        if (IsPeer(s) && f.valid[s] && std::isfinite(f.values[s]))
            best = std::isnan(best)
                       ? f.values[s]
                       : (f.lowerIsBetter ? std::min(best, f.values[s]) : std::max(best, f.values[s]));
    }
    if (f.valid[0] && std::isfinite(f.values[0]) && std::isfinite(best) && best != 0)
        std::printf("  ratio %.3f\n", f.values[0] / best);
    else
        std::printf("  ratio n/a\n");
}

// ---- recognition alone ----

// A page's grey pixels as a bottom-up 8-bit device-independent bitmap with a grey palette.
std::vector<uint8_t> greyDib(const QImage& grey, int dpi) {
    const int width = grey.width(), height = grey.height();
    const size_t row = (size_t(width) + 3) / 4 * 4, header = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
    std::vector<uint8_t> dib(header + row * size_t(height), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 8;
    h->biSizeImage = uint32_t(row * size_t(height));
    h->biXPelsPerMeter = h->biYPelsPerMeter = int32_t(std::lround(dpi / 0.0254));
    auto* palette = reinterpret_cast<RGBQUAD*>(dib.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    for (int y = 0; y < height; ++y)
        std::memcpy(dib.data() + header + size_t(height - 1 - y) * row, grey.constScanLine(y), size_t(width));
    return dib;
}

// An engine loader's entries: the build's, linked into this program, or those of a copy in another
// library folder.
struct LoaderEntries {
    decltype(&ocrloader_InitInstance) init = nullptr;
    decltype(&ocrloader_ExecRecognition) exec = nullptr;
    decltype(&ocrloader_FreeRecogResult) free = nullptr;
    decltype(&ocrloader_ExitInstance) exit = nullptr;
    void* handle = nullptr; // the copy's, closed by the caller
};

LoaderEntries linkedLoader() {
    return {&ocrloader_InitInstance, &ocrloader_ExecRecognition, &ocrloader_FreeRecogResult,
            &ocrloader_ExitInstance, nullptr};
}

// The copy of the loader in `folder`, its names bound to its own entries before this program's: the
// loader finds its folder, and so its settings, profiles and engine, from its own entry's address.
std::optional<LoaderEntries> loaderIn(const QString& folder, QString* why) {
    const QByteArray path = QFile::encodeName(folder + "/libocrloader.so");
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (handle == nullptr) {
        *why = QString("the engine loader in %1 did not open (%2)").arg(folder, QString::fromUtf8(dlerror()));
        return std::nullopt;
    }
    LoaderEntries e;
    e.handle = handle;
    e.init = reinterpret_cast<decltype(e.init)>(dlsym(handle, "ocrloader_InitInstance"));
    e.exec = reinterpret_cast<decltype(e.exec)>(dlsym(handle, "ocrloader_ExecRecognition"));
    e.free = reinterpret_cast<decltype(e.free)>(dlsym(handle, "ocrloader_FreeRecogResult"));
    e.exit = reinterpret_cast<decltype(e.exit)>(dlsym(handle, "ocrloader_ExitInstance"));
    if (!e.init || !e.exec || !e.free || !e.exit) {
        dlclose(handle);
        *why = QString("the engine loader in %1 lacks an entry").arg(folder);
        return std::nullopt;
    }
    return e;
}

// The seconds a page of each Japanese kind takes to be recognised alone: ours with its language
// module, ours without it, and tesseract.
struct RecognitionAlone {
    std::vector<double> ours, oursNoModule, tesseract;
    int oursFailed = 0, oursNoModuleFailed = 0, tesseractFailed = 0;
};

// Reads every Japanese page of `truth` by turns with the build's loader, with the loader of
// `noModule` (whose profile names no language dictionary) and, unless `withTesseract` is false, with
// tesseract; false (with *why) when an engine of ours does not start. `tesseractStart` gets the median
// start-up of a tesseract process for each language.
bool recogniseAlone(const std::vector<Truth>& truth, const std::function<QString(int)>& pagePath,
                    const QString& scratch, const QString& noModule, bool withTesseract,
                    std::map<pagegen::ScanKind, RecognitionAlone>* out,
                    std::map<QString, double>* tesseractStart, QString* why) {
    const LoaderEntries withModule = linkedLoader();
    const std::optional<LoaderEntries> withoutModule = loaderIn(noModule, why);
    if (!withoutModule) return false;
    if (const int32_t rc = withModule.init(1041); rc != 0) {
        *why = QString("our engine did not start (0x%1)").arg(rc, 0, 16);
        dlclose(withoutModule->handle);
        return false;
    }
    if (const int32_t rc = withoutModule->init(1041); rc != 0) {
        *why = QString("our engine without its language module did not start (0x%1)").arg(rc, 0, 16);
        withModule.exit();
        dlclose(withoutModule->handle);
        return false;
    }
    QStringList oneThread = QProcess::systemEnvironment();
    oneThread << "OMP_THREAD_LIMIT=1";
    // Start-up: a tesseract process that loads the language and reads a small blank page.
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(255);
    const QString blankPath = scratch + "/blank.pgm";
    blank.save(blankPath);
    for (const QString language : {"jpn", "jpn_vert"}) {
        if (!withTesseract) break;
        std::vector<double> t;
        for (int r = 0; r < 5; ++r) {
            const auto t0 = Clock::now();
            run("tesseract", {blankPath, "-", "--dpi", "300", "-l", language}, 60000, oneThread);
            t.push_back(secondsSince(t0));
        }
        (*tesseractStart)[language] = percentile(t, 0.5);
    }
    int turn = 0;
    for (size_t n = 0; n < truth.size(); ++n) {
        const Truth& t = truth[n];
        if (t.kind != pagegen::ScanKind::JapaneseHorizontal && t.kind != pagegen::ScanKind::JapaneseVertical)
            continue;
        const QImage grey = QImage(pagePath(int(n))).convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull()) continue;
        const QString pgm = scratch + QString::asprintf("/page-%03zu.pgm", n);
        grey.save(pgm);
        const std::vector<uint8_t> dib = greyDib(grey, 300);
        RecognitionAlone& figures = (*out)[t.kind];
        auto ours = [&](const LoaderEntries& loader, std::vector<double>& seconds, int& failed) {
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            const auto t0 = Clock::now();
            const int32_t rc = loader.exec(reinterpret_cast<const BITMAPINFO*>(dib.data()), &layout);
            const double spent = secondsSince(t0);
            if (layout != nullptr) loader.free(layout);
            if (rc != 0)
                ++failed;
            else
                seconds.push_back(spent);
        };
        auto theirs = [&] {
            const QString language = tesseractLanguage(t);
            const auto t0 = Clock::now();
            const bool read =
                run("tesseract", {pgm, "-", "--dpi", "300", "-l", language}, 300000, oneThread).has_value();
            const double seconds = secondsSince(t0) - (*tesseractStart)[language];
            if (!read)
                ++figures.tesseractFailed;
            else
                figures.tesseract.push_back(std::max(seconds, 0.0));
        };
        // Each side first in its turn.
        std::vector<std::function<void()>> sides = {
            [&] { ours(withModule, figures.ours, figures.oursFailed); },
            [&] { ours(*withoutModule, figures.oursNoModule, figures.oursNoModuleFailed); }};
        if (withTesseract) sides.emplace_back(theirs);
        std::rotate(sides.begin(), sides.begin() + turn++ % int(sides.size()), sides.end());
        for (const auto& side : sides)
            side();
        QFile::remove(pgm);
    }
    QFile::remove(blankPath);
    withoutModule->exit();
    withModule.exit();
    dlclose(withoutModule->handle);
    return true;
}

void printRecognitionAlone(const std::map<pagegen::ScanKind, RecognitionAlone>& figures,
                           const std::map<QString, double>& tesseractStart) {
    for (pagegen::ScanKind kind :
         {pagegen::ScanKind::JapaneseHorizontal, pagegen::ScanKind::JapaneseVertical}) {
        const auto it = figures.find(kind);
        const bool vertical = kind == pagegen::ScanKind::JapaneseVertical;
        const char* language = vertical ? "jpn_vert" : "jpn";
        const std::string name = std::string(pagegen::scanKindName(kind)) + " seconds a page, recognition";
        if (it == figures.end() || it->second.ours.empty() || it->second.oursNoModule.empty()) {
            std::printf("%-44s  n/a (no page of the kind read by our engine)\n", name.c_str());
            continue;
        }
        const RecognitionAlone& f = it->second;
        const double ours = percentile(f.ours, 0.5), noModule = percentile(f.oursNoModule, 0.5);
        std::printf("%-44s  ours %.3f s (ocrloader_ExecRecognition, one thread, %zu pages, %d failed)  "
                    "without the language module %.3f s (%zu pages, %d failed)  ratio %.3f",
                    name.c_str(), ours, f.ours.size(), f.oursFailed, noModule, f.oursNoModule.size(),
                    f.oursNoModuleFailed, noModule > 0 ? ours / noModule : NAN);
        if (f.tesseract.empty()) {
            std::printf("\n");
            continue;
        }
        const double theirs = percentile(f.tesseract, 0.5);
        std::printf("  tesseract %s %.3f s (one thread, start-up %.3f s apart, %zu pages, %d failed)  "
                    "ratio %.3f\n",
                    language, theirs, tesseractStart.at(language), f.tesseract.size(), f.tesseractFailed,
                    theirs > 0 ? ours / theirs : NAN);
    }
}

} // namespace

namespace {

bool textKind(pagegen::ScanKind k) {
    return k != pagegen::ScanKind::Blank && k != pagegen::ScanKind::NearBlank;
}

int languageCodeOf(const Truth& t) {
    return t.language == "ja"   ? kJapaneseCode
           : t.language == "zh" ? kChineseCode
           : t.language == "ko" ? kKoreanCode
                                : kEnglishCode;
}

// The side was read in the language of its script, so by the engine of that script.
bool languageRight(const Truth& t, const Outcome& o) {
    return o.decided.found && o.decided.language == languageCodeOf(t);
}

// The store's code of a page's language: 1 Japanese, 10 English.
QString storeLanguageOf(const Truth& t) {
    return t.language == "ja" ? "1" : "10";
}

// Five characters from the middle of the truth's first line of at least eight.
QString phraseOf(const Truth& t) {
    for (const QString& line : QString::fromStdString(t.text).split('\n')) {
        const QString l = line.trimmed();
        if (l.size() >= 8) return l.mid(l.size() / 2 - 2, 5);
    }
    return {};
}

// Latin words inside Japanese rows: a row counts when each of its words is in the page's text with
// all its letters and no more (the words stand between Japanese characters). Rows whole, and rows.
std::pair<int, int> latinWordsWhole(const std::vector<Truth>& truth, const std::vector<Outcome>& ours) {
    int latinRows = 0, latinRowsWhole = 0;
    for (size_t n = 0; n < truth.size(); ++n) {
        if (truth[n].kind != pagegen::ScanKind::JapaneseLatin) continue;
        const std::u32string read = quality::normalised(ours[n].failed ? std::string() : ours[n].text, true);
        for (const std::string& line : truth[n].lines) {
            const std::u32string row = quality::normalised(line, true);
            bool whole = true, any = false;
            for (size_t i = 0; i < row.size();) {
                auto latin = [&](size_t k) {
                    return k < row.size() && row[k] < 0x80 && std::isalpha(int(row[k]));
                };
                if (!latin(i)) {
                    ++i;
                    continue;
                }
                size_t e = i;
                while (latin(e))
                    ++e;
                any = true;
                const std::u32string word = row.substr(i, e - i);
                bool found = false;
                for (size_t at = read.find(word); at != std::u32string::npos && !found;
                     at = read.find(word, at + 1))
                    found = !(at > 0 && read[at - 1] < 0x80 && std::isalpha(int(read[at - 1]))) &&
                            !(at + word.size() < read.size() && read[at + word.size()] < 0x80 &&
                              std::isalpha(int(read[at + word.size()])));
                whole = whole && found;
                i = e;
            }
            if (!any) continue;
            ++latinRows;
            latinRowsWhole += whole;
        }
    }
    return {latinRowsWhole, latinRows};
}

// The figures only the road has: its decisions and how it stored the pages.
void printRoadFigures(const std::vector<Truth>& truth, const std::vector<Outcome>& ours) {
    std::printf("\n%-44s  the road only\n", "figure");
    for (int turn : {0, 90, 180, 270}) {
        int pages = 0, right = 0;
        for (size_t n = 0; n < truth.size(); ++n) {
            if (!textKind(truth[n].kind) || truth[n].turn != turn) continue;
            ++pages;
            right += !ours[n].failed && ours[n].kept && ours[n].turn == 0;
        }
        std::printf("%-44s  %d of %d\n", ("orientation right, paper turned " + std::to_string(turn)).c_str(),
                    right, pages);
    }
    int withText = 0, readRight = 0, storedRight = 0;
    int colour = 0, colourKept = 0, mono = 0, monoOneBit = 0;
    std::vector<double> monoKB;
    int japanese = 0, phraseFound = 0;
    size_t englishChars = 0, englishCharErrors = 0, englishWords = 0, englishWordErrors = 0;
    size_t englishMarks = 0, englishMarkErrors = 0;
    for (size_t n = 0; n < truth.size(); ++n) {
        const Truth& t = truth[n];
        const Outcome& o = ours[n];
        if (!t.blank) {
            ++withText;
            readRight += languageRight(t, o);
            storedRight += !o.failed && o.kept && o.storedLanguage == storeLanguageOf(t);
        }
        if (t.colour) {
            ++colour;
            colourKept += !o.failed && o.kept && o.imageColour == "rgb";
        }
        if (o.decided.found && o.decided.colourMode == "black and white" && o.kept && !o.failed) {
            ++mono;
            monoOneBit += o.imageBits == 1;
            monoKB.push_back(o.imageBytes / 1024.0);
        }
        if (t.language == "ja" && textKind(t.kind)) {
            const QString phrase = phraseOf(t);
            ++japanese;
            phraseFound += !phrase.isEmpty() && QString::fromStdString(o.text).contains(phrase);
        }
        if (t.kind == pagegen::ScanKind::English) {
            const auto score = quality::scoreText(t.text, o.failed ? std::string() : o.text, false);
            englishChars += score.chars;
            englishCharErrors += score.charErrors;
            englishWords += score.words;
            englishWordErrors += score.wordErrors;
            englishMarks += score.punctuation;
            englishMarkErrors += score.punctuationErrors;
        }
    }
    std::printf("%-44s  %d of %d\n", "pages with text read in their language", readRight, withText);
    std::printf("%-44s  %d of %d\n", "pages with text stored with their language", storedRight, withText);
    std::printf("%-44s  %d of %d\n", "colour pages stored in colour", colourKept, colour);
    std::printf("%-44s  %d of %d, median %.1f KB, largest %.1f KB\n", "black-and-white pages stored 1 bpc",
                monoOneBit, mono, percentile(monoKB, 0.5),
                monoKB.empty() ? NAN : *std::max_element(monoKB.begin(), monoKB.end()));
    std::printf("%-44s  %d of %d\n", "japanese pages: 5-character phrase found", phraseFound, japanese);
    const auto [latinRowsWhole, latinRows] = latinWordsWhole(truth, ours);
    std::printf("%-44s  %d of %d\n", "japanese-latin rows with their Latin words whole", latinRowsWhole,
                latinRows);
    const double cer = englishChars ? double(englishCharErrors) / englishChars : NAN,
                 wer = englishWords ? double(englishWordErrors) / englishWords : NAN;
    std::printf("%-44s  %.3f (WER %.4f, CER %.4f)\n", "english WER / CER", cer > 0 ? wer / cer : NAN, wer,
                cer);
    // A mark lost, changed or gained costs its word, as a wrong letter does; this counts the marks
    // themselves, in their order.
    std::printf("%-44s  %zu of %zu (%zu marks lost, changed or gained)\n", "english punctuation marks kept",
                englishMarks - std::min(englishMarks, englishMarkErrors), englishMarks, englishMarkErrors);
}

// Each page's decisions beside its truth.
void printDecisionTable(const std::vector<Truth>& truth, const std::vector<Outcome>& ours) {
    std::printf("\nper page: truth | the road's decisions and stored page\n");
    std::printf("%-4s %-19s %4s %6s %-3s %-6s %-5s %3s | %-4s %6s %-5s %6s %4s %-15s %-22s %5s %6s\n", "page",
                "kind", "turn", "skew", "lng", "side", "face", "pt", "turn", "skew", "blank", "script",
                "lang", "colour mode", "stored image", "store", "CER");
    for (size_t n = 0; n < truth.size(); ++n) {
        const Truth& t = truth[n];
        const Outcome& o = ours[n];
        const Decisions& d = o.decided;
        char image[64] = "-";
        if (o.failed)
            std::snprintf(image, sizeof image, "failed");
        else if (!o.kept)
            std::snprintf(image, sizeof image, "removed");
        else if (!o.imageEncoding.empty())
            std::snprintf(image, sizeof image, "%s %s %d %.0fK", o.imageEncoding.c_str(),
                          o.imageColour.c_str(), o.imageBits, o.imageBytes / 1024.0);
        const double cer = t.blank ? NAN : [&] {
            const auto score = quality::scoreText(t.text, o.failed ? std::string() : o.text, byCharacters(t));
            return score.chars ? double(score.charErrors) / score.chars : NAN;
        }();
        std::printf(
            "%-4zu %-19s %4d %6.2f %-3s %-6s %-5s %3d | %4s %6s %-5s %6s %4s %-15s %-22s %5s %6.3f\n", n,
            pagegen::scanKindName(t.kind), t.turn, t.skew, t.language.empty() ? "-" : t.language.c_str(),
            t.colour ? "colour"
            : t.grey ? "grey"
                     : "rgb",
            t.blank   ? "-"
            : t.serif ? "serif"
                      : "sans",
            t.fontPt, d.found ? std::to_string(d.turn).c_str() : "-",
            d.found ? QString::number(d.skew, 'f', 2).toUtf8().constData() : "-",
            d.found ? (d.blank ? "yes" : "no") : "-", d.found ? std::to_string(d.script).c_str() : "-",
            d.found ? std::to_string(d.language).c_str() : "-", d.found ? d.colourMode.c_str() : "-", image,
            o.storedLanguage.isEmpty() ? "-" : qPrintable(o.storedLanguage), cer);
    }
}

// What each of the engine's two correction steps gains on the Japanese kinds: the road's character
// errors as shipped against the road with the step off, on the same pages.
void printStepGains(const std::vector<Truth>& truth, const std::vector<std::vector<Outcome>>& out) {
    std::printf("\n%-44s  the road as shipped against the road with one step off\n", "figure");
    for (pagegen::ScanKind kind :
         {pagegen::ScanKind::JapaneseHorizontal, pagegen::ScanKind::JapaneseVertical}) {
        size_t errors[kSideCount] = {}, chars[kSideCount] = {};
        for (int s : {0, kRoadNoModule, kRoadNoPlugin})
            for (size_t n = 0; n < truth.size(); ++n) {
                if (truth[n].kind != kind) continue;
                const Outcome& o = out[size_t(s)][n];
                const auto score = quality::scoreText(truth[n].text, o.failed ? std::string() : o.text, true);
                errors[s] += score.charErrors;
                chars[s] += score.chars;
            }
        const std::string k = pagegen::scanKindName(kind);
        std::printf("%-44s", (k + " character errors").c_str());
        for (int s : {0, kRoadNoModule, kRoadNoPlugin})
            std::printf("  %s %zu of %zu (CER %.4f)", kSides[s], errors[s], chars[s],
                        chars[s] ? double(errors[s]) / double(chars[s]) : NAN);
        std::printf("\n");
        auto gain = [&](const char* name, int off, const char* goal) {
            const double fewer =
                errors[off] ? 100.0 * (double(errors[off]) - double(errors[0])) / double(errors[off]) : NAN;
            std::printf("%-44s  %.1f%% fewer character errors with it (%zu against %zu; goal: %s)\n",
                        (k + " " + name).c_str(), fewer, errors[0], errors[off], goal);
        };
        gain("language module's gain", kRoadNoModule, "20% or more");
        gain("region plug-in's gain", kRoadNoPlugin, "0% or more");
    }
}

} // namespace

bool g_textSet = true; // the pages are the text set

// The pages as sheets of two sides, each page once. The text set's pages are the sides of sheets in
// turn, whatever their scripts. Of the real set, a side's partner is the next page of its own language
// or a blank one, as when a sheet was read in its front's language.
std::vector<std::pair<int, int>> sheetsOf(const std::vector<Truth>& truth) {
    const int count = int(truth.size()) / 2 * 2;
    if (g_textSet) {
        std::vector<std::pair<int, int>> sheets;
        for (int n = 0; n + 1 < count; n += 2)
            sheets.emplace_back(n, n + 1);
        return sheets;
    }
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
        else if (a == "--road-only")
            g_roadOnly = true;
        else if (a == "--set" && (v == "text" || v == "real"))
            g_textSet = v == "text", ++i;
        else
            cannotRun("unknown option " + a + " (see the head of QualityBench.cpp)");
    }
    if (count < 2 || count % 2 || jobs < 1)
        cannotRun("--pages needs an even count of 2 or more, --jobs 1 or more");
    for (const char* tool :
         {"tesseract", "unpaper", "ocrmypdf", "pdftotext", "pdftoppm", "pdfinfo", "pdfimages", "sqlite3"})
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
        const auto layout = g_textSet
                                ? pagegen::textSetLayout(n, seed + uint32_t(n))
                                : pagegen::realScanLayout(pagegen::scanKindOfPage(n), seed + uint32_t(n));
        std::string error;
        const auto page = pagegen::renderScan(layout, &error);
        char stem[32];
        std::snprintf(stem, sizeof stem, "/pages/scan-%03d", n);
        if (!page || !pagegen::writeScan(*page, (root + stem).toStdString(), &error)) {
            std::fprintf(stderr, "page %d: %s\n", n, error.c_str());
            madeAll = false;
            return;
        }
        truth[size_t(n)] = {layout.kind,    page->text,         page->language,
                            page->vertical, page->blank,        layout.turn,
                            layout.skewDeg, !page->rgb.empty(), layout.side == pagegen::SideKind::Grey,
                            layout.serif,   layout.fontPt,      {}};
        for (const pagegen::LineTruth& line : page->lines)
            truth[size_t(n)].lines.push_back(line.text);
    });
    if (!madeAll) cannotRun("the pages could not be made");
    auto pagePath = [&](int n) { return root + QString::asprintf("/pages/scan-%03d.jpg", n); };
    std::printf("%d pages (%s set), %d parallel peer processes, seed %u\n", count,
                g_textSet ? "text" : "real", jobs, seed);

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
    if (!g_roadOnly)
        peer(1, [&](int n, const QString& stem) {
            return run("tesseract", {pagePath(n), stem, "-l", tesseractLanguage(truth[size_t(n)]), "pdf"},
                       300000, oneThread)
                .has_value();
        });
    if (!g_roadOnly)
        peer(2, [&](int n, const QString& stem) {
            // unpaper reads no JPEG: the page is decoded to a grey map first, as a script would.
            if (!QImage(pagePath(n)).convertToFormat(QImage::Format_Grayscale8).save(stem + "-in.pgm"))
                return false;
            return run("unpaper", {"--overwrite", stem + "-in.pgm", stem + ".pgm"}, 300000, oneThread) &&
                   run("tesseract",
                       {stem + ".pgm", stem, "--dpi", "300", "-l", tesseractLanguage(truth[size_t(n)]),
                        "pdf"},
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
                } else if (!g_roadOnly) {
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
    // The road once more through a library folder of its own, after the others.
    auto roadThrough = [&](int side, const QString& libraries) {
        const QByteArray saved = qgetenv("QV_LIBRARY_DIR");
        const bool hadSaved = qEnvironmentVariableIsSet("QV_LIBRARY_DIR");
        qputenv("QV_LIBRARY_DIR", QFile::encodeName(libraries));
        {
            Road road(root + "/" + kSides[side]);
            if (!road.start())
                std::fprintf(stderr,
                             "quality_bench: the road of %s did not start; its pages count as failed\n",
                             kSides[side]);
            else
                for (const auto& [front, back] : sheetsOf(truth)) {
                    double scanned = 0;
                    auto [f, b] = road.scanSheet(front, pagePath(front), pagePath(back), truth[size_t(front)],
                                                 truth[size_t(back)], &scanned);
                    sheetSeconds[side].push_back(scanned);
                    out[size_t(side)][size_t(front)] = f;
                    out[size_t(side)][size_t(back)] = b;
                }
        }
        if (hadSaved)
            qputenv("QV_LIBRARY_DIR", saved);
        else
            qunsetenv("QV_LIBRARY_DIR");
        std::fprintf(stderr, "%s: %d pages\n", kSides[side], count);
    };
    if (!g_roadOnly) roadThrough(kRoadOutside, librariesWithoutLoader(root + "/road-libraries"));
    roadThrough(kRoadNoPlugin, librariesWithoutPlugin(root + "/no-plug-in-libraries"));
    const QString noModule = librariesWithoutModule(root + "/no-module-libraries");
    roadThrough(kRoadNoModule, noModule);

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
    const double tesseractStart = g_roadOnly ? NAN : startUp("tesseract", {"--version"}),
                 unpaperStart = g_roadOnly ? NAN : startUp("unpaper", {"--version"}),
                 ocrmypdfStart = g_roadOnly ? NAN : startUp("ocrmypdf", {"--version"});

    // Recognition alone of the Japanese pages, ours and tesseract by turns, nothing else running.
    std::map<pagegen::ScanKind, RecognitionAlone> alone;
    std::map<QString, double> tesseractLoaded;
    QString aloneWhy;
    QDir().mkpath(root + "/alone");
    const bool aloneRan = recogniseAlone(truth, pagePath, root + "/alone", noModule, !g_roadOnly, &alone,
                                         &tesseractLoaded, &aloneWhy);
    if (!aloneRan) std::fprintf(stderr, "quality_bench: recognition alone: %s\n", qPrintable(aloneWhy));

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
            bed{k + " dark bed left", {}, true}, failed{k + " pages failed", {}, true},
            engine{k + " read in its script's language", {}, false},
            order{k + " reading order kept", {}, false};
        bool any = false;
        for (int s = 0; s < kSideCount; ++s) {
            size_t errors = 0, chars = 0, wordErrors = 0, words = 0, right = 0, textPages = 0, fails = 0,
                   kept = 0, readRight = 0, followed = 0, pairs = 0;
            std::vector<double> skews;
            double overlapSum = 0, bedSum = 0;
            for (int n = 0; n < count; ++n) {
                const Truth& t = truth[size_t(n)];
                if (t.kind != kind) continue;
                const Outcome& o = out[size_t(s)][size_t(n)];
                any = true;
                fails += o.failed;
                readRight += languageRight(t, o);
                const auto orderKept =
                    quality::readingOrder(t.lines, o.failed ? std::string() : o.text, byCharacters(t));
                followed += orderKept.followed;
                pairs += orderKept.pairs;
                const auto score =
                    quality::scoreText(t.text, o.failed ? std::string() : o.text, byCharacters(t));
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
            // Only the road logs the language it read a side in.
            engine.values[s] = IsRoad(s) ? (textPages ? double(readRight) / textPages : NAN) : NAN;
            order.values[s] = pairs ? double(followed) / pairs : NAN;
        }
        if (!any) continue;
        if (text) {
            print(cer);
            if (kind == pagegen::ScanKind::English) print(wer);
            print(engine);
        }
        if (lines) print(order);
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
        if (IsRoad(s) || s == 3) seconds[s] = sheet * double(count) / 2;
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
    for (int s : {0, 3, kRoadOutside, kRoadNoPlugin, kRoadNoModule}) {
        const auto& v = sheetSeconds[s];
        std::printf("%-44s  %s median %.3f s (range %.3f .. %.3f, %zu sheets%s)\n",
                    "seconds a sheet of two pages", kSides[s], v.empty() ? NAN : percentile(v, 0.5),
                    v.empty() ? NAN : *std::min_element(v.begin(), v.end()),
                    v.empty() ? NAN : *std::max_element(v.begin(), v.end()), v.size(),
                    IsRoad(s) && s != 0 ? ", after the others" : ", interleaved");
    }
    if (aloneRan) printRecognitionAlone(alone, tesseractLoaded);
    printRoadFigures(truth, out[0]);
    const auto [latinWholeNoPlugin, latinRowsNoPlugin] = latinWordsWhole(truth, out[kRoadNoPlugin]);
    std::printf("%-44s  %d of %d\n", "japanese-latin rows whole, road-no-plug-in", latinWholeNoPlugin,
                latinRowsNoPlugin);
    printStepGains(truth, out);
    printDecisionTable(truth, out[0]);
    if (!keep.isEmpty()) std::printf("pages and outputs kept in %s\n", qPrintable(root));
    return 0;
}
