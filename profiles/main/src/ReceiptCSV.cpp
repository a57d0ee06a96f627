// The receipt and invoice CSV export.
#include "qv/profiles/main/QVExportReceiptCSV.h"

#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/LocalizedString.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qv::profiles {

namespace rk = receipt_keys;

namespace {

const char* const kTaxKeys[] = {rk::gstKey, rk::pstKey, rk::hstKey, rk::qstKey, rk::othertaxKey};

void logFailure(int code) {
    QVLOG_ERROR("%s", qUtf8Printable(QStringLiteral("ファイルのエクスポートに失敗しました, [%1]").arg(code)));
}

QString quoted(QString text) {
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The cell quoted, its quotes doubled, at the end of `out`.
void appendQuoted(QString& out, const QString& text) {
    out += u'"';
    if (!text.contains(u'"')) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (c == u'"') out += u'"';
            out += c;
        }
    }
    out += u'"';
}

// A spreadsheet reads a cell that begins with one of these as a formula.
QString defused(const QString& text) {
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front())) return u'\'' + text;
    return text;
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const auto it = m.constFind(QLatin1String(key));
    if (it == m.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

QString numberText(double v) {
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

bool isOSJPOrChDefault() {
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty()) return false;
    const QString first = languages.first();
    return first.startsWith(QLatin1String("ja")) || first.startsWith(QLatin1String("zh"));
}

// The export's file: written under a hidden name beside the final one, renamed into place at the
// end; errno of the last failure kept.
class StagedFile {
public:
    explicit StagedFile(const QString& path) : path_(path) {}
    ~StagedFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!staged_.isEmpty()) ::unlink(staged_.constData());
    }
    bool open() {
        const QFileInfo info(path_);
        QByteArray pattern = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() +
                                               QStringLiteral(".XXXXXX"));
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) return fail();
        staged_ = pattern;
        ::fchmod(fd_, 0644);
        return true;
    }
    bool write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail();
            }
            done += n;
        }
        return true;
    }
    bool commit() {
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            return fail();
        }
        fd_ = -1;
        if (::rename(staged_.constData(), QFile::encodeName(path_).constData()) != 0) return fail();
        staged_.clear();
        return true;
    }
    int error() const { return error_; }

private:
    bool fail() {
        error_ = errno;
        return false;
    }
    QString path_;
    QByteArray staged_;
    int fd_ = -1;
    int error_ = 0;
};

int writeFailureCode(int error) {
    return error == ENOSPC || error == EDQUOT ? QVExportReceiptCSV::kOutOfDisk
                                              : QVExportReceiptCSV::kWriteFailed;
}

} // namespace

QVExportReceiptCSV::QVExportReceiptCSV() : QVExportReceiptCSV(Environment{}) {}

QVExportReceiptCSV::QVExportReceiptCSV(Environment environment) : env_(std::move(environment)) {
    if (!env_.isCondorEZRAdd) env_.isCondorEZRAdd = [] { return false; };
    if (!env_.isOSJPOrCh) env_.isOSJPOrCh = isOSJPOrChDefault;
    if (!env_.isDataSync)
        env_.isDataSync = [] { return qv::Defaults::standard()->boolValue(QStringLiteral("isDataSync")); };
    if (!env_.taxSettings) env_.taxSettings = getTaxSettingsArray;
    if (!env_.optionRecords)
        env_.optionRecords = [](const QString&) { return std::optional<QVariantList>(); };

    dictionaryObject_ = {{rk::vendorKey, "Vendors"},           {rk::taxTypeKey, "Taxtypes"},
                         {rk::categoryKey, "Category"},        {rk::paymentMethodKey, "PaymentMethods"},
                         {rk::cardTypeKey, "CardTypes"},       {rk::cardNumberKey, "CardNumbers"},
                         {rk::taxCategoryKey, "TaxCategorys"}, {rk::currencySignKey, "CurrencySigns"}};
    const std::pair<const char*, const char*> receipt[] = {
        {rk::vendorKey, "IDS_Metareceipt_vendor"},
        {rk::vendorKanaKey, "IDS_Metareceipt_vendorkana"},
        {rk::taxTypeKey, "IDS_Metareceipt_taxtype"},
        {rk::categoryKey, "IDS_Metareceipt_category"},
        {rk::subcategoryKey, "IDS_Metareceipt_subcategory"},
        {rk::receiptDateKey, "IDS_Metareceipt_date"},
        {rk::amountKey, "IDS_Metareceipt_amount"},
        {rk::taxKey, "IDS_Metareceipt_tax"},
        {rk::paymentMethodKey, "IDS_Metareceipt_paymentmethod"},
        {rk::cardTypeKey, "IDS_Metareceipt_cardtype"},
        {rk::cardNumberKey, "IDS_Metareceipt_cardnumber"},
        {rk::taxCategoryKey, "IDS_Metareceipt_taxcategory"},
        {rk::commentsKey, "IDS_Metareceipt_comments"},
        {rk::currencySignKey, "IDS_Metareceipt_currency"},
        {rk::refnumKey, "IDS_Metareceipt_Refno"},
        {rk::descriptionKey, "IDS_Metareceipt_Description"},
        {rk::paymentAccountKey, "IDS_Metareceipt_PaymentAccount"},
    };
    for (const auto& [key, id] : receipt) {
        dictionaryLocalString_.insert(key, localizedString(id));
        invoivedictionaryLocalString_.insert(key, localizedString(id));
    }
    const std::pair<const char*, const char*> invoice[] = {
        {rk::receiptDateKey, "IDS_MetaInvoice_date"},
        {rk::refnumKey, "IDS_MetaInvoice_no"},
        {rk::termsKey, "IDS_MetaInvoice_Terms"},
        {rk::duedateKey, "IDS_MetaInvoice_Duedate"},
    };
    for (const auto& [key, id] : invoice)
        invoivedictionaryLocalString_.insert(key, localizedString(id));
}

std::optional<QList<QVExportReceiptCSV::TaxSetting>> QVExportReceiptCSV::getTaxSettingsArray() {
    qv::Defaults settings(QStringLiteral("jp.co.quelt.QuvindraDazuSetting"));
    const QVariant common = settings.value(QStringLiteral("Common"));
    if (common.typeId() != QMetaType::QVariantMap) {
        QVLOG_INFO("no common home settings for the tax columns");
        return std::nullopt;
    }
    const QVariant list = common.toMap().value(QStringLiteral("TaxSettings"));
    if (list.typeId() != QMetaType::QVariantList) {
        QVLOG_INFO("no tax settings in the home settings");
        return std::nullopt;
    }
    QList<TaxSetting> out;
    for (const QVariant& e : list.toList()) {
        const QVariantMap m = e.toMap();
        const QVariant show = m.value(QStringLiteral("ShowTax")), name = m.value(QStringLiteral("TaxName"));
        const bool integer = show.typeId() == QMetaType::Int || show.typeId() == QMetaType::LongLong;
        if (!integer || name.typeId() != QMetaType::QString) continue;
        out << TaxSetting{show.toLongLong(), name.toString()};
    }
    return out;
}

std::optional<QString> QVExportReceiptCSV::getData(const QString& objid, const QString& keyName) const {
    // One export reads each slice once; the first record of a code decides.
    const auto cached = optionTexts_.constFind(keyName);
    if (exporting_ && cached != optionTexts_.constEnd()) return cached->value(objid);
    const auto records = env_.optionRecords(keyName);
    QHash<QString, std::optional<QString>> texts;
    if (records)
        for (const QVariant& r : *records) {
            const QVariantMap m = r.toMap();
            const QVariant code = m.value(QLatin1String(rk::optionCode));
            if (code.typeId() != QMetaType::QString || texts.contains(code.toString())) continue;
            const QVariant value = m.value(QLatin1String(rk::optionValue));
            texts.insert(code.toString(), value.typeId() == QMetaType::QString
                                              ? std::optional(value.toString())
                                              : std::nullopt);
        }
    const std::optional<QString> text = texts.value(objid);
    if (exporting_) optionTexts_.insert(keyName, std::move(texts));
    return text;
}

std::optional<QString> QVExportReceiptCSV::getSubCategory(const QString& parentid,
                                                          const QString& subid) const {
    if (env_.isDataSync()) return subid;
    const auto categories = env_.optionRecords(QStringLiteral("Category"));
    if (!categories) return std::nullopt;
    for (const QVariant& c : *categories) {
        const QVariantMap category = c.toMap();
        if (category.value(QLatin1String(rk::optionCode)).toString() != parentid ||
            category.value(QLatin1String(rk::optionCode)).typeId() != QMetaType::QString)
            continue;
        for (const QVariant& s : category.value(QLatin1String(rk::optionChildren)).toList()) {
            const QVariantMap child = s.toMap();
            const QVariant code = child.value(QLatin1String(rk::optionCode));
            if (code.typeId() != QMetaType::QString || code.toString() != subid) continue;
            const QVariant value = child.value(QLatin1String(rk::optionValue));
            if (value.typeId() != QMetaType::QString) return std::nullopt;
            return value.toString();
        }
    }
    return std::nullopt;
}

QStringList QVExportReceiptCSV::columns(bool isInvoice) const {
    QStringList keys{rk::vendorKey,      rk::taxTypeKey,       rk::taxCategoryKey,  rk::categoryKey,
                     rk::subcategoryKey, rk::receiptDateKey,   rk::currencySignKey, rk::amountKey,
                     rk::taxKey,         rk::paymentMethodKey, rk::cardTypeKey,     rk::cardNumberKey,
                     rk::commentsKey};
    if (env_.isCondorEZRAdd()) {
        if (isInvoice)
            keys =
                QStringList{rk::vendorKey,      rk::taxTypeKey,       rk::taxCategoryKey,    rk::categoryKey,
                            rk::subcategoryKey, rk::receiptDateKey,   rk::refnumKey,         rk::termsKey,
                            rk::duedateKey,     rk::currencySignKey,  rk::descriptionKey,    rk::amountKey,
                            rk::taxKey,         rk::paymentMethodKey, rk::paymentAccountKey, rk::cardTypeKey,
                            rk::cardNumberKey,  rk::commentsKey};
        else
            keys << rk::refnumKey << rk::descriptionKey << rk::paymentAccountKey;
    }
    if (env_.isOSJPOrCh()) keys.insert(1, rk::vendorKanaKey);
    QStringList shown;
    for (int i = 0; i < 5; ++i)
        if (taxes_ && i < taxes_->size() && (*taxes_)[i].ShowTax == 1) shown << kTaxKeys[i];
    const qsizetype at = keys.indexOf(rk::taxKey) + 1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        keys.insert(at + i, shown[i]);
    return keys;
}

QByteArray QVExportReceiptCSV::header(const QStringList& columns, bool isInvoice) const {
    const auto& texts = isInvoice ? invoivedictionaryLocalString_ : dictionaryLocalString_;
    QStringList parts;
    for (const QString& key : columns) {
        QString text = texts.value(key);
        if (text.isEmpty()) {
            for (int i = 0; i < 5; ++i)
                if (key == QLatin1String(kTaxKeys[i]) && taxes_ && i < taxes_->size())
                    text = quoted((*taxes_)[i].TaxName);
        }
        parts << text;
    }
    return parts.join(u',').toUtf8();
}

QVExportReceiptCSV::ColumnSet QVExportReceiptCSV::prepared(const QStringList& keys) const {
    ColumnSet out{keys, {}, {}};
    out.columns.reserve(keys.size());
    for (const QString& key : keys) {
        Column c{key, CellKind::text, {}};
        if (key == QLatin1String(rk::amountKey) || key == QLatin1String(rk::taxKey) ||
            std::any_of(std::begin(kTaxKeys), std::end(kTaxKeys),
                        [&](const char* k) { return key == QLatin1String(k); }))
            c.kind = CellKind::number;
        else if (key == QLatin1String(rk::receiptDateKey))
            c.kind = CellKind::date;
        else if (key == QLatin1String(rk::duedateKey))
            c.kind = CellKind::dueDate;
        else if (key == QLatin1String(rk::termsKey))
            c.kind = CellKind::terms;
        else if (key == QLatin1String(rk::subcategoryKey))
            c.kind = CellKind::subcategory;
        else if (const auto slice = dictionaryObject_.constFind(key); slice != dictionaryObject_.constEnd())
            c.kind = CellKind::option, c.slice = *slice;
        // The first column of a key takes its value.
        if (!out.columnOf.contains(key)) out.columnOf.insert(key, out.columns.size());
        out.columns << c;
    }
    return out;
}

QString QVExportReceiptCSV::dayText(const QDateTime& t) const {
    const qint64 at = t.toMSecsSinceEpoch();
    if (exporting_)
        if (const auto known = dayTexts_.constFind(at); known != dayTexts_.constEnd()) return *known;
    const QString text = t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (exporting_) dayTexts_.insert(at, text);
    return text;
}

QString QVExportReceiptCSV::cell(const Column& column, const QVariant& value, const QVariantMap& info) const {
    switch (column.kind) {
    case CellKind::number:
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) return {};
        return numberText(value.toDouble());
    case CellKind::date: {
        if (value.typeId() != QMetaType::QDateTime) return {};
        const QDateTime t = value.toDateTime();
        return t.isValid() ? dayText(t) : QString();
    }
    case CellKind::dueDate: {
        if (value.typeId() != QMetaType::QString) return {};
        bool ok = false;
        const double seconds = value.toString().toDouble(&ok);
        if (!ok) return {};
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        return dayText(reference.addMSecs(qint64(std::llround(seconds * 1000.0))));
    }
    case CellKind::terms: {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        if (value.typeId() != QMetaType::QString || !digits.match(value.toString()).hasMatch()) return {};
        return value.toString();
    }
    case CellKind::subcategory: {
        const auto category = textOf(info, rk::categoryKey), sub = textOf(info, rk::subcategoryKey);
        if (!category || !sub) return {};
        return defused(getSubCategory(*category, *sub).value_or(QString()));
    }
    case CellKind::option:
        if (value.typeId() != QMetaType::QString) return {};
        return defused(getData(value.toString(), column.slice).value_or(QString()));
    case CellKind::text:
        break;
    }
    if (value.typeId() != QMetaType::QString) return {};
    return defused(value.toString());
}

void QVExportReceiptCSV::appendLine(QString& out, const ColumnSet& set, const QVariantMap& info) const {
    // The line's values by column from one walk over its information.
    lineValues_.fill(QVariant(), set.columns.size());
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        if (const auto at = set.columnOf.constFind(it.key()); at != set.columnOf.constEnd())
            lineValues_[*at] = it.value();
    out += u'\n';
    for (qsizetype i = 0; i < set.columns.size(); ++i) {
        if (i > 0) out += u',';
        const Column& column = set.columns[i];
        const qsizetype from = set.columnOf.value(column.key);
        appendQuoted(out, cell(column, lineValues_[from], info));
    }
}

int QVExportReceiptCSV::exportCSV(const QString& strOutFolder, const QVariantList& selectFiles) {
    if (selectFiles.isEmpty()) return kNoItems;
    if (strOutFolder.size() > kMaxPathLength) return kPathTooLong;

    const auto failed = [](int code) {
        logFailure(code);
        return code;
    };
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(QFileInfo(strOutFolder).path()).constData(), &volume) != 0)
        return failed(kFileAttributes);
    if (qint64(volume.f_bavail) * qint64(volume.f_frsize) <= 0) return failed(kOutOfDisk);
    StagedFile file(strOutFolder);
    if (!file.open())
        return failed(file.error() == ENOSPC || file.error() == EDQUOT ? kOutOfDisk : kCreateFailed);

    taxes_ = env_.taxSettings();
    exporting_ = true;
    optionTexts_.clear();
    dayTexts_.clear();
    const auto done = qScopeGuard([this] {
        exporting_ = false;
        optionTexts_.clear();
        dayTexts_.clear();
    });
    // The columns of receipts and of invoices, each made once an export.
    std::optional<ColumnSet> columnSets[2];
    // Written in pieces of about 64 KiB.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray pending;
    QString lines;
    bool first = true;
    for (const QVariant& item : selectFiles) {
        const QVariantMap attributes = item.toMap();
        const QVariant status = attributes.value(QLatin1String(rk::doctypeStatusKey));
        const bool isInvoice =
            (status.typeId() == QMetaType::Int || status.typeId() == QMetaType::LongLong) &&
            status.toLongLong() == 1;
        const QVariant info = attributes.value(QLatin1String(rk::receiptInfoKey));
        if (info.typeId() != QMetaType::QVariantMap) continue;
        std::optional<ColumnSet>& set = columnSets[isInvoice ? 1 : 0];
        if (!set) set = prepared(columns(isInvoice));
        if (first) pending += header(set->keys, isInvoice);
        appendLine(lines, *set, info.toMap());
        first = false;
        // A failed write keeps the earlier file: the staged one is dropped.
        if (lines.size() >= kChunk) {
            pending += lines.toUtf8();
            lines.clear();
            if (!file.write(pending)) return failed(writeFailureCode(file.error()));
            pending.clear();
        }
    }
    pending += lines.toUtf8();
    if (!file.write(pending) || !file.commit()) return failed(writeFailureCode(file.error()));
    return kNoError;
}

} // namespace qv::profiles
