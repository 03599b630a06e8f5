/*
 * Shows GTK file choosers and message boxes for page calls. Each show function checks its
 * arguments first and answers with an error if they are malformed, then builds the dialog,
 * attaches a heap copy of the reply to its "response" signal and returns while the dialog is still
 * open. The signal handler later sends the answer and frees both the copy and the dialog, so
 * nothing the handler needs may live on the show function's stack.
 */
#include "dialogs.h"

#include <cctype>
#include <optional>
#include <vector>

#include "base/fatal.h"

namespace pelkin {

namespace {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogOptions {
  std::optional<std::string> title, default_path;
  std::optional<bool> multiple, directory;
  std::vector<FileFilter> filters;

  // One malformed filter or extension fails the whole record, so a dialog is not shown with part
  // of its filters. An absent `filters` leaves the list empty.
  static Result<FileDialogOptions> from_json(const Json& value) {
    FileDialogOptions o;
    std::optional<Json> filters;
    TRY(RecordReader(value, "DialogOptions")
            .optional("title", o.title)
            .optional("defaultPath", o.default_path)
            .optional("multiple", o.multiple)
            .optional("directory", o.directory)
            .optional("filters", filters)
            .finish());
    if (!filters) return o;
    if (!filters->is_array()) return fail(invalid_type(*filters, "a sequence"));
    for (const auto& f : *filters) {
      FileFilter filter;
      std::optional<Json> extensions;
      TRY(RecordReader(f, "Filter").required("name", filter.name).optional("extensions", extensions).finish());
      if (extensions) {
        if (!extensions->is_array()) return fail(invalid_type(*extensions, "a sequence"));
        for (const auto& e : *extensions) {
          filter.extensions.push_back(TRY(decode_value<std::string>(e)));
        }
      }
      o.filters.push_back(std::move(filter));
    }
    return o;
  }
};

// GTK's patterns are case-sensitive: "png" becomes "*.[pP][nN][gG]".
std::string any_case_pattern(const std::string& extension) {
  // Characters special to a glob go into brackets to match themselves: "tar.g?" becomes
  // "*.[tT][aA][rR].[gG][?]".
  std::string pattern = "*.";
  // Unsigned, because `isalpha` and its kin are undefined for negative values, which the bytes of
  // non-ASCII text can be where char is signed.
  for (unsigned char c : extension) {
    if (std::isalpha(c))
      pattern += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
    else if (c == '*' || c == '?' || c == '[' || c == ']')
      pattern += std::string("[") + char(c) + "]";
    else
      pattern += char(c);
  }
  return pattern;
}

// What `file_response` needs once `show_file_dialog` has returned; allocated there and deleted
// after the answer.
struct PendingDialog {
  Reply reply;
  bool save;
  bool multiple;
};

void file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  run_on_main_guarded([&] {
    // Null stands for a dialog that was cancelled or closed, and stays if GTK has no local path
    // for the choice.
    Json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      if (pending->multiple) {
        answer = Json::array();
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* f = files; f; f = f->next) answer.push_back(static_cast<char*>(f->data));
        // The list and its strings belong to the caller, and the JSON array has copied each string
        // by now.
        g_slist_free_full(files, g_free);
      } else if (char* path = gtk_file_chooser_get_filename(chooser)) {
        answer = path;
        g_free(path);
      }
    }
    pending->reply(answer);
  });
  delete pending;
  // Drops the reference from `gtk_file_chooser_native_new`; a native dialog is not a widget, so no
  // parent window frees it.
  g_object_unref(dialog);
}

// An absent optional equals no string, so a missing kind gives the info icon, as does an unknown
// one.
GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

}  // namespace

void show_file_dialog(GtkWindow* parent, bool save, const CommandArgs& args, const Reply& reply) {
  FileDialogOptions options;
  // Missing or null options mean the defaults: a single existing file, no title and no filters.
  if (args.raw().is_object() && args.raw().contains("options") && !args.raw()["options"].is_null()) {
    auto read = args.record<FileDialogOptions>("options");
    if (!read) return reply(std::move(read).take_error());
    options = std::move(*read);
  }
  // Saving takes precedence: with `save` set, both `directory` and `multiple` are ignored, so a
  // save call answers with one path or null.
  bool directory = !save && options.directory.value_or(false);
  GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  bool multiple = !save && options.multiple.value_or(false);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
  }
  // An existing folder is opened as it is. For a save, "/tmp/out/a.txt" is split into the folder
  // "/tmp/out" and the suggested name "a.txt"; if that folder does not exist, the name is still
  // filled in.
  if (options.default_path) {
    const std::string& path = *options.default_path;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else if (save) {
      g_autofree char* dir = g_path_get_dirname(path.c_str());
      g_autofree char* name = g_path_get_basename(path.c_str());
      if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, name);
    } else {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // `multiple` is stored as settled above, so the answer's shape, list or single path, matches the
  // mode the chooser was opened in.
  auto* pending = new PendingDialog{reply, save, multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(file_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void show_message_dialog(GtkWindow* parent, const CommandArgs& args, const Reply& reply) {
  auto message = args.text("message");
  if (!message) return reply(std::move(message).take_error());
  std::optional<std::string> title, kind, buttons, ok_label, cancel_label;
  // Each key is paired with the variable it fills, and the first one of the wrong type ends the
  // call before a dialog exists.
  for (auto [key, out] : {std::pair{"title", &title},
                          {"kind", &kind},
                          {"buttons", &buttons},
                          {"okButtonLabel", &ok_label},
                          {"cancelButtonLabel", &cancel_label}}) {
    auto value = args.optional_text(key);
    if (!value) return reply(std::move(value).take_error());
    *out = std::move(*value);
  }
  // A cancel label alone is enough to get a Cancel button, even when `buttons` does not ask for
  // one.
  bool with_cancel = buttons == "OkCancel" || cancel_label;
  // The text goes in as plain text, never as markup.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(kind), with_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
                                             "%s", message->c_str());
  if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  for (auto [response, label] : {std::pair{GTK_RESPONSE_OK, &ok_label}, {GTK_RESPONSE_CANCEL, &cancel_label}}) {
    // Null when the dialog has no such button, as for Cancel in a box with OK alone.
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    if (button && *label) gtk_button_set_label(GTK_BUTTON(button), (*label)->c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* answer = static_cast<Reply*>(data);
                     // Closing the box by its title bar or Escape sends a response other than OK,
                     // so it answers false like Cancel.
                     run_on_main_guarded([&] { (*answer)(Json(response == GTK_RESPONSE_OK)); });
                     delete answer;
                     // A GtkDialog stays open after a response unless it is destroyed.
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   new Reply(reply));
  gtk_widget_show(dialog);
}

}  // namespace pelkin
