#pragma once
// GDI+, loaded on demand: the application starts it once and keeps whether it
// is available; anti-aliased lines are drawn only then. Natively there is no
// GDI+: the flag says whether the software surface's smooth paths are used.
bool gdiplus_start();
void gdiplus_stop();
bool gdiplus_available();
// For tests: the flag as if GDI+ had (or had not) started.
void set_gdiplus_available(bool available);
