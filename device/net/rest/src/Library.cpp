// The shared library's own unit; the framework itself comes from the core archive linked whole.
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
