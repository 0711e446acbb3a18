#pragma once
// Run-time class records of the serialisable classes and the table through
// which the archive reader resolves stored class names.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CObject;
class CArchive;

struct SerialClass {
    const char* name;
    int schema;
    bool versionable;          // accepts any stored schema
    CObject* (*create)();      // null for classes that are never stored
    const char* base_name;     // null for the root

    const SerialClass* base() const;
    bool IsDerivedFrom(const SerialClass* other) const;
};

class SerialClassTable {
public:
    static SerialClassTable& instance();
    void add(const SerialClass* cls);
    const SerialClass* find(std::string_view name) const;

private:
    std::map<std::string, const SerialClass*, std::less<>> classes_;
};

struct SerialClassRegistrar {
    explicit SerialClassRegistrar(const SerialClass* cls) { SerialClassTable::instance().add(cls); }
};

// Base of every serialisable object.
class CObject {
public:
    static const SerialClass classCObject;
    static const SerialClass* StaticClass() { return &classCObject; }

    virtual const SerialClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const SerialClass* cls) const;
};

// In a class body: its class record and creation function.
#define KV_DECLARE_SERIAL(cls)                                   \
public:                                                          \
    static const SerialClass class##cls;                         \
    static const SerialClass* StaticClass() { return &class##cls; } \
    const SerialClass* GetRuntimeClass() const override;         \
    static CObject* CreateObject();

// In the class's source file; registers the class with the table.
#define KV_IMPLEMENT_SERIAL(cls, base, schema, versionable)                         \
    CObject* cls::CreateObject() { return new cls; }                                \
    const SerialClass cls::class##cls = {#cls, schema, versionable, &cls::CreateObject, #base}; \
    const SerialClass* cls::GetRuntimeClass() const { return &class##cls; }         \
    static SerialClassRegistrar kv_serial_registrar_##cls(&cls::class##cls);

// For a class that is a base only and never created by the reader.
#define KV_IMPLEMENT_SERIAL_ABSTRACT(cls, base, schema)                              \
    CObject* cls::CreateObject() { return nullptr; }                                \
    const SerialClass cls::class##cls = {#cls, schema, false, nullptr, #base};       \
    const SerialClass* cls::GetRuntimeClass() const { return &class##cls; }         \
    static SerialClassRegistrar kv_serial_registrar_##cls(&cls::class##cls);

#define KV_CLASS(cls) (&cls::class##cls)
