// Opening the notice popover over 99 notices: the rows built from the list, the popover sized
// collapsed, then expanded to every row and the rows painted, each layout asking for the row
// heights again. Ours keeps each row's height (per notice, texts, read state and fonts) for the
// popover's life; the peer, in the same run, is the same popover measuring every row at every
// request. Only the opening is timed; both start from a fresh popover.
//
// noticepopover_bench [repetitions]   (default 5, at least 3)

#include "dazu/mainwindow/QVHNoticeViewCtl.h"

#include "FreshRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimeZone>

#include <cstdio>
#include <memory>

using namespace qv::dazu;
using foldertree_bench::compareFresh;
using foldertree_bench::FreshRun;

namespace {

QVHNoticeFileList notices() {
    static const QVHNoticeType kinds[] = {QVHNoticeType::ocrError, QVHNoticeType::quvindraImprovement,
                                          QVHNoticeType::dataConvert, QVHNoticeType::removeStreakError,
                                          QVHNoticeType::migrationError};
    const QDateTime base(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc());
    QVHNoticeFileList list;
    for (int i = 0; i < 99; ++i) {
        auto n = makeNoticeFile(kinds[i % 5], {});
        n->setCreateTime(base.addSecs(i));
        n->setIsHasRead(i % 3 == 0);
        list << n;
    }
    return list;
}

FreshRun opening(bool caching, std::unique_ptr<QVHNoticePopoverView>& popover,
                 const QVHNoticeFileList& list) {
    return {[&popover, caching] {
                popover = std::make_unique<QVHNoticePopoverView>();
                popover->controller()->cachesRowHeights = caching;
                popover->move(0, 0);
                popover->show();
                QCoreApplication::processEvents();
            },
            [&popover, list] {
                QVHNoticeViewCtl* c = popover->controller();
                c->noticeData = buildNoticeRows(list);
                c->doThemeChange();
                c->setPopoverRect();
                c->expandMoreNotice();
                popover->repaint();
                benchmark::DoNotOptimize(c->contentHeight());
            }};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);
    const QVHNoticeFileList list = notices();
    std::printf("the notice popover opened and expanded over %lld notices; %d repetitions\n",
                static_cast<long long>(list.size()), reps);
    std::unique_ptr<QVHNoticePopoverView> ours, peer;
    compareFresh("open 99 notices", reps, opening(true, ours, list), opening(false, peer, list),
                 "measuring every row each time");
    return 0;
}
