#pragma once
// Starting another program (the "OS Command" module). The platform layer
// supplies the real one; tests install a recorder.
#include <string>

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the command line as a new process whose current directory is
    // `folder` (the caller's own current directory is never changed), does
    // not wait for it and keeps no handle. False when it could not start.
    virtual bool Launch(const std::string& command_line, const std::string& folder) = 0;
};

// The installed launcher, else the platform's own (on Windows
// CreateProcess; elsewhere one that starts nothing).
ProcessLauncher& process_launcher();
// Installs a launcher (tests); null puts the platform's back. Not owned.
void set_process_launcher(ProcessLauncher* launcher);

ProcessLauncher& platform_process_launcher();
