#pragma once
// The enum-list grammar: "name[=value],..." items, or "range lo,hi".
// One walker reads it for every caller (document helpers and the panel's
// list iterator).
#include <cstdint>
#include <string>

struct enum_entry {
    int32_t value = 0;
    std::string text;
};

class EnumListWalker {
public:
    // Value of the current entry once a list-form walk has passed its end.
    static constexpr int32_t kEndValue = -999999;

    explicit EnumListWalker(std::string list);

    // Restarts at the first entry. The empty text yields no entries. Past
    // the end the entry reads {kEndValue, "DONE"} (list form) or the value
    // after the upper bound (range form).
    void first();
    void next();
    bool done() const { return done_; }
    const enum_entry& current() const { return current_; }
    bool is_range() const { return range_; }
    int32_t range_lo() const { return lo_; }
    int32_t range_hi() const { return hi_; }

private:
    void advance();

    std::string list_;
    size_t pos_ = 0;  // start of the unconsumed text (list form)
    enum_entry current_;
    bool range_ = false;
    bool done_ = true;
    int32_t lo_ = 0;
    int32_t hi_ = 0;
};

// strtol-style decimal read: leading blanks, sign, digits; no digits give 0.
int32_t enum_list_number(const std::string& text, size_t from = 0);
bool enum_list_is_range(const std::string& list);

struct EnumRange {
    int32_t min;
    int32_t max;
};

// Smallest and largest value; the empty list counts as one empty item (0..0).
EnumRange enum_list_range(const std::string& list);
// Trimmed name of the first item with that value (empty when none); for a
// range list the value's decimal text.
std::string enum_list_item_text(const std::string& list, int32_t value);
bool enum_lists_equal(const std::string& a, const std::string& b);

// A text as one enum-list entry: "," and "=" would split it or give it
// another value, so they become ";" and ":"; an empty text and a first
// entry that would read as a range get a leading blank.
std::string enum_list_entry(const std::string& text, bool first);
