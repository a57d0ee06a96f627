#pragma once

// Small controls of the daemon's windows and the rules they draw by: colour pairs for the light and
// dark appearance, the password field that keeps two blanks, the image-and-title button's layout,
// the spinning wait indicator, a window dragged by part of its content, the help link and the
// one-line title. Main thread only.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointF>
#include <QPushButton>
#include <QRectF>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qv::resident::scan {

class QVLastPageView;

// ---- rules
// The colour of a pair for the appearance: the dark one when it is set and the appearance is dark,
// else the normal one (invalid when neither applies).
QColor displayColor(const QColor& normal, const QColor& dark, bool darkAppearance);
// The appearance of the application, read from its window colour.
bool isDarkAppearance();
// The text a password field keeps after an edit: the system's full stop for a double blank is
// turned back into the blank the user typed.
QString secureFieldText(const QString& previous, const QString& edited);
// Where an image-and-title button draws its picture and its title.
struct ImageButtonLayout {
    QPointF image;
    QPointF title;
};
ImageButtonLayout imageButtonLayout(const QSizeF& bounds, const QSizeF& title, const QSizeF& image,
                                    double textPadding = 5, double imagePadding = 5, bool imageLeft = true);
// The grey level (0 black .. 1 white) of bar i of the wait indicator at a tick.
double waitBarLevel(int bar, int rotateIndex);
// The top edge a dragged window may take: never closer than 21 to the top of the screen's area.
int draggedWindowTop(int wantedTop, int screenTop);
// The x of a one-line title in its view: right-aligned titles end at the view's right edge (and may
// start left of its origin), others start at 0.
double titleX(double viewWidth, double textWidth, bool rightAligned);

// The state a shape button draws: disabled, else selected (pressed), else hovered, else normal.
enum class ShapeState { Normal = 0, Selected = 1, Hovered = 2, Disabled = 3 };
ShapeState shapeButtonState(bool enabled, bool selected, bool hovered);
// A colour of a state from the four pairs (normal, selected, hovered, disabled; each normal and
// dark): a state whose pair gives nothing falls back to the normal pair.
struct ColourPair {
    QColor normal, dark;
};
QColor shapeButtonColour(ShapeState state, const ColourPair (&pairs)[4], bool darkAppearance);

// Where a label draws its caption in its bounds: right-aligned, centred across, or at 0; centred
// vertically or at 0.
QPointF labelCaptionOrigin(const QSizeF& bounds, const QSizeF& caption, bool rightAligned,
                           bool horizontalCenter, bool verticalCenter);

// ---- controls
// A button drawn as a rounded shape with a colour pair per state for its background and its title;
// it fires only when released inside its rounded outline.
class QVButtonExtensionShape : public QPushButton {
    Q_OBJECT
public:
    explicit QVButtonExtensionShape(const QString& title = {}, QWidget* parent = nullptr);
    void setBackgroundColours(ShapeState state, const ColourPair& pair);
    void setTitleColours(ShapeState state, const ColourPair& pair);
    void setRadius(double x, double y);
    ShapeState currentState() const;
    QColor currentBackground() const;
    QColor currentTitleColour() const;
    bool isTouched(const QPointF& point) const;
    bool isHovered() const { return m_hovered; }
    bool isSelectedState() const { return m_selected; }
    void resetHoverdStatus();
    void resetSelectedStatus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ColourPair m_back[4], m_title[4];
    double m_xRadius = 6, m_yRadius = 6;
    bool m_selected = false, m_hovered = false;
};

// A shape button with a picture beside its title and a border on its outline.
class QVCustomImageButton : public QVButtonExtensionShape {
    Q_OBJECT
public:
    using QVButtonExtensionShape::QVButtonExtensionShape;
    void setCustomImage(const QImage& image);
    void setPaddings(double textPadding, double imagePadding);
    void setBorder(double width, const QColor& colour);
    void setImageLeft(bool left);
    // Where the picture and the title are drawn now.
    ImageButtonLayout currentLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    double m_textPadding = 5, m_imagePadding = 5, m_borderWidth = 1;
    QColor m_borderColour = Qt::white;
    bool m_imageLeft = true;
};

// A view with a background colour pair and a caption in its own colour pair, font and placement.
class QVViewExtensionLabel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setBackColours(const ColourPair& pair);
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setCaptionColours(const ColourPair& pair);
    void setPlacement(bool rightAligned, bool horizontalCenter, bool verticalCenter);
    void setCaptionFont(bool bold, double size); // size 0: the system size
    QPointF captionOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;
    ColourPair m_back, m_captionColours;
    QString m_caption;
    bool m_rightAligned = false, m_horizontalCenter = false, m_verticalCenter = false, m_bold = false;
    double m_fontSize = 0;
};

// A password field that keeps two blanks in a row.
class QVSecureTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVSecureTextField(QWidget* parent = nullptr);

private:
    QString m_previous;
};

// A link that opens the help page behind a key of the string table; without a key clicks do nothing.
class QVErrorMessageHelpTextField : public QLabel {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString& page)>;
    explicit QVErrorMessageHelpTextField(Opener opener, QWidget* parent = nullptr);
    void setHelpLink(const QString& key);
    QString helpLink() const { return m_key; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Opener m_opener;
    QString m_key;
};

// A one-line title in the system font, left- or right-aligned, centred vertically.
class QVErrorMessageWndTitleView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setString(const QString& s);
    QString string() const { return m_string; }
    void setStringColor(const QColor& c);
    QColor stringColor() const { return m_color; }
    void setAlignment(bool rightAligned);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_string;
    QColor m_color;
    bool m_right = false;
};

// A window that can be dragged by a region of its content; it never slides under the top of the
// screen's area.
class QVWindowExtension : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool customDrag = false;
    QRect dragRect; // in window coordinates
    void cancelDrag() { m_dragging = false; }
    bool dragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_start;
};

// A button that opens its menu when held for a second; a shorter press is an ordinary click.
class LongClickToMenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit LongClickToMenuButton(QWidget* parent = nullptr);
    void setLongClickMenu(QMenu* menu) { m_menu = menu; }
    // The hold ended the wait: the menu opens below the button's middle.
    void holdElapsed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QMenu* m_menu = nullptr;
    QTimer m_hold;
    bool m_menuShown = false;
};

// Twelve bars in four shades turning by one bar every 50 ms.
class QVGuruImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVGuruImageView(QWidget* parent = nullptr);
    void startWaitAnimation();
    void stopWaitingAnimation();
    bool animating() const { return m_timer.isActive(); }
    int rotateIndex() const { return m_rotateIndex; }
    void advance();
    double start = 4, barWidth = 3, barHeight = 7;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_rotateIndex = 0;
};

// The page area of a scroll view: whenever its frame changes it scrolls back to (0, 1), kept within
// the document, and the enclosing scroll view's bars follow.
class QVClipView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Scrolls the enclosing scroll view to (0, 1), kept within the document.
    void scrollToTop();

protected:
    // The scroll view takes its page area's resizes for itself: the view watches its own ahead of
    // it (again whenever it is shown in a view) and scrolls once the scroll view has fitted its bars.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// How a scroll view shows its bars.
enum class ScrollerStyle { Legacy = 0, Overlay = 1 };

// The scroll view of the error and continue windows' enlarged page: a change of its bar style makes
// the page view recompute its visible rectangle and mouse areas.
class QVErrorWndScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QVLastPageView* m_viewPageView = nullptr;
    void setScrollerStyle(ScrollerStyle style);
    ScrollerStyle scrollerStyle() const { return m_style; }

private:
    ScrollerStyle m_style = ScrollerStyle::Legacy;
};

} // namespace qv::resident::scan
