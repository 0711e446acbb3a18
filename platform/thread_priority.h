#pragma once
// Background threads that should yield to the host's threads.

// Lowers the calling thread's priority one step below normal (a no-op where
// the platform has no such step).
void lower_current_thread_priority();
