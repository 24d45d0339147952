// The configuration dialogs' templates and the module icon, gathered by
// strings.cpp into the module's resources.
#pragma once

#include "platform/platform.h"

// Templates 2003, 131 and 130, for the module's resource table.
const DialogTemplate* ConfigurationDialogTemplates(size_t* count);
// The module icon: 32 x 32 pixels, 0xAARRGGBB, drawn on first use.
const uint32_t* KelvoraIconPixels();
