#pragma once
// The documents of the display modules "LED Indicator", "Peak Meter" and
// "Volt Meter", and of the retired "obs1". Each keeps one value (a table
// of one double): the engine unit measures, asks for a refresh, and on the
// GUI thread the document converts the reading, stores it, tells its
// widget and reports it to the host as an output parameter. They send
// nothing to their engine.
//
// Values reaching the host are positions 0..1: the lamp (0 or 1), the peak
// meter's bar (its decibel position -100..100 read as -1..1 is limited to
// 0..1, so silence reports 0) and the volt meter's volts x 0.1 (limited
// the same way).
//
// On the panel, below the module title: the lamp and the bar graph are
// bitmap controls of the skin images "led" and "bar_graph1" that show the
// normalised value and take no input; the volt meter is a label on black
// that shows its value text.
#include <cstdint>
#include <string>

#include "document/control.h"
#include "document/cug.h"

// The common part: a table of one double value, an output parameter.
class Ctl_MeterBase : public CControl {
public:
    explicit Ctl_MeterBase(Module_Info* type);

    bool IsOutput() override { return true; }
    void SendValueToEngine() override {}
    // The refresh after the engine unit asked for one: ReadEngine.
    void Refresh() override;
    // The display level limited to 0..1.
    float get_normalised() override;

    // The lamp or bar position 0..1, or the volt meter's reading in volts;
    // 0 until the first refresh.
    float display_level() const { return display_level_; }

protected:
    // The unit's reading converted to the display level; false without a
    // unit that measures.
    virtual bool ReadEngine(float& level) = 0;
    // The module title, then a bitmap control of that skin image bound to
    // this parameter, input disabled.
    void DecorateWithBitmap(CVisualOb& group, const char* image_name);

private:
    float display_level_ = 0.0f;
};

class Ctl_LED : public Ctl_MeterBase {
    KV_DECLARE_SERIAL(Ctl_LED)
public:
    explicit Ctl_LED(Module_Info* type = nullptr) : Ctl_MeterBase(type) {}
    static CDocOb* Create(Module_Info* type) { return new Ctl_LED(type); }
    bool IsAutomatable() override { return false; }
    void DecorateView(CVisualOb& group) override { DecorateWithBitmap(group, "led"); }

protected:
    bool ReadEngine(float& level) override;
};

class Ctl_PeakMeter : public Ctl_MeterBase {
    KV_DECLARE_SERIAL(Ctl_PeakMeter)
public:
    explicit Ctl_PeakMeter(Module_Info* type = nullptr) : Ctl_MeterBase(type) {}
    static CDocOb* Create(Module_Info* type) { return new Ctl_PeakMeter(type); }
    bool IsAutomatable() override { return true; }
    void DecorateView(CVisualOb& group) override { DecorateWithBitmap(group, "bar_graph1"); }

protected:
    bool ReadEngine(float& level) override;
};

class Ctl_VoltMeter : public Ctl_MeterBase {
    KV_DECLARE_SERIAL(Ctl_VoltMeter)
public:
    explicit Ctl_VoltMeter(Module_Info* type = nullptr) : Ctl_MeterBase(type) {}
    static CDocOb* Create(Module_Info* type) { return new Ctl_VoltMeter(type); }
    bool IsAutomatable() override { return true; }
    // The stored reading in volts: "%.3f" below 1, "%.2f" below 100, else
    // "%.1f".
    std::string GetValueText(int32_t patch) override;
    using CControl::GetValueText;
    // Volts x 0.1, limited to 0..1.
    float get_normalised() override;
    // The module title, then a label on black bound to this parameter.
    void DecorateView(CVisualOb& group) override;

protected:
    bool ReadEngine(float& level) override;
};

// "obs1": a plain module document that also read a rectangle it never uses.
class CLED : public CUG {
    KV_DECLARE_SERIAL(CLED)
public:
    explicit CLED(Module_Info* type = nullptr) : CUG(type) {}
    static CDocOb* Create(Module_Info* type) { return new CLED(type); }
    // The module part, then four int32 (left, top, right, bottom).
    void Serialize(CArchive& ar) override;
    const KvRect& stored_rect() const { return rect_; }

private:
    KvRect rect_{0, 0, 0, 0};
};
