#include "engine/ug_obsolete.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "document/pin_types.h"
#include "engine/controller_names.h"

void ug_obsolete::open() {
    ug_base::open();
    report_error(kMessage);
}

void ug_obs_USwitch_v1::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&choice_, "Choice", DR_IN, DT_ENUM, "0", "1,2,3,4", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Input", DR_IN, DT_FSAMPLE, "", "", IO_VOICE_NEUTRAL, ""));
    for (int i = 1; i <= 4; ++i)
        pin_list_add(list, InterfaceObject(nullptr, "Output " + std::to_string(i), DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_obs_USwitch2_v1::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&choice_, "Choice", DR_IN, DT_ENUM, "0", "1,2,3,4", IO_INPUT_MARK, ""));
    for (int i = 1; i <= 4; ++i)
        pin_list_add(list, InterfaceObject(nullptr, "Input " + std::to_string(i), DR_IN, DT_FSAMPLE, "", "",
                                           IO_VOICE_NEUTRAL, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Output", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
}

void ug_obs_UPushButton::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&channel_, "MIDI Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "Channel"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", 0,
                                       "Use this to automate the control from a MIDI sequence"));
    pin_list_add(list, InterfaceObject(&midi_out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0,
                                       "Sends MIDI controller messages when control is changed"));
    pin_list_add(list, InterfaceObject(&controller_id_, "MIDI Controller ID", DR_PARAMETER, DT_ENUM, "11",
                                       kControllerEnumList, 0x1, "Sets which MIDI controller this sends/responds to"));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0",
                                       "", 0,
                                       "Prevents this control responding to patch changes from 'Patch Select' module"));
    pin_list_add(list, InterfaceObject(&nrpn_, "MIDI NRPN", DR_PARAMETER, DT_ENUM, "0", "range 0,16255", 0,
                                       "Used with Controller 99 and 101 to provide user definable controllers"));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Inverse Out", DR_OUT, DT_FSAMPLE, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Lo Value", DR_PARAMETER, DT_FSAMPLE, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Hi Value", DR_PARAMETER, DT_FSAMPLE, "10", "", 0, ""));
    pin_list_add(list, InterfaceObject(&toggle_, "Toggle", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "One click for ON one for OFF"));
}

void UThrasher::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Signal in", DR_IN, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Freq", DR_OUT, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Resonance", DR_OUT, DT_FSAMPLE, "", "", IO_INPUT_MARK, ""));
    pin_list_add(list, InterfaceObject(&test_points_, "Number of test points", DR_PARAMETER, DT_DOUBLE, "20", "", 0, ""));
}

void UThrasher::open() {
    ug_base::open();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::rand();
}
