#pragma once
// The engine's invalid-argument error: an index or link that a correctly
// built engine never produces.
#include <stdexcept>
#include <string>

class engine_invalid_argument : public std::invalid_argument {
public:
    explicit engine_invalid_argument(const std::string& what) : std::invalid_argument(what) {}
};

[[noreturn]] void throw_engine_invalid_argument(const char* what);
