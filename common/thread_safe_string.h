#pragma once
#include <mutex>
#include <string>

// A text written on one thread and read on another; the mutex is held only
// for the copy.
class MyThreadSafeString {
public:
    std::string Get() const;
    void Set(const std::string& text);

private:
    mutable std::mutex mutex_;
    std::string value_;
};
