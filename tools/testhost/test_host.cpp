/*
 * Loads a VST 2 plug-in in process, drives it as a host would, and records what it asks of the
 * host. Calls to the plug-in mostly go through dispatch, while calls from it arrive in callback,
 * which finds the TestHost and passes them to answer. render feeds a job block by block: input and
 * MIDI first, then process_block, which refreshes the time info and moves the position on. Records
 * made by the callbacks are guarded by mutex_, as a plug-in may call from several threads. close
 * must come last, as it drops the effect.
 */
#include "tools/testhost/test_host.h"

#include <chrono>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "common/conversions.h"

namespace {

// The host that is inside a plug-in's entry point on this thread: the
// plug-in's record does not carry the host's pointer yet.
thread_local TestHost* t_loading_host = nullptr;

// Fills text buffers before a call, so bytes the plug-in wrote beyond its limit can be told from
// untouched ones.
constexpr char kGuardByte = 0x5A;
constexpr size_t kTextBuffer = 512;
// More events in one block than this is a broken block, not MIDI.
constexpr int32_t kMaxEventsPerBlock = 1 << 16;

}  // namespace

TestHost::TestHost(HostSettings settings) : settings_(std::move(settings)) {}

TestHost::~TestHost() {
    if (effect_) {
        close();
    }
}

bool TestHost::load(VstPluginEntry entry, std::string& error) {
    if (effect_) {
        error = "a plug-in is already loaded";
        return false;
    }
    if (!entry) {
        error = "no entry point";
        return false;
    }
    // The entry point may already call back, for instance to ask for the version, before resvd1
    // can be set below. Being thread-local, the pointer keeps loads on different threads apart.
    t_loading_host = this;
    AEffect* effect = entry(&TestHost::callback);
    t_loading_host = nullptr;
    if (!effect) {
        error = "the plug-in's entry point returned no effect";
        return false;
    }
    // The record is not adopted before the magic is right, so no function pointer of a foreign
    // structure gets called.
    if (effect->magic != kEffectMagic) {
        error = "not a VST 2 plug-in (the effect record has no 'VstP' magic)";
        return false;
    }
    // From now on callback finds this host through the record, on whatever thread the plug-in
    // calls from. The TestHost must therefore stay at one address while the plug-in is loaded.
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    effect_ = effect;
    position_ = 0;
    blocks_ = 0;
    return true;
}

intptr_t TestHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Without a loaded plug-in every request answers 0, so the small wrappers below need no check
    // of their own.
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

void TestHost::open() {
    dispatch(effOpen);
}

void TestHost::set_sample_rate(double rate) {
    // Stored before the plug-in is told, so if it asks for the sample rate during the call it
    // already gets the new one. set_block_size keeps the same order.
    settings_.sample_rate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void TestHost::set_block_size(int32_t frames) {
    settings_.block_size = frames;
    dispatch(effSetBlockSize, 0, frames);
}

void TestHost::resume() {
    dispatch(effMainsChanged, 0, 1);
    resumed_ = true;
    // The next block carries the transport-changed flag; process_block clears it afterwards, so
    // one block sees it.
    transport_changed_ = true;
}

void TestHost::suspend() {
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

void TestHost::close() {
    if (!effect_) {
        return;
    }
    // Undone in reverse order: the editor goes first, then processing stops, then the instance
    // ends.
    if (editor_open_) {
        edit_close();
    }
    if (resumed_) {
        suspend();
    }
    dispatch(effClose);
    // A VST 2 plug-in frees itself on effClose, so the record must not be touched again. A second
    // close, such as the destructor's, then does nothing.
    effect_ = nullptr;
}

intptr_t TestHost::send_events(std::vector<VstMidiEvent>& events) {
    // Rounded up to whole pointer-sized words, which keeps the list of pointers aligned: with
    // 8-byte words, 20 bytes take (20 + 7) / 8 = 3 words.
    const size_t words = (vst_events_bytes(events.size()) + sizeof(intptr_t) - 1) / sizeof(intptr_t);
    event_block_.assign(words, 0);
    VstEvents* block = reinterpret_cast<VstEvents*>(event_block_.data());
    block->numEvents = static_cast<int32_t>(events.size());
    block->reserved = 0;
    VstEvent** list = vst_event_list(block);
    for (size_t i = 0; i < events.size(); ++i) {
        // The list points into the caller's vector, which must neither change nor go away until
        // the call is over. The block itself is a member and lasts until the next send_events.
        list[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    return dispatch(effProcessEvents, 0, 0, block);
}

void TestHost::process_block(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    if (!effect_) {
        return;
    }
    // Must come before the audio call, so that a plug-in asking for the time gets the start of
    // this block.
    update_time_info();
    in_process_ = true;
    if (accumulate) {
        if (effect_->process) effect_->process(effect_, inputs, outputs, frames);
    } else {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    in_process_ = false;
    // Moves on after the call, because collect() adds the offsets of outgoing events to the
    // position the block started at.
    position_ += frames;
    ++blocks_;
    transport_changed_ = false;
}

void TestHost::update_time_info() {
    VstTimeInfo t{};
    const double rate = settings_.sample_rate;
    const double pos = static_cast<double>(position_);
    t.samplePos = pos;
    t.sampleRate = rate;
    t.nanoSeconds = pos / rate * 1e9;
    t.tempo = settings_.tempo;
    // Quarter notes since the start: at 120 per minute and 44100 Hz, sample 44100 is quarter 2.
    t.ppqPos = pos / rate * settings_.tempo / 60.0;
    // Bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3. The small amount added below keeps a
    // bar line that rounding puts just short of a whole number from falling into the bar before.
    const double bar = settings_.time_sig_numerator * 4.0 / settings_.time_sig_denominator;
    t.barStartPos = std::floor(t.ppqPos / bar + 1e-9) * bar;
    t.timeSigNumerator = settings_.time_sig_numerator;
    t.timeSigDenominator = settings_.time_sig_denominator;
    // Samples per MIDI clock, 24 to the quarter: 1000 at 48000 Hz and 120 per minute. Position
    // 2500 is clock 2.5, so the next one is 500 samples away; exactly on a clock the distance is
    // 0.
    const double per_clock = rate * 60.0 / (settings_.tempo * 24.0);
    const double clocks = pos / per_clock;
    t.samplesToNextClock = static_cast<int32_t>(std::lround((std::ceil(clocks - 1e-9) - clocks) * per_clock));
    t.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
              kVstClockValid;
    if (settings_.playing) t.flags |= kVstTransportPlaying;
    if (transport_changed_) t.flags |= kVstTransportChanged;
    time_info_ = t;
}

RenderResult TestHost::render(const RenderJob& job) {
    RenderResult result;
    if (!effect_) {
        result.error = "no plug-in loaded";
        return result;
    }
    const int32_t ins = effect_->numInputs;
    const int32_t outs = effect_->numOutputs;
    // The counts come from the plug-in and size the buffers below, so they are checked before
    // anything is allocated.
    if (ins < 0 || ins > kMaxChannels || outs < 0 || outs > kMaxChannels) {
        result.error = "the plug-in reports " + std::to_string(ins) + " inputs and " + std::to_string(outs) +
                       " outputs";
        return result;
    }
    const int32_t block = settings_.block_size;
    if (block <= 0 || job.frames < 0) {
        result.error = "bad block size or length";
        return result;
    }
    // At least one buffer each way, so a plug-in without inputs or outputs still gets a pointer
    // array that is not empty.
    std::vector<std::vector<float>> in(static_cast<size_t>(std::max(ins, 1)), std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> out(static_cast<size_t>(std::max(outs, 1)), std::vector<float>(block, 0.0f));
    std::vector<float*> in_ptrs, out_ptrs;
    for (auto& b : in) in_ptrs.push_back(b.data());
    for (auto& b : out) out_ptrs.push_back(b.data());
    result.outputs.assign(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(job.frames), 0.0f));

    // The job is const and its messages may be in any order; the single forward pass with
    // next_midi needs them sorted by frame.
    std::vector<TimedMidi> midi = job.midi;
    sort_timed_midi(midi);
    size_t next_midi = 0;
    std::vector<VstMidiEvent> events;
    const double phase_step = job.sine_hz / settings_.sample_rate;
    // NaN in the output buffers makes samples the plug-in failed to write show up in the
    // non_finite count.
    const float poison = settings_.poison_outputs ? std::numeric_limits<float>::quiet_NaN() : 0.0f;

    for (int64_t done = 0; done < job.frames;) {
        // The last block may be shorter: 1000 frames in blocks of 512 are 512 and 488.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, job.frames - done));
        const int64_t start = position_;
        // Gets the frame within this job, not the host's position, and runs before the block's
        // MIDI is sent.
        if (job.before_block) job.before_block(done);
        for (int32_t c = 0; c < ins; ++c) {
            for (int32_t i = 0; i < n; ++i) {
                // Counted from the host's position, so the sine goes on without a jump over blocks
                // and over successive renders. Taking off the whole turns keeps the argument of
                // sin small and precise.
                const double phase = static_cast<double>(start + i) * phase_step;
                in[c][i] = job.sine_hz > 0.0
                               ? job.sine_amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * (phase - std::floor(phase))))
                               : 0.0f;
            }
        }
        for (int32_t c = 0; c < outs; ++c) {
            std::fill(out[c].begin(), out[c].begin() + n, job.accumulate ? job.accumulate_base : poison);
        }
        events.clear();
        // Takes what falls before the end of this block. With blocks of 512, a message at frame
        // 600 goes out with the second block at offset 88; one at or after the job's length is not
        // sent.
        while (next_midi < midi.size() && midi[next_midi].frame < done + n) {
            const TimedMidi& m = midi[next_midi++];
            VstMidiEvent ev{};
            ev.type = kVstMidiType;
            // In VST 2, byteSize leaves out the type and byteSize fields themselves, 8 bytes
            // together.
            ev.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent) - 8);
            // A message with a negative frame is moved to the start of the block.
            ev.deltaFrames = static_cast<int32_t>(std::max<int64_t>(m.frame - done, 0));
            for (int b = 0; b < 3; ++b) ev.midiData[b] = static_cast<char>(m.bytes[b]);
            events.push_back(ev);
        }
        if (!events.empty()) {
            // Sent right before the audio call of the same block, which is where VST 2 offsets are
            // counted from.
            send_events(events);
            result.midi_in += static_cast<int64_t>(events.size());
        }
        // The clock covers the audio call alone, not the input, the events or the copying.
        const auto began = std::chrono::steady_clock::now();
        process_block(in_ptrs.data(), out_ptrs.data(), n, job.accumulate);
        result.process_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        for (int32_t c = 0; c < outs; ++c) {
            std::copy(out[c].begin(), out[c].begin() + n, result.outputs[c].begin() + done);
        }
        done += n;
        ++result.blocks;
    }
    // Non-finite samples are counted but kept out of the peak, where an infinity would hide the
    // real level.
    for (const auto& channel : result.outputs) {
        for (float s : channel) {
            if (!std::isfinite(s)) {
                ++result.non_finite;
            } else {
                result.peak = std::max(result.peak, std::fabs(s));
                if (std::fpclassify(s) == FP_SUBNORMAL) ++result.denormal;
            }
        }
    }
    return result;
}

float TestHost::get_parameter(int32_t index) {
    return effect_ ? effect_->getParameter(effect_, index) : 0.0f;
}

void TestHost::set_parameter(int32_t index, float value) {
    if (effect_) effect_->setParameter(effect_, index, value);
}

intptr_t TestHost::can_be_automated(int32_t index) {
    return dispatch(effCanBeAutomated, index);
}

HostText TestHost::parameter_name(int32_t index) {
    return dispatch_text(effGetParamName, index, 0, kParamTextLimit);
}

HostText TestHost::parameter_label(int32_t index) {
    return dispatch_text(effGetParamLabel, index, 0, kParamTextLimit);
}

HostText TestHost::parameter_display(int32_t index) {
    return dispatch_text(effGetParamDisplay, index, 0, kParamTextLimit);
}

intptr_t TestHost::set_program(int32_t program) {
    return dispatch(effSetProgram, 0, program);
}

int32_t TestHost::get_program() {
    return static_cast<int32_t>(dispatch(effGetProgram));
}

HostText TestHost::program_name() {
    return dispatch_text(effGetProgramName, 0, 0, kVstMaxProgNameLen);
}

HostText TestHost::program_name_indexed(int32_t program, int32_t category) {
    return dispatch_text(effGetProgramNameIndexed, program, category, kVstMaxProgNameLen);
}

void TestHost::set_program_name(const std::string& name) {
    char text[kVstMaxProgNameLen];
    copy_to_buffer(name, text, sizeof text);
    dispatch(effSetProgramName, 0, 0, text);
}

intptr_t TestHost::copy_program(int32_t destination) {
    return dispatch(effCopyProgram, destination);
}

std::vector<uint8_t> TestHost::get_chunk(bool preset) {
    void* data = nullptr;
    // The plug-in sets the pointer to memory of its own, which is copied at once because a later
    // call may change or free it.
    const intptr_t size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) {
        return {};
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t TestHost::set_chunk(const std::vector<uint8_t>& bytes, bool preset) {
    std::vector<uint8_t> copy = bytes;  // the plug-in gets a buffer of the host's
    return dispatch(effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

HostText TestHost::effect_name() {
    return dispatch_text(effGetEffectName, 0, 0, kVstMaxEffectNameLen);
}

HostText TestHost::vendor_string() {
    return dispatch_text(effGetVendorString, 0, 0, kVstMaxVendorStrLen);
}

HostText TestHost::product_string() {
    return dispatch_text(effGetProductString, 0, 0, kVstMaxProductStrLen);
}

intptr_t TestHost::vendor_version() {
    return dispatch(effGetVendorVersion);
}

intptr_t TestHost::vst_version() {
    return dispatch(effGetVstVersion);
}

intptr_t TestHost::plug_category() {
    return dispatch(effGetPlugCategory);
}

intptr_t TestHost::can_do(const std::string& text) {
    // The dispatcher takes a writable pointer, so the text goes into a buffer of its own with a
    // terminator.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return dispatch(effCanDo, 0, 0, buffer.data());
}

namespace {

HostPin pin_properties(TestHost& host, int32_t opcode, int32_t index) {
    HostPin pin;
    // Filled with a pattern first, so a plug-in that does not clear the
    // record shows it.
    std::memset(&pin.properties, 0xA5, sizeof pin.properties);
    pin.given = host.dispatch(opcode, index, 0, &pin.properties) != 0;
    return pin;
}

}  // namespace

HostPin TestHost::input_properties(int32_t index) {
    return pin_properties(*this, effGetInputProperties, index);
}

HostPin TestHost::output_properties(int32_t index) {
    return pin_properties(*this, effGetOutputProperties, index);
}

HostText TestHost::dispatch_text(int32_t opcode, int32_t index, intptr_t value, size_t limit) {
    // The buffer is larger than the limits asked for, so a plug-in that writes somewhat too much
    // is caught instead of damaging memory.
    std::vector<char> buffer(kTextBuffer, kGuardByte);
    // A plug-in that writes nothing then yields an empty text rather than guard bytes.
    buffer[0] = '\0';
    HostText result;
    result.answer = dispatch(opcode, index, value, buffer.data());
    // Without a terminator in the whole buffer, all of it becomes the text and the result counts
    // as overrun.
    const void* end = std::memchr(buffer.data(), 0, buffer.size());
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer.data()) : buffer.size();
    result.text.assign(buffer.data(), length);
    result.overran = end == nullptr;
    // Any changed byte from the limit on is an overrun, the terminator included: with a limit of
    // 24, a text of 24 characters puts its zero at index 24.
    for (size_t i = std::min(limit, kTextBuffer); i < kTextBuffer && !result.overran; ++i) {
        result.overran = buffer[i] != kGuardByte;
    }
    return result;
}

std::optional<ERect> TestHost::edit_rect() {
    ERect* rect = nullptr;
    const intptr_t given = dispatch(effEditGetRect, 0, 0, &rect);
    if (!given || !rect) {
        return std::nullopt;
    }
    // Copied out, since the rectangle belongs to the plug-in.
    return *rect;
}

intptr_t TestHost::edit_open(void* parent) {
    const intptr_t answer = dispatch(effEditOpen, 0, 0, parent);
    // Set after the call and whatever the answer. While the editor is still opening, master_idle
    // therefore sends it no idle calls, and close() will close it even if it answered 0.
    editor_open_ = true;
    return answer;
}

void TestHost::edit_close() {
    // Cleared before the call, so an audioMasterIdle made during closing does not reach an editor
    // that is going away.
    editor_open_ = false;
    dispatch(effEditClose);
}

void TestHost::idle() {
    if (editor_open_) {
        dispatch(effEditIdle);
    }
    // A plug-in that asked for idle time keeps getting effIdle until it answers something other
    // than 1.
    if (need_idle_ && dispatch(effIdle) != 1) {
        need_idle_ = false;
    }
}

int TestHost::calls(int32_t host_opcode) const {
    // The record getters return copies made under the lock, so a caller can go through them while
    // the plug-in goes on adding entries.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = calls_.find(host_opcode);
    return it == calls_.end() ? 0 : it->second;
}

std::vector<AutomateRecord> TestHost::automation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return automation_;
}

std::vector<EditRecord> TestHost::edits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return edits_;
}

std::vector<HostMidiOut> TestHost::midi_out() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return midi_out_;
}

int64_t TestHost::sysex_out() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sysex_out_;
}

std::pair<int32_t, int32_t> TestHost::window_size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_size_;
}

void TestHost::clear_records() {
    // Clears the counts and lists only; the last window size asked for stays.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    automation_.clear();
    edits_.clear();
    midi_out_.clear();
    sysex_out_ = 0;
}

intptr_t KV_VST_CALL TestHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt) {
    // Falls back to the host loading on this thread while the record is missing or not yet marked.
    // With neither there is no host to ask, and the answer is 0.
    TestHost* host = effect && effect->resvd1 ? reinterpret_cast<TestHost*>(effect->resvd1) : t_loading_host;
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
}

bool TestHost::host_can_do(const char* text) const {
    return std::find(settings_.can_do.begin(), settings_.can_do.end(), text) != settings_.can_do.end();
}

intptr_t TestHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    {
        // The lock ends with this scope: the cases below take the same non-recursive mutex, and
        // audioMasterIdle calls back into the plug-in, which may come here again.
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_[opcode];
    }
    switch (opcode) {
    case audioMasterAutomate: {
        std::lock_guard<std::mutex> lock(mutex_);
        automation_.push_back({index, opt});
        return 0;
    }
    case audioMasterVersion:
        return settings_.version;
    case audioMasterIdle:
        master_idle();
        return 0;
    case audioMasterWantMidi:
        want_events_ = value ? value : 1;
        return 1;
    case audioMasterGetTime:
        // The plug-in gets a pointer to the host's own record, which the next process_block
        // overwrites. Zero stands for a host without time info.
        return settings_.supply_time_info ? reinterpret_cast<intptr_t>(&time_info_) : 0;
    case audioMasterProcessEvents:
        collect(static_cast<VstEvents*>(ptr));
        return 1;
    case audioMasterIOChanged:
        return 1;
    case audioMasterNeedIdle:
        need_idle_ = true;
        return 1;
    case audioMasterSizeWindow: {
        std::lock_guard<std::mutex> lock(mutex_);
        window_size_ = {index, static_cast<int32_t>(value)};
        return 1;
    }
    case audioMasterGetSampleRate:
        // The answer is an integer, so a fractional rate is rounded to the nearest whole one.
        return static_cast<intptr_t>(std::llround(settings_.sample_rate));
    case audioMasterGetBlockSize:
        return settings_.block_size;
    case audioMasterGetCurrentProcessLevel:
        // Realtime is reported only while process_block is inside the audio call; preparing the
        // time info does not count.
        return in_process_ ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetVendorString:
        if (!ptr) return 0;
        copy_to_buffer(settings_.vendor, static_cast<char*>(ptr), kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        if (!ptr) return 0;
        copy_to_buffer(settings_.product, static_cast<char*>(ptr), kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return settings_.vendor_version;
    case audioMasterCanDo:
        return ptr && host_can_do(static_cast<const char*>(ptr)) ? 1 : 0;
    case audioMasterGetLanguage:
        return kVstLangEnglish;
    case audioMasterUpdateDisplay:
        return 1;
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
        std::lock_guard<std::mutex> lock(mutex_);
        edits_.push_back({index, opcode == audioMasterBeginEdit});
        return 1;
    }
    default:
        return 0;
    }
}

void TestHost::collect(VstEvents* events) {
    if (!events) {
        return;
    }
    const int32_t count = events->numEvents;
    // The count comes from the plug-in and decides how far the list is read, so an implausible one
    // drops the whole block.
    if (count < 0 || count > kMaxEventsPerBlock) {
        return;
    }
    VstEvent** list = vst_event_list(events);
    const int64_t block_start = position_;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int32_t i = 0; i < count; ++i) {
        const VstEvent* ev = list[i];
        if (!ev) {
            continue;
        }
        if (ev->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(ev);
            HostMidiOut out;
            out.delta_frames = midi->deltaFrames;
            // Frame on the host's running position: an event at offset 10 of a block starting at
            // 1024 is at 1034.
            out.frame = block_start + midi->deltaFrames;
            for (int b = 0; b < 4; ++b) out.bytes[b] = static_cast<uint8_t>(midi->midiData[b]);
            midi_out_.push_back(out);
        } else if (ev->type == kVstSysExType) {
            // System exclusive events are only counted; their data is not kept.
            ++sysex_out_;
        }
    }
}

void TestHost::master_idle() {
    // The editor's idle call may itself ask for idle time; without this flag the two would call
    // each other without end.
    if (in_master_idle_ || !editor_open_) {
        return;
    }
    in_master_idle_ = true;
    dispatch(effEditIdle);
    in_master_idle_ = false;
}
