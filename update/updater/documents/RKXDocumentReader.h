#pragma once

// What the service's document readers share: reading the saved file (size-capped), the reader's
// settings (no namespaces, no document type, no outside entities) and the text collected since the
// last start tag.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <QXmlStreamReader>

class RKXDocumentText {
public:
    void clear() {
        text_.clear();
        seen_ = false;
    }
    void append(QStringView text) {
        text_ += text;
        seen_ = true;
    }
    // Null when no text was collected ("nil").
    QString value() const { return seen_ && !text_.isEmpty() ? text_ : QString(); }

private:
    QString text_;
    bool seen_ = false;
};

// The whole file, or empty when it is missing, unreadable or larger than a document can be.
QByteArray RKXReadDocumentFile(const QString& path);
// An attribute, or null when absent.
QString RKXAttribute(const QXmlStreamAttributes& attributes, const char* name);
QVariantMap RKXAttributeCopy(const QXmlStreamAttributes& attributes);
