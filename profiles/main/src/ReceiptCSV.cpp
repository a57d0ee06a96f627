// The receipt and invoice CSV export.
#include "qv/profiles/main/QVExportReceiptCSV.h"

#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/ReadAhead.h"
#include "qv/plist/VariantKind.h"
#include "qv/profiles/LocalizedString.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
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

// A spreadsheet reads a cell that begins with one of these as a formula.
bool isFormulaStart(QStringView text) {
    if (text.isEmpty()) return false;
    const char16_t c = text.front().unicode();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@';
}

// A growing buffer of the file's bytes, written without the checks of a QByteArray on every piece.
// Texts go in as UTF-8: a run of ASCII unit by unit, the rest as QStringView::toUtf8() makes it (a
// text is never cut inside a surrogate pair, so the bytes are those of the whole text converted).
class CsvLines {
public:
    qsizetype size() const { return size_; }
    void reserve(qsizetype capacity) { room(capacity - size_); }
    const char* data() const { return data_.get(); }
    void clear() { size_ = 0; }
    CsvLines& operator+=(char c) {
        room(1);
        data_[size_++] = c;
        return *this;
    }
    CsvLines& operator+=(QByteArrayView bytes) {
        room(bytes.size());
        copyBytes(data_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
        return *this;
    }
    // Room for `most` bytes at the end, written in place and then taken with advance().
    char* claim(qsizetype most) {
        room(most);
        return data_.get() + size_;
    }
    void advance(qsizetype n) { size_ += n; }
    // `count` empty cells, after a comma unless the first is the line's first.
    void emptyCells(qsizetype count, bool first) {
        static constexpr char kEmpty[] = ",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"";
        constexpr qsizetype kCells = (sizeof kEmpty - 1) / 3;
        if (first) {
            *this += QByteArrayView("\"\"");
            --count;
        }
        for (; count > 0; count -= kCells)
            *this += QByteArrayView(kEmpty, 3 * std::min(count, kCells));
    }
    // The ASCII units from the start of `text` on, each quote doubled; the count of units written
    // (up to the first one beyond ASCII).
    qsizetype asciiDoublingQuotes(QStringView text) {
        room(2 * text.size());
        const char16_t* units = text.utf16();
        char* out = data_.get() + size_;
        qsizetype i = 0, n = 0;
        for (; i < text.size() && units[i] < 0x80; ++i) {
            out[n++] = char(units[i]);
            if (units[i] == u'"') out[n++] = '"';
        }
        size_ += n;
        return i;
    }
    CsvLines& operator+=(QStringView text) {
        room(text.size());
        const char16_t* units = text.utf16();
        char* out = data_.get() + size_;
        qsizetype ascii = 0;
        while (ascii < text.size() && units[ascii] < 0x80) {
            out[ascii] = char(units[ascii]);
            ++ascii;
        }
        size_ += ascii;
        if (ascii < text.size()) *this += QByteArrayView(text.sliced(ascii).toUtf8());
        return *this;
    }

private:
    // The cells of a line are short: copied without a call, in two overlapping words for up to 16.
    static void copyBytes(char* to, const char* from, qsizetype n) {
        if (n > 16) {
            std::memcpy(to, from, size_t(n));
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n >= 2) {
            std::memcpy(to, from, 2);
            std::memcpy(to + n - 2, from + n - 2, 2);
        } else if (n == 1) {
            *to = *from;
        }
    }
    void room(qsizetype more) {
        if (size_ + more <= capacity_) return;
        const qsizetype capacity =
            std::max<qsizetype>(2 * capacity_, std::max<qsizetype>(size_ + more, 4096));
        std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
        std::copy_n(data_.get(), size_, grown.get());
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    qsizetype size_ = 0, capacity_ = 0;
};

// The cell quoted, its quotes doubled, at the end of `out`; `defuse`: an apostrophe first when it
// would begin a formula.
void appendQuoted(CsvLines& out, QStringView text, bool defuse = false) {
    out += '"';
    if (defuse && isFormulaStart(text)) out += '\'';
    // Mostly ASCII to the end; what follows the first unit beyond it is written piece by piece.
    text = text.sliced(out.asciiDoublingQuotes(text));
    for (qsizetype quote; (quote = text.indexOf(u'"')) >= 0; text = text.sliced(quote + 1)) {
        out += text.first(quote + 1);
        out += '"';
    }
    out += text;
    out += '"';
}

// The cell of `text` as appendQuoted() writes it.
QByteArray quotedCell(QStringView text, bool defuse) {
    CsvLines cell;
    appendQuoted(cell, text, defuse);
    return QByteArray(cell.data(), cell.size());
}

QString numberText(double v) {
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

// A magnitude below 10^13 as its count of hundredths, when it is a whole number of them; else -1.
qint64 wholeHundredths(double magnitude) {
    // Rounded to the nearest hundredth; the check refuses any other.
    const qint64 cents = qint64(magnitude * 100 + 0.5);
    return double(cents) / 100 == magnitude ? cents : -1;
}

// The shortest digits of `v` (without its sign) and the power of ten of the first one, for a number of
// whole hundredths below 10^13, as an amount mostly is: they are the hundredths' own digits without
// their trailing zeros. (Doubles there lie less than a hundredth apart, so no other hundredth and no
// shorter decimal reads back as `v`.) False for any other number.
bool centDigits(double v, char* digits, int& count, int& exponent) {
    const double magnitude = std::fabs(v);
    if (!(magnitude < 1e13) || magnitude == 0) return false;
    const qint64 cents = wholeHundredths(magnitude);
    if (cents <= 0) return false;
    char reversed[20];
    int length = 0;
    for (qint64 rest = cents; rest > 0; rest /= 10)
        reversed[length++] = char('0' + rest % 10);
    int zeros = 0;
    while (reversed[zeros] == '0')
        ++zeros;
    count = length - zeros;
    for (int i = 0; i < count; ++i)
        digits[i] = reversed[length - 1 - i];
    exponent = length - 3;
    return true;
}

// An amount of at least 1 in whole hundredths below 10^13 whose shortest text is decimal, as most
// are, written in place as appendNumber() writes it: its whole units, a point and its hundredths
// without a trailing zero, or ".0". False for any other number, leaving `out` as it was.
bool appendPlainAmount(CsvLines& out, double v) {
    const double magnitude = std::fabs(v);
    if (!(magnitude >= 1 && magnitude < 1e13)) return false;
    const qint64 cents = wholeHundredths(magnitude);
    if (cents < 0) return false;
    const qint64 whole = cents / 100;
    const int hundredths = int(cents % 100);
    char reversed[16];
    int length = 0;
    for (qint64 rest = whole; rest > 0; rest /= 10)
        reversed[length++] = char('0' + rest % 10);
    if (hundredths == 0) {
        // The digits without the whole number's trailing zeros: past four of them (five for more
        // than one digit) the exponent form is the shorter.
        int zeros = 0;
        while (reversed[zeros] == '0')
            ++zeros;
        if (zeros > (length - zeros > 1 ? 5 : 4)) return false;
    }
    char* text = out.claim(length + 4);
    int n = 0;
    if (v < 0) text[n++] = '-';
    for (int i = length - 1; i >= 0; --i)
        text[n++] = reversed[i];
    text[n++] = '.';
    text[n++] = char('0' + hundredths / 10);
    if (hundredths % 10 != 0) text[n++] = char('0' + hundredths % 10);
    out.advance(n);
    return true;
}

// numberText(v) at the end of `out`, made without a QString of its own: the shortest digits that
// read back as `v`, written in the shorter of the decimal and the exponent form as QString::number
// chooses (the decimal one on a tie), with at least two exponent digits. Checked against it on
// some 14 million values.
void appendNumber(CsvLines& out, double v) {
    if (appendPlainAmount(out, v)) return;
    if (!std::isfinite(v)) {
        out += QStringView(numberText(v));
        return;
    }
    if (v == 0) v = 0; // no sign on a negative zero either
    char text[48];
    int n = 0;
    char digits[24];
    int count = 0;
    int exponent = 0;
    if (!centDigits(v, digits, count, exponent)) {
        char scientific[32];
        const auto made =
            std::to_chars(scientific, scientific + sizeof scientific, v, std::chars_format::scientific);
        const char* p = scientific;
        if (*p == '-') ++p;
        for (; p < made.ptr && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
        std::from_chars(p + (p[1] == '+' ? 2 : 1), made.ptr, exponent);
    }
    if (v < 0) text[n++] = '-';
    const int point = exponent + 1; // digits before the decimal point
    int bias = 4;                   // "e", its sign and two digits
    if (count <= point && count > 1)
        ++bias; // the decimal form has no point, the exponent form has one
    else if (count == 1 && point <= 0)
        --bias; // the exponent form has no point, the decimal form has one
    const bool decimal = point <= 0 ? 1 - point <= bias : point <= count || point <= count + bias;
    if (!decimal) {
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            for (int i = 1; i < count; ++i)
                text[n++] = digits[i];
        }
        text[n++] = 'e';
        text[n++] = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) text[n++] = '0';
        n = int(std::to_chars(text + n, text + sizeof text, magnitude).ptr - text);
    } else if (point <= 0) {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = point; i < 0; ++i)
            text[n++] = '0';
        for (int i = 0; i < count; ++i)
            text[n++] = digits[i];
    } else {
        for (int i = 0; i < std::max(count, point); ++i) {
            if (i == point) text[n++] = '.';
            text[n++] = i < count ? digits[i] : '0';
        }
        if (point >= count) {
            text[n++] = '.';
            text[n++] = '0';
        }
    }
    out += QByteArrayView(text, n);
}

// The order of QString's operator<, inline for the short keys of a line.
int compareUnits(const QString& a, const QString& b) {
    const QChar *p = a.constData(), *q = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i].unicode() < q[i].unicode() ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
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
    bool write(const char* bytes, qsizetype size) {
        qsizetype done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, bytes + done, size_t(size - done));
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

class QVExportReceiptCSV::LineText : public CsvLines {};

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

size_t QVExportReceiptCSV::OptionTexts::hashOf(QStringView code) {
    // FNV-1a over the units: codes are short.
    size_t h = 14695981039346656037ull;
    for (const QChar c : code)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

const QVExportReceiptCSV::OptionText* QVExportReceiptCSV::OptionTexts::find(QStringView code) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashOf(code) & mask;; at = (at + 1) & mask) {
        const int entry = slots_[at];
        if (entry < 0) return nullptr;
        if (QStringView(entries_[size_t(entry)].first) == code) return &entries_[size_t(entry)].second;
    }
}

void QVExportReceiptCSV::OptionTexts::insert(const QString& code, OptionText text) {
    if (find(code)) return;
    entries_.emplace_back(code, std::move(text));
    // At most half the slots taken: else every entry placed again in a table four times as long.
    if (2 * entries_.size() > slots_.size()) {
        slots_.assign(std::bit_ceil(std::max<size_t>(16, 4 * entries_.size())), -1);
        const size_t mask = slots_.size() - 1;
        for (size_t e = 0; e < entries_.size(); ++e) {
            size_t at = hashOf(entries_[e].first) & mask;
            while (slots_[at] >= 0)
                at = (at + 1) & mask;
            slots_[at] = int(e);
        }
        return;
    }
    const size_t mask = slots_.size() - 1;
    size_t at = hashOf(code) & mask;
    while (slots_[at] >= 0)
        at = (at + 1) & mask;
    slots_[at] = int(entries_.size() - 1);
}

const QVExportReceiptCSV::OptionTexts& QVExportReceiptCSV::optionTexts(const QString& slice) const {
    // One export reads each slice once; the first record of a code decides.
    if (const auto cached = optionTexts_.find(slice); cached != optionTexts_.end()) return cached->second;
    const auto records = env_.optionRecords(slice);
    OptionTexts texts;
    if (records)
        for (const QVariant& r : *records) {
            const QVariantMap m = r.toMap();
            const QVariant code = m.value(QLatin1String(rk::optionCode));
            if (code.typeId() != QMetaType::QString || texts.find(code.toString())) continue;
            const QVariant value = m.value(QLatin1String(rk::optionValue));
            OptionText option;
            if (value.typeId() == QMetaType::QString) option.text = value.toString();
            option.cell = quotedCell(option.text ? QStringView(*option.text) : QStringView(), true);
            texts.insert(code.toString(), std::move(option));
        }
    return optionTexts_.insert_or_assign(slice, std::move(texts)).first->second;
}

std::optional<QString> QVExportReceiptCSV::getData(const QString& objid, const QString& keyName) const {
    const std::optional<QString> text = optionTexts(keyName).value(objid).text;
    // Outside an export every call reads the slice again.
    if (!exporting_) optionTexts_.erase(keyName);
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
    ColumnSet out{keys, {}, {}, {}};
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
        c.value = out.columnOf.value(key);
        if (c.kind == CellKind::option) c.texts = &optionTexts(c.slice);
        out.columns << c;
    }
    for (Column& c : out.columns)
        if (c.kind == CellKind::subcategory)
            c.category = out.columnOf.value(QLatin1String(rk::categoryKey), -1);
    for (auto it = out.columnOf.cbegin(); it != out.columnOf.cend(); ++it)
        out.sortedKeys.emplace_back(it.key(), it.value());
    std::sort(out.sortedKeys.begin(), out.sortedKeys.end());
    return out;
}

const QByteArray& QVExportReceiptCSV::dayText(const QDateTime& t) const {
    // Kept for the rest of the export.
    const qint64 at = t.toMSecsSinceEpoch();
    RecentDay& recent = recentDays_[size_t((quint64(at) * 0x9E3779B97F4A7C15ull) >> 58)];
    if (recent.at == at && !recent.text.isEmpty()) return recent.text;
    auto known = dayTexts_.constFind(at);
    if (known == dayTexts_.constEnd())
        known = dayTexts_.insert(at, t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    recent = {at, *known};
    return *known;
}

QString QVExportReceiptCSV::cell(const Column& column, const QVariant& value) const {
    // The invoice kinds; appendCell() writes the others in place.
    switch (column.kind) {
    case CellKind::dueDate: {
        if (value.typeId() != QMetaType::QString) return {};
        bool ok = false;
        const double seconds = value.toString().toDouble(&ok);
        if (!ok) return {};
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        return QString::fromUtf8(dayText(reference.addMSecs(qint64(std::llround(seconds * 1000.0)))));
    }
    case CellKind::terms: {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        if (value.typeId() != QMetaType::QString || !digits.match(value.toString()).hasMatch()) return {};
        return value.toString();
    }
    default:
        return {};
    }
}

void QVExportReceiptCSV::appendCell(LineText& out, const Column& column, const QVariant* value) const {
    // Written in place, but for the invoice kinds made by cell().
    static const QVariant none;
    const auto textIn = [](const QVariant* v) {
        return v && plist::holds<QString>(*v) ? static_cast<const QString*>(v->constData()) : nullptr;
    };
    switch (column.kind) {
    case CellKind::number:
        out += '"';
        if (value && plist::holds<double>(*value))
            appendNumber(out, *static_cast<const double*>(value->constData()));
        else if (value && plist::holds<float>(*value))
            appendNumber(out, value->toDouble());
        out += '"';
        return;
    case CellKind::option: {
        const QString* text = textIn(value);
        if (!text) break;
        const OptionText* found = column.texts->find(*text);
        if (!found) break;
        out += QByteArrayView(found->cell);
        return;
    }
    case CellKind::subcategory: {
        const QString* text = textIn(value);
        const QString* category =
            column.category < 0 ? nullptr : textIn(lineValues_[size_t(column.category)]);
        if (!category || !text) break;
        std::pair<QString, QString> key{*category, *text};
        auto known = subcategoryCells_.constFind(key);
        if (known == subcategoryCells_.constEnd()) {
            const std::optional<QString> sub = getSubCategory(*category, *text);
            known = subcategoryCells_.insert(std::move(key),
                                             quotedCell(sub ? QStringView(*sub) : QStringView(), true));
        }
        out += QByteArrayView(*known);
        return;
    }
    case CellKind::text: {
        const QString* text = textIn(value);
        if (!text) break;
        appendQuoted(out, *text, true);
        return;
    }
    case CellKind::date: {
        const auto* t = value && plist::holds<QDateTime>(*value)
                            ? static_cast<const QDateTime*>(value->constData())
                            : nullptr;
        if (!t || !t->isValid()) break;
        out += '"';
        out += QByteArrayView(dayText(*t));
        out += '"';
        return;
    }
    default:
        appendQuoted(out, cell(column, value ? *value : none));
        return;
    }
    out += QByteArrayView("\"\"");
}

void QVExportReceiptCSV::appendLine(LineText& out, const ColumnSet& set, const QVariantMap& info) const {
    // The line's values by column from one walk over its information beside the sorted keys.
    lineValues_.assign(size_t(set.columns.size()), nullptr);
    auto key = set.sortedKeys.cbegin();
    const auto keysEnd = set.sortedKeys.cend();
    for (auto it = info.cbegin(); it != info.cend() && key != keysEnd; ++it) {
        int order = 0;
        while (key != keysEnd && (order = compareUnits(key->first, it.key())) < 0)
            ++key;
        if (key != keysEnd && order == 0) lineValues_[size_t((key++)->second)] = &it.value();
    }
    out += '\n';
    for (qsizetype i = 0; i < set.columns.size(); ++i) {
        const Column& column = set.columns[i];
        const QVariant* value = lineValues_[size_t(column.value)];
        // A cell without a value is empty, whatever its kind: a run of them is written at once.
        if (!value) {
            qsizetype end = i + 1;
            while (end < set.columns.size() && !lineValues_[size_t(set.columns[end].value)])
                ++end;
            out.emptyCells(end - i, i == 0);
            i = end - 1;
            continue;
        }
        if (i > 0) out += ',';
        appendCell(out, column, value);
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
    recentDays_.fill({});
    subcategoryCells_.clear();
    const auto done = qScopeGuard([this] {
        exporting_ = false;
        optionTexts_.clear();
        dayTexts_.clear();
        recentDays_.fill({});
        subcategoryCells_.clear();
    });
    // The columns of receipts and of invoices, each made once an export.
    std::optional<ColumnSet> columnSets[2];
    // Written in pieces of about 256 KiB (each write of a piece costs the file system about as much
    // as a few dozen lines), from a buffer taken at once rather than grown.
    constexpr qsizetype kChunk = 256 * 1024;
    LineText lines;
    lines.reserve(kChunk + 64 * 1024);
    bool first = true;
    static const QString statusKey = QLatin1String(rk::doctypeStatusKey);
    static const QString infoKey = QLatin1String(rk::receiptInfoKey);
    QVariantMap converted;
    const qsizetype count = selectFiles.size();
    for (qsizetype at = 0; at < count; ++at) {
        // The items lie apart in memory and each is read once: asked for a few rows ahead.
        if (at + plist::kReadAheadFar < count) plist::askForRecord(selectFiles[at + plist::kReadAheadFar]);
        if (at + plist::kReadAheadNear < count) plist::askForEntries(selectFiles[at + plist::kReadAheadNear]);
        const QVariant& item = selectFiles[at];
        // A stored map read in place; anything else as toMap() makes it.
        const QVariantMap* attributes = static_cast<const QVariantMap*>(item.constData());
        if (!plist::isDictionary(item)) attributes = &(converted = item.toMap());
        const auto status = attributes->constFind(statusKey);
        const bool isInvoice =
            status != attributes->constEnd() &&
            (status->typeId() == QMetaType::Int || status->typeId() == QMetaType::LongLong) &&
            status->toLongLong() == 1;
        const auto info = attributes->constFind(infoKey);
        if (info == attributes->constEnd() || !plist::isDictionary(*info)) continue;
        std::optional<ColumnSet>& set = columnSets[isInvoice ? 1 : 0];
        if (!set) set = prepared(columns(isInvoice));
        if (first) lines += QByteArrayView(header(set->keys, isInvoice));
        appendLine(lines, *set, *static_cast<const QVariantMap*>(info->constData()));
        first = false;
        // A failed write keeps the earlier file: the staged one is dropped.
        if (lines.size() >= kChunk) {
            if (!file.write(lines.data(), lines.size())) return failed(writeFailureCode(file.error()));
            lines.clear();
        }
    }
    if (!file.write(lines.data(), lines.size()) || !file.commit())
        return failed(writeFailureCode(file.error()));
    return kNoError;
}

} // namespace qv::profiles
