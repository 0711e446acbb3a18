/*
 * Builds a patch in memory as modules, pins and wires, then writes it as a graph of archive
 * objects. The creating methods keep every object in lists of the writer and hand out references,
 * which the caller links together and puts into containers. Writing starts from a module and
 * descends depth first: an object is written inline where it is first reached, and as a reference
 * to its index afterwards. The map of written objects makes this work for cycles, and the
 * builder's file version decides which fields appear.
 */
#include "tools/writers/patch_writer.h"

#include <stdexcept>

#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/pin_types.h"

namespace {

const char* class_name_of(PatchWriter::PinClass cls) {
    switch (cls) {
        case PatchWriter::PinClass::plain: return "CPlug2";
        case PatchWriter::PinClass::nameable: return "CPlugNameable";
        case PatchWriter::PinClass::io: return "CPlugIO2";
        case PatchWriter::PinClass::controled: return "CPlugControled";
        case PatchWriter::PinClass::feature: return "CPlugFeature";
        case PatchWriter::PinClass::feature2: return "CPlugFeature2";
        case PatchWriter::PinClass::feature3: return "CPlugFeature3";
    }
    // Reached only by a value outside the enumerators, which is then written as a plain pin.
    return "CPlug2";
}

// The document class of the registered types whose documents store more
// than, or under another class than, the module part.
PatchWriter::ControlPart& control_part(PatchWriter::Module& m, int32_t datatype) {
    m.control = std::make_unique<PatchWriter::ControlPart>();
    m.control->datatype = datatype;
    if (datatype == DT_ENUM) m.control->ints = {0};
    if (datatype == DT_DOUBLE) m.control->doubles = {0.0};
    return *m.control;
}

// Chooses the class name and the extra parts by exact type name; a type that matches no branch
// keeps the module's defaults. module() calls this before it adds the pins of the type's
// definitions, so feature pins made here come first in the pin list and in the file.
void use_document_class(PatchWriter::Module& m) {
    const std::string& t = m.type_name;
    // Display documents: one value (a number nothing reads).
    static const struct {
        const char* type;
        const char* document;
        int32_t datatype;
    } kDisplays[] = {
        {"LED Indicator", "Ctl_LED", DT_DOUBLE},   {"Peak Meter", "Ctl_PeakMeter", DT_DOUBLE},
        {"Volt Meter", "Ctl_VoltMeter", DT_DOUBLE}, {"Monitor", "Ctl_tty", DT_ENUM},
        {"MIDI Monitor", "Ctl_tty", DT_ENUM},       {"Scope", "Ctl_Scope", DT_ENUM},
        {"Freq Analyser", "Ctl_FreqAn", DT_ENUM},   {"Freq Response Test", "Ctl_FreqResp", DT_ENUM},
        {"GenProg", "Ctl_GenProg", DT_ENUM},
    };
    for (const auto& d : kDisplays) {
        if (t == d.type) {
            m.class_name = d.document;
            control_part(m, d.datatype);
            return;
        }
    }
    if (t == "Control Plugs") {
        m.class_name = "CControlPlugs";
    } else if (t == "Scaler") {
        // Its pins are its features: "Scaled Value" a control (an output),
        // the others variables.
        m.class_name = "ui_scaler";
        const char* names[] = {"Unscaled Value", "Scaled Value", "Hi Value", "Lo Value"};
        // Only id 1, "Scaled Value", becomes an output; the other three are inputs. All four are
        // floats that hold "0".
        for (int id = 0; id < 4; ++id)
            m.add_feature_pin(PatchWriter::PinClass::feature2, id, names[id], id == 1 ? DR_OUT : DR_IN, DT_FLOAT)
                .value = "0";
    } else if (t == "Patch Parameter - Voltage" || t == "Patch Parameter - Level Out") {
        // A value table of doubles (one for Level Out), then one feature
        // pin per feature, each an input holding "0".
        const bool voltage = t == "Patch Parameter - Voltage";
        m.class_name = voltage ? "ui_param_float_in" : "ui_param_float_out";
        control_part(m, DT_DOUBLE);
        const char* names[] = {"Unscaled Value", "Scaled Value", "Hi Value", "Lo Value",
                               voltage ? "Ignore Program Change" : "Scale"};
        for (int id = 0; id < 5; ++id) {
            // The first four features are floats. The fifth differs by type: a bool for the
            // voltage parameter, an enum with the list of units for Level Out.
            const int32_t datatype = id < 4 ? DT_FLOAT : voltage ? DT_BOOL : DT_ENUM;
            m.add_feature_pin(PatchWriter::PinClass::feature2, id, names[id], DR_IN, datatype,
                              id == 4 && !voltage ? "Volts,dB,VU Stretch (-20 to +3)" : "")
                .value = "0";
        }
    } else if (t == "obs1") {
        m.class_name = "CLED";
        m.extra = [](ArchiveBuilder& b) { b.rect(0, 0, 20, 20); };
    } else if (t == "Image" || t == "Tinted Image") {
        // Feature pins of the bitmap widget; no target, the panel
        // rectangle, an empty legacy list.
        m.class_name = t == "Image" ? "control_ob_bitmap" : "control_ob_bitmap_tinted";
        m.add_feature_pin(PatchWriter::PinClass::feature3, 0, "Animation Position", DR_IN, DT_FLOAT, "", true);
        m.add_feature_pin(PatchWriter::PinClass::feature3, 1, "Filename", DR_IN, DT_TEXT, "bmp");
        if (t == "Tinted Image")
            for (int id = 2; id < 5; ++id)
                m.add_feature_pin(PatchWriter::PinClass::feature3, id, id == 2 ? "Hue" : id == 3 ? "Saturation" : "Brightness",
                                  DR_IN, DT_FLOAT);
        // The module is captured by reference, so the rectangle is read when the document is
        // written and a change made after module() returns still counts. The reference stays good
        // because the writer holds each module through its own heap allocation, which does not
        // move when more modules are added.
        m.extra = [&m](ArchiveBuilder& b) {
            b.null_ref();
            b.rect(m.rect.left, m.rect.top, m.rect.right, m.rect.bottom);
            b.i32(-1);
        };
    } else if (t == "Control Group") {
        // No target, the panel rectangle, no members.
        m.class_name = "control_group_ob";
        m.extra = [&m](ArchiveBuilder& b) {
            b.null_ref();
            b.rect(m.rect.left, m.rect.top, m.rect.right, m.rect.bottom);
            b.null_ref();
        };
    } else if (t == "Feedback Delay") {
        m.class_name = "CFeedbackDelay";
    } else if (t == "Switch (1->Many)" || t == "Switch (Many->1)") {
        m.class_name = "CSwitch";
    } else if (t == "MIDI Automator") {
        m.class_name = "CMidiAutomator";
    } else if (t == "KeyBoard") {
        m.class_name = "Ctl_Keyboard2";
        m.own_panel_rect = std::make_unique<KvRect>(KvRect{0, 0, 10, 10});
    } else if (t == "Slider" || t == "Button" || t == "List Entry" || t == "Text Entry") {
        // One value for every program: the control documents' zeroed tables.
        m.class_name = t == "Slider" ? "Ctl_Slider" : t == "Button" ? "Ctl_PushButton" : t == "List Entry" ? "Ctl_Combo" : "Ctl_Text";
        // Made directly and not through control_part(), which would put a starting zero into the
        // enum and double lists.
        m.control = std::make_unique<PatchWriter::ControlPart>();
        m.control->datatype = t == "List Entry" ? DT_ENUM : t == "Text Entry" ? DT_TEXT : DT_DOUBLE;
    } else if (t == "Patch Select") {
        m.class_name = "Ctl_PatchSel";
    } else if (t == "Multistage Env") {
        m.class_name = "Ctl_Env_Edit";
        m.control = std::make_unique<PatchWriter::ControlPart>();
        m.control->texts = {"(0.1,1.0)S(0.4,0.8)(1.0,0.0)"};
    } else if (t == "WaveShaper" || t == "WaveShaper2") {
        // The curve text: the identity's points, or the default formula.
        const bool formula = t == "WaveShaper2";
        m.class_name = formula ? "Ctl_WaveShape2" : "Ctl_WaveShape";
        m.control = std::make_unique<PatchWriter::ControlPart>();
        m.control->texts = {formula ? "5 * sin(x/PI)"
                                    : "(-5.0,-5.0)(-4.0,-4.0)(-3.0,-3.0)(-2.0,-2.0)(-1.0,-1.0)(0.0,0.0)(1.0,1.0)"
                                      "(2.0,2.0)(3.0,3.0)(4.0,4.0)(5.0,5.0)"};
    } else if (t == "Soundfont Player" || t == "Soundfont Oscillator") {
        // The selection text: the file name, then the channel records.
        m.class_name = t == "Soundfont Player" ? "Ctl_SamplePlay2" : "Cosc_sf";
        m.control = std::make_unique<PatchWriter::ControlPart>();
        m.control->texts = {""};
    } else if (t == "Step Sequencer" || t == "Drum Sequencer") {
        const bool drum = t == "Drum Sequencer";
        m.class_name = drum ? "CDrumSeq" : "CStepSeq2";
        m.control = std::make_unique<PatchWriter::ControlPart>();
        m.control->datatype = DT_DOUBLE;  // no values: the sequencer keeps none per program
        m.sequencer = std::make_unique<PatchWriter::SequencerPart>();
        // Each kind fills its own list with 32 patterns of 16 entries: words for the drum
        // sequencer, steps for the other. write_sequencer_fields() tells the two kinds apart by
        // whether words is empty, so a step sequencer must leave it empty.
        for (int p = 0; p < 32; ++p) {
            if (drum) {
                std::vector<uint32_t> w(16, 0);
                w[0] = w[8] = 0x2;
                w[4] = w[12] = 0x6;
                w[2] = w[6] = w[10] = w[14] = 0x1000;
                m.sequencer->words.push_back(w);
            } else {
                m.sequencer->steps.emplace_back(16);
            }
        }
    }
}

}  // namespace

// ---- modules -----------------------------------------------------------------

PatchWriter::Pin& PatchWriter::Module::pin(const std::string& name) {
    for (auto& p : pins)
        if (p->name == name) return *p;
    throw std::out_of_range("module \"" + type_name + "\" has no pin \"" + name + "\"");
}

// Pins live on the heap behind owning pointers, so a returned reference stays valid when later
// pins are added or inserted and the list grows.
PatchWriter::Pin& PatchWriter::Module::add_pin(int16_t index, const std::string& value) {
    auto p = std::make_unique<Pin>();
    p->module = this;
    p->index = index;
    p->value = value;
    pins.push_back(std::move(p));
    return *pins.back();
}

// Puts the copy straight after its model: with pins A, B, C, copying B finds position 2 and gives
// A, B, copy, C. A model that is not in this module's list sends the copy to the end. The wires
// and the partner are dropped because those objects point back at the model and not at the copy.
PatchWriter::Pin& PatchWriter::Module::add_copy(const Pin& like) {
    auto p = std::make_unique<Pin>(like);
    p->wires.clear();
    p->partner = nullptr;
    size_t at = pins.size();
    for (size_t i = 0; i < pins.size(); ++i)
        if (pins[i].get() == &like) at = i + 1;
    pins.insert(pins.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
    return *pins[at];
}

PatchWriter::Pin& PatchWriter::Module::add_controled_pin(int16_t index, const std::string& name, int32_t direction,
                                                         int32_t datatype, const std::string& list) {
    Pin& p = add_pin(index, "");
    p.cls = PinClass::controled;
    p.name = name;
    p.direction = direction;
    p.datatype = datatype;
    p.list = list;
    return p;
}

PatchWriter::Pin& PatchWriter::Module::add_feature_pin(PinClass cls, int32_t feature_number, const std::string& name,
                                                       int32_t direction, int32_t datatype, const std::string& list,
                                                       bool relay) {
    // Feature pins share the index -1; the feature number is what tells them apart in the file.
    Pin& p = add_pin(-1, "");
    p.cls = cls;
    p.feature_number = feature_number;
    p.name = name;
    p.direction = direction;
    p.datatype = datatype;
    p.list = list;
    p.relay = relay;
    return p;
}

PatchWriter::PatchWriter(ModuleTypeResolver& types) : types_(types) {}

// Makes a module from its registered type, with one pin per pin definition in definition order,
// each holding the definition's default. The position in the definitions becomes the pin's stored
// index. An unregistered type throws before anything is added to the writer; use
// module_without_pins() for such a type.
PatchWriter::Module& PatchWriter::module(const std::string& type_name) {
    Module_Info* type = types_.FindModule(type_name);
    if (!type) {
        throw std::out_of_range("no registered module type \"" + type_name + "\"");
    }
    Module& m = module_without_pins(type_name, type->GetLegacyId());
    m.title = type->GetDisplayName();
    use_document_class(m);
    const InterfaceObjectArray& defs = type->pin_definitions();
    for (size_t i = 0; i < defs.size(); ++i) {
        const InterfaceObject& d = defs[i];
        Pin& p = m.add_pin(static_cast<int16_t>(i), d.get_default());
        p.name = d.get_name();
        p.direction = d.get_direction();
        p.datatype = d.get_datatype();
        // A container IO pin loses its default value and takes the datatype DT_FSAMPLE whatever
        // the definition says. This test comes first, so such a pin stays an io pin even when it
        // also has the rename flag.
        if (d.get_direction() == DR_CONTAINER_IO) {
            p.cls = PinClass::io;
            p.value.clear();
            p.datatype = DT_FSAMPLE;
        } else if (d.get_flags() & IO_RENAME) {
            p.cls = PinClass::nameable;
        }
    }
    return m;
}

// The class name is set after module() so that it replaces whatever use_document_class() chose.
// The names run from "Patch 1" to "Patch 128" and are written from version 50 on.
PatchWriter::Module& PatchWriter::container(const std::string& type_name) {
    Module& m = module(type_name);
    m.class_name = "CContainer";
    m.box = std::make_unique<ContainerPart>();
    for (int i = 1; i <= 128; ++i) m.box->program_names.push_back("Patch " + std::to_string(i));
    return m;
}

// The type name serves as the module id as well. write() stores that id after the control and
// sequencer parts and before the panel rectangle and the extra fields.
PatchWriter::Module& PatchWriter::library_module(const std::string& type_name) {
    Module& m = module(type_name);
    m.class_name = "CPlugin";
    m.module_id = std::make_unique<std::string>(type_name);
    return m;
}

// Needs no registered type: the title starts as the type name, and no pins or document class are
// set. module() builds on this and then replaces the title with the display name.
PatchWriter::Module& PatchWriter::module_without_pins(const std::string& type_name, int32_t legacy_id) {
    modules_.push_back(std::make_unique<Module>());
    Module& m = *modules_.back();
    m.type_name = type_name;
    m.legacy_id = legacy_id;
    m.title = type_name;
    return m;
}

// Like the factories below, this only creates and owns the object. It reaches a document when the
// caller adds it to the matching list of a container or otherwise links it to something that is
// written.
PatchWriter::PanelBox& PatchWriter::panel_box() {
    panel_boxes_.push_back(std::make_unique<PanelBox>());
    return *panel_boxes_.back();
}

PatchWriter::LegacyLine& PatchWriter::legacy_line(Pin* from, Pin* to) {
    legacy_lines_.push_back(std::make_unique<LegacyLine>());
    legacy_lines_.back()->from = from;
    legacy_lines_.back()->to = to;
    return *legacy_lines_.back();
}

PatchWriter::LegacyPanelBox& PatchWriter::legacy_panel_box(const std::string& label, KvRect rect) {
    legacy_boxes_.push_back(std::make_unique<LegacyPanelBox>());
    legacy_boxes_.back()->label = label;
    legacy_boxes_.back()->rect = rect;
    return *legacy_boxes_.back();
}

PatchWriter::Portal& PatchWriter::portal() {
    portals_.push_back(std::make_unique<Portal>());
    return *portals_.back();
}

PatchWriter::TabBox& PatchWriter::tab_box() {
    tab_boxes_.push_back(std::make_unique<TabBox>());
    return *tab_boxes_.back();
}

// Orders the ends by direction, so the arguments can come either way round: an output and an input
// give a wire from the output to the input in both orders. If both are inputs or both are outputs,
// the second argument becomes the source. The wire is entered in both pins, which is how it gets
// written above version 35. It is not added to a container's wires, and versions up to 35 need
// that because their pins store no wires.
PatchWriter::Wire& PatchWriter::connect(Pin& a, Pin& b) {
    const bool a_first = a.direction != DR_IN && b.direction != DR_OUT;
    Wire& w = wire(a_first ? &a : &b, a_first ? &b : &a);
    w.from->wires.push_back(&w);
    w.to->wires.push_back(&w);
    return w;
}

// Makes a bare wire without telling the pins about it. A null end is allowed and is written as a
// null reference.
PatchWriter::Wire& PatchWriter::wire(Pin* from, Pin* to) {
    wires_.push_back(std::make_unique<Wire>());
    Wire& w = *wires_.back();
    w.from = from;
    w.to = to;
    return w;
}

// ---- writing ------------------------------------------------------------------

bool PatchWriter::write_ref(ArchiveBuilder& b, const void* object) {
    const auto it = written_.find(object);
    if (it == written_.end()) return false;
    b.ref(it->second);
    return true;
}

void PatchWriter::write(ArchiveBuilder& b, Module& m) {
    if (write_ref(b, &m)) return;
    // The index is recorded before any field is written. The pins, wires and legacy lines below
    // can lead back to this module or to each other, and each such path must find an index and end
    // in a reference instead of descending again.
    written_[&m] = b.object(m.class_name);
    const int32_t v = b.file_version();
    if (v > 36) b.doc_ob(DocObFields(m.type_name, m.legacy_id));
    b.count(static_cast<uint32_t>(m.pins.size()));
    // A pin may have been written already, inside a wire that a pin of an earlier module holds. It
    // then appears here as a reference but still fills its place in the count.
    for (auto& p : m.pins) write(b, *p);
    b.text(m.title);
    if (v <= 7) b.i32(m.legacy_id);
    b.i16(m.disabled ? 1 : 0);
    if (v >= 37) b.rect(m.rect.left, m.rect.top, m.rect.right, m.rect.bottom);
    // These optional parts follow in a fixed order, and whether each is present depends on how the
    // module was set up, not on the version. No mark in the file tells which ones are there, so
    // the class name has to imply them.
    if (m.control) write_control_fields(b, *m.control);
    if (m.sequencer) write_sequencer_fields(b, *m.sequencer);
    if (m.module_id) b.text(*m.module_id);
    if (m.own_panel_rect) {
        const KvRect& r = *m.own_panel_rect;
        b.rect(r.left, r.top, r.right, r.bottom);
    }
    if (m.extra) m.extra(b);
    if (!m.box) return;
    ContainerPart& c = *m.box;
    // One count covers all seven lists, so a new kind of child must be added both here and to the
    // loops below. Children written earlier become references and still count as one entry each.
    const uint32_t n =
        static_cast<uint32_t>(c.modules.size() + c.legacy_lines.size() + c.legacy_boxes.size() + c.wires.size() +
                              c.panel_boxes.size() + c.portals.size() + c.tab_boxes.size());
    // Versions below 10 use the short count, a word that widens from 0xFFFF on; later ones always
    // use four bytes.
    if (v < 10)
        b.count(n);
    else
        b.dword(n);
    for (Module* child : c.modules) write(b, *child);
    // The legacy objects store the container they are in. That is this module, which already has
    // its index, so it comes out as a reference.
    for (LegacyLine* line : c.legacy_lines) write(b, *line, m);
    for (LegacyPanelBox* box : c.legacy_boxes) write(b, *box, m);
    for (Wire* wire : c.wires) write(b, *wire);
    for (PanelBox* box : c.panel_boxes) write(b, *box);
    for (Portal* portal : c.portals) write(b, *portal);
    for (TabBox* tabs : c.tab_boxes) write(b, *tabs);
    if (v > 94950) b.rect(c.panel_rect.left, c.panel_rect.top, c.panel_rect.right, c.panel_rect.bottom);
    b.rect(c.panel_window.left, c.panel_window.top, c.panel_window.right, c.panel_window.bottom);
    b.rect(c.structure_window.left, c.structure_window.top, c.structure_window.right, c.structure_window.bottom);
    if (v > 27) {
        b.i32(c.panel_origin[0]).i32(c.panel_origin[1]);
        b.i32(c.structure_origin[0]).i32(c.structure_origin[1]);
    }
    if (v > 8) b.dword(c.open_windows);
    if (v >= 48) b.text(c.skin);
    if (v >= 50) {
        b.strings(c.program_names);
        b.i32(c.current_program);
    }
    if (v > 94950) b.byte(c.spare_hidden ? 1 : 0);
}

// Versions up to 18 store no values and start with the panel rectangle. Later ones store the value
// table, and the datatype alone picks the list: values put in a list that does not match it are
// not written.
void PatchWriter::write_control_fields(ArchiveBuilder& b, const ControlPart& c) {
    const int32_t v = b.file_version();
    if (v > 18) {
        if (v > 83) b.i32(c.parameter_id);
        switch (c.datatype) {
            case DT_ENUM:
                b.i32(static_cast<int32_t>(c.ints.size()));
                for (int32_t x : c.ints) b.i32(x);
                break;
            case DT_DOUBLE:
                b.i32(static_cast<int32_t>(c.doubles.size()));
                for (double x : c.doubles) b.f64(x);
                break;
            case DT_TEXT:
                b.i32(static_cast<int32_t>(c.texts.size()));
                // strings() writes a count of its own, so a text table holds the number of texts
                // twice: first as four bytes, then in the short count form. The number tables have
                // only the first.
                b.strings(c.texts);
                break;
            default: b.i32(0); break;
        }
    }
    b.rect(c.panel_rect.left, c.panel_rect.top, c.panel_rect.right, c.panel_rect.bottom);
    if (v > 60) b.text(c.hint);
}

// Steps are ignored as soon as there is one drum pattern. The number of patterns is not stored,
// only the number of entries of each one.
void PatchWriter::write_sequencer_fields(ArchiveBuilder& b, const SequencerPart& s) {
    const int32_t v = b.file_version();
    if (v < 18) b.i32(0).i32(0).i32(0).i32(0);
    b.i32(0);
    b.f32(s.bpm);
    b.i32(s.song_mode ? 1 : 0);
    b.i32(static_cast<int32_t>(s.song.size()));
    for (int32_t e : s.song) b.i32(e);
    if (v >= 25) b.i32(s.current_pattern);
    const bool drum = !s.words.empty();
    const size_t patterns = drum ? s.words.size() : s.steps.size();
    for (size_t p = 0; p < patterns; ++p) {
        const size_t n = drum ? s.words[p].size() : s.steps[p].size();
        // A stored count replaces the number in the file but not the entries that follow it: with
        // 20 stored for a pattern of 16 steps, the file says 20 and then holds 16. Patterns beyond
        // the end of stored_counts write their true size.
        b.i32(p < s.stored_counts.size() ? s.stored_counts[p] : static_cast<int32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            if (drum) {
                b.dword(s.words[p][i]);
                continue;
            }
            const SequencerStep& st = s.steps[p][i];
            b.i32(st.note).i32(st.velocity).i32(st.modulation).i32(st.third);
            if (v >= 23) b.i32(st.slide ? 1 : 0);
            if (v == 14) b.i32(0);
        }
    }
}

// Once the pin is recorded, the wires in its fields can refer back to it.
void PatchWriter::write(ArchiveBuilder& b, Pin& p) {
    if (write_ref(b, &p)) return;
    written_[&p] = b.object(class_name_of(p.cls));
    write_pin_fields(b, p);
}

void PatchWriter::write_pin_fields(ArchiveBuilder& b, Pin& p) {
    const int32_t v = b.file_version();
    b.i16(p.index);
    b.text(p.value);
    if (v > 35) {
        b.count(static_cast<uint32_t>(p.wires.size()));
        // This is where the graph unfolds. An unwritten wire is written whole here: its end at
        // this pin becomes a reference, while the pin at its other end follows inline with its own
        // wires. A long chain of connected pins therefore nests as deep as the chain is long.
        for (Wire* w : p.wires) write(b, *w);
    }
    switch (p.cls) {
        case PinClass::plain: break;
        case PinClass::nameable: b.text(p.name); break;
        case PinClass::io:
            b.text(p.name);
            b.i16(static_cast<int16_t>(p.direction));
            // The partner is written inside this pin if it has no index yet. Its own partner field
            // then leads back here and becomes a reference, which ends the loop between the two.
            if (p.partner)
                write(b, *p.partner);
            else
                b.null_ref();
            if (v >= 94962) b.i16(static_cast<int16_t>(p.datatype));
            break;
        case PinClass::controled:
            b.text(p.name);
            b.i32(p.direction);
            b.i32(p.datatype);
            b.text(p.list);
            break;
        case PinClass::feature:
        case PinClass::feature2:
        case PinClass::feature3:
            b.i32(p.direction);
            b.i32(p.datatype);
            b.i32(p.feature_number);
            b.text(p.name);
            b.text(p.list);
            // The relay byte exists only in the third form, so setting relay on a pin of another
            // class leaves no trace in the file.
            if (p.cls == PinClass::feature3) b.byte(p.relay ? 1 : 0);
            break;
    }
}

void PatchWriter::write(ArchiveBuilder& b, Wire& w) {
    if (write_ref(b, &w)) return;
    written_[&w] = b.object("CLine2");
    if (b.file_version() > 36) b.doc_ob(DocObFields(w.type_name, w.legacy_id));
    if (w.from)
        write(b, *w.from);
    else
        b.null_ref();
    if (w.to)
        write(b, *w.to);
    else
        b.null_ref();
}

void PatchWriter::write(ArchiveBuilder& b, PanelBox& box) {
    if (write_ref(b, &box)) return;
    written_[&box] = b.object("CPanelBox2");
    if (b.file_version() > 40) b.doc_ob(DocObFields(box.type_name, box.legacy_id));
    b.text(box.title);
    b.rect(box.rect.left, box.rect.top, box.rect.right, box.rect.bottom);
}

// The common part of the two legacy shapes; it must follow straight after their object tag. The
// container normally has its index by now, but if not, it would be written whole at this point.
void PatchWriter::write_graphic_object(ArchiveBuilder& b, int32_t id, Module& container, const KvRect& rect) {
    if (b.file_version() >= 8) b.i32(id);
    write(b, container);
    b.rect(rect.left, rect.top, rect.right, rect.bottom);
}

void PatchWriter::write(ArchiveBuilder& b, LegacyLine& line, Module& container) {
    if (write_ref(b, &line)) return;
    written_[&line] = b.object("CLine");
    write_graphic_object(b, line.id, container, line.rect);
    // The source comes before the target, and a missing end still takes its slot as a null
    // reference.
    for (Pin* p : {line.from, line.to}) {
        if (p)
            write(b, *p);
        else
            b.null_ref();
    }
}

void PatchWriter::write(ArchiveBuilder& b, LegacyPanelBox& box, Module& container) {
    if (write_ref(b, &box)) return;
    written_[&box] = b.object("CPanelBox");
    write_graphic_object(b, box.id, container, box.rect);
    b.text(box.label);
}

void PatchWriter::write(ArchiveBuilder& b, Portal& portal) {
    if (write_ref(b, &portal)) return;
    written_[&portal] = b.object("CPortal");
    b.doc_ob(DocObFields(portal.type_name, portal.legacy_id));
    b.text(portal.target);
    b.rect(portal.rect.left, portal.rect.top, portal.rect.right, portal.rect.bottom);
    if (b.file_version() >= 68) b.i32(portal.scroll_mode);
}

void PatchWriter::write(ArchiveBuilder& b, TabBox& box) {
    if (write_ref(b, &box)) return;
    written_[&box] = b.object("CTabBox");
    if (b.file_version() > 40) b.doc_ob(DocObFields(box.type_name, box.legacy_id));
    b.text(box.tab_list);
    b.rect(box.rect.left, box.rect.top, box.rect.right, box.rect.bottom);
    for (TabBox::Tag& t : box.tags) {
        // A foreign tag writes all of its own bytes, including a tab number if it needs one. Of
        // the other tags, the first pointer set in the order module, box, portal is used, and a
        // tag with none of them writes nothing at all.
        if (t.foreign) {
            t.foreign(b);
            continue;
        }
        if (t.module)
            write(b, *t.module);
        else if (t.box)
            write(b, *t.box);
        else if (t.portal)
            write(b, *t.portal);
        else
            continue;
        b.i32(t.tab);
    }
    // No count is stored for the tags, so this null reference is what marks their end. Leaving it
    // out gives a list without an end mark.
    if (box.end_with_null) b.null_ref();
}

namespace {

// A used copy of a module's last IO pin (its spare), placed before it.
PatchWriter::Pin& used_io_pin(PatchWriter::Module& m, const std::string& name, int32_t direction, int32_t datatype) {
    size_t at = m.pins.size();
    for (size_t i = m.pins.size(); i-- > 0;)
        if (m.pins[i]->cls == PatchWriter::PinClass::io) {
            at = i;
            break;
        }
    // The position still equals the size only when no IO pin was found.
    if (at == m.pins.size()) throw std::out_of_range("module \"" + m.type_name + "\" has no IO pin");
    auto p = std::make_unique<PatchWriter::Pin>(*m.pins[at]);
    p->wires.clear();
    p->partner = nullptr;
    p->name = name;
    p->direction = direction;
    p->datatype = datatype;
    m.pins.insert(m.pins.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
    return *m.pins[at];
}

}  // namespace

// Makes both sides of one connection through a container wall: a pin on the io module inside and
// one on the box outside, each the other's partner. The directions are opposite, so an inside
// DR_IN gives an outside DR_OUT, and any other inside direction gives DR_IN. The value goes to the
// outer pin only. The inner pin is returned, and the outer one is reached through its partner.
// Both modules need a spare IO pin, or the call throws.
PatchWriter::Pin& boundary_pin(PatchWriter::Module& box, PatchWriter::Module& io, const std::string& name,
                               int32_t inside_direction, int32_t datatype, const std::string& value) {
    PatchWriter::Pin& inner = used_io_pin(io, name, inside_direction, datatype);
    PatchWriter::Pin& outer = used_io_pin(box, name, inside_direction == DR_IN ? DR_OUT : DR_IN, datatype);
    outer.value = value;
    inner.partner = &outer;
    outer.partner = &inner;
    return inner;
}
