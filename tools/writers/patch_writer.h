#pragma once
// Test-side writer of module documents (CUG), their pins and their wires
// (CLine2). A module is made from its registered type: one pin per pin
// definition, in definition order, of the class the definition asks for
// (IO pin, nameable pin, plain pin), with the definition's default value, so
// pin indexes always match the registry. The writer keeps the object graph
// and writes it the way the readers meet it: each object once where it is
// first met (a wire inside a pin's wire list, a pin at a wire's end), later
// mentions as back references. The fields written follow the builder's file
// version.
//
//   PatchWriter w(registry);
//   PatchWriter::Module& osc = w.module("Test Osc");
//   PatchWriter::Module& gain = w.module("Test Gain");
//   gain.pin("Gain").value = "5";
//   PatchWriter::Wire& wire = w.connect(osc.pin("Out"), gain.pin("Signal"));
//   ArchiveBuilder b;
//   b.set_file_version(94994);
//   w.write(b, osc);
//   w.write(b, gain);
//   w.write(b, wire);  // a back reference: the pins wrote it already
//
// The panel-only objects (panel group, sub panel, tabbed box) are written
// the same way; a tabbed box writes its tagged objects where it meets them:
//   PatchWriter::TabBox& tabs = w.tab_box();
//   tabs.tag(osc, 1);
//   w.write(b, tabs);  // writes osc inside its list
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "tools/writers/archive_builder.h"

class ModuleTypeResolver;

class PatchWriter {
public:
    enum class PinClass { plain, nameable, io, controled, feature, feature2, feature3 };
    struct Module;
    struct Wire;
    struct PanelBox;
    struct Portal;
    struct TabBox;

    struct Pin {
        Module* module = nullptr;
        PinClass cls = PinClass::plain;
        int16_t index = 0;  // -1 for feature pins
        std::string value;
        std::string name;          // nameable, IO, controled and feature pins
        int32_t direction = 0;     // the definition's, or the pin's own field
        int32_t datatype = 0;
        Pin* partner = nullptr;    // IO pins
        int32_t feature_number = -1;
        std::string list;          // controled and feature pins
        bool relay = false;        // feature pins of the third kind
        std::vector<Wire*> wires;  // the pin's own wire list, in order
    };

    struct Wire {
        Pin* from = nullptr;
        Pin* to = nullptr;
        std::string type_name = "Line";
        int32_t legacy_id = 42;
    };

    // The graphic objects of old files (classes "CLine" and "CPanelBox"),
    // written among a container's children.
    struct LegacyLine {
        Pin* from = nullptr;  // null: a null reference
        Pin* to = nullptr;
        int32_t id = 1;  // stored from version 8 on
        KvRect rect{0, 0, 10, 10};
    };
    struct LegacyPanelBox {
        std::string label;
        int32_t id = 2;
        KvRect rect{10, 10, 210, 160};
    };

    // The stored fields of a container (class "CContainer"), written after
    // its module fields. Children are written in the order given here (the
    // order the container's list holds them).
    struct ContainerPart {
        std::vector<Module*> modules;  // written first, in this order
        std::vector<LegacyLine*> legacy_lines;       // then these
        std::vector<LegacyPanelBox*> legacy_boxes;   // then these
        std::vector<Wire*> wires;      // then these
        KvRect panel_rect{0, 0, 0, 0};
        KvRect panel_window{30, 30, 530, 330};
        KvRect structure_window{0, 0, 500, 400};
        int32_t panel_origin[2] = {0, 0};
        int32_t structure_origin[2] = {0, 0};
        uint32_t open_windows = 0;
        std::string skin = "default";
        std::vector<std::string> program_names;
        int32_t current_program = 0;
        bool spare_hidden = false;
        // Panel objects, written after the wires in this order.
        std::vector<PanelBox*> panel_boxes;
        std::vector<Portal*> portals;
        std::vector<TabBox*> tab_boxes;
    };

    // The stored fields of a control module (a CControl), written after
    // its module fields: the value table of its datatype, one value a
    // program (a single value stands for all).
    struct ControlPart {
        int32_t parameter_id = 0;
        int32_t datatype = 1;  // 0 integers, 3 doubles, 1 texts
        std::vector<int32_t> ints;
        std::vector<double> doubles;
        std::vector<std::string> texts;
        KvRect panel_rect{0, 0, 10, 10};
        std::string hint;
    };

    // The stored fields of a pattern sequencer (class "CStepSeq2" or
    // "CDrumSeq"), written after its control part. Patterns are written in
    // order with their step counts (steps.size() or words.size() unless
    // `stored_counts` says otherwise; a count may differ from what follows,
    // for damaged files).
    struct SequencerStep {
        int32_t note = 48, velocity = 100, modulation = 0, third = 1;
        bool slide = false;
    };
    struct SequencerPart {
        float bpm = 120.0f;
        bool song_mode = false;
        std::vector<int32_t> song{1};
        int32_t current_pattern = 1;  // stored from version 25 on
        std::vector<std::vector<SequencerStep>> steps;  // step sequencer: 32 patterns
        std::vector<std::vector<uint32_t>> words;       // drum sequencer: 32 patterns
        std::vector<int32_t> stored_counts;             // per pattern; empty: the sizes
    };

    struct Module {
        std::string class_name = "CUG";
        std::string type_name;
        int32_t legacy_id = -1;
        std::string title;
        bool disabled = false;
        KvRect rect{0, 0, 20, 20};
        std::vector<std::unique_ptr<Pin>> pins;
        std::unique_ptr<ContainerPart> box;  // containers only
        std::unique_ptr<ControlPart> control;  // control modules only
        // The fields a document class stores after the module and control
        // parts ("obs1"'s rectangle, ...).
        std::function<void(ArchiveBuilder&)> extra;
        std::unique_ptr<std::string> module_id;  // module-library modules ("CPlugin") only
        // Documents that keep their panel rectangle themselves ("KeyBoard"),
        // written after the module fields.
        std::unique_ptr<KvRect> own_panel_rect;
        std::unique_ptr<SequencerPart> sequencer;  // "Step Sequencer" and "Drum Sequencer" only

        // The first pin of that name (definition name or own name); throws
        // when there is none.
        Pin& pin(const std::string& name);
        Pin& pin_at(size_t position) { return *pins.at(position); }
        // A plain pin with any index (also one the type does not declare).
        Pin& add_pin(int16_t index, const std::string& value);
        // A copy of a pin (a fresh spare), placed right after it.
        Pin& add_copy(const Pin& like);
        Pin& add_controled_pin(int16_t index, const std::string& name, int32_t direction, int32_t datatype,
                               const std::string& list = {});
        // cls: feature, feature2 or feature3.
        Pin& add_feature_pin(PinClass cls, int32_t feature_number, const std::string& name, int32_t direction,
                             int32_t datatype, const std::string& list = {}, bool relay = false);
    };

    struct PanelBox {
        std::string type_name = "Panel Group";
        int32_t legacy_id = 35;
        std::string title = "Group";
        KvRect rect{0, 0, 200, 150};
    };

    struct Portal {
        std::string type_name = "Sub Panel";
        int32_t legacy_id = 102;
        std::string target;
        KvRect rect{0, 0, 200, 150};
        int32_t scroll_mode = 0;  // stored from version 68 on
    };

    struct TabBox {
        // One tagged object: a module, a panel object, or any other object
        // written by `foreign` (stored without a tab index).
        struct Tag {
            Module* module = nullptr;
            PanelBox* box = nullptr;
            Portal* portal = nullptr;
            std::function<void(ArchiveBuilder&)> foreign;
            int32_t tab = 0;
        };
        std::string type_name = "Tabbed Box";
        int32_t legacy_id = 97;
        std::string tab_list = "TAB1,TAB2";
        KvRect rect{0, 0, 200, 150};
        std::vector<Tag> tags;
        bool end_with_null = true;  // false: the list runs to the end of the data

        TabBox& tag(Module& m, int32_t tab) { return add({&m, nullptr, nullptr, {}, tab}); }
        TabBox& tag(PanelBox& b, int32_t tab) { return add({nullptr, &b, nullptr, {}, tab}); }
        TabBox& tag(Portal& p, int32_t tab) { return add({nullptr, nullptr, &p, {}, tab}); }
        TabBox& tag_foreign(std::function<void(ArchiveBuilder&)> write) { return add({{}, {}, {}, std::move(write), 0}); }
        TabBox& add(Tag t) {
            tags.push_back(std::move(t));
            return *this;
        }
    };

    // Pin tables come from the resolver's registered types.
    explicit PatchWriter(ModuleTypeResolver& types);

    // A module of a registered type with every pin its type declares,
    // stored under its document's class ("Feedback Delay" as
    // "CFeedbackDelay", the switches as "CSwitch", "Multistage Env" as
    // "Ctl_Env_Edit" with the default envelope for every program, "MIDI
    // Automator" as "CMidiAutomator", "KeyBoard" as "Ctl_Keyboard2" with its
    // panel rectangle, the meters, scope, consoles, analysers and GenProg
    // with their one value, "obs1" as "CLED" with its rectangle, "Control
    // Plugs" as "CControlPlugs", "Scaler" as "ui_scaler" with its feature
    // pins, "Patch Parameter - Voltage" and "- Level Out" as
    // "ui_param_float_in" and "ui_param_float_out" with a value table of
    // doubles (fill `control`) and their feature pins, "Image" and "Tinted
    // Image" with their widget's feature pins,
    // "Control Group" without target or members; "Slider", "Button", "List
    // Entry" and "Text Entry" as "Ctl_Slider", "Ctl_PushButton", "Ctl_Combo"
    // and "Ctl_Text" with an empty value table (fill `control`); "Patch
    // Select" as "Ctl_PatchSel"; the sequencers as "CStepSeq2" and
    // "CDrumSeq" with the patterns of new documents).
    Module& module(const std::string& type_name);
    // A container of that registered type (class "CContainer", 128 names
    // "Patch 1" to "Patch 128"); fill its box with children.
    Module& container(const std::string& type_name = "Container");
    // A module of a module library's registered type (class "CPlugin",
    // storing the library's module id after the module part).
    Module& library_module(const std::string& type_name);
    // A module stored under a type name with no pins: for types the
    // registry does not know.
    Module& module_without_pins(const std::string& type_name, int32_t legacy_id = -1);
    PanelBox& panel_box();
    LegacyLine& legacy_line(Pin* from, Pin* to);
    LegacyPanelBox& legacy_panel_box(const std::string& label, KvRect rect);
    Portal& portal();
    TabBox& tab_box();
    // A wire oriented as the system orients it (from = a unless a is an
    // input or b an output), listed by both pins, from first.
    Wire& connect(Pin& a, Pin& b);
    // A wire with the given ends that no pin lists (damaged files).
    Wire& wire(Pin* from, Pin* to);

    // Each writes the object, or a back reference when it was written to
    // this archive before.
    void write(ArchiveBuilder& b, Module& m);
    void write(ArchiveBuilder& b, Pin& p);
    void write(ArchiveBuilder& b, Wire& w);
    void write(ArchiveBuilder& b, PanelBox& box);
    // The container the object lies in is written as a reference to it.
    void write(ArchiveBuilder& b, LegacyLine& line, Module& container);
    void write(ArchiveBuilder& b, LegacyPanelBox& box, Module& container);
    void write(ArchiveBuilder& b, Portal& portal);
    void write(ArchiveBuilder& b, TabBox& box);
    // Forgets what was written: the next archive starts afresh.
    void start_archive() { written_.clear(); }

private:
    bool write_ref(ArchiveBuilder& b, const void* object);
    void write_pin_fields(ArchiveBuilder& b, Pin& p);
    void write_control_fields(ArchiveBuilder& b, const ControlPart& c);
    void write_sequencer_fields(ArchiveBuilder& b, const SequencerPart& s);
    void write_graphic_object(ArchiveBuilder& b, int32_t id, Module& container, const KvRect& rect);

    ModuleTypeResolver& types_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<Wire>> wires_;
    std::vector<std::unique_ptr<PanelBox>> panel_boxes_;
    std::vector<std::unique_ptr<LegacyLine>> legacy_lines_;
    std::vector<std::unique_ptr<LegacyPanelBox>> legacy_boxes_;
    std::vector<std::unique_ptr<Portal>> portals_;
    std::vector<std::unique_ptr<TabBox>> tab_boxes_;
    std::map<const void*, int> written_;
};

// A pin pair across a container's boundary, as wiring the spares makes it:
// used copies of the IO module's and the container's last IO pins (their
// spares), placed before them and partnered. `inside_direction` is the IO
// module's side (its pin is returned); the container's pin has the other
// direction and the value `value`.
PatchWriter::Pin& boundary_pin(PatchWriter::Module& box, PatchWriter::Module& io, const std::string& name,
                               int32_t inside_direction, int32_t datatype, const std::string& value = {});
