#pragma once
// The clock and scheduler of one running engine: it runs the awake unit
// generators in sort order, one pass per piece of a fixed grid of
// sub-blocks, and is the only door into the engine for other threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/refreshable.h"
#include "engine/engine_mail.h"
#include "engine/event_processor.h"
#include "engine/ug_event_pool.h"
#include "platform/vst2/vst2_events.h"
#include "platform/vst2/vst2_time_info.h"

class CFile;
class ReplacingFile;
enum class LeftoverTake;
class ug_base;
class engine_application;

class KvAudioMaster : public EventProcessor {
public:
    // Events the engine starts with, and the least it keeps spare after
    // the build has queued its first ones.
    static constexpr size_t kInitialEvents = 512;
    static constexpr size_t kSpareEvents = 1024;

    // The sub-block size and the sample rate belong to this engine alone.
    KvAudioMaster(engine_application* app, float sample_rate, int host_block_size);
    ~KvAudioMaster() override;

    // The grid size for a host block size; at least 1, and a divisor of N
    // when N is 96 or more.
    static int choose_sub_block_size(int host_block_size);

    // Resets the clocks and opens the root container (which opens every
    // unit generator); then the event pool keeps twice the events the
    // build queued spare (at least kSpareEvents), and one more for each
    // unit, so that a message to every unit fits in one block.
    void open(ug_base* root);
    // Each unit as it opens.
    void count_open_unit() { ++open_units_; }
    // The engine's events: taken and given back on the audio thread (and
    // by the build before it runs). When a quarter is left, the GUI thread
    // is asked (through the application's refresh list) to add more.
    ug_event_pool& event_pool() { return events_; }
    // Runs one host block of n samples. Audio thread only.
    void run_sub_blocks(int n);

    // The active list, in descending sort order.
    void insert_active(EventProcessor* u);
    void remove_active(EventProcessor* u);
    void insert_unless_sleeping(EventProcessor* u) {
        if (!u->is_sleeping()) insert_active(u);
    }
    void insert_if_sleeping(EventProcessor* u) {
        if (u->is_sleeping()) insert_active(u);
    }

    // A message to a unit, from any thread except the audio thread; it
    // never waits. Before the first block (not running, clock 0) the
    // message is carried out at once; while running it reaches the unit at
    // the start of the next block (engine_mail: the latest of each kind).
    // False when the engine takes no messages (stopped, or queue closed).
    bool post_to_engine(ug_base* u, int32_t code, int32_t value);
    // Audio thread, at the start of run_sub_blocks: the messages become
    // events at the block's first sample.
    void drain_engine_queue();
    // The engine takes no more messages.
    void close_gui_queue();
    // Set by the plug-in when the host changed a parameter.
    void mark_host_parameters_dirty();

    void queue_message(const std::string& text);
    // The host's time information adjusted to the current grid cell, or null.
    // Asked for the musical position (kVstPpqPosValid), the ppq position and
    // the samples to the next MIDI clock follow the cell; asked for bars too
    // (kVstBarsValid), the bar start is that of the bar holding the cell's
    // position (by the host's time signature).
    const VstTimeInfo* get_time_info(int32_t filter);
    // Completes the name (the default extension when it has none, the
    // application's folder for the file type when it is relative; without
    // application files the name as it is) and opens the file with the
    // flags. The completed name goes to `path` when given.
    bool open_file(CFile& file, const std::string& name, const std::string& default_extension, uint32_t flags,
                   std::string* path = nullptr);
    // The same for a take of a recorder: written beside the file of that
    // name into a ".part" of its own, it replaces the file when it is
    // committed. Takes cut short that it meets there are finished with
    // `finish` and kept beside the file; their names go to `kept`.
    bool open_take(ReplacingFile& file, const std::string& name, const std::string& default_extension,
                   const std::function<LeftoverTake(CFile&)>& finish, std::vector<std::string>* kept,
                   std::string* path = nullptr);

    // UET_IO_FUNC only.
    void handle_event(ug_event* e) override;
    int thread_main(ug_base* root) { return 0; }

    uint32_t master_clock() const { return clock_; }
    uint32_t grid_start() const { return grid_start_; }
    uint32_t get_sub_block_end() const { return sub_block_end_; }
    uint32_t host_block_start() const { return host_block_start_; }
    int sub_block_size() const { return sub_block_size_; }
    float sample_rate() const { return sample_rate_; }
    // Starting states of the noise generators of this engine's units, in the
    // order they ask (at build, then as voices are made on the audio thread),
    // spread over the generator's cycle: an engine's noise is the same
    // whatever other engines the process runs.
    uint32_t next_noise_seed() {
        const uint32_t s = noise_seed_;
        noise_seed_ += 0x9E3779B9u;
        return s;
    }
    engine_application* application() const { return app_; }
    EventProcessor* active_head() const { return active_head_; }
    EventProcessor* running_unit() const { return running_; }
    bool is_running() const { return running_flag_.load(); }
    void set_running(bool r) { running_flag_.store(r); }
    bool queue_refused() const { return refuse_.load(); }
    const engine_mail& mail() const { return mail_; }
    int active_count() const;

private:
    // The name as open_file completes it.
    std::string complete_file_name(const std::string& name, const std::string& default_extension);

    // Grows the event pool on the GUI thread when the audio thread asked.
    class pool_grower : public Refreshable {
    public:
        explicit pool_grower(KvAudioMaster& master) : master_(master) {}
        void Refresh() override;
        std::atomic<bool> posted{false};

    private:
        KvAudioMaster& master_;
    };
    void ask_for_events();

    engine_application* app_;
    float sample_rate_;
    int sub_block_size_;
    uint32_t noise_seed_ = 0;

    engine_mail mail_;
    size_t open_units_ = 0;

    uint32_t clock_ = 0;
    uint32_t grid_start_ = 0;
    uint32_t sub_block_end_ = 0;
    uint32_t host_block_start_ = 0;
    std::atomic<bool> queue_work_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<bool> host_params_dirty_{false};
    std::atomic<bool> running_flag_{false};

    ug_event_pool events_{kInitialEvents};
    pool_grower grower_{*this};

    EventProcessor* active_head_ = nullptr;
    EventProcessor* running_ = nullptr;
    EventProcessor* next_to_run_ = nullptr;  // the unit the pass runs next

    VstTimeInfo time_info_{};
};
