#pragma once

// Titles of receipts and business cards made from their recognised fields: the user's custom
// file-name format, in which token names (Vendor, Amount, Company, Name ...) stand for fields, and
// the fixed names of contents that came through the older manager's scan path. Every title has
// passed the file-name clean-up (no "/" or ":", no leading ".") and the 64-unit cut. None is made
// unique in its folder: the content rename owns collisions.

#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::reg {

// What a format walk needs beside the fields.
struct TitleContext {
    // The text used for "ScanDate" and in place of a date that is missing or does not read.
    std::optional<QString> scanDate;
    // The pattern receipt and due dates are written with.
    QString receiptDateFormat = QStringLiteral("yyyyMMdd");
    // A receipt recognised as an invoice: "Terms" and "DueDate" give text.
    bool isInvoice = false;
    // The locale the recognised amounts are written in.
    QLocale amountLocale = QLocale(QLocale::English, QLocale::UnitedStates);
};

// `metaData` maps the decimal item number ("1" ... "24") to the recognised text.
QString createFileNameForReceipt(const QString& format, const TitleContext& context,
                                 const QVariantMap& metaData);
QString createFileNameForBusinessCard(const QString& format, const TitleContext& context,
                                      const QVariantMap& metaData);
// yyyyMMdd of the receipt date (today when it is missing or does not read), "_", the vendor.
QString createFileNameForReceiptQVM(const QVariantMap& metaDataInfo);
// The company, "_", the name.
QString createFileNameForBusinessCardQVM(const QVariantMap& metaDataInfo);

} // namespace qv::reg
