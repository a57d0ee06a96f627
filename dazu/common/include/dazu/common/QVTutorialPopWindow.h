#pragma once

// The tutorial's bubble: a white rounded shape with an orange border and an arrow pointing at the
// control it explains (the sender), holding a QVTutorialPopBgView with the step's texts and buttons.
// It stands in a PopWindow, a borderless overlay over the guided window's content that fades in.
//
// Geometry is worked out in the content view's y-down coordinates; the bubble's shape is built in
// the y-up arithmetic of its own bounds (origin lower left) and flipped when painted.

#include "dazu/common/TutorialWindow/QVTutorialItem.h"
#include "dazu/common/UI/QVButtons.h"

#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace qv::dazu {

class QVLinkTextForMessage;

inline constexpr double kTutorialArrowWidth = 60;
inline constexpr double kTutorialArrowHeight = 15;

// The bubble's frame for a content of `content` size next to a sender of frame `sender` (both in
// the container's y-down coordinates), and where the content stands inside it.
struct TutorialBubbleGeometry {
    QRectF frame;
    QPointF contentOrigin;
};
TutorialBubbleGeometry tutorialBubbleGeometry(PopoverPosition position, QSizeF content, const QRectF& sender,
                                              double forceX, bool rightToLeft, double containerWidth);
// The arrow: its tip's x and its left base corner's x inside a bubble, for the sender's frame in
// the bubble's coordinates.
struct TutorialArrow {
    double tipX = 0;
    double baseX = 0;
};
TutorialArrow tutorialArrow(const QRectF& senderInBubble, double arrorforceX);
// The bubble's outline in y-up coordinates of a w × h bubble.
QPainterPath tutorialBubblePath(PopoverPosition position, double w, double h, const TutorialArrow& arrow);
// The content width of a bubble: 480 for the step tip "0", else 400.
double tutorialContentWidth(const std::optional<QString>& currentStepTip);

// The skip button: with a profile identifier it hands that to its action once instead of clicking.
class QVColorButtonTutorial : public QVColorButton {
    Q_OBJECT
public:
    using QVColorButton::QVColorButton;
    QString profileID;
    // The action that receives the identifier; none when the button has no action.
    TutorialAction profileAction;
    void performClick() override;
};

// Image files by the names written into tutorial texts; an empty path when there is none.
std::function<QString(const QString& name)>& tutorialImagePath();
// `text` with every lone surrogate as U+FFFD.
QString tutorialSafeText(const QString& text);
// The rich text of a text with "$<" + four characters + name + ">$" image markers: the images as
// 16 × 16 pictures, the rest escaped. An unclosed marker leaves the rest as it stands; an unknown
// image shows nothing.
QString tutorialRichText(const QString& text);

// The description and title labels: a text with inline images is drawn as rich text from the top,
// any other text by the label's cell.
class QVTutorialTextLabel : public QVLabel {
    Q_OBJECT
public:
    using QVLabel::QVLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVTutorialPopBgView : public QWidget {
    Q_OBJECT
public:
    explicit QVTutorialPopBgView(const QRect& frame, QWidget* parent = nullptr);

    QVLabel* desclabel;
    QVLabel* currentStepTip;
    QWidget* btnView;
    QVColorButton* nextBtn;
    QVColorButtonTutorial* overBtn;
    QSizeF cgtextSize;
    QVLabel* titlelabel;
    QLabel* titleimage;
    QVLinkTextForMessage* linkLabel;

    void showItem(const QVTutorialItem& item);
    void showItemWithNoPop(const QVTutorialItem& item);
    void showItemWithNoPopAE(const QVTutorialItem& item);
    void showNewProfileItem(const QVTutorialItem& item);
    // Puts a text with inline images into `label`; returns its measured size plus 10 in height.
    QSizeF textWithSize(double textWidth, const QString& text, QLabel* label);

private:
    void commonInit();
    void showTitle(const QString& key);
    void mirrorButtons();
};

// The borderless overlay the bubble stands in; it takes the keyboard focus while it is shown.
class PopWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopWindow(QWidget* container);
    // Fades in over its container and takes the focus.
    void showAnimated();
    // Fades out and deletes itself.
    void orderOut();
};

class QVTutorialPopWindow : public QWidget {
    Q_OBJECT
public:
    explicit QVTutorialPopWindow(QWidget* parent = nullptr);

    QPointer<PopWindow> popWin;
    PopoverPosition popoverPosition = PopoverPosition::PopoverPositionUp;
    QPointer<QWidget> contentView;
    QPointer<QWidget> containerView;
    QPointF arrowPoint{70, 0};
    QSizeF arrowSize{kTutorialArrowWidth, kTutorialArrowHeight};
    double arrowforceX = 0;
    double cornerRadius = 4;
    double shadowHeight = 10;
    // The bubble's rectangle in the container's coordinates.
    QRectF showRect;

    // Lays the bubble out for the item next to `sender` and shows it. Without a position, a
    // container or a sender nothing is shown.
    void show(QWidget* content, QWidget* container, QWidget* sender, const QVTutorialItem& item);
    void ClosePopWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showWindow();
};

} // namespace qv::dazu
