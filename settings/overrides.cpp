// Settings given for one run only, laid over what LoadSettings read.
#include "settings/overrides.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace {

// Holds text values for a fixed set of settings and later lays them over a settings record.
// OverrideSetting looks the key up in kKeys and stores the text in the shared state under the same
// index, and nothing is converted until ApplySettingOverrides walks the table and parses each kept
// text by its form. An override given after a record was filled reaches it only at the next apply,
// and it stays in force until ClearSettingOverrides.
enum class Form { Integer, Cost, Prefix };

// field is null for the Cost and Prefix forms, whose targets are not int16_t, so only the Integer
// case may go through it.
struct OverridableKey {
    const char* key;
    Form form;
    int16_t SaverSettings::*field;  // integer keys
};

// Every key the configuration dialog writes, but the password key: a run's
// protection is the user's choice in the dialog, not the caller's.
const OverridableKey kKeys[] = {
    {LinesKey, Form::Integer, &SaverSettings::Lines},
    {BallsKey, Form::Integer, &SaverSettings::Balls},
    {GenerationKey, Form::Integer, &SaverSettings::Generation},
    {ClearKey, Form::Integer, &SaverSettings::Clear},
    {FootPrintsKey, Form::Integer, &SaverSettings::FootPrints},
    {DisplayRandomKey, Form::Integer, &SaverSettings::DisplayRandom},
    {DropperKey, Form::Integer, &SaverSettings::Dropper},
    {BallSizeKey, Form::Integer, &SaverSettings::BallSize},
    {TotaliserKey, Form::Integer, &SaverSettings::Totaliser},
    {TotaliserCostKey, Form::Cost, nullptr},
    {TotaliserResetKey, Form::Integer, &SaverSettings::TotaliserReset},
    {DisplayDrawKey, Form::Integer, &SaverSettings::DisplayDraw},
    {TotaliserPrefixKey, Form::Prefix, nullptr},
};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

// given is separate from value because an empty text, such as an empty prefix, is an override too.
struct State {
    bool given[kKeyCount];
    char value[kKeyCount][100];
};
State state;

int FindKey(const char* key) {
    if (!key) return -1;
    for (int i = 0; i < kKeyCount; ++i)
        if (!lstrcmpi(kKeys[i].key, key)) return i;
    return -1;
}

}  // namespace

bool SettingOverridable(const char* key) { return FindKey(key) >= 0; }

bool OverrideSetting(const char* key, const char* value) {
    int i = FindKey(key);
    if (i < 0 || !value) return false;
    // The text is copied, cut to 99 characters.
    snprintf(state.value[i], sizeof state.value[i], "%s", value);
    state.given[i] = true;
    return true;
}

bool SettingOverridesGiven() {
    for (bool given : state.given)
        if (given) return true;
    return false;
}

void ApplySettingOverrides(SaverSettings* settings) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (!state.given[i]) continue;
        const char* text = state.value[i];
        switch (kKeys[i].form) {
        case Form::Integer:
            settings->*kKeys[i].field = (int16_t)strtol(text, nullptr, 10);
            break;
        case Form::Cost: {
            float cost;
            // Text that is no finite number leaves the record's cost alone, whereas strtol above
            // turns such text into 0.
            if (sscanf(text, "%f", &cost) == 1 && std::isfinite(cost)) settings->TotaliserCost = cost;
            break;
        }
        case Form::Prefix:
            snprintf(settings->TotaliserPrefix, sizeof settings->TotaliserPrefix, "%s", text);
            break;
        }
    }
}

void ClearSettingOverrides() { memset(&state, 0, sizeof state); }
