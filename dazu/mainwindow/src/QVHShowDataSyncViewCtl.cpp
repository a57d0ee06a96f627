/*
 * Builds a fixed panel of 260 by 340 pixels: a picture on top and, below it, a centred text with
 * two buttons. The constructor creates the children before commonInit fills, colours and places
 * them, so the other methods can use the child pointers without checking them. The panel takes no
 * decision itself: a click or the Return key runs a callback that the owner assigns after
 * construction. A theme change redoes just the backgrounds and the text colour.
 */
#include "dazu/mainwindow/QVHShowDataSyncViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QKeyEvent>
#include <QLabel>

namespace qv::dazu {

namespace {
constexpr int kWidth = 260;
constexpr int kButtonViewHeight = 180;
constexpr int kImageHeight = 160;
constexpr int kHeight = kButtonViewHeight + kImageHeight;

void fill(QWidget* w, const QColor& colour) {
    // A colour with alpha 0 switches background filling off, so the parent shows through. The two
    // background getters read this same flag and report transparent when it is off.
    w->setAutoFillBackground(colour.alpha() != 0);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}
} // namespace

QVHShowDataSyncViewCtl::QVHShowDataSyncViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHShowDataSyncViewCtl"));
    titleimage = new QLabel(this);
    btnView = new QWidget(this);
    btnLable = new QVLabel(btnView);
    nextBtn = new QVColorButton(btnView);
    overBtn = new QVColorButton(btnView);
    commonInit();
    qv::appkit::addObserverForThemeChange(this);
}

QVHShowDataSyncViewCtl::~QVHShowDataSyncViewCtl() {
    qv::appkit::removeObserverForThemeChange(this);
}

void QVHShowDataSyncViewCtl::commonInit() {
    // 1. The picture.
    const QImage image = QVColorImageButton::imageNamed()(QStringLiteral("icn_dataSync_setting_title"));
    // A picture that cannot be found leaves the label empty, while updateLayout still reserves its
    // 160-pixel strip, so the text and buttons do not move.
    if (!image.isNull())
        titleimage->setPixmap(QPixmap::fromImage(
            image.scaled(240, kImageHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    titleimage->setAlignment(Qt::AlignCenter);
    // 2. The text.
    btnLable->setAlignment(Qt::AlignCenter);
    btnLable->setCell(std::make_unique<QVVCenterTextfieldCell>());
    btnLable->setWordWrap(true);
    QFont font = btnLable->font();
    font.setPixelSize(13);
    btnLable->setFont(font);
    btnLable->setText(routesLocalizer()(QStringLiteral("IDS_DESC_SHOWDATASYNCPOPVIEW")));
    // 3-4. The buttons.
    nextBtn->setText(routesLocalizer()(QStringLiteral("IDS_MainMenu_File_Open")));
    overBtn->setText(routesLocalizer()(QStringLiteral("IDS_BTN_CLOSE")));
    for (QVColorButton* b : {nextBtn, overBtn}) {
        b->setTextColor(Qt::white);
        b->setCanHover(true);
    }
    nextBtn->btnAction = [this](QVBaseButton* sender) { dataSyncNextBtnAction(sender); };
    overBtn->btnAction = [this](QVBaseButton* sender) { dataSyncOverBtnBtnAction(sender); };
    // 5.
    setViewColor();
    updateLayout();
}

// Sets plain left-to-right positions first and mirrors them last, when the widgets and their
// parents have their final sizes. A repeated call therefore starts from fresh positions and does
// not mirror an already mirrored layout.
void QVHShowDataSyncViewCtl::updateLayout() {
    btnView->setGeometry(0, kHeight - kButtonViewHeight, kWidth, kButtonViewHeight);
    // Inside the button view, from its bottom edge: the buttons 15 up, the text 5 above them.
    overBtn->setGeometry(15, kButtonViewHeight - 15 - 30, 100, 30);
    nextBtn->setGeometry(15 + 100 + 30, kButtonViewHeight - 15 - 30, 100, 30);
    // The text starts at 180 - 50 - 120 = 10 and ends at 130, while the buttons start at 180 - 15
    // - 30 = 135, which leaves the gap of 5.
    btnLable->setGeometry(5, kButtonViewHeight - 50 - 120, 250, 120);
    titleimage->setGeometry(10, 0, 240, kImageHeight);
    setFixedSize(kWidth, kHeight);
    if (qv::appkit::isArabicOC()) {
        for (QWidget* w : {static_cast<QWidget*>(titleimage), btnView})
            mirror(w, this);
        for (QWidget* w : {static_cast<QWidget*>(btnLable), static_cast<QWidget*>(nextBtn),
                           static_cast<QWidget*>(overBtn)})
            mirror(w, btnView);
    }
}

void QVHShowDataSyncViewCtl::setBackgrounds() {
    const QColor back = qv::appkit::isDarkModeOC() ? QColor(Qt::transparent) : grey(237);
    fill(this, back);
    fill(btnView, back);
    btnLable->setTextColor(qv::appkit::isDarkModeOC() ? QColor(Qt::white) : QColor(Qt::black));
}

void QVHShowDataSyncViewCtl::setViewColor() {
    setBackgrounds();
    nextBtn->setBackgroundColor(QColor(0, 153, 204));
    nextBtn->hoverColor = QColor(115, 187, 217);
    overBtn->setBackgroundColor(grey(136));
    overBtn->hoverColor = grey(186);
}

// The button colours do not depend on the theme, so setViewColor need not run again here.
void QVHShowDataSyncViewCtl::doThemeChange() {
    setBackgrounds();
}

QColor QVHShowDataSyncViewCtl::backgroundColor() const {
    return autoFillBackground() ? palette().color(QPalette::Window) : QColor(Qt::transparent);
}
QColor QVHShowDataSyncViewCtl::buttonViewBackgroundColor() const {
    return btnView->autoFillBackground() ? btnView->palette().color(QPalette::Window)
                                         : QColor(Qt::transparent);
}

void QVHShowDataSyncViewCtl::dataSyncNextBtnAction(QObject* sender) {
    // Without a callback the click has no effect; the panel does not close itself.
    if (nextBtnAction) nextBtnAction(sender);
}
void QVHShowDataSyncViewCtl::dataSyncOverBtnBtnAction(QObject* sender) {
    if (overBtnAction) overBtnAction(sender);
}

void QVHShowDataSyncViewCtl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the open button once the base class has handled the event, so the keyboard
    // works as soon as the panel is up.
    nextBtn->setFocus();
}

void QVHShowDataSyncViewCtl::keyPressEvent(QKeyEvent* event) {
    // Return is the key equivalent of the open button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        dataSyncNextBtnAction(nextBtn);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv::dazu
