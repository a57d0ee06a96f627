// Scrolling the detail list: four stacked tables of 2,500 rows each (10,000 in all), each row with a
// title, a favourite star, four card buttons and a data-sync button, in a 900 × 700 area, 100 frames
// of 40 points each, painted. Ours: the row bands painted per row in the table's paint event and the
// buttons drawn by the delegate from a pool of cells for the rows in sight; the peer: plain
// QTableViews over a QStandardItemModel with a QPushButton put into every button cell with
// setIndexWidget (six widgets a row). Setting up is not timed; each repetition scrolls from a new
// place.
//
// contentlist_table_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/contentlist/QVHFileListTableView.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <random>

using namespace qv::dazu;
namespace K = qv::db::ItemKey::Text;

namespace {

constexpr int kTables = 4;
constexpr int kRowsPerTable = 2500;
constexpr int kFrames = 100;
constexpr int kRowHeight = 30;
// Widths of the four columns, given to both tables so they lay out alike. The 110 of the card
// column has room for the peer's four buttons: 4 × 18 wide, three gaps of 4 and margins of 4 on
// both sides make 92.
const int kWidths[] = {300, 40, 110, 40};

QImage picture(const QColor& colour) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One table of our side with its model and data. The closures set in the constructor capture this,
// so the object has to stay at one address; main therefore holds it through a unique_ptr. The
// model is declared before the table and so outlives it on destruction.
struct OurTable {
    QVHFileListTableModel model;
    QVHFileListTableView table;
    QVariantList rows;
    QImage star = picture(QColor(230, 180, 0)), button = picture(QColor(80, 140, 214));
    // base shifts the numbering so that ids and titles differ between the stacked tables: with
    // base 2500, row 3 is obj2503. Row numbers inside the table still start at 0.
    explicit OurTable(int base) {
        for (int i = 0; i < kRowsPerTable; ++i)
            rows << QVariantMap{{QLatin1String(K::objectIdKey), QStringLiteral("obj%1").arg(base + i)},
                                {QLatin1String(K::contentIdKey), QStringLiteral("cid%1").arg(base + i)},
                                {QLatin1String(K::titleKey), QStringLiteral("Content %1").arg(base + i)}};
        model.setColumns({{QStringLiteral("title"), QStringLiteral("Title"), QLatin1String(K::titleKey)},
                          {QStringLiteral("favorite"), QStringLiteral("Fav"), {}},
                          {QStringLiteral("card"), QStringLiteral("Card"), {}},
                          {QStringLiteral("sync"), QStringLiteral("Sync"), {}}});
        model.setContents(rows);
        // The horizontal header has sections to resize only once a model with columns is attached,
        // so this comes before the widths are set.
        table.setModel(&model);
        table.verticalHeader()->setDefaultSectionSize(kRowHeight);
        for (int c = 0; c < 4; ++c)
            table.horizontalHeader()->resizeSection(c, kWidths[c]);
        table.setCellColumn(1, QVHTableCellKind::favorite);
        table.setCellColumn(2, QVHTableCellKind::card);
        table.setCellColumn(3, QVHTableCellKind::sync);
        // Answers with a point far outside the table instead of the real mouse position, so where
        // the mouse happens to be does not enter the measurement.
        table.services().pointer = []() -> std::optional<QPoint> { return QPoint(-10000, -10000); };
        table.getDataSource = [this] { return rows; };
        // Fills a cell for a given row: first the state and picture shared by its buttons, then
        // the fields of its concrete type. The column argument is ignored, as the kind of the cell
        // already decides what to set.
        table.fillCell = [this](QVHFileListTableCell& cell, int row, int) {
            auto action = [](const CardCellactionKey&, bool) {};
            for (QVHTableCellButton* b : cell.buttons()) {
                b->enabled = true;
                b->image = cell.kind() == QVHTableCellKind::favorite ? star : button;
            }
            // Each static_cast relies on kind() naming the concrete cell class; a new kind needs a
            // case here that casts to its own class.
            switch (cell.kind()) {
            case QVHTableCellKind::favorite:
                static_cast<ImageChangeCellView&>(cell)._imageRow = row;
                static_cast<ImageChangeCellView&>(cell)._btnaction = action;
                break;
            case QVHTableCellKind::card:
                static_cast<ImageChangeCellView_card&>(cell)._imageRow = row;
                static_cast<ImageChangeCellView_card&>(cell)._btnaction = action;
                break;
            case QVHTableCellKind::sync: {
                auto& sync = static_cast<ImageChangeCellView_sync&>(cell);
                // row is an index into this table's own rows, without base added; for base 5000,
                // row 7 reads cid5007.
                sync._strContentID = rows[row].toMap().value(QLatin1String(K::contentIdKey)).toString();
                sync.setSyncStatus(0);
                sync._imageRow = row;
                sync._btnaction = action;
                break;
            }
            // None of the columns set up above uses this kind; the case keeps the switch complete
            // over the kinds named here.
            case QVHTableCellKind::photo:
                break;
            }
        };
        table.setFullHeight(true);
    }
};

// The plain Qt counterpart: same titles, row height and column widths, but real button widgets in
// the cells, all created in the constructor and kept for rows out of sight too.
struct PeerTable {
    QStandardItemModel model{kRowsPerTable, 4};
    QTableView table;
    explicit PeerTable(int base) {
        // Only column 0 gets items, which the model then owns. The other columns exist through the
        // model's size of 4 columns, which is enough for valid indexes to attach widgets to.
        for (int i = 0; i < kRowsPerTable; ++i)
            model.setItem(i, 0, new QStandardItem(QStringLiteral("Content %1").arg(base + i)));
        table.setModel(&model);
        table.verticalHeader()->hide();
        table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table.verticalHeader()->setDefaultSectionSize(kRowHeight);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.setShowGrid(false);
        for (int c = 0; c < 4; ++c)
            table.horizontalHeader()->resizeSection(c, kWidths[c]);
        const QIcon star(QPixmap::fromImage(picture(QColor(230, 180, 0))));
        const QIcon button(QPixmap::fromImage(picture(QColor(80, 140, 214))));
        auto make = [](const QIcon& icon) {
            auto* b = new QPushButton;
            b->setIcon(icon);
            b->setFlat(true);
            b->setFixedSize(18, 18);
            return b;
        };
        for (int i = 0; i < kRowsPerTable; ++i) {
            // The view takes ownership of a widget set on an index, and the index must belong to
            // the model already attached. The card column takes one container holding four
            // buttons, because an index can carry just one widget.
            table.setIndexWidget(model.index(i, 1), make(star));
            auto* card = new QWidget;
            auto* row = new QHBoxLayout(card);
            row->setContentsMargins(4, 0, 4, 0);
            row->setSpacing(4);
            for (int b = 0; b < 4; ++b)
                row->addWidget(make(button));
            table.setIndexWidget(model.index(i, 2), card);
            table.setIndexWidget(model.index(i, 3), make(button));
        }
        // Tall enough for the header and all rows, 2500 × 30 = 75,000 points plus the header, so
        // the table has nothing to scroll itself and the surrounding area does the scrolling.
        table.setFixedHeight(table.horizontalHeader()->sizeHint().height() + kRowsPerTable * kRowHeight);
    }
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    // Has to be set before the QApplication is constructed, since the platform plugin is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::Defaults::setApplicationDomain(QStringLiteral("jp.co.quelt.bench.Table"));
    // At least three repetitions: an argument of 1, or text that atoi reads as 0, still gives 3.
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 5);

    QVHStackScrollView ours;
    std::vector<std::unique_ptr<OurTable>> ourTables;
    QScrollArea peer;
    auto* peerDocument = new QWidget;
    auto* peerStack = new QVBoxLayout(peerDocument);
    peerStack->setContentsMargins(0, 0, 0, 0);
    peerStack->setSpacing(0);
    // Declared after the scroll area, so these tables are destroyed first. A destroyed widget
    // leaves its parent, which keeps the area's document from deleting tables that are members of
    // PeerTable.
    std::vector<std::unique_ptr<PeerTable>> peerTables;
    for (int t = 0; t < kTables; ++t) {
        ourTables.push_back(std::make_unique<OurTable>(t * kRowsPerTable));
        ours.addTable(&ourTables.back()->table);
        peerTables.push_back(std::make_unique<PeerTable>(t * kRowsPerTable));
        peerStack->addWidget(&peerTables.back()->table);
    }
    peer.setWidgetResizable(true);
    peer.setWidget(peerDocument);
    for (QAbstractScrollArea* area : std::initializer_list<QAbstractScrollArea*>{&ours, &peer}) {
        area->resize(900, 700);
        area->show();
    }
    // Lets pending show and layout events run, so that the scroll bars have their ranges before
    // these are read below.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The smaller of both ranges, so one start position can serve both sides.
    const int range = std::min(ours.verticalScrollBar()->maximum(), peer.verticalScrollBar()->maximum());
    std::printf(
        "detail tables, %d tables of %d rows (%d in all), %d frames of 40 points: %d repetitions, medians "
        "[min-max]\n",
        kTables, kRowsPerTable, kTables * kRowsPerTable, kFrames, reps);
    // A run needs 100 × 40 = 4000 points. With less, setValue would stop at the maximum and later
    // frames would paint without having moved.
    if (range < kFrames * 40) {
        std::fprintf(stderr, "the stacked area does not scroll far enough (%d)\n", range);
        return 1;
    }
    // The fixed seed gives the same sequence of random numbers in every run of the program.
    std::mt19937 random(7);
    std::vector<int> starts;
    for (int r = 0; r < reps; ++r)
        starts.push_back(int(random() % unsigned(range - kFrames * 40)));
    // From a start of 1000 the frames stand at 1000, 1040 and so on up to 4960. repaint() paints
    // at once, whereas update() could merge several frames into one paint.
    auto scroll = [](QAbstractScrollArea& area, int from) {
        for (int f = 0; f < kFrames; ++f) {
            area.verticalScrollBar()->setValue(from + f * 40);
            area.viewport()->repaint();
        }
    };
    // Each side counts its own repetitions, so the n-th run of both scrolls from the same start in
    // whatever order they alternate. starts holds reps entries, which bounds how often each
    // closure may be called.
    int ourRep = 0, peerRep = 0;
    qv::bench::compareInterleaved(
        "scroll 100 frames of 4 stacked tables (per 100)", reps,
        [&] { scroll(ours, starts[std::size_t(ourRep++)]); },
        [&] { scroll(peer, starts[std::size_t(peerRep++)]); }, "drawn cells", "setIndexWidget buttons");
    return 0;
}
