#pragma once

// The custom application windows' use of the profile rules' application lists, kept in a file of
// its own: the rules bring their own error record, which the message windows define again.

#include "qv/profiles/Applications.h"
#include "qv/profiles/ControlModel.h"

namespace qv::preferences {

// The rows of the stored custom applications: those installed and numbered 100 to 199, in order.
qv::profiles::DisplayAppList customApplicationRows(const QList<qv::profiles::QVCustomApplication>& apps);
// The records to store of the rows.
QList<qv::profiles::QVCustomApplication> customApplicationRecords(const qv::profiles::DisplayAppList& rows);
// The icon file of the application installed at `location`; empty without one.
QString installedApplicationIcon(const QString& location);

} // namespace qv::preferences
