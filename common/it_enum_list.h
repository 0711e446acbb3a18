#pragma once
// Walks an enum-list text entry by entry: "range lo,hi" yields lo..hi, a
// list yields its "name[=value]" items. A list-form entry whose value is
// -999999 ends the walk (that value is the end marker, never an entry).
#include <string>

#include "common/enum_list.h"
#include "common/iterator.h"

class it_enum_list : public GenericIterator<enum_entry> {
public:
    explicit it_enum_list(const std::string& list_text);

    void First() override;
    void Next() override;
    bool IsDone() override;
    enum_entry* Current() override { return &current_; }
    // The current entry; it changes with the next First or Next.
    const enum_entry& CurrentItem() const { return current_; }

private:
    void take_current();

    EnumListWalker walker_;
    enum_entry current_;
};
