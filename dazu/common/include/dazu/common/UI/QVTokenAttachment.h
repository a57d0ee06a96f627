#pragma once

// A token of the token field: one attachment (title and the colours and style its field's delegate
// chose) with the cell that draws it as a chip: a tag icon, a colon, the title cut in the middle when
// wider than 80 points, and a close box at the trailing end. The cell draws its image anew at every
// read from its states (enabled, selected, hover over and press on the close box), records where the
// editor laid it out, and tracks a left click: a release on the close box deletes the token, elsewhere
// on it an odd click count selects it and an even one is a double click. Positions mirror for an
// Arabic interface, asked at each use.
//
// The drawing arithmetic works in y-up coordinates of the token image (origin at the lower left).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace qv::dazu {

class QVTokenAttachment;
class QVTokenTextView;

// What a view that shows tokens hears of their clicks; every method is optional.
class QVTokenAttachmentDelegate {
public:
    enum class Method { selectAttachment, doubleClickedAttachment, deleteAttachment };
    virtual ~QVTokenAttachmentDelegate() = default;
    virtual bool respondsTo(Method method) const = 0;
    // The token was clicked once.
    virtual void attachmentSelectAttachment(QVTokenTextView*, QVTokenAttachment*) {}
    // The token was double-clicked.
    virtual void attachmentDoubleClickedAttachment(QVTokenTextView*, QVTokenAttachment*) {}
    // The token's close box was clicked.
    virtual void attachmentDeleteAttachment(QVTokenTextView*, QVTokenAttachment*) {}
};

class QVTokenFieldAttachmentCell {
public:
    explicit QVTokenFieldAttachmentCell(const QString& text);

    qreal tokenHPadding = 6;
    qreal tokenVPadding = 2;
    qreal closeSize = 12;
    qreal tokenImageSize = 15;
    qreal colonSize = 10;
    qreal tokenStringMaxWidth = 80;
    QColor color{215, 231, 249};
    QColor selectColor{40, 158, 178};
    QColor textcolor = Qt::white;
    QColor textSelectColor = Qt::white;
    QColor disableColor;
    QColor hoverColor{52, 210, 226};
    QColor mouseDownColor{33, 132, 137};
    qint64 style = 1;
    bool isSelected = false;
    // The application's "icn_tag" tinted white; null when there is none.
    QImage tokenImage;
    // The text view that shows the token.
    QPointer<QVTokenTextView> delegate;
    bool isHover = false;
    bool isMouseDown = false;
    // The last recorded layout frame, in the delegate's document coordinates (y down).
    QRectF cellFrame;
    std::optional<QFont> font;

    const QString& stringValue() const { return text_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    // The token's look and size, drawn anew at each read.
    QImage image() const { return tokenBackImage(style == 1); }
    // The size image() has, without drawing.
    QSizeF cellSize() const;
    // (0, the font's descender) with a font, else (0, 0).
    QPointF cellBaselineOffset() const;
    // Records the layout frame: `glyphPosition` is the token's leading edge, `size` its size (in
    // right-to-left layout the frame ends at the glyph position).
    void recordCellFrame(QPointF glyphPosition, QSizeF size);
    // The drawing pass: in the active window of a token text view, enabled and selected from the
    // view's selection at `characterIndex`; otherwise the states stay.
    void updateForDrawing(const QVTokenTextView* view, qsizetype characterIndex);
    // A point in window coordinates lies on the close area of the recorded frame.
    bool checkMouseHover(QPointF windowPoint) const;

    QRectF rectForTokenImage(const QRectF& body) const;
    QImage tokenBackImage(bool rounded) const;
    // A rectangle whose trailing end is a half disc.
    QPainterPath pathForCloseArea(const QRectF& r) const;
    // The close mark: a circle with a cross inside, to be stroked 1 wide.
    QPainterPath pathForClose(const QRectF& r) const;
    // The close area of a frame (any y orientation: the outline is symmetric).
    QRectF closeAreaOf(const QRectF& frame) const;

    // Click tracking, driven by the view's mouse events in window coordinates. `frame` is the cell's
    // frame in window coordinates. begin answers false when the cell does not track this click.
    bool wantsToTrackMouse(Qt::MouseButton button) const { return button == Qt::LeftButton; }
    bool beginTracking(QVTokenTextView* controlView, QVTokenAttachment* attachment, const QRectF& frame,
                       QPointF windowPoint, int clickCount);
    void trackDrag(QPointF windowPoint);
    // Sends the click's message (when the release is on the frame), then clears the close-box states.
    void endTracking(QPointF windowPoint);
    bool isTracking() const { return trackedAttachment_ != nullptr; }

private:
    QRectF trackFrame_;
    int clickCount_ = 0;
    QPointer<QVTokenTextView> tracking_;
    QVTokenAttachment* trackedAttachment_ = nullptr;
    QString text_;
    bool enabled_ = true;
};

class QVTokenAttachment {
public:
    // The token of `title`, shown by `textView`; its cell takes the application's font.
    QVTokenAttachment(const QString& title, QVTokenTextView* textView);

    QString title;
    // The delegate's answers; drawing reads the copies in the cell.
    QColor color = Qt::transparent;
    QColor selectColor = Qt::transparent;
    qint64 style = 0;

    QVTokenFieldAttachmentCell* attachmentCell() { return &cell_; }
    const QVTokenFieldAttachmentCell* attachmentCell() const { return &cell_; }

private:
    QVTokenFieldAttachmentCell cell_;
};

} // namespace qv::dazu
