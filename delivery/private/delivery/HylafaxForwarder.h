// The delivery loop's forwarder to a HylaFAX server: a stored job translated and delivered,
// exactly once. Each recipient's server job carries the stored job's tag; an attempt first asks
// the server's queues for the tags an earlier attempt may have left there, and submits only the
// recipients not found.
#pragma once

#include <string>
#include <vector>

#include <delivery/Delivery.h>
#include <delivery/DeliveryLoop.h>
#include <delivery/OutboxQueue.h>

namespace delivery {

class HylafaxForwarder : public Forwarder {
 public:
  HylafaxForwarder(OutboxQueue& queue, hylafax::ServerAddress server, hylafax::Login login,
                   DeliveryOptions options = {});

  // Delivered with the server's job ids in the order of the records; Retry when the server
  // could not be reached or broke off (the jobs made stay queued, found again by their tags);
  // Failed with the server's words when it refused the job (none of its jobs stays on the
  // server), or when the job cannot be translated (an attachment missing, a date that does not
  // parse).
  AttemptOutcome Deliver(const std::string& job) override;

 private:
  // Removes the jobs that earlier attempts left (the ids not empty); what the reason gains.
  std::string RemoveEarlier(const std::vector<std::string>& ids);

  OutboxQueue& queue_;
  hylafax::ServerAddress server_;
  hylafax::Login login_;
  DeliveryOptions options_;
};

}  // namespace delivery
