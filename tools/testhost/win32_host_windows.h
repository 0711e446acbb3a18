#pragma once
// Real parent windows for the editor (Windows only).
#include "tools/testhost/host_windows.h"

class Win32HostWindows : public HostWindows {
public:
    void* create_parent(int width, int height, std::string& error) override;
    bool child_size(void* parent, int& width, int& height) override;
    void pump_messages() override;
    void destroy_parent(void* parent) override;
};
