#pragma once
// The interactive benchmark's table (Quillory beside its peers, with the ratios) and its JSON.

#include <ostream>
#include <vector>

#include "json_writer.h"
#include "peer_runs.h"

namespace bench {

void printTable(std::ostream& out, const std::vector<RunResult>& runs, const Timing& timing);
Json toJson(const std::vector<RunResult>& runs, const Timing& timing);

}  // namespace bench
