/*
 * Converts between address text and a ServerAddress. Parse accepts HOST, HOST:PORT and the
 * bracketed form that an IPv6 literal needs, and throws std::invalid_argument for the rest;
 * ToString puts the brackets back around a host with a colon.
 */
#include <hylafax/Client.h>

#include <charconv>
#include <stdexcept>

namespace hylafax {

ServerAddress ServerAddress::Parse(const std::string& text) {
  ServerAddress address;
  std::string port;
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    if (close == std::string::npos) throw std::invalid_argument("no closing ] in " + text);
    address.Host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') throw std::invalid_argument("not HOST[:PORT]: " + text);
      port = text.substr(close + 2);
    }
  } else {
    const auto colon = text.find(':');
    address.Host = text.substr(0, colon);
    if (colon != std::string::npos) port = text.substr(colon + 1);
    // A second colon is refused, so a bare ::1 must be written [::1].
    if (port.find(':') != std::string::npos)
      throw std::invalid_argument("not HOST[:PORT]: " + text);
  }
  if (address.Host.empty()) throw std::invalid_argument("no host in " + text);
  // Without a port the default Port stays; a trailing colon with no digits still enters here and
  // is refused.
  if (!port.empty() || text.ends_with(':')) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Stopping short of the end refuses text such as 4559x.
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
      throw std::invalid_argument("not a port number: " + port);
    address.Port = static_cast<std::uint16_t>(value);
  }
  return address;
}

std::string ServerAddress::ToString() const {
  const bool v6 = Host.find(':') != std::string::npos;
  return (v6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

}  // namespace hylafax
