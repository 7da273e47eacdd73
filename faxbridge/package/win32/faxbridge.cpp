// The package's main unit: the module's entry point, which runs nothing of ours.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
