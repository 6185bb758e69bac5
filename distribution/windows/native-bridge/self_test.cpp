/*
 * Checks the sample records against the contract at the fixed sample times and names the outcome.
 */
#include "self_test.h"

namespace lumenstack::bridge {

std::string_view selfTestVerdict(bool passed) noexcept {
  return passed ? "bridge-contract=pass" : "bridge-contract=fail";
}

bool runSelfTest() noexcept {
  // Any code other than the accepted one counts as failure.
  return validatePresentation(sampleHost, samplePresentation, sampleIssueTime, sampleExpiryTime,
                              sampleCurrentTime) == presentationAccepted;
}

}  // namespace lumenstack::bridge
