// The checks before a document-type change on 1,000 stored contents of a private home.
//
// 1. The checks (each content's scan settings read, its raw-page listing, the access check of its
//    file and folder) on a worker of the thread pool, against a bare stat() pass over the same
//    files and folders on a worker, interleaved. The contents are stored some seconds before the
//    checks, as a user's are; what the checks read of an unchanged file is then kept between
//    them, so the first pass is also printed alone.
// 2. The confirmation for 1,000 selected contents: the longest time the GUI thread does not answer
//    (a 1 ms timer's largest gap) from the call until the confirmation is shown, with the checks on
//    a worker as built, against the same reads run on the GUI thread before the confirmation.
//
// doctypechange_bench [repetitions]   (default 5)

#include "qv/bench/GuiStall.h"
#include "qv/bench/Interleaved.h"

#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/common/Routes/DocTypeChangeConfirm.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/typechange/QVHOcrInfo.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr int kContents = 1000;
constexpr qint64 kReceipt = 4;

struct Content {
    QString file, managed, settings;
};

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Stored PDF contents with one raw page each and scan settings of a searchable PDF made without AI
// recognition: every content is read to the end, its raw pages listed and its file opened.
QVariantList makeContents(const QString& root, std::vector<Content>* paths) {
    QVariantList records;
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                           "3 0 obj<</Creator(Quvindra Zove)>>endobj\n"
                           "trailer<</Root 1 0 R/Info 3 0 R/Size 4>>\n%%EOF\n";
    for (int i = 0; i < kContents; ++i) {
        const QString id = QStringLiteral("BC%1").arg(i, 5, 10, QLatin1Char('0'));
        Content c{root + "/files/" + id + "/scan.pdf", root + "/managed/" + id,
                  root + "/settings/" + id + ".plist"};
        QDir().mkpath(QFileInfo(c.file).path());
        QDir().mkpath(c.managed);
        QDir().mkpath(QFileInfo(c.settings).path());
        write(c.file, pdf);
        write(c.managed + "/1-1.raw", "raw");
        qv::plist::writePlist(
            c.settings,
            QVariantMap{{"Document Mode", 0},
                        {"UseAISettings", 0},
                        {"Receipt Settings",
                         QVariantMap{{"Get Title", 0}, {"Searchable", true}, {"TextOCRMethod", 3}}}},
            qv::plist::Format::Xml);
        records << QVariantMap{{"contentId", id},
                               {"objectId", QStringLiteral("x-qvstore://B/Content/p%1").arg(i + 1)},
                               {"fileType", 1},
                               {"fullPath", c.file},
                               {"contentManagedPath", c.managed},
                               {"reserveInteger2", 0},
                               {"scanInfo", QVariantMap{{"scanDataPath", c.settings}}}};
        paths->push_back(c);
    }
    return records;
}

void checks(const QVariantList& files) {
    qv::dazu::showConfirmMsgTypeInfo(files, kReceipt);
    qv::dazu::checkDocTypeChangeAccess(files);
}

void onWorker(const std::function<void()>& work) {
    QThreadPool::globalInstance()->start(work);
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qv::dazu::QVHOcrInfo::setShowAIControlForTest(true);
    QTemporaryDir home;
    std::vector<Content> paths;
    const QVariantList files = makeContents(home.path(), &paths);
    // Past the age at which what is read of a file is kept.
    QThread::sleep(3);
    std::printf("%-44s ours %8.2f ms   (nothing kept yet)\n", "first checks of 1,000 contents",
                qv::bench::millisOf([&] { onWorker([&] { checks(files); }); }));

    qv::bench::compareInterleaved(
        "checks of 1,000 contents on a worker", reps, [&] { onWorker([&] { checks(files); }); },
        [&] {
            onWorker([&] {
                struct stat st {};
                for (const Content& c : paths)
                    for (const QString& p : {c.file, QFileInfo(c.file).path(), c.managed, c.settings})
                        ::stat(QFile::encodeName(p).constData(), &st);
            });
        },
        "ours", "bare stat pass");

    QWidget window;
    window.setProperty(qv::dazu::kWindowControllerProperty, QLatin1String(qv::dazu::kMainWindowController));
    window.show();
    auto* recorder = new qv::appkit::RecordingAlertPresenter({}, 2); // answers neither Yes nor No
    qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
    qv::dazu::docTypeChangeHooks().isContainScanToFiles = [](const QVariantList&) { return false; };
    std::vector<double> ours, peer;
    for (int r = 0; r < reps; ++r) {
        const qsizetype before = recorder->alerts().size();
        ours.push_back(qv::bench::longestStall([&] { qv::dazu::docTypeChange(&window, files, kReceipt); },
                                               [&] { return recorder->alerts().size() > before; }));
        bool shown = false;
        peer.push_back(qv::bench::longestStall(
            [&] {
                qv::dazu::showConfirmMsgTypeInfo(files, kReceipt);
                shown = true;
            },
            [&] { return shown; }));
    }
    const auto [pmin, pmax] = std::minmax_element(peer.begin(), peer.end());
    std::printf("%-44s ours %8.2f ms   %-22s %8.2f ms [%.2f-%.2f]   (longest GUI stall)\n",
                "confirmation of 1,000 selected", qv::bench::medianOf(ours), "checks on GUI thread",
                qv::bench::medianOf(peer), *pmin, *pmax);
    return 0;
}
