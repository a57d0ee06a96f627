// The customisation window, the custom-application list and its add window.
#include "CustomizeWindows.h"

#include "sendto/customize/FavouriteStar.h"
#include "sendto/customize/NewCustomBundle.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::customize {

namespace {

// Both are kept in column 0 of a row: the application's whole entry and the index of its group.
// The handlers read them back from there instead of searching the lists.
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

// The window texts, from the suite's string tables.
QString localizedText(const char* key) {
    return qv::strings::localizedString(key);
}

// The key names both the alert and its text. The sheet does not wait for an answer, so the caller
// goes on at once.
void showSheet(QWidget* window, const char* key) {
    qv::appkit::Alert alert;
    alert.key = key;
    alert.title = localizedText("QueltQvMon");
    alert.message = localizedText(key);
    alert.buttons = {localizedText("OK_BUTTON")};
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
}

// A message box whose text is filled with an error code, read as the 16-bit number the
// customisation windows report (60576 is -4960).
void MsgAlert(QWidget* window, const char* titleKey, const char* formatKey, unsigned code) {
    qv::appkit::Alert alert;
    alert.key = formatKey;
    alert.title = localizedText(titleKey);
    // Small negative codes survive the way through unsigned: -4 arrives as 0xFFFFFFFC, its low 16
    // bits are 0xFFFC, and these read as -4 again.
    alert.message = localizedText(formatKey).replace("%@", QString::number(qint16(quint16(code))));
    alert.buttons = {localizedText("OK_BUTTON")};
    // Without a window there is nothing to attach a sheet to, as when openWindow() has already
    // hidden itself; the message then runs modally.
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
    else
        qv::appkit::AlertPresenter::current().runModal(alert);
}

// A help page of the online manual (the suite installs no help book of its own).
void locateHelpPage(const QString& page, const QString& anchor) {
    if (page.isEmpty()) return;
    OpenUrlInBrowser(runParameters().deviceType, page, false, anchor);
}

// An entry without application information is shown by its bundle identifier, so the row is not
// left blank.
QString labelOf(const QVariantMap& entry) {
    const auto info = appInfoOf(entry);
    return info ? info->Label : entry.value("Application Bundle").toString();
}

} // namespace

// The one set of parameters, made at first use. The reference can be written to, and every window
// here reads the same object.
RunParameters& runParameters() {
    static RunParameters parameters;
    return parameters;
}

// ---- outline

namespace {

constexpr int kStarSide = 16;

// An application row's favourite mark: the quick menu's star, filled for a favourite, taken by a click
// anywhere in its cell and greyed (taking no click) while the application is not offered.
class FavouriteStarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row is offered when the check box in its first column is set; the star's own state in
    // column 1 plays no part.
    static bool offered(const QModelIndex& index) {
        return index.siblingAtColumn(0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Rows without a parent are group headings and have no star.
        if (!index.parent().isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        // The cell is drawn in two steps. The style paints the background and the selection, with
        // the check box and text taken out so that they do not show beneath the star; then the
        // star is painted in the middle.
        panel.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        panel.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, view);
        const bool favourite = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRect star(option.rect.center().x() - kStarSide / 2, option.rect.center().y() - kStarSide / 2,
                         kStarSide, kStarSide);
        favouriteStarIcon(favourite, kStarSide)
            .paint(painter, star, Qt::AlignCenter, offered(index) ? QIcon::Normal : QIcon::Disabled);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return size.expandedTo(QSize(kStarSide + 12, kStarSide + 4));
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!index.parent().isValid()) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press is only taken as handled and the mark changes on the release. Otherwise
            // one click could change it twice.
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the cell leaves the mark alone, so a click can be abandoned by
            // moving away.
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            // The greyed star takes the click without changing anything.
            if (!offered(index)) return true;
            const bool favourite = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // Only the model is changed here. The outline's itemChanged signal then brings the
            // change to CustomSettingWndController::itemChanged(), which passes it on to the
            // settings.
            return model->setData(index, favourite ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        default:
            return false;
        }
    }
};

} // namespace

CustomOutline::CustomOutline(CustomSettingWndController* owner) : QTreeWidget(owner), m_owner(owner) {
    setObjectName("outlineView");
    setColumnCount(2);
    setItemDelegateForColumn(1, new FavouriteStarDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    // The invisible root takes no drops, so an application row cannot land beside the group
    // headings.
    invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The last section would otherwise stretch and take over the fixed width of the star column,
    // which is 16 + 24 = 40.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, kStarSide + 24);
}

// Only this outline's own rows are taken (the drop itself decides whether the place is allowed).
void CustomOutline::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(model()->mimeTypes().value(0)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class runs first for its own drag handling and may refuse the place. The event is
// accepted again afterwards, so that the drop arrives and dropEvent() can judge the position
// itself.
void CustomOutline::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event);
    if (event->mimeData()->hasFormat(model()->mimeTypes().value(0))) event->acceptProposedAction();
}

void CustomOutline::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* leaf = currentItem();
    // The row is moved by moveLeaf(), not by Qt. If the drag ended as a move, the view that
    // started it would remove the dragged row afterwards, so the action is set to "ignore" before
    // the event is accepted.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // With single selection the dragged row is the current one. Group headings are not moved.
    if (!leaf || !leaf->parent()) return;
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(at);
    // Only a point between two application rows is a place; onto a row or a group row is none.
    if (!target || !target->parent()) return;
    const QRect rect = visualItemRect(target);
    // The upper and lower quarter of a row count as the gap beside it, at least two pixels each.
    // In a row 20 high, the first five pixels mean "before", the last five "after" and the ten
    // between are no place.
    const int margin = qMax(2, rect.height() / 4);
    const bool above = at.y() - rect.top() < margin;
    const bool below = rect.bottom() - at.y() < margin;
    if (!above && !below) return;
    QTreeWidgetItem* group = target->parent();
    // This index still counts the dragged row; moveLeaf() corrects it when the row comes from
    // further up.
    const int row = group->indexOfChild(target) + (below ? 1 : 0);
    m_owner->moveLeaf(leaf, group, row);
}

// ---- wait sheet

QVWaitingWC::QVWaitingWC(QWidget* window) : QWidget(window) {
    setObjectName("QVWaitingWC");
    // Mouse events that the sheet does not handle stop here instead of passing to the window
    // beneath, which is what keeps the user from working in it.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* progressIndicator = new QProgressBar(this);
    progressIndicator->setObjectName("progressIndicator");
    progressIndicator->setRange(0, 0); // running, without a measure
    progressIndicator->setTextVisible(false);
    progressIndicator->setFixedWidth(160);
    layout->addStretch();
    layout->addWidget(progressIndicator, 0, Qt::AlignCenter);
    layout->addStretch();
    setGeometry(window->rect());
    // The sheet is no part of a layout, so it watches the window's resize events to go on covering
    // it.
    window->installEventFilter(this);
}

bool QVWaitingWC::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The resize is only observed and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void QVWaitingWC::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor veil = palette().color(QPalette::Window);
    veil.setAlpha(160);
    p.fillRect(rect(), veil);
}

void QVWaitingWC::keyPressEvent(QKeyEvent* event) {
    // Keys go nowhere while the work runs.
    event->accept();
}

// ---- settings window

CustomSettingWndController::CustomSettingWndController() {
    setObjectName("CustomizeSettingWindow");
    setWindowTitle(localizedText("IDS_TITLE"));
    // The object outlives its closing; its owner may show it again or read its state.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* appList = new QGroupBox(localizedText("IDS_BOX_APPLIST"), this);
    auto* appListLayout = new QVBoxLayout(appList);
    appListLayout->addWidget(new QLabel(localizedText("IDS_DES_APPLIST"), appList));
    m_outline = new CustomOutline(this);
    appListLayout->addWidget(m_outline);
    m_AddFrontCheckBox = new QCheckBox(localizedText("IDS_BTN_ADDORDER"), appList);
    m_AddFrontCheckBox->setObjectName("m_AddFrontCheckBox");
    m_btnAddOrRemove = new QPushButton(localizedText("IDS_BTN_ADDREMOVE"), appList);
    m_btnAddOrRemove->setObjectName("m_btnAddOrRemove");
    auto* row = new QHBoxLayout;
    row->addWidget(m_AddFrontCheckBox);
    row->addStretch();
    row->addWidget(m_btnAddOrRemove);
    appListLayout->addLayout(row);
    layout->addWidget(appList);
    auto* appSet = new QGroupBox(localizedText("IDS_BOX_APPSET"), this);
    auto* appSetLayout = new QVBoxLayout(appSet);
    appSetLayout->addWidget(new QLabel(localizedText("IDS_DES_APPSET"), appSet));
    m_btnProfile = new QCheckBox(localizedText("IDS_BTN_PRPFILE"), appSet);
    m_btnProfile->setObjectName("m_btnProfile");
    m_btnSaveFolder = new QCheckBox(localizedText("IDS_BTN_SAVEFOLDER"), appSet);
    m_btnSaveFolder->setObjectName("m_btnSaveFolder");
    m_btnIsDelete = new QCheckBox(localizedText("IDS_BTN_ISDELETEFILE"), appSet);
    m_btnIsDelete->setObjectName("m_btnIsDelete");
    for (QCheckBox* box : {m_btnProfile, m_btnSaveFolder, m_btnIsDelete})
        appSetLayout->addWidget(box);
    layout->addWidget(appSet);
    auto* reset = new QGroupBox(localizedText("IDS_BOX_RESET"), this);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(new QLabel(localizedText("IDS_DES_RESET_APP"), reset));
    m_btnDefaultSetting = new QPushButton(localizedText("IDS_BTN_RESET_APP"), reset);
    m_btnDefaultSetting->setObjectName("m_btnDefaultSetting");
    resetLayout->addWidget(m_btnDefaultSetting);
    layout->addWidget(reset);
    m_btnHelp = new QPushButton(localizedText("?"), this);
    m_btnHelp->setObjectName("m_btnHelp");
    layout->addWidget(m_btnHelp, 0, Qt::AlignLeft);
    resize(520, 640);

    // The outline's and the check boxes' changes go straight to the settings library; the file is
    // written later by saveConfig(). Filling the controls must therefore not look like a user's
    // change: createItemList() sets m_building and readConfig() blocks the boxes' signals.
    connect(m_outline, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { itemChanged(item, column); });
    connect(m_AddFrontCheckBox, &QCheckBox::toggled, this, [](bool on) { setAddFront(on); });
    connect(m_btnProfile, &QCheckBox::toggled, this, [](bool on) { setCreateProfile(on); });
    connect(m_btnSaveFolder, &QCheckBox::toggled, this, [](bool on) { setShowFolder(on); });
    connect(m_btnIsDelete, &QCheckBox::toggled, this, [](bool on) { setDeleteScanFiles(on); });
    connect(m_btnAddOrRemove, &QPushButton::clicked, this, [this] { addOrRemoveAction(); });
    connect(m_btnDefaultSetting, &QPushButton::clicked, this, [this] { defaultSettingAction(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [] {
        OpenUrlInBrowser(runParameters().deviceType, "ope_basic_zereverer", false, "ope_basic_zereverer_01");
    });
}

CustomSettingWndController::~CustomSettingWndController() {
    // The list window is not a child widget of this one, so Qt would not delete it along with it.
    delete m_appListWndController;
    // A caller's window disabled by openWindow() must not stay disabled when this one is destroyed
    // without having been closed.
    if (m_mainWndController) m_mainWndController->setEnabled(true);
}

int CustomSettingWndController::openWindow(QWidget* caller) {
    // Over the caller's window, or in the middle of the screen.
    const QWidget* over = caller && n_fromWnd != 1 ? caller->window() : nullptr;
    const QRect area =
        over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect(QPoint(), size()));
    // Puts the middle of this window on the middle of the area.
    move(area.center() - rect().center());
    // Only the opening for a manager's window locks that window. It is remembered, so that
    // closing, a failed opening or the destructor can release it.
    if (n_fromWnd == 2 && caller) {
        m_mainWndController = caller->window();
        m_mainWndController->setEnabled(false);
    }
    show();
    // While this is set, closing the window saves the settings. It is taken back on failure, so
    // that settings that were not read are not written.
    m_open = true;
    const int code = readConfig(false);
    if (code != 0) {
        // Undoes the opening completely before the message: the window is hidden and the caller
        // enabled again. The message then stands alone, and the code goes back to the caller as
        // well.
        hide();
        m_open = false;
        if (m_mainWndController) m_mainWndController->setEnabled(true);
        m_mainWndController = nullptr;
        MsgAlert(nullptr, "OpenWndMsgTitle", "OpenWndMsgContext", unsigned(code));
        QVLOG_ERROR("Failed to open customize window.");
    }
    return code;
}

// Reads the settings and fills the window. With restore, the first reading is followed by emptying
// the application and favourite lists and a second reading in restore mode. On an error the
// controls keep what they showed before.
int CustomSettingWndController::readConfig(bool restore) {
    unsigned char addOrder = 1;
    int code = initAppData(&addOrder, false, runParameters().runMode);
    if (code == 0 && restore) {
        g_arrAppList.clear();
        g_arrFavoriteList.clear();
        code = initAppData(&addOrder, true, runParameters().runMode);
        if (code == 0) resetRecommendAppLists();
    }
    if (code != 0) {
        QVLOG_ERROR("initAppData method run failed.");
        return code;
    }
    createItemList();
    // Setting the boxes would otherwise raise their toggled signals and write the values just read
    // back to the settings. The blockers end with the function.
    const QSignalBlocker b1(m_AddFrontCheckBox), b2(m_btnProfile), b3(m_btnSaveFolder), b4(m_btnIsDelete);
    m_AddFrontCheckBox->setChecked(addOrder);
    m_btnProfile->setChecked(isCreateProfile());
    m_btnSaveFolder->setChecked(isShowSaveFolder());
    m_btnIsDelete->setChecked(isDeleteScanFiles());
    return 0;
}

// Ends a round of work with the settings: releaseAppData() follows even a failed save. Whoever
// goes on using the window afterwards needs readConfig() first, as reloadTableData() does.
int CustomSettingWndController::saveConfig() {
    const int code = saveQMSettingFile();
    if (code != 0) QVLOG_ERROR("saveQMSettingFile run failed");
    releaseAppData();
    return code;
}

void CustomSettingWndController::createItemList() {
    // Every setCheckState() and setData() below raises itemChanged; the flag makes the handler
    // ignore them.
    m_building = true;
    m_outline->clear();
    // A copy: removing and moving groups below changes only what is shown, not the library's own
    // list.
    m_groups = g_arrGroupList;
    // The accounting service's group: first for the one device that offers it, otherwise without
    // the accounting send-to program.
    const bool accounting = runParameters().aeDevice == 1 && runParameters().deviceType == 51;
    if (m_groups.size() > 6) {
        QVariantMap group = m_groups.at(6).toMap();
        QVariantList apps = group.value("AppList").toList();
        // The seventh group can hold two entries for the same service, and one of them is always
        // taken out: the online entry where the accounting device is used, the bridge program
        // everywhere else. Only the first match is removed, which also ends the loop before the
        // changed list is read again.
        const QString drop = accounting ? QString("QuickBooks Online") : QString("jp.co.quelt.QBOBridge");
        for (qsizetype i = 0; i < apps.size(); ++i)
            if (apps.at(i).toMap().value("Application Bundle").toString() == drop) {
                apps.removeAt(i);
                break;
            }
        group.insert("AppList", apps);
        m_groups[6] = group;
        if (accounting) m_groups.move(6, 0);
    }
    QTreeWidgetItem* first = nullptr;
    for (const QVariant& g : m_groups) {
        const QVariantMap groupInfo = g.toMap();
        const QQMGroupInfo group = QQMGroupInfo::initWithGroupInfo(groupInfo);
        // Groups without applications and the group with index 0 get no heading.
        if (group.ToolsList.isEmpty() || group.GroupIndex == 0) continue;
        auto* node = new QTreeWidgetItem(m_outline, {group.GroupName});
        // A heading cannot be selected or dragged, but it takes drops, so that its rows can be
        // rearranged.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        node->setData(0, kGroupRole, group.GroupIndex);
        for (const QVariant& e : group.ToolsList) {
            const QVariantMap entry = e.toMap();
            auto* leaf = new QTreeWidgetItem(node, {labelOf(entry), QString()});
            leaf->setToolTip(0, labelOf(entry));
            // A row can be dragged but takes no drops itself, so no application can end up inside
            // another.
            leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                           Qt::ItemIsDragEnabled);
            leaf->setData(0, kEntryRole, entry);
            // The group index is kept on the row too, so that moveLeaf() can compare a row with
            // the group it is moved to.
            leaf->setData(0, kGroupRole, group.GroupIndex);
            const bool shown = getIntValueFromDict(entry, "Show app", 0) == 1;
            leaf->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
            leaf->setCheckState(1,
                                getIntValueFromDict(entry, "Favorite", 0) == 1 ? Qt::Checked : Qt::Unchecked);
            if (!first) first = leaf;
        }
    }
    m_outline->expandAll();
    // The first application and not the first heading, which cannot be selected.
    if (first) m_outline->setCurrentItem(first);
    m_building = false;
}

// Takes the user's change of a check box or star into the row's entry, hands the entry to the
// settings library and stores it back in the row. Group headings and changes made while the
// outline is built are ignored.
void CustomSettingWndController::itemChanged(QTreeWidgetItem* item, int column) {
    if (m_building || !item->parent()) return;
    QVariantMap entry = item->data(0, kEntryRole).toMap();
    if (column == 0) {
        const bool shown = item->checkState(0) == Qt::Checked;
        entry.insert("Show app", shown ? 1 : 0);
        setShowApp(entry);
        // The star beside it is greyed or offered with it.
        m_outline->viewport()->update();
    } else if (column == 1) {
        // The favourite mark is taken only for an application that is shown.
        if (getIntValueFromDict(entry, "Show app", 0) != 1) {
            // The click has already changed the mark, so it is set back to the entry's value, with
            // signals blocked so that this handler is not called again.
            const QSignalBlocker blocker(m_outline);
            item->setCheckState(1,
                                getIntValueFromDict(entry, "Favorite", 0) == 1 ? Qt::Checked : Qt::Unchecked);
            return;
        }
        entry.insert("Favorite", item->checkState(1) == Qt::Checked ? 1 : 0);
        setFavorite(entry);
    }
    // Storing the entry raises itemChanged as well; without the blocker the handler would call
    // itself.
    const QSignalBlocker blocker(m_outline);
    item->setData(0, kEntryRole, entry);
}

// Moves a row within its own group and answers false, with nothing changed, for any other target.
// The row index counts the group as it was before the move.
bool CustomSettingWndController::moveLeaf(QTreeWidgetItem* leaf, QTreeWidgetItem* targetGroup, int row) {
    if (!leaf || !leaf->parent() || !targetGroup || targetGroup->parent()) return false;
    if (targetGroup->data(0, kGroupRole) != leaf->data(0, kGroupRole)) return false;
    QTreeWidgetItem* group = leaf->parent();
    const int from = group->indexOfChild(leaf);
    if (from < 0) return false;
    m_building = true;
    group->takeChild(from);
    // Taking the row out shifts those below it up by one. A row moved from 1 to before 3 therefore
    // goes in at 2, while one moved from 3 to 1 goes in at 1. The bound uses the number of rows
    // after the removal.
    group->insertChild(qBound(0, from < row ? row - 1 : row, group->childCount()), leaf);
    m_building = false;
    QVariantList entries;
    for (int i = 0; i < group->childCount(); ++i)
        entries << group->child(i)->data(0, kEntryRole);
    // The library gets the group's complete entries in their new order, read back from the rows.
    refreshApplistAfterDrag(entries, group->data(0, kGroupRole).toInt());
    // Taking a row out of the tree makes another one current, so the moved row is selected again.
    m_outline->setCurrentItem(leaf);
    return true;
}

// Whether at least one application is chosen. This reads the library's list, which still holds the
// accounting entry that createItemList() leaves out. That entry is skipped by the same rule, or
// the window could close with nothing chosen that the user can see.
bool CustomSettingWndController::anythingShown() const {
    const bool accounting = runParameters().aeDevice == 1 && runParameters().deviceType == 51;
    for (const QVariant& g : g_arrGroupList)
        for (const QVariant& e : g.toMap().value("AppList").toList()) {
            const QVariantMap entry = e.toMap();
            if (getIntValueFromDict(entry, "Show app", 0) != 1) continue;
            const QString id = entry.value("Application Bundle").toString();
            if (id == "jp.co.quelt.QBOBridge" && !accounting) continue;
            if (id == "QuickBooks Online" && accounting) continue;
            return true;
        }
    return false;
}

bool CustomSettingWndController::isChildWindowOpenning() const {
    return m_appListWndController && m_appListWndController->isVisible();
}

// Covers the window while work runs; a second call changes nothing. The sheet takes the focus
// because it swallows the keys, which would otherwise still reach the controls.
void CustomSettingWndController::showWait() {
    if (m_waitingWC) return;
    m_waitingWC = new QVWaitingWC(this);
    m_waitingWC->raise();
    m_waitingWC->show();
    m_waitingWC->setFocus();
}

void CustomSettingWndController::closeWait() {
    delete m_waitingWC;
    // The sheet held the focus, so it has to be given back.
    m_outline->setFocus();
}

// The order of the tests matters. During the wait nothing closes; a window no longer open closes
// without saving; an open list window or an empty choice refuses. Only the empty choice is
// explained with a message.
void CustomSettingWndController::closeEvent(QCloseEvent* event) {
    if (isWaiting()) {
        event->ignore();
        return;
    }
    if (!m_open) {
        event->accept();
        return;
    }
    if (isChildWindowOpenning() || !anythingShown()) {
        if (!isChildWindowOpenning()) showSheet(this, "IDS_MSG_NOCHOOSE");
        event->ignore();
        return;
    }
    event->accept();
    closeWindow();
}

void CustomSettingWndController::keyPressEvent(QKeyEvent* event) {
    // Escape is handled here as a request to close. During the wait it goes to the base class like
    // any other key.
    if (event->key() != Qt::Key_Escape || isWaiting()) return QWidget::keyPressEvent(event);
    if (!anythingShown())
        showSheet(this, "IDS_MSG_NOCHOOSE");
    else
        closeWindow();
}

void CustomSettingWndController::closeWindow() {
    // closeWindow() can be reached by Escape and by the close event; only the first call saves and
    // announces.
    if (!m_open) return;
    // A failed save is only logged; the window closes all the same, so the caller is not left
    // locked.
    if (saveConfig() != 0) QVLOG_ERROR("saveConfig failed.");
    if (n_fromWnd == 2 && m_mainWndController) m_mainWndController->setEnabled(true);
    m_mainWndController = nullptr;
    m_open = false;
    hide();
    // The announcements come last, when the settings are saved, the window is hidden and m_open is
    // off, so a listener finds it closed.
    if (n_fromWnd == 1) NotificationCenter::defaultCenter().post(kCloseCustomizeWindow);
    // The list has a value only after reloadTableData(), that is once the list window was closed.
    // Without that there is nothing new for the manager's window and no notice.
    if (n_fromWnd == 2 && m_arrSendToManager)
        NotificationCenter::defaultCenter().post(kNotificationCloseCustomSettingWnd, nullptr,
                                                 {{QString::fromLatin1(kAppInfo), *m_arrSendToManager}});
}

void CustomSettingWndController::addOrRemoveAction() {
    // Saved before the list window opens, because closing that window makes reloadTableData() read
    // the settings afresh, and unsaved changes would be lost.
    if (saveConfig() != 0) QVLOG_ERROR("addOrRemoveAction [self saveConfig] failed");
    delete m_appListWndController;
    m_appListWndController = new CustomAppListWndController(this);
    // Fills the table from the stored list before the window is shown.
    m_appListWndController->readConfig(true);
    m_appListWndController->show();
}

// Called by the list window when it closes. The list is kept for the notice that closeWindow()
// posts, and the outline is built again, since the custom applications may have changed.
void CustomSettingWndController::reloadTableData(const QVariantList& list) {
    m_arrSendToManager = list;
    if (readConfig(false) != 0) QVLOG_ERROR("reloadTableData  [self readConfig:NO] failed");
}

void CustomSettingWndController::defaultSettingAction() {
    qv::appkit::Alert alert;
    alert.key = "SHEETWND_MESSAGE";
    alert.title = localizedText("QueltQvMon");
    alert.message = localizedText("SHEETWND_MESSAGE");
    alert.buttons = {localizedText("YES_BUTTON"), localizedText("NO_BUTTON")};
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [this](int button) {
        // Button 0 is "Yes", the first of the list above. The wait is tested again because the
        // answer comes later than the click that opened the sheet.
        if (button != 0 || isWaiting()) return;
        // The settings library's lists are reset on a thread of its own while the wait sheet keeps
        // the window from touching them; the window reads them again when it is done.
        showWait();
        // The thread works on the settings library alone and touches no widget, since widgets
        // belong to the main thread. It saves and releases its data before it ends, so the reading
        // afterwards starts from the written file.
        QThread* worker = QThread::create([] {
            unsigned char addOrder = 1;
            initAppData(&addOrder, false, 0);
            setCreateProfile(true);
            setShowFolder(true);
            setDeleteScanFiles(false);
            saveQMSettingFile();
            releaseAppData();
        });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // With the window as context, this runs in the window's thread, and not at all if the
        // window has been destroyed meanwhile.
        connect(worker, &QThread::finished, this, [this] {
            const int code = readConfig(true);
            // The sheet stays until the outline is filled again, and goes also after an error,
            // which would otherwise leave the window locked.
            closeWait();
            if (code != 0) {
                QVLOG_ERROR("SettingWnd:defaultSetting failed.");
                MsgAlert(this, "QueltQvMon", "OpenWndMsgContext", unsigned(code));
                return;
            }
            if (QTreeWidgetItem* top = m_outline->topLevelItem(0)) {
                m_outline->scrollToItem(top);
                // The row below the first heading is its first application, as all groups are
                // expanded.
                if (QTreeWidgetItem* first = m_outline->itemBelow(top)) m_outline->setCurrentItem(first);
            }
        });
        worker->start();
    });
}

// ---- custom-application list

CustomAppListWndController::CustomAppListWndController(CustomSettingWndController* opener)
    : m_opener(opener) {
    setObjectName("AppListWindow");
    setWindowTitle(localizedText("AppListWindow"));
    auto* layout = new QVBoxLayout(this);
    m_tblApp = new QTableWidget(0, 3, this);
    m_tblApp->setObjectName("m_tblApp");
    m_tblApp->setHorizontalHeaderLabels({localizedText("Application Name"),
                                         localizedText("Application Description"),
                                         localizedText("Application Location")});
    m_tblApp->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblApp->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells are for reading only; entries change through the add window, which checks them.
    m_tblApp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblApp->horizontalHeader()->setStretchLastSection(true);
    m_tblApp->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(m_tblApp);
    auto* buttons = new QHBoxLayout;
    m_btnAdd = new QPushButton(localizedText("IDS_BTN_ADD"), this);
    m_btnAdd->setObjectName("m_btnAdd");
    m_btnEdit = new QPushButton(localizedText("IDS_BTN_EDIT"), this);
    m_btnEdit->setObjectName("m_btnEdit");
    m_btnDel = new QPushButton(localizedText("IDS_BTN_DEL"), this);
    m_btnDel->setObjectName("m_btnDel");
    for (QPushButton* b : {m_btnAdd, m_btnEdit, m_btnDel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(560, 360);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addAction(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { editAction(); });
    connect(m_btnDel, &QPushButton::clicked, this, [this] { removeAction(); });
    // Editing and deleting need a chosen row, so their buttons follow the selection.
    connect(m_tblApp, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool selected = !m_tblApp->selectedItems().isEmpty();
        m_btnEdit->setEnabled(selected);
        m_btnDel->setEnabled(selected);
    });
}

// With reload the working list is read from the settings again and unsaved changes are dropped.
// Without it the table is only drawn anew from the working list, as after an add, an edit or a
// deletion.
int CustomAppListWndController::readConfig(bool reload) {
    if (reload) {
        m_arrAppList.clear();
        if (initAppListData(m_arrAppList) != 0) {
            QVLOG_ERROR("initAppListData(m_arrAppList) failed");
            return -1;
        }
    }
    // The table's signals are blocked while it is filled, so the selection handler does not run;
    // the buttons are set by hand below.
    const QSignalBlocker blocker(m_tblApp);
    m_tblApp->setRowCount(int(m_arrAppList.size()));
    const char* keys[] = {"Application Name", "Application Description", "Application Location"};
    for (int r = 0; r < m_arrAppList.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            QString text = m_arrAppList.at(r).toMap().value(keys[c]).toString();
            // A path reads left to right also in a right-to-left window.
            if (c == 2) text.prepend(QChar(0x200E));
            m_tblApp->setItem(r, c, new QTableWidgetItem(text));
        }
    m_tblApp->clearSelection();
    // The row to select after filling. Adding to three entries sets the index to 3: once the
    // dialog is accepted there are four and the new one is selected. An index of -1 or past the
    // end selects nothing.
    if (m_TabelViewChangeIndex < 0 || m_TabelViewChangeIndex >= m_arrAppList.size()) {
        m_btnEdit->setEnabled(false);
        m_btnDel->setEnabled(false);
    } else {
        m_tblApp->selectRow(m_TabelViewChangeIndex);
        m_btnEdit->setEnabled(true);
        m_btnDel->setEnabled(true);
    }
    m_btnAdd->setEnabled(m_arrAppList.size() != kMaxCustomApps);
    return 0;
}

bool CustomAppListWndController::addWindowOpen() const {
    return m_addAppWindowController && m_addAppWindowController->isVisible();
}

// Opens the dialog for one entry, counted from 1, and only one at a time. open() returns at once;
// the dialog writes into the working list itself before it is accepted, so the table only has to
// be redrawn.
void CustomAppListWndController::openAddWindow(int number) {
    if (addWindowOpen()) return;
    m_addAppWindowController = new CustomAddAppWndController(this, number);
    m_addAppWindowController->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_addAppWindowController, &QDialog::accepted, this, [this] { readConfig(false); });
    m_addAppWindowController->open();
}

void CustomAppListWndController::addAction() {
    m_TabelViewChangeIndex = int(m_arrAppList.size());
    // A number one past the end stands for a new entry: with three entries the dialog gets 4.
    if (m_arrAppList.size() <= kMaxCustomApps - 1) openAddWindow(int(m_arrAppList.size()) + 1);
}

void CustomAppListWndController::editAction() {
    const int row = m_tblApp->currentRow();
    m_TabelViewChangeIndex = row;
    // Table rows count from 0 and entries from 1.
    if (row >= 0 && !m_tblApp->selectedItems().isEmpty()) openAddWindow(row + 1);
}

void CustomAppListWndController::removeAction() {
    const int row = m_tblApp->currentRow();
    if (row < 0) return;
    qv::appkit::Alert alert;
    alert.key = "ApplicationDelDlg1Msg1";
    alert.title = localizedText("QueltQvMon");
    alert.message = localizedText("ApplicationDelStartSign") +
                    m_arrAppList.at(row).toMap().value("Application Name").toString() +
                    localizedText("ApplicationDelDlg1Msg1");
    alert.informative = localizedText("ApplicationDelDlg1Msg2");
    alert.buttons = {localizedText("Yes"), localizedText("No")};
    // "No" is the default button, so pressing Return does not delete.
    alert.defaultButton = 1;
    // The row is captured when the question is asked, so a later change of the selection does not
    // change which entry is deleted.
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [this, row](int button) {
        if (button != 0) return;
        if (const int code = DeleteAppListItem(row, m_arrAppList); code != 0) {
            MsgAlert(this, "AppRemoveSheetMsgTitle2", "OpenWndMsgContext", unsigned(code));
            return;
        }
        // Nothing is selected after a deletion. The change is only in the working list until
        // closeAction() saves it.
        m_TabelViewChangeIndex = -1;
        readConfig(false);
    });
}

// Saves the working list, hides the window and passes the list to the settings window. Saving
// comes first because it also cleans the list, and the opener then gets the same entries that were
// written. A failed save is only logged.
void CustomAppListWndController::closeAction() {
    if (addWindowOpen()) return;
    if (saveAppListWndConfig(m_arrAppList) != 0)
        QVLOG_ERROR("AppList closeAction saveAppListWndConfig failed");
    m_TabelViewChangeIndex = -1;
    hide();
    if (m_opener) m_opener->reloadTableData(m_arrAppList);
}

void CustomAppListWndController::closeEvent(QCloseEvent* event) {
    // While the add window is open the list may still change, so closing is refused.
    if (addWindowOpen()) {
        event->ignore();
        return;
    }
    closeAction();
    event->accept();
}

// ---- add-application window

CustomAddAppWndController::CustomAddAppWndController(CustomAppListWndController* list, int number)
    : QDialog(list), m_appListWindow(list), m_appListItemIndex(number) {
    setObjectName("AddAppWindow");
    setWindowTitle(localizedText("AddAppWindow"));
    auto* form = new QFormLayout(this);
    m_txtAppName = new QLineEdit(this);
    m_txtAppName->setObjectName("m_txtAppName");
    // The field is the validator's parent and deletes it. The location field has no such
    // formatter; its text is checked when it is tested or saved.
    m_txtAppName->setValidator(new CustomTextFormatter(kAppNameLimit, m_txtAppName));
    m_txtAppLocal = new QLineEdit(this);
    m_txtAppLocal->setObjectName("m_txtAppLocal");
    m_txtAppDescription = new QLineEdit(this);
    m_txtAppDescription->setObjectName("m_txtAppDescription");
    m_txtAppDescription->setValidator(new CustomTextFormatter(kAppDescriptionLimit, m_txtAppDescription));
    m_btnAppSupportPDF = new QCheckBox(localizedText("FormatPDF"), this);
    m_btnAppSupportPDF->setObjectName("m_btnAppSupportPDF");
    m_btnAppSupportJPEG = new QCheckBox(localizedText("FormatJPEG"), this);
    m_btnAppSupportJPEG->setObjectName("m_btnAppSupportJPEG");
    m_btnBrowse = new QPushButton(localizedText("AppBrowseButton"), this);
    m_btnBrowse->setObjectName("m_btnBrowse");
    m_btnTestPDF = new QPushButton(localizedText("AppTestButton"), this);
    m_btnTestPDF->setObjectName("m_btnTestPDF");
    m_btnTestJPEG = new QPushButton(localizedText("AppTestButton"), this);
    m_btnTestJPEG->setObjectName("m_btnTestJPEG");
    m_btnHelp = new QPushButton(localizedText("?"), this);
    m_btnHelp->setObjectName("m_btnHelp");
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(m_txtAppLocal, 1);
    locationRow->addWidget(m_btnBrowse);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(m_btnAppSupportPDF);
    pdfRow->addStretch(1);
    pdfRow->addWidget(m_btnTestPDF);
    auto* jpegRow = new QHBoxLayout;
    jpegRow->addWidget(m_btnAppSupportJPEG);
    jpegRow->addStretch(1);
    jpegRow->addWidget(m_btnTestJPEG);
    form->addRow(localizedText("Application Name"), m_txtAppName);
    form->addRow(localizedText("Application Location"), locationRow);
    form->addRow(localizedText("Application Description"), m_txtAppDescription);
    form->addRow(pdfRow);
    form->addRow(jpegRow);
    auto* ok = new QPushButton(localizedText("OK_BUTTON"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(localizedText("CANCEL_BUTTON"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_btnHelp);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(ok);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, [this] { okAction(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { browserAction(); });
    connect(m_btnTestPDF, &QPushButton::clicked, this, [this] { supportTestAction(1); });
    connect(m_btnTestJPEG, &QPushButton::clicked, this, [this] { supportTestAction(2); });
    connect(m_btnAppSupportPDF, &QCheckBox::toggled, this, [this] { updateTestButtons(); });
    connect(m_btnAppSupportJPEG, &QCheckBox::toggled, this, [this] { updateTestButtons(); });
    connect(m_btnHelp, &QPushButton::clicked, this,
            [] { locateHelpPage(localizedText("AppAddURL"), QString()); });

    const QVariantList& working = list->workingList();
    // A number past the end of the working list means a new entry, which starts with the standard
    // name and both formats.
    if (working.size() < number) {
        m_txtAppName->setText(localizedText("NewApplicationName"));
        m_btnAppSupportPDF->setChecked(true);
        m_btnAppSupportJPEG->setChecked(true);
    } else {
        const QVariantMap entry = working.at(number - 1).toMap();
        m_txtAppName->setText(entry.value("Application Name").toString());
        m_txtAppLocal->setText(entry.value("Application Location").toString());
        m_txtAppDescription->setText(entry.value("Application Description").toString());
        // The counterpart of the coding in saveConfig(): 0 is both formats, 1 PDF alone and 2 JPEG
        // alone. A value of 1 checks PDF (1 is not 2) and leaves JPEG unchecked; an entry without
        // a value reads as 0, so both are checked.
        const int format = entry.value("Support Format").toInt();
        m_btnAppSupportPDF->setChecked(format != 2);
        m_btnAppSupportJPEG->setChecked(format != 1);
    }
    // A box that was never checked raises no toggled signal, so its test button would stay enabled
    // without this call.
    updateTestButtons();
}

void CustomAddAppWndController::updateTestButtons() {
    m_btnTestPDF->setEnabled(m_btnAppSupportPDF->isChecked());
    m_btnTestJPEG->setEnabled(m_btnAppSupportJPEG->isChecked());
}

void CustomAddAppWndController::browserAction() {
    auto* dialog = new QFileDialog(this, localizedText("AddAppWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("browserPanel");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, localizedText("ChooseButtonTitle"));
    // Desktop entries first: where the installed applications are listed.
    for (const std::string& data : qv::paths::dataDirs())
        if (QFileInfo(QString::fromStdString(data) + "/applications").isDir()) {
            dialog->setDirectory(QString::fromStdString(data) + "/applications");
            // The first data folder that has an "applications" folder wins.
            break;
        }
    dialog->setWindowModality(Qt::WindowModal);
    // The choice only fills the field; it is checked later like a typed path.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { m_txtAppLocal->setText(path); });
    dialog->open();
}

void CustomAddAppWndController::supportTestAction(int fileType) {
    const QString location = m_txtAppLocal->text().trimmed();
    if (!isValidAppLocation(location)) {
        if (m_appListWindow) m_appListWindow->activateWindow();
        return;
    }
    // Kept for openSampleWith(), which chooses its file filter by it once the sheet has been
    // answered.
    m_iTestFileType = fileType;
    if (!isTestSheetWanted()) {
        openSampleWith(location);
        return;
    }
    const QString format = localizedText(fileType == 1 ? "FormatPDF" : "FormatJPEG");
    // Made without a parent, because the alert shows it as its accessory. It is deleted once the
    // answer has been read.
    auto* doNotShow = new QCheckBox(localizedText("SheetWindowCheckBoxText"));
    doNotShow->setObjectName("m_btnButton4");
    qv::appkit::Alert alert;
    alert.key = "AppTestSheetMsg";
    alert.title = localizedText("QueltQvMon");
    alert.message = localizedText("AppTestSheetMsg").replace("%@", format);
    alert.buttons = {localizedText("OK_BUTTON"), localizedText("CANCEL_BUTTON")};
    alert.defaultButton = 1;
    alert.escapeButton = 1;
    alert.accessory = doNotShow;
    // This dialog deletes itself when closed, and the answer may come after that. The pointer is
    // then null and the callback does nothing.
    QPointer<CustomAddAppWndController> self(this);
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [self, doNotShow, location](int button) {
        if (!self) return;
        const bool stop = button != 0;
        // "Do not show again" counts only together with OK; cancelling saves nothing and opens no
        // sample.
        if (!stop) saveTestSheetStatus(doNotShow->isChecked());
        doNotShow->deleteLater();
        if (!stop) self->openSampleWith(location);
    });
}

// Lets the user choose a sample file and hands it to the application under test. The location was
// checked by supportTestAction() and is captured, so later typing in the field does not change
// which program is started.
void CustomAddAppWndController::openSampleWith(const QString& location) {
    auto* dialog = new QFileDialog(this, localizedText("AddAppWindow"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("samplePanel");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, localizedText("OPEN_BUTTON"));
    dialog->setNameFilter(m_iTestFileType == 1
                              ? localizedText("FormatPDF") + " (*.pdf *.PDF)"
                              : localizedText("FormatJPEG") + " (*.jpg *.jpeg *.JPG *.JPEG)");
    const QString samples = QString::fromStdString(qv::paths::shareDir()) + "/Samples";
    // A missing sample folder is no error; the dialog then opens in its usual place.
    if (QFileInfo(samples).isDir())
        dialog->setDirectory(samples);
    else
        QVLOG_WARN("Samples folder doesn't exist");
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<CustomAddAppWndController> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self, location](const QString& file) {
        // The sample goes to the application as an argument, never through a shell.
        QString error;
        std::string workspaceError;
        // A desktop entry is not a program and goes through the workspace; any other location is
        // started directly, where 0 means that the launch failed.
        const bool opened = location.endsWith(".desktop")
                                ? qv::workspace::openWithApplication(location.toStdString(),
                                                                     {file.toStdString()}, &workspaceError)
                                : qv::launch::launch({QString(), location, {}, {}}, {file}, &error) != 0;
        // After a failure there is still nothing to show if the dialog has closed meanwhile.
        if (opened || !self) return;
        QVLOG_ERROR("The sample %s could not be opened with %s: %s %s", qUtf8Printable(file),
                    qUtf8Printable(location), qUtf8Printable(error), workspaceError.c_str());
        // The notice follows once the panel has gone.
        QTimer::singleShot(0, self, [self] {
            // Looked at again, since the window may close before the timer runs.
            if (self) showSheet(self, "AppSupportTestFailMsg");
        });
    });
    dialog->open();
}

// Only a stored 1 switches the sheet off. A missing value, or one that is no whole number, means
// it is still wanted.
bool isTestSheetWanted() {
    const qv::Defaults home(QString(qv::kSuitePrefix) + ".QuvindraDazuSetting");
    const auto status = qv::plist::variantAsInteger(home.value("TestSheetStatus"));
    return !status || *status != 1;
}

void saveTestSheetStatus(bool doNotShowAgain) {
    qv::Defaults home(QString(qv::kSuitePrefix) + ".QuvindraDazuSetting");
    if (!home.setValue("TestSheetStatus", doNotShowAgain ? 1 : 0)) {
        QVLOG_ERROR("saveConfig CFPreferencesAppSynchronize(pcfstrBundleID) failed");
        // After a failed write the value is set back to 0, so the sheet goes on appearing.
        home.setValue("TestSheetStatus", 0);
    }
}

// Checks the fields and puts the entry into the list window's working list. The result is 0,
// kInvalidInput after a message to the user, or the error of setAppListArray().
unsigned CustomAddAppWndController::saveConfig() {
    // Cut first and trimmed afterwards, so the name has at most 62 characters and no blank at
    // either end, even when the cut falls behind a blank.
    const QString name = m_txtAppName->text().left(kAppNameLimit).trimmed();
    const QString location = m_txtAppLocal->text().trimmed();
    const QString description = m_txtAppDescription->text().left(kAppDescriptionLimit).trimmed();
    const char* problem = nullptr;
    // The fields are tested in this order and only the first problem is reported, so the user sees
    // one message at a time.
    if (name.isEmpty())
        problem = "AppInvalidName";
    else if (!isValidAppLocation(location))
        problem = "AppInvalidLocation";
    else if (!m_btnAppSupportPDF->isChecked() && !m_btnAppSupportJPEG->isChecked())
        problem = "AppInvalidSupportFormat";
    if (problem) {
        showSheet(this, problem);
        return kInvalidInput;
    }
    // Both formats give 0, PDF alone 1 and JPEG alone 2. Neither cannot occur here, since it was
    // refused above.
    const int format = m_btnAppSupportPDF->isChecked() && m_btnAppSupportJPEG->isChecked() ? 0
                       : m_btnAppSupportPDF->isChecked()                                   ? 1
                                                                                           : 2;
    // The change is made on a copy, so the working list stays as it was if setAppListArray()
    // fails.
    QVariantList copy = m_appListWindow->workingList();
    if (const int err = setAppListArray(m_appListItemIndex, name, location, description, format, copy);
        err != 0) {
        QVLOG_ERROR("AddAppWnd saveConfig, setAppListArray failed.");
        return unsigned(err);
    }
    // From here the list window sees the entry. It reaches the stored settings only when that
    // window closes.
    m_appListWindow->workingList() = copy;
    return 0;
}

// Invalid input keeps the dialog open for correction. Success accepts it, which makes the list
// window redraw its table; any other error closes it as if cancelled.
void CustomAddAppWndController::okAction() {
    const unsigned code = saveConfig();
    if (code == kInvalidInput) return;
    if (code == 0)
        accept();
    else
        reject();
}

} // namespace qv::customize
