// The edge image of a photographed book for the book-correction editor: thin dark strokes (ruled lines,
// pen marks) bridged in a working copy of the colour image, then an inverted gradient in which strong
// edges are dark and flat areas white (255). Both steps run on four horizontal bands at once.
#pragma once

#include <cstdint>

namespace dewarp {

class CGradient {
public:
    struct Band {
        CGradient* object;
        int32_t band;
    };

    // Fills `gradient` (iWidth x iHeight bytes) from pbyColor; "parameter error " for a null destination.
    void ColorToGradient(unsigned char* gradient);
    void RemoveDrawings();
    void remove_drawing_impl(int band);
    void color_to_gradient_impl(int band);
    static void* executeRemoveDrawings(Band* arg);
    static void* executeColorToGradient(Band* arg);
    static void* remove_drawings(CGradient* object, Band* arg);
    static void* color_to_gradient(CGradient* object, Band* arg);
    // Grey = the mean of the three bytes; rows of `stride` bytes in, packed out.
    static void ColorToGray(int width, int height, int stride, const unsigned char* colour,
                            unsigned char* grey);
    // The grey image's form of the gradient.
    static int GrayToGradient(int width, int height, const unsigned char* grey, unsigned char* gradient);

    int32_t iWidth = 0;
    int32_t iHeight = 0;
    const unsigned char* pbyColor = nullptr;
    unsigned char* pbyWork = nullptr;
    unsigned char* pbyGrad = nullptr;

private:
    // Rows [first, end) of band k (the last band takes the rest).
    void bandRows(int band, int* first, int* end) const;
    template <class F> void onBands(F&& work);
};

} // namespace dewarp
