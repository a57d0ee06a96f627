#pragma once

// Ready-made profiles the user picks when adding one, and their groups.

#include "qv/profiles/Profile.h"

#include <optional>

namespace qv::profiles {

struct QVTemplate : BaseStruct<QVTemplate> {
    qint64 TemplateID = 0;
    QVariantMap TemplateName; // language key -> text
    QString Icon;
    QVariantMap Explanation;
    QVariantMap ShortDescription;
    QVProfile Profile;
    QList<qint64> SupportDevice;
    QStringList SupportRegion;
    // Fallbacks set by code that builds a template; never read from a dictionary.
    std::optional<QString> defaultName, defaultExplanation, defaultShortDescription;

    static const FieldTable& fields();
    static std::vector<const char*> ignoredKeys() { return {"curTemplateName", "curExplanation"}; }
    // The profile starts from its defaults with ContinueScan -99, so a template that does not set it
    // can be told apart.
    QVTemplate load(const QVariantMap& dict) const;
    QVariantMap toDict() const;

    // The text for the interface language, else the fallback, else empty.
    QString curTemplateName() const;
    QString curExplanation() const;
    QString curShortDescription() const;

    friend bool operator==(const QVTemplate& a, const QVTemplate& b);
};

struct QVTemplateType : BaseStruct<QVTemplateType> {
    qint64 type = 0;
    QVariantMap Name;
    QList<QVTemplate> Templates;
    std::optional<QString> defaultName;

    static const FieldTable& fields();
    static std::vector<const char*> ignoredKeys() { return {"curName"}; }
    QVTemplateType load(const QVariantMap& dict) const;
    QString curName() const;
    friend bool operator==(const QVTemplateType& a, const QVTemplateType& b);
};

// The text of a per-language dictionary for the interface language, else `fallback`, else empty.
QString localizedEntry(const QVariantMap& byLanguage, const std::optional<QString>& fallback);

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::QVTemplate)
