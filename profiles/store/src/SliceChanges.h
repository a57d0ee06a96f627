#pragma once

// One slice of the profile windows' state tree changed in place: the slice is taken out, changed and
// put back when it holds the expected type; a slice of any other type, or none, stays as it is.

#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVReduxKit/Store.h"

#include <QString>
#include <QVariantMap>

namespace qv::profiles::slices {

template <class S, class F>
qv::redux::StateDict modifySlice(qv::redux::StateDict tree, const QString& key, F&& change) {
    auto found = tree.find(key);
    if (found == tree.end() || found->userType() != qMetaTypeId<S>()) return tree;
    S s = found->value<S>();
    change(s);
    *found = QVariant::fromValue(s);
    return tree;
}

// The common slice, a dictionary.
template <class F> qv::redux::StateDict modifyCommon(qv::redux::StateDict tree, F&& change) {
    auto found = tree.find(QString::fromLatin1(kProfileCommonKey));
    if (found == tree.end() || found->typeId() != QMetaType::QVariantMap) return tree;
    QVariantMap slice = found->toMap();
    change(slice);
    *found = slice;
    return tree;
}

} // namespace qv::profiles::slices
