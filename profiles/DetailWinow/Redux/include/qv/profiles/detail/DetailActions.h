#pragma once

// The actions of the detail-settings slice ("DetailWindow") and the payload each one carries.

#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/QVEnumBase.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"

#include <QMetaType>

#include <optional>

namespace qv::profiles {

inline const QString kDetailWindowSlice = QStringLiteral("DetailWindow");

// The payloads. A display object is always given; a payload without one is of no action's shape.
struct DetailActionChange {
    QSharedPointer<QVDisplayObject> object;
    QVControlID control = QVControlID::kProfileID;
    qint64 docType = 0;
    QSharedPointer<QVDisplayObject> previous; // required in the payload, may be null
};
struct DetailEScanChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 docType = 0;
};
struct DetailSheetWndClose {
    qint64 sheetWndID = 0;
    QSharedPointer<QVDisplayObject> object;
    bool confirmed = false;
};
struct DetailDoctypeChange {
    qint64 docType = 0;
    QSharedPointer<QVDisplayObject> object;
};
struct DetailOspreyActionChange {
    QSharedPointer<QVDisplayObject> object;
    QVControlID control = QVControlID::kProfileID;
};
struct DetailColorModeChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 docType = 0;
    qint64 value = 0;
    QVControlID control = QVControlID::kProfileID;
};
struct DetailErrorChange {
    bool accepted = false;
    QSharedPointer<QVDisplayObject> object;
    bool toDocument = false;
};
struct DetailTypFNCustomFormatChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 docType = 0;
};
struct DetailTypFNUseItemChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 docType = 0;
    qint64 changeKind = 0;
    QList<UIInfo> oldItems;
};
struct DetailLanguageError {
    bool accepted = false;
    QSharedPointer<QVDisplayObject> object;
};
struct DetailReceiptValueChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 value = 0;
    QVControlID control = QVControlID::kProfileID;
};
// DigitsChange and UseFileNameDigitsChange.
struct DetailDigitsChange {
    QSharedPointer<QVDisplayObject> object;
    qint64 docType = 0;
    qint64 value = 0;
};

// The action types are the vocabulary's DetailProfileActionTypes (rawString / fromRawString).

// An action of the slice: the type's raw string, the payload, no meta, no error, "DetailWindow".
qv::redux::ActionPtr makeDetailAction(DetailProfileActionTypes type, const QVariant& payload);
template <class P> qv::redux::ActionPtr makeDetailAction(DetailProfileActionTypes type, const P& payload) {
    return makeDetailAction(type, QVariant::fromValue(payload));
}

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::DetailActionChange)
Q_DECLARE_METATYPE(qv::profiles::DetailEScanChange)
Q_DECLARE_METATYPE(qv::profiles::DetailSheetWndClose)
Q_DECLARE_METATYPE(qv::profiles::DetailDoctypeChange)
Q_DECLARE_METATYPE(qv::profiles::DetailOspreyActionChange)
Q_DECLARE_METATYPE(qv::profiles::DetailColorModeChange)
Q_DECLARE_METATYPE(qv::profiles::DetailErrorChange)
Q_DECLARE_METATYPE(qv::profiles::DetailTypFNCustomFormatChange)
Q_DECLARE_METATYPE(qv::profiles::DetailTypFNUseItemChange)
Q_DECLARE_METATYPE(qv::profiles::DetailLanguageError)
Q_DECLARE_METATYPE(qv::profiles::DetailReceiptValueChange)
Q_DECLARE_METATYPE(qv::profiles::DetailDigitsChange)
