/*
 * Turns the update document and the install document into lists of software items that have passed
 * their checks. Both go through one reading loop, which keeps the open records and the context
 * flags in a State and branches on the kind of document. Start tags create records, end tags fill
 * them in and attach them to their parents, and the end of an item settles its language copies.
 * After reading, a separate check for each kind drops unusable items, computes display values and
 * normalizes relations. The checks must follow the read, since they rely on null meaning "absent"
 * and rewrite some of the fields they test.
 */
#include "RKXXMLParser.h"

#include "RKXGlobalData.h"
#include "RKXIdentifiers.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>

#include <map>

namespace {

// Larger files are not read at all and are reported like files without data.
constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
// This limit and the next go to formatSize and to both functions that write the size text, so the
// stored size and the shown one follow the same range.
constexpr qint64 kMinSize = 100000;
constexpr qint64 kMaxSize = INT64_C(9999900000);

// A missing attribute gives a null text, which the later checks treat as "not given".
QString attribute(const QXmlStreamAttributes& attributes, const char* name) {
    const QString key = QString::fromLatin1(name);
    return attributes.hasAttribute(key) ? attributes.value(key).toString() : QString();
}

// Keeps all attributes under their written names, so completeItem can later pick "size",
// "installSize", "sha256" or "signature" from the same copy that supplied the text.
QVariantMap attributeCopy(const QXmlStreamAttributes& attributes) {
    QVariantMap copy;
    for (const QXmlStreamAttribute& a : attributes)
        copy.insert(a.qualifiedName().toString(), a.value().toString());
    return copy;
}

// A size attribute read as the user's locale writes numbers.
std::optional<qint64> readNumber(const QString& text) {
    // Null means there was no attribute; it is kept apart from zero, which is a readable number.
    if (text.isNull()) return std::nullopt;
    bool ok = false;
    // Group separators follow the default locale: "2.900" is 2900 under German rules, while under
    // English rules it fails here and is read below as the real number 2.9.
    const qint64 whole = QLocale().toLongLong(text.trimmed(), &ok);
    if (ok) return whole;
    const double real = QLocale().toDouble(text.trimmed(), &ok);
    // A fraction is cut off, so 2.9 becomes 2. The bounds lie just inside the range of qint64,
    // because converting a real number beyond it is undefined; NaN fails both comparisons and is
    // refused too.
    if (ok && real > -9.2e18 && real < 9.2e18) return qint64(real);
    return std::nullopt;
}

// A missing copy and a missing key both give null, so callers needn't test whether a language copy
// was found.
QString value(const std::optional<QVariantMap>& copy, const char* key = "value") {
    if (!copy) return {};
    const QVariant v = copy->value(QString::fromLatin1(key));
    return v.isValid() ? v.toString() : QString();
}

void log(int level, const QString& text) {
    RKX_ULOG(level, text);
}

} // namespace

// Everything one reading needs to remember between tags. The in... flags say which record a
// repeated name such as `item`, `id` or `version` belongs to, and the shared pointers hold records
// whose end tag hasn't come yet. A fresh State is made for each document.
struct RKXXMLParser::State {
    bool updateXML = true;
    // Doubles as the success mark: read() fails when this is unset at the end, while an empty list
    // counts as success.
    std::optional<RKXUpdateList> items;
    std::optional<std::vector<std::shared_ptr<RKXOCRPackConditionInfo>>> ocr;
    std::shared_ptr<RKXUpdateCommonInfo> common;
    std::shared_ptr<RKXUpdateDetail> item;
    std::shared_ptr<RKXRelationInfo> relation, package;
    std::shared_ptr<RKXConditionInfo> condition;
    std::shared_ptr<RKXLocalConditionInfo> local;
    std::shared_ptr<RKXOCRPackConditionInfo> precondition;
    std::map<QString, RKXLanguageCopies> copies; // per multilingual element of the current item
    RKXLanguageCopies licenses, readmes;         // the install document's own
    // Held here rather than in the item until completeItem hands them over, and unset again
    // afterwards so one item's entries don't reach the next.
    std::optional<QStringList> instchkKey, instchkPath;
    QString code, codeValue;
    bool inRelation = false, inPackage = false, inConditions = false, inOcr = false;
    // Unlike inRelation and inPackage, these stay set after the element closes and last until the
    // item is complete; that is how a category and a package standing one after the other are
    // noticed.
    bool hadRelation = false, hadPackage = false;
    QString text;
    bool textSeen = false;
    bool first = true;
    bool stopped = false;

    // Empty text is turned into null, so `<id></id>` and `<id/>` both count as absent in the
    // checks. Text is not trimmed: spaces around a value are kept.
    QString currentText() const { return textSeen && !text.isEmpty() ? text : QString(); }
    // Only marks the end. The loop sees the mark at its next test, so the code after a call still
    // runs unless it leaves by itself.
    void stop(const QString& message) {
        log(RKX_LOG_ERROR, message);
        stopped = true;
    }
    bool codeValid() const { return code == u"OK01-0001" || code == u"OK01-0002"; }
};

// A language that was set takes precedence, even an empty one, because a flag and not the text
// decides. Otherwise the user's preferred language is used.
QString RKXXMLParser::language() const {
    return languageSet_ ? language_ : RKXDocumentLanguage();
}

// Fills `s` from the file and returns true only when the root element was right and an item list
// exists. The items are still unchecked then; the two public functions run the checks afterwards.
bool RKXXMLParser::read(const QString& path, bool updateXML, State& s) {
    const QString kind = updateXML ? QStringLiteral("update") : QStringLiteral("install");
    const QString entry =
        updateXML ? QStringLiteral("parseXMLFileAtPath") : QStringLiteral("parseXMLInstallFileAtPath");
    log(RKX_LOG_INFORMATION,
        QStringLiteral("Info:RKXXMLParser::%1: Parse %2 XML File start.Update xml file path is (%3)")
            .arg(entry, kind, path));
    if (!QFileInfo::exists(path)) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXXMLParser::%1:Parse %2 xml file failed: Update Xml file is not "
                           "Exists.")
                .arg(entry, kind));
        return false;
    }
    QFile file(path);
    QByteArray data;
    // A file that can't be opened, is too large or is empty leaves `data` empty, and all three end
    // in the same message below.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxDocumentBytes) data = file.readAll();
    if (data.isEmpty()) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXXMLParser::%1:Parse %2 xml file failed: Update Xml file has no data.")
                .arg(entry, kind));
        return false;
    }
    s.updateXML = updateXML;
    // Set to true again only by the expected root element, and tested after the loop.
    isDownloadFromServer_ = false;

    QXmlStreamReader xml(data);
    // The element names below are compared as written, so prefixes must not be split off or
    // demanded to be declared.
    xml.setNamespaceProcessing(false);
    const QString lang = language();
    // `moduleJP` is tested apart from this list because it belongs to the update document alone.
    // The install document's `license` and `readme` are handled before the list is consulted,
    // since there they belong to the document and not to an item.
    const QStringList multilingual =
        updateXML ? QStringList{"title", "link", "description", "license", "module"}
                  : QStringList{"title", "link", "description", "license", "readme", "module"};
    // For an element whose parent record was never opened. Such a document has the wrong
    // structure, so reading stops instead of dropping the value.
    auto absent = [&](const QString& element, const char* record) {
        s.stop(QStringLiteral("Error:RKXXMLParser::didEndElement:<%1> has no %2 to fill.")
                   .arg(element, QLatin1String(record)));
    };
    // Runs at the end tag of a software item, once all its copies are known. It picks one copy per
    // element, moves the values into the item, appends the item to the list and clears the
    // per-item state.
    auto completeItem = [&] {
        RKXUpdateDetail& item = *s.item;
        auto chosen = [&](const char* name) {
            // Indexing creates an empty list for an element that didn't occur; no copy is found in
            // it, and the field becomes null.
            return RKXPriorityObject(s.copies[QString::fromLatin1(name)], lang);
        };
        item.title = value(chosen("title"));
        item.linkAddress = value(chosen("link"));
        item.description = value(chosen("description"));
        if (updateXML) {
            const auto license = chosen("license");
            item.license = value(license);
            // Comes from the same copy as the license text. It may be set while the text is null,
            // because closeCopy keeps such a license.
            item.apiResultKey = value(license, "apiResultKey");
        }
        const auto module = chosen("module");
        item.moduleURL = value(module);
        // Address, size, hash and signature all come from one chosen copy, so they describe the
        // same module and mustn't be chosen separately.
        item.strSize = value(module, "size");
        item.sha256 = value(module, "sha256");
        item.signature = value(module, "signature");
        // A missing or unreadable size leaves the initial 0, which checkSize refuses later.
        if (const auto n = readNumber(value(module, "installSize"))) item.numInstallSize = *n;
        if (updateXML) {
            const auto moduleJP = chosen("moduleJP");
            item.moduleURLJP = value(moduleJP);
            item.strSizeJP = value(moduleJP, "size");
            item.sha256JP = value(moduleJP, "sha256");
            item.signatureJP = value(moduleJP, "signature");
            if (const auto n = readNumber(value(moduleJP, "installSize"))) item.numInstallSizeJP = *n;
        } else {
            // Without an `instchk` in the item, its own empty lists stay as they are.
            if (s.instchkKey) item.instchkKey = *s.instchkKey;
            if (s.instchkPath) item.instchkPath = *s.instchkPath;
            s.instchkKey.reset();
            s.instchkPath.reset();
        }
        item.isFromUpdateXML = updateXML;
        // The item closed before `update` or a valid `return_info` opened the list.
        if (!s.items) {
            absent(QStringLiteral("item"), "item list");
            return;
        }
        s.items->push_back(s.item);
        // Copies and marks belong to one item. If they stayed, the next item could show this one's
        // texts, or be refused for having both a category and a package.
        s.copies.clear();
        s.item.reset();
        s.hadRelation = s.hadPackage = false;
    };
    // The text of the element that ends goes into the last copy of its list.
    auto closeCopy = [&](RKXLanguageCopies& list, bool keepWithApiKey) {
        if (list.empty()) return;
        const QString t = s.currentText();
        if (t.isNull()) {
            // A license may consist of its apiResultKey attribute alone, so that copy survives
            // without text and gets no "value".
            if (keepWithApiKey && list.back().contains(QStringLiteral("apiResultKey"))) return;
            log(RKX_LOG_INFORMATION,
                QStringLiteral("Info:RKXXMLParser::didEndElement: a copy without text is dropped."));
            // Removing it lets the language choice fall through: with an empty French title, a
            // French user gets the title without "lang".
            list.pop_back();
            return;
        }
        list.back().insert(QStringLiteral("value"), t);
    };

    while (!xml.atEnd() && !s.stopped) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Refusing document types keeps a document from bringing its own entity definitions.
        if (token == QXmlStreamReader::DTD) {
            s.stop(QStringLiteral("Error:RKXXMLParser::parse: a document type declaration is not accepted."));
            break;
        }
        if (token == QXmlStreamReader::Characters) {
            // CDATA sections are passed over, so an element whose text stands entirely in CDATA
            // counts as having none.
            if (!xml.isCDATA()) {
                // Text can arrive in pieces, for instance around a comment or a CDATA section, and
                // is joined here.
                s.text += xml.text();
                s.textSeen = true;
            }
            continue;
        }
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            // Clearing happens at start tags alone, so an element without inner elements sees just
            // its own text at its end tag. For elements with children the text may hold leftovers,
            // and their end branches don't use it.
            s.text.clear();
            s.textSeen = false;
            if (s.first) {
                s.first = false;
                // With another root, isDownloadFromServer_ stays false, and the closing test
                // reports the document as not coming from the server.
                if (name != u"quvIndra") {
                    s.stop(QStringLiteral(
                        "Error:RKXXMLParser::didStartElement:The first element is not quvIndra."));
                    break;
                }
                isDownloadFromServer_ = true;
                // The root carries no data of its own, so the branches below start with its
                // children.
                continue;
            }
            // Inside a relation or a package, `version` is the related software's version and must
            // not touch the item's limits.
            const bool top = !s.inRelation && !s.inPackage;
            if (updateXML) {
                if (name == u"update") {
                    s.items.emplace();
                } else if (name == u"item") {
                    // The same tag opens three kinds of record. Inside `category` or `package` it
                    // names related software; elsewhere it starts a software item of the list.
                    if (s.inRelation)
                        s.relation = std::make_shared<RKXRelationInfo>();
                    else if (s.inPackage)
                        s.package = std::make_shared<RKXRelationInfo>();
                    else {
                        s.item = std::make_shared<RKXUpdateDetail>();
                        s.item->onlineUpdateVersion = attribute(attributes, "onlineUpdateVersion");
                    }
                } else if (name == u"version" && top && !s.inOcr) {
                    if (!s.item)
                        absent(name, "item");
                    else {
                        // These limits are attributes and are taken at the start tag; the version
                        // itself is the element's text and arrives with the end tag.
                        s.item->targetVersion = attribute(attributes, "targetMinVersion");
                        s.item->targetMaxVersion = attribute(attributes, "targetMaxVersion");
                    }
                } else if (multilingual.contains(name) || name == u"moduleJP") {
                    if (!s.item)
                        absent(name, "item");
                    else
                        s.copies[name].push_back(attributeCopy(attributes));
                } else if (name == u"category" || name == u"package") {
                    // Both elements open an empty list in the item and set the flag that sends the
                    // following `item`, `id` and `version` tags to it.
                    if (!s.item) {
                        absent(name, "item");
                    } else {
                        if (name == u"category") {
                            s.item->relationTo.emplace();
                            s.inRelation = s.hadRelation = true;
                        } else {
                            s.item->packageTo.emplace();
                            s.inPackage = s.hadPackage = true;
                        }
                        // Tested as soon as the second of the two opens, even if the first is
                        // already closed. The item list is dropped along with it, so the entire
                        // document fails and not just this item.
                        if (s.hadRelation && s.hadPackage) {
                            s.items.reset();
                            s.stop(QStringLiteral("Error:RKXXMLParser::didStartElement:Category and package "
                                                  "both exist in an item."));
                        }
                    }
                } else if (name == u"conditions") {
                    if (!s.item)
                        absent(name, "item");
                    else {
                        // An opened but empty `conditions` leaves an empty list, while an item
                        // without the element keeps none. The checks here don't level this
                        // difference, as they do for relations.
                        s.item->conditions.emplace();
                        s.inConditions = true;
                    }
                } else if (s.inConditions && name == u"condition") {
                    s.condition = std::make_shared<RKXConditionInfo>();
                } else if (s.inConditions && name == u"serial") {
                    if (!s.condition)
                        absent(name, "condition");
                    else
                        s.condition->sOption = attribute(attributes, "option");
                } else if (s.inConditions && name == u"local") {
                    // Kept apart from the condition until its end tag, when its text is known.
                    s.local = std::make_shared<RKXLocalConditionInfo>();
                    s.local->lOption = attribute(attributes, "option");
                } else if (name == u"ocrPack") {
                    // This part belongs to the document, so it needs no open item. While the flag
                    // is set, `id` and `version` fill a precondition.
                    s.ocr.emplace();
                    s.inOcr = true;
                } else if (s.inOcr && name == u"precondition") {
                    s.precondition = std::make_shared<RKXOCRPackConditionInfo>();
                }
            } else {
                if (name == u"return_info") {
                    s.code = attribute(attributes, "code");
                    // A valid code creates the common part and the item list together, so an
                    // install document that has a list also has a common part.
                    if (s.codeValid()) {
                        s.common = std::make_shared<RKXUpdateCommonInfo>();
                        s.items.emplace();
                    } else {
                        s.items.reset();
                        // Nothing after an unknown code is read; with the list unset, read()
                        // returns false.
                        s.stop(QStringLiteral(
                            "Error:RKXXMLParser::didStartElement:When parsing <return_info> element in "
                            "install xml file, Code of ReturnInfo is invalid."));
                    }
                } else if (name == u"item") {
                    if (s.inRelation)
                        s.relation = std::make_shared<RKXRelationInfo>();
                    else {
                        s.item = std::make_shared<RKXUpdateDetail>();
                        s.item->onlineUpdateVersion = attribute(attributes, "onlineUpdateVersion");
                    }
                } else if (name == u"version" && !s.inRelation) {
                    // The install document supplies a lower limit only, and its check accordingly
                    // tests no upper one.
                    if (!s.item)
                        absent(name, "item");
                    else
                        s.item->targetVersion = attribute(attributes, "targetMinVersion");
                } else if (name == u"license" || name == u"readme") {
                    (name == u"license" ? s.licenses : s.readmes).push_back(attributeCopy(attributes));
                } else if (multilingual.contains(name)) {
                    if (!s.item)
                        absent(name, "item");
                    else
                        s.copies[name].push_back(attributeCopy(attributes));
                } else if (name == u"instchk") {
                    // Created only when not there yet, so several `instchk` elements in one item
                    // add to the same two lists.
                    if (!s.instchkKey) s.instchkKey.emplace();
                    if (!s.instchkPath) s.instchkPath.emplace();
                } else if (name == u"category") {
                    if (!s.item)
                        absent(name, "item");
                    else {
                        s.item->relationTo.emplace();
                        s.inRelation = true;
                    }
                }
            }
            continue;
        }
        // Comments, processing instructions and the document's start and end carry nothing to
        // store.
        if (token != QXmlStreamReader::EndElement) continue;

        const QString name = xml.qualifiedName().toString();
        const QString t = s.currentText();
        const bool top = !s.inRelation && !s.inPackage;
        if (updateXML) {
            if (name == u"item") {
                if (s.inRelation) {
                    // The record is moved out and the pointer left null, so a later end tag
                    // without a record of its own is noticed instead of adding this one twice. The
                    // other records are handed over in the same way.
                    if (!s.item || !s.item->relationTo || !s.relation)
                        absent(name, "relation");
                    else
                        s.item->relationTo->push_back(std::exchange(s.relation, nullptr));
                } else if (s.inPackage) {
                    if (!s.item || !s.item->packageTo || !s.package)
                        absent(name, "package");
                    else
                        s.item->packageTo->push_back(std::exchange(s.package, nullptr));
                } else if (!s.item) {
                    absent(name, "item");
                } else {
                    completeItem();
                }
            } else if (name == u"id" || name == u"version") {
                // Selects the field once for relations and packages, which share one type;
                // preconditions have another type and are filled by name below.
                QString RKXRelationInfo::*rel =
                    name == u"id" ? &RKXRelationInfo::bundleID : &RKXRelationInfo::version;
                // The enclosing element is tested before the item, because an item is open during
                // its relations too and would otherwise get their identifier and version.
                if (s.inRelation) {
                    if (!s.relation)
                        absent(name, "relation");
                    else
                        (*s.relation).*rel = t;
                } else if (s.inPackage) {
                    if (!s.package)
                        absent(name, "package");
                    else
                        (*s.package).*rel = t;
                } else if (s.inOcr) {
                    if (!s.precondition)
                        absent(name, "precondition");
                    else if (name == u"id")
                        s.precondition->bundleID = t;
                    else
                        s.precondition->version = t;
                } else if (!s.item) {
                    absent(name, "item");
                } else if (name == u"id") {
                    s.item->bundleID = t;
                } else {
                    s.item->version = t;
                }
            } else if (multilingual.contains(name) || name == u"moduleJP") {
                // Only a license may stay without text, provided it has its apiResultKey.
                if (!s.item)
                    absent(name, "item");
                else
                    closeCopy(s.copies[name], name == u"license");
            } else if (name == u"appPath" || name == u"exclude" || name == u"privacyUrl") {
                if (!s.item)
                    absent(name, "item");
                else if (name == u"appPath")
                    s.item->appPath = t;
                else if (name == u"exclude")
                    s.item->exclude = t;
                else
                    s.item->privacyUrl = t;
            } else if (name == u"gmt_pubDate" || name == u"gmt_delDate") {
                // Unreadable text gives an invalid date, which doesn't stop the reading but makes
                // the check drop the item.
                if (!s.item)
                    absent(name, "item");
                else
                    (name == u"gmt_pubDate" ? s.item->pubDate : s.item->delDate) = RKXDocumentDate(t);
            } else if (name == u"category") {
                // From here `item`, `id` and `version` mean the software item again.
                s.inRelation = false;
            } else if (name == u"package") {
                s.inPackage = false;
            } else if (name == u"conditions") {
                s.inConditions = false;
            } else if (name == u"ocrPack") {
                s.inOcr = false;
            } else if (s.inConditions && name == u"serial") {
                if (!s.condition)
                    absent(name, "condition");
                else
                    s.condition->serial = t;
            } else if (s.inConditions && name == u"local") {
                // Needs an open condition to attach to; a `local` directly under `conditions`
                // stops the reading.
                if (!s.condition || !s.local)
                    absent(name, "condition");
                else {
                    s.local->local = t;
                    s.condition->localConditionInfo = std::exchange(s.local, nullptr);
                }
            } else if (s.inConditions && name == u"condition") {
                if (!s.item || !s.item->conditions || !s.condition)
                    absent(name, "condition list");
                else
                    s.item->conditions->push_back(std::exchange(s.condition, nullptr));
            } else if (name == u"precondition") {
                // A record is created only inside `ocrPack`, so a `precondition` elsewhere has
                // none and stops the reading.
                if (!s.ocr || !s.precondition)
                    absent(name, "precondition list");
                else
                    s.ocr->push_back(std::exchange(s.precondition, nullptr));
            }
            (void)top;
        } else {
            if (name == u"return_info") {
                s.codeValue = t;
                // Code and text must agree: the text has to be exactly "OK", and with OK01-0001
                // the reading simply goes on.
                if (s.codeValue == u"OK" && s.code == u"OK01-0001") {
                    // the items follow
                } else if (s.codeValue == u"OK" && s.code == u"OK01-0002") {
                    // A valid answer without items. Reading stops, but the empty list made at the
                    // start tag is kept, so read() returns true and the caller gets a document
                    // with no items.
                    s.stop(QStringLiteral(
                        "Error:RKXXMLParser::didEndElement:When parsing <return_info> element in "
                        "install file,The returnInfo is OK.But Code of ReturnInfo is "
                        "(OK01-0002).Install xml file abort Parsing."));
                } else {
                    s.items.reset();
                    s.stop(QStringLiteral(
                        "Error:RKXXMLParser::didEndElement:When parsing <return_info> element in "
                        "install file,The ReturnInfo is invalid."));
                }
            } else if (name == u"quvIndra") {
                // The root closes here, with all license and readme copies read. Without
                // `return_info` there is no common part to put them in.
                if (!s.common) {
                    s.items.reset();
                    absent(name, "common part");
                    // Goes back to the loop test, which ends the loop because the reading was
                    // stopped.
                    continue;
                }
                const auto license = RKXPriorityObject(s.licenses, lang);
                if (!license) {
                    // Unsetting the list is what makes this a failure: the code and text are
                    // already valid, so the handling after the loop would keep the items.
                    s.items.reset();
                    s.stop(QStringLiteral(
                        "Error:RKXXMLParser::didEndElement:After parsing <license> element in install "
                        "file.But install xml file has no license."));
                    continue;
                }
                s.common->license = value(license);
                // Unlike the license, the readme may be missing; the text then stays null.
                if (const auto readme = RKXPriorityObject(s.readmes, lang)) s.common->readMe = value(readme);
                s.licenses.clear();
                s.readmes.clear();
            } else if (name == u"auth") {
                if (!s.common) {
                    // As with the license, the stop alone would not discard items once the answer
                    // was OK.
                    s.items.reset();
                    absent(name, "common part");
                } else {
                    s.common->auth = t;
                }
            } else if (name == u"item") {
                if (s.inRelation) {
                    if (!s.item || !s.item->relationTo || !s.relation)
                        absent(name, "relation");
                    else
                        s.item->relationTo->push_back(std::exchange(s.relation, nullptr));
                } else if (!s.item) {
                    absent(name, "item");
                } else {
                    completeItem();
                }
            } else if (name == u"id" || name == u"version") {
                if (s.inRelation) {
                    if (!s.relation)
                        absent(name, "relation");
                    else if (name == u"id")
                        s.relation->bundleID = t;
                    else
                        s.relation->version = t;
                } else if (!s.item) {
                    absent(name, "item");
                } else if (name == u"id") {
                    s.item->bundleID = t;
                } else {
                    s.item->version = t;
                }
            } else if (name == u"appPath" || name == u"exclude") {
                if (!s.item)
                    absent(name, "item");
                else
                    (name == u"appPath" ? s.item->appPath : s.item->exclude) = t;
            } else if (name == u"gmt_pubDate" || name == u"gmt_delDate") {
                if (!s.item)
                    absent(name, "item");
                else
                    (name == u"gmt_pubDate" ? s.item->pubDate : s.item->delDate) = RKXDocumentDate(t);
            } else if (name == u"license" || name == u"readme") {
                // These copies belong to the document, so no item needs to be open, and an empty
                // license is dropped here even with an apiResultKey.
                closeCopy(name == u"license" ? s.licenses : s.readmes, false);
            } else if (multilingual.contains(name)) {
                if (!s.item)
                    absent(name, "item");
                else
                    closeCopy(s.copies[name], false);
            } else if (name == u"instchkkey" || name == u"instchkpath") {
                auto& list = name == u"instchkkey" ? s.instchkKey : s.instchkPath;
                // The lists exist from the start of `instchk` to the end of the item, so such an
                // entry outside that span stops the reading. Entries without text are skipped.
                if (!list)
                    absent(name, "install-check list");
                else if (!t.isNull())
                    list->append(t);
            } else if (name == u"category") {
                s.inRelation = false;
            }
        }
    }

    // An early end means different things for the two documents: the update document is given up
    // as a whole, while the install document may keep what it has, depending on its answer.
    if (s.stopped || xml.hasError()) {
        const QString detail = xml.hasError() ? xml.errorString() : QStringLiteral("reading was stopped");
        if (updateXML) {
            s.items.reset();
            s.ocr.reset();
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXXMLParser::parseErrorOccurred: Fail to analyze update XML.This "
                               "error can not recovery.Error detail:%1.")
                    .arg(detail));
        } else if (s.codeValid() && s.codeValue == u"OK") {
            // The empty answer, and the items read before malformed text, are kept.
        } else if (s.codeValid()) {
            // The code was valid but its text was not "OK", or had not been reached when the error
            // came, so no items may be used.
            s.items.reset();
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXXMLParser::parseErrorOccurred: Fail to analyze install "
                               "XML.ReturnInfo is not OK.Error detail:%1.")
                    .arg(detail));
        } else {
            s.items.reset();
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXXMLParser::parseErrorOccurred: Fail to analyze install XML.Code "
                               "of ReturnInfo is not OK01-0001 and OK01-0002.Or xml file is error.This "
                               "error can not recovery.Error detail:%1.")
                    .arg(detail));
        }
    }
    // Also reached when the XML broke before the first element, since the flag is set by the root
    // element alone.
    if (!isDownloadFromServer_) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXXMLParser::%1:Parse %2 xml file failed: Update Xml file is not from "
                           "server.")
                .arg(entry, kind));
        return false;
    }
    // Covers the refused documents above and also a well-formed one in which `update` or
    // `return_info` never opened a list.
    if (!s.items) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXXMLParser::%1:Parse %2 xml file failed: Update xml file parse "
                           "exception.")
                .arg(entry, kind));
        return false;
    }
    return true;
}

std::optional<RKXUpdateDocument> RKXXMLParser::parseXMLFileAtPath(const QString& path) {
    State s;
    if (!read(path, true, s)) return std::nullopt;
    // A successful read guarantees that the list is set, so it can be moved out without a test.
    RKXUpdateDocument document{std::move(*s.items), std::move(s.ocr)};
    // Works on the list inside the result. It may remove every item, and the document is still
    // returned.
    checkUpdateDetail(document.arrUpdateDetail);
    return document;
}

std::optional<RKXInstallDocument> RKXXMLParser::parseXMLInstallFileAtPath(const QString& path) {
    State s;
    // False selects the install branches in read() and the texts of its messages.
    if (!read(path, false, s)) return std::nullopt;
    RKXInstallDocument document{std::move(*s.items),
                                s.common ? s.common : std::make_shared<RKXUpdateCommonInfo>()};
    checkInstallDetail(document.arrUpdateDetail);
    return document;
}

// ---- checks ---------------------------------------------------------------------------------------

namespace {

QString versionVL(const QString& version) {
    const QStringList parts = version.split(u'.');
    return QStringLiteral("V%1.%2L%3").arg(parts.value(0), parts.value(1), parts.value(2));
}

// Refuses empty paths and those holding a colon or a line feed; whether the path exists isn't
// tested.
bool validAppPath(const QString& path) {
    return !path.isEmpty() && !path.contains(u':') && !path.contains(u'\n');
}

// Removes single relations that lack an identifier or a well-formed version, and keeps the item
// itself. `owner` and `check` serve only the message.
void cleanRelations(std::optional<RKXRelationList>& list, const QString& owner, const char* check) {
    // An absent list becomes an empty one, so an item that passed can be read without asking
    // whether the element occurred.
    if (!list) list.emplace();
    for (auto it = list->begin(); it != list->end();) {
        const RKXRelationInfo& r = **it;
        if (r.bundleID.isNull() || r.version.isNull() || !RKXCommon::checkVersionFormat(r.version)) {
            log(RKX_LOG_ERROR,
                QStringLiteral("Error :RKXXMLParser::%1: A relation of bundleId(%2) is invalid and "
                               "removed.")
                    .arg(QLatin1String(check), owner));
            it = list->erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

bool RKXXMLParser::checkSize(RKXUpdateDetail& item, const char* check) const {
    const QString c = QLatin1String(check);
    if (item.strSize.isNull()) {
        log(RKX_LOG_ERROR, QStringLiteral("Error :RKXXMLParser::%1: The Size of bundleId(%2) is nil.")
                               .arg(c, item.bundleID));
        return false;
    }
    const std::optional<qint64> size = readNumber(item.strSize);
    if (!size) {
        log(RKX_LOG_ERROR, QStringLiteral("Error :RKXXMLParser::%1: The Size of bundleId(%2) is invalid.")
                               .arg(c, item.bundleID));
        return false;
    }
    // Zero is refused as well as negative sizes. A fraction below 1 was already cut to 0 and ends
    // here too.
    if (*size < 1) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error :RKXXMLParser::%1: The Size of bundleId(%2) is negative number.")
                .arg(c, item.bundleID));
        return false;
    }
    // The exact size is kept beside the formatted one, which depends on the limits passed.
    item.numActualSize = *size;
    item.numSize = RKXCommon::formatSize(*size, kMinSize, kMaxSize);
    // The text is made from the formatted number, not the exact one, so it agrees with numSize.
    const QString text = RKXGlobalData::localLanguage() == u"ar"
                             ? RKXCommon::getMBFileSizeForAr(item.numSize, kMinSize, kMaxSize)
                             : RKXCommon::getMBFileSize(item.numSize, kMinSize, kMaxSize);
    QString format =
        RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QStringLiteral("UPDATE_DETAIL_SIZE"));
    // The number replaces "%@", so a localized text lacking it could not show the size, and the
    // plain form is used instead.
    if (!format.contains(u"%@")) format = QStringLiteral("%@ MB");
    item.strSize = format.replace(QStringLiteral("%@"), text);
    // The initial 0 ends up here, so a missing or unreadable installSize also drops the item.
    if (item.numInstallSize < 1) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error :RKXXMLParser::%1: The installSize of bundleId(%2) is negative number.")
                .arg(c, item.bundleID));
        return false;
    }
    return true;
}

// Tests each item of the update document and erases those that fail, leaving the rest in order.
// The first failed test decides and is the one logged.
void RKXXMLParser::checkUpdateDetail(RKXUpdateList& items) const {
    const char* check = "checkUpdateDetail";
    for (auto it = items.begin(); it != items.end();) {
        RKXUpdateDetail& item = **it;
        auto fail = [&](const QString& what) {
            log(RKX_LOG_ERROR, QStringLiteral("Error :RKXXMLParser::checkUpdateDetail: %1").arg(what));
            return false;
        };
        const QString id = item.bundleID;
        // Besides testing, this fills in derived fields as it goes. An item that fails halfway may
        // be partly changed, but it is erased right after.
        auto valid = [&]() -> bool {
            if (id.isNull()) return fail(QStringLiteral("The bundleId is nil."));
            if (item.appPath.isNull())
                return fail(QStringLiteral("The appPath of bundleId(%1) is nil.").arg(id));
            if (!validAppPath(item.appPath)) {
                log(RKX_LOG_ERROR,
                    QStringLiteral("Error:RKXXMLParser::checkUpdateDetail:The appPath is error:%1")
                        .arg(item.appPath));
                return false;
            }
            if (item.title.isNull()) return fail(QStringLiteral("The title of bundleId(%1) is nil.").arg(id));
            if (!RKXCommon::checkVersionFormat(item.version))
                return fail(QStringLiteral("The version of bundleId(%1) is invalid.").arg(id));
            // Must follow the format test, because versionVL splits the text without testing it.
            item.versionVL = versionVL(item.version);
            // The limits are optional: an absent one passes, but one that is given must be well
            // formed.
            for (const QString* v : {&item.onlineUpdateVersion, &item.targetVersion, &item.targetMaxVersion})
                if (!v->isNull() && !RKXCommon::checkVersionFormat(*v))
                    return fail(QStringLiteral("A version limit of bundleId(%1) is invalid.").arg(id));
            if (item.linkAddress.isNull())
                return fail(QStringLiteral("The link of bundleId(%1) is nil.").arg(id));
            if (item.description.isNull())
                return fail(QStringLiteral("The description of bundleId(%1) is nil.").arg(id));
            if (!item.pubDate.isValid())
                return fail(QStringLiteral("The pubDate of bundleId(%1) is nil.").arg(id));
            if (!item.delDate.isValid())
                return fail(QStringLiteral("The delDate of bundleId(%1) is nil.").arg(id));
            // For this one identifier, when bManagerWW_ is false, the values of `moduleJP` replace
            // those of `module`. All five go together, because size, hash and signature must match
            // the file at the address. It has to happen before the tests below, so that they judge
            // the module really used; without a `moduleJP` the address becomes null and the item
            // is dropped.
            if (id == RKXManagerBundleID() && !bManagerWW_) {
                item.moduleURL = item.moduleURLJP;
                item.strSize = item.strSizeJP;
                item.numInstallSize = item.numInstallSizeJP;
                item.sha256 = item.sha256JP;
                item.signature = item.signatureJP;
            }
            if (item.moduleURL.isNull())
                return fail(QStringLiteral("The module of bundleId(%1) is nil.").arg(id));
            // Needs the final strSize and numInstallSize, and so comes after the exchange above.
            if (!checkSize(item, check)) return false;
            // From here on the item stays: bad relations are removed one by one without failing
            // it.
            cleanRelations(item.relationTo, id, check);
            cleanRelations(item.packageTo, id, check);
            // Items start out with true; those that pass leave here with false.
            item.isUpdate = false;
            return true;
        };
        if (valid())
            ++it;
        else
            it = items.erase(it);
    }
}

// The counterpart for the install document. It asks for no link, knows neither an upper version
// limit nor packages, and lets a missing description pass.
void RKXXMLParser::checkInstallDetail(RKXUpdateList& items) const {
    const char* check = "checkInstallDetail";
    for (auto it = items.begin(); it != items.end();) {
        RKXUpdateDetail& item = **it;
        auto fail = [&](const QString& what) {
            log(RKX_LOG_ERROR, QStringLiteral("Error :RKXXMLParser::checkInstallDetail: %1").arg(what));
            return false;
        };
        const QString id = item.bundleID;
        auto valid = [&]() -> bool {
            if (id.isNull()) return fail(QStringLiteral("The bundleId is nil."));
            if (item.appPath.isNull())
                return fail(QStringLiteral("The appPath of bundleId(%1) is nil.").arg(id));
            if (!validAppPath(item.appPath)) {
                log(RKX_LOG_ERROR,
                    QStringLiteral("Error:RKXXMLParser::checkInstallDetail:The appPath is error:%1")
                        .arg(item.appPath));
                return false;
            }
            if (item.title.isNull()) return fail(QStringLiteral("The title of bundleId(%1) is nil.").arg(id));
            if (!RKXCommon::checkVersionFormat(item.version))
                return fail(QStringLiteral("The version of bundleId(%1) is invalid.").arg(id));
            item.versionVL = versionVL(item.version);
            // Only two limits are tested, since the install branch of read() doesn't fill
            // targetMaxVersion.
            for (const QString* v : {&item.onlineUpdateVersion, &item.targetVersion})
                if (!v->isNull() && !RKXCommon::checkVersionFormat(*v))
                    return fail(QStringLiteral("A version limit of bundleId(%1) is invalid.").arg(id));
            if (item.description.isNull()) {
                log(RKX_LOG_INFORMATION,
                    QStringLiteral(
                        "Info:RKXXMLParser::checkInstallDetail: The description of bundleId(%1) is nil.")
                        .arg(id));
                // A single space stands in for the missing text, so the description is neither
                // null nor empty afterwards.
                item.description = QStringLiteral(" ");
            }
            if (!item.pubDate.isValid())
                return fail(QStringLiteral("The pubDate of bundleId(%1) is nil.").arg(id));
            if (!item.delDate.isValid())
                return fail(QStringLiteral("The delDate of bundleId(%1) is nil.").arg(id));
            if (item.moduleURL.isNull())
                return fail(QStringLiteral("The module of bundleId(%1) is nil.").arg(id));
            // Runs after the tests for presence, and rewrites strSize just as it does for the
            // update document.
            if (!checkSize(item, check)) return false;
            // Packages are left alone, because the install branch doesn't read them and packageTo
            // stays unset.
            cleanRelations(item.relationTo, id, check);
            item.isUpdate = false;
            return true;
        };
        // Erasing returns the next item, so the iterator advances by itself only when the item is
        // kept.
        if (valid())
            ++it;
        else
            it = items.erase(it);
    }
}
