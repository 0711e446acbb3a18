#include <windows.h>

#include "platform/answering_lock.h"

void lock_answering_messages(std::recursive_mutex& mutex) {
    while (!mutex.try_lock()) {
        // Wakes for a message sent to this thread, or after a millisecond.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
