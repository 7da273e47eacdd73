// The stand-in's report of a job its outbox could not keep, on standard error.
#pragma once

#include <winfax/Service.h>

namespace winfaxsim {

// Has the core report each job it could not write on standard error, as
// "winfaxsim: the job of conversation N was not written: REASON".
void ReportFailedJobs(winfax::Service& core);

}  // namespace winfaxsim
