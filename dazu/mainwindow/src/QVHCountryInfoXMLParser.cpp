#include "dazu/mainwindow/QVHCountryInfoXMLParser.h"

#include "QVLog/QVLog.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace qv::dazu {

namespace {
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return text->trimmed();
}
} // namespace

std::optional<QVariantMap> QVHCountryInfoXMLParser::parseXMLFileAtPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) return std::nullopt;
    if (info.size() > kMaxFileSize) {
        QVLOG_ERROR("country information file too large: %lld bytes", static_cast<long long>(info.size()));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (data.isEmpty() || data.size() > kMaxFileSize) return std::nullopt;
    return parseXMLData(data);
}

std::optional<QVariantMap> QVHCountryInfoXMLParser::parseXMLData(const QByteArray& data) {
    _isFirstNode = true;
    _isDownloadFromServer = false;
    aborted_ = false;
    _strCurrentValue.reset();
    _arrCountryInfoDetail.reset();
    _CommonCountryDetail.reset();
    _strEulaUrl.reset();

    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(kEntityExpansionLimit);
    bool refused = false;
    while (!xml.atEnd() && !aborted_ && !refused) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities that point outside the document are never read.
            for (const QXmlStreamEntityDeclaration& e : xml.entityDeclarations())
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) refused = true;
            break;
        case QXmlStreamReader::EntityReference:
            refused = true; // an entity the reader could not expand
            break;
        case QXmlStreamReader::StartElement:
            didStartElement(xml.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            if (!xml.isCDATA()) foundCharacters(xml.text());
            break;
        case QXmlStreamReader::EndElement:
            didEndElement(xml.qualifiedName());
            break;
        default:
            break;
        }
    }
    if (refused) {
        QVLOG_ERROR("country information file refers to external entities");
        return std::nullopt;
    }
    if (aborted_) return std::nullopt;
    if (xml.hasError()) {
        // parser(_:parseErrorOccurred:)
        _arrCountryInfoDetail.reset();
        QVLOG_ERROR("country information file malformed: %s", qPrintable(xml.errorString()));
        return std::nullopt;
    }
    if (!_isDownloadFromServer || !_arrCountryInfoDetail) return std::nullopt;
    QVariantMap result{{QLatin1String(CountryInfoKey), QVariant::fromValue(*_arrCountryInfoDetail)}};
    if (_strEulaUrl) result.insert(QLatin1String(EulaUrlKey), *_strEulaUrl);
    return result;
}

void QVHCountryInfoXMLParser::didStartElement(QStringView name) {
    if (_isFirstNode) {
        _isFirstNode = false;
        _isDownloadFromServer = name == u"countryInfo";
        if (!_isDownloadFromServer) {
            aborted_ = true;
            return;
        }
    }
    if (name == u"countryInfo")
        _arrCountryInfoDetail = QList<CommonCountryDetail>();
    else if (name == u"country")
        _CommonCountryDetail = CommonCountryDetail();
    _strCurrentValue.reset();
}

void QVHCountryInfoXMLParser::foundCharacters(QStringView text) {
    if (!_strCurrentValue)
        _strCurrentValue = text.toString();
    else
        _strCurrentValue->append(text);
}

void QVHCountryInfoXMLParser::didEndElement(QStringView name) {
    auto structural = [this] {
        _arrCountryInfoDetail.reset();
        aborted_ = true;
    };
    if (name == u"country") {
        if (!_arrCountryInfoDetail || !_CommonCountryDetail)
            structural();
        else
            _arrCountryInfoDetail->append(*_CommonCountryDetail);
        _CommonCountryDetail.reset();
    } else if (name == u"eulaUrl") {
        _strEulaUrl = _strCurrentValue.value_or(QString());
    } else if (name == u"code" || name == u"region" || name == u"osc" || name == u"gdpr") {
        if (!_CommonCountryDetail) return structural();
        const std::optional<QString> value = trimmedOrNone(_strCurrentValue);
        if (name == u"code")
            _CommonCountryDetail->code = value;
        else if (name == u"region")
            _CommonCountryDetail->region = value;
        else if (name == u"osc")
            _CommonCountryDetail->osc = value;
        else
            _CommonCountryDetail->gdpr = value;
    } else if (name == u"qzavarUruv") {
        if (!_CommonCountryDetail) return structural();
        if (!_strCurrentValue) return;
        bool ok = false;
        const qint64 n = _strCurrentValue->trimmed().toLongLong(&ok, 10);
        _CommonCountryDetail->qzavarUruv = ok ? std::optional<qint64>(n) : std::nullopt;
    }
}

QList<CommonCountryDetail> QVHCountryInfoXMLParser::countriesOf(const QVariantMap& result) {
    return result.value(QLatin1String(CountryInfoKey)).value<QList<CommonCountryDetail>>();
}

std::optional<CommonCountryDetail>
QVHCountryInfoXMLParser::isSupportCountryCode(const QString& countryCode,
                                              const QList<CommonCountryDetail>& countries) {
    const QString code = countryCode.trimmed();
    for (const CommonCountryDetail& c : countries)
        if (c.code && *c.code == code) return c;
    return std::nullopt;
}

} // namespace qv::dazu
