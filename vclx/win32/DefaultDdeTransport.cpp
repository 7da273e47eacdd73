// The win32 back end's DDE: DDEML.
#include <vcl/backend/DdeTransport.h>
#include <vcl/win32/DdemlTransport.h>

namespace vcl::platform {

TDdeTransport& DefaultDdeTransport() { return win32::DdemlTransport(); }

}  // namespace vcl::platform
