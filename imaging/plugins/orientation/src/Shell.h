// The plug-in's process-wide state and the steps of its entries, reachable by the tests.
#pragma once

#include "CnnOrient.h"
#include "TextDetect.h"

#include <qv/orientation/DetectOrientation.h>

#include <memory>
#include <string>

namespace zarn {

// The text detectors of both folders and the four networks: the grey pair (upright, rotated) of
// folder 1, then the binary pair of folder 2.
struct EngineSet {
    std::unique_ptr<STRONGCLASSIFIER> td1, td2;
    CnnEngine* nets[4] = {};
    EngineSet() = default;
    EngineSet(const EngineSet&) = delete;
    EngineSet& operator=(const EngineSet&) = delete;
    ~EngineSet();
};

// The text detector of "<folder>/model.dat"; null (logged) when it is missing, truncated or broken.
std::unique_ptr<STRONGCLASSIFIER> TDInit(const std::string& folder);
std::unique_ptr<EngineSet> init_engine(const std::string& folder1, const std::string& folder2);

// The initialise entry over a given plug-in folder (models under dic_DL/, the helper library).
int InitializeAt(const std::string& pluginFolder);
bool IsInitialised();

// What the orientation front end settled on for a grey page.
struct FrontEndAnswer {
    int result = 0;     // 0xFFFF: failure
    int direction = -1; // 0 to 3, -1 for none
    int confidence = 0; // confidence x 1000
    int language = -1;
};
FrontEndAnswer RunFrontEnd(const ZarnImageInfo& grey);

// The working record of a card turned grey: 0, or 2049, 34.
int CleanUp(ZarnImageInfo& page, bool median);

// Direction code of a front-end answer: 1 to 4.
int DirectionCode(int direction, int confidence);

// Physical size of a side in hundredths of a millimetre.
int HundredthsOfMm(int pixels, int resolution);

} // namespace zarn
