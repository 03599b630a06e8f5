#pragma once
// The engine's and the generation jobs' entries for the command table.
#include <vector>

#include "lib/dispatcher.h"

namespace pelkin::digital_human {

// The local engine's life, its queries, the cloud providers and the script helper.
std::vector<Command> engine_commands();
// Generation, model download and the pipeline, each answering when its work ends or is queued.
std::vector<Command> job_commands();

}  // namespace pelkin::digital_human
