#pragma once

// The state of one control of the profile, detail and preference windows, shared by reference
// between a display object and the window that applies it.

#include "qv/profiles/Applications.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Config.h"
#include "qv/profiles/QVEnumBase.h"

#include <QSharedPointer>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <variant>

namespace qv::profiles {

using DisplayAppList = QList<QSharedPointer<QVDisplayAppObject>>;

// What a control offers or shows. A dictionary is string-keyed; an array of any other kind is a
// QVariantList of its elements; a custom file-name format is its list of pieces.
using ControlContent =
    std::variant<std::monostate, QString, qint64, QVPageSize, QStringList, QList<qint64>, QList<UIInfo>,
                 DisplayAppList, QVariantMap, QVariantList, QList<CustomName>>;

class ControlModel {
public:
    bool isHidden = false;
    bool isEnable = true;
    qint64 value = 0;
    std::optional<QString> strValue;
    qint64 identifier = 0;
    ControlContent content;
    std::optional<QString> tooltip;
    bool canSave = true;

    ControlModel() = default;
    ControlModel(bool isHidden_, bool isEnable_, qint64 value_, std::optional<QString> strValue_,
                 qint64 identifier_, ControlContent content_, std::optional<QString> tooltip_, bool canSave_);

    bool isEqual(const ControlModel* other) const;
    // A new model with the same values; application objects in the content stay shared.
    QSharedPointer<ControlModel> copy() const;
    QString description() const;

    static bool compareContent(const ControlContent& lhs, const ControlContent& rhs);
    // Same keys and equal values: UIInfo arrays element by element, nested dictionaries by this rule,
    // every other value as the records' compareDict does (a boolean equals the integer 0 or 1).
    static bool compareDict(const QVariantMap& left, const QVariantMap& right);
};

} // namespace qv::profiles
