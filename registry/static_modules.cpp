// Module types that register themselves at library load. They are kept in
// one file so they run in this order; a type whose classes do not exist in
// this build is not registered and loads as an inert module.
#include "document/control_plugs.h"
#include "document/cug.h"
#include "document/module_registry.h"
#include "engine/ug_adder.h"
#include "engine/ug_control_plugs.h"
#include "engine/ug_param_float_in.h"
#include "engine/ug_param_float_out.h"
#include "engine/ug_soundcard.h"
#include "hosting/ug_plugin.h"
#include "modules/dsp/ug_delay.h"
#include "modules/files/ug_osc_sf.h"
#include "modules/files/ug_wave_in.h"
#include "modules/files/ug_wave_out.h"
#include "modules/dsp/ug_feedback_delay.h"
#include "modules/dsp/ug_logic_counter.h"
#include "modules/dsp/ug_oscillator2.h"
#include "panels/control_group_ob.h"
#include "panels/control_ob.h"
#include "panels/feedback_delay.h"
#include "panels/patch_parameters.h"
#include "panels/soundfont_document.h"
#include "panels/scaler.h"

namespace {

// Skinned panel controls and their groups (panel objects, no engine unit).
const ModuleRegistration kControlGroup("Control Group", 120, 0x88, &control_group_ob::Create, nullptr, 520, 32829);
// Constructing the object is what registers the type, so the variable matters even though nothing
// in this file reads it. The -1 in the legacy-number place is shared by several types here and so
// cannot tell them apart; they have to be known by name.
const ModuleRegistration kImage("Image", -1, 0x180, &control_ob_bitmap::Create, nullptr, 32826, 32829);
// It has its own document class and name text, but the same flags and category text, 32829, as the
// plain image.
const ModuleRegistration kTintedImage("Tinted Image", -1, 0x180, &control_ob_bitmap_tinted::Create, nullptr, 32827,
                                      32829);
// Unlike the panel objects above, this one also has an engine unit, so both factories are given.
const ModuleRegistration kControlPlugs("Control Plugs", 121, 0x100, &CControlPlugs::Create, engine_of<ug_control_plugs>,
                                       521, 32829);
// For the types numbered from 113 up, the name's text id is 400 plus the legacy number: 117 gives
// 517 here. The category id follows no such rule.
const ModuleRegistration kDelay2("Delay2", 117, 0x100, document_of<CUG>, engine_of<ug_delay2>, 517, 317);
// Unlike Delay2, it has a document class of its own, and it shares category text 324 with the
// voice combiner.
const ModuleRegistration kFeedbackDelay("Feedback Delay", 124, 0x100, &CFeedbackDelay::Create,
                                        engine_of<ug_feedback_delay>, 524, 324);
// A separate type from "Step Counter", number 93 in the built-in table: both the name and the
// number differ, so documents holding either one keep their own engine class.
const ModuleRegistration kStepCounter2("Step Counter2", 125, 0x100, document_of<CUG>, engine_of<ug_logic_counter2>,
                                       525, 325);
// document_of makes the factory for a document class that has no Create of its own passed here;
// the other form passes the class's Create directly.
const ModuleRegistration kSoundfontOscillator("Soundfont Oscillator", 114, 0x180, document_of<Cosc_sf>,
                                                engine_of<ug_osc_sf>, 514, 32820);
// Number 0 is a real legacy number, unlike -1. The built-in table starts at 1, so the two do not
// collide.
const ModuleRegistration kOscillator("Oscillator", 0, 0x100, document_of<CUG>, engine_of<ug_oscillator2>, 32819,
                                     32820);
// The placeholder of a module library that cannot be found.
const ModuleRegistration kPlugin("Plugin", 113, 0x100, document_of<CUG>, &ug_plugin::registry_create, 513, 32829);
// Sound In and Sound Out share category text 323 with the wave player and recorder below.
const ModuleRegistration kSoundIn("Sound In", 116, 0x100, document_of<CUG>, engine_of<ug_soundcard_in>, 516, 323);
const ModuleRegistration kSoundOut("Sound Out", 115, 0x100, document_of<CUG>, engine_of<ug_soundcard_out>, 515, 323);

// Number 118 is followed by 120 in this file; 119 is not registered here.
const ModuleRegistration kVoiceCombiner("Voice Combiner", 118, 0x100, document_of<CUG>, engine_of<ug_voice_combiner>,
                                        518, 324);
const ModuleRegistration kWavePlayer("Wave Player", 122, 0x100, document_of<CUG>, engine_of<ug_wave_player>, 522,
                                     323);
const ModuleRegistration kWaveRecorder("Wave Recorder", 123, 0x100, document_of<CUG>, engine_of<ug_wave_recorder>,
                                       523, 323);
// The two patch parameter types differ in direction and so in both factories. With -1 for a
// number, the full name, including the part after the dash, is what separates them.
const ModuleRegistration kPatchParameterVoltage("Patch Parameter - Voltage", -1, 0x100, &ui_param_float_in::Create,
                                                 engine_of<ug_param_float_in>, 32831, 32829);
const ModuleRegistration kPatchParameterLevelOut("Patch Parameter - Level Out", -1, 0x100,
                                                 &ui_param_float_out::Create, engine_of<ug_param_float_out>, 32833,
                                                 32829);
// With nullptr for the engine factory this type exists on the document side only.
const ModuleRegistration kScaler("Scaler", -1, 0x100, &ui_scaler::Create, nullptr, 32830, 32829);

}  // namespace
