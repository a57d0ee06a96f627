/*
 * Draws and runs the dialog that lets the user review scanned sheets after a multi-feed or a
 * repeated sheet, then saves, cancels or continues the scan. openWnd builds the layout, keeps a
 * pointer to the caller's MultiFeedScanState and hands the window to the strip, which paints its
 * own copy of the sheets. The keep-or-delete choice can be made on the strip or beside the
 * enlarged page; both go through setMultiPageDelete, which keeps the two pages and the host in
 * step. A click on a page posts a notification that swaps strip and enlarged page. Closing runs
 * through windowShouldClose, saveSheetImg and closeWindow, with the host told at each stage.
 */
#include "QVMultiFeedWndController.h"

#include "Alerts.h"
#include "ErrorWindowLogic.h"

#include "QVLog/QVLog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

namespace {

// The last argument is the opacity. At 0.4 the veil dims a page that is to be deleted but leaves
// it recognisable, while the page grey is fully opaque.
const QColor kPageGrey = QColor::fromRgbF(0.706f, 0.706f, 0.706f, 1.0f);
const QColor kVeil = QColor::fromRgbF(0.325f, 0.325f, 0.325f, 0.4f);
const QColor kOrdinarySlot = QColor::fromRgbF(0.651f, 0.78f, 0.949f, 0.9f);
const QColor kMultiFedBand = QColor::fromRgbF(0.945f, 0.612f, 0.667f, 0.9f);

// The result is a null image both for an empty path and for a file Qt cannot read, so callers test
// isNull before they draw.
QImage loadPicture(const QString& path) {
    return path.isEmpty() ? QImage() : QImage(path);
}

// The delete mark: a red disc with a white cross.
void drawDeleteMark(QPainter& p, const QPoint& centre, int radius) {
    // Every size follows from the radius: 28 gives cross arms of 14 and a pen of 7, while 10 gives
    // arms of 5 and a pen of 2. save and restore keep the pen, brush and antialiasing from leaking
    // into the caller's painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::white, qMax(2, radius / 4), Qt::SolidLine, Qt::RoundCap));
    const int d = radius / 2;
    p.drawLine(centre + QPoint(-d, -d), centre + QPoint(d, d));
    p.drawLine(centre + QPoint(-d, d), centre + QPoint(d, -d));
    p.restore();
}

// The title badge of a marked sheet: "!" for the multi-fed sheet, "=" for a repeated one.
void drawTitleBadge(QPainter& p, const QRect& r, bool multiFed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(multiFed ? QColor(210, 60, 80) : QColor(60, 110, 190));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, multiFed ? QStringLiteral("!") : QStringLiteral("="));
    p.restore();
}

// The half of a united carrier-sheet picture a thumbnail shows.
QImage halfOf(const QImage& image, int position) {
    // Position 1 is the right half, 2 the top, 3 the bottom, and any other value the left. For an
    // odd size the second half takes the spare pixel: a width of 101 gives a left half of 50 and a
    // right half of 51 starting at 50.
    if (image.isNull()) return image;
    const int w = image.width(), h = image.height();
    switch (position) {
    case 1:
        return image.copy(w / 2, 0, w - w / 2, h);
    case 2:
        return image.copy(0, 0, w, h / 2);
    case 3:
        return image.copy(0, h / 2, w, h - h / 2);
    default:
        return image.copy(0, 0, w / 2, h);
    }
}

} // namespace

// ---- the enlarged last page

QVLastPageView::QVLastPageView(QWidget* parent) : QWidget(parent) {}

// An empty path leaves the picture already held in place. A path that cannot be read replaces it
// with a null image.
void QVLastPageView::setLastPage(const QString& path) {
    if (path.isEmpty()) return;
    m_imgLastPage = loadPicture(path);
}

void QVLastPageView::setLastPageBack(const QString& path) {
    if (path.isEmpty()) return;
    m_imgLastPageBack = loadPicture(path);
}

// The rectangle is stored even when the side is neither 0 nor 1, but then nothing is resized.
// Otherwise fitLastPage works from the size of the side now shown, and the widget takes the
// resulting view size so that the scroll area around it knows how far it can scroll.
void QVLastPageView::setMouseEventAndDisplayRect(const QRect& rect) {
    m_rectDefaultRect = rect;
    if (m_iFaceOrBack != 0 && m_iFaceOrBack != 1) return;
    const int scroller = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const LastPageFit fit = fitLastPage(rect, picture(m_iFaceOrBack).size(), m_legacyScroller, scroller);
    resize(fit.viewSize);
    m_rectMouseEventAndDisplayRect = fit.display;
    update();
}

// The box is the scroll area's outer size, placed at the origin. The fit has to come first,
// because the height compared below is the one it has just given this widget.
void QVLastPageView::setMouseEventAndDisplayRectInScrollView(QScrollArea* scroll) {
    if (!scroll) return;
    setMouseEventAndDisplayRect(QRect(QPoint(0, 0), scroll->size()));
    // A page taller than its box shows its top first.
    if (height() > scroll->height()) scroll->verticalScrollBar()->setValue(0);
    update();
}

// IgnoreAspectRatio fills the display rectangle exactly, so the proportions on screen are those
// fitLastPage chose. This base version draws the face picture whichever side is selected.
void QVLastPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_imgLastPage.isNull())
        p.drawImage(m_rectMouseEventAndDisplayRect,
                    m_imgLastPage.scaled(m_rectMouseEventAndDisplayRect.size(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
}

// The sender goes with the notification because the window compares it with its own two views
// before it swaps pages.
void QVLastPageView::mouseReleaseEvent(QMouseEvent*) {
    NotificationCenter::defaultCenter().post(QLatin1String(kExchangeLastPageNotification), this);
}

// The veil and the delete mark are painted last, so they cover the page or the blank text alike.
// The picture is stretched into the rectangle worked out earlier by setMouseEventAndDisplayRect.
void QVMultiFeedLargeImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kPageGrey);
    const QImage& page = picture(m_iFaceOrBack);
    if (!page.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(m_rectMouseEventAndDisplayRect, page);
    } else {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter,
                   QVMonitorWndController::text(QStringLiteral("ScanningPreviewBlank")));
    }
    if (m_bDeleteIcon) {
        p.fillRect(rect(), kVeil);
        drawDeleteMark(p, rect().center(), 28);
    }
}

// ---- the strip

QVMultiFeedImageListView::QVMultiFeedImageListView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("m_viewImageList"));
}

// Starts the strip afresh for a window. The controller must already hold its sheets and its
// multi-feed mode, since both are read here. The delete choice is reset to "keep", so the caller
// has to apply a stored choice afterwards. Without a controller or sheets the strip stays empty.
void QVMultiFeedImageListView::setController(QVMultiFeedWndController* controller) {
    m_controller = controller;
    m_arrImgList.clear();
    m_bMultiDelete = false;
    m_nFrontOrBack = 0;
    m_nIMFRNoneCount = 0;
    m_nStartDrawImage = 0;
    if (!controller || !controller->sheets()) return;
    const MultiFeedScanState& s = *controller->sheets();
    m_nSingleOrDouble = s.nowScanType == 2 ? 1 : 0;
    // Counts only the unbroken run of reviewed sheets at the front: for reviewed, reviewed,
    // multi-fed, reviewed the result is 2.
    while (m_nIMFRNoneCount < int(s.sheets.size()) &&
           s.sheets[size_t(m_nIMFRNoneCount)].status == kSheetReviewed)
        ++m_nIMFRNoneCount;
    // The strip copies the sheets from this index to the end, so strip index i is sheet
    // m_nStartDrawImage + i of the full list. Later changes to the full list show here only after
    // another setController.
    m_nStartDrawImage = stripFirstShown(stripEntries(s.sheets), controller->multiFeedMode());
    m_arrImgList.assign(s.sheets.begin() + m_nStartDrawImage, s.sheets.end());
    resize(sizeHint());
    update();
}

void QVMultiFeedImageListView::displayFaceOrBack(int faceOrBack) {
    // repaint draws at once, where update would wait for the event loop.
    m_nFrontOrBack = faceOrBack;
    repaint();
}

bool QVMultiFeedImageListView::multiFeedMode() const {
    return m_controller && m_controller->multiFeedMode();
}

int QVMultiFeedImageListView::slotCount() const {
    return stripSlotCount(thumbnailCount(), multiFeedMode());
}

StripNumbers QVMultiFeedImageListView::numbers() const {
    // Numbering works from the full list, not from the copy shown, and so needs the index of the
    // first sheet shown. Without a controller or sheets a default StripNumbers is returned.
    if (!m_controller || !m_controller->sheets()) return {};
    return stripNumbers(stripEntries(m_controller->sheets()->sheets), m_nStartDrawImage, m_bMultiDelete,
                        m_controller->repeatDelete());
}

QRect QVMultiFeedImageListView::firstScroll() const {
    // stripFirstScroll answers in slots, and this turns slots into pixels: x 2 with width 3
    // becomes a rectangle that starts two slot widths in and is three wide.
    const MultiFeedCounts c = countMultiFeedSheets(m_arrImgList);
    const StripScroll s = stripFirstScroll(stripEntries(m_arrImgList), multiFeedMode(), c.repeats > 0);
    return QRect(s.x * kSlotWidth, 0, s.width * kSlotWidth, kSlotHeight);
}

// The panel sits one slot to the right of the first multi-fed sheet: a sheet at index 1 puts it
// two slot widths from the left. An empty rectangle means there is no panel, which mousePressEvent
// tests before it checks any hit.
QRect QVMultiFeedImageListView::deleteBackground() const {
    for (int i = 0; i < thumbnailCount(); ++i)
        if (m_arrImgList[size_t(i)].status == kSheetMultiFeed && multiFeedMode())
            return deletePanelTemplate().translated((i + 1) * kSlotWidth, 0);
    return {};
}

QSize QVMultiFeedImageListView::sizeHint() const {
    return QSize(slotCount() * kSlotWidth, kSlotHeight);
}

void QVMultiFeedImageListView::paintEvent(QPaintEvent* event) {
    // Each sheet is painted in layers: slot colour, shadow, page, veil, badge, then number or
    // delete mark. The deletion panel comes last, over the band of the multi-fed sheet.
    if (m_arrImgList.empty() || !m_controller) return;
    QPainter p(this);
    const int n = thumbnailCount();
    const bool multi = multiFeedMode();
    const bool repeatsGo = m_controller->repeatDelete();
    p.fillRect(rect(), QColor(228, 228, 232));
    // Slots without a sheet are white.
    const int firstWhite = multi ? (n < 3 ? n + 2 : 5) : (n < 5 ? n : 5);
    for (int slot = firstWhite; slot < 5; ++slot)
        p.fillRect(QRect(slot * kSlotWidth, 0, kSlotWidth, kSlotHeight), Qt::white);
    const StripNumbers numbering = numbers();
    const bool oneSide = m_nSingleOrDouble == 1;
    for (int i = 0; i < n; ++i) {
        const MultiFeedSheet& e = m_arrImgList[size_t(i)];
        const QRect slotRect(i * kSlotWidth, 0, kSlotWidth, kSlotHeight);
        const bool multiFed = e.status == kSheetMultiFeed;
        const bool repeated = e.status == kSheetRepeat;
        // A multi-fed sheet follows the keep-or-delete choice, and a repeated one follows the
        // check box that the controller reports.
        const bool deleted = (multiFed && m_bMultiDelete) || (repeated && repeatsGo);
        // The band covers the sheet's own slot and the two to its right, where the panel lies.
        const QRect band(slotRect.x(), 0, 3 * kSlotWidth, kSlotHeight);
        // Slots outside the area to repaint are skipped. In multi-feed mode the last sheet is
        // drawn regardless, because its band and panel can reach into the repainted area when its
        // own slot does not.
        if (!slotRect.intersects(event->rect()) && !(multi && i == n - 1)) continue;
        // Sheets marked for deletion get no colour here; they receive the dark veil further down
        // instead.
        if (!multiFed && !(repeated && repeatsGo)) p.fillRect(slotRect, kOrdinarySlot);
        if (multiFed && !m_bMultiDelete) p.fillRect(band, kMultiFedBand);

        // The picture: face or back; a united carrier sheet shows one half of its back.
        QImage picture;
        bool blank = false;
        // For such a sheet both choices read the back picture, and the Face or Back button only
        // decides which half is cut out. A one-sided scan takes the other branch.
        if (e.unite && e.a3Mode == 0 && !oneSide) {
            blank = e.backBlank;
            if (!blank)
                picture = halfOf(loadPicture(e.back),
                                 showPositionOfA3Half(m_nFrontOrBack, e.a3Rotate, e.a3UniteOrder));
        } else {
            // A side flagged blank is not loaded at all; its picture stays null and the blank text
            // is drawn.
            blank = m_nFrontOrBack == 1 ? e.backBlank : e.faceBlank;
            if (!blank) picture = loadPicture(m_nFrontOrBack == 1 ? e.back : e.face);
        }
        const QRect frame = pageTemplate().translated(slotRect.x(), 0);
        // Without a picture the whole page frame is used, so a blank or unreadable page still
        // shows as a grey sheet.
        QRect page = picture.isNull() ? frame : fitCentred(picture.size(), frame);
        // A page to be deleted sits 20 pixels lower, which sets it apart from the kept ones.
        if (deleted) page.translate(0, 20);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRect(page.translated(0, 5).adjusted(-3, -3, 3, 3)); // the page's shadow
        p.restore();
        p.fillRect(page, kPageGrey);
        if (!picture.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(page, picture);
        } else if (blank) {
            p.setPen(Qt::white);
            p.drawText(page, Qt::AlignCenter | Qt::TextWordWrap,
                       QVMonitorWndController::text(QStringLiteral("ScanningPreviewBlank")));
        }
        // The veils go on after the page but before the badge and the delete mark, which therefore
        // keep their full colour.
        if (repeated && repeatsGo) p.fillRect(slotRect, kVeil);
        if (multiFed && m_bMultiDelete) p.fillRect(band, kVeil);
        if (multiFed || repeated) drawTitleBadge(p, QRect(slotRect.x() + 10, 6, 20, 20), multiFed);
        const QRect under(slotRect.x(), frame.bottom() + 24, kSlotWidth, 24);
        if (deleted) {
            drawDeleteMark(p, under.center(), 10);
        } else {
            p.setPen(Qt::black);
            // The bounds check gives 0 when the numbering holds fewer entries than the strip.
            const int number = i < int(numbering.numbers.size()) ? numbering.numbers[size_t(i)] : 0;
            p.drawText(under, Qt::AlignCenter,
                       QStringLiteral("%1 / %2").arg(number).arg(numbering.denominator));
        }
        if (!multiFed || !multi) continue;
        // The deletion panel of the multi-fed sheet: keep it, or drop it.
        const QRect panel = deletePanelTemplate().translated(slotRect.x() + kSlotWidth, 0);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(panel, 8, 8);
        const QRect keep = keepRegion().translated(panel.topLeft());
        const QRect drop = deleteRegion().translated(panel.topLeft());
        // The chosen box is painted at opacity 200 and the other at 40, so exactly one stands out.
        p.setBrush(m_bMultiDelete ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 200));
        p.drawRoundedRect(keep, 6, 6);
        p.setBrush(m_bMultiDelete ? QColor(255, 255, 255, 200) : QColor(255, 255, 255, 40));
        p.drawRoundedRect(drop, 6, 6);
        QFont bold = p.font();
        bold.setBold(true);
        QFont plain = p.font();
        p.setPen(m_bMultiDelete ? Qt::white : Qt::black);
        p.setFont(bold);
        p.drawText(QRect(panel.x(), 4, panel.width(), 22), Qt::AlignCenter,
                   QVMonitorWndController::text(QStringLiteral("MultiMessage")));
        p.setPen(Qt::black);
        // Each box is split across the middle: the bold title takes the upper half and the plain
        // explanation the lower half.
        p.drawText(keep.adjusted(8, 2, -8, -keep.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QVMonitorWndController::text(QStringLiteral("MultiUnDeleteTitle")));
        p.drawText(drop.adjusted(8, 2, -8, -drop.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QVMonitorWndController::text(QStringLiteral("MultiDeleteTitle")));
        p.setFont(plain);
        p.drawText(keep.adjusted(8, keep.height() / 2, -8, -2), Qt::AlignLeft | Qt::AlignVCenter,
                   QVMonitorWndController::text(QStringLiteral("MultiUnDeleteMessage")));
        p.drawText(drop.adjusted(8, drop.height() / 2, -8, -2), Qt::AlignLeft | Qt::AlignVCenter,
                   QVMonitorWndController::text(QStringLiteral("MultiDeleteMessage")));
        p.restore();
    }
}

void QVMultiFeedImageListView::mousePressEvent(QMouseEvent* event) {
    // Outside multi-feed mode presses on the strip do nothing, so the enlarged page cannot be
    // opened from here.
    if (!multiFeedMode() || !m_controller) return;
    const QPoint at = event->position().toPoint();
    const QRect panel = deleteBackground();
    // The last sheet's page opens it enlarged.
    const QRect lastPage = pageTemplate().translated((thumbnailCount() - 1) * kSlotWidth, 0);
    if (!panel.isEmpty() && keepRegion().translated(panel.topLeft()).contains(at)) {
        // A press on the box already chosen ends here, so the host is not told the same answer
        // again.
        if (!m_bMultiDelete) return;
        m_bMultiDelete = false;
        update();
        m_controller->setMultiPageDelete(false);
    } else if (!panel.isEmpty() && deleteRegion().translated(panel.topLeft()).contains(at)) {
        if (m_bMultiDelete) return;
        m_bMultiDelete = true;
        update();
        // Choosing deletion first clears the boxes that stop this window from opening; the next
        // call then greys them out. The enlarged page's delete button uses the same order.
        m_controller->setNeedOpenMultiFeedWindow(true);
        m_controller->setMultiPageDelete(true);
    } else if (lastPage.contains(at)) {
        NotificationCenter::defaultCenter().post(QLatin1String(kExchangeLastPageNotification), this);
    } else {
        m_controller->setMultiPageDelete(m_bMultiDelete);
    }
}

// ---- the window

QVMultiFeedWndController::QVMultiFeedWndController(MultiFeedWindowHost* host, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("MultiFeedWindow")), m_host(host ? host : &m_noHost) {}

QVMultiFeedWndController::~QVMultiFeedWndController() {
    // The observer's callback holds this object, so it must be gone from the shared notification
    // centre before the window is destroyed.
    stopObservingExchange();
}

bool QVMultiFeedWndController::loadLayout(const QString& name) {
    // Any other layout name is refused before a widget is created. Everything built below has this
    // window as direct or indirect parent, so Qt deletes it along with the window.
    if (name != QLatin1String("MultiFeedWindow")) return false;
    m_imgStop = new QLabel(this);
    m_imgStop->setObjectName(QStringLiteral("m_imgStop"));
    m_txtMessage = new QLabel(this);
    m_txtMessage->setObjectName(QStringLiteral("m_txtMessage"));
    QFont bold = m_txtMessage->font();
    bold.setBold(true);
    m_txtMessage->setFont(bold);
    m_txtDetailMessage = new QLabel(this);
    m_txtDetailMessage->setObjectName(QStringLiteral("m_txtDetailMessage"));
    m_txtDetailMessage->setWordWrap(true);
    // Used once for each page. The button ids 0 and 1 are the face and back values that
    // faceOrBackAction receives. idClicked fires for clicks only, so that method can check the
    // buttons itself without being called again.
    auto makeFaceOrBack = [this](QButtonGroup*& group, QWidget* owner) {
        group = new QButtonGroup(owner);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        const char* keys[2] = {"ErrTxtFace", "ErrTxtBack"};
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(text(QLatin1String(keys[i])), owner);
            b->setCheckable(true);
            // A focused push button that is neither auto-default nor default passes Enter on to
            // the dialog, where keyPressEvent decides what it does. The other buttons of this
            // window are set up likewise.
            b->setAutoDefault(false);
            group->addButton(b, i);
            row->addWidget(b);
        }
        group->button(0)->setChecked(true);
        connect(group, &QButtonGroup::idClicked, this, &QVMultiFeedWndController::faceOrBackAction);
        row->addStretch();
        return row;
    };
    // The label reacts only to its link, not to clicks elsewhere on it. The link text is set
    // later, in openWnd.
    auto makeHelpText = [this](QLabel*& label, QWidget* owner, void (QVMultiFeedWndController::*action)()) {
        label = new QLabel(owner);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(label, &QLabel::linkActivated, this, action);
    };

    // The strip page.
    auto* stripPage = new QWidget(this);
    stripPage->setObjectName(QStringLiteral("m_viewMultiFeedPageView"));
    m_stripScroll = new QScrollArea(stripPage);
    m_stripScroll->setObjectName(QStringLiteral("m_viewImageListBack"));
    // The strip keeps its own width instead of being squeezed into the view, which is what makes
    // it scroll sideways when it has more than five slots.
    m_stripScroll->setWidgetResizable(false);
    m_stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the horizontal scroll bar is added to the height so that the bar does not cover the
    // bottom of the slots.
    m_stripScroll->setFixedSize(5 * QVMultiFeedImageListView::kSlotWidth + 2,
                                QVMultiFeedImageListView::kSlotHeight + 2 +
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_viewImageList = new QVMultiFeedImageListView;
    m_stripScroll->setWidget(m_viewImageList);
    m_btnCheckDelete = new QCheckBox(text(QStringLiteral("MultiFeedDeleteRepeat")), stripPage);
    m_btnCheckDelete->setObjectName(QStringLiteral("m_btnCheckDelete"));
    // toggled also fires when openWnd sets the box by code, so the strip follows. The boxes about
    // opening the window use clicked instead, because setNeedOpenMultiFeedWindow sets them itself
    // and must not be called back.
    connect(m_btnCheckDelete, &QCheckBox::toggled, this, &QVMultiFeedWndController::deleteAction);
    m_chkNeedOpenWindow = new QCheckBox(text(QStringLiteral("MultiFeedNotOpenWindow")), stripPage);
    m_chkNeedOpenWindow->setObjectName(QStringLiteral("m_chkNeedOpenWindow"));
    connect(m_chkNeedOpenWindow, &QCheckBox::clicked, this,
            [this](bool on) { needOpenWindowAction(on ? 1 : 0); });
    makeHelpText(m_txtHelp, stripPage, &QVMultiFeedWndController::helpTextAction);
    auto* stripLayout = new QVBoxLayout(stripPage);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addLayout(makeFaceOrBack(m_btnFaceOrBack, stripPage));
    stripLayout->addWidget(m_stripScroll);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_btnCheckDelete);
    boxes->addWidget(m_chkNeedOpenWindow);
    boxes->addStretch();
    stripLayout->addLayout(boxes);
    stripLayout->addWidget(m_txtHelp);

    // The enlarged page with its own deletion panel.
    auto* largePage = new QWidget(this);
    largePage->setObjectName(QStringLiteral("m_viewLastPageView"));
    m_viewScrollView = new QScrollArea(largePage);
    m_viewScrollView->setObjectName(QStringLiteral("m_viewScrollView"));
    m_viewScrollView->setWidgetResizable(false);
    m_viewScrollView->setFixedSize(440, 300);
    m_viewScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewImage2 = new QVMultiFeedLargeImageView;
    m_viewImage2->setObjectName(QStringLiteral("m_viewImage2"));
    m_viewScrollView->setWidget(m_viewImage2);
    auto* panel = new QWidget(largePage);
    panel->setObjectName(QStringLiteral("m_viewDeleteBackground2"));
    m_btnUnDelete2 = new QPushButton(text(QStringLiteral("MultiUnDeleteTitle")), panel);
    m_btnUnDelete2->setObjectName(QStringLiteral("m_viewUnDelete"));
    m_btnUnDelete2->setToolTip(text(QStringLiteral("MultiUnDeleteMessage")));
    m_btnUnDelete2->setAutoDefault(false);
    m_btnUnDelete2->setCheckable(true);
    m_btnDelete2 = new QPushButton(text(QStringLiteral("MultiDeleteTitle")), panel);
    m_btnDelete2->setObjectName(QStringLiteral("m_viewDelete"));
    m_btnDelete2->setToolTip(text(QStringLiteral("MultiDeleteMessage")));
    m_btnDelete2->setAutoDefault(false);
    m_btnDelete2->setCheckable(true);
    // Both buttons are checkable, so a click on the checked one would switch it off.
    // setMultiPageDelete sets both states afterwards, which leaves exactly one checked.
    connect(m_btnUnDelete2, &QPushButton::clicked, this, [this] { setMultiPageDelete(false); });
    connect(m_btnDelete2, &QPushButton::clicked, this, [this] {
        setNeedOpenMultiFeedWindow(true);
        setMultiPageDelete(true);
    });
    m_chkNeedOpenWindow2 = new QCheckBox(text(QStringLiteral("MultiFeedNotOpenWindow")), panel);
    m_chkNeedOpenWindow2->setObjectName(QStringLiteral("m_chkNeedOpenWindow2"));
    connect(m_chkNeedOpenWindow2, &QCheckBox::clicked, this,
            [this](bool on) { needOpenWindowAction(on ? 1 : 0); });
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_btnUnDelete2);
    panelLayout->addWidget(m_btnDelete2);
    panelLayout->addWidget(m_chkNeedOpenWindow2);
    panelLayout->addStretch();
    makeHelpText(m_txtHelpInLargeView, largePage, &QVMultiFeedWndController::helpTextAction);
    auto* largeRow = new QHBoxLayout;
    largeRow->addWidget(m_viewScrollView);
    largeRow->addWidget(panel);
    auto* largeLayout = new QVBoxLayout(largePage);
    largeLayout->setContentsMargins(0, 0, 0, 0);
    largeLayout->addLayout(makeFaceOrBack(m_btnFaceOrBack2, largePage));
    largeLayout->addLayout(largeRow);
    largeLayout->addWidget(m_txtHelpInLargeView);

    // The order of the pages matters: index 0 is the strip and index 1 the enlarged page, and
    // largePageShown and exchangeLastPageNotification rely on these numbers.
    m_viewBasicView = new QStackedWidget(this);
    m_viewBasicView->setObjectName(QStringLiteral("m_viewBasicView"));
    m_viewBasicView->addWidget(stripPage);
    m_viewBasicView->addWidget(largePage);

    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("m_btnHelp"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, &QVMultiFeedWndController::helpAction);
    m_btnSave = new QPushButton(this);
    m_btnSave->setObjectName(QStringLiteral("m_btnSave"));
    m_btnSave->setAutoDefault(false);
    connect(m_btnSave, &QPushButton::clicked, this, &QVMultiFeedWndController::saveAction);
    m_btnContinueScanning = new QPushButton(text(QStringLiteral("MultiFeedContinueScan")), this);
    m_btnContinueScanning->setObjectName(QStringLiteral("m_btnContinueScanning"));
    m_btnContinueScanning->setAutoDefault(false);
    connect(m_btnContinueScanning, &QPushButton::clicked, this,
            &QVMultiFeedWndController::continueScanAction);

    auto* head = new QHBoxLayout;
    head->addWidget(m_imgStop, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_txtMessage);
    texts->addWidget(m_txtDetailMessage);
    head->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnContinueScanning);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_viewBasicView);
    layout->addLayout(buttons);
    return true;
}

// Returns 0 once the window is shown, or the error code after an alert. The sheets are kept by
// address, not copied, so they must outlive the window's use of them.
int64_t QVMultiFeedWndController::openWnd(int32_t status, MultiFeedScanState& sheets) {
    const int64_t rc = openLayout();
    if (rc != 0) {
        // The host is told of type 9 on failure as well as on success. The constructor puts
        // m_noHost in place of a null host, so m_host is used throughout without a check.
        m_host->windowTypeChanged(9);
        MsgAlert(QStringLiteral("MultiFeed Window Failed to Open!"), QStringLiteral("System Error Occured!"),
                 rc);
        return rc;
    }
    // This has to follow openLayout, since without a layout the check boxes would not be set.
    setNeedOpenMultiFeedWindow(m_host->isNeedOpenMultiFeedWindow());
    m_viewBasicView->setCurrentIndex(0);
    // Drops an observer left from an earlier opening. With two of them one click would swap the
    // pages twice and appear to do nothing.
    stopObservingExchange();
    m_exchangeObserver = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kExchangeLastPageNotification), nullptr, [this](const Notification& n) {
            // Only this window's own pages swap it.
            if (n.sender == m_viewImage2 || n.sender == m_viewImageList) exchangeLastPageNotification();
        });

    m_arrImageList = &sheets;
    m_nStatus = status;
    const MultiFeedCounts counts = countMultiFeedSheets(sheets.sheets);
    m_multiFeedMode = counts.occurrences > 0;
    if (!sheets.sheets.empty()) {
        // The enlarged view shows the last sheet of the full list, both sides of it.
        m_viewImage2->setLastPage(sheets.sheets.back().face);
        m_viewImage2->setLastPageBack(sheets.sheets.back().back);
    }
    // The flag is set directly because setChecked emits toggled only when the box really changes,
    // so deleteAction may not run.
    m_bRepeatDelete = counts.repeats > 0;
    m_btnCheckDelete->setVisible(counts.repeats > 0);
    m_btnCheckDelete->setChecked(counts.repeats > 0);
    setWindowOpened(true);
    // The strip reads the sheet list and the multi-feed mode, so both are assigned above. It also
    // resets its delete choice, so the stored answer is applied only further down.
    m_viewImageList->setController(this);

    const QString help = text(QStringLiteral("MultiFeedHelpText"));
    // The help text is escaped so that a character such as & or < in it is shown as text and not
    // read as markup.
    const QString link = QStringLiteral("<a href=\"help\" style=\"text-decoration: underline\">%1</a>")
                             .arg(help.toHtmlEscaped());
    m_txtHelp->setText(link);
    m_txtHelpInLargeView->setText(link);
    if (m_txtHelp->text().isEmpty()) {
        MsgAlert(QStringLiteral("MultiFeed Window Failed to Open!"), QStringLiteral("System Error Occured!"),
                 kMultiFeedHelpTextFailed);
        m_host->windowTypeChanged(9);
        return kMultiFeedHelpTextFailed;
    }
    faceOrBackAction(0);
    const bool oneSide = sheets.nowScanType == 2;
    // A one-sided scan has no back to show, so both pairs of buttons are disabled and the face
    // chosen just above stays.
    for (QButtonGroup* g : {m_btnFaceOrBack, m_btnFaceOrBack2})
        for (QAbstractButton* b : g->buttons())
            b->setEnabled(!oneSide);

    // The answer last stored by the host becomes the starting choice. Anything other than 1 counts
    // as "keep" and is written back as 0.
    m_iFileNeedDelete = m_host->multifeedDeleteScannedFile();
    setMultiPageDelete(m_iFileNeedDelete == 1);

    const MultiFeedTexts t = multiFeedTexts(m_multiFeedMode);
    setWindowTitle(text(QLatin1String(t.message)));
    m_txtMessage->setText(text(QLatin1String(t.message)));
    m_txtDetailMessage->setText(text(QLatin1String(t.detail)));
    m_btnSave->setText(text(QLatin1String(t.saveTitle)));
    m_btnContinueScanning->setVisible(t.continueShown);
    setContinueBtnEnabled(true);
    m_btnSave->setDefault(t.saveIsDefault);
    m_btnContinueScanning->setDefault(!t.saveIsDefault);
    m_imgStop->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    show();
    repositionWindow(nullptr);
    // The strip needs its full size before it is scrolled, because the scroll range depends on it.
    // The view then moves to the right edge of the rectangle from firstScroll; an empty rectangle
    // leaves it where it is.
    m_viewImageList->resize(m_viewImageList->sizeHint());
    const QRect scroll = m_viewImageList->firstScroll();
    if (scroll.width() > 0) m_stripScroll->ensureVisible(scroll.right(), 0, 0, 0);
    refreshLargePage();
    m_host->windowTypeChanged(9);
    return 0;
}

void QVMultiFeedWndController::refreshLargePage() {
    m_viewImage2->setMouseEventAndDisplayRectInScrollView(m_viewScrollView);
}

bool QVMultiFeedWndController::largePageShown() const {
    return m_viewBasicView && m_viewBasicView->currentIndex() == 1;
}

QString QVMultiFeedWndController::messageText() const {
    return m_txtMessage ? m_txtMessage->text() : QString();
}

QString QVMultiFeedWndController::detailText() const {
    return m_txtDetailMessage ? m_txtDetailMessage->text() : QString();
}

// The one place where the choice is applied: strip, enlarged page, both buttons and the host
// change together. Before the layout exists the call does nothing, and the host is not told
// either.
void QVMultiFeedWndController::setMultiPageDelete(bool on) {
    if (!layoutLoaded()) return;
    m_viewImageList->setMultiDelete(on);
    m_viewImageList->update();
    m_btnDelete2->setChecked(on);
    m_btnUnDelete2->setChecked(!on);
    m_viewImage2->drawDeleteIcon(on);
    setFileNeedDelete(on ? 1 : 0);
    m_viewImage2->update();
    // The boxes that stop this window from opening count only while the sheet is kept.
    setMultiFeedOpenButtonEnable(!on);
}

// The boxes ask for the window not to open, so they show the opposite of the value: true leaves
// them unchecked. The host receives the value even when there is no layout yet.
void QVMultiFeedWndController::setNeedOpenMultiFeedWindow(bool on) {
    m_host->setNeedOpenMultiFeedWindow(on);
    if (!layoutLoaded()) return;
    m_chkNeedOpenWindow->setChecked(!on);
    m_chkNeedOpenWindow2->setChecked(!on);
}

void QVMultiFeedWndController::setMultiFeedOpenButtonEnable(bool on) {
    if (!layoutLoaded()) return;
    m_chkNeedOpenWindow->setEnabled(on);
    m_chkNeedOpenWindow2->setEnabled(on);
}

void QVMultiFeedWndController::setFileNeedDelete(int32_t value) {
    m_iFileNeedDelete = value;
    m_host->setMultiFeedNeedDeleteFile(value);
}

void QVMultiFeedWndController::setContinueBtnEnabled(bool) {
    // The device connection alone decides, whichever value is passed.
    if (m_btnContinueScanning) m_btnContinueScanning->setEnabled(m_host->isDeviceConnected());
}

void QVMultiFeedWndController::needOpenWindowAction(int value) {
    // 1 stands for a checked box, which means the window is not wanted.
    setNeedOpenMultiFeedWindow(value == 0);
}

void QVMultiFeedWndController::faceOrBackAction(int faceOrBack) {
    if (!layoutLoaded()) return;
    // Any value but 1 counts as the face. The buttons of both pages are set, so the choice
    // survives a swap, and the enlarged page is fitted again because the two sides can differ in
    // size.
    const int f = faceOrBack == 1 ? 1 : 0;
    m_viewImageList->displayFaceOrBack(f);
    m_viewImage2->displayFaceOrBack(f);
    for (QButtonGroup* g : {m_btnFaceOrBack, m_btnFaceOrBack2})
        if (QAbstractButton* b = g->button(f)) b->setChecked(true);
    refreshLargePage();
}

void QVMultiFeedWndController::deleteAction(bool on) {
    // Only the marking changes here; the repeated sheets stay in the list until saveSheetImg runs.
    m_bRepeatDelete = on;
    if (m_viewImageList) m_viewImageList->update();
}

void QVMultiFeedWndController::helpAction() {
    m_host->openHelpPage(text(QStringLiteral("IMFRURL")));
}

void QVMultiFeedWndController::helpTextAction() {
    m_host->openHelpPage(text(QStringLiteral("IMFRContinueScanURL")));
}

void QVMultiFeedWndController::exchangeLastPageNotification() {
    if (!layoutLoaded()) return;
    m_viewBasicView->setCurrentIndex(largePageShown() ? 0 : 1);
    // The fit is worked out again when the enlarged page comes into view, and this also scrolls a
    // tall page back to its top.
    if (largePageShown()) refreshLargePage();
}

void QVMultiFeedWndController::stopObservingExchange() {
    // 0 stands for no observer, so repeated calls from the different closing paths do nothing.
    if (m_exchangeObserver == 0) return;
    NotificationCenter::defaultCenter().removeObserver(m_exchangeObserver);
    m_exchangeObserver = 0;
}

void QVMultiFeedWndController::closeThroughCoordinator() {
    // The host gets the first chance to close the window. If it is still open afterwards, it
    // closes itself, and the check prevents a second closing.
    m_host->closeMultiFeedWindow();
    if (isWindowOpenning()) closeWindow();
}

// False means that no question is on screen, so no answer will come. The button numbers given here
// are the ones sheetWindowAction receives: 0 for OK or Yes, 1 for Cancel and 2 for No.
bool QVMultiFeedWndController::showSheet(uint32_t id, const QString& message, bool okOnly) {
    if (!m_sheetWndController) return false;
    if (m_sheetWndController->openWindow(id) != 0) return false;
    m_sheetWndController->setText(message, QString());
    if (okOnly) {
        m_sheetWndController->setButton(0, kSheetOk, true, true, false);
        m_sheetWndController->setButton(1, kSheetCancel, false, false, false);
        m_sheetWndController->setButton(2, kSheetNo, false, false, false);
    } else {
        m_sheetWndController->setButton(0, kSheetYes, true, false, false);
        m_sheetWndController->setButton(1, kSheetCancel, true, true, false);
        m_sheetWndController->setButton(2, kSheetNo, true, false, false);
    }
    m_sheetWndController->showWindow(this);
    return true;
}

// True means the closing can go ahead; false means a question is showing and sheetWindowAction
// will carry on from its answer. The sheet controller is made on demand, because Yes, Cancel and a
// save all release it.
bool QVMultiFeedWndController::windowShouldClose() {
    if (!m_sheetWndController && layoutLoaded())
        m_sheetWndController = new QVSheetWndController(
            [this](QVSheetWndController* s, int button, uint32_t id) { sheetWindowAction(s, button, id); },
            this);
    if (m_arrImageList && saveStepOf(*m_arrImageList, m_iFileNeedDelete == 1) == SaveStep::SaveAndClose) {
        // Passing the window's own sheet controller keeps saveSheetImg from asking about an empty
        // result.
        saveSheetImg(m_sheetWndController);
        closeThroughCoordinator();
        stopObservingExchange();
        return true;
    }
    // If the question cannot be shown, true is returned so that saveAction closes the window
    // instead of waiting for an answer that cannot come.
    if (!showSheet(2, text(QStringLiteral("DeleteConfirmMsg")), false)) {
        QVLOG_ERROR("Show Message Failed! System Error Occured!");
        stopObservingExchange();
        return true;
    }
    return false;
}

void QVMultiFeedWndController::saveAction() {
    // The open state is tested after the call, because windowShouldClose may already have closed
    // the window.
    if (windowShouldClose() && isWindowOpenning()) closeThroughCoordinator();
}

void QVMultiFeedWndController::closeWndAction() {
    // On the enlarged page the first Escape only goes back to the strip; a second one asks like
    // Save.
    if (largePageShown()) {
        exchangeLastPageNotification();
        return;
    }
    saveAction();
}

void QVMultiFeedWndController::closeEvent(QCloseEvent* event) {
    // The close box asks like Save; the window closes only through closeWindow.
    if (isWindowOpenning()) {
        event->ignore();
        saveAction();
        return;
    }
    QVMonitorWndController::closeEvent(event);
}

void QVMultiFeedWndController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter continues the scan after a multi-feed and saves otherwise. Escape is caught too,
        // since the standard dialog would close on it without asking.
        if (m_multiFeedMode)
            continueScanAction();
        else
            saveAction();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        closeWndAction();
        return;
    }
    QVMonitorWndController::keyPressEvent(event);
}

void QVMultiFeedWndController::sheetWindowAction(QVSheetWndController* sheet, int button, uint32_t sheetId) {
    if (sheet) sheet->endSheet();
    // The answer arrives from within the sheet controller's own callback, so it is deleted later
    // and not at once. Clearing the pointer also keeps closeWindow from ending the same sheet
    // again.
    auto release = [this] {
        if (m_sheetWndController) m_sheetWndController->deleteLater();
        m_sheetWndController = nullptr;
    };
    // Sheet 1 is the notice that no image is left; whichever button closes it, the scan ends.
    // Sheet 2 is the delete question, and other ids are ignored.
    if (sheetId == 1) {
        closeThroughCoordinator();
        m_host->doWithScanCancel(false, kMultiFeedCancelCode);
        return;
    }
    if (sheetId != 2) return;
    switch (button) {
    case 0: // Yes: the scan is cancelled and its files go
        release();
        closeThroughCoordinator();
        m_host->doWithScanCancel(true, kMultiFeedCancelCode);
        break;
    case 2: // No: the result is kept
        // saveSheetImg can return true without closing, for instance after an image error, so the
        // window is closed here if it is still open.
        if (saveSheetImg(sheet) && isWindowOpenning()) closeThroughCoordinator();
        break;
    default: // Cancel
        release();
        break;
    }
}

// Returns false only while the notice about an empty result waits for its answer; true means there
// is nothing more to ask.
bool QVMultiFeedWndController::saveSheetImg(QVSheetWndController* sheet) {
    if (!m_arrImageList) return true;
    MultiFeedScanState& s = *m_arrImageList;
    // The box counts only if openWnd chose to show it. isHidden ignores hidden parents, so the
    // choice still holds while the enlarged page covers the strip.
    m_bRepeatDelete = m_btnCheckDelete && m_btnCheckDelete->isChecked() && !m_btnCheckDelete->isHidden();
    const ReviewOutcome out = keepReviewedSheets(s, m_iFileNeedDelete == 1, m_bRepeatDelete);
    if (out.fedSheetsReset) m_host->setDeviceFedSheetCount(0);
    if (out.imageErrorStop) return true;
    if (out.counted) m_host->addScannedPaperCount();
    // Compared before the pointer is cleared below. An answer from the window's own question ends
    // the scan even when no sheet is left.
    const bool own = sheet && sheet == m_sheetWndController;
    if (!s.sheets.empty() || own) {
        if (m_sheetWndController) m_sheetWndController->deleteLater();
        m_sheetWndController = nullptr;
        closeThroughCoordinator();
        m_host->sendEndInfoToMonitor(false);
        return true;
    }
    // Nothing is left and another sheet asked: say so before the scan ends.
    if (!isWindowOpenning() || !showSheet(1, text(QStringLiteral("MultiFeedNoImgMsg")), true)) return true;
    return false;
}

void QVMultiFeedWndController::continueScanAction() {
    if (!m_arrImageList) return;
    // Waiting image or database errors come first, even when the Continue button is disabled.
    if (m_host->hasPendingImageOrDBError()) {
        closeThroughCoordinator();
        m_host->checkAndOpenImageOrDBErrorWindow();
        return;
    }
    // Enter gets here without pressing the button, so its state is checked again. An open question
    // also blocks continuing.
    if (!m_btnContinueScanning || !m_btnContinueScanning->isEnabled() || m_btnContinueScanning->isHidden() ||
        (m_sheetWndController && m_sheetWndController->isWindowOpenning()))
        return;
    MultiFeedScanState& s = *m_arrImageList;
    const ReviewOutcome out = continueAfterReview(s, m_iFileNeedDelete == 1);
    if (out.fedSheetsReset) m_host->setDeviceFedSheetCount(0);
    if (out.counted) m_host->addScannedPaperCount();
    closeThroughCoordinator();
    // The review is finished and the window closed in either case. A sleeping device leads to the
    // error window, and an awake one continues only if no image failed to save.
    if (!m_host->activeDeviceAwake())
        m_host->openErrorWindowWhenSleepOrPowerOff();
    else if (s.imfrSaveImageError == 0)
        m_host->continueScan();
}

// Does nothing when the window is already closed. The user's choice is handed to the host first,
// for openWnd to read next time. The open state is cleared before done, because closeEvent refuses
// to close while it is set.
int64_t QVMultiFeedWndController::closeWindow() {
    if (!isWindowOpenning()) return 0;
    m_host->setMultifeedDeleteScannedFile(m_iFileNeedDelete);
    if (m_arrImageList) m_arrImageList->compressedImages = false;
    setWindowOpened(false);
    stopObservingExchange();
    if (m_sheetWndController) m_sheetWndController->endSheet();
    m_host->updateMonitorStatus();
    m_host->windowTypeChanged(0);
    done(QDialog::Accepted);
    return 0;
}

} // namespace qv::resident::scan
