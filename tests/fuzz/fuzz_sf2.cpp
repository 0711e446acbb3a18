// Feeds arbitrary bytes to the SoundFont bank reader, selects every preset
// the first byte's bank names on two channels and plays a few hundred
// samples of every key's zone through the voice core, sample by sample and
// in blocks.
#include <cstddef>
#include <cstdint>

#include "common/cfile.h"
#include "engine/sinc_table.h"
#include "modules/files/soundfont_bank.h"
#include "modules/files/ug_soundfont_user.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // 255 gives bank 128; other bytes give 0 to 3 from their low two bits, so 254 gives 2.
    const int bank_number = data[0] == 255 ? 128 : data[0] & 3;
    CMemFile file(data + 1, size - 1);
    auto* bank = new SoundFontBank();
    // This reference is given back by the release at the end, whether or not the read succeeds;
    // the voice is gone by then, as it lives in the inner block.
    bank->add_ref();
    if (bank->sf2_read(file) == 0) {
        ug_soundfont_user voice;
        voice.hold_bank(bank);
        voice.set_interpolation_table(&sinc_interpolation_pairs());
        float sum = 0.0f;
        for (int p = 0; p < 8; ++p) {
            bank->sf2_set_bank(0, bank_number);
            bank->sf2_set_program(0, p);
            bank->sf2_set_bank(3, 128);
            bank->sf2_set_program(3, p);
            bank->sf2_preset_sample_kind(bank_number, p);
            bank->sf2_preset_name(bank_number, p);
            for (int key = 0; key < 128; key += 9) {
                // Even presets play on channel 0 and odd ones on channel 3. The velocity wraps at
                // 128: key 27 gives 135 & 127 = 7.
                voice.soundfont_start_zone(p & 1 ? 3 : 0, key, (key * 5) & 127);
                if (!voice.zone() || voice.is_rom()) continue;
                voice.set_step(ug_soundfont_user::step_for_ratio(0.5 + key / 16.0));
                // One step below zero in unsigned arithmetic, so adding a step wraps to exactly 0.
                voice.set_phase(0u - voice.step());
                for (int i = 0; i < 300 && voice.sf_step(i < 150); ++i) {
                    sum += voice.sf_interpolate(voice.position(), voice.phase());
                    if (voice.is_stereo()) sum += voice.sf_interpolate(voice.partner_position(), voice.phase());
                }
                float a[37] = {}, b[37] = {}, level = 1.0f;
                // Goes on from where the single steps left the voice. Nine blocks start at 0 to
                // 296, the first five with the gate high.
                for (int i = 0; i < 300; i += 37)
                    if (voice.sf_render(i < 150, nullptr, 37, level, 0.0f, a, b) < 37) break;
                sum += a[0] + b[36];
            }
        }
        bank->sf2_bank_is_rom_only(bank_number);
        if (sum == 12345.0f) bank->sf2_find_zone(0, 1, 1);
    }
    SoundFontBank::release(bank);
    return 0;
}
