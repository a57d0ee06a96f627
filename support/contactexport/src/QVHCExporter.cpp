/*
 * Writes contact cards, maps from field keys to values, as comma- or tab-separated text, vCard
 * files or one ContactXML document. An export rejects empty arguments, tells the delegate it
 * begins, builds its content in memory, passes the bytes to a shared save routine and tells the
 * delegate it finished, even after a failure. A bit mask picks the items for titles and values
 * alike, so columns stay aligned. Translation, the choice of readings and the application version
 * come from replaceable static functions asked during the export. Dropping nameless cards is a
 * separate step for the caller to run beforehand.
 */
#include "QVHContactExport/QVHCExporter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>
#include <QXmlStreamWriter>

#include <cstdio>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace K = QVHCardKey;

// The export items, in column order: bit, key, title key.
struct Item {
    quint32 bit;
    const char* key;
    const char* title;
};
// The order here is the column order of the separated files. The vCard and ContactXML writers test
// the same bits as literals, so changing a bit here means changing it there too.
constexpr Item kItems[] = {
    {0x1, K::name, "IDS_FULL_NAME"},
    {0x2, K::nameKana, "IDS_FULL_NAME_KANA"},
    {0x4, K::company, "IDS_COMPANY"},
    {0x8, K::companyKana, "IDS_COMPANY_KANA"},
    {0x10, K::department, "IDS_DEPARTMENT"},
    {0x20, K::position, "IDS_JOB_TITLE"},
    {0x40, K::zipCode, "IDS_ZIP_POSTALCODE"},
    {0x80, K::address, "IDS_ADDRESS"},
    {0x100, K::country, "IDS_COUNTRY"},
    {0x200, K::phone, "IDS_TELEPHONE_NUMBER"},
    {0x400, K::fax, "IDS_FAX_NUMBER"},
    {0x800, K::mobilePhone, "IDS_MOBILE_NUMBER"},
    {0x1000, K::email, "IDS_E_MAIL"},
    {0x2000, K::web, "IDS_WEB_PAGE_ADDRESS"},
    {0x4000, K::memo, "IDS_MEMO"},
    {0x8000, K::registerDate, "IDS_REGISTER_DATE"},
};
// An item whose bit is not set in the mask is left out, so the bit of a new item must be set here,
// and below as well unless it is a reading.
constexpr quint32 kAllItems = 0x1FFFF;
// All items less 0x2 and 0x8, the readings of the name and the company: 0x1FFFF - 0xA = 0x1FFF5.
constexpr quint32 kWithoutReadings = 0x1FFF5;

void log(const char* line) {
    std::fprintf(stderr, "QVHContactExport: %s\n", line);
}

// Asked anew by each separated or XML export, so a changed exportsReadings function takes effect
// at the next one.
quint32 exportItems() {
    return QVHCExporter::exportsReadings()() ? kAllItems : kWithoutReadings;
}

// Only a value stored as a string counts; a missing key, a number or a date gives an empty string.
// That is why the register date has its own reader, dateOf.
QString textOf(const QVariantMap& card, const char* key) {
    const QVariant v = card.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Tab, space, ideographic space, line feed, carriage return, next line and line separator.
bool isBlankChar(QChar c) {
    return c == u'\t' || c == u' ' || c == QChar(0x3000) || c == u'\n' || c == u'\r' || c == QChar(0x85) ||
           c == QChar(0x2028);
}
// Narrows the range [b, e) from both ends. The b < e tests stop the loops on an empty or wholly
// blank string, which comes out empty; blanks inside the text stay.
QString trimmedBlank(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankChar(s[b]))
        ++b;
    while (e > b && isBlankChar(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}
bool isBlank(const QString& s) {
    return trimmedBlank(s).isEmpty();
}

// Accepts a valid date-time or a valid date; anything else, a date written as text included,
// counts as no date.
std::optional<QDate> dateOf(const QVariantMap& card) {
    const QVariant v = card.value(QLatin1String(K::registerDate));
    // The day is taken in local time, so 23:30 UTC counts as the next day for a user nine hours
    // ahead of UTC.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
        return v.toDateTime().toLocalTime().date();
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return v.toDate();
    return std::nullopt;
}
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A value of a separated file: line breaks become spaces; tab-separated values are trimmed,
// comma-separated ones quoted when they hold a quote or a comma.
QString separatedValue(QString value, QChar separator) {
    // The pair goes first; otherwise a CR LF would turn into two spaces instead of one. No line
    // break may survive, since a line feed ends a row.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\n', u' ');
    value.replace(u'\r', u' ');
    if (separator == u'\t') {
        // The breaks are already spaces here, so one at either end of the value is trimmed away as
        // well.
        qsizetype b = 0, e = value.size();
        while (b < e && (value[b] == u' ' || value[b] == u'\t'))
            ++b;
        while (e > b && (value[e - 1] == u' ' || value[e - 1] == u'\t'))
            --e;
        return value.mid(b, e - b);
    }
    // Quotes inside are doubled and the whole is wrapped, so 5" disk, new becomes "5"" disk, new".
    // This test comes before the one for the separator because the wrapping also covers any comma
    // in the value.
    if (value.contains(u'"')) return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
    if (value.contains(separator)) return u'"' + value + u'"';
    return value;
}

// Writes `data` to `path` through a temporary file beside it.
int saveFile(const QByteArray& data, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // The folder, not the file, must be writable, because the temporary file is created in it and
    // then renamed over the target.
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        log("file path can't write!");
        return QVHCExporter::kSaveFailed;
    }
    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0) {
        log("file path is mouted file system!");
        return QVHCExporter::kSaveFailed;
    }
    // The product is widened to 64 bits before multiplying, so that a large volume does not
    // overflow. Free space exactly equal to the data size is refused too, since the comparison
    // includes equality.
    if (quint64(vfs.f_bavail) * vfs.f_frsize <= quint64(data.size())) return QVHCExporter::kOutOfDisk;
    // The target changes only when commit succeeds; on any earlier failure the temporary file is
    // discarded and an existing file at the path keeps its content. A resource error during this
    // step is reported as a full disk, other errors as a failed save.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return file.error() == QFileDevice::ResourceError ? QVHCExporter::kOutOfDisk
                                                          : QVHCExporter::kSaveFailed;
    return QVHCExporter::kNoError;
}

// ---- vCard ----

QString vcardValue(const QString& value) {
    // Trimming comes first, so line breaks at the ends vanish instead of turning into visible \n
    // marks.
    QString v = trimmedBlank(value);
    // Commas and semicolons separate parts of a vCard value, so those in the text are escaped:
    // Sales, EU; HQ becomes Sales\, EU\; HQ.
    v.replace(u',', QStringLiteral("\\,"));
    v.replace(u';', QStringLiteral("\\;"));
    // As one unit, so that a CR LF gives a single \n mark; the two replacements after it catch the
    // lone characters.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    v.replace(u'\n', QStringLiteral("\\n"));
    v.replace(u'\r', QStringLiteral("\\n"));
    return v;
}

// Builds one card as a vCard 3.0 text. Properties are appended in a fixed order through the line
// helper, and an item appears only when its mask bit is set and its value is not blank, except for
// the name lines, which are written regardless.
QByteArray vcardOf(const QVariantMap& card, quint32 mask) {
    QString out;
    // Appends one property with its types, as in TEL;type=WORK;type=FAX:123. The value goes in as
    // it is, so callers must have escaped it already; compound values are joined from escaped
    // parts, which keeps their own semicolons as separators.
    auto line = [&](const QString& property, const QString& value, const QStringList& types = {}) {
        out += property;
        for (const QString& t : types)
            out += QStringLiteral(";type=") + t;
        out += u':' + value + QStringLiteral("\r\n");
    };
    auto v = [&](const char* key) { return vcardValue(textOf(card, key)); };
    auto has = [&](quint32 bit, const char* key) { return (mask & bit) && !isBlank(textOf(card, key)); };
    out += QStringLiteral("BEGIN:VCARD\r\n");
    line(QStringLiteral("VERSION"), QStringLiteral("3.0"));
    line(QStringLiteral("PRODID"),
         QStringLiteral("-//Quelt//Quvindra Zove Version %1//EN").arg(QVHCExporter::applicationVersion()()));
    // The format fixes the order as family, given, then middle name. N and FN are mandatory in
    // vCard 3.0, so they are written even when empty.
    line(QStringLiteral("N"), v(K::nameSei) + u';' + v(K::nameMei) + u';' + v(K::nameMiddle));
    line(QStringLiteral("FN"), v(K::name));
    if (has(0x2, K::nameKana)) line(QStringLiteral("SORT-STRING"), v(K::nameKana));
    if (has(0x2, K::nameKanaMei)) line(QStringLiteral("X-PHONETIC-FIRST-NAME"), v(K::nameKanaMei));
    if (has(0x2, K::nameKanaMiddle)) line(QStringLiteral("X-PHONETIC-MIDDLE-NAME"), v(K::nameKanaMiddle));
    if (has(0x2, K::nameKanaSei)) line(QStringLiteral("X-PHONETIC-LAST-NAME"), v(K::nameKanaSei));
    const QString company = (mask & 0x4) ? v(K::company) : QString();
    const QString department = (mask & 0x10) ? v(K::department) : QString();
    // The semicolon is written even if one side is missing, so a department alone gives ;Sales and
    // is not mistaken for the company.
    if (!company.isEmpty() || !department.isEmpty()) line(QStringLiteral("ORG"), company + u';' + department);
    if (has(0x20, K::position)) line(QStringLiteral("TITLE"), v(K::position));
    if (has(0x200, K::phone)) line(QStringLiteral("TEL"), v(K::phone), {"WORK", "VOICE", "pref"});
    if (has(0x400, K::fax)) line(QStringLiteral("TEL"), v(K::fax), {"WORK", "FAX"});
    if (has(0x800, K::mobilePhone)) line(QStringLiteral("TEL"), v(K::mobilePhone), {"CELL", "VOICE"});
    QString street, city, region;
    if (mask & 0x80) {
        street = v(K::street), city = v(K::city), region = v(K::region);
        // When the card has no split address, the whole address goes into the street part, so that
        // it is not lost.
        if (street.isEmpty() && city.isEmpty() && region.isEmpty()) street = v(K::address);
    }
    const QString zip = (mask & 0x40) ? v(K::zipCode) : QString();
    const QString country = (mask & 0x100) ? v(K::country) : QString();
    // ADR has seven fixed positions; the first two, post office box and extended address, stay
    // empty. Missing parts keep their semicolons, so a zip code of 12345 alone gives ;;;;;12345;
    // as the value.
    if (!(street + city + region + zip + country).isEmpty())
        line(QStringLiteral("ADR"), QStringList{{}, {}, street, city, region, zip, country}.join(u';'),
             {"WORK", "pref"});
    if (has(0x2000, K::web)) line(QStringLiteral("URL"), v(K::web), {"WORK", "pref"});
    if (has(0x1000, K::email)) line(QStringLiteral("EMAIL"), v(K::email), {"INTERNET", "WORK", "pref"});
    if (has(0x4000, K::memo)) line(QStringLiteral("NOTE"), v(K::memo));
    // The date needs its own test because it is not text, and the has helper would find it blank.
    if (const auto date = dateOf(card); date && (mask & 0x8000)) line(QStringLiteral("REV"), dayText(*date));
    // The card's page images, when it names them, embedded and folded at 75 characters.
    for (const char* key : {K::imageUrl1, K::imageUrl2}) {
        // Images do not depend on the mask. A path that is empty, has another suffix than png, jpg
        // or jpeg, or cannot be opened is skipped without failing the card.
        const QString path = textOf(card, key);
        const QString suffix = QFileInfo(path).suffix().toLower();
        const char* type = suffix == QLatin1String("png")                                      ? "PNG"
                           : suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPEG"
                                                                                               : nullptr;
        QFile image(path);
        if (path.isEmpty() || !type || !image.open(QIODevice::ReadOnly)) continue;
        QString photo = QStringLiteral("PHOTO;ENCODING=b;TYPE=%1:").arg(QLatin1String(type)) +
                        QString::fromLatin1(image.readAll().toBase64());
        // The first piece takes 75 characters, each later one 74 after the leading space that
        // marks a continuation, so no line exceeds 75. A property of 200 characters is cut into
        // 75, 74 and 51.
        for (qsizetype at = 0; at < photo.size(); at += at == 0 ? 75 : 74)
            out += (at == 0 ? QString() : QStringLiteral(" ")) + photo.mid(at, at == 0 ? 75 : 74) +
                   QStringLiteral("\r\n");
    }
    out += QStringLiteral("END:VCARD\r\n");
    return out.toUtf8();
}

// A file name of a card's name: a leading "." and every ":" and "/" become "_".
QString checkFileName(QString name) {
    // A leading dot would hide the file, and a slash would be read as a folder by QDir::filePath.
    // The name .a/b:c becomes _a_b_c.
    if (name.startsWith(u'.')) name[0] = u'_';
    name.replace(u':', u'_');
    name.replace(u'/', u'_');
    return name;
}

// ---- ContactXML ----

QString langValueForXML() {
    bool ok = false;
    // The default localizer returns the key itself, which is not a number, so the tag is then
    // "en"; so it is for a number missing from the table.
    const int index = QVHCExporter::localizer()(QStringLiteral("IDS_RESOURCE_LANG_ID")).toInt(&ok);
    static const QHash<int, const char*> tags = {
        {1, "fr"},  {2, "de"},     {3, "it"},  {4, "nl"},  {6, "es"},  {8, "pt"},    {11, "ja-JP"},
        {12, "ar"}, {19, "zh-TW"}, {23, "ko"}, {25, "pl"}, {32, "ru"}, {33, "zh-CN"}};
    return QLatin1String(ok ? tags.value(index, "en") : "en");
}

// Writes one card as a ContactXMLItem element. The grouping elements are always written, and only
// the leaves inside them depend on the mask, so a group may be empty.
void xmlItem(QXmlStreamWriter& w, const QVariantMap& card, quint32 mask) {
    const QString lang = langValueForXML();
    // A masked item leaves no element at all, while an item that is selected but empty still gives
    // an element with its attributes and no text. Attributes must come before the characters,
    // since text closes the start tag.
    auto leaf = [&](const char* element, const QString& value,
                    const QList<std::pair<QString, QString>>& attrs, quint32 bit) {
        if (!(mask & bit)) return;
        w.writeStartElement(QLatin1String(element));
        for (const auto& [k, v] : attrs)
            w.writeAttribute(k, v);
        if (!value.isEmpty()) w.writeCharacters(value);
        w.writeEndElement();
    };
    auto t = [&](const char* key) { return textOf(card, key); };
    // The name readings are attributes of the name elements rather than elements of their own, so
    // without bit 0x2 the attribute is dropped and the name stays.
    auto reading = [&](const char* key) {
        return (mask & 0x2) ? QList<std::pair<QString, QString>>{{"pronunciation", t(key)}}
                            : QList<std::pair<QString, QString>>{};
    };
    const std::pair<QString, QString> xmlLang{"xml:lang", lang};
    w.writeStartElement(QStringLiteral("ContactXMLItem"));
    const auto date = dateOf(card);
    // A card without a usable register date gets the day of the export.
    w.writeAttribute(QStringLiteral("lastModifiedDate"), dayText(date.value_or(QDate::currentDate())));
    w.writeStartElement(QStringLiteral("PersonName"));
    w.writeStartElement(QStringLiteral("PersonNameItem"));
    w.writeAttribute(xmlLang.first, xmlLang.second);
    leaf("FullName", t(K::name), reading(K::nameKana), 0x1);
    leaf("FirstName", t(K::nameMei), reading(K::nameKanaMei), 0x1);
    leaf("MiddleName", t(K::nameMiddle), reading(K::nameKanaMiddle), 0x1);
    leaf("LastName", t(K::nameSei), reading(K::nameKanaSei), 0x1);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Address"));
    w.writeStartElement(QStringLiteral("AddressItem"));
    w.writeAttribute(QStringLiteral("locationType"), QStringLiteral("Office"));
    // The split lines further down share bit 0x80 with the full address, whereas zip code and
    // country have bits of their own.
    leaf("AddressCode", t(K::zipCode), {{"codeDomain", "ZIP7"}}, 0x40);
    leaf("FullAddress", t(K::address), {xmlLang}, 0x80);
    leaf("AddressLine", t(K::country), {xmlLang, {"addressLineType", "Country"}}, 0x100);
    leaf("AddressLine", t(K::region), {xmlLang, {"addressLineType", "Prefecture"}}, 0x80);
    leaf("AddressLine", t(K::city), {xmlLang, {"addressLineType", "City"}}, 0x80);
    leaf("AddressLine", t(K::street), {xmlLang, {"addressLineType", "Number"}}, 0x80);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Occupation"));
    w.writeStartElement(QStringLiteral("OccupationItem"));
    w.writeAttribute(xmlLang.first, xmlLang.second);
    // The company's reading hangs on the company element, so it appears only when both 0x4 and 0x8
    // are set.
    leaf("OrganizationName", t(K::company),
         (mask & 0x8) ? QList<std::pair<QString, QString>>{{"pronunciation", t(K::companyKana)}}
                      : QList<std::pair<QString, QString>>{},
         0x4);
    leaf("Department", t(K::department), {}, 0x10);
    leaf("JobTitle", t(K::position), {}, 0x20);
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Phone"));
    leaf("PhoneItem", t(K::phone), {{"usage", "Official"}, {"phoneDevice", "Phone"}}, 0x200);
    leaf("PhoneItem", t(K::fax), {{"usage", "Official"}, {"phoneDevice", "Fax"}}, 0x400);
    leaf("PhoneItem", t(K::mobilePhone), {{"usage", "Official"}, {"phoneDevice", "Cellular"}}, 0x800);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Email"));
    leaf("EmailItem", t(K::email), {{"usage", "Official"}, {"emailDevice", "Unknown"}}, 0x1000);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Web"));
    leaf("WebItem", t(K::web), {{"usage", "Official"}}, 0x2000);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Extension"));
    leaf("ExtensionItem", t(K::memo), {xmlLang, {"extensionType", "Common"}, {"name", "Memo"}}, 0x4000);
    w.writeEndElement();
    w.writeEndElement();
}

// The namespace of the ContactXML standard and the creator of our documents.
constexpr char kContactXmlNamespace[] = "http://www.xmlns.org/2002/ContactXML";
constexpr char kCreator[] = "urn:quelt:quvindra:contactxml:";

} // namespace

QVHCExporter& QVHCExporter::shareQVHCExporter() {
    static QVHCExporter exporter;
    return exporter;
}

// Returns the stored function by reference, so a caller assigns to the result to replace it. It
// must not be set to an empty function, because calling one throws. The default shows the keys
// untranslated.
std::function<QString(const QString&)>& QVHCExporter::localizer() {
    static std::function<QString(const QString&)> f = [](const QString& key) { return key; };
    return f;
}

// By default the readings are exported when the first user-interface language of the system starts
// with ja or zh; with no language listed they are not.
std::function<bool()>& QVHCExporter::exportsReadings() {
    static std::function<bool()> f = [] {
        const QStringList languages = QLocale::system().uiLanguages();
        const QString first = languages.isEmpty() ? QString() : languages.first();
        return first.startsWith(QLatin1String("ja")) || first.startsWith(QLatin1String("zh"));
    };
    return f;
}

std::function<QString()>& QVHCExporter::applicationVersion() {
    static std::function<QString()> f = [] { return QString(); };
    return f;
}

// Builds titles and rows in one pass. The titles are collected with the first card, which the
// check for an empty list guarantees to exist.
int QVHCExporter::exportSeparated(const QString& filePath, const QVariantList& cards, QChar separator) {
    // This return comes before beginExport, so the delegate hears nothing about a rejected call.
    if (filePath.isEmpty() || cards.isEmpty()) return kParam;
    if (delegate_) delegate_->beginExport();
    const quint32 mask = exportItems();
    QString titles, body;
    bool first = true;
    for (const QVariant& entry : cards) {
        const QVariantMap card = entry.toMap();
        QStringList row;
        for (const Item& item : kItems) {
            if (!(mask & item.bit)) continue;
            if (first) {
                if (!titles.isEmpty()) titles += separator;
                titles += separatedValue(localizer()(QLatin1String(item.title)), separator);
            }
            // textOf would give an empty string for a date, so this column is formatted here. The
            // text holds only digits and hyphens and needs no quoting.
            if (item.bit == 0x8000) {
                const auto date = dateOf(card);
                row << (date ? dayText(*date) : QString());
            } else {
                row << separatedValue(textOf(card, item.key), separator);
            }
        }
        first = false;
        body += row.join(separator) + u'\n';
    }
    // The file is saved in one go after all rows are built, so a failure leaves no half-written
    // table.
    const int code = saveFile((titles + u'\n' + body).toUtf8(), filePath);
    if (delegate_) delegate_->finishExport();
    return code;
}

int QVHCExporter::ExportToCSV(const QString& filePath, const QVariantList& cards) {
    return exportSeparated(filePath, cards, u',');
}

int QVHCExporter::ExportToText(const QString& filePath, const QVariantList& cards) {
    return exportSeparated(filePath, cards, u'\t');
}

// Writes one file per card into the folder. The readings are always included here, whatever
// exportsReadings answers, because the full mask is passed.
int QVHCExporter::ExportToVCard(const QString& folderPath, const QVariantList& cards) {
    if (folderPath.isEmpty() || cards.isEmpty()) return kParam;
    if (delegate_) delegate_->beginExport();
    int code = kNoError;
    for (const QVariant& entry : cards) {
        const QVariantMap card = entry.toMap();
        QString name = textOf(card, K::name);
        if (name.isEmpty()) name = textOf(card, K::fileName);
        // A card with neither a name nor a file name is logged and skipped; it does not change the
        // result code.
        if (name.isEmpty()) {
            log("Can not Get the Export FileName!");
            continue;
        }
        name = checkFileName(name);
        QString path = QDir(folderPath).filePath(name + QStringLiteral(".vcf"));
        // Existing files are kept and a number of at least three digits is added: Ann.vcf, then
        // Ann001.vcf, then Ann002.vcf. Two cards of the same name in one export are told apart in
        // the same way, as each is saved before the next is named.
        for (int n = 1; QFileInfo::exists(path); ++n)
            path = QDir(folderPath).filePath(name + QStringLiteral("%1.vcf").arg(n, 3, 10, QLatin1Char('0')));
        code = saveFile(vcardOf(card, kAllItems), path);
        // The first failure ends the export; the files saved before it stay in the folder.
        if (code != kNoError) break;
    }
    if (delegate_) delegate_->finishExport();
    return code;
}

int QVHCExporter::ExportToXML(const QString& filePath, const QVariantList& cards) {
    if (filePath.isEmpty() || cards.isEmpty()) return kParam;
    if (delegate_) delegate_->beginExport();
    QString document;
    QXmlStreamWriter w(&document);
    w.setAutoFormatting(true);
    // No start-document call is made, because the declaration is put in front of the finished text
    // below. The namespace and the attributes must follow at once, while the start tag is still
    // open.
    w.writeStartElement(QStringLiteral("ContactXML"));
    w.writeDefaultNamespace(QLatin1String(kContactXmlNamespace));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("creator"), QLatin1String(kCreator) + applicationVersion()());
    const quint32 mask = exportItems();
    for (const QVariant& entry : cards)
        xmlItem(w, entry.toMap(), mask);
    w.writeEndElement();
    // Stays the answer when the writer reports an error, in which case nothing is saved.
    int code = kSaveFailed;
    if (!w.hasError()) {
        // UTF-16 with its byte-order mark, as the declaration says.
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + document + u'\n';
        // The byte order is fixed as little-endian, and since the declaration names only UTF-16, a
        // reader learns the order from the mark.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        code = saveFile(encoder(text), filePath);
    }
    if (delegate_) delegate_->finishExport();
    return code;
}

// Keeps the cards whose name is not blank. On false the output list is untouched; on true it may
// be empty, which the exports then answer with kParam.
bool QVHCExporter::checkDataListBeforeExport(const QVariantList& cards, QVariantList* newDataList) {
    if (cards.isEmpty() || !newDataList) return false;
    QVariantList named;
    for (const QVariant& c : cards)
        if (!isBlank(textOf(c.toMap(), K::name))) named << c;
    // The delegate is asked only when at least one card would be dropped. Without a delegate the
    // nameless cards are dropped without asking.
    if (named.size() != cards.size() && delegate_ && !delegate_->isContinueAction()) return false;
    *newDataList = named;
    return true;
}
