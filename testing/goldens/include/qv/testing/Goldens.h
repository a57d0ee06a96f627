#pragma once
// Screenshot tests: a private X server, and a picture against the golden of its name within a
// tolerance.

#include <QImage>
#include <QString>

#include <sys/types.h>

namespace qv::testing {

// Mean difference per channel (0..255) of two images of one size; -1 when the sizes differ.
double imageDifference(const QImage& a, const QImage& b);

// Expects `shot` to differ from `<goldenDir>/<name>.png` by at most `tolerance`; a picture that does
// not is saved beside the test's temporary files as "<name>-actual.png". With QV_UPDATE_GOLDENS set
// the golden is written instead.
void compareWithGolden(const QImage& shot, const QString& goldenDir, const char* name, double tolerance);

// A private X server for this program: started on first use (before the application object, as it
// sets DISPLAY and the xcb platform), ended with the program. Without Xvfb, ok() is false and error()
// says why.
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
