#pragma once
// Pins of panel objects bound to a numbered feature of their owner instead
// of a pin definition; they never reach the engine (flag 0x400). The second
// kind lets two panel objects drive each other's features through a wire;
// the third keeps a feature variable of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "document/plug.h"

class CPlugFeature : public CPlug2 {
    KV_DECLARE_SERIAL(CPlugFeature)
public:
    // As the archive makes it: feature -1, DR_IN, float.
    CPlugFeature();
    CPlugFeature(CUG* owner, int32_t feature_number, const std::string& value_text, const std::string& name,
                 int32_t direction, int32_t datatype, const std::string& list_text);

    // The CPlug2 fields, int32 direction, int32 datatype, int32 feature
    // number, name, list text.
    void Serialize(CArchive& ar) override;
    // Pushes the value text into the feature.
    void AfterLoad() override;

    bool uses_definition() const override { return false; }
    int32_t GetDirection() override { return direction_; }
    int32_t GetDatatype() override { return datatype_; }
    uint32_t GetFlags() override;
    std::string GetHelpText() override { return {}; }
    std::string GetName() override { return name_; }
    bool HasName(const std::string& name) override { return name_ == name; }
    void SetName(const std::string& name) override { rename(name_, name); }
    void SetValueText(const std::string& text) override;
    std::string GetFileExtension() override { return list_; }
    bool IsFileName() override { return (GetFlags() & 0x10) != 0; }

    int32_t feature_number() const { return feature_number_; }
    const std::string& list_text() const { return list_; }
    // A new list: the pin's listeners hear code 37.
    void SetListText(const std::string& list);
    // The owner's feature of this pin's number, or null.
    generic_feature* LookUpFeature();

protected:
    // A float variable gets the text as a number, a text variable the text,
    // a 16-bit one the text as a base-10 integer; other kinds nothing.
    void push_to_feature();

private:
    int32_t feature_number_ = -1;
    std::string name_;
    int32_t direction_;
    int32_t datatype_;
    std::string list_;
};

class CPlugFeature2 : public CPlugFeature {
    KV_DECLARE_SERIAL(CPlugFeature2)
public:
    CPlugFeature2() = default;
    CPlugFeature2(CUG* owner, int32_t feature_number, const std::string& value_text, const std::string& name,
                  int32_t direction, int32_t datatype, const std::string& list_text);

    // Pushes, then binds.
    void AfterLoad() override;
    void AddWire(CLine2* wire) override;
    void RemoveWire(CLine2* wire) override;

private:
    // An output with a feature number attaches the control its owner
    // describes for it to the feature of the feature pin it is wired to.
    void bind();
    void unbind();
};

class CPlugFeature3 : public CPlugFeature2 {
    KV_DECLARE_SERIAL(CPlugFeature3)
public:
    CPlugFeature3() = default;
    CPlugFeature3(CUG* owner, int32_t feature_number, const std::string& value_text, const std::string& name,
                  int32_t direction, int32_t datatype, bool relay, const std::string& list_text);

    // The second kind's fields, then the byte relay flag; the own variable
    // is then made.
    void Serialize(CArchive& ar) override;
    // With the relay flag a float relay for datatype 6; without it a float
    // variable for 6 and a text variable for 1; none otherwise.
    void CreateFeatureVariable();
    generic_variable* own_variable() const { return own_.get(); }
    bool relay() const { return relay_ != 0; }

private:
    uint8_t relay_ = 0;
    std::unique_ptr<generic_variable> own_;
};
