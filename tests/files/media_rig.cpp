/*
 * Resolves file names into a temporary folder and opens them there, falling back to bytes held in
 * memory. MidiScript sends its words from a callback that schedules itself for the next one, and
 * MidiCapture collects what arrives into a list that to_text turns into one comparable line.
 * MediaRig drives the engine around them: open first, since that starts the script, then run, then
 * close.
 */
#include "tests/files/media_rig.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/paths.h"
#include "document/pin_types.h"

namespace media_test {

std::string MediaFiles::ResolveFileName(const std::string& name, const std::string& default_extension) const {
    std::string leaf = name;
    // Only the leaf is searched, so a dot in a folder's name does not stop the extension being
    // added.
    if (path_file_name(name).find('.') == std::string::npos) leaf += "." + default_extension;
    return folder.file(leaf);
}

std::unique_ptr<CFile> MediaFiles::OpenEmbeddedOrDiskFile(const std::string& name,
                                                          const std::string& default_extension,
                                                          uint32_t open_flags) const {
    auto disk = std::make_unique<CFile>();
    if (disk->Open(ResolveFileName(name, default_extension), open_flags)) return disk;
    // The map is searched with the name as given, without the default extension.
    auto it = memory.find(name);
    if (it == memory.end()) return nullptr;
    return std::make_unique<CMemFile>(it->second.data(), it->second.size(), name);
}

Bytes MediaFiles::read(const std::string& name) const {
    std::ifstream in(folder.file(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string to_text(const std::vector<TimedWord>& words) {
    std::ostringstream s;
    // Back to decimal after each word, or the next time would print in hex: {24000, 0xFC} gives
    // "24000:fc ".
    for (const TimedWord& w : words) s << w.time << ":" << std::hex << w.word << std::dec << " ";
    return s.str();
}

MidiCapture::MidiCapture() { set_sleep_routine(); }

void MidiCapture::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, ""));
}

void MidiCapture::process_with_events(int n) {
    while (!in_.is_empty()) {
        const MidiEvent e = in_.pop();
        words.push_back({e.time_stamp, e.word});
    }
    ug_base::process_with_events(n);
}

MidiScript::MidiScript(std::vector<TimedWord> script) : script_(std::move(script)) { set_sleep_routine(); }

void MidiScript::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
}

void MidiScript::open() {
    ug_base::open();
    at_ = 0;
    if (!script_.empty()) schedule_callback(script_[0].time, &MidiScript::send_due);
}

void MidiScript::send_due() {
    // The script must be in time order: a later word at the front holds back those behind it.
    while (at_ < script_.size() && script_[at_].time <= own_clock()) {
        out_.push(MidiEvent{own_clock(), 0, script_[at_].word});
        ++at_;
    }
    out()->wake_downstream();
    if (at_ < script_.size()) schedule_callback(script_[at_].time, &MidiScript::send_due);
}

void MediaRig::run(int samples) {
    const int g = rig.master.sub_block_size();
    // The last step is cut to what is left: with g at 64, 100 samples run as 64 and 36.
    for (int done = 0; done < samples; done += g) rig.master.run_sub_blocks(std::min(g, samples - done));
}

void MediaRig::close() {
    for (ug_base* u : rig.root->units) u->close();
}

}  // namespace media_test
