// The program's version and the day it was released, shown by --version
// and the manual page and given to the package and its changelog; the
// build reads both from here.  The configuration dialog's caption keeps
// its own "V1.4", which a test holds to this version.
#pragma once

#define KELVORA_VERSION "1.4.0"
#define KELVORA_RELEASE_DATE "2026-12-20"
