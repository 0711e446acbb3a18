#pragma once
// The per-program values of a control module as its engine unit reads them.
// The document makes a new table on the GUI thread whenever a value, the
// current program or a setting that shapes the values changes, and hands it
// over whole; the audio thread only ever reads a table, never the document.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct control_value_table {
    // The program that was current when the table was made.
    int32_t current_program = 0;
    // One entry per program: volts (sliders, patch parameters) or list
    // values; texts for text entries.
    std::vector<double> numbers;
    std::vector<std::string> texts;
    // The longest text, so that a unit can keep room for every program's.
    size_t longest_text = 0;
    // The range the document holds the numbers to, as it reads it.
    bool has_range = false;
    double range_lo = 0.0;
    double range_hi = 0.0;

    // A negative program means the current one; one outside the table
    // reads entry 0; an empty table reads 0 or "".
    double number(int32_t program) const;
    const std::string& text(int32_t program) const;
    int32_t entry(int32_t program, size_t count) const;
};

class control_values {
public:
    control_values() = default;
    ~control_values();
    control_values(const control_values&) = delete;
    control_values& operator=(const control_values&) = delete;

    // GUI thread (or the building thread): the table replaces the one in
    // force. Tables the audio thread may still be reading stay alive until
    // a later hand-over finds no reader.
    void publish(std::unique_ptr<const control_value_table> table);

    // Audio thread: calls `read` with the table in force, if any; the table
    // stays alive until `read` returns.
    template <class F>
    void read(F&& read) const {
        readers_.fetch_add(1);
        const control_value_table* t = current_.load();
        if (t) read(*t);
        readers_.fetch_sub(1);
    }

    bool has_table() const { return current_.load() != nullptr; }
    // GUI thread: tables kept alive (the one in force included).
    size_t kept_count() const { return kept_.size(); }

private:
    std::atomic<const control_value_table*> current_{nullptr};
    mutable std::atomic<int32_t> readers_{0};
    std::vector<std::unique_ptr<const control_value_table>> kept_;
};
