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

// The clones made so far while a container clones one voice (a unit's
// clone operation may look up the clones of its neighbours), else null.
const CUGLookupList* voice_clones_in_progress();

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
