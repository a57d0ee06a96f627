#pragma once

// The view model through which the content list follows the main-window store: the contents shown.

#include "QVReduxKit/Store.h"
#include "QVReduxKit/ViewModel.h"

#include <QList>
#include <QVariantMap>

namespace qv::dazu {

template <class S> class QVHFileListDataModel : public redux::QVKVSViewModel<S> {
public:
    QVHFileListDataModel() = default;
    // The contents shown, as the list controller assigns them from its state handler.
    QList<QVariantMap> Files;
};

// The application's instance over the dictionary state.
using QVHFileListDataModelDict = QVHFileListDataModel<redux::StateDict>;

} // namespace qv::dazu
