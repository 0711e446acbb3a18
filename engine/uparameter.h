#pragma once
// The hidden output that holds the value of an input no wire feeds; owned by
// the container's IO module.
#include <string>

#include "document/s_variable.h"
#include "engine/uplug.h"

class UParameter : public UPlug {
public:
    // An output of `owner` with the datatype of `fed`, valued by `text`.
    UParameter(ug_base* owner, UPlug* fed, const std::string& text);
    ~UParameter() override;

    UPlug* get_fed_pin() const override { return fed_; }
    void allocate_storage() override {}  // the value holder is the storage
    void set_from_text(const std::string& text) { holder_.set_from_text(text); }
    const sVariable& holder() const { return holder_; }

private:
    sVariable holder_;
    UPlug* fed_;
};
