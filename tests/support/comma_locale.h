#pragma once
// The process's C locale switched to one that writes and reads a decimal
// comma (German or French, as a host started in that language may set),
// and back to the one before when it goes.
#include <string>

class CommaLocale {
public:
    // language: "German" or "French".
    explicit CommaLocale(const std::string& language = "German");
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The locale name that took, empty when none of the names did.
    const std::string& name() const { return name_; }
    // What the locale now in force writes as the decimal point.
    static std::string decimal_point();

private:
    std::string before_;
    std::string name_;
};
