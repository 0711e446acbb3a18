#pragma once
// The clones made while one voice is cloned, and the walk over a unit
// generator and its clones.
#include <vector>

class ug_base;

struct two_ugs {
    ug_base* prototype;
    ug_base* clone;
};

class CUGLookupList : public std::vector<two_ugs> {
public:
    // u itself when it is not per-voice, else its recorded clone, else null.
    ug_base* FindClone(ug_base* u) const;
};

// The clones made so far while the container that holds `unit` (or one
// around it) clones a voice, else null. A unit's clone operation looks up
// the clones of its neighbours here. Each container keeps the map of the
// voice it is cloning, so engines built, and voices made, on other threads
// at the same time have maps of their own.
const CUGLookupList* voice_clones_in_progress(const ug_base* unit);

// A unit generator, then each of its clones in turn.
class it_ug_clones {
public:
    explicit it_ug_clones(ug_base* start) : start_(start), current_(start) {}
    void First() { current_ = start_; }
    void Next();
    bool IsDone() const { return current_ == nullptr; }
    ug_base* Current() const { return current_; }

private:
    ug_base* start_;
    ug_base* current_;
};
