#pragma once
// Screenshot tests: a picture against the golden of its name, within a tolerance.

#include <QImage>
#include <QString>

namespace qv::testing {

// Mean difference per channel (0..255) of two images of one size; -1 when the sizes differ.
double imageDifference(const QImage& a, const QImage& b);

// Expects `shot` to differ from `<goldenDir>/<name>.png` by at most `tolerance`; a picture that does
// not is saved beside the test's temporary files as "<name>-actual.png". With QV_UPDATE_GOLDENS set
// the golden is written instead.
void compareWithGolden(const QImage& shot, const QString& goldenDir, const char* name, double tolerance);

} // namespace qv::testing
