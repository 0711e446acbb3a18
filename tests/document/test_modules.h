#pragma once
// Module types, documents and fakes shared by the document tests: a
// registry of its own (the built-in rows plus test types, installed as the
// module-type resolver while it lives), a container document that holds
// children and makes wires, a recorder of message boxes and an application
// that records sound control.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/cug.h"
#include "document/document_link.h"
#include "document/feature.h"
#include "document/message_box.h"
#include "document/module_container.h"
#include "document/module_registry.h"
#include "document/panel_object.h"
#include "document/module_type_resolver.h"

namespace doc_test {

// Test types (legacy numbers 500 up):
//   "Test Gain"      Signal (in, audio), Gain (in, audio, "5"), Mode (setting,
//                    enum "Soft,Hard"), Out (out, audio)
//   "Test Osc"       Pitch (in, audio), Waveform (in, enum), Out (out, audio)
//   "Test Switch"    Choice (in, enum "{AUTO}"), Spare (in, audio, 0x4C), Out
//   "Test Text"      Name (in, text), File (in, text, file name "wav"),
//                    Text Out (out, text, 0x20), Doc Only (in, text, 0x400),
//                    Hidden In (in, audio, 0x100), MIDI In (in, MIDI),
//                    Doc Out (out, text, 0x400)
//   "Test List"      Choice Out (out, enum); records upstream requests
//   "Test Chooser"   Pick (in, enum "Low,High"), Pick 3 (in, enum "A,B,C")
//   "Test IO Mod"    Spare (IO, 0x4C); module flags 0x106
//   "Test Container" Spare (IO, 0x4C), Polyphony (setting); a container
//   "Test Panel"     Level (in, float), Label (in, text, nameable),
//                    Spare (IO), Control (in, audio, dynamic); features
//                    0 float, 1 text, 2 int16; a control for feature 0
//   "Test Program"   Value (in, float); extra parameter "Program"
class TestTypes {
public:
    TestTypes();
    ~TestTypes();
    TestTypes(const TestTypes&) = delete;
    TestTypes& operator=(const TestTypes&) = delete;
    Module_Info* operator[](const std::string& name) { return registry.FindModule(name); }
    // A new module of a test type (owned by the caller).
    template <class T = CUG>
    T* make(const std::string& name) {
        return static_cast<T*>(registry.CreateModule(name));
    }

    ModuleRegistry registry;

private:
    ModuleTypeResolver* previous_;
};

class MessageRecorder : public MessageBoxService {
public:
    MessageRecorder() : previous_(message_box_service()) { set_message_box_service(this); }
    ~MessageRecorder() override { set_message_box_service(previous_); }
    void Show(const std::string& text, MessageIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    MessageBoxService* previous_;
};

class FakeApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string&) override {}
    void RequestRefresh(CDocOb*) override {}
    void CancelRefresh(CDocOb*) override {}
    bool IsEngineRunning() override { return running; }
    void StopSound() override { log.push_back("stop"); }
    void RestartSound() override { log.push_back("restart"); }
    bool running = false;
    std::vector<std::string> log;
};

class FakeDocument : public DocumentLink {
public:
    void SetModified(bool m) override { modified += m ? 1 : 0; }
    void Notify(int32_t code, CDocOb* o) override { notes.emplace_back(code, o); }
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return &app; }
    int modified = 0;
    std::vector<std::pair<int32_t, CDocOb*>> notes;
    FakeApp app;
};

// A container document: owns its children (modules at the front, wires at
// the end), makes wires, finds or makes its IO module, lists its children
// to panel objects, and reads a 32-bit count of child references after its
// module part.
class TestContainerDoc : public CUG, public ModuleContainer, public PanelObjectParent {
    KV_DECLARE_SERIAL(TestContainerDoc)
public:
    explicit TestContainerDoc(Module_Info* type = nullptr) : CUG(type) {}
    ~TestContainerDoc() override;
    void Serialize(CArchive& ar) override;
    // The module part, then the children from the end to the front.
    void AfterLoad() override;
    DocumentLink* GetDocument() override { return document ? document : CUG::GetDocument(); }
    CDocOb* RemoveChild(CDocOb* child) override;

    // Parent set, by the order rule, code 17.
    CDocOb* AddChild(CDocOb* child);
    CLine2* CreateWire(CPlug2* from, CPlug2* to) override;
    CUG* GetIOModule() override;
    std::vector<CDocOb*> ChildObjects() override { return children; }

    std::vector<CDocOb*> children;
    DocumentLink* document = nullptr;
    ModuleRegistry* registry = nullptr;  // where GetIOModule finds its type
};

// A list module that records the upstream requests reaching it.
class TestListDoc : public CUG {
public:
    explicit TestListDoc(Module_Info* type) : CUG(type) {}
    void OnUpstreamRequest(CPlug2* own, CPlug2* requesting, int32_t code) override {
        requests.emplace_back(own, code);
    }
    void OnCreated() override { ++created_hooks; }
    std::vector<std::pair<CPlug2*, int32_t>> requests;
    int created_hooks = 0;
};

// A panel object with three features and a control that wants feature 0's
// pin bound.
class TestPanelDoc : public CUG {
public:
    explicit TestPanelDoc(Module_Info* type = nullptr) : CUG(type) {}
    bool DescribeFeature(int number, feature_info& info) override;
    variable<float> level;
    variable2 label;
    variable<int16_t> count;
    control_float_normalised level_control;
};

// A module with an extra parameter "Program".
class TestProgramDoc : public CUG {
public:
    explicit TestProgramDoc(Module_Info* type);
    void SetProgramNumber(int32_t p) { program = p; }
    int32_t GetProgramNumber() { return program; }
    int32_t program = 0;
};

// Records notifications.
class NoteLog : public Notifiable {
public:
    void OnNotify(Notifier*, int32_t code, intptr_t arg) override { seen.emplace_back(code, arg); }
    int count(int32_t code) const {
        int n = 0;
        for (const auto& s : seen) n += s.first == code;
        return n;
    }
    std::vector<std::pair<int32_t, intptr_t>> seen;
};

}  // namespace doc_test
