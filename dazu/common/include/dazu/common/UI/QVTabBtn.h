#pragma once

// A row of segment buttons, one of them selected, that sends its action when the user selects
// another one with the mouse or the arrow keys. The tab button decides the number, widths and
// places of the segments, which are shown, their colours in the light and dark appearance, the
// selection and the keyboard focus: the header itself is the Tab stop and hands the focus to its
// selected segment, the only segment that ever holds it; Tab from there leaves the header (into
// the selected page when the header belongs to a bordered tab view). Arrow keys move the
// selection without wrapping.

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/Identifiers.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::dazu {

class QVTabBtn : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVTabBtn(QWidget* parent = nullptr);
    ~QVTabBtn() override;

    // Colours; setting one recolours the segments.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    QColor onStateColor() const { return onStateColor_; }
    void setOnStateColor(const QColor& c);
    QColor onStateDarkColor() const { return onStateDarkColor_; }
    void setOnStateDarkColor(const QColor& c);
    QColor onStateBorderColor() const { return onStateBorderColor_; }
    void setOnStateBorderColor(const QColor& c);
    QColor onStateTitleColor() const { return onStateTitleColor_; }
    void setOnStateTitleColor(const QColor& c);
    QColor titleBackgroudColor() const { return titleBackgroudColor_; }
    void setTitleBackgroudColor(const QColor& c);
    QColor onHoverColor() const { return onHoverColor_; }
    void setOnHoverColor(const QColor& c);
    QColor mouseDownColor() const { return mouseDownColor_; }
    void setMouseDownColor(const QColor& c);
    bool canHover() const { return canHover_; }
    void setCanHover(bool on);
    bool isBordered() const { return isBordered_; }
    void setIsBordered(bool on);

    // The segments' font: setting it gives it to every existing segment (segments made later keep
    // the font they are made with); the header's own font is not changed.
    QFont font() const { return font_; }
    void setFont(const QFont& font);

    bool isDirectionReverse = false;
    bool isEnable() const { return isEnable_; }
    // Recolours, then enables or disables every segment.
    void setIsEnable(bool on);

    // The segments in tag order. May be replaced; the next layout shows the list and removes every
    // other child widget.
    std::vector<QVSegmentButton*> segBtns;

    qreal segBtnWidth() const { return segBtnWidth_; }
    // 0 or less fits each segment to its title plus 12; applies the widths and lays out.
    void setSegBtnWidth(qreal width);
    qreal segStartOffset = 0;
    qreal segStartX() const { return segStartX_; }
    // Stores the value here and in segStartOffset, then lays out.
    void setSegStartX(qreal x);
    int segmentCount() const { return segmentCount_; }
    // Makes `count` new segments (negative: none); they show from the next layout on.
    void setSegmentCount(int count);
    bool isAutoDocType() const { return isAutoDocType_; }
    // False shows only the selected segment, at the leading edge; copied into canUserKeyChange.
    void setIsAutoDocType(bool on);
    bool canUserKeyChange = true;
    int selectedSegment() const { return selectedSegment_; }
    // Marks that segment on and all others off; sends no action.
    void setSelectedSegment(int tag);
    bool isManualFocus() const { return isManualFocus_; }
    // True takes the header out of the Tab chain; the owner then links keyboard focus.
    void setIsManualFocus(bool on);
    // Sent when the user selects another segment.
    std::function<void(QVTabBtn*)> action;
    qv::profiles::QVGuruImageViewStyle segBtnStyle = qv::profiles::QVGuruImageViewStyle::custom;

    // Right edge of the last segment less the left edge of the first; 0 without segments.
    qreal maxWidth() const;
    QVSegmentButton* curSelSegButton() const;
    // One of the segments has the keyboard focus.
    bool isFirstResponder() const;

    void doThemeChange() override;
    void setSegBtnColor();
    void layoutSegBtns();
    void setLabel(const QString& label, int index, bool bToolTip);
    void setIcon(const std::optional<QString>& imageName, const std::optional<QString>& toolTip, int index);
    void setLabelIcon(const QString& label, const std::optional<QString>& imageName, int index);
    // The user selected `sender` (a click or an arrow key).
    void btnAction(QVSegmentButton* sender);
    void nextBtn(QWidget* sender);
    void preBtn(QWidget* sender);
    void _nextBtn(QWidget* sender);
    void _preBtn(QWidget* sender);
    // Hands the keyboard focus to the selected segment (unless isManualFocus).
    void becomeFirstResponder();
    void recalcKeyLoop() { becomeFirstResponder(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class KeyForwarder;
    QVSegmentButton* segmentWithTag(int tag) const;
    void applyWidths();
    void updateVisibility(QVSegmentButton* segment) const;
    void setColor(QColor& field, const QColor& c);

    QColor backgroundColor_ = grey(165);
    QColor borderColor_ = grey(120);
    QColor onStateColor_ = QColor(0x5B, 0x9B, 0xD5);
    QColor onStateDarkColor_ = QColor(0x00, 0x58, 0xD0);
    QColor onStateBorderColor_ = QColor(0x8D, 0xB9, 0xE2);
    QColor onStateTitleColor_ = Qt::white;
    QColor titleBackgroudColor_ = Qt::white;
    QColor onHoverColor_ = Qt::white;
    QColor mouseDownColor_ = Qt::white;
    bool canHover_ = false;
    bool isBordered_ = true;
    QFont font_;
    bool isEnable_ = true;
    qreal segBtnWidth_ = 100;
    qreal segStartX_ = 0;
    int segmentCount_ = 0;
    bool isAutoDocType_ = true;
    int selectedSegment_ = 0;
    bool isManualFocus_ = false;
    std::shared_ptr<KeyForwarder> keyForwarder_;
};

} // namespace qv::dazu
