// The installed display backend: one per process, chosen at start-up (the
// program installs sdl, tests and tools headless).  The backends themselves
// live in their own folders.
#include "platform/backend/backend.h"

namespace backend {

static const Backend* installed = nullptr;

void Install(const Backend* b) { installed = b; }
const Backend* Current() { return installed; }

}  // namespace backend
