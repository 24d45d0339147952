// The module's resource tables and their look-ups (see module.h).
#include "platform/common/module.h"

#include "platform/common/cp1252.h"
#include "platform/common/handle_table.h"

namespace {

// Only the address is kept, so the tables must outlive every look-up and every pointer the
// look-ups return.
const ModuleResources* resources = nullptr;

// The icons this platform knows: the module's own (resource 100) and the
// system's.  A handle holds the place in this list, counted from 1.
constexpr UINT kIcons[] = {100, 32512, 32513, 32514, 32515, 32516};
constexpr size_t kIconCount = sizeof kIcons / sizeof kIcons[0];

}  // namespace

void SetModuleResources(const ModuleResources* r) { resources = r; }

namespace platform {

const ModuleResources* Module() { return resources; }

const StringResource* FindStringResource(UINT id) {
    if (!resources || !resources->strings) return nullptr;
    // The first match wins; an entry with null text is passed over, so a later one with the same
    // id can still answer.
    for (size_t i = 0; i < resources->stringCount; ++i)
        if (resources->strings[i].id == id && resources->strings[i].text)
            return &resources->strings[i];
    return nullptr;
}

const DialogTemplate* FindDialogResource(UINT id) {
    if (!resources || !resources->dialogs) return nullptr;
    // Matched by id alone: unlike strings and icons, the entry's own pointers are not checked
    // here.
    for (size_t i = 0; i < resources->dialogCount; ++i)
        if (resources->dialogs[i].id == id) return &resources->dialogs[i];
    return nullptr;
}

const IconResource* FindIconResource(UINT id) {
    if (!resources || !resources->icons) return nullptr;
    for (size_t i = 0; i < resources->iconCount; ++i)
        if (resources->icons[i].id == id && resources->icons[i].pixels) return &resources->icons[i];
    return nullptr;
}

const HelpFileResource* FindHelpFileResource(const char* name) {
    if (!resources || !resources->helpFiles || !name) return nullptr;
    for (size_t i = 0; i < resources->helpFileCount; ++i) {
        const HelpFileResource& file = resources->helpFiles[i];
        // lstrcmpi reads null as an empty string, so without the file.name test a nameless entry
        // would match an empty name.
        if (file.name && file.text && lstrcmpi(file.name, name) == 0) return &file;
    }
    return nullptr;
}

// Id 32512 sits at i = 1 and gives 0x32000002. No table slot or generation is involved, so equal
// ids give equal handles, whether or not the module has a picture.
HICON IconHandle(UINT id) {
    for (size_t i = 0; i < kIconCount; ++i)
        if (kIcons[i] == id) return ToHandle<HICON>((uintptr_t(kTagIcon) << 24) | (i + 1));
    return nullptr;
}

UINT IconIdOf(HICON icon) {
    uintptr_t v = FromHandle(icon);
    if ((v >> 24) != kTagIcon) return 0;
    size_t place = v & 0xFFFFFF;
    // Place 0 would index before the list; 0x32000007 is past its six entries and gives 0.
    return place >= 1 && place <= kIconCount ? kIcons[place - 1] : 0;
}

}  // namespace platform
