#include "document/legacy_graphic_objects.h"

#include "document/archive/archive_exception.h"
#include "document/container.h"
#include "document/load_version.h"
#include "document/plug.h"

KV_IMPLEMENT_SERIAL(CGraphicObject, CObject, 1, false)
KV_IMPLEMENT_SERIAL(CLine, CGraphicObject, 1, false)
KV_IMPLEMENT_SERIAL(CPanelBox, CGraphicObject, 1, false)

void CGraphicObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) throw_archive_error(CArchiveException::writeOnly);
    id_ = get_load_version() >= 8 ? ar.ReadInt() : -1;
    // The container the object was drawn in: read as any reference is, so
    // the archive's table stays in step, and left to its owner.
    ar.ReadSharedObjectOf<CContainer>();
    rect_ = ar.ReadRect();
}

void CLine::Serialize(CArchive& ar) {
    CGraphicObject::Serialize(ar);
    from_ = ar.ReadSharedObjectOf<CPlug2>();
    to_ = ar.ReadSharedObjectOf<CPlug2>();
}

void CPanelBox::Serialize(CArchive& ar) {
    CGraphicObject::Serialize(ar);
    label_ = ar.ReadString();
}
