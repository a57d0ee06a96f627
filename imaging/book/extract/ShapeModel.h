// The statistical models of plausible page outlines ("book.model" beside the library) and the inner and
// outer checks that judge a book model against them.
#pragma once

#include "PCA.h"
#include "qv/book/libdewarp.h"

#include <string>
#include <vector>

namespace dewarp {

// a11, a12, a21, a22, tx, ty: (x, y) -> (a11 x + a12 y + tx, a21 x + a22 y + ty).
struct AFFINE_PARA {
    double a11 = 1, a12 = 0, a21 = 0, a22 = 1, tx = 0, ty = 0;
};

class CASM {
public:
    CASM() = default;
    virtual ~CASM() = default;

    int LoadInnerModelFromPath(const std::string& path);
    int LoadLeftOuterModelFromPath(const std::string& path);
    int LoadRightOuterModelFromPath(const std::string& path);
    int LoadWaveModelFromPath(const std::string& path);
    int LoadOuterModelFromPath(const std::string& path);
    int LoadShapeModel(const std::string& path);
    int LoadWaveModel(const std::string& path);
    int GetOuterMseRange(double* first, double* second) const;
    int GetWaveMseRange(double* largest, double* smallest) const;

    static int AlignTwoShapes(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                              AFFINE_PARA* para);
    static int TransformShape(double* x, double* y, int n, const AFFINE_PARA& para);
    static int ShapeCenter(double* x, double* y, int n, double* cx, double* cy);
    int Shape2SpaceDist(double* x, double* y, int n, double* dist) const;
    int ShapeWaveDist(const double* x, const double* y, int count, double* dist) const;
    static int ExtractWaveFea(const double* x, const double* y, int count, double* features);
    int SmoothShape(double* shape, double limit) const;
    static int CalMeanShape(double** xs, double** ys, int samples, int n, double* mx, double* my);
    static int CalShapeDif(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                           double* sum);
    static int AlignTrainShapes(double** xs, double** ys, int samples, int n, double* mx, double* my);
    int TrainWaveModel(double** xs, double** ys, int samples, int count, double fraction,
                       const std::string& path);
    // Aligns the samples, builds the subspace and writes its block, keeping `fraction` of the energy.
    int TrainShapeModel(double** xs, double** ys, int samples, int n, double fraction,
                        const std::string& path, bool flag);

    CPCA pca;
    bool shapeModel = false, waveModel = false;
    int pointCount = 0, dimension = 0, waveFeatures = 0;
    unsigned waveCount = 0;
    std::vector<std::vector<double>> waveMatrix;
    std::vector<double> waveMean;
    double outerRange[2] = {0, 0}, waveRange[2] = {0, 0};
    int32_t header[5] = {};

private:
    // Opens the file, checks the header and seeks to the section after `skip` sections; nullptr on failure.
    std::FILE* openSection(const std::string& path, int skip, int64_t* sectionEnd);
};

int GetPntsFromBkModel(const tagBOOK_MODEL* model, int n, double* x, double* y);
int GetSinglePageFromShape(const double* x, const double* y, int n, double* lx, double* ly, double* rx,
                           double* ry);
int CalBookAspectRatio(const tagBOOK_MODEL* model, double* ratio);
int CheckTopBound(const double* x, const double* y, int n, double line[2], bool* ok);
int CheckBotSpineCorner(const tagBOOK_MODEL* model, const tagPOINT points[4], bool* ok);
double VectorL2Norm(double* v, int n);
// The model file's path: beside the library.
std::string bookModelPath();
// Verdicts in *ok; the status says whether the check could run (-4097 keeps the model).
int CheckInnerBoundary(const tagBOOK_MODEL* model, bool* ok);
int CheckOuterBoundary(const tagBOOK_MODEL* model, bool* ok);

} // namespace dewarp
