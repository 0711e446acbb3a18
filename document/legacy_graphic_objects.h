#pragma once
// The graphic objects of old patch documents, kept only so that those
// documents can be read: the container's reader turns a line into a wire
// and a panel box into a "Panel Group", then lets the old object go. They
// are records of what was stored; nothing shows them.
#include <cstdint>
#include <string>

#include "common/geometry.h"
#include "document/archive/archive.h"

class CPlug2;

class CGraphicObject : public CObject {
    KV_DECLARE_SERIAL(CGraphicObject)
public:
    CGraphicObject() = default;

    // Load only: (version 8 and above) the id, a reference to the container
    // (read, not kept), the rectangle.
    void Serialize(CArchive& ar) override;

    int32_t id() const { return id_; }
    const KvRect& rect() const { return rect_; }

private:
    int32_t id_ = -1;
    KvRect rect_{};
};

// A wire of old documents: its output pin, then its input pin.
class CLine : public CGraphicObject {
    KV_DECLARE_SERIAL(CLine)
public:
    CLine() = default;
    void Serialize(CArchive& ar) override;

    CPlug2* from() const { return from_; }
    CPlug2* to() const { return to_; }

private:
    CPlug2* from_ = nullptr;
    CPlug2* to_ = nullptr;
};

// A labelled box of old panels.
class CPanelBox : public CGraphicObject {
    KV_DECLARE_SERIAL(CPanelBox)
public:
    CPanelBox() = default;
    void Serialize(CArchive& ar) override;

    const std::string& label() const { return label_; }

private:
    std::string label_;
};
