#pragma once
// The index lists of the content area: the company names and the person names of the business
// cards, and the store names of the receipts, in kana-row, Latin-letter and other sections with
// pinned headers. Choosing a name switches the content area back to the document list and
// searches for the contents that carry it.
//
// Making and showing a list: construct one of the three controllers (its view is the list), ask
// for its data with requestDataSource() (or give replyHandler() to the bus client's metadata-option
// request yourself), and show the widget while "currentIndexListModeTagKey" names it. Its
// collectionView is the key view. The reply handler may run on any thread; everything else runs
// on the GUI thread.

#include "dazu/sidebar/CommonForIndexView.h"
#include "dazu/sidebar/QVHIndexCollectionView.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ContentQuery.h"
#include "QVReduxKit/Store.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace qv::dazu {

namespace IndexListText {
inline constexpr char NoName[] = "IDS_IndexData_NoName_Title";
inline constexpr char OtherSection[] = "IDS_IndexView_SectionTitle_Other";
} // namespace IndexListText

namespace IndexListNotification {
inline constexpr char MetaViewUpdate[] = "MetaViewUpdate";
inline constexpr char AddSearchToken[] = "addSearchToken";
inline constexpr char searchType[] = "searchType";
inline constexpr char searchContent[] = "searchContent";
} // namespace IndexListNotification

// What tells the three lists apart.
struct IndexListKind {
    const char* interfaceFile;
    const char* optionKind; // asked of the registration engine
    const char* searchType; // of the search token
    db::QVContentQueryPredicate (*query)(const QString& text, db::TextSearchOptions options);
};

class QVIndexListVC : public QWidget, public QVHIndexCollectionDataSource {
    Q_OBJECT
public:
    struct Env {
        // The localised text of an IDS_ key; the key itself when none is given.
        std::function<QString(const QString&)> localize;
        // The shared state store; QVStore::shared() when none is given.
        std::function<redux::StorePtr<redux::StateDict>()> store;
    };

    ~QVIndexListVC() override;

    const IndexListKind& kind() const { return kind_; }

    QPointer<QVHIndexCollectionView> collectionView;
    // The entries of the last successful reply, and the sections shown.
    IndexEntries _dataSource;
    IndexSections _arrUIDataSource;

    // The key view of the content area.
    QWidget* keyView() const { return collectionView; }
    // The flattened rows shown (header and name rows), reset once per reload.
    QVHIndexListModel* viewModel() const { return model_; }

    // The entries of a metadata-option reply for `optionKind`: none when the error code is absent,
    // not an integer or not 0, or "METAINFO" or its list is absent or of another type. Entries
    // without a string name are skipped; a reading that is not a string is dropped.
    static std::optional<IndexEntries> entriesFromReply(const QVariantMap& reply, const QString& optionKind);

    // The reply handler for the bus client, callable from any thread: it parses and groups there
    // and hands the result to the GUI thread; a reply for a list that is gone is dropped.
    QVCommunicationClient::MessageHandler replyHandler();
    // Sends the metadata-option request for this list's kind with replyHandler(); returns the
    // request's session id.
    QString requestDataSource(QVCommunicationClient& client,
                              QVCommunicationClient::CommunicateError error = {});

    // Rebuilds the sections from _dataSource and reloads the view 0.02 s later.
    void prepareForReload();
    // Invalidates the collection view's layout.
    Q_INVOKABLE void layoutInvalidate();

    // Data source and delegate of the collection view.
    int numberOfSections(QVHIndexCollectionView* view) const override;
    int numberOfItemsInSection(QVHIndexCollectionView* view, int section) const override;
    QVHIndexItemView* itemForRepresentedObjectAt(QVHIndexCollectionView* view, QVIndexPath path) override;
    QWidget* viewForSupplementaryElement(QVHIndexCollectionView* view, Layout::Kind kind,
                                         QVIndexPath path) override;
    // Choosing a name.
    void didSelectItemsAt(QVHIndexCollectionView* view, const QVIndexPathSet& paths) override;
    // The header's size for a section.
    QSizeF referenceSizeForHeaderInSection(int section) const;

protected:
    QVIndexListVC(const IndexListKind& kind, Env env, QWidget* parent);

    // What the reply handler prepares off the GUI thread.
    struct Prepared {
        IndexEntries entries;
        IndexSections sections;
        QVHIndexListModel::Rows rows;
    };
    // Swaps in the entries, sections and rows of a reply and reloads; the data before is freed off
    // the GUI thread.
    void applyReply(Prepared prepared);
    virtual redux::StorePtr<redux::StateDict> store() const;
    // A name chosen with a store is searched; without one only the defaults and the token happen.
    virtual bool hasStore() const;
    // Dispatches the search of a chosen name; false when the dispatch threw.
    virtual bool dispatchSearch(const db::QVContentQueryPredicate& predicate, searchWhereType whereType);
    QString localized(const char* key) const;

    void showEvent(QShowEvent* event) override;

private:
    void reloadAfterDelay();

    const IndexListKind& kind_;
    Env env_;
    QVHIndexListModel* model_;
    // The rows of the last reply, until the reload shows them.
    std::optional<QVHIndexListModel::Rows> pendingRows_;
};

class QVCompanyListVC : public QVIndexListVC {
    Q_OBJECT
public:
    static const IndexListKind kKind;
    explicit QVCompanyListVC(Env env = {}, QWidget* parent = nullptr);
    // Removes the reducer of the "Companys" slice from the shared store.
    ~QVCompanyListVC() override;
    void setCompanyDataSource(const QVariantMap& reply) { replyHandler()(reply); }
};

class QVPerSonNameListVC : public QVIndexListVC {
    Q_OBJECT
public:
    static const IndexListKind kKind;
    explicit QVPerSonNameListVC(Env env = {}, QWidget* parent = nullptr);
    void setPerSonNameDataSource(const QVariantMap& reply) { replyHandler()(reply); }
};

class QVStoreListVC : public QVIndexListVC {
    Q_OBJECT
public:
    static const IndexListKind kKind;
    explicit QVStoreListVC(Env env = {}, QWidget* parent = nullptr);
    void setVendorDataSource(const QVariantMap& reply) { replyHandler()(reply); }
};

} // namespace qv::dazu
