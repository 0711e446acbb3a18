/*
 * Keeps a SoundFont document's control value, bank object, channel table, pins and engine objects
 * in step. A new value runs through OnValueChanged: LoadFile replaces the bank, ApplySelection
 * parses the records into table_, and hand_over_choice publishes a copy before the engine objects
 * are sent a code. Bank and program picks from menus or pins go through choose instead, which
 * changes table_ and writes the text back with StoreSelection. loaded_file_ and applied_ remember
 * what is already in force, so an unchanged value is not loaded or applied twice. The status
 * texts, hit areas and menus read the same bank and table.
 */
#include "panels/soundfont_document.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/message_box.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "engine/ug_base.h"
#include "modules/files/ug_soundfont_user.h"
#include "platform/menu.h"

KV_IMPLEMENT_SERIAL(Ctl_Soundfont_base, Ctl_SelfDrawing, 1, false)
KV_IMPLEMENT_SERIAL(Cosc_sf, Ctl_Soundfont_base, 1, false)
KV_IMPLEMENT_SERIAL(Ctl_SamplePlay2, Ctl_Soundfont_base, 1, false)

namespace {

constexpr int32_t kCodeSelection = 1;
constexpr int32_t kCodeBankLoaded = 9;
// Despite its name, this code goes with either pin right after its value text was written; 27 goes
// to the Patch pin when only the bank was shown and the patch value was left alone.
constexpr int32_t kCodeBankPin = 47;
constexpr int32_t kCodePatchPin = 27;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number written in a field of up to `width` characters from `at`
// (leading blanks, an optional sign); the field never runs past the text.
int read_field(const std::string& s, size_t at, size_t width) {
    // A start past the text gives an empty field, and a field without digits reads as 0.
    const size_t end = std::min(s.size(), at + width);
    size_t i = at;
    while (i < end && s[i] == ' ') ++i;
    bool negative = false;
    if (i < end && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Digits are taken only while v is below 100000, so int cannot overflow: "12345678" in a wide
    // field yields 123456.
    int v = 0;
    while (i < end && is_digit(s[i]) && v < 100000) v = v * 10 + (s[i++] - '0');
    return negative ? -v : v;
}

// Whether the text ends with the 16 records and the final comma.
bool ends_with_records(const std::string& t) {
    // 16 records of 10 characters and the closing comma make 161.
    const size_t n = Ctl_Soundfont_base::kRecordsLength;
    if (t.size() < n) return false;
    const size_t at = t.size() - n;
    if (t.back() != ',') return false;
    for (size_t r = 0; r < 16; ++r) {
        // Within a record the comma is at 0, the bank at 1 to 3, a blank at 4, the program at 5 to
        // 7, a blank at 8 and the flag at 9. Only the separators are checked, not the digits.
        const size_t k = at + r * Ctl_Soundfont_base::kRecordLength;
        if (t[k] != ',' || t[k + 4] != ' ' || t[k + 8] != ' ') return false;
    }
    return true;
}

std::string number_text(int v) { return std::to_string(v); }

}  // namespace

Ctl_Soundfont_base::Ctl_Soundfont_base(Module_Info* type) : Ctl_SelfDrawing(type) {
    for (selection& s : table_) s = {0, 0, 1};
    SetDatatype(DT_TEXT);
    // Publishes a first choice with no bank, so a copy exists before any file is loaded.
    hand_over_choice();
}

void Ctl_Soundfont_base::hand_over_choice() {
    auto c = std::make_unique<soundfont_choice>();
    c->bank = bank_;
    // The copy gets a reference of its own, because the document may release bank_ while an engine
    // object still reads an older copy.
    if (bank_) bank_->add_ref();
    // The on/off flags are not part of the copy; they reach the engine through set_enabled on the
    // shared bank.
    for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) {
        c->banks[ch] = table_[ch].bank;
        c->programs[ch] = table_[ch].program;
    }
    c->editing_channel = editing_channel_;
    choice_.publish(std::move(c));
}

void Ctl_Soundfont_base::SetEditingChannel(int ch) {
    // The mask keeps the index inside table_: 16 wraps to 0.
    editing_channel_ = static_cast<int16_t>(ch & 0x0F);
    hand_over_choice();
}

Ctl_Soundfont_base::~Ctl_Soundfont_base() { SoundFontBank::release(bank_); }

Ctl_SamplePlay2::Ctl_SamplePlay2(Module_Info* type) : Ctl_Soundfont_base(type) {
    set_table_size(1);
    SetDatatype(DT_TEXT);
}

void Ctl_Soundfont_base::AfterLoad() {
    Ctl_SelfDrawing::AfterLoad();
    // A loaded document takes the same path as a changed value, which opens the stored file and
    // applies its records.
    OnValueChanged(false);
}

// ---- the selection text -------------------------------------------------------------

void Ctl_Soundfont_base::SplitSelectionText(const std::string& text, std::string& file_name, std::string& records) {
    if (ends_with_records(text)) {
        // file_name is written before text is read again for the records, so the caller must not
        // pass the same string for both.
        file_name = text.substr(0, text.size() - kRecordsLength);
        records = text.substr(text.size() - kRecordsLength);
    } else {
        file_name = text;
        records.clear();
    }
}

std::string Ctl_Soundfont_base::FormatRecords(const selection (&table)[SoundFontBank::kChannels]) {
    std::string out;
    char record[32];
    for (const selection& s : table) {
        // The fixed widths give exactly 10 characters, which ends_with_records depends on: bank 0,
        // program 5, on becomes ",  0   5 1".
        std::snprintf(record, sizeof record, ",%3d %3d %1d", static_cast<int>(s.bank), static_cast<int>(s.program),
                      s.on ? 1 : 0);
        out += record;
    }
    return out + ",";
}

void Ctl_Soundfont_base::OnValueChanged(bool by_user) {
    CControl::OnValueChanged(by_user);
    std::string name, records;
    SplitSelectionText(GetValueText(-1), name, records);
    if (name.empty()) return;
    // The order matters: ApplySelection needs the bank LoadFile made, and it reads fresh_bank_ to
    // decide who sets the channels. The flag is therefore cleared, and code 9 sent, only
    // afterwards.
    LoadFile(name);
    ApplySelection(records);
    if (fresh_bank_) {
        fresh_bank_ = false;
        SendToEngineClones(kCodeBankLoaded, 0);
    }
}

void Ctl_Soundfont_base::LoadFile(const std::string& file_name) {
    // loaded_file_ is emptied before the attempt and set only on success, so a file that failed is
    // tried again when its name comes back.
    if (file_name == loaded_file_) return;
    loaded_file_.clear();
    // Records are either empty or 161 characters long, so "x" matches neither and ApplySelection
    // cannot skip its work for the new bank.
    applied_ = "x";
    SoundFontBank::release(bank_);
    bank_ = new SoundFontBank();
    bank_->add_ref();
    ApplicationLink* app = GetApplication();
    FileServices* files = app ? app->Files() : nullptr;
    std::unique_ptr<CFile> file;
    if (files) file = files->OpenEmbeddedOrDiskFile(file_name, "sf2", CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone);
    if (!file || bank_->sf2_read(*file) != 0) {
        show_message_box("Can't load file: " + file_name, MessageIcon::information);
        // Later code tests bank_ for null, so it counts on release clearing the pointer.
        // ApplySelection then does nothing, and the copy published below carries no bank.
        SoundFontBank::release(bank_);
    } else {
        // The engine objects are told once the selection is applied.
        loaded_file_ = file_name;
        fresh_bank_ = true;
    }
    file.reset();
    hand_over_choice();
    CDocOb::Notify(NC_PROGRAM, 0);
}

void Ctl_Soundfont_base::ApplySelection(const std::string& records) {
    if (records == applied_ || !bank_) return;
    applied_ = records;
    // SplitSelectionText yields 161 characters or none, so this separates stored records from a
    // bare file name.
    const bool full = records.size() >= 128;
    if (full) {
        // Each record from the character after its comma; every search is
        // bounded by the text.
        const size_t n = records.size();
        // Declared outside the loop, so a record without a flag takes the one of the channel
        // before it.
        uint8_t on = 1;
        size_t comma = records.find(',');
        for (int ch = 0; ch < SoundFontBank::kChannels && comma != std::string::npos; ++ch) {
            const size_t b = comma + 1;
            const int bank = read_field(records, b, 3);
            int program = 0;
            // The search starts behind the three bank characters, because the padding inside the
            // field is blank too. For ",  0   5 1" the bank is read from 1, this blank is at 4,
            // the program is read from 5, the next blank is at 8 and the flag is at 9.
            const size_t space1 = records.find(' ', std::min(b + 3, n));
            if (space1 != std::string::npos) {
                program = read_field(records, space1 + 1, 3);
                const size_t space2 = records.find(' ', std::min(space1 + 4, n));
                if (space2 != std::string::npos && space2 + 1 < n) on = records[space2 + 1] != '0' ? 1 : 0;
            }
            // Clamping keeps the values within their narrow types and the bank's ranges: banks 0
            // to 128, programs 0 to 127.
            table_[ch].bank = static_cast<uint8_t>(std::clamp(bank, 0, 128));
            table_[ch].program = static_cast<int8_t>(std::clamp(program, 0, 127));
            table_[ch].on = on;
            comma = records.find(',', b);
        }
    } else {
        for (selection& s : table_) s = {0, 0, 1};
    }
    // The document sets the bank itself only while no engine plays it (or
    // before an engine has taken a newly loaded bank).
    const bool direct = !engine_object() || fresh_bank_;
    if (direct) {
        for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) {
            bank_->sf2_set_bank(ch, table_[ch].bank);
            bank_->sf2_set_program(ch, table_[ch].program);
        }
    }
    // Done even while an engine plays the bank, because the published choice carries no on/off
    // flags.
    for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) bank_->set_enabled(ch, table_[ch].on != 0);
    if (!full) {
        // Without records, MIDI channel 10 (index 9) starts on bank 128, the percussion bank.
        // PullSelection then lets the derived documents take over what the bank itself holds.
        if (direct) bank_->sf2_set_bank(9, 128);
        table_[9].bank = 128;
        PullSelection();
    }
    // Published before the code is sent, so the engine objects find the new choice when they
    // react. For a fresh bank the code is left to OnValueChanged.
    hand_over_choice();
    if (!direct) SendToEngineClones(kCodeSelection, 0);
    // Also stores the selection, so a value that was only a file name gains its records.
    ShowBankOnPins();
}

void Ctl_Soundfont_base::StoreSelection() {
    std::string name, records;
    SplitSelectionText(GetValueText(-1), name, records);
    // Set before the value is written: should the text come back through OnValueChanged,
    // ApplySelection finds its records already applied and stops.
    applied_ = FormatRecords(table_);
    // Records are not stored without a file name, so the value stays empty after an unload.
    if (name.empty()) return;
    CControl::SetValueText(-1, name + applied_);
}

void Ctl_Soundfont_base::ShowBankOnPins() {
    if (CPlug2* bank = FindPlug("Bank")) {
        bank->SetValueText(number_text(table_[editing_channel_].bank));
        bank->RequestUpstream(bank, kCodeBankPin);
    }
    if (CPlug2* patch = FindPlug("Patch")) patch->RequestUpstream(patch, kCodePatchPin);
    StoreSelection();
}

void Ctl_Soundfont_base::ShowPatchOnPins() {
    if (CPlug2* patch = FindPlug("Patch")) {
        patch->SetValueText(number_text(table_[editing_channel_].program));
        patch->RequestUpstream(patch, kCodeBankPin);
    }
    StoreSelection();
}

void Ctl_Soundfont_base::pull_from_bank() {
    if (!bank_) return;
    // A copy, because the loop overwrites the entry it is compared with. Changes on other channels
    // reach the table and the published copy but do not touch the pins.
    const selection before = table_[editing_channel_];
    for (int ch = 0; ch < SoundFontBank::kChannels; ++ch) {
        const SoundFontBank::channel_record& r = bank_->channel(ch);
        table_[ch].program = r.program;
        table_[ch].bank = r.bank;
    }
    hand_over_choice();
    const selection& now = table_[editing_channel_];
    if (now.bank != before.bank)
        ShowBankOnPins();
    else if (now.program != before.program)
        ShowPatchOnPins();
}

void Ctl_Soundfont_base::refresh_from_engine() {
    ug_base* engine = engine_object();
    if (!engine) return;
    // The base class is named explicitly: the overridden Refresh leads back to this method and
    // would recurse without end.
    Ctl_SelfDrawing::Refresh();
    if (auto* user = dynamic_cast<ug_soundfont_user*>(engine)) rom_flag_ = user->rom_flag();
    PullSelection();
}

// ---- commands, pins and lists ------------------------------------------------------

void Ctl_Soundfont_base::choose(int32_t kind, int32_t value) {
    // The shared path for menu picks and pin edits. Any kind other than MENU_BANK is taken as a
    // program.
    selection& s = table_[editing_channel_];
    if (kind == MENU_BANK) {
        const int bank = std::clamp(value, 0, 128);
        if (bank != s.bank) {
            s.bank = static_cast<uint8_t>(bank);
            // With an engine present the bank is left to it; it learns the choice from the copy
            // and code 1 below.
            if (!engine_object() && bank_) bank_->sf2_set_bank(editing_channel_, bank);
        }
        // Called even when the bank did not change, so an out-of-range entry is corrected on the
        // pin: 300 is clamped to 128 and "128" is written back.
        ShowBankOnPins();
    } else {
        const int program = std::clamp(value, 0, 127);
        if (program != s.program) {
            s.program = static_cast<int8_t>(program);
            if (!engine_object() && bank_) bank_->sf2_set_program(editing_channel_, program);
        }
        ShowPatchOnPins();
    }
    hand_over_choice();
    if (engine_object() && bank_)
        SendToEngineClones(kCodeSelection, 0);
    else
        CDocOb::Notify(NC_PROGRAM, 0);
}

void Ctl_Soundfont_base::OnCommand(int32_t id) {
    if (id >= kMenuFirst && id <= kMenuLast) {
        // An id carries only a value; menu_kind_, set before the menu opened, says whether it is a
        // channel, bank or program. Id 35055 is value 128.
        const int32_t value = id - kMenuFirst;
        if (menu_kind_ == MENU_CHANNEL)
            SetEditingChannel(std::clamp(value, 0, SoundFontBank::kChannels - 1));
        else
            choose(menu_kind_, value);
        return;
    }
    if (id == kUnloadCommand) {
        // OnValueChanged returns early on an empty name, so the bank has to be released here.
        // Clearing loaded_file_ lets the same file be loaded again.
        CControl::SetValueText(-1, std::string());
        SoundFontBank::release(bank_);
        loaded_file_.clear();
        hand_over_choice();
        CDocOb::Notify(NC_PROGRAM, 0);
        ShowBankOnPins();
        return;
    }
    Ctl_SelfDrawing::OnCommand(id);
}

void Ctl_Soundfont_base::AddContextMenuItems(CMenu* menu, int32_t x, int32_t y, int32_t view_kind) {
    Ctl_SelfDrawing::AddContextMenuItems(menu, x, y, view_kind);
    if (menu && bank_) menu->AppendItem(kUnloadCommand, "Unload Soundfont");
}

void Ctl_Soundfont_base::OnPlugValueChanged(CPlug2* pin) {
    Ctl_SelfDrawing::OnPlugValueChanged(pin);
    const std::string name = pin->GetName();
    if (name != "Bank" && name != "Patch") return;
    const int value = read_field(pin->GetValueText(), 0, 12);
    const selection& s = table_[editing_channel_];
    const int current = name == "Bank" ? s.bank : s.program;
    // Ends the round trip when ShowBankOnPins or ShowPatchOnPins wrote the value themselves.
    if (value == current) return;  // the pins showing the choice
    choose(name == "Bank" ? MENU_BANK : MENU_PATCH, value);
}

std::string Ctl_Soundfont_base::ExpandPlugList(CPlug2* pin, const std::string& list_text) {
    if (list_text != "{AUTO}") return Ctl_SelfDrawing::ExpandPlugList(pin, list_text);
    if (!bank_ || GetValueText(-1).empty()) return "<none>";
    std::string out;
    char item[64];
    if (pin && pin->GetName() == "Bank") {
        for (int b = 0; b <= 128; ++b) {
            if (bank_->sf2_bank_is_rom_only(b)) continue;
            std::snprintf(item, sizeof item, "Bank %3d=%d", b, b);
            out += (out.empty() ? "" : ",") + std::string(item);
        }
        return out.empty() ? "Bank 0" : out;
    }
    const int bank = table_[editing_channel_].bank;
    for (int p = 0; p < 128; ++p) {
        if (bank_->sf2_preset_sample_kind(bank, p) != 0) continue;
        // The label counts from 1 but the value after "=" from 0, so program 0 is listed as "  1 -
        // name=0".
        std::snprintf(item, sizeof item, "%3d - %s=%d", p + 1, bank_->sf2_preset_name(bank, p).c_str(), p);
        out += (out.empty() ? "" : ",") + std::string(item);
    }
    return out.empty() ? "<none>" : out;
}

// ---- status panel and menus ----------------------------------------------------------

std::vector<Ctl_Soundfont_base::status_text> Ctl_Soundfont_base::StatusTexts() {
    std::vector<status_text> out;
    char text[64];
    if (bank_) {
        const selection& s = table_[editing_channel_];
        if (IsMultiChannel()) {
            std::snprintf(text, sizeof text, "CH %2d", editing_channel_ + 1);
            out.push_back({0, 0, text, -1});
            const bool on = bank_->enabled(editing_channel_);
            out.push_back({40, 0, on ? "[ON ]" : "[OFF]", on ? -1 : kOffColour});
        }
        std::snprintf(text, sizeof text, "BNK %3d", static_cast<int>(s.bank));
        out.push_back({0, 12, text, -1});
        // 0 is a playable preset, the only kind the lists and menus offer; 1 is shown as empty and
        // 2 as a ROM sample.
        const int kind = bank_->sf2_preset_sample_kind(s.bank, s.program);
        if (kind == 1) {
            out.push_back({0, 24, "EMPTY", -1});
        } else if (kind == 2) {
            out.push_back({0, 24, "ROM SAMPLE NA", -1});
        } else {
            std::snprintf(text, sizeof text, "%d - ", s.program + 1);
            out.push_back({0, 24, text + bank_->sf2_preset_name(s.bank, s.program), -1});
        }
        if (rom_flag_) out.push_back({50, 12, "ROM SAMPLE", kRomColour});
    } else {
        out.push_back({0, 0, "NOT LOADED", -1});
    }
    out.push_back({1, 44, "[LOAD]", -1});
    return out;
}

Ctl_Soundfont_base::click_target Ctl_Soundfont_base::HitTest(int32_t x, int32_t y) {
    click_target t;
    if (x >= 0 && x < 33 && y >= 44 && y < 55) {
        t.action = click_action::load;
        return t;
    }
    const bool multi = IsMultiChannel();
    if (bank_ && multi && x >= 40 && x < 62 && y >= 0 && y < 12) {
        t.action = click_action::toggle_channel;
        return t;
    }
    // Rows and menu kinds are counted together, so MenuRows must keep the order of the enum. A
    // single-channel panel has no channel row and starts at MENU_BANK.
    int kind = multi ? MENU_CHANNEL : MENU_BANK;
    for (const int32_t row : MenuRows()) {
        // The arrow spans x 92 to 100 and y to y + 4; the hit area adds a pixel above, below and
        // at the left. With three rows, a click at (95, 16) hits row 15 and opens the bank menu.
        if (x >= 91 && x <= 100 && y >= row - 1 && y <= row + 5) {
            t.action = click_action::menu;
            t.menu = kind;
            t.menu_y = row;
            return t;
        }
        ++kind;
    }
    return t;
}

void Ctl_Soundfont_base::BuildMenu(int32_t kind, CMenu& menu) {
    char text[64];
    if (kind == MENU_CHANNEL) {
        for (int c = 1; c <= 16; ++c) {
            std::snprintf(text, sizeof text, "Chan %2d", c);
            // The id holds the zero-based channel while the label starts at 1, as OnCommand
            // expects.
            menu.AppendItem(static_cast<uint32_t>(kMenuFirst + c - 1), text);
        }
        return;
    }
    // The channel menu above works without a bank; the other two stay empty.
    if (!bank_) return;
    if (kind == MENU_BANK) {
        for (int b = 0; b <= 128; ++b) {
            if (bank_->sf2_bank_is_rom_only(b)) continue;
            std::snprintf(text, sizeof text, "Bank %3d", b);
            menu.AppendItem(static_cast<uint32_t>(kMenuFirst + b), text);
        }
        return;
    }
    const int bank = table_[editing_channel_].bank;
    for (int p = 0; p < 128; ++p) {
        if (bank_->sf2_preset_sample_kind(bank, p) != 0) continue;
        std::snprintf(text, sizeof text, "%3d - %s", p + 1, bank_->sf2_preset_name(bank, p).c_str());
        menu.AppendItem(static_cast<uint32_t>(kMenuFirst + p), text);
    }
}

void Ctl_Soundfont_base::BrowseAndLoad() {
    ApplicationLink* app = GetApplication();
    FileServices* files = app ? app->Files() : nullptr;
    if (!files) return;
    std::string name, records;
    SplitSelectionText(GetValueText(-1), name, records);
    // A bare name has no records, so ApplySelection takes its default branch instead of keeping
    // the previous file's choices.
    if (files->BrowseForFile(true, "sf2", name)) CControl::SetValueText(-1, name);
}

void Ctl_Soundfont_base::ToggleEditingChannel() {
    if (!bank_ || !IsMultiChannel()) return;
    selection& s = table_[editing_channel_];
    s.on = s.on ? 0 : 1;
    // Table and bank are changed together, since the panel reads the flag from the bank and the
    // stored text takes it from the table. No new choice is published because it holds no flags.
    bank_->set_enabled(editing_channel_, s.on != 0);
    StoreSelection();
    CDocOb::Notify(NC_PROGRAM, 0);
}
