#pragma once

// The detail list of the content area: one column table per document type (documents, business
// cards, receipts, photos), each under a collapsible header, stacked in one scrolling area whose
// top edge pins a copy of the header scrolled past.
//
// - QVHDetailColumns: the columns of each table (identifier, title key, key path, default
//   visibility and width share) and the column layout and sort order kept per user in the
//   defaults, read from the newest key that holds a value and written to the newest only.
// - BaseListViewTableController: one section: its header, its table over a QVHFileListTableModel,
//   the rows sorted on keys made once per fill, the selection turned into content ids, the column
//   chooser in the header's menu and the one stretching column.
// - ListViewController: the host; splits each content list over the sections, keeps one selection
//   for all of them in "SelectedContens" and tells the metadata panel ("MetaViewUpdate").
//
// GUI thread only.

#include "QVDispatch/NotificationCenter.h"
#include "dazu/contentlist/ContentListChildren.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHFileListTableView.h"

#include <QHeaderView>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDrag;
class QLabel;
class QToolButton;
class QVariantAnimation;

namespace qv::dazu {

enum class QVHDetailTableKind { document = 0, card = 1, receipt = 2, photo = 3 };
inline constexpr std::array<QVHDetailTableKind, 4> kDetailSectionOrder = {
    QVHDetailTableKind::document, QVHDetailTableKind::card, QVHDetailTableKind::receipt,
    QVHDetailTableKind::photo};

namespace DetailColumnId {
inline constexpr char imagebutton[] = "imagebutton";
inline constexpr char syncbutton[] = "syncbutton";
inline constexpr char PhotoUrl[] = "PhotoUrl";
} // namespace DetailColumnId

// The keys of a stored column record and of a stored sort order.
namespace DetailPlistKey {
inline constexpr char ItemName[] = "ItemName";
inline constexpr char ItemSize[] = "ItemSize";
inline constexpr char ascendingSort[] = "ascendingSort";
inline constexpr char Index[] = "Index";
inline constexpr char Totalsize[] = "Totalsize";
inline constexpr char isHidden[] = "isHidden";
} // namespace DetailPlistKey

// How a column's values are ordered.
enum class QVHDetailCompare { localized, plain, region, amount, lookup };

struct QVHDetailColumn {
    QString identifier;
    // Header title and menu text; empty for the button columns.
    QString titleKey;
    // Dotted key path of the shown and sorted value; empty for a drawn column.
    QString keyPath;
    // Menu tag in the column chooser; -1 for the button columns.
    int tag = -1;
    bool visibleByDefault = false;
    // Share of the table's width at first start (0: a fixed width, `defaultWidth`).
    double defaultShare = 0;
    double defaultWidth = 0;
    // The user cannot hide it.
    bool required = false;
    // Listed in the chooser only on a Japanese or Chinese system.
    bool kanaOnly = false;
    QVHDetailCompare compare = QVHDetailCompare::localized;
    // For a look-up column: the option list whose names the codes stand for ("Vendors"), and for a
    // subcategory the key path of its category's code.
    QString optionSlice;
    QString parentKeyPath;
};

// One column of a layout: where it stands, how wide it is, whether it shows.
struct QVHDetailColumnState {
    QString identifier;
    double width = 0;
    bool hidden = false;
    bool operator==(const QVHDetailColumnState&) const = default;
};

struct QVHDetailSort {
    QString keyPath;
    bool ascending = true;
    bool operator==(const QVHDetailSort&) const = default;
};

namespace QVHDetailColumns {

// The columns of a table in their first order: data columns, "imagebutton", "syncbutton".
// `invoice` names the receipt table's invoice mode.
QList<QVHDetailColumn> columns(QVHDetailTableKind kind, bool invoice = false);
// The tag of a data column; -1 for the button columns and unknown identifiers.
int tagWithIdentifier(QVHDetailTableKind kind, const QString& identifier);
// The width left for the data columns at first start out of the table's width.
double allowance(QVHDetailTableKind kind);

// The defaults keys of the layout and sort order, newest first (read order); in the data-sync view
// only its own key.
QStringList layoutKeys(QVHDetailTableKind kind, bool dataSync);
QStringList sortKeys(QVHDetailTableKind kind, bool dataSync);
// The defaults key of a section's disclosure state (0 open, 1 closed).
QString disclosureKey(QVHDetailTableKind kind);

// The layout for width `width`: the stored one found first under `layoutKeys` (known columns only,
// the others in their first order after them, positions taken from "Index" when in range, widths
// scaled by width / "Totalsize" when the table is not wider than it was, bad widths dropped), else
// the first-start layout. Every column of `columns` appears once.
QList<QVHDetailColumnState> restoreLayout(const QList<QVHDetailColumn>& columns, const QVariant& stored,
                                          double width, bool invoice);
// The record written for a layout.
QVariantList layoutRecord(const QList<QVHDetailColumnState>& layout, double width);
// The stored sort order, or the table's default when it is missing, mistyped or names a key path
// no column sorts by.
QVHDetailSort restoreSort(QVHDetailTableKind kind, const QList<QVHDetailColumn>& columns,
                          const QVariant& stored);
QVariantMap sortRecord(const QVHDetailSort& sort);
QVHDetailSort defaultSort(QVHDetailTableKind kind);

// The first value stored under one of `keys` that has the given shape (a list of maps, a map).
QVariant firstStoredList(const QStringList& keys);
QVariant firstStoredMap(const QStringList& keys);

// The arranged order of `contents` by `sort` (a stable sort on keys made once per row); `display`
// gives a column's shown text for region and look-up columns.
QList<int> sortedOrder(const QVariantList& contents, const QVHDetailSort& sort, QVHDetailCompare compare,
                       const QVHDetailColumn* column = nullptr);

// The shown text of a value: dates in the short date form, numbers in the locale, option codes as
// their names, amounts in the receipt's currency style.
QString displayText(const QVHDetailColumn& column, const QVariantMap& content);

// The placeholder a content in processing shows in a card or document column (the photo and
// receipt tables show their values): feedback, AI reading, recognising, a scanned document's scan
// time as 14 digits; none when the column shows its value.
std::optional<QString> processingText(QVHDetailTableKind kind, const QVHDetailColumn& column,
                                      const QVariantMap& content);

// The name of an option code in the option list `slice` (of the subcategories of `parentCode` when
// given); the code itself in the data-sync view; none when the list or the code is unknown.
std::optional<QString> optionName(const QString& slice, const QString& code, const QString& parentCode = {});

// An amount as the receipt table shows it: grouped, "-" before negatives, no currency symbol, no
// decimals for yen and won on a Japanese or Korean system and two otherwise, the decimal separator
// "." or "," by the locale.
QString amountText(double amount, const QString& currency, const QString& firstLanguage,
                   const QLocale& locale);

} // namespace QVHDetailColumns

// The header of a section: a disclosure button and the section's title over the table.
class QVHDetailSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit QVHDetailSectionHeader(const QString& title, QWidget* parent = nullptr);
    QToolButton* disclosureButton() const { return button_; }
    QString title() const;
    // Shows the state without acting.
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    bool isFloating = false;

signals:
    void disclose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* button_ = nullptr;
    QLabel* label_ = nullptr;
    bool expanded_ = true;
};

// A header that can undo a refused column move.
class QVHDetailHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit QVHDetailHeaderView(QWidget* parent = nullptr);
    // Whether a column may go from `from` to `to` (logical index, visual positions).
    std::function<bool(int logical, int fromVisual, int toVisual)> shouldReorderColumn;

private:
    bool undoing_ = false;
};

class BaseListViewTableController;

// The content commands of one section's table: the table's rows are the selection, its own
// commands do the table's part; put into the responder chain after the table, so that the row menu
// and the main menu reach them while the table has focus. Only the card table exports card data.
class QVHDetailTableCommands : public QObject, public QVHContentCommandHost {
    Q_OBJECT
public:
    explicit QVHDetailTableCommands(BaseListViewTableController& section);
    ~QVHDetailTableCommands() override;
    QVHContentCommands& commands() { return commands_; }

    QVHCommandHostKind hostKind() const override;
    bool exportsCardData() const override;
    bool hasView() const override { return bool(table_); }
    QVariantList viewSelection() const override;
    QStringList selectedObjectIds() const override;
    QWidget* viewWindow() const override { return windowOfView(table_); }
    quint64 selectionRevision() const override { return revision_; }
    QObject* commandSender() override;
    void openFiles() override;
    void openTogglePreview() override;
    void addTag() override;
    void typeChange(int tag) override;
    void rawDataDelete() override;
    void writeFilesToPasteboard() override;
    void backTrashFiles() override;
    void deleteTrashFiles() override;
    void selectAll() override;
    bool hasSelectedRow() const override;
    // In the list mode the data-sync button column goes.
    void reloadForSync() override;

private:
    QPointer<BaseListViewTableController> section_;
    QPointer<QVHFileListTableView> table_;
    QVHContentCommands commands_;
    QList<ObserverToken> tokens_;
    quint64 revision_ = 0;
};

class BaseListViewTableController : public QObject {
    Q_OBJECT
public:
    BaseListViewTableController(QVHDetailTableKind kind, QObject* parent = nullptr);
    ~BaseListViewTableController() override;

    QVHDetailTableKind kind() const { return kind_; }
    QString headerTitle() const;
    QVHDetailSectionHeader* header() const { return header_; }
    QVHDetailSectionHeader* floatingHeader() const { return floating_; }
    QVHFileListTableView* tableView() const { return table_; }
    QVHFileListTableModel* model() const { return model_; }
    const QList<QVHDetailColumn>& columnDefs() const { return columns_; }

    // Set by the host.
    std::function<void(const QVariantList& selected, const QStringList& objectIds,
                       const QStringList& contentIds)>
        selectionHandler;
    std::function<void(QVHFileListTableView*)> makeSelectedVisible;

    const QStringList& savedSelectionObjectIDs() const { return _savedSelectionObjectIDs; }
    void updateSavedSelection(const QStringList& objectIds, bool isUpdateTableViewSelection);
    void clearSelection();
    void forgetSelectionState() {
        _currentFileModifyDate.clear();
        _currentFileprocessStatus.clear();
    }
    QString _updatewithActionType;
    bool _bmodechange = false;
    bool _bfavoritechange = false;
    QStringList _favoriteoid;

    void updateContents(const QVariantList& contents, bool selectFirst);
    const QVariantList& arrangedObjects() const { return model_->contents(); }
    int rowCount() const { return int(arrangedObjects().size()); }
    QList<int> itemIndexes(const QStringList& objectIds) const;
    // The body's height for `rows` rows: rows × (whole row height + 2) + the header's height.
    int adjustConstraint(int rows);
    int bodyHeight() const { return savedDefaultHeight_; }
    void reloadAndSelectItemIfNecessary(bool selectFirst);

    // Collapses or opens the body (animated).
    void disclose();
    bool isCollapsed() const { return collapsed_; }
    // The body (the table) as it stands in the stack.
    QWidget* body() const { return table_; }

    // Layout and sort order: restored for a width, saved with the width.
    void restoreLayout(double width);
    void saveLayout() const;
    bool layoutRestored() const { return layoutRestored_; }
    QList<QVHDetailColumnState> currentLayout() const;
    const QVHDetailSort& sort() const { return sort_; }
    void setSort(const QVHDetailSort& sort);
    // Header click on a logical column.
    void sortByColumn(int logical);
    // The column chooser of the header.
    QMenu* columnMenu();
    // Shows or hides a data column (the chooser's action); required columns stay.
    void setColumnHidden(const QString& identifier, bool hidden);
    // Takes the data-sync button column away (the list mode's data-sync reload).
    void hideDataSyncColumn();
    // The receipt table's tax columns follow the tax settings: titled by their names, hidden when
    // not shown.
    void refreshTaxColumns();
    // The data column that takes the table's spare width: the last shown before "imagebutton".
    QString stretchingColumn() const;

    // A row button of the content with this id: the favourite, a card's mail, web or map link.
    void cellButtonPressed(const QString& objectId, cardactionType action, bool value);
    // Sends a favourite change; true when it was sent (the shared store's dispatch by default).
    std::function<bool(const QString& objectId, bool favorite)> favoriteDispatch;
    // Sends a content to the data-sync service (the shared store's dispatch by default).
    std::function<void(const QString& objectId)> syncDispatch;
    // The checks before a row's data-sync button sends (rowDataSyncIds by default): the ids to send,
    // or none after calling `refused` or for a press to ignore.
    std::function<std::optional<QStringList>(const QVariantMap& content,
                                             const std::function<void()>& refused)>
        syncChecks;
    // Whether the selected contents may be dragged out: not in the trash, none in processing.
    bool mayDrag(const QVariantList& selected) const;
    // Runs a drag out of the table, its data written (QDrag::exec offering a copy by default).
    std::function<Qt::DropAction(QDrag* drag)> execDrag;
    // The text typing selects a row by: a card's full name, a receipt's vendor name, a title otherwise.
    QString typeSelectString(int row) const;
    // The section's content commands (in the responder chain after the table).
    QVHDetailTableCommands* contentCommands() const { return commands_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillCell(QVHFileListTableCell& cell, int row);
    // Fills one row's cells again from its stored content.
    void refreshRow(const QString& objectId);
    void handleSelectionChanged();
    void applyLayout(const QList<QVHDetailColumnState>& layout);
    void updateStretch();
    void rearrange();
    int logicalOf(const QString& identifier) const;

    QVHDetailTableKind kind_;
    QList<QVHDetailColumn> columns_;
    QPointer<QVHDetailSectionHeader> header_;
    QPointer<QVHDetailSectionHeader> floating_;
    QPointer<QVHFileListTableView> table_;
    QVHFileListTableModel* model_ = nullptr;
    QVHDetailHeaderView* headerView_ = nullptr;
    QPointer<QMenu> columnMenu_;
    QPointer<QVariantAnimation> animation_;
    QVariantList contents_;
    QVHDetailSort sort_;
    QStringList _savedSelectionObjectIDs;
    QList<QDateTime> _currentFileModifyDate;
    QList<qint64> _currentFileprocessStatus;
    int savedDefaultHeight_ = 0;
    bool collapsed_ = false;
    bool layoutRestored_ = false;
    bool bCurrentSyncMode_ = false;
    double restoredWidth_ = 0;
    bool applying_ = false;
    std::optional<QPoint> dragStart_;
    std::unique_ptr<QVHDetailTableCommands> commands_;
};

class ListViewController : public QObject, public QVHDetailListChild {
    Q_OBJECT
public:
    ListViewController();
    ~ListViewController() override;

    QWidget* view() override;
    QWidget* willBeKeyView() override;
    QWidget* tableView() override;
    void setContentData(const QVariantList& contents, const QString& actionType, bool modechange,
                        bool favoritechange) override;
    void displayNofileView(bool isDisplay) override;
    void removeNofileForSyncView() override {}
    void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) override;

    BaseListViewTableController* section(QVHDetailTableKind kind) const;
    QVHStackScrollView* scrollView() const { return scrollView_; }
    QWidget* blankView() const { return blank_; }
    QLabel* nofileText() const { return nofileText_; }
    // The section whose table holds a selection; null for none.
    BaseListViewTableController* hasSelContentsVC() const;
    // The lowest section with rows; null for none.
    BaseListViewTableController* lastVisbleVC() const;
    // Pins the header of the section scrolled past at the top (runs on every scroll).
    void reflectScrolled();
    // A press on the area outside the rows.
    void handleMouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showItem(BaseListViewTableController* section, int count);
    void scrollToSelection(QVHFileListTableView* table);
    void sectionSelected(BaseListViewTableController* section, const QVariantList& selected,
                         const QStringList& objectIds);

    QPointer<QWidget> root_;
    QPointer<QVHStackScrollView> scrollView_;
    QPointer<QWidget> blank_;
    QPointer<QLabel> nofileText_;
    std::array<BaseListViewTableController*, 4> sections_{};
    bool bscrollToVisible_ = false;
};

} // namespace qv::dazu
