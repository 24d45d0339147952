// The stored form of the screen-saver password: upper-cased, then
// scrambled by two passes of exclusive-or steps that each character keeps
// only when the result is a character the initialisation file can hold.
//
// The scramble is an obfuscation: it keeps a password from being read at a
// glance in "control.ini", and nothing more.  Anyone with the file and this
// code can undo it.
//
// The two values below are fixed for good.  Every saver that shares the
// password compares converted texts, so changing either would lock out
// every user whose password was stored before; the tests pin the stored
// form of a table of passwords for that reason.
#include <cstring>

#include "saverbase/password.h"

// The scramble constant, used at the first position of each pass: 'f'.
// Taken from the block 0x60-0x7F so that it moves an upper-case letter or a
// digit into another block of 32 characters; the neighbour steps that
// follow only take effect across blocks (a letter stirred with a letter
// gives a control code, which the set refuses).  A blank stirred with it
// gives 'F', which the set accepts: so a blank at either end of a text
// always changes, and no stored value begins or ends with a blank that a
// read would trim away (no step ever produces a blank).
static const unsigned char kScrambleConstant = 0x66;

// The accepted set: the printable ASCII characters from '!' to '~', less
// those that some reader of initialisation files gives a meaning to:
// '[' and ']' (section headers), '=' (the key's end), ';' and '#'
// (comments), '"' and '\'' (quotes that readers strip) and '\\' (escapes);
// and the printable Latin-1 letters and signs from 0xA1 to 0xFF, less the
// soft hyphen 0xAD, which no reader shows.  No blank (neither 0x20 nor the
// no-break space 0xA0), no control code and nothing of 0x80-0x9F, which
// readers that are not Windows-1252 take for control codes.  So every
// scrambled text survives a write and a read unchanged, the zero code is
// never produced, so a text keeps its length, and an ASCII password stays
// ASCII (stirring two ASCII characters never gives an 8-bit one).
bool ScrambleAccepts(unsigned char c) {
    if (c >= 0xA1) return c != 0xAD;
    if (c < 0x21 || c > 0x7E) return false;
    return !std::strchr("[]=;#\"'\\", c);
}

int16_t ScrambleStep(char* character, int value) {
    unsigned char candidate = (unsigned char)(*character) ^ (unsigned char)(value & 0xFF);
    if (!ScrambleAccepts(candidate)) return 0;
    *character = (char)candidate;
    return 1;
}

void ScramblePassword(char* text) {
    int n = lstrlen(text);
    if (n == 0) return;

    // Pass 1, first to last: each character is stirred with the one before
    // it as that one was just changed.
    for (int i = 0; i < n; i++) {
        char c = text[i];
        ScrambleStep(&c, n);
        if (i == 0) {
            ScrambleStep(&c, kScrambleConstant);
        } else {
            ScrambleStep(&c, i);
            ScrambleStep(&c, (unsigned char)text[i - 1]);
        }
        text[i] = c;
    }
    if (n < 2) return;

    // Pass 2, last to first, with the neighbour after.
    for (int i = n - 1; i >= 0; i--) {
        char c = text[i];
        ScrambleStep(&c, n);
        if (i == n - 1) {
            ScrambleStep(&c, kScrambleConstant);
        } else {
            ScrambleStep(&c, i);
            ScrambleStep(&c, (unsigned char)text[i + 1]);
        }
        text[i] = c;
    }
}

void ConvertPassword(char* text) {
    AnsiUpper(text);
    ScramblePassword(text);
}

void ClearPassword(void* buffer, size_t size) {
    // Writes through a volatile pointer are observable behaviour, so the
    // compiler keeps them even when the buffer is never read again.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    for (size_t i = 0; i < size; i++) p[i] = 0;
}
