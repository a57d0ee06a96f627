/*
 * Draws and runs the scan area: the Scan and Connect buttons, a profile menu, and a bordered panel
 * of setting pop-ups whose layout depends on the document type and the automatic switch. Setters
 * such as setData, setDevState and setUsersOwn store state and mostly end in refresh, which works
 * out pop-up values, fills them through apply, then lays out and enables the controls. User
 * choices leave through callbacks such as modeChange and scanAction. One settings panel serves
 * both layouts, moving between the background panel and the selected tab. Layout counts y upwards
 * from the bottom edge, so a parent must have its size before its children are placed.
 */
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/UserColors.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QWidgetAction>

namespace qv::profiles::scanwindow {

namespace {

// Distances for updateLayout and placeSettingsInTab, with y counted upwards from the parent's
// bottom edge. They are doubles, so kFreedomHeight / 4 gives 2 without integer division, and
// rounding happens once, in toRect.
constexpr double kScanBottomMargin = 13, kScanBtnWidth = 410, kScanBtnHeight = 50, kLeftMargin = 70,
                 kBottomMargin = 8, kLabelWidth = 145, kLabelHeight = 17, kFreedomHeight = 8, kBtnWidth = 300,
                 kBtnHeight = 25, kBtnLabelFreedom = 3, kTwoBtnFreedom = 5, kViewFreedom = 20;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// Places `w` at a frame given from its parent's bottom-left corner.
void place(QWidget* w, double x, double y, double width, double height) {
    const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : 0;
    w->setGeometry(QRectF(x, parentHeight - y - height, width, height).toRect());
}
// The bottom-left frame of a placed widget.
QRectF frameOf(const QWidget* w) {
    const double parentHeight = w->parentWidget() ? w->parentWidget()->height() : 0;
    const QRect g = w->geometry();
    return QRectF(g.x(), parentHeight - g.y() - g.height(), g.width(), g.height());
}
double topOf(const QWidget* w) {
    const QRectF f = frameOf(w);
    return f.y() + f.height();
}

class Panel : public QWidget {
public:
    Panel(QWidget* parent, bool border) : QWidget(parent), border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        if (border_) {
            const bool dark = qv::appkit::isDarkModeOC();
            p.setPen(dark ? QColor(83, 84, 82) : QColor(179, 179, 179));
            // With a one-pixel pen drawRect covers one pixel more than the given width and height,
            // so the rectangle is shrunk to keep the right and bottom edges inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    bool border_;
};

QLabel* titleLabel(QWidget* parent, const char* key) {
    auto* l = new QLabel(text(key), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// One row of the profile menu: the profile's icon and name, drawn marked when it is the current one
// and highlighted under the pointer or the keyboard.
class MenuItemView : public QWidget {
public:
    // The row has no parent here; the QWidgetAction that receives it as default widget takes
    // ownership. The object name carries the profile's ID.
    MenuItemView(const QVProfile& p, bool selected, std::function<void()> act)
        : selected_(selected), act_(std::move(act)) {
        setObjectName(p.ProfileID);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        auto* image = new QLabel(this);
        image->setGeometry(10, 3, 32, 32);
        // If the stored number is no known colour, or no tinted image comes back, the icon label
        // stays empty while the name keeps its place.
        if (const auto colour = fromRaw<UserColor>(p.UserColor))
            if (const auto tinted =
                    tintImageTamarack(*colour, p.ProfileIcon, selected, ProfileIconSuffix::small))
                image->setPixmap(QPixmap::fromImage(
                    tinted->scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        label_ = new QLabel(p.SettingName, this);
        label_->adjustSize();
        label_->move(47, (38 - label_->height()) / 2);
        // The 62 is the 47 pixels before the name plus 15 after it, so a name 100 wide gives a row
        // 162 wide. The height of 38 leaves 3 pixels above and below the 32-pixel icon.
        setFixedSize(label_->width() + 62, 38);
    }
    int labelWidth() const { return label_->width(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = qv::appkit::isDarkModeOC();
        QColor fill = Qt::transparent;
        // The current profile keeps its own fill even under the pointer; hover and keyboard focus
        // share one colour on the other rows.
        if (selected_)
            fill = dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
        else if (underMouse() || hasFocus())
            fill = dark ? QColor(85, 85, 85) : QColor(226, 239, 248);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }
    void enterEvent(QEnterEvent* e) override {
        QWidget::enterEvent(e);
        // Taking the focus on entry removes it from a row reached by keyboard, so pointer and
        // keyboard do not leave two rows highlighted.
        setFocus(Qt::MouseFocusReason);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QWidget::leaveEvent(e);
        update();
    }
    // The default handler ignores a press, which would pass it on to the menu; accepting it keeps
    // the press with this row.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QWidget::mouseReleaseEvent(e);
        // A press that is dragged off the row and released outside it chooses nothing.
        if (rect().contains(e->position().toPoint())) act();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool choose =
            e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (choose) act();
        // The base handler leaves the key unaccepted, so keys such as the arrows can go on to the
        // menu.
        QWidget::keyPressEvent(e);
    }

private:
    void act() {
        // The menu closes first; the choice runs once the current event is over.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                menu->close();
                break;
            }
        // The timer holds a copy of act_ and has the application as its context, not this row. The
        // row may be deleted before the timer fires, since rebuilding the menu clears its actions,
        // and the choice still has to run.
        QTimer::singleShot(0, qApp, act_);
    }
    bool selected_;
    std::function<void()> act_;
    QLabel* label_ = nullptr;
};

} // namespace

QVProfileIconButton::QVProfileIconButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("profileBtn"));
    statuMenu_ = new QMenu(this);
    statuMenu_->setObjectName(QStringLiteral("profileMenu"));
    connect(this, &QPushButton::clicked, this, &QVProfileIconButton::openMenu);
}

// Rebuilds the menu from allProfiles. Clearing deletes the actions the menu owns and, with them,
// their row widgets, so no pointer to a row may be kept between calls.
void QVProfileIconButton::addProfileMenu() {
    statuMenu_->clear();
    QList<MenuItemView*> rows;
    for (const QVProfile& p : allProfiles) {
        const QString id = p.ProfileID;
        auto* action = new QWidgetAction(statuMenu_);
        // The callback is looked up when a row is chosen, not when the menu is built. The ID is
        // captured by value because the profile list can be replaced while the menu is open.
        auto* row = new MenuItemView(p, selectProfileID && *selectProfileID == id, [this, id] {
            if (selectProfileAction) selectProfileAction(id);
        });
        action->setDefaultWidget(row);
        action->setData(id);
        statuMenu_->addAction(action);
        rows << row;
    }
    // Every row as wide as the widest.
    int widest = 0;
    // Each row sized itself to its own name, so the common width is known only once all rows
    // exist. An empty list leaves both loops without work.
    for (MenuItemView* r : rows)
        widest = std::max(widest, r->width());
    for (MenuItemView* r : rows)
        r->setFixedSize(widest, 38);
}

void QVProfileIconButton::openMenu() {
    // Rebuilding at each opening is what lets a new profile list or a new selectProfileID show up,
    // as neither updates the menu when it is set.
    addProfileMenu();
    // The menu's corner overlaps the button a little: for a button of 20 by 20 it opens at the
    // button's point (10, 15).
    statuMenu_->popup(mapToGlobal(QPoint(width() - 10, height() - 5)));
}

// ---- the Scan and Connect buttons

QVScanBtnTamarack::QVScanBtnTamarack(const QString& title, QWidget* parent)
    : qv::dazu::QVColorButton(parent) {
    setText(title);
    setCornerRadius(4);
    setCanHover(true);
    setFocusPolicy(Qt::StrongFocus);
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(25);
    setFont(big);
}

// The order of the tests is the priority: disabled, then pressed, then hovered, then plain. Only
// the disabled colour depends on the dark appearance.
QColor QVScanBtnTamarack::backFillColor() const {
    if (!isEnabled()) return qv::appkit::isDarkModeOC() ? QColor(136, 136, 136) : disabled;
    if (bMouseDown()) return mouseDown;
    if (bHover()) return hover;
    return background;
}

void QVScanBtnTamarack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(backFillColor());
    p.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    p.setPen(Qt::white);
    p.setFont(font());
    // A title too wide for the button loses its middle, so its start and end stay readable. The
    // measurement uses the widget's font, which is the one set on the painter just above.
    const QString title = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
    p.drawText(rect(), Qt::AlignCenter, title);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so the one-pixel inset keeps the whole focus ring
        // inside the button.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius(), cornerRadius());
    }
}

// ---- the cover

QVCoverViewTamarack::QVCoverViewTamarack(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("coverViewTamarack"));
    setGeometry(frame);
    // The spinner sits centred, 100 points above the middle (a bottom-left frame turned around).
    progress_ = new qv::dazu::QVGuruImageView(this);
    // For a frame at the origin, 630 wide and 400 high, x is 305 and y is 290 from the bottom. The
    // Qt top is then 400 - 290 - 20 = 90, which puts the spinner's centre at 100, a hundred above
    // the middle at 200.
    const double x = (frame.x() + frame.width()) / 2.0 - 10;
    const double y = (frame.y() + frame.height()) / 2.0 + 90;
    progress_->setGeometry(QRectF(x, frame.height() - y - 20, 20, 20).toRect());
    progress_->startWaitAnimation();
}

void QVCoverViewTamarack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qv::appkit::isDarkModeOC() ? QColor(50, 52, 54) : QColor(204, 204, 204));
}

// ---- the document-type tabs

QVBorderTabViewTamarack::QVBorderTabViewTamarack(QWidget* parent) : qv::dazu::QVBorderTabView(parent) {}

// The flag is stored apart from the focus policy, because the header becomes a Tab stop only if
// the tabs are enabled and the strip does not handle focus manually.
void QVBorderTabViewTamarack::setKeyViewEnabled(bool on) {
    keyViewEnabled_ = on;
    // The header is the strip's Tab stop.
    segmentedControl()->setFocusPolicy(on && !isManualFocus() ? Qt::TabFocus : Qt::NoFocus);
}

// The tab view is a child of the given widget, not of this controller, so that widget owns both.
// Its first tab is selected here, before the scan area connects to the selection signal, so that
// selection does not reach tabSelected.
QVScanTabViewController::QVScanTabViewController(QWidget* parent) : QObject(parent) {
    tabView = new QVBorderTabViewTamarack(parent);
    tabView->setObjectName(QStringLiteral("tabView"));
    const std::pair<qv::dazu::QVTabViewItem**, const char*> items[] = {
        {&tabDocumentItem, "IDS_DOCTYPE_DOCUMENT_SIMPLE"},
        {&tabCardsItem, "IDS_DOCTYPE_BUSINESSCARD_SIMPLE"},
        {&tabReceiptItem, "IDS_DOCTYPE_RECEIPT_SIMPLE"},
        {&tabPhotosItem, "IDS_DOCTYPE_PHOTO_SIMPLE"}};
    // The identifiers are the document type numbers as text, counted in the order of the table:
    // document \"1\", business card \"2\", receipt \"3\", photo \"4\". selectTab and
    // switchOnValues depend on them, so reordering the table changes what a tab means.
    int type = 1;
    for (auto [item, key] : items) {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("tab%1").arg(type));
        *item = new qv::dazu::QVTabViewItem(text(key), view, QString::number(type++));
        tabView->addTabViewItem(*item);
    }
    tabView->selectTabViewItem(tabDocumentItem);
    qv::appkit::addObserverForThemeChange(this);
    doThemeChange();
}

QVScanTabViewController::~QVScanTabViewController() {
    // Ends the registration made in the constructor, so a later theme change is not reported to a
    // deleted object.
    qv::appkit::removeObserverForThemeChange(this);
}

// The constructor also calls this once to give the tabs their first colours.
void QVScanTabViewController::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    tabView->setBackgroundColor(QApplication::palette().color(QPalette::Base));
    // The content box is edged like the area's panel (the dark appearance draws its own edge).
    tabView->setBorderColor(QColor(179, 179, 179));
    tabView->setSegOnStateColor(dark ? QColor(0, 96, 128) : QColor(226, 239, 248));
    tabView->setSegOnStateDarkColor(QColor(0, 96, 128));
    // The selected title stays readable on the pale segment of the light appearance.
    tabView->setSegBtnTitleColor(dark ? QColor(Qt::white) : QColor(0, 96, 128));
    tabView->update();
}

QVScanAreaViewForTamarackController::QVScanAreaViewForTamarackController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanAreaForTamarack"));
    btnScan_ = new QVScanBtnTamarack(text("IDS_SCANVIEW_WINDOW_TITLE"), this);
    btnScan_->setObjectName(QStringLiteral("sDoScan"));
    btnScan_->setToolTip(text("IDS_SCANVIEW_TOOLTIP_SCAN"));
    connect(btnScan_, &QAbstractButton::clicked, this, [this] {
        if (scanAction) scanAction();
    });
    btnConnect_ = new QVScanBtnTamarack(text("IDS_CONNECTVIEW_CONNECTBTN"), this);
    btnConnect_->setObjectName(QStringLiteral("btnConnect"));
    btnConnect_->setToolTip(text("IDS_CONNECTVIEW_CONNECTBTN_TOOLTIP"));
    // Scan and Connect share one place in the layout; setConnectShown shows one and hides the
    // other.
    btnConnect_->hide();
    connect(btnConnect_, &QAbstractButton::clicked, this, [this] {
        if (connectAction) connectAction();
    });
    btnAlert_ = new QVAlertButton(this, 32);
    btnAlert_->setObjectName(QStringLiteral("kCloudSetting"));
    btnAlert_->setToolTip(text("IDS_SCANVIEW_TOOLTIP_ALERT_DETAIL"));
    btnAlert_->hide();
    connect(btnAlert_, &QAbstractButton::clicked, this, [this] {
        if (showAlert) showAlert();
    });
    profileBtn_ = new QVProfileIconButton(this);
    profileBtn_->setText(QStringLiteral("\u25BE"));
    profileBtn_->hide();
    labelInfo_ = new QLabel(this);
    labelInfo_->setObjectName(QStringLiteral("labelInfo"));
    labelInfo_->setAlignment(Qt::AlignCenter);
    labelInfo_->setWordWrap(true);

    backgroundView_ = new Panel(this, true);
    backgroundView_->setObjectName(QStringLiteral("backgroundView"));
    labelFeed_ = titleLabel(backgroundView_, "IDS_TITLE_CONTINUESCAN");
    feedModeButton_ = new QComboBox(backgroundView_);
    chkLongPaperScan_ = new QCheckBox(text("IDS_TITLE_LONGPAGESIZESCAN"), backgroundView_);
    chkLongPaperScan_->setObjectName(QStringLiteral("kLongPageSizeScan"));
    // clicked comes from the user's action and not from setChecked, so filling the box from data
    // does not report a change. The filling_ test guards the same rule.
    connect(chkLongPaperScan_, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling_ && modeChange) modeChange(kTamarackLongPageSizeScan, on ? 1 : 0);
    });

    // The tabs: one segment per document type; the one settings panel moves into the selected tab.
    tabViewVC_ = new QVScanTabViewController(backgroundView_);
    // tabSelected uses the settings panel, which is created only below; connecting after the tabs
    // have made their first selection keeps it from running too early.
    connect(tabViewVC_->tabView, &qv::dazu::QVBorderTabView::didSelectTabViewItem, this,
            [this](qv::dazu::QVTabViewItem* item) { tabSelected(item); });

    scanSettingView_ = new Panel(backgroundView_, false);
    scanSettingView_->setObjectName(QStringLiteral("scanSettingView"));
    labelFileFormat_ = titleLabel(scanSettingView_, "IDS_TITLE_FILEFORMAT");
    fileFormatButton_ = new QComboBox(scanSettingView_);
    labelColorMode_ = titleLabel(scanSettingView_, "IDS_TITLE_COLORMODE");
    colorModeButton_ = new QComboBox(scanSettingView_);
    labelScanSide_ = titleLabel(scanSettingView_, "IDS_TITLE_BUTTONDEFINATION");
    scanSideButton_ = new QComboBox(scanSettingView_);
    labelImageQuality_ = titleLabel(scanSettingView_, "IDS_TITLE_RESOLUTIONS");
    imageQualityButton_ = new QComboBox(scanSettingView_);
    // Each pop-up is tied to its control number here, which gives it its object name, its tag and
    // the number reported to modeChange.
    const std::pair<QComboBox*, qint64> popups[] = {{fileFormatButton_, kTamarackFileFormat},
                                                    {colorModeButton_, kTamarackColorMode},
                                                    {scanSideButton_, kTamarackButtonDefination},
                                                    {imageQualityButton_, kTamarackResolutions},
                                                    {feedModeButton_, kTamarackContinueScan}};
    for (auto [popup, control] : popups) {
        popup->setObjectName(tamarackControlName(control));
        popup->setProperty("tag", control);
        connect(popup, &QComboBox::activated, this, [this, popup, control](int index) {
            if (filling_ || !modeChange) return;
            // The item's stored value is reported, not its index, since hidden entries are left
            // out of the pop-up and the index need not match the control's list.
            modeChange(control, popup->itemData(index).toLongLong());
        });
    }

    btnSwitch_ = new qv::dazu::QVSwitcher(backgroundView_);
    btnSwitch_->setObjectName(QStringLiteral("btnSwitch"));
    btnSwitch_->setBarColor(QColor(0, 153, 204));
    btnSwitch_->setBarHeight(18);
    btnSwitch_->action = [this](qv::dazu::QVSwitcher*) {
        if (switchClicked) switchClicked();
    };
    labelForAuto_ = new QLabel(text("IDS_DESC_LABELFORAUTO_SWITCHOFF_TAMARACK"), backgroundView_);
    labelForAuto_->setObjectName(QStringLiteral("labelForAuto"));

    setAutoFillBackground(false);
    setCanHover(canHover_);
    resize(630, areaHeight());
    // Qt holds back the resize event of a widget that is not yet shown, so the first layout has to
    // be asked for directly.
    updateLayout();
}

void QVScanAreaViewForTamarackController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The controls stand at their distances from the bottom edge: the window gives the area its
    // new height after the switch, and they move with it.
    if (event->size().height() != event->oldSize().height()) updateLayout();
}

void QVScanAreaViewForTamarackController::setConnectShown(bool on) {
    btnConnect_->setVisible(on);
    btnScan_->setVisible(!on);
}

void QVScanAreaViewForTamarackController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(),
               qv::appkit::isDarkModeOC() ? palette().color(QPalette::Window) : QColor(248, 246, 247));
}

// The automatic switch belongs to document type 0 only; with another type, or before any data
// arrives, it is hidden.
bool QVScanAreaViewForTamarackController::switchShown() const {
    return data_ && nDocType_ == 0;
}

// The conditions nest from the left: a fixed document type or no data gives 355, the switch on
// gives 410, and otherwise it is 380. Each height is 143 more than the background height chosen in
// updateLayout and 30 more than its y0, so the three sets must change together.
int QVScanAreaViewForTamarackController::areaHeight() const {
    return nDocType_ != 0 || !data_ ? 355 : nSwitch_ == 1 ? 410 : 380;
}

// Gives null for a control number without a pop-up, which the caller has to test.
QComboBox* QVScanAreaViewForTamarackController::popup(qint64 control) const {
    switch (control) {
    case kTamarackContinueScan:
        return feedModeButton_;
    case kTamarackColorMode:
        return colorModeButton_;
    case kTamarackFileFormat:
        return fileFormatButton_;
    case kTamarackResolutions:
        return imageQualityButton_;
    case kTamarackButtonDefination:
        return scanSideButton_;
    default:
        return nullptr;
    }
}

// Gives an empty string when no tab is selected.
QString QVScanAreaViewForTamarackController::selectedTab() const {
    const auto* item = tabView()->selectedTabViewItem();
    return item ? item->identifier().toString() : QString();
}

// Choosing a different tab gets its values through the selection signal and tabSelected. Asking
// for the tab already shown refreshes it directly. A number that matches no tab changes nothing.
void QVScanAreaViewForTamarackController::selectTab(qint64 docType) {
    const QString id = QString::number(docType);
    for (qv::dazu::QVTabViewItem* item : tabView()->tabViewItems())
        if (item->identifier().toString() == id) {
            if (tabView()->selectedTabViewItem() == item)
                refreshTab();
            else
                tabView()->selectTabViewItem(item);
            return;
        }
}

void QVScanAreaViewForTamarackController::tabSelected(qv::dazu::QVTabViewItem* item) {
    // The focus has to be read before the panel moves, because changing a widget's parent hides it
    // and so takes the focus from its children.
    if (!item) return;
    // A pop-up of the panel that had the focus keeps it in the new tab.
    const bool hadFocus = scanSettingView_->isAncestorOf(QApplication::focusWidget());
    placeSettingsInTab();
    // Only an identifier that is a document type's number refreshes the panel for it.
    bool number = false;
    item->identifier().toString().toLongLong(&number);
    if (number) refreshTab();
    if (hadFocus) {
        // Once the switch is over, the panel's first control in the new tab takes the focus.
        QPointer<QWidget> panel = scanSettingView_;
        // The guarded pointer covers the panel being deleted before the timer fires. Children are
        // searched in creation order and labels take no Tab focus, so the file format pop-up, the
        // top row, comes first if it is visible and enabled.
        QTimer::singleShot(0, this, [panel] {
            if (!panel || !panel->isVisible()) return;
            for (QWidget* w : panel->findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
        });
    }
}

// Moves the panel into the selected tab's page. Without a page it stays where it is.
void QVScanAreaViewForTamarackController::placeSettingsInTab() {
    QWidget* page = tabView()->selectedView();
    if (!page) return;
    if (scanSettingView_->parentWidget() != page) scanSettingView_->setParent(page);
    // In the tab's content box, which starts below the segment header and inside the border.
    const double pageHeight = tabView()->height() - qv::dazu::QVBorderTabView::kSegHeight - 1;
    const double h = 134;
    // The x value is 5 - 70 + 20 = -45: the panel is wider than the page and starts left of it, so
    // its left strip is clipped. The labels are right-aligned, next to their pop-ups.
    scanSettingView_->setGeometry(QRectF(5 - kLeftMargin + kViewFreedom, pageHeight - kFreedomHeight / 4 - h,
                                         backgroundView_->width() - 2 * kViewFreedom, h)
                                      .toRect());
    // setParent hides the widget it moves, so the panel has to be shown again.
    scanSettingView_->show();
}

bool QVScanAreaViewForTamarackController::getCurrentState() const {
    return tamarackEditable(data_.get(), devState_, usersOwn_);
}

// The hover setting is applied again because its meaning depends on the device state.
void QVScanAreaViewForTamarackController::setDevState(qint64 state) {
    devState_ = state;
    setCanHover(canHover_);
    refresh();
}

// Scan and Connect get opposite hover settings, and state 6 swaps them. With on true, Scan and the
// alert button hover in other states, while in state 6 only Connect does.
void QVScanAreaViewForTamarackController::setCanHover(bool on) {
    canHover_ = on;
    const bool single = devState_ == 6;
    btnScan_->setCanHover(single ? !on : on);
    btnAlert_->setCanHover(single ? !on : on);
    btnConnect_->setCanHover(single ? on : !on);
}

void QVScanAreaViewForTamarackController::setUsersOwn(bool own) {
    usersOwn_ = own;
    refresh();
}

void QVScanAreaViewForTamarackController::setAllProfiles(const QList<QVProfile>& profiles) {
    profileBtn_->allProfiles = profiles;
    // Five profiles or fewer hide the menu button; from six on it is shown.
    profileBtn_->setHidden(profiles.size() < 6);
}

// The object is shared with the caller, not copied. A null pointer is stored too, but refresh then
// returns at once and the pop-ups keep their contents.
void QVScanAreaViewForTamarackController::setData(const QSharedPointer<QVDisplayObject>& data) {
    data_ = data;
    refresh();
}

void QVScanAreaViewForTamarackController::setNSwitch(qint64 on) {
    // Stored first, because refreshTab, the layout and the area height all read it.
    nSwitch_ = on;
    labelForAuto_->setText(text(on != 0 ? "IDS_DESC_LABELFORAUTO_SWITCHON_TAMARACK"
                                        : "IDS_DESC_LABELFORAUTO_SWITCHOFF_TAMARACK"));
    btnSwitch_->setIsOn(on != 0);
    if (data_ && nDocType_ == 0) getAutoData(on, true);
    // The area's height is not changed here, so this layout works within the present one;
    // resizeEvent repeats it when a new height arrives.
    updateLayout();
    applyEnabling();
}

// Off, the values come from the data together with autoTamarackData; on, they come from the
// selected tab, and the feed pop-up is left alone.
void QVScanAreaViewForTamarackController::getAutoData(qint64 nSwitch, bool bDoSwitch) {
    if (nSwitch == 0)
        apply(switchOffValues(data_.get(), autoTamarackData, bDoSwitch));
    else
        refreshTab();
}

// Fills only the parts that are present, so an absent part leaves its pop-up untouched. The flag
// is cleared at the end whatever it was before, so a caller must not rely on filling_ staying true
// across this call.
void QVScanAreaViewForTamarackController::apply(const TamarackPopups& p) {
    filling_ = true;
    const bool state = getCurrentState();
    if (p.feed) applyFill(feedModeButton_, *p.feed, state);
    if (p.colour) applyFill(colorModeButton_, *p.colour, state);
    if (p.format) {
        if (p.format->control)
            applyFill(fileFormatButton_, *p.format, state);
        else if (p.format->disableAfter)
            fileFormatButton_->setEnabled(false);
        // Must follow the fill, which rebuilds the entries and would bring the old title back.
        applyOnePageTitle(fileFormatButton_, p.onePage);
    }
    if (p.side) applyFill(scanSideButton_, *p.side, state);
    if (p.quality) applyFill(imageQualityButton_, *p.quality, state);
    filling_ = false;
}

// Brings the whole area in line with data_. The document type is set before the values and the
// height that depend on it, and applyEnabling comes after the fills because it overrides the
// enabling they set.
void QVScanAreaViewForTamarackController::refresh() {
    if (!data_) return;
    filling_ = true;
    for (QComboBox* c : {scanSideButton_, feedModeButton_, fileFormatButton_, colorModeButton_})
        c->clear();
    filling_ = false;
    nDocType_ = data_->DocType ? data_->DocType->value : 0;
    // -1 marks a value not yet taken, so the first data object sets it and later refreshes leave
    // it alone.
    if (extensionApp && currentLongpage == -1 && data_->LongPageSizeScan)
        currentLongpage = data_->LongPageSizeScan->value;
    if (nDocType_ != 0) {
        const TamarackPopups p = fixedTypeValues(*data_);
        apply(p);
    } else if (nSwitch_ == 0) {
        getAutoData(nSwitch_, false);
    } else {
        // The pop-ups were emptied above: the shown tab's values fill them, the feed's included
        // (a change of tab keeps the feed as it is).
        apply(switchOnValues(*data_, selectedTab()));
    }
    applyLongPageBox();
    const QString info =
        data_->Explanation && data_->Explanation->strValue ? *data_->Explanation->strValue : QString();
    labelInfo_->setText(info);
    labelInfo_->setToolTip(info);
    if (data_->ProfileID && data_->ProfileID->strValue)
        profileBtn_->selectProfileID = *data_->ProfileID->strValue;
    // The resize may keep the same height and then resizeEvent lays nothing out, although the
    // visible parts can differ, so updateLayout is called in any case.
    resize(width(), areaHeight());
    updateLayout();
    applyEnabling();
    update();
}

void QVScanAreaViewForTamarackController::refreshTab() {
    // Tabs supply values only for document type 0 with the switch on; in other cases refresh has
    // chosen them already.
    if (!data_ || nDocType_ != 0 || nSwitch_ == 0) return;
    // The tab's document type picks the detail; the feed pop-up and check box stay as they are.
    TamarackPopups p = switchOnValues(*data_, selectedTab());
    p.feed.reset();
    const bool hadFocus = scanSettingView_->isAncestorOf(QApplication::focusWidget());
    apply(p);
    applyEnabling();
    // Refilling can disable the pop-up that had the focus, which makes Qt take the focus away, so
    // it is given back to the panel.
    if (hadFocus) scanSettingView_->setFocus();
}

// Sets the box from a given control instead of data_. Only the value 1 ticks it; a null control
// leaves it as it is.
void QVScanAreaViewForTamarackController::setLongPage(const ControlPtr& longPage) {
    if (!longPage) return;
    const QSignalBlocker quiet(chkLongPaperScan_);
    chkLongPaperScan_->setChecked(longPage->value == 1);
    chkLongPaperScan_->setEnabled(getCurrentState() && longPage->isEnable);
    chkLongPaperScan_->setHidden(longPage->isHidden);
}

void QVScanAreaViewForTamarackController::applyLongPageBox() {
    if (!data_) return;
    const ControlPtr& c = data_->LongPageSizeScan;
    const bool state = getCurrentState();
    // A missing control counts as enabled and visible, so only the editable state limits the box
    // in that case.
    const LongPageBox box = longPageBox(*data_, state && (!c || c->isEnable));
    const QSignalBlocker quiet(chkLongPaperScan_);
    chkLongPaperScan_->setChecked(box.checked);
    chkLongPaperScan_->setEnabled(state && box.enabled);
    chkLongPaperScan_->setHidden(c && c->isHidden);
}

// Reloads one pop-up from autoTamarackData, not from data_. It fills from a copy of the control
// and selects the control's present value.
void QVScanAreaViewForTamarackController::refill(qint64 control) {
    ControlPtr c =
        autoTamarackData.control(control == kTamarackColorMode     ? QStringLiteral("ColorMode")
                                 : control == kTamarackFileFormat  ? QStringLiteral("FileFormat")
                                 : control == kTamarackResolutions ? QStringLiteral("Resolutions")
                                                                   : QStringLiteral("ButtonDefination"));
    QComboBox* p = popup(control);
    if (!c || !p) return;
    filling_ = true;
    PopupFill f;
    f.control = c->copy();
    f.selected = c->value;
    applyFill(p, f, getCurrentState());
    filling_ = false;
}

// Mostly takes enabling away: when nothing is blocked, the pop-ups keep what applyFill decided. A
// control disabled here therefore comes back through a new fill, such as the one in refresh.
void QVScanAreaViewForTamarackController::applyEnabling() {
    const bool tutorial = qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
    const qint64 dest = data_ && data_->Destination ? data_->Destination->value : 0;
    // States 3 to 6 are unusable, so 2 and 7 are usable.
    const bool usable = devState_ < 3 || devState_ > 6;
    const QList<QWidget*> controls{colorModeButton_,  scanSideButton_,     feedModeButton_,
                                   fileFormatButton_, imageQualityButton_, chkLongPaperScan_};
    bool tabsOn = usable && usersOwn_ && dest != 2 && dest != 4;
    btnSwitch_->setEnabled(isEnabled());
    // Destination 3 is the mixed case: in a usable state with the user's own profile, the tabs can
    // still be changed while the setting controls are off. Destinations 2 and 4 turn off both.
    // While the tutorial switch is set, both are on instead.
    if (!tabsOn || dest == 3) {
        for (QWidget* c : controls)
            c->setEnabled(tutorial);
        tabsOn = tabsOn || tutorial;
    }
    tabView()->setIsEnable(tabsOn);
    tabView()->setKeyViewEnabled(tabsOn);
    // The text follows the button's enabled state at this moment; state 6 has no tooltip.
    btnScan_->setToolTip(devState_ == 6 ? QString()
                                        : text(btnScan_->isEnabled() ? "IDS_SCANVIEW_TOOLTIP_SCAN"
                                                                     : "IDS_SCANVIEW_TOOLTIP_SCAN_DISABLE"));
}

void QVScanAreaViewForTamarackController::applyFill(QComboBox* popup, const PopupFill& fill, bool state) {
    if (!popup || !fill.control) return;
    const QSignalBlocker quiet(popup);
    popup->clear();
    if (const auto* list = std::get_if<QList<UIInfo>>(&fill.control->content)) {
        for (const UIInfo& u : *list) {
            if (u.isHiddenForScanSetting) continue;
            // An entry without a title shows its number, so a value of 300 reads \"300\". The
            // value is stored as item data, which the selection below and modeChange use.
            popup->addItem(u.title.value_or(QString::number(u.value)), u.value);
        }
    }
    // If the selected value is hidden or not in the list, findData gives -1 and the pop-up shows
    // no selection.
    const int at = popup->findData(fill.selected);
    popup->setCurrentIndex(at);
    popup->setHidden(fill.control->isHidden);
    popup->setEnabled(state && fill.control->isEnable && !fill.disableAfter);
}

// Swaps only the visible text between the page and piece wording. The item data stays, so the
// selection and the reported value do not change, and a title that is not found is left alone.
void QVScanAreaViewForTamarackController::applyOnePageTitle(QComboBox* popup, OnePageTitle title) {
    if (!popup || title == OnePageTitle::unchanged) return;
    const QString page = localizedString(QStringLiteral("IDS_FORMAT_1PAGE"));
    const QString piece = localizedString(QStringLiteral("IDS_FORMAT_1PIECE"));
    const QString from = title == OnePageTitle::pageToPiece ? page : piece;
    const QString to = title == OnePageTitle::pageToPiece ? piece : page;
    const int at = popup->findText(from, Qt::MatchExactly);
    if (at >= 0) popup->setItemText(at, to);
}

// Places everything from the bottom up, each item measured from the one below. With a check box 20
// high and the tabs shown, the feed pop-up starts at 38, the tabs at 70 and end at 240, and the
// switch fills 243 to 263 of the 267 available.
void QVScanAreaViewForTamarackController::updateLayout() {
    const double w = width();
    const bool shown = switchShown();
    const bool tabsShown = shown && nSwitch_ != 0;
    const double scanX = (w - kScanBtnWidth) / 2;
    place(btnScan_, scanX, kScanBottomMargin, kScanBtnWidth, kScanBtnHeight);
    place(btnConnect_, scanX, kScanBottomMargin, kScanBtnWidth, kScanBtnHeight);
    // The alert button overlaps the upper right corner of Scan: at width 630, Scan starts at x =
    // 110 and the alert button at 500. It is raised so that Scan does not cover it.
    place(btnAlert_, scanX + kScanBtnWidth - 20, kScanBottomMargin + kScanBtnHeight - 22, 32, 32);
    btnAlert_->raise();
    const double bgHeight = nDocType_ != 0 || !data_ ? 212 : nSwitch_ == 1 ? 267 : 237;
    // Must come before the background's children are placed, since their positions are computed
    // from its height.
    place(backgroundView_, 0, kScanBottomMargin + kScanBottomMargin + kScanBtnHeight, w, bgHeight);
    const double y0 = !shown ? 325 : nSwitch_ == 1 ? 380 : 350;
    place(profileBtn_, w - 25, y0 - 2, 20, 20);
    place(labelInfo_, kLeftMargin, topOf(backgroundView_) + kFreedomHeight, w - 2 * kLeftMargin, 38);

    const QSize box = chkLongPaperScan_->sizeHint();
    place(chkLongPaperScan_, kLabelWidth + kTwoBtnFreedom + kViewFreedom + kLeftMargin, kBottomMargin,
          box.width(), box.height());
    // The extra gap is 2 with the tabs, 7 with the switch off and 0 for a fixed document type.
    const double feedY = topOf(chkLongPaperScan_) + kFreedomHeight + (shown ? (nSwitch_ != 0 ? 2 : 7) : 0);
    place(feedModeButton_, kLabelWidth + kViewFreedom + 1 + kLeftMargin, feedY, kBtnWidth, kBtnHeight);
    place(labelFeed_, kViewFreedom + kLeftMargin, frameOf(feedModeButton_).y() + kBtnLabelFreedom,
          kLabelWidth, kLabelHeight);

    const double inner = backgroundView_->width() - 2 * kViewFreedom;
    QVBorderTabViewTamarack* tabs = tabView();
    tabs->setHidden(!tabsShown);
    place(tabs, kLeftMargin, topOf(feedModeButton_) + 7, backgroundView_->width() - 2 * kLeftMargin, 170);
    if (tabsShown) {
        placeSettingsInTab();
    } else {
        // Coming back from a tab, the panel needs its old parent before place, which measures
        // against the parent's height.
        if (scanSettingView_->parentWidget() != backgroundView_) scanSettingView_->setParent(backgroundView_);
        place(scanSettingView_, kViewFreedom, topOf(feedModeButton_) + kFreedomHeight, inner, 134);
    }
    scanSettingView_->show();

    const QRectF r = tabsShown ? frameOf(tabs) : frameOf(scanSettingView_);
    btnSwitch_->setHidden(!shown);
    labelForAuto_->setHidden(!shown);
    if (shown) {
        place(btnSwitch_, kLeftMargin + 50, r.y() + r.height() + 3, 50, 20);
        const QSize label = labelForAuto_->sizeHint();
        place(labelForAuto_, frameOf(btnSwitch_).right() + kTwoBtnFreedom, r.y() + r.height() + 5,
              label.width(), label.height());
    }

    // Rows run upwards in steps of 33. Outside the tabs they start at 0, 33, 66 and 99, the last
    // ending at 124 of the panel's 134; inside a tab all are 4 higher.
    double y = tabsShown ? kFreedomHeight / 2 : 0;
    const std::pair<QComboBox*, QLabel*> rows[] = {{imageQualityButton_, labelImageQuality_},
                                                   {scanSideButton_, labelScanSide_},
                                                   {colorModeButton_, labelColorMode_},
                                                   {fileFormatButton_, labelFileFormat_}};
    for (auto [popup, label] : rows) {
        place(popup, kLabelWidth + 1, y, kBtnWidth, kBtnHeight);
        place(label, 0, y + kBtnLabelFreedom, kLabelWidth, kLabelHeight);
        y += kBtnHeight + kFreedomHeight;
    }

    if (isArabicY()) {
        for (QWidget* parent : {static_cast<QWidget*>(this), backgroundView_, scanSettingView_})
            for (QObject* o : parent->children())
                if (auto* child = qobject_cast<QWidget*>(o)) {
                    // The layout above is always computed left to right, so the mark from an
                    // earlier pass is cleared before the widget is mirrored again.
                    qv::dazu::setIsMirrored(child, false);
                    qv::dazu::mirror(child, parent);
                }
        for (QLabel* l : {labelFeed_, labelImageQuality_, labelScanSide_, labelColorMode_, labelFileFormat_})
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void QVScanAreaViewForTamarackController::keyPressEvent(QKeyEvent* event) {
    // A right-to-left Tab runs between the feed pop-up and the image quality the other way round.
    if (isArabicY() && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Shift with Tab counts as backwards too, whichever of the two key codes arrives.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (back && feedModeButton_->hasFocus()) {
            // Returning without the base call keeps the key from being passed on to the parent
            // after the focus has moved.
            imageQualityButton_->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!back && imageQualityButton_->hasFocus()) {
            feedModeButton_->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace qv::profiles::scanwindow
