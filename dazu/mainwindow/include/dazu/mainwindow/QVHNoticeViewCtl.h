#pragma once

// The notice popover: a title strip with the Empty button, a scrolling list of notice rows (newest
// first, three until the show-more strip is used) and the show-more strip. The popover follows the
// Notices slice while it is open: rows come and go with the notices, and an emptied list closes it.
// Every row and button acts on its notice record, never on a row number kept from an earlier list.

#include "dazu/mainwindow/QVHNoticeControls.h"
#include "dazu/mainwindow/QVHNoticeFile.h"

#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"
#include "qv/appkit/Appearance.h"

#include <QCheckBox>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace qv::dazu {

// Keys of a row and of its texts.
namespace NoticeRowKey {
inline constexpr char Text[] = "Text";
inline constexpr char NoticeFile[] = "NoticeFile";
inline constexpr char Title[] = "Title";
inline constexpr char Content[] = "Content";
inline constexpr char FirstActionBtnTitle[] = "FirstActionBtnTitle";
inline constexpr char SecondActionBtnTitle[] = "SecondActionBtnTitle";
inline constexpr char CheckBoxBtnTitle[] = "CheckBoxBtnTitle";
} // namespace NoticeRowKey

// What the rows ask of the application.
struct NoticeViewFlags {
    // The older manager product is installed beside this one (default: false).
    std::function<bool()> newManagerInstalled;
    // The user interface's language code, such as "pl" or "ar" (default: the first preferred one).
    std::function<QString()> language;
};
NoticeViewFlags& noticeViewFlags();
void resetNoticeViewFlags();

// The localised texts of a notice's row; none for a notice that gets no row.
std::optional<QVariantMap> noticeRowTexts(const QVHNoticeFile& notice);
// The rows of the slice's notices (oldest first), newest first.
QList<QVariantMap> buildNoticeRows(const QVHNoticeFileList& notices);

// Title, text, first button, check box and whole row heights.
struct NoticeRowMetrics {
    qreal title = 0;
    qreal text = 0;
    qreal firstButton = 0;
    qreal checkBox = 0;
    qreal total = 0;
    bool operator==(const NoticeRowMetrics&) const = default;
};
// The metrics of a row of `noticeData`; zeros for a row that cannot be built.
NoticeRowMetrics noticeRowMetrics(const QVariantMap& row);

// The cell of one row: its texts and buttons placed by the row's metrics, bottom up.
class QVHNoticeCellViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHNoticeCellViewCtl(QWidget* parent = nullptr);

    QVHNoticeTextField* contentTitle = nullptr;
    QVHNoticeTextField* content = nullptr;
    QCheckBox* checkBoxBtn = nullptr;
    QVHNoticeTextField* checkBoxBtnTitle = nullptr;
    QVHNoticeActionButton* firstActionButton = nullptr;
    QVHNoticeActionButton* secondActionButton = nullptr;
    QVHNoticeActionButton* thirdActionButton = nullptr;
    QAbstractButton* deleteButton = nullptr;
    QVHNoticeTextField* noticeDate = nullptr;
    // Distances from the cell's bottom edge.
    qreal actionBtnConstraint = 37;
    qreal thirdActionBtnConstraint = 37;
    qreal btnRightConstraint = 20;
    qreal contentContraint = 0;
    qreal contentTitleConstraint = 0;
    qreal checkBoxBtnTitleConstraint = 0;
    NoticeRowMetrics metrics;

    // Places the children for the current constraints.
    void layOutChildren();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The scrolling list of rows; Ctrl+Backspace runs `deleteItem`, the space bar is swallowed.
class QVHNoticeTableView : public QScrollArea {
    Q_OBJECT
public:
    explicit QVHNoticeTableView(QWidget* parent = nullptr);
    std::function<void()> deleteItem;
    static bool isEventToTogglePreviewPanel(const QKeyEvent& event);
    // Keys the table passed on to the scroll area (for tests).
    const QList<int>& keysPassedOn() const { return keysPassedOn_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<int> keysPassedOn_;
};

class QVHNoticeViewCtl : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 500;
    static constexpr int kFrameMargin = 13;

    explicit QVHNoticeViewCtl(QWidget* parent = nullptr);
    ~QVHNoticeViewCtl() override;

    QVHNoticeTextField* noticeListTitle = nullptr;
    QVHNoticeViewBtn* emptyNoticeBtn = nullptr;
    QVHNoticeTableView* noticeTableView = nullptr;
    QVHExpandMoreNoticeBtn* expandMoreNoticeBtn = nullptr;
    bool isDisplayAllNotices = false;
    QList<QVariantMap> noticeData;
    qreal topHeight = 20;
    qreal expandMoreNoticeBtnHeight = 30;
    // Row heights are kept per notice, texts, read state and fonts until the rows or the appearance
    // change; off, every height request lays the row's texts out again.
    bool cachesRowHeights = true;

    // Loads the rows from the store and follows its Notices slice from then on.
    void getDataBeforePopover(const redux::StorePtr<redux::StateDict>& store);
    void getDataBeforePopover();
    // The slice's old and new entries; rebuilds the rows (on the GUI thread) when the list changed.
    void handleChange(const QVariant& oldSlice, const QVariant& newSlice);

    int numberOfRows() const;
    NoticeRowMetrics getCellViewHeight(int row) const;
    std::optional<qreal> getCellTotalHeight(int fromRow, int toRow) const;
    // Sizes the popover's window for the rows; closes it when there is none.
    void setPopoverRect();
    void setViewColor();
    void doThemeChange() override;

    void emptyNoticeAction();
    void expandMoreNotice();
    void deleteTableViewItem(const QVHNoticeFilePtr& notice);
    void deleteSelectNotice();

    // The row views shown, in order; the selected one (-1 for none).
    QList<QVHNoticeTableRowView*> rowViews() const { return rowViews_; }
    QVHNoticeCellViewCtl* cellOf(int row) const;
    int selectedRow() const;
    void selectRow(int row);
    // The view's content height last set (for tests and the popover's host).
    qreal contentHeight() const { return contentHeight_; }
    QPropertyAnimation* growAnimation() const { return animation_; }

signals:
    void rowsReloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadData();
    QVHNoticeCellViewCtl* makeCell(int row);
    void removeRowOf(const QVHNoticeFilePtr& notice);
    void setRows(const QVHNoticeFileList& notices);
    // The height the rows may grow to below the window's top, on its screen.
    qreal spaceBelowTop() const;

    QList<QVHNoticeTableRowView*> rowViews_;
    mutable QHash<QString, NoticeRowMetrics> heightCache_;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    redux::UnsubscriberPtr unsubscriber_;
    std::shared_ptr<QPointer<QVHNoticeViewCtl>> self_;
    QPointer<QPropertyAnimation> animation_;
    qreal contentHeight_ = 0;
};

// The popover's window: a popup anchored below a button, its background behind the content, and
// the controller inside at 13 points from each edge. It closes on "CloseNoticeView".
class QVHNoticePopoverView : public QWidget {
    Q_OBJECT
public:
    explicit QVHNoticePopoverView(QWidget* anchor = nullptr);
    ~QVHNoticePopoverView() override;
    QVHNoticeViewCtl* controller() const { return controller_; }
    QVHNoticeBackgroundView* background() const { return background_; }
    // Makes a popover for the notices of the shared store (or `store`) below `anchor` and shows it;
    // none while the slice holds no notice.
    static QVHNoticePopoverView* open(QWidget* anchor,
                                      const redux::StorePtr<redux::StateDict>& store = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVHNoticeViewCtl* controller_ = nullptr;
    QVHNoticeBackgroundView* background_ = nullptr;
    std::uint64_t closeToken_ = 0;
};

} // namespace qv::dazu
