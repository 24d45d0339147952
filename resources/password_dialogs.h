// The password dialogs' templates and the ids of their controls.
#pragma once

#include <cstddef>

#include "platform/platform.h"

#define DLG_CHANGE_PASSWORD 2000
#define DLG_GET_PASSWORD 2001
#define DLG_INVALID_PASSWORD 2002

#define IDC_OLD_PASSWORD_LABEL 100
#define IDC_NEW_PASSWORD_LABEL 101
#define IDC_RETYPE_PASSWORD_LABEL 102
#define IDC_PASSWORD_LABEL 103
#define IDC_OLD_PASSWORD 104
#define IDC_NEW_PASSWORD 105
#define IDC_RETYPE_PASSWORD 106
#define IDC_PASSWORD 107
#define IDC_PASSWORD_ICON 108
#define IDC_PASSWORD_HELP 109

// The help topic of the change-password dialog, in the help file of string
// 1009.
#define HELP_CONTEXT_PASSWORD 9000

// The text of the help file "control.hlp" (string 1009), carried by the
// program.
extern const char ControlHelpFileText[];

// Templates 2000, 2001 and 2002, for the module's resource table.
const DialogTemplate* PasswordDialogTemplates(size_t* count);
