#pragma once

// The icon selection window: the suite's profile icons in a grid, the profile's icon preselected; OK
// hands a changed icon to the opening window's slice through its action creator. Main thread only.

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "dazu/common/UI/QVCollectionView.h"
#include "dazu/common/UI/QVProfileIconImageView.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qv::profiles {

using qv::dazu::QVIndexPath;

// One icon of the grid.
class QVIconListItemBackView : public QWidget {
    Q_OBJECT
public:
    explicit QVIconListItemBackView(QWidget* parent = nullptr);
    qv::dazu::QVProfileIconImageView* imageView() const { return imageView_; }
    qint64 iconColor = 0;
    bool bHover = false;
    QString iconName;
    bool bSelect() const { return bSelect_; }
    // Every assignment refreshes the icon in the common settings' colour.
    void setBSelect(bool select);
    // The fill of the item in its state.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qv::dazu::QVProfileIconImageView* imageView_;
    bool bSelect_ = false;
};

// The grid: Return and keypad Enter go to `keyDownAction`; the arrow keys move the selection.
class IconListView : public qv::dazu::QVCollectionView {
    Q_OBJECT
public:
    explicit IconListView(QWidget* parent = nullptr);
    std::function<void(QKeyEvent*)> keyDownAction;
    std::function<void(int item)> itemClicked;
    int columns = 8;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class QVIconSelectWndController : public QVProfileBaseWindowController {
    Q_OBJECT
public:
    struct IconSelectData {
        qint64 type = 99;
        QString name;
        QStringList icons;
    };

    explicit QVIconSelectWndController(QObject* parent = nullptr);
    ~QVIconSelectWndController() override;

    QWidget* window() const override { return window_; }
    // Makes the window when there is none.
    QDialog* loadWindow();

    // The four special icons after "055": AE scanners get 092, 093, 094 (application 402 only) and
    // 097; any other scanner 092 and 097. The list is kept as it is when one of the five is missing.
    static QStringList reorderIcons(const QStringList& icons, bool isAE, qint64 applicationID);

    // [application id, device type, user colour]; anything else leaves the window as it is.
    void prepareShowWindow(const QVariant& param);
    void setSelectIndex(const QString& profileIcon);
    void okAction();
    void cancelAction();
    void doThemeChange();
    // The item at `path` was chosen (a click or an arrow key).
    void didSelectItemsAt(const QVIndexPath& path);

    // What an opener does before it runs the window: load, prepare, the window id, the preselection
    // ("093" read as "001" for Harrier and Merlin scanners that are not AE).
    void prepareFor(QVProfileWndID openerID, const QString& profileIcon, qint64 applicationID,
                    qint64 deviceType, qint64 userColor, bool deviceIsAE);
    // Runs the window modally until it closes.
    int runModal();

    QList<IconSelectData> arrData;
    QVProfileWndID profileWndID = QVProfileWndID::none;
    std::optional<QVIndexPath> selectIndexPath;
    QString profileName;
    qint64 deviceType = 0;
    qint64 userColor = 0;

    IconListView* iconListView() const { return iconListView_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QVIconListItemBackView* itemView(int item) const;

private:
    void reloadData();
    QPointer<QDialog> window_;
    IconListView* iconListView_ = nullptr;
    QScrollArea* iconListScrollView_ = nullptr;
    QLabel* txtIconSelect_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QWidget* footerView_ = nullptr;
};

} // namespace qv::profiles
