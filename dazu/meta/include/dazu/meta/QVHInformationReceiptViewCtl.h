#pragma once

// The receipt and invoice pane of the metadata panel: one row per receipt field (vendor, dates,
// amounts, the user's extra tax lines, option-backed fields), each edited in place with a list of
// the user's options that can be typed into, a date picker or an amount field that reads the user's
// locale. Several contents show their shared values and can have their date edited together. Every
// edit is sent as a receipt metadata edit of the shown contents, and the pane stays read-only until
// the panel hands it new rows or the edit is refused.
//
// Rows carry their item (receiptitem::Item), so a tax line named like a built-in row still edits its
// own field.

#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Store.h"
#include "qv/appkit/Appearance.h"

#include <QPointer>
#include <QValidator>

#include <map>

namespace qv::dazu {

class QVHComboboxTableCellView;
class QVHMetaViewtableCellView;
class QVHMetaViewNumbertableCellView;
class QVHMetaDoctableCellView;
class QVHTypetableCellView;

// The option lists of the receipt fields, read from the main window's store.
namespace receiptoptions {
// The state slice of an option-backed item ("Vendors", ...); empty for other items.
QString sliceOf(int item);
// The option kind named in requests ("Vendor", ...); empty for other items.
QString kindOf(int item);
// The tag of an item in add requests, and the kind a tag stands for (empty for tags of no kind).
int tagOf(int item);
QString kindOfTag(int tag);
// The entries of a slice as stored; empty without a store or slice.
QVariantList optionsOf(const QString& slice);
// Unnamed entries first, then newest modified, lower sequence, and name (localized or plain).
// Entries that are not dictionaries are left out.
QVariantList sortForFilter(const QVariantList& entries, bool localized);
// The list entries of a cell ({"objectId": code, "value": name}): sorted, hidden entries left out.
QVariantList filter(const QVariantList& entries);
// The same for currencies: names that cannot be currency codes left out too.
QVariantList currencyFilter(const QVariantList& entries);
// The sub-categories of the category named `parent`.
QVariantList subcategoryFilter(const QVariantList& categories, const QString& parent);
// Three letters A to Z at most (the empty text clears).
bool isCurrencyValueOK(const QString& text);
// The name of the option whose code is `code`; hidden options still show. Empty when none.
QString nameOfCode(const QVariantList& entries, const QString& code);
// The code of the visible option named `name`, if any.
std::optional<QString> codeOfName(const QVariantList& entries, const QString& name);

// Where the option requests go: the option-kind actions through the store by default. Each answers
// false when nothing could be sent.
struct OptionRequests {
    std::function<bool(const QString& kind, const std::optional<QString>& parentId, const QString& name)> add;
    std::function<bool(const QVariantMap& request)> listmanager;
};
OptionRequests& optionRequests();
// Asks for a new option named `value` of the tag's kind (tag 4: a sub-category of `parent`).
// Nothing for an empty value, a tag of no kind or a parent name two categories share.
bool insertTmpData(int tag, const QString& value, const QString& parent);
// Asks for the option of a list entry to be hidden; nothing without its id.
bool hideOption(const QString& kind, const QVariantMap& listEntry);
} // namespace receiptoptions

class QVHInformationReceiptViewCtl : public QVHMetaInfoTableBaseVC, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHInformationReceiptViewCtl(QWidget* parent = nullptr);
    ~QVHInformationReceiptViewCtl() override;

    bool IsOnlyContentbesel = false;
    bool isViewdidshow = false;
    qint64 _idoubleclickitem = -1;
    QVHContentStatus _contentStatus;
    bool _bDtIseditable = false;
    bool _bdueDtIseditable = false;
    QStringList _arrObjectids;
    bool _dataDidEidt = false;
    bool _dataDidCancel = false;
    bool _isStartEditing = false;
    bool _isInvoice = false;
    bool _isAEAdded = false;
    QString strCategoryValueForload;
    std::function<void()> titleCellReload;
    QString _strCurrency;
    QVariantMap _dicFileInfo;
    std::optional<QList<qv::profiles::QVTaxSettings>> _taxSettingsArray;
    qint64 _visibleMultiTaxCount = 0;
    // The vendor's reading row is shown (the first language is Japanese or Chinese).
    bool kanaRow = false;

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("metaview_doctypeitem"); }
    void viewDidLoad() override;
    void didShow() override { isViewdidshow = true; }
    std::optional<double> heightOfRow(int row) const override;
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override;
    void doThemeChange() override;

    void reset();
    void setdata(const QVariantList& rows, const QVHContentStatus& status, const QVariantMap& fileInfo);
    bool iseditable() const;

    // The tax lines and the rows of the three layouts (the kana row present).
    qint64 getVisibleMultiTaxCount() const;
    qint64 getMultiTaxVisibleOffset(int taxIndex) const;
    qint64 mapRowWithMultiTax(qint64 row, bool aEMode, bool isInvoice) const;
    // The item a shown row edits (from the row itself); -1 for none.
    int itemOfRow(int row) const;
    int rowOfItem(int item) const;

    // The editing flow.
    void tableviewClick(int column, int row);
    void reseteditable();
    void restoreStoredValues();
    // The cell that shows an item now; null when it is not shown.
    QWidget* cellOf(int item) const;

    // The edits; each sends at most one receipt edit.
    void setOptionChange(int item, const QString& text);
    void setTextChange(int item, const QString& text);
    // None: the field was cleared.
    void setNumberChange(int item, std::optional<double> value);
    void setDateChange(int item, const QDate& date);
    // A date picker's end of editing. Left through Tab, only its calendar closes and the date waits
    // until the editing ends (another edit, a click that ends it, a new selection).
    void dateResign(int item, const QVHDateReport& report);
    void setDoctypeChangeData(const QString& text);

    // The formatter of an item's editor, none for items that are not typed into.
    QValidator* inputFormatter(int item, QObject* parent) const;
    // What an item shows of its stored value (option codes as names).
    QString displayValue(int item, const QString& stored);
    // The lists of the option cells made again from the store (the option slices changed).
    void handleChange(const std::optional<QVariantMap>& oldState, const std::optional<QVariantMap>& newState);

    // "RecognizeState": masks the value of the item being read from a marked region.
    void recognizeSingleItem(const Notification& note);

private:
    void layStatusMask();
    void send(QVariantMap attributes);
    bool dateChanged(int item, const QDate& picked) const;
    void commitHeldDates();
    std::map<int, QVHDateReport> heldDates_;
    void redrawItem(int item);
    QVariant storedDetail(int item) const;
    QVariantList optionListFor(int item) const;
    void subscribeOptionLists();
    std::vector<ObserverToken> observers_;
    std::map<int, QPointer<QWidget>> cells_;
    std::shared_ptr<QPointer<QVHInformationReceiptViewCtl>> self_;
    redux::UnsubscriberPtr unsubscriber_;
};

} // namespace qv::dazu
