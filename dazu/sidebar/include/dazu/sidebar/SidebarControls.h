#pragma once
// The sidebar's small controls and the geometry rules of its cells: the cell width, the drag image
// of a row, the image view's frame in Arabic, the tag name field and the add-tag view.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace qv::dazu {

namespace SidebarGeometry {
// A cell's frame: narrower than 50 is widened to 50, except in Arabic (origin and height kept).
QRect cellFrame(const QRect& frame, bool arabic);
// The image view's frame in Arabic: x below -14 gives width 0, else at least 28 wide; other
// languages keep the frame.
QRect imageViewFrame(const QRect& frame, bool arabic);

// The drag image of a row whose name is `textWidth` wide in the 15-point system font.
struct DragImageLayout {
    QSize container;
    QRect icon; // empty without an icon
    QRect text;
};
DragImageLayout dragImageLayout(int textWidth, bool hasIcon, bool arabic);
} // namespace SidebarGeometry

// The longest tag name.
inline constexpr int kTagNameMaxLength = 32;

namespace ControlNotification {
inline constexpr char CloseAddLabePopover[] = "CloseAddLabePopoverNotification";
} // namespace ControlNotification

// The name field of the add-tag view: capped at the longest tag name; releasing Return (not
// repeated) or keypad Enter closes the view's popover; with Shift, Control, Alt or Meta held the
// release is swallowed.
class QVHTagNameTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVHTagNameTextField(QWidget* parent = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The colour field of a tag token; no behaviour of its own.
class QVHFolderListTagTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

// A tag shown as a coloured token: its colour field is cut to a capsule (corners of half its
// height) with no fill or border colour of its own, beside the tag's name. The main sidebar draws
// its tag rows as plain name rows; the tag lists that show tokens use this cell.
class QVHFolderListCellViewTokenField : public QWidget {
    Q_OBJECT
public:
    explicit QVHFolderListCellViewTokenField(QWidget* parent = nullptr);

    QPointer<QVHFolderListTagTextField> labelColorTextField;
    QPointer<QLineEdit> labelNameTextField;
    // The capsule the colour field is cut to, for a field of this size.
    static QRegion capsule(const QSize& field);
    // The width of the capsule's (colourless) border.
    static constexpr qreal kBorderWidth = 0.8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The view in which a new tag is named and given a colour.
class QVHAddTagViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHAddTagViewCtl(QWidget* parent = nullptr);

    QPointer<QVHTagNameTextField> txfLableName;
    QPointer<QComboBox> popupBtnColorSelected;
    // The names of the tag colours, in the palette's order.
    const QStringList colorArray;
};

} // namespace qv::dazu
