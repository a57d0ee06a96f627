/*
 * Ties the members of three application records to their names through field tables, and gives the
 * display object its construction, comparison, copying and icon lookup. Each `fields()` call hands
 * out a reference to one table per record type, so the tables are the shared state here and stay
 * constant after they are built. The display object has no table in this code: its members are set
 * by one long constructor and compared one by one.
 */
#include "qv/profiles/Applications.h"

#include <QFileInfo>

namespace qv::profiles {

const QVCustomApplication::FieldTable& QVCustomApplication::fields() {
    using R = QVCustomApplication;
    // Being a function-local static, the table is built on the first call, with initialization
    // that C++ guarantees to be thread-safe. Code running during static initialization can
    // therefore call this without depending on the order of source files.
    static const FieldTable table{
        field<&R::ApplicationName>("ApplicationName", "Application Name"),
        field<&R::ApplicationLocation>("ApplicationLocation", "Application Location"),
        field<&R::ApplicationDescription>("ApplicationDescription", "Application Description"),
        field<&R::ApplicationCommand>("ApplicationCommand", "Application Command"),
        field<&R::SupportFormat>("SupportFormat", "Support Format"),
    };
    return table;
}

const QVExtApplication::FieldTable& QVExtApplication::fields() {
    using R = QVExtApplication;
    static const FieldTable table{
        field<&R::ApplicationType>("ApplicationType", "Application Type"),
        field<&R::ApplicationBundle>("ApplicationBundle", "Application Bundle"),
        field<&R::ApplicationCommand>("ApplicationCommand", "Application Command"),
        field<&R::ApplicationLocation>("ApplicationLocation", "Application Location"),
        field<&R::ApplicationPlistLocation>("ApplicationPlistLocation", "Application Plist Location"),
        field<&R::ApplicationPlistInstallLocation>("ApplicationPlistInstallLocation",
                                                   "Application Plist Install Location"),
    };
    return table;
}

const QVPredefineApplication::FieldTable& QVPredefineApplication::fields() {
    using R = QVPredefineApplication;
    // The alias `R` decides which record a row binds to, so a row that looks the same as one in
    // another table still points at this record's own member.
    static const FieldTable table{
        field<&R::ApplicationName>("ApplicationName", "Application Name"),
        field<&R::ApplicationCommand>("ApplicationCommand", "Application Command"),
        field<&R::ApplicationLocation>("ApplicationLocation", "Application Location"),
    };
    return table;
}

// Neighbouring parameters often share a type, so two swapped arguments still compile. Strings are
// taken by value and moved, which spares a second copy for temporaries.
QVDisplayAppObject::QVDisplayAppObject(qint64 applicationType, QString applicationName,
                                       QString applicationIcon, qint64 applicationCommand,
                                       QString applicationBundle, qint64 supportFormat, qint64 appSetting,
                                       QString applicationLocation, QString applicationPlistLocation,
                                       QString applicationDescription, bool beScanModeSupport_,
                                       qint64 ifVersion, bool bNotRegisterToDazu_)
    : ApplicationType(applicationType), ApplicationName(std::move(applicationName)),
      ApplicationIcon(std::move(applicationIcon)), ApplicationCommand(applicationCommand),
      ApplicationBundle(std::move(applicationBundle)), SupportFormat(supportFormat), AppSetting(appSetting),
      ApplicationLocation(std::move(applicationLocation)),
      ApplicationPlistLocation(std::move(applicationPlistLocation)),
      ApplicationDescription(std::move(applicationDescription)), beScanModeSupport(beScanModeSupport_),
      IFVersion(ifVersion), bNotRegisterToDazu(bNotRegisterToDazu_) {}

// Compares contents rather than addresses; a null `other` is unequal. All thirteen members set by
// the constructor are listed by hand, so a new member takes part only once it is added here.
bool QVDisplayAppObject::isEqual(const QVDisplayAppObject* other) const {
    if (!other) return false;
    return ApplicationType == other->ApplicationType && ApplicationName == other->ApplicationName &&
           ApplicationIcon == other->ApplicationIcon && ApplicationCommand == other->ApplicationCommand &&
           ApplicationBundle == other->ApplicationBundle && SupportFormat == other->SupportFormat &&
           AppSetting == other->AppSetting && ApplicationLocation == other->ApplicationLocation &&
           ApplicationPlistLocation == other->ApplicationPlistLocation &&
           ApplicationDescription == other->ApplicationDescription &&
           beScanModeSupport == other->beScanModeSupport && IFVersion == other->IFVersion &&
           bNotRegisterToDazu == other->bNotRegisterToDazu;
}

QSharedPointer<QVDisplayAppObject> QVDisplayAppObject::copy() const {
    return QSharedPointer<QVDisplayAppObject>::create(*this);
}

// With "/Applications/Foo.app" and "foo" this looks for
// "/Applications/Foo.app/Contents/Resources/foo.icns". The suffix is added only when absent,
// because a bundle may name its icon either way.
QString QVDisplayAppObject::bundleIconPath(const QString& applicationLocation, const QString& iconFileName) {
    // An empty location would otherwise give a path starting at the file system root.
    if (applicationLocation.isEmpty() || iconFileName.isEmpty()) return {};
    QString name = iconFileName;
    if (!name.endsWith(QLatin1String(".icns"))) name += QLatin1String(".icns");
    const QString path = applicationLocation + QLatin1String("/Contents/Resources/") + name;
    // An empty result means no such icon existed at the time of the call.
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace qv::profiles
