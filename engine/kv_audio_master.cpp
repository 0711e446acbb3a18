/*
 * Drives one engine's clock: each host block first takes in waiting messages, then is cut at the
 * lines of a fixed grid, and every piece is one pass over the active list. Units may join or leave
 * that list during a pass, which running_ and next_to_run_ keep track of. Other threads reach the
 * engine through the mail and atomic flags, read at the start of a block. Time information and
 * file names are fetched through the application.
 */
#include "engine/kv_audio_master.h"

#include <algorithm>
#include <cmath>

#include "common/cfile.h"
#include "common/paths.h"
#include "common/replacing_file.h"
#include "document/file_services.h"
#include "engine/engine_application.h"
#include "engine/ug_base.h"

KvAudioMaster::KvAudioMaster(engine_application* app, float sample_rate, int host_block_size)
    : app_(app), sample_rate_(sample_rate), sub_block_size_(choose_sub_block_size(host_block_size)) {
    // The base was built without a master; from here its inherited clock and event methods use
    // this engine's own.
    master_ = this;
}

KvAudioMaster::~KvAudioMaster() {
    running_flag_.store(false);
    // The base destructor clears the queue too, but runs after the members, the event pool among
    // them, are gone.
    clear_queue();
}

// Looks for the divisor of n nearest 96. The first loop finds the smallest piece of at least 96;
// the second accepts a smaller one only if it is closer to 96 than that, and above 30 samples. For
// 441 the first gives 147, so e is 45, and the second finds 441 / 7 = 63. For 512 the result stays
// 128.
int KvAudioMaster::choose_sub_block_size(int n) {
    if (n < 96) return n > 0 ? n : 1;
    const int b = n / 96;
    int c = n;
    for (int d = b; d >= 1; --d) {
        if (n % d == 0) {
            c = n / d;
            break;
        }
    }
    int e = 192 - c;
    if (e < 30) e = 30;
    const int limit = n / e;
    for (int d = b + 1; d < limit; ++d) {
        if (n % d == 0) {
            c = n / d;
            break;
        }
    }
    return c;
}

void KvAudioMaster::open(ug_base* root) {
    clock_ = own_clock_ = grid_start_ = sub_block_end_ = 0;
    queue_work_.store(false);
    refuse_.store(false);
    active_head_ = running_ = next_to_run_ = nullptr;
    master_ = this;
    open_units_ = 0;
    if (root) {
        root->set_master(this);
        root->open();
    }
    const size_t queued = events_.capacity() - events_.free_count();
    // With 700 events queued by 50 units this asks for 1400 + 50 spare.
    events_.keep_free(std::max(kSpareEvents, 2 * queued) + open_units_);
}

void KvAudioMaster::ask_for_events() {
    // The exchange lets one request through until Refresh clears the flag.
    if (!app_ || grower_.posted.exchange(true)) return;
    app_->post_gui_refresh(&grower_);
}

void KvAudioMaster::pool_grower::Refresh() {
    // Cleared before growing, so a request made meanwhile is posted again instead of being lost.
    posted.store(false);
    master_.events_.grow_if_wanted();
}

void KvAudioMaster::run_sub_blocks(int n) {
    if (queue_work_.load()) drain_engine_queue();
    host_block_start_ = clock_;
    const uint32_t g = static_cast<uint32_t>(sub_block_size_);
    uint32_t next = grid_start_ + g;
    uint32_t left = n > 0 ? static_cast<uint32_t>(n) : 0;
    while (left > 0) {
        // Pieces end at grid lines, not at host blocks. With a grid of 64, a block of 100 runs as
        // 64 and 36, and the next block starts with the 28 left of that cell.
        uint32_t d = next - clock_;
        if (d == 0) {
            grid_start_ = next;
            next += g;
            d = g;
        }
        if (left < d) d = left;
        sub_block_end_ = clock_ + d;
        for (EventProcessor* u = active_head_; u; u = next_to_run_) {
            running_ = u;
            next_to_run_ = u->next_active_;
            u->process_with_events(static_cast<int>(d));
        }
        running_ = next_to_run_ = nullptr;
        clock_ += d;
        left -= d;
    }
    if (events_.wants_growth()) ask_for_events();
}

void KvAudioMaster::insert_active(EventProcessor* u) {
    if (u->listed_) return;
    EventProcessor* prev = nullptr;
    EventProcessor* at = active_head_;
    // Passing equal orders too puts a unit behind those already listed with its order.
    while (at && at->sort_order_ >= u->sort_order_) {
        prev = at;
        at = at->next_active_;
    }
    u->prev_active_ = prev;
    u->next_active_ = at;
    if (prev)
        prev->next_active_ = u;
    else
        active_head_ = u;
    if (at) at->prev_active_ = u;
    u->listed_ = true;

    if (running_ && u->sort_order_ > running_->sort_order_) {
        u->own_clock_ = sub_block_end_;  // ahead of the running unit: next pass
    } else {
        u->own_clock_ = clock_;
        // Runs in this pass: when it landed right before the unit the pass
        // takes next, it goes first.
        if (running_ && at == next_to_run_) next_to_run_ = u;
    }
}

void KvAudioMaster::remove_active(EventProcessor* u) {
    if (!u->listed_) return;
    // Without this step the pass would go on to a unit that has just left the list.
    if (u == next_to_run_) next_to_run_ = u->next_active_;
    if (u->prev_active_)
        u->prev_active_->next_active_ = u->next_active_;
    else
        active_head_ = u->next_active_;
    if (u->next_active_) u->next_active_->prev_active_ = u->prev_active_;
    u->prev_active_ = nullptr;
    u->listed_ = false;
}

int KvAudioMaster::active_count() const {
    int n = 0;
    for (const EventProcessor* u = active_head_; u; u = u->next_active_) ++n;
    return n;
}

bool KvAudioMaster::post_to_engine(ug_base* u, int32_t code, int32_t value) {
    if (!running_flag_.load()) {
        if (clock_ != 0) return false;
        u->on_gui_message(code, value);
        return true;
    }
    if (refuse_.load()) return false;
    mail_.post(u, code, value, u->gui_message_is_event(code));
    queue_work_.store(true);
    return true;
}

void KvAudioMaster::drain_engine_queue() {
    // Cleared before the mail is taken: a post arriving during the take sets it again, and the
    // next block looks.
    queue_work_.store(false);
    if (mail_.has_mail()) {
        mail_.take(
            [](void* context, ug_base* u, int32_t code, int32_t value) {
                auto* self = static_cast<KvAudioMaster*>(context);
                if (u->gui_message_before_pass(code)) {
                    u->set_own_clock(self->clock_);
                    u->on_gui_message(code, value);
                    return;
                }
                u->queue_event(self->events_.take(self->clock_, UET_UI_NOTIFY, code, value), true);
            },
            this);
    }
    if (host_params_dirty_.exchange(false) && app_) app_->apply_host_parameters();
}

void KvAudioMaster::close_gui_queue() {
    refuse_.store(true);
    queue_work_.store(true);
}

void KvAudioMaster::mark_host_parameters_dirty() {
    // Set before queue_work_, so a drain that sees the work flag also finds this one.
    host_params_dirty_.store(true);
    queue_work_.store(true);
}

void KvAudioMaster::queue_message(const std::string& text) {
    if (app_) app_->queue_message(text);
}

void KvAudioMaster::handle_event(ug_event* e) {
    if (e->event_type != UET_IO_FUNC || !e->payload) return;
    auto* rec = static_cast<io_func_record*>(e->payload);
    rec->ug->set_own_clock(clock_);
    rec->function(rec->ug);
    e->free_payload();
}

namespace {
// The start of the bar that holds `ppq`: the host's bar start moved by whole
// bars of its time signature. (The position rounded down to a whole quarter
// would be the beat, not the bar, wherever a bar is longer than a quarter.)
// Without a bar start and a signature from the host, its bar start as it
// gave it.
double bar_start_at(const VstTimeInfo& host, double ppq) {
    const int32_t needed = kVstBarsValid | kVstTimeSigValid;
    if ((host.flags & needed) != needed || host.timeSigNumerator <= 0 || host.timeSigDenominator <= 0)
        return host.barStartPos;
    // In quarters: 6/8 gives 3. With a bar start of 6, position 10 yields 9, and 5.9 yields 3, as
    // floor also steps back. The 1e-9 keeps a position rounded just below a bar line in the new
    // bar.
    const double bar = host.timeSigNumerator * 4.0 / host.timeSigDenominator;
    return host.barStartPos + std::floor((ppq - host.barStartPos) / bar + 1e-9) * bar;
}
}  // namespace

const VstTimeInfo* KvAudioMaster::get_time_info(int32_t filter) {
    if (!app_) return nullptr;
    const VstTimeInfo* host =
        app_->get_host_time_info(filter | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid);
    if (!host) return nullptr;
    time_info_ = *host;
    // The grid cell may have started in an earlier host block.
    const double delta = static_cast<double>(static_cast<int32_t>(grid_start_ - host_block_start_));
    double h = 0.0;  // MIDI clocks per sample; 0 without a usable tempo
    if (time_info_.tempo > 0.0 && sample_rate_ > 0.0f) h = time_info_.tempo * 24.0 / (sample_rate_ * 60.0);
    const double f = time_info_.ppqPos * 24.0 + delta * h;
    time_info_.samplePos += delta;
    if (filter & kVstPpqPosValid) {
        time_info_.ppqPos = f / 24.0;
        if (filter & kVstBarsValid) time_info_.barStartPos = bar_start_at(*host, time_info_.ppqPos);
        if (h > 0.0) {
            // At tempo 120 and 48000 Hz, h is 0.001, so f = 10.25 gives about -250 samples. The
            // limit below keeps the cast within 32 bits when a tiny tempo makes h very small.
            double s = (std::floor(f) - f) / h;  // 0 or negative: samples since the last clock
            if (s < -2147483647.0) s = -2147483647.0;
            time_info_.samplesToNextClock = static_cast<int32_t>(s);
        }
        time_info_.flags |= kVstPpqPosValid;
    }
    return &time_info_;
}

std::string KvAudioMaster::complete_file_name(const std::string& name, const std::string& default_extension) {
    FileServices* files = app_ ? app_->files() : nullptr;
    if (files) return files->ResolveFileName(name, default_extension);
    // Without file services only a missing extension is added: "take" with "wav" becomes
    // "take.wav", while "take.aif" stays.
    if (path_file_name(name).find('.') == std::string::npos) return name + "." + default_extension;
    return name;
}

bool KvAudioMaster::open_file(CFile& file, const std::string& name, const std::string& default_extension,
                              uint32_t flags, std::string* path) {
    const std::string full = complete_file_name(name, default_extension);
    // Filled in before the open, so the caller has the completed name even when opening fails.
    if (path) *path = full;
    return !name.empty() && file.Open(full, flags);
}

bool KvAudioMaster::open_take(ReplacingFile& file, const std::string& name, const std::string& default_extension,
                              const std::function<LeftoverTake(CFile&)>& finish, std::vector<std::string>* kept,
                              std::string* path) {
    const std::string full = complete_file_name(name, default_extension);
    if (path) *path = full;
    return !name.empty() && file.OpenTake(full, finish, kept);
}
