// The jobs of the machine's printers, for korla-machine:
//   korla-machine jobs [PRINTER]      every job waiting in the queues
//   korla-machine jobs restart ID     sends a job to its printer again now
//   korla-machine jobs cancel ID      removes a job from its queue
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/spooler/winspool.h"

namespace korla::tools {

// One line of a job: its id, document, pages and state in words.
void WriteJob(std::ostream& out, const JOB_INFO_1W& job);
// args[0] is "jobs". Throws std::invalid_argument for words it does not take
// and std::runtime_error, in words, when the job cannot be found or changed.
void JobsCommand(const std::vector<std::string>& args, std::ostream& out);

}  // namespace korla::tools
