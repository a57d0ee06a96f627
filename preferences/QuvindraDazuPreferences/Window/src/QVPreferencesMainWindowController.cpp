#include "qv/preferences/window/QVPreferencesMainWindowController.h"

#include "qv/preferences/controller/QVApplicationSettingViewController.h"
#include "qv/preferences/controller/QVMultiTaxViewController.h"
#include "qv/preferences/controller/QVOCRSettingViewController.h"
#include "qv/preferences/controller/QVScannerSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/ScannerTypes.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVBasicSettingViewController.h"
#include "qv/preferences/window/QVPUserSettingViewController.h"
#include "qv/preferences/window/QVUserSupportSettingViewController.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/ProfileStore.h"

#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVProgressWndCtl.h"

#include "QVLog/QVLog.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::strings::localizedString;
namespace ID = PreferencesToolbarID;

namespace {

constexpr int kPageWidth = 600;
constexpr int kPendingPageHeight = 480;
constexpr int kUserSupportPageHeight = 160;
constexpr int kOcrPageHeight = 520;

// The window's close button hands the close to the controller; the window itself never closes.
class PreferencesMainWindow : public QMainWindow {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // Covered while a helper program runs, the window does not close.
        if (refuseClose && refuseClose()) return;
        if (onClose) onClose();
    }

    void changeEvent(QEvent* event) override {
        QMainWindow::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow() && onBecomeKey) onBecomeKey();
    }

public:
    std::function<bool()> refuseClose;
    std::function<void()> onBecomeKey;
};

// The helper programs' indices in the home application's list of running helpers.
constexpr int kWifiToolIndex = 3;
// A click on the covered window brings the running helper back to the front after this delay.
constexpr int kActivateDelayMs = 200;

struct ItemInfo {
    const char* identifier;
    const char* label;
    const char* toolTip;
    const char* titleKey; // null: the fixed "Data Sync"
};

constexpr ItemInfo kItems[] = {
    {ID::Basic, "IDS_SETTING_GENERAL", "IDS_SETTING_GENERAL_TOOLTIP", "IDS_SETTING_GENERAL"},
    {ID::Scanner, "IDS_SETTING_SCANNER", "IDS_SETTING_SCANNER_TOOLTIP", "IDS_SETTING_SCANNER"},
    {ID::OCR, "IDS_SETTING_OCR", "IDS_SETTING_OCR_TOOLTIP", "IDS_SETTING_OCR"},
    {ID::Application, "IDS_SETTING_APPLICATION", "IDS_SETTING_APPLICATION_TOOLTIP",
     "IDS_SETTING_APPLICATION"},
    {ID::Account, "IDS_SETTING_ACCOUNT", "IDS_SETTING_ACCOUNT_TOOLTIP", "IDS_SETTING_ACCOUNT"},
    {ID::UserSupport, "IDS_SETTING_USERSUPPORT", "IDS_SETTING_USERSUPPORT_TOOLTIP",
     "IDS_SETTING_USERSUPPORT"},
    {ID::DataSync, nullptr, "IDS_DATASYNC_TAB_TOOLTIP", nullptr},
};

const ItemInfo* itemInfo(const QString& identifier) {
    for (const ItemInfo& i : kItems)
        if (identifier == QLatin1String(i.identifier)) return &i;
    return nullptr;
}

QString titleOf(const ItemInfo& i) {
    return i.titleKey ? localizedString(i.titleKey) : QStringLiteral("Data Sync");
}

QStringList ids(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

QVPreferencesPendingPage::QVPreferencesPendingPage(const QString& name, int height, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    resize(kPageWidth, height);
    auto* layout = new QVBoxLayout(this);
    // The page's own settings are not in this version: the page says so rather than stand empty.
    auto* notice = new QLabel(localizedString("IDS_PREFERENCES_PAGE_NOT_AVAILABLE"), this);
    notice->setObjectName(QStringLiteral("pendingNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addStretch();
    layout->addWidget(notice);
    layout->addStretch();
}

QVPreferencesMainWindowController::QVPreferencesMainWindowController(PreferencesWindowEnvironment environment,
                                                                     QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
    auto* window = new PreferencesMainWindow;
    window->onClose = [this] {
        isFromResident = false;
        closePreWindow();
    };
    // The close path's two alerts: the version message, and the daemon's device-in-use error.
    showAlert = [](QWidget* on, const QString& key, std::function<void()> done) {
        using qv::profiles::QVProfileError;
        using qv::profiles::QVProfileMessage;
        if (key == QLatin1String("IDS_MSG_VERSIONERR")) {
            QVProfileMessage::showVersionMessage(on);
            return;
        }
        QVProfileError e;
        e.value = QVProfileError::QVManagerErrorCode::deviceInUseSyncErr;
        QVProfileMessage::showMessage(on, e, {}, QVProfileMessage::AlertStyle::Warning, [done](int) {
            if (done) done();
        });
    };
    window->refuseClose = [this] { return isCovered(); };
    window->onBecomeKey = [this] { windowDidBecomeKey(); };
    window->setObjectName(QStringLiteral("QPreferencesMainWnd"));
    window_ = window;
    content_ = new QWidget(window);
    window->setCentralWidget(content_);

    basicController = new QVBasicSettingViewController(content_);
    basicController->userVC->setVisible(!env_.managerInstalled);
    basicController->userVC->setCloudOffered(env_.cloudAvailable);
    scannerController = new QVScannerSettingViewController(content_);
    scannerController->onHeightChanged = [this] {
        if (current_ == scannerController) onClickScannerSetting();
    };
    ocrController = new QVOCRSettingViewController(env_.showAIControl, content_);
    ocrController->resize(kPageWidth, std::max(kOcrPageHeight, ocrController->sizeHint().height()));
    applicationController = new QVApplicationSettingViewController(content_);
    accountController =
        new QVPreferencesPendingPage(QStringLiteral("accountSettingView"), accountHeight(), content_);
    userSupportController = new QVUserSupportSettingViewController(content_);
    userSupportController->resize(kPageWidth, kUserSupportPageHeight);
    dataSyncSettingController =
        new QVPreferencesPendingPage(QStringLiteral("dataSyncSettingView"), kPendingPageHeight, content_);
    basicController->resize(kPageWidth, basicHeight());
    for (QWidget* page :
         {static_cast<QWidget*>(basicController), static_cast<QWidget*>(scannerController),
          static_cast<QWidget*>(ocrController), static_cast<QWidget*>(applicationController),
          static_cast<QWidget*>(accountController), static_cast<QWidget*>(userSupportController),
          static_cast<QWidget*>(dataSyncSettingController)})
        page->hide();

    // The toolbar list, decided once.
    if (env_.managerInstalled)
        allowed_ = ids({ID::Basic, ID::OCR, ID::Application, ID::UserSupport});
    else if (env_.customInstallAccountNoView || env_.cloudAvailable)
        allowed_ = ids({ID::Account, ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::UserSupport});
    else
        allowed_ = ids({ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::UserSupport});
    setToolbar();
    // A helper program started from the window covers it until the program ends.
    auto* helpers = new LaunchedHelperWatch(this);
    connect(helpers, &LaunchedHelperWatch::launched, this, [this] { setEnable(false); });
    connect(helpers, &LaunchedHelperWatch::ended, this,
            &QVPreferencesMainWindowController::noteApplicationTerminated);
    if (!env_.managerInstalled && env_.cloudAvailable)
        showPrefrencesWindow(4);
    else
        showPrefrencesWindow(0);
}

QVPreferencesMainWindowController::~QVPreferencesMainWindowController() {
    delete window_.data();
}

void QVPreferencesMainWindowController::setToolbar() {
    const QString selected = selectedItemIdentifier();
    if (toolbar_) {
        window_->removeToolBar(toolbar_);
        toolbar_->deleteLater();
    }
    toolbar_ = new QToolBar(window_);
    toolbar_->setObjectName(QStringLiteral("_toolbarView"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->toggleViewAction()->setVisible(false);
    group_ = new QActionGroup(toolbar_);
    group_->setExclusive(true);
    for (const QString& identifier : allowed_) {
        const ItemInfo* info = itemInfo(identifier);
        auto* action = toolbar_->addAction(
            info ? (info->label ? localizedString(info->label) : QStringLiteral("Data Sync")) : QString());
        action->setObjectName(identifier);
        if (!info) continue;
        action->setToolTip(localizedString(info->toolTip));
        action->setCheckable(true);
        group_->addAction(action);
        connect(action, &QAction::triggered, this, [this, identifier] { onItem(identifier); });
    }
    window_->addToolBar(Qt::TopToolBarArea, toolbar_);
    if (!selected.isEmpty()) select(selected.toLatin1().constData());
}

QString QVPreferencesMainWindowController::selectedItemIdentifier() const {
    const QAction* a = group_ ? group_->checkedAction() : nullptr;
    return a ? a->objectName() : QString();
}

void QVPreferencesMainWindowController::select(const char* identifier) {
    for (QAction* a : toolbar_->actions())
        if (a->objectName() == QLatin1String(identifier)) a->setChecked(true);
    if (const ItemInfo* info = itemInfo(QString::fromLatin1(identifier)))
        window_->setWindowTitle(titleOf(*info));
}

QWidget* QVPreferencesMainWindowController::pageFor(const QString& identifier) const {
    if (identifier == QLatin1String(ID::Basic)) return basicController;
    if (identifier == QLatin1String(ID::Scanner)) return scannerController;
    if (identifier == QLatin1String(ID::OCR)) return ocrController;
    if (identifier == QLatin1String(ID::Application)) return applicationController;
    if (identifier == QLatin1String(ID::Account)) return accountController;
    if (identifier == QLatin1String(ID::UserSupport)) return userSupportController;
    if (identifier == QLatin1String(ID::DataSync)) return dataSyncSettingController;
    return nullptr;
}

void QVPreferencesMainWindowController::onItem(const QString& identifier) {
    const bool covered = isCovered();
    if (identifier == QLatin1String(ID::Basic) || identifier == QLatin1String(ID::Account))
        isFromResident = false;
    select(identifier.toLatin1().constData());
    if (identifier == QLatin1String(ID::Basic)) basicController->resize(kPageWidth, basicHeight());
    if (identifier == QLatin1String(ID::Account)) accountController->resize(kPageWidth, accountHeight());
    QWidget* page = pageFor(identifier);
    loadPreferencesView(page);
    if (identifier == QLatin1String(ID::Basic)) basicController->btnChange->setFocus();
    if (identifier == QLatin1String(ID::Application)) applicationController->tableView->setFocus();
    // The cover follows the new page.
    if (covered) setEnable(false);
}

void QVPreferencesMainWindowController::showPrefrencesWindow(int selectItemId) {
    const char* identifier = ID::Basic;
    switch (selectItemId) {
    case 1:
        if (selectedItemIdentifier() == QLatin1String(ID::Scanner)) return;
        identifier = ID::Scanner;
        break;
    case 2:
        identifier = ID::OCR;
        break;
    case 3:
        identifier = ID::Application;
        break;
    case 4:
        identifier = ID::Account;
        break;
    case 5:
        identifier = ID::UserSupport;
        break;
    case 6:
        identifier = ID::DataSync;
        break;
    default:
        break;
    }
    if (!allowed_.contains(QLatin1String(identifier))) identifier = ID::Basic;
    select(identifier);
    if (identifier == ID::Basic) basicController->resize(kPageWidth, basicHeight());
    if (identifier == ID::Account) accountController->resize(kPageWidth, accountHeight());
    loadPreferencesView(pageFor(QString::fromLatin1(identifier)));
}

void QVPreferencesMainWindowController::setToolBarForSync() {
    if (env_.managerInstalled || allowed_.contains(QLatin1String(ID::DataSync)) || !env_.cloudAvailable)
        return;
    allowed_ =
        ids({ID::Basic, ID::Scanner, ID::OCR, ID::Application, ID::Account, ID::DataSync, ID::UserSupport});
    setToolbar();
}

void QVPreferencesMainWindowController::onClickScannerSetting() {
    select(ID::Scanner);
    loadPreferencesView(scannerController);
    scannerController->scannerTable->setFocus();
}

void QVPreferencesMainWindowController::loadPreferencesView(QWidget* page) {
    if (!page) return;
    if (current_ && current_ != page) current_->hide();
    current_ = page;
    // The window takes the page's size; a resize keeps the window's top edge.
    const QPoint topLeft = window_->pos();
    content_->setFixedSize(page->size());
    page->setGeometry(QRect(QPoint(0, 0), page->size()));
    page->show();
    window_->adjustSize();
    if (window_->isVisible()) window_->move(topLeft);
    if (subCover_ && subCover_->isVisible()) subCover_->raise();
}

int QVPreferencesMainWindowController::basicHeight() const {
    const QLabel* label = basicController->txtAutoStartup;
    const int boxWidth = kPageWidth - 2 * 11;
    const bool wide = label->fontMetrics().horizontalAdvance(label->text()) > boxWidth - 40;
    if (env_.managerInstalled) return wide ? 197 : 182;
    const int base = env_.regionCode == QLatin1String("JP") ? 435 : 406;
    const int user = std::max(env_.cloudAvailable ? 256 : 180, basicController->userVC->height() + 10);
    return (wide ? base : base - 17) + user;
}

int QVPreferencesMainWindowController::accountHeight() const {
    return env_.showAIControl ? 685 : 429;
}

bool QVPreferencesMainWindowController::checkReceptionPortIsChange() {
    if (scannerController->scanSettingViewDevicesArr.isEmpty()) return false;
    bool ok = false;
    const qint64 v = scannerController->txtPort->text().toLongLong(&ok);
    if (ok && v >= 53220 && v <= 65535) return v != scannerController->receptionPort;
    // The stored port again: in Arabic digits for an Arabic interface, else as a plain integer.
    const qint64 stored = scannerController->receptionPort;
    scannerController->txtPort->setText(QLocale().language() == QLocale::Arabic ? QLocale().toString(stored)
                                                                                : QString::number(stored));
    return false;
}

void QVPreferencesMainWindowController::closePreWindow() {
    // A new user name still in its field is saved first; the window closes when the save ends.
    if (QVPUserSettingViewController* user = basicController->userVC;
        !env_.managerInstalled && user->hasUnsavedName()) {
        user->isCloseWindow = true;
        user->doUpdateUserName();
        return;
    }
    // A tax name still being edited is checked first: a duplicate keeps the window open with its
    // message; another new name is saved with the closing.
    if (QVMultiTaxViewController* taxes = ocrController->multiTaxVC; taxes->hasUnsavedName()) {
        const auto [valid, taxItems] = taxes->isValidDataChanged();
        if (!valid) return;
        if (const auto store = qv::profiles::ProfileStore::shared())
            store->dispatch(PreferencesMainActionCreator::saveAction(
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                qv::profiles::SyncFromVC::preferenceMain, std::nullopt, taxItems));
    }
    const bool portChanged = checkReceptionPortIsChange();
    bool ok = false;
    const std::optional<qint64> port =
        portChanged ? std::optional(scannerController->txtPort->text().toLongLong(&ok)) : std::nullopt;
    if (sendCloseSave) {
        sendCloseSave(port);
        return;
    }
    preferenceMainClose(std::nullopt);
}

void QVPreferencesMainWindowController::preferenceMainClose(std::optional<qint64> error) {
    if (error == 25) {
        if (showAlert) showAlert(window_, QStringLiteral("IDS_MSG_VERSIONERR"), {});
        return;
    }
    if (error == 16 && showAlert) {
        QPointer<QVPreferencesMainWindowController> self(this);
        showAlert(window_, QStringLiteral("IDS_MSG_DEVICEINUSESYNCERRFOREDIT"), [self] {
            if (self) self->closeOrTeminate();
        });
        return;
    }
    closeOrTeminate();
}

void QVPreferencesMainWindowController::closeOrTeminate() {
    PreWndActionParam p;
    p.windowID = PreferenceState::preferenceWindow;
    p.beforeWindowID = PreferenceState::none;
    p.action = PreWndAction::close;
    p.modal = true;
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) {
        QVLOG_ERROR("no profile store: the preferences window cannot be closed");
        return;
    }
    try {
        store->dispatch(PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        QVLOG_ERROR("closing the preferences window failed: %s", e.what());
    }
}

void QVPreferencesMainWindowController::setEnable(bool enable) {
    if (!enable) {
        if (!subCover_) {
            subCover_ = new QWidget(content_);
            subCover_->setObjectName(QStringLiteral("subCoverView"));
            subCover_->setAttribute(Qt::WA_NoSystemBackground);
        }
        subCover_->setGeometry(content_->rect());
        subCover_->show();
        subCover_->raise();
        if (!toolbarCover_) {
            toolbarCover_ = new QWidget(toolbar_);
            toolbarCover_->setObjectName(QStringLiteral("toolbarCoverView"));
        }
        toolbarCover_->setGeometry(QRect(QPoint(0, 0), toolbar_->size()));
        toolbarCover_->show();
        toolbarCover_->raise();
        toolbar_->setEnabled(false);
        scannerController->txtPort->setReadOnly(true);
        return;
    }
    if (subCover_) subCover_->hide();
    if (toolbarCover_) toolbarCover_->hide();
    toolbar_->setEnabled(true);
    scannerController->txtPort->setReadOnly(false);
}

void QVPreferencesMainWindowController::noteApplicationTerminated(pid_t pid) {
    const auto last = appProcessIdentifier();
    if (!last || *last != pid) return;
    if (scannerController->isLauchedWifiTool) {
        scannerController->isLauchedWifiTool = false;
        // The set-up wizard goes on after the Wi-Fi tool; the window stays covered for it.
        if (isLauchWizardApp() &&
            launchApp(qint64(QVPAppType::wizard),
                      {QStringLiteral("-plist"), QString::number(getSelectScannerType())}, window_, true))
            return;
    }
    setEnable(true);
}

void QVPreferencesMainWindowController::windowDidBecomeKey() {
    if (!isCovered()) return;
    QTimer::singleShot(kActivateDelayMs, window_, [this] { makeAppActive(); });
}

void QVPreferencesMainWindowController::makeAppActive() {
    const pid_t wifiTool = qv::dazu::QVHCommon::runningAppPid(kWifiToolIndex);
    const std::optional<pid_t> target = wifiTool >= 0 ? std::optional(wifiTool) : appProcessIdentifier();
    if (!target || *target <= 0) return;
    QVLOG_INFO("asking the desktop to activate process %lld", static_cast<long long>(*target));
    if (const auto& activate = qv::dazu::QVProgressWndCtl::applicationActivator()) activate(*target);
}

bool QVPreferencesMainWindowController::isCovered() const {
    return subCover_ && !subCover_->isHidden();
}

} // namespace qv::preferences
