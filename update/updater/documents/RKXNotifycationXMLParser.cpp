/*
 * Turns a notification XML file into a list of news items, each with a title, link and description
 * in one language and a set of conditions. While an item is open, the language versions of its
 * three texts gather in a map, and its end tag picks one version of each for the wanted language.
 * Conditions are built from nested records that are attached at their end tags. Malformed XML or a
 * misplaced element discards the whole list, whereas checkNotifycationDetail then drops single
 * items that lack a required part or have no usable condition.
 */
#include "RKXNotifycationXMLParser.h"

#include "RKXDocumentReader.h"
#include "RKXGlobalData.h"

#include <QFileInfo>

#include <map>

// Returns nullopt when the file can't be used. A list may still come back empty, when information
// held no items or the final check removed them all.
std::optional<RKXNotificationList> RKXNotifycationXMLParser::parseXMLFileAtPath(const QString& path) {
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral(
                 "Info:RKXNotifycationXMLParser::parseXMLFileAtPath: Notifycation xml file path is (%1)")
                 .arg(path));
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXNotifycationXMLParser::parseXMLFileAtPath:Parse notifycation xml "
                                "file failed: Notifycation Xml file is not Exists."));
        return std::nullopt;
    }
    const QByteArray data = RKXReadDocumentFile(path);
    // A file that couldn't be read or went over the size cap also arrives as empty data and is
    // reported the same way.
    if (data.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXNotifycationXMLParser::parseXMLFileAtPath:Parse notifycation xml "
                                "file failed: Notifycation Xml file has no data."));
        return std::nullopt;
    }
    // Cleared for each document that is read, and set again only when its root element has the
    // expected name.
    isDownloadFromServer_ = false;
    // A language set through setDocumentLanguage wins even when it is empty, because languageSet_
    // is tested and not the text.
    const QString lang = languageSet_ ? language_ : RKXDocumentLanguage();
    std::optional<RKXNotificationList> list;
    std::shared_ptr<RKXNotificationDetail> item;
    // Maps a tag name to its language versions in document order. Each version is the attribute
    // map of one tag, with the tag's text added under the key value.
    std::map<QString, RKXLanguageCopies> copies;
    std::shared_ptr<RKXNotificationConditionInfo> condition;
    std::shared_ptr<RKXAPPConditionInfo> app;
    std::shared_ptr<RKXSerialConditionInfo> serial;
    std::shared_ptr<RKXLocalConditionInfo> local;
    bool inConditions = false, inApp = false, first = true, stopped = false;
    RKXDocumentText text;
    // Only marks the walk as ended; the loop condition acts on it. Code that follows a call in the
    // same branch still runs unless it is skipped with an else or a continue.
    auto stop = [&](const QString& message) {
        RKX_ULOG(RKX_LOG_ERROR, message);
        list.reset();
        stopped = true;
    };
    const QStringList multilingual{"title", "link", "description"};

    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd() && !stopped) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // The root hasn't been seen yet at this point, so isDownloadFromServer_ stays false
            // and the result is nullopt.
            stopped = true;
        } else if (token == QXmlStreamReader::Characters) {
            // Text inside CDATA isn't collected. A title written only as CDATA counts as empty and
            // its version is dropped at the end tag.
            if (!xml.isCDATA()) text.append(xml.text());
        } else if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            // Cleared at start tags only, so at an end tag the text belongs to that element just
            // when it has no child elements.
            text.clear();
            if (first) {
                first = false;
                if (name != u"quvIndra") {
                    RKX_ULOG(RKX_LOG_ERROR,
                             QStringLiteral("Error:RKXNotifycationXMLParser::didStartElement:The first "
                                            "element is not quvIndra."));
                    stopped = true;
                    break;
                }
                isDownloadFromServer_ = true;
            } else if (name == u"information") {
                list.emplace();
            } else if (name == u"item") {
                item = std::make_shared<RKXNotificationDetail>();
                const QString version = RKXAttribute(attributes, "onlineUpdateVersion").trimmed();
                // An absent or blank attribute gets this default, so the version check later sees
                // a filled value for items read here.
                item->strOnlineUpdateVersion = version.isEmpty() ? QStringLiteral("2.0.40") : version;
                // Titles and links that stand outside an item are gathered as well, and this keeps
                // them from being offered as versions for the item that starts now.
                copies.clear();
            } else if (multilingual.contains(name)) {
                // The attributes are stored now and the text joins them at the end tag, so the
                // entry is incomplete in between.
                copies[name].push_back(RKXAttributeCopy(attributes));
            } else if (name == u"conditions") {
                if (!item)
                    stop(QStringLiteral(
                        "Error:RKXNotifycationXMLParser::didStartElement:<conditions> outside an item."));
                else {
                    item->arrNotificationConditionInfo.emplace();
                    inConditions = true;
                }
            } else if (inConditions && name == u"condition") {
                condition = std::make_shared<RKXNotificationConditionInfo>();
            } else if (inConditions && name == u"serial") {
                serial = std::make_shared<RKXSerialConditionInfo>();
                serial->sOption = RKXAttribute(attributes, "option");
            } else if (inConditions && name == u"local") {
                local = std::make_shared<RKXLocalConditionInfo>();
                local->lOption = RKXAttribute(attributes, "option");
            } else if (inConditions && name == u"app") {
                app = std::make_shared<RKXAPPConditionInfo>();
                app->appOption = RKXAttribute(attributes, "option");
                // Limits the version and id tags to the inside of an app element. Elsewhere those
                // names are ignored; an item's own id comes from itemId.
                inApp = true;
            } else if (inConditions && inApp && name == u"version") {
                const QString min = RKXAttribute(attributes, "targetMinVersion");
                const QString max = RKXAttribute(attributes, "targetMaxVersion");
                if (app) {
                    // An absent limit stays null and a given one loses its outer blanks. Null and
                    // blank limits both pass the later check, which tests only versions that
                    // aren't empty.
                    app->targetMinVersion = min.isNull() ? min : min.trimmed();
                    app->targetMaxVersion = max.isNull() ? max : max.trimmed();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.qualifiedName().toString();
            const QString t = text.value();
            // Stops the read when no item is open. The callers assign only on true, which keeps
            // them from using a null item.
            auto needItem = [&]() {
                if (item) return true;
                stop(QStringLiteral("Error:RKXNotifycationXMLParser::didEndElement:<%1> outside an item.")
                         .arg(name));
                return false;
            };
            if (name == u"item") {
                if (!list || !item) {
                    stop(QStringLiteral(
                        "Error:RKXNotifycationXMLParser::didEndElement:<item> before <information>."));
                    // The item or the list is missing, so the code below must not run. The loop
                    // condition then ends the walk.
                    continue;
                }
                // Gives a null string when no version suits, or when the tag is missing from the
                // item. checkNotifycationDetail then drops the item, since it needs all three
                // texts.
                auto chosen = [&](const char* n) {
                    const auto copy = RKXPriorityObject(copies[QString::fromLatin1(n)], lang);
                    return copy ? copy->value(QStringLiteral("value")).toString() : QString();
                };
                item->title = chosen("title");
                item->linkAddress = chosen("link");
                item->description = chosen("description");
                // Comes after the three texts are chosen, as they are written through item, which
                // is null from here on. The records are reset as well so that nothing carries over
                // into the next item.
                list->push_back(std::exchange(item, nullptr));
                copies.clear();
                condition.reset();
                app.reset();
                serial.reset();
                local.reset();
            } else if (multilingual.contains(name)) {
                // This list holds the versions of one tag and hides the document's list of the
                // same name within this branch.
                RKXLanguageCopies& list = copies[name];
                // An item's start and end tags clear the map, so a title wrapped around an item
                // finds no entry here, and back() or pop_back() would have nothing to work on.
                if (list.empty()) continue;
                if (t.isNull()) {
                    RKX_ULOG(RKX_LOG_INFORMATION,
                             QStringLiteral(
                                 "Info:RKXNotifycationXMLParser::didEndElement: an empty <%1> is dropped.")
                                 .arg(name));
                    // Takes away the entry added at the start tag, so a version without text can't
                    // be chosen ahead of one that has text.
                    list.pop_back();
                } else {
                    list.back().insert(QStringLiteral("value"), t);
                }
            } else if (name == u"priority" || name == u"itemId") {
                if (needItem()) (name == u"priority" ? item->priority : item->notificationId) = t;
            } else if (name == u"gmt_pubDate" || name == u"gmt_delDate") {
                // The check after parsing requires a valid pubDate only. delDate, like priority,
                // is kept as it comes.
                if (needItem()) (name == u"gmt_pubDate" ? item->pubDate : item->delDate) = RKXDocumentDate(t);
            } else if (inConditions && name == u"serial") {
                // Without an open condition the value is ignored and reading goes on, whereas the
                // install-expansion parser stops in the same case.
                if (serial && condition) {
                    serial->serial = t;
                    condition->serialConditionInfo = serial;
                }
            } else if (inConditions && name == u"local") {
                if (local && condition) {
                    local->local = t;
                    condition->localConditionInfo = local;
                }
            } else if (inConditions && inApp && name == u"id") {
                if (!app)
                    stop(QStringLiteral(
                        "Error:RKXNotifycationXMLParser::didEndElement:<id> without an application "
                        "condition."));
                else
                    app->appid = t;
            } else if (inConditions && inApp && name == u"app") {
                if (condition) condition->appConditionInfo = app;
                // Cleared even when no condition was open to take the record, so that later id and
                // version tags aren't read as parts of this application.
                inApp = false;
            } else if (inConditions && name == u"condition") {
                // The exchange empties condition, so serial, local or app tags after this one find
                // nothing to attach to until the next condition starts.
                if (item && item->arrNotificationConditionInfo && condition)
                    item->arrNotificationConditionInfo->push_back(std::exchange(condition, nullptr));
            } else if (name == u"conditions") {
                inConditions = false;
            }
        }
    }
    // An error late in the file discards the items completed before it as well. When the walk was
    // stopped by a rule above, the reader has no error of its own and the fixed text is logged.
    if (stopped || xml.hasError()) {
        list.reset();
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXNotifycationXMLParser::parseErrorOccurred: Fail to analyze "
                                "XML.Error detail:%1,Error Code: %2,Error URL detail: %3")
                     .arg(xml.hasError() ? xml.errorString() : QStringLiteral("reading was stopped"))
                     .arg(int(xml.error()))
                     .arg(path));
    }
    // Comes before the list test because a wrong root leaves the list absent too, and this message
    // names the cause.
    if (!isDownloadFromServer_) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXNotifycationXMLParser::parseXMLFileAtPath:Parse notifycation xml "
                                "file failed: Notifycation Xml file is not from server."));
        return std::nullopt;
    }
    if (!list) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXNotifycationXMLParser::parseXMLFileAtPath:Parse notifycation xml "
                                "file failed: Notifycation xml file parse exception."));
        return std::nullopt;
    }
    checkNotifycationDetail(*list);
    return list;
}

// Edits the list in place: unusable conditions are erased from their item, and an item that fails
// a test is erased from the list. One bad item doesn't affect the others.
void RKXNotifycationXMLParser::checkNotifycationDetail(RKXNotificationList& items) const {
    for (auto it = items.begin(); it != items.end();) {
        RKXNotificationDetail& item = **it;
        const QString id = item.notificationId;
        // Returns false so that a test can log its reason and reject the item in a single return
        // statement.
        auto fail = [&](const QString& message) {
            RKX_ULOG(
                RKX_LOG_ERROR,
                QStringLiteral("Error :RKXNotifycationXMLParser::checkNotifycationDetail: %1").arg(message));
            return false;
        };
        // An empty version counts as not given and passes; only a filled one has to have the right
        // format.
        auto bad = [](const QString& v) { return !v.isEmpty() && !RKXCommon::checkVersionFormat(v); };
        auto valid = [&]() -> bool {
            if (bad(item.strOnlineUpdateVersion))
                return fail(QStringLiteral("The onlineUpdateVersion(%1) of itemID(%2) is invalid.")
                                .arg(item.strOnlineUpdateVersion, id));
            if (id.isNull()) return fail(QStringLiteral("The itemID is null."));
            if (item.title.isNull()) return fail(QStringLiteral("The title of itemID(%1) is null.").arg(id));
            if (item.linkAddress.isNull())
                return fail(QStringLiteral("The link of itemID(%1) is null.").arg(id));
            if (item.description.isNull())
                return fail(QStringLiteral("The description of itemID(%1) is null.").arg(id));
            if (!item.pubDate.isValid())
                return fail(QStringLiteral("The gmt_pubDate of itemID(%1) is null.").arg(id));
            if (item.arrNotificationConditionInfo) {
                auto& conditions = *item.arrNotificationConditionInfo;
                for (size_t i = 0; i < conditions.size();) {
                    const RKXNotificationConditionInfo& c = *conditions[i];
                    if (!c.appConditionInfo && !c.localConditionInfo && !c.serialConditionInfo) {
                        RKX_ULOG(
                            RKX_LOG_INFORMATION,
                            QStringLiteral("Info :RKXNotifycationXMLParser::checkNotifycationDetail: The "
                                           "condition(No%1) Of itemID(%2)is null.")
                                .arg(i + 1)
                                .arg(id));
                        conditions.erase(conditions.begin() + qsizetype(i));
                        // The erase may have destroyed the object c refers to, so c must not be
                        // used again. i isn't advanced because the next condition now has this
                        // index.
                        continue;
                    }
                    // A wrong version limit rejects the whole item, not just this condition, even
                    // if its other conditions are usable.
                    if (c.appConditionInfo && (bad(c.appConditionInfo->targetMinVersion) ||
                                               bad(c.appConditionInfo->targetMaxVersion)))
                        return fail(QStringLiteral(
                                        "The version of the application condition of itemID(%1) is invalid.")
                                        .arg(id));
                    ++i;
                }
            }
            // Has to follow the loop, which may have emptied the list: an item with two conditions
            // that both lack content loses both there and is dropped here. Missing conditions
            // therefore never mean that an item suits everyone.
            if (!item.arrNotificationConditionInfo || item.arrNotificationConditionInfo->empty()) {
                RKX_ULOG(RKX_LOG_INFORMATION,
                         QStringLiteral("Info :RKXNotifycationXMLParser::checkNotifycationDetail: The "
                                        "condition Of itemID(%1)is null.")
                             .arg(id));
                return false;
            }
            return true;
        };
        if (valid())
            ++it;
        else
            it = items.erase(it);
    }
}
