/*
 * The two generators make content maps, and TableHost hands one list of them both to its model,
 * which supplies the text, and through getDataSource to its table. The table reaches fill through
 * the fillCell hook; fill reads the same list, sets the state of a drawn cell and gives it an
 * action that appends to presses. The hooks hold the host's address, so a host must not be moved
 * or copied.
 */
#pragma once
// A small owner of detail tables for the tests: one model and table over generated contents, the
// drawn cells filled the way the detail list controllers fill them, and the presses recorded.

#include "dazu/contentlist/QVHFileListTableView.h"

#include "QVDBManager/ItemKeys.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>

#include <vector>

namespace qv::dazu::tabletest {

namespace K = db::ItemKey::Text;

// Both ids derive from the number alone, so lists generated by separate calls describe the same
// contents: 9 gives obj9, cid9 and "Content 9".
inline QVariantMap tableContent(int i, qint64 syncStatus = 0, bool favourite = false) {
    return {{QLatin1String(K::objectIdKey), QStringLiteral("obj%1").arg(i)},
            {QLatin1String(K::contentIdKey), QStringLiteral("cid%1").arg(i)},
            {QLatin1String(K::titleKey), QStringLiteral("Content %1").arg(i)},
            {QLatin1String(K::isFavoriteKey), favourite},
            {QLatin1String(K::dataSyncStatusKey), syncStatus}};
}

inline QImage buttonPicture(const QColor& colour) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the corners around the disc need this fill.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return image;
}

struct Press {
    CardCellactionKey key;
    bool value;
};

// Columns: 0 title, 1 favourite star, 2 card buttons, 3 sync button.
struct TableHost {
    // Declared before the table, so it is destroyed after it.
    QVHFileListTableModel model;
    QVHFileListTableView table;
    // A test may assign this directly to let the list differ from what the model holds.
    QVariantList rows;
    std::vector<Press> presses;
    // The title column's key path (an absent key leaves the rows without text).
    explicit TableHost(const QVariantList& contents, const QString& titleKey = QLatin1String(K::titleKey)) {
        // The last three columns have an empty key path, since their cells are drawn and not read
        // from the model.
        model.setColumns({{QStringLiteral("title"), QStringLiteral("Title"), titleKey},
                          {QStringLiteral("favorite"), QStringLiteral("Fav"), {}},
                          {QStringLiteral("card"), QStringLiteral("Card"), {}},
                          {QStringLiteral("sync"), QStringLiteral("Sync"), {}}});
        table.setModel(&model);
        table.setCellColumn(1, QVHTableCellKind::favorite);
        table.setCellColumn(2, QVHTableCellKind::card);
        table.setCellColumn(3, QVHTableCellKind::sync);
        table.horizontalHeader()->resizeSection(0, 160);
        table.horizontalHeader()->resizeSection(1, 40);
        table.horizontalHeader()->resizeSection(2, 100);
        table.horizontalHeader()->resizeSection(3, 40);
        table.getDataSource = [this] { return rows; };
        table.fillCell = [this](QVHFileListTableCell& cell, int row, int) { fill(cell, row); };
        setContents(contents);
    }
    void setContents(const QVariantList& contents) {
        // Set before the model changes, so a refill set off by the model's signals already reads
        // the new list.
        rows = contents;
        model.setContents(contents);
    }
    void fill(QVHFileListTableCell& cell, int row) {
        // An index past the end gives an empty map, hence no favourite and status 0.
        const QVariantMap c = rows.value(row).toMap();
        const bool fav = c.value(QLatin1String(K::isFavoriteKey)).toBool();
        auto action = [this](const CardCellactionKey& key, bool value) { presses.push_back({key, value}); };
        switch (cell.kind()) {
        case QVHTableCellKind::favorite: {
            // The casts in this switch rely on kind() naming the cell's actual class.
            auto& star = static_cast<ImageChangeCellView&>(cell);
            star._bfavorite = fav;
            star._imageRow = row;
            star._btnaction = action;
            // A press disables the star, so filling has to arm it again.
            star.ImageButton.enabled = true;
            star.ImageButton.image = buttonPicture(fav ? QColor(230, 180, 0) : QColor(150, 150, 150));
            star.ImageButton.toolTip = QStringLiteral("Favourite");
            star.updateMouseOver();
            break;
        }
        case QVHTableCellKind::card: {
            auto& card = static_cast<ImageChangeCellView_card&>(cell);
            card._bfavorite = fav;
            card._imageRow = row;
            card._btnaction = action;
            const QColor colours[] = {QColor(80, 140, 214), QColor(96, 170, 110), QColor(214, 90, 80),
                                      QColor(230, 180, 0)};
            int i = 0;
            // Four colours are at hand, so buttons() must not hold more than four.
            for (QVHTableCellButton* b : card.buttons()) {
                b->enabled = true;
                b->image = buttonPicture(colours[i++]);
            }
            // Comes after the loop, because the card skips this refresh while one of its buttons
            // is disabled.
            card.updateMouseOver();
            break;
        }
        case QVHTableCellKind::sync: {
            auto& sync = static_cast<ImageChangeCellView_sync&>(cell);
            sync._strContentID = c.value(QLatin1String(K::contentIdKey)).toString();
            sync.setSyncStatus(c.value(QLatin1String(K::dataSyncStatusKey)).toLongLong());
            sync._imageRow = row;
            sync._btnaction = action;
            sync.syncButton.enabled = true;
            sync.syncButton.image = buttonPicture(QColor(93, 176, 217));
            sync.updateMouseOver();
            break;
        }
        // The host sets up no photo column; the case completes the switch.
        case QVHTableCellKind::photo:
            break;
        }
    }
};

// Indices divisible by 3 are favourites: of four contents, 0 and 3. With equal status a shorter
// list is the beginning of a longer one, so lists can be compared directly.
inline QVariantList tableContents(int n, qint64 syncStatus = 0) {
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << tableContent(i, syncStatus, i % 3 == 0);
    return list;
}

} // namespace qv::dazu::tabletest
