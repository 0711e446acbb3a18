#pragma once
// A window-backed visual of its own window: the base of the frames that
// show a hosted plug-in's panel.
#include "gui/wnd_ob.h"
#include "platform/wnd.h"

class CControlClient : public CWnd, public CWndOb {
public:
    ~CControlClient() override = default;
};
