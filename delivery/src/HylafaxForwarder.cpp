#include <delivery/HylafaxForwarder.h>

#include <map>

namespace delivery {

namespace {
// The mark of a recipient's server job: the stored job's tag and the recipient's place. It goes
// in TOLOCATION, which the server keeps and lists (%L) and which only a cover page of the
// server's own would show; JOBINFO, the other free text, holds the billing code.
std::string RecipientTag(const std::string& tag, std::size_t index) {
  return tag + "/" + std::to_string(index + 1);
}
constexpr const char* kTagParameter = "TOLOCATION";
}  // namespace

HylafaxForwarder::HylafaxForwarder(OutboxQueue& queue, hylafax::ServerAddress server,
                                   hylafax::Login login, DeliveryOptions options)
    : queue_(queue),
      server_(std::move(server)),
      login_(std::move(login)),
      options_(std::move(options)) {}

// A job failed for good has nothing on the server: the recipients' jobs that earlier attempts
// left there (found by their tags) go too. What the reason gains.
std::string HylafaxForwarder::RemoveEarlier(const std::vector<std::string>& ids) {
  std::string found;
  std::vector<std::string> left;
  for (const std::string& id : ids)
    if (!id.empty()) {
      found += (found.empty() ? "" : ", ") + id;
      left.push_back(id);
    }
  if (left.empty()) return "";
  // Goes on past a job the server will not let go; a lost connection ends the removal.
  std::string stay, why;
  try {
    hylafax::Client client(server_, login_, options_.Client);
    while (!left.empty()) {
      try {
        client.Remove(left.back());
      } catch (const hylafax::HylafaxError& e) {
        if (e.Transient()) throw;
        stay += (stay.empty() ? "" : ", ") + left.back();
        why = e.what();
      }
      left.pop_back();
    }
    client.Quit();
  } catch (const hylafax::HylafaxError& e) {
    for (const std::string& id : left) stay += (stay.empty() ? "" : ", ") + id;
    why = e.what();
  }
  if (!stay.empty())
    return "; job(s) " + stay + " of earlier attempts could not be removed: " + why;
  return "; job(s) " + found + " of earlier attempts were removed";
}

AttemptOutcome HylafaxForwarder::Deliver(const std::string& job) {
  using Result = AttemptOutcome::Result;
  const winfax::StoredJob stored = queue_.Read(job);
  // Without its tag on the disk a retry could not find what this attempt left on the server.
  if (stored.Delivery.Tag.empty())
    return {Result::Retry, "its tag for the fax server could not be stored in its file yet", {}};
  TranslationOptions translationOptions;
  translationOptions.Sender = options_.Sender.empty() ? login_.User : options_.Sender;
  Translation translation;
  try {
    translation = Translate(stored.Job, translationOptions);
  } catch (const TranslationError& e) {
    return {Result::Failed, std::string("the job cannot be sent: ") + e.what(), {}};
  }
  for (std::size_t i = 0; i < translation.Jobs.size(); ++i)
    translation.Jobs[i].Parameters.push_back({kTagParameter, RecipientTag(stored.Delivery.Tag, i)});

  // What an earlier attempt that broke off may have left on the server is taken as delivered.
  std::map<std::string, std::string> onServer;  // recipient tag -> job id
  std::vector<std::string> ids(translation.Jobs.size()), notes;
  Translation rest = translation;
  rest.Jobs.clear();
  std::vector<std::size_t> restPlaces;
  try {
    hylafax::Client client(server_, login_, options_.Client);
    for (const hylafax::JobStatus& status : client.ListJobs())
      if (!status.Location.empty() && status.Location.starts_with(stored.Delivery.Tag + "/"))
        onServer.emplace(status.Location, status.Id);
    client.Quit();
  } catch (const hylafax::HylafaxError& e) {
    // The client's words name the server already.
    return {e.Transient() ? Result::Retry : Result::Failed, e.what(), {}};
  }
  for (std::size_t i = 0; i < translation.Jobs.size(); ++i) {
    const auto found = onServer.find(RecipientTag(stored.Delivery.Tag, i));
    if (found != onServer.end()) {
      ids[i] = found->second;
    } else {
      rest.Jobs.push_back(translation.Jobs[i]);
      restPlaces.push_back(i);
    }
  }
  if (!rest.Jobs.empty()) {
    const JobServerFactory connect = [this]() -> std::unique_ptr<JobServer> {
      return MakeClientServer(server_, login_, options_.Client);
    };
    try {
      // What a broken-off run made stays queued: the next attempt finds it by its tag.
      const std::vector<DeliveredJob> made =
          delivery::Deliver(rest, connect, server_.ToString(), OnBreak::KeepMade);
      for (std::size_t k = 0; k < made.size(); ++k) {
        ids[restPlaces[k]] = made[k].JobId;
        if (!made[k].PassedTimeNote.empty()) notes.push_back(made[k].PassedTimeNote);
      }
    } catch (const DeliveryError& e) {
      if (e.Transient()) return {Result::Retry, e.what(), {}};
      return {Result::Failed, e.what() + RemoveEarlier(ids), {}};
    }
  }
  return {Result::Delivered, "", ids, notes};
}

}  // namespace delivery
