#include <delivery/ServerOutlet.h>

namespace delivery {

ServerOutlet::ServerOutlet(hylafax::ServerAddress server, hylafax::Login login,
                           DeliveryOptions options)
    : server_(std::move(server)), login_(std::move(login)), options_(std::move(options)) {}

winfax::JobHandler ServerOutlet::Handler() {
  // The handler holds this object's address, so the outlet must outlive it.
  return [this](const winfax::FaxJob& job) { return Take(job); };
}

std::string ServerOutlet::Take(const winfax::FaxJob& job) {
  Outcome outcome;
  try {
    outcome.Jobs = Deliver(job, server_, login_, options_);
  } catch (const DeliveryError& e) {
    outcome.Error = e.what();
    outcome.ErrorKind = e.ErrorKind();
    outcome.Leftover = e.Leftover();
    outcomes_.push_back(std::move(outcome));
    throw;
  }
  std::string to = "HylaFAX server " + server_.ToString() + ":";
  for (const DeliveredJob& delivered : outcome.Jobs)
    to += " " + delivered.FaxNumber + " job " + delivered.JobId + ";";
  to.pop_back();
  outcomes_.push_back(std::move(outcome));
  return to;
}

}  // namespace delivery
