// Candidate text lines snapped onto the text edge nearby: a vertical gradient, a first-order chain
// optimisation over a few offsets per point, the rejection of lines of the wrong polarity or with
// jumps, and the joining of fragments that continue each other.
#pragma once

#include <cstdint>

namespace dewarp {

// Min-sum chain over count points of k states: unary[i * k + s], pairwise[(i * k + next) * k + s] the
// cost of state s at point i followed by state next at point i + 1. Writes the best state of every
// point into path (ties go to the highest state) and returns the total cost; nothing for count <= 0.
float FirstOrderChainVertibi(const float* unary, const float* pairwise, int* path, int count, int k);

// G = (row above, weighted 1 2 1) - (row below, weighted 1 2 1), positive where the image is brighter
// above; written for rows 2 .. height - 3 where the mask is non-zero (a null mask takes every pixel),
// 0 elsewhere.
void Gray2Gradient_Angle_mask(int width, int height, const unsigned char* gray, int16_t* gradient,
                              const unsigned char* mask);

// Moves every point of one line by one of the offsets min(lower, 0) .. upper, all chosen together;
// flags mark the points interpolated across a gap (255). A rejected line gets count 0 (and, when
// rejected for polarity or a jump, zeroed points). When marks is given, the points of an accepted line
// but the last are marked 1 in it.
void LineRefineBPD2B(const unsigned char* gray, const int16_t* gradient, const double* unused, int width,
                     int height, int* x, int* y, const unsigned char* flags, int& count, bool polarity,
                     unsigned char* marks, int lower, int upper, bool stepSmoothing);

// Joins, in place, lines of more than 15 points that continue each other across a gap the grey image
// shows edges in; both fragments then hold the joined points. Each line's rows hold width points.
void Post_Group(int** xs, int** ys, int* counts, int lines, const unsigned char* gray, int width, int height);

} // namespace dewarp
