/*
 * Shows tutorial steps in a bubble laid over a container widget and placed against a sender
 * widget. A QVTutorialPopBgView is first filled from a QVTutorialItem by one of its show methods,
 * which set its texts, button actions and final size. QVTutorialPopWindow::show() then reads that
 * size once, so the content has to be filled before it. The free geometry functions turn the
 * sender and content rectangles into the bubble's frame, arrow and outline, and the bubble moves
 * itself into a PopWindow that fades in over the container. ClosePopWindow() takes the content out
 * again before that overlay is deleted together with the bubble.
 */
#include "dazu/common/QVTutorialPopWindow.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include "qv/appkit/Appearance.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {

const QColor kBlue(0, 153, 204);
const QColor kLightBlue(115, 187, 217);
const QColor kOrange(243, 143, 30);
const QColor kGrey(136, 136, 136);
const QColor kLightGrey(186, 186, 186);

constexpr double kButtonBarHeight = 40;
// The 20 pixels over kButtonBarHeight make room for the link line above the buttons.
constexpr double kButtonBarHeightAE = 60;
constexpr double kImageSide = 16;

// An arc of radius 4 around `c`, counter-clockwise from `from` to `to` degrees, in y-up arithmetic.
void cornerArc(QPainterPath& path, QPointF c, double from, double to) {
    constexpr double r = 4;
    // The path is flipped when painted, so the angles run the other way in its own coordinates.
    path.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -from, -(to - from));
}

// Escaping comes first: the other way round, the inserted line breaks would be escaped too and
// appear as text.
QString escapedRun(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

int fittingWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(text);
}

// Both branches set the same properties, so a button can switch between the two looks without
// keeping anything from the previous one. showItem() relies on this when it restyles overBtn for
// each item.
void styleButton(QVColorButton* b, bool primary) {
    b->setTextColor(Qt::white);
    b->setCanHover(true);
    b->setCornerRadius(4);
    if (primary) {
        b->borderWidth = 2;
        b->setBordered(true);
        b->setBackgroundColor(kBlue);
        b->hoverColor = kLightBlue;
        b->setBorderColor(kOrange);
    } else {
        b->borderWidth = 0;
        b->setBordered(false);
        b->setBackgroundColor(kGrey);
        b->hoverColor = kLightGrey;
        b->setBorderColor(Qt::transparent);
    }
}

} // namespace

// ---- geometry ---------------------------------------------------------------------------------

TutorialBubbleGeometry tutorialBubbleGeometry(PopoverPosition position, QSizeF content, const QRectF& sender,
                                              double forceX, bool rightToLeft, double containerWidth) {
    // The body's sides lie 5 pixels in from the frame and the content starts at 7, which leaves 2
    // pixels between them on either side: 2 * 7 = 14.
    const double w = content.width() + 14;
    const double ch = content.height();
    double h = 0, y = 0, contentY = 0;
    switch (position) {
    case PopoverPosition::PopoverPositionNone:
    case PopoverPosition::PopoverPositionNoneAE:
        h = ch + 14;
        // Counted from the sender's own top, without sender.y(). With the container as sender the
        // frame starts at (0, 0), so the bubble ends up centred vertically in it.
        y = (sender.height() - h) / 2;
        contentY = 2;
        break;
    case PopoverPosition::PopoverPositionUp: // under the sender, the arrow on top
        h = ch + kTutorialArrowHeight + 4 + 10;
        y = sender.y() + sender.height();
        contentY = kTutorialArrowHeight + 2;
        break;
    case PopoverPosition::PopoverPositionDown: // over the sender, the arrow below
        h = ch + 4 + kTutorialArrowHeight + 10;
        y = sender.y() - h;
        contentY = 12;
        break;
    }
    // Zero or a negative forceX means centred on the sender. A positive one is the left edge
    // before mirroring, since the right-to-left step below applies to it as well.
    double x = forceX > 0 ? forceX : sender.x() - (w - sender.width()) / 2;
    if (rightToLeft) x = containerWidth - x - w;
    return {QRectF(x, y, w, h), QPointF(7, contentY)};
}

// The tip stays at the sender's middle even when the base is forced, so a forced base gives a
// slanted arrow. Here only a negative value means centred; unlike forceX, zero is a real position,
// the base's left end.
TutorialArrow tutorialArrow(const QRectF& senderInBubble, double arrorforceX) {
    TutorialArrow a;
    a.tipX = senderInBubble.x() + senderInBubble.width() / 2;
    a.baseX = arrorforceX < 0 ? a.tipX - kTutorialArrowWidth / 2 : arrorforceX;
    return a;
}

// Builds the outline in y-up coordinates, with y = 0 at the bubble's bottom; paintEvent() flips
// it. The edges must agree with the heights and contentY in tutorialBubbleGeometry(), or the
// content would run over the border.
QPainterPath tutorialBubblePath(PopoverPosition position, double w, double h, const TutorialArrow& arrow) {
    const double r = w - 5;
    const double aw = kTutorialArrowWidth;
    QPainterPath p;
    // The rounded body from its top-left corner round to its top-right one, for a top edge at t and
    // a bottom edge at 10.
    auto body = [&](double t) {
        p.lineTo(9, t);
        cornerArc(p, {9, t - 4}, 90, 180);
        p.lineTo(5, 14);
        cornerArc(p, {9, 14}, 180, 270);
        p.lineTo(r - 4, 10);
        cornerArc(p, {r - 4, 14}, 270, 360);
        p.lineTo(r, t - 4);
        cornerArc(p, {r - 4, t - 4}, 0, 90);
    };
    switch (position) {
    case PopoverPosition::PopoverPositionNone:
    case PopoverPosition::PopoverPositionNoneAE: {
        const double t = h - 1;
        p.moveTo(r / 2, t);
        body(t);
        p.lineTo(r / 2, t);
        break;
    }
    case PopoverPosition::PopoverPositionUp: {
        // With the arrow on top, the body's upper edge is 1 + kTutorialArrowHeight below the
        // frame's top once flipped, and the content starts one pixel further down.
        const double t = h - 1 - kTutorialArrowHeight;
        p.moveTo(arrow.tipX, h - 1);
        p.lineTo(arrow.baseX, t);
        body(t);
        p.lineTo(arrow.baseX + aw, t);
        break;
    }
    case PopoverPosition::PopoverPositionDown: {
        // The arrow interrupts the bottom edge here, so body() can't be used: its bottom edge is
        // unbroken and fixed at 10. After flipping, the top edge lies at 10 and the content starts
        // at 12.
        const double t = h - 10;
        const double b = kTutorialArrowHeight;
        p.moveTo(arrow.tipX, 0);
        p.lineTo(arrow.baseX + aw, b);
        p.lineTo(r - 4, b);
        cornerArc(p, {r - 4, b + 4}, 270, 360);
        p.lineTo(r, t - 4);
        cornerArc(p, {r - 4, t - 4}, 0, 90);
        p.lineTo(9, t);
        cornerArc(p, {9, t - 4}, 90, 180);
        p.lineTo(5, b + 4);
        cornerArc(p, {9, b + 4}, 180, 270);
        p.lineTo(arrow.baseX, b);
        break;
    }
    }
    p.closeSubpath();
    return p;
}

// Only the exact counter text "0" gets the wide layout; an absent counter gets 400 like the other
// steps.
double tutorialContentWidth(const std::optional<QString>& currentStepTip) {
    return currentStepTip && *currentStepTip == QLatin1String("0") ? 480 : 400;
}

// ---- skip button ------------------------------------------------------------------------------

void QVColorButtonTutorial::performClick() {
    if (profileID.isEmpty()) {
        QVColorButton::performClick();
        return;
    }
    if (!profileAction) return;
    // The ID is copied and the member cleared before the call, so a click that arrives while the
    // action runs can't send the same ID again.
    const QString id = profileID;
    profileID.clear();
    profileAction(id);
}

// ---- inline images ----------------------------------------------------------------------------

std::function<QString(const QString&)>& tutorialImagePath() {
    static std::function<QString(const QString&)> lookup = [](const QString& name) {
        const QString path = QStringLiteral(":/tutorial/%1.png").arg(name);
        return QFile::exists(path) ? path : QString();
    };
    return lookup;
}

// Replaces each surrogate that lacks its partner with U+FFFD and leaves proper pairs alone. The
// replacement is one unit for one, so the length and later indexes stay the same.
QString tutorialSafeText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// Turns text with $<...>$ markers into HTML, escaping everything outside them. The first four
// characters inside a marker are dropped and the rest is the image name: "a$<xxxxdot>$b" has s =
// 1, e = 10 and looks up "dot". A marker with four characters or fewer, or with an unknown image,
// leaves nothing in the output.
QString tutorialRichText(const QString& source) {
    static constexpr QStringView open = u"$<";
    static constexpr QStringView close = u">$";
    const QString text = tutorialSafeText(source);
    QString html;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype s = text.indexOf(open, pos);
        if (s < 0) break;
        const qsizetype e = text.indexOf(close, s + open.size());
        if (e < 0) break; // an unclosed marker: the rest stands as written
        html += escapedRun(text.mid(pos, s - pos));
        const QString inner = text.mid(s + open.size(), e - s - open.size());
        const QString path = inner.size() > 4 ? tutorialImagePath()(inner.mid(4)) : QString();
        if (!path.isEmpty()) {
            // Resource paths, which start with a colon, go in as they are; a path on disk has to
            // become a file URL first.
            const QString src =
                path.startsWith(QLatin1Char(':')) ? path : QUrl::fromLocalFile(path).toString();
            html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\"/>")
                        .arg(src.toHtmlEscaped())
                        .arg(int(kImageSide));
        }
        pos = e + close.size();
    }
    html += escapedRun(text.mid(pos));
    return html;
}

// Rich text is drawn through a QTextDocument set up like the one in textWithSize(), with no margin
// and the label's font, so the lines break where they were measured.
void QVTutorialTextLabel::paintEvent(QPaintEvent* event) {
    if (textFormat() != Qt::RichText) {
        QVLabel::paintEvent(event);
        return;
    }
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font());
    doc.setDefaultTextOption(QTextOption(alignment() & Qt::AlignHorizontal_Mask));
    // The style sheet has to be set before setHtml(), because it applies only to HTML inserted
    // afterwards; otherwise the text would lose its colour.
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(textColor().name()));
    doc.setHtml(QStringLiteral("<body>%1</body>").arg(text()));
    doc.setTextWidth(width());
    QPainter p(this);
    doc.drawContents(&p, QRectF(rect()));
}

// ---- content ----------------------------------------------------------------------------------

QVTutorialPopBgView::QVTutorialPopBgView(const QRect& frame, QWidget* parent)
    : QWidget(parent), desclabel(new QVTutorialTextLabel(this)), currentStepTip(new QVLabel),
      btnView(new QWidget(this)), nextBtn(new QVColorButton), overBtn(new QVColorButtonTutorial),
      titlelabel(new QVTutorialTextLabel(this)), titleimage(new QLabel(this)),
      linkLabel(new QVLinkTextForMessage) {
    setGeometry(frame);
    commonInit();
}

void QVTutorialPopBgView::commonInit() {
    QFont font13 = desclabel->font();
    font13.setPixelSize(13);
    desclabel->setFont(font13);
    desclabel->setWordWrap(true);
    desclabel->setTextColor(Qt::black);
    desclabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    styleButton(nextBtn, true);
    styleButton(overBtn, false);
    QFont font20 = titlelabel->font();
    font20.setPixelSize(20);
    titlelabel->setFont(font20);
    titlelabel->setWordWrap(true);
    titlelabel->setTextColor(Qt::black);
    QFont font11 = currentStepTip->font();
    font11.setPixelSize(11);
    currentStepTip->setFont(font11);
    currentStepTip->setTextColor(Qt::black);
    if (qv::appkit::isArabicOC()) {
        titlelabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        desclabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    }
    currentStepTip->setParent(btnView);
    linkLabel->setParent(btnView);
    overBtn->setParent(btnView);
    nextBtn->setParent(btnView);
    titleimage->hide();
    titlelabel->hide();
    linkLabel->hide();
}

// Puts the text into the label and returns the space it needs when wrapped at textWidth, with 10
// pixels added to the height. The label's font must be set beforehand, since both ways of
// measuring use it.
QSizeF QVTutorialPopBgView::textWithSize(double textWidth, const QString& text, QLabel* label) {
    const QString safe = tutorialSafeText(text);
    if (!safe.contains(QLatin1String("$<"))) {
        // Plain format is set explicitly so that text containing tags shows them literally instead
        // of being detected as HTML.
        label->setTextFormat(Qt::PlainText);
        label->setText(safe);
        const QRect r =
            label->fontMetrics().boundingRect(QRect(0, 0, int(textWidth), 10000), Qt::TextWordWrap, safe);
        return {std::ceil(double(r.width())), std::ceil(double(r.height())) + 10};
    }
    const QString html = tutorialRichText(safe);
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    doc.setHtml(html);
    doc.setTextWidth(textWidth);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    return {std::ceil(std::min(doc.idealWidth(), textWidth)), std::ceil(doc.size().height()) + 10};
}

// Lays out the description over a button bar and sets this view's height to fit; the width is
// kept. It resets the positions the other show methods then adjust, so they call it first.
void QVTutorialPopBgView::showItem(const QVTutorialItem& item) {
    const double w = width();
    const double textWidth = w - 16;
    cgtextSize = textWithSize(textWidth, item.desc.value_or(QString()), desclabel);
    const double barH = kButtonBarHeight;
    const double descH = cgtextSize.height();
    const double total = barH + descH + 5;
    resize(int(w), int(total));
    // The bar sits directly under the description: with descH = 30 the total is 40 + 30 + 5 = 75
    // and the bar starts at 35, where the description, placed at 5, ends.
    btnView->setGeometry(0, int(total - barH), int(w), int(barH));

    const int inner = int(barH - 10);
    currentStepTip->setText(tutorialSafeText(item.currentStepTip.value_or(QString())));
    // The counter stays on one line: its cell keeps 4 pixels of the width for its sides, and lays the
    // text out at fractional widths.
    const double tipWidth = QFontMetricsF(currentStepTip->font()).horizontalAdvance(currentStepTip->text());
    currentStepTip->setGeometry(8, 5, std::max(40, int(std::ceil(tipWidth)) + 5), inner);
    currentStepTip->show();
    linkLabel->hide();

    overBtn->setText(tutorialSafeText(item.overBtnTitle.value_or(QString())));
    // At least 100 wide, otherwise the text plus 16. In a 400 wide view a 100 wide overBtn lands
    // at 292, and a 100 wide nextBtn at 292 - 100 - 20 = 172.
    const int overW = std::max(100, fittingWidth(overBtn, overBtn->text()) + 16);
    overBtn->setGeometry(int(w) - overW - 8, 5, overW, inner);
    const TutorialAction over = item.overSel;
    // The lambda holds its own copy of the action, so it doesn't depend on the item outliving this
    // call. An empty action stays an empty callback instead of becoming a lambda with nothing to
    // call.
    overBtn->btnAction =
        over ? QVBaseButton::Callback([over](QVBaseButton* b) { over(QVariant::fromValue<QObject*>(b)); })
             : QVBaseButton::Callback();
    // The same action serves both routes: through btnAction it receives the button, through
    // profileAction the profile ID. performClick() picks one by whether profileID is empty.
    overBtn->profileAction = over;
    qv::appkit::setEscKeyEquivalent(overBtn);
    const bool hasNext = item.nextBtnTitle && !item.nextBtnTitle->isEmpty();
    // Without a next button, overBtn is the only one left and takes the primary look.
    styleButton(overBtn, !hasNext);

    nextBtn->setText(tutorialSafeText(item.nextBtnTitle.value_or(QString())));
    const int nextW = std::max(100, fittingWidth(nextBtn, nextBtn->text()) + 16);
    nextBtn->setGeometry(overBtn->x() - nextW - 20, 5, nextW, inner);
    const TutorialAction next = item.nextSel;
    nextBtn->btnAction =
        next ? QVBaseButton::Callback([next](QVBaseButton* b) { next(QVariant::fromValue<QObject*>(b)); })
             : QVBaseButton::Callback();
    nextBtn->setVisible(hasNext);

    desclabel->setGeometry(8, 5, int(textWidth), int(descH));
    mirrorButtons();
    titleimage->hide();
    titlelabel->hide();
}

// Handles just the bar's own children. show() mirrors the direct children of the content, which
// moves the bar as a whole but leaves what is inside it in place.
void QVTutorialPopBgView::mirrorButtons() {
    if (!qv::appkit::isArabicOC()) return;
    for (QWidget* child : btnView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        mirror(child, btnView);
}

// Pushes the description and the bar down to make room for a title row. It moves them from where
// they stand, so it must run once after each showItem(); a second call would shift them again.
void QVTutorialPopBgView::showTitle(const QString& key) {
    const double w = width();
    const double titleWidth = w - 100 - 20;
    QSizeF title = textWithSize(titleWidth, routesLocalizer()(key), titlelabel);
    // At least 60 high, so that the 60 x 60 picture beside a short title doesn't reach into the
    // description.
    title.setHeight(std::max(60.0, title.height()));
    cgtextSize = title;
    // The title above the description, the picture beside the title.
    const int descY = desclabel->y();
    const int shift = int(title.height());
    titlelabel->setGeometry(100, descY, int(titleWidth), shift);
    desclabel->move(desclabel->x(), descY + shift);
    btnView->move(0, btnView->y() + shift);
    resize(int(w), height() + shift);
    titleimage->setGeometry(20, descY, 60, 60);
    const QString path = tutorialImagePath()(QStringLiteral("icn_version"));
    titleimage->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path).scaled(60, 60));
    titlelabel->show();
    titleimage->show();
}

void QVTutorialPopBgView::showItemWithNoPop(const QVTutorialItem& item) {
    showItem(item);
    currentStepTip->hide();
    showTitle(QStringLiteral("IDS_TUTORIAL_TITLE_STEP0"));
}

void QVTutorialPopBgView::showItemWithNoPopAE(const QVTutorialItem& item) {
    showItem(item);
    currentStepTip->hide();
    // A taller button bar with the link line over the buttons.
    const int extra = int(kButtonBarHeightAE - kButtonBarHeight);
    // The view grows by the same 20 pixels as the bar, so the bar's top stays put: 75 - 40 = 35
    // before and 95 - 60 = 35 after. The buttons move down by those 20 to stay at the bottom.
    resize(width(), height() + extra);
    btnView->setGeometry(0, height() - int(kButtonBarHeightAE), width(), int(kButtonBarHeightAE));
    for (QWidget* b : {static_cast<QWidget*>(overBtn), static_cast<QWidget*>(nextBtn)})
        b->move(b->x(), b->y() + extra);
    linkLabel->setText(tutorialSafeText(item.linkLabelStr.value_or(QString())));
    const TutorialAction link = item.linkLabelAction;
    linkLabel->action = link ? std::function<void(QVLinkedTextField*)>(
                                   [link](QVLinkedTextField* l) { link(QVariant::fromValue<QObject*>(l)); })
                             : std::function<void(QVLinkedTextField*)>();
    linkLabel->adjustSize();
    // showItem() has already mirrored the bar by now, so the link chooses its side itself. The
    // buttons are at y = 25, so a link 16 high goes to 25 - 5 - 16 = 4.
    linkLabel->move(qv::appkit::isArabicOC() ? btnView->width() - 8 - linkLabel->width() : 8,
                    std::max(0, overBtn->y() - 5 - linkLabel->height()));
    linkLabel->show();
    showTitle(QStringLiteral("IDS_TUTORIAL_TITLE_STEPAE"));
}

// Here the width follows the text instead of the other way round: a description 200 wide gives a
// view of 340, with 70 pixels free on either side.
void QVTutorialPopBgView::showNewProfileItem(const QVTutorialItem& item) {
    showItem(item);
    currentStepTip->hide();
    const QString desc = tutorialSafeText(item.desc.value_or(QString()));
    const int fitted = std::max(1, desclabel->fontMetrics().horizontalAdvance(desc));
    const int w = fitted + 140;
    cgtextSize = textWithSize(fitted, item.desc.value_or(QString()), desclabel);
    const int total = int(kButtonBarHeight + cgtextSize.height() + 5);
    resize(w, total);
    desclabel->setGeometry(70, 5, fitted, int(cgtextSize.height()));
    btnView->setGeometry(0, total - int(kButtonBarHeight), w, int(kButtonBarHeight));
    // showItem() placed the button for the old width, so it is put against the new right edge; its
    // own width is kept.
    overBtn->setGeometry(w - overBtn->width() - 8, 5, overBtn->width(), 30);
    // From here a click on overBtn hands this ID to the item's overSel instead of the button.
    overBtn->profileID = item.profileID;
    mirrorButtons();
}

// ---- the overlay window -----------------------------------------------------------------------

PopWindow::PopWindow(QWidget* container) : QWidget(container) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
}

// Fades the overlay in over 150 ms. The opacity is set to 0 before show(), or the window could
// appear fully drawn for a moment before the fade starts.
void PopWindow::showAnimated() {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    show();
    raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        // Clearing the effect also deletes it, as the widget owns the effect installed on it.
        // Focus then moves to the next widget in the focus chain, if that lies inside this window;
        // until then the window itself holds it.
        setGraphicsEffect(nullptr); // drawn plainly once in
        QWidget* first = nextInFocusChain();
        if (first && isAncestorOf(first))
            first->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    setFocus(Qt::OtherFocusReason);
}

void PopWindow::orderOut() {
    hide();
    // Deletion waits for the event loop, so a button inside the overlay can close it from its own
    // click handler and still return normally. The bubble, being a child, goes with it.
    deleteLater();
}

// ---- the bubble -------------------------------------------------------------------------------

QVTutorialPopWindow::QVTutorialPopWindow(QWidget* parent) : QWidget(parent) {}

// Places the bubble and opens it. The frame is first worked out in the coordinates of the sender's
// parent, then moved into the container's, where the overlay lives.
void QVTutorialPopWindow::show(QWidget* content, QWidget* container, QWidget* sender,
                               const QVTutorialItem& item) {
    containerView = container;
    contentView = content;
    // Nothing is shown without a preferred position or one of the widgets. The content pointer is
    // already stored by then, so ClosePopWindow() still hides and detaches the content.
    if (!item.preferred || !content || !container || !sender) return;
    popoverPosition = *item.preferred;
    arrowforceX = item.arrorforceX;

    // A bubble over the whole container (the home window's last step) measures from the container
    // itself: its parent lies outside it.
    QWidget* superview = sender == container ? nullptr : sender->parentWidget();
    const QRectF senderFrame =
        superview ? QRectF(sender->geometry()) : QRectF(QPointF(0, 0), QSizeF(sender->size()));
    const bool rtl = qv::appkit::isArabicOC();
    const TutorialBubbleGeometry g = tutorialBubbleGeometry(popoverPosition, content->size(), senderFrame,
                                                            item.forceX, rtl, container->width());
    const QPoint offset = superview && superview != container ? superview->mapTo(container, QPoint(0, 0))
                          : superview                         ? QPoint(0, 0)
                                                              : sender->mapTo(container, QPoint(0, 0));
    // For a sender whose parent lies at (10, 200) in the container, a frame at (-107, 50) becomes
    // (-97, 250).
    showRect = g.frame.translated(offset);
    setGeometry(g.frame.toRect());
    content->setParent(this);
    content->move(g.contentOrigin.toPoint());
    if (rtl)
        for (QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            mirror(child, content);
    // setParent() hides a widget, so the content has to be shown again.
    content->show();

    const QPoint senderInContainer =
        sender == container ? QPoint(0, 0) : sender->mapTo(container, QPoint(0, 0));
    // The sender as seen from the bubble's left edge: at x = 60 in the container with the bubble
    // at -97, it starts at 157. A width of 100 then puts the tip at 207, the middle of a 414 wide
    // bubble.
    const QRectF r(senderInContainer.x() - showRect.x(), 0, sender->width(), sender->height());
    const TutorialArrow a = tutorialArrow(r, arrowforceX);
    arrowPoint = QPointF(a.tipX, 0);
    // From here the field holds the resolved left end of the arrow's base, which paintEvent()
    // uses, and no longer the item's raw value.
    arrowforceX = a.baseX;
    showWindow();
}

// The overlay takes the bubble's place in the container and the bubble fills it from (0, 0).
// Reparenting makes popWin the bubble's owner and hides the bubble, hence the explicit
// QWidget::show().
void QVTutorialPopWindow::showWindow() {
    popWin = new PopWindow(containerView);
    popWin->setGeometry(showRect.toRect());
    setParent(popWin);
    move(0, 0);
    QWidget::show();
    popWin->showAnimated();
}

// The content is detached first because deleting the overlay deletes the bubble and whatever is
// still inside it. Afterwards the content has no parent, so its deletion is up to whoever holds
// it, and the bubble must not be used once the event loop has run.
void QVTutorialPopWindow::ClosePopWindow() {
    if (contentView) {
        contentView->hide();
        contentView->setParent(nullptr);
    }
    contentView = nullptr;
    if (popWin) popWin->orderOut();
}

void QVTutorialPopWindow::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TutorialArrow arrow{arrowPoint.x(), arrowforceX};
    // Maps y to height() - y, which turns the y-up outline into widget coordinates: in a bubble
    // 100 high, 99 becomes 1.
    const QTransform flip(1, 0, 0, -1, 0, height());
    const QPainterPath path = flip.map(tutorialBubblePath(popoverPosition, width(), height(), arrow));
    p.fillPath(path, Qt::white);
    p.strokePath(path, QPen(kOrange, 2));
}

} // namespace qv::dazu
