#pragma once
// A count of the GDI objects the platform layer holds (bitmaps, fonts,
// memory device contexts), for leak checks where the system keeps no count
// of its own (GetGuiResources answers 0 under Wine). Always 0 where there is
// no GDI.
int live_gdi_objects();

// Called by the platform layer as it creates and deletes them.
void gdi_object_created();
void gdi_object_deleted();
