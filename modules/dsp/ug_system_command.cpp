#include "modules/dsp/ug_system_command.h"

#include "common/paths.h"
#include "document/cug.h"
#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"
#include "engine/os_command_policy.h"
#include "modules/dsp/schmitt_trigger.h"
#include "platform/process_launcher.h"

std::string quote_program_path(const std::string& command,
                               const std::function<std::string(const std::string&)>& locate) {
    const size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    if (command[start] == '"') return command.substr(start);
    size_t program_end = std::string::npos;
    size_t first_word_end = std::string::npos;
    std::string program;
    for (size_t i = start; i <= command.size(); ++i) {
        if (i < command.size() && command[i] != ' ' && command[i] != '\t') continue;
        if (i == start || command[i - 1] == ' ' || command[i - 1] == '\t') continue;
        if (first_word_end == std::string::npos) first_word_end = i;
        const std::string prefix = command.substr(start, i - start);
        std::string found = locate(prefix);
        if (found.empty()) found = locate(prefix + ".exe");
        if (!found.empty()) {
            program_end = i;
            program = found;
        }
    }
    if (program_end == std::string::npos) {
        program_end = first_word_end;
        program = command.substr(start, program_end - start);
    }
    return "\"" + program + "\"" + command.substr(program_end);
}

void ug_system_command::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Trigger in", DR_IN, DT_FSAMPLE, "0", "", IO_INPUT_MARK,
                                       "Whenever this input exceeds 3.33 Volts, the DOS command is executed.", &in_));
    pin_list_add(list, InterfaceObject(&command_, "Command", DR_IN, DT_TEXT, "", "", 0, "The DOS command to execute."));
}

void ug_system_command::open() {
    // At the engine build (GUI thread): which command may run.
    allowed_ = document() && os_command_fixed_text(document(), approved_);
    if (document() && !allowed_)
        report_error(" The command can be changed by a preset or the host, so it will not be run");
    ug_generic_1_1::open();
}

void ug_system_command::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    // Only the trigger's stream state decides whether the scan may sleep (a
    // new command text must not put a streaming trigger to sleep).
    if (c->to != get_plug(0)) return;
    trigger_state_ = state;
    if (state == ST_RUN) {
        set_block_routine(&ug_system_command::process_block);
        reset_static_countdown();
    } else {
        trigger_check(time, get_plug(0)->get_value());
    }
}

void ug_system_command::trigger_check(uint32_t time, float value) {
    if (!schmitt_trigger(value, trigger_high_)) return;
    if (trigger_high_) ask_for_run();
    set_block_routine(&ug_system_command::process_block);
    reset_static_countdown();
}

void ug_system_command::process_block(int offset, int count) {
    const float* x = in_ + offset;
    const uint32_t start = own_clock_;
    for (int i = 0; i < count; ++i) {
        if (logic_level_would_change(x[i], trigger_high_)) {
            own_clock_ = start + static_cast<uint32_t>(i);
            trigger_check(own_clock_, x[i]);
        }
    }
    own_clock_ = start;
    if (trigger_state_ == ST_RUN) return;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ug_system_command::ask_for_run() {
    runs_asked_.fetch_add(1);
    if (!allowed_) return;
    runs_pending_.fetch_add(1);
    if (task_queued_.exchange(true)) return;
    if (master_ && master_->application()) master_->application()->post_gui_refresh(&launch_task_);
}

int ug_system_command::launch_pending() {
    task_queued_.store(false);
    const int n = runs_pending_.exchange(0);
    if (n <= 0 || approved_.empty()) return 0;
    engine_application* app = master_ ? master_->application() : nullptr;
    const std::string folder = app ? app->plugin_folder() : std::string();
    // A program named relative to the folder runs from there (the new
    // process's own directory does not take part in the search).
    auto locate = [&folder](const std::string& p) {
        const bool absolute = (!p.empty() && is_path_separator(p[0])) || (p.size() > 1 && p[1] == ':');
        const std::string path = absolute || folder.empty() ? p : path_combine(folder, p);
        return file_exists(path) ? path : std::string();
    };
    const std::string line = quote_program_path(approved_, locate);
    int started = 0;
    for (int i = 0; i < n; ++i)
        if (process_launcher().Launch(line, folder)) ++started;
    return started;
}
