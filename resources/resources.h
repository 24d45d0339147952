// Resource identifiers of the module and the tables that hold them.
#pragma once

#include "platform/platform.h"

// String table.
#define IDS_PWPROTECTED_KEY 1000
#define IDS_INI_FILE 1001
#define IDS_PASSWORD_SECTION 1002
#define IDS_PASSWORD_KEY 1003
#define IDS_PASSWORD_MISMATCH 1004
#define IDS_CHANGE_PASSWORD 1005
#define IDS_OLD_PASSWORD_WRONG 1006
#define IDS_SECTION_NAME 1007
#define IDS_NO_HELP_MEMORY 1008
#define IDS_HELP_FILE 1009

// Icon.
#define IDI_KELVORA 100

// The module's resources, handed to the platform before the entry point.
const ModuleResources* KelvoraResources();
