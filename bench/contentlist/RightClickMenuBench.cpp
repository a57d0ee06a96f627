// Preparing the content lists' right-click menu for 1, 100 and 100,000 selected contents.
//
// Ours: the selection is summed up once (its flags and each command validator asked once), the
// table made from the summary and applied to the menu of tagged items. The peer: every item and
// sub-item of the menu is validated on its own, walking the selection again for each (the summary
// made afresh per item, the item's row taken from it), then applied the same way. Both give the
// same menu, which the program checks.
//
// The contents are finished JPEG documents with a file path; the command context answers from
// memory (no file probes, no engine), so only the walks and the menu are measured.
//
// contentlist_menu_bench [repetitions]   (default 5, 3 for 100,000; medians and ranges printed)

#include "dazu/contentlist/QVHRightClickMenu.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QVDBManager/Entities.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;
namespace Tag = RightClickMenuTag;

namespace {

struct Template {
    QMenu menu;
    QMenu typeChange, output, cards, receipts, applications, tools;
    Template() {
        for (int tag = 0; tag < Tag::kCount; ++tag) {
            QAction* a = menu.addAction(QString::number(tag));
            a->setData(tag);
            if (tag == Tag::kTypeChange) a->setMenu(&typeChange);
            if (tag == Tag::kOutput) a->setMenu(&output);
            if (tag == Tag::kApplication) a->setMenu(&applications);
            if (tag == Tag::kTools) a->setMenu(&tools);
        }
        for (int i = 0; i < 4; ++i)
            typeChange.addAction(QString::number(i))->setData(i);
        output.addAction("0")->setData(0);
        output.addAction("1")->setData(1);
        output.actions()[0]->setMenu(&cards);
        output.actions()[1]->setMenu(&receipts);
        for (int i = 0; i < 4; ++i)
            cards.addAction(QString::number(i))->setData(i);
        receipts.addAction("0")->setData(0);
        for (int i = 0; i < 5; ++i)
            tools.addAction(QString::number(i))->setData(i);
    }
};

QVariantList selectionOf(int n) {
    QVariantList s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s << QVariantMap{{"objectId", QString("x-qvstore://bench/Content/p%1").arg(i)},
                         {"docType", 1},
                         {"fileType", 2},
                         {"processStatus", qv::db::QVContentProcessStatus::finished},
                         {"fullPath", QString("/bench/contents/%1.jpg").arg(i)},
                         {"contentFolder", "LOCAL"}};
    return s;
}

// Every item validated on its own: a summary per item and sub-item, the item's row taken from it.
MenuState perItem(const QVariantList& s, QObject* window) {
    MenuState out;
    const auto fresh = [&] { return rightClickMenuState(summarizeSelection(s, false, window)); };
    for (int tag = 0; tag < Tag::kCount; ++tag)
        out.items[tag] = fresh().items[tag];
    for (int i = 0; i < 4; ++i)
        out.typeChange[i] = fresh().typeChange[i];
    for (int i = 0; i < 2; ++i)
        out.output[i] = fresh().output[i];
    for (int i = 0; i < 5; ++i)
        out.tools[i] = fresh().tools[i];
    const MenuState titles = fresh();
    out.outputCardFormats = titles.outputCardFormats;
    out.outputReceiptCSV = titles.outputReceiptCSV;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.RightClickMenu"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);

    QWidget window;
    CommandContext c;
    c.sidebarSelectedItem = [] { return QVariant(QVariantMap{{"SelectedItemType", 1}}); };
    c.isDataSync = [] { return false; };
    c.isCondorEZR = [] { return false; };
    c.mainWindow = [&window] { return static_cast<QObject*>(&window); };
    c.windowShowsSheet = [](QObject*) { return false; };
    c.hasModalWindow = [] { return false; };
    c.externalEditorBusy = [] { return false; };
    c.isSearching = [] { return false; };
    c.isScanning = [] { return false; };
    c.fileExists = [](const QString&) { return true; };
    c.contentFileExisted = [](const QVariantMap&) { return true; };
    setCommandContext(std::move(c));
    RightClickMenuContext m;
    m.refreshApplications = [] {};
    setRightClickMenuContext(std::move(m));

    std::printf("right-click menu: ours (summary once) against each item validated on its own, "
                "medians [min-max]\n");
    Template ours, peer;
    for (int n : {1, 100, 100000}) {
        const QVariantList s = selectionOf(n);
        const int r = n >= 100000 ? 3 : std::max(reps, n == 1 ? 201 : 21);
        if (rightClickMenuState(summarizeSelection(s, false, &window)) != perItem(s, &window))
            std::printf("the two menus differ for %d contents\n", n);
        const QString name = QString("prepare the menu, %1 selected").arg(n);
        qv::bench::compareInterleaved(
            name.toUtf8().constData(), r,
            [&] { QVHFileListCommonCtl::updateRightClickMenu(&ours.menu, s, false); },
            [&] { applyMenuState(&peer.menu, perItem(s, &window)); }, "ours", "per item", 3);
    }
    return 0;
}
