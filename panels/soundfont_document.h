#pragma once
// The documents of the SoundFont modules: `Ctl_SamplePlay2` ("Soundfont
// Player") and `Cosc_sf` ("Soundfont Oscillator") over `Ctl_Soundfont_base`.
// The document loads the file into a shared `SoundFontBank`, keeps the bank,
// program and on/off choice of each MIDI channel, and stores file name and
// choices as its control value, the selection text:
//
//   <file name>, bnk prg o, bnk prg o, ... (16 records) ,
//
// each record written ",%3d %3d %1d" (bank, program, on), then a final ",".
// The records part is recognised by its shape at the end of the text; the
// file name is everything before it (a name may hold commas), or the whole
// text when there are no records.
//
// It hands the choices to its engine objects (code 1; code 9 after another
// bank was loaded), or applies them to the bank itself while no engine
// exists, and takes back what the engine chose from MIDI at each refresh.
// The engine objects read the choices from an immutable copy the document
// hands over after every change (soundfont_source.h), never the document.
// The status panel is painted and clicked in the module's owner-drawn
// window (soundfont_panel.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "modules/files/soundfont_bank.h"
#include "modules/files/soundfont_source.h"
#include "panels/self_drawing.h"

class CDC;
class CMenu;

class Ctl_Soundfont_base : public Ctl_SelfDrawing, public soundfont_source {
    KV_DECLARE_SERIAL(Ctl_Soundfont_base)
public:
    static constexpr int32_t kMenuFirst = 34927;  // menu ids: 34927 + value
    static constexpr int32_t kMenuLast = 35126;
    static constexpr int32_t kUnloadCommand = 34924;
    static constexpr int kRecordLength = 10;  // ",%3d %3d %1d"
    static constexpr int kRecordsLength = 16 * kRecordLength + 1;
    static constexpr int kPanelWidth = 100;
    static constexpr int kPanelHeight = 56;
    // Colours (0x00BBGGRR) of the status texts that have their own; -1 is
    // the "tty" font colour.
    static constexpr int32_t kOffColour = 0x3250DC;
    static constexpr int32_t kRomColour = 0xF0;

    enum menu_kind : int32_t { MENU_CHANNEL = 0, MENU_BANK = 1, MENU_PATCH = 2 };

    struct selection {
        int8_t program;
        uint8_t bank;
        uint8_t on;
    };

    // One text of the status panel at its place in the 100 x 56 window.
    struct status_text {
        int32_t x;
        int32_t y;
        std::string text;
        int32_t colour;
    };

    // What a click at a point of the status panel does.
    enum class click_action { none, load, toggle_channel, menu };
    struct click_target {
        click_action action = click_action::none;
        int32_t menu = -1;  // the menu kind for click_action::menu
        int32_t menu_y = 0; // the row's y: the menu opens at (96, y)
    };

    explicit Ctl_Soundfont_base(Module_Info* type = nullptr);
    ~Ctl_Soundfont_base() override;

    // ---- document and control operations
    void AfterLoad() override;
    void OnCommand(int32_t command_id) override;
    void AddContextMenuItems(CMenu* menu, int32_t x, int32_t y, int32_t view_kind) override;
    std::string ExpandPlugList(CPlug2* pin, const std::string& list_text) override;
    void OnPlugValueChanged(CPlug2* pin) override;
    void OnValueChanged(bool by_user) override;
    void Refresh() override { RefreshFromEngine(); }
    virtual bool IsMultiChannel() { return false; }
    // After the engine changed banks or programs: the bank's choices become
    // the document's.
    virtual void PullSelection() {}
    virtual void RefreshFromEngine() {}

    // ---- the selection text
    void LoadFile(const std::string& file_name);
    void ApplySelection(const std::string& records);
    void StoreSelection();
    // The file name and the records part of a selection text.
    static void SplitSelectionText(const std::string& text, std::string& file_name, std::string& records);
    // The records of a table as the text stores them.
    static std::string FormatRecords(const selection (&table)[SoundFontBank::kChannels]);

    // ---- status panel and menus (the host window's painting and clicks)
    void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {kPanelWidth, kPanelHeight}; }
    // The rows with a menu arrow at the right edge.
    std::vector<int32_t> MenuRows();
    std::vector<status_text> StatusTexts();
    click_target HitTest(int32_t x, int32_t y);
    // The menu of a kind, its ids 34927 + value.
    void BuildMenu(int32_t kind, CMenu& menu);
    void SetMenuKind(int32_t kind) { menu_kind_ = kind; }
    // "[LOAD]": the open dialog for "sf2" from the current file name; the
    // chosen name alone becomes the value.
    void BrowseAndLoad();
    // The on/off switch of the editing channel.
    void ToggleEditingChannel();

    // ---- soundfont_source
    SoundFontBank* current_bank() override { return bank_; }
    int selected_bank(int ch) override { return table_[ch & 0x0F].bank; }
    int selected_program(int ch) override { return table_[ch & 0x0F].program; }
    int editing_channel() override { return editing_channel_; }
    const handed_over<soundfont_choice>* handed_choice() override { return &choice_; }

    const selection& channel_selection(int ch) const { return table_[ch & 0x0F]; }
    const std::string& loaded_file_name() const { return loaded_file_; }
    const std::string& applied_selection() const { return applied_; }
    int32_t rom_flag() const { return rom_flag_; }
    int32_t menu_kind() const { return menu_kind_; }
    void SetEditingChannel(int ch);

protected:
    // The pins show the editing channel's bank (and patch); then the
    // selection is stored.
    void ShowBankOnPins();
    void ShowPatchOnPins();
    void choose(int32_t kind, int32_t value);
    // With a bank: the bank's channel records into the table; the pins
    // follow the editing channel's changes.
    void pull_from_bank();
    // The engine's ROM flag copied, the panel repainted, the choices pulled.
    void refresh_from_engine();
    // The bank, the table and the editing channel, handed to the engine
    // objects.
    void hand_over_choice();

    SoundFontBank* bank_ = nullptr;
    int32_t rom_flag_ = 0;
    int16_t editing_channel_ = 0;
    int32_t menu_kind_ = MENU_CHANNEL;
    std::string loaded_file_;
    std::string applied_;
    selection table_[SoundFontBank::kChannels];
    bool fresh_bank_ = false;  // loaded, not yet announced to the engine objects
    handed_over<soundfont_choice> choice_;
};

class Cosc_sf : public Ctl_Soundfont_base {
    KV_DECLARE_SERIAL(Cosc_sf)
public:
    explicit Cosc_sf(Module_Info* type = nullptr) : Ctl_Soundfont_base(type) {}
    void PullSelection() override { pull_from_bank(); }
    void RefreshFromEngine() override { refresh_from_engine(); }
};

class Ctl_SamplePlay2 : public Ctl_Soundfont_base {
    KV_DECLARE_SERIAL(Ctl_SamplePlay2)
public:
    // One selection for all programs.
    explicit Ctl_SamplePlay2(Module_Info* type = nullptr);
    bool IsMultiChannel() override { return true; }
    void PullSelection() override { pull_from_bank(); }
    void RefreshFromEngine() override { refresh_from_engine(); }
};
