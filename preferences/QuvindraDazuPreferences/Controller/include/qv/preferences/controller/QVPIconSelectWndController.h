#pragma once

// The modal window in which the user picks the icon that stands for them from the icons the scan
// daemon offers. The current icon is selected when the window opens; OK saves the chosen icon in the
// daemon's common settings and closes the window once the daemon answered. The user settings on the
// Basic page open it and learn the new icon through the store.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qv::dazu {
class QVPIconListItemBackView;
}
namespace qv::profiles {
class QVWaitingController;
}

namespace qv::preferences {

class QVPIconSelectWndController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    // One section of the list: 99 the user icons.
    struct IconSelectData {
        qint64 type = 99;
        QString name;
        QStringList icons;
    };
    // Section and item.
    using IndexPath = std::pair<int, int>;

    explicit QVPIconSelectWndController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVPIconSelectWndController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    // Selects the first icon of that name; nothing changes when no section holds it. Cancel then
    // takes the focus.
    void setSelectIndex(const QString& profileIcon);
    // Runs the window application-modal until it closes.
    void runModal();

    void okAction();
    void cancelAction();
    void closeMsgCallBack(int response);
    // The saved settings into the preferences slice.
    void updateCommon(const qv::profiles::QVComSetting& common);
    // The user chose the icon at `index` (in the one section).
    void selectItem(int index);

    // Sends the settings to the scan daemon to be saved; `done` gets the daemon's result code, or
    // none when the request failed. By default the daemon's settings save over the bus.
    using SaveDone = std::function<void(std::optional<qint64> result)>;
    std::function<void(const qv::profiles::QVComSetting& common, SaveDone done)> saveCommon;

    QList<IconSelectData> arrData;
    std::optional<IndexPath> selectIndexPath;
    QLabel* txtIconSelect = nullptr;
    QWidget* iconListView = nullptr;
    QScrollArea* iconListScrollView = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QList<qv::dazu::QVPIconListItemBackView*> items;
    qv::profiles::QVWaitingController* checkWaitingCtl = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadList();
    void closeWindow();
    void closeSheet();
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
