#pragma once
// A script of user actions on an open editor, one command a line ("#"
// starts a comment). Each command prints what it did or saw; the
// "expect-..." commands check and count a failure.
//
//   idle N                 N editor idle calls, messages answered between
//   wait MS                answer messages for MS milliseconds
//   click X Y              press and release the left button
//   down X Y | move X Y | up X Y
//   rclick X Y [ITEM]      the context menu there (closed, or ITEM chosen)
//   menu-click X Y [ITEM]  a left click there and the popup menu it opens
//   key VK                 a key down and up (virtual-key code)
//   char CODE              a typed character (its code)
//   wheel DELTA X Y        a turn of the wheel over the point
//   pixel X Y              prints the colour there as RRGGBB
//   expect-pixel X Y RRGGBB
//   expect-period W H      the picture repeats every W x H pixels
//   expect-fill X0 Y0 X1 Y1 RRGGBB|window   every pixel of the area
//   expect-menu ITEM|ITEM...  or "expect-menu none": the last menu (runs of
//                          blanks in its items count as one)
//   expect-not-fill X0 Y0 X1 Y1 RRGGBB|window   some pixel of the area differs
//   mark-handles | expect-handles   no more kernel handles and windows than marked
//   mark-threads           remembers the process's thread count
//   expect-threads         no more threads than remembered
//   expect-dialogs N
//   save-picture FILE      writes what the editor shows as a PNG file
//   parameter NAME         prints the host parameter of that name
//   expect-parameter NAME MIN MAX   it reads between MIN and MAX
//   expect-parameters N    the plug-in has N parameters
//   program N | expect-program N   the host sets / reads the program
//   expect-display-update  the plug-in told the host of a change since the
//                          start or the last such check
//   render MS KEY          MS milliseconds with note KEY held
//   expect-peak MIN MAX    the loudest sample of the last render's second half
//   file-dialog PATH       the next file dialog is answered with PATH
//   expect-same-file A B   both files hold the same bytes (and some)
//   close | open           the editor
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/testhost/host_windows.h"

class TestHost;

// Runs the commands on the editor open in `parent`; the number of failed
// checks and bad lines.
int run_editor_script(TestHost& host, HostWindows& windows, void* parent, const std::vector<std::string>& lines,
                      std::ostream& out);
// The lines of a script file; false when it cannot be read.
bool read_editor_script(const std::string& path, std::vector<std::string>& lines);
