// Settings given for one run only: values that replace what LoadSettings
// read from "control.ini", for as long as the process lives.  They are
// never written back; the file keeps its own values.
//
// The command line sets them before the module starts; LoadSettings applies
// them after reading the file, so every reader of the settings record (the
// saver window at its creation) sees them.  Values arrive checked: the
// caller refuses a value out of range before it gets here.
//
// Below the settings record's reading: this file knows the record's layout
// and calls nothing of settings.cpp.
#pragma once

struct SaverSettings;

// True when key (compared without regard to case) names a setting that can
// be given for one run: every key the configuration dialog writes but the
// password key.
bool SettingOverridable(const char* key);
// Keeps value for key (a later value for the same key replaces it).  The
// text is read as the file's value would be: integers in decimal, the cost
// as a number, the prefix as Windows-1252 bytes cut to ten characters.
// False, and nothing kept, for a key that cannot be overridden.
bool OverrideSetting(const char* key, const char* value);
// True when any override is kept.
bool SettingOverridesGiven();
// Replaces the fields of the record that have an override (the ball size's
// pixels are the caller's to derive again).
void ApplySettingOverrides(SaverSettings* settings);
// Forgets every override (a fresh process; tests).
void ClearSettingOverrides();
