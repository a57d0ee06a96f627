/*
 * Shows the message box over the profile form and works out where its parts go. Control runs in
 * one direction: `npCoverParts` turns a device state into visible parts, `showParts` applies them,
 * and `setFrame` reads the visibility back, measures the controls, has `npCoverLayout` compute the
 * frames and places the widgets. The layout itself is a pure calculation without widgets. Changing
 * texts or visibility moves nothing, so `setFrame` has to follow `applyTexts` and `showParts`.
 */
#include "qv/profiles/edit/NPCoverView.h"

#include "qv/profiles/TextFormatters.h"

#include "dazu/common/QVHCommon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qv::profiles {

NPCoverParts npCoverParts(int state, bool cancelAllowed) {
    NPCoverParts p;
    // Other states keep the defaults with `framed` false; `cancelAllowed` has no effect on them.
    if (state < 1 || state > 8) return p;
    p.framed = true;
    const auto only = [&p](bool connect, bool user, bool notice, bool firm, bool wifi, bool ntp) {
        p.connect = connect;
        p.connectUser = user;
        p.weChat = notice;
        // The heading belongs to the states with rows; a message takes the whole text area
        // instead.
        p.heading = !connect && !user && !notice;
        p.firmRow = firm;
        p.wifiRow = wifi;
        p.ntpRow = ntp;
    };
    switch (state) {
    case 1:
        only(true, false, false, false, false, false);
        p.retry = true;
        break;
    case 2:
        only(false, false, false, false, true, false);
        break;
    case 3:
        only(false, false, false, true, false, false);
        break;
    case 4:
        only(false, false, false, true, true, false);
        break;
    case 5:
        only(false, false, false, false, false, true);
        p.networkTime = true;
        break;
    case 6:
        only(false, false, false, false, true, true);
        p.networkTime = true;
        break;
    case 7:
        only(false, true, false, false, false, false);
        break;
    case 8:
        only(false, false, true, false, false, false);
        break;
    }
    // States 7 and 8 have no Cancel whatever the owner allows, and their layouts give it no frame.
    p.cancel = state != 7 && state != 8 && cancelAllowed;
    return p;
}

namespace {

// The box height of a text form by its message height: the bands' upper bounds belong to them.
double band(double h, std::initializer_list<std::pair<double, double>> upperBoundAndHeight, double lower,
            double base) {
    // Each upper bound is the open lower bound of the next band. With the connection message's
    // values, 85 gives the base height 140, 86 to 102 give 165, and 103 already gives 215.
    double from = lower;
    for (const auto& [upper, box] : upperBoundAndHeight) {
        if (h > from && h <= upper) return box;
        from = upper;
    }
    return base;
}

// Keeps the distance to the opposite edge: x 10 and width 30 in a container 100 wide become x 60.
// Applied twice, it gives the first frame back.
QRectF mirrored(const QRectF& r, double containerWidth) {
    return QRectF(containerWidth - r.x() - r.width(), r.y(), r.width(), r.height());
}

} // namespace

NPCoverFrames npCoverLayout(double W, double H, const NPCoverParts& v, const NPCoverMeasures& m,
                            bool rightToLeft) {
    NPCoverFrames f;
    const double B = W - 40;
    // 25 more for the line that holds Cancel.
    const double h0 = v.cancel ? 105 : 80;
    // These starting frames hold where no branch below replaces them. The box's upper edge is at
    // 70 % of the cover: with H 500 and Cancel it spans 245 to 350.
    f.box = QRectF(20, 0.7 * H - h0, B, h0);
    f.heading = QRectF(10, h0 - 50, B - 10, 50);
    f.iconSize = QSizeF(25, 25);
    const double cancelWidth = m.linkWidth[4];
    const double h = m.messageHeight;
    // The messages are tested in a fixed order and the first visible one decides the form, so with
    // several visible, as in the common look, the connection message wins.
    if (v.connect) {
        const double hb = band(h, {{102, 165}, {119, 215}, {136, 240}}, 85, 140);
        // The lower edge is fixed here and the box grows upwards with the message: with H 500 it
        // starts at 270 and ends at 410 for a height of 140.
        f.box = QRectF(20, 0.7 * H - 80, B, hb);
        // The lowest 30 points stay free for the line with Retry and Cancel.
        f.labelConnect = QRectF(10, 30, W - 50, hb - 30);
        const double retryWidth = m.linkWidth[3], useWidth = m.useWidth[3];
        f.retryLink = QRectF(B - retryWidth - 10, 5, retryWidth, 25);
        f.retryUse = QRectF(B - useWidth - 5, 5, useWidth, 25);
        f.retryWait = QRectF(f.retryUse->x() - 25, 5, 25, 25);
        // Cancel must clear whichever part of Retry reaches further left once it is busy. With B
        // 360, a Retry link of 60 and a Cancel of 50, an in-use text of 100 puts the waiting image
        // at 230 and Cancel at 175; a text of 80 leaves Cancel beside the link, at 235.
        const double end = (useWidth > 85 ? f.retryWait->x() : f.retryLink->x()) - 5;
        f.cancelLink = QRectF(end - cancelWidth, 5, cancelWidth, 25);
    } else if (v.connectUser) {
        const double hb = band(h, {{136, 165}, {153, 215}, {170, 240}}, 119, 140);
        f.box = QRectF(20, 0.7 * H - 80, B, hb);
        f.labelConnectUser = QRectF(10, 0, std::ceil(W - 50), hb);
    } else if (v.weChat) {
        const double hb = band(h, {{34, 60}, {51, 85}}, 17, 35);
        f.box = QRectF(20, 0.7 * H - 80, B, hb);
        f.labelWeChat = QRectF(10, 5, W - 50, hb - 10);
    } else {
        // The rows from the top.
        std::vector<int> rows;
        // Listed from top to bottom, and at most two rows are laid out. Firmware with network time
        // but without Wi-Fi matches no case, so `rows` stays empty and the starting frames remain;
        // no state from 1 to 8 asks for that pair.
        if (!v.wifiRow && !v.ntpRow)
            rows = {kRowFirm};
        else if (!v.firmRow && !v.wifiRow)
            rows = {kRowNTP};
        else if (v.firmRow && v.wifiRow)
            rows = {kRowFirm, kRowWifi};
        else if (v.wifiRow && v.ntpRow)
            rows = {kRowWifi, kRowNTP};
        else if (v.wifiRow)
            rows = {kRowWifi};
        if (!rows.empty()) {
            const double rowWidth = B - 10;
            std::array<double, 3> heights{};
            for (const int r : rows) {
                NPCoverRowFrames& row = f.rows[size_t(r)];
                const double useWidth = m.useWidth[size_t(r)];
                // Room for the waiting image and the in-use text is kept even while they are
                // hidden, so a row that turns busy needs no new layout.
                const double useX = rowWidth - 5 - useWidth;
                const double waitX = useX - 25;
                // With a row 350 wide and an in-use text of 80, the image starts at 240 and the
                // label has 210: a label of 210 stays on one line, one of 211 gets a row of 50,
                // with the other parts set at 12 to sit near its middle.
                const bool fits = m.rowLabelWidth[size_t(r)] <= waitX - 30;
                const double rowHeight = fits ? 25 : 50, y0 = fits ? 0 : 12;
                heights[size_t(r)] = rowHeight;
                row.icon = QRectF(5, y0, 25, 25);
                row.use = QRectF(useX, y0, useWidth, 25);
                row.wait = QRectF(waitX, y0, 25, 25);
                row.label = QRectF(30, 0, waitX - 30, rowHeight);
                const double linkWidth = m.linkWidth[size_t(r)];
                // The link ends at the same right edge as the in-use text, whose place it shares:
                // `setBusy` shows one or the other.
                row.link = QRectF(rowWidth - 5 - linkWidth, y0, linkWidth, 25);
            }
            // Cancel occupies 5 to 30 at the bottom of the box, so the rows start above it.
            const double margin = v.cancel ? 30 : 5;
            double y = margin;
            // Stacks from the bottom, hence the reverse order. Two rows of 25 with Cancel lie at
            // 30 and 55, the heading at 80, and the box is 130 high.
            for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
                f.rows[size_t(*r)].row = QRectF(10, y, rowWidth, heights[size_t(*r)]);
                y += heights[size_t(*r)];
            }
            f.heading = QRectF(10, y, B - 10, 50);
            const double boxHeight = y + 50;
            // In this form the upper edge is the fixed one, so more rows push the lower edge down.
            f.box = QRectF(20, 0.7 * H - boxHeight, B, boxHeight);
            if (v.cancel) {
                // In either pair of rows Wi-Fi is one of them, so its link can serve as the
                // reference for Cancel.
                const int reference = rows.size() == 1 ? rows.front() : int(kRowWifi);
                const double referenceWidth = m.linkWidth[size_t(reference)];
                if (referenceWidth <= cancelWidth) {
                    f.cancelLink = QRectF(B - 5 - cancelWidth, 5, cancelWidth, 25);
                    for (const int r : rows) {
                        QRectF link = *f.rows[size_t(r)].link;
                        // Rows start 10 inside the box, so a point in a row is 10 less than in the
                        // box. With B 360 and a Cancel of 60, Cancel starts at 295 and the links
                        // at 285 in their rows: both have the same left edge.
                        link.moveLeft(f.cancelLink->x() - 10);
                        f.rows[size_t(r)].link = link;
                    }
                } else {
                    // The same offset the other way: a link of 90 in a row of 350 starts at 255,
                    // so Cancel starts at 265 under it.
                    const double x = f.rows[size_t(reference)].link->x() + 10;
                    f.cancelLink = QRectF(x, 5, cancelWidth, 25);
                }
            }
        }
    }
    // Mirroring comes last, because the steps above derive Cancel and the links from each other in
    // left-to-right coordinates. The box needs none, having 20 on either side.
    if (rightToLeft) {
        // Only what this pass placed: a frame left from an earlier pass is not turned back and forth.
        for (std::optional<QRectF>* r : {&f.heading, &f.labelConnect, &f.labelConnectUser, &f.labelWeChat,
                                         &f.retryLink, &f.retryWait, &f.retryUse, &f.cancelLink})
            if (*r) **r = mirrored(**r, B);
        // A row is mirrored in the box and its parts in the row, so each uses the width of its own
        // parent.
        for (NPCoverRowFrames& row : f.rows) {
            if (!row.row) continue;
            const double w = row.row->width();
            *row.row = mirrored(*row.row, B);
            for (std::optional<QRectF>* r : {&row.icon, &row.label, &row.link, &row.wait, &row.use})
                if (*r) **r = mirrored(**r, w);
        }
    }
    return f;
}

// ---- the view -----------------------------------------------------------------------------------

namespace {

using qv::dazu::QVLabel;
using qv::dazu::QVLinkTextForMessage;

QVLabel* makeLabel(QWidget* parent, int pixelSize, bool byCharacters) {
    auto* l = new QVLabel(parent);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    l->setFont(font);
    // `measures` asks a message for its height at a given width, which needs wrapping; the in-use
    // labels turn it off again.
    l->setWordWrap(true);
    if (byCharacters) l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QVLinkTextForMessage* makeLink(QWidget* parent, std::function<void(QWidget*)>* callback) {
    auto* l = new QVLinkTextForMessage(parent);
    QFont font = l->font();
    font.setPixelSize(13);
    l->setFont(font);
    l->linkLightModeColor = QColor(48, 131, 251);
    l->doThemeChange();
    // The link keeps the address of the view's callback member, not a copy, so the owner may set
    // or replace the callback after construction. An empty one makes the click do nothing.
    l->action = [callback](qv::dazu::QVLinkedTextField* sender) {
        if (*callback) (*callback)(sender);
    };
    return l;
}

QLabel* makeImage(QWidget* parent, QStyle::StandardPixmap which) {
    auto* l = new QLabel(parent);
    l->setPixmap(QApplication::style()->standardIcon(which).pixmap(20, 20));
    l->setAlignment(Qt::AlignCenter);
    l->resize(25, 25);
    return l;
}

// Turns an upward frame into Qt's downward one: y 80 and height 50 in a parent 130 high give y 0.
// An absent frame leaves the widget where it is. `parentHeight` has to be the parent's new height,
// so parents are placed before children.
void place(QWidget* w, const std::optional<QRectF>& upward, double parentHeight) {
    if (!w || !upward) return;
    const QRectF& r = *upward;
    w->setGeometry(QRectF(r.x(), parentHeight - r.y() - r.height(), r.width(), r.height()).toRect());
}

double naturalWidth(const QWidget* w) {
    return w ? w->sizeHint().width() : 0;
}

} // namespace

DisableCoverViewForNP::DisableCoverViewForNP(QWidget* parent) : QWidget(parent) {
    backView = new QWidget(this);
    backView->setAutoFillBackground(true);
    labelErrTitle = makeLabel(backView, 15, false);
    labelConnect = makeLabel(backView, 13, true);
    labelConnectUser = makeLabel(backView, 13, true);
    labelWeChat = makeLabel(backView, 13, true);
    firmView = new QWidget(backView);
    wifiView = new QWidget(backView);
    NTPView = new QWidget(backView);
    linkClickForRetry = makeLink(backView, &clickRetryAction);
    waittingImgForRetry = makeImage(backView, QStyle::SP_BrowserReload);
    labelRetryUse = makeLabel(backView, 11, false);
    linkClickCancel = makeLink(backView, &clickCancelAction);
    // Builds the five parts of a row and stores them through the pointer references, so the three
    // rows are made alike.
    const auto row = [](QWidget* view, QLabel*& icon, QVLabel*& text, QVLinkTextForMessage*& fix,
                        QLabel*& wait, QVLabel*& use, std::function<void(QWidget*)>* callback) {
        icon = makeImage(view, QStyle::SP_MessageBoxWarning);
        text = makeLabel(view, 13, false);
        fix = makeLink(view, callback);
        wait = makeImage(view, QStyle::SP_BrowserReload);
        use = makeLabel(view, 11, false);
        // The layout takes this text's natural width as its width on one line, which wrapping
        // would make narrower.
        use->setWordWrap(false);
    };
    row(firmView, imageFirm, labelFirm, linkClickForFirm, waittingImgForFirm, labelFirmUse,
        &clickForFirmAction);
    row(wifiView, imageWifi, labelWifi, linkClickForWifi, waittingImgForWifi, labelWifiUse,
        &clickForWifiAction);
    row(NTPView, imageNTP, labelNTP, linkClickForNTP, waittingImgForNTP, labelNTPUse, &clickForNTPAction);
    labelRetryUse->setWordWrap(false);
    // Lets the cover take the keyboard focus, without which `keyPressEvent` would not get the
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    themeColours();
}

// An unset slot clears its control, so no text of an earlier state stays behind.
void DisableCoverViewForNP::applyTexts() {
    const auto put = [](QLabel* l, const std::optional<QString>& t) { l->setText(t.value_or(QString())); };
    put(labelConnect, textInfoConnect);
    put(labelConnectUser, textInfoConnectUser);
    put(labelWeChat, textInfoWeChat);
    put(labelErrTitle, textInfoErrTitle);
    put(labelWifi, textInfoWifi);
    put(labelFirm, textInfoFirm);
    put(labelNTP, textInfoNTP);
    put(labelWifiUse, textInfoWifiUse);
    put(labelFirmUse, textInfoFirmUse);
    put(labelNTPUse, textInfoNTPUse);
    put(labelRetryUse, textInfoRetryUse);
    put(linkClickForWifi, textLinkClickForWifi);
    put(linkClickForFirm, textLinkClickForFirm);
    put(linkClickForNTP, textLinkClickForNTP);
    put(linkClickForRetry, textLinkClickForRetry);
    put(linkClickCancel, textLinkClickCancel);
}

void DisableCoverViewForNP::showParts(const NPCoverParts& p) {
    backView->setVisible(true);
    labelErrTitle->setVisible(p.heading);
    labelConnect->setVisible(p.connect);
    labelConnectUser->setVisible(p.connectUser);
    labelWeChat->setVisible(p.weChat);
    firmView->setVisible(p.firmRow);
    wifiView->setVisible(p.wifiRow);
    NTPView->setVisible(p.ntpRow);
    linkClickForRetry->setVisible(p.retry);
    linkClickCancel->setVisible(p.cancel);
    // Waiting images and in-use texts are hidden in every state; together with the enabled links
    // below, this ends any busy look.
    for (QWidget* w : {static_cast<QWidget*>(waittingImgForWifi), static_cast<QWidget*>(waittingImgForFirm),
                       static_cast<QWidget*>(waittingImgForNTP), static_cast<QWidget*>(waittingImgForRetry),
                       static_cast<QWidget*>(labelWifiUse), static_cast<QWidget*>(labelFirmUse),
                       static_cast<QWidget*>(labelNTPUse), static_cast<QWidget*>(labelRetryUse)})
        w->setVisible(false);
    for (QVLinkTextForMessage* l :
         {linkClickForRetry, linkClickForWifi, linkClickForFirm, linkClickForNTP, linkClickCancel})
        l->setEnabled(true);
    // `setBusy` may have hidden these links. Whether they are seen depends on their row, which is
    // shown or hidden above.
    for (QVLinkTextForMessage* l : {linkClickForWifi, linkClickForFirm, linkClickForNTP})
        l->setVisible(true);
}

// Swaps the link for its waiting image and in-use text and blocks the links that could be used
// meanwhile. Any other link, Cancel included, changes nothing.
void DisableCoverViewForNP::setBusy(QVLinkTextForMessage* l, bool busy) {
    QLabel* wait = nullptr;
    QLabel* use = nullptr;
    QList<QVLinkTextForMessage*> others;
    if (l == linkClickForWifi) {
        wait = waittingImgForWifi, use = labelWifiUse,
        others = {linkClickForFirm, linkClickForNTP, linkClickCancel};
    } else if (l == linkClickForFirm) {
        // Network time is not among the others here, nor firmware below: no state from 1 to 8
        // shows these two rows together, while Wi-Fi can appear with either.
        wait = waittingImgForFirm, use = labelFirmUse, others = {linkClickForWifi, linkClickCancel};
    } else if (l == linkClickForNTP) {
        wait = waittingImgForNTP, use = labelNTPUse, others = {linkClickForWifi, linkClickCancel};
    } else if (l == linkClickForRetry) {
        wait = waittingImgForRetry, use = labelRetryUse, others = {linkClickCancel};
    } else {
        return;
    }
    l->setVisible(!busy);
    l->setEnabled(!busy);
    wait->setVisible(busy);
    use->setVisible(busy);
    for (QVLinkTextForMessage* o : others)
        o->setEnabled(!busy);
}

NPCoverParts DisableCoverViewForNP::visibleParts() const {
    NPCoverParts p;
    // Asks for the widget's own hidden flag: `isVisible` would also be false while the window is
    // not on screen yet, and the layout would then see no parts.
    const auto shown = [](const QWidget* w) { return !w->isHidden(); };
    p.connect = shown(labelConnect);
    p.connectUser = shown(labelConnectUser);
    p.weChat = shown(labelWeChat);
    p.heading = shown(labelErrTitle);
    p.firmRow = shown(firmView);
    p.wifiRow = shown(wifiView);
    p.ntpRow = shown(NTPView);
    p.retry = shown(linkClickForRetry);
    p.cancel = shown(linkClickCancel);
    return p;
}

NPCoverMeasures DisableCoverViewForNP::measures(const NPCoverParts& v) const {
    NPCoverMeasures m;
    // The first three entries follow `NPCoverRow`, as the layout indexes them by row; Retry and
    // Cancel are 3 and 4.
    m.linkWidth = {naturalWidth(linkClickForWifi), naturalWidth(linkClickForFirm),
                   naturalWidth(linkClickForNTP), naturalWidth(linkClickForRetry),
                   naturalWidth(linkClickCancel)};
    m.useWidth = {naturalWidth(labelWifiUse), naturalWidth(labelFirmUse), naturalWidth(labelNTPUse),
                  naturalWidth(labelRetryUse)};
    // The row labels wrap, so their size hint may be that of a wrapped text; the layout needs the
    // unwrapped width to choose between one line and two.
    const auto oneLine = [](const QLabel* l) {
        return double(l->fontMetrics().horizontalAdvance(l->text()));
    };
    m.rowLabelWidth = {oneLine(labelWifi), oneLine(labelFirm), oneLine(labelNTP)};
    // Must keep the order in which `npCoverLayout` tests the messages, or the height would belong
    // to a different text. With rows only, it stays 0.
    const QLabel* message = v.connect       ? labelConnect
                            : v.connectUser ? labelConnectUser
                            : v.weChat      ? labelWeChat
                                            : nullptr;
    // The label's cell keeps 2 points clear on either side of its text.
    if (message) m.messageHeight = message->heightForWidth(std::max(1, width() - 50 - 4));
    return m;
}

// The reverse of `place`; for a child without a parent the parent's height counts as 0.
QRectF DisableCoverViewForNP::upwardFrame(const QWidget* child) {
    const QRect g = child->geometry();
    const int parentHeight = child->parentWidget() ? child->parentWidget()->height() : 0;
    return QRectF(g.x(), parentHeight - g.y() - g.height(), g.width(), g.height());
}

void DisableCoverViewForNP::setFrame(const QRect& frame) {
    setGeometry(frame);
    // Called directly and not from a resize event, as Qt sends none for an unchanged size although
    // the visible parts may have changed.
    layoutBox();
}

void DisableCoverViewForNP::layoutBox() {
    const NPCoverParts visible = visibleParts();
    const bool rightToLeft = isArabicY();
    const NPCoverFrames f = npCoverLayout(width(), height(), visible, measures(visible), rightToLeft);
    // Texts keep the natural side of the language: right for a right-to-left one.
    const Qt::Alignment natural = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QLabel* l : std::initializer_list<QLabel*>{
             labelErrTitle, labelConnect, labelConnectUser, labelWeChat, labelWifi, labelFirm, labelNTP,
             labelWifiUse, labelFirmUse, labelNTPUse, labelRetryUse, linkClickForWifi, linkClickForFirm,
             linkClickForNTP, linkClickForRetry, linkClickCancel})
        l->setAlignment(natural | (l->alignment() & Qt::AlignVertical_Mask));
    place(backView, f.box, height());
    // Read only after the box is placed, since its children's positions are turned over against
    // the new height.
    const double boxHeight = backView->height();
    place(labelErrTitle, f.heading, boxHeight);
    place(labelConnect, f.labelConnect, boxHeight);
    place(labelConnectUser, f.labelConnectUser, boxHeight);
    place(labelWeChat, f.labelWeChat, boxHeight);
    place(linkClickForRetry, f.retryLink, boxHeight);
    place(waittingImgForRetry, f.retryWait, boxHeight);
    place(labelRetryUse, f.retryUse, boxHeight);
    place(linkClickCancel, f.cancelLink, boxHeight);
    // Both tables are in the order of `NPCoverRow`, not in the order the constructor makes the
    // rows.
    const std::array<QWidget*, 3> rows{wifiView, firmView, NTPView};
    const std::array<std::array<QWidget*, 5>, 3> parts{{
        {imageWifi, labelWifi, linkClickForWifi, waittingImgForWifi, labelWifiUse},
        {imageFirm, labelFirm, linkClickForFirm, waittingImgForFirm, labelFirmUse},
        {imageNTP, labelNTP, linkClickForNTP, waittingImgForNTP, labelNTPUse},
    }};
    for (size_t r = 0; r < 3; ++r) {
        const NPCoverRowFrames& row = f.rows[r];
        place(rows[r], row.row, boxHeight);
        // The row's height after its own placement, for the same reason as with the box.
        const double rowHeight = rows[r]->height();
        place(parts[r][0], row.icon, rowHeight);
        place(parts[r][1], row.label, rowHeight);
        place(parts[r][2], row.link, rowHeight);
        place(parts[r][3], row.wait, rowHeight);
        place(parts[r][4], row.use, rowHeight);
    }
    // Colours are renewed with each layout, so the box follows a theme switch at the next
    // `setFrame`.
    themeColours();
}

void DisableCoverViewForNP::themeColours() {
    const bool dark = qv::dazu::QVHCommon::isDarkMode();
    QPalette box = backView->palette();
    // This colour shows because the constructor turned on the box's automatic background fill.
    box.setColor(QPalette::Window, dark ? QColor(31, 33, 35) : QColor(217, 217, 217));
    backView->setPalette(box);
    const QColor text = dark ? QColor(232, 232, 232) : QColor(Qt::black);
    for (QVLabel* l : {labelErrTitle, labelConnect, labelConnectUser, labelWeChat, labelWifi, labelFirm,
                       labelNTP, labelWifiUse, labelFirmUse, labelNTPUse, labelRetryUse})
        l->setTextColor(text);
}

void DisableCoverViewForNP::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = qv::dazu::QVHCommon::isDarkMode();
    // At 95 % opacity the form stays faintly visible; the box is a child and is drawn on top.
    p.fillRect(rect(), dark ? QColor::fromRgbF(0.4, 0.4, 0.4, 0.95) : QColor::fromRgbF(1, 1, 1, 0.95));
}

// The form under the cover gets nothing; the links take their own clicks.
void DisableCoverViewForNP::mousePressEvent(QMouseEvent* event) {
    // Qt hands an ignored mouse event on to the parent widget; accepting it ends it here.
    event->accept();
}
void DisableCoverViewForNP::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void DisableCoverViewForNP::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void DisableCoverViewForNP::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event would reach the parents, where a scroll area could scroll the form.
    event->accept();
}
void DisableCoverViewForNP::keyPressEvent(QKeyEvent* event) {
    // The default handler ignores keys, which would pass them on to the window around the cover.
    event->accept();
}

} // namespace qv::profiles
