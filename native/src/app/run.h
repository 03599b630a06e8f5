#pragma once

namespace pelkin {

// The library entry: start-up, then the windowing event loop until the application exits.
int run(int argc, char** argv);

}  // namespace pelkin
