// The AI profile of the template catalogue and the daemon's add-AI-profile window flag.
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/strings/LocalizedString.h"

#include <QFile>
#include <QUuid>

namespace qv::profiles {

namespace {

// The type selects the group, in the state as well as in the file; the ID then selects one
// template inside that group.
constexpr qint64 kAITemplateType = 6, kAITemplateID = 52;

// The AI group's templates of the built-in file; none when it cannot be read.
QList<QVTemplate> fileTemplates(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QVLOG_ERROR("getAIProfile(): cannot read %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    // Only an unreadable file and a root that is no dictionary are logged. Wrong shapes further
    // down give an empty list without a message.
    const QVariant root = qv::plist::fromPlistData(file.readAll());
    if (root.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("getAIProfile(): %s is not a property list dictionary", qPrintable(path));
        return {};
    }
    const QVariant types = root.toMap().value(QStringLiteral("TemplateTypes"));
    if (types.typeId() != QMetaType::QVariantList) return {};
    for (const QVariant& t : types.toList()) {
        // An entry that is no dictionary ends the search with nothing, even if the AI group would
        // follow it. A dictionary of another type is just skipped, and the first group of the
        // wanted type is the one used.
        if (t.typeId() != QMetaType::QVariantMap) return {};
        const QVariantMap type = t.toMap();
        const QVariant kind = type.value(QStringLiteral("Type"));
        if (!qv::plist::variantIsInteger(kind) || kind.toLongLong() != kAITemplateType) continue;
        const QVariant list = type.value(QStringLiteral("Templates"));
        if (list.typeId() != QMetaType::QVariantList) return {};
        QList<QVTemplate> templates;
        for (const QVariant& item : list.toList()) {
            // One malformed template discards those already read, so the caller gets the complete
            // group or none of it.
            if (item.typeId() != QMetaType::QVariantMap) return {};
            templates << QVTemplate().load(item.toMap());
        }
        return templates;
    }
    return {};
}

} // namespace

// An empty title means there is nothing to switch: the display object has no destination, or its
// profile type is neither a cloud service nor a folder.
QString QVProfileCommon::getSwitchTitle(const QVDisplayObject& displayObject) {
    if (!displayObject.Destination) return {};
    QString service;
    switch (NSProfileMethods::distinguishProfileType(displayObject)) {
    case QVDestination::Destination_Service:
    case QVDestination::Destination_QVCloud:
        service = QStringLiteral("Quvindra Cloud");
        break;
    case QVDestination::Destination_Folder:
        service = QStringLiteral("Quvindra Zove");
        break;
    default:
        return {};
    }
    // The localized text carries a "%@" placeholder, which QString::arg() does not know, so it is
    // replaced as plain text.
    return qv::strings::localizedString("IDS_Title_SwitchAI").replace(QLatin1String("%@"), service);
}

QString QVProfileCommon::builtInTemplateFile() {
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::resourceDir("QvhResident"), "Template.plist"));
}

// Builds a new profile from the AI template in four steps: find the template, convert it for the
// device type, give it an ID of its own, and enter the user. The template groups in the state take
// precedence, and the file is read only when the state has no readable groups. Groups without the
// AI type do not lead to the file.
QVProfile QVProfileCommon::getAIProfile(const StateTree& state, const QString& templateFile,
                                        qint64 firstDeviceType) {
    QList<QVTemplate> templates;
    const auto slice = getCommonState(state);
    const auto groups =
        slice ? templateGroupsFrom(slice->value(QLatin1String(COMMON_KEY_TEMPLATES))) : std::nullopt;
    if (groups) {
        for (const QVTemplateType& g : *groups)
            if (g.type == kAITemplateType) {
                templates = g.Templates;
                break;
            }
    } else {
        templates = fileTemplates(templateFile);
    }
    // Stays default-constructed when no template has the ID, and the steps below then work on that
    // blank template.
    QVTemplate chosen;
    for (const QVTemplate& t : templates)
        if (t.TemplateID == kAITemplateID) {
            chosen = t;
            break;
        }
    QVProfile profile = chosen.Profile;
    NSProfileMethods& engine = NSProfileMethods::shared();
    const auto display = engine.template2DisplayObject(firstDeviceType, chosen, kAITemplateType);
    if (display) {
        if (!display->ProfileID) display->ProfileID = ControlPtr::create();
        // The ID is new on each call: 32 hexadecimal digits in upper case, without braces or
        // hyphens. It is set before the conversion below so that the display object carries it
        // into the profile.
        display->ProfileID->strValue = QUuid::createUuid().toString(QUuid::Id128).toUpper();
        engine.DisplayObject2ProfileST(*display, profile);
    }
    // Done after the conversion, so the user fields from the common settings replace whatever the
    // profile held. Without common settings they stay as they were.
    if (const auto common = getCommonData(state)) {
        profile.UserName = common->UserName;
        profile.UserID = common->UserID;
        profile.UserColor = common->UserColor;
    }
    return profile;
}

QVProfile QVProfileCommon::getAIProfile() {
    return getAIProfile(currentState(), builtInTemplateFile(), getFirstDeviceType());
}

// Reads the flag from the daemon's own defaults domain, not the caller's. A missing or non-integer
// value gives -1, which keeps it apart from a stored 0.
qint64 QVProfileCommon::getCurrentShowAddAIProfileWindow() {
    const qv::Defaults daemon(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QvhResident"));
    const QVariant value = daemon.value(QStringLiteral("isShowAddAIProfileWindow"));
    return qv::plist::variantIsInteger(value) ? value.toLongLong() : -1;
}

} // namespace qv::profiles
