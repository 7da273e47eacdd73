// The stand-in's handed-over jobs delivered to a HylaFAX server: what a host's SendFax hands
// over reaches the server through Deliver, as the command's jobs do.
#pragma once

#include <string>
#include <vector>

#include <delivery/Delivery.h>
#include <winfax/Service.h>

namespace delivery {

// Takes the jobs the stand-in is handed and delivers each to one HylaFAX server.
class ServerOutlet {
 public:
  // An outlet to the server, logging in as login.
  ServerOutlet(hylafax::ServerAddress server, hylafax::Login login, DeliveryOptions options = {});

  // What became of one handed-over job: the server's jobs, or why none was left there.
  struct Outcome {
    std::vector<DeliveredJob> Jobs;  // the recipients' server jobs, when delivered
    std::string Error;               // empty when every recipient's job was accepted
    DeliveryError::Kind ErrorKind = DeliveryError::Kind::Server;  // when Error is not empty
    std::vector<std::string> Leftover;  // the server's jobs of a failed run it may still hold
  };

  // The handler for winfax::Service::SetJobHandler: delivers each job and keeps its outcome; a job
  // that is not delivered fails in the transcript with the reason. The outlet must outlive the
  // handler's use.
  winfax::JobHandler Handler();
  // Delivers one job and keeps its outcome; what the transcript records of it.
  std::string Take(const winfax::FaxJob& job);

  // The outcomes of the jobs taken so far, in the order they came.
  const std::vector<Outcome>& Outcomes() const { return outcomes_; }

 private:
  hylafax::ServerAddress server_;
  hylafax::Login login_;
  DeliveryOptions options_;
  std::vector<Outcome> outcomes_;
};

}  // namespace delivery
