#pragma once

// Draws the thumbnails of the page browser: the selection as a rounded highlight of its own, the
// page shown in the right pane with a stronger border than the other selected pages.

#include <QColor>
#include <QStyledItemDelegate>

namespace qv::archivebrowser {

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor primaryBorderColor() { return QColor(0, 100, 251); }
    static QColor secondaryBorderColor() { return QColor(119, 186, 232); }
    static QColor selectionFill(bool dark) { return dark ? QColor(0, 68, 194) : QColor(200, 218, 234); }
    // The browser's background: at set-up, and after a change of appearance.
    static QColor background(bool dark, bool afterThemeChange) {
        if (!dark) return QColor(224, 224, 224);
        return afterThemeChange ? QColor(43, 45, 47) : QColor(43, 43, 43);
    }

    void setPrimaryRow(int row) { primaryRow_ = row; }
    int primaryRow() const { return primaryRow_; }
    void setDark(bool dark) { dark_ = dark; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int primaryRow_ = 0;
    bool dark_ = false;
};

} // namespace qv::archivebrowser
