#include "engine/lookup_registry.h"

LookupTable* lookup_table_registry::get_table(const std::string& name, int32_t key, bool integer) {
    for (lookup_table_entry& row : rows_)
        if (row.key == key && row.name == name) return row.table.get();
    lookup_table_entry row;
    if (integer)
        row.table = std::make_unique<ULookup_Integer>();
    else
        row.table = std::make_unique<ULookup>();
    row.key = key;
    row.name = name;
    rows_.push_back(std::move(row));
    return rows_.back().table.get();
}
