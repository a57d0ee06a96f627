#pragma once

// The data-sync button of the content items: what it shows for a content's stored data-sync status
// (not sent, sending with or without known upload progress, sent, one of seven failures), as plain
// records the item views apply, and the object that keeps an item registered for the upload
// progress of the content it shows.
//
// The summary items draw a titled, bordered button (`summaryLook`, redrawn by `progressLook` for each
// progress record); the thumbnail item a picture-only one (`thumbnailLook`). The looks are pure: every
// outside answer (appearance, direction, localised texts, the registry's progress, the title width)
// comes in through QVHDataSyncLookInputs.

#include "dazu/common/Routes/QVHSyncImage.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <optional>

namespace qv::dazu {

class QVColorImageButtonForDataSync;
class QVHMouseOverButtonForDataSync;

// Pictures and texts of the button.
namespace DataSyncLookText {
inline constexpr char imgNotSync[] = "dataNotSync";
inline constexpr char imgSynced[] = "dataSynced";
inline constexpr char imgError[] = "icon_dataSync_error";
inline constexpr char imgWait[] = "anm_scanloading_s";
inline constexpr char notSentTitle[] = "IDS_DATASYNC_NOTSENDED_TITLE";
inline constexpr char notSentToolTip[] = "IDS_DATASYNC_BUTTON_TITLE";
inline constexpr char sendingTitle[] = "IDS_DATASYNC_SENDDING_TITLE";
inline constexpr char waitTitle[] = "IDS_DATASYNC_SENDWAIT_TITLE";
inline constexpr char sentToolTip[] = "IDS_DATASYNC_SENDED_TITLE";
inline constexpr char errorTitle[] = "IDS_DATASYNCED_SYNCDATA_ERROR_TITLE";
inline constexpr char errorToolTip[] = "IDS_DATASYNCED_SYNCDATA_ERROR_TOOLTIP";
inline constexpr char progressKey[] = "Progress";
} // namespace DataSyncLookText

// The detail text key of an error status; none for a number that is not an error.
std::optional<QString> dataSyncErrorDetailKey(qint64 status);

// What the looks read besides the status.
struct QVHDataSyncLookInputs {
    bool isDark = false;
    bool isArabic = false;
    bool isReceipt = false; // the receipt item's button has corner radius 5, the others 6
    qreal itemWidth = 0;    // width of the item's view
    // The registry's progress of the content being shown (none: not known).
    std::optional<double> progress;
    // Localised text of a key (the application's string table by default).
    std::function<QString(const QString&)> localize;
    // Width of a title in the button's font (the system font of 10 points by default).
    std::function<qreal(const QString&)> titleWidth;
    QColor controlTextColor = Qt::black;
};

// The summary item's button after `setDataSyncBtn` or a progress record.
struct QVHDataSyncButtonLook {
    enum class Group { NotSent, Sending, Sent, Error };
    Group group = Group::NotSent;
    qint64 status = 0;          // the button's dataSyncStatus afterwards (an unknown number kept)
    double infoProgress = -1;   // -1: no progress known
    QString iconName;           // a named picture; empty while the ring is shown
    std::optional<double> ring; // the progress ring drawn instead of a picture
    QSize iconImageSize;        // the picture's or ring's size
    QString title, toolTip;
    bool bordered = true;
    QColor backgroundColor, layerBackgroundColor, mouseDownColor;
    std::optional<QColor> borderColor; // none: left as it was
    QColor textColor = Qt::black;
    QColor selectTitleColor = Qt::white;
    qreal cornerRadius = 6;
    qreal fontSize = 10;
    qreal borderWidth = 1;
    qreal iconMarginLeft = 3, iconSize = 18, iconMarginText = 2, textMarginRight = 3;
    bool enabled = true;
    qreal x = 0, width = 0, height = 25; // the button keeps its y
    // The button's wait animation keeps turning (syncing with no progress above 0): it replaces the
    // picture with the turning wait picture at its next tick.
    bool turns = false;
    // Clicks reach the owner (not sent, error and unknown numbers).
    bool clickable() const { return group == Group::NotSent || group == Group::Error; }
    bool operator==(const QVHDataSyncButtonLook&) const = default;
};

// The thumbnail item's picture-only button.
struct QVHThumbnailDataSyncLook {
    qint64 status = 0;
    QString iconName; // always 18 × 18
    QString toolTip;
    bool enabled = true;
    bool clickable() const { return status != 1 && status != 2; }
    bool operator==(const QVHThumbnailDataSyncLook&) const = default;
};

QVHDataSyncButtonLook summaryLook(qint64 status, const QVHDataSyncLookInputs& in);
// A progress record redraws the ring and title, 2 points narrower than the status look.
QVHDataSyncButtonLook progressLook(const QVHDataSyncButtonLook& current, double progress,
                                   const QVHDataSyncLookInputs& in);
QVHThumbnailDataSyncLook thumbnailLook(qint64 status, const QVHDataSyncLookInputs& in);

// The progress of a record for `contentId`: none for another content, a record without a text
// content id, or without a finite floating-point "Progress"; clamped to [0, 1].
std::optional<double> progressOfRecord(const QVariantMap& info, const QString& contentId);

// The look put on a real button: every field above, the picture from the application's images.
void applyDataSyncLook(const QVHDataSyncButtonLook& look, QVColorImageButtonForDataSync& button);
void applyDataSyncLook(const QVHThumbnailDataSyncLook& look, QVHMouseOverButtonForDataSync& button);
QImage dataSyncLookIcon(const QVHDataSyncButtonLook& look);

// Keeps one item registered with the upload-progress registry while it shows a content being sent,
// and hands it the progress of that content on the GUI thread. Registration follows each status
// assignment (1 registers, anything else unregisters); an item bound to another content first gives
// up the registration it still holds, and so does a destroyed item; records for another content, or
// arriving in the data-sync view or cloud mode, are dropped. GUI thread, except syncRetProgress.
class QVHDataSyncProgress : public QObject, public QVHDataSyncRespondDelegate {
    Q_OBJECT
public:
    explicit QVHDataSyncProgress(QObject* parent = nullptr);
    ~QVHDataSyncProgress() override;

    // `dataSyncStatusForProgress`: the status and the content the item shows now (none: no text id).
    void setDataSyncStatusForProgress(qint64 status, const std::optional<QString>& contentId);
    qint64 dataSyncStatusForProgress() const { return status_; }
    std::optional<QString> contentId() const { return contentId_; }

    // The registry's call, on any thread: reads the two modes there and queues the rest.
    void syncRetProgress(const QVariantMap& info, const QString& contentId) override;

    // Whether records are silenced now (the data-sync view or cloud mode by default); read on the
    // calling thread.
    std::function<bool()> silenced;

signals:
    // A record for the content shown now (GUI thread).
    void progressArrived(double progress);

private:
    void giveUp();
    qint64 status_ = 0;
    std::optional<QString> contentId_;
    std::optional<QString> registered_;
};

} // namespace qv::dazu
