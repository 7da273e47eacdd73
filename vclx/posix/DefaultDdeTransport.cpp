// The POSIX back end's DDE: the in-process broker.
#include <vcl/backend/DdeTransport.h>
#include <vcl/headless/DdeBroker.h>

namespace vcl::platform {

TDdeTransport& DefaultDdeTransport() { return DdeBroker().Transport(); }

}  // namespace vcl::platform
