/*
 * Runs the GTK side of the program: windows with WebKit views, the messages between pages and
 * native code, and the main loop. A page's call arrives in `page_message`, is checked against the
 * invoke key and goes to `on_call_`; its reply may come from another thread and is sent back on
 * the main thread. Events travel the other way, through `deliver`, to the listeners in the event
 * hub. The window map and WebKit objects are used on the main thread, so work from elsewhere is
 * posted there. `run` must follow construction, which already creates the windows and starts
 * loading their pages.
 */
#include "gtk_shell.h"

#include <glib-unix.h>
#include <libnotify/notify.h>
#include <openssl/rand.h>

#include "base/fatal.h"
#include "lib/window_state_file.h"
#include "lib/shell/navigation.h"
#include "bridge_script.h"
#include "downloads.h"
#include "main_thread.h"
#include "navigation_policy.h"
#include "plugin_scripts.h"
#include "renderer_choice.h"
#include "shell_plugins.h"
#include "view_settings.h"
#include "web_process_watch.h"

namespace pelkin {

namespace {

std::string random_key() {
  unsigned char bytes[24];
  if (RAND_bytes(bytes, sizeof bytes) != 1) fatal("no random bytes for the invoke key");
  static const char* hex = "0123456789abcdef";
  std::string key;
  // Two digits a byte, high half first: 0xa7 adds "a7", so 24 bytes give 48 characters.
  for (unsigned char b : bytes) key += hex[b >> 4], key += hex[b & 15];
  return key;
}

// One page call's way back: WebKit objects of the main thread, used and released there only.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  GObjectPtr<JSCContext> js;
  // Matches the `webkit_script_message_reply_ref` in `page_message`; the script context is
  // released by its own member.
  ~PendingAnswer() { webkit_script_message_reply_unref(reply); }
};

// The answer's JSON text, written around the value's own text so the value is not copied.
std::string envelope(const Outcome& outcome) {
  // The `ok` member is what `answerOf` in the bridge script tests to resolve or reject the page's
  // promise.
  if (outcome) return "{\"ok\":true,\"value\":" + to_text(*outcome) + "}";
  return "{\"ok\":false,\"error\":" + to_text(Json(outcome.error())) + "}";
}

std::string user_dir(const char* base) {
  // The returned string is a copy, made before `dir` is freed at the end of the scope.
  g_autofree char* dir = g_build_filename(base, "pelkin", nullptr);
  return dir;
}

}  // namespace

GtkShell::GtkShell(const CompiledContext& context, EventHub& events, const MediaFiles& media, ShellOptions options,
                   PageCallSink on_call)
    : context_(context),
      events_(events),
      media_(media),
      options_(options),
      on_call_(std::move(on_call)),
      invoke_key_(random_key()),
      window_state_(window_state_path(context.config.identifier)) {
  // One persistent context for both windows: local storage is shared and kept.
  std::string data = user_dir(g_get_user_data_dir()), cache = user_dir(g_get_user_cache_dir());
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  web_context_ = GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitWebContext* ctx = web_context_.get();
  // The scheme and the download handler are set up before `create_windows`, which starts loading
  // pages as it makes the views.
  webkit_web_context_register_uri_scheme(ctx, "pelkin", serve, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(ctx), "pelkin");
  save_page_downloads(ctx, &download_notice_);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(ctx, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session,
                                                              gpointer self) {
      WebKitApplicationInfo* info = webkit_application_info_new();
      webkit_application_info_set_name(info, "pelkin");
      webkit_application_info_set_version(info, 0, 4, 0);
      webkit_automation_session_set_application_info(session, info);
      webkit_application_info_unref(info);
      g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) {
        auto* shell = static_cast<GtkShell*>(self);
        // A driver is given a window that already exists: the login window while it is open,
        // otherwise the main one, and null when neither is there.
        for (const char* label : {"login", "main"}) {
          auto it = shell->windows_.find(label);
          if (it != shell->windows_.end()) return it->second->view();
        }
        return static_cast<WebKitWebView*>(nullptr);
      }), self);
    }), this);
  }
  create_windows();
}

GtkShell::~GtkShell() {
  auto windows = std::move(windows_);  // destroying them must not reach back into the map
  windows.clear();
}

void GtkShell::create_windows() {
  for (const auto& spec : context_.config.windows) {
    WebKitWebView* view = create_view(spec.label);
    auto window = std::make_unique<GtkShellWindow>(*this, spec, view, context_.icon);
    // Saved state is applied before `show`, so that the window does not first appear in its
    // configured place and then jump.
    window_state_.restore(*window, kStateAll);
    if (spec.visible) {
      (void)window->show();
      // The map request goes out now, not after the hidden window and the setup hook are made.
      gdk_display_flush(gdk_display_get_default());
    }
    std::string url = std::string(kOwnOrigin) + "/" + spec.url;
    webkit_web_view_load_uri(view, url.c_str());
    windows_.emplace(spec.label, std::move(window));
  }
}

// The scripts and the message handler go into the content manager first, because the view is given
// it at construction and a page must find the bridge when its document starts. The caller receives
// a view not yet placed in a window.
WebKitWebView* GtkShell::create_view(const std::string& label) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The bridge, with its key, reaches only the program's own pages.
  const std::string own_pages = std::string(kOwnOrigin) + "/*";
  const char* const allow[] = {own_pages.c_str(), nullptr};
  for (const std::string& source : {bridge_script(label, context_.config.platform, invoke_key_),
                                    std::string(plugin_scripts())}) {
    // Top frame only: a frame embedded in one of the program's pages gets no bridge.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
  }
  // The name must match `messageHandlers.pelkin` in the bridge script and the detail of the signal
  // connected below. The variant with a reply makes the page's `postMessage` return the promise
  // that `invoke` waits on.
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "pelkin", nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                            "user-content-manager", ucm, "is-controlled-by-automation",
                                            gboolean(options_.automation), nullptr));
  g_object_unref(ucm);  // the view holds it
  keep_on_own_pages(view);
  apply_view_settings(view);
  apply_drawing(view, allow);
  watch_web_process(view, label);

  // Each binding is a heap object of its own, so the pointer given to the signals stays valid when
  // `bindings_` grows.
  auto& binding = *bindings_.emplace_back(new ViewBinding{this, label, view});
  g_signal_connect(ucm, "script-message-with-reply-received::pelkin",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer data) {
                     auto* b = static_cast<ViewBinding*>(data);
                     run_on_main_guarded([&] { b->shell->page_message(b->label, b->view, message, reply); });
                     // TRUE tells WebKit that the message is handled, though the reply may follow
                     // long after this returns; `page_message` takes a reference to it for that
                     // reason.
                     return TRUE;
                   }),
                   &binding);
  // A page that loads again has dropped its listeners.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     auto* b = static_cast<ViewBinding*>(data);
                     // Done at commit, when the new page replaces the old one. Its handler ids
                     // start again from 1, so a listener left from the old page could otherwise
                     // reach an unrelated handler with the same number.
                     if (event == WEBKIT_LOAD_COMMITTED) b->shell->events_.forget_window(b->label);
                   }),
                   &binding);

  // The page (or WebDriver) closing itself ends its window.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(v)); GTK_IS_WINDOW(top)) gtk_widget_destroy(top);
  }), nullptr);
  return view;
}

// Turns one page message into a `PageCall`. The reply object is made before the message is parsed,
// so a malformed message is answered too and the page's promise does not hang.
void GtkShell::page_message(const std::string& label, WebKitWebView* view, JSCValue* message,
                            WebKitScriptMessageReply* reply) {
  // Held by the answer alone, and freed where it is sent: the last reference to the script
  // context must never drop on the worker that ran the command, or the JavaScript engine
  // is torn down off the main thread.
  auto* pending = new PendingAnswer{webkit_script_message_reply_ref(reply),
                                    GObjectPtr<JSCContext>::ref(jsc_value_get_context(message))};
  Reply answer([pending](Outcome outcome) {  // a Reply runs its sink exactly once
    // The outcome is turned into text on the thread that answers, which leaves the main thread
    // only the wrapping and sending of a finished string.
    auto send = [pending, text = envelope(outcome)] {
      // A text, parsed by the page: a converted object would lose its key order.
      JSCValue* value = jsc_value_new_string(pending->js.get(), text.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
      delete pending;
    };
    // An answer given on the main thread is sent at once; one from a worker waits for the main
    // loop.
    if (on_main_thread()) send();
    else post_to_main(send);
  });

  // The bridge script sends the call as one JSON text, its arguments one level inside.
  g_autofree char* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  // A message that is not a string becomes an empty text, which fails to parse and takes the
  // refusal below.
  auto parsed = parse_json(text ? text : "", kMaxJsonDepth + 1);
  // The order matters: the object test comes before the members are looked up, and the string
  // tests before `get` reads the key.
  if (!parsed || !parsed->is_object() || !(*parsed)["key"].is_string() || !(*parsed)["cmd"].is_string() ||
      (*parsed)["key"].get<std::string>() != invoke_key_) {
    answer(fail("invalid invoke key"));
    return;
  }
  const char* uri = webkit_web_view_get_uri(view);
  PageCall call;
  call.window = label;
  call.command = (*parsed)["cmd"].get<std::string>();
  // A call without arguments gets an empty object, so commands see the same shape either way.
  call.args = (*parsed).contains("args") ? std::move((*parsed)["args"]) : Json::object();
  // Judged by the address the view shows now, not by anything in the message; a view without an
  // address counts as not local.
  call.local_origin = uri && is_own_page(uri);
  on_call_(std::move(call), answer);
}

void GtkShell::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  run_on_main_guarded([&] {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Media requests are answered by the media store; the remaining paths are looked up among the
    // built-in assets.
    if (path && (std::string_view(path) == "/media/" || std::string_view(path) == "/media")) {
      shell->media_.serve(request);
      return;
    }
    ServedAsset asset = serve_asset(*shell->context_.assets, path ? path : "");
    // The stream reads the store's bytes and holds them until WebKit is done; nothing is copied.
    const std::string& text = *asset.bytes;
    GBytes* bytes = g_bytes_new_with_free_func(text.data(), text.size(), +[](gpointer held) {
      delete static_cast<AssetBytes*>(held);
    }, new AssetBytes(std::move(asset.bytes)));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(text.size()));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, asset.content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request, response and stream hold references of their own to what they still need, so
    // the local ones can go now.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  });
}

std::vector<Command> GtkShell::plugin_commands() { return gtk_plugin_commands(*this); }

// Blocks in the main loop until `exit` ends it, then writes the window state and returns the
// status. A failure to write does not change that status.
int GtkShell::run(std::function<void()> on_ready) {
  running_ = true;
  // Ended by the session or a terminal, the program quits the usual way, so
  // that window state is written and the children it started are ended.
  std::vector<guint> watches;
  // GLib runs these callbacks from the main loop, not inside the signal handler, so they may lock,
  // allocate and call GTK.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    watches.push_back(g_unix_signal_add_full(
        G_PRIORITY_DEFAULT, signal,
        +[](gpointer data) {
          auto [shell, number] = *static_cast<std::pair<GtkShell*, int>*>(data);
          // The shell convention for a program ended by a signal: SIGINT (2) gives 130 and SIGTERM
          // (15) gives 143.
          shell->exit(128 + number);
          // The source has to stay in place, since its id is removed after the loop ends.
          return gboolean(G_SOURCE_CONTINUE);
        },
        new std::pair<GtkShell*, int>(this, signal),
        +[](gpointer data) { delete static_cast<std::pair<GtkShell*, int>*>(data); }));
  // Posted rather than called, so that `on_ready` runs inside the loop and an `exit` from it finds
  // a loop to quit.
  post_to_main(std::move(on_ready));
  gtk_main();
  running_ = false;
  for (guint watch : watches) g_source_remove(watch);
  (void)save_window_state(kStateAll);
  return exit_status_;
}

// The pointer is borrowed and ends with the window, so it should be looked up again after any step
// that may run the main loop.
Window* GtkShell::window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

void GtkShell::run_on_main(const std::function<void()>& work) { run_on_main_and_wait(work); }

void GtkShell::emit(std::string_view event, const Json& payload) { emit_to({}, event, payload); }

void GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  // The label, event and payload are copied into the closure, because the caller's views may be
  // gone by the time the main loop runs it.
  post_to_main([this, label = std::string(label), event = std::string(event), payload] {
    deliver(label, event, payload);
  });
}

// Main thread only, as it reads the window map and calls WebKit. The payload is serialised once
// for all listeners and parsed in the page for each of them.
void GtkShell::deliver(std::string_view window, std::string_view event, const Json& payload) {
  std::string text = to_text(payload);
  for (const auto& listener : events_.listeners(event, window)) {
    auto it = windows_.find(listener.window);
    // A listener can name a window that is no longer in the map; it is passed over.
    if (it == windows_.end()) continue;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    // Sent as a double, the type of a JavaScript number, so the page finds the id under the same
    // key in its Map.
    g_variant_dict_insert(&args, "id", "d", double(listener.id));
    g_variant_dict_insert(&args, "event", "s", listener.event.c_str());
    g_variant_dict_insert(&args, "payload", "s", text.c_str());
    // WebKit neither takes nor sinks the arguments: ours to release.
    GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&args));
    // Data travels as arguments; no script text is built from it.
    webkit_web_view_call_async_javascript_function(
        it->second->view(), "window.__PELKIN_SHELL__.deliver(id, event, payload);", -1, arguments,
        nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          // The finish call hands over the result or the error, and both are freed unread: an
          // event is sent without waiting for the page to take it.
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value) g_object_unref(value);
          if (error) g_error_free(error);
        },
        nullptr);
    g_variant_unref(arguments);
  }
}

Status GtkShell::notify(const std::string& title, const std::string& body) {
  Status status = done();
  // The closure may capture `status` and the strings by reference because this call waits until it
  // has run.
  run_on_main_and_wait([&] {
    if (!notify_is_initted() && !notify_init("Pelkin")) {
      status = fail("notification service unavailable");
      return;
    }
    // Notification servers read markup in the body.
    g_autofree char* escaped = g_markup_escape_text(body.c_str(), -1);
    NotifyNotification* n = notify_notification_new(title.c_str(), escaped, nullptr);
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      // The error's text is copied into the status before the error is freed.
      status = fail(error ? error->message : "notification not shown");
      if (error) g_error_free(error);
    }
    g_object_unref(n);
  });
  return status;
}

// Posted even from the main thread, so code that asks for the exit, such as `window_destroyed`,
// finishes before the loop is told to quit. Outside the loop only the status is recorded.
void GtkShell::exit(int status) {
  post_to_main([this, status] {
    exit_status_ = status;
    if (running_) gtk_main_quit();
  });
}

void GtkShell::on_close_requested(std::function<void(Window&, CloseRequest&)> handler) {
  close_handler_ = std::move(handler);
}

// The handler's decision is read as soon as it returns, so a veto has to be set on the request
// within that call, not from later work.
bool GtkShell::close_requested(GtkShellWindow& window) {
  CloseRequest request;
  if (close_handler_) close_handler_(window, request);
  return request.prevented;
}

void GtkShell::window_destroyed(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // Kept in a local until the function returns: the entry is already out of the map when the
  // window is destroyed, and a `label` that belongs to the window stays valid for the calls below.
  // A second call for the same label finds no entry and does nothing.
  auto window = std::move(it->second);
  windows_.erase(it);
  events_.forget_window(label);
  // Closing the last window ends the program with status 0.
  if (windows_.empty()) exit(0);
}

void GtkShell::window_resized(GtkShellWindow& window, int width, int height) {
  // Delivered directly instead of through `emit_to`, since this runs on the main thread already.
  deliver(window.label(), "shell:resized", Json{{"width", width}, {"height", height}});
}

void GtkShell::window_changed(GtkShellWindow& window) { window_state_.record(window); }

Status GtkShell::save_window_state(std::uint32_t flags) {
  // Borrowed pointers, good for this call while the map keeps the windows.
  std::vector<GtkShellWindow*> live;
  for (auto& [label, window] : windows_) live.push_back(window.get());
  return window_state_.save(live, flags);
}

Status GtkShell::restore_window_state(const std::string& label, std::uint32_t flags) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return fail("window not found");
  window_state_.restore(*it->second, flags);
  return done();
}

Status GtkShell::register_shortcut(const std::string& accelerator, std::function<void(ShortcutState)> handler) {
  // A failed bind returns here, so the shortcut bound earlier, if there is one, stays in
  // `shortcut_`.
  shortcut_ = TRY(GlobalShortcut::bind(accelerator, std::move(handler)));
  return done();
}

Status GtkShell::create_tray(const TraySpec& spec, std::function<void(const TrayIconEvent&)> on_icon,
                             std::function<void(const std::string&)> on_menu) {
  TrayHandlers handlers{std::move(on_icon), std::move(on_menu)};
  // The tray icon is tried over StatusNotifierItem first and over XEmbed if that fails. The
  // handlers are passed without a move, because the second attempt needs them too.
  auto tray = create_sni_tray(spec, context_.icon, handlers);
  if (!tray) {
    auto xembed = create_xembed_tray(spec, context_.icon, handlers);
    // `tray` still holds the first failure here, so the message gives both reasons.
    if (!xembed) return fail(tray.error() + "; " + xembed.error());
    tray = std::move(xembed);
  }
  tray_ = std::move(*tray);
  return done();
}

Result<std::unique_ptr<ShellBackend>> make_gtk_shell(const CompiledContext& context, EventHub& events,
                                                     const MediaFiles& media, ShellOptions options,
                                                     PageCallSink on_call) {
  // Set before GTK starts, because GDK derives the default window class from the program name.
  g_set_prgname("pelkin");
  choose_renderer();
  // This form reports a missing display instead of ending the process, so the caller gets an
  // error. The shell is built after it, since its constructor creates windows at once.
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
  settle_motion();
  return std::unique_ptr<ShellBackend>(new GtkShell(context, events, media, options, std::move(on_call)));
}

}  // namespace pelkin
