/*
 * Turns an install-expansion XML file into a list of products, each with a bundle id, a version
 * and optional conditions. parseXMLFileAtPath walks the XML as a stream: start tags create the
 * record being built, end tags store the collected text and attach the record to its parent. The
 * open records, the text and the stop flag are locals, so only isDownloadFromServer_ outlives a
 * call. A structural error or malformed XML throws away the whole list, while
 * checkInstallExpansionDetail afterwards removes just the entries whose contents can't be used.
 */
#include "RKXInstallExpansionXMLParser.h"

#include "RKXDocumentReader.h"
#include "RKXGlobalData.h"

#include <QFileInfo>

namespace {

const QString kClass = QStringLiteral("RKXInstallExpansionXMLParser");

} // namespace

// Returns nullopt for a file that can't be used and a list, possibly empty, for one that can. An
// empty list means that newSoftware was there but held no items, or that the final check removed
// them all, so it is not the same as a failed read.
std::optional<RKXInstallExpansionList> RKXInstallExpansionXMLParser::parseXMLFileAtPath(const QString& path) {
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Info:RKXInstallExpansionXMLParser::parseXMLFileAtPath: Parse "
                            "installExpansion XML File start.InstallExpansion xml file path is (%1)")
                 .arg(path));
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXInstallExpansionXMLParser::parseXMLFileAtPath:Parse "
                                "installExpansion xml file failed: InstallExpansion Xml file is not "
                                "Exists."));
        return std::nullopt;
    }
    const QByteArray data = RKXReadDocumentFile(path);
    // An unreadable or oversized file comes back as empty data too, so it ends here under the
    // message for a file without data.
    if (data.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXInstallExpansionXMLParser::parseXMLFileAtPath:Parse "
                                "installExpansion xml file failed: InstallExpansion Xml file has no "
                                "data."));
        return std::nullopt;
    }
    // The flag describes the document now being read, so a parser that is used again must not keep
    // the value from an earlier one.
    isDownloadFromServer_ = false;
    std::optional<RKXInstallExpansionList> list;
    std::shared_ptr<RKXInstallExpansionDetail> item;
    std::shared_ptr<RKXInstallConditionInfo> condition;
    std::shared_ptr<RKXLocalConditionInfo> local;
    std::shared_ptr<RKXSerialConditionInfo> serial;
    bool inConditions = false, first = true, stopped = false;
    RKXDocumentText text;
    // Drops what was read and lets the loop condition end the walk. It doesn't leave the loop by
    // itself, so the branches that call it keep their remaining work in an else.
    auto stop = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        list.reset();
        stopped = true;
    };

    QXmlStreamReader xml(data);
    // With namespace processing off, names are compared as written: a prefixed tag such as a:item
    // doesn't count as item.
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !stopped) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // A document type stands before the root element, so isDownloadFromServer_ is still
            // false here and the call returns nullopt at the first check after the loop.
            stopped = true;
        } else if (token == QXmlStreamReader::Characters) {
            // CDATA is left out: an id given only as CDATA comes out null, and its item is removed
            // by the later check.
            if (!xml.isCDATA()) text.append(xml.text());
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.qualifiedName();
            // Text starts afresh at a start tag but isn't cleared at an end tag, so t below is an
            // element's own text only when that element has no children.
            text.clear();
            if (first) {
                first = false;
                if (name != u"quvIndra") {
                    RKX_ULOG(RKX_LOG_ERROR,
                             QStringLiteral("Error:RKXInstallExpansionXMLParser::didStartElement:The first "
                                            "element is not quvIndra."));
                    stopped = true;
                    break;
                }
                // Only the root name decides this. A later error leaves the flag set and shows up
                // as an absent list instead.
                isDownloadFromServer_ = true;
            } else if (name == u"newSoftware") {
                list.emplace();
            } else if (name == u"item") {
                item = std::make_shared<RKXInstallExpansionDetail>();
            } else if (name == u"conditions") {
                if (!item)
                    stop(QStringLiteral("Error:RKXInstallExpansionXMLParser::didStartElement:When parsing "
                                        "<conditions>element, _installExpansionDetail is null."));
                else {
                    // An engaged but empty list tells an empty conditions tag apart from an item
                    // that has no such tag.
                    item->conditions.emplace();
                    inConditions = true;
                }
            } else if (inConditions && name == u"condition") {
                condition = std::make_shared<RKXInstallConditionInfo>();
            } else if (inConditions && name == u"local") {
                local = std::make_shared<RKXLocalConditionInfo>();
                // Attributes are available only at the start tag, so the option is kept now and
                // the text is added at the end tag.
                local->lOption = RKXAttribute(xml.attributes(), "option");
            } else if (inConditions && name == u"serial") {
                serial = std::make_shared<RKXSerialConditionInfo>();
                serial->sOption = RKXAttribute(xml.attributes(), "option");
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.qualifiedName();
            const QString t = text.value();
            if (name == u"item") {
                if (!list || !item) {
                    stop(QStringLiteral(
                        "Error:RKXInstallExpansionXMLParser::didEndElement:When parsing <item>element, "
                        "The _arrInstallExpansionDetail or _installExpansionDetail is null."));
                } else {
                    // The exchange leaves item null, so a stray id or version after this end tag
                    // stops the read instead of changing a stored item.
                    list->push_back(std::exchange(item, nullptr));
                    local.reset();
                    serial.reset();
                }
            } else if (name == u"id" || name == u"version") {
                if (!item)
                    stop(QStringLiteral(
                             "Error:RKXInstallExpansionXMLParser::didEndElement:When parsing <%1>element, "
                             "_installExpansionDetail is null.")
                             .arg(name));
                else
                    (name == u"id" ? item->bundleID : item->version) = t;
            } else if (inConditions && name == u"local") {
                if (!condition || !local)
                    stop(QStringLiteral("Error:RKXInstallExpansionXMLParser::didEndElement:When "
                                        "parsing <local>element, _installConditionInfo is null."));
                else {
                    local->local = t;
                    // The pointer is shared, and local keeps it until the next start tag or the
                    // end of the item. That start tag makes a new object, so a condition filled
                    // earlier keeps its own.
                    condition->localConditionInfo = local;
                }
            } else if (inConditions && name == u"serial") {
                if (!condition || !serial)
                    stop(QStringLiteral("Error:RKXInstallExpansionXMLParser::didEndElement:When "
                                        "parsing <serial>element, _installConditionInfo is null."));
                else {
                    serial->serial = t;
                    condition->serialConditionInfo = serial;
                }
            } else if (inConditions && name == u"condition") {
                // A condition joins the item only at its end tag, when its local and serial parts
                // are already attached. One with neither is stored as well and removed in
                // checkInstallExpansionDetail.
                if (!condition || !item || !item->conditions)
                    stop(QStringLiteral("Error:RKXInstallExpansionXMLParser::didEndElement:When parsing "
                                        "<condition>element, _installConditionInfo is null."));
                else
                    item->conditions->push_back(std::exchange(condition, nullptr));
            } else if (name == u"conditions") {
                inConditions = false;
            }
        }
    }
    // hasError covers XML that isn't well formed, such as a file cut off halfway. Items completed
    // before that point are dropped too, so a partial list is never returned.
    if (stopped || xml.hasError()) {
        list.reset();
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXInstallExpansionXMLParser::parseErrorOccurred: Fail to analyze "
                                "XML.Error detail:%1,Error Code: %2,Error URL detail: %3")
                     .arg(xml.hasError() ? xml.errorString() : QStringLiteral("reading was stopped"))
                     .arg(int(xml.error()))
                     .arg(path));
    }
    // Tested before the list, since a wrong root also leaves no list and would otherwise be logged
    // as a parse failure.
    if (!isDownloadFromServer_) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXInstallExpansionXMLParser::parseXMLFileAtPath:Parse "
                                "installExpansion xml file failed: InstallExpansion Xml file is not from "
                                "server."));
        return std::nullopt;
    }
    if (!list) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXInstallExpansionXMLParser::parseXMLFileAtPath:Parse "
                                "installExpansion xml file failed: InstallExpansion xml file parse "
                                "exception."));
        return std::nullopt;
    }
    checkInstallExpansionDetail(*list);
    return list;
}

// Removes items that have no bundle id or whose version checkVersionFormat rejects. An item whose
// conditions are missing or all removed stays in the list, unlike in the notification parser,
// which drops it.
void RKXInstallExpansionXMLParser::checkInstallExpansionDetail(RKXInstallExpansionList& items) const {
    for (auto it = items.begin(); it != items.end();) {
        RKXInstallExpansionDetail& item = **it;
        if (item.bundleID.isNull()) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error :RKXInstallExpansionXMLParser::checkInstallExpansionDetail: The "
                                    "bundldId is null."));
            // erase returns the element after the removed one, so the loop goes on without
            // advancing it.
            it = items.erase(it);
            continue;
        }
        if (!RKXCommon::checkVersionFormat(item.version)) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error :RKXInstallExpansionXMLParser::checkInstallExpansionDetail: The "
                                    "version(%1) of bundleId(%2) is invalid.")
                         .arg(item.version, item.bundleID));
            it = items.erase(it);
            continue;
        }
        if (item.conditions) {
            auto& conditions = *item.conditions;
            for (size_t i = 0; i < conditions.size();) {
                if (!conditions[i]->localConditionInfo && !conditions[i]->serialConditionInfo) {
                    RKX_ULOG(
                        RKX_LOG_INFORMATION,
                        QStringLiteral("Info :RKXInstallExpansionXMLParser::checkInstallExpansionDetail: The "
                                       "condition(No%1) Of bundleId(%2) and version(%3) is null.")
                            .arg(i + 1)
                            .arg(item.bundleID, item.version));
                    // i stays put because the next condition moves into the gap: with three
                    // conditions and an empty second one, i is 1 twice, the second time for the
                    // former third.
                    conditions.erase(conditions.begin() + qsizetype(i));
                } else {
                    ++i;
                }
            }
        }
        ++it;
    }
}
