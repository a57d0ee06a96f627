#pragma once

// The lists the content area shows, as the area's controller uses them, and the seam that makes
// them. Each list is made once, with the controller, and lives as long as it. Where a list is not
// built yet, a stand-in takes its place that shows a plain view and records what it is given.

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

namespace qv::dazu {

struct QVHListDelta;

// What the area sets on the summary or thumbnail view before it hands it a list; the view reads them
// when it reloads.
struct QVHListPushFlags {
    bool _bModeIsbeChanged = false;
    bool _bUpdateWithSearch = false;
    bool _bUpdateByStartOrAdd = false;
    bool _bMetaUpdate = false;
    bool _bUpdateWithSync = false;
    bool isScanUpdate = false;
    bool bToolBarFavourite = false;
    bool _bToolbarNotice = false;
    QString _strActionType;
    // The places where the list handed over next differs from the one handed over before, when the
    // area found them; the view then need not look for them again.
    std::shared_ptr<const QVHListDelta> delta;
    bool operator==(const QVHListPushFlags&) const = default;
};

// What every list shares: its view in the area and the view that takes the keyboard.
class QVHContentListChild {
public:
    virtual ~QVHContentListChild() = default;
    virtual QWidget* view() = 0;
    virtual QWidget* willBeKeyView() = 0;
};

// The summary and thumbnail views.
class QVHCollectionListChild : public QVHContentListChild {
public:
    // The collection view (first responder, key-downs).
    virtual QWidget* collectionView() = 0;
    virtual void setFlags(const QVHListPushFlags& flags) = 0;
    // Replaces the listed contents; the view reloads.
    virtual void setDataSource(const QVariantList& contents) = 0;
    virtual void displayNofileView(bool isDisplay) = 0;
    // Takes the data-sync "no file" view out of the list.
    virtual void removeNofileForSyncView() = 0;
    virtual void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) = 0;
    // The zoom slider of the thumbnails (none in the summary).
    virtual void setSliderHidden(bool) {}
    // The Recently Opened list takes the open-file history after `numOpenFiles` contents opened.
    virtual void openFileInRecentOpenFolder(const QVariantList& /*recentOpenFileInfos*/,
                                            int /*numOpenFiles*/) {}
};

// The detail list.
class QVHDetailListChild : public QVHContentListChild {
public:
    // The table of the per-document-type controller; null while the list has none.
    virtual QWidget* tableView() = 0;
    virtual void setContentData(const QVariantList& contents, const QString& actionType, bool modechange,
                                bool favoritechange) = 0;
    virtual void displayNofileView(bool isDisplay) = 0;
    virtual void removeNofileForSyncView() = 0;
    virtual void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) = 0;
};

// An index list (companies, person names, stores): filled from the reply of its option request.
class QVHIndexListChild : public QVHContentListChild {
public:
    virtual QWidget* collectionView() = 0;
    virtual void fill(const QVariantMap& reply) = 0;
};

// The cloud-service document list.
class QVHCloudListChild : public QVHContentListChild {
public:
    virtual void setCloudDataSource() = 0;
};

// The three index lists, in the order of the index modes.
enum class QVHIndexListKind { company = 0, personName = 1, store = 2 };

// The seam: the makers of the lists new content areas use.
struct ContentListFactories {
    std::function<std::unique_ptr<QVHCollectionListChild>()> summary, thumbnail;
    std::function<std::unique_ptr<QVHDetailListChild>()> detail;
    std::function<std::unique_ptr<QVHIndexListChild>(QVHIndexListKind)> index;
    std::function<std::unique_ptr<QVHCloudListChild>()> cloud;
};
// The makers in use: the summary and thumbnail collection views, the content table as the detail
// list, the sidebar's index lists, and a stand-in for the cloud list (not built yet).
ContentListFactories& contentListFactories();
// Stand-ins for every list.
ContentListFactories standInListFactories();

// A stand-in list of any kind: a plain view with a focusable inner view, recording each call.
class QVHStandInList : public QVHCollectionListChild {
public:
    explicit QVHStandInList(const QString& name);
    ~QVHStandInList() override;
    QWidget* view() override;
    QWidget* willBeKeyView() override { return inner(); }
    QWidget* collectionView() override { return inner(); }
    void setFlags(const QVHListPushFlags& flags) override { this->flags = flags; }
    void setDataSource(const QVariantList& contents) override;
    // Shows or hides the list's no-file message.
    void displayNofileView(bool isDisplay) override;
    void removeNofileForSyncView() override { ++nofileForSyncRemoved; }
    void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) override { selected << objectIds; }
    void setSliderHidden(bool hidden) override { sliderHidden = hidden; }

    QString name;
    // Every list handed over, with the flags in force when it came.
    QList<QVariantList> dataSources;
    QList<QVHListPushFlags> flagsAtPush;
    QVHListPushFlags flags;
    bool nofileShown = false;
    int nofileForSyncRemoved = 0;
    bool sliderHidden = false;
    QList<QStringList> selected;

protected:
    QWidget* inner();

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> inner_;
    QPointer<QLabel> nofileText_;
};

class QVHStandInDetailList : public QVHDetailListChild {
public:
    QVHStandInDetailList();
    QWidget* view() override { return list.view(); }
    QWidget* willBeKeyView() override { return list.willBeKeyView(); }
    QWidget* tableView() override { return hasTable ? list.collectionView() : nullptr; }
    void setContentData(const QVariantList& contents, const QString& actionType, bool modechange,
                        bool favoritechange) override;
    void displayNofileView(bool isDisplay) override { list.displayNofileView(isDisplay); }
    void removeNofileForSyncView() override { list.removeNofileForSyncView(); }
    void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) override {
        list.selecteFilesAndScrollToSelectedFile(objectIds);
    }
    struct Call {
        QVariantList contents;
        QString actionType;
        bool modechange = false;
        bool favoritechange = false;
    };
    QVHStandInList list{QStringLiteral("detail")};
    QList<Call> calls;
    bool hasTable = true;
};

class QVHStandInIndexList : public QVHIndexListChild {
public:
    explicit QVHStandInIndexList(QVHIndexListKind kind);
    QWidget* view() override { return list.view(); }
    QWidget* willBeKeyView() override { return list.willBeKeyView(); }
    QWidget* collectionView() override { return list.collectionView(); }
    void fill(const QVariantMap& reply) override { fills << reply; }
    QVHIndexListKind kind;
    QVHStandInList list;
    QList<QVariantMap> fills;
};

class QVHStandInCloudList : public QVHCloudListChild {
public:
    QWidget* view() override { return list.view(); }
    QWidget* willBeKeyView() override { return list.willBeKeyView(); }
    void setCloudDataSource() override { ++cloudDataSourceSets; }
    QVHStandInList list{QStringLiteral("cloud")};
    int cloudDataSourceSets = 0;
};

} // namespace qv::dazu
