#include "ExportImportFixture.h"
