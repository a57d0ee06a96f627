/*
 * Fills combo boxes from UIInfo lists held in a QVariant, loads and shapes the images they show,
 * and offers a few widget helpers. Most fillers hand small lambdas to the fill template, which
 * decide on entries, images and separators; feed lists use fillFeed, and applications have a loop
 * of their own. Rows are added through addItem, which stores the entry's value as user data for
 * itemTag to read back. Images are looked up by name in one shared folder, which
 * setNamedImageFolder can replace for later lookups.
 */
#include "qv/profiles/PopupFillers.h"

#include "qv/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTransform>

namespace qv::profiles {

namespace {

// The function-local static is built on first use, and the reference lets setNamedImageFolder
// write to the same string that namedImageFolder reads.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

std::optional<UIInfoList> contentList(const QVariant& content) {
    // The stored type must match exactly. An invalid variant or another list type gives nullopt,
    // and the fillers then leave the button as it was, whereas an empty UIInfoList does clear it.
    if (content.metaType() != QMetaType::fromType<UIInfoList>()) return std::nullopt;
    return content.value<UIInfoList>();
}

QIcon iconOf(const QImage& image) {
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

void addItem(QComboBox* button, const QString& text, qint64 tag, const QImage& image) {
    button->addItem(iconOf(image), text, QVariant::fromValue(tag));
}

// The image of an entry of the language fillers: its icon, else the image a window set.
QImage languageImage(const UIInfo& info) {
    // A named icon wins even when no image is found for it; iconImg is looked at only when there
    // is no icon name.
    if (info.icon) return imageIcon(*info.icon);
    if (info.iconImg.metaType() == QMetaType::fromType<QImage>()) return info.iconImg.value<QImage>();
    return {};
}

QImage emptyImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Shared loop of the fillers. Entries without a title are skipped before accept sees them, and
// image also receives the whole list because some icons depend on its length. The separator rule
// gets the number of entries added so far, not the row, since separators take up rows too.
template <class Accept, class Image>
void fill(QComboBox* button, const QVariant& content, Accept accept, Image image,
          const std::function<bool(const UIInfo&, int added)>& separatorBefore = {}) {
    const auto list = contentList(content);
    if (!list) return;
    button->clear();
    int added = 0;
    for (const UIInfo& info : *list) {
        if (!info.title || !accept(info)) continue;
        if (separatorBefore && separatorBefore(info, added)) button->insertSeparator(button->count());
        addItem(button, *info.title, info.value, image(info, *list));
        ++added;
    }
}

QString tamarackIconName(const UIInfo& info, const UIInfoList& list) {
    // The size counts the whole list, including entries the fillers skip for want of a title. The
    // icon is dereferenced without a test, so callers check that it is set first.
    if (list.size() == 3 && *info.icon == QLatin1String("manual")) return QStringLiteral("manualnone");
    return *info.icon;
}

void fillFeed(QComboBox* button, const QVariant& content, bool tamarack) {
    const auto list = contentList(content);
    if (!list) return;
    button->clear();
    QFont font = QApplication::font();
    font.setPointSize(13);
    for (const UIInfo& info : *list) {
        // A feed row needs both texts, so an entry without a description is dropped as well.
        if (!info.title || !info.desc) continue;
        QImage image;
        if (info.icon)
            image = tamarack ? imageIconForTamarack(tamarackIconName(info, *list), QSize(22, 23))
                             : imageIcon(*info.icon);
        addItem(button, *info.title + '\n' + *info.desc, info.value, image);
        const int row = button->count() - 1;
        button->setItemData(row, font, Qt::FontRole);
        // The visible text joins title and description with a line break, so the title alone is
        // kept under this role.
        button->setItemData(row, *info.title, Qt::AccessibleDescriptionRole); // the item's identifier
    }
}

QImage stretched(const QImage& image, QSize size) {
    // An empty size means no scaling. Otherwise the aspect ratio is given up: a 44 by 22 image
    // asked for at 22 by 23 comes out exactly 22 by 23.
    if (size.isEmpty() || image.isNull() || image.size().isEmpty()) return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

qint64 itemTag(const QComboBox* button, int index) {
    // Separators and an index out of range have no user data and give -1, which cannot be told
    // apart from an entry whose value is -1.
    const QVariant tag = button->itemData(index);
    return tag.isValid() ? tag.toLongLong() : -1;
}

void addItemsByContent(QComboBox* button, const QVariant& content) {
    fill(
        button, content, [](const UIInfo&) { return true; },
        [](const UIInfo& info, const UIInfoList&) { return info.icon ? imageIcon(*info.icon) : QImage(); });
}

void addTamarackItemsByContent(QComboBox* button, const QVariant& content) {
    fill(
        button, content, [](const UIInfo&) { return true; },
        [](const UIInfo& info, const UIInfoList& list) {
            return info.icon ? imageIconForTamarack(tamarackIconName(info, list), QSize(22, 23)) : QImage();
        });
}

void addFeedItemsByContent(QComboBox* button, const QVariant& content) {
    fillFeed(button, content, false);
}
void addFeedTamarackItemsByContent(QComboBox* button, const QVariant& content) {
    fillFeed(button, content, true);
}

// With the flag set, the values 0, 26, 9999 land on rows 0, 2 and 4, with separators on rows 1 and
// 3. If 9999 comes second, the two conditions coincide and a single separator is inserted.
void addItemsByLanguageContent(QComboBox* button, const QVariant& content, bool separateNoOCR) {
    fill(
        button, content, [](const UIInfo&) { return true; },
        [](const UIInfo& info, const UIInfoList&) { return languageImage(info); },
        [separateNoOCR](const UIInfo& info, int added) {
            // One after the first item; with the flag, also one before "no recognition" (9999).
            return added == 1 || (separateNoOCR && added > 1 && info.value == 9999);
        });
}

// Entries 9999 and 99 are left out rather than set apart, and no separator rule is passed.
void addItemsByLanguageContentForNewFileFormat(QComboBox* button, const QVariant& content) {
    fill(
        button, content, [](const UIInfo& info) { return info.value != 9999 && info.value != 99; },
        [](const UIInfo& info, const UIInfoList&) { return languageImage(info); });
}

void addItemsByLanguageContentForCloud(QComboBox* button, const QVariant& content) {
    fill(
        button, content, [](const UIInfo&) { return true; },
        [](const UIInfo& info, const UIInfoList&) {
            // The transparent image stands in only for an entry with no icon name; a name for
            // which nothing is found still gives a row without an icon.
            return info.icon ? imageIcon(*info.icon) : emptyImage(16, 16);
        },
        [](const UIInfo&, int added) { return added == 1; });
}

// Drops the entry with value 0 and adds no separators.
void addItemsByLanguageContentForNP(QComboBox* button, const QVariant& content) {
    fill(
        button, content, [](const UIInfo& info) { return info.value != 0; },
        [](const UIInfo& info, const UIInfoList&) {
            return info.icon ? imageIcon(*info.icon) : emptyImage(16, 16);
        });
}

// Unlike the other fillers this one does not clear the button, so the applications are appended
// below the rows already there, and a second call adds them again.
void addItemsForApp(QComboBox* button, const QList<QSharedPointer<QVDisplayAppObject>>& applicationContent) {
    for (const auto& app : applicationContent) {
        if (!app) continue;
        QImage image;
        if (!app->ApplicationIcon.isEmpty()) {
            QString path = app->ApplicationIcon;
            // A path without an extension is taken to name an icns file, so "/x/App" becomes
            // "/x/App.icns", while "/x/App.png" is kept.
            if (QFileInfo(path).suffix().isEmpty()) path += QLatin1String(".icns");
            image = imageIcon(path, QSize(20, 20));
        }
        addItem(button, app->ApplicationName, app->ApplicationCommand, image);
    }
}

void addOtherLanguagesAction(QWidget* button, const OtherLanguagesActions& actions) {
    // Each callback may be unset. Without the installed check the updater counts as missing and
    // message 273 is requested; with an updater but no launch callback nothing happens.
    if (actions.onlineUpdaterInstalled && actions.onlineUpdaterInstalled()) {
        if (actions.launchOnlineUpdate) actions.launchOnlineUpdate();
        return;
    }
    if (actions.showProfileMessage) actions.showProfileMessage(button ? button->window() : nullptr, 273);
}

QString namedImageFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    return QString::fromStdString(qv::paths::resourceDir("QuvindraDazuMain")) + QStringLiteral("/images");
}

// An empty folder brings back the default one. The folder is read at each lookup, so images
// already loaded stay as they are.
void setNamedImageFolder(const QString& folder) {
    overrideFolder() = folder;
}

QImage namedImage(const QString& name) {
    // A name with a slash is refused, so a full path can be loaded only by the file branch of
    // imageIcon.
    if (name.isEmpty() || name.contains('/')) return {};
    return QImage(namedImageFolder() + '/' + name + QStringLiteral(".png"));
}

QImage imageIcon(const QString& nameOrPath, QSize size) {
    QImage image;
    // An existing file comes first, then the name with "_s", then the bare name. A file that
    // cannot be decoded leaves the image null and falls through to the names.
    if (!nameOrPath.isEmpty() && QFileInfo(nameOrPath).isFile()) image = QImage(nameOrPath);
    if (image.isNull()) image = namedImage(nameOrPath + QStringLiteral("_s"));
    if (image.isNull()) image = namedImage(nameOrPath);
    return stretched(image, size);
}

QImage imageIconForTamarack(const QString& name, QSize size) {
    QImage image = namedImage(name + QStringLiteral("_tamarack"));
    if (image.isNull()) image = namedImage(name + QStringLiteral("_s_tamarack"));
    // Last resort: the bare name is not tried here, unlike in imageIcon, so an image present only
    // as name.png gives a null result.
    if (image.isNull()) image = namedImage(name + QStringLiteral("_s"));
    return stretched(image, size);
}

QImage tintedImage(const QImage& image, const QColor& color) {
    if (image.isNull()) return image;
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return image;
    // The ratio must match before painting. Otherwise a 40 pixel wide image with ratio 2 would
    // cover only 20 pixels of the output, and the rest would stay filled with the plain colour.
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(color);
    QPainter p(&out);
    // DestinationIn keeps the fill colour and multiplies it by the alpha of the image, so only the
    // shape of the source survives, not its colours.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

QImage rotateImage(const QImage& image, double degrees) {
    if (image.isNull()) return image;
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The transforms apply to the image in reverse order: its centre moves to the origin, it
    // turns, then it moves back. The output keeps the original size, so corners that turn past the
    // edge are cut off.
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(degrees);
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

void removeSubviews(QWidget* view) {
    if (!view) return;
    auto removeChildren = [](QWidget* w) {
        // findChildren returns a separate list, so deleting a child does not disturb the loop.
        // Deletion is immediate and takes the child's own descendants along, so pointers to them
        // must not be used afterwards.
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    };
    if (qobject_cast<QGroupBox*>(view)) {
        // A box keeps its content views, emptied.
        for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            removeChildren(child);
        return;
    }
    removeChildren(view);
}

bool isViewModaled(const QWidget* view) {
    if (!view) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    // A view inside the active modal window is not blocked by it and goes on to the visibility and
    // activation tests.
    if (modal && modal != view->window()) return true;
    if (!view->isVisible()) return true; // not in a shown window
    return !view->window()->isActiveWindow();
}

void focusAnimated(QWidget* view, QWidget* layer) {
    if (!view || !layer) return;
    QWidget* parent = view->parentWidget();
    const QRect frame = parent ? view->geometry() : QRect();
    if (parent && layer->parentWidget() != parent) layer->setParent(parent);
    const QRect end = frame.adjusted(-3, -3, 3, 3);
    // The layer starts larger than its goal by 10 pixels in proportion to the view. For a 100 by
    // 20 view the goal is 106 by 26 and the factors are 1.1 and 1.5, so it starts at 116 by 39 and
    // shrinks.
    const double sx = view->width() > 0 ? 10.0 / view->width() + 1 : 1;
    const double sy = view->height() > 0 ? 10.0 / view->height() + 1 : 1;
    QRect start = end;
    start.setSize(QSize(int(end.width() * sx), int(end.height() * sy)));
    // setSize keeps the top left corner, so the larger rectangle has to be centred again.
    start.moveCenter(end.center());
    layer->setGeometry(start);
    // setParent hides a widget, so show has to come after it.
    layer->show();
    layer->raise();
    // The layer owns the animation, so it goes away with the layer if that is destroyed first;
    // otherwise DeleteWhenStopped frees it.
    auto* animation = new QPropertyAnimation(layer, "geometry", layer);
    animation->setDuration(100);
    animation->setStartValue(start);
    animation->setEndValue(end);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.6), QPointF(0.8, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(curve);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void setStrValue(QLineEdit* field, const std::optional<QString>& text) {
    if (field) field->setText(text.value_or(QString()));
}

// setText does not emit editingFinished, so this raises the signal by hand and lets its handlers
// run as after a user's edit.
void commit(QLineEdit* field) {
    if (field) emit field->editingFinished();
}

void endSheetEX(QWidget* window, QDialog* sheet) {
    Q_UNUSED(window);
    if (!sheet) return;
    // done sets the result and emits the dialog's accepted and finished signals, which hide alone
    // would not do.
    sheet->done(QDialog::Accepted);
    sheet->hide();
}

} // namespace qv::profiles
