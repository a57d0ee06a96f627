// The preview items of a selection of 10,000 contents, as the main window rebuilds them on every
// selection change: 9,000 single files with their paths and 1,000 JPEG collections of three pages,
// one page in ten named only by a bookmark. Ours takes the paths as given, without asking the disk,
// and resolves a bookmark only where a page has no path; the peer is a plain loop copying each path
// and title into the list with no checks and no resolution at all, the least any rebuild can cost.
//
// mainwindow_bench [repetitions]   (default 7, at least 3)

#include "dazu/mainwindow/QVHMainWndCtl.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/bench/Interleaved.h"
#include "qv/bookmark/Bookmark.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;
namespace IK = qv::db::ItemKey;

namespace {

constexpr int kContents = 10000;
constexpr int kCollections = 1000;

QVariantList selection(const QTemporaryDir& dir, bool bookmarks) {
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    QFile(page).open(QIODevice::WriteOnly);
    const QString bookmark = dir.filePath(QStringLiteral("page.bookmark"));
    const auto data = qv::bookmark::create(page.toStdString());
    QFile file(bookmark);
    if (!data || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot make the bookmark fixture\n");
        std::exit(1);
    }
    file.write(QByteArray::fromStdString(*data));
    file.close();
    QVariantList contents;
    contents.reserve(kContents);
    for (int i = 0; i < kContents; ++i) {
        const QString title = QStringLiteral("Document %1").arg(i);
        if (i % (kContents / kCollections) == 0) {
            QVariantList pages;
            for (int p = 0; p < 3; ++p) {
                if (bookmarks && (i + p) % 10 == 0)
                    pages << QVariantMap{{IK::bookmarkPathKey.key(), bookmark}};
                else
                    pages << QVariantMap{
                        {IK::fullPathKey.key(), dir.filePath(QStringLiteral("c%1-%2.jpg").arg(i).arg(p))}};
            }
            contents << QVariantMap{
                {IK::fileTypeKey.key(), 3}, {IK::titleKey.key(), title}, {"documents", pages}};
        } else {
            contents << QVariantMap{{IK::fileTypeKey.key(), 1},
                                    {IK::titleKey.key(), title},
                                    {IK::fullPathKey.key(), dir.filePath(QStringLiteral("d%1.pdf").arg(i))}};
        }
    }
    return contents;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    QTemporaryDir dir;
    QList<QVHPreviewItem> ours, peer;
    auto filePath = [](const QVariantMap& data) { return contentFilePath(data); };
    auto resolve = [](const QString& path) { return getFileFromBookmark(path); };
    const QString fullPathKey = IK::fullPathKey.key(), titleKey = IK::titleKey.key();
    std::printf("preview items of %d contents (%d collections of 3 pages); %d repetitions\n", kContents,
                kCollections, reps);
    bool same = true;
    for (bool bookmarks : {true, false}) {
        const QVariantList contents = selection(dir, bookmarks);
        qv::bench::compareInterleaved(
            bookmarks ? "rebuild, one page in ten by bookmark" : "rebuild, every page by path", reps,
            [&] { ours = previewItemsOf(contents, resolve, filePath); },
            [&] {
                peer.clear();
                for (const QVariant& v : contents) {
                    const QVariantMap m = v.toMap();
                    const QVariantList pages = m.value(QStringLiteral("documents")).toList();
                    if (pages.isEmpty()) {
                        peer.append({m.value(fullPathKey).toString(), m.value(titleKey).toString()});
                        continue;
                    }
                    for (const QVariant& p : pages)
                        peer.append({p.toMap().value(fullPathKey).toString(), m.value(titleKey).toString()});
                }
            },
            "ours", "plain copy loop");
        same = same && ours.size() == peer.size();
    }
    std::printf("items: ours %lld, copy loop %lld\n", static_cast<long long>(ours.size()),
                static_cast<long long>(peer.size()));
    return same ? 0 : 1;
}
