#pragma once
// The document of "Text Entry": a text per program, typed on the panel and
// sent on "Text Out". Wired to a file-name input it is a file name (the
// panel adds a browse button). Titled "Program Name" it also lists the
// texts of all programs, each entry selecting its program.
#include <string>

#include "document/control.h"

class Ctl_Text : public CControl {
    KV_DECLARE_SERIAL(Ctl_Text)
public:
    static constexpr const char* kProgramNameTitle = "Program Name";

    explicit Ctl_Text(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_Text(type); }

    // An edit of the text; beside it a browse button for a file name.
    void DecorateView(CVisualOb& group) override;
    bool IsFileName() override;
    std::string GetFileExtension() override;
    void SetFileType(const std::string& extension) override;
    // "Program Name": the texts of the programs, each as its own entry with
    // the program as its value; otherwise empty.
    std::string GetListText() override;
    int32_t get_maximum() override;

    const std::string& file_type() const { return file_type_; }

private:
    // The pin at the other end of "Text Out"'s first wire.
    CPlug2* fed_pin();

    std::string file_type_ = "xxx";
};
