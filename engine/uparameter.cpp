/*
 * Points the pin's storage at the value inside holder_, and clears that pointer before holder_ is
 * destroyed.
 */
#include "engine/uparameter.h"

#include "document/pin_types.h"
#include "engine/ug_base.h"

UParameter::UParameter(ug_base* owner_ug, UPlug* fed, const std::string& text)
    : UPlug(owner_ug, DR_OUT, fed->datatype), fed_(fed) {
    holder_.allocate_storage(fed->datatype, owner_ug->sub_block_size());
    holder_.set_from_text(text);
    storage = holder_.value();
}

UParameter::~UParameter() { storage = nullptr; }
