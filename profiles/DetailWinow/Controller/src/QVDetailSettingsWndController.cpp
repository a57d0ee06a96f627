#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/profiles/detail/QVDetailScanModeViewController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/detail/QVDetailFileNameViewController.h"
#include "qv/profiles/detail/QVDetailOtherSettingsWndController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

void dispatchToProfileStore(const qv::redux::ActionPtr& action) {
    const auto store = ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(action);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("detail window: dispatch failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        QV_LOG_ERROR(QStringLiteral("detail window: dispatch failed"));
    }
}
} // namespace

QVDetailSettingsWndController::QVDetailSettingsWndController(QObject* parent)
    : QVDetailWndController(parent) {}

void QVDetailSettingsWndController::buildWindow() {
    QWidget* w = loadWindow();
    if (tabView_) return;
    w->setWindowTitle(text("IDS_TITLE_DETAIL_WND"));
    tabView_ = new QTabWidget(w);
    tabView_->setObjectName(QStringLiteral("tabView"));
    const QString fileNameTitle =
        state_.displayObject ? QVControlSetting::getFileNameTitle(*state_.displayObject) : QString();
    fileNamePane_ = new QVDetailFileNameViewController(tabView_);
    tabView_->addTab(fileNamePane_, fileNameTitle);
    scanModePane_ = new QVDetailScanModeViewController(tabView_);
    tabView_->addTab(scanModePane_, text("IDS_TITLE_SCAN_MODE"));
    fileFormatPane_ = new QVDetailFileFormatViewController(tabView_);
    tabView_->addTab(fileFormatPane_, text("IDS_TITLE_FILE_FORMAT"));
    tabView_->addTab(new QWidget(tabView_), text("IDS_TITLE_FILE_SIZE"));
    btnOK_ = new QPushButton(text("IDS_TITLE_OK"), w);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(text("IDS_TITLE_CANCEL"), w);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &QVDetailSettingsWndController::wndOkButtonAction);
    connect(btnCancel_, &QPushButton::clicked, this, &QVDetailSettingsWndController::cancelAction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnOK_);
    auto* column = new QVBoxLayout(w);
    column->addWidget(tabView_);
    column->addLayout(buttons);
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, &QVDetailSettingsWndController::cancelAction);
    w->installEventFilter(this);
    windowDidLoad();
}

void QVDetailSettingsWndController::registerReducer() {
    if (reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    if (!store) return;
    reducerRegistered_ = ProfileStore::appendProfileReducers(store.get(), {DetailWindowReducer().reducer()});
}

void QVDetailSettingsWndController::prepareShowWindow(const QVariant& param) {
    registerReducer();
    const bool wasLoaded = tabView_ != nullptr;
    buildWindow();
    const auto type = param.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong) return;
    viewID_ = param.toLongLong();
    if (isArabicY()) viewID_ = viewID_ == 0 ? 3 : viewID_ == 1 ? 2 : viewID_;
    const auto select = [this] {
        if (tabView_ && viewID_ >= 0 && viewID_ < tabView_->count()) tabView_->setCurrentIndex(int(viewID_));
        if (btnOK_) btnOK_->setFocus();
    };
    if (!wasLoaded)
        select();
    else
        QTimer::singleShot(0, this, select);
}

std::pair<QVariant, QVariant> QVDetailSettingsWndController::pickState(const QVariant& oldState,
                                                                       const QVariant& newState) {
    const auto slice = [](const QVariant& tree) {
        return tree.toMap().value(QStringLiteral("DetailWindow"));
    };
    return {slice(oldState), slice(newState)};
}

void QVDetailSettingsWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto next = newValue.value<DetailProfileState>();
    // While a sheet is open only the sheet redraws.
    if (next.sheetWndID != 0) return;
    state_ = next;
    if (!state_.displayObject) return;
    if (state_.errorData.errCode == 0) oldErrorCode_ = UIError{0, state_.errorData.errInfo};
    showPendingError();
    if (tabView_) tabView_->setTabText(0, QVControlSetting::getFileNameTitle(*state_.displayObject));
}

void QVDetailSettingsWndController::showPendingError() {
    const UIError error = state_.errorData;
    if (error.errCode == 0 || error.errCode == oldErrorCode_.errCode) return;
    oldErrorCode_ = error;
    QVariantList arguments;
    for (const QString& a : error.errInfo)
        arguments << a;
    const auto object = state_.displayObject;
    // Any answer goes to the reducer: the first button keeps the change, every other undoes it.
    settingform::showSettingErrorAlert(window(), error.errCode, arguments, [object](int answer) {
        dispatchToProfileStore(makeDetailAction(
            DetailProfileActionTypes::ErrorChange,
            DetailErrorChange{answer == settingform::kFirstButton, object ? object->copy() : object, false}));
    });
}

bool QVDetailSettingsWndController::fileNameCheck() {
    constexpr qint64 kInvalidLimitChar = 18, kInvalidLimitEmpty = 19, kInvalidLimitCharForNP = 73;
    const auto& object = state_.displayObject;
    const auto detail = object ? findDetail(object->DocDetails, QString::number(state_.docType)) : nullptr;
    if (!detail || !detail->FileNameHead || !detail->FileNameHead->isEnable) return true;
    const ControlModel& head = *detail->FileNameHead;
    const QVariantList titled{QVControlSetting::getFileNameTitle(*object)};
    const bool networkFolder = object->Destination && object->Destination->value == 4;
    const qint64 result = networkFolder
                              ? QVControlSetting::isCharValidForNP(
                                    head, customFileNameText ? customFileNameText(state_)
                                          : paneShowsState() ? fileNamePane_->txtCustomFileName->text()
                                                             : head.strValue.value_or(QString()))
                              : QVControlSetting::isCharValid(head);
    if (result == 0) return true;
    if (result == kInvalidLimitEmpty || (!networkFolder && result == kInvalidLimitChar))
        settingform::showUIErrorAlert(window(), result, titled, [](int) {});
    else if (networkFolder && result == kInvalidLimitCharForNP)
        settingform::showUIErrorAlert(window(), result, {}, [](int) {});
    return false;
}

void QVDetailSettingsWndController::sendWindowAction(QVProfileWndAction action) {
    WndActionParam p;
    p.openID = QVProfileWndID::none;
    p.closeID = QVProfileWndID::Detail;
    p.activeID = state_.profileWndID;
    p.action = action;
    p.modal = true;
    dispatchToProfileStore(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), QStringLiteral("ProfileCommon"),
        QVariant::fromValue(p)));
}

bool QVDetailSettingsWndController::paneShowsState() const {
    return fileNamePane_ && state_.displayObject && fileNamePane_->displayObject() == state_.displayObject;
}

void QVDetailSettingsWndController::wndOkButtonAction() {
    if (paneShowsState()) fileNamePane_->setFileNameString();
    if (!fileNameCheck()) return;
    if (scanModePane_) scanModePane_->resetRotationMemory();
    sendWindowAction(QVProfileWndAction::save);
}

void QVDetailSettingsWndController::cancelAction() {
    if (scanModePane_) scanModePane_->resetRotationMemory();
    sendWindowAction(QVProfileWndAction::close);
}

void QVDetailSettingsWndController::close() {
    closing_ = true;
    QVDetailWndController::close();
    closing_ = false;
}

bool QVDetailSettingsWndController::eventFilter(QObject* watched, QEvent* event) {
    // The close button asks as Cancel does; the window stays until the entry controller closes it.
    if (watched == window() && event->type() == QEvent::Close && !closing_) {
        event->ignore();
        cancelAction();
        return true;
    }
    return QVDetailWndController::eventFilter(watched, event);
}

void installDetailWindows() {
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVDetailWndController::staticMetaObject.className()),
        [](QObject* parent) { return new QVDetailSettingsWndController(parent); });
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVDetailOtherWndController::staticMetaObject.className()),
        [](QObject* parent) { return new QVDetailOtherSettingsWndController(parent); });
}

} // namespace qv::profiles
