#pragma once

// The send-to application entries of the common settings: custom, extension and predefined
// applications, and the display object through which the windows show each of them alike.

#include "qv/profiles/BaseStruct.h"

#include <QObject>
#include <QSharedPointer>

namespace qv::profiles {

// An application the user added by hand.
struct QVCustomApplication : BaseStruct<QVCustomApplication> {
    QString ApplicationName;
    QString ApplicationLocation;
    QString ApplicationDescription;
    qint64 ApplicationCommand = 0;
    qint64 SupportFormat = 0;

    static const FieldTable& fields();
    friend bool operator==(const QVCustomApplication&, const QVCustomApplication&) = default;
};

// An extension application registered with the suite; also the cloud-service entries.
struct QVExtApplication : BaseStruct<QVExtApplication> {
    qint64 ApplicationType = 0;
    QString ApplicationBundle;
    qint64 ApplicationCommand = 0;
    QString ApplicationLocation;
    QString ApplicationPlistLocation;
    QString ApplicationPlistInstallLocation;

    static const FieldTable& fields();
    // The command number takes no part: one application under two commands is one entry.
    friend bool operator==(const QVExtApplication& a, const QVExtApplication& b) {
        return a.ApplicationType == b.ApplicationType && a.ApplicationBundle == b.ApplicationBundle &&
               a.ApplicationLocation == b.ApplicationLocation &&
               a.ApplicationPlistLocation == b.ApplicationPlistLocation &&
               a.ApplicationPlistInstallLocation == b.ApplicationPlistInstallLocation;
    }
};

// A fixed application the suite always offers.
struct QVPredefineApplication : BaseStruct<QVPredefineApplication> {
    QString ApplicationName;
    qint64 ApplicationCommand = 0;
    QString ApplicationLocation;

    static const FieldTable& fields();
    friend bool operator==(const QVPredefineApplication&, const QVPredefineApplication&) = default;
};

// The editable entry the profile and preference windows put into their application lists and menus,
// shared by reference among them.
class QVDisplayAppObject {
public:
    qint64 ApplicationType = 0; // a QVApplicationType code
    QString ApplicationName;
    QString ApplicationIcon; // full path of the icon file, empty when there is none
    qint64 ApplicationCommand = 0;
    QString ApplicationBundle;
    qint64 SupportFormat = 0;
    qint64 AppSetting = 0;
    QString ApplicationLocation;
    QString ApplicationPlistLocation;
    QString ApplicationDescription;
    bool beScanModeSupport = false;
    qint64 IFVersion = 10;
    bool bNotRegisterToDazu = false;

    QVDisplayAppObject() = default;
    QVDisplayAppObject(qint64 applicationType, QString applicationName, QString applicationIcon,
                       qint64 applicationCommand, QString applicationBundle, qint64 supportFormat,
                       qint64 appSetting, QString applicationLocation, QString applicationPlistLocation,
                       QString applicationDescription, bool beScanModeSupport_, qint64 ifVersion,
                       bool bNotRegisterToDazu_);

    bool isEqual(const QVDisplayAppObject* other) const;
    QSharedPointer<QVDisplayAppObject> copy() const;

    // The icon path of an application bundle: <bundle>/Contents/Resources/<icon file>[.icns] when
    // that file exists, else empty.
    static QString bundleIconPath(const QString& applicationLocation, const QString& iconFileName);
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::QVCustomApplication)
Q_DECLARE_METATYPE(qv::profiles::QVExtApplication)
Q_DECLARE_METATYPE(qv::profiles::QVPredefineApplication)
