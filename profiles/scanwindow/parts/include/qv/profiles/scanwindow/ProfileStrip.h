#pragma once

// The scan window's profile strip: one row of 110-point profile tiles in a page container, the two
// page buttons over its ends and the thin position bar below it, and the controller that makes one
// tile per listed profile.

#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCollectionItemBaseView.h"
#include "dazu/common/UI/QVCollectionView.h"
#include "dazu/common/UI/QVProfileIconImageView.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

namespace qv::profiles::scanwindow {

// A page button: hidden when there is no page its way, or when the pointer is off the strip and the
// button has no keyboard focus.
class QVProfilesPageButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVProfilesPageButton(bool next, QWidget* parent = nullptr);
    bool shouldHiddenButton() const { return shouldHiddenButton_; }
    bool isHiddenValue() const { return isHiddenValue_; }
    bool isFocused() const { return isFocused_; }
    void setShouldHiddenButton(bool on);
    void setIsHiddenValue(bool on);
    void setIsFocused(bool on);
    std::function<void()> updatePageControl;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();
    bool next_;
    bool shouldHiddenButton_ = true;
    bool isHiddenValue_ = true;
    bool isFocused_ = false;
};

// The position bar: which part of the row is visible; draws nothing for five profiles or fewer.
class QVProfileScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit QVProfileScrollBar(QWidget* parent = nullptr);
    void setValues(double pageCount, int count, double start, int current);
    int count() const { return count_; }
    double start() const { return start_; }
    double pageCount() const { return pageCount_; }
    int current() const { return current_; }
    // The thumb in the bar's coordinates; empty when nothing is drawn.
    QRectF thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pageCount_ = 0, start_ = 0;
    int count_ = 0, current_ = 0;
};

// One profile tile: the icon on the profile's colour, the name below, the AI badge.
class QVCollectionItemView : public qv::dazu::QVCollectionItemBaseView {
    Q_OBJECT
public:
    explicit QVCollectionItemView(QWidget* parent = nullptr);
    void setProfile(const QVProfile& profile, const QVDevice& device, bool useAI);
    void setSelected(bool selected);
    const QString& profileID() const { return profileID_; }
    bool bUseAI() const { return bUseAI_; }
    QString name() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLayout();
    void setIconStyle();
    bool tamarack() const;
    qv::dazu::QVProfileIconImageView* icon_;
    qv::dazu::QVProfileIconImageView* imgCloud_;
    qv::dazu::QVProfileTextField* textInfo_;
    QString profileID_;
    QString iconName_;
    qint64 iconColor_ = 0;
    QVDevice selectDevice_;
    bool bUseAI_ = false;
};

// The strip: the page container with the collection view, the page buttons, hover tracking and the
// wheel and arrow keys.
class QVScanCollectionAreaView : public QWidget {
    Q_OBJECT
public:
    explicit QVScanCollectionAreaView(QWidget* parent = nullptr);
    QWidget* pageContainerView() const { return pageContainer_; }
    QVProfilesPageButton* btnPrePage() const { return btnPre_; }
    QVProfilesPageButton* btnNextPage() const { return btnNext_; }
    QVDevice selectDevice;
    std::function<void()> scrollPageCallBack;
    // Whether the tutorial runs: the page buttons then stay hidden on hover.
    std::function<bool()> tutorialRunning;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pointerInside();
    void updateLayout();
    QWidget* pageContainer_;
    QVProfilesPageButton* btnNext_;
    QVProfilesPageButton* btnPre_;
};

// The profile row: the collection view as wide as its tiles, one tile per profile of arrProfiles.
class QVProfileCollectionViewController : public QObject {
    Q_OBJECT
public:
    explicit QVProfileCollectionViewController(QWidget* container, QObject* parent = nullptr);
    qv::dazu::QVCollectionView* collectionView() const { return view_; }

    const QList<QVProfile>& arrProfiles() const { return profiles_; }
    // Remakes the tiles only when the list differs from the one shown; true when it did.
    bool setArrProfiles(const QList<QVProfile>& profiles);
    // Remakes every tile from `profiles`, changed or not.
    void reloadData(const QList<QVProfile>& profiles);
    void setSelectDevice(const QVDevice& device) { device_ = device; }
    // Marks the tile of `id`; a forced selection does not report itself.
    void selectProfile(const QString& id, bool force);
    QVCollectionItemView* item(int index) const;
    int count() const { return int(items_.size()); }
    std::function<bool(const QVProfile&)> useAI;

    std::function<void(const QString& id)> didSelectProfile;
    std::function<void()> itemClickSame;
    std::function<void(int index)> itemClickOther;
    std::function<QMenu*(int index)> itemRightMouseDown;
    std::function<void(const PageEvent&)> pageChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* container_;
    qv::dazu::QVCollectionView* view_;
    QList<QVProfile> profiles_;
    QVDevice device_;
    std::vector<QVCollectionItemView*> items_;
};

} // namespace qv::profiles::scanwindow
