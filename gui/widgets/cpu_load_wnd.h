#pragma once
// A small bar that shows a load percentage: red to yellow-green as the load
// grows, black for the rest up to 100.
#include "platform/wnd.h"

class CMyCpuLoadWnd : public CWnd {
public:
    CMyCpuLoadWnd() = default;

    // Repaints (without erasing) only when the load changed.
    void SetLoad(float load);
    float load() const { return load_; }
    void OnPaint(CDC& dc) override;
    // Paints the bar into a context of this client size.
    void PaintBar(CDC& dc, const KvRect& client);
    // The bar's colour for a load (0x00BBGGRR).
    static uint32_t bar_colour(float load);

private:
    float load_ = 0.0f;
};
