/*
 * Runs the modal dialog that chooses how the network time server is found and, for the manual
 * method, its address. prepareShowWindow takes in the device and current values and queues
 * windowRefresh, which fills the widgets. From then on popMethodAction and controlTextDidChange
 * keep serverType, serverName and the OK button in step with the input. doOK raises a waiting
 * sheet and dispatches the values, and the sheet stays until endWaiting is called. Closing is
 * likewise a dispatched action, not a direct call on the dialog.
 */
#include "qv/preferences/controller/QVNetworkTimeSettingWindowController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVWaitingController.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::strings::localizedString;

namespace {

// These values are compared both with the tags of the method entries and with serverType. The
// first two clear and lock the address field; the third needs an address before OK is enabled.
constexpr qint64 kAutoGet = 1;
constexpr qint64 kPublicServerGet = 2;
constexpr qint64 kManuallyGet = 3;

} // namespace

QVNetworkTimeSettingWindowController::QVNetworkTimeSettingWindowController(QWidget* parentWindow,
                                                                           QObject* parent)
    : QObject(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    // Closing the dialog itself takes the same path as the Cancel button, so the state learns of
    // it in both cases.
    dialog->onClose = [this] { doCancel(); };
    dialog->setObjectName(QStringLiteral("QVNetworkTimeSettingWindowController"));
    dialog->setWindowTitle(localizedString("IDS_PREFERENCEWND_NETWORKTIMESETWND"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* grid = new QGridLayout;
    labelMethod = new QLabel(localizedString("IDS_PREFERENCEWND_LABELMETHOD"), dialog);
    popMethod = new QComboBox(dialog);
    popMethod->setObjectName(QStringLiteral("QVPGetNTPMethod"));
    qv::profiles::addItemsByContent(popMethod, QVariant::fromValue(getNTPWNDMethod()));
    // Nothing is selected until windowRefresh runs; doOK treats an index below 0 as no method
    // chosen.
    popMethod->setCurrentIndex(-1);
    labelIPAddress = new QLabel(localizedString("IDS_PREFERENCEWND_LABELIPADRESS"), dialog);
    txtIPAddress = new QLineEdit(dialog);
    txtIPAddress->setObjectName(QStringLiteral("QVPNTPServer"));
    new qv::profiles::FormatterValidator(txtIPAddress,
                                         std::make_shared<qv::profiles::QVHostAddressTextFormatter>());
    grid->addWidget(labelMethod, 0, 0);
    grid->addWidget(popMethod, 0, 1);
    grid->addWidget(labelIPAddress, 1, 0);
    grid->addWidget(txtIPAddress, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPNTPBtnCancel"));
    btnOk = new QPushButton(localizedString("IDS_TITLE_OK"), dialog);
    btnOk->setObjectName(QStringLiteral("QVPNTPBtnOk"));
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(420);
    cerWaitingCtl = new qv::dazu::QVWaitingController(this);
    // The activated signal comes from a choice by the user and not from setCurrentIndex.
    // windowRefresh can therefore select the method without popMethodAction wiping the address.
    connect(popMethod, &QComboBox::activated, this, [this] { popMethodAction(); });
    // Unlike activated, textChanged also fires when code sets the text, which is why the methods
    // that fill the field block its signals.
    connect(txtIPAddress, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });
    connect(btnOk, &QPushButton::clicked, this, &QVNetworkTimeSettingWindowController::doOK);
    connect(btnCancel, &QPushButton::clicked, this, &QVNetworkTimeSettingWindowController::doCancel);
    btnCancel->setFocus();
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
}

QVNetworkTimeSettingWindowController::~QVNetworkTimeSettingWindowController() = default;

// Expects a list of exactly four values: serial number, method, server name and the add-or-edit
// flag. If the count or a type does not fit, none is taken and the earlier values stay. The
// refresh is queued either way, so it runs after this call has returned.
void QVNetworkTimeSettingWindowController::prepareShowWindow(const QVariant& param) {
    btnCancel->setFocus();
    const QVariantList values = param.typeId() == QMetaType::QVariantList ? param.toList() : QVariantList{};
    // Both integer widths are accepted, because a number stored as int and one stored as qint64
    // have different type ids in a QVariant.
    const auto isInteger = [](const QVariant& v) {
        return v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
    };
    if (values.size() == 4 && values[0].typeId() == QMetaType::QString && isInteger(values[1]) &&
        values[2].typeId() == QMetaType::QString && values[3].typeId() == QMetaType::Bool) {
        deviceSerialNo = values[0].toString();
        serverType = values[1].toLongLong();
        serverName = values[2].toString();
        isFromAddEdit = values[3].toBool();
    }
    QPointer<QVNetworkTimeSettingWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->windowRefresh();
        },
        Qt::QueuedConnection);
}

// The sheet itself is the only record of waiting; there is no separate flag to keep in step.
bool QVNetworkTimeSettingWindowController::isWaiting() const {
    return cerWaitingCtl->m_bSheetShowing();
}

// Does nothing when no sheet is up, so it can be called for any answer.
void QVNetworkTimeSettingWindowController::endWaiting() {
    if (cerWaitingCtl->m_bSheetShowing()) cerWaitingCtl->closeWaitingSheet();
}

// Selects by tag, since the position in the list need not equal the method's number. A tag with no
// entry leaves nothing selected.
void QVNetworkTimeSettingWindowController::selectedMethodInto(qint64 tag) {
    for (int i = 0; i < popMethod->count(); ++i)
        if (qv::profiles::itemTag(popMethod, i) == tag) {
            popMethod->setCurrentIndex(i);
            return;
        }
    popMethod->setCurrentIndex(-1);
}

// Brings the widgets in line with serverType and serverName. The manual method with an empty name
// leaves OK disabled. A method outside the three known values leaves the address field as it was,
// with OK enabled.
void QVNetworkTimeSettingWindowController::windowRefresh() {
    selectedMethodInto(serverType);
    btnOk->setEnabled(true);
    // The text is set with the signals held: a refresh is no typing.
    const QSignalBlocker hold(txtIPAddress);
    if (serverType == kAutoGet || serverType == kPublicServerGet) {
        txtIPAddress->setPlaceholderText(QString());
        txtIPAddress->clear();
        txtIPAddress->setEnabled(false);
    } else if (serverType == kManuallyGet) {
        txtIPAddress->setPlaceholderText(localizedString("IDS_PREFERENCEWND_LABELIPADRESSBACK"));
        txtIPAddress->setText(serverName);
        txtIPAddress->setEnabled(true);
        btnOk->setEnabled(!serverName.isEmpty());
    }
}

// Reacts to a method picked by the user. Every known method starts with an empty address, so going
// from manual to automatic and back does not bring the earlier server name back.
void QVNetworkTimeSettingWindowController::popMethodAction() {
    const qint64 tag =
        popMethod->currentIndex() < 0 ? -1 : qv::profiles::itemTag(popMethod, popMethod->currentIndex());
    {
        // serverType still holds the previous method here. Without the block, clearing the text
        // would run controlTextDidChange, which would set the OK button by the old method.
        const QSignalBlocker hold(txtIPAddress);
        if (tag == kAutoGet || tag == kPublicServerGet) {
            txtIPAddress->setPlaceholderText(QString());
            txtIPAddress->clear();
            txtIPAddress->setEnabled(false);
            btnOk->setEnabled(true);
        } else if (tag == kManuallyGet) {
            txtIPAddress->clear();
            txtIPAddress->setPlaceholderText(localizedString("IDS_PREFERENCEWND_LABELIPADRESSBACK"));
            txtIPAddress->setEnabled(true);
            btnOk->setEnabled(false);
        }
    }
    // Read after the field has been cleared, so both members change together to the new method and
    // its text.
    serverName = txtIPAddress->text();
    serverType = tag;
}

// An empty manual address disables OK and returns before storing, so after "a" is deleted
// serverName still holds "a". That does not reach the request, because doOK reads the field again.
void QVNetworkTimeSettingWindowController::controlTextDidChange() {
    if (serverType == kManuallyGet && txtIPAddress->text().isEmpty()) {
        btnOk->setEnabled(false);
        return;
    }
    btnOk->setEnabled(true);
    serverName = txtIPAddress->text();
}

// Takes the method and address from the widgets at this moment and dispatches them with the
// device's serial number. A successful dispatch does not close the dialog or the sheet here; that
// is left to whoever handles the answer.
void QVNetworkTimeSettingWindowController::doOK() {
    QPointer<QVNetworkTimeSettingWindowController> self(this);
    // The sheet is up before the request leaves: an answer that comes at once (a failed send) finds
    // the window waiting and ends its wait, rather than being taken for another window's error.
    if (!dialog_)
        QVLOG_ERROR("showWaitingSheetOnParent(wndParent:): the window is missing");
    else if (!cerWaitingCtl->m_bSheetShowing())
        cerWaitingCtl->showWaitingSheetOnParent(dialog_.get());
    // With no method chosen there is nothing to send, so the sheet just raised is taken down and
    // the dialog closed, both after this call has returned.
    if (popMethod->currentIndex() < 0) {
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                self->endWaiting();
                self->closeWindow();
            },
            Qt::QueuedConnection);
        return;
    }
    serverType = qv::profiles::itemTag(popMethod, popMethod->currentIndex());
    serverName = txtIPAddress->text();
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(
            PreferencesMainActionCreator::setNTPInfo(deviceSerialNo, serverType, serverName, isFromAddEdit));
    } catch (const std::exception& e) {
        // If the dispatch throws, no answer can be counted on to end the wait, so it is ended
        // here. The dialog stays open with the input for another try.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->endWaiting();
            },
            Qt::QueuedConnection);
        QVLOG_ERROR("doOK(_:): %s", e.what());
    }
}

void QVNetworkTimeSettingWindowController::doCancel() {
    closeWindow();
}

// Asks the state to close this window and return to the preference window; the dialog object is
// not touched here.
void QVNetworkTimeSettingWindowController::closeWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::networkTimeSetWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = true;
    // The new id makes the parameters of each close differ from those of the one before, even when
    // the flag is the same.
    p.param = QVariantMap{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {QStringLiteral("isFromAddEdit"), isFromAddEdit}};
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(p), "closeWindow()");
}

} // namespace qv::preferences
