// What the controllers do with the requests of their items: the favourite toggle and the modes the
// rows are filled with.
#include "dazu/contentlist/QVHCollectionViewCtl.h"

#include "QVReduxKit/SharedStore.h"
#include "dazu/state/FileActions.h"

namespace qv::dazu {

const QVHSummaryViewModes& QVHCollectionViewCtl::itemModes() {
    if (itemModesGeneration_ != generation_) {
        itemModes_ = QVHSummaryViewModes::current();
        itemModes_.isDataSync = env_.isDataSync && env_.isDataSync();
        if (env_.localize) itemModes_.localize = env_.localize;
        itemModesGeneration_ = generation_;
    }
    return itemModes_;
}

void QVHCollectionViewCtl::requestFavourite(const collectionItemFavoriteKey& key) {
    // The reload of the reply refreshes the items of the recorded ids only.
    _arrFavoriteObjectID << key.objectId;
    if (onFavourite) {
        onFavourite(key);
        return;
    }
    if (const auto store = redux::QVStore::shared())
        store->dispatch(QVFileActionCreator::favorite({key.objectId}, !key.bFavorite));
}

} // namespace qv::dazu
