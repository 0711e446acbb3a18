#pragma once
// An extra parameter of a document object that is not a pin: its value
// lives in the owner and is read and set through member operations of the
// owner (a float, an integer with a fixed or computed list, or a text that
// may be a file name). Not stored: the owner stores the value.
#include <functional>
#include <string>

#include "document/generic_parameter.h"

class parameter_cug_xtra2 : public generic_parameter {
public:
    // The operations may be members of any base of the owner's class.
    template <class Owner, class S, class G>
    parameter_cug_xtra2(Owner* owner, const std::string& name, void (S::*set)(float), float (G::*get)())
        : name_(name) {
        set_float_ = [owner, set](float v) { (owner->*set)(v); };
        get_float_ = [owner, get] { return (owner->*get)(); };
    }
    template <class Owner, class S, class G>
    parameter_cug_xtra2(Owner* owner, const std::string& name, void (S::*set)(int32_t), int32_t (G::*get)(),
                        const std::string& list_text)
        : name_(name), list_(list_text) {
        set_int_ = [owner, set](int32_t v) { (owner->*set)(v); };
        get_int_ = [owner, get] { return (owner->*get)(); };
    }
    template <class Owner, class S, class G, class L>
    parameter_cug_xtra2(Owner* owner, const std::string& name, void (S::*set)(int32_t), int32_t (G::*get)(),
                        std::string (L::*get_list)())
        : name_(name) {
        set_int_ = [owner, set](int32_t v) { (owner->*set)(v); };
        get_int_ = [owner, get] { return (owner->*get)(); };
        get_list_ = [owner, get_list] { return (owner->*get_list)(); };
    }
    template <class Owner, class S, class G>
    parameter_cug_xtra2(Owner* owner, const std::string& name, void (S::*set)(const std::string&),
                        std::string (G::*get)(), bool file_name, const std::string& extension)
        : name_(name), file_name_(file_name), extension_(extension) {
        set_text_ = [owner, set](const std::string& v) { (owner->*set)(v); };
        get_text_ = [owner, get] { return (owner->*get)(); };
    }

    float get_normalised() override { return 0.0f; }
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override;
    // Sets through the owner, then notifies code 31.
    void SetValueText(const std::string& text) override;
    std::string GetName() override { return name_; }
    void SetName(const std::string&) override {}
    // Text when there is neither a list text nor a list getter; else enum.
    int32_t GetDatatype() override;
    std::string GetListText() override;
    int32_t get_maximum() override { return 0; }
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return extension_; }
    bool IsFileName() override { return file_name_; }

private:
    std::function<void(float)> set_float_;
    std::function<float()> get_float_;
    std::function<void(int32_t)> set_int_;
    std::function<int32_t()> get_int_;
    std::function<void(const std::string&)> set_text_;
    std::function<std::string()> get_text_;
    std::function<std::string()> get_list_;
    std::string name_;
    std::string list_;
    bool file_name_ = false;
    std::string extension_;
};
