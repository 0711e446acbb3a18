#pragma once
// The state of the keyboard's modifier keys as the GUI thread sees it.
// Tests replace the answer with their own source.
bool shift_key_down();
// nullptr: the real keyboard again.
void set_shift_key_source(bool (*source)());
