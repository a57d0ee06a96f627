#pragma once

// The tutorial overlay: it darkens the guided window's content except for a hole with an orange
// border over the step's control, stands the step's bubble next to it, swallows the pointer over
// the content (the hole included) and, while it is up, keeps key presses from the covered
// controls. One overlay serves the program; it moves from window to window.

#include "dazu/common/QVTutorialPopWindow.h"
#include "dazu/common/TutorialWindow/QVTutorialItem.h"

#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::dazu {

inline constexpr double Turo_border_width = 2.0;
inline constexpr double Guide_bgView_width = 400.0;

// The main-menu commands that stay enabled while the tutorial runs.
const QStringList& enabledMenuActionForTutor();
// The payload the profile windows get when the tutorial is over.
inline constexpr char kTutorialCloseAll[] = "TutorialCloseAll";
// Posted on the default notification centre after a tutorial that started by itself, when the AI
// controls are offered.
inline constexpr char kOpenUseQuvindraCloudWnd[] = "openUseQuvindraCloudWnd";

class QVTutorialGuideView : public QWidget {
    Q_OBJECT
public:
    static QVTutorialGuideView* getSharedInstance();
    // Whether the shared overlay has been made.
    static bool sharedInstanceExists();

    // The tutorial's alert (window title "IDS_Default_Window_Name", message "IDS_TUTORIAL_MESSAGE",
    // warning, one OK button); the error presenter's alert by default.
    static std::function<void()>& messagePresenter();
    // Opens the update page after a tutorial that started by itself; nothing by default.
    static std::function<void()>& updateBrowserOpener();
    // The tutorial was opened from the menu rather than at first start.
    static bool& isOpenTutorial();
    // The AI controls are offered (the profile windows' answer); off by default.
    static std::function<bool()>& showAIControl();

    QPointer<QWidget> showView;
    bool bNewProfileUse = false;
    QPointer<QVTutorialPopBgView> bgView;
    QPointer<QVTutorialPopWindow> pop;

    bool popIsShown() const { return popIsShown_; }
    // Clearing it takes the overlay down.
    void setPopIsShown(bool shown);
    int isShowStep() const { return isShowStep_; }
    const QPainterPath& holePath() const { return holePath_; }
    bool hasLayerPaths() const { return hasPaths_; }

    void show(QWidget* win, const QPainterPath& holeInContent, const QVTutorialItem& item);
    void updateFrame(QWidget* win, const QPainterPath& holeInContent);
    void updateFrameStep7(QWidget* win, const QPainterPath& holeInContent);
    void closeTutorial(TutorialCloseType type);
    void closeTutorialNewProfile();
    static void initTutorial();
    static int getDevicesByDazuSettingPlist();
    // True when the menu item with this action must be disabled.
    static bool validateMainMenuForTutor(const std::optional<QString>& action);

signals:
    // The profile windows' notice that the tutorial is over ("TutorialCloseAll").
    void windowsNotified(const QString& param);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVTutorialGuideView();
    void close();
    void moveBubble(QWidget* win, const QPainterPath& hole, bool keepToRightEdge);
    void setHole(const QPainterPath& hole);
    int isShowStep_ = -1;
    bool popIsShown_ = false;
    double forceX_ = -1;
    bool hasPaths_ = false;
    QPainterPath holePath_;
    QPointer<QWidget> guided_;
};

} // namespace qv::dazu
