#include "panels/analyser_documents.h"

#include <cstdio>

#include "document/pin_types.h"
#include "document/plug.h"

KV_IMPLEMENT_SERIAL(Ctl_FreqAn, Ctl_SelfDrawing, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_FreqResp, Ctl_SelfDrawing, 1, false)

Ctl_FreqAn::Ctl_FreqAn(Module_Info* type) : Ctl_SelfDrawing(type) {
    SetDatatype(DT_ENUM);
    levels_.fill(-100.0f);
    bands_.fill(-100.0f);
}

ug_base* Ctl_FreqAn::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* a = dynamic_cast<ug_freq_anal*>(u)) a->set_buffers(levels_.data(), bands_.data());
    return u;
}

std::string Ctl_FreqAn::FormatFrequency(double hz) {
    char text[64];
    if (hz < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f", hz);
        return text;
    }
    std::snprintf(text, sizeof text, "%.1f", hz / 1000.0);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s + "k";
}

bool Ctl_FreqAn::log_scale() {
    CPlug2* p = FindPlug("Frequency Scale");
    return !p || p->GetValueText() != "0";
}

ug_base* Ctl_FreqResp::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* r = dynamic_cast<UFreqResp*>(u)) r->set_buffer(response_.data());
    return u;
}
