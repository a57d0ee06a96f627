// The disk checks of a list of 10,000 contents (their files spread over 100 folders) that a view
// needs before it draws them.
//
// 1. The GUI thread's longest stall (a 1 ms timer's largest gap) until every content has its
//    answers: ours asks the check cache, which works them out on its worker; the peer calls the
//    existence and access checks for each content on the GUI thread, uncached.
// 2. The view drawn again (every answer asked once more): ours reads the kept answers; the peer
//    checks the disk again.
//
// contentchecks_bench [repetitions]   (default 5)

#include "qv/bench/GuiStall.h"
#include "qv/bench/Interleaved.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/QVHContentCheckCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kContents = 10000;
constexpr int kFolders = 100;

QList<QVariantMap> makeContents(const QString& root) {
    QList<QVariantMap> contents;
    for (int i = 0; i < kContents; ++i) {
        const QString folder = QStringLiteral("%1/f%2").arg(root).arg(i % kFolders);
        if (i < kFolders) QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/%2.pdf").arg(folder).arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
        contents << QVariantMap{
            {"contentID", QStringLiteral("C%1").arg(i)}, {"fileType", 1}, {"fullPath", path}};
    }
    return contents;
}

int checkUncached(const QList<QVariantMap>& contents) {
    int usable = 0;
    for (const QVariantMap& c : contents)
        usable += qv::dazu::isContentFileExisted(c) && qv::dazu::isContentFileAccess(c);
    return usable;
}

void print(const char* name, const std::vector<double>& ours, const std::vector<double>& peer,
           const char* what) {
    const auto [pmin, pmax] = std::minmax_element(peer.begin(), peer.end());
    std::printf("%-44s ours %8.2f ms   %-24s %8.2f ms [%.2f-%.2f]   (%s)\n", name, qv::bench::medianOf(ours),
                "uncached on GUI thread", qv::bench::medianOf(peer), *pmin, *pmax, what);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir root;
    const QList<QVariantMap> contents = makeContents(root.path());

    std::vector<double> firstOurs, firstPeer, againOurs, againPeer, readyOurs;
    for (int r = 0; r < reps; ++r) {
        qv::dazu::QVHContentCheckCache cache;
        auto all = [&] { return cache.cached(contents.last().value("contentID").toString()).has_value(); };
        auto stallOurs = [&] {
            const double ms = qv::bench::millisOf(
                [&] { firstOurs.push_back(qv::bench::longestStall([&] { cache.request(contents); }, all)); });
            readyOurs.push_back(ms);
        };
        auto stallPeer = [&] {
            bool done = false;
            firstPeer.push_back(qv::bench::longestStall(
                [&] {
                    checkUncached(contents);
                    done = true;
                },
                [&] { return done; }));
        };
        if (r % 2) {
            stallPeer();
            stallOurs();
        } else {
            stallOurs();
            stallPeer();
        }
        int kept = 0;
        againOurs.push_back(qv::bench::millisOf([&] {
            for (const QVariantMap& c : contents)
                kept += cache.cached(c.value("contentID").toString()).has_value();
        }));
        againPeer.push_back(qv::bench::millisOf([&] { checkUncached(contents); }));
        if (kept != kContents) std::printf("only %d of %d answers kept\n", kept, kContents);
    }
    std::printf("10,000 contents in 100 folders, %d repetitions interleaved\n", reps);
    print("first drawing: GUI thread's longest stall", firstOurs, firstPeer, "longest GUI stall");
    std::printf("%-44s ours %8.2f ms   (worker, until the last answer)\n", "first drawing: answers ready",
                qv::bench::medianOf(readyOurs));
    print("drawn again: all answers on the GUI thread", againOurs, againPeer, "GUI thread busy");
    return 0;
}
