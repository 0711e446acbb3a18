#include "modules/dsp/ug_text_entry.h"

#include <algorithm>

#include "document/pin_types.h"

namespace {
// Room kept for the usual texts, so a recall seldom allocates.
constexpr size_t kTextReserve = 256;
}  // namespace

ug_text_entry::ug_text_entry() { text_.reserve(kTextReserve); }

void ug_text_entry::open() {
    // Before the engine runs: room for the longest text of any program, so
    // that recalling one copies without allocating.
    values().read([this](const control_value_table& t) { text_.reserve(std::max(kTextReserve, t.longest_text)); });
    ug_control::open();
}

void ug_text_entry::declare_pins(InterfaceObjectArray& list) {
    ug_control::declare_pins(list);
    pin_list_add(list, InterfaceObject(&text_, "Text Out", DR_OUT, DT_TEXT, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Show Title On Panel", DR_PARAMETER, DT_BOOL, "1", "", 0,
                                       "Leaves control's title blank on Control Panel"));
}

void ug_text_entry::recall_value(int32_t program, bool) {
    bool known = false;
    values().read([&](const control_value_table& t) {
        text_.assign(t.text(program));
        known = true;
    });
    if (known) get_plug(PN_TEXT_OUT)->set_pin_state(own_clock_, ST_ONE_OFF);
}
