/*
 * Implements a small VST 2 effect and its editor, whose counters and fields show a test what the
 * host did to them. Both audio calls go through run, which also sends back the MIDI that
 * processEvents has queued since the last block. The gain and the current program are shared
 * state: the parameter and program calls change them, and a chunk saves and restores both. The
 * exported entry function asks the host for its version before it creates a plug-in.
 */
#include "tests/vst/dummy_plugin.h"

#include <cstdio>
#include <cstring>

#include "common/conversions.h"

#if defined(_WIN32)
#include <windows.h>
#endif

int DummyPlugin::live = 0;

// A virtual call in a destructor resolves to this class, so this close runs and a child window
// still open goes with the editor.
DummyEditor::~DummyEditor() {
    close();
}

bool DummyEditor::getRect(ERect** out) {
    *out = &rect;
    return true;
}

bool DummyEditor::open(void* parent) {
    AEffEditor::open(parent);
#if defined(_WIN32)
    if (!IsWindow(static_cast<HWND>(parent))) return true;  // a test's stand-in handle
    // The child takes the size getRect reports, 200 wide and 100 high, so a host that measures it
    // finds the two in agreement.
    child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, rect.right - rect.left,
                            rect.bottom - rect.top, static_cast<HWND>(parent), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
#endif
    return true;
}

void DummyEditor::close() {
#if defined(_WIN32)
    if (child) DestroyWindow(static_cast<HWND>(child));
#endif
    // Cleared so that a second close, such as the destructor's, doesn't destroy the same window
    // again.
    child = nullptr;
    AEffEditor::close();
}

DummyPlugin::DummyPlugin(audioMasterCallback host) : AudioEffectX(host, 2, 1) {
    ++live;
    setUniqueID(vst_four_char("KvDm"));
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    programsAreChunks();
    dummy_editor = new DummyEditor(this);
    setEditor(dummy_editor);
    // run hands out_block_ to the host cast to VstEvents, which works only while the pointer list
    // starts at the same offset in both types.
    static_assert(offsetof(decltype(out_block_), events) == offsetof(VstEvents, events));
    needIdle();
}

DummyPlugin::~DummyPlugin() {
    --live;
}

void DummyPlugin::resume() {
    ++resumes;
    host_rate = updateSampleRate();
    wantEvents();
}

void DummyPlugin::suspend() {
    ++suspends;
}

// Answering 1 asks the host to keep the idle calls coming; needIdle in the constructor asks for
// the first.
int32_t DummyPlugin::fxIdle() {
    ++idles;
    return 1;
}

int32_t DummyPlugin::processEvents(VstEvents* events) {
    VstEvent** list = vst_event_list(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        if (list[i]->type != kVstMidiType) continue;
        ++events_received;
        // With the queue full, further events are counted but not kept: 70 notes before one block
        // raise events_received by 70 and echo 64.
        if (pending_count_ < kMaxEvents) {
            pending_[pending_count_++] = *reinterpret_cast<VstMidiEvent*>(list[i]);
        }
    }
    return 1;
}

// Scales the input by the gain, adding to the output or replacing it, then sends the queued events
// on. The time info is copied because the struct belongs to the host.
void DummyPlugin::run(float** inputs, float** outputs, int32_t frames, bool add) {
    if (const VstTimeInfo* t = getTimeInfo(kVstTempoValid | kVstPpqPosValid)) {
        last_time = *t;
        had_time = true;
    }
    for (int c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < frames; ++i) {
            const float v = inputs[c][i] * gain;
            outputs[c][i] = add ? outputs[c][i] + v : v;
        }
    }
    if (pending_count_ > 0) {
        for (int32_t i = 0; i < pending_count_; ++i) {
            // The events move to a second array, and the block points there, so what the host was
            // given stays unchanged while processEvents fills pending_ again.
            outgoing_[i] = pending_[i];
            out_block_.events[i] = reinterpret_cast<VstEvent*>(&outgoing_[i]);
        }
        out_block_.numEvents = pending_count_;
        // Emptied before the send, so an event that arrives during the host's callback is queued
        // for the next block and not lost.
        pending_count_ = 0;
        sendVstEventsToHost(reinterpret_cast<VstEvents*>(&out_block_));
    }
}

void DummyPlugin::process(float** inputs, float** outputs, int32_t frames) {
    run(inputs, outputs, frames, true);
}

void DummyPlugin::processReplacing(float** inputs, float** outputs, int32_t frames) {
    run(inputs, outputs, frames, false);
}

void DummyPlugin::setParameter(int32_t index, float value) {
    if (index == 0) gain = value;
}

float DummyPlugin::getParameter(int32_t index) {
    return index == 0 ? gain : 0.0f;
}

void DummyPlugin::getParameterName(int32_t index, char* text) {
    copy_to_buffer(index == 0 ? "Gain" : "", text, 32);
}

void DummyPlugin::getParameterLabel(int32_t index, char* text) {
    copy_to_buffer(index == 0 ? "x" : "", text, 32);
}

void DummyPlugin::getParameterDisplay(int32_t index, char* text) {
    if (index == 0) {
        std::snprintf(text, 32, "%.2f", gain);
    } else {
        text[0] = '\0';
    }
}

void DummyPlugin::setProgram(int32_t program) {
    // An index other than 0 or 1 leaves the current program as it was, since the name calls use it
    // as an index into names_.
    if (program >= 0 && program < 2) curProgram = program;
}

void DummyPlugin::setProgramName(char* name) {
    copy_to_buffer(name, names_[curProgram], kVstMaxProgNameLen);
}

void DummyPlugin::getProgramName(char* name) {
    copy_to_buffer(names_[curProgram], name, kVstMaxProgNameLen);
}

bool DummyPlugin::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    if (index < 0 || index >= 2) return false;
    copy_to_buffer(names_[index], text, kVstMaxProgNameLen);
    return true;
}

// Lays out 4 bytes of tag, 4 of gain and 4 of program in the machine's byte order. The caller gets
// a pointer into the plug-in, which the next call overwrites.
int32_t DummyPlugin::getChunk(void** data, bool is_preset) {
    std::memcpy(chunk_, "DMY1", 4);
    std::memcpy(chunk_ + 4, &gain, 4);
    std::memcpy(chunk_ + 8, &curProgram, 4);
    *data = chunk_;
    return kChunkBytes;
}

int32_t DummyPlugin::setChunk(void* data, int32_t size, bool is_preset) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Checked before anything is written, so a refused chunk leaves gain and program alone.
    if (!bytes || size < kChunkBytes || std::memcmp(bytes, "DMY1", 4) != 0) return 0;
    int32_t program = 0;
    std::memcpy(&gain, bytes + 4, 4);
    std::memcpy(&program, bytes + 8, 4);
    // Goes through the range check: a chunk naming program 5 still sets the gain and answers 1,
    // but the program stays.
    setProgram(program);
    return 1;
}

bool DummyPlugin::getEffectName(char* text) {
    copy_to_buffer("Dummy", text, kVstMaxEffectNameLen);
    return true;
}

bool DummyPlugin::getVendorString(char* text) {
    copy_to_buffer("Kelvortan Tests", text, kVstMaxVendorStrLen);
    return true;
}

bool DummyPlugin::getProductString(char* text) {
    copy_to_buffer("Dummy Plug-in", text, kVstMaxProductStrLen);
    return true;
}

int32_t DummyPlugin::canDo(char* text) {
    for (const char* yes : {vst_can_do::kReceiveVstMidiEvent, vst_can_do::kSendVstMidiEvent,
                            vst_can_do::kReceiveVstEvents, vst_can_do::kSendVstEvents}) {
        if (std::strcmp(text, yes) == 0) return 1;
    }
    return 0;
}

bool DummyPlugin::getOutputProperties(int32_t index, VstPinProperties* properties) {
    // A host can ask for pins until it gets false; indexes 0 and 1 are the two outputs.
    if (index < 0 || index >= 2) return false;
    std::memset(properties, 0, sizeof *properties);
    copy_to_buffer(index == 0 ? "Left" : "Right", properties->label, kVstMaxLabelLen);
    copy_to_buffer(index == 0 ? "L" : "R", properties->shortLabel, kVstMaxShortLabelLen);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

extern "C" AEffect* KV_VST_CALL dummy_plugin_main(audioMasterCallback host) {
    // A host that answers 0 to the version question gets no plug-in, and nothing has been
    // allocated by then.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    DummyPlugin* plugin = new DummyPlugin(host);
    return plugin->getAeffect();
}
