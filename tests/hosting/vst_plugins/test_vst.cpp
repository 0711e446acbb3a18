// VST 2 plug-ins of our own for the hosting tests, built on our own VST 2
// layer. One source, one kind per build (KV_TEST_VST_KIND):
//   1 gain: 2 in, 2 out, output = input x "Gain" (0.5), 4 named programs;
//     parameter 1 ("Other") is named "High" above 0.9 and calls
//     updateDisplay when its name changes (every kind but 5)
//   2 adding gain: as 1, but its processReplacing adds to its outputs
//   3 synth: 0 in, 1 out; the output is the velocity / 127 of the held
//     note from the note-on's sample to the note-off's; MIDI out on
//   4 callback: 1 in, 1 out; asks the host for its time with the musical
//     position and bars each block (the sample position goes to output 0,
//     divided by 1e6; effVendorSpecific kBarStart answers the last bar
//     start position x 1000, -1 before any), reports parameter
//     0 as automated and sends a note on for each block whose first
//     input sample is above 0.5; its state travels as a chunk: the bank's,
//     or the current program's (with a word of its own that is no
//     parameter, at its end)
//   5 shaped: 2 in, 6 out, 40 parameters whose names from 30 on are
//     empty, one named "invalid index", one of 25 characters, one with a
//     byte above 127; an editor of 300 x 200
//   6 shaped small: 1 in, 2 out
//   7 foreign host field: as 1, but it writes a small number into the
//     host's own field of its record (resvd1) at creation and at every
//     dispatcher call
//   8 one record: as 1, but every load in the process gets the same
//     record (the object is deleted at the last effClose)
//   9 file selector: as 1, and it asks the host for files of the type
//     "txt": effVendorSpecific kFileSelect opens the selector (value: the
//     command + 256 x the size of a buffer of its own for the path, 0 for
//     one the host allocates; ptr: the initial path or null) and answers
//     the host's answer, kFileSelectRecord answers the record's address,
//     kFileSelectClose closes the selector. It asks for idle calls at its
//     resume; at its first idle call it asks for a file to load (the host
//     allocating the path), prints the answer and the file's first line,
//     closes the selector, asks for a file to save into a buffer of its
//     own and prints that answer.
//  10 file selector at load: as 1, but its programs are chunks (as 4's),
//     and it asks the host for a "txt" file to load (the host allocating
//     the path) as its bank chunk is set, at every resume, at its first
//     processing call after each resume and at its first idle call (it
//     asks for idle calls at its resume). Each time it prints where it
//     asked, the answer, the file's first line when a file was chosen and
//     whether the process's current folder is the one before the call;
//     then it closes the selector. effVendorSpecific kFileSelectLog answers
//     the address of its log of them, a line each: where, the answer, the
//     path or "(none)".
// Every kind answers effVendorSpecific with index kProbe by asking the
// host for its block size, so a test sees which host answered.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/vst2_file_select.h"

#ifndef KV_TEST_VST_KIND
#define KV_TEST_VST_KIND 1
#endif

namespace {

constexpr int kKind = KV_TEST_VST_KIND;
constexpr int32_t kProbe = 0x4b765072;  // 'KvPr'
constexpr int32_t kBarStart = 0x4b764273;  // 'KvBs'
constexpr int32_t kFileSelect = 0x4b764673;  // 'KvFs'
constexpr int32_t kFileSelectRecord = 0x4b764672;  // 'KvFr'
constexpr int32_t kFileSelectClose = 0x4b764663;  // 'KvFc'
constexpr int32_t kFileSelectLog = 0x4b76466c;  // 'KvFl'
constexpr intptr_t kForeignHostField = 8;
constexpr int kPrograms = (kKind == 5 || kKind == 6) ? 1 : 4;
constexpr int kParams = kKind == 5 ? 40 : (kKind == 6 ? 1 : 2);
constexpr int kIns = kKind == 3 ? 0 : (kKind == 4 ? 1 : (kKind == 6 ? 1 : 2));
constexpr int kOuts = kKind == 3 ? 1 : (kKind == 4 ? 1 : (kKind == 5 ? 6 : 2));

class TestEditor : public AEffEditor {
public:
    explicit TestEditor(AudioEffect* effect) : AEffEditor(effect) {
        rect_.top = 0;
        rect_.left = 0;
        rect_.bottom = 200;
        rect_.right = 300;
    }
    bool getRect(ERect** out) override {
        *out = &rect_;
        return true;
    }

private:
    ERect rect_{};
};

class TestVst : public AudioEffectX {
public:
    explicit TestVst(audioMasterCallback host) : AudioEffectX(host, kPrograms, kParams) {
        setUniqueID(kKind == 4 ? vst_four_char("KvCb") : vst_four_char("KvT0") + kKind);
        setNumInputs(kIns);
        setNumOutputs(kOuts);
        canProcessReplacing();
        if (kKind == 3) isSynth();
        if (kKind == 4 || kKind == 10) programsAreChunks();
        if (kKind == 5) setEditor(new TestEditor(this));
        if (kKind == 7) cEffect.resvd1 = kForeignHostField;
        for (int p = 0; p < kPrograms; ++p) {
            std::snprintf(names_[p], sizeof names_[p], "Program %d", p);
            for (int i = 0; i < kParams; ++i) values_[p][i] = 0.5f;
        }
    }

    void processReplacing(float** in, float** out, int32_t frames) override {
        ask_at_first_block();
        if (kKind == 2) {
            process(in, out, frames);
            return;
        }
        for (int c = 0; c < kOuts; ++c) std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(frames));
        run(in, out, frames);
    }
    void process(float** in, float** out, int32_t frames) override {
        ask_at_first_block();
        run(in, out, frames);
    }

    int32_t processEvents(VstEvents* events) override {
        VstEvent** list = vst_event_list(events);
        for (int32_t i = 0; i < events->numEvents && pending_ < 64; ++i)
            if (list[i]->type == kVstMidiType) events_[pending_++] = *reinterpret_cast<VstMidiEvent*>(list[i]);
        return 1;
    }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override {
        if (kKind == 7) cEffect.resvd1 = kForeignHostField;
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override {
        if (kKind == 4 && index == kBarStart) return static_cast<intptr_t>(bar_start_ * 1000.0);
        if (kKind == 9 && index == kFileSelect)
            return ask(static_cast<int32_t>(value & 0xFF), static_cast<size_t>(value >> 8), static_cast<char*>(ptr));
        if (kKind == 9 && index == kFileSelectRecord) return reinterpret_cast<intptr_t>(&select_);
        if (kKind == 9 && index == kFileSelectClose) return callHost(audioMasterCloseFileSelector, 0, 0, &select_);
        if (kKind == 10 && index == kFileSelectLog) return reinterpret_cast<intptr_t>(log_.c_str());
        return index == kProbe ? callHost(audioMasterGetBlockSize) : 0;
    }

    void resume() override {
        wantEvents();
        if (kKind == 10) {
            ask_and_print("resume");
            processed_ = false;
        }
        if (kKind == 9 || kKind == 10) needIdle();
    }
    int32_t fxIdle() override {
        if ((kKind != 9 && kKind != 10) || idled_) return 0;
        idled_ = true;
        if (kKind == 10) {
            ask_and_print("idle");
            return 0;
        }
        const intptr_t load = ask(kVstFileLoad, 0, nullptr);
        std::printf("test plug-in: load answered %d, %d path(s) of %d bytes: %s\n", static_cast<int>(load),
                    select_.nbReturnPath, select_.sizeReturnPath, select_.returnPath ? select_.returnPath : "(none)");
        if (load == 1 && select_.returnPath) print_first_line(select_.returnPath);
        callHost(audioMasterCloseFileSelector, 0, 0, &select_);
        std::printf("test plug-in: closed, return path %s\n", select_.returnPath ? "kept" : "cleared");
        const intptr_t save = ask(kVstFileSave, sizeof own_path_, nullptr);
        std::printf("test plug-in: save answered %d, %d path(s)\n", static_cast<int>(save), select_.nbReturnPath);
        callHost(audioMasterCloseFileSelector, 0, 0, &select_);
        std::fflush(stdout);
        return 0;
    }
    void setParameter(int32_t index, float value) override {
        if (index < 0 || index >= kParams) return;
        const bool was_high = high();
        values_[curProgram][index] = value;
        if (kKind != 5 && was_high != high()) updateDisplay();
    }
    float getParameter(int32_t index) override {
        return index >= 0 && index < kParams ? values_[curProgram][index] : 0.0f;
    }
    void getParameterName(int32_t index, char* text) override {
        if (kKind == 5) {
            if (index >= 30) text[0] = '\0';
            else if (index == 3) std::strcpy(text, "invalid index");
            else if (index == 4) std::strcpy(text, "ABCDEFGHIJKLMNOPQRSTUVWXY");
            else if (index == 5) std::strcpy(text, "Vol\xC4me");
            else std::snprintf(text, 24, "P%d", index);
            return;
        }
        std::strcpy(text, index == 0 ? "Gain" : (high() ? "High" : "Other"));
    }
    void getParameterLabel(int32_t, char* text) override { std::strcpy(text, "x"); }
    void getParameterDisplay(int32_t index, char* text) override {
        std::snprintf(text, 9, "%.2f", static_cast<double>(getParameter(index)));
    }
    void setProgramName(char* name) override { std::snprintf(names_[curProgram], sizeof names_[0], "%s", name); }
    void getProgramName(char* name) override { std::strcpy(name, names_[curProgram]); }
    bool getProgramNameIndexed(int32_t, int32_t index, char* text) override {
        if (index < 0 || index >= kPrograms) return false;
        std::strcpy(text, names_[index]);
        return true;
    }
    bool getEffectName(char* text) override {
        std::snprintf(text, 32, "Test VST %d", kKind);
        return true;
    }
    int32_t canDo(char* text) override {
        if (std::strcmp(text, "sendVstMidiEvent") == 0) return kKind == 3 || kKind == 4 ? 1 : -1;
        if (std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
        return 0;
    }
    int32_t getChunk(void** data, bool preset) override {
        *data = chunk_;
        if (preset) {
            std::memcpy(chunk_, values_[curProgram], sizeof values_[0]);
            std::memcpy(chunk_ + sizeof values_[0], names_[curProgram], sizeof names_[0]);
            std::memcpy(chunk_ + sizeof values_[0] + sizeof names_[0], &hidden_[curProgram], sizeof hidden_[0]);
            return static_cast<int32_t>(kPresetChunk);
        }
        std::memcpy(chunk_, values_, sizeof values_);
        std::memcpy(chunk_ + sizeof values_, names_, sizeof names_);
        std::memcpy(chunk_ + sizeof values_ + sizeof names_, hidden_, sizeof hidden_);
        return static_cast<int32_t>(sizeof chunk_);
    }
    int32_t setChunk(void* data, int32_t size, bool preset) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (preset) {
            if (size != static_cast<int32_t>(kPresetChunk)) return 0;
            std::memcpy(values_[curProgram], bytes, sizeof values_[0]);
            std::memcpy(names_[curProgram], bytes + sizeof values_[0], sizeof names_[0]);
            std::memcpy(&hidden_[curProgram], bytes + sizeof values_[0] + sizeof names_[0], sizeof hidden_[0]);
        } else {
            if (size != static_cast<int32_t>(sizeof chunk_)) return 0;
            std::memcpy(values_, bytes, sizeof values_);
            std::memcpy(names_, bytes + sizeof values_, sizeof names_);
            std::memcpy(hidden_, bytes + sizeof values_ + sizeof names_, sizeof hidden_);
        }
        for (auto& n : names_) n[sizeof n - 1] = '\0';
        if (kKind == 10 && !preset) ask_and_print("set-chunk");
        return 1;
    }

private:
    static constexpr size_t kPresetChunk = sizeof(float) * kParams + 24 + sizeof(int32_t);

    bool high() const { return kParams > 1 && values_[curProgram][kParams > 1 ? 1 : 0] > 0.9f; }
    // Kind 9: opens the host's file selector for "txt" files; `own` bytes
    // of its own buffer (which reads "untouched" before) take the path, or
    // with 0 the host allocates it.
    intptr_t ask(int32_t command, size_t own, char* initial_path) {
        select_ = VstFileSelect{};
        select_type_ = VstFileType{};
        std::strcpy(select_type_.name, "Text");
        std::strcpy(select_type_.dosType, "txt");
        select_.command = command;
        select_.type = kVstFileType;
        select_.nbFileTypes = 1;
        select_.fileTypes = &select_type_;
        std::snprintf(select_.title, sizeof select_.title, "Test VST %d", kKind);
        select_.initialPath = initial_path;
        std::snprintf(own_path_, sizeof own_path_, "untouched");
        if (own > 0) {
            select_.returnPath = own_path_;
            select_.sizeReturnPath = static_cast<int32_t>(own < sizeof own_path_ ? own : sizeof own_path_);
        }
        return callHost(audioMasterOpenFileSelector, 0, 0, &select_);
    }
    // Kind 10: asks for a file to load, prints what came back, and closes.
    void ask_and_print(const char* where) {
        std::error_code ec;
        const std::filesystem::path before = std::filesystem::current_path(ec);
        const intptr_t load = ask(kVstFileLoad, 0, nullptr);
        const bool kept = std::filesystem::current_path(ec) == before;
        std::printf("test plug-in: %s answered %d, %d path(s): %s\n", where, static_cast<int>(load),
                    select_.nbReturnPath, select_.returnPath ? select_.returnPath : "(none)");
        if (load == 1 && select_.returnPath) print_first_line(select_.returnPath);
        std::printf("test plug-in: the current folder %s\n", kept ? "is kept" : "changed");
        log_ += std::string(where) + " " + std::to_string(load) + " " +
                (select_.returnPath ? select_.returnPath : "(none)") + "\n";
        callHost(audioMasterCloseFileSelector, 0, 0, &select_);
        std::fflush(stdout);
    }
    void ask_at_first_block() {
        if (kKind != 10 || processed_) return;
        processed_ = true;
        ask_and_print("process");
    }
    static void print_first_line(const char* path) {
        char line[128] = {};
        FILE* f = std::fopen(path, "r");
        if (f && std::fgets(line, sizeof line, f)) line[std::strcspn(line, "\r\n")] = '\0';
        if (f) std::fclose(f);
        std::printf("test plug-in: the file %s: %s\n", f ? "reads" : "does not open", line);
    }
    void run(float** in, float** out, int32_t frames) {
        if (kKind == 3) {
            int e = 0;
            for (int32_t s = 0; s < frames; ++s) {
                while (e < pending_ && events_[e].deltaFrames <= s) note(events_[e++]);
                out[0][s] += level_;
            }
            pending_ = 0;
            return;
        }
        if (kKind == 4) {
            VstTimeInfo* t = getTimeInfo(kVstPpqPosValid | kVstBarsValid);
            const float pos = t ? static_cast<float>(t->samplePos / 1e6) : -1.0f;
            if (t) bar_start_ = t->barStartPos;
            for (int32_t s = 0; s < frames; ++s) out[0][s] += pos;
            if (frames > 0 && in[0][0] > 0.5f) {
                setParameterAutomated(0, 0.75f);
                VstMidiEvent m{};
                m.type = kVstMidiType;
                m.byteSize = 24;
                m.deltaFrames = 0;
                m.midiData[0] = static_cast<char>(0x90);
                m.midiData[1] = 60;
                m.midiData[2] = 100;
                struct {
                    int32_t numEvents;
                    intptr_t reserved;
                    VstEvent* events[2];
                } block{1, 0, {reinterpret_cast<VstEvent*>(&m), nullptr}};
                sendVstEventsToHost(reinterpret_cast<VstEvents*>(&block));
            }
            pending_ = 0;
            return;
        }
        const float g = values_[curProgram][0];
        for (int c = 0; c < kOuts && c < kIns; ++c)
            for (int32_t s = 0; s < frames; ++s) out[c][s] += in[c][s] * g;
        pending_ = 0;
    }
    void note(const VstMidiEvent& m) {
        const int status = static_cast<unsigned char>(m.midiData[0]) & 0xF0;
        const int velocity = static_cast<unsigned char>(m.midiData[2]);
        if (status == 0x90 && velocity > 0) level_ = static_cast<float>(velocity) / 127.0f;
        if (status == 0x80 || (status == 0x90 && velocity == 0)) level_ = 0.0f;
    }

    float values_[kPrograms][kParams] = {};
    char names_[kPrograms][24] = {};
    int32_t hidden_[kPrograms] = {};
    uint8_t chunk_[(sizeof(float) * kParams + 24 + sizeof(int32_t)) * kPrograms] = {};
    VstMidiEvent events_[64];
    int pending_ = 0;
    float level_ = 0.0f;
    double bar_start_ = -1.0;
    VstFileSelect select_{};
    VstFileType select_type_{};
    char own_path_[260] = {};
    bool idled_ = false;
    bool processed_ = false;
    std::string log_;
};

}  // namespace

extern "C" AEffect* KV_VST_CALL test_vst_main(audioMasterCallback host)
#if !defined(_WIN32)
    __asm__("main")
#endif
    ;

namespace {
// Kind 8: the one record, its loads and the object's own dispatcher.
AEffect* g_shared = nullptr;
int g_shared_loads = 0;
AEffectDispatcherProc g_shared_dispatcher = nullptr;

intptr_t KV_VST_CALL shared_dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt) {
    if (opcode == effClose && --g_shared_loads > 0) return 1;
    if (opcode == effClose) g_shared = nullptr;
    return g_shared_dispatcher(effect, opcode, index, value, ptr, opt);
}
}  // namespace

extern "C" AEffect* KV_VST_CALL test_vst_main(audioMasterCallback host) {
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    if (kKind != 8) return (new TestVst(host))->getAeffect();
    if (!g_shared) {
        g_shared = (new TestVst(host))->getAeffect();
        g_shared_dispatcher = g_shared->dispatcher;
        g_shared->dispatcher = &shared_dispatch;
    }
    ++g_shared_loads;
    return g_shared;
}
