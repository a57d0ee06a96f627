#pragma once
// The name item and the section header of the index lists. The item is an item of the shared item
// base: its title field shows the name with the hover colours (entering, leaving and pressing set
// them; releasing keeps the pressed look until the pointer leaves) and is sized to the name,
// elided in the middle with the full name as tool tip when it does not fit. GUI thread only.

#include "dazu/itemviews/QVHSummaryAndThumbnailBaseView.h"
#include "dazu/sidebar/QVHIndexItemTextField.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace qv::dazu {

class QVHIndexItemView : public QVHSummaryAndThumbnailBaseView {
    Q_OBJECT
public:
    // The row height and the title field's place in a new item's view.
    static constexpr int kItemHeight = 25;
    static constexpr int kFieldX = 8;

    // A new item with its own view (a child of `parent`) and title field; the item owns its view.
    explicit QVHIndexItemView(QWidget* parent = nullptr);
    ~QVHIndexItemView() override;

    QPointer<QVHIndexItemTextField> _textFiled;
    QString strName;
    QString strID;
    QString strTitle;

    void setSelected(bool selected) override;

    // The item is about to be shown: the usual colour.
    void viewWillAppear();
    // Before each layout: the title field follows the view's width.
    void viewWillLayout();
    void viewDidLayout() override;
    void mouseEntered(QEvent* event) override;
    void mouseExited(QEvent* event) override;
    void mouseDown(QMouseEvent* event) override;

    // Places, sizes and configures the title field from strTitle.
    void setTextFieldSize();

    // Where the title field goes for a title `titleWidth` wide in the title font, in an item view
    // `viewWidth` wide whose field now sits at `fieldX` and is `fieldWidth` wide.
    struct FieldGeometry {
        qreal x = 0;
        qreal width = 0;
        bool truncatesInMiddle = false;
        bool toolTip = false; // the full title as tool tip
        bool operator==(const FieldGeometry&) const = default;
    };
    static FieldGeometry textFieldGeometry(qreal titleWidth, qreal viewWidth, qreal fieldX, qreal fieldWidth,
                                           bool arabic);
};

// The header of a section: the fill and the title's font and colour by the appearance.
class QVHIndexHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit QVHIndexHeaderView(QWidget* parent = nullptr);

    QPointer<QLabel> sectionTitle;

    // The fill and the title colour of the current appearance.
    static QColor fillColor();
    static QColor titleColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv::dazu
