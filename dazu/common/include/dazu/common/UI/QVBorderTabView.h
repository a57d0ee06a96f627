#pragma once

// A tab view whose item labels are shown by a segmented tab button along its top edge, above a
// content box it draws with a fill and a one-point border. The header mirrors the items (one
// segment per item, titled with its label, retitled when a label changes) and a segment click
// selects its item; the selected item's view is shown in the content box. Coordinates are y-down:
// y 0 is the top edge.

#include "dazu/common/UI/QVTabBtn.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace qv::dazu {

class QVBorderTabView;

// One tab: its label (observed by the tab view), tooltip, identifier and content view. While the
// item is in a tab view, the tab view owns it and shows its view; an item outside one owns a view
// that has no parent.
class QVTabViewItem : public QObject {
    Q_OBJECT
public:
    explicit QVTabViewItem(const QString& label = {}, QWidget* view = nullptr,
                           const QVariant& identifier = {});
    ~QVTabViewItem() override;
    QString label() const { return label_; }
    void setLabel(const QString& label);
    QString toolTip() const { return toolTip_; }
    void setToolTip(const QString& toolTip) { toolTip_ = toolTip; }
    QVariant identifier() const { return identifier_; }
    QWidget* view() const { return view_; }
    QVBorderTabView* tabView() const { return tabView_; }

signals:
    void labelChanged();

private:
    friend class QVBorderTabView;
    QString label_;
    QString toolTip_;
    QVariant identifier_;
    QPointer<QWidget> view_;
    QPointer<QVBorderTabView> tabView_;
};

class QVBorderTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSegHeight = 25;
    static constexpr qreal kRadius = 0;

    explicit QVBorderTabView(QWidget* parent = nullptr);
    ~QVBorderTabView() override;

    QVTabBtn* segmentedControl() const { return segmentedControl_; }

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    // Header colours and flags: each setter stores the value and gives it to the header.
    void setSegBackgroundColor(const QColor& c);
    void setSegBorderColor(const QColor& c);
    void setSegOnStateColor(const QColor& c);
    void setSegOnStateDarkColor(const QColor& c);
    void setSegOnStateBorderColor(const QColor& c);
    void setSegBtnTitleColor(const QColor& c);
    void setSegBtnTitleBackgroudColor(const QColor& c);
    void setBtnHoverColor(const QColor& c);
    void setCanHover(bool on);
    void setMouseDownColor(const QColor& c);
    void setIsDirectionReverse(bool on);
    void setIsEnable(bool on);
    void setIsAutoDocType(bool on);
    QColor SegBackgroundColor() const { return segBackgroundColor_; }
    QColor SegBorderColor() const { return segBorderColor_; }
    QColor SegOnStateColor() const { return segOnStateColor_; }
    QColor SegOnStateDarkColor() const { return segOnStateDarkColor_; }
    QColor SegOnStateBorderColor() const { return segOnStateBorderColor_; }
    QColor segBtnTitleColor() const { return segBtnTitleColor_; }
    QColor segBtnTitleBackgroudColor() const { return segBtnTitleBackgroudColor_; }
    QColor btnHoverColor() const { return btnHoverColor_; }
    bool canHover() const { return canHover_; }
    QColor mouseDownColor() const { return mouseDownColor_; }
    bool isDirectionReverse() const { return isDirectionReverse_; }
    bool isEnable() const { return isEnable_; }
    bool isAutoDocType() const { return isAutoDocType_; }

    // The profile windows' look in the dark or light appearance: the box's fill, the selected tab's
    // fill (and its fill in the dark appearance) and its readable title; the header recolours.
    void setProfileTabColors(bool dark);

    qreal segBtnWidth() const { return segBtnWidth_; }
    // Gives the width to the header, applies it and re-places the header.
    void setSegBtnWidth(qreal width);
    qreal segStartX() const { return segStartX_; }
    void setSegStartX(qreal x);
    bool isManualFocus() const { return isManualFocus_; }
    void setIsManualFocus(bool on);
    // True: the header sits at the leading edge instead of centred (from the next placement).
    bool isBecomeFirst = false;

    // Items, in order. Adding hands the item (and its view) to the tab view; removing gives them
    // back to the caller.
    void addTabViewItem(QVTabViewItem* item);
    void removeTabViewItem(QVTabViewItem* item);
    const std::vector<QVTabViewItem*>& tabViewItems() const { return items_; }
    int numberOfTabViewItems() const { return int(items_.size()); }
    int indexOfTabViewItem(const QVTabViewItem* item) const;
    QVTabViewItem* selectedTabViewItem() const { return selected_; }
    // The view of the selected item; null when none.
    QWidget* selectedView() const;
    void selectTabViewItem(QVTabViewItem* item);
    void selectTabViewItemAt(int index);
    void selectTabViewItemWithIdentifier(const QVariant& identifier);

    QVSegmentButton* currentTabButton() const { return segmentedControl_->curSelSegButton(); }
    // The content box in y-down view coordinates.
    QRectF contentBoxRect() const;

    void commonInit();
    void updateSegmentFrame();
    void viewDidMoveToWindow();
    // The header's action.
    void ctrlSelected(QVTabBtn* header);
    // Passes the keyboard focus to the header (unless isManualFocus).
    void becomeFirstResponder();

signals:
    // The user or code selected another item.
    void didSelectTabViewItem(QVTabViewItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void platformSelect(int index);
    void headerFollowsSelection();
    void labelChanged(QVTabViewItem* item);
    void applyHeaderWidth();

    QVTabBtn* segmentedControl_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<QVTabViewItem*> items_;
    QVTabViewItem* selected_ = nullptr;
    QPointer<QWidget> lastWindow_;
    QColor backgroundColor_ = grey(0xE4);
    QColor borderColor_ = Qt::transparent;
    QColor segBackgroundColor_ = grey(0xA5);
    QColor segBorderColor_ = grey(0x78);
    QColor segOnStateColor_ = QColor(0x5B, 0x9B, 0xD5);
    QColor segOnStateDarkColor_ = QColor(0x00, 0x58, 0xD0);
    QColor segOnStateBorderColor_ = QColor(0x8D, 0xB9, 0xE2);
    QColor segBtnTitleColor_ = Qt::white;
    QColor segBtnTitleBackgroudColor_ = Qt::white;
    qreal segBtnWidth_ = 50;
    qreal segStartX_ = 0;
    bool isManualFocus_ = false;
    QColor btnHoverColor_ = Qt::white;
    bool canHover_ = false;
    QColor mouseDownColor_ = Qt::transparent;
    bool isDirectionReverse_ = false;
    bool isEnable_ = true;
    bool isAutoDocType_ = true;
};

} // namespace qv::dazu
