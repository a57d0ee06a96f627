#pragma once
// Values derived from a content's stored attributes: where its file, raw-data and thumbnail folders
// lie, the date that stands for it, its import date, and a receipt's five tax amounts.

#include "QVDBManager/Entities.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <optional>

namespace qv::db {

struct QVDB_EXPORT ContentProperties {
    // The collection's content id for a page of a collection, else the content's own.
    static std::optional<QString> effectiveIdentifier(const QVContentMO& c);
    // The stored page number for a page of a collection, else 1.
    static qint64 effectivePageNumber(const QVContentMO& c);
    // "XX/<identifier>", XX the identifier's first two characters.
    static std::optional<QString> contentIDPath(const QVContentMO& c);
    static std::optional<QUrl> contentFolderURL(const QVContentMO& c);
    static std::optional<QString> contentFolderPath(const QVContentMO& c);
    static std::optional<QString> fullPath(const QVContentMO& c);
    static std::optional<QString> contentManagedPath(const QVContentMO& c);
    static std::optional<QString> thumbnailFolder(const QVContentMO& c);
    static std::optional<QString> thumbnail(const QVContentMO& c);
    static std::optional<QString> bookmarkPath(const QVContentMO& c);
    static std::optional<QDateTime> draftDate(const QVContentMO& c);
    static std::optional<QDateTime> importDate(const QVContentMO& c);
    // An absent date leaves the stored text as it is.
    static void setImportDate(QVContentMO& c, const std::optional<QDateTime>& date);

    // Seconds since 2001-01-01 00:00:00 UTC as one complete decimal number ("." separator), and back.
    static std::optional<QDateTime> date(const QString& timeInterval);
    static QString timeIntervalString(const QDateTime& date);

    // Key-value lookup that answers the computed keys as if they were stored.
    static QVariant value(const ManagedObject& o, const QString& key);
    // Key-value setting that routes a receipt's tax keys into its combined tax text.
    static void setValue(ManagedObject& o, const QString& key, const QVariant& value);
    static bool isComputedKey(const ManagedObject& o, const QString& key);
};

struct QVDB_EXPORT ReceiptTaxes {
    // Index of "gst", "pst", "hst", "qst", "othertax"; none for other keys.
    static std::optional<int> taxIndex(const QString& key);
    static QList<double> multitaxs(const QVariant& text);
    static std::optional<QString> multitaxs(const QList<double>& amounts);
    static double amount(const ManagedObject& receipt, int index);
    static void setAmount(ManagedObject& receipt, int index, double amount);

    static std::optional<QDateTime> duedate(const ManagedObject& receipt);
    static void setDuedate(ManagedObject& receipt, const std::optional<QDateTime>& date);
};

} // namespace qv::db
