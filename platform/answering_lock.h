#pragma once
// Takes a lock that another thread may hold while it sends a message to one
// of the calling thread's windows (SetWindowText, SendMessage): while it
// waits, the calling thread answers the messages sent to it, so the holder
// can go on and let the lock go. Natively a plain lock.
#include <mutex>

void lock_answering_messages(std::recursive_mutex& mutex);
