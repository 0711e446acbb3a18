#pragma once
// The application's registry of shared lookup tables. A table is found by
// its exact name and its key (the sample rate as a whole number, or -1 for
// a table that does not depend on it); rows are never removed while the
// registry lives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/lookup_table.h"

struct lookup_table_entry {
    std::unique_ptr<LookupTable> table;
    int32_t key = -1;
    std::string name;
};

class lookup_table_registry {
public:
    // The table of that name and key, created empty (filled 0) on first
    // request: a ULookup_Integer when `integer`, else a ULookup.
    LookupTable* get_table(const std::string& name, int32_t key, bool integer);
    size_t size() const { return rows_.size(); }

private:
    std::vector<lookup_table_entry> rows_;
};
