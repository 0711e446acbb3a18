#pragma once
// The one message a recorder shows when its take did not take its file's
// place: why, and where the take is now.
#include <string>

#include "common/replacing_file.h"

// Empty when the last Commit or KeepUnfinished of `take` put it in place.
// `write_error` leads the message of a take a write failure ended.
std::string take_missed_message(const ReplacingFile& take, const std::string& write_error);
