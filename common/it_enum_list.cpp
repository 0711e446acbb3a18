#include "common/it_enum_list.h"

it_enum_list::it_enum_list(const std::string& list_text) : walker_(list_text) {}

void it_enum_list::take_current() { current_ = walker_.current(); }

void it_enum_list::First() {
    walker_.first();
    take_current();
}

void it_enum_list::Next() {
    walker_.next();
    take_current();
}

bool it_enum_list::IsDone() {
    if (walker_.done()) return true;
    return !walker_.is_range() && current_.value == EnumListWalker::kEndValue;
}
