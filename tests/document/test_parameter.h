/*
 * Answers every parameter query from a member filled at construction or with a fixed value, so a
 * test decides what an observer reads. Changing the value or the list stores the new text before
 * notifying, while a rename is silent.
 */
#pragma once
// A parameter with plain stored fields, for tests of the parameter defaults
// and of everything that watches parameters.
#include <string>

#include "document/generic_parameter.h"

class TestParameter : public generic_parameter {
public:
    TestParameter(std::string name, int32_t datatype, std::string value, std::string list = {},
                  bool per_program = false)
        : name_(std::move(name)), value_(std::move(value)), list_(std::move(list)), datatype_(datatype),
          per_program_(per_program) {}

    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return per_program_; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override { return value_; }
    // Notifies even when the text is unchanged; a watcher that calls GetValueText during the
    // notification already reads the new text.
    void SetValueText(const std::string& text) override {
        value_ = text;
        notify_value_changed();
    }
    std::string GetName() override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int32_t GetDatatype() override { return datatype_; }
    std::string GetListText() override { return list_; }
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }

    // Stored before the notification, so GetListText is current for whoever reacts.
    void set_list(const std::string& list) {
        list_ = list;
        notify_choices_changed();
    }

private:
    std::string name_, value_, list_;
    int32_t datatype_;
    bool per_program_;
};
