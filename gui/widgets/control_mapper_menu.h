#pragma once
// Maps a command button to a document: on release it shows the module's
// help, opens the program list or the bank/instrument file menu, steps the
// program, acts on a pattern sequencer or copies programs.
#include "document/cug_with_patches.h"
#include "gui/widgets/control_mapper.h"

class CDocOb;
class generic_parameter;

enum MenuMapperType : int32_t {
    MMT_HELP = 0,
    MMT_PROGRAM_LIST = 1,
    MMT_FILE_MENU = 2,
    MMT_PREVIOUS_PROGRAM = 3,
    MMT_NEXT_PROGRAM = 4,
    MMT_CLEAR_PATTERN = 5,
    MMT_COPY_PATTERN = 6,
    MMT_COPY_PROGRAMS = 7,
};


// What a sequencer document offers to its panel's buttons.
class pattern_commands {
public:
    virtual ~pattern_commands() = default;
    virtual void ClearPattern(int32_t argument) = 0;
    virtual void CopyPatternDialog() = 0;
};

class control_mapper_bmc_menu : public control_mapper_bmc {
public:
    control_mapper_bmc_menu(int32_t type, CDocOb* document_object, pattern_commands* sequencer = nullptr);

    // Acts only on a release (x exactly 0).
    void SetValue(float x) override;
    void OnCommand(int32_t view_id, int32_t command_id) override;

    // The visual at which the file menu opens and which routes its commands.
    void set_anchor(CVisualOb* anchor) { anchor_ = anchor; }
    int32_t type() const { return type_; }

private:
    generic_parameter* program_parameter(const char* name);
    void step_program(int32_t delta);
    void popup_program_list();
    void popup_file_menu();

    CVisualOb* anchor_ = nullptr;
    CDocOb* doc_;
    pattern_commands* sequencer_;
    int32_t type_;
};
