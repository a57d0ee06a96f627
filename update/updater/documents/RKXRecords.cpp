/*
 * Supplies the helpers the document parsers share: choosing a language copy, reading dates, files
 * and attributes, and building the update list's tree. A parser gathers the copies of an element,
 * then asks for the one that fits the user's document language. A null or empty result means "not
 * there", and nothing here keeps state between calls.
 */
#include "RKXRecords.h"

#include "update/common/RKXCommon.h"

#include <QTimeZone>

QString RKXDocumentLanguage(const QString& preferred) {
    // The documents use the web pages' codes, without Indonesian and Malay.
    const QString code = RKXCommon::getLocalLanguageForURL(preferred);
    // A null code makes RKXPriorityObject skip the language match and take the first copy without
    // "lang".
    if (code == u"id" || code == u"ms") return {};
    return code;
}

QString RKXDocumentLanguage() {
    return RKXDocumentLanguage(RKXCommon::firstPreferredLanguage());
}

std::optional<QVariantMap> RKXPriorityObject(const RKXLanguageCopies& copies,
                                             const QString& documentLanguage) {
    if (!documentLanguage.isEmpty())
        for (const QVariantMap& copy : copies)
            if (copy.value(QStringLiteral("lang")).toString() == documentLanguage) return copy;
    for (const QVariantMap& copy : copies)
        if (!copy.contains(QStringLiteral("lang"))) return copy;
    return std::nullopt;
}

QDateTime RKXDocumentDate(const QString& text) {
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    if (!read.isValid()) return {};
    // The date and time are taken over digit for digit and labelled UTC, so "2020/01/02 03:04:05"
    // means 03:04:05 UTC whatever the computer's time zone.
    return QDateTime(read.date(), read.time(), QTimeZone::utc());
}

// ---- document reading -----------------------------------------------------------------------------

#include "RKXDocumentReader.h"

#include <QFile>

QByteArray RKXReadDocumentFile(const QString& path) {
    constexpr qint64 kMaxDocumentBytes = 16 * 1024 * 1024;
    QFile file(path);
    // An unopened or oversized file gives the same empty bytes as an empty one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) return {};
    return file.readAll();
}

QString RKXAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    const QString key = QString::fromLatin1(name);
    return attributes.hasAttribute(key) ? attributes.value(key).toString() : QString();
}

QVariantMap RKXAttributeCopy(const QXmlStreamAttributes& attributes) {
    QVariantMap copy;
    for (const QXmlStreamAttribute& a : attributes)
        copy.insert(a.qualifiedName().toString(), a.value().toString());
    return copy;
}

RKXTreeNode RKXTreeNodeFromGroup(const RKXTreeGroup& group) {
    RKXTreeNode node{RKXNodeData::nodeDataWithName(group.name), {}, nullptr};
    for (const auto& child : group.children) {
        if (const auto* sub = std::get_if<RKXTreeGroup>(&child)) {
            node.children.push_back(RKXTreeNodeFromGroup(*sub));
        } else if (const auto& item = std::get<std::shared_ptr<RKXUpdateDetail>>(child)) {
            // Leaves carry an empty name and container false; a null item pointer adds no node.
            node.children.push_back(RKXTreeNode{RKXNodeData{QStringLiteral(""), item, false}, {}, nullptr});
        }
    }
    return node;
}
