/*
 * Builds the user section of the preferences and keeps its controls and the stored common settings
 * in step. Stored values come in through pickState and updateOnMain; edits go out through the
 * change slots, which send a full copy of the stored settings with the edited fields replaced.
 * When the result counts as saved, that same copy is dispatched to the store. A user name may
 * first be checked for duplicates, depending on the selected device and the message switch.
 * isCloseWindow selects the route of a user save: a callback here, or a store action whose end
 * arrives as a notification and leads to closing the window. The waiting sheet doubles as the busy
 * flag for name edits, so whatever ends a save has to close it.
 */
#include "qv/preferences/window/QVPUserSettingViewController.h"

#include "qv/preferences/controller/QVPIconSelectWndController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVPIconListItemBackView.h"
#include "dazu/common/UI/QVProfileIconImageView.h"
#include "qv/appkit/Appearance.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;

namespace {

constexpr int kNameLength = 30;

// Gives nothing for a slice that is not a map, which lets callers tell "nothing stored" from
// settings with default values.
std::optional<QVComSetting> commonOf(const QVariant& slice) {
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// Reads the store afresh on each call, so a save starts from the current settings and not from
// what the controls last showed. A missing store, state or slice gives nothing.
std::optional<QVComSetting> storedCommon() {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    return state ? commonOf(state->value(QLatin1String(kPreferenceCommonKey))) : std::nullopt;
}

// Empty, or horizontal white space only (the Unicode space separators among it).
bool blank(const QString& text) {
    for (QChar c : text)
        if (c != u'\t' && c.category() != QChar::Separator_Space) return false;
    return true;
}

// The range is tested before the cast. It reaches 9, one more than fillColors offers, so a stored
// 9 still colours the icon while the colour box shows no selection.
std::optional<qv::profiles::UserColor> userColorOf(qint64 raw) {
    if (raw < 1 || raw > 9) return std::nullopt;
    return static_cast<qv::profiles::UserColor>(raw);
}

// The eight colours a user can choose, each item tagged with its colour's value.
void fillColors(QComboBox* box) {
    box->clear();
    for (qint64 raw = 1; raw <= 8; ++raw) {
        const QColor swatch = qv::profiles::color(static_cast<qv::profiles::UserColor>(raw), false);
        // The tag is stored as a qint64, the same type selectTag searches for. The item has no
        // text; the swatch is all the user sees.
        box->addItem(QIcon(QPixmap::fromImage(colorImage(swatch))), QString(), raw);
    }
    box->setIconSize(QSize(42, 13));
}

// An unknown tag such as 0 gives index -1, which clears the selection. Signals are blocked so that
// showing a stored value is not reported as a change.
void selectTag(QComboBox* box, qint64 tag) {
    const int i = box->findData(tag);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(i);
}

QLabel* label(const char* key, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(localizedString(key), parent);
    l->setWordWrap(wrap);
    return l;
}

// Drops the size hints every layout below `layout` keeps, also those of nested layouts and of the
// widgets' own layouts, so that rows shown or hidden before the view is on screen count.
void invalidateLayouts(QLayout* layout) {
    // The null test ends the recursion: widget items and spacers have no layout of their own, and
    // many widgets have none either.
    if (!layout) return;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        invalidateLayouts(item->layout());
        if (QWidget* w = item->widget()) invalidateLayouts(w->layout());
        item->invalidate();
    }
    layout->invalidate();
}

} // namespace

// Creates the controls, connects them, sets the default save, check and icon-window functions, and
// then shows an empty state until the store delivers real values. The functions are members and
// can be replaced; saveCommon and checkUserName are called without a test, so they must stay set.
QVPUserSettingViewController::QVPUserSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("QVPUserSettingView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    boxUserSetting = new QGroupBox(localizedString("IDS_SETTING_USER_SET_TITLE"), this);
    outer->addWidget(boxUserSetting);
    auto* box = new QVBoxLayout(boxUserSetting);
    userSettingDes = label("IDS_SETTING_USER_DES", boxUserSetting, true);
    box->addWidget(userSettingDes);

    auto* grid = new QGridLayout;
    userNameEx = label("IDS_SETTING_USER_SET_USERNAME_NEW", boxUserSetting);
    userName = new QLineEdit(boxUserSetting);
    userName->setObjectName(QStringLiteral("QVPUserName"));
    userColorEx = label("IDS_SETTING_USER_SET_USERCOLOR", boxUserSetting);
    userColor = new QComboBox(boxUserSetting);
    userColor->setObjectName(QStringLiteral("QVPUserColor"));
    fillColors(userColor);
    btnUserIcon = new qv::dazu::QVBtnUserIcon(boxUserSetting);
    btnUserIcon->setObjectName(QStringLiteral("QVPBtnUserIcon"));
    btnUserIcon->setFixedSize(48, 48);
    // Without a focus policy a click on the icon leaves the keyboard focus, and with it an
    // unfinished edit, in the name field.
    btnUserIcon->setFocusPolicy(Qt::NoFocus);
    btnUserIcon->setToolTip(localizedString("IDS_TITLE_SELECT_ICON"));
    grid->addWidget(btnUserIcon, 0, 0, 2, 1);
    grid->addWidget(userNameEx, 0, 1);
    grid->addWidget(userName, 0, 2);
    grid->addWidget(userColorEx, 1, 1);
    // The stretch takes the spare width, so the colour box keeps its natural size while the name
    // field above fills the column.
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(userColor);
    colorRow->addStretch();
    grid->addLayout(colorRow, 1, 2);
    grid->setColumnStretch(2, 1);
    box->addLayout(grid);
    userLabel = label("IDS_SETTING_USER_SET_DES", boxUserSetting, true);
    box->addWidget(userLabel);
    btnMsg = new QCheckBox(localizedString("IDS_SETTING_USER_MSG"), boxUserSetting);
    btnMsg->setObjectName(QStringLiteral("QVPUserBtnMsg"));
    box->addWidget(btnMsg);
    sameNameDescLabel = label("IDS_SETTING_USER_SET_SAMENAME_DESC", boxUserSetting, true);
    box->addWidget(sameNameDescLabel);

    // The account rows, shown where the cloud service is offered.
    accountSettingDes = label("IDS_SETTING_ACCOUNT_DES", boxUserSetting, true);
    box->addWidget(accountSettingDes);
    auto* account = new QGridLayout;
    accountSettingImage = new qv::dazu::QVProfileIconImageView(boxUserSetting);
    accountSettingImage->setFixedSize(32, 32);
    txtAccountNameEx = label("IDS_SETTING_ACCOUNT_SET_ACCOUNTNAME", boxUserSetting);
    txtAccountName = new QLineEdit(boxUserSetting);
    txtAccountName->setObjectName(QStringLiteral("QVPAccountName"));
    accountColorEx = label("IDS_SETTING_USER_SET_USERCOLOR", boxUserSetting);
    accountColor = new QComboBox(boxUserSetting);
    accountColor->setObjectName(QStringLiteral("QVPAccountColor"));
    fillColors(accountColor);
    account->addWidget(accountSettingImage, 0, 0, 2, 1);
    account->addWidget(txtAccountNameEx, 0, 1);
    account->addWidget(txtAccountName, 0, 2);
    account->addWidget(accountColorEx, 1, 1);
    auto* accountColorRow = new QHBoxLayout;
    accountColorRow->addWidget(accountColor);
    accountColorRow->addStretch();
    account->addLayout(accountColorRow, 1, 2);
    account->setColumnStretch(2, 1);
    box->addLayout(account);
    txtLogin = label("IDS_USER_NOLOGIN", boxUserSetting, true);
    box->addWidget(txtLogin);
    box->addStretch();

    // Both names stop at 30 units; a pasted text ends at its first line break.
    for (QLineEdit* field : {userName, txtAccountName})
        new qv::profiles::FormatterValidator(
            field, std::make_shared<qv::profiles::QVTextFormatterForFullWidth>(
                       qv::profiles::QVTextFormatterForFullWidth::withMaxLength(kNameLength)));

    // These signals come from the user: setText, setCurrentIndex and setChecked do not emit them.
    // Writing stored values into the controls therefore starts no new save.
    connect(userName, &QLineEdit::editingFinished, this, &QVPUserSettingViewController::changeUserName);
    connect(userColor, &QComboBox::activated, this, &QVPUserSettingViewController::changeUserColor);
    connect(btnMsg, &QCheckBox::clicked, this, &QVPUserSettingViewController::changeUserShowMsg);
    connect(btnUserIcon, &QAbstractButton::clicked, this, &QVPUserSettingViewController::userIconAction);
    connect(txtAccountName, &QLineEdit::editingFinished, this,
            &QVPUserSettingViewController::changeAccountNameAction);
    connect(accountColor, &QComboBox::activated, this,
            &QVPUserSettingViewController::changeAccountColorAction);

    checkWaitingCtl = new qv::profiles::QVWaitingController(this);
    saveCommon = [](const QVComSetting& common, SaveDone done) {
        PreferencesMainActionCreator::saveCommonOfPage(
            common, 0, PreferencesMainActionCreator::accountChangeFlag(), std::move(done), "user settings");
    };
    // Joins the two outcomes in one callback: an answer passes its code, a failure passes no
    // value. doUpdateUserName relies on that difference.
    checkUserName = [](const QString& name, SaveDone done) {
        qv::profiles::QVTaskController::shared().XPCUserNameCheck(
            name, [done](qint64 code) { done(code); },
            [done](const auto& error) {
                QVLOG_ERROR("the user name could not be checked (%d)", error.code);
                done(std::nullopt);
            });
    };
    runIconWindow = [](QVPIconSelectWndController& window) { window.runModal(); };
    // The ends of the saves the window's close path started here.
    QPointer<QVPUserSettingViewController> self(this);
    // The handler copies the notification's data and queues the work on the application object, so
    // the controls are touched on its thread wherever the notification was posted. The guarded
    // pointer covers a view destroyed in between.
    settingObserver_ = qv::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVUserSettingChange), nullptr, [self](const qv::Notification& n) {
            QMetaObject::invokeMethod(
                qApp,
                [self, info = n.userInfo] {
                    if (!self) return;
                    const QVariant mode = info.value(QStringLiteral("mode"));
                    // Other saves post this notification too, so it is filtered by mode. The close
                    // route in save() sends accountVc, one of the two modes let through.
                    if (!qv::plist::variantIsInteger(mode)) return;
                    const qint64 m = mode.toLongLong();
                    if (m != qint64(qv::profiles::SyncFromVC::accountVc) &&
                        m != qint64(qv::profiles::SyncFromVC::registerVc))
                        return;
                    // An error that is missing or not an integer is passed on as no value, which
                    // userSettingChange treats like 0: the window closes.
                    const QVariant err = info.value(QStringLiteral("err"));
                    self->userSettingChange(qv::plist::variantIsInteger(err) ? std::optional(err.toLongLong())
                                                                             : std::nullopt);
                },
                Qt::QueuedConnection);
        });
    // Both calls write to the controls and ask the layout for its size, so they come after
    // everything has been built.
    setCloudOffered(false);
    refreshAll(QVComSetting{});
}

// Removing the observer stops new notifications; calls already queued find their guarded pointer
// empty and do nothing.
QVPUserSettingViewController::~QVPUserSettingViewController() {
    qv::NotificationCenter::defaultCenter().removeObserver(settingObserver_);
    removeReduxListener();
}

// Also the place where the account rows are enabled or disabled, so it has to be called again when
// the user signs in or out, even if the offer itself is unchanged. An unset signedIn counts as
// signed out, and the sign-in line shows just when the service is offered and nobody is signed in.
void QVPUserSettingViewController::setCloudOffered(bool offered) {
    cloudOffered_ = offered;
    for (QWidget* w :
         std::initializer_list<QWidget*>{accountSettingDes, accountSettingImage, txtAccountNameEx,
                                         txtAccountName, accountColorEx, accountColor})
        w->setVisible(offered);
    const bool in = signedIn && signedIn();
    txtLogin->setVisible(offered && !in);
    txtAccountName->setEnabled(in);
    accountColor->setEnabled(in);
    // The section's own height, or more where the style's controls need it (the sign-in line
    // included: the layout is asked again after the rows changed).
    invalidateLayouts(layout());
    setFixedHeight(std::max(offered ? kHeightWithAccount : kHeight, layout()->sizeHint().height()));
}

void QVPUserSettingViewController::resizeEvent(QResizeEvent* event) {
    QVProfileBaseViewController::resizeEvent(event);
    // With the account rows the wrapped texts may need more than the section's own height at the
    // width it is given.
    if (!cloudOffered_ || !layout()->hasHeightForWidth()) return;
    const int needed = std::max(kHeightWithAccount, layout()->heightForWidth(width()));
    // Setting the height causes another resize event. The comparison ends that chain as soon as
    // the height fits the width.
    if (needed != height()) setFixedHeight(needed);
}

// ---- showing the stored values ------------------------------------------------------------------

std::pair<QVariant, QVariant> QVPUserSettingViewController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    // A state that is not a map becomes an invalid variant, which commonOf turns into "no
    // settings".
    const auto slice = [](const QVariant& s) {
        return s.typeId() == QMetaType::QVariantMap ? s.toMap().value(QLatin1String(kPreferenceCommonKey))
                                                    : QVariant();
    };
    return {slice(oldState), slice(newState)};
}

// Redraws as little as it can. Without readable new settings the controls stay as they are;
// otherwise a change of colour, icon or switch touches just its own controls.
void QVPUserSettingViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = commonOf(newValue);
    if (!now) return;
    const auto before = commonOf(oldValue);
    // The first delivery has no earlier settings to compare with and needs the full refresh. A
    // change of either name also rewrites both name fields.
    if (!before || before->UserName != now->UserName || before->AccountName != now->AccountName) {
        refreshAll(*now);
        return;
    }
    // The name fields are rewritten only by a full refresh: a name being typed stays.
    if (before->ShowDuplicateUserNameMsg != now->ShowDuplicateUserNameMsg)
        btnMsg->setChecked(now->ShowDuplicateUserNameMsg != 0);
    if (before->UserColor != now->UserColor || before->UserIcon != now->UserIcon)
        updateUserColorAndIcon(now->UserColor, now->UserIcon);
    if (before->AccountColor != now->AccountColor) {
        selectTag(accountColor, now->AccountColor);
        updateAccountColorAndIcon(now->AccountColor);
    }
}

// Uses the same two drawing helpers as the partial updates, so a full and a partial refresh give
// the same picture.
void QVPUserSettingViewController::refreshAll(const QVComSetting& common) {
    setStoredText(userName, common.UserName);
    setStoredText(txtAccountName, common.AccountName);
    selectTag(accountColor, common.AccountColor);
    updateAccountColorAndIcon(common.AccountColor);
    btnMsg->setChecked(common.ShowDuplicateUserNameMsg != 0);
    updateUserColorAndIcon(common.UserColor, common.UserIcon);
}

// Draws the round icon from the stored colour and icon name. The name is also kept in iconName,
// which userIconAction uses to preselect the current icon in its window.
void QVPUserSettingViewController::updateUserColorAndIcon(qint64 color, const QString& userIcon) {
    selectTag(userColor, color);
    iconName = userIcon;
    const auto c = userColorOf(color);
    // The glyph is looked up with a suffix, so "abc" loads "abc_m". An unknown name gives a null
    // image, which is passed on without tinting; a colour outside 1 to 9 gives a transparent
    // background.
    const QImage glyph = qv::profiles::namedImage(userIcon + QStringLiteral("_m"));
    btnUserIcon->image = glyph.isNull() ? QImage() : qv::profiles::tintedImage(glyph, Qt::white);
    btnUserIcon->setBackColor(c ? qv::profiles::colorTamarack(*c, false) : QColor(Qt::transparent));
    const bool dark = qv::appkit::isDarkModeOC();
    btnUserIcon->hoverColor = dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
    btnUserIcon->disabledColor = dark ? QColor(30, 32, 35) : QColor(255, 255, 255);
    btnUserIcon->update();
}

// The account has no icon of its own choice: it shows the fixed "user" image, and only the circle
// follows the colour. A colour outside 1 to 9 leaves the circle without one.
void QVPUserSettingViewController::updateAccountColorAndIcon(qint64 color) {
    const auto c = userColorOf(color);
    accountSettingImage->setImage(qv::profiles::namedImage(QStringLiteral("user")));
    accountSettingImage->circleColor =
        c ? std::optional<QColor>(qv::profiles::colorTamarack(*c, false)) : std::nullopt;
    accountSettingImage->backColor = accountSettingImage->circleColor;
    accountSettingImage->circleLineWidth = 2;
    accountSettingImage->update();
}

// Takes back edits that were not saved. The round icon needs no redraw, because choosing a colour
// in the box does not alter it before the store does. With nothing stored, the default settings
// are shown.
void QVPUserSettingViewController::restoreFields() {
    const QVComSetting stored = storedCommon().value_or(QVComSetting{});
    setStoredText(userName, stored.UserName);
    selectTag(userColor, stored.UserColor);
    setStoredText(txtAccountName, stored.AccountName);
    selectTag(accountColor, stored.AccountColor);
}

// ---- the user name -----------------------------------------------------------------------------

void QVPUserSettingViewController::changeUserName() {
    // The field also ends its editing when the save's sheet takes the focus: one save at a time.
    if (checkWaitingCtl->m_bSheetShowing) return;
    // editingFinished also comes when the field merely loses the focus, so an unchanged name must
    // end here without a save. A blank name is replaced by the stored one.
    const QString text = userName->text();
    if (text == getCommonUserName()) return;
    if (blank(text)) {
        setStoredText(userName, getCommonUserName());
        return;
    }
    // Selects the callback route in save(), which leaves the window open.
    isCloseWindow = false;
    doUpdateUserName();
}

// Shows the sheet before anything that may take time, then either saves at once or asks for a
// duplicate check. The name is read once, so the name that was checked is the one saved after a
// result of 0.
void QVPUserSettingViewController::doUpdateUserName() {
    showSheet();
    const QString name = userName->text();
    if (!checkDeviceON()) return changeUserSetting(name, std::nullopt);
    // The answer may come late or on another thread, so it is queued on the application object and
    // the view is tested again before use.
    QPointer<QVPUserSettingViewController> self(this);
    checkUserName(name, [self, name](std::optional<qint64> result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, name, result] {
                if (!self) return;
                // A failed check or an answer without a code ends here, with the fields as stored.
                if (!result) {
                    self->closeSheet();
                    self->restoreFields();
                    return;
                }
                if (*result == 0) return self->changeUserSetting(name, std::nullopt);
                // The sheet gives way to the question about the duplicate name. If the user keeps
                // the name, sameUserNameCallBack shows it again for the save.
                self->closeSheet();
                QVProfileError e;
                e.value = QVProfileError::QVEnvErrorCode::sameUserName;
                QVProfileMessage::showMessage(self->window(), e, {name},
                                              QVProfileMessage::AlertStyle::Warning, [self](int response) {
                                                  if (self) self->sameUserNameCallBack(response);
                                              });
            },
            Qt::QueuedConnection);
    });
}

// Uses the same two tests as changeUserName, so a blank field does not count as unsaved: that slot
// would replace it and not save it.
bool QVPUserSettingViewController::hasUnsavedName() const {
    const QString text = userName->text();
    return !blank(text) && text != getCommonUserName();
}

// Ends the route where the window is to close. Code 25 shows the version message and leaves the
// window open; 16 shows its message and closes once that is answered; other codes and a missing
// one close at once.
void QVPUserSettingViewController::userSettingChange(std::optional<qint64> error) {
    closeSheet();
    if (error == 25) return QVProfileMessage::showVersionMessage(window());
    if (error == 16) {
        QVProfileError e;
        e.value = QVProfileError::QVManagerErrorCode::deviceInUseSyncErr;
        QPointer<QVPUserSettingViewController> self(this);
        QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning, [self](int) {
            if (self) self->closeWindow();
        });
        return;
    }
    closeWindow();
}

// Sends the close as an action to the store and does not touch the window itself. Without a store
// nothing is sent.
void QVPUserSettingViewController::closeWindow() {
    PreWndActionParam p;
    p.windowID = PreferenceState::preferenceWindow;
    p.beforeWindowID = PreferenceState::none;
    p.action = PreWndAction::close;
    p.modal = true;
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        QVLOG_ERROR("closeWindow(): %s", e.what());
    }
}

// Decides whether a name needs the duplicate check. For example, a selected device with State 1
// and DeviceMode 2 needs it while the message box is ticked; with DeviceMode 1 the answer is false
// whatever the box says.
bool QVPUserSettingViewController::checkDeviceON() const {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state) return false;
    const QVariantMap slice = state->value(QLatin1String(kPreferenceCommonKey)).toMap();
    if (!slice.contains(QLatin1String(PREFERENCESINFO_KEY_DEVICES))) return false;
    const qv::profiles::QVSelectDevice selected = getLastSelectDevice(state);
    if (selected.State != 1 && selected.State != 2) return false;
    // The selection is matched to the device list by serial number, and the first match decides.
    // The tick is read from the control, so a click counts even before the store has taken it
    // over.
    for (const auto& d : getDevices(state))
        if (d.DeviceSerialNo == selected.DeviceSerialNo)
            return (d.DeviceMode == 2 || d.DeviceMode == 3) && btnMsg->isChecked();
    return false;
}

// The first button gives up the new name and shows the stored one. Another response saves the name
// although it is in use.
void QVPUserSettingViewController::sameUserNameCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn) {
        setStoredText(userName, getCommonUserName());
        return;
    }
    showSheet();
    changeUserSetting(userName->text(), std::nullopt);
}

// No colour means "keep the stored one", which is how the name paths call it.
void QVPUserSettingViewController::changeUserSetting(const QString& nickName, std::optional<qint64> color) {
    // Without a signed-in cloud account the name is this computer's alone.
    save(nickName, color.value_or(getCommonColor()));
}

// ---- saving ------------------------------------------------------------------------------------

void QVPUserSettingViewController::save(const QString& nickName, qint64 color) {
    // Starts from the stored settings and replaces two fields, so the settings not shown here are
    // sent back unchanged. With nothing stored there is nothing to send, and just the sheet is
    // closed.
    auto common = storedCommon();
    if (!common) return closeSheet();
    common->UserName = nickName;
    common->UserColor = color;
    // This route has no callback. After a successful dispatch the sheet stays up until the
    // notification reaches userSettingChange; if the dispatch throws, it has to be closed here.
    if (isCloseWindow) {
        const auto store = qv::profiles::ProfileStore::shared();
        try {
            if (store)
                store->dispatch(PreferencesMainActionCreator::saveAction(
                    std::nullopt, nickName, color, std::nullopt, std::nullopt,
                    qv::profiles::SyncFromVC::accountVc, std::nullopt, std::nullopt));
        } catch (const std::exception& e) {
            closeSheet();
            QVLOG_ERROR("save(nickName:userColor:): %s", e.what());
        }
        return;
    }
    // The copy travels with the callback, so the store later receives exactly what was saved, even
    // if the controls have changed meanwhile.
    const QVComSetting sent = *common;
    QPointer<QVPUserSettingViewController> self(this);
    saveCommon(sent, [self, sent](std::optional<qint64> result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, sent, result] {
                if (!self) return;
                self->closeSheet();
                // A result without a code closes the sheet and leaves the fields as the user typed
                // them.
                if (!result) return;
                const qint64 code = *result;
                // Codes 16 and 19 count as saved, like 0: the store is updated first and then the
                // matching error is shown. A result of 19, for instance, keeps the new name and
                // reports profileSync.
                if (code == 0 || code == 16 || code == 19) {
                    self->updateCommon(sent);
                    if (code != 0)
                        self->showError(code == 16
                                            ? qint64(QVProfileError::QVManagerErrorCode::deviceInUseSyncErr)
                                            : qint64(QVProfileError::QVManagerErrorCode::profileSync));
                    return;
                }
                // Code 25 has its own message and leaves the fields alone; the remaining codes are
                // logged, reported and undone by restoreFields.
                if (code == 25) return QVProfileMessage::showVersionMessage(self->window());
                QVLOG_ERROR("the user settings could not be saved (%lld)", static_cast<long long>(code));
                self->showError(qint64(QVProfileError::QVManagerErrorCode::configSaveErr));
                self->restoreFields();
            },
            Qt::QueuedConnection);
    });
}

// The counterpart of save() for the account rows. It has no close route and shows no messages: 16
// and 19 are accepted silently, and any other non-zero code, 25 included, puts the stored values
// back.
void QVPUserSettingViewController::saveAccount(qint64 color, const QString& accountName) {
    auto common = storedCommon();
    if (!common) return closeSheet();
    common->AccountName = accountName;
    common->AccountColor = color;
    const QVComSetting sent = *common;
    QPointer<QVPUserSettingViewController> self(this);
    saveCommon(sent, [self, sent](std::optional<qint64> result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, sent, result] {
                if (!self) return;
                self->closeSheet();
                if (result && (*result == 0 || *result == 16 || *result == 19))
                    return self->updateCommon(sent);
                if (result) self->restoreFields();
            },
            Qt::QueuedConnection);
    });
}

// Called after a save has been accepted. The new state then comes back through updateOnMain, which
// redraws the controls whose values differ.
void QVPUserSettingViewController::updateCommon(const QVComSetting& common) {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
    } catch (const std::exception& e) {
        QVLOG_ERROR("updateCommon(common:): %s", e.what());
    }
}

// ---- the other controls ------------------------------------------------------------------------

void QVPUserSettingViewController::changeUserColor() {
    // Saves the colour together with the stored name, so a name still being typed is not saved
    // along with it.
    showSheet();
    isCloseWindow = false;
    // A colour is never sent to the cloud.
    save(getCommonUserName(), userColor->currentData().toLongLong());
}

// Goes straight to the store, without the waiting sheet or saveCommon. The box has already changed
// when clicked is emitted, so isChecked gives the new value, sent as 1 or 0.
void QVPUserSettingViewController::changeUserShowMsg() {
    isCloseWindow = false;
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(PreferencesMainActionCreator::changeCommonData(
            QStringLiteral("ShowDuplicateUserNameMsg"), qint64(btnMsg->isChecked() ? 1 : 0), 0));
    } catch (const std::exception& e) {
        QVLOG_ERROR("changeUserShowMsg(_:): %s", e.what());
    }
}

void QVPUserSettingViewController::userIconAction() {
    isCloseWindow = false;
    // Created at the first click and kept for later ones, so the current icon has to be set again
    // before each run.
    if (!iconSelectWndController)
        iconSelectWndController = std::make_unique<QVPIconSelectWndController>(window());
    if (!iconSelectWndController->window()) return;
    iconSelectWndController->setSelectIndex(iconName);
    if (runIconWindow) runIconWindow(*iconSelectWndController);
}

// The account rows take input only while signed in; a change without a signed-in account sends
// nothing and puts the stored values back.
void QVPUserSettingViewController::changeAccountNameAction() {
    // The tests run from cheap to costly: an unchanged name does nothing, and a blank one is put
    // back before the sign-in state matters.
    const QString text = txtAccountName->text();
    if (text == getCommonAccountName()) return;
    if (blank(text)) {
        setStoredText(txtAccountName, getCommonAccountName());
        QVLOG_ERROR("the account name is empty");
        return;
    }
    isCloseWindow = false;
    // Tested before the sheet is shown, so this early return has no sheet to close. restoreFields
    // also resets the user name and both colour boxes.
    if (!signedIn || !signedIn()) return restoreFields();
    showSheet();
    saveAccount(getCommonAccountColor(), text);
}

// The box already shows the new colour when this runs, so a signed-out user needs restoreFields to
// see the stored one again. The save uses the stored account name, not one still being typed.
void QVPUserSettingViewController::changeAccountColorAction() {
    isCloseWindow = false;
    if (!signedIn || !signedIn()) return restoreFields();
    showSheet();
    saveAccount(accountColor->currentData().toLongLong(), getCommonAccountName());
}

// ---- sheet and alerts --------------------------------------------------------------------------

void QVPUserSettingViewController::showSheet() {
    // A sheet already showing is kept, so callers may ask for it without checking whether an
    // earlier step has opened it.
    if (checkWaitingCtl->m_bSheetShowing) return;
    if (!window()) {
        QVLOG_ERROR("the user settings have no window for their waiting sheet");
        return;
    }
    checkWaitingCtl->beginSheet(window());
}

// Does nothing when no sheet is showing, which lets every ending call it without knowing whether
// one was opened.
void QVPUserSettingViewController::closeSheet() {
    if (checkWaitingCtl->m_bSheetShowing) checkWaitingCtl->closeWaitingSheet();
}

// Takes the number of a QVManagerErrorCode, cast by the callers and cast back here. The response
// is ignored, as nothing depends on how the message is dismissed.
void QVPUserSettingViewController::showError(qint64 manager) {
    QVProfileError e;
    e.value = static_cast<QVProfileError::QVManagerErrorCode>(manager);
    QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning, [](int) {});
}

} // namespace qv::preferences
