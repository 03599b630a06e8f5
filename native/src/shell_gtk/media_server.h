#pragma once
// The media address "<origin>/media/?path=": result files the page plays, with
// the byte ranges its video element seeks by.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "lib/media_files.h"
#include "lib/worker_pool.h"

namespace pelkin {

class MediaServer {
 public:
  explicit MediaServer(const MediaFiles& media) : media_(media) {}

  // Called on the main thread. A name that was not admitted is refused at
  // once, touching no file system; an admitted file is opened and checked on
  // the lane of its file system, and the request answered back on the main
  // thread, within a deadline whatever that file system does.
  void serve(WebKitURISchemeRequest* request);

 private:
  // The workers of one file system (by device). A lookup or open that never
  // returns (a dead network share, an automount that hangs) holds only the
  // lane of the file system it waits on: files elsewhere are still served.
  struct Lane {
    WorkerPool workers{2};
    std::size_t taken = 0;  // requests queued or running on it
  };
  Lane& lane_for(dev_t device);

  const MediaFiles& media_;
  std::map<dev_t, std::unique_ptr<Lane>> lanes_;  // used on the main thread only
};

}  // namespace pelkin
