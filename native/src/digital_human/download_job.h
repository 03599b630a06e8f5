#pragma once
// A model download run by the engine, followed until the model is installed,
// with `dh-download-progress` events on the way.
#include <string>

#include "lib/app.h"
#include "lib/reply.h"
#include "service.h"

namespace pelkin::digital_human {

// Answers `reply` with null once the model is installed, or the job's error text.
void download_model(App& app, DigitalHumanService& service, std::string model_type, Reply reply);

}  // namespace pelkin::digital_human
