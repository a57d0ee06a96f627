// The enabling of the content commands with 100,000 selected contents.
//
// One show of the full menu asks every content command's item whether it is enabled (23 items, the
// content list's real checks), with all contents of a summary view selected. Ours: the command set
// of the summary controller, which reads the selection once per revision and looks for raw data
// until the first content that has its property list, raw and dat files, keeping that answer while
// the selection stays. The peer: the same rules read afresh for every item, the raw-data rule by
// the full listing (every content's folder looked at for both file kinds). The contents lie in
// 1,000 content folders; the folder of content 500 has the raw data. A second line shows a menu
// whose selection changed since the last show (ours looks again, still stopping at the first).
//
// contentlist_commands_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

using namespace qv::dazu;
namespace K = qv::db::ItemKey::Text;
namespace C = ContentCommand;

namespace {

constexpr int kContents = 100000, kFolders = 1000, kRawFolder = 500;

const char* const kMenu[] = {C::copy,
                             C::paste,
                             C::deleteAction,
                             C::openFiles,
                             C::toggle,
                             C::rename,
                             C::deleteTrashFiles,
                             C::backTrashFiles,
                             C::AddTag,
                             C::TypeChange,
                             C::extApp,
                             C::outputCardContent,
                             C::outputReceiptContent,
                             C::imageSave,
                             C::doMergePagesAction,
                             C::editJpegCollection,
                             C::printFiles,
                             C::output,
                             C::outputCard,
                             C::outputReceipt,
                             C::reRecognition,
                             C::removeNewsBackground,
                             C::doRawDataDeleteAction};

// The raw-data rule as listed: every content's folder looked at for both kinds of file.
bool rawDataByFullListing(const QVariantList& selection) {
    QVariantList having;
    for (const QVariant& v : selection) {
        const QVariantMap m = v.toMap();
        const bool plist = QVHFileListCommonCtl::isHasCurveMendPlistFile(m);
        const bool rawAndDat = QVHFileListCommonCtl::isHasCurveMendRawDataAndDatFile(m);
        if (plist && rawAndDat) having << v;
    }
    return !having.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.Commands"));
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);

    const QString library = root.path() + QStringLiteral("/library");
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = library + QStringLiteral("/c%1").arg(f);
        QDir().mkpath(folder);
        QStringList names{QStringLiteral("page.jpg")};
        if (f == kRawFolder)
            names << "book.plist"
                  << "book.raw"
                  << "book.dat";
        for (const QString& name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
    }
    QVariantList contents;
    contents.reserve(kContents);
    const QDateTime day(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());
    for (int i = 0; i < kContents; ++i) {
        const QString folder = library + QStringLiteral("/c%1").arg(i % kFolders);
        contents << QVariantMap{
            {QLatin1String(K::objectIdKey), QStringLiteral("x-qvstore://bench/Content/p%1").arg(i)},
            {QLatin1String(K::titleKey), QStringLiteral("Content %1").arg(i)},
            {QLatin1String(K::docTypeKey), 1},
            {QLatin1String(K::fileTypeKey), int(qv::db::FileType::jpeg)},
            {QLatin1String(K::processStatusKey), qint64(qv::db::QVContentProcessStatus::finished)},
            {QLatin1String(K::fullPathKey), folder + QStringLiteral("/page.jpg")},
            {QLatin1String(K::contentManagedPathKey), folder},
            {QLatin1String(K::modifiedDateKey), day.addSecs(-i * 60)}};
    }

    // The window's selection is the view's; no tutorial runs.
    QVHContentCommandServices s;
    s.tutorialBlocks = [](const QString&) { return false; };
    s.globalSelection = [&contents] { return contents; };
    setContentCommandServices(s);

    QVHSummaryDataViewCtl ctl;
    ctl.setDataSource(contents);
    ctl.view()->resize(800, 600);
    // Every item selected, section by section, in the view's selection model.
    QItemSelection all;
    const QVHGroupedList& grouped = ctl.getCollectionViewDataSource();
    for (qsizetype section = 0; section < grouped.size(); ++section) {
        const QModelIndex first = ctl.eventView()->model()->indexForPath({0, section});
        const QModelIndex last =
            ctl.eventView()->model()->indexForPath({grouped[section].size() - 1, section});
        all.select(first, last);
    }
    ctl.eventView()->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
    if (ctl.contentCommands()->viewSelection().size() != kContents) std::printf("not all selected\n");
    QVHCollectionCommands* host = ctl.contentCommands();
    QVHContentCommands& commands = host->commands();
    std::vector<std::unique_ptr<QAction>> items;
    for (const char* action : kMenu) {
        items.push_back(std::make_unique<QAction>());
        items.back()->setObjectName(QString::fromLatin1(action));
        items.back()->setData(0);
    }
    std::printf("content command validation, %d selected, %zu items: %d repetitions, medians [min-max]\n",
                kContents, items.size(), reps);

    if (qEnvironmentVariableIsSet("QV_BENCH_ITEMS"))
        for (const auto& item : items) {
            ctl.eventView()->selectionModel()->selectionChanged({}, {});
            const double ms = qv::bench::millisOf([&] { commands.validateUserInterfaceItem(item.get()); });
            std::printf("  %-26s %8.2f ms\n", qPrintable(item->objectName()), ms);
        }
    int enabledOurs = 0, enabledPeer = 0;
    auto ours = [&] {
        enabledOurs = 0;
        for (const auto& item : items)
            enabledOurs += commands.validateUserInterfaceItem(item.get());
    };
    // Every item reads everything again: a new revision before each, the raw-data rule listed.
    QVHContentCommands fresh(*host);
    auto peer = [&] {
        enabledPeer = 0;
        for (const auto& item : items) {
            if (item->objectName() == QLatin1String(C::doRawDataDeleteAction)) {
                const QVariantList selection = host->viewSelection();
                const FolderType folder = QVHFileListCommonCtl::checkFolderType();
                enabledPeer += !folder.bInTrash && !selection.isEmpty() &&
                               QVHFileListCommonCtl::getSelectedFilesTypeFlag(selection).bAllFinished &&
                               !QVHFileListCommonCtl::isHasAIOcrContent(selection) &&
                               rawDataByFullListing(selection);
                continue;
            }
            ctl.eventView()->selectionModel()->selectionChanged({}, {});
            enabledPeer += fresh.validateUserInterfaceItem(item.get());
        }
    };
    qv::bench::compareInterleaved("menu show, selection unchanged", reps, ours, peer, "per revision",
                                  "listed per show");
    if (enabledOurs != enabledPeer)
        std::printf("enabled items differ: %d against %d\n", enabledOurs, enabledPeer);
    qv::bench::compareInterleaved(
        "menu show after a selection change", reps,
        [&] {
            ctl.eventView()->selectionModel()->selectionChanged({}, {});
            ours();
        },
        peer, "per revision", "listed per show");
    if (enabledOurs != enabledPeer)
        std::printf("enabled items differ: %d against %d\n", enabledOurs, enabledPeer);
    std::printf("raw-data looks: %d\n", commands.rawDataLooks());
    return 0;
}
