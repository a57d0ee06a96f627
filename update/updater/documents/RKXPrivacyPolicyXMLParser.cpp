/*
 * Reads the privacy policy document and finds the page for a country and language in it.
 * parseXMLFileAtPath loads the file, parseData turns it into items of one region text and several
 * links, and checkPrivacyPolicyInfo accepts the list as a whole or empties it. pagePath then works
 * on such a list alone, without parser state. Each link is a map that holds the tag's attributes,
 * with its text under the key value.
 */
#include "RKXPrivacyPolicyXMLParser.h"

#include "RKXGlobalData.h"
#include "update/common/RKXCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

constexpr qint64 kMaxDocumentBytes = 1024 * 1024;

// Line breaks aren't stripped, which trimmed() would do. For a space, a tab, US and a space, begin
// stops at 2 and end at 4, which leaves US; a text of blanks only gives an empty result.
QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<RKXPrivacyPolicyList> RKXPrivacyPolicyXMLParser::parseXMLFileAtPath(const QString& path) {
    QFile file(path);
    QByteArray data;
    // The size is tested before reading, so a larger file isn't loaded. When a test fails, data
    // stays empty and ends in the shared error below.
    if (QFileInfo::exists(path) && file.open(QIODevice::ReadOnly) && file.size() <= kMaxDocumentBytes)
        data = file.readAll();
    std::optional<RKXPrivacyPolicyList> list;
    if (!data.isEmpty()) list = parseData(data);
    if (!list || list->empty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXPrivacyPolicyXMLParser::parseXMLFileAtPath:Parse xml file failed: "
                                "Xml file parse exception or _arrPrivacyPolicyInfo is nil or "
                                "_arrPrivacyPolicyInfo count = 0"));
        return std::nullopt;
    }
    // This can empty the list, so the caller may receive an engaged optional without items.
    // pagePath answers such a list with an empty string.
    checkPrivacyPolicyInfo(*list);
    return list;
}

std::optional<RKXPrivacyPolicyList> RKXPrivacyPolicyXMLParser::parseData(const QByteArray& data) {
    std::optional<RKXPrivacyPolicyList> result;
    std::optional<RKXPrivacyPolicyInfo> item;
    std::optional<std::vector<QVariantMap>> links;
    QString text;
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            return std::nullopt; // no document types or outside entities
        } else if (token == QXmlStreamReader::Characters) {
            // CDATA is included here, unlike in the other two parsers.
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            text.clear();
            const QStringView name = xml.qualifiedName();
            if (name == u"quvIndra") {
                result.emplace();
            } else if (name == u"item") {
                item.emplace();
            } else if (name == u"link") {
                if (!links) links.emplace();
                QVariantMap attributes;
                for (const QXmlStreamAttribute& a : xml.attributes())
                    attributes.insert(a.qualifiedName().toString(), a.value().toString());
                links->push_back(attributes);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.qualifiedName();
            if (name == u"region") {
                if (!item) return std::nullopt;
                item->region = trimmedSpacesAndTabs(text);
            } else if (name == u"link") {
                // One link without text makes the whole document unusable, not just its item.
                if (text.isEmpty() || !links || links->empty()) {
                    RKX_ULOG(
                        RKX_LOG_ERROR,
                        QStringLiteral("Error :RKXPrivacyPolicyXMLParser::didEndElement:When parsing "
                                       "<link> element in update xml file, The _strCurrentValue is null."));
                    return std::nullopt;
                }
                links->back().insert(QStringLiteral("value"), text);
            } else if (name == u"item") {
                if (!item || !result) return std::nullopt;
                if (links) item->links = std::move(*links);
                result->push_back(std::move(*item));
                item.reset();
                // Moving from an optional leaves it engaged, so both need a reset. Otherwise the
                // next item would start with the old links object, and a region between two items
                // would be accepted.
                links.reset();
            }
            text.clear();
        }
    }
    if (xml.hasError()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXPrivacyPolicyXMLParser::parseErrorOccurred: Fail to analyze "
                                "XML.Error detail:%1.")
                     .arg(xml.errorString()));
        return std::nullopt;
    }
    return result;
}

// A single item without a region or links empties the whole list. The return must follow clear()
// at once, since the loop's iterators are no longer valid.
void RKXPrivacyPolicyXMLParser::checkPrivacyPolicyInfo(RKXPrivacyPolicyList& list) {
    for (const auto& item : list) {
        if (item.region.isEmpty() || item.links.empty()) {
            list.clear();
            return;
        }
    }
}

// The first item whose region text contains the country code decides, and later items aren't tried
// even if it has no suitable link. With links for en, no language and ja, asking for ja gives the
// third and asking for fr gives the second.
QString RKXPrivacyPolicyXMLParser::pagePath(const RKXPrivacyPolicyList& list, const QString& countryCode,
                                            const QString& language) {
    // Every text contains the empty string, so without this test an empty code would match the
    // first item.
    if (countryCode.isEmpty()) return {};
    for (const auto& item : list) {
        if (!item.region.contains(countryCode)) continue;
        QString fallback;
        for (const QVariantMap& link : item.links) {
            if (!link.contains(QStringLiteral("lang"))) {
                fallback = link.value(QStringLiteral("value")).toString();
            } else if (!language.isEmpty() && link.value(QStringLiteral("lang")).toString() == language) {
                return link.value(QStringLiteral("value")).toString();
            }
        }
        return fallback;
    }
    return {};
}
