#pragma once
// The end of a recorder's take that missed its file, kept off the audio
// thread. There the recorder only hands the take over (a write failed, or
// at the time limit the take could not take the file's place): a record
// of how it ended is stored and the keeper is queued for the GUI thread's
// next idle pass, with no file call, no allocation and no lock. That pass
// (or the recorder's close or destruction, whichever comes first; the
// engine drops the queued pass before it deletes its units) keeps the
// take beside its file as far as it reached the disk and reports where,
// with the one message; exactly once. From the hand-over on the take's
// file belongs to the keeper: the recorder touches it no more.
#include <atomic>

#include "common/replacing_file.h"
#include "document/refreshable.h"

class ug_base;

class take_keeper : public Refreshable {
public:
    enum class ending {
        unfinished,  // a write failed: ReplacingFile::KeepUnfinished
        missed,      // written, but ReplacingFile::Place missed the file: KeepMissed
    };

    // `file` is the take of `recorder`, whose messages carry its title.
    take_keeper(ug_base& recorder, ReplacingFile& file) : recorder_(recorder), file_(file) {}

    // Audio thread: the take ended so; `lead` (a text that lives as long
    // as the program) leads its message. Kept at the next idle pass.
    void hand_over(ending how, const char* lead);
    // Any other thread: the same, kept at once.
    void keep_now(ending how, const char* lead);
    // Keeps a take handed over and not kept yet; nothing otherwise. Never
    // on the audio thread.
    void keep();
    // A take handed over waits to be kept.
    bool waiting() const { return waiting_.load(std::memory_order_acquire); }

    void Refresh() override { keep(); }

private:
    // Written before `waiting_` is set, read after it is taken back.
    struct record {
        ending how = ending::unfinished;
        const char* lead = "";
    };
    void mark(ending how, const char* lead);

    ug_base& recorder_;
    ReplacingFile& file_;
    record record_;
    std::atomic<bool> waiting_{false};
};
