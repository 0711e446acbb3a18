// A library that is only ever read as data: if its code ran in the reading
// process it would leave this mark in the environment.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableA("KV_PATCH_LIBRARY_RAN", "1");
    return TRUE;
}
