// What each back end supplies to the DDE layer. Implemented once per back end (headless, win32).
#pragma once

namespace vcl {
class TDdeTransport;
}  // namespace vcl

namespace vcl::platform {

// The DDE transport used while none is installed.
TDdeTransport& DefaultDdeTransport();

}  // namespace vcl::platform
