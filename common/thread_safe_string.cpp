#include "common/thread_safe_string.h"

std::string MyThreadSafeString::Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
}

void MyThreadSafeString::Set(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = text;
}
