#pragma once
// "OS Command": each time "Trigger in" rises above 3.33 V (after it has
// fallen below 1.67 V) the module asks for its command to be run as a new
// process whose current directory is the plug-in's folder.
//
// The process is started on the GUI thread (the audio thread only counts
// the runs asked for), the program path is quoted, and the process's own
// current directory is never changed. Only a command fixed in the embedded
// patch runs: the "Command" pin unwired, or fed by a control whose value
// no host chunk or program file can change (see engine/os_command_policy.h); any
// other command is refused once, with a message, at every engine start.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "document/refreshable.h"
#include "modules/dsp/ug_generic_1_1.h"

class ug_system_command : public ug_generic_1_1 {
public:
    ug_system_command() : launch_task_(this) {}
    ug_base* create() override { return new ug_system_command(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;

    // The scan routine: finds every crossing of the trigger levels.
    void process_block(int offset, int count) override;

    // GUI thread: starts the runs asked for since the last call; answers
    // how many were started.
    int launch_pending();
    int runs_asked() const { return runs_asked_.load(); }
    bool command_allowed() const { return allowed_; }
    const std::string& approved_command() const { return approved_; }

private:
    class launch_task : public Refreshable {
    public:
        explicit launch_task(ug_system_command* owner) : owner_(owner) {}
        void Refresh() override { owner_->launch_pending(); }

    private:
        ug_system_command* owner_;
    };

    // The level test at that sample time; a rise asks for a run.
    void trigger_check(uint32_t time, float value);
    void ask_for_run();

    bool trigger_high_ = false;
    int32_t trigger_state_ = ST_STOP;
    std::string command_;  // the pin's text (the engine's copy)
    std::string approved_;
    bool allowed_ = false;
    std::atomic<int> runs_pending_{0};
    std::atomic<int> runs_asked_{0};
    std::atomic<bool> task_queued_{false};
    launch_task launch_task_;
};

// The command line with its program path in quotes. A line that starts
// with a quote is left as it is; otherwise the program is the longest
// leading run of words that `locate` finds as a file (as given or with
// ".exe"; it answers the path to use, "" when there is none), else the
// first word.
std::string quote_program_path(const std::string& command,
                               const std::function<std::string(const std::string&)>& locate);
