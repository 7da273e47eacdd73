// The subcommands. Each returns the exit status: 0 done, 1 a step failed (its box was shown);
// a usage or input error is a UsageError (exit status 2), thrown before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "JobFields.h"
#include "Peer.h"

namespace faxbridge_cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitStepFailed = 1;
inline constexpr int kExitUsage = 2;

// The steps of send's options, as given: values as typed (a flag's "true" or "").
int RunSend(const std::vector<SendStep>& steps, const PeerOptions& peer);
// The steps of a job file already read (jobFile names it in messages), let go once queued.
int RunSendJob(const std::string& jobFile, std::vector<SendStep>&& job, const PeerOptions& peer);
int RunReceive(const PeerOptions& peer);
int RunReview(const std::string& jobFile);
int RunInspect();
int RunFormShow(const std::string& file);
int RunFormConvert(const std::string& in, const std::string& out);
int RunFormEdit(const std::string& file, const std::string& component, const std::string& property,
                const std::optional<std::string>& value);

// An option's text as the component holds it: code page 1252. Natively the command line is
// UTF-8 and is converted (a character the code page lacks is a UsageError naming the option);
// on Windows it arrives in the ANSI code page already.
std::string OptionText(const std::string& option, const std::string& value);

}  // namespace faxbridge_cli
