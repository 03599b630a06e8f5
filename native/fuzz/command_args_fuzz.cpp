// The bridge's argument object, as the page could send it, through every
// decoder a command uses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/login_commands.h"
#include "digital_human/generation_job.h"
#include "digital_human/pipeline.h"
#include "lib/command_args.h"
#include "ssh/host.h"

using namespace pelkin;

// Input that is not JSON is dropped early. Each key then goes through all four getters whatever
// type its value has, so mismatched and absent values are met as well. Results are discarded: only
// a crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  CommandArgs args("fuzz", *parsed);
  for (std::string_view key : {"host", "request", "payload", "text", "hostId", "durationSeconds", "style", "config"}) {
    (void)args.text(key);
    (void)args.number(key);
    (void)args.optional_text(key);
    (void)args.value(key);
  }
  // A record that decodes is also written back as text, so to_json runs on values taken from the
  // input.
  if (auto host = args.record<ssh::SshHost>("host")) (void)to_text(host->to_json());
  if (auto run = args.record<digital_human::PipelineRunRequest>("request")) (void)to_text(run->to_json());
  if (auto gen = args.record<digital_human::DigitalHumanRequest>("request")) (void)to_text(gen->to_json());
  (void)args.record<LoginPayload>("payload");
  return 0;
}
