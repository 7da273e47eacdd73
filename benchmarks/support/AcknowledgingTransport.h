// A transport whose server acknowledges every poke and execute at once: the component's own
// cost, with nothing behind the conversation.
#pragma once

#include <memory>

#include <vcl/DdeMan.h>

namespace bench {

class AcknowledgingTransport final : public vcl::TDdeTransport {
 public:
  std::unique_ptr<vcl::TDdeChannel> Connect(const vcl::AnsiString&,
                                            const vcl::AnsiString&) override {
    return std::make_unique<Channel>();
  }

 private:
  struct Channel final : vcl::TDdeChannel {
    bool Poke(const vcl::AnsiString&, const vcl::AnsiString& text) override {
      bytes += text.size();
      return true;
    }
    bool Execute(const vcl::AnsiString&) override { return true; }
    std::size_t bytes = 0;
  };
};

}  // namespace bench
