// The framework's wrapper includes this header beside the number display. This plug-in shows every
// parameter, switches included, through the number display (see AAX_CNumberDisplayDelegate.h), so
// the library carries no display of its own for two-state values; the header brings in the display
// interface only.
#pragma once

#include "AAX_IDisplayDelegate.h"
