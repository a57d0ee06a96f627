/*
 * Reads a recognised document from disk into an ExtractResult, along one of two routes chosen by a
 * type number. The binary route loads a page through a C library opened with dlopen, copies its
 * lines into _metaDataInfo under their decimal type numbers, then cuts the values to length
 * limits. The text route decodes UTF-8 and parses tab-separated title candidates. A caller that
 * wants the final title keeps the parsed title result and passes it to
 * setDocTitleStringWithSettingFile afterwards. The library handle is the one piece of state kept
 * here between calls.
 */
#include "OcrResultStore.h"

#include "FileNames.h"
#include "SettingsLookups.h"

#include "QVLog/QVLog.h"
#include "ocrhub/OcrResults.h"
#include "qv/TestSwitches.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <dlfcn.h>

#include <cstdlib>
#include <cwchar>

namespace qv::reg {

namespace {

// The leading decimal integer of a field (an optional sign, then digits); 0 without one.
int64_t leadingInteger(const QString& field) {
    qsizetype i = 0;
    const QString s = field.trimmed();
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    const qsizetype digits = i;
    // isDigit also accepts decimal digits of other scripts, so the bound of 128 keeps the run to 0
    // to 9.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i == digits) return 0;
    bool ok = false;
    // The sign is still part of the slice, so "-12px" gives -12. A run too long for 64 bits fails
    // to convert and gives 0.
    const int64_t v = s.left(i).toLongLong(&ok);
    return ok ? v : 0;
}

QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n'))
        if (!line.isEmpty()) out << line;
    return out;
}

using LoadFn = int (*)(const char*, _OcrPageResults*);
using FreeFn = int (*)(_OcrPageResults*);

// The result-file library, from the suite's library folder ($QV_LIBRARY_DIR when set, else where
// the program's run path finds it); opened once, it stays loaded.
void* resultLibrary() {
    // Runs once, on the first call, and a failed open is remembered too: later calls get the same
    // null without trying again.
    static void* handle = [] {
        const std::optional<std::string> folder = qv::testswitches::libraryDir();
        const std::string name =
            folder ? *folder + "/libOcrResultStore.so" : std::string("libOcrResultStore.so");
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!h) QVLOG_ERROR("the result-file library cannot be loaded: %s", dlerror());
        return h;
    }();
    return handle;
}

// Meta types and their limits in UTF-16 units, in the order applied.
constexpr std::pair<int, int> kCardLimits[] = {{4, 64},  {5, 64},  {1, 128},  {2, 128},  {3, 128},
                                               {6, 128}, {9, 40},  {10, 255}, {15, 32},  {7, 40},
                                               {8, 40},  {13, 40}, {11, 128}, {12, 128}, {14, 256}};

void applyLimits(ExtractResult& result, std::initializer_list<std::pair<int, int>> limits) {
    for (const auto& [type, limit] : limits) {
        const QString key = QString::number(type);
        if (result._metaDataInfo.contains(key))
            result._metaDataInfo.insert(
                key, Common::trimString(result._metaDataInfo.value(key).toString(), limit));
    }
}

// Narrower than QString::trimmed: line breaks and other white space stay. Text of nothing but
// blanks comes out empty, and setInfoWithType then drops it.
QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void OcrResultStore::setInfoWithType(ExtractResult& result, int64_t type, const QString& text) {
    if (text.isEmpty()) return;
    const QString key = QString::number(type);
    // A missing key reads as an empty string, so an absent and an empty entry are both open to be
    // filled. Two lines of type 1, "Ann" then "Bob", leave "Ann".
    if (result._metaDataInfo.value(key).toString().isEmpty()) result._metaDataInfo.insert(key, text);
}

void OcrResultStore::extractMetaInfoFromResult(const _OcrPageResults& page, ExtractResult& result) {
    if (page.blockCount == 0 || !page.arrayBlockResults) return;
    const _OcrBlockResults& block = page.arrayBlockResults[0];
    if (block.lineCount <= 0 || !block.arrayLineResults) return;
    for (int32_t i = 0; i < block.lineCount; ++i) {
        const _OcrLineResults& line = block.arrayLineResults[i];
        if (!line.text) continue;
        const qsizetype length = qsizetype(std::wcslen(line.text));
        // Text that is not Unicode is skipped.
        bool valid = true;
        // The cast to unsigned turns a negative wchar_t into a huge number, so one upper bound
        // catches it as well. Surrogates, 0xD800 to 0xDFFF, are not characters in UTF-32. One bad
        // unit drops the whole line.
        for (qsizetype k = 0; k < length && valid; ++k)
            valid = uint32_t(line.text[k]) <= 0x10FFFF &&
                    (uint32_t(line.text[k]) < 0xD800 || uint32_t(line.text[k]) > 0xDFFF);
        if (!valid) continue;
        // The cast relies on wchar_t being 32 bits wide. fromUcs4 converts into storage of its
        // own, so the text outlives the page.
        const QString text =
            trimmedSpacesAndTabs(QString::fromUcs4(reinterpret_cast<const char32_t*>(line.text), length));
        setInfoWithType(result, line.type, text);
    }
}

void OcrResultStore::checkAndMergeBusinessMetaForResult(ExtractResult& result) {
    for (const auto& [type, limit] : kCardLimits)
        applyLimits(result, {{type, limit}});
}

void OcrResultStore::checkAndMergeReceiptMetaForResult(ExtractResult& result, int64_t scanMode) {
    const bool mode1 = scanMode == 1;
    // Scan mode 1 raises the limit of type 1 from 80 to 100, yet lowers that of type 5 below from
    // 40 to 31. Type 10 is in neither list because checkCurrencyForResult limits it to three.
    applyLimits(result, {{1, mode1 ? 100 : 80}, {11, 80}});
    checkCurrencyForResult(result);
    applyLimits(result, {{5, mode1 ? 31 : 40}, {6, 40}, {7, 4}, {16, 256}, {18, 21}, {19, 100}, {24, 3}});
}

void OcrResultStore::checkCurrencyForResult(ExtractResult& result) {
    const QString key = QStringLiteral("10");
    const QString currency = result._metaDataInfo.value(key).toString();
    if (currency.isEmpty()) {
        QVLOG_INFO("★★★★ExtractResult currency is nil or empty!");
        // Absent preferences or sections fall through as empty maps, so the lookups end in empty
        // strings.
        const QVariantMap receipt = getPreferencesForQuvindraDazuSetting()
                                        .value_or(QVariantMap())
                                        .value(QStringLiteral("Common"))
                                        .toMap()
                                        .value(QStringLiteral("ReceiptSetting"))
                                        .toMap();
        const QString defaultCurrency = receipt.value(QStringLiteral("Default Currency")).toString();
        const QString custom = receipt.value(QStringLiteral("Custom Currency")).toString();
        const QString value =
            defaultCurrency == QLatin1String("CUS") && !custom.isEmpty() ? custom : defaultCurrency;
        if (!value.isEmpty()) result._metaDataInfo.insert(key, Common::trimString(value, 3));
        return;
    }
    if (currency.size() > 3) result._metaDataInfo.insert(key, Common::trimString(currency, 3));
}

LineResultStruct LineResultStruct::initWithString(const QString& line) {
    LineResultStruct r;
    const QStringList f = line.split(u'\t');
    // split keeps empty fields, so a candidate with blank columns still passes as long as its 14
    // tabs are there. On another count the struct goes back with _success false, and
    // TitleResultStruct::initWithString skips it.
    if (f.size() != 15) {
        QVLOG_WARN("Invalidate title line string");
        return r;
    }
    // One slot per column, in file order. The null at column 3 marks the title text, which is read
    // separately below; a new column needs a slot here and a change to the count of 15.
    int64_t* numbers[] = {&r._index,
                          &r._titleScore,
                          &r._dateScore,
                          nullptr,
                          &r._dateYear,
                          &r._dateMonth,
                          &r._dateDay,
                          &r._titleCoordinateLeft,
                          &r._titleCoordinateUp,
                          &r._titleCoordinateRight,
                          &r._titleCoordinateDown,
                          &r._dateCoordinateLeft,
                          &r._dateCoordinateUp,
                          &r._dateCoordinateRight,
                          &r._dateCoordinateDown};
    for (int i = 0; i < 15; ++i)
        if (numbers[i]) *numbers[i] = leadingInteger(f[i]);
    r._titleText = Common::getTitle(f[3]).value_or(QString());
    r._success = true;
    return r;
}

std::optional<TitleResultStruct> TitleResultStruct::initWithString(const QString& text) {
    const QStringList lines = nonEmptyLines(text);
    if (lines.size() < 2 || lines.size() > 11) {
        QVLOG_ERROR("Invalidate title result string");
        return std::nullopt;
    }
    TitleResultStruct t;
    const QStringList header = lines.first().split(u'\t');
    int64_t* fields[] = {&t._index, &t._docType, &t._lang, &t._width, &t._height, &t._dpi};
    // A short header is accepted: its missing numbers become 0.
    for (int i = 0; i < 6; ++i)
        *fields[i] = i < header.size() ? leadingInteger(header[i]) : 0;
    t._lineResult.reserve(size_t(lines.size() - 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        LineResultStruct line = LineResultStruct::initWithString(lines[i]);
        // A malformed candidate is left out and those after it move up, so an index into
        // _lineResult need not match the line's place in the file. If the first candidate has 14
        // fields, the second becomes the title.
        if (!line._success) continue;
        t._lineResult.push_back(std::move(line));
        // Without one good candidate the struct is still returned, but titleTextWithIndex and
        // _documentDate then give nothing.
        t._success = true;
    }
    return t;
}

std::optional<QString> TitleResultStruct::titleTextWithIndex(size_t index) const {
    if (!_success || index >= _lineResult.size()) return std::nullopt;
    return _lineResult[index]._titleText;
}

std::optional<QDateTime> TitleResultStruct::_documentDate() const {
    if (!_success || _lineResult.empty()) return std::nullopt;
    const LineResultStruct& first = _lineResult.front();
    if (first._dateDay < 1 || first._dateDay > 31 || first._dateMonth < 1 || first._dateMonth > 12 ||
        first._dateYear < 1900)
        return std::nullopt;
    const QDate date(int(first._dateYear), int(first._dateMonth), int(first._dateDay));
    // The range test above lets through days a month does not have, such as 30 February; QDate
    // refuses them here.
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay();
}

std::optional<QString> OcrResultStore::loadTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // Stateless makes a sequence cut off at the end of the file an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // The decoder converts lazily: the assignment to a QString above runs it, and hasError has
    // nothing to tell before that.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<ExtractResult> OcrResultStore::loadOCRResultFile(const QStringList& paths, int64_t type,
                                                               int64_t scanMode,
                                                               std::optional<TitleResultStruct>* titleOut) {
    if (paths.isEmpty()) return std::nullopt;
    for (const QString& p : paths)
        if (!QFileInfo(p).isFile()) return std::nullopt;
    ExtractResult result;
    if (type == 2 || type == 3) {
        void* library = resultLibrary();
        const auto load = library ? reinterpret_cast<LoadFn>(dlsym(library, "LoadOCRResultFile")) : nullptr;
        const auto release =
            library ? reinterpret_cast<FreeFn>(dlsym(library, "FreeMemoryOCRResultFile")) : nullptr;
        // Both symbols are required up front, so a page is not loaded without the means to release
        // it.
        if (!load || !release) return std::nullopt;
        // Zeroed, so whatever load leaves unset reads as a zero count or a null pointer, which
        // extractMetaInfoFromResult checks for.
        auto* page = static_cast<_OcrPageResults*>(std::calloc(1, sizeof(_OcrPageResults)));
        if (!page) return std::nullopt;
        if (load(QFile::encodeName(paths.first()).constData(), page) != 0) {
            std::free(page);
            return std::nullopt;
        }
        // Has to come before release, as the line texts are read straight from the page's memory.
        extractMetaInfoFromResult(*page, result);
        release(page);
        std::free(page);
        if (type == 3)
            checkAndMergeReceiptMetaForResult(result, scanMode);
        else
            checkAndMergeBusinessMetaForResult(result);
        return result;
    }
    if (type != 1) return result;
    const std::optional<QString> text = loadTextFile(paths.first());
    // Unreadable full text fails the whole load, while an unreadable or malformed title file below
    // merely leaves the titles and the date unset.
    if (!text) return std::nullopt;
    result._textString = *text;
    if (paths.size() == 2) {
        const std::optional<QString> titleText = loadTextFile(paths[1]);
        const std::optional<TitleResultStruct> title =
            titleText ? TitleResultStruct::initWithString(*titleText) : std::nullopt;
        if (title) {
            std::optional<QString>* monitors[] = {&result._titleString1, &result._titleString2,
                                                  &result._titleString3};
            // Missing candidates leave their string untouched: with two of them, _titleString3 is
            // not assigned.
            for (size_t i = 0; i < 3; ++i)
                if (const auto t = title->titleTextWithIndex(i)) *monitors[i] = Common::trimContentTitle(*t);
            result._documentDate = title->_documentDate();
        }
        // Assigned even when parsing failed, which clears an older value; with a single path the
        // caller's variable is left alone.
        if (titleOut) *titleOut = title;
    }
    return result;
}

void setDocTitleStringWithSettingFile(ExtractResult& result, const std::optional<TitleResultStruct>& title,
                                      const QString& settingPath, const std::optional<QString>& scanDate) {
    const std::optional<QString> first = title ? title->_title() : std::nullopt;
    if (!first) return;
    const int64_t mode = Common::getTitleExtractMode(settingPath, 1);
    QString datePart;
    if (mode == 2) {
        datePart = scanDate.value_or(QString());
    } else if (mode == 1) {
        const std::optional<QDateTime> date = title->_documentDate();
        const std::optional<QString> format = Common::getDateFormat(settingPath, 1, false);
        // The locale is fixed so that month and day names in the format do not follow the user's
        // language.
        datePart = date && format ? QLocale(QStringLiteral("en_US_POSIX")).toString(*date, *format)
                                  : scanDate.value_or(QString());
    } else {
        return;
    }
    // A date part "2024-03-05" and a first candidate "Invoice" give "2024-03-05_Invoice" before
    // trimming.
    result._titleString = Common::trimContentTitle(datePart + u'_' + *first);
    result._titleStringNoDate = *first;
}

} // namespace qv::reg
