#include "platform/thread_priority.h"

// Test programs only: their threads keep the default priority.
void lower_current_thread_priority() {}
