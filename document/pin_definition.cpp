#include "document/pin_definition.h"

#include <cctype>

#include "common/conversions.h"

pin_range parse_pin_range(const std::string& text) {
    std::vector<std::string> tokens;
    std::string rest = text;
    while (!rest.empty() && tokens.size() <= 4) {
        const size_t sep = rest.find_first_of(" ,");
        if (sep == std::string::npos) {
            tokens.push_back(rest);
            break;
        }
        tokens.push_back(rest.substr(0, sep));
        size_t next = sep + 1;
        while (next < rest.size() && std::isspace(static_cast<unsigned char>(rest[next]))) ++next;
        rest = rest.substr(next);
    }
    pin_range r;
    if (tokens.size() != 4) return r;
    r.a = text_to_double(tokens[0]);
    r.b = text_to_double(tokens[1]);
    r.value_max = text_to_double(tokens[2]);
    r.value_min = text_to_double(tokens[3]);
    return r;
}

InterfaceObject::InterfaceObject(void* value, const std::string& name, int32_t direction, int32_t datatype,
                                 const std::string& default_text, const std::string& list_text,
                                 uint32_t flags, const std::string& help, float** buffer_ptr)
    : sVariable(value, datatype),
      buffer_ptr_(buffer_ptr),
      direction_(direction),
      help_(help),
      name_(name),
      default_(default_text),
      list_(list_text),
      flags_(flags) {
    if (direction == DR_IN && datatype == DT_FSAMPLE && (flags & (IO_INPUT_MARK | IO_VOICE_NEUTRAL)) == 0)
        flags_ |= IO_INPUT_MARK;
}

int pin_list_add(InterfaceObjectArray& list, const InterfaceObject& def) {
    list.push_back(def);
    return static_cast<int>(list.size()) - 1;
}
