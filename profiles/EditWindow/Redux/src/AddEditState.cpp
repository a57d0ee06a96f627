/*
 * Builds, compares and gives keyed access to the records behind the edit and add profile windows.
 * Writes for both records pass through one setter template, which takes four common keys and
 * checks the exact type of the value; a refused write is logged and leaves the record as it was.
 * Reads cover more keys than writes and answer nullopt for an unknown one. Equality compares
 * display objects by content and leaves uiError out, so an error by itself does not make two
 * records differ.
 */
#include "qv/profiles/edit/AddEditState.h"

#include "QVLog/QVLog.h"

namespace qv::profiles {

namespace {

using ObjectPtr = QSharedPointer<QVDisplayObject>;

// The order is tied to the numeric values of AddEditStateCommonKey, because rawValue and
// addEditStateCommonKey cast between position and enumerator. Reordering one side alone would map
// names to the wrong fields.
const QStringList& commonKeyNames() {
    static const QStringList names{QStringLiteral("qvDisplayObject"), QStringLiteral("nAutoDocType"),
                                   QStringLiteral("bProfileChanged"), QStringLiteral("uiError")};
    return names;
}

// Identical pointers match at once, which also covers two nulls. If just one is null the result is
// false, so isEqual runs only when both objects exist.
bool sameObject(const ObjectPtr& a, const ObjectPtr& b) {
    if (a == b) return true;
    return a && b && a->isEqual(b.get());
}

void rejectKey(const QString& key) {
    qv::logError(__FILE__, "setValue(_:forKey:)", __LINE__,
                 ("Unsupport the key name.[" + key + "]").toStdString());
}
void rejectValue(const QString& key) {
    qv::logError(__FILE__, "setValue(_:forKey:)", __LINE__,
                 ("Unsupport value type for the key name.[" + key + "]").toStdString());
}

// Writes a common field of either record.
template <class S> void setCommon(S& state, const QVariant& value, const QString& key) {
    const auto which = addEditStateCommonKey(key);
    if (!which) return rejectKey(key);
    switch (*which) {
    case AddEditStateCommonKey::qvDisplayObject:
        // A null pointer is refused even when the type is right, so a keyed write cannot leave the
        // record without a display object. The stored pointer shares the object with the caller;
        // nothing is cloned.
        if (value.metaType() != QMetaType::fromType<ObjectPtr>() || !value.value<ObjectPtr>())
            return rejectValue(key);
        state.qvDisplayObject = value.value<ObjectPtr>();
        return;
    case AddEditStateCommonKey::nAutoDocType:
        // Both widths are accepted because a plain literal such as 3 becomes an int inside a
        // QVariant. A string "3" is refused, although toLongLong could convert it.
        if (value.metaType() != QMetaType::fromType<qint64>() &&
            value.metaType() != QMetaType::fromType<int>())
            return rejectValue(key);
        state.nAutoDocType = value.toLongLong();
        return;
    case AddEditStateCommonKey::bProfileChanged:
        if (value.metaType() != QMetaType::fromType<bool>()) return rejectValue(key);
        state.bProfileChanged = value.toBool();
        return;
    case AddEditStateCommonKey::uiError:
        // Without this test a value of another type could come out as a default UIError and wipe
        // the stored error.
        if (value.metaType() != QMetaType::fromType<UIError>()) return rejectValue(key);
        state.uiError = value.value<UIError>();
        return;
    }
}

} // namespace

QString rawValue(AddEditStateCommonKey key) {
    return commonKeyNames().value(static_cast<qsizetype>(key));
}

// The match is exact and case-sensitive. For example, "nAutoDocType" is at position 1 and becomes
// the enumerator with value 1.
std::optional<AddEditStateCommonKey> addEditStateCommonKey(const QString& raw) {
    const qsizetype i = commonKeyNames().indexOf(raw);
    if (i < 0) return std::nullopt;
    return static_cast<AddEditStateCommonKey>(i);
}

EditProfileState freshEditProfileState() {
    EditProfileState e;
    // The form and its copy must be two separate objects. If they shared one, a write into the
    // form would also alter the copy it is compared with.
    e.qvDisplayObject = ObjectPtr::create();
    e.qvDisplayObjectCopy = ObjectPtr::create();
    return e;
}

AddProfileState freshAddProfileState() {
    AddProfileState a;
    a.qvDisplayObject = ObjectPtr::create();
    a.qvDisplayObjectCopy = ObjectPtr::create();
    return a;
}

bool operator==(const EditProfileState& a, const EditProfileState& b) {
    return a.mainProfile == b.mainProfile && sameObject(a.qvDisplayObject, b.qvDisplayObject) &&
           sameObject(a.qvDisplayObjectCopy, b.qvDisplayObjectCopy) && a.nAutoDocType == b.nAutoDocType &&
           a.qvDevice == b.qvDevice && a.qvAllProfiles == b.qvAllProfiles &&
           a.selectProfileID == b.selectProfileID && a.bCreateByUser == b.bCreateByUser &&
           a.bProfileChanged == b.bProfileChanged && a.bWaitControlShow == b.bWaitControlShow &&
           a.bChangeAndSaveProfile == b.bChangeAndSaveProfile && a.bProfileMoved == b.bProfileMoved;
}

bool operator==(const AddProfileState& a, const AddProfileState& b) {
    return sameObject(a.qvDisplayObject, b.qvDisplayObject) && a.nAutoDocType == b.nAutoDocType &&
           a.qvDevice == b.qvDevice && a.selectTemplate == b.selectTemplate &&
           sameObject(a.qvDisplayObjectCopy, b.qvDisplayObjectCopy) && a.qvAllProfiles == b.qvAllProfiles &&
           a.qvSelectProfiles == b.qvSelectProfiles && a.bProfileChanged == b.bProfileChanged;
}

// An unknown key gives nullopt, which differs from a known key whose QVariant holds a null
// pointer. A returned display object is shared with the record, so writing through it changes the
// record too.
std::optional<QVariant> valueForKey(const EditProfileState& s, const QString& key) {
    if (key == u"mainProfile") return QVariant::fromValue(s.mainProfile);
    if (key == u"selectProfileID") return QVariant(s.selectProfileID);
    if (key == u"qvDisplayObject") return QVariant::fromValue(s.qvDisplayObject);
    if (key == u"qvDisplayObjectCopy") return QVariant::fromValue(s.qvDisplayObjectCopy);
    if (key == u"nAutoDocType") return QVariant::fromValue(s.nAutoDocType);
    if (key == u"qvDevice") return QVariant::fromValue(s.qvDevice);
    if (key == u"bCreateByUser") return QVariant(s.bCreateByUser);
    if (key == u"qvAllProfiles") return QVariant::fromValue(s.qvAllProfiles);
    if (key == u"bProfileChanged") return QVariant(s.bProfileChanged);
    if (key == u"bWaitControlShow") return QVariant(s.bWaitControlShow);
    if (key == u"bChangeAndSaveProfile") return QVariant(s.bChangeAndSaveProfile);
    if (key == u"bProfileMoved") return QVariant(s.bProfileMoved);
    if (key == u"uiError") return QVariant::fromValue(s.uiError);
    return std::nullopt;
}

std::optional<QVariant> valueForKey(const AddProfileState& s, const QString& key) {
    if (key == u"qvDisplayObject") return QVariant::fromValue(s.qvDisplayObject);
    if (key == u"nAutoDocType") return QVariant::fromValue(s.nAutoDocType);
    if (key == u"qvDevice") return QVariant::fromValue(s.qvDevice);
    if (key == u"qvDisplayObjectCopy") return QVariant::fromValue(s.qvDisplayObjectCopy);
    if (key == u"selectTemplate") return QVariant::fromValue(s.selectTemplate);
    if (key == u"qvAllProfiles") return QVariant::fromValue(s.qvAllProfiles);
    if (key == u"qvSelectProfiles") return QVariant::fromValue(s.qvSelectProfiles);
    if (key == u"bProfileChanged") return QVariant(s.bProfileChanged);
    if (key == u"uiError") return QVariant::fromValue(s.uiError);
    return std::nullopt;
}

// Being readable does not make a key writable: "selectProfileID" works in valueForKey, but here it
// is logged and the record stays unchanged.
void setValueForKey(EditProfileState& state, const QVariant& value, const QString& key) {
    setCommon(state, value, key);
}
void setValueForKey(AddProfileState& state, const QVariant& value, const QString& key) {
    setCommon(state, value, key);
}

} // namespace qv::profiles
