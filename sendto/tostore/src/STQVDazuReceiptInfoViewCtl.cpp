/*
 * Builds the form for a receipt or invoice, fills it from a content map and reads it back into a
 * map of the same shape. The switches must be set before awakeFromNib, which creates the controls
 * and reads them once; the scan information is read again whenever a lookup menu opens. Inputs,
 * titles and menu buttons are kept in maps under the record's own keys, so filling, reading and
 * keyboard order all loop over key names. mode_ is 0 for a receipt and 1 for an invoice and
 * decides which titles and rows appear. Text set by code does not emit editingFinished, so such
 * places update the remembered category and dates themselves.
 */
#include "STQVDazuReceiptInfoViewCtl.h"

#include "sendto/tostore/STQVDazuRecords.h"

#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/common/UI/QVRNumberFormatter.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QWidgetAction>

namespace qv::sendto::tostore {

namespace {

constexpr int kMultiLineLimit = 256;

QString text(const char* key) {
    return strings::localizedString(key);
}

// The lookup list of each field that has one.
const QMap<QString, QString>& lookupLists() {
    // Maps a field's key to the name of its list in the scan information. The subcategory is
    // absent because showPopUpMenu takes its choices from the chosen category's children.
    static const QMap<QString, QString> lists{
        {"vendor", "vendor"},     {"taxType", "taxType"},           {"taxCategory", "taxCategory"},
        {"category", "category"}, {"currencySign", "currencySign"}, {"paymentMethod", "paymentMethod"},
        {"cardType", "cardType"}, {"cardNumber", "cardNumber"}};
    return lists;
}

// The record key of an extra tax, and the name shown when the tax settings give none.
struct TaxRow {
    const char* key;
    const char* defaultName;
};
// The position in this table is the index awakeFromNib hands to multiTaxIndex, so moving a row
// would pair it with another tax's settings. The loop there counts to 5 and has to follow a change
// in length.
constexpr TaxRow kTaxRows[] = {
    {"gst", "GST"}, {"pst", "PST"}, {"hst", "HST"}, {"qst", "QST"}, {"othertax", "Other"}};

// A multi-line input holds at most kMultiLineLimit UTF-16 units, cut between graphemes.
void limitMultiLine(QPlainTextEdit* edit) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString t = edit->toPlainText();
        if (t.size() <= kMultiLineLimit) return;
        // setPlainText emits textChanged again, which would call this handler from within itself.
        const QSignalBlocker block(edit);
        edit->setPlainText(dazu::QVRDataFormatter::cutToFit(t, kMultiLineLimit));
        // Replacing the text puts the cursor at the start. Moving it to the end lets the user go
        // on typing where the cut text stops.
        edit->moveCursor(QTextCursor::End);
    });
}

} // namespace

STQVDazuReceiptInfoViewCtl::STQVDazuReceiptInfoViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("STQVDazuReceiptInfoView"));
}

void STQVDazuReceiptInfoViewCtl::setScanContentInfo(const QVariantMap& exportResult) {
    dictScanContentInfo_ = exportResult;
}

// Has to come before awakeFromNib, which sets the two check boxes from this map and does not look
// at it again.
void STQVDazuReceiptInfoViewCtl::setSettingPlistInfo(const QVariantMap& switches) {
    dictSettingPlistInfo_ = switches;
}

// Column 2 stays free when no button is given, and addCalendarButton later fills that gap for the
// date rows.
void STQVDazuReceiptInfoViewCtl::addRow(QWidget* title, QWidget* input, QWidget* button) {
    grid_->addWidget(title, nextRow_, 0);
    grid_->addWidget(input, nextRow_, 1);
    if (button) grid_->addWidget(button, nextRow_, 2);
    ++nextRow_;
}

// The key becomes the input's object name and its place in fields_ and titles_, so it must match
// the record's key. A maxLength of 0 sets no limit here, and a null titleKey leaves the title
// empty for the caller to fill.
QLineEdit* STQVDazuReceiptInfoViewCtl::addLine(const QString& key, const char* titleKey, int maxLength,
                                               bool lookup) {
    auto* title = new QLabel(titleKey ? text(titleKey) : QString(), this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    edit->setMinimumWidth(160);
    if (maxLength > 0) {
        edit->setValidator(new dazu::QVRDataFormatter(maxLength, edit));
        edit->setMaxLength(maxLength);
    }
    QToolButton* button = nullptr;
    if (lookup) {
        button = new QToolButton(this);
        button->setObjectName(key + QStringLiteral("Btn"));
        button->setArrowType(Qt::DownArrow);
        // Key and button are captured by value, since the click comes long after this call has
        // returned.
        connect(button, &QToolButton::clicked, this, [this, key, button] { showPopUpMenu(key, button); });
        buttons_.insert(key, button);
    }
    fields_.insert(key, edit);
    titles_.insert(key, title);
    addRow(title, edit, button);
    return edit;
}

// Runs once, before the methods that fill, read or order the form, because they use the controls
// made here without checking for null.
void STQVDazuReceiptInfoViewCtl::awakeFromNib() {
    grid_ = new QGridLayout(this);
    grid_->setVerticalSpacing(4);
    grid_->setColumnStretch(1, 1);

    popDocTypeSatus_ = new QComboBox(this);
    popDocTypeSatus_->setObjectName(QStringLiteral("popDocTypeSatus"));
    // Each item's data equals its position, 0 and 1. setFrameForControl selects by position while
    // the handler below reads the data, so the two have to stay in step.
    popDocTypeSatus_->addItem(text("STO_TXT_TYPE_RECEIPTS"), 0);
    popDocTypeSatus_->addItem(text("STO_TXT_TYPE_INVOICES"), 1);
    // activated comes only from a choice by the user, so selecting the type by code does not come
    // back here.
    connect(popDocTypeSatus_, &QComboBox::activated, this,
            [this](int index) { setFrameForControl(popDocTypeSatus_->itemData(index).toInt()); });
    addRow(new QLabel(text("STF_FILE_TYPE_TITLE"), this), popDocTypeSatus_);

    addLine("vendor", "STF_FILE_VENDOR_TITLE", 80, true);
    addLine("taxType", "STF_FILE_TAXTYPE_TITLE", 40, true);
    addLine("taxCategory", "STF_FILE_TAXCATEGORY_TITLE", 40, true);
    addLine("category", "STF_FILE_CATEGORY_TITLE", 80, true);
    // Covers a category typed by hand. A category picked from the menu calls categoryChanged
    // directly.
    connect(fields_.value("category"), &QLineEdit::editingFinished, this, [this] { categoryChanged(); });
    addLine("subcategory", "STF_FILE_SUBCATEGORY_TITLE", 80, true);

    // Date fields take digits and "/" only, at most 10 characters; a partial date is completed.
    const QRegularExpression dateChars(QStringLiteral("[0-9/]{0,10}"));
    // The titles of this row and the next depend on the document type, so they start empty and are
    // kept in their own pointers for setFrameForControl.
    QLineEdit* date = addLine("receiptDate", nullptr, 0, false);
    txtReceiptDate_ = titles_.value("receiptDate");
    addLine("reserveText43", nullptr, 21, false);
    txtRefNo_ = titles_.value("reserveText43");
    QLineEdit* terms = addLine("reserveText44", "STF_FILE_TERMS_TITLE", 0, false);
    terms->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), terms));
    QLineEdit* due = addLine("reserveText42", "STF_FILE_DUEDATE_TITLE", 0, false);
    for (QLineEdit* d : {date, due}) {
        // editingFinished is held back while a validator finds the text incomplete. This pattern
        // accepts zero to ten characters, so a partial entry such as 5/6 still gets through to
        // finishDate.
        d->setValidator(new QRegularExpressionValidator(dateChars, d));
        d->setPlaceholderText(QStringLiteral("yyyy/MM/dd"));
        connect(d, &QLineEdit::editingFinished, this, [this, d] { finishDate(d); });
    }
    // A calendar beside each date field picks a day.
    QToolButton* dateImage = addCalendarButton(date, QStringLiteral("receiptOrInvoiceDateImage"));
    QToolButton* dueImage = addCalendarButton(due, QStringLiteral("dueDateImage"));
    Q_UNUSED(dateImage);
    // The widgets shown only for an invoice. Terms has no button, while the due date brings its
    // calendar button along, which would otherwise stay behind in an empty row.
    invoiceRows_ = {titles_.value("reserveText44"), terms, titles_.value("reserveText42"), due, dueImage};

    QLineEdit* currency = addLine("currencySign", "STF_FILE_CURRENCY_TITLE", 0, true);
    currency->setValidator(dazu::QVRDataFormatter::lettersOnly(3, currency));
    // textEdited reports typing but not setText, so writing back the upper-case text does not
    // start the handler again.
    connect(currency, &QLineEdit::textEdited, currency, [currency](const QString& t) {
        if (t != t.toUpper()) currency->setText(t.toUpper());
    });

    txtDescription_ = new QPlainTextEdit(this);
    txtDescription_->setObjectName(QStringLiteral("reserveText45"));
    txtDescription_->setTabChangesFocus(true);
    txtDescription_->setFixedHeight(60);
    limitMultiLine(txtDescription_);
    addRow(new QLabel(text("STF_FILE_DESCRIPTION_TITLE"), this), txtDescription_);

    for (const auto& [key, title] :
         {std::pair{"amount", "STF_FILE_AMOUNT_TITLE"}, std::pair{"tax", "STF_FILE_TAX_TITLE"}}) {
        QLineEdit* amount = addLine(QLatin1String(key), title, 0, false);
        amount->setValidator(new dazu::QVRNumberFormatter(amount));
    }
    // The extra tax rows the home application's tax settings show, under their names.
    const auto taxSettings = dazu::getTaxSettingsArray();
    // All five rows are created, shown or not, so refreshReceiptInfo can fill them without
    // checking. Only the shown keys go into shownTaxKeys_, which getContentInfo uses to leave the
    // others out.
    for (int i = 0; i < 5; ++i) {
        const auto slot = dazu::getTaxSettingItemByIndex(taxSettings, dazu::multiTaxIndex(i));
        const bool shown = slot && slot->showTax;
        // A slot that is shown but has no name falls back to the table: the first row then reads
        // "GST:".
        const QString name = shown && !slot->taxNameValue.isEmpty()
                                 ? slot->taxNameValue
                                 : QString::fromLatin1(kTaxRows[i].defaultName);
        QLineEdit* amount = addLine(QLatin1String(kTaxRows[i].key), nullptr, 0, false);
        amount->setValidator(new dazu::QVRNumberFormatter(amount));
        titles_.value(QLatin1String(kTaxRows[i].key))->setText(QStringLiteral("%1:").arg(name));
        amount->setVisible(shown);
        titles_.value(QLatin1String(kTaxRows[i].key))->setVisible(shown);
        if (shown) shownTaxKeys_ << QLatin1String(kTaxRows[i].key);
    }
    addLine("paymentMethod", "STF_FILE_PAYMENTMETHOD_TITLE", 40, true);
    addLine("reserveText41", "STF_FILE_PAYMENTACCOUNT_TITLE", 100, false);
    addLine("cardType", "STF_FILE_CARDTYPE_TITLE", 40, true);
    QLineEdit* card = addLine("cardNumber", "STF_FILE_CARDNUMBER_TITLE", 0, true);
    // Takes four digits at most, so a full card number cannot be typed here.
    card->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), card));

    txtComment_ = new QPlainTextEdit(this);
    txtComment_->setObjectName(QStringLiteral("comments"));
    txtComment_->setTabChangesFocus(true);
    txtComment_->setFixedHeight(60);
    limitMultiLine(txtComment_);
    addRow(new QLabel(text("STF_FILE_COMMENT_TITLE"), this), txtComment_);

    showQuvindraDazuWindow_ = new QCheckBox(text("STO_MSG_SHOW_WITH_QUVINDRA_DAZU"), this);
    showQuvindraDazuWindow_->setObjectName(QStringLiteral("showQuvindraDazuWindow"));
    doNotShowTheDialogAgain_ = new QCheckBox(text("TXT_BTN_NOT_SHOW_DIALOG_AGAIN"), this);
    doNotShowTheDialogAgain_->setObjectName(QStringLiteral("doNotShowTheDialogAgain"));
    grid_->addWidget(showQuvindraDazuWindow_, nextRow_++, 0, 1, 3);
    grid_->addWidget(doNotShowTheDialogAgain_, nextRow_++, 0, 1, 3);
    // The empty row after the last one takes up spare height, which keeps the form's rows together
    // at the top.
    grid_->setRowStretch(nextRow_, 1);
    // The two defaults differ: without a stored value the first box is checked and the second is
    // not.
    showQuvindraDazuWindow_->setChecked(
        plist::variantAsInteger(dictSettingPlistInfo_.value(QStringLiteral("QVDazuWndDisplay")))
            .value_or(1) != 0);
    doNotShowTheDialogAgain_->setChecked(
        plist::variantAsInteger(dictSettingPlistInfo_.value(QStringLiteral("STQVDazuDialogDisPlay")))
            .value_or(0) != 0);
    // Comes last because it uses the two changing titles, the invoice rows and the type box, which
    // all have to exist by then.
    setFrameForControl(0);
}

// The two arguments are the controls just outside the form, and either may be null. The form must
// have been built already.
void STQVDazuReceiptInfoViewCtl::recalculateKeyLoop(QWidget* before, QWidget* after) {
    // The keyboard order runs down the form, each field before its menu or calendar button; hidden
    // controls are passed over.
    QList<QWidget*> chain{before, popDocTypeSatus_};
    for (const char* key : {"vendor", "taxType", "taxCategory", "category", "subcategory", "receiptDate",
                            "reserveText43", "reserveText44", "reserveText42", "currencySign"}) {
        chain << fields_.value(QLatin1String(key));
        // Not every key has a menu button, and the map gives null for those that have none.
        if (QToolButton* b = buttons_.value(QLatin1String(key))) chain << b;
        // Calendar buttons are not kept in buttons_, so they are found by the object name given in
        // awakeFromNib. Renaming one there would drop it from the order.
        if (qstrcmp(key, "receiptDate") == 0)
            chain << findChild<QToolButton*>(QStringLiteral("receiptOrInvoiceDateImage"));
        if (qstrcmp(key, "reserveText42") == 0)
            chain << findChild<QToolButton*>(QStringLiteral("dueDateImage"));
    }
    chain << txtDescription_;
    for (const char* key : {"amount", "tax", "gst", "pst", "hst", "qst", "othertax", "paymentMethod",
                            "reserveText41", "cardType", "cardNumber"}) {
        chain << fields_.value(QLatin1String(key));
        if (QToolButton* b = buttons_.value(QLatin1String(key))) chain << b;
    }
    chain << txtComment_ << showQuvindraDazuWindow_ << doNotShowTheDialogAgain_ << after;
    // Nulls go first, so that each remaining control is linked to its true neighbour. With A,
    // null, B the chain becomes A, B and gives the single link from A to B.
    chain.removeAll(nullptr);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Every status other than 0 counts as an invoice. Hidden invoice fields keep their text, so
// switching to receipt and back loses nothing.
void STQVDazuReceiptInfoViewCtl::setFrameForControl(int status) {
    mode_ = status == 0 ? 0 : 1;
    const bool invoice = mode_ != 0;
    txtReceiptDate_->setText(text(invoice ? "STO_INVOICE_DATE_TITLE" : "STO_RECEIPT_DATE_TITLE"));
    txtRefNo_->setText(text(invoice ? "STO_INVOICE_NO_TITLE" : "STO_RECEIPT_REFNO_TITLE"));
    // The rows below close up over hidden rows: the grid gives a hidden row no height.
    for (QWidget* w : std::as_const(invoiceRows_))
        w->setVisible(invoice);
    // The type box is brought in line with mode_ without signalling a change, as this call may
    // come from the box itself or from loading a record.
    const QSignalBlocker block(popDocTypeSatus_);
    popDocTypeSatus_->setCurrentIndex(mode_);
}

QToolButton* STQVDazuReceiptInfoViewCtl::addCalendarButton(QLineEdit* edit, const QString& name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QStringLiteral("…"));
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The row is looked up from the input's place in the grid, so the input must already have been
    // added by addLine.
    grid_->getItemPosition(grid_->indexOf(edit), &row, &column, &rowSpan, &columnSpan);
    grid_->addWidget(button, row, 2);
    connect(button, &QToolButton::clicked, this, [this, edit, button] { showDatePicker(edit, button); });
    return button;
}

// One calendar serves both date fields. It is built at the first use, and pickingFor_ tells its
// handlers which field gets the day.
void STQVDazuReceiptInfoViewCtl::showDatePicker(QLineEdit* edit, QToolButton* button) {
    if (!popOver_) {
        popOver_ = new QMenu(this);
        popOver_->setObjectName(QStringLiteral("popOver"));
        datePopOver_ = new QCalendarWidget(popOver_);
        datePopOver_->setObjectName(QStringLiteral("datePopOver"));
        // Years stay within 1 to 9999, which is what the four-digit year of yyyy/MM/dd can hold.
        datePopOver_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        auto* action = new QWidgetAction(popOver_);
        action->setDefaultWidget(datePopOver_);
        popOver_->addAction(action);
        // A mouse click gives clicked, and Enter gives activated; the same handler serves both, so
        // a day can be picked without the mouse.
        for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
            connect(datePopOver_, signal, this, [this](QDate date) {
                if (pickingFor_) {
                    pickingFor_->setText(convertDate2String(date));
                    // setText does not lead to finishDate, so the picked day is remembered here.
                    // Without this a later bad entry would bring back the date from before the
                    // pick.
                    pickingFor_->setProperty("dateBeforeEdit", pickingFor_->text());
                }
                popOver_->close();
            });
    }
    pickingFor_ = edit;
    // Placing the calendar on its starting day is not a choice by the user, so its signals are
    // held back meanwhile.
    const QSignalBlocker block(datePopOver_);
    // Opens on the field's own date, or on today when the field is empty or holds no full date.
    datePopOver_->setSelectedDate(convertString2Date(edit->text()).value_or(QDate::currentDate()));
    // popup() returns at once, so the pick arrives later through the handlers above. That is why
    // the field is kept in a member and not in a local.
    popOver_->popup(button->mapToGlobal(QPoint(0, button->height())));
    datePopOver_->setFocus(Qt::PopupFocusReason);
}

void STQVDazuReceiptInfoViewCtl::showPopUpMenu(const QString& key, QToolButton* button) {
    // The menu can live on the stack because exec() below returns only when it has closed.
    QMenu menu(this);
    QVariantList elements;
    if (key == QLatin1String("subcategory")) {
        // The children come from the list entry whose value equals the category text exactly. A
        // category typed by hand that is not in the list gives an empty menu. If two entries share
        // a value, the later one wins.
        const QString category = fields_.value("category")->text();
        for (const QVariant& e : dictScanContentInfo_.value(QStringLiteral("category")).toList())
            if (e.toMap().value(QStringLiteral("value")).toString() == category)
                elements = e.toMap().value(QStringLiteral("children")).toList();
    } else {
        elements = dictScanContentInfo_.value(lookupLists().value(key)).toList();
    }
    for (const QVariant& v : elements) {
        const QVariantMap e = v.toMap();
        // Entries marked hidden are left out of the menu, but a field may still hold such a value
        // from a loaded record.
        if (e.value(QStringLiteral("isHidden")).toBool()) continue;
        const QString value = e.value(QStringLiteral("value")).toString();
        QAction* a = menu.addAction(value);
        a->setToolTip(value);
        connect(a, &QAction::triggered, this, [this, key, value] {
            fields_.value(key)->setText(value);
            // Text set by code does not emit editingFinished, so the subcategory has to be reset
            // and enabled from here.
            if (key == QLatin1String("category")) categoryChanged();
        });
    }
    QLineEdit* edit = fields_.value(key);
    menu.setMinimumWidth(fields_.value("vendor")->width());
    // The menu opens 6 pixels below the input and not under the button, and is at least as wide as
    // the vendor field, so all lookup menus line up alike.
    menu.exec(edit->mapToGlobal(QPoint(0, edit->height() + 6)));
    Q_UNUSED(button);
}

// A subcategory has meaning only under its category, so it is disabled while the category is
// empty.
void STQVDazuReceiptInfoViewCtl::categoryChanged() {
    const QString category = fields_.value("category")->text();
    const bool some = !category.isEmpty();
    fields_.value("subcategory")->setEnabled(some);
    buttons_.value("subcategory")->setEnabled(some);
    // editingFinished also comes when the field merely loses focus, so the text is compared with
    // the last one. Leaving "Travel" as it is keeps the subcategory, while changing it to "Meals"
    // clears it.
    if (category != categoryBeforeEdit_) fields_.value("subcategory")->clear();
    categoryBeforeEdit_ = category;
}

void STQVDazuReceiptInfoViewCtl::finishDate(QLineEdit* edit) {
    // An empty date is allowed and stays empty. The remembered date is left alone, so a bad entry
    // typed afterwards still brings back the last good one.
    if (edit->text().isEmpty()) return;
    // Today is passed along as the date from which missing parts can be taken.
    const auto date = dateFromTypedText(edit->text(), QDate::currentDate());
    // A text that is no date gives back the date the field had.
    edit->setText(date ? convertDate2String(*date) : edit->property("dateBeforeEdit").toString());
    edit->setProperty("dateBeforeEdit", edit->text());
}

QString STQVDazuReceiptInfoViewCtl::amountText(const QVariant& value) const {
    if (!value.isValid()) return dazu::formatAmount(0, 2);
    return dazu::formatAmount(value.toDouble(), 2);
}

void STQVDazuReceiptInfoViewCtl::refreshReceiptInfo() {
    // With no record at hand the form keeps what it shows.
    if (dictContentInfo_.isEmpty()) return;
    setFrameForControl(
        int(plist::variantAsInteger(dictContentInfo_.value(QStringLiteral("reserveInteger0"))).value_or(0)));
    const QVariantMap r = dictContentInfo_.value(QStringLiteral("ReceiptInfo")).toMap();
    for (const char* key : {"vendor", "taxType", "taxCategory", "reserveText43", "currencySign",
                            "paymentMethod", "reserveText41", "cardType", "cardNumber"})
        fields_.value(QLatin1String(key))->setText(r.value(QLatin1String(key)).toString());
    // The remembered category is set together with the field. Otherwise the first time the user
    // left the field it would look changed, and the loaded subcategory would be cleared.
    categoryBeforeEdit_ = r.value(QStringLiteral("category")).toString();
    fields_.value("category")->setText(categoryBeforeEdit_);
    // A subcategory stored without a category is not shown, in keeping with the rule in
    // categoryChanged.
    fields_.value("subcategory")
        ->setText(categoryBeforeEdit_.isEmpty() ? QString()
                                                : r.value(QStringLiteral("subcategory")).toString());
    fields_.value("subcategory")->setEnabled(!categoryBeforeEdit_.isEmpty());
    buttons_.value("subcategory")->setEnabled(!categoryBeforeEdit_.isEmpty());
    // Only a date-time value is accepted; other types leave the field empty. The day is taken
    // after conversion to local time: 23:00 UTC on May 1 is already May 2 two hours further east.
    const QVariant date = r.value(QStringLiteral("receiptDate"));
    fields_.value("receiptDate")
        ->setText(date.typeId() == QMetaType::QDateTime
                      ? convertDate2String(date.toDateTime().toLocalTime().date())
                      : QString());
    const QString terms = r.value(QStringLiteral("reserveText44")).toString();
    // Takes the whole number at the start of the stored terms: "30 days" gives 30 and "+15" gives
    // 15. Text that does not begin with a number, such as "net 30", gives 0, while empty terms
    // stay empty.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leadingNumber.match(terms);
    fields_.value("reserveText44")
        ->setText(terms.isEmpty() ? QString()
                                  : QString::number(m.hasMatch() ? m.captured(1).toLongLong() : 0));
    // The due date is stored as text, unlike the receipt date. Text that yields no date leaves the
    // field empty.
    const auto due = dueDateFromText(r.value(QStringLiteral("reserveText42")).toString());
    fields_.value("reserveText42")->setText(due ? convertDate2String(*due) : QString());
    // The loaded dates become the ones finishDate falls back to. Without this a bad entry could
    // bring back a date from the record shown before.
    for (QLineEdit* d : {fields_.value("receiptDate"), fields_.value("reserveText42")})
        d->setProperty("dateBeforeEdit", d->text());
    // Both long texts pass through the length handler when set, so a longer stored text is cut on
    // loading as well.
    txtDescription_->setPlainText(r.value(QStringLiteral("reserveText45")).toString());
    txtComment_->setPlainText(r.value(QStringLiteral("comments")).toString());
    for (const char* key : {"amount", "tax", "gst", "pst", "hst", "qst", "othertax"})
        fields_.value(QLatin1String(key))->setText(amountText(r.value(QLatin1String(key))));
}

// The counterpart of refreshReceiptInfo, with the same two top-level keys. It reads the invoice
// fields for a receipt too, even though their rows are hidden.
QVariantMap STQVDazuReceiptInfoViewCtl::getContentInfo() const {
    QVariantMap r;
    for (const char* key :
         {"vendor", "taxType", "taxCategory", "category", "subcategory", "reserveText43", "reserveText44",
          "currencySign", "paymentMethod", "reserveText41", "cardType", "cardNumber"})
        r.insert(QLatin1String(key), fields_.value(QLatin1String(key))->text());
    // Without a valid date the key is left out altogether, so a reader has to allow for its
    // absence. The value is local midnight, which refreshReceiptInfo turns back into the same day.
    if (const auto date = convertString2Date(fields_.value("receiptDate")->text()))
        r.insert(QStringLiteral("receiptDate"), QDateTime(*date, QTime(0, 0)));
    // Written as text by dueDateText, the form in which refreshReceiptInfo expects it, and
    // likewise left out when there is no valid date.
    if (const auto due = convertString2Date(fields_.value("reserveText42")->text()))
        r.insert(QStringLiteral("reserveText42"), dueDateText(*due));
    r.insert(QStringLiteral("reserveText45"), txtDescription_->toPlainText());
    r.insert(QStringLiteral("comments"), txtComment_->toPlainText());
    // Amounts are read with the locale's rules; the extra taxes only while their rows are shown.
    QStringList amounts{"amount", "tax"};
    amounts << shownTaxKeys_;
    for (const QString& key : amounts) {
        // An empty or unreadable amount is stored as 0, so each listed key is present in the
        // result.
        const auto value = dazu::parseAmount(fields_.value(key)->text());
        r.insert(key, value.value_or(0));
    }
    return QVariantMap{{QStringLiteral("reserveInteger0"), mode_}, {QStringLiteral("ReceiptInfo"), r}};
}

// Changes only the two switches inside the map given to setSettingPlistInfo, so its other settings
// come back untouched. The values are stored as 1 and 0, the numbers awakeFromNib reads.
QVariantMap STQVDazuReceiptInfoViewCtl::getSettingPlistInfo() {
    dictSettingPlistInfo_.insert(QStringLiteral("QVDazuWndDisplay"),
                                 showQuvindraDazuWindow_->isChecked() ? 1 : 0);
    dictSettingPlistInfo_.insert(QStringLiteral("STQVDazuDialogDisPlay"),
                                 doNotShowTheDialogAgain_->isChecked() ? 1 : 0);
    return dictSettingPlistInfo_;
}

} // namespace qv::sendto::tostore
