// The framework's wrapper includes this header beside the linear taper. This plug-in gives every
// parameter, switches included, the linear taper over 0 to 1 (see AAX_CLinearTaperDelegate.h), so
// the library carries no taper of its own for two-state values; the header brings in the taper
// interface only.
#pragma once

#include "AAX_ITaperDelegate.h"
