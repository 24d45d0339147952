// The program's version, shown by --version and the manual page and given
// to the package; the build reads it from here.
#pragma once

#define KELVORA_VERSION "1.0.0"
