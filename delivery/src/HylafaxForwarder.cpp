#include <delivery/HylafaxForwarder.h>

#include <exception>
#include <utility>

namespace delivery {

HylafaxForwarder::HylafaxForwarder(OutboxQueue& queue, hylafax::ServerAddress server,
                                   hylafax::Login login, DeliveryOptions options)
    : queue_(queue),
      server_(std::move(server)),
      login_(std::move(login)),
      options_(std::move(options)) {}

AttemptOutcome HylafaxForwarder::Deliver(const std::string& job) {
  AttemptOutcome outcome;
  winfaxsim::StoredJob stored;
  try {
    stored = queue_.Read(job);
  } catch (const std::exception& e) {
    outcome.Outcome = AttemptOutcome::Result::Failed;
    outcome.Reason = e.what();
    return outcome;
  }
  try {
    for (const DeliveredJob& made : delivery::Deliver(stored.Job, server_, login_, options_))
      outcome.JobIds.push_back(made.JobId);
    outcome.Outcome = AttemptOutcome::Result::Delivered;
  } catch (const DeliveryError& e) {
    outcome.Outcome = e.ErrorKind() == DeliveryError::Kind::JobRefused
                          ? AttemptOutcome::Result::Failed
                          : AttemptOutcome::Result::Retry;
    outcome.Reason = e.what();
  }
  return outcome;
}

}  // namespace delivery
