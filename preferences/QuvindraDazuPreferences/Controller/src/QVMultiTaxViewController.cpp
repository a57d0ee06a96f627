/*
 * Shows the tax rows of the receipt settings, each a checkbox with a name field, and saves an edit
 * as soon as it is finished. An edit or click reads the saved list through getCommonTaxs, changes
 * one row and hands the whole list to saveCommonSetting. That puts the list into a copy of the
 * store's common setting, sends it through saveCommon and dispatches the copy to the store once
 * the answer accepts it. State changes come back through updateOnMain, which redraws the rows that
 * differ. errorTextField marks the field whose duplicate-name message is open, and
 * sameErrMsgCallBack releases it.
 */
#include "qv/preferences/controller/QVMultiTaxViewController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::profiles::QVTaxSettings;
using qv::strings::localizedString;

namespace {

// The limit handed to the formatter that all name fields share.
constexpr int kNameLength = 10;

// Only spaces and tabs count as blank. An empty text is blank too, since the loop finds nothing to
// reject.
bool blank(const QString& text) {
    for (QChar c : text)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

// Gives no value when the slice is not a map, so callers can tell a missing common setting from
// one with default contents.
std::optional<QVComSetting> commonIn(const QVariant& slice) {
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// For messages that need no follow-up: the user's response is dropped.
void showError(QWidget* on, QVProfileError e) {
    QVProfileMessage::showMessage(on, e, {}, QVProfileMessage::AlertStyle::Warning, [](int) {});
}

} // namespace

QVMultiTaxViewController::QVMultiTaxViewController(QWidget* parent) : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("QVMultiTaxView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    txtMultiTax = new QLabel(localizedString("IDS_MultiTax_TITLE"), this);
    QFont bold = txtMultiTax->font();
    bold.setBold(true);
    txtMultiTax->setFont(bold);
    txtMultiTaxDes = new QLabel(localizedString("IDS_MultiTax_DES"), this);
    txtMultiTaxDes->setWordWrap(true);
    layout->addWidget(txtMultiTax);
    layout->addWidget(txtMultiTaxDes);
    auto* rows = new QGridLayout;
    // One formatter object serves every field, held by a shared pointer.
    const auto formatter = std::make_shared<qv::profiles::QVTextFormatterForFullWidth>(
        qv::profiles::QVTextFormatterForFullWidth::withMaxLength(kNameLength));
    for (int n = 1; n <= kRows; ++n) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chkTax%1").arg(n));
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("txtTax%1").arg(n));
        field->setMaximumWidth(160);
        new qv::profiles::FormatterValidator(field, formatter);
        // The rows run down first, then across, three to a column. Row n = 3 lands in grid row 2,
        // columns 0 and 1; n = 4 starts again in grid row 0, columns 2 and 3.
        rows->addWidget(box, (n - 1) % 3, ((n - 1) / 3) * 2);
        rows->addWidget(field, (n - 1) % 3, ((n - 1) / 3) * 2 + 1);
        taxCheckboxes << box;
        taxTextFields << field;
        // The clicked signal comes from the user and not from setChecked, so updateTaxGroup can
        // set the box without starting another save.
        connect(box, &QCheckBox::clicked, this, [this, box] { changeTaxChk(box); });
        // Fires on Return and when the field loses focus, so a name is checked when finished and
        // not at each key.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { changeTax(field); });
    }
    rows->setColumnStretch(4, 1);
    layout->addLayout(rows);

    // The save sits in a replaceable function member that reduces the task controller's several
    // result types to one optional code. saveCommonSetting sees just that code, where 0 means
    // success.
    saveCommon = [](const QVComSetting& common, SaveDone done) {
        using Result = qv::profiles::EnvsettingSaveResult;
        qv::profiles::QVTaskController::shared().XPCEnvsettingSave(
            common, 0, 0, 0, std::nullopt,
            [done](const Result& r) {
                if (const auto* code = std::get_if<qint64>(&r)) return done(*code);
                // An answer without an error code counts as 0, which is success.
                if (const auto* p = std::get_if<qv::profiles::EnvsettingSaveProfiles>(&r))
                    return done(p->ERROR_CODE.value_or(0));
                if (const auto* u = std::get_if<qv::profiles::EnvsettingSaveUSB>(&r))
                    return done(u->ERROR_CODE.value_or(0));
                // A result of any other type carries no code, and saveCommonSetting then does
                // nothing with it.
                done(std::nullopt);
            },
            [](const auto&) {});
    };
}

// Puts one saved row on screen. An index outside either widget list is ignored, so a saved list
// longer than the rows shown does no harm here. Only a ShowTax of exactly 1 ticks the box and
// opens the field for editing.
void QVMultiTaxViewController::updateTaxGroup(int index, const QVTaxSettings& tax) {
    if (index < 0 || index >= taxTextFields.size() || index >= taxCheckboxes.size()) return;
    const bool on = tax.ShowTax == 1;
    taxCheckboxes[index]->setChecked(on);
    setStoredText(taxTextFields[index], tax.TaxName);
    // A disabled field takes the palette's disabled text colour.
    taxTextFields[index]->setEnabled(on);
}

// Compares with the saved names, not with what the other fields show now, and skips the field's
// own row. With "A" and "B" saved, typing "B" in the first field is a duplicate, while "A" there
// is not. The match is exact, so case and spaces count. A field that is not one of the rows gives
// false.
bool QVMultiTaxViewController::isDuplicateTaxName(const QString& name,
                                                  const QLineEdit* currentTextField) const {
    // The cast is needed because the list holds non-const pointers; the field is not changed.
    const qsizetype k = taxTextFields.indexOf(const_cast<QLineEdit*>(currentTextField));
    if (k < 0) return false;
    const QList<QVTaxSettings> saved = getCommonTaxs();
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (i != k && saved[i].TaxName == name) return true;
    return false;
}

// Decides what becomes of a finished edit: an unchanged name ends here, a blank one is put back, a
// new unique one is saved and a duplicate is reported. The saved list is read afresh each time, so
// the other rows go out with their stored values.
void QVMultiTaxViewController::changeTax(QLineEdit* sender) {
    const int i = int(taxTextFields.indexOf(sender));
    QList<QVTaxSettings> list = getCommonTaxs();
    if (i < 0 || i >= list.size() || i >= taxCheckboxes.size()) return;
    const QString text = sender->text();
    // Leaving a field without an edit also ends up here and must not cause a save.
    if (text == list[i].TaxName) return;
    if (blank(text)) {
        setStoredText(sender, list[i].TaxName);
        return;
    }
    if (!isDuplicateTaxName(text, sender)) {
        list[i].TaxName = text;
        saveCommonSetting(list, i);
        return;
    }
    // A duplicate is said only while the OCR page is the one shown; otherwise the saved name returns.
    if (!isVisible()) {
        setStoredText(sender, list[i].TaxName);
        return;
    }
    if (errorTextField) return; // its message is open already
    // Set before the message opens, so that another editingFinished, which a change of focus can
    // cause, finds it and does not open a second message.
    errorTextField = sender;
    QVProfileError e;
    e.value = QVProfileError::QVEnvErrorCode::sameTax;
    // The message may be answered after this view is gone; the guarded pointer turns the callback
    // into nothing then.
    QPointer<QVMultiTaxViewController> self(this);
    QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                  [self](int response) {
                                      if (self) self->sameErrMsgCallBack(response);
                                  });
}

// Saves the new tick together with a name still being typed in that row. The typed name is taken
// only if it is neither blank nor a duplicate; otherwise the tick is saved with the stored name
// and no message appears. The field's enabled state is not changed here but by updateTaxGroup.
void QVMultiTaxViewController::changeTaxChk(QCheckBox* sender) {
    const int i = int(taxCheckboxes.indexOf(sender));
    QList<QVTaxSettings> list = getCommonTaxs();
    if (i < 0 || i >= list.size() || i >= taxTextFields.size()) return;
    list[i].ShowTax = sender->isChecked() ? 1 : 0;
    const QString text = taxTextFields[i]->text();
    if (text != list[i].TaxName && !blank(text) && !isDuplicateTaxName(text, taxTextFields[i]))
        list[i].TaxName = text;
    saveCommonSetting(list, i);
}

// Sends the complete common setting with only the tax list replaced, so the other settings keep
// the values the store holds now. Without a store, a state or a common setting nothing is sent.
// atindex is used just to restore that row if the save fails.
void QVMultiTaxViewController::saveCommonSetting(const QList<QVTaxSettings>& taxSetting, int atindex) {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state) return;
    auto common = commonIn(state->value(QLatin1String(kPreferenceCommonKey)));
    if (!common) return;
    common->TaxSettings = taxSetting;
    QPointer<QVMultiTaxViewController> self(this);
    // This copy is kept for the answer, so the store receives exactly what was sent even if its
    // state changed in between.
    const QVComSetting sent = *common;
    saveCommon(sent, [self, sent, atindex](std::optional<qint64> result) {
        if (!result) return;
        // Queued on the application object rather than on this view, so the store is updated on
        // the application's thread even when the view has been destroyed by then.
        QMetaObject::invokeMethod(
            qApp,
            [self, sent, atindex, code = *result] {
                const auto store = qv::profiles::ProfileStore::shared();
                // With codes 16 and 19 the setting is still taken into the store, as with 0, but
                // the user gets a warning as well.
                if (code == 0 || code == 16 || code == 19) {
                    if (store) store->dispatch(PreferencesMainActionCreator::updateCommonSetting(sent));
                    if (!self || code == 0) return;
                    QVProfileError e;
                    e.value = code == 16 ? QVProfileError::QVManagerErrorCode::deviceInUseSyncErr
                                         : QVProfileError::QVManagerErrorCode::profileSync;
                    showError(self->window(), e);
                    return;
                }
                // What follows only informs the user and repairs the row, so it needs a living
                // view.
                if (!self) return;
                if (code == 25) {
                    QVProfileMessage::showVersionMessage(self->window());
                    return;
                }
                QVLOG_ERROR("the tax settings could not be saved (%lld)", static_cast<long long>(code));
                QVProfileError e;
                e.value = QVProfileError::QVManagerErrorCode::configSaveErr;
                showError(self->window(), e);
                // The store was not updated on this path, so the saved list still holds the old
                // row. Drawing it takes back both the tick and the name the user had changed.
                const QList<QVTaxSettings> saved = getCommonTaxs();
                // Stands in when the saved list has no such row: the box is ticked and the name is
                // the default one.
                QVTaxSettings blankRow;
                blankRow.ShowTax = 1;
                self->updateTaxGroup(atindex, atindex < saved.size() ? saved[atindex] : blankRow);
            },
            Qt::QueuedConnection);
    });
}

// Ends the duplicate message: the saved name returns and the field gets the focus for another try.
void QVMultiTaxViewController::sameErrMsgCallBack(int response) {
    if (response != qv::profiles::kAlertFirstButtonReturn || !errorTextField) return;
    const qsizetype k = taxTextFields.indexOf(errorTextField.data());
    const QList<QVTaxSettings> saved = getCommonTaxs();
    if (k < 0 || k >= saved.size()) return;
    QLineEdit* field = errorTextField;
    // Cleared before the field is touched, so the next duplicate can be reported again; the local
    // pointer keeps the field reachable.
    errorTextField.clear();
    setStoredText(field, saved[k].TaxName);
    field->setFocus();
}

// Compares only the rows that exist both on screen and in the saved list.
bool QVMultiTaxViewController::hasUnsavedName() const {
    const QList<QVTaxSettings> saved = getCommonTaxs();
    for (qsizetype i = 0; i < saved.size() && i < taxTextFields.size(); ++i)
        if (taxTextFields[i]->text() != saved[i].TaxName) return true;
    return false;
}

// Checks the shown names against the saved ones without saving anything. The walk ends at the
// first row that differs: a duplicate opens the message and gives false with the saved list,
// another name gives true with that name in the list. If no row differs, the result is true with
// the list as saved.
std::pair<bool, QList<QVTaxSettings>> QVMultiTaxViewController::isValidDataChanged() {
    QList<QVTaxSettings> list = getCommonTaxs();
    for (qsizetype i = 0; i < list.size() && i < taxTextFields.size(); ++i) {
        const QString text = taxTextFields[i]->text();
        if (text == list[i].TaxName) continue;
        if (isDuplicateTaxName(text, taxTextFields[i])) {
            errorTextField = taxTextFields[i];
            QVProfileError e;
            e.value = QVProfileError::QVEnvErrorCode::sameTax;
            QPointer<QVMultiTaxViewController> self(this);
            QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                          [self](int response) {
                                              if (self) self->sameErrMsgCallBack(response);
                                          });
            return {false, list};
        }
        list[i].TaxName = text;
        return {true, list};
    }
    return {true, list};
}

std::pair<QVariant, QVariant> QVMultiTaxViewController::pickState(const QVariant& oldState,
                                                                  const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

// The first state with a common setting fills every row. Later ones redraw only the rows that
// changed, so a name being typed in one row survives a save made from another.
void QVMultiTaxViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const auto now = commonIn(newValue);
    if (!now) return;
    const auto before = commonIn(oldValue);
    if (!before) {
        for (qsizetype i = 0; i < now->TaxSettings.size(); ++i)
            updateTaxGroup(int(i), now->TaxSettings[i]);
        return;
    }
    if (before->TaxSettings == now->TaxSettings) return;
    for (qsizetype i = 0; i < now->TaxSettings.size() && i < before->TaxSettings.size(); ++i)
        if (!(now->TaxSettings[i] == before->TaxSettings[i])) updateTaxGroup(int(i), now->TaxSettings[i]);
}

} // namespace qv::preferences
