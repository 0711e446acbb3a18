#pragma once
// The engine object of every module type a module library provides, and of
// the "Plugin" placeholder that stands in for a missing library. It
// declares its pins from the library's pin records (binding the library's
// variables and buffer pointers to its own engine pins), hands due events
// and MIDI to the library, calls the library's process routine once per
// block and answers the library's host calls.
//
// Without a descriptor (the placeholder, or a voice clone whose library
// would not make one) it declares the placeholder's 20 pins (a clone: the
// pins of its original) and stays silent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ug_base.h"
#include "hosting/module_dll.h"

class Module_Info_Plugin;
class USampBlock;
class midi_input;

class ug_plugin : public ug_base {
public:
    // Pin records asked for at most; a library that never ends its list
    // ends it here.
    static constexpr int kMaxPins = 512;
    // Characters of a text pin the library sees at most.
    static constexpr size_t kMaxText = 1000;

    ug_plugin();
    // Text buffers freed, the descriptor closed when it was bound and not
    // closed yet, out of the list of bound objects.
    ~ug_plugin() override;
    // The engine factory of the library entries and the placeholder.
    static ug_base* registry_create();

    void wake() override;
    void process_with_events(int n) override;
    ug_base* create() override { return registry_create(); }
    // A new object bound to the same entry ("main" called again); when the
    // library makes no descriptor the clone is silent.
    ug_base* clone() override;
    void resume() override;
    void declare_pins(InterfaceObjectArray& list) override;
    // Checks that its engine pins are the ones it declared (else it drops
    // the library with a message and stays silent), binds unfed audio
    // inputs to silence, then sample rate, block size and open.
    void open() override;
    // Text buffers freed (the library's pointers nulled first), close, then
    // the base.
    void close() override;
    // The base count, then every MIDI pin gets its ring or reader, the MIDI
    // inputs listed from the last pin to the first.
    void count_audio_pins() override;
    // No events waiting and the library answers the idle query with 1.
    bool can_sleep() override;

    // The library's host calls (see module_dll.h).
    intptr_t ModuleDllHostDispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    // A call into the library's dispatcher; 0 without a descriptor.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    // Binding (Module_Info_Plugin::ModuleDllBind).
    ModuleDllDescriptor* descriptor() const { return descriptor_; }
    void set_descriptor(ModuleDllDescriptor* d) { descriptor_ = d; }
    Module_Info_Plugin* registry_entry() const { return entry_; }
    void set_registry_entry(Module_Info_Plugin* entry) { entry_ = entry; }
    // Leaves the list of bound objects (by identity).
    void remove_from_live_list();

private:
    struct text_pin {
        int32_t pin = 0;
        std::string host_text;             // the engine pin's storage
        char* buffer = nullptr;            // the copy the library reads
        char** library_variable = nullptr; // the library's char*
    };
    struct declared_pin {
        int32_t direction;
        int32_t datatype;
        float** buffer;
    };

    text_pin& text_pin_for(int32_t pin);
    text_pin* find_text_pin(int32_t pin);
    void free_text_buffers();
    // Host field cleared, close sent, descriptor dropped: nothing touches
    // the descriptor afterwards.
    void release_descriptor();
    bool pins_match_declaration() const;
    // The pin at a library pin number, or null.
    UPlug* plug_or_null(int32_t index) const;
    // Hands one due event to the library (after the base has done its part).
    void pass_event(ug_event* e);

    ModuleDllDescriptor* descriptor_ = nullptr;
    Module_Info_Plugin* entry_ = nullptr;
    std::vector<std::unique_ptr<text_pin>> text_pins_;
    std::vector<midi_input*> midi_inputs_;
    std::vector<declared_pin> declared_;
    std::unique_ptr<USampBlock> silence_;
    char vendor_[50] = {};
    bool silent_clone_ = false;
};
