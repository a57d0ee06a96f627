#pragma once

// The content of the add-tag popover that the tag pane opens: a field for a new tag's name above the
// list of existing tags to pick from. A picked row, or a name typed and Enter, is announced
// ("CloseAddLabelPopoverForMetaNotification") for the tag pane, which adds the tag and owns the popover
// window. Besides, it keeps the names of every tag of the state store, most used first.

#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Listener.h"

#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace qv::dazu {

struct QVMetasModel;

// The list of tags: each row draws its hover and pressed colours and reports a click (a press on a
// row, released anywhere) as "UpdateSelectionLabelsNotification".
class AddLevelTableRowView : public QListView {
    Q_OBJECT
public:
    explicit AddLevelTableRowView(QWidget* parent = nullptr);
    static constexpr int kRowHeight = 20;
    // The row under the pointer and the row held down (-1 for none).
    int hoveredRow() const { return hovered_; }
    int pressedRow() const { return pressed_; }
    // The background of a row: pressed, hovered or clear, for the current appearance.
    QColor rowBackground(int row) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int hovered_ = -1;
    int pressed_ = -1;
};

class QVHAddTagPopoverViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHAddTagPopoverViewCtl(QWidget* parent = nullptr);
    ~QVHAddTagPopoverViewCtl() override;

    AddLevelTableRowView* addLevelTableView = nullptr;
    // One row {"Level": tag name} per item (the name under Qt::DisplayRole).
    QStandardItemModel* arrLevelList = nullptr;
    QVHTagContainerTextField* labelTextField = nullptr;
    // Names for the tag pane to add; the popover never adds to it.
    QSet<QString> arrLabelsForAdd;
    // Every tag of the store's "Labels" slice, most used first.
    QStringList totallables;
    // Set by the tag pane: a tag may be added now.
    bool isCanbeAdd = false;

    // Shows these names, in this order.
    void setDisplayLables(const QStringList& names);
    // The names of the list's rows, top first.
    QStringList displayedLables() const;
    // Removes the first row showing `name` (nothing when none does).
    void removeLevel(const QString& name);
    // The height of the list for `rows` rows (8 at most) and the popover's for it.
    static int listHeight(int rows);
    static constexpr int kFieldBand = 41;

    // The "Labels" slice changed (each side invalid when absent).
    void handleChange(const QVariant& oldSlice, const QVariant& newSlice);
    // A row's click: closes the popover with the row's name while a tag may be added.
    void updateSelectionLabels(const Notification& notification);
    // The order of the tag list: most used first, then by name (numbers by value).
    static QStringList orderedNames(const QVariantList& info);

private:
    std::vector<ObserverToken> observers_;
    redux::UnsubscriberPtr unSubscriber;
    std::shared_ptr<QPointer<QVHAddTagPopoverViewCtl>> self_;
};

} // namespace qv::dazu
