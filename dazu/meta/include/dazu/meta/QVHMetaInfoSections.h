#pragma once

// What the panel makes of a selection before any pane draws it: the processing state of the
// selected contents, their sorting by document type, the rows of the basic-information table and
// the memo and date rows of the document and photo panes. Everything here is plain data over the
// content dictionaries, so that the panes only draw and edit.

#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/contentlist/QVHAIOcrChecks.h"
#include "dazu/meta/QVHReceiptSwitches.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::dazu {

namespace metavalues {
// A value at a dotted key path; a value of another type counts as absent.
std::optional<QString> text(const QVariantMap& content, const QString& keyPath);
std::optional<qint64> integer(const QVariantMap& content, const QString& keyPath);
std::optional<QDateTime> date(const QVariantMap& content, const QString& keyPath);
std::optional<bool> flag(const QVariantMap& content, const QString& keyPath);
// The date that stands for a missing one.
QDateTime distantFuture();
// The text without the blanks at its ends: spaces, tabs and the other horizontal spaces, never line
// breaks.
QString trimBlanks(const QString& text);
} // namespace metavalues

// Two dictionaries are the same content unless their ids, modification dates, process states,
// outside-editor paths or document types differ.
bool isSameMetaContent(const QVariantMap& now, const QVariantMap& current);
bool isSameMetaSelection(const QVariantList& now, const QVariantList& current);

// A selection sorted by document type.
struct QVHMetaSelection {
    static constexpr int kPhoto = 1, kReceipt = 2, kCard = 4, kDocument = 8, kInvoice = 32;
    QVHContentStatus status;
    QVariantList documents, photos, cards, receipts;
    int kindMask = 0;
    // The panel's document type: 1 to 4 for a selection of one kind, -1 for a mixed one.
    qint64 type() const;
    // The contents of the one kind (documents, cards, receipts, photos: the first non-empty).
    const QVariantList& contentsOfType() const;
};
QVHMetaSelection sortMetaSelection(const QVariantList& files, bool extendedReceipts);

// The rows of the basic-information table and what the pane keeps beside them.
struct QVHBasicSectionData {
    QVariantList rows; // {"name": title, "detail": text | false | absent}
    QVariantMap fileInfo;
    QStringList objectIds;
    QStringList titleCandidates;
    QVariantMap filemodle;
    bool onlyOne = false;
    bool doctypeChangeable = false;
    bool fileCouldAccess = false;
    // The one PDF's searchable state is to be found by inspecting its file.
    bool checkSearchable = false;
    // The PDFs of several contents whose passwords are to be looked at off the GUI thread; the
    // password row waits with an empty detail meanwhile.
    QStringList passwordPaths;
};
// The password row's text of a PDF with and without a password.
QString basicPasswordText(bool hasPassword);
// Empty `files` give an empty result (no rows).
QVHBasicSectionData basicSectionData(const QVariantList& files, const QVHContentStatus& status);

enum class MemoDateKind { document, photo };
struct QVHMemoDateSectionData {
    QVariantList rows; // memo row, date row
    QVariantMap fileInfo;
    QStringList objectIds;
    bool onlyOne = false;
};
QVHMemoDateSectionData memoDateSectionData(const QVariantList& files, MemoDateKind kind);

// The items of the receipt pane. Every receipt row carries its item under "item", so that a tax line
// named like a built-in row is still told apart from it.
namespace receiptitem {
enum Item : int {
    type = 0,
    vendor = 1,
    vendorKana = 2,
    taxType = 3,
    taxCategory = 4,
    category = 5,
    subcategory = 6,
    date = 7,
    refInvNo = 8,
    terms = 9,
    duedate = 10,
    currency = 11,
    description = 12,
    amount = 13,
    tax = 14,
    paymentMethod = 15,
    paymentAccount = 16,
    cardType = 17,
    cardNumber = 18,
    comments = 19,
    taxGST = 100,
    taxPST = 101,
    taxHST = 102,
    taxQST = 103,
    taxOther = 104,
};
bool isItem(qint64 raw);
// The key of the item under "receiptInfo"; empty for the document kind.
QString storedKey(int item);
} // namespace receiptitem

struct QVHReceiptSectionData {
    QVariantList rows; // {"name": title, "detail": text | date | false | absent, "item": item}
    QVariantMap fileInfo;
    QStringList objectIds;
    bool onlyOne = false;
    bool isInvoice = false; // the first content is an invoice
};
// Empty `files` give an empty result (no rows).
QVHReceiptSectionData receiptSectionData(const QVariantList& files,
                                         const QVHReceiptSectionSwitches& switches);
// A stored amount as the rows hold it: the shortest text that reads back to the value ("0.0",
// "12.5", "1e+16").
QString receiptNumberText(double value);

// The fields of the business-card pane, by their place in the full (reading rows shown) table.
namespace carditem {
enum Item : int {
    name = 0,
    nameKana = 1,
    company = 2,
    companyKana = 3,
    department = 4,
    jobTitle = 5,
    zip = 6,
    address = 7,
    country = 8,
    tel = 9,
    fax = 10,
    mobile = 11,
    email = 12,
    url = 13,
    memo = 14,
    date = 15,
};
// Any other number is no field.
bool isItem(qint64 raw);
// The key of the field under "businessCardInfo".
QString storedKey(int item);
// The title key of the field ("IDS_Metacard_name", ...).
const char* titleKey(int item);
} // namespace carditem

struct QVHCardSectionData {
    QVariantList rows; // {"name": title, "detail": text | date | false, "item": item}
    QVariantMap fileInfo;
    QStringList objectIds;
    bool onlyOne = false;
};
// Empty `files` give an empty result (no rows). `kana` adds the reading rows.
QVHCardSectionData cardSectionData(const QVariantList& files, bool kana);

// The detail of the basic table's searchable-PDF row for a finished check.
QVariant searchablePDFDetail(bool allSame, bool searchable, OCRType kind);

// The paths of the content's files that exist (the trash copies while the trash is shown); empty
// for a page collection of which a page is missing.
QStringList existingContentPaths(const QVariantMap& content);

} // namespace qv::dazu
