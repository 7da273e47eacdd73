/*
 * Hands the core one callback, for failed jobs, and leaves the other two observers empty; it
 * captures nothing.
 */
#include <winfaxsim/FailedJobReport.h>

#include <iostream>

namespace winfaxsim {

void ReportFailedJobs(winfax::Service& core) {
  core.SetJobObservers({}, {}, [](winfax::ConvId conv, const std::string& reason) {
    std::cerr << "winfaxsim: the job of conversation " << conv << " was not written: " << reason
              << std::endl;
  });
}

}  // namespace winfaxsim
