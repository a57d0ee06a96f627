/*
 * Bridges the custom application windows and the shared profile rules: stored records become
 * display rows, rows become records again, and an icon is found by converting a temporary record
 * that holds just a location and reading the resulting row's icon.
 */
#include "CustomAppLists.h"

#include "qv/profiles/ProfileMethods.h"

namespace qv::preferences {

qv::profiles::DisplayAppList customApplicationRows(const QList<qv::profiles::QVCustomApplication>& apps) {
    return qv::profiles::NSProfileMethods::shared().AppListAll2DisplayAppObject({}, apps, {}, false, {}, {});
}

QList<qv::profiles::QVCustomApplication> customApplicationRecords(const qv::profiles::DisplayAppList& rows) {
    return qv::profiles::NSProfileMethods::displayAppObject2CustomApplication(rows);
}

QString installedApplicationIcon(const QString& location) {
    qv::profiles::QVCustomApplication app;
    app.ApplicationLocation = location;
    return qv::profiles::NSProfileMethods::shared().cusApp2DisplayAppObject(app)->ApplicationIcon;
}

} // namespace qv::preferences
