/*
 * Links class records by name and answers kind-of questions by walking from a record to its bases.
 * Registrars fill the table during static initialisation, and each base is looked up again
 * whenever it is needed.
 */
#include "document/archive/serial_class.h"

#include "document/archive/archive.h"

const SerialClass CObject::classCObject = {"CObject", 0xFFFF, false, nullptr, nullptr};

const SerialClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const SerialClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

SerialClassTable& SerialClassTable::instance() {
    // Built on first use, because registrars in different source files run in no fixed order.
    static SerialClassTable table;
    return table;
}

void SerialClassTable::add(const SerialClass* cls) { classes_[cls->name] = cls; }

const SerialClass* SerialClassTable::find(std::string_view name) const {
    // The root has no registrar, so without this case base() would never reach it.
    if (name == "CObject") return &CObject::classCObject;
    const auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

const SerialClass* SerialClass::base() const {
    if (!base_name) return nullptr;
    return SerialClassTable::instance().find(base_name);
}

bool SerialClass::IsDerivedFrom(const SerialClass* other) const {
    if (!other) return false;
    // Bounded walk: a broken base chain can never loop forever.
    const SerialClass* c = this;
    // Starts at the class itself, so a class counts as derived from itself. Records are compared
    // by address.
    for (int depth = 0; c && depth < 64; ++depth, c = c->base())
        if (c == other) return true;
    return false;
}
