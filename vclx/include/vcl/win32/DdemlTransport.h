// The DDEML transport of the win32 back end: the default transport on Windows.
#pragma once

#include <vcl/DdeMan.h>

namespace vcl::win32 {

// Conversations over DDEML. Each thread gets its own client instance, made on first use;
// a conversation is used from the thread that made it. Text goes as CF_TEXT with its
// terminating zero, byte for byte (no code-page conversion).
TDdeTransport& DdemlTransport();

// Conversations of the calling thread that are still connected.
int DdemlOpenConversations();
// String handles the calling thread's conversations hold for the items they poke: one at most
// per conversation, freed when it ends.
int DdemlItemStringHandles();

}  // namespace vcl::win32
