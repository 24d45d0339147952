// The module's resource tables (strings, dialog templates, icons) as the
// application handed them over with SetModuleResources, and the look-ups
// every layer shares: the kernel's LoadString and LoadIcon, the dialogs'
// templates and the pictures of icons.  Icons are known by number: the
// module's own (below 32512) and the system's (32512 and up).
#pragma once

#include <cstdint>

#include "platform/common/types.h"

namespace platform {

// The tables handed over, or nullptr before the application did.
const ModuleResources* Module();
const StringResource* FindStringResource(UINT id);
const DialogTemplate* FindDialogResource(UINT id);
const IconResource* FindIconResource(UINT id);
// Help files are found by name, without regard to letter case.
const HelpFileResource* FindHelpFileResource(const char* name);

// Icon handles: the icon's number inside a tagged handle value.  0 for an
// icon that does not exist.
HICON IconHandle(UINT id);
// The number of the icon a handle names, 0 for anything else.
UINT IconIdOf(HICON icon);

}  // namespace platform
