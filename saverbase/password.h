// The screen-saver password, below the saver window and the settings that
// share it: the form in which it is stored and compared,
// the enter-password and wrong-password dialogs that guard the end of a
// protected saver, and the change-password dialog of the configuration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "resources/password_dialogs.h"

// Every password text lives in a buffer of this many bytes: at most 20
// characters and the terminating zero.
#define PASSWORD_BUFFER 21

// The stored form: upper-cased, then scrambled, in place.
void ConvertPassword(char* text);
void ScramblePassword(char* text);
// One step of the scramble: the character exclusive-or the low 8 bits of
// value, kept only when the result is a character the stored form accepts.
// 1 when the character was changed, 0 when it stayed.
int16_t ScrambleStep(char* character, int value);
// True for the characters a scramble step may produce (never the zero).
bool ScrambleAccepts(unsigned char c);

// Zeroes a buffer that held a password in a way the compiler cannot drop
// as a dead store, so that no password outlives its use in memory.
void ClearPassword(void* buffer, size_t size);

// The module's texts that the password code reads, loaded from the string
// table when they are needed: the saver's section (1007), the key
// "PWProtected" (1000), the file (1001), and the password's section (1002)
// and key (1003).
struct PasswordTexts {
    char section[40];
    char protectedKey[22];
    char iniFile[13];
    char passwordSection[22];
    char passwordKey[16];
};
void LoadPasswordTexts(PasswordTexts* texts);

// The caption of the password dialogs and of the change-password dialog's
// help-failure box.
extern const char PasswordCaption[40];

// A file that holds a password is for its owner's eyes only: when the
// file holds one now, every later write of this process leaves it 0600.
void KeepPasswordFilePrivate();

// Whether the saver is password protected, read from the file now.
int16_t SaverIsProtected();

// Whether a password typed now would reach the saver: non-zero when the
// saver is not protected, or holds the keyboard and the pointer (which it
// asks for here).  0 while another program holds either.
int16_t PasswordReachesSaver();

// The password check at the end of a saver run: non-zero when the saver
// may end (no protection, or the right password).
int16_t AskPassword(HWND window);

// Flags that coordinate the two nested password dialogs.
extern int16_t WrongPasswordShown;
extern int16_t WrongPasswordClosing;

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The change-password dialog, run from the configuration dialog.
extern int16_t HelpShown;
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Back to the state of a fresh process (tests).
void ResetPasswordForTests();
