#include "downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>

#include "lib/shell/download_name.h"

namespace pelkin {

namespace {

// What one download's signals share; freed with the download.
struct Saving {
  const DownloadNotice* notice;
  std::string path;
  bool failed = false;
};

Saving* saving_of(WebKitDownload* download) {
  return static_cast<Saving*>(g_object_get_data(G_OBJECT(download), "pelkin-saving"));
}

// Creates the file only when nothing is there, so the place is ours before WebKit writes it.
// A folder that cannot be written, a full disk or a name too long fails every other try alike.
Claim claim_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? Claim::exists : Claim::failed;
  ::close(fd);
  return Claim::claimed;
}

std::string base_name(const std::string& path) {
  g_autofree char* name = g_path_get_basename(path.c_str());
  return name;
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  Saving* saving = saving_of(download);
  std::string folder = download_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
  std::optional<std::string> path;
  if (g_mkdir_with_parents(folder.c_str(), 0755) == 0)
    path = claim_download_path(folder, safe_download_name(suggested ? suggested : ""), claim_file);
  if (!path) {
    webkit_download_cancel(download);  // reported by the failed handler
    return TRUE;
  }
  saving->path = *path;
  g_autofree char* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(download, TRUE);  // the claimed empty file is ours to fill
  webkit_download_set_destination(download, uri);
  return TRUE;
}

void download_failed(WebKitDownload* download, GError*, gpointer) {
  Saving* saving = saving_of(download);
  saving->failed = true;
  // Leave nothing half-written under the user's name.
  if (!saving->path.empty()) (void)g_unlink(saving->path.c_str());
  (*saving->notice)("下载失败", saving->path.empty() ? "无法保存到下载文件夹" : base_name(saving->path));
}

void download_finished(WebKitDownload* download, gpointer) {
  Saving* saving = saving_of(download);
  if (!saving->failed) (*saving->notice)("下载完成", base_name(saving->path));
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer notice) {
  auto* saving = new Saving{static_cast<const DownloadNotice*>(notice), {}};
  g_object_set_data_full(G_OBJECT(download), "pelkin-saving", saving,
                         +[](gpointer data) { delete static_cast<Saving*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(download_finished), nullptr);
}

}  // namespace

void save_page_downloads(WebKitWebContext* context, const DownloadNotice* notice) {
  g_signal_connect(context, "download-started", G_CALLBACK(download_started), const_cast<DownloadNotice*>(notice));
}

}  // namespace pelkin
