#pragma once
// The state of the keyboard's modifier keys as the GUI thread sees it.
// Tests replace the answers with their own sources.
bool shift_key_down();
bool control_key_down();
// nullptr: the real keyboard again.
void set_shift_key_source(bool (*source)());
void set_control_key_source(bool (*source)());
