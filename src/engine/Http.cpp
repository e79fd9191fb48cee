/*
 * Turns a request's outcome into the spelling of its enumerator.
 */
#include "engine/Http.h"

namespace engine {

std::string_view HttpOutcomeName(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Success: return "Success";
    case HttpOutcome::OtherStatus: return "OtherStatus";
    case HttpOutcome::Error: return "Error";
    case HttpOutcome::Aborted: return "Aborted";
    case HttpOutcome::ConnectionTimedOut: return "ConnectionTimedOut";
    case HttpOutcome::ProcessingTimedOut: return "ProcessingTimedOut";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Unknown";
}

}  // namespace engine
