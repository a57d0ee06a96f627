/*
 * Shows the list of applications in a settings page and lets the user open the settings of the
 * selected one or start the window for a custom application. A state change reaches updateOnMain,
 * which stores the extension and custom lists and has updateAppList rebuild applist and the table
 * rows in the same order, so a row number is an index into both. The selection decides whether the
 * settings button is enabled. onSettingApp hands the chosen application to appSettingCtl, whose
 * delegate is this view: settingOpen and settingClose cover and uncover the host window, and
 * writeSettingBack dispatches changed settings.
 */
#include "qv/preferences/controller/QVApplicationSettingViewController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "dazu/common/QVCoverView.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QToolBar>
#include <QWindow>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVDisplayAppObject;
using qv::strings::localizedString;

namespace {

constexpr int kPageWidth = 600;
constexpr int kRowHeight = 30;

// Gives nullopt when the slice is not a map, so callers have to test the result before they use
// it.
std::optional<QVComSetting> commonIn(const QVariant& slice) {
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// A missing key or a value of another type reads as an empty map, which lets settingButtonEnabled
// chain its lookups without a check at each level.
QVariantMap dictionaryAt(const QVariantMap& m, const QString& key) {
    const QVariant v = m.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// Takes a stored string and nothing else: the number 5 gives an empty string and is not converted
// to "5".
QString textAt(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// QFileInfo::exists accepts directories too, so a bundle that is a folder counts as present.
bool fileAt(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

QVApplicationSettingViewController::QVApplicationSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("applicationSettingView"));
    resize(kPageWidth, 400);
    txtAppTitle = new QLabel(localizedString("IDS_SETTING_TITLE_APPLIST"), this);
    txtAppTitle->setObjectName(QStringLiteral("txtAppTitle"));
    txtAppTitle->setGeometry(20, 16, kPageWidth - 40, 20);

    tableView = new qv::dazu::QVMaskTableView(this);
    tableView->setObjectName(QStringLiteral("QVPApplicationList"));
    tableView->setModel(&model_);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->horizontalHeader()->hide();
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->verticalHeader()->hide();
    tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tableView->setShowGrid(false);
    tableView->setIconSize(QSize(24, 24));
    tableView->setGeometry(20, 42, kPageWidth - 40, 300);

    btnAddOrRemoveCusApp = new QPushButton(localizedString("IDS_TITLE_APPADD"), this);
    btnAddOrRemoveCusApp->setObjectName(QStringLiteral("QVPApplicationBtnAddOrRemove"));
    const int addWidth = std::max(124, btnAddOrRemoveCusApp->sizeHint().width());
    // The right edge stays at x 352 and a long label grows to the left, which keeps the 8 pixel
    // gap to the settings button at 360. A size hint of 150 gives x 202; a hint of 90 is raised to
    // 124 and gives x 228.
    btnAddOrRemoveCusApp->setGeometry(352 - addWidth, 354, addWidth, 32);
    btnSettingApp = new QPushButton(localizedString("IDS_TITLE_SETTING"), this);
    btnSettingApp->setObjectName(QStringLiteral("QVPApplicationBtnSet"));
    btnSettingApp->setGeometry(360, 354, std::max(124, btnSettingApp->sizeHint().width()), 32);
    btnSettingApp->setEnabled(false);
    appSettingCtl.delegate = this;
    // Comes after the setGeometry calls, because those place the children by fixed left-to-right
    // coordinates.
    if (qv::appkit::isArabicOC()) mirrorForView(this);

    // setModel gives the view a new selection model, so this connection has to follow it. Setting
    // another model later would leave the slot connected to the old one.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QVApplicationSettingViewController::tableViewSelectionDidChange);
    connect(btnAddOrRemoveCusApp, &QPushButton::clicked, this,
            &QVApplicationSettingViewController::onAddOrRemoveCustomApp);
    connect(btnSettingApp, &QPushButton::clicked, this, &QVApplicationSettingViewController::onSettingApp);
    // Starting a running timer begins its 200 ms again, so a burst of focus changes ends in a
    // single makeSettingFront call.
    settingFront_.setSingleShot(true);
    settingFront_.setInterval(200);
    connect(&settingFront_, &QTimer::timeout, this, [this] { appSettingCtl.makeSettingFront(); });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &QVApplicationSettingViewController::windowDidBecomeKey);
}

// The body runs before the members are destroyed, so appSettingCtl no longer points at this view
// while the view is being taken apart.
QVApplicationSettingViewController::~QVApplicationSettingViewController() {
    appSettingCtl.delegate = nullptr;
}

// Returns a null pointer when nothing is selected or the row lies outside applist, so callers test
// the result before using it.
QSharedPointer<QVDisplayAppObject> QVApplicationSettingViewController::getSelectedApp() const {
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    const int row = rows.first().row();
    if (row < 0 || row >= applist.size()) return {};
    return applist[row];
}

// Replaces applist and the rows together and restores the selection by row number, not by the
// identity of the application.
void QVApplicationSettingViewController::updateAppList() {
    applist = qv::profiles::NSProfileMethods::shared().AppListAll2DisplayAppObject(
        getShowExtensionApp(extensionApplist), customApplist, getExtAppSettings(), false, {}, {});
    const bool arabic = qv::appkit::isArabicOC();
    {
        // While the rows are rebuilt, no selection signal may reach tableViewSelectionDidChange:
        // it would overwrite selectedRow, which is needed below to restore the selection.
        const QSignalBlocker quiet(tableView->selectionModel());
        model_.clear();
        for (const auto& app : applist) {
            auto* item = new QStandardItem(QIcon(app->ApplicationIcon), app->ApplicationName);
            item->setTextAlignment((arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // The name in full as the tool tip while the column cuts it.
            const int room = tableView->viewport()->width() - tableView->iconSize().width() - 12;
            // The room for the name is the viewport less the icon and 12 pixels: a viewport of 500
            // with 24 pixel icons leaves 464.
            if (tableView->fontMetrics().horizontalAdvance(app->ApplicationName) > room)
                item->setToolTip(app->ApplicationName);
            model_.appendRow(item);
        }
    }
    // selectedRow is left alone here, so a list that fills again later returns to that row if it
    // exists.
    if (applist.isEmpty()) {
        btnSettingApp->setEnabled(false);
        return;
    }
    // Clamps the remembered row to the new list: row 4 in a list of three becomes 2, and -1 (no
    // selection) becomes 0.
    if (selectedRow >= applist.size()) selectedRow = int(applist.size()) - 1;
    if (selectedRow < 0) selectedRow = 0;
    tableView->selectionModel()->select(model_.index(selectedRow, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tableView->setCurrentIndex(model_.index(selectedRow, 0));
    // Called directly so that the button is judged against the new applist, whether or not the
    // select call reported a change.
    tableViewSelectionDidChange();
}

// Checks run from exclusion to permission: a null application, the print-send launcher bundle and
// an AppSetting other than 1 are refused before any setting is looked up.
bool QVApplicationSettingViewController::settingButtonEnabled(const QVDisplayAppObject* app,
                                                              const QVariantMap& extAppSettings) {
    if (!app) return false;
    if (app->ApplicationBundle ==
        qv::profiles::rawString(qv::profiles::QVApplicationBundle::AppBundle_PrintSendLauncher))
        return false;
    if (app->AppSetting != 1) return false;
    // This command value enables the button at once, so such an application needs no entry in
    // extAppSettings.
    if (app->ApplicationCommand == 9999) return true;
    const QVariantMap info = dictionaryAt(extAppSettings, app->ApplicationBundle);
    // An entry qualifies through a SettingExe that exists, or through a Launch Bundle that exists
    // and has a non-empty BundleSetting. A Bundle without BundleSetting gives false.
    if (fileAt(textAt(dictionaryAt(info, QStringLiteral("Application")), "SettingExe"))) return true;
    const QVariantMap launch = dictionaryAt(info, QStringLiteral("Launch"));
    return fileAt(textAt(launch, "Bundle")) && !textAt(launch, "BundleSetting").isEmpty();
}

void QVApplicationSettingViewController::tableViewSelectionDidChange() {
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    selectedRow = rows.isEmpty() ? -1 : rows.first().row();
    const auto app = getSelectedApp();
    btnSettingApp->setEnabled(settingButtonEnabled(app.get(), getExtAppSettings()));
}

void QVApplicationSettingViewController::onAddOrRemoveCustomApp() {
    dispatchPreferenceAction(PreferencesMainActionCreator::showAddOrChangeCustomAppWindow(std::nullopt),
                             "onAddOrRemoveCustomApp(_:)");
}

// Reads the stored settings from the current state at the time of the click, because updateOnMain
// does not react when ExtensionAppSettingsforDazu alone changes. Without a selection, a state or a
// common part it does nothing.
void QVApplicationSettingViewController::onSettingApp() {
    const auto app = getSelectedApp();
    if (!app) return;
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return;
    const auto common = commonIn(state->value(QLatin1String(kPreferenceCommonKey)));
    if (!common) return;
    const QVariant info = getExtAppSettings().value(app->ApplicationBundle);
    const QVariant setting = common->ExtensionAppSettingsforDazu.value(app->ApplicationBundle);
    const int result = appSettingCtl.callSetting(
        *app, info.typeId() == QMetaType::QVariantMap ? info.toMap() : QVariantMap{}, QString(),
        setting.typeId() == QMetaType::QVariantMap ? setting.toMap() : QVariantMap{}, true, 5);
    if (result == 0) appSettingCtl.runModalForSettingWindow();
}

void QVApplicationSettingViewController::settingOpen() {
    coverWindow(true);
}

void QVApplicationSettingViewController::settingClose() {
    coverWindow(false);
}

// When the file yields no settings, nothing is dispatched and the stored settings stay as they
// are.
void QVApplicationSettingViewController::writeSettingBack(const QString& settingFile,
                                                          const QString& bundleID) {
    const auto settings = qv::profiles::QVAppSettingCtlBase::settingsWrittenBack(settingFile, bundleID);
    if (!settings) return;
    dispatchPreferenceAction(
        PreferencesMainActionCreator::changeExtensionAppSettingsforDazu(*settings, bundleID),
        "writeSettingBack(_:bundleID:)");
}

// Returns null when the host is not a QMainWindow or has no direct child toolbar of this name;
// coverWindow then covers the content alone.
QWidget* QVApplicationSettingViewController::getToolbarView() const {
    auto* main = qobject_cast<QMainWindow*>(window());
    if (!main || static_cast<const QWidget*>(main) == this) return nullptr;
    return main->findChild<QToolBar*>(QStringLiteral("_toolbarView"), Qt::FindDirectChildrenOnly);
}

// Each cover is created on first use and then reused: covering gives it a parent, uncovering takes
// the parent away.
void QVApplicationSettingViewController::coverWindow(bool isCover) {
    if (isCover) {
        QWidget* content = window() != this ? qv::dazu::windowContentView(window()) : nullptr;
        if (!coverView) coverView = new qv::dazu::QVCoverView(QRect());
        // A cover that already lies on this parent is left alone, so a repeated call changes
        // nothing. After a new setParent, show is needed because reparenting hides a widget.
        if (content && coverView->parentWidget() != content) {
            coverView->setParent(content);
            coverView->setGeometry(content->rect());
            coverView->show();
        }
        if (!toolbarCoverView) toolbarCoverView = new qv::dazu::QVCoverView(QRect());
        if (QWidget* toolbar = getToolbarView(); toolbar && toolbarCoverView->parentWidget() != toolbar) {
            toolbarCoverView->setParent(toolbar);
            toolbarCoverView->setGeometry(QRect(QPoint(0, 0), toolbar->size()));
            toolbarCoverView->show();
        }
    } else {
        for (qv::dazu::QVCoverView* cover : {coverView.data(), toolbarCoverView.data()})
            if (cover) {
                cover->hide();
                cover->setParent(nullptr);
            }
    }
    setCloseButtonEnabled(!isCover);
}

// The cover object outlives an uncover, so its parent, not the pointer alone, tells whether the
// window is covered.
bool QVApplicationSettingViewController::isCovered() const {
    return coverView && coverView->parentWidget();
}

void QVApplicationSettingViewController::setCloseButtonEnabled(bool enabled) {
    QWidget* w = window();
    if (!w || w == this) return;
    Qt::WindowFlags f = w->windowFlags();
    f.setFlag(Qt::CustomizeWindowHint, true);
    f.setFlag(Qt::WindowTitleHint, true);
    f.setFlag(Qt::WindowCloseButtonHint, enabled);
    // setWindowFlags hides the window. It is therefore skipped when the flags are already right,
    // and a window that was visible is shown again afterwards.
    if (f == w->windowFlags()) return;
    const bool shown = w->isVisible();
    w->setWindowFlags(f);
    if (shown) w->show();
}

// Receives focus changes of the whole application and reacts when the focus comes to this view's
// own window while it is covered, to bring the settings window forward again.
void QVApplicationSettingViewController::windowDidBecomeKey(QWindow* focused) {
    const QWindow* own = window() ? window()->windowHandle() : nullptr;
    if (focused != own || !isCovered()) return;
    settingFront_.start();
}

std::pair<QVariant, QVariant> QVApplicationSettingViewController::pickState(const QVariant& oldState,
                                                                            const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// Returns early when both application lists are unchanged, which spares a rebuild on unrelated
// state changes. If the new value has no common part, the table is rebuilt from the lists kept
// earlier.
void QVApplicationSettingViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    if (const auto now = commonIn(newValue)) {
        const auto before = commonIn(oldValue);
        if (before && before->ApplicationList == now->ApplicationList &&
            before->ExtensionAppList == now->ExtensionAppList)
            return;
        extensionApplist = now->ExtensionAppList;
        customApplist.clear();
        // Custom applications whose location no longer exists are left out of the table; the
        // stored list is not changed.
        for (const auto& app : now->ApplicationList)
            if (QFileInfo::exists(app.ApplicationLocation)) customApplist << app;
    }
    updateAppList();
}

} // namespace qv::preferences
