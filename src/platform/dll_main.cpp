// Entry point of zauam6.dll. Loading the library sets nothing up (the decoder tables are built by
// the first stream creation), so the only thing to do is to turn off the thread attach and
// detach notifications, which the library has no use for.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
