/*
 * Shows the quick menu: a toolbar of groups beside a list of programs that can take the scan, and
 * hands the files to the entry chosen. The global group and favourite lists are filtered into
 * plain maps, from which QQMEntryList rebuilds its grids and buttons; clicks, hovers and drops
 * travel back up as signals to the controller. A choice goes from buttonAction through
 * doButtonAction, by way of text recognition when the AI switch is on, to doButtonAction2, which
 * hides the window once the launcher succeeds. Global flags for mouse, activity and open sheets
 * gate nearly every action. Call initQM before anything that touches the window, because it loads
 * the data, then the sizes and groups, and builds the widgets from them.
 */
#include "QQMMainController.h"

#include "QQMAppController.h"
#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMCenter.h"
#include "QQMCommon.h"
#include "QQMFiles.h"
#include "QQMMarks.h"
#include "QQMMessages.h"
#include "QQMProcessWindows.h"
#include "QQMSettingOpener.h"
#include "QVHProgressIndicator.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/workspace/Workspace.h"
#include "sendto/customize/NewCustomBundle.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <deque>
#include <dlfcn.h>
#include <mutex>

namespace qv::quickmenu {

// 1 is the value at which the window takes input: gateOpen and the key filter ask for it, and
// buttonAction refuses a choice while it is 0.
unsigned char g_isSheetWindowShowed = 1;
// 1 during the first second after initQM, when hovering and list keys are passed over.
unsigned char g_isFirstShow = 0;

namespace {

// The grids place buttons by arithmetic on these values instead of using a layout, so the height,
// the column count and the drop position all change with them.
constexpr int kItemWidth = 180, kItemHeight = 120, kInset = 5, kSpacing = 5, kHeaderHeight = 30;
// buildWindow makes this many group buttons at once and hides those that have no group.
constexpr int kMaxGroupButtons = 8;

bool dark() {
    return qv::appkit::isDarkModeOC();
}
QColor listBackground() {
    return dark() ? QColor(31, 32, 35) : QColor(248, 248, 248);
}
// The toolbar's highlight and hover grey.
QColor toolBarGrey() {
    return dark() ? QColor(75, 75, 75) : QColor(208, 208, 208);
}

// The toolbar pane: its background follows the appearance at each paint.
class QQMToolBarView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Filling here instead of through a palette means a change of appearance needs no more than an
    // update() of the pane.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), listBackground());
    }
};

// The toolbar's four fixed icons, drawn 14 points square in the label colour (so white-tinted in
// the dark appearance).
enum class ToolBarIcon { favourites, all, help, settings };
// Draws in a space of 14 by 14 points whatever the screen; the colour is baked into the picture,
// so doThemeChange has to draw the icons again.
QImage toolBarIcon(ToolBarIcon kind, const QColor& colour) {
    constexpr int side = 14;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The image is allocated in device pixels and then told its ratio: at ratio 2 it holds 28 by
    // 28 pixels while the painter still works in 0 to 14.
    QImage image(QSize(qRound(side * dpr), qRound(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.4);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // One point of margin on each side leaves a 12 point box, so that the pen's width is not cut
    // off at the edge.
    const QRectF box(1, 1, side - 2, side - 2);
    switch (kind) {
    case ToolBarIcon::favourites: {
        QPolygonF star;
        const QPointF c = box.center();
        // Ten corners, 36 degrees apart, alternate between the outer radius 6 and an inner radius
        // of about 2.6. The first angle is -90 degrees, which points up because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0) ? box.width() / 2 : box.width() / 4.6;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
        p.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(star);
        break;
    }
    case ToolBarIcon::all: {
        // Two cells and a gap of 2 fill the box: (12 - 2) / 2 gives cells of 5 points, starting at
        // 1 and at 8.
        const qreal cell = (box.width() - 2) / 2;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRoundedRect(QRectF(box.x() + c * (cell + 2), box.y() + r * (cell + 2), cell, cell), 1.5,
                                  1.5);
        break;
    }
    case ToolBarIcon::help: {
        p.drawEllipse(box);
        QFont font;
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolBarIcon::settings: {
        const QPointF c = box.center();
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::FlatCap));
        // Eight short strokes, 45 degrees apart, run from radius 3.6 to 6 and form the teeth; the
        // thinner pen after the loop draws the rim and the hub.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 3.6 * std::cos(a), c.y() + 3.6 * std::sin(a)),
                       QPointF(c.x() + 6 * std::cos(a), c.y() + 6 * std::sin(a)));
        }
        p.setPen(QPen(colour, 1.4));
        p.drawEllipse(c, 3.6, 3.6);
        p.drawEllipse(c, 1.4, 1.4);
        break;
    }
    }
    return image;
}

// Empty when the entry yields no application info.
QString labelOf(const QVariantMap& entry) {
    const auto info = appInfoOf(entry);
    return info ? info->Label : QString();
}

// The entries' icons: an icon file is read once, by a worker of its own, and every cell that shows
// it gets it when it is there (the application's desktop icon when the file cannot be read); an
// application's desktop icon is looked up once per application. All but the reading happens on the
// GUI thread.
struct EntryIcons {
    // One cell that asked for a picture still being read. The guarded pointer turns null if the
    // list is rebuilt meanwhile; the application path serves to find a substitute icon.
    struct Waiting {
        QPointer<QToolButton> cell;
        QString app;
    };
    // Keyed by icon file. A null image is stored as well, which marks a file that could not be
    // read and keeps it from being read again.
    QHash<QString, QImage> decoded;
    // Keyed by icon file; a key being present means that a read of that file is already queued or
    // running.
    QHash<QString, QList<Waiting>> waiting;
    QHash<QString, QIcon> desktop;
    // Set when the application object goes, so that a read finishing later creates no pixmap.
    bool cleared = false;
    // Last: it finishes its reads while the rest is still there.
    qv::SerialQueue reader{"quickmenu.icons"};
};

EntryIcons& entryIcons() {
    static EntryIcons icons;
    // The static initialiser makes the registration happen once, on the first call, however often
    // the icons are asked for.
    static const bool registered = [] {
        // Icons go before the application object: pixmaps must not outlive it.
        qAddPostRoutine([] {
            entryIcons().desktop.clear();
            entryIcons().waiting.clear();
            entryIcons().cleared = true;
        });
        return true;
    }();
    Q_UNUSED(registered);
    return icons;
}

QIcon fallbackIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// The fallback is stored like a found icon, so an application without an icon costs one search,
// not one for each cell.
QIcon desktopIcon(const QString& app) {
    EntryIcons& icons = entryIcons();
    auto it = icons.desktop.find(app);
    if (it == icons.desktop.end()) {
        QIcon icon;
        if (!GetApplicationIconRef(app, &icon)) icon = fallbackIcon();
        it = icons.desktop.insert(app, icon);
    }
    return *it;
}

// On the GUI thread: hands a picture read to the cells waiting for it.
void deliverReadIcon(const QString& file, const QImage& image) {
    EntryIcons& icons = entryIcons();
    // The worker may still finish reads during shutdown; their pictures are dropped here.
    if (icons.cleared) return;
    icons.decoded.insert(file, image);
    // Pixmaps belong to the GUI thread, so the conversion waits until here while the worker deals
    // in QImage alone.
    const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    // take() also removes the key, which ends the waiting state; later requests find the picture
    // in decoded. Cells deleted in the meantime are skipped.
    for (const EntryIcons::Waiting& w : icons.waiting.take(file))
        if (w.cell) w.cell->setIcon(icon.isNull() ? desktopIcon(w.app) : icon);
}

// Chooses among three ways: a picture already read is set at once, an existing icon file not yet
// read puts the cell on the waiting list, and all other entries get the desktop icon.
void setEntryIcon(const QVariantMap& entry, QToolButton* cell, const QSize& size) {
    EntryIcons& icons = entryIcons();
    const auto info = appInfoOf(entry);
    const QString app = info ? info->AppLocation : QString();
    if (info && !info->IconFile.isEmpty() && QFileInfo::exists(info->IconFile)) {
        const QString file = info->IconFile;
        if (const auto it = icons.decoded.constFind(file); it != icons.decoded.constEnd()) {
            cell->setIcon(it->isNull() ? desktopIcon(app) : QIcon(QPixmap::fromImage(*it)));
            return;
        }
        cell->setIcon(QIcon()); // shown once read
        // Must be asked before the next line, because operator[] creates the key that this test
        // looks for.
        const bool started = icons.waiting.contains(file);
        icons.waiting[file] << EntryIcons::Waiting{cell, app};
        // The first cell to ask starts the read and the others just wait. Twice the asked size is
        // kept for dense screens: a size of 56 by 56 gives at most 112 by 112 pixels, and the
        // first cell's size holds for that file from then on.
        if (!started)
            icons.reader.async([file, pixels = size * 2] {
                // QImage may be used off the GUI thread, QPixmap may not.
                QImage image(file);
                if (!image.isNull())
                    image = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                qv::mainQueueAsync([file, image] { deliverReadIcon(file, image); });
            });
        return;
    }
    cell->setIcon(desktopIcon(app));
}

// An entry without the key counts as shown, since the default passed is 1.
bool shownEntry(const QVariantMap& entry) {
    return getIntValueFromDict(entry, QStringLiteral("Show app"), 1) != 0;
}

// The entries of `list` that this scan shows, marked with their group.
QVariantList filterAppListToAdded(const QVariantList& list, int groupIndex) {
    // The device pair decides between two entries below: with it the bridge entry stays and
    // "QuickBooks Online" is dropped, without it the other way round.
    const bool receiptDevice = g_DeviceType == 51 && g_AEDevice == 1;
    const QString receiptBridge = QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".QBOBridge");
    QVariantList out;
    for (const QVariant& v : list) {
        QVariantMap entry = v.toMap();
        // The entry is a copy, so the mark reaches the shown list but not the library's own list.
        entry.insert(QStringLiteral("Application GroupIndex"), groupIndex);
        if (!shownEntry(entry)) continue;
        const QString bundle = getStringFromDict(entry, QStringLiteral("Application Bundle"));
        if (bundle == receiptBridge && !receiptDevice) continue;
        if (bundle == QLatin1String("QuickBooks Online") && receiptDevice) continue;
        out << entry;
    }
    return out;
}

// The shape that QQMEntryList::rebuild reads. Its keys differ from those of the library's group
// maps, which takeDraggedOrder reads as "groupIndex" and "AppList"; the two kinds cannot be
// exchanged.
QVariantMap groupMap(int index, const QString& name, bool expand, const QVariantList& tools, bool noHeader) {
    return {{QStringLiteral("GroupIndex"), index},
            {QStringLiteral("GroupName"), name},
            {QStringLiteral("Expand"), expand},
            {QStringLiteral("ToolsList"), tools},
            {QStringLiteral("NoHeader"), noHeader}};
}

} // namespace

// Gives the x of each column, counted from the side where reading starts. With width 380, items of
// 180, inset 5 and spacing 5, two columns lie at 5 and 190, or at 195 and 10 from right to left.
QList<int> leadingEdgeColumns(int width, int itemWidth, int inset, int spacing, int count, bool rightToLeft) {
    QList<int> xs;
    for (int i = 0; i < count; ++i) {
        const int x = inset + i * (itemWidth + spacing);
        xs << (rightToLeft ? width - x - itemWidth : x);
    }
    return xs;
}

// The last column needs no spacing after it, so one spacing is added before dividing. Width 375
// gives 370 / 185 = 2 columns, width 374 gives 1; a pane too narrow for one item still gets one
// column, which keeps callers from dividing by zero.
int columnsFor(int width, int itemWidth, int inset, int spacing) {
    const int usable = width - 2 * inset + spacing;
    return std::max(1, usable / (itemWidth + spacing));
}

// Builds the groups as maps for the list, leaving out any group with nothing to show for this
// scan. Positions in the result therefore vary with the scan, while GroupIndex keeps naming the
// same group.
QVariantList groupsToShow(bool recommended) {
    QVariantList groups = g_arrGroupList;
    // Works on a local copy, so the library keeps its order; the size test guards move(6, 0),
    // which needs a seventh group.
    if (g_DeviceType == 51 && g_AEDevice == 1 && groups.size() > 6) groups.move(6, 0);
    QVariantList out;
    // The recommendations become group 0 at the front. The list treats index 0 specially: it has
    // no expander and its entries cannot be dragged.
    if (recommended) {
        const QVariantList list = filterAppListToAdded(getRecommendAppListForDazu(), 0);
        if (!list.isEmpty())
            out << groupMap(0, qmLocalString(QStringLiteral("RECOMMEND_TITLE")), true, list, false);
    }
    for (const QVariant& g : groups) {
        const QQMGroupInfo info = QQMGroupInfo::initWithGroupInfo(g.toMap());
        const QVariantList list = filterAppListToAdded(info.ToolsList, info.GroupIndex);
        if (list.isEmpty()) continue;
        out << groupMap(info.GroupIndex, info.GroupName, info.Expand, list, false);
    }
    return out;
}

// Only the "Show app" flag counts here; the device rules of filterAppListToAdded are not applied
// to favourites.
QVariantList favouritesToShow() {
    QVariantList out;
    for (const QVariant& v : g_arrFavoriteList) {
        QVariantMap entry = v.toMap();
        if (shownEntry(entry)) out << entry;
    }
    return out;
}

// Returns false with a null icon when the path is empty or missing. Otherwise a desktop entry
// naming the path is tried first, then the icon the file provider gives for the file itself.
bool GetApplicationIconRef(const QString& path, QIcon* icon) {
    *icon = QIcon();
    if (path.isEmpty()) return false;
    const QFileInfo item(path);
    if (!item.exists()) return false;
    // The desktop entries are read once: a list of many entries asks for many icons.
    static const auto entries = qv::workspace::installedApplications();
    // The path may name either the program or its desktop file, so both are compared with the
    // absolute path.
    const std::string target = item.absoluteFilePath().toStdString();
    for (const auto& app : entries) {
        if (app.icon.empty() || (app.executable != target && app.desktopFile != target)) continue;
        // A desktop entry gives its icon either as an absolute file or as a theme name. A name the
        // theme does not have yields a null icon, and the search goes on.
        const QString name = QString::fromStdString(app.icon);
        *icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
        if (!icon->isNull()) return true;
    }
    *icon = QFileIconProvider().icon(item);
    return !icon->isNull();
}

// Passes an order made by dragging to the library, for one group or, with a negative index, for
// the favourites. Returns false and changes nothing when the group is unknown or an entry shown is
// no longer in it.
bool takeDraggedOrder(int groupIndex, const QVariantList& shown) {
    // Tests that each shown entry occurs in the full list, not that the lists are equal: filtering
    // may have hidden entries that the library still holds.
    auto within = [&](const QVariantList& full) {
        for (const QVariant& v : shown) {
            bool found = false;
            for (const QVariant& f : full)
                found = found || sameEntry(v.toMap(), f.toMap());
            if (!found) return false;
        }
        return true;
    };
    if (groupIndex < 0) { // the favourites
        if (!within(g_arrFavoriteList)) return false;
        refreshFavoriteApplistAfterDrag(shown);
        return true;
    }
    for (const QVariant& g : g_arrGroupList) {
        const QVariantMap group = g.toMap();
        // Favourites were handled above, so the index looked for is zero or more here and the
        // default -1 of a group without the key cannot match it.
        if (getIntValueFromDict(group, QStringLiteral("groupIndex"), -1) != groupIndex) continue;
        if (!within(group.value(QStringLiteral("AppList")).toList())) return false;
        refreshApplistAfterDrag(shown, groupIndex);
        return true;
    }
    return false;
}

// Bundles are compared without regard to case. When the first entry has none, the command numbers
// decide; the differing defaults -1 and -2 keep two entries without a command from counting as the
// same.
bool sameEntry(const QVariantMap& a, const QVariantMap& b) {
    const QString bundle = getStringFromDict(a, QStringLiteral("Application Bundle"));
    if (!bundle.isEmpty())
        return bundle.compare(getStringFromDict(b, QStringLiteral("Application Bundle")),
                              Qt::CaseInsensitive) == 0;
    return getIntValueFromDict(a, QStringLiteral("Application Command"), -1) ==
           getIntValueFromDict(b, QStringLiteral("Application Command"), -2);
}

// ---- the window

QQMMainWindow::QQMMainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QQMMainWindow"));
}

// While bIsKeyDownEnable is off, every key that reaches the window is swallowed. Escape only asks
// for closing, so the user gets the same question as with the close button.
void QQMMainWindow::keyPressEvent(QKeyEvent* event) {
    if (!bIsKeyDownEnable) return;
    if (event->key() == Qt::Key_Escape) {
        emit shouldClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QQMMainWindow::closeEvent(QCloseEvent* event) {
    // The close button asks first; the window closes itself on its way out.
    if (property("qvClosing").toBool()) return event->accept();
    // Ignoring the event keeps the window open while the controller's closeWindow puts its
    // question. Code that has already decided to close sets the qvClosing property first, which
    // the test above lets through.
    event->ignore();
    emit shouldClose();
}

// ---- entries

namespace {

constexpr int kCellButtonSide = 20, kBadgeSide = 36, kIconHeight = 56;

// The common test for hovering, the star, the settings button and the context menu: mouse actions
// allowed, program active, no sheet in the way. All three flags must be 1.
bool gateOpen() {
    return g_mouseAction == 1 && g_isAppActive == 1 && g_isSheetWindowShowed == 1;
}

// The grey veil over an entry that cannot take this scan; clicks and hovering go to the cell.
class MaskOverlayView : public QWidget {
public:
    explicit MaskOverlayView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("overlayView"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor veil(0xBF, 0xBF, 0xBF);
        veil.setAlphaF(0.5);
        p.fillRect(rect(), veil);
    }
};

// Compares whole bundle names, each made of the suite's second prefix and a fixed ending; used to
// pick the labels that get a line break.
bool isDragToProgram(const QString& bundle) {
    for (const char* name :
         {".HandOffTeams", ".HandOffOneNote", ".HandOffSharePointOnline", ".HandOffNotion", ".HandOffApp"})
        if (bundle == QString::fromLatin1(qv::kSecondPrefix) + QLatin1String(name)) return true;
    return false;
}

} // namespace

// Puts a line break after the particle so that long Japanese labels divide at a natural place:
// "AでB" becomes the lines "Aで" and "B". に is looked at only when the label has no で; other labels
// come back unchanged.
QString entryLabelWithBreaks(const QString& label, const QString& bundle, const QString& language) {
    if (!isDragToProgram(bundle) || language != QLatin1String("Japanese")) return label;
    QString out = label;
    const QString de = QStringLiteral("で"), ni = QStringLiteral("に");
    if (out.contains(de))
        out.replace(de, de + u'\n');
    else if (out.contains(ni))
        out.replace(ni, ni + u'\n');
    return out;
}

// True when the entry allows settings and there is something to open: an existing settings
// program, or an existing bundle that also names its settings part. It decides both the cog's
// visibility and whether the controller acts on a click.
bool checkSettingIsExsit(const QVariantMap& entry) {
    const auto info = appInfoOf(entry);
    if (!info || info->AppSetting != 1) return false;
    if (!info->SettingExe.isEmpty() && isFileExist(info->SettingExe)) return true;
    return !info->Bundle.isEmpty() && isFileExist(info->Bundle) && !info->BundleSetting.isEmpty();
}

QQMEntryButton::QQMEntryButton(const QVariantMap& entry, int section, int item, QWidget* parent)
    : QToolButton(parent), entry_(entry), section_(section), item_(item) {
    // The cell has a fixed size and takes no focus: the grid positions it by arithmetic, and the
    // keyboard focus stays on the list's scroll area, which the key filter depends on. The size
    // must be set before addButtonWithDict, whose last step places the corner parts by width().
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFixedSize(kItemWidth, kItemHeight);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("entry_%1_%2").arg(section).arg(item));
    addButtonWithDict();
    // Only the covered state is tested here; buttonAction makes the remaining tests on flags and
    // window.
    connect(this, &QToolButton::clicked, this, [this] {
        if (!covered_) emit chosen(entry_);
    });
}

// Fills the cell from its own copy of the entry. It runs once, from the constructor, so a changed
// entry shows up through a rebuilt list and not through an update of the button.
void QQMEntryButton::addButtonWithDict() {
    const auto info = appInfoOf(entry_);
    const int type = getIntValueFromDict(entry_, QStringLiteral("Application Type"), 1);
    const int command = info ? info->CommandID : -1;
    // Read by the corner buttons, the tooltip and the menu below, so it has to be settled first.
    covered_ = info && info->bCover;

    // Icon and name.
    const int iconWidth = command == 306 ? 105 : (type == 3 ? 150 : kIconHeight);
    // Command 306 gets an icon 105 wide, an entry of type 3 one 150 wide, and the rest a square of
    // 56; the height is the same for all of them.
    setIconSize(QSize(iconWidth, kIconHeight));
    setEntryIcon(entry_, this, iconSize());
    // Command 306 shows its picture without a name.
    QString label =
        command == 306 ? QString()
                       : entryLabelWithBreaks(labelOf(entry_),
                                              getStringFromDict(entry_, QStringLiteral("Application Bundle")),
                                              qmLocalString(QStringLiteral("SYSTEM_LANGUAGE")));
    // At most two lines; a longer text loses the end of its last line.
    QStringList lines = label.split(u'\n');
    // A label with more than one break would otherwise push the icon up; the lines past the second
    // are dropped.
    if (lines.size() > 2) lines = lines.mid(0, 2);
    const QFontMetrics fm(font());
    // Each line is shortened on its own, to the cell's 180 pixels less 12 for the margins.
    for (QString& line : lines)
        line = fm.elidedText(line, Qt::ElideRight, kItemWidth - 12);
    setText(lines.join(u'\n'));
    if (covered_) {
        setToolTip(qmLocalString(QStringLiteral("IDS_OFFICE_NOTSUPPORT")));
    } else if (info) {
        setToolTip(info->Description.isEmpty() ? info->Label
                                               : info->Label + QStringLiteral("\n\n") + info->Description);
    }

    // Favourite star and settings button.
    const bool favourite = getIntValueFromDict(entry_, QStringLiteral("Favorite"), 0) == 1;
    const bool hasSetting = checkSettingIsExsit(entry_);
    // The corner buttons are children of the cell with click signals of their own, so using one
    // does not also choose the entry. A covered entry has them disabled.
    auto makeCorner = [this](const QString& name, const QIcon& icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(icon);
        b->setIconSize(QSize(kCellButtonSide - 4, kCellButtonSide - 4));
        b->setFixedSize(kCellButtonSide, kCellButtonSide);
        b->setEnabled(!covered_);
        return b;
    };
    favoriteBtn_ = makeCorner(QStringLiteral("favoriteBtn"), favouriteStarIcon(favourite, kCellButtonSide));
    if (!covered_)
        favoriteBtn_->setToolTip(qmLocalString(favourite ? QStringLiteral("IDS_FAVOTITE_TOOLTIP")
                                                         : QStringLiteral("IDS_NOTFAVOTITE_TOOLTIP")));
    // The star is not changed here; the controller stores the new state and rebuilds the list,
    // which draws a new star.
    connect(favoriteBtn_, &QToolButton::clicked, this, [this] {
        if (!covered_ && gateOpen()) emit favouriteClicked(entry_);
    });
    settingBtn_ = makeCorner(QStringLiteral("settingBtn"), settingsCogIcon(kCellButtonSide));
    settingBtn_->setVisible(hasSetting);
    connect(settingBtn_, &QToolButton::clicked, this, [this] {
        if (!covered_ && gateOpen()) emit settingClicked(entry_);
    });

    // The "new" badge while the entry was shown at most twice.
    const QVariant times = entry_.value(QStringLiteral("Launch Times"));
    // An entry without the key gets no badge. With it, the counts 0, 1 and 2 show the badge and 3
    // ends it.
    if (times.isValid() && getIntValueFromDict(entry_, QStringLiteral("Launch Times"), 3) <= 2) {
        newMarkView_ = new QLabel(this);
        newMarkView_->setObjectName(QStringLiteral("newMarkView"));
        newMarkView_->setPixmap(newBadgePixmap(kBadgeSide));
        newMarkView_->setFixedSize(kBadgeSide, kBadgeSide);
        newMarkView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Context menu: none for a covered entry.
    if (!covered_) {
        // For a covered entry the pointer stays null, which contextMenuEvent takes as having no
        // menu.
        rightBtnMenu_ = new QMenu(this);
        rightBtnMenu_->setObjectName(QStringLiteral("rightBtnMenu"));
        QAction* favoriteItem =
            rightBtnMenu_->addAction(qmLocalString(QStringLiteral("MENU_TITLE_FAVORITE")));
        favoriteItem->setObjectName(QStringLiteral("favoriteItem"));
        favoriteItem->setCheckable(true);
        favoriteItem->setChecked(favourite);
        // No gate test is needed in the menu's actions: contextMenuEvent tests before opening the
        // menu, and the controller's slots test again.
        connect(favoriteItem, &QAction::triggered, this, [this] { emit favouriteClicked(entry_); });
        QAction* settingItem = rightBtnMenu_->addAction(qmLocalString(QStringLiteral("MENU_TITLE_SETTING")));
        settingItem->setObjectName(QStringLiteral("settingItem"));
        settingItem->setEnabled(hasSetting);
        if (hasSetting)
            connect(settingItem, &QAction::triggered, this, [this] { emit settingClicked(entry_); });
    }

    // Made after the other parts and raised in placeParts, so that it lies over the star and the
    // cog as well.
    if (covered_) overlayView_ = new MaskOverlayView(this);
    placeParts();
}

// Mirrors the corner parts for right-to-left layouts. The star stands at 180 - 20 - 4 = 156, or at
// 180 - 156 - 20 = 4 when mirrored; the badge moves from 0 to 144.
void QQMEntryButton::placeParts() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* w, int x, int y) {
        if (w) w->move(rtl ? width() - x - w->width() : x, y);
    };
    place(favoriteBtn_, width() - kCellButtonSide - 4, 4);
    place(settingBtn_, width() - 2 * kCellButtonSide - 6, 4);
    place(newMarkView_, 0, 0);
    if (overlayView_) {
        overlayView_->setGeometry(rect());
        overlayView_->raise();
    }
}

void QQMEntryButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click is not another choice: its press is swallowed, so its
    // release clicks nothing.
    event->accept();
}

void QQMEntryButton::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (!rightBtnMenu_ || !gateOpen()) return;
    rightBtnMenu_->popup(event->globalPos());
}

// The early return matters because select() visits every button on each hover, and only the two
// that change should be repainted.
void QQMEntryButton::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    update();
}

void QQMEntryButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    // While a message or sheet is up, or the quick menu is not the active program, hovering
    // selects nothing and shows no tips; they come back with the next hover that counts.
    if (!gateOpen() || g_isFirstShow == 1) {
        // The text is parked in a property so that it can come back. Only a non-empty tip is
        // stored, since a second blocked hover would otherwise overwrite it with nothing.
        if (!toolTip().isEmpty()) setProperty("qvTip", toolTip());
        setToolTip(QString());
        // The corner buttons show tips of their own and have to be silenced separately.
        for (QToolButton* b : {favoriteBtn_, settingBtn_}) {
            if (!b || b->toolTip().isEmpty()) continue;
            b->setProperty("qvTip", b->toolTip());
            b->setToolTip(QString());
        }
        return;
    }
    // Puts back the parked texts, but only where the tip is still empty, so a tip set meanwhile is
    // kept.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(favoriteBtn_),
                       static_cast<QWidget*>(settingBtn_)})
        if (w && w->toolTip().isEmpty() && w->property("qvTip").isValid())
            w->setToolTip(w->property("qvTip").toString());
    // The list answers by selecting this entry, so the pointer and the arrow keys share one
    // selection.
    emit hovered(this);
}

void QQMEntryButton::mousePressEvent(QMouseEvent* event) {
    // Kept to measure in mouseMoveEvent how far the pointer has gone since the press.
    pressAt_ = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void QQMEntryButton::mouseMoveEvent(QMouseEvent* event) {
    QToolButton::mouseMoveEvent(event);
    // Below the system's drag distance a movement still counts as part of a click.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // The recommended group's entries stay where they are.
    if (!draggable_) return;
    // The drag takes over the mouse, so the release does not reach this button; without this line
    // it would go on looking pressed.
    setDown(false);
    auto* data = new QMimeData;
    // The payload is section and item as text, for example "2 5", both counted in the shown list.
    // QQMSectionGrid::accepts and dropEvent split it again at the space.
    data->setData(QString::fromLatin1(kDragAppsType),
                  QStringLiteral("%1 %2").arg(section_).arg(item_).toLatin1());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // Blocks until the drag has ended; the drop's result is announced only afterwards, from a
    // timer in dropEvent.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

void QQMEntryButton::paintEvent(QPaintEvent* event) {
    {
        // The braces end this painter before the base class opens its own, since a widget can have
        // just one active painter. The card and its frame come first so that icon and text lie on
        // top.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(selected_ ? QPen(QColor(0, 177, 240), 3) : QPen(Qt::NoPen));
        p.setBrush(dark() ? QColor(59, 55, 58) : QColor(Qt::white));
        // Half the frame's width of 3 is taken off each side, so the whole line falls inside the
        // cell.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    QToolButton::paintEvent(event);
}

QQMSectionGrid::QQMSectionGrid(int section, QWidget* parent) : QWidget(parent), section_(section) {
    setAcceptDrops(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the surrounding layout ask heightForWidth, since the number of rows depends on the
    // width of the pane.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QQMSectionGrid::addButton(QQMEntryButton* button) {
    // The position in this list must equal the button's item number, because QQMEntryList::button
    // looks entries up by index. rebuild adds them in that order.
    buttons_ << button;
    updateGeometry();
}

// Rounds the rows up: five buttons in two columns need three rows, so 2 * 5 + 3 * 120 + 2 * 5 =
// 380. An empty grid, such as that of a collapsed group, takes no height.
int QQMSectionGrid::heightForWidth(int width) const {
    if (buttons_.isEmpty()) return 0;
    const int columns = columnsFor(width, kItemWidth, kInset, kSpacing);
    const int rows = int((buttons_.size() + columns - 1) / columns);
    return 2 * kInset + rows * kItemHeight + (rows - 1) * kSpacing;
}

// Asks for one column, so the pane can be made as narrow as a single entry with its insets.
QSize QQMSectionGrid::sizeHint() const {
    return {kItemWidth + 2 * kInset, heightForWidth(kItemWidth + 2 * kInset)};
}

void QQMSectionGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the same column count as heightForWidth; were they to differ, buttons would fall
    // outside the height reserved.
    const int columns = columnsFor(width(), kItemWidth, kInset, kSpacing);
    const QList<int> xs = leadingEdgeColumns(width(), kItemWidth, kInset, kSpacing, columns,
                                             layoutDirection() == Qt::RightToLeft);
    // Item i goes to column i % columns and row i / columns. With two columns item 3 lands in the
    // second column and second row, at y = 5 + 125 = 130.
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->move(xs.at(i % columns), kInset + (i / columns) * (kItemHeight + kSpacing));
}

// A drop between buttons or behind the last one counts as a drop on the last entry. An empty grid
// gives -1, which reorder refuses.
int QQMSectionGrid::itemAt(const QPoint& pos) const {
    for (auto* b : buttons_)
        if (b->geometry().contains(pos)) return b->item();
    return int(buttons_.size()) - 1;
}

// Entries can be moved only inside their own section. Foreign data has no such type, splits into a
// single empty part and is turned away by the size test.
bool QQMSectionGrid::accepts(const QMimeData* data) const {
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kDragAppsType)).split(' ');
    return parts.size() == 2 && parts.at(0).toInt() == section_;
}

void QQMSectionGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (accepts(event->mimeData())) event->acceptProposedAction();
}

void QQMSectionGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (accepts(event->mimeData())) event->acceptProposedAction();
}

void QQMSectionGrid::dropEvent(QDropEvent* event) {
    if (!accepts(event->mimeData())) return;
    // at(1) is within range because accepts has just checked for two parts.
    const int from = event->mimeData()->data(QString::fromLatin1(kDragAppsType)).split(' ').at(1).toInt();
    event->acceptProposedAction();
    const int to = itemAt(event->position().toPoint());
    // After the drag has ended: the list is rebuilt.
    QTimer::singleShot(0, this, [this, from, to] { emit dropped(section_, from, to); });
}

// ---- lists

QQMEntryList::QQMEntryList(bool favourites, QWidget* parent) : QWidget(parent), favourites_(favourites) {
    setObjectName(favourites ? QStringLiteral("QQMCollectAppList") : QStringLiteral("QQMAppList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area holds the keyboard focus for the whole list, as the entries take none. The
    // controller's key filter compares the focused widget with this one.
    scroll_->setFocusPolicy(Qt::StrongFocus);
    scroll_->setObjectName(objectName() + QStringLiteral("_view"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    noData_ = new QLabel(this);
    noData_->setAlignment(Qt::AlignCenter);
    noData_->setWordWrap(true);
    noData_->setObjectName(QStringLiteral("noDataLab"));
    noData_->hide();
    layout->addWidget(noData_);
    QPalette pal = scroll_->palette();
    pal.setColor(QPalette::Window, listBackground());
    scroll_->setPalette(pal);
    scroll_->setAutoFillBackground(true);
}

QWidget* QQMEntryList::focusTarget() const {
    return scroll_;
}

// Replaces the content and does not mark a selection on the new buttons; callers follow it with
// select().
void QQMEntryList::setGroups(const QVariantList& groups) {
    groups_ = groups;
    rebuild();
}

// Makes headers, grids and buttons anew from groups_, which is the list's only model. Pointers to
// buttons obtained before are not valid afterwards.
void QQMEntryList::rebuild() {
    // Cleared first, so that no lookup can reach a grid of the old content.
    grids_.clear();
    if (content_) content_->deleteLater();
    content_ = new QWidget;
    QPalette pal = content_->palette();
    pal.setColor(QPalette::Window, listBackground());
    content_->setPalette(pal);
    content_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    int sections = 0;
    for (int s = 0; s < groups_.size(); ++s) {
        const QVariantMap group = groups_.at(s).toMap();
        const bool expand = group.value(QStringLiteral("Expand")).toBool();
        const int groupIndex = group.value(QStringLiteral("GroupIndex")).toInt();
        // Favourites and a single group chosen in the toolbar come without a title row, and so
        // without an expander.
        if (!group.value(QStringLiteral("NoHeader")).toBool()) {
            auto* header = new QWidget(content_);
            header->setFixedHeight(kHeaderHeight);
            auto* h = new QHBoxLayout(header);
            h->setContentsMargins(10, 0, 10, 0);
            auto* title = new QLabel(group.value(QStringLiteral("GroupName")).toString(), header);
            QFont f = title->font();
            f.setBold(true);
            title->setFont(f);
            h->addWidget(title, 1);
            if (groupIndex != 0) { // the recommended group cannot be collapsed
                auto* expander = new QToolButton(header);
                expander->setObjectName(QStringLiteral("expand_%1").arg(s));
                expander->setAutoRaise(true);
                expander->setArrowType(
                    expand ? Qt::DownArrow
                           : (layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow));
                expander->setFocusPolicy(Qt::NoFocus);
                connect(expander, &QToolButton::clicked, this, [this, s, groupIndex] {
                    // Read at the time of the click, since groups_ may have changed since the
                    // button was made. The new state goes into the model first, because rebuild
                    // draws from it.
                    QVariantMap g = groups_.at(s).toMap();
                    const bool now = !g.value(QStringLiteral("Expand")).toBool();
                    g.insert(QStringLiteral("Expand"), now);
                    groups_[s] = g;
                    emit expandToggled(groupIndex, now);
                    // The new buttons carry no mark, so the old place is selected again. If it lay
                    // in the group just collapsed, select() moves to the first entry still shown.
                    const int keepS = selSection_, keepI = selItem_;
                    rebuild();
                    select(keepS, keepI);
                });
                h->insertWidget(0, expander);
            }
            layout->addWidget(header);
        }
        auto* grid = new QQMSectionGrid(s, content_);
        connect(grid, &QQMSectionGrid::dropped, this,
                [this](int section, int from, int to) { reorder(section, from, to); });
        // A collapsed group still gets a grid, empty and hidden, so that an index into grids_
        // stays the section number.
        if (expand) {
            const QVariantList tools = group.value(QStringLiteral("ToolsList")).toList();
            for (int i = 0; i < tools.size(); ++i) {
                auto* b = new QQMEntryButton(tools.at(i).toMap(), s, i, grid);
                // Group 0 holds the recommendations; reorder refuses it too.
                b->setDraggable(groupIndex != 0);
                // Hovering selects through the same method as the keyboard, so just one entry
                // carries the frame.
                connect(b, &QQMEntryButton::hovered, this,
                        [this](QQMEntryButton* h) { select(h->section(), h->item()); });
                connect(b, &QQMEntryButton::chosen, this, &QQMEntryList::chosen);
                connect(b, &QQMEntryButton::favouriteClicked, this, &QQMEntryList::favouriteClicked);
                connect(b, &QQMEntryButton::settingClicked, this, &QQMEntryList::settingClicked);
                grid->addButton(b);
            }
        }
        grid->setVisible(expand);
        layout->addWidget(grid);
        grids_ << grid;
        ++sections;
    }
    layout->addStretch(1);
    scroll_->setWidget(content_);
    // Counts groups, not buttons: a list whose groups are all collapsed is not empty and keeps its
    // headers in view.
    const bool empty = sections == 0;
    noData_->setText(qmLocalString(favourites_ ? QStringLiteral("IDS_QM_FAVORITENODATA")
                                               : QStringLiteral("IDS_QM_ALLNODATA")));
    noData_->setVisible(empty);
    scroll_->setVisible(!empty);
    if (empty) selSection_ = selItem_ = -1;
}

int QQMEntryList::buttonCount() const {
    int n = 0;
    for (auto* g : grids_)
        n += int(g->buttons().size());
    return n;
}

// Returns null for any place outside the grids, including -1, so select and the move methods can
// probe a neighbour without checking ranges themselves.
QQMEntryButton* QQMEntryList::button(int section, int item) const {
    if (section < 0 || section >= grids_.size()) return nullptr;
    const auto& b = grids_.at(section)->buttons();
    return item >= 0 && item < b.size() ? b.at(item) : nullptr;
}

// Marks one entry and clears the mark on the rest. With nothing to show, the selection becomes -1,
// -1 and selectedEntry gives an empty map.
void QQMEntryList::select(int section, int item) {
    if (!button(section, item)) {
        // A stale or missing place falls back to the first entry shown.
        section = item = -1;
        for (int s = 0; s < grids_.size() && section < 0; ++s)
            if (!grids_.at(s)->buttons().isEmpty()) section = s, item = 0;
    }
    selSection_ = section;
    selItem_ = item;
    for (auto* g : grids_)
        for (auto* b : g->buttons())
            b->setSelected(b->section() == section && b->item() == item);
    // Scrolls just far enough to show the entry with a small margin, which keeps the selection in
    // view during keyboard moves.
    if (auto* b = button(section, item)) scroll_->ensureWidgetVisible(b, 0, kInset);
}

// Moves an entry to the place of the one it was dropped on: 0 to 2 turns A B C into B C A. Returns
// false, leaving the list as it was, for a drop on itself, the recommended group, a place out of
// range or a refusal by the library.
bool QQMEntryList::reorder(int section, int from, int to) {
    if (section < 0 || section >= groups_.size() || from == to) return false;
    QVariantMap group = groups_.at(section).toMap();
    const int groupIndex = group.value(QStringLiteral("GroupIndex")).toInt();
    QVariantList tools = group.value(QStringLiteral("ToolsList")).toList();
    if (groupIndex == 0 || from < 0 || to < 0 || from >= tools.size() || to >= tools.size()) return false;
    tools.move(from, to);
    // The library is asked before the model changes, so screen and stored order cannot part when
    // it declines.
    if (!takeDraggedOrder(groupIndex, tools)) return false;
    group.insert(QStringLiteral("ToolsList"), tools);
    groups_[section] = group;
    rebuild();
    select(section, to);
    emit reordered(groupIndex, tools);
    return true;
}

// Empty when nothing is selected; buttonAction ignores an empty entry.
QVariantMap QQMEntryList::selectedEntry() const {
    auto* b = button(selSection_, selItem_);
    return b ? b->entry() : QVariantMap();
}

// Stays within the section and does not wrap at its ends. In a right-to-left layout the next entry
// lies to the left, so the direction is turned round.
bool QQMEntryList::moveLeftRight(bool left) {
    if (QApplication::layoutDirection() == Qt::RightToLeft) left = !left;
    const int next = selItem_ + (left ? -1 : 1);
    if (!button(selSection_, next)) return false;
    select(selSection_, next);
    return true;
}

// Goes to the first entry of the nearest section that has any, not to the row above or below;
// collapsed groups are stepped over.
bool QQMEntryList::moveUpDown(bool up) {
    if (selSection_ < 0) return false;
    for (int s = selSection_ + (up ? -1 : 1); s >= 0 && s < grids_.size(); s += up ? -1 : 1)
        if (button(s, 0)) {
            select(s, 0);
            return true;
        }
    // Nothing lies above, so the view goes to the very top, which uncovers the first group's
    // header.
    if (up) scroll_->verticalScrollBar()->setValue(0);
    return false;
}

// ---- the controller

QQMMainController::QQMMainController(QQMAppLauncher* launcher, QQMAppLaunchNotification* observers,
                                     QObject* parent)
    : QObject(parent), appLauncher(launcher), appLaunchNotification(observers) {
    // Opens the gate for mouse actions; the handlers of this class refuse their work while these
    // flags say otherwise.
    g_mouseAction = 1;
    g_isSheetWindowShowed = 1;
    // Installed on the application, the filter sees the events of every object, so it has to pick
    // out the one key press it wants. The destructor removes it again.
    qApp->installEventFilter(this);
    connect(&QQMCenter::shared(), &QQMCenter::closeQMWindow, this, &QQMMainController::closeQMWindow);
    connect(&QQMCenter::shared(), &QQMCenter::closeProcess, this, [] { g_isShowProgress = 0; });
    // Put off to the next turn of the event loop, so that the emitting code returns before a
    // window may open.
    connect(&QQMCenter::shared(), &QQMCenter::aiOcrShow, this, [this](const QVariantMap& progress) {
        QTimer::singleShot(0, this, [this, progress] { showAIOCR(progress); });
    });
    // Brings back the window that doButtonAction2 hid, so the user can choose again when no answer
    // came.
    connect(appLaunchNotification, &QQMAppLaunchNotification::answerOverdue, this, [this] {
        g_isShowProgress = 0;
        if (m_mainWindow) {
            m_mainWindow->show();
            m_mainWindow->activateWindow();
        }
    });
}

QQMMainController::~QQMMainController() {
    // The application object may already be gone when the controller is destroyed.
    if (qApp) qApp->removeEventFilter(this);
    // The window has no parent and is deleted here, together with the toolbar, lists and other
    // children.
    delete m_mainWindow;
}

// Reads the saved state and sizes and takes the groups without the recommendations. Toolbar button
// i + 1 stands for entry i of groupViewData_, and a recommended group at the front would shift
// that.
void QQMMainController::initData() {
    isFavoriteMode_ = isFavoiteMode();
    nWindowWidth = getWindowWidth();
    nWindowHeight = getWindowHeight();
    nToolbarWidth = getToolbarWidth();
    groupViewData_ = groupsToShow(false);
    // Mode 2 reopens a single group. That group may have no entries for this scan and so be
    // missing from the list; favourite mode is then switched off instead.
    if (getFavoiteMode() == 2) {
        const int selected = getSelectedGroup();
        bool shown = false;
        for (const QVariant& g : groupViewData_)
            shown |= selected > 0 && g.toMap().value(QStringLiteral("GroupIndex")).toInt() == selected;
        if (!shown) {
            isFavoriteMode_ = false;
            setFavoriteMode(false);
        }
    }
}

void QQMMainController::initQM(QQMFiles* files) {
    // Only the pointer is kept, and it is not deleted here, so the object has to live as long as
    // the controller uses it.
    m_qmFiles = files;
    // Fills the library's lists, which initData filters; buildWindow then needs the sizes and
    // groups from initData. These three calls cannot change places.
    initAppData(nullptr, false, g_iEscanMode);
    initData();
    buildWindow();
    appLauncher->setFileURLs(m_qmFiles);
    g_mainWindow = m_mainWindow;

    // Mode restore.
    g_selectIndexArray = {{0, 0}};
    // Slot 0 belongs to the list of all groups and slot i + 1 to group i, matching
    // lastSelectIndex_. Each pair holds the item first and the section second.
    for (int i = 0; i < groupViewData_.size(); ++i)
        g_selectIndexArray << QPair<int, int>{0, 0};
    const int mode = getFavoiteMode();
    if (mode == 2) {
        // The saved value is a GroupIndex, so its present position has to be looked up before it
        // can serve as a toolbar tag.
        const int selected = getSelectedGroup();
        for (int i = 0; i < groupViewData_.size(); ++i)
            if (groupViewData_.at(i).toMap().value(QStringLiteral("GroupIndex")).toInt() == selected)
                showGroupAction(i + 1);
    } else if (mode == 1) {
        showFavourites();
    } else {
        reloadAllData();
    }

    // The entry last sent from the quick menu is selected first.
    if (!isFavoriteMode_ && lastSelectIndex_ == 0 && !g_dicLastConnectAppInfo.isEmpty()) {
        // Searches the groups as the list shows them, recommendations included, because select()
        // counts sections that way.
        const QVariantList groups = m_qmAppList->groups();
        for (int s = 0; s < groups.size(); ++s) {
            const QVariantList tools = groups.at(s).toMap().value(QStringLiteral("ToolsList")).toList();
            for (int i = 0; i < tools.size(); ++i)
                if (sameEntry(tools.at(i).toMap(), g_dicLastConnectAppInfo)) {
                    m_qmAppList->select(s, i);
                    // Ends the outer loop as well, so the first match wins when an entry stands in
                    // several groups.
                    s = int(groups.size());
                    break;
                }
        }
    }
    // The pointer's place selects nothing during the first second.
    g_isFirstShow = 1;
    // eventFilter checks the same flag, so the list's arrow keys, Space and Escape also wait for
    // this second to pass.
    QTimer::singleShot(1000, this, [] { g_isFirstShow = 0; });

    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    // The list takes the focus from the search field, so the arrow keys work at once.
    if (QWidget* target = shownList()->focusTarget()) target->setFocus();
}

// Creates the whole window once from the values of initData. Other methods test m_mainWindow for
// null because they may run before this.
void QQMMainController::buildWindow() {
    m_mainWindow = new QQMMainWindow;
    m_mainWindow->setWindowTitle(qmLocalString(QStringLiteral("IDS_ZEREVERER_TITLE")));
    m_mainWindow->resize(nWindowWidth, nWindowHeight);
    // Centres the window in the area left free by panels: 800 by 600 in an area of 1920 by 1040 at
    // the origin goes to 560, 220.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        m_mainWindow->move(area.x() + (area.width() - nWindowWidth) / 2,
                           area.y() + (area.height() - nWindowHeight) / 2);
    }
    connect(m_mainWindow, &QQMMainWindow::shouldClose, this, &QQMMainController::closeWindow);

    auto* outer = new QHBoxLayout(m_mainWindow);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Toolbar pane.
    auto* left = new QQMToolBarView(m_mainWindow);
    m_qmToolBar = left;
    left->setObjectName(QStringLiteral("m_qmSplitView_Left"));
    left->setFixedWidth(nToolbarWidth);
    auto* tl = new QVBoxLayout(left);
    tl->setContentsMargins(10, 12, 10, 12);
    tl->setSpacing(4);
    searchField_ = new QLineEdit(left);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(qmLocalString(QStringLiteral("IDS_QM_SEARCH")));
    connect(searchField_, &QLineEdit::textChanged, this, [this] { searchDataAction(); });
    tl->addWidget(searchField_);
    // Adds each button to the layout as it is made, so the order of the calls is the order on
    // screen.
    auto makeButton = [left, tl](const QString& name, const QString& text) {
        auto* b = new ToolBarButton(left);
        b->setObjectName(name);
        b->setText(text);
        b->setCornerRadius(5);
        b->setCanHover(true);
        b->setIconSize(8);
        b->iconMarginLeft = 10;
        b->iconMarginText = 12;
        QFont font = b->font();
        font.setPixelSize(11);
        b->setFont(font);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(28);
        b->setFocusPolicy(Qt::StrongFocus);
        tl->addWidget(b);
        return b;
    };
    favouritesButton_ =
        makeButton(QStringLiteral("favoriteButton"), qmLocalString(QStringLiteral("FAVORITE_TITLE")));
    allButton_ = makeButton(QStringLiteral("allButton"), qmLocalString(QStringLiteral("CATEGORY_ALL_TITLE")));
    connect(favouritesButton_, &QAbstractButton::clicked, this, &QQMMainController::showFavourites);
    connect(allButton_, &QAbstractButton::clicked, this, &QQMMainController::reloadAllData);
    // The button at position i has the tag i + 1, leaving 0 for the list of all groups.
    for (int i = 0; i < kMaxGroupButtons; ++i) {
        auto* b = makeButton(QStringLiteral("groupButton%1").arg(i + 1), QString());
        if (i < groupViewData_.size()) {
            b->setText(groupViewData_.at(i).toMap().value(QStringLiteral("GroupName")).toString());
            connect(b, &QAbstractButton::clicked, this, [this, i] { showGroupAction(i + 1); });
        } else {
            b->hide();
        }
        groupButtons_ << b;
    }
    tl->addStretch(1);
    helpButton_ =
        makeButton(QStringLiteral("helpButton"), qmLocalString(QStringLiteral("CATEGORY_HELP_TITLE")));
    settingsButton_ =
        makeButton(QStringLiteral("settingButton"), qmLocalString(QStringLiteral("SETTING_TITLE")));
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] {
        if (g_mouseAction == 1) showCustomizeWnd();
    });
    connect(helpButton_, &QAbstractButton::clicked, this, [] {
        if (g_mouseAction == 1)
            OpenUrlInBrowser(g_DeviceType, QStringLiteral("ope_basic_zereverer"), false, {});
    });
    qv::appkit::addObserverForThemeChange(this);
    // Called directly for the first colouring; the icons are set there and nowhere else.
    doThemeChange();
    outer->addWidget(left);

    // List pane.
    auto* right = new QWidget(m_mainWindow);
    right->setObjectName(QStringLiteral("m_qmSplitView_Right"));
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    m_AIOCRView = new MultiColorView(right);
    m_AIOCRView->setObjectName(QStringLiteral("m_AIOCRView"));
    auto* al = new QHBoxLayout(m_AIOCRView);
    al->setContentsMargins(12, 6, 12, 6);
    m_AITitle = new QLabel(
        formatMessage(qmLocalString(QStringLiteral("IDS_Title_SwitchAI")), {QStringLiteral("Ruruvuza VO")}),
        m_AIOCRView);
    m_AISwitch = new QCheckBox(m_AIOCRView);
    m_AISwitch->setObjectName(QStringLiteral("m_AISwitch"));
    m_AISwitch->setChecked(g_UseAI == 1);
    al->addWidget(m_AITitle, 1);
    al->addWidget(m_AISwitch);
    // The strip is made even when it stays hidden, so code reading the switch has a widget to ask;
    // those places also test g_ShowAI where it matters.
    m_AIOCRView->setVisible(g_ShowAI == 1);
    rl->addWidget(m_AIOCRView);
    stack_ = new QStackedWidget(right);
    m_qmAppList = new QQMEntryList(false, stack_);
    m_qmCollectList = new QQMEntryList(true, stack_);
    stack_->addWidget(m_qmAppList);
    stack_->addWidget(m_qmCollectList);
    rl->addWidget(stack_, 1);
    outer->addWidget(right, 1);
    // Both lists lead to the same slots, which find the visible one through shownList().
    for (QQMEntryList* list : {m_qmAppList, m_qmCollectList}) {
        connect(list, &QQMEntryList::chosen, this, &QQMMainController::buttonAction);
        connect(list, &QQMEntryList::favouriteClicked, this, &QQMMainController::buttonFavoriteAction);
        connect(list, &QQMEntryList::settingClicked, this, &QQMMainController::buttonSettingAction);
    }
    // Looks the group up by GroupIndex and not by section, as the recommendations take up the
    // first section when they are shown.
    connect(m_qmAppList, &QQMEntryList::expandToggled, this, [](int groupIndex, bool expand) {
        for (const QVariant& g : g_arrGroupList) {
            QQMGroupInfo group = QQMGroupInfo::initWithGroupInfo(g.toMap());
            if (group.GroupIndex != groupIndex) continue;
            group.Expand = expand;
            setShowGroupInfo(group);
            return;
        }
    });
    // Comes last because the chain includes the switch and the lists.
    recalculateKeyLoop();
}

QQMEntryList* QQMMainController::shownList() const {
    return isFavoriteMode_ ? m_qmCollectList : m_qmAppList;
}

void QQMMainController::highlight(ToolBarButton* chosen) {
    // Remembered so that doThemeChange can mark the same button again in the new grey.
    highlighted_ = chosen;
    const QColor grey = toolBarGrey();
    QList<ToolBarButton*> all{favouritesButton_, allButton_};
    all += groupButtons_;
    for (ToolBarButton* b : all)
        b->setBackgroundColor(b == chosen ? grey : QColor(Qt::transparent));
}

// Colours the toolbar for the present appearance, both at the start and on each later change.
void QQMMainController::doThemeChange() {
    if (!m_qmToolBar) return;
    m_qmToolBar->update();
    // The application palette: the widgets may not have been given the new one yet.
    const QColor label = QGuiApplication::palette().color(QPalette::WindowText);
    const QColor grey = toolBarGrey();
    QList<ToolBarButton*> all{favouritesButton_, allButton_};
    all += groupButtons_;
    all << helpButton_ << settingsButton_;
    for (ToolBarButton* b : all) {
        b->setTextColor(label);
        b->hoverColor = grey;
        b->mouseDownColor = grey;
    }
    favouritesButton_->setIcon(toolBarIcon(ToolBarIcon::favourites, label));
    allButton_->setIcon(toolBarIcon(ToolBarIcon::all, label));
    helpButton_->setIcon(toolBarIcon(ToolBarIcon::help, label));
    settingsButton_->setIcon(toolBarIcon(ToolBarIcon::settings, label));
    highlight(highlighted_);
}

// The flag must be set before recalculateKeyLoop, which asks shownList() for the list to link.
// Callers then fill the list through searchDataAction, which reads the flag too.
void QQMMainController::showList(bool favourites) {
    isFavoriteMode_ = favourites;
    stack_->setCurrentWidget(favourites ? static_cast<QWidget*>(m_qmCollectList) : m_qmAppList);
    recalculateKeyLoop();
}

// Like the two methods after it, this sets the mode and index first, then the highlight, then the
// list page, and fills the list last, since filling depends on the mode and index.
void QQMMainController::reloadAllData() {
    lastSelectIndex_ = 0;
    setFavoriteMode(false);
    highlight(allButton_);
    showList(false);
    searchDataAction();
}

void QQMMainController::showFavourites() {
    setFavoriteMode(true);
    lastSelectIndex_ = 0;
    highlight(favouritesButton_);
    showList(true);
    searchDataAction();
}

// tag counts toolbar buttons from 1. What is saved is the group's own GroupIndex, because the
// position may differ with the next scan.
void QQMMainController::showGroupAction(int tag) {
    if (tag < 1 || tag > groupViewData_.size()) return;
    setFavoriteMode(false);
    lastSelectIndex_ = tag;
    setSelectedGroup(groupViewData_.at(tag - 1).toMap().value(QStringLiteral("GroupIndex")).toInt());
    highlight(groupButtons_.at(tag - 1));
    showList(false);
    searchDataAction();
}

// Fills the visible list again from the data; toolbar buttons, favourite changes and typing all
// end up here.
void QQMMainController::searchDataAction() {
    // The search text selects nothing: the list is rebuilt as it is.
    if (isFavoriteMode_) {
        const QVariantList favourites = favouritesToShow();
        // Favourites become one group without a header. Its index -1 is what takeDraggedOrder
        // takes for the favourites, and no group at all makes the list show its text for missing
        // data.
        m_qmCollectList->setGroups(
            favourites.isEmpty() ? QVariantList() : QVariantList{groupMap(-1, {}, true, favourites, true)});
        m_qmCollectList->select(0, 0);
        return;
    }
    QVariantList data;
    if (lastSelectIndex_ == 0) {
        data = groupsToShow(true);
    } else {
        // value() gives an empty map for a position out of range. The group is forced open,
        // because without its header there is no expander to open it with.
        QVariantMap group = groupViewData_.value(lastSelectIndex_ - 1).toMap();
        group.insert(QStringLiteral("Expand"), true);
        group.insert(QStringLiteral("NoHeader"), true);
        data << group;
    }
    m_qmAppList->setGroups(data);
    // Returns to the place last reached by keyboard in this view; the pair holds item and section,
    // hence the crossed arguments.
    const auto place = g_selectIndexArray.value(lastSelectIndex_, {0, 0});
    m_qmAppList->select(place.second, place.first);
}

// Links the visible controls into one Tab order, from the toolbar to the list and then the search
// field. It is repeated whenever the other list comes to the front.
void QQMMainController::recalculateKeyLoop() {
    if (!m_mainWindow) return;
    QList<QWidget*> chain{favouritesButton_, allButton_};
    // isHidden() tells of an explicit hide; isVisible() would be false for every button while the
    // window itself is not yet shown.
    for (ToolBarButton* b : groupButtons_)
        if (!b->isHidden()) chain << b;
    chain << helpButton_ << settingsButton_;
    if (g_ShowAI == 1) chain << m_AISwitch;
    chain << shownList()->focusTarget() << searchField_;
    for (int i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i), chain.at(i + 1));
}

bool QQMMainController::eventFilter(QObject* watched, QEvent* event) {
    // Everything except a key press in the active main window passes untouched, and so does any
    // key while a modal window is open.
    if (event->type() != QEvent::KeyPress || !m_mainWindow || !m_mainWindow->isVisible() ||
        !m_mainWindow->isActiveWindow() || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, event);
    if (!(g_mouseAction == 1 && g_isAppActive == 1 && g_isSheetWindowShowed == 1 && g_isFirstShow == 0))
        return QObject::eventFilter(watched, event);
    // Only the key press the focused control receives is looked at (once).
    if (watched != QApplication::focusWidget()) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QQMEntryList* list = shownList();
    const bool listFocused = QApplication::focusWidget() == list->focusTarget();
    // With the focus in the search field or on a button, keys keep their usual meaning, such as
    // Space pressing the button.
    if (!listFocused) return QObject::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        list->moveLeftRight(key->key() == Qt::Key_Left);
        // Written only for the group lists; searchDataAction uses it to return here. The
        // favourites start at their first entry each time.
        if (!isFavoriteMode_ && g_selectIndexArray.size() > lastSelectIndex_)
            g_selectIndexArray[lastSelectIndex_] = {list->selectedItem(), list->selectedSection()};
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Favourites form a single section with nowhere to go, yet the key is still consumed, so
        // the scroll area does not react to it.
        if (!isFavoriteMode_) list->moveUpDown(key->key() == Qt::Key_Up);
        return true;
    case Qt::Key_Escape:
        closeWindow();
        return true;
    case Qt::Key_Space:
        buttonAction(list->selectedEntry());
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// First stage of a choice, by click or by Space. It drops the choice quietly when a flag is off,
// the entry is empty or covered, or the window is hidden.
void QQMMainController::buttonAction(const QVariantMap& entry) {
    if (g_mouseAction != 1 || g_isAppActive != 1 || g_isSheetWindowShowed == 0 || entry.isEmpty()) return;
    // One hand-over: the second click of a double click, or a choice after the window hid, is not
    // another one.
    if (!m_mainWindow || !m_mainWindow->isVisible()) return;
    const auto info = appInfoOf(entry);
    if (info && info->bCover) return;
    m_currentAppInfo = entry;
    if (getIntValueFromDict(entry, QStringLiteral("Application Type"), 1) == 3) {
        // Partner services are sent through the cloud, which this build does not include.
        QVShowAlertPanel(false, QStringLiteral("QUVINDRA_MANAGER"), {QStringLiteral("OK_BUTTON")},
                         QStringLiteral("IDS_QM_SERVICE_UNAVAILABLE"));
        return;
    }
    // Kept for showAIOCR, which takes up the choice again when the engine reports; without it such
    // a report does nothing.
    m_dicInfo = entry;
    doButtonAction(entry);
}

void QQMMainController::buttonFavoriteAction(const QVariantMap& entry) {
    if (!gateOpen() || entry.isEmpty()) return;
    const auto info = appInfoOf(entry);
    if (info && info->bCover) return;
    // Flips the flag in a copy and hands that on; the entry held by the button stays as it is
    // until the list is rebuilt.
    QVariantMap changed = entry;
    changed.insert(QStringLiteral("Favorite"),
                   getIntValueFromDict(entry, QStringLiteral("Favorite"), 0) == 1 ? 0 : 1);
    setFavorite(changed);
    // The shown list follows at once, keeping its place.
    QQMEntryList* list = shownList();
    // Read before the rebuild, which selects a place of its own. Among the favourites the entry
    // may have just gone, so there the first one stays selected.
    const int section = list->selectedSection(), item = list->selectedItem();
    searchDataAction();
    if (!isFavoriteMode_) list->select(section, item);
}

// Tests again what the cell tested, because the menu's action emits its signal without a check of
// its own.
void QQMMainController::buttonSettingAction(const QVariantMap& entry) {
    if (!gateOpen() || entry.isEmpty() || !checkSettingIsExsit(entry)) return;
    const auto info = appInfoOf(entry);
    if (info && info->bCover) return;
    // Made at the first use and owned by the controller.
    if (!settingOpener_) settingOpener_ = new QQMSettingOpener(this);
    m_currentAppInfo = entry;
    settingOpener_->doButtonSettingAction(entry);
}

// Decides whether text recognition comes first. With the switch off or its strip not enabled, or
// for the home application, the entry goes straight to doButtonAction2.
void QQMMainController::doButtonAction(const QVariantMap& entry) {
    const bool home =
        getStringFromDict(entry, QStringLiteral("Application Bundle")) == QLatin1String(qv::kHomeAppBundleId);
    if (!(m_AISwitch && m_AISwitch->isChecked() && g_ShowAI == 1) || home) return doButtonAction2(entry);
    if (getIntValueFromDict(entry, QStringLiteral("Application Type"), 1) != 3) {
        // The program is checked before recognition starts, so the user does not wait for pages
        // that could not be handed over afterwards.
        const int check = appLauncher->checkAppWithAppNumber(entry);
        // For -1, 11, 12 and 29 to 33 the choice ends here with the quick menu in front again; 18
        // below closes the quick menu.
        if (check == -1 || check == 11 || check == 12 || (check >= 29 && check <= 33)) {
            if (m_mainWindow) m_mainWindow->activateWindow();
            return;
        }
        if (check == 18) {
            emit QQMCenter::shared().closeQMWindow({{QStringLiteral("QMReturnCode"), 0}});
            return;
        }
    }
    // Only starts the recognition. The choice goes on in showAIOCR once the engine's progress
    // arrives through QQMCenter.
    doAIOCRProcess({{QStringLiteral("Mode"), 0}});
}

// Sends one request to the registration engine and returns whether it was delivered, not whether
// recognition worked. The user is told of a failed delivery here, so callers need no message of
// their own.
bool QQMMainController::doAIOCRProcess(const QVariantMap& request) {
    // A function set in enginePid_ replaces the lookup of the running engine through the launch
    // registry.
    pid_t engine = enginePid_ ? enginePid_() : 0;
    if (!enginePid_)
        if (const auto program =
                qv::launch::Registry::shared().program(QStringLiteral("jp.co.quelt.QvhRegister")))
            engine = qv::launch::runningPid(*program);
    // Starting from "not found" lets a missing engine take the same path as a failed send.
    int status = qv::appevents::kProcessNotFound;
    if (engine > 0) {
        const QByteArray archive =
            qv::plist::archiveRecord(QStringLiteral("NSDictionary"), {{QStringLiteral("kMessage"), request}});
        status = qv::appevents::sendEvent(engine, qv::appevents::fourCharCode("qmec"),
                                          qv::appevents::fourCharCode("qmek"),
                                          {{QStringLiteral("qmed"), archive}}, 10000)
                     .status;
    }
    if (status == qv::appevents::kNoError) return true;
    QVLOG_ERROR("AI OCR request (mode %d) not delivered: %d", request.value(QStringLiteral("Mode")).toInt(),
                status);
    QVShowAlertPanel(false, QStringLiteral("QUVINDRA_MANAGER"), {QStringLiteral("OK_BUTTON")},
                     QStringLiteral("QM_REOPEN_FAIL"));
    return false;
}

// A report without pages sends the files as they are; any other total opens the progress window,
// whose signals lead on to doButtonAction2 or to the error message.
void QQMMainController::showAIOCR(const QVariantMap& progress) {
    if (m_dicInfo.isEmpty()) return;
    const int total = progress.value(QStringLiteral("TotalPages")).toInt();
    if (total == 0) return doButtonAction2(m_dicInfo);
    // Created once and reused, with the connections made only here; connecting at each report
    // would run the slots several times.
    if (!AIOCRProcessWC) {
        AIOCRProcessWC = new AIOCRProcessWindowController(m_mainWindow);
        connect(AIOCRProcessWC, &AIOCRProcessWindowController::doButtonAction2, this,
                &QQMMainController::doButtonAction2);
        connect(AIOCRProcessWC, &AIOCRProcessWindowController::showAIOCRErrMsg, this,
                &QQMMainController::showAIOCRErrMsg);
    }
    AIOCRProcessWC->showAIOCRWindow(m_dicInfo, total);
}

// Error 302 offers to retry or to go on, any other error only to go on. The choice is sent back to
// the engine as a new mode.
void QQMMainController::showAIOCRErrMsg(const QVariantMap& error) {
    const bool network = error.value(QStringLiteral("ErrorCode")).toInt() == 302;
    const QStringList buttons =
        network ? QStringList{QStringLiteral("IDS_BTN_RETRY"), QStringLiteral("IDS_BTN_GOON")}
                : QStringList{QStringLiteral("OK_BUTTON")};
    // Runs parallel to the button list: retry sends mode 1 and going on sends mode 2, while the
    // single OK button sends mode 2.
    const QList<int> modes = network ? QList<int>{1, 2} : QList<int>{2};
    QVShowCriticalAlertPanelAsync(m_mainWindow, QStringLiteral("QUVINDRA_MANAGER"), buttons,
                                  network ? QStringLiteral("IDS_MSG_AI_NETWORK")
                                          : QStringLiteral("IDS_MSG_AI_FAILD"),
                                  {}, [this, modes](int answer) {
                                      // The answer counts from kFirstButton, so the second button
                                      // gives index 1. An answer outside the list sends nothing.
                                      const int index = answer - kFirstButton;
                                      if (index >= 0 && index < modes.size())
                                          doAIOCRProcess({{QStringLiteral("Mode"), modes.at(index)}});
                                  });
}

// Hands the files over and acts on the launcher's code: 0 is success, 18 and 19 close the quick
// menu, other codes up to 33 bring the window back to the front, and a code outside 0 to 33 leaves
// things as they are.
void QQMMainController::doButtonAction2(const QVariantMap& entry) {
    // Set before the launcher is called, so the flag already holds the state of the switch during
    // the hand-over.
    g_isUseAI = m_AISwitch && m_AISwitch->isChecked() ? 1 : 0;
    const int result = appLauncher->doButtonAction(entry);
    if (result < 0 || result > 33) return;
    if (result == 18 || result == 19) {
        emit QQMCenter::shared().closeQMWindow({{QStringLiteral("QMReturnCode"), 0}});
        return;
    }
    if (result != 0) {
        if (m_mainWindow) m_mainWindow->activateWindow();
        return;
    }
    m_currentAppInfo = entry;
    if (m_qmFiles) appLaunchNotification->setScanResultPath(m_qmFiles->getScanRstFile());
    appLaunchNotification->setCurrentAppInfo(entry);
    updateLaunchTimes(entry);
    // Hidden, not closed: answerOverdue may need to show it again. Being hidden also makes
    // buttonAction refuse a second choice.
    m_mainWindow->hide();
}

// Asks what to do with the scanned files. Deleting leaves the ending to the engine's answer,
// keeping ends the program here, and any other answer returns to the window.
void QQMMainController::closeWindow() {
    if (g_mouseAction != 1 || !m_mainWindow || !m_mainWindow->isVisible()) return;
    const QString folder = m_qmFiles ? m_qmFiles->getSaveFolderPath() : QString();
    if (folder.isEmpty()) QVLOG_NOTICE("closeQMWindow:fileFolderURL==nil");
    const int answer = QVShowAlertPanel(false, QStringLiteral("QUVINDRA_MANAGER"),
                                        {QStringLiteral("DELETE_BUTTON"), QStringLiteral("NOTDELETE_BUTTON"),
                                         QStringLiteral("CANCEL_BUTTON")},
                                        QStringLiteral("QM_DELETE_FILE"), {folder});
    if (answer == kFirstButton) {
        m_mainWindow->hide();
        g_isShowProgress = 1;
        qv::notify::postNotification(QStringLiteral("QMCancelClose"), {{QStringLiteral("DoDelContents"), 1}});
        // Sends the queued message out now, before the clean-up that follows.
        qv::notify::flushPosted();
        deleteTempFiles(-1, QString());
        // The engine's answer closes the quick menu; it is awaited as long as a hand-over's.
        appLaunchNotification->setCurrentAppInfo({});
    } else if (answer == kFirstButton + 1) {
        qv::notify::postNotification(QStringLiteral("QMCancelClose"), {{QStringLiteral("DoDelContents"), 0}});
        deleteTempFiles(-1, QString());
        // Window size and display counts are put into the settings data first, so that the save
        // after them can include both.
        saveMainWindowRect();
        updateLaunchTimesByDisplay();
        saveQMSettingFile();
        qv::notify::postNotification(QStringLiteral("QMClose"));
        // The notification must leave the program before terminate is emitted.
        qv::notify::flushPosted();
        QVLOG_NOTICE("+++++++++++closeWindow+++++++++QM_Close+++++++++++++");
        emit terminate();
    }
}

// Swaps the quick menu for the settings window, which comes from a library loaded at run time.
// Returns 0 when that window was started; any other value means the quick menu stays open.
int QQMMainController::showCustomizeWnd() {
    // The settings are written and the data released before the library starts its own window;
    // each way out of this method has to load the data again where it is still needed.
    saveMainWindowRect();
    saveQMSettingFile();
    releaseAppData();
    auto* instance = static_cast<qv::customize::NewCustomBundle*>(m_bundleInstance);
    delete instance;
    m_bundleInstance = nullptr;
    int result = -1;
    for (const QString& path : qv::customize::customBundlePaths(QCoreApplication::applicationDirPath())) {
        if (!QFileInfo(path).isFile()) continue;
        // The handle is kept, so a later call uses the loaded library without opening it again.
        if (!bundleHandle_)
            bundleHandle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!bundleHandle_) {
            QVLOG_ERROR("%s", ::dlerror());
            break;
        }
        // The library offers one factory function. The object it returns is owned by this
        // controller and deleted before the next start or when the settings window closes.
        auto principal = reinterpret_cast<qv::customize::CustomBundlePrincipalFunction>(
            ::dlsym(bundleHandle_, qv::customize::kCustomBundlePrincipalSymbol));
        qv::customize::NewCustomBundle* bundle = principal ? principal() : nullptr;
        if (!bundle) break;
        m_bundleInstance = bundle;
        result = bundle->runCustSettingWndForQM(
            {{QString::fromLatin1(qv::customize::kArgRunMode), g_iEscanMode == 1 ? 1 : 0},
             {QString::fromLatin1(qv::customize::kArgDeviceType), g_DeviceType},
             {QString::fromLatin1(qv::customize::kFromQM), true},
             {QString::fromLatin1(qv::customize::kArgAEDevice), g_AEDevice}});
        break;
    }
    if (result != 0) {
        // The window stays as it was: its data is read again.
        initAppData(nullptr, false, g_iEscanMode);
        return result;
    }
    // Lets closeEvent accept without the question about the scanned files.
    m_mainWindow->setProperty("qvClosing", true);
    m_mainWindow->close();
    auto& center = qv::NotificationCenter::defaultCenter();
    // Runs when the settings window reports that it has closed: it drops the library's object and
    // asks for the quick menu to be reopened.
    customizeToken_ = center.addObserver(
        QString::fromLatin1(qv::customize::kCloseCustomizeWindow), nullptr, [this](const auto&) {
            // Taken off first, so that the handler runs once for each opening.
            qv::NotificationCenter::defaultCenter().removeObserver(customizeToken_);
            delete static_cast<qv::customize::NewCustomBundle*>(m_bundleInstance);
            m_bundleInstance = nullptr;
            initAppData(nullptr, false, 0);
            releaseAppData();
            g_AppCanTerminate = 1;
            QVariantMap info;
            // The main window was closed but not deleted, so the switch can still be read; its
            // state travels with the message so that a reopened quick menu can take it over.
            if (g_ShowAI == 1) info.insert(QStringLiteral("IsUseAI"), m_AISwitch->isChecked() ? 1 : 0);
            qv::notify::postNotification(QStringLiteral("QMReopen"), info);
            qv::notify::flushPosted();
        });
    return 0;
}

namespace {

// Every entry of the library's lists: the groups', the favourites and the recommendations.
void forEveryListedEntry(const std::function<void(QVariantMap&)>& change) {
    // QVariant lists hold values, so every entry is taken out as a copy, changed and written back;
    // the same holds for the group maps and the recommendations below.
    auto inList = [&](QVariantList& list) {
        for (QVariant& v : list) {
            QVariantMap entry = v.toMap();
            change(entry);
            v = entry;
        }
    };
    for (QVariant& g : g_arrGroupList) {
        QVariantMap group = g.toMap();
        QVariantList apps = group.value(QStringLiteral("AppList")).toList();
        inList(apps);
        group.insert(QStringLiteral("AppList"), apps);
        g = group;
    }
    inList(g_arrFavoriteList);
    for (auto it = g_dicRecommendApp.begin(); it != g_dicRecommendApp.end(); ++it) {
        QVariantList list = it.value().toList();
        inList(list);
        it.value() = list;
    }
}

} // namespace

void QQMMainController::updateLaunchTimes(const QVariantMap& chosen) {
    // A use ends the entry's "new" mark wherever the entry is listed.
    QVariantMap entry = chosen;
    // Raises the count to at least 3, just past the limit for the badge: 0 becomes 3, while 7
    // stays 7.
    entry.insert(QStringLiteral("Launch Times"),
                 std::max(getIntValueFromDict(chosen, QStringLiteral("Launch Times"), 0), 3));
    setAppLaunchTime(entry);
}

// Counts one showing for each listed entry, up to 3: 1 becomes 2 and 2 becomes 3, after which the
// badge is gone. Both closing paths call it once, before saving.
void QQMMainController::updateLaunchTimesByDisplay() {
    forEveryListedEntry([](QVariantMap& entry) {
        const int times = getIntValueFromDict(entry, QStringLiteral("Launch Times"), 0);
        if (times <= 2) entry.insert(QStringLiteral("Launch Times"), std::max(times, 0) + 1);
    });
}

void QQMMainController::saveMainWindowRect() {
    if (!m_mainWindow) return;
    // Size and toolbar width are kept but not the position, since buildWindow centres the window
    // each time.
    setWindowSize(m_mainWindow->width(), m_mainWindow->height(), nToolbarWidth);
}

// Ends the quick menu without asking, when QQMCenter calls for it; the map passed along is not
// used.
void QQMMainController::closeQMWindow(const QVariantMap& info) {
    Q_UNUSED(info);
    // Done first, so that no late answer from a started program reaches a window on its way out.
    appLaunchNotification->removeNotificationObservers();
    saveMainWindowRect();
    if (m_mainWindow) {
        // Without this mark closeEvent would ignore the close and put its question instead.
        m_mainWindow->setProperty("qvClosing", true);
        m_mainWindow->close();
    }
    updateLaunchTimesByDisplay();
    saveQMSettingFile();
    if (g_isShowProgress) g_isShowProgress = 0;
    qv::notify::postNotification(QStringLiteral("QMClose"));
    qv::notify::flushPosted();
    QVLOG_NOTICE("+++++++++++closeQMWindow+++++++++QM_Close+++++++++++++");
    g_AppCanTerminate = 1;
    // The program ends a second after the message went out. The timer is tied to this object, so
    // it does not fire once the controller is deleted.
    QTimer::singleShot(1000, this, [this] { emit terminate(); });
}

} // namespace qv::quickmenu
