// The DDEML transport of the win32 back end: the default transport on Windows.
#pragma once

#include <vcl/DdeMan.h>

namespace vcl::win32 {

// Conversations over DDEML. Each thread gets its own client instance, made on first use;
// a conversation is used from the thread that made it. Text goes as CF_TEXT with its
// terminating zero, byte for byte (no code-page conversion).
TDdeTransport& DdemlTransport();

}  // namespace vcl::win32
