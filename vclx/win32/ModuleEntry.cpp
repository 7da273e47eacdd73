// The entry point of the library module vclx40: loading and unloading it runs nothing of ours.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
