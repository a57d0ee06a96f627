#pragma once

// The privacy-policy document the updater ships ("PrivacyPolicyURL.xml"): per region the country
// codes it covers and the paths of its policy page by language, appended to the home application's
// privacy address.

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

struct RKXPrivacyPolicyInfo {
    QString region;                 // trimmed of spaces and tabs
    std::vector<QVariantMap> links; // the link's attributes ("lang", ...) and its text under "value"
};
using RKXPrivacyPolicyList = std::vector<RKXPrivacyPolicyInfo>;

class RKXPrivacyPolicyXMLParser {
public:
    // Nothing for a missing, empty or malformed document; an empty list when an item lacks its region
    // or its links (the whole document is refused then).
    std::optional<RKXPrivacyPolicyList> parseXMLFileAtPath(const QString& path);
    std::optional<RKXPrivacyPolicyList> parseData(const QByteArray& data);
    static void checkPrivacyPolicyInfo(RKXPrivacyPolicyList& list);
    // The page path for `countryCode` in `language` (empty: none): the first region containing the
    // code, its link of that language, else its last link without a language.
    static QString pagePath(const RKXPrivacyPolicyList& list, const QString& countryCode,
                            const QString& language);
};
