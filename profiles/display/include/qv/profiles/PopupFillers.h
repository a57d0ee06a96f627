#pragma once

// How the profile, scan and preference windows fill their pop-up buttons from the display records of
// the settings and from the application list, and the small view, image and window operations they
// share. A pop-up button is a QComboBox; an item's tag is its data (Qt::UserRole).

#include "qv/profiles/Applications.h"
#include "qv/profiles/QVEnumBase.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

Q_DECLARE_METATYPE(qv::profiles::UIInfo)

namespace qv::profiles {

using UIInfoList = QList<UIInfo>;

// The tag of an item (its UIInfo value or application command); -1 for none.
qint64 itemTag(const QComboBox* button, int index);

// Each filler that takes a content acts only on a QVariant holding a UIInfoList; any other content
// leaves the menu as it was. It then empties the menu and adds one item per entry with a title.
void addItemsByContent(QComboBox* button, const QVariant& content);
void addTamarackItemsByContent(QComboBox* button, const QVariant& content);
void addFeedItemsByContent(QComboBox* button, const QVariant& content);
void addFeedTamarackItemsByContent(QComboBox* button, const QVariant& content);
void addItemsByLanguageContent(QComboBox* button, const QVariant& content, bool separateNoOCR);
void addItemsByLanguageContentForNewFileFormat(QComboBox* button, const QVariant& content);
void addItemsByLanguageContentForCloud(QComboBox* button, const QVariant& content);
void addItemsByLanguageContentForNP(QComboBox* button, const QVariant& content);
// Appends one item per application: tag ApplicationCommand, title ApplicationName, its icon at 20 by 20.
void addItemsForApp(QComboBox* button, const QList<QSharedPointer<QVDisplayAppObject>>& applicationContent);

// The further-languages item: starts the online updater when it is installed, else shows the
// profile message 273 on the button's window.
struct OtherLanguagesActions {
    std::function<bool()> onlineUpdaterInstalled;
    std::function<void()> launchOnlineUpdate;
    std::function<void(QWidget* window, qint64 errorCode)> showProfileMessage;
};
void addOtherLanguagesAction(QWidget* button, const OtherLanguagesActions& actions);

// Named images: <name>.png in the home application's image folder.
QString namedImageFolder();
void setNamedImageFolder(const QString& folder); // empty: back to the installed folder
QImage namedImage(const QString& name);

// An image by path or name (name + "_s", else the name itself), stretched to `size` unless the size or
// the image is empty.
QImage imageIcon(const QString& nameOrPath, QSize size = {});
// The Tamarack-style image: name + "_tamarack", name + "_s_tamarack", name + "_s".
QImage imageIconForTamarack(const QString& name, QSize size = {});

// A copy of `image` in `color` wherever the image is opaque (its alpha kept).
QImage tintedImage(const QImage& image, const QColor& color);
// `image` rotated by `degrees` about its centre, on a canvas of the same size.
QImage rotateImage(const QImage& image, double degrees);

// Views and windows.
void removeSubviews(QWidget* view);
bool isViewModaled(const QWidget* view);
// A focus ring (the caller's `layer`, a child of the view's parent) grown by 3 on every side, shrinking
// from a slightly larger scale in 0.1 s; the caller removes the layer.
void focusAnimated(QWidget* view, QWidget* layer);
void setStrValue(QLineEdit* field, const std::optional<QString>& text);
void commit(QLineEdit* field);
void endSheetEX(QWidget* window, QDialog* sheet);

} // namespace qv::profiles
