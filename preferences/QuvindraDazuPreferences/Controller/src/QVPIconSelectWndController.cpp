#include "qv/preferences/controller/QVPIconSelectWndController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVPIconListItemBackView.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::preferences {

using qv::dazu::QVPIconListItemBackView;
using qv::profiles::QVComSetting;
using qv::profiles::QVProfileError;
using qv::profiles::QVProfileMessage;
using qv::strings::localizedString;

namespace {

constexpr int kColumns = 6;
constexpr int kItemSize = 69;

// The user colour of the common settings as the tiles draw it; none outside the colours.
std::optional<qv::profiles::UserColor> userColor() {
    const qint64 raw = getCommonColor();
    if (raw < 1 || raw > 9) return std::nullopt;
    return static_cast<qv::profiles::UserColor>(raw);
}

// The tile's glyph: the icon of that name, white on the colour, or in the colour when selected.
void drawTile(QVPIconListItemBackView* tile, bool selected) {
    tile->setBSelect(selected);
    const auto colour = userColor();
    const auto image = colour ? qv::profiles::tintImage(*colour, tile->iconName, selected,
                                                        qv::profiles::ProfileIconSuffix::medium)
                              : std::nullopt;
    tile->imageView()->setImage(image.value_or(QImage()));
    tile->imageView()->update();
}

} // namespace

QVPIconSelectWndController::QVPIconSelectWndController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    dialog->onClose = [this] { cancelAction(); };
    dialog->setObjectName(QStringLiteral("QVPIconSelectWndController"));
    dialog->setWindowTitle(localizedString("IDS_TITLE_SELECT_ICON_WND"));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    txtIconSelect = new QLabel(localizedString("IDS_TITLE_SELECT_ICON"), dialog);
    txtIconSelect->setWordWrap(true);
    layout->addWidget(txtIconSelect);

    iconListScrollView = new QScrollArea(dialog);
    iconListScrollView->setObjectName(QStringLiteral("iconListScrollView"));
    iconListScrollView->setWidgetResizable(false);
    iconListScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    iconListView = new QWidget;
    iconListView->setObjectName(QStringLiteral("iconListView"));
    iconListView->setFocusPolicy(Qt::StrongFocus);
    iconListView->setAutoFillBackground(true);
    iconListView->setBackgroundRole(QPalette::Base);
    iconListView->installEventFilter(this);
    iconListScrollView->setWidget(iconListView);
    iconListScrollView->setFixedSize(kColumns * kItemSize + 2 +
                                         iconListScrollView->verticalScrollBar()->sizeHint().width(),
                                     3 * kItemSize + 2);
    layout->addWidget(iconListScrollView);

    btnOK = new QPushButton(localizedString("IDS_MSG_ICONSELECT_OK"), dialog);
    btnOK->setObjectName(QStringLiteral("QVPIconSelectBtnOK"));
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPIconSelectBtnCancel"));
    for (QPushButton* b : {btnOK, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QVPIconSelectWndController::okAction);
    connect(btnCancel, &QPushButton::clicked, this, &QVPIconSelectWndController::cancelAction);

    // The tiles draw on the user colour of the preferences' settings.
    QVPIconListItemBackView::commonColor() = [] { return getCommonColor(); };

    // The icons offered, read once: sorted by name.
    QStringList icons = getUserIconList();
    std::sort(icons.begin(), icons.end());
    arrData.append(IconSelectData{99, QString(), icons});
    auto* grid = new QGridLayout(iconListView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < icons.size(); ++i) {
        auto* tile = new QVPIconListItemBackView(iconListView);
        tile->setObjectName(QStringLiteral("QVPIconListItem_") + icons[i]);
        tile->iconName = icons[i];
        tile->setFixedSize(kItemSize, kItemSize);
        tile->installEventFilter(this);
        grid->addWidget(tile, i / kColumns, i % kColumns);
        items.append(tile);
    }
    const int rows = int((icons.size() + kColumns - 1) / kColumns);
    iconListView->setFixedSize(kColumns * kItemSize, std::max(rows, 1) * kItemSize);

    checkWaitingCtl = new qv::profiles::QVWaitingController(dialog);
    if (qv::appkit::isArabicOC()) {
        txtIconSelect->setAlignment(Qt::AlignLeading);
        dialog->setLayoutDirection(Qt::RightToLeft);
    }
    saveCommon = [](const QVComSetting& common, SaveDone done) {
        PreferencesMainActionCreator::saveCommonOfPage(
            common, 0, PreferencesMainActionCreator::accountChangeFlag(), std::move(done), "user icon");
    };
    reloadList();
    windowDidLoad();
}

QVPIconSelectWndController::~QVPIconSelectWndController() {
    removeReduxListener();
}

void QVPIconSelectWndController::reloadList() {
    for (int i = 0; i < items.size(); ++i)
        drawTile(items[i], selectIndexPath && *selectIndexPath == IndexPath{0, i});
}

void QVPIconSelectWndController::setSelectIndex(const QString& profileIcon) {
    for (int section = 0; section < arrData.size(); ++section) {
        const qsizetype j = arrData[section].icons.indexOf(profileIcon);
        if (j < 0) continue;
        selectIndexPath = IndexPath{section, int(j)};
        reloadList();
        if (section == 0 && j < items.size()) iconListScrollView->ensureWidgetVisible(items[j], 0, 0);
        break;
    }
    btnCancel->setFocus();
    QPointer<QVPIconSelectWndController> self(this);
    QTimer::singleShot(100, this, [self] {
        if (self) self->reloadList();
    });
}

void QVPIconSelectWndController::runModal() {
    dialog_->exec();
}

void QVPIconSelectWndController::selectItem(int index) {
    if (index < 0 || index >= items.size()) return;
    selectIndexPath = IndexPath{0, index};
    reloadList();
}

bool QVPIconSelectWndController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const qsizetype i = items.indexOf(static_cast<QVPIconListItemBackView*>(watched));
        if (i >= 0) {
            selectItem(int(i));
            iconListView->setFocus();
            return true;
        }
    }
    if (watched == iconListView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            okAction();
            return true;
        }
    }
    return QVProfileBaseWindowController::eventFilter(watched, event);
}

void QVPIconSelectWndController::okAction() {
    if (!selectIndexPath) return closeWindow();
    const auto [section, item] = *selectIndexPath;
    const QString name = section < arrData.size() ? arrData[section].icons.value(item) : QString();
    if (name.isEmpty()) return closeWindow();
    auto common = commonOf();
    if (!common) return; // nothing to save into: the window stays
    if (!checkWaitingCtl->m_bSheetShowing) checkWaitingCtl->beginSheet(dialog_.get());
    common->UserIcon = name;
    const QVComSetting sent = *common;
    QPointer<QVPIconSelectWndController> self(this);
    saveCommon(sent, [self, sent](std::optional<qint64> result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, sent, result] {
                if (!self) return;
                self->closeSheet();
                if (!result) return self->closeWindow();
                const qint64 code = *result;
                if (code == 0) {
                    self->updateCommon(sent);
                    return self->closeWindow();
                }
                if (code == 25) return QVProfileMessage::showVersionMessage(self->window());
                QVProfileError e;
                if (code == 16 || code == 19) {
                    self->updateCommon(sent);
                    e.value = code == 16 ? QVProfileError::QVManagerErrorCode::deviceInUseSyncErr
                                         : QVProfileError::QVManagerErrorCode::profileSync;
                } else {
                    QVLOG_ERROR("the user icon could not be saved (%lld)", static_cast<long long>(code));
                    e.value = QVProfileError::QVManagerErrorCode::configSaveErr;
                }
                QVProfileMessage::showMessage(self->window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                              [self](int response) {
                                                  if (self) self->closeMsgCallBack(response);
                                              });
            },
            Qt::QueuedConnection);
    });
}

void QVPIconSelectWndController::cancelAction() {
    closeWindow();
}

void QVPIconSelectWndController::closeMsgCallBack(int) {
    closeWindow();
}

void QVPIconSelectWndController::updateCommon(const QVComSetting& common) {
    dispatchPreferenceAction(PreferencesMainActionCreator::updateCommonSetting(common),
                             "updateCommon(common:)");
}

void QVPIconSelectWndController::closeSheet() {
    if (checkWaitingCtl->m_bSheetShowing) checkWaitingCtl->closeWaitingSheet();
}

void QVPIconSelectWndController::closeWindow() {
    // Closing ends the modal run of the opening page.
    dialog_->done(0);
}

} // namespace qv::preferences
