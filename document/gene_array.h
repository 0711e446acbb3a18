#pragma once
// The optimiser's population of one parameter: one candidate value per
// member, stored by the parameter's datatype.
#include <cstdint>
#include <string>
#include <vector>

class generic_parameter;

class gp_array {
public:
    gp_array(generic_parameter* parameter, int32_t kind, int count);

    int count() const { return count_; }
    int32_t kind() const { return kind_; }
    generic_parameter* parameter() const { return parameter_; }

    // Member setters by storage; out-of-range members and other kinds are
    // ignored.
    void set_double(int i, double v);
    void set_short(int i, int16_t v);
    double get_double(int i) const;
    int16_t get_short(int i) const;

    // Lets the parameter fill every member with a random value.
    void randomise();
    // Member `child` takes the gene of parent a or b (even odds, the shared
    // generator): enums keep it but 1 time in 4096, when a random value
    // between the parameter's minimum and maximum replaces it; doubles move
    // it by up to +-0.0025. Other kinds do nothing.
    void breed(int child, int parent_a, int parent_b);
    // Member i becomes the parameter's value text (enum "%d", double "%f";
    // other kinds do nothing).
    void apply_member(int i);

private:
    generic_parameter* parameter_;
    int32_t kind_;
    int count_;
    std::vector<int16_t> enums_;        // kind 0
    std::vector<std::string> texts_;    // kind 1
    std::vector<double> doubles_;       // kind 3
    std::vector<uint8_t> bools_;        // kind 4
    std::vector<int32_t> words_;        // kind 5
};
