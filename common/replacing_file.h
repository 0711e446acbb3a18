#pragma once
// Files that replace a file safely: the new bytes go beside the target
// (its name with ".part"), the whole write is checked, and only then does
// the new file take the target's place. When anything fails the old file
// stays as it was and the ".part" file is removed. Every call goes through
// the file seam.
//
// Takes of a recorder are written the same way, each into a ".part" of its
// own ("take.wav.part", "take.wav.2.part", ...) that no other take opens
// while it is held, so that several takes of one file can be written at
// once. A take never loses what reached the disk. One that cannot take the
// file's place (a write or the close failed, the file is held open
// elsewhere, or another take replaced the file since this one started) is
// finished as far as its bytes on disk reach and kept beside the target as
// "take (recovered 1).wav" (the first number free); when even that fails
// its ".part" stays. A ".part" that no take holds but that has bytes was
// left that way, or by a take cut short (the process ended before it was
// committed): every take that starts finishes each one it meets and keeps
// it beside the target the same way, never truncating it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/cfile.h"
#include "common/file_seam.h"

// target + ".part"
std::string part_file_name(const std::string& target);
// The ".part" of take n (1, 2, ...) of `target`: the first is
// part_file_name, then target + ".2.part" and so on.
std::string take_part_name(const std::string& target, int n);
// "take (recovered n).wav" beside "take.wav".
std::string recovered_take_name(const std::string& target, int n);

// Writes the bytes as the new content of `target`. False when anything
// failed (nothing changed then); the caller shows its one message.
bool write_replacing_file(const std::string& target, const void* data, size_t size);
// The same through a ".part" of this write's own (OpenReplacingUnshared):
// for files that several writers, in this process or others, may write at
// once with the same bytes.
bool write_unshared_replacing_file(const std::string& target, const void* data, size_t size);

// What finishing the bytes of a take that did not take its file's place
// found in them.
enum class LeftoverTake {
    finished,  // they read as a whole file now
    empty,     // nothing was recorded in them (at most a header): they can go
    as_is,     // not of the writer's form: kept as they are
};

// A file written in pieces: opened beside its target, put in its place by
// Commit. Destroying it uncommitted removes the ".part" file.
class ReplacingFile : public CFile {
public:
    // Finishes the bytes of a take (open for reading and writing, at its
    // start) so that they read as a whole file, as far as they reach.
    using FinishLeftover = std::function<LeftoverTake(CFile& leftover)>;

    // Why the last Commit of a take did not put it in the file's place.
    enum class Missed {
        none,
        unwritten,  // a write or the close failed (or the writer said so: KeepUnfinished)
        refused,    // it could not take the file's place (held open elsewhere, refused)
        replaced,   // another take replaced the file since this one started
    };

    ~ReplacingFile() override;
    // Creates the ".part" file of `target` for reading and writing.
    bool OpenReplacing(const std::string& target);
    // The same, into a ".part" made new for this file (the first free name
    // of take_part_name), which no other writer opens: another write of
    // the same target at the same time never writes into it.
    bool OpenReplacingUnshared(const std::string& target);
    // Opens a ".part" of this take's own for `target` (reading and writing,
    // held until Commit or Abandon). Every leftover of `target` met, of any
    // take number, is finished with `finish` and kept; their new names go
    // to `kept`. False when no ".part" can be made there.
    bool OpenTake(const std::string& target, const FinishLeftover& finish, std::vector<std::string>* kept);
    // Closes; when every write and the close succeeded (and, for a take,
    // the file is the one there at its start) the ".part" file takes the
    // target's place. False otherwise: the target stays; a plain file's
    // ".part" is removed, a take is kept as KeepUnfinished keeps it.
    // Nothing to commit: true.
    bool Commit();
    // Commit without the keeping: a take that misses the file's place
    // stays closed in its ".part" until KeepMissed keeps it as Commit
    // would have (missed() tells why meanwhile). When the close fails,
    // nothing more is asked of the system. A plain file: as Commit.
    bool Place();
    // Keeps the take that the last Place left (nothing when none).
    void KeepMissed();
    // Closes a take that met a write failure: what reached the disk is
    // finished and kept beside the target (kept_take()), or left in its
    // ".part" when that fails (left_part()); the target stays. Nothing of
    // it on disk: the ".part" goes and both are empty.
    void KeepUnfinished();
    // Why the last Commit, Place or KeepUnfinished of a take missed the file.
    Missed missed() const { return missed_; }
    // Where the last Commit, KeepMissed or KeepUnfinished kept the take
    // beside the target (empty when it did not).
    const std::string& kept_take() const { return kept_take_; }
    // The ".part" it left for the next take to keep (empty when none).
    const std::string& left_part() const { return left_part_; }
    // Closes and removes the ".part" file; the target stays.
    void Abandon();
    // The ".part" being written (empty when none).
    const std::string& part_path() const { return part_; }

private:
    enum class Kept { emptied, moved, stuck };
    Kept keep_leftover(const std::string& part, CFile& file, std::string& kept);
    // A leftover beyond this take's own ".part", when there is one no take holds.
    void keep_other_leftover(const std::string& part, std::vector<std::string>* kept);
    // The take's ".part" as its bytes on disk are, finished and kept.
    void keep_take(bool written);
    void forget();

    std::string target_;
    std::string part_;
    bool take_ = false;
    FinishLeftover finish_;
    FileStamp start_;  // the target when the take started
    Missed missed_ = Missed::none;
    std::string kept_take_;
    std::string left_part_;
};
