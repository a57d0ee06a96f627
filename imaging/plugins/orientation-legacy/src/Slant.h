// The lean of a binary line image (0 ink, 255 background) and the shears that set it upright.
#pragma once

#include <cstdint>

namespace tryzarn {

// One unit of the angle range: the angle whose tangent is 1/45.
inline constexpr double kSlantUnit = 0.02221856532671906;

// The angle range of the estimate, in units of kSlantUnit (process-wide, kept until the next call).
void SetHWAngle(double smallest, double largest, double step);
// The angle of the range (radians) whose shear leaves the most empty columns; the smallest on ties and
// when none leaves one; 0 when memory runs out.
double EvaluateMPItalic_space(int32_t w, int32_t h, const uint8_t* image);
// Shears the image along its rows (columns for SlantImage_v) by `angle` radians: forward moves ink
// pixels, inverse samples the unsheared image. Unchanged when memory runs out.
void SlantImage(int32_t w, int32_t h, uint8_t* image, bool forward, double angle);
void SlantImage_v(int32_t w, int32_t h, uint8_t* image, bool forward, double angle);

} // namespace tryzarn
