/*
 * Builds the window for choosing the crop mode, reacts to its input and hands the choice to the
 * host. openWnd() fills the widgets, and a click or arrow key then goes through itemClicked(),
 * which stores the mode and reloads texts and thumbnails. Leaving by Correct, Finish, or a Yes or
 * No on the closing question goes through closeWindowNow(), which saves the geometry before the
 * host is asked for the next step. The shared state is m_nCropMode, the current choice,
 * m_nTmpCropMode, the choice last applied by a click, and m_keyLoop, the order in which Tab moves.
 */
#include "QVScanCropModeSelectionWndController.h"

#include "Alerts.h"
#include "DaemonControls.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::resident::scan {

namespace {

// readConfig() and saveConfig() share these keys; changing a string makes geometry stored under
// the old one unreachable.
const char kWidthKey[] = "CropMode Selection Window Width";
const char kHeightKey[] = "CropMode Selection Window Height";
const char kXKey[] = "CropMode Selection Window X";
const char kYKey[] = "CropMode Selection Window Y";

// Builds the map that setViewInfo() takes. The mode travels as a decimal string, "1" for book,
// which the item's cropMode() parses back into a number.
QVariantMap itemInfo(int mode) {
    const QString caption = QVMonitorWndController::tableText(QLatin1String(
        mode == kCropModeBook ? "CropSelectItemViewPaperTypeBook" : "CropSelectItemViewPaperTypeCut"));
    QVariantMap info{{QStringLiteral("PaperTypeIcon"), mode == kCropModeBook ? "icn_book" : "icn_cutPaper"},
                     {QStringLiteral("CropMode"), QString::number(mode)}};
    // With no caption the key is left out, and the item's caption() then gives an empty string.
    if (!caption.isEmpty()) info.insert(QStringLiteral("PaperType"), caption);
    return info;
}

} // namespace

// The steps run on a pool thread, so they must not touch widgets, and whatever they capture has to
// live until they finish.
void CropModeSelectionHost::runOffMainThread(std::function<void()> steps) {
    QThreadPool::globalInstance()->start(std::move(steps));
}

// Width and height are raised to the minimum separately: a stored 400 x 500 with a minimum of 560
// x 400 gives 560 x 500. An x or y of 0 counts as stored; only negative values fall back to the
// current position.
QRect cropModeWindowFrame(int width, int height, int x, int y, const QSize& minimum, const QRect& current) {
    const int w = std::max(width, minimum.width());
    const int h = std::max(height, minimum.height());
    return QRect(x < 0 ? current.x() : x, y < 0 ? current.y() : y, w, h);
}

// ---- the two choices

QVScanCropModeSelectItemView::QVScanCropModeSelectItemView(QWidget* parent) : QWidget(parent) {
    // Focus by Tab as well as by click, since the focus events decide which highlight colour is
    // painted.
    setFocusPolicy(Qt::StrongFocus);
    // Inside the constructor this virtual call resolves to this class's own hint, 220 x 56,
    // whatever a subclass may override.
    setMinimumSize(sizeHint());
}

// The caption is painted by hand, so the accessible name has to be set for screen readers. The map
// is stored first because caption() reads from it.
void QVScanCropModeSelectItemView::setViewInfo(const QVariantMap& info) {
    m_dictInfo = info;
    setAccessibleName(caption());
    update();
}

// Selection is the chosen mode and is independent of focus: an item can stay selected while focus
// is elsewhere.
void QVScanCropModeSelectItemView::setViewSelected(bool selected) {
    m_bSelected = selected;
    update();
}

// Set by the focus events, and also cleared directly by selectScannedImage() when the user turns
// to the thumbnails.
void QVScanCropModeSelectItemView::setKeyWindow(bool on) {
    m_bKeyView = on;
    update();
}

// Three looks: highlight colour when selected with focus, a muted colour when selected without it,
// and no background when not selected.
void QVScanCropModeSelectItemView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    if (m_bSelected)
        p.fillRect(rect(), m_bKeyView ? pal.color(QPalette::Active, QPalette::Highlight)
                                      : pal.color(QPalette::Inactive, QPalette::Mid));
    // The picture follows the mode and uses the same pair of style icons as
    // updateLayoutByCropMode(); change both together.
    const QIcon icon = style()->standardIcon(cropMode() == kCropModeBook ? QStyle::SP_FileDialogContentsView
                                                                         : QStyle::SP_FileDialogDetailedView);
    // At the hinted 220 x 56 the icon is 40 pixels square with a margin of 8, and the caption
    // starts at 56 and is 156 wide, which leaves 8 free on the right.
    const int side = height() - 16;
    icon.paint(&p, QRect(8, 8, side, side));
    p.setPen(m_bSelected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
    // A caption of one line takes half the designed height, centred in the item.
    const QRect field(side + 16, 0, width() - side - 24, height());
    p.drawText(field, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, caption());
}

// Focus is taken before the signal goes out, so the item already has its focused look when
// itemClicked() runs.
void QVScanCropModeSelectItemView::mousePressEvent(QMouseEvent*) {
    setFocus(Qt::MouseFocusReason);
    emit clicked(this);
}

void QVScanCropModeSelectItemView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    setKeyWindow(true);
}

void QVScanCropModeSelectItemView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    setKeyWindow(false);
}

// ---- the window

QVScanCropModeSelectionWndController::QVScanCropModeSelectionWndController(CropModeSelectionHost* host,
                                                                           QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("QVScanMultiCropModeSelectionWnd")),
      m_host(host ? host : &m_noHost) {
    // The sheet's answer comes back through this callback to sheetWindowAction(). By now m_host is
    // never null: a null argument was replaced by m_noHost, whose defaults give no pages and fail
    // the launch, so the methods below call it unchecked.
    m_pSheetWndCtl = new QVSheetWndController(
        [this](QVSheetWndController* s, int button, uint32_t id) { sheetWindowAction(s, button, id); }, this);
}

QVScanCropModeSelectionWndController::~QVScanCropModeSelectionWndController() = default;

// Refuses any layout name but the one given in the constructor. The widget pointers are null until
// this has run, which is why the text getters at the end test them. Most captions are left for
// openWnd() to fill in.
bool QVScanCropModeSelectionWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("QVScanMultiCropModeSelectionWnd")) return false;
    m_errorMsgTitleView = new QVErrorMessageWndTitleView(this);
    m_errorMsgTitleView->setObjectName(QStringLiteral("m_errorMsgTitleView"));
    m_errorMsgTitleView->setMinimumHeight(24);
    m_qvWndScrollerView = new QListWidget(this);
    m_qvWndScrollerView->setObjectName(QStringLiteral("m_qvWndScrollerView"));
    // Icon mode by default lets the user drag items around; the Static movement below pins the
    // thumbnails in the order the host gave.
    m_qvWndScrollerView->setViewMode(QListView::IconMode);
    m_qvWndScrollerView->setIconSize(QSize(96, 128));
    m_qvWndScrollerView->setResizeMode(QListView::Adjust);
    m_qvWndScrollerView->setMovement(QListView::Static);
    m_qvWndScrollerView->setMinimumSize(330, 300);
    connect(m_qvWndScrollerView, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { selectScannedImage(m_qvWndScrollerView->row(it)); });
    m_txtPagesCount = new QLabel(this);
    m_txtPagesCount->setObjectName(QStringLiteral("m_txtPagesCount"));
    m_txtSheetsCount = new QLabel(this);
    m_txtSheetsCount->setObjectName(QStringLiteral("m_txtSheetsCount"));
    auto* saved = new QLabel(text(QStringLiteral("Crop_Select_Saved")), this);
    saved->setObjectName(QStringLiteral("m_txtSaved"));
    auto* pagesUnit = new QLabel(text(QStringLiteral("ErrTxtSheetNumUnit")), this);
    pagesUnit->setObjectName(QStringLiteral("m_txtPages"));
    auto* sheetsUnit = new QLabel(text(QStringLiteral("ErrTxtSheetCountUnit")), this);
    sheetsUnit->setObjectName(QStringLiteral("m_txtSheets"));
    m_CropSelectItemMultiCrop = new QVScanCropModeSelectItemView(this);
    m_CropSelectItemMultiCrop->setObjectName(QStringLiteral("m_CropSelectItemMultiCrop"));
    m_CropSelectItemCurveMend = new QVScanCropModeSelectItemView(this);
    m_CropSelectItemCurveMend->setObjectName(QStringLiteral("m_CropSelectItemCurveMend"));
    // Both items share one slot, which tells them apart by cropMode(). That value comes from
    // setViewInfo(), and without it both would report mode 0.
    for (QVScanCropModeSelectItemView* item : {m_CropSelectItemMultiCrop, m_CropSelectItemCurveMend})
        connect(item, &QVScanCropModeSelectItemView::clicked, this,
                &QVScanCropModeSelectionWndController::itemClicked);
    m_imgCropMode = new QLabel(this);
    m_imgCropMode->setObjectName(QStringLiteral("m_imgCropMode"));
    m_txtCropModeMsg = new QLabel(this);
    m_txtCropModeMsg->setObjectName(QStringLiteral("m_txtCropModeMsg"));
    QFont bold = m_txtCropModeMsg->font();
    bold.setBold(true);
    m_txtCropModeMsg->setFont(bold);
    m_txtDoCropDetail = new QLabel(this);
    m_txtDoCropDetail->setObjectName(QStringLiteral("m_txtDoCropDetail"));
    m_txtDoCropDetail->setWordWrap(true);
    m_txtTroubleHelp =
        new QVErrorMessageHelpTextField([this](const QString& page) { m_host->openHelpPage(page); }, this);
    m_txtTroubleHelp->setObjectName(QStringLiteral("m_txtTroubleHelp"));
    m_btnHelp = new QPushButton(QStringLiteral("?"), this);
    m_btnHelp->setObjectName(QStringLiteral("m_btnHelp"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
    // take over as default. Turning it off on all three keeps the default that openWnd() sets,
    // which keyPressEvent() relies on.
    m_btnHelp->setAutoDefault(false);
    m_btnOk = new QPushButton(this);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnOk->setAutoDefault(false);
    m_btnFinish = new QPushButton(this);
    m_btnFinish->setObjectName(QStringLiteral("m_btnFinish"));
    m_btnFinish->setAutoDefault(false);
    connect(m_btnHelp, &QPushButton::clicked, this, &QVScanCropModeSelectionWndController::helpAction);
    connect(m_btnOk, &QPushButton::clicked, this, &QVScanCropModeSelectionWndController::okAction);
    connect(m_btnFinish, &QPushButton::clicked, this, &QVScanCropModeSelectionWndController::finishAction);

    auto* counts = new QHBoxLayout;
    counts->addWidget(saved);
    counts->addWidget(m_txtPagesCount);
    counts->addWidget(pagesUnit);
    counts->addWidget(m_txtSheetsCount);
    counts->addWidget(sheetsUnit);
    counts->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(m_qvWndScrollerView, 1);
    left->addLayout(counts);
    auto* box = new QVBoxLayout;
    box->addWidget(m_CropSelectItemMultiCrop);
    box->addWidget(m_CropSelectItemCurveMend);
    box->addSpacing(8);
    box->addWidget(m_imgCropMode, 0, Qt::AlignHCenter);
    box->addWidget(m_txtCropModeMsg);
    box->addWidget(m_txtDoCropDetail);
    box->addStretch();
    auto* middle = new QHBoxLayout;
    // Extra width goes to the thumbnails; the column with the choices gets no stretch.
    middle->addLayout(left, 1);
    middle->addLayout(box);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnHelp);
    buttons->addWidget(m_txtTroubleHelp);
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnFinish);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_errorMsgTitleView);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    // Also the lower limit that readConfig() applies to a stored size.
    setMinimumSize(560, 400);
    return true;
}

// The layout has to be built first, since everything after it uses the widgets unchecked. If that
// fails, the user gets an alert and the caller the code, and nothing is shown.
int64_t QVScanCropModeSelectionWndController::openWnd() {
    if (const int64_t rc = openLayout(); rc != 0) {
        MsgAlert(QStringLiteral("CropMode Selection Window Failed to Open!"),
                 QStringLiteral("System Error Occured!"), rc);
        return rc;
    }
    setWindowTitle(text(QStringLiteral("Crop_Select_Window_Title")));
    m_btnOk->setText(text(QStringLiteral("Crop_Select_Correct")));
    m_btnFinish->setText(text(QStringLiteral("Crop_Select_Finish")));
    m_errorMsgTitleView->setString(text(QStringLiteral("Crop_Select_Title")));
    // The text is shown as markup for the underline, so it is escaped first; a "<" or "&" in a
    // translation would otherwise be read as HTML.
    m_txtTroubleHelp->setText(
        QStringLiteral("<u>%1</u>").arg(text(QStringLiteral("ErrTxtTrouble")).toHtmlEscaped()));
    m_txtTroubleHelp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtTroubleHelp->setHelpLink(QStringLiteral("CropSelectWndHelpURL"));
    m_CropSelectItemMultiCrop->setViewInfo(itemInfo(kCropModeMultiCrop));
    m_CropSelectItemCurveMend->setViewInfo(itemInfo(kCropModeBook));
    updateLayoutByCropMode();
    // A profile whose pages are not corrected by hand finishes with Return.
    if (m_host->eScanMode() == 1) {
        // With Correct disabled, Tab skips it and Return goes to finishAction(). Both branches set
        // the same properties, so nothing set by an earlier opening carries over.
        m_btnOk->setEnabled(false);
        m_btnOk->setToolTip(text(QStringLiteral("CropModeSelect_CheckCorrect_Tip")));
        m_btnFinish->setDefault(true);
        m_btnOk->setDefault(false);
    } else {
        m_btnOk->setEnabled(true);
        m_btnOk->setToolTip(QString());
        m_btnOk->setDefault(true);
        m_btnFinish->setDefault(false);
    }
    rebuildNextKeyViewConnection();
    updatePreviewImages();
    // The frame is restored before show(), so the window appears in its place instead of jumping
    // there.
    readConfig();
    show();
    // closeEvent() and closeWindowNow() test this state: only an open window asks before closing
    // or has anything to close.
    setWindowOpened(true);
    (m_btnOk->isEnabled() ? static_cast<QWidget*>(item(m_nCropMode)) : m_btnFinish)->setFocus();
    return 0;
}

// Rebuilds the thumbnails for the current mode. The images are decoded here on the main thread, so
// many large pages hold up the window; itemClicked() therefore avoids calling it when the mode is
// unchanged.
void QVScanCropModeSelectionWndController::updatePreviewImages() {
    ++m_previewReloads;
    m_qvWndScrollerView->clear();
    for (const QString& path : m_host->pagesOfMode(m_nCropMode)) {
        // Missing or unreadable pages are skipped without a message. A row then counts thumbnails,
        // not pages, and the page count below, which comes from the host, can be higher than the
        // number shown.
        if (!QFileInfo(path).isFile()) continue;
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) continue;
        // Scaled to fit 96 x 128 with its proportions kept: 1000 x 2000 becomes 64 x 128. Giving
        // the list as parent inserts the item and makes the list its owner, so clear() deletes it.
        auto* it = new QListWidgetItem(
            QIcon(QPixmap::fromImage(image.scaled(m_qvWndScrollerView->iconSize(), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation))),
            QString(), m_qvWndScrollerView);
        it->setData(Qt::UserRole, path);
    }
    m_qvWndScrollerView->scrollToTop();
    m_txtSheetsCount->setText(QString::number(m_host->scannedSheetCount()));
    m_txtPagesCount->setText(QString::number(m_host->pageCountOfMode(m_nCropMode)));
}

// Brings the selection marks, picture and texts in line with m_nCropMode. It does not load pages;
// updatePreviewImages() does that.
void QVScanCropModeSelectionWndController::updateLayoutByCropMode() {
    const bool book = m_nCropMode == kCropModeBook;
    m_CropSelectItemMultiCrop->setViewSelected(!book);
    m_CropSelectItemCurveMend->setViewSelected(book);
    m_imgCropMode->setPixmap(
        style()
            ->standardIcon(book ? QStyle::SP_FileDialogContentsView : QStyle::SP_FileDialogDetailedView)
            .pixmap(64, 64));
    m_imgCropMode->setAccessibleName(QLatin1String(book ? "img_book" : "img_cutPaper"));
    m_txtCropModeMsg->setText(
        text(QLatin1String(book ? "CurveMend_Select_Method" : "MultiCrop_Select_Method")));
    m_txtDoCropDetail->setText(
        text(QLatin1String(book ? "CurveMend_Select_Detail" : "MultiCrop_Select_Detail")));
}

// Tab visits only the selected choice; the other one is reached with the arrow keys or the mouse.
// Focus moves to the selected item, whose focusInEvent() turns on the highlight.
void QVScanCropModeSelectionWndController::rebuildNextKeyViewConnection() {
    m_keyLoop = {item(m_nCropMode), m_btnHelp, m_btnOk, m_btnFinish};
    item(m_nCropMode)->setFocus();
}

// Walks m_keyLoop instead of Qt's own tab order, skipping disabled widgets. In a loop of four,
// going back from index 0 gives (0 + 3) % 4 = 3. If the focus is outside the loop, as on the
// thumbnails, the index is -1 and the search starts at the first entry in either direction.
bool QVScanCropModeSelectionWndController::focusNextPrevChild(bool next) {
    if (m_keyLoop.isEmpty()) return QVMonitorWndController::focusNextPrevChild(next);
    int at = int(m_keyLoop.indexOf(focusWidget()));
    for (int step = 0; step < m_keyLoop.size(); ++step) {
        at = at < 0 ? 0 : (at + (next ? 1 : int(m_keyLoop.size()) - 1)) % int(m_keyLoop.size());
        if (m_keyLoop[at]->isEnabled()) {
            m_keyLoop[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Drops the mark on a thumbnail once the user goes back to the mode choices.
void QVScanCropModeSelectionWndController::removeFrameOfSubviews() {
    m_qvWndScrollerView->clearSelection();
    m_qvWndScrollerView->setCurrentItem(nullptr);
}

// Moves the emphasis from the choices to the thumbnails: both lose their focused look and leave
// the Tab loop until rebuildNextKeyViewConnection() puts the selected one back. An index out of
// range leaves the current thumbnail as it was.
void QVScanCropModeSelectionWndController::selectScannedImage(int index) {
    for (QVScanCropModeSelectItemView* it : {m_CropSelectItemMultiCrop, m_CropSelectItemCurveMend})
        it->setKeyWindow(false);
    m_keyLoop = {m_btnHelp, m_btnOk, m_btnFinish};
    if (QListWidgetItem* it = m_qvWndScrollerView->item(index)) m_qvWndScrollerView->setCurrentItem(it);
}

// Any value other than kCropModeBook becomes multi-crop, so 7 is stored as 0. Only the number
// changes here; refreshing the window is up to the caller.
void QVScanCropModeSelectionWndController::setCropMode(int mode) {
    m_nCropMode = mode == kCropModeBook ? kCropModeBook : kCropModeMultiCrop;
}

// Reloads only on a real change. Going from multi-crop to book sets m_nCropMode to 1 while
// m_nTmpCropMode is still 0, so the window is refreshed and the two made equal; a second click on
// book then finds them the same.
void QVScanCropModeSelectionWndController::itemClicked(QVScanCropModeSelectItemView* clicked) {
    setCropMode(clicked->cropMode());
    if (!isSameCropModeSelected()) {
        updateLayoutByCropMode();
        m_nTmpCropMode = m_nCropMode;
        updatePreviewImages();
    }
    // Needed even when the mode is unchanged, because selecting a thumbnail may have taken the
    // item out of the Tab loop.
    rebuildNextKeyViewConnection();
    removeFrameOfSubviews();
    update();
}

// Arrows switch the mode only from the item that is both focused and selected: Up from book, Down
// from multi-crop.
void QVScanCropModeSelectionWndController::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down) {
        QVScanCropModeSelectItemView* book = m_CropSelectItemCurveMend;
        QVScanCropModeSelectItemView* cut = m_CropSelectItemMultiCrop;
        if (k == Qt::Key_Up && book->isKeyWindow() && book->isSelected())
            itemClicked(cut);
        else if (k == Qt::Key_Down && cut->isKeyWindow() && cut->isSelected())
            itemClicked(book);
        return; // any other arrow is swallowed
    }
    // Handled here because the dialog's own Escape handling would reject it without asking whether
    // to keep the scan.
    if (k == Qt::Key_Escape) {
        escBtnClickedAction();
        return;
    }
    // Follows the default button chosen in openWnd(). If Finish is not the default and Correct is
    // disabled, the key does nothing.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (m_btnFinish->isDefault())
            finishAction();
        else if (m_btnOk->isEnabled())
            okAction();
        return;
    }
    QVMonitorWndController::keyPressEvent(event);
}

// The plists are fetched before closeWindowNow() tells the host that the window has closed, and
// the mode is passed on before the program starts.
void QVScanCropModeSelectionWndController::okAction() {
    const QStringList plists = m_host->cropInfoPlists();
    closeWindowNow();
    m_host->setCropModeForQVCrop(m_nCropMode);
    m_host->setPlistByModeForCrop(0);
    if (!m_host->launchImgConfirm(plists,
                                  m_nCropMode == kCropModeBook ? QStringLiteral("2") : QStringLiteral("1"))) {
        // The code is stored before the error path starts, so that it is already there to be read.
        m_host->setLastResult(kImgConfirmLaunchFailed);
        m_host->postOcurError();
    }
}

// Shared by Finish (false) and by Yes on the closing question (true); only the last step differs.
// The mode is set here, on the calling thread, before the background steps are queued.
void QVScanCropModeSelectionWndController::runAfterSelection(bool endScanNormally) {
    m_host->setCropModeForQVCrop(m_nCropMode);
    m_host->setPlistByModeForCrop(0);
    // A local copy lets the lambda capture the host rather than the window, so the steps do not
    // depend on the window still existing. The host itself must outlive them.
    CropModeSelectionHost* host = m_host;
    // The server is launched again and fed from a thread of its own; the window is gone by then.
    host->runOffMainThread([host, endScanNormally] {
        host->launchOCRProcessAfterImgConfirm();
        host->sendCropInfoToQvhImgMonitor();
        if (endScanNormally)
            host->doWithScanCancel(false, 0);
        else
            host->sendEndInfoToMonitor(false);
    });
}

void QVScanCropModeSelectionWndController::finishAction() {
    closeWindowNow();
    runAfterSelection(false);
}

void QVScanCropModeSelectionWndController::helpAction() {
    m_host->openHelpPage(text(QStringLiteral("CropSelectWndHelpURL")));
}

void QVScanCropModeSelectionWndController::escBtnClickedAction() {
    windowShouldClose();
}

// Only puts the question; the closing itself happens later in sheetWindowAction(). The result is
// false on both paths, so a caller never takes it as leave to close.
bool QVScanCropModeSelectionWndController::windowShouldClose() {
    if (m_pSheetWndCtl && layoutLoaded() && m_pSheetWndCtl->openWindow(0) == 0) {
        m_pSheetWndCtl->setText(text(QStringLiteral("DeleteConfirmMsg")), QString());
        // The positions 0, 1 and 2 are the button numbers that sheetWindowAction() switches on, so
        // the two must change together.
        m_pSheetWndCtl->setButton(0, kSheetYes, true, false, false);
        m_pSheetWndCtl->setButton(1, kSheetCancel, true, true, false);
        m_pSheetWndCtl->setButton(2, kSheetNo, true, false, false);
        m_pSheetWndCtl->showWindow(this);
    } else {
        MsgAlert(QStringLiteral("Show Message Failed!"), QStringLiteral("System Error Occured!"),
                 kWindowOpenFailed);
    }
    return false;
}

void QVScanCropModeSelectionWndController::sheetWindowAction(QVSheetWndController* sheet, int button,
                                                             uint32_t) {
    // The sheet is ended first, before the window it was shown on is closed.
    if (sheet) sheet->endSheet();
    switch (button) {
    case 0: // Yes: the scan is kept with the chosen mode
        closeWindowNow();
        runAfterSelection(true);
        break;
    case 2: // No: the scan is cancelled
        closeWindowNow();
        // Passes true for needDelete, where the Yes path passes false. The chosen mode is not
        // handed to the host here.
        m_host->doWithScanCancel(true, 0);
        break;
    default: // Cancel: back to the window
        break;
    }
}

// While the window is open, a close request is turned into the question. closeWindowNow() clears
// the open state before done(), so a close event arriving after that goes to the base class and
// does not ask again.
void QVScanCropModeSelectionWndController::closeEvent(QCloseEvent* event) {
    if (isWindowOpenning()) {
        event->ignore();
        windowShouldClose();
        return;
    }
    QVMonitorWndController::closeEvent(event);
}

// The one way out for every exit. The geometry is saved before done() ends the dialog, and the
// host hears of the closing last. A nested or repeated call returns at once, so it is told once
// per opening.
void QVScanCropModeSelectionWndController::closeWindowNow() {
    if (!isWindowOpenning() || m_closing) return;
    m_closing = true;
    setWindowOpened(false);
    saveConfig();
    done(QDialog::Accepted);
    m_host->windowTypeChanged(0);
    m_closing = false;
}

// Closes without asking and starts no next step. It returns 0 even when the window was not open.
int64_t QVScanCropModeSelectionWndController::closeWindow() {
    closeWindowNow();
    return 0;
}

// Absent values come back as -1, so with nothing stored the window gets its minimum size, 560 x
// 400, at its current position.
int QVScanCropModeSelectionWndController::readConfig() {
    const QRect frame = cropModeWindowFrame(
        m_host->mainConfigValue(QLatin1String(kWidthKey)), m_host->mainConfigValue(QLatin1String(kHeightKey)),
        m_host->mainConfigValue(QLatin1String(kXKey)), m_host->mainConfigValue(QLatin1String(kYKey)),
        minimumSize(), geometry());
    setGeometry(frame);
    return 0;
}

// Stores geometry(), which excludes the title bar, because readConfig() restores with
// setGeometry(). Using frameGeometry() here would shift the window at each opening.
int QVScanCropModeSelectionWndController::saveConfig() {
    const QRect frame = geometry();
    m_host->setMainConfigValue(QLatin1String(kWidthKey), frame.width());
    m_host->setMainConfigValue(QLatin1String(kHeightKey), frame.height());
    m_host->setMainConfigValue(QLatin1String(kXKey), frame.x());
    m_host->setMainConfigValue(QLatin1String(kYKey), frame.y());
    return 0;
}

// Empty until the layout has been built; the same goes for the two getters below.
QString QVScanCropModeSelectionWndController::pageCountText() const {
    return m_txtPagesCount ? m_txtPagesCount->text() : QString();
}

QString QVScanCropModeSelectionWndController::sheetCountText() const {
    return m_txtSheetsCount ? m_txtSheetsCount->text() : QString();
}

QString QVScanCropModeSelectionWndController::methodText() const {
    return m_txtCropModeMsg ? m_txtCropModeMsg->text() : QString();
}

} // namespace qv::resident::scan
