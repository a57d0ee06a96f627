#pragma once

// The busy animation of an image view: the image turns clockwise in jumps of 40 degrees, nine jumps
// per turn. A GUI-thread timer steps the view's image; the timer stops while the view is hidden and
// goes on when it is shown again. The status bar, the data-sync progress window and the profile and
// network-address windows run it on their image views.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;

namespace qv::dazu {

// The animation attached to a view (a child object of the view, found by startAnimations and
// removeAllAnimations).
class AnimationsLayer : public QObject {
    Q_OBJECT
public:
    explicit AnimationsLayer(QLabel* view);

    // The view the layer draws into.
    QPointer<QLabel> view;
    // The picture that turns.
    QImage contents;

    // Starts the turning: nine steps over `timeToRotate` seconds, repeated until removed.
    void startRotate(double timeToRotate);
    // The rotation of the step shown now, in degrees as the animation's values give it (0, -40,
    // ..., -320; negative is clockwise on screen).
    double currentAngle() const;
    int currentStep() const { return step_; }
    // Moves on by one step (what the timer does).
    void advance();
    bool isRunning() const { return timer_.isActive(); }
    // Milliseconds between two steps.
    int stepInterval() const { return timer_.interval(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void draw();

    QTimer timer_;
    int step_ = 0;
    bool started_ = false;
};

// The main window's pictures by name ("img_Quvindralogo", "icn_scancheck", "anm_scanloading_s"):
// the resource ":/images/<name>" when there is one, otherwise a picture drawn here.
std::function<QImage(const QString&)>& mainWindowImageNamed();

// Shows the view and starts the busy animation on it with the picture "anm_scanloading_s" and one
// turn in 2.8 s, replacing an animation already running on it. GUI thread.
AnimationsLayer* startAnimations(QLabel* view);
// The view's animation, or null.
AnimationsLayer* animationsLayer(QLabel* view);
// Removes the view's animation (the view keeps its last picture).
void removeAllAnimations(QLabel* view);

} // namespace qv::dazu
