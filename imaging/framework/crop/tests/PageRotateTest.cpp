#include "Crop.h"
