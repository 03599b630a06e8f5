#pragma once
// The media address "<origin>/media/?path=": result files the page plays, with
// the byte ranges its video element seeks by.
#include <webkit2/webkit2.h>

#include "lib/media_files.h"
#include "lib/worker_pool.h"

namespace pelkin {

class MediaServer {
 public:
  explicit MediaServer(const MediaFiles& media) : media_(media) {}

  // Called on the main thread; the file is opened and checked on a worker of
  // its own, and the request answered back on the main thread.
  void serve(WebKitURISchemeRequest* request);

 private:
  const MediaFiles& media_;
  // A file system that hangs holds these workers only, never the interface.
  WorkerPool openers_{4};
};

}  // namespace pelkin
