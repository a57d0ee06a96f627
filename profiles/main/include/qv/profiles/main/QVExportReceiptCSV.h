#pragma once

// The receipt and invoice CSV export of the content list: one header line and one line for each
// item, every cell quoted, option codes turned back into the texts the user sees. The file is
// written beside its final name and renamed into place, so a failed export leaves an earlier file
// as it was.
//
// Result codes of exportCSV: 0 written, 2 path longer than 180 UTF-16 units, 3 no items, 4 the file
// could not be created, 5 the folder's file system could not be read, 6 no free space, 7 the file
// could not be written, 8 a text could not be converted.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qv::profiles {

// Attribute keys of the stored contents and their receipt information.
namespace receipt_keys {
inline constexpr char doctypeStatusKey[] = "reserveInteger0";
inline constexpr char receiptInfoKey[] = "receiptInfo";
inline constexpr char vendorKey[] = "vendor";
inline constexpr char vendorKanaKey[] = "vendorKana";
inline constexpr char taxTypeKey[] = "taxType";
inline constexpr char taxCategoryKey[] = "taxCategory";
inline constexpr char categoryKey[] = "category";
inline constexpr char subcategoryKey[] = "subcategory";
inline constexpr char currencySignKey[] = "currencySign";
inline constexpr char paymentMethodKey[] = "paymentMethod";
inline constexpr char cardTypeKey[] = "cardType";
inline constexpr char cardNumberKey[] = "cardNumber";
inline constexpr char commentsKey[] = "comments";
inline constexpr char receiptDateKey[] = "receiptDate";
inline constexpr char amountKey[] = "amount";
inline constexpr char taxKey[] = "tax";
inline constexpr char gstKey[] = "gst";
inline constexpr char pstKey[] = "pst";
inline constexpr char hstKey[] = "hst";
inline constexpr char qstKey[] = "qst";
inline constexpr char othertaxKey[] = "othertax";
inline constexpr char paymentAccountKey[] = "reserveText41";
inline constexpr char duedateKey[] = "reserveText42";
inline constexpr char refnumKey[] = "reserveText43";
inline constexpr char termsKey[] = "reserveText44";
inline constexpr char descriptionKey[] = "reserveText45";
// Keys of an option record.
inline constexpr char optionCode[] = "code";
inline constexpr char optionValue[] = "value";
inline constexpr char optionChildren[] = "children";
} // namespace receipt_keys

class QVExportReceiptCSV {
public:
    enum Code {
        kNoError = 0,
        kPathTooLong = 2,
        kNoItems = 3,
        kCreateFailed = 4,
        kFileAttributes = 5,
        kOutOfDisk = 6,
        kWriteFailed = 7,
        kConvertFailed = 8,
    };
    static constexpr int kMaxPathLength = 180;

    struct TaxSetting {
        qint64 ShowTax = 0;
        QString TaxName;
    };
    // What the export reads of the home application; each answer can be replaced.
    struct Environment {
        std::function<bool()> isCondorEZRAdd;                          // default: false
        std::function<bool()> isOSJPOrCh;                              // default: the first UI language
        std::function<bool()> isDataSync;                              // default: the "isDataSync" setting
        std::function<std::optional<QList<TaxSetting>>()> taxSettings; // default: the home settings file
        // The option records of an option slice ("Vendors", "Category" ...); nothing without one.
        std::function<std::optional<QVariantList>(const QString& slice)> optionRecords;
    };

    QVExportReceiptCSV();
    explicit QVExportReceiptCSV(Environment environment);

    int exportCSV(const QString& strOutFolder, const QVariantList& selectFiles);

    // The display text of an option code in a slice, or nothing.
    std::optional<QString> getData(const QString& objid, const QString& keyName) const;
    // The display text of a subcategory of a category, or nothing.
    std::optional<QString> getSubCategory(const QString& parentid, const QString& subid) const;

    // The tax settings of the home settings file (entries lacking an integer ShowTax or a text
    // TaxName skipped); nothing when the file or the list cannot be read.
    static std::optional<QList<TaxSetting>> getTaxSettingsArray();

private:
    // How a column's cell is made from its value.
    enum class CellKind { number, date, dueDate, terms, subcategory, option, text };
    // An option's text and the cell that shows it, by code.
    struct OptionText {
        std::optional<QString> text;
        QByteArray cell;
    };
    // A slice's option texts by code: a small table of its own, looked up many times an export.
    class OptionTexts {
    public:
        const OptionText* find(QStringView code) const;
        // The first text of a code stays.
        void insert(const QString& code, OptionText text);
        OptionText value(QStringView code) const {
            const OptionText* found = find(code);
            return found ? *found : OptionText{};
        }

    private:
        static size_t hashOf(QStringView code);
        std::vector<std::pair<QString, OptionText>> entries_;
        std::vector<int> slots_; // entries_' places by hash, -1 for none; a power of two long
    };
    struct Column {
        QString key;
        CellKind kind = CellKind::text;
        QString slice;                      // the option slice of an option column
        qsizetype value = 0;                // the column whose value the cell shows: the first of its key
        const OptionTexts* texts = nullptr; // an option column's texts while an export runs
        qsizetype category = -1;            // a subcategory column's category column, if any
    };
    // The columns of one kind of line, and the column of each key.
    struct ColumnSet {
        QStringList keys;
        QList<Column> columns;
        QHash<QString, qsizetype> columnOf;
        std::vector<std::pair<QString, qsizetype>> sortedKeys; // columnOf in the order of a QVariantMap
    };
    QStringList columns(bool isInvoice) const;
    ColumnSet prepared(const QStringList& keys) const;
    QByteArray header(const QStringList& columns, bool isInvoice) const;
    class LineText; // the lines being written, as UTF-8
    void appendLine(LineText& out, const ColumnSet& set, const QVariantMap& info) const;
    void appendCell(LineText& out, const Column& column, const QVariant* value) const;
    const OptionTexts& optionTexts(const QString& slice) const;
    QString cell(const Column& column, const QVariant& value) const;
    const QByteArray& dayText(const QDateTime& t) const; // UTF-8

    Environment env_;
    QHash<QString, QString> dictionaryObject_;
    QHash<QString, QString> dictionaryLocalString_;
    QHash<QString, QString> invoivedictionaryLocalString_;
    std::optional<QList<TaxSetting>> taxes_;
    // While an export runs: the option texts of each slice read so far, by code.
    bool exporting_ = false;
    // (a map: the texts of a slice stay where they are while others are added)
    mutable std::map<QString, OptionTexts> optionTexts_;
    // While an export runs: the day texts of the times met so far, by milliseconds since the epoch.
    mutable QHash<qint64, QByteArray> dayTexts_;
    // The day texts found last, each in its milliseconds' place of a small table, looked at first.
    struct RecentDay {
        qint64 at = 0;
        QByteArray text; // empty: none yet
    };
    mutable std::array<RecentDay, 64> recentDays_{};
    // While an export runs: the subcategory cells met so far, by category and subcategory code.
    mutable QHash<std::pair<QString, QString>, QByteArray> subcategoryCells_;
    mutable std::vector<const QVariant*> lineValues_; // one line's values by column
};

} // namespace qv::profiles
