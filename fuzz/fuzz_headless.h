/*
 * The start the fuzz targets that run the saver's own code share: the
 * headless screen, a fixed zone and calendar, the fonts made ready, and the
 * module's instance with its section name.  Header-only, beside
 * fuzz_driver.h.
 */
#ifndef KELVORA_FUZZ_FUZZ_HEADLESS_H
#define KELVORA_FUZZ_FUZZ_HEADLESS_H

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/testing/harness.h"
#include "resources/resources.h"
#include "saverbase/saver_base.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace fuzz {

// Monday 15 June 2026, 12:00:00 UTC: the calendar every input starts from.
constexpr int64_t kClock = 1781524800;

// The headless screen at 640 by 480 in UTC, called once, from
// LLVMFuzzerInitialize.
inline void StartHeadless() {
    setenv("TZ", "UTC0", 1);
    headless::Install(640, 480);
    ResetModuleForTests();
    // Fonts start on a thread of their own, once a process.  They are made
    // ready here, before any input, so that what fontconfig keeps for good
    // (the starting thread's own share included) is not taken for a leak
    // of the first input that draws text.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtent(dc, "0", 1);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
}

// The module's instance, as start-up sets it, and the section it reads.
inline void SetInstance() {
    InstanceHandle = (HINSTANCE)(uintptr_t)0x31000001;
    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);
}

}  // namespace fuzz

#endif
