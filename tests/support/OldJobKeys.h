// A job file as the outbox wrote it before its keys were snake_case (faxNo, coverPage, jobIds,
// ...): stored files of that form are still read.
#pragma once

#include <string>
#include <utility>

namespace testing_support {

// The job file's JSON with each key as the old form named it.
inline std::string WithOldKeys(std::string json) {
  static const std::pair<const char*, const char*> kOld[] = {
      {"\"fax_no\":", "\"faxNo\":"},
      {"\"time_to_send\":", "\"timeToSend\":"},
      {"\"date_to_send\":", "\"dateToSend\":"},
      {"\"billing_code\":", "\"billingCode\":"},
      {"\"cover_page\":", "\"coverPage\":"},
      {"\"cover_page_text\":", "\"coverText\":"},
      {"\"show_send_screen\":", "\"showSendScreen\":"},
      {"\"cover_page_only\":", "\"coverPageOnly\":"},
      {"\"job_ids\":", "\"jobIds\":"},
      {"\"delivered_at\":", "\"deliveredAt\":"},
  };
  for (const auto& [key, old] : kOld) {
    const std::string from = key, to = old;
    for (auto at = json.find(from); at != std::string::npos; at = json.find(from, at + to.size()))
      json.replace(at, from.size(), to);
  }
  return json;
}

}  // namespace testing_support
