#include "qv/profiles/Template.h"

#include "qv/profiles/Vocabulary.h"

namespace qv::profiles {

#define QV_FIELD(R, name) field<&R::name>(#name)

const QVTemplate::FieldTable& QVTemplate::fields() {
    using R = QVTemplate;
    static const FieldTable t{QV_FIELD(R, TemplateID),    QV_FIELD(R, TemplateName),     QV_FIELD(R, Icon),
                              QV_FIELD(R, Explanation),   QV_FIELD(R, ShortDescription), QV_FIELD(R, Profile),
                              QV_FIELD(R, SupportDevice), QV_FIELD(R, SupportRegion)};
    return t;
}

const QVTemplateType::FieldTable& QVTemplateType::fields() {
    using R = QVTemplateType;
    static const FieldTable t{field<&R::type>("type", "Type"), QV_FIELD(R, Name), QV_FIELD(R, Templates)};
    return t;
}

#undef QV_FIELD

namespace {

QVProfile templateProfile() {
    QVProfile p;
    p.ContinueScan = -99;
    return p;
}

constexpr const char* kFallbacks[] = {"defaultName", "defaultExplanation", "defaultShortDescription"};

} // namespace

QVTemplate QVTemplate::load(const QVariantMap& dict) const {
    static const std::map<QString, MemberLoader> members{{"Profile", memberLoader(templateProfile())}};
    QVTemplate copy = loadWithMembers(*this, dict, members);
    // The fallbacks are no keys of the dictionary: an entry under their names is refused.
    for (const char* key : kFallbacks)
        if (auto it = dict.constFind(QLatin1String(key)); it != dict.cend()) copy.setValue(it.value(), key);
    return copy;
}

QVariantMap QVTemplate::toDict() const {
    QVariantMap d = _toDict();
    const std::optional<QString>* fallbacks[] = {&defaultName, &defaultExplanation, &defaultShortDescription};
    for (int i = 0; i < 3; ++i)
        if (*fallbacks[i]) d.insert(QLatin1String(kFallbacks[i]), **fallbacks[i]);
    return d;
}

QString localizedEntry(const QVariantMap& byLanguage, const std::optional<QString>& fallback) {
    const QString key = templateLanguageCode(profileEnvironment().localLanguage());
    const QVariant v = byLanguage.value(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    return fallback.value_or(QString());
}

QString QVTemplate::curTemplateName() const {
    return localizedEntry(TemplateName, defaultName);
}
QString QVTemplate::curExplanation() const {
    return localizedEntry(Explanation, defaultExplanation);
}
QString QVTemplate::curShortDescription() const {
    return localizedEntry(ShortDescription, defaultShortDescription);
}

bool operator==(const QVTemplate& a, const QVTemplate& b) {
    return a.TemplateID == b.TemplateID && compareDictionaries(a.TemplateName, b.TemplateName) &&
           a.Icon == b.Icon && compareDictionaries(a.Explanation, b.Explanation) &&
           compareDictionaries(a.ShortDescription, b.ShortDescription) && a.Profile == b.Profile &&
           a.SupportRegion == b.SupportRegion && a.SupportDevice == b.SupportDevice;
}

QVTemplateType QVTemplateType::load(const QVariantMap& dict) const {
    static const std::map<QString, MemberLoader> members{{"Templates", memberListLoader(QVTemplate())}};
    return loadWithMembers(*this, dict, members);
}

QString QVTemplateType::curName() const {
    return localizedEntry(Name, defaultName);
}

bool operator==(const QVTemplateType& a, const QVTemplateType& b) {
    return a.type == b.type && compareDictionaries(a.Name, b.Name) && a.Templates == b.Templates;
}

} // namespace qv::profiles
