/*
 * Works out how a content's sync button looks from its status number, and puts that look on the
 * widget. The look functions fill plain structs from the status and the inputs, and the two apply
 * functions copy those structs to the buttons. Status 1 is sending, 2 is sent, the codes known to
 * dataSyncErrorDetailKey are errors, and other numbers count as not sent. QVHDataSyncProgress
 * registers for progress records while a content is sending and passes on the fractions that
 * belong to it, which progressLook can turn into an updated ring.
 */
#include "dazu/contentlist/QVHDataSyncButtonLook.h"

#include "ContentValues.h"

#include "dazu/contentlist/QVHContentRecords.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/DataSyncButtons.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMetaObject>

#include <cmath>

namespace qv::dazu {

namespace {

namespace T = DataSyncLookText;

const QColor kBorder(135, 206, 250);
const QColor kRingLine(93, 176, 217);
const QColor kRingBack(225, 225, 225);
const QColor kDarkPressed(140, 140, 140);
constexpr int kRingSide = 14;

QString localized(const QVHDataSyncLookInputs& in, const char* key) {
    return values::localizedText(in.localize, key);
}

// The width can be supplied by the caller's measure; otherwise it is taken from the application
// font at 10 points.
qreal widthOf(const QVHDataSyncLookInputs& in, const QString& title) {
    if (in.titleWidth) return in.titleWidth(title);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(10);
    return QFontMetricsF(font).horizontalAdvance(title);
}

// The detail key table also decides what an error is, so adding a code there changes the looks as
// well as the tooltip.
bool isError(qint64 status) {
    return dataSyncErrorDetailKey(status).has_value();
}

// Size and place from the title: `margin` points beside the title (28 for a status, 26 for a record).
void size(QVHDataSyncButtonLook& look, const QVHDataSyncLookInputs& in, qreal margin) {
    // Rounding up keeps the title from being cut: a title 40.3 wide with a margin of 28 gives
    // 68.3, so 69.
    look.width = std::ceil(widthOf(in, look.title) + margin);
    look.height = 25;
}

void place(QVHDataSyncButtonLook& look, const QVHDataSyncLookInputs& in) {
    // Needs the final width, so it runs after the size is set. With an item 200 wide and a button
    // 69 wide, x is 200 - 69 - 10 = 121; in Arabic the button sits at 10 on the left instead.
    look.x = in.isArabic ? 10 : in.itemWidth - look.width - 10;
}

// The bordered looks of the not-sent and error states.
void bordered(QVHDataSyncButtonLook& look, const QVHDataSyncLookInputs& in) {
    look.iconMarginText = 2;
    look.iconImageSize = QSize(18, 18);
    look.bordered = true;
    look.backgroundColor = in.isDark ? DarkModeSubBgColor() : QColor(Qt::white);
    look.layerBackgroundColor = look.backgroundColor;
    look.mouseDownColor = in.isDark ? kDarkPressed : syncBtnMouseDownColor();
    look.borderColor = kBorder;
}

void clearLook(QVHDataSyncButtonLook& look) {
    look.iconMarginText = 1;
    look.bordered = false;
    look.backgroundColor = Qt::transparent;
    look.layerBackgroundColor = Qt::transparent;
    look.mouseDownColor = Qt::transparent;
}

QString errorToolTip(qint64 status, const QVHDataSyncLookInputs& in) {
    // The key is dereferenced without a test, so callers come here only after isError has accepted
    // the status.
    const QString detail = localized(in, dataSyncErrorDetailKey(status)->toLatin1().constData());
    return formatWithArguments(localized(in, T::errorToolTip), {detail});
}

} // namespace

std::optional<QString> dataSyncErrorDetailKey(qint64 status) {
    switch (status) {
    case 100:
        return QStringLiteral("IDS_DATASYNCED_QCLOUD_SERVER_ERROR_TOOLTIP");
    case 101:
        return QStringLiteral("IDS_DATASYNCED_SYNCDATA_CONNECT_ERROR_MSG");
    case 200:
        return QStringLiteral("IDS_DATASYNCED_SYNCDATA_OUTOFDISK_ERROR_MSG");
    case 201:
        return QStringLiteral("IDS_DATASYNCED_SYNCDATA_FOLDER_ERROR_MSG");
    case 301:
        return QStringLiteral("IDS_DATASYNCED_UPLOAD_REFRESHTOKEN_ERROR_TOOLTIP");
    case 302:
        return QStringLiteral("IDS_DATASYNCED_UPLOAD_STORAGECHANGE_ERROR_TOOLTIP");
    case 999:
        return QStringLiteral("QVHInfo_QCloud_releaseMetaInfo_Title");
    default:
        return std::nullopt;
    }
}

// The branches set group, colours, title and icon; the size and place follow, because they depend
// on the finished title and group.
QVHDataSyncButtonLook summaryLook(qint64 status, const QVHDataSyncLookInputs& in) {
    QVHDataSyncButtonLook look;
    look.cornerRadius = in.isReceipt ? 5 : 6;
    look.textColor = in.controlTextColor;
    look.status = status;
    if (status == 1) {
        look.group = QVHDataSyncButtonLook::Group::Sending;
        clearLook(look);
        // A missing or non-finite progress gives the waiting look with its turning image. A finite
        // one gives the ring, clamped to 0 to 1: 0.4 draws a still ring, while 0 keeps the button
        // turning.
        if (in.progress && std::isfinite(*in.progress)) {
            const double p = std::clamp(*in.progress, 0.0, 1.0);
            look.title = localized(in, T::sendingTitle);
            look.ring = p;
            look.iconImageSize = QSize(kRingSide, kRingSide);
            look.infoProgress = p;
            // The button's animation stops at its first tick only once the progress is above 0.
            look.turns = !(p > 0);
        } else {
            look.title = localized(in, T::waitTitle);
            look.iconName = QLatin1String(T::imgWait);
            look.iconImageSize = QSize(QVColorImageButtonForDataSync::kWaitImageSide,
                                       QVColorImageButtonForDataSync::kWaitImageSide);
            look.turns = true;
        }
    } else if (status == 2) {
        look.group = QVHDataSyncButtonLook::Group::Sent;
        clearLook(look);
        look.iconName = QLatin1String(T::imgSynced);
        look.iconImageSize = QSize(18, 18);
        look.toolTip = localized(in, T::sentToolTip);
    } else if (isError(status)) {
        look.group = QVHDataSyncButtonLook::Group::Error;
        bordered(look, in);
        look.title = localized(in, T::errorTitle);
        look.iconName = QLatin1String(T::imgError);
        look.toolTip = errorToolTip(status, in);
    } else {
        look.group = QVHDataSyncButtonLook::Group::NotSent;
        bordered(look, in);
        look.title = localized(in, T::notSentTitle);
        look.iconName = QLatin1String(T::imgNotSync);
        look.toolTip = localized(in, T::notSentToolTip);
    }
    look.enabled = true;
    // A sent content has an icon and no title, so its button is a fixed 20 by 20 square instead of
    // being measured.
    if (look.group == QVHDataSyncButtonLook::Group::Sent) {
        look.width = 20;
        look.height = 20;
    } else {
        size(look, in, 10 + 18);
    }
    place(look, in);
    return look;
}

// Starts from the current look, so colours, border and status stay as they are, and replaces what
// the progress changes. The named icon is cleared because the ring takes its place. The title can
// differ from the waiting one, so width and position are worked out again.
QVHDataSyncButtonLook progressLook(const QVHDataSyncButtonLook& current, double progress,
                                   const QVHDataSyncLookInputs& in) {
    QVHDataSyncButtonLook look = current;
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    look.iconName.clear();
    look.ring = p;
    look.iconImageSize = QSize(kRingSide, kRingSide);
    look.infoProgress = p;
    look.title = localized(in, T::sendingTitle);
    // Turning needs both the sending status and a progress of 0, so a record that arrives after
    // the status has changed cannot start the animation.
    look.turns = look.status == 1 && !(p > 0);
    size(look, in, 10 + 16);
    place(look, in);
    return look;
}

// Sorts the status as summaryLook does, but a thumbnail has room for an icon and a tooltip only,
// and shows the waiting image for any progress.
QVHThumbnailDataSyncLook thumbnailLook(qint64 status, const QVHDataSyncLookInputs& in) {
    QVHThumbnailDataSyncLook look;
    look.status = status;
    if (status == 1) {
        look.iconName = QLatin1String(T::imgWait);
    } else if (status == 2) {
        look.iconName = QLatin1String(T::imgSynced);
        look.toolTip = localized(in, T::sentToolTip);
    } else if (isError(status)) {
        look.iconName = QLatin1String(T::imgError);
        look.toolTip = errorToolTip(status, in);
    } else {
        look.iconName = QLatin1String(T::imgNotSync);
        look.toolTip = localized(in, T::notSentToolTip);
    }
    look.enabled = true;
    return look;
}

// Gives a fraction only for a record that carries a floating-point progress and the same content
// ID as a string. An integer progress is refused, as is a NaN or infinite one; a finite value
// outside the range is clamped, so 1.2 becomes 1.0.
std::optional<double> progressOfRecord(const QVariantMap& info, const QString& contentId) {
    if (info.isEmpty()) return std::nullopt;
    const QVariant p = info.value(QLatin1String(T::progressKey));
    if (p.typeId() != QMetaType::Double && p.typeId() != QMetaType::Float) return std::nullopt;
    const QVariant id = info.value(QLatin1String(db::ItemKey::Text::contentIdKey));
    if (id.typeId() != QMetaType::QString || id.toString() != contentId) return std::nullopt;
    const double value = p.toDouble();
    if (!std::isfinite(value)) return std::nullopt;
    return std::clamp(value, 0.0, 1.0);
}

QImage dataSyncLookIcon(const QVHDataSyncButtonLook& look) {
    // The ring comes first, since it is drawn from the progress and needs no name. The waiting
    // image is drawn too; other names go through the image lookup, and a null image comes back
    // when there is no lookup or it finds nothing.
    if (look.ring)
        return QVHContentRecords::createCircularProgressImage(*look.ring, look.iconImageSize, 2, kRingLine,
                                                              kRingBack);
    if (look.iconName == QLatin1String(T::imgWait)) return dataSyncWaitImage(look.iconImageSize.width(), 0);
    const auto& named = QVColorImageButton::imageNamed();
    const QImage image = named ? named(look.iconName) : QImage();
    if (image.isNull()) return image;
    return image.scaled(look.iconImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void applyDataSyncLook(const QVHDataSyncButtonLook& look, QVColorImageButtonForDataSync& button) {
    QFont font = button.font();
    font.setPointSizeF(look.fontSize);
    button.setFont(font);
    button.setCornerRadius(look.cornerRadius);
    button.textLayout = QVColorImageButton::TextLayoutMode::normal;
    button.selectTitleColor = look.selectTitleColor;
    button.setBordered(look.bordered);
    button.borderWidth = look.borderWidth;
    button.iconMarginLeft = look.iconMarginLeft;
    button.setIconSize(look.iconSize);
    button.textMarginRight = look.textMarginRight;
    button.iconMarginText = look.iconMarginText;
    // A new status first stops the animation and forgets the progress; the ring's progress is known
    // before the button hears it is syncing, so its first tick ends the animation.
    button.setDataSyncStatus(0);
    button.infoProgress = look.infoProgress;
    button.setIcon(dataSyncLookIcon(look));
    button.setText(look.title);
    button.setToolTip(look.toolTip);
    button.setBackgroundColor(look.backgroundColor);
    button.mouseDownColor = look.mouseDownColor;
    if (look.borderColor) button.setBorderColor(*look.borderColor);
    button.setTextColor(look.textColor);
    button.setDataSyncStatus(int(look.status));
    // Set a second time because the status call just above can clear the progress given earlier.
    if (look.status == 1) button.infoProgress = look.infoProgress;
    button.setEnabled(look.enabled);
    button.setGeometry(int(look.x), button.y(), int(look.width), int(look.height));
    button.update();
}

void applyDataSyncLook(const QVHThumbnailDataSyncLook& look, QVHMouseOverButtonForDataSync& button) {
    QImage image;
    if (look.iconName == QLatin1String(T::imgWait)) {
        image = dataSyncWaitImage(QVHMouseOverButtonForDataSync::kWaitImageSide, 0);
    } else if (const auto& named = QVColorImageButton::imageNamed()) {
        image = named(look.iconName);
        if (!image.isNull()) image = image.scaled(18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    button.setImage(image);
    // The progress of an earlier record is kept: the animation then stops at its first tick.
    const double kept = button.infoProgress;
    button.setDataSyncStatus(int(look.status));
    if (look.status == 1) button.infoProgress = kept;
    button.setEnabled(look.enabled);
    button.setToolTip(look.toolTip);
}

QVHDataSyncProgress::QVHDataSyncProgress(QObject* parent) : QObject(parent) {
    // The default test drops progress in the data sync list and in cloud mode. It is asked again
    // for each record, so a change of mode takes effect at once.
    silenced = [] { return isDataSync() || isCloudMode(); };
}

QVHDataSyncProgress::~QVHDataSyncProgress() {
    // The registry holds a pointer to this object, so a registration must not outlive it.
    giveUp();
}

void QVHDataSyncProgress::giveUp() {
    // Passing this object along limits the removal to its own registration; another item showing
    // the same content keeps its own.
    if (registered_) QVHDataSyncRespond::shared().unregister(*registered_, this);
    registered_.reset();
}

// Call it whenever the item shows another content or the status changes. Status 1 registers for
// progress; any other status removes the content's registration. A missing or empty ID registers
// nothing.
void QVHDataSyncProgress::setDataSyncStatusForProgress(qint64 status,
                                                       const std::optional<QString>& contentId) {
    // A registration left from the content this item showed before is given up, unless another
    // item has taken that content since.
    if (registered_ && registered_ != contentId) giveUp();
    status_ = status;
    contentId_ = contentId;
    if (!contentId || contentId->isEmpty()) return;
    if (status == 1) {
        registered_ = contentId;
        QVHDataSyncRespond::shared().registerContent(*contentId, this);
    } else {
        registered_.reset();
        QVHDataSyncRespond::shared().unregister(*contentId);
    }
}

void QVHDataSyncProgress::syncRetProgress(const QVariantMap& info, const QString&) {
    if (silenced && silenced()) return;
    QPointer<QVHDataSyncProgress> self(this);
    // The record is judged on the main queue against the content shown at that moment. If the item
    // has moved from content A to B in the meantime, a late record for A no longer matches and is
    // dropped.
    qv::mainQueueAsync(this, [self, info] {
        if (!self || !self->contentId_) return;
        if (const auto p = progressOfRecord(info, *self->contentId_)) emit self->progressArrived(*p);
    });
}

} // namespace qv::dazu
