#pragma once
// The windows a host needs to open a plug-in's editor: a parent window of a
// given client size and a look at the child the editor puts in it. The
// Windows front end gives the real ones; tests give their own.
#include <string>

class HostWindows {
public:
    virtual ~HostWindows() = default;
    // A parent window with a client area of `width` x `height`, or null
    // with a message.
    virtual void* create_parent(int width, int height, std::string& error) = 0;
    // Client size of the parent's first child window; false when it has none.
    virtual bool child_size(void* parent, int& width, int& height) = 0;
    virtual void pump_messages() = 0;
    virtual void destroy_parent(void* parent) = 0;
};
