#pragma once

// The add and edit windows' slices ("AddProfile", "EditProfile"): fresh records, equality and the
// key-value access of the four fields both records have.

#include "qv/profiles/store/WindowStates.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qv::profiles {

inline const QString kEditProfileSlice = QStringLiteral("EditProfile");
inline const QString kAddProfileSlice = QStringLiteral("AddProfile");

// The fields both records have, by the name under which they are read and written.
enum class AddEditStateCommonKey { qvDisplayObject, nAutoDocType, bProfileChanged, uiError };
QString rawValue(AddEditStateCommonKey key);
std::optional<AddEditStateCommonKey> addEditStateCommonKey(const QString& rawValue);

// Records with their initial values: two distinct empty display objects, Document, no scanner.
EditProfileState freshEditProfileState();
AddProfileState freshAddProfileState();

// Display objects compare by content; the pending error takes no part.
bool operator==(const EditProfileState& a, const EditProfileState& b);
bool operator==(const AddProfileState& a, const AddProfileState& b);

// The field named `key`; nothing when no field has that name.
std::optional<QVariant> valueForKey(const EditProfileState& state, const QString& key);
std::optional<QVariant> valueForKey(const AddProfileState& state, const QString& key);

// Writes one of the four common fields. Any other key, or a value of another type, leaves the record
// as it was and logs why.
void setValueForKey(EditProfileState& state, const QVariant& value, const QString& key);
void setValueForKey(AddProfileState& state, const QVariant& value, const QString& key);

} // namespace qv::profiles

Q_DECLARE_METATYPE(QSharedPointer<qv::profiles::QVDisplayObject>)
Q_DECLARE_METATYPE(qv::profiles::UIError)
