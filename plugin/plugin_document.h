#pragma once
// What the plug-in shell needs of the patch document it plays and of the
// patch container the document exposes. The patch document implements
// both; tests give their own.
#include <cstdint>
#include <string>
#include <vector>

#include "document/generic_parameter.h"

class CDocOb;
class CUG;
class FileServices;
class ug_base;

// The container a host sees: the first container inside the top container.
class kv_patch_container {
public:
    virtual ~kv_patch_container() = default;

    virtual std::string GetName() = 0;
    // The document object whose panel the editor shows, or null.
    virtual CDocOb* PanelDocument() { return nullptr; }

    // ---- pins
    virtual bool FindMidiInputPlug() = 0;
    virtual bool FindMidiOutputPlug() = 0;
    // Audio pins of one direction (DR_IN or DR_OUT), spare pins without
    // wires left out.
    virtual int32_t CountAudioPlugs(int32_t direction) = 0;
    // The name of the n-th audio output pin; false when there is none.
    virtual bool AudioOutputPinName(int32_t n, std::string& name) = 0;

    // ---- parameters
    // Inputs before outputs, then by name.
    virtual std::vector<generic_parameter*> GetSortedParameters() = 0;
    // The container's own parameter of that name (not per program), or null.
    virtual generic_parameter* FindParameter(const std::string& name) = 0;
    // A host value for the engine unit of a control module: true when the
    // parameter is a control document whose engine object takes normalised
    // values, and the value was queued for it. Audio thread.
    virtual bool SetEngineNormalised(generic_parameter* parameter, float value) = 0;
    // A host value into the document, with the listeners told. A control
    // whose engine unit takes host values (SetEngineNormalised) is sent no
    // value message: its unit gets the value from the host.
    virtual void SetHostValue(generic_parameter* parameter, float value) {
        if (parameter) parameter->set_normalised(value);
    }
    // The engine unit of a control module takes the stored value again
    // (after a load over values the host gave it); nothing for others.
    virtual void RecallInEngine(generic_parameter* parameter) {}

    // ---- programs
    virtual bool HasPatchSelect() = 0;
    // Does nothing when the program is already current.
    virtual void SetCurrentProgram(int32_t program) = 0;
    virtual std::string GetProgramName(int32_t program) = 0;
    virtual void SetProgramName(int32_t program, const std::string& name) = 0;
    // Copies the current program over programs first..last.
    virtual void CopyProgram(int32_t first, int32_t last) = 0;
    // The host sees programs 0 to count - 1: a stored state selects no
    // other.
    virtual void LimitPrograms(int32_t count) {}

    // ---- chunks: one program (is_preset) or the whole bank
    // The chunk stays valid until the next call.
    virtual int32_t GetChunk(void** data, bool is_preset) = 0;
    // 1 when the chunk was applied, 0 when it was refused whole.
    virtual int32_t SetChunk(const void* data, int32_t size, bool is_preset) = 0;
};

// A failed engine build: code 1 a feedback path from `first` to `second`,
// code 2 several note sources in one container. `message`, when not empty,
// is the text to show in place of the code's own (a module's report).
struct kv_engine_build_error {
    int32_t code = 0;
    ug_base* first = nullptr;
    ug_base* second = nullptr;
    std::string message;
};

class kv_plugin_document {
public:
    virtual ~kv_plugin_document() = default;

    // Reads the patch stored with the plug-in library at `plugin_path`
    // (resource, else the ".dat" file); the reader shows its own messages.
    virtual bool LoadEmbeddedPatch(const std::string& plugin_path) = 0;

    // ---- header
    virtual int32_t GetUniqueId() = 0;
    virtual std::string GetVendorText() = 0;
    virtual std::string GetProductText() = 0;
    virtual std::string GetTextC() = 0;
    virtual int32_t GetProgramCount() = 0;
    // Bit 0: synth; bit 1: outputs in stereo pairs.
    virtual int32_t GetPluginFlags() = 0;
    virtual bool GetCanMono() = 0;
    // 0 when the patch gives none.
    virtual int32_t GetEditorWidth() = 0;
    virtual int32_t GetEditorHeight() = 0;

    // ---- structure
    virtual CUG* TopContainer() = 0;
    virtual kv_patch_container* FirstSubContainer() = 0;
    // Adds "VST Output" and "VST Input" to the top container and wires them
    // to the patch container's audio and MIDI pins.
    virtual void WireHostIO() = 0;

    // ---- engine
    // After the top container made its engine object (CUG::CreateEngineObject
    // inside an engine build scope): links container pins, orders the
    // engine, clones voices. False with the error filled when the patch
    // cannot be run.
    virtual bool PrepareEngine(kv_engine_build_error& error) = 0;

    // ---- files
    // The file services that open the patch's embedded files; null when
    // the document has none.
    virtual FileServices* Files() { return nullptr; }
};
