/*
 * Shows a modal grid of profile icons and, on OK, dispatches the chosen name to the shared profile
 * store. A caller runs prepareFor, which builds the window once, fills arrData from the common
 * state and marks the current icon, and then runModal, which blocks until the window closes. The
 * grid reports clicks and arrow keys through callbacks to the controller, which keeps the choice
 * in selectIndexPath, a position inside arrData. The item views hold only drawing state and are
 * rebuilt from those two members on each reload.
 */
#include "qv/profiles/edit/QVIconSelectWndController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

namespace {

// Edge of one square cell in pixels. Item positions, the grid size and the scroll area size are
// all multiples of it.
constexpr int kItemSize = 69;
const QColor kGreen094(44, 160, 28);

// Yields a colour only for stored values 1 to 9. With missing common data or a value such as 0 or
// 10 the result is empty, and setBSelect then shows an empty image.
std::optional<UserColor> commonColour() {
    const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
    if (!common || common->UserColor < 1 || common->UserColor > 9) return std::nullopt;
    return UserColor(common->UserColor);
}

// Tests the stored type rather than convertibility: a string "5" is rejected although toLongLong
// would accept it, so a malformed parameter list cannot slip through as numbers.
bool integerLike(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- item -------------------------------------------------------------------------------------

QVIconListItemBackView::QVIconListItemBackView(QWidget* parent)
    : QWidget(parent), imageView_(new qv::dazu::QVProfileIconImageView(this)) {
    setObjectName(QStringLiteral("QVIconListItem"));
    setAttribute(Qt::WA_Hover);
    resize(kItemSize, kItemSize);
    imageView_->setGeometry(12, 12, 45, 45);
    // Lets a press on the picture fall through to the item, which does not handle it either, so it
    // reaches the grid's mousePressEvent.
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Recomputes the whole look of the item, not just a flag. It reads iconName and selDevType, so
// both must be set before the call.
void QVIconListItemBackView::setBSelect(bool select) {
    bSelect_ = select;
    const auto colour = commonColour();
    const bool tamarack = imageView_->selDevType == 51 || imageView_->selDevType == 52;
    if (!tamarack) {
        const auto image =
            colour ? tintImage(*colour, iconName, bSelect_, ProfileIconSuffix::medium) : std::nullopt;
        imageView_->setImage(image.value_or(QImage()));
        // This icon keeps the same green disc and ring whether selected or not, and whatever the
        // profile colour is.
        if (iconName == QLatin1String(QBOIconName)) {
            imageView_->backColor = kGreen094;
            imageView_->circleColor = kGreen094;
        } else {
            imageView_->backColor = colour ? std::optional<QColor>(color(*colour, bSelect_)) : std::nullopt;
            // The ring appears only on a selected item and uses the unselected tone, which sets it
            // apart from the disc drawn in the selected tone.
            imageView_->circleColor =
                colour && bSelect_ ? std::optional<QColor>(color(*colour, false)) : std::nullopt;
        }
        imageView_->circleLineWidth = 2;
    } else {
        const auto image =
            colour ? tintImageTamarack(*colour, iconName, bSelect_, ProfileIconSuffix::medium) : std::nullopt;
        imageView_->setImage(image.value_or(QImage()));
        imageView_->backColor = QColor(Qt::transparent);
    }
    // The selected picture grows by two pixels around the same centre: 12 + 45/2 and 11 + 47/2
    // both give 34.5, the middle of the 69 pixel cell.
    imageView_->setGeometry(bSelect_ ? QRect(11, 11, 47, 47) : QRect(12, 12, 45, 45));
    imageView_->update();
    update();
}

// Selection takes precedence over hover, so moving the pointer across the selected item does not
// change its background.
QColor QVIconListItemBackView::fillColor() const {
    const bool dark = qv::appkit::isDarkModeOC();
    if (bSelect_) return dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
    if (bHover) return dark ? QColor(125, 133, 140) : QColor(226, 239, 248);
    return dark ? QColor(30, 31, 34) : QColor(255, 255, 255);
}

void QVIconListItemBackView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColor());
}

void QVIconListItemBackView::enterEvent(QEnterEvent*) {
    const QWidget* modal = QApplication::activeModalWidget();
    // While another modal dialog is on top, hover stays off. The second test is needed because
    // this window is itself the active modal widget during runModal.
    if (modal && modal != window()) return;
    bHover = true;
    update();
}

void QVIconListItemBackView::leaveEvent(QEvent*) {
    bHover = false;
    update();
}

// ---- grid -------------------------------------------------------------------------------------

IconListView::IconListView(QWidget* parent) : qv::dazu::QVCollectionView(parent) {
    setObjectName(QStringLiteral("iconListView"));
    setFocusPolicy(Qt::StrongFocus);
}

// Arrow keys move the selection by one item or by one row, and Return or Enter goes to
// keyDownAction. Other keys go to the QWidget handler, which ignores them, so they travel on to
// the parents and Escape can still close the dialog.
void IconListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (keyDownAction) keyDownAction(event);
        return;
    }
    const int count = numberOfItems(0);
    const int current = selectionIndexPaths().empty() ? -1 : selectionIndexPaths().begin()->item;
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
        next = current - 1;
        break;
    case Qt::Key_Right:
        next = current + 1;
        break;
    case Qt::Key_Up:
        next = current - columns;
        break;
    case Qt::Key_Down:
        next = current + columns;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // With nothing selected, any arrow key starts at the first item.
    if (current < 0) next = 0;
    // A move outside the list is dropped, not wrapped. With 20 items in 8 columns, Down from 15
    // gives 23 and stays put, while Left from 8 goes to 7, the end of the row above.
    if (next < 0 || next >= count) return;
    setSelectionIndexPaths({QVIndexPath{0, next}});
    if (itemClicked) itemClicked(next);
}

// Hit-tests the item views by their geometry, which is in the grid's own coordinates because they
// are its children. A press on an empty cell takes the focus but leaves the selection alone.
void IconListView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < numberOfItems(0); ++i) {
        const QWidget* v = itemView({0, i});
        if (v && v->geometry().contains(event->position().toPoint())) {
            setSelectionIndexPaths({QVIndexPath{0, i}});
            if (itemClicked) itemClicked(i);
            return;
        }
    }
}

// ---- controller -------------------------------------------------------------------------------

QVIconSelectWndController::QVIconSelectWndController(QObject* parent)
    : QVProfileBaseWindowController(parent) {}

QVIconSelectWndController::~QVIconSelectWndController() {
    // The dialog is created without a parent, so nothing else in the Qt object tree would delete
    // it. Its child widgets go with it, including the grid whose callbacks capture this
    // controller.
    delete window_.data();
}

// Builds the window on the first call and returns the same one afterwards. The controller keeps
// ownership, so callers must not delete the result.
QDialog* QVIconSelectWndController::loadWindow() {
    if (window_) return window_;
    window_ = new QDialog;
    window_->setObjectName(QStringLiteral("QVIconSelectWndController"));
    window_->setWindowTitle(localizedString("IDS_TITLE_SELECT_ICON_WND"));
    if (isArabicY()) window_->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(window_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    txtIconSelect_ = new QLabel(localizedString("IDS_TITLE_SELECT_ICON"), window_);
    txtIconSelect_->setObjectName(QStringLiteral("txtIconSelect"));
    txtIconSelect_->setContentsMargins(16, 12, 16, 8);
    column->addWidget(txtIconSelect_);
    iconListScrollView_ = new QScrollArea(window_);
    iconListScrollView_->setObjectName(QStringLiteral("iconListScrollView"));
    iconListScrollView_->setFrameShape(QFrame::NoFrame);
    iconListScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    iconListView_ = new IconListView;
    // The scroll area takes ownership of the grid here. It does not resize the grid by default, so
    // reloadData has to give it a fixed size.
    iconListScrollView_->setWidget(iconListView_);
    // Shows eight cells across plus 20 pixels, 572 in total, and four rows, 276 pixels high.
    // Further rows are reached by scrolling.
    iconListScrollView_->setFixedSize(kItemSize * 8 + 20, kItemSize * 4);
    column->addWidget(iconListScrollView_);
    footerView_ = new QWidget(window_);
    footerView_->setObjectName(QStringLiteral("footerView"));
    footerView_->setAutoFillBackground(true);
    QPalette pal = footerView_->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    footerView_->setPalette(pal);
    auto* row = new QHBoxLayout(footerView_);
    row->setContentsMargins(16, 10, 16, 10);
    row->addStretch();
    btnCancel_ = new QPushButton(localizedString("IDS_TITLE_CANCEL"), footerView_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnOK_ = new QPushButton(localizedString("IDS_MSG_ICONSELECT_OK"), footerView_);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    row->addWidget(btnCancel_);
    row->addWidget(btnOK_);
    column->addWidget(footerView_);
    connect(btnOK_, &QPushButton::clicked, this, [this] { okAction(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelAction(); });
    iconListView_->keyDownAction = [this](QKeyEvent*) { okAction(); };
    iconListView_->itemClicked = [this](int item) { didSelectItemsAt({0, item}); };
    doThemeChange();
    return window_;
}

// Moves the special icons directly behind the anchor icon and drops those that do not apply. For
// a, QBO, anchor, UseAI, QVHAE, Nas, b and isAE false, the result is a, anchor, Nas, UseAI, b. If
// the anchor or any of the four is missing, the list comes back unchanged.
QStringList QVIconSelectWndController::reorderIcons(const QStringList& icons, bool isAE,
                                                    qint64 applicationID) {
    const QString anchor = QLatin1String(QMIconName);
    const QStringList group{QLatin1String(UseAIIconName), QLatin1String(QBOIconName),
                            QLatin1String(QVHAEIconName), QLatin1String(NasIconName)};
    for (const QString& needed : group + QStringList{anchor})
        if (!icons.contains(needed)) return icons;
    QStringList out = icons;
    for (const QString& g : group)
        out.removeAll(g);
    QStringList inserted{QLatin1String(NasIconName)};
    if (isAE) {
        inserted << QLatin1String(QVHAEIconName);
        // This icon needs both conditions: isAE and application 402. In all other cases it has
        // been removed above and is not put back.
        if (applicationID == 402) inserted << QLatin1String(QBOIconName);
    }
    inserted << QLatin1String(UseAIIconName);
    // The position must be taken after the removals, since group icons in front of the anchor
    // would have shifted it.
    const qsizetype at = out.indexOf(anchor) + 1;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        out.insert(at + i, inserted[i]);
    return out;
}

// Expects a list whose first entry is the application, second the device type and last the colour,
// all integers. Anything else returns early and leaves the earlier state untouched.
void QVIconSelectWndController::prepareShowWindow(const QVariant& param) {
    const QVariantList list = param.toList();
    if (param.typeId() != QMetaType::QVariantList || list.size() < 2 || !integerLike(list.first()) ||
        !integerLike(list.at(1)) || !integerLike(list.last()))
        return;
    const qint64 applicationID = list.first().toLongLong();
    deviceType = list.at(1).toLongLong();
    userColor = list.last().toLongLong();
    // The numbers are kept even without a window, but the list is loaded only once loadWindow has
    // run.
    if (!window_) return;
    // Every opening starts without a selection, so that OK never hands over the icon at a position
    // of an earlier list.
    selectIndexPath.reset();
    arrData.clear();
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const QVariant raw = common ? common->value(QLatin1String(COMMON_KEY_ICONLIST)) : QVariant();
    if (raw.typeId() == QMetaType::QStringList || raw.typeId() == QMetaType::QVariantList) {
        const bool ae = QVProfileCommon::getDeviceIsAE(QVProfileCommon::currentState()) == 1;
        arrData << IconSelectData{99, QString(), reorderIcons(raw.toStringList(), ae, applicationID)};
    }
    reloadData();
}

// Throws away the item views and builds new ones from arrData and selectIndexPath. Pointers from
// itemView are invalid after this call.
void QVIconSelectWndController::reloadData() {
    if (!iconListView_) return;
    for (int i = 0; i < iconListView_->numberOfItems(0); ++i)
        delete iconListView_->itemView({0, i});
    std::vector<std::vector<QWidget*>> sections;
    for (const IconSelectData& section : arrData) {
        auto& views = sections.emplace_back();
        for (qsizetype i = 0; i < section.icons.size(); ++i) {
            auto* item = new QVIconListItemBackView(iconListView_);
            const int column = int(i % iconListView_->columns);
            const bool rtl = window_ && window_->layoutDirection() == Qt::RightToLeft;
            // Fills row by row and mirrors the columns for right-to-left layouts. With 8 columns,
            // item 10 sits in row 1, column 2, at x 138, or in column 5, at x 345, when mirrored.
            item->move((rtl ? iconListView_->columns - 1 - column : column) * kItemSize,
                       int(i / iconListView_->columns) * kItemSize);
            item->imageView()->selDevType = int(deviceType);
            item->iconColor = userColor;
            item->iconName = section.icons[i];
            item->setBSelect(selectIndexPath && selectIndexPath->section == int(sections.size() - 1) &&
                             selectIndexPath->item == int(i));
            item->show();
            views.push_back(item);
        }
    }
    iconListView_->setItemViews(sections);
    const int count = arrData.isEmpty() ? 0 : int(arrData.first().icons.size());
    // Rounds the row count up, so 17 icons in 8 columns give 3 rows and 207 pixels. An empty list
    // still keeps the height of one row.
    iconListView_->setFixedSize(
        kItemSize * iconListView_->columns,
        kItemSize * std::max(1, (count + iconListView_->columns - 1) / iconListView_->columns));
    iconListView_->setSelectionIndexPaths(selectIndexPath ? qv::dazu::QVIndexPathSet{*selectIndexPath}
                                                          : qv::dazu::QVIndexPathSet{});
}

QVIconListItemBackView* QVIconSelectWndController::itemView(int item) const {
    return iconListView_ ? qobject_cast<QVIconListItemBackView*>(iconListView_->itemView({0, item}))
                         : nullptr;
}

// Selects the first match for the name and scrolls it into view. An unknown name leaves
// selectIndexPath as it was, which after prepareShowWindow means no selection.
void QVIconSelectWndController::setSelectIndex(const QString& profileIcon) {
    for (qsizetype s = 0; s < arrData.size(); ++s) {
        const qsizetype i = arrData[s].icons.indexOf(profileIcon);
        if (i < 0) continue;
        selectIndexPath = QVIndexPath{int(s), int(i)};
        reloadData();
        // The view must be looked up after reloadData, because the previous ones have just been
        // deleted.
        if (QWidget* v = iconListView_->itemView(*selectIndexPath))
            iconListScrollView_->ensureWidgetVisible(v, 0, 0);
        break;
    }
    if (btnOK_) btnOK_->setFocus();
    // Passing this as context drops the delayed repaint if the controller is destroyed within the
    // 100 ms.
    QTimer::singleShot(100, this, [this] {
        if (iconListView_) iconListView_->update();
    });
}

// Runs inside the grid's key or mouse handler and restyles the existing views instead of
// rebuilding them. Clearing the whole section first keeps at most one item highlighted.
void QVIconSelectWndController::didSelectItemsAt(const QVIndexPath& path) {
    if (!iconListView_) return;
    for (int i = 0; i < iconListView_->numberOfItems(path.section); ++i)
        if (auto* v = qobject_cast<QVIconListItemBackView*>(iconListView_->itemView({path.section, i})))
            v->setBSelect(false);
    selectIndexPath = path;
    if (auto* v = qobject_cast<QVIconListItemBackView*>(iconListView_->itemView(path))) v->setBSelect(true);
}

// Serves both the OK button and Return in the grid. The window closes in every case: with no
// selection, an unchanged icon, no store, or a dispatch that threw and was logged.
void QVIconSelectWndController::okAction() {
    QString icon;
    if (selectIndexPath && selectIndexPath->section < arrData.size()) {
        const QStringList& icons = arrData[selectIndexPath->section].icons;
        if (selectIndexPath->item >= 0 && selectIndexPath->item < icons.size())
            icon = icons[selectIndexPath->item];
    }
    // An unchanged icon is not dispatched, except "001". prepareFor may show "001" in place of the
    // opener's real icon, and then confirming it is a change although it equals profileName.
    if (!icon.isEmpty() && (icon != profileName || icon == QLatin1String("001"))) {
        if (const auto store = ProfileStore::shared()) {
            try {
                store->dispatch(AddEditBaseAction::creatorFor(profileWndID).updateIconName(icon));
            } catch (const std::exception& e) {
                qv::logError(__FILE__, "okAction(_:)", __LINE__, e.what());
            }
        }
    }
    if (window_) window_->close();
}

void QVIconSelectWndController::cancelAction() {
    if (window_) window_->close();
}

void QVIconSelectWndController::doThemeChange() {
    if (!window_) return;
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, qv::appkit::isDarkModeOC() ? Qt::black : Qt::white);
    window_->setPalette(pal);
    window_->setAutoFillBackground(true);
}

// Call this before runModal. The order inside matters: prepareShowWindow needs the window to load
// the list, and it clears the selection that setSelectIndex then sets.
void QVIconSelectWndController::prepareFor(QVProfileWndID openerID, const QString& profileIcon,
                                           qint64 applicationID, qint64 type, qint64 colour,
                                           bool deviceIsAE) {
    loadWindow();
    prepareShowWindow(QVariantList{applicationID, type, colour});
    profileWndID = openerID;
    QString shown = profileIcon;
    // reorderIcons drops this icon for a device that is not AE, so it could not be found in the
    // grid. Types 51 and 52 fall back to "001" instead.
    if (!deviceIsAE && (type == 51 || type == 52) && shown == QLatin1String(QVHAEIconName))
        shown = QStringLiteral("001");
    // Holds the name as shown, not as passed in, and is what okAction compares the choice with.
    profileName = shown;
    setSelectIndex(shown);
}

// Blocks until the dialog closes. Both buttons end in close(), which QDialog treats as a
// rejection, so the return value does not tell OK from Cancel; the choice travels only through the
// store.
int QVIconSelectWndController::runModal() {
    QDialog* w = loadWindow();
    w->setWindowModality(Qt::ApplicationModal);
    return w->exec();
}

} // namespace qv::profiles
