// The module's string table, and the one record of every resource table
// that start-up hands to the platform.  The texts are the system's own;
// "\n" is a line break in a message.
#include <vector>

#include "resources/dialogs.h"
#include "resources/password_dialogs.h"
#include "resources/resources.h"

static const StringResource StringTable[] = {
    {IDS_PWPROTECTED_KEY, "PWProtected"},
    {IDS_INI_FILE, "control.ini"},
    {IDS_PASSWORD_SECTION, "ScreenSaver"},
    {IDS_PASSWORD_KEY, "Password"},
    {IDS_PASSWORD_MISMATCH,
     "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {IDS_CHANGE_PASSWORD, "Change Password"},
    {IDS_OLD_PASSWORD_WRONG,
     "The value for Old Password is not correct.\n\nCheck your screen-saver password, and "
     "then try again."},
    {IDS_SECTION_NAME, "ScreenSaver.QUIRN"},
    {IDS_NO_HELP_MEMORY,
     "Not enough memory to start Help.\n\nQuit one or more applications to increase "
     "available memory, and then try again."},
    {IDS_HELP_FILE, "control.hlp"},
};

// Every dialog template of the module in one table, gathered once.
static std::vector<DialogTemplate> DialogTable() {
    std::vector<DialogTemplate> all;
    size_t count;
    const DialogTemplate* configuration = ConfigurationDialogTemplates(&count);
    all.insert(all.end(), configuration, configuration + count);
    const DialogTemplate* password = PasswordDialogTemplates(&count);
    all.insert(all.end(), password, password + count);
    return all;
}

const ModuleResources* KelvoraResources() {
    static const std::vector<DialogTemplate> dialogs = DialogTable();
    static const HelpFileResource helpFiles[] = {{"control.hlp", ControlHelpFileText}};
    static const IconResource icons[] = {{IDI_KELVORA, KelvoraIconPixels()}};
    static const ModuleResources resources = {StringTable, sizeof StringTable / sizeof StringTable[0],
                                              dialogs.data(), dialogs.size(), icons, 1,
                                              helpFiles, 1};
    return &resources;
}
