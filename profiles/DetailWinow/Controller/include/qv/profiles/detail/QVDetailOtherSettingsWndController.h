#pragma once

// The other-options window: the other scan options of the profile being added or edited, in a
// scroll view holding the other-options pane, or the feed-options pane for the Hawthorn family
// (Plover). It sizes itself for the scanner and the destination, registers the "DetailWindow"
// reducer when none is, and reports OK (save) and Cancel or the close button (close) to its opener
// through the common window action; the entry controller closes it.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/main/QVProfileWindows.h"

#include "qv/appkit/Appearance.h"

#include <QRect>

#include <functional>

class QFrame;
class QPushButton;
class QScrollArea;

namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class QVDetailFeedOptionForHawthornController;
class QVDetailOtherViewController;

class QVDetailOtherSettingsWndController : public QVDetailOtherWndController,
                                           public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVDetailOtherSettingsWndController(QObject* parent = nullptr);
    ~QVDetailOtherSettingsWndController() override;

    static constexpr int kWindowWidth = 600;

    // A text parameter ("0" or "1", the Hawthorn pane's tab) is kept; anything else changes nothing.
    void prepareShowWindow(const QVariant& param) override;
    void showWindow() override;
    void addReduxListener() override;
    void removeReduxListener() override;

    void okAction();
    void cancelAction();
    void helpAction();
    void close() override;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    QVDetailOtherViewController* otherView();
    QVDetailFeedOptionForHawthornController* hawthornView();
    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* detailOtherView() const { return detailOtherView_; }
    QFrame* detailView() const { return detailView_; }
    QString viewID() const { return viewID_; }
    qint64 deviceType() const { return nDeviceType; }
    bool reducerRegistered() const { return reducerRegistered_; }

    // The screen space the window may take; the main screen's available area unless set.
    std::function<QRect()> availableGeometry;

    void windowUpdate();
    // The button box and the pane's notes recoloured for the appearance.
    void doThemeChange() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildWindow();
    void registerReducer();
    void reflashDetailScroll();
    void sendWindowAction(QVProfileWndAction action);

    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 nDeviceType = 0;
    QSharedPointer<QVDisplayObject> displayObject = QSharedPointer<QVDisplayObject>::create();
    QString viewID_ = QStringLiteral("0");
    QVDetailOtherViewController* otherView_ = nullptr;
    QVDetailFeedOptionForHawthornController* hawthornView_ = nullptr;
    QWidget* detailOtherView_ = nullptr;
    QScrollArea* scrollView_ = nullptr;
    QFrame* detailView_ = nullptr;
    qv::dazu::QVColorButton* btnOk_ = nullptr;
    qv::dazu::QVColorButton* btnCancel_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    bool reducerRegistered_ = false;
    bool closing_ = false;
};

} // namespace qv::profiles
