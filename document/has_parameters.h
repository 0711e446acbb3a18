#pragma once
// Objects that own parameters: a walk over them and the lookup by name.
#include <memory>
#include <string>
#include <vector>

#include "common/iterator.h"
#include "document/generic_parameter.h"

using ParameterIterator = GenericIterator<generic_parameter>;

class HasParameters {
public:
    virtual ~HasParameters() = default;
    // A new walk over the owner's parameters; the caller deletes it.
    virtual ParameterIterator* IterateParameters() = 0;

    // The first parameter whose name equals `name` exactly and whose
    // IsPerProgram equals `per_program`; null when none.
    generic_parameter* FindParameter(const std::string& name, bool per_program);
};

// Walks a list of owned parameters in order.
class it_parameter_list final : public ParameterIterator {
public:
    using List = std::vector<std::unique_ptr<generic_parameter>>;
    explicit it_parameter_list(const List& list) : list_(list) {}
    void First() override { i_ = 0; }
    void Next() override { ++i_; }
    bool IsDone() override { return i_ >= list_.size(); }
    generic_parameter* Current() override { return i_ < list_.size() ? list_[i_].get() : nullptr; }

private:
    const List& list_;
    size_t i_ = 0;
};
