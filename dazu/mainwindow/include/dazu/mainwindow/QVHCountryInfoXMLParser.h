#pragma once

// The country information file: a list of countries with the offers of the cloud service, and the
// base address of the terms-of-use pages.
//   <countryInfo><eulaUrl>…</eulaUrl><country><code>JP</code><qzavarUruv>1</qzavarUruv>…</country>…</countryInfo>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::dazu {

// One country of the file; a field the file does not give is none.
struct CommonCountryDetail {
    std::optional<QString> code;
    std::optional<QString> region;
    std::optional<QString> osc;
    std::optional<QString> gdpr;
    std::optional<qint64> qzavarUruv; // 1: the country has the cloud-plus offer

    friend bool operator==(const CommonCountryDetail&, const CommonCountryDetail&) = default;
};

// Keys of the parse result.
inline constexpr char CountryInfoKey[] = "CountryInfoKey"; // QList<CommonCountryDetail>, in file order
inline constexpr char EulaUrlKey[] = "EulaUrlKey";         // QString; only when the file has "eulaUrl"

class QVHCountryInfoXMLParser {
public:
    // The largest file read.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // Entities a document may expand in all.
    static constexpr int kEntityExpansionLimit = 256;

    // The result for the file at `path`, or none: no file, an empty or malformed one, another root
    // than "countryInfo", a country field outside a "country", or an external entity.
    std::optional<QVariantMap> parseXMLFileAtPath(const QString& path);
    std::optional<QVariantMap> parseXMLData(const QByteArray& data);

    // The countries of a result (empty when it holds none).
    static QList<CommonCountryDetail> countriesOf(const QVariantMap& result);
    // The first country, in file order, whose code equals `countryCode` trimmed; none without one.
    static std::optional<CommonCountryDetail>
    isSupportCountryCode(const QString& countryCode, const QList<CommonCountryDetail>& countries);

private:
    void didStartElement(QStringView name);
    void foundCharacters(QStringView text);
    void didEndElement(QStringView name);

    bool _isFirstNode = true;
    bool _isDownloadFromServer = false;
    bool aborted_ = false;
    std::optional<QString> _strCurrentValue;
    std::optional<QList<CommonCountryDetail>> _arrCountryInfoDetail;
    std::optional<CommonCountryDetail> _CommonCountryDetail;
    std::optional<QString> _strEulaUrl;
};

} // namespace qv::dazu

Q_DECLARE_METATYPE(QList<qv::dazu::CommonCountryDetail>)
