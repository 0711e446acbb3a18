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
// once; the last to be committed is the file. A ".part" that no take holds
// but that has bytes was left by a take cut short (the process ended
// before it was committed): the next take that meets it has it finished
// and keeps it beside the target as "take (recovered 1).wav" (the first
// number free), never truncating it. A whole take that cannot take the
// file's place (the file is held open elsewhere) is kept beside it the same
// way, never removed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/cfile.h"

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

// A file written in pieces: opened beside its target, put in its place by
// Commit. Destroying it uncommitted removes the ".part" file.
class ReplacingFile : public CFile {
public:
    // Finishes a leftover take in place (open for reading and writing, at
    // its start) so that it can be read as a whole file; true when it holds
    // anything worth keeping (else it is emptied and used for the new take).
    using FinishLeftover = std::function<bool(CFile& leftover)>;

    ~ReplacingFile() override;
    // Creates the ".part" file of `target` for reading and writing.
    bool OpenReplacing(const std::string& target);
    // Opens a ".part" of this take's own for `target` (reading and writing,
    // held until Commit or Abandon). Leftovers met on the way are finished
    // with `finish` and kept; their new names go to `kept`. False when no
    // ".part" can be made there.
    bool OpenTake(const std::string& target, const FinishLeftover& finish, std::vector<std::string>* kept);
    // Closes; when every write and the close succeeded the ".part" file
    // takes the target's place. False otherwise (the target stays, the
    // ".part" file is removed, but a whole take that could not replace the
    // target is kept: kept_take()). Nothing to commit: true.
    bool Commit();
    // Where the last Commit kept a whole take beside the target (empty when
    // it did not).
    const std::string& kept_take() const { return kept_take_; }
    // Closes and removes the ".part" file; the target stays.
    void Abandon();
    // The ".part" being written (empty when none).
    const std::string& part_path() const { return part_; }

private:
    enum class Leftover { emptied, kept, stuck };
    Leftover keep_leftover(const std::string& target, const std::string& part, const FinishLeftover& finish,
                           std::string& kept);

    std::string target_;
    std::string part_;
    bool take_ = false;
    std::string kept_take_;
};
