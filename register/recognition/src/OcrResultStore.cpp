#include "OcrResultStore.h"

#include "FileNames.h"

#include "QVLog/QVLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace qv::reg {

namespace {

// The leading decimal integer of a field (an optional sign, then digits); 0 without one.
int64_t leadingInteger(const QString& field) {
    qsizetype i = 0;
    const QString s = field.trimmed();
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    const qsizetype digits = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i == digits) return 0;
    bool ok = false;
    const int64_t v = s.left(i).toLongLong(&ok);
    return ok ? v : 0;
}

QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n'))
        if (!line.isEmpty()) out << line;
    return out;
}

} // namespace

LineResultStruct LineResultStruct::initWithString(const QString& line) {
    LineResultStruct r;
    const QStringList f = line.split(u'\t');
    if (f.size() != 15) {
        QVLOG_WARN("Invalidate title line string");
        return r;
    }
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
    for (int i = 0; i < 6; ++i)
        *fields[i] = i < header.size() ? leadingInteger(header[i]) : 0;
    t._lineResult.reserve(size_t(lines.size() - 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        LineResultStruct line = LineResultStruct::initWithString(lines[i]);
        if (!line._success) continue;
        t._lineResult.push_back(std::move(line));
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
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay();
}

std::optional<QString> OcrResultStore::loadTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<ExtractResult> OcrResultStore::loadOCRResultFile(const QStringList& paths, int64_t type,
                                                               int64_t,
                                                               std::optional<TitleResultStruct>* titleOut) {
    if (paths.isEmpty()) return std::nullopt;
    for (const QString& p : paths)
        if (!QFileInfo(p).isFile()) return std::nullopt;
    ExtractResult result;
    if (type == 2 || type == 3) {
        QVLOG_ERROR("no reader of card and receipt result files");
        return std::nullopt;
    }
    if (type != 1) return result;
    const std::optional<QString> text = loadTextFile(paths.first());
    if (!text) return std::nullopt;
    result._textString = *text;
    if (paths.size() == 2) {
        const std::optional<QString> titleText = loadTextFile(paths[1]);
        const std::optional<TitleResultStruct> title =
            titleText ? TitleResultStruct::initWithString(*titleText) : std::nullopt;
        if (title) {
            std::optional<QString>* monitors[] = {&result._titleString1, &result._titleString2,
                                                  &result._titleString3};
            for (size_t i = 0; i < 3; ++i)
                if (const auto t = title->titleTextWithIndex(i)) *monitors[i] = Common::trimContentTitle(*t);
            result._documentDate = title->_documentDate();
        }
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
        datePart = date && format ? QLocale(QStringLiteral("en_US_POSIX")).toString(*date, *format)
                                  : scanDate.value_or(QString());
    } else {
        return;
    }
    result._titleString = Common::trimContentTitle(datePart + u'_' + *first);
    result._titleStringNoDate = *first;
}

} // namespace qv::reg
