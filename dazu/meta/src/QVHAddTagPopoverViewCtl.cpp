/*
 * Offers tag names as rows under a text field and turns a click on a row into a request to add
 * that tag. The row view posts the clicked name as a selection notification; the controller
 * observes it, checks it and posts a second notification that asks for the popover to close with
 * that name. Separately, the controller listens to the store's "Labels" slice and keeps
 * totallables ordered by use. That does not touch the visible rows, which change only through
 * setDisplayLables and removeLevel.
 */
#include "dazu/meta/QVHAddTagPopoverViewCtl.h"
#include "StoreEntry.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/state/Models.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::dazu {

namespace {

const QString kUpdateSelection = QStringLiteral("UpdateSelectionLabelsNotification");
const QString kClosePopover = QStringLiteral("CloseAddLabelPopoverForMetaNotification");

// Accepts only a variant that holds exactly a QVMetasModel and tries no conversion, so the caller
// can tell an absent or foreign slice from an empty model.
std::optional<QVMetasModel> metasOf(const QVariant& value) {
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QVMetasModel>()) return std::nullopt;
    return value.value<QVMetasModel>();
}

// Paints a row's background and its name in the list's colours.
class LevelRowDelegate : public QStyledItemDelegate {
public:
    explicit LevelRowDelegate(AddLevelTableRowView* view) : QStyledItemDelegate(view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its rows with one painter, so the pen set here has to be undone before
        // the next row.
        painter->save();
        painter->fillRect(option.rect, view_->rowBackground(index.row()));
        painter->setPen(QVHCommon::isDarkMode() ? DarkModeAddTagListTxtColor() : QColor(72, 76, 88));
        // The text is inset by 6 at both ends, hence the 12 taken off for eliding: a row 200 wide
        // elides its name at 188.
        painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle,
                                                        option.rect.width() - 12));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), AddLevelTableRowView::kRowHeight};
    }

private:
    AddLevelTableRowView* view_;
};

} // namespace

// ---- rows ---------------------------------------------------------------------------------------

AddLevelTableRowView::AddLevelTableRowView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("addLevelTableView"));
    // Without tracking, move events would arrive only while a button is held and no row would show
    // as hovered.
    setMouseTracking(true);
    // The highlight comes from pressed_ and hovered_ through rowBackground, not from a selection
    // model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Holds because the delegate gives the rows one fixed height; a delegate with varying heights
    // would have to drop this.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new LevelRowDelegate(this));
}

// A press wins over hovering. Both members use -1 for none, so the row >= 0 tests keep an invalid
// row from matching them.
QColor AddLevelTableRowView::rowBackground(int row) const {
    const bool dark = QVHCommon::isDarkMode();
    if (row >= 0 && row == pressed_) return dark ? DarkModeSelectedColor() : QColor(177, 212, 235);
    if (row >= 0 && row == hovered_) return dark ? DarkModeFocusColor() : QColor(226, 239, 248);
    return Qt::transparent;
}

void AddLevelTableRowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    // A press below the last row gives an invalid index, whose row is -1; the release then finds
    // nothing pressed and picks nothing.
    pressed_ = indexAt(event->position().toPoint()).row();
    viewport()->update();
}

void AddLevelTableRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Where the button is released does not matter: the row pressed is the row picked.
    const int row = pressed_;
    // The press is over before the notification goes out, so whatever the post sets off finds no
    // row pressed.
    pressed_ = -1;
    hovered_ = row;
    viewport()->update();
    // A row number past the end of the model gives an invalid index and so an empty name, and
    // nothing is posted.
    const QString name = model() ? model()->index(row, 0).data().toString() : QString();
    if (!name.isEmpty())
        NotificationCenter::defaultCenter().post(
            kUpdateSelection, this,
            {{QStringLiteral("LabelName"), name}, {QStringLiteral("IsSelected"), true}});
}

void AddLevelTableRowView::mouseMoveEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    if (row != hovered_) {
        hovered_ = row;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void AddLevelTableRowView::leaveEvent(QEvent* event) {
    // pressed_ stays as it is: a button held while the pointer leaves still picks its row on
    // release.
    hovered_ = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

// ---- popover ------------------------------------------------------------------------------------

QVHAddTagPopoverViewCtl::QVHAddTagPopoverViewCtl(QWidget* parent)
    : QWidget(parent), self_(std::make_shared<QPointer<QVHAddTagPopoverViewCtl>>(this)) {
    setObjectName(QStringLiteral("QVHAddTagPopoverViewCtl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(8);
    labelTextField = new QVHTagContainerTextField(this);
    labelTextField->setObjectName(QStringLiteral("labelTextField"));
    labelTextField->setValidator(new QVRDataFormatter(32, labelTextField));
    labelTextField->setFixedHeight(25);
    addLevelTableView = new AddLevelTableRowView(this);
    arrLevelList = new QStandardItemModel(this);
    addLevelTableView->setModel(arrLevelList);
    addLevelTableView->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(labelTextField);
    layout->addWidget(addLevelTableView);
    // Starts at the height of an empty list, which is the field's band plus 4.
    resize(220, kFieldBand + listHeight(0));

    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        kUpdateSelection, nullptr, [this](const Notification& n) { updateSelectionLabels(n); }));

    // The store tells from its own thread: only the weak handle is touched there.
    if (const auto store = redux::QVStore::shared()) {
        std::weak_ptr<QPointer<QVHAddTagPopoverViewCtl>> weak = self_;
        unSubscriber = store->subscribe(redux::makeListener(
            [weak](const QVariant& oldSlice, const QVariant& newSlice) {
                if (const auto self = weak.lock(); self && *self) (*self)->handleChange(oldSlice, newSlice);
            },
            topLevelEntry(QStringLiteral("Labels"))));
    }
}

QVHAddTagPopoverViewCtl::~QVHAddTagPopoverViewCtl() {
    // Both registrations are ended here because the notification callback holds a bare this, which
    // must not be called once the object is gone.
    if (unSubscriber) unSubscriber->unsubscribe();
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

// Replaces the whole list in the order given; a name that occurs twice gets two rows.
void QVHAddTagPopoverViewCtl::setDisplayLables(const QStringList& names) {
    arrLevelList->clear();
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setData(name, Qt::UserRole);
        arrLevelList->appendRow(item);
    }
}

QStringList QVHAddTagPopoverViewCtl::displayedLables() const {
    QStringList names;
    for (int row = 0; row < arrLevelList->rowCount(); ++row)
        names << arrLevelList->item(row)->text();
    return names;
}

// Only the first row with this name goes. Returning at once also keeps the loop from running on
// over row numbers that have shifted.
void QVHAddTagPopoverViewCtl::removeLevel(const QString& name) {
    for (int row = 0; row < arrLevelList->rowCount(); ++row)
        if (arrLevelList->item(row)->text() == name) {
            arrLevelList->removeRow(row);
            return;
        }
}

// Eight rows are the most that get room: 3 rows take 3 * kRowHeight + 4, while 20 rows take the
// same as 8 and the rest is reached by scrolling.
int QVHAddTagPopoverViewCtl::listHeight(int rows) {
    return std::min(rows, 8) * AddLevelTableRowView::kRowHeight + 4;
}

// Most used first, equal counts by localized name order: a with 2, b with 5 and c with 2 come out
// as b, a, c. An option without a count ranks as 0, and one whose value is not a string is
// dropped.
QStringList QVHAddTagPopoverViewCtl::orderedNames(const QVariantList& info) {
    struct Entry {
        qint64 count;
        QString name;
    };
    std::vector<Entry> entries;
    for (const QVariant& option : info) {
        const QVariantMap map = option.toMap();
        const QVariant value = map.value(QStringLiteral("value"));
        if (value.typeId() != QMetaType::QString) continue;
        entries.push_back({map.value(QStringLiteral("referenceCount")).toLongLong(), value.toString()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count) return a.count > b.count;
        return QVHCommon::localizedStandardCompare(a.name, b.name) < 0;
    });
    QStringList names;
    for (const Entry& e : entries)
        names << e.name;
    return names;
}

// The first slice is taken whenever it holds a model. After that both slices must be models and
// must differ in version and in content: a step from version 3 to 4 with equal _info changes
// nothing, and a slice that disappears leaves the names as they were.
void QVHAddTagPopoverViewCtl::handleChange(const QVariant& oldSlice, const QVariant& newSlice) {
    std::optional<QVMetasModel> taken;
    if (!oldSlice.isValid() && newSlice.isValid()) {
        taken = metasOf(newSlice);
    } else if (oldSlice.isValid()) {
        const auto before = metasOf(oldSlice);
        const auto after = metasOf(newSlice);
        if (!before || !after) return;
        if (before->_dataVersion == after->_dataVersion || before->_info == after->_info) return;
        taken = after;
    }
    if (!taken) return;
    // The list is copied out so that the queued work owns its data and needs neither the slice nor
    // the model.
    const QVariantList info = taken->_info;
    std::weak_ptr<QPointer<QVHAddTagPopoverViewCtl>> weak = self_;
    qv::mainQueueAsync([weak, info] {
        // The handle is checked again because the controller can be destroyed between queueing and
        // running.
        if (const auto self = weak.lock(); self && *self) (*self)->totallables = orderedNames(info);
    });
}

// Relays a picked row as a request to close the popover with that name. A missing or wrongly typed
// entry, a deselection, or isCanbeAdd being off ends it here without a post.
void QVHAddTagPopoverViewCtl::updateSelectionLabels(const Notification& notification) {
    const QVariant name = notification.userInfo.value(QStringLiteral("LabelName"));
    const QVariant selected = notification.userInfo.value(QStringLiteral("IsSelected"));
    if (name.typeId() != QMetaType::QString || selected.typeId() != QMetaType::Bool) return;
    if (!selected.toBool() || !isCanbeAdd) return;
    NotificationCenter::defaultCenter().post(
        kClosePopover, this,
        {{QStringLiteral("LabelName"), name.toString()}, {QStringLiteral("IsNewLabel"), false}});
}

} // namespace qv::dazu
