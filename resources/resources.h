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

// Dialog templates.
#define IDD_INFORMATION 130
#define IDD_DEMORALISER 131
#define IDD_CONFIGURE 2003

// Controls of the configuration dialog (2003).
#define IDC_PWPROTECTED 108
#define IDC_SET_PASSWORD 109
#define IDC_INFO 3
#define IDC_ICON_LEFT 1014
#define IDC_ICON_RIGHT 1015
#define IDC_RUNTIME 1024
#define IDC_DAILY 1025
#define IDC_WEEKLY 1026
#define IDC_NEW_NUMBERS_GROUP 1027
#define IDC_BALLS 1030
#define IDC_LINES 1031
#define IDC_CLEAR 1032
#define IDC_FOOTPRINTS 1033
#define IDC_SMALL 1034
#define IDC_MEDIUM 1035
#define IDC_LARGE 1036
#define IDC_TOTALISER 1037
#define IDC_DEMORALISER 1038
#define IDC_RANDOM 1042
#define IDC_DROPPER 1046

// Controls of the Demoraliser options (131).
#define IDC_COST 1039
#define IDC_RESET 1040
#define IDC_PREFIX 1043
#define IDC_DISPLAY_DRAW 1044

// The module's resources, handed to the platform before the entry point.
const ModuleResources* KelvoraResources();
