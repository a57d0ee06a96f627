/*
 * Turns a scan manager's message into a request with one action record. Each ScanData entry
 * becomes a page record, and the keyword texts in its recognition results are collected on the
 * way. Once the pages are read, parseToArray splits those texts, duplicates are dropped, and
 * substringTo limits the joined text kept in _markOCR. The action record is filled last, because
 * it copies the request's finished fields.
 */
#include "TaskInfoQVMScan.h"

#include "MessageValues.h"

#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>

namespace qv::reg {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// A keyword made only of blanks and double quotes says nothing.
bool isEmptyKeyword(const QString& k) {
    // An empty keyword passes this test too, since all_of is true for no characters, so "" and []
    // add nothing to the list.
    return std::all_of(k.begin(), k.end(), [](QChar c) { return c == u' ' || c == u'"'; });
}

std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    return integerValueOf(m, key);
}

QString textOf(const QVariantMap& m, const char* key) {
    return stringValueOf(m, key).value_or(QString());
}

std::shared_ptr<ScanData> pageOf(const QVariantMap& e) {
    auto s = std::make_shared<ScanData>();
    readStringValue(e, "ImgPath", s->imgPath);
    readIntegerValue(e, "TotalPage", s->totalPages);
    // An array that is not one of dictionaries counts as absent.
    for (const QVariant& v : dictionaryListOf(e, "ThumbnailArray").value_or(QVariantList())) {
        const QVariantMap t = v.toMap();
        auto th = std::make_shared<ThumbnailData>();
        readIntegerValue(t, "PageNumBack", th->pageNumBack);
        readIntegerValue(t, "PageNumFront", th->pageNumFront);
        readStringValue(t, "ThumbnailImgPathBack", th->thumbnailImgPathBack);
        readStringValue(t, "ThumbnailImgPathFront", th->thumbnailImgPathFront);
        s->thumbnailArray.push_back(th);
    }
    for (const QVariant& v : dictionaryListOf(e, "CropDataArray").value_or(QVariantList())) {
        auto c = std::make_shared<CropData>();
        c->cropPath = textOf(v.toMap(), "CropPath");
        s->cropDataArray.push_back(c);
    }
    for (const QVariant& v : dictionaryListOf(e, "BookDataArray").value_or(QVariantList())) {
        auto b = std::make_shared<BookData>();
        b->bookPath = textOf(v.toMap(), "BookPath");
        s->bookDataArray.push_back(b);
    }
    return s;
}

} // namespace

// Steps through grapheme boundaries from the start, so the cut never splits a character built of
// several code points. A shorter text comes back whole: "abc" with 256 runs out of boundaries on
// the fourth step.
QString substringTo(const QString& text, int characters) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < characters; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

std::optional<QStringList> parseToArray(const QString& text, bool bAllowComma) {
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto ends = [&](qsizetype at) {
        const QChar c = text[at];
        return c == u';' || isControl(c) || (bAllowComma && c == u',');
    };
    while (i < n) {
        const QChar c = text[i];
        // A comma at the start of a keyword is skipped even when bAllowComma is false; inside one
        // it then stays, so "a,b" is a single keyword.
        if (c == u' ' || c == u';' || c == u',' || isControl(c)) {
            ++i;
            continue;
        }
        QString keyword;
        if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? QChar(u'"') : QChar(u']');
            ++i;
            // A doubled closing mark adds one mark and goes on, so "a""b" yields a"b. Without a
            // closing mark the keyword runs to the end of the text.
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        keyword += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                keyword += text[i++];
            }
            if (!isEmptyKeyword(keyword)) out << keyword;
            continue;
        }
        while (i < n && !ends(i)) {
            if (text[i] == u' ') {
                // One blank between words belongs to the keyword, but a blank before another
                // blank, a separator or the end closes it: "red car; blue" gives "red car" and
                // "blue", while two blanks between red and car would split them.
                const bool last = i + 1 == n;
                if (last || text[i + 1] == u' ' || ends(i + 1)) break;
            }
            keyword += text[i++];
        }
        if (!isEmptyKeyword(keyword)) out << keyword;
    }
    return out;
}

ActionInfo_QVMSCAN::ActionInfo_QVMSCAN()
    : _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

TaskInfo_QVMSCAN::TaskInfo_QVMSCAN(const QVariantMap& data) {
    readIntegerValue(data, "ContentType", _contentType);
    readIntegerValue(data, "ScanFormat", _scanFormat);
    if (const auto w = stringValueOf(data, "WorkingPath")) {
        // The path ends at its first null character, as a C string would.
        const qsizetype nul = w->indexOf(QChar(u'\0'));
        _workingPath = nul < 0 ? *w : w->left(nul);
    }
    _isLastContent = integerOf(data, "LastContent");
    _ospreyMode = integerOf(data, "OspreyMode");
    QStringList keywordTexts;
    for (const QVariant& v : dictionaryListOf(data, "ScanData").value_or(QVariantList())) {
        const QVariantMap e = v.toMap();
        const auto page = pageOf(e);
        const QVariant results = e.value("OCRResultInfo");
        if (results.typeId() == QMetaType::QVariantMap) {
            const QVariantMap r = results.toMap();
            QStringList keys = r.keys(); // QVariantMap keeps its keys in ascending order
            // Key order decides keyword order, and so which keywords survive the later cut. Keys
            // compare as text, so "10" comes before "2".
            std::stable_sort(keys.begin(), keys.end());
            for (const QString& k : keys) {
                const QVariant entry = r.value(k);
                if (entry.typeId() != QMetaType::QVariantMap) continue;
                const auto words = stringListOf(entry.toMap().value("Keywords"));
                if (words && !words->isEmpty()) keywordTexts << *words;
            }
        }
        _scanDataArray.push_back(page);
    }
    QStringList keywords;
    for (const QString& t : keywordTexts)
        for (const QString& k : parseToArray(t, true).value_or(QStringList()))
            if (!keywords.contains(k)) keywords << k;
    // Blanks join the keywords, so the limit of 256 characters counts them too and may end the
    // text inside a keyword.
    _markOCR = substringTo(keywords.join(u' '), 256);

    auto a = std::make_shared<ActionInfo_QVMSCAN>();
    a->_contentType = _contentType;
    a->_scanFormat = _scanFormat;
    a->_markOCR = _markOCR;
    a->_dpi = _dpi;
    a->_workingPath = _workingPath;
    a->_isLastContent = _isLastContent;
    a->_sendContentCount = _sendContentCount;
    a->_profileSetting = _profileSetting;
    a->_ospreyMode = _ospreyMode;
    // Copies the list of pointers, so the request and its action record share the same page
    // objects.
    a->_scanData = _scanDataArray;
    _actionInfoList.push_back(a);
}

} // namespace qv::reg
