/*
 * Turns the list's selected index paths into records and remembers their object IDs, modification
 * dates and process statuses. prepareSelectedFiles and seletedFilesUpdate both feed updateWith,
 * which compares the new values with the remembered ones and posts a metadata notification only
 * when they differ. Data and selection are pulled through callbacks, and a missing data callback
 * reads as an empty selection.
 */
#include "dazu/contentlist/QVHSelectionRecords.h"

#include "ContentValues.h"

#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"

#include <algorithm>

namespace qv::dazu {

// A null argument selects the shared instance, so defaults_ can be used without a test.
QVHSelectionRecords::QVHSelectionRecords(QVHSelectionDefaults* defaults)
    : defaults_(defaults ? defaults : &QVHSelectionDefaults::shared()) {}

bool QVHSelectionRecords::isIndexPathOutOfBounds(const QVHIndexPath& indexPath,
                                                 const QVHGroupedList& dataSource) {
    // The section must be checked first, because the item check indexes with it.
    if (indexPath.section < 0 || indexPath.section >= dataSource.size()) return true;
    return indexPath.item < 0 || indexPath.item >= dataSource[indexPath.section].size();
}

qint64 QVHSelectionRecords::getAllDataCount(const QVHGroupedList& dataSource) {
    qint64 count = 0;
    for (const QVariantList& section : dataSource)
        count += section.size();
    return count;
}

QVariantList QVHSelectionRecords::collect(bool sorted) const {
    if (!getCollectionViewDataSource) return {};
    // Fetched once, so the bounds check and the lookup use the same list.
    const QVHGroupedList data = getCollectionViewDataSource();
    if (data.isEmpty()) return {};
    QList<QVHIndexPath> paths = selectionIndexPaths ? selectionIndexPaths() : QList<QVHIndexPath>();
    if (sorted)
        std::sort(paths.begin(), paths.end(), [](const QVHIndexPath& a, const QVHIndexPath& b) {
            return std::pair(a.section, a.item) < std::pair(b.section, b.item);
        });
    QVariantList files;
    files.reserve(paths.size());
    // Paths outside the data are skipped, so the result can be shorter than the selection.
    for (const QVHIndexPath& path : paths)
        if (!isIndexPathOutOfBounds(path, data)) files << data[path.section][path.item];
    return files;
}

QVariantList QVHSelectionRecords::getSelectedFiles() const {
    return collect(false);
}

QVariantList QVHSelectionRecords::getSortedSelectedFiles() const {
    return collect(true);
}

void QVHSelectionRecords::prepareSelectedFiles(bool bUpdateSelObjectid) {
    // Empty data leaves the remembered values alone, whereas seletedFilesUpdate would clear them.
    if (!getCollectionViewDataSource || getCollectionViewDataSource().isEmpty()) return;
    updateWith(getSelectedFiles(), bUpdateSelObjectid);
}

void QVHSelectionRecords::seletedFilesUpdate() {
    const QVariantList files = getSelectedFiles();
    updateWith(files, true);
    // Posted after updateWith, so the remembered values are current when observers run. The count
    // is of records found, not of selected paths.
    NotificationCenter::defaultCenter().post(
        QLatin1String(SelectionNotification::updateContentSelState), nullptr,
        {{QLatin1String(SelectionNotification::object),
          QVariantMap{{QLatin1String(SelectionNotification::selectCount), qint64(files.size())}}}});
}

void QVHSelectionRecords::updateWith(const QVariantList& arrSelectedFiles, bool bUpdateSelObjectid) {
    // Each exchange saves the old list and empties the member for refilling.
    const QStringList oldIds = std::exchange(selCommonContentsObjectIDs, {});
    const QList<QDateTime> oldDates = std::exchange(arrModifiedDates, {});
    const QList<qint64> oldStatuses = std::exchange(arrProcessStatuss, {});

    // A record missing a field adds nothing to that list, so positions in the three lists need not
    // correspond.
    for (const QVariant& entry : arrSelectedFiles) {
        const QVariantMap content = entry.toMap();
        if (auto id = values::objectIdOf(entry)) selCommonContentsObjectIDs << *id;
        const QVariant date = content.value(QLatin1String(db::ItemKey::Text::modifiedDateKey));
        if (date.typeId() == QMetaType::QDateTime) arrModifiedDates << date.toDateTime();
        if (auto status = values::integerOf(content, db::ItemKey::Text::processStatusKey))
            arrProcessStatuss << *status;
    }
    if (bUpdateSelObjectid)
        defaults_->setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), selCommonContentsObjectIDs);

    auto& center = NotificationCenter::defaultCenter();
    const QVariantMap metaInfo{{QLatin1String(SelectionNotification::object), arrSelectedFiles}};
    // The comparison respects order: the same IDs in another order count as a new selection and
    // also close the tag view.
    if (oldIds == selCommonContentsObjectIDs) {
        if (oldDates != arrModifiedDates || oldStatuses != arrProcessStatuss)
            center.post(QLatin1String(SelectionNotification::MetaViewUpdate), this, metaInfo);
    } else {
        center.post(QLatin1String(SelectionNotification::MetaViewUpdate), this, metaInfo);
        if (isTagViewShow)
            center.post(QLatin1String(SelectionNotification::CloseLabelTokenNotification), this);
        isTagViewShow = false;
    }
    // These run on each update, even when nothing was posted.
    if (setTitleTextFieldState) setTitleTextFieldState();
    if (updateTogglePreview) updateTogglePreview();
}

// Keeps the IDs, so updating the same selection again finds its dates or statuses changed and
// posts MetaViewUpdate.
void QVHSelectionRecords::removeSelectedFilesModifiedDatesRecords() {
    arrModifiedDates.clear();
    arrProcessStatuss.clear();
}

} // namespace qv::dazu
