/*
 * Shows the details of the selected receipts or invoices as a two-column table and sends the
 * user's edits to the store. Rows come in through setdata, viewFor turns each row into a cell that
 * suits its item, and the cell's callbacks lead to the set...Change methods. These compare the
 * input with the value the cell started from and pass real changes to send, which locks the pane
 * until setdata or reset runs. The receiptoptions functions turn the store's option slices into
 * pick lists and translate between codes and names. Dates left by Tab wait in heldDates_ for a
 * later edit or a commit.
 */
#include "dazu/meta/QVHInformationReceiptViewCtl.h"

#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoHeaderVC.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/common/UI/QVRNumberFormatter.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"

#include <QCollator>
#include <QDebug>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <cmath>

namespace qv::dazu {

namespace K = db::ItemKey::Text;
using namespace receiptitem;

namespace {

constexpr int kTrashFolderType = 12;
constexpr int kReceiptDocType = 4;
const QString kName = QStringLiteral("name");
const QString kDetail = QStringLiteral("detail");
const QString kItem = QStringLiteral("item");
const QString kValue = QStringLiteral("value");
const QString kCode = QStringLiteral("code");
const QString kObjectId = QLatin1String(K::objectIdKey);
// Sent as true beside an option value that travels as a name instead of a code, and beside the
// free texts other than comments.
const QString kUsingOptionName = QStringLiteral("IsUsingOptionNameKey");

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The key itself stands in when there is no translation, so a header is not left blank.
QString headerText(const char* key) {
    const QString text = localizedText(key);
    return text.isEmpty() ? QLatin1String(key) : text;
}

// For these items a row stores an option's code, and displayValue looks up the name to show. The
// others show what is stored.
bool isOptionItem(int item) {
    switch (item) {
    case vendor:
    case taxType:
    case taxCategory:
    case category:
    case subcategory:
    case currency:
    case paymentMethod:
    case cardType:
    case cardNumber:
        return true;
    }
    return false;
}
// The range test relies on the tax items being numbered without gaps from taxGST to taxOther.
// viewFor relies on the same order when it takes item - taxGST as an index into the tax settings.
bool isNumberItem(int item) {
    return item == amount || item == tax || (item >= taxGST && item <= taxOther);
}
bool isDateItem(int item) {
    return item == date || item == duedate;
}

// A missing key or a value of another type counts as not syncing.
bool syncingIn(const QVariantMap& fileInfo) {
    const QVariant v = fileInfo.value(QLatin1String(K::dataSyncStatusKey));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// The Bool false in a row's detail marks several contents whose values disagree. An invalid detail
// is something else: there is simply no value.
bool differs(const QVariant& detail) {
    return detail.typeId() == QMetaType::Bool && !detail.toBool();
}

// White space at both ends removed; line breaks stay.
using metavalues::trimBlanks;

// Both sides are brought to composed form first, so an "é" typed as one character equals an "e"
// followed by a combining accent. Upper and lower case still differ.
bool sameText(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Terms and due dates as the store writes numbers: whole values without a fraction.
QString numberTextForm(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QColor nameColor() {
    return QVHCommon::isDarkMode() ? DarkModeMetaNameTxtColor() : NormalModeMetaNameTxtColor();
}
QColor gridColor() {
    return QVHCommon::isDarkMode() ? DarkModeLineColor() : QColor(212, 212, 212);
}
QColor grayColor() {
    return QVHCommon::isDarkMode() ? DarkModeMetaDetailGrayBgColor() : NormalModeMetaDetailGrayBgColor();
}

QWidget* nameCell(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(kName);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, nameColor());
    label->setPalette(p);
    return label;
}

QVHGrayCellView* grayCell(const QString& text) {
    auto* cell = new QVHGrayCellView;
    cell->setObjectName(QStringLiteral("receiptgraycell"));
    cell->textField->setText(text);
    cell->textField->show();
    cell->changeBackGround(grayColor());
    return cell;
}

// The receipt date as a date; the due date as the text of its seconds since 2001.
QVariantMap dateAttributes(int item, const QDate& picked) {
    // Both forms start from local midnight of the picked day, but the due date counts from
    // midnight UTC. 2 January 2001 therefore gives 86400 seconds in a UTC zone and 54000 in a zone
    // nine hours ahead.
    if (item == date) return {{storedKey(item), QDateTime(picked, QTime(0, 0))}};
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double seconds = double(reference.secsTo(QDateTime(picked, QTime(0, 0))));
    return {{storedKey(item), numberTextForm(seconds)}};
}

} // namespace

// ---- option lists ------------------------------------------------------------------------------

namespace receiptoptions {

// Categories and sub-categories share one slice, because a sub-category is kept in the "children"
// list of its category's entry. Items without options give an empty name, for which optionsOf
// returns an empty list.
QString sliceOf(int item) {
    switch (item) {
    case vendor:
        return QStringLiteral("Vendors");
    case taxType:
        return QStringLiteral("Taxtypes");
    case taxCategory:
        return QStringLiteral("TaxCategorys");
    case category:
    case subcategory:
        return QStringLiteral("Categorys");
    case currency:
        return QStringLiteral("CurrencySigns");
    case paymentMethod:
        return QStringLiteral("PaymentMethods");
    case cardType:
        return QStringLiteral("CardTypes");
    case cardNumber:
        return QStringLiteral("CardNumbers");
    }
    return {};
}

// A sub-category has the same kind as a category. In an add request the two are told apart by the
// parent id. Callers take an empty kind as a reason to send nothing.
QString kindOf(int item) {
    switch (item) {
    case vendor:
        return QStringLiteral("Vendor");
    case taxType:
        return QStringLiteral("TaxType");
    case taxCategory:
        return QStringLiteral("TaxCategory");
    case category:
    case subcategory:
        return QStringLiteral("Category");
    case currency:
        return QStringLiteral("CurrencySign");
    case paymentMethod:
        return QStringLiteral("PaymentMethod");
    case cardType:
        return QStringLiteral("CardType");
    case cardNumber:
        return QStringLiteral("CardNumber");
    }
    return {};
}

// Unlike kindOf, this keeps category and subcategory apart (3 and 4), which is how insertTmpData
// knows that it has to look for a parent.
int tagOf(int item) {
    switch (item) {
    case vendor:
        return 0;
    case taxType:
        return 1;
    case taxCategory:
        return 2;
    case category:
        return 3;
    case subcategory:
        return 4;
    case currency:
        return 6;
    case paymentMethod:
        return 9;
    case cardType:
        return 10;
    case cardNumber:
        return 11;
    }
    return -1;
}

// Reverses tagOf by trying each option item. Tag 4 belongs to subcategory and gives "Category";
// tag 5 belongs to no item and gives an empty kind.
QString kindOfTag(int tag) {
    for (int item : {int(vendor), int(taxType), int(taxCategory), int(category), int(subcategory),
                     int(currency), int(paymentMethod), int(cardType), int(cardNumber)})
        if (tagOf(item) == tag) return kindOf(item);
    return {};
}

// Reads the state as it is at the moment of the call. No state, no slice of that name or a slice
// of another type gives an empty list, so callers need no check of their own.
QVariantList optionsOf(const QString& slice) {
    if (slice.isEmpty()) return {};
    const auto state = mainStoreStateProvider()();
    if (!state) return {};
    if (const auto model = sliceAs<QVMetasModel>(*state, slice)) return model->_info;
    return {};
}

// Puts raw store entries into the order of the pick lists. With localized set, names are compared
// by the collator, otherwise by code unit. Hidden entries are kept, and the callers decide about
// them.
QVariantList sortForFilter(const QVariantList& entries, bool localized) {
    struct Keyed {
        QVariantMap entry;
        // Unset when the entry has no text value, which is not the same as an empty name.
        std::optional<QString> name;
        QDateTime modified;
        qint64 sequence = 0;
        // Made once for each entry, so the sort compares ready keys instead of collating two names
        // at every step.
        QCollatorSortKey key;
    };
    // The C locale's collator compares code units and ignores the numeric mode; names are then
    // compared as under English, so "Region 2" still comes before "Region 10".
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (const QVariant& e : entries) {
        // A malformed entry is skipped rather than emptying the whole list.
        if (e.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = e.toMap();
        const QVariant v = m.value(kValue);
        std::optional<QString> name;
        if (v.typeId() == QMetaType::QString) name = v.toString();
        const QVariant d = m.value(QStringLiteral("modifiedDate"));
        keyed.push_back({m, name, d.typeId() == QMetaType::QDateTime ? d.toDateTime() : QDateTime(),
                         m.value(QStringLiteral("sequence")).toLongLong(),
                         collator.sortKey(name.value_or(QString()))});
    }
    // Among text names an empty one comes first, then the latest modification, then the lowest
    // sequence, and the name decides only what is left. Undated entries follow dated ones, as an
    // invalid date-time is less than a valid one. The sort is stable, so names that differ only in
    // case keep their incoming order when localized.
    std::stable_sort(keyed.begin(), keyed.end(), [localized](const Keyed& a, const Keyed& b) {
        if (a.name && b.name && a.name->isEmpty() != b.name->isEmpty()) return a.name->isEmpty();
        if (a.modified != b.modified) return a.modified > b.modified;
        if (a.sequence != b.sequence) return a.sequence < b.sequence;
        if (localized) return a.key.compare(b.key) < 0;
        return a.name.value_or(QString()) < b.name.value_or(QString());
    });
    QVariantList out;
    for (const Keyed& k : keyed)
        out << k.entry;
    return out;
}

namespace {
// Only a real Bool true hides an entry; a missing flag leaves it visible.
bool hidden(const QVariantMap& m) {
    const QVariant h = m.value(QStringLiteral("isHidden"));
    return h.typeId() == QMetaType::Bool && h.toBool();
}
// Changes an entry from the store's form to the list's form: the code moves from "code" to the
// object id key. nameOfCode reads the store's form, while codeOfName and hideOption read the
// list's form, so the two must not be mixed up.
QVariantMap listEntry(const QVariantMap& m) {
    QVariantMap entry;
    if (m.contains(kCode)) entry.insert(kObjectId, m.value(kCode));
    if (m.contains(kValue)) entry.insert(kValue, m.value(kValue));
    return entry;
}
} // namespace

// Entries that are not maps are already gone after sorting, so toMap is given real maps here.
QVariantList filter(const QVariantList& entries) {
    QVariantList out;
    for (const QVariant& e : sortForFilter(entries, true))
        if (!hidden(e.toMap())) out << listEntry(e.toMap());
    return out;
}

// Sorts by code unit and leaves out names that could not be entered as a currency: "USD" stays,
// "usd" and "EURO" go. An entry whose value is not text is not tested.
QVariantList currencyFilter(const QVariantList& entries) {
    QVariantList out;
    for (const QVariant& e : sortForFilter(entries, false)) {
        const QVariantMap m = e.toMap();
        if (hidden(m)) continue;
        const QVariant v = m.value(kValue);
        if (v.typeId() == QMetaType::QString && !isCurrencyValueOK(v.toString())) continue;
        out << listEntry(m);
    }
    return out;
}

// Takes store entries, not list entries, since the children are lost in the list's form. The first
// category with the parent's name decides.
QVariantList subcategoryFilter(const QVariantList& categories, const QString& parent) {
    for (const QVariant& c : categories) {
        if (c.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = c.toMap();
        const QVariant v = m.value(kValue);
        if (v.typeId() != QMetaType::QString || !sameText(v.toString(), parent)) continue;
        const QVariant children = m.value(QStringLiteral("children"));
        // The search ends here even if a later category has the same name and does have children.
        if (children.typeId() != QMetaType::QVariantList) return {};
        return filter(children.toList());
    }
    return {};
}

// Accepts up to three letters from A to Z. An empty text passes as well, which lets the user clear
// the currency.
bool isCurrencyValueOK(const QString& text) {
    if (text.size() > 3) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Hidden options are searched too, so a content that uses one still shows its name. If two entries
// share a code, the one sorted first gives the name. An unknown code gives an empty text.
QString nameOfCode(const QVariantList& entries, const QString& code) {
    for (const QVariant& e : sortForFilter(entries, true)) {
        const QVariantMap m = e.toMap();
        const QVariant c = m.value(kCode);
        if (c.typeId() != QMetaType::QString || c.toString() != code) continue;
        const QVariant v = m.value(kValue);
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    }
    return {};
}

// Expects list entries as made by listEntry. Without a result, setOptionChange treats a name that
// isn't empty as a new option.
std::optional<QString> codeOfName(const QVariantList& listEntries, const QString& name) {
    for (const QVariant& e : listEntries) {
        const QVariantMap m = e.toMap();
        const QVariant v = m.value(kValue);
        if (v.typeId() != QMetaType::QString || !sameText(v.toString(), name)) continue;
        const QVariant id = m.value(kObjectId);
        // The first entry with the name decides: if it has no usable id, later entries of the same
        // name are not tried.
        if (id.typeId() == QMetaType::QString && !id.toString().isEmpty()) return id.toString();
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {
// True means that the action was handed to a store, not that the change was carried out.
bool dispatchToStore(const redux::ActionPtr& action) {
    const auto store = redux::QVStore::shared();
    if (!store) {
        qWarning() << "Failed to get store!";
        return false;
    }
    store->dispatch(action);
    return true;
}
} // namespace

// One set of request functions serves the whole program, made at the first call. It is returned by
// reference, so either function can be replaced and later calls then use the replacement.
OptionRequests& optionRequests() {
    static OptionRequests requests{
        [](const QString& kind, const std::optional<QString>& parentId, const QString& name) {
            return dispatchToStore(QVOptionKindActionCreator::add(kind, parentId, name, true));
        },
        [](const QVariantMap& request) {
            return dispatchToStore(QVOptionKindActionCreator::listmanager(request));
        }};
    return requests;
}

// Asks the store to add a typed name as an option. Only for a sub-category is a parent looked up,
// and its code goes along as the parent id.
bool insertTmpData(int tag, const QString& value, const QString& parent) {
    if (value.isEmpty()) return false;
    const QString kind = kindOfTag(tag);
    // A tag of no kind would send a request without a kind.
    if (kind.isEmpty()) return false;
    std::optional<QString> parentId;
    if (tag == tagOf(subcategory)) {
        QVariantList matches;
        for (const QVariant& c : optionsOf(sliceOf(category))) {
            const QVariant v = c.toMap().value(kValue);
            if (v.typeId() == QMetaType::QString && sameText(v.toString(), parent)) matches << c;
        }
        // Two categories of the same name leave open which one is meant, so nothing is added. With
        // no match at all the request goes out without a parent id.
        if (matches.size() > 1) return false;
        if (matches.size() == 1) {
            const QVariant code = matches.first().toMap().value(kCode);
            if (code.typeId() == QMetaType::QString) parentId = code.toString();
        }
    }
    return optionRequests().add(kind, parentId, value);
}

// Expects an entry in the list's form, because the id is read from the object id key. The option
// is marked, not removed, so nameOfCode can still name it for contents that use it.
bool hideOption(const QString& kind, const QVariantMap& entry) {
    const QVariant id = entry.value(kObjectId);
    if (id.typeId() != QMetaType::QString || kind.isEmpty()) return false;
    // The change is nested by kind: hiding vendor "v1" sends Differences, then Vendor, then a list
    // with one change that holds the code "v1" and isHidden true.
    const QVariantMap change{
        {QStringLiteral("changeFlag"), 2}, {kCode, id.toString()}, {QStringLiteral("isHidden"), true}};
    const QVariantMap request{{QStringLiteral("Differences"), QVariantMap{{kind, QVariantList{change}}}}};
    return optionRequests().listmanager(request);
}

} // namespace receiptoptions

namespace O = receiptoptions;

// ---- the pane ----------------------------------------------------------------------------------

QVHInformationReceiptViewCtl::QVHInformationReceiptViewCtl(QWidget* parent)
    : QVHMetaInfoTableBaseVC(parent), self_(std::make_shared<QPointer<QVHInformationReceiptViewCtl>>(this)) {
    setObjectName(QStringLiteral("MetaInfo_ReceiptVC"));
}

// Undoes what viewDidLoad registered: the store subscription, the two notification observers and
// the theme observer. There is no unsubscriber if no store existed at that time.
QVHInformationReceiptViewCtl::~QVHInformationReceiptViewCtl() {
    if (unsubscriber_) unsubscriber_->unsubscribe();
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    qv::appkit::removeObserverForThemeChange(this);
}

// The title depends on _isAEAdded, so setdata writes it into the headers again each time it fills
// the pane.
QString QVHInformationReceiptViewCtl::headerTitle() const {
    return headerText(_isAEAdded ? "IDS_MetaTitle_ReceiptInvoiceView" : "IDS_MetaTitle_ReceiptView");
}

// Registrations made here must have their counterpart in the destructor. The callbacks hold a
// QPointer, which turns null once the pane is destroyed.
void QVHInformationReceiptViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->gridColor = gridColor();
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
    QPointer<QVHInformationReceiptViewCtl> self(this);
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(QStringLiteral("ResetMetaCell"), nullptr, [self](const Notification&) {
            // Acts only while isViewdidshow is set; reset takes the flag back until the pane is
            // shown again.
            if (self && self->isViewdidshow) self->reseteditable();
        }));
    observers_.push_back(
        center.addObserver(QStringLiteral("RecognizeState"), nullptr, [self](const Notification& n) {
            if (self) self->recognizeSingleItem(n);
        }));
    qv::appkit::addObserverForThemeChange(this);
    subscribeOptionLists();
}

// Without a store the pane still works, but its open lists do not follow later changes of the
// options.
void QVHInformationReceiptViewCtl::subscribeOptionLists() {
    const auto store = redux::QVStore::shared();
    if (!store) return;
    // The listener holds only a weak pointer and so does not prolong the life of self_. Once the
    // pane is gone, lock fails and a call that is still queued does nothing.
    std::weak_ptr<QPointer<QVHInformationReceiptViewCtl>> weak = self_;
    // New options show in the open lists without a restart.
    unsubscriber_ =
        store->subscribe(redux::makeListener([weak](const QVariant& oldState, const QVariant& newState) {
            // A state that is not a map becomes "no state", and handleChange then returns at once.
            const auto asMap = [](const QVariant& v) -> std::optional<QVariantMap> {
                if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
                return v.toMap();
            };
            const auto before = asMap(oldState), after = asMap(newState);
            // Cells are widgets and may be touched on the main thread only. Both states travel
            // with the call, so the comparison is about this very change even if the store has
            // moved on.
            qv::mainQueueAsync([weak, before, after] {
                if (const auto self = weak.lock(); self && *self) (*self)->handleChange(before, after);
            });
        }));
}

// The two items with several lines get double height. Rows without a known item fall to the normal
// 24.
std::optional<double> QVHInformationReceiptViewCtl::heightOfRow(int row) const {
    const int item = itemOfRow(row);
    return item == comments || item == description ? 48 : 24;
}

// Looks at the first five settings at most, one for each tax item from taxGST to taxOther. No
// settings means no tax lines.
qint64 QVHInformationReceiptViewCtl::getVisibleMultiTaxCount() const {
    if (!_taxSettingsArray) return 0;
    qint64 n = 0;
    for (int i = 0; i < 5 && i < _taxSettingsArray->size(); ++i)
        if (_taxSettingsArray->at(i).ShowTax == 1) ++n;
    return n;
}

// Gives the place of a tax among the shown ones, counted from 1. With ShowTax 1, 0, 1 the tax at
// index 2 gets 2, since one shown tax stands before it. Whether the tax itself is shown is not
// tested.
qint64 QVHInformationReceiptViewCtl::getMultiTaxVisibleOffset(int taxIndex) const {
    qint64 offset = 1;
    if (!_taxSettingsArray) return offset;
    for (int i = 0; i < taxIndex && i < _taxSettingsArray->size(); ++i)
        if (_taxSettingsArray->at(i).ShowTax == 1) ++offset;
    return offset;
}

// Translates a table row into a fixed row number that does not depend on how many tax lines are
// shown. Tax lines follow row "base" and give 100 plus their index in the settings. In plain mode
// (base 9) with ShowTax 1, 0, 1, row 10 gives 100, row 11 gives 102, and row 12 becomes 10 after
// the shift, where the plain list holds 15.
qint64 QVHInformationReceiptViewCtl::mapRowWithMultiTax(qint64 row, bool aEMode, bool isInvoice) const {
    const qint64 base = aEMode && isInvoice ? 14 : aEMode ? 12 : 9;
    const qint64 n = _visibleMultiTaxCount;
    if (row > base && row <= base + n) {
        std::vector<int> shown;
        for (int i = 0; _taxSettingsArray && i < 5 && i < _taxSettingsArray->size(); ++i)
            if (_taxSettingsArray->at(i).ShowTax == 1) shown.push_back(i);
        const qint64 k = row - base;
        // Guards against a count that is larger than the number of shown settings; the row then
        // falls through to the ordinary mapping.
        if (qint64(shown.size()) >= k) return 100 + shown[size_t(k - 1)];
    }
    // Rows behind the tax lines move up by their number, so the tables below need no knowledge of
    // taxes.
    if (row > base + n) row -= n;
    if (aEMode && isInvoice) return row;
    // These lists name the fixed rows that exist in each mode; the position in the list is the
    // shifted row. A row outside the list gives 0.
    static const std::vector<int> extendedReceipt{0,  1,  2,  3,  4,  5,  6,  7,  8,
                                                  11, 12, 13, 14, 15, 16, 17, 18, 19};
    static const std::vector<int> plain{1, 2, 3, 4, 5, 6, 7, 11, 13, 14, 15, 17, 18, 19};
    const auto& list = aEMode ? extendedReceipt : plain;
    return row >= 0 && row < qint64(list.size()) ? list[size_t(row)] : 0;
}

// The way from a row to its item. A row out of range, a row without an item and an unknown item
// number all give -1, which callers must test before using the result.
int QVHInformationReceiptViewCtl::itemOfRow(int row) const {
    if (row < 0 || row >= myContentArray.size()) return -1;
    const QVariant item = myContentArray[row].toMap().value(kItem);
    return item.isValid() && isItem(item.toLongLong()) ? item.toInt() : -1;
}

// Rows come and go with the mode and the tax settings, so an item's row is searched each time. The
// result is -1 if the pane does not show the item.
int QVHInformationReceiptViewCtl::rowOfItem(int item) const {
    for (int row = 0; row < myContentArray.size(); ++row)
        if (itemOfRow(row) == item) return row;
    return -1;
}

// An invalid variant means that the pane has no such row or the row has no detail; the Bool false
// means that the contents disagree.
QVariant QVHInformationReceiptViewCtl::storedDetail(int item) const {
    const int row = rowOfItem(item);
    return row < 0 ? QVariant() : myContentArray[row].toMap().value(kDetail);
}

// Must finish pending date edits before anything is cleared: they are sent for the ids in
// _arrObjectids, and iseditable reads _contentStatus and _dicFileInfo.
void QVHInformationReceiptViewCtl::reset() {
    // A date picker still open is saved here, whereas reseteditable cancels it.
    for (int item : {int(date), int(duedate)}) {
        auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(item));
        if (cell && cell->isPopoverShown()) cell->savedate();
    }
    // A new selection ends the editing of the contents shown until now.
    commitHeldDates();
    IsOnlyContentbesel = false;
    isViewdidshow = false;
    _contentStatus = {};
    _arrObjectids.clear();
    _dataDidEidt = false;
    _dataDidCancel = false;
    _isStartEditing = false;
    titleCellReload = nullptr;
    _dicFileInfo.clear();
}

// Four things forbid editing: the data-sync view, a file that is syncing, any content status, and
// the trash folder. The cells are built from this answer, and the change methods ask again, as it
// may differ by then.
bool QVHInformationReceiptViewCtl::iseditable() const {
    if (isDataSync() || syncingIn(_dicFileInfo) || _contentStatus.any()) return false;
    return getFoldertype() != kTrashFolderType;
}

void QVHInformationReceiptViewCtl::layStatusMask() {
    layContentStatusMask(this, _contentStatus, QStringLiteral("receiptStatusMask"));
}

// Fills the pane for new contents or after an edit. The order counts: the tax settings come before
// the count taken from them, the rows before the currency read from them, and everything before
// the reload, because viewFor uses it all.
void QVHInformationReceiptViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                           const QVariantMap& fileInfo) {
    // Ends the lock that send or setDoctypeChangeData has set.
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    const QVariant taxes = fileInfo.value(QStringLiteral("TaxSettings"));
    // All or nothing: if one element is not a tax setting, the whole list stays unset and no tax
    // line is shown, since a partial list would shift the indexes.
    _taxSettingsArray.reset();
    if (taxes.typeId() == QMetaType::QVariantList) {
        QList<qv::profiles::QVTaxSettings> list;
        bool ok = true;
        for (const QVariant& t : taxes.toList()) {
            if (!t.canConvert<qv::profiles::QVTaxSettings>()) {
                ok = false;
                break;
            }
            list << t.value<qv::profiles::QVTaxSettings>();
        }
        if (ok) _taxSettingsArray = list;
    }
    _visibleMultiTaxCount = getVisibleMultiTaxCount();
    if (status.any()) {
        // A mask already lying over the pane is kept, so that repeated calls don't stack masks.
        if (!qvhMaskView(this)) layStatusMask();
    } else {
        enableView(this);
    }
    myContentArray = rows;
    kanaRow = rowOfItem(vendorKana) >= 0;
    const QVariant currencyDetail = storedDetail(currency);
    // The row holds the currency's code, while the amount formatters need its name. Mixed
    // currencies have a Bool detail and leave the name empty.
    _strCurrency = currencyDetail.typeId() == QMetaType::QString
                       ? displayValue(currency, currencyDetail.toString())
                       : QString();
    // The container has a header and a floating one, and both must show the same title.
    if (QVHMetaInfoStackItemContainer* container = stackItemContainer()) {
        for (QVHMetaInfoStackItemHeader* header : {container->header, container->floatingHeader})
            if (auto* vc = dynamic_cast<QVHMetaInfoHeaderVC*>(header); vc && vc->headerTextField)
                vc->headerTextField->setText(headerTitle());
    }
    // Dates count as locked until viewFor builds their cells and sets these flags again.
    _bDtIseditable = false;
    _bdueDtIseditable = false;
    // A held date belongs to the fields that are about to be replaced. To send such dates rather
    // than drop them, commitHeldDates must run earlier, as it does in reset.
    heldDates_.clear();
    // The map must not lead to cells of the previous rows; viewFor enters the new ones during the
    // reload.
    cells_.clear();
    adjustConstraint(int(rows.size()));
    reloadAndSelectItemIfNecessary();
}

void QVHInformationReceiptViewCtl::doThemeChange() {
    tableView->gridColor = gridColor();
    if (_contentStatus.any()) {
        enableView(this);
        layStatusMask();
    }
    // nameCell and grayCell pick their colours when a cell is made, so the cells have to be built
    // again.
    tableView->reloadData();
}

// Turns a stored value into the text to show. For option items the code is looked up, and a code
// without an entry shows as an empty text. The call for category also leaves a note for
// subcategory, so category must be asked first.
QString QVHInformationReceiptViewCtl::displayValue(int item, const QString& stored) {
    // In the data-sync view the stored text is shown as it is, without a look into the option
    // lists.
    if (isDataSync()) return stored;
    if (!isOptionItem(item)) return stored;
    QString shown;
    // Sub-category codes are searched only among the children of the category displayed last,
    // whose name is in strCategoryValueForload.
    if (item == subcategory) {
        for (const QVariant& c : O::optionsOf(O::sliceOf(category))) {
            const QVariantMap m = c.toMap();
            const QVariant v = m.value(kValue);
            if (v.typeId() != QMetaType::QString || !sameText(v.toString(), strCategoryValueForload))
                continue;
            const QVariant children = m.value(QStringLiteral("children"));
            if (children.typeId() == QMetaType::QVariantList)
                shown = O::nameOfCode(children.toList(), stored);
            break;
        }
        return shown;
    }
    shown = O::nameOfCode(O::optionsOf(O::sliceOf(item)), stored);
    // Remembered for the sub-category, whose row has to be drawn after this one.
    if (item == category) strCategoryValueForload = shown;
    return shown;
}

// Creates the validator that limits what can be typed for an item and gives it to the parent,
// which deletes it. Items not listed get none, so callers must check for null.
QValidator* QVHInformationReceiptViewCtl::inputFormatter(int item, QObject* parent) const {
    // For plain whole numbers: no sign, no decimals and at most the given number of digits. Terms
    // thus take up to three digits and card numbers up to four.
    const auto whole = [parent](int digits) {
        auto* f = new QVRNumberFormatter(parent);
        f->bAllowDecimal = false;
        f->bAllowMinus = false;
        f->iMaxIntegerCount = digits;
        return f;
    };
    switch (item) {
    case vendor:
    case vendorKana:
    case category:
    case subcategory:
        return new QVRDataFormatter(80, parent);
    case taxType:
    case taxCategory:
    case paymentMethod:
    case cardType:
        return new QVRDataFormatter(40, parent);
    case currency:
        return QVRDataFormatter::lettersOnly(3, parent);
    case amount:
    case tax:
    case taxGST:
    case taxPST:
    case taxHST:
    case taxQST:
    case taxOther: {
        auto* f = new QVRNumberFormatter(parent);
        // Fixed when the formatter is made, which is why setdata has to find out the currency
        // before the cells are built.
        f->bJPOrKorean = isOSJPOrKorean(_strCurrency);
        return f;
    }
    case cardNumber:
        return whole(4);
    case comments:
    case description:
        return QVRDataFormatter::withLineBreaks(256, parent);
    case refInvNo:
        return new QVRDataFormatter(21, parent);
    case terms:
        return whole(3);
    case paymentAccount:
        return new QVRDataFormatter(100, parent);
    case type:
    case date:
    case duedate:
        return new QVRNoEditFormatter(parent);
    }
    return nullptr;
}

QVariantList QVHInformationReceiptViewCtl::optionListFor(int item) const {
    if (item == subcategory) {
        // The text now in the category field counts, not the stored one, so the list fits a
        // category that was just chosen. Without a category cell the parent name is empty.
        auto* categoryCell = qobject_cast<QVHComboboxTableCellView*>(cellOf(category));
        const QString parent = categoryCell ? categoryCell->label->text() : QString();
        return O::subcategoryFilter(O::optionsOf(O::sliceOf(category)), parent);
    }
    const QVariantList entries = O::optionsOf(O::sliceOf(item));
    return item == currency ? O::currencyFilter(entries) : O::filter(entries);
}

// Null both for an item without an entry and for a cell that has been destroyed since, because the
// map holds guarded pointers. Grey cells are not entered, so null can also mean that the item is
// only displayed.
QWidget* QVHInformationReceiptViewCtl::cellOf(int item) const {
    const auto it = cells_.find(item);
    return it == cells_.end() ? nullptr : it->second.data();
}

// Builds the cell for one place in the table. The tests run from general to special: names,
// unknown items, mixed values, kind, dates, then the read-only form for several contents, and last
// the editable cells. Editable cells are entered in cells_, through which the change methods find
// them again.
QWidget* QVHInformationReceiptViewCtl::viewFor(QVHMetaInfoTableView*, int column, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= myContentArray.size()) return nullptr;
    const QVariantMap row = myContentArray[rowIndex].toMap();
    const QString name = row.value(kName).toString();
    if (column == 0) return nameCell(name);
    const int item = itemOfRow(rowIndex);
    if (item < 0) return nullptr;
    const QVariant detail = row.value(kDetail);
    const bool editable = iseditable();
    const bool mixed = differs(detail);
    QPointer<QVHInformationReceiptViewCtl> self(this);
    // Mixed values are grey and read-only.
    if (mixed) return grayCell(localizedText("IDS_Meta_View_MultiSelected_Text"));
    const QString key = storedKey(item);
    if (item == type) {
        const QString text = detail.toString();
        // The kind of one content changes in place; not in the data-sync view or the trash.
        if (!IsOnlyContentbesel || !editable) return grayCell(text);
        auto* cell = new QVHTypetableCellView;
        cell->setObjectName(QStringLiteral("receipttypecell"));
        cell->rowKey = QStringLiteral("type");
        // The starting value, with which setDoctypeChangeData later compares the chosen title.
        cell->strinivalue = text;
        cell->textField->setText(text);
        cell->setpopupMenuitem(QString());
        cell->selectItem(text);
        cell->setDoctype = [self](const QString&, const QString& title) {
            if (self) self->setDoctypeChangeData(title);
        };
        cell->resetpopup = [self](const QString&) {
            if (self) self->restoreStoredValues();
        };
        cells_[item] = cell;
        return cell;
    }
    if (isDateItem(item)) {
        auto* cell = new QVHMetaDoctableCellView;
        cell->setObjectName(item == date ? QStringLiteral("receiptdatecell")
                                         : QStringLiteral("receiptduedatecell"));
        cell->rowKey = key;
        // A detail of any other type is passed on as an invalid date-time.
        cell->showStoredDate(detail.typeId() == QMetaType::QDateTime ? detail.toDateTime() : QDateTime());
        // With several contents only the date can be edited, and only while they agree.
        const bool dateEditable = editable && !_dataDidEidt;
        (item == date ? _bDtIseditable : _bdueDtIseditable) = dateEditable;
        cell->setEnabled(dateEditable);
        cell->setdocdate = [self, item](const QString&, const QDate& d) {
            if (self) self->setDateChange(item, d);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->restoreStoredValues();
        };
        // A date typed into the field is reported when the field is left.
        QPointer<QVHMetaDoctableCellView> picker(cell);
        cell->_docdatevalue->resignForReceipt = [self, picker, item](const QVHDateReport& report) {
            if (self && picker) self->dateResign(item, report);
        };
        cells_[item] = cell;
        return cell;
    }
    // A detail that is not text is handled like an empty one from here on.
    const QString stored = detail.typeId() == QMetaType::QString ? detail.toString() : QString();
    if (!IsOnlyContentbesel) {
        // A shared amount shows as the amount fields do.
        if (isNumberItem(item)) {
            // A text that cannot be read as a number leaves the grey cell empty rather than
            // showing the raw text.
            bool ok = false;
            const double value = stored.toDouble(&ok);
            QVRNumberFormatter shown;
            shown.bJPOrKorean = isOSJPOrKorean(_strCurrency);
            return grayCell(ok ? shown.stringForObjectValue(value) : QString());
        }
        return grayCell(displayValue(item, stored));
    }
    if (isOptionItem(item)) {
        auto* cell = new QVHComboboxTableCellView;
        cell->setObjectName(QStringLiteral("comboboxcell"));
        cell->rowKey = key;
        cell->settextaction();
        const QString shown = displayValue(item, stored);
        if (QValidator* v = inputFormatter(item, cell->label)) {
            if (auto* text = qobject_cast<QVRDataFormatter*>(v)) text->setAccepted(shown);
            cell->label->setValidator(v);
        }
        cell->label->setText(shown);
        cell->itemShowValue = shown;
        // The text at the time of building; setOptionChange compares with it to tell a real change
        // from a field that was only visited.
        cell->itemInitialValue = shown;
        cell->isShowDeleteBtn = true;
        cell->setArrdatasource(optionListFor(item));
        cell->isCategoryCell = item == category;
        cell->setcomboxvalue = [self, item](const QString&, const QString& value) {
            if (self) self->setOptionChange(item, value);
        };
        // Runs when the category field changes, before any answer from the store. The old
        // sub-category would not fit the new category, so its text goes, its list is replaced, and
        // it is opened only if there is a category.
        cell->updateSubcategory = [self](const QString&, const QString& value) {
            if (!self) return;
            if (auto* sub = qobject_cast<QVHComboboxTableCellView*>(self->cellOf(subcategory))) {
                sub->label->clear();
                sub->itemShowValue.clear();
                sub->setArrdatasource(O::subcategoryFilter(O::optionsOf(O::sliceOf(category)), value));
                sub->isEditWithCell(!value.isEmpty());
            }
        };
        const QString kind = O::kindOf(item);
        // Captures just the kind and not the pane, so it needs no check whether the pane still
        // exists.
        cell->deleteitemvalue = [kind](const QVariantMap& entry) { O::hideOption(kind, entry); };
        cell->resttext = [self](const QString&) {
            if (self) self->restoreStoredValues();
        };
        // The sub-category of no category cannot be chosen.
        bool open = editable && !_dataDidEidt;
        // Here the stored category decides; a later change of the field is handled by
        // updateSubcategory.
        if (item == subcategory && storedDetail(category).toString().isEmpty()) open = false;
        cell->isEditWithCell(open);
        cell->label->setReadOnly(!open);
        if (auto* field = qobject_cast<NotifyOnFocusTextField*>(cell->label)) field->tableview = tableView;
        cells_[item] = cell;
        return cell;
    }
    if (isNumberItem(item) || item == terms) {
        // A tax line whose name is no shown line gets no value cell.
        if (item >= taxGST) {
            // The item's distance from taxGST is its index in the settings: taxGST + 2 must carry
            // the name of setting 2. A row that no longer matches the settings is not editable.
            const int index = item - taxGST;
            if (!_taxSettingsArray || index >= _taxSettingsArray->size() ||
                _taxSettingsArray->at(index).TaxName != name)
                return nullptr;
        }
        auto* cell = new QVHMetaViewNumbertableCellView;
        cell->setObjectName(QStringLiteral("receiptnumbercell"));
        cell->rowKey = key;
        cell->settextaction();
        QValidator* v = inputFormatter(item, cell->textField);
        auto* f = qobject_cast<QVRNumberFormatter*>(v);
        bool ok = false;
        const double value = stored.toDouble(&ok);
        QString shown;
        if (item == terms) {
            shown = stored;
        } else if (f && ok) {
            shown = f->stringForObjectValue(value);
        }
        // NaN stands for "no number stored". It equals nothing, not even itself, so typing 0 into
        // such a field counts as a change, while typing 0 over a stored 0 does not.
        cell->inivalue = ok ? value : std::nan("");
        cell->storedText = shown;
        cell->strinivalue = shown;
        cell->textField->setText(shown);
        if (v) cell->textField->setValidator(v);
        cell->textField->setReadOnly(!editable || _dataDidEidt);
        cell->textField->tableview = tableView;
        cell->settext = [self, item](const QString&, const QString& text) {
            if (!self) return;
            // A blank field is a wish to clear the value and is passed on as "no number", apart
            // from input that cannot be read.
            if (trimBlanks(text).isEmpty()) return self->setNumberChange(item, std::nullopt);
            const auto parsed = parseAmount(trimBlanks(text));
            // Unreadable input is refused: the stored value shows again.
            if (!parsed) return self->restoreStoredValues();
            self->setNumberChange(item, *parsed);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->restoreStoredValues();
        };
        cells_[item] = cell;
        return cell;
    }
    if (item == comments || item == description) {
        auto* cell = new QVHMetaViewMultilinetableCellView;
        cell->setObjectName(QStringLiteral("receiptmultilinecell"));
        cell->rowKey = key;
        cell->maxLength = 256;
        // Kept beside the displayed text because setTextChange needs the text from before the
        // edit.
        cell->strinivalue = stored;
        cell->setText(stored);
        cell->textField->setReadOnly(!editable || _dataDidEidt);
        cell->settext = [self, item](const QString&, const QString& value) {
            if (self) self->setTextChange(item, value);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->restoreStoredValues();
        };
        cells_[item] = cell;
        return cell;
    }
    // What is left are single-line texts. They share setTextChange with the multi-line cells,
    // which finds out by the cell's class which of the two it has.
    auto* cell = new QVHMetaViewtableCellView;
    cell->setObjectName(QStringLiteral("receipttextcell"));
    cell->rowKey = key;
    cell->settextaction();
    if (QValidator* v = inputFormatter(item, cell->textField)) {
        if (auto* text = qobject_cast<QVRDataFormatter*>(v)) text->setAccepted(stored);
        cell->textField->setValidator(v);
    }
    cell->strinivalue = stored;
    cell->textField->setText(stored);
    cell->textField->setReadOnly(!editable || _dataDidEidt);
    cell->textField->tableview = tableView;
    cell->settext = [self, item](const QString&, const QString& value) {
        if (self) self->setTextChange(item, value);
    };
    cell->resttext = [self](const QString&) {
        if (self) self->restoreStoredValues();
    };
    cells_[item] = cell;
    return cell;
}

// ---- editing -----------------------------------------------------------------------------------

void QVHInformationReceiptViewCtl::tableviewClick(int column, int row) {
    // Runs on each click, even if the pane is locked or the click hits no editable cell.
    if (titleCellReload) titleCellReload();
    if (_dataDidEidt || !iseditable()) return;
    // Column 1 holds the values; a click on a name ends the editing.
    if (column != 1) return reseteditable();
    const int item = itemOfRow(row);
    const bool dateRow = item == date || item == duedate;
    // With several contents only the dates are edited, and only while they agree.
    if (!IsOnlyContentbesel && !dateRow) return reseteditable();
    if ((item == date && !_bDtIseditable) || (item == duedate && !_bdueDtIseditable)) return reseteditable();
    if (item == subcategory) {
        auto* categoryCell = qobject_cast<QVHComboboxTableCellView*>(cellOf(category));
        // Without a category there is nothing to choose from, so the click does not start an edit.
        if (!categoryCell || categoryCell->label->text().isEmpty()) return reseteditable();
    }
    _idoubleclickitem = item;
    _isStartEditing = item >= 0;
}

// Ends the editing: held dates are sent first, then pickers still open are cancelled without
// taking over their date.
void QVHInformationReceiptViewCtl::reseteditable() {
    commitHeldDates();
    for (int item : {int(date), int(duedate)})
        if (auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(item)); cell && cell->isPopoverShown())
            cell->cancelOperation();
    _isStartEditing = false;
    _idoubleclickitem = -1;
    if (tableView && tableView->window()) tableView->setFocus(Qt::OtherFocusReason);
}

// Throws away what was typed and builds all cells again from myContentArray. Held dates are
// dropped too. This is the answer to refused input and to a failed send.
void QVHInformationReceiptViewCtl::restoreStoredValues() {
    heldDates_.clear();
    // While the cells are replaced, a field may still report its text. With this flag up, the
    // option, text and number methods do not take such a report for an edit.
    _dataDidCancel = true;
    cells_.clear();
    tableView->reloadData();
    _dataDidCancel = false;
}

void QVHInformationReceiptViewCtl::redrawItem(int item) {
    const int row = rowOfItem(item);
    // The rows may already be newer than the table's own count, so the row is checked against
    // both.
    if (row >= 0 && tableView->numberOfRows() > row) tableView->reloadData({row});
}

// Edits of the current contents' attributes end here. Held dates are added, the pane is locked,
// and all attributes go out in one message under "Receipt". The lock stays after success; a
// failure lifts it and brings the stored values back.
void QVHInformationReceiptViewCtl::send(QVariantMap attributes) {
    if (_arrObjectids.isEmpty()) return restoreStoredValues();
    // A date left through Tab goes with the next edit of the same contents.
    for (const auto& [item, report] : std::exchange(heldDates_, {})) {
        // A held date joins only if it was entered for the same contents, is not already among the
        // attributes and really differs from the stored one. The exchange above has emptied
        // heldDates_, so it cannot go out twice.
        const bool same = report.objectIds.isEmpty() || report.objectIds == _arrObjectids;
        if (same && !attributes.contains(storedKey(item)) && dateChanged(item, report.date))
            attributes.insert(dateAttributes(item, report.date));
    }
    // Set before sending, so that an edit reported in the meantime is already refused.
    _dataDidEidt = true;
    if (!metaInfoEditSender()(_arrObjectids, {{QStringLiteral("Receipt"), attributes}})) {
        qWarning() << "Failed to dispatch!";
        // Must be taken back before the rebuild, because viewFor makes fields read-only while the
        // flag is set.
        _dataDidEidt = false;
        restoreStoredValues();
        return;
    }
    // Read-only until the pane is filled again or the edit is refused.
    for (auto& [item, cell] : cells_) {
        if (auto* combo = qobject_cast<QVHComboboxTableCellView*>(cell.data()))
            combo->label->setReadOnly(true);
        if (auto* text = qobject_cast<QVHMetaViewtableCellView*>(cell.data()))
            text->textField->setReadOnly(true);
        if (auto* d = qobject_cast<QVHMetaDoctableCellView*>(cell.data())) d->setEnabled(false);
        if (auto* lines = qobject_cast<QVHMetaViewMultilinetableCellView*>(cell.data()))
            lines->textField->setReadOnly(true);
    }
}

// Sends a chosen or typed option. Most items go as a code if the name is in the list; category and
// subcategory go as names in any case, together with the flag that says so.
void QVHInformationReceiptViewCtl::setOptionChange(int item, const QString& text) {
    // A report caused by restoreStoredValues: it uses up the flag and shows the stored value
    // again.
    if (_dataDidCancel) {
        _dataDidCancel = false;
        return redrawItem(item);
    }
    if (_dataDidEidt || !iseditable() || !IsOnlyContentbesel) return;
    auto* cell = qobject_cast<QVHComboboxTableCellView*>(cellOf(item));
    if (!cell) return;
    const QString trimmed = trimBlanks(text);
    // Nothing has changed or nobody is there to receive it. The redraw removes blanks or other
    // traces left in the field.
    if (sameText(trimmed, cell->itemInitialValue) || _arrObjectids.isEmpty()) return redrawItem(item);
    if (item == currency && !O::isCurrencyValueOK(trimmed)) return restoreStoredValues();
    QVariantMap attributes;
    const QString key = storedKey(item);
    QString parent;
    // The parent is the category now displayed; it serves both the request for a new option and
    // the attributes.
    if (item == subcategory) {
        auto* categoryCell = qobject_cast<QVHComboboxTableCellView*>(cellOf(category));
        parent = categoryCell ? categoryCell->label->text() : QString();
    }
    // A name in the list goes as its option's code; a new one as a name the store adds as an option.
    const std::optional<QString> code =
        trimmed.isEmpty() ? std::nullopt : O::codeOfName(cell->arrdatasource(), trimmed);
    // Choosing a listed payment method with code "p3" sends just that code. Choosing the listed
    // category "Travel" sends the name "Travel", the flag and an empty sub-category.
    if (code && item != subcategory && item != category) {
        attributes.insert(key, *code);
    } else {
        // The request for the new option goes out before the edit that uses its name. A cleared
        // field creates no option and is sent as an empty name.
        if (!trimmed.isEmpty() && !code) O::insertTmpData(O::tagOf(item), trimmed, parent);
        attributes.insert(key, trimmed);
        attributes.insert(kUsingOptionName, true);
        // The old sub-category belongs to the old category, so both change in one message.
        if (item == category) attributes.insert(storedKey(subcategory), QString());
        // The name of a sub-category alone may fit several categories, so the parent's name goes
        // with it.
        if (item == subcategory) attributes.insert(storedKey(category), parent);
    }
    // A new or cleared category has no known children, and the list of the previous one must not
    // stay open for choice.
    if (item == category && !code)
        if (auto* sub = qobject_cast<QVHComboboxTableCellView*>(cellOf(subcategory)))
            sub->setArrdatasource({});
    send(attributes);
}

// Serves single-line and multi-line cells. Both compare the trimmed input with the starting text
// and send nothing if they are equal.
void QVHInformationReceiptViewCtl::setTextChange(int item, const QString& text) {
    if (_dataDidCancel) {
        _dataDidCancel = false;
        return redrawItem(item);
    }
    if (_dataDidEidt || !iseditable() || !IsOnlyContentbesel) return;
    QString initial;
    QString trimmed = trimBlanks(text);
    if (auto* line = qobject_cast<QVHMetaViewtableCellView*>(cellOf(item))) {
        initial = line->strinivalue;
        // Single-line input passes through its formatter before the comparison, so the text
        // compared is the one that would be stored.
        if (auto* f = qobject_cast<const QVRDataFormatter*>(line->textField->validator()))
            trimmed = f->objectValue(trimmed);
    } else if (auto* lines = qobject_cast<QVHMetaViewMultilinetableCellView*>(cellOf(item))) {
        initial = lines->strinivalue;
    } else {
        return;
    }
    if (sameText(trimmed, initial) || _arrObjectids.isEmpty()) return;
    QVariantMap attributes{{storedKey(item), trimmed}};
    if (item != comments) attributes.insert(kUsingOptionName, true);
    send(attributes);
}

// Takes the parsed number, or no value for a cleared field. Terms are stored as text and can be
// empty; amounts are sent as numbers.
void QVHInformationReceiptViewCtl::setNumberChange(int item, std::optional<double> value) {
    if (_dataDidCancel) {
        _dataDidCancel = false;
        return redrawItem(item);
    }
    if (_dataDidEidt || !iseditable() || !IsOnlyContentbesel) return;
    auto* cell = qobject_cast<QVHMetaViewNumbertableCellView*>(cellOf(item));
    if (!cell || _arrObjectids.isEmpty()) return;
    if (item == terms) {
        const bool before = !std::isnan(cell->inivalue);
        // Unchanged means both without a number or both with the same one. NaN must be tested
        // separately, since comparing with it is never true.
        const bool unchanged = (!value && !before) || (value && before && *value == cell->inivalue);
        if (unchanged) {
            // Brings the input into the stored form: "030", read as 30, shows as "30" again
            // without an edit being sent.
            cell->textField->setText(value ? numberTextForm(*value) : QString());
            return;
        }
        // A cleared term is sent as an empty text.
        return send({{storedKey(item), value ? numberTextForm(*value) : QString()}});
    }
    // A cleared amount is stored as no amount, which the rows read as 0.
    const double sent = value.value_or(0.0);
    // An amount that was really typed and equals the stored one needs no message.
    if (sent == cell->inivalue && value) return;
    // Clearing a stored 0 would send the same 0, so the field just shows it again. Clearing a
    // stored 12.5 goes on and sends 0.
    if (!value && cell->inivalue == 0) return restoreStoredValues();
    send({{storedKey(item), sent}});
}

void QVHInformationReceiptViewCtl::setDateChange(int item, const QDate& picked) {
    // An edit is already on its way, so the date is not sent; only the table's key chain is
    // updated.
    if (_dataDidEidt) {
        tableView->modifyKeyViewChain();
        return;
    }
    // dateChanged also turns down an invalid date, so an empty pick ends here.
    if (!iseditable() || !dateChanged(item, picked) || _arrObjectids.isEmpty()) return;
    send(dateAttributes(item, picked));
}

// Needs the date's live cell, which knows the stored date. Without a cell the answer is false and
// no date is sent.
bool QVHInformationReceiptViewCtl::dateChanged(int item, const QDate& picked) const {
    auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(item));
    return cell && picked.isValid() && cell->changesDate(picked);
}

// Decides what becomes of a date when its field is left. After Tab it is held, as sending would
// lock the fields the user is moving on to. Otherwise it goes to the contents for which it was
// entered, even if the pane now shows others.
void QVHInformationReceiptViewCtl::dateResign(int item, const QVHDateReport& report) {
    auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(item));
    const bool tab = report.byTab || (tableView && tableView->bTabkeyPush);
    // Only a report from the field now on display may be held; one from a replaced field goes
    // straight on to sending.
    if (tab && cell && report.identity == cell->_docdatevalue->identity()) {
        // The key press is used up, so the next field that is left by other means does not count
        // as left by Tab.
        if (tableView) tableView->bTabkeyPush = false;
        cell->closePopover();
        heldDates_[item] = report;
        return;
    }
    // The new report takes the place of a date held earlier for the same item.
    heldDates_.erase(item);
    // A report without ids is taken as meant for the current contents.
    const QStringList targets = report.objectIds.isEmpty() ? _arrObjectids : report.objectIds;
    if (targets == _arrObjectids) return setDateChange(item, report.date);
    // The date belongs to the contents shown before; this pane, which shows others now, waits for
    // nothing.
    if (targets.isEmpty() || !report.date.isValid()) return;
    // Goes around send on purpose: no lock is set and no held dates join in, since both concern
    // the contents now displayed.
    metaInfoEditSender()(targets, {{QStringLiteral("Receipt"), dateAttributes(item, report.date)}});
}

void QVHInformationReceiptViewCtl::commitHeldDates() {
    // The map is emptied first and a copy is walked, because dateResign and send change heldDates_
    // themselves, which would break the loop.
    const std::map<int, QVHDateReport> held = std::exchange(heldDates_, {});
    for (const auto& [item, report] : held) {
        QVHDateReport ended = report;
        // Without this the report would count as left by Tab again and be held once more instead
        // of sent.
        ended.byTab = false;
        dateResign(item, ended);
    }
}

// Switches one content between receipt and invoice. This is a change of the file and not of an
// attribute, so it goes to the store as its own action instead of through send.
void QVHInformationReceiptViewCtl::setDoctypeChangeData(const QString& text) {
    if (!IsOnlyContentbesel || !window()) return reseteditable();
    auto* cell = qobject_cast<QVHTypetableCellView*>(cellOf(type));
    if (cell && cell->strinivalue == text) return reseteditable();
    // The menu reports only a title, so the kind is found by comparing with the translated word
    // for invoice. Any other title counts as receipt.
    const bool invoice = text == localizedText("IDS_Meta_BasicInfo_Doctype_Invoice");
    if (invoice == _isInvoice) return redrawItem(type);
    // Only with one checked content id.
    if (_arrObjectids.size() != 1 || _arrObjectids.first().isEmpty()) return restoreStoredValues();
    // Locks the pane like send does; setdata or reset ends the lock, and a missing store lifts it
    // at once.
    _dataDidEidt = true;
    const auto store = redux::QVStore::shared();
    if (!store) {
        qWarning() << "Failed to dispatch!";
        _dataDidEidt = false;
        return restoreStoredValues();
    }
    store->dispatch(QVFileActionCreator::TypeChange(_arrObjectids, invoice));
}

// Brings changed option lists into the open cells without rebuilding them. subcategory is not in
// the loop, because its options live in the category slice and are refreshed along with it.
void QVHInformationReceiptViewCtl::handleChange(const std::optional<QVariantMap>& oldState,
                                                const std::optional<QVariantMap>& newState) {
    if (!oldState || !newState) return;
    for (int item : {int(vendor), int(taxType), int(taxCategory), int(category), int(currency),
                     int(paymentMethod), int(cardType), int(cardNumber)}) {
        const QString slice = O::sliceOf(item);
        const auto before = sliceAs<QVMetasModel>(*oldState, slice);
        const auto after = sliceAs<QVMetasModel>(*newState, slice);
        if (!before || !after) continue;
        // Both the version and the entries must differ; either one being equal means that there is
        // nothing new to show.
        if (before->_dataVersion == after->_dataVersion || before->_info == after->_info) continue;
        const QVariantList entries = after->_info;
        QPointer<QVHInformationReceiptViewCtl> self(this);
        // Runs when control returns to the event loop. The entries are copied into the call, and
        // with the pane as context the timer is dropped if the pane is destroyed first.
        QTimer::singleShot(0, this, [self, item, entries] {
            if (!self) return;
            if (auto* cell = qobject_cast<QVHComboboxTableCellView*>(self->cellOf(item)))
                cell->setArrdatasource(item == currency ? O::currencyFilter(entries) : O::filter(entries));
            if (item != category) return;
            auto* categoryCell = qobject_cast<QVHComboboxTableCellView*>(self->cellOf(category));
            // Uses the new entries but the category now in the field, so the list fits what the
            // user sees, sent or not.
            if (auto* sub = qobject_cast<QVHComboboxTableCellView*>(self->cellOf(subcategory));
                sub && categoryCell)
                sub->setArrdatasource(O::subcategoryFilter(entries, categoryCell->label->text()));
        });
    }
}

// Covers the value cell of one row while its text is being recognized, and uncovers it at the end.
// The notice names the row by the text shown in its name column. Notices about another document
// type or without the expected fields are ignored.
void QVHInformationReceiptViewCtl::recognizeSingleItem(const Notification& note) {
    const QVariant object = note.userInfo.value(QStringLiteral("object"));
    if (!object.isValid() || object.toLongLong() != kReceiptDocType) return;
    const QVariant recognizing = note.userInfo.value(QStringLiteral("isRecognizing"));
    if (recognizing.typeId() != QMetaType::Bool) return;
    // The end of recognition needs no item name, as it concerns whatever mask lies on the table.
    if (!recognizing.toBool()) return enableView(tableView);
    const QVariant itemName = note.userInfo.value(QStringLiteral("itemName"));
    if (itemName.typeId() != QMetaType::QString) return;
    int row = -1;
    for (int r = 0; r < myContentArray.size() && row < 0; ++r)
        if (myContentArray[r].toMap().value(kName).toString() == itemName.toString()) row = r;
    if (row < 0) return;
    QVHMetaInfoStackItemContainer* container = stackItemContainer();
    // In a folded section there is no cell to be seen, so no mask is laid and nothing is scrolled.
    if (!container || container->state != DisclosureState::open) return;
    QWidget* cell = tableView->viewAt(1, row);
    if (!cell) return;
    // The mask becomes a child of the table, so the cell's place has to be given in the table's
    // coordinates.
    const QRect area(cell->mapTo(tableView, QPoint(0, 0)), cell->size());
    // Only one mask at a time: if a notice arrives while one is still there, the old one stays
    // where it is.
    if (!qvhMaskView(tableView)) {
        QVHMaskView* mask = QVHMaskView::maskView(
            area, QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(Qt::white), std::nullopt,
            QFont(QFont().family(), 12), localizedText("IDS_State_Recogning"));
        mask->setObjectName(QStringLiteral("receiptItemMask"));
        mask->setParent(tableView);
        mask->setGeometry(area);
        mask->show();
        mask->raise();
    }
    // Done outside the block above, so a mask that was already there gets the right alignment too.
    const bool arabic = qv::appkit::isArabicOC();
    for (QObject* child : tableView->children())
        if (auto* mask = qobject_cast<QVHMaskView*>(child)) {
            mask->textAlignment =
                arabic ? QVHMaskView::MaskViewTextAlignment::right : QVHMaskView::MaskViewTextAlignment::left;
            mask->update();
        }
    if (makeVisible) {
        // The rectangle is worked out only when it is asked for, in the coordinates of the asking
        // widget. If the cell has been replaced by then, the result is an empty rectangle.
        QPointer<QWidget> target(cell);
        makeVisible([target](QWidget* in) {
            return target ? QRect(target->mapTo(in, QPoint(0, 0)), target->size()) : QRect();
        });
    }
}

} // namespace qv::dazu
