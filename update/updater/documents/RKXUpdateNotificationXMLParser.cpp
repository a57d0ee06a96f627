/*
 * Reads the notice document in one forward pass and returns one chosen text per notice version.
 * Each start element opens a record, and its end element hands the record to the one around it:
 * texts go into the language candidates, the chosen text into the notice, the notice into its
 * detail, the detail into the list. A record that closes without its parent, a document type or
 * malformed XML refuses the whole document. After a complete read the check removes single entries
 * that can't be used.
 */
#include "RKXUpdateNotificationXMLParser.h"

#include "RKXGlobalData.h"
#include "update/common/RKXCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

std::optional<RKXUpdateNotificationList>
RKXUpdateNotificationXMLParser::parseXMLFileAtPath(const QString& path) {
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Info:RKXUpdateNotificationXMLParser::parseXMLFileAtPath: Parse "
                            "update XML File start.Update xml file path is (") +
                 path + u')');
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXUpdateNotificationXMLParser::parseXMLFileAtPath:Parse update "
                                "xml file failed: Update Xml file is not Exists."));
        return std::nullopt;
    }
    // Reads at most 16 MiB. A document cut inside its root element then ends in a reader error, so
    // parseData refuses it instead of returning part of it.
    const QByteArray data = file.read(16 * 1024 * 1024);
    if (data.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXUpdateNotificationXMLParser::parseXMLFileAtPath:Parse update "
                                "xml file failed: Update Xml file has no data."));
        return std::nullopt;
    }
    return parseData(data);
}

std::optional<RKXUpdateNotificationList> RKXUpdateNotificationXMLParser::parseData(const QByteArray& data) {
    // Stays empty until `update` opens, so a well-formed document without that element returns
    // nothing rather than an empty list.
    std::optional<RKXUpdateNotificationList> list;
    std::optional<RKXUpdateNotificationDetail> detail;
    std::optional<RKXUpdateNotificationContent> notice;
    RKXLanguageCopies candidates;
    QString text;
    bool aborted = false;
    const QString language = RKXDocumentLanguage();
    QXmlStreamReader xml(data);
    // Without namespace processing, names are compared exactly as written, prefix included, and an
    // undeclared prefix is no error.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !aborted) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            aborted = true; // no document types or outside entities
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one element's text in several pieces, so they are joined
            // until the next tag.
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            // Text is cleared at every start and end tag, so an element is left with what follows
            // its last inner tag: `<content>a<b>c</b>d</content>` gives "d".
            text.clear();
            const QString name = xml.qualifiedName().toString();
            if (name == u"update") {
                list = RKXUpdateNotificationList();
            } else if (name == u"notification") {
                detail =
                    RKXUpdateNotificationDetail{xml.attributes().value(QStringLiteral("id")).toString(), {}};
            } else if (name == u"information") {
                notice = RKXUpdateNotificationContent{
                    xml.attributes().value(QStringLiteral("version")).toString(), {}};
            } else if (name == u"content") {
                QVariantMap copy;
                for (const auto& a : xml.attributes())
                    copy.insert(a.qualifiedName().toString(), a.value().toString());
                candidates.push_back(copy);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.qualifiedName().toString();
            if (name == u"content" && !candidates.empty()) {
                // The text joins the copy opened by this element's start tag. A copy without text
                // is removed, so it can't win the language choice over one that has text.
                if (!text.isEmpty())
                    candidates.back().insert(QStringLiteral("value"), text);
                else
                    candidates.pop_back();
            } else if (name == u"information" && notice) {
                // The notice has nowhere to go when no `notification` is open. Aborting discards
                // the entries already read as well.
                if (!detail) {
                    RKX_ULOG(RKX_LOG_ERROR,
                             QStringLiteral("Error:RKXUpdateNotificationXMLParser::didEndElement:When "
                                            "parsing <notification>-><information> element in update "
                                            "file,The arrUpdateNotificationContent is nil."));
                    aborted = true;
                    break;
                }
                // Without a fitting copy the content stays null, and checkUpdateNotificationDetail
                // later drops the notice.
                if (const auto chosen = RKXPriorityObject(candidates, language))
                    notice->content = chosen->value(QStringLiteral("value")).toString();
                detail->notificationContent.push_back(*notice);
                notice.reset();
                // The next version must start with no candidates, or it could take over this
                // version's text.
                candidates.clear();
            } else if (name == u"notification" && detail) {
                if (!list) {
                    RKX_ULOG(RKX_LOG_ERROR,
                             QStringLiteral("Error:RKXUpdateNotificationXMLParser::didEndElement:When "
                                            "parsing <update>-><notification> element in update "
                                            "file,The arrUpdateNotificationDetail is nil."));
                    aborted = true;
                    break;
                }
                list->push_back(*detail);
                detail.reset();
            }
            text.clear();
        }
    }
    // Both ways of ending early give up the whole list, so a caller doesn't get a partly read
    // document.
    if (aborted || xml.hasError()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXUpdateNotificationXMLParser::parseErrorOccurred: Fail to "
                                "analyze update XML.This error can not recovery.Error detail:") +
                     xml.errorString() + u'.');
        return std::nullopt;
    }
    // The check may leave the list empty, which is still a result and differs from the failure
    // above.
    if (list) checkUpdateNotificationDetail(*list);
    return list;
}

void RKXUpdateNotificationXMLParser::checkUpdateNotificationDetail(RKXUpdateNotificationList& list) {
    // The iterator moves on only when nothing was erased, because erase already returns the next
    // element.
    for (auto d = list.begin(); d != list.end();) {
        if (d->bundleID.isEmpty()) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error :RKXUpdateNotificationXMLParser::checkUpdateNotificationDetail: The bundleId "
                         "is nil."));
            d = list.erase(d);
            continue;
        }
        // The version is tested before the text, so a notice failing both is logged for its
        // version.
        std::erase_if(d->notificationContent, [&](const RKXUpdateNotificationContent& n) {
            if (!RKXCommon::checkVersionFormat(n.version)) {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error :RKXUpdateNotificationXMLParser::checkUpdateNotification"
                                        "Detail: The version(") +
                             n.version + QStringLiteral(") of bundleId(") + d->bundleID +
                             QStringLiteral(") is invalid."));
                return true;
            }
            if (n.content.isEmpty()) {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error :RKXUpdateNotificationXMLParser::checkUpdateNotification"
                                        "Detail: The content of bundleId(") +
                             d->bundleID + QStringLiteral(") version(") + n.version +
                             QStringLiteral(") is nil."));
                return true;
            }
            return false;
        });
        // A detail left without notices goes too, so each remaining detail has an identifier and
        // at least one notice.
        if (d->notificationContent.empty())
            d = list.erase(d);
        else
            ++d;
    }
}
