#pragma once
// The record of one module type: the type name that documents store, its
// flags, its pin definitions and the factories of its document and engine
// objects. The module registry owns the records.
#include <cstdint>
#include <string>

#include "document/pin_definition.h"

class CDocOb;
class Module_Info;
class ug_base;

using DocumentFactory = CDocOb* (*)(Module_Info* type);
using EngineFactory = ug_base* (*)();

// Module type flags.
enum ModuleFlags : uint32_t {
    MF_CONTAINER = 0x1,
    MF_CONTAINER_OR_IO = 0x2,
    MF_IO_MODULE = 0x4,
    MF_HIDDEN = 0x8,
    MF_NOTE_SOURCE = 0x20,
    MF_PANEL_VIEW = 0x80,       // has a visual in the panel (view kind 128)
    MF_STRUCTURE_VIEW = 0x100,  // has a box in the structure view (256)
    MF_MIDI_AUTOMATOR = 0x400,
};

class Module_Info {
public:
    // `text` is not kept. Without a document factory a plain module document
    // (CUG::Create) is stored.
    Module_Info(const std::string& name, const std::string& category, int32_t name_text_id,
                int32_t category_text_id, DocumentFactory document_factory, EngineFactory engine_factory,
                uint32_t flags, const std::string& text, int32_t legacy_id);
    Module_Info(const Module_Info&) = delete;
    Module_Info& operator=(const Module_Info&) = delete;
    virtual ~Module_Info() = default;

    // The type name: the key in documents and in the registry.
    virtual std::string GetName() { return name_; }
    // A new engine object (the caller owns it), or null without a factory.
    virtual ug_base* CreateEngineObject() { return engine_factory_ ? engine_factory_() : nullptr; }

    // The text of the name text id; the type name when the id is 0.
    std::string GetDisplayName() const;
    std::string GetCategory() const;
    uint32_t GetFlags() const { return flags_; }
    int32_t GetLegacyId() const { return legacy_id_; }
    DocumentFactory document_factory() const { return document_factory_; }
    EngineFactory engine_factory() const { return engine_factory_; }
    InterfaceObjectArray& pin_definitions() { return pins_; }
    const InterfaceObjectArray& pin_definitions() const { return pins_; }

protected:
    // Module library entries learn their name from the library.
    void set_name(const std::string& name) { name_ = name; }

private:
    EngineFactory engine_factory_;
    DocumentFactory document_factory_;
    uint32_t flags_;
    int32_t name_text_id_;
    int32_t category_text_id_;
    InterfaceObjectArray pins_;
    std::string category_;
    std::string name_;
    std::string text_;  // always empty
    int32_t legacy_id_;
};

// The program's string table as module types use it; empty for an id
// without a string. The library's STRINGTABLE resource holds the same
// texts (plugin/resources/kelvortan.rc.in).
std::string module_type_string(int32_t text_id);
