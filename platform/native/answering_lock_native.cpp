#include "platform/answering_lock.h"

// No windows of another thread to answer here.
void lock_answering_messages(std::recursive_mutex& mutex) { mutex.lock(); }
