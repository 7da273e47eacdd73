// What the tests read of the DDEML transport's state: the calling thread's conversations and
// the string handles they hold.
#pragma once

namespace vcl::win32 {

// Conversations of the calling thread that are still connected.
int DdemlOpenConversations();
// String handles the calling thread's conversations hold for the items they poke: one at most
// per conversation, freed when it ends.
int DdemlItemStringHandles();

}  // namespace vcl::win32
