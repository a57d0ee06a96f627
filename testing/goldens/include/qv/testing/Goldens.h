#pragma once
// Screenshot tests: a private X server, and a picture against the golden of its name, pixel by pixel.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

namespace qv::testing {

// A pixel differs from the golden's when one of its channels differs by more than this many levels
// (of 255), and a picture fails when more than this share of its pixels differ. The levels absorb
// anti-aliasing and font-hinting noise; the share lets a moved caret or a blinking cursor through
// but not a changed word, border or icon.
inline constexpr int kGoldenChannelLevels = 24;
inline constexpr double kGoldenDifferingShare = 0.001;

struct ImageComparison {
    bool sameSize = false;
    qint64 differing = 0; // pixels beyond kGoldenChannelLevels
    qint64 total = 0;
    QImage diff;           // the golden dimmed, differing pixels in red; null when the sizes differ
    QRect differingBounds; // the smallest rectangle holding every differing pixel
    bool passes() const { return sameSize && differing <= qint64(double(total) * kGoldenDifferingShare); }
};

ImageComparison compareImages(const QImage& shot, const QImage& golden);

// The golden names QV_UPDATE_GOLDENS asks to write ("main-window,file-menu"; commas or spaces).
QStringList goldensToUpdate();

// Expects `shot` to pass against `<goldenDir>/<name>.png`. A picture that fails is saved beside the
// test's temporary files as "<name>-actual.png" with "<name>-diff.png" showing where it differs,
// and also in the folder QV_GOLDEN_FAILURES_DIR names, when it is set (the temporary files go with
// the test; the failure message then names that folder).
// A golden named in QV_UPDATE_GOLDENS is written instead.
void compareWithGolden(const QImage& shot, const QString& goldenDir, const char* name);

// The same for a window whose parts come in their own time (a layout pass, a page drawn on another
// thread, a busy machine): `grab` is called again while the event loop runs, until its picture passes
// or `timeoutMs` is over, and the last picture is the one judged. A golden being written is taken once
// the picture has stayed the same for half a second.
void compareWithGoldenOnceSettled(const std::function<QImage()>& grab, const QString& goldenDir,
                                  const char* name, int timeoutMs = 30000);

// A private X server for this program: started on first use (before the application object, as it
// sets DISPLAY and the xcb platform), ended with the program. Without Xvfb, ok() is false and error()
// says why.
// Makes the font every window golden is drawn with the application's: DejaVu Sans at 12 pixels, so
// that a picture does not change with the machine's default font; and puts the display's pointer
// in its corner, off the windows. Call it after the application object exists.
void useGoldenFont();

class VirtualDisplay {
public:
    static VirtualDisplay& shared();
    bool ok() const { return pid_ > 0; }
    QString error() const { return error_; }

private:
    VirtualDisplay();
    ~VirtualDisplay();
    void stop();
    pid_t pid_ = 0;
    QString error_;
};

} // namespace qv::testing
