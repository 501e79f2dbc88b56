/*
 * Shows web pages through WebKitGTK, each view in a GTK window of its own, and reports what the
 * page does to an IWebViewEvents owner. StartWebEngine must succeed first, unless a factory is
 * set: it makes the one context the views share, registers the bridge scheme and hooks followHosts
 * into the GTK loop. From then on each turn calls follow on the live views, which brings window
 * place and visibility in line with the host. WebKit's signals arrive in static handlers. Those
 * that need an answer ask the owner at once, the rest are queued with later and dropped if the
 * view has gone.
 */
#include "platform/WebView.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "platform/GtkSystem.h"
#include "platform/MessageLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/TextCodec.h"

#if KORVATH_HAVE_WEBKIT
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

#include <set>
#endif

namespace {

// A function-local static is built on first use, so a factory can be set even while other statics
// are still being initialised.
TWebViewFactory& viewFactory() {
  static TWebViewFactory f;
  return f;
}

#if KORVATH_HAVE_WEBKIT

// One per process. A null context means the engine has not started, and that is what
// WebEngineStarted and CreateWebView test.
struct Engine {
  WebKitWebContext* context = nullptr;
  std::string bridgePrefix;  // "command:"
};

Engine& engine() {
  static Engine e;
  return e;
}

// Schemes are case-insensitive, so the address is lowered before it is compared with the already
// lowered prefix. With "command:", "Command:Open" matches, while "commander:x" does not, because
// the colon is part of the prefix.
bool isBridgeAddress(const char* uri) {
  return uri != nullptr && Utf8LowerAscii(uri).starts_with(engine().bridgePrefix);
}

// Building a std::string from null is undefined, and WebKit gives a null address for a view that
// has loaded nothing yet.
std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

class WebKitView;
// Borrowed pointers: the constructor adds a view and the destructor removes it, so followHosts can
// walk the set without owning anything.
std::set<WebKitView*>& liveViews() {
  static std::set<WebKitView*> views;
  return views;
}

class WebKitView final : public IWebView {
 public:
  WebKitView(IWebViewEvents& events, const TWebViewOptions& options) : events_(events), host_(options.Host) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Our own reference, on top of the one GTK holds for a top-level window. It keeps the pointer
    // valid until the destructor gives it back.
    g_object_ref_sink(window_);
    view_ = webkit_web_view_new_with_context(engine().context);
    // Pages open their pop-ups from scripts, as the pages of the platform expect.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_)),
                                                                  TRUE);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    if (host_ != nullptr) {
      gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
      gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
      gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), TRUE);
      gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_UTILITY);
      // Realizing creates the GdkWindow without showing it. transientForHost needs that window,
      // and gtk_widget_get_window gives null before this.
      gtk_widget_realize(window_);
      transientForHost();
      // Only a placeholder size: the first follow puts the window on its real rectangle.
      gtk_window_resize(GTK_WINDOW(window_), 1, 1);
    } else {
      gtk_window_set_title(GTK_WINDOW(window_), options.Title.c_str());
      // GTK takes -1 as "no default size", so sizes below 1 are raised to 1.
      gtk_window_set_default_size(GTK_WINDOW(window_), std::max(options.Width, 1), std::max(options.Height, 1));
      gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    }
    // Only the page widget is shown here. The window around it stays hidden until SetVisible(true)
    // leads follow to show it.
    gtk_widget_show(view_);
    // Each of these handlers gets this as its data, which is also the key by which the destructor
    // disconnects them.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    liveViews().insert(this);
  }

  // The order matters: first the loop and the queued calls lose sight of the view, then the
  // signals are cut, and only then are the widgets destroyed. Otherwise destroying them could call
  // handlers on an object that is half gone.
  ~WebKitView() override {
    liveViews().erase(this);
    *alive_ = false;
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    // Done here rather than through closePopup, which erases from popups_ and would upset this
    // walk.
    for (GtkWidget* popup : popups_) {
      g_signal_handlers_disconnect_by_data(popup, this);
      gtk_widget_destroy(popup);
      g_object_unref(popup);
    }
    // Destroying the window takes the page widget inside it along; the unref then returns the
    // reference taken in the constructor.
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }

  void Navigate(const std::string& url) override { webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str()); }

  // Returns before the script has run. With no callback given, its result and any script error are
  // dropped. The null world name means the page's own script world, so functions defined by the
  // page can be called.
  void RunScript(const std::string& script) override {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  std::string Url() const override { return text(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_))); }

  // Filling also drops the offset: (10, 20, 0, 300) sets fill_ and places the view at 0, 0, and
  // follow then replaces both sizes with the host's client size. Without a host the values are
  // stored but have no effect, as follow returns before using them.
  void SetHostRect(int32_t left, int32_t top, int32_t width, int32_t height) override {
    fill_ = width <= 0 || height <= 0;
    left_ = fill_ ? 0 : left;
    top_ = fill_ ? 0 : top;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    follow();
  }

  // Stores the wish only; follow decides whether the window may show now. A view wanted while its
  // host is minimised appears once the host is back.
  void SetVisible(bool visible) override {
    wanted_ = visible;
    follow();
  }

  // The owner's wish, not the state on screen: it stays true while a hidden or minimised host
  // keeps the window hidden.
  bool IsVisible() const override { return wanted_; }

  void SetTitle(const std::string& title) override { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }

  bool ScreenGeometry(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override {
    GdkWindow* w = gtk_widget_get_window(window_);
    if (w == nullptr || !gtk_widget_get_visible(window_)) return false;
    // Waits until the window system has handled the requests already sent, so a move just made by
    // follow is not still queued when the origin is read.
    gdk_display_sync(gdk_window_get_display(w));
    int ox = 0, oy = 0;
    gdk_window_get_origin(w, &ox, &oy);
    x = ox;
    y = oy;
    width = gdk_window_get_width(w);
    height = gdk_window_get_height(w);
    return true;
  }

  // Turns WebKit's asynchronous snapshot into a blocking call by running GLib here. Other signals
  // are delivered during the wait, so the owner can be asked WebBeforeBrowse or WebScriptDialog
  // before this returns.
  bool Snapshot(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    // On the heap: when the answer is late, the callback still comes and frees it.
    struct Wait {
      bool done = false, abandoned = false;
      cairo_surface_t* surface = nullptr;
    };
    auto* wait = new Wait;
    webkit_web_view_get_snapshot(
        WEBKIT_WEB_VIEW(view_), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          w->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          w->done = true;
          // Whoever comes last frees the Wait: Snapshot when the answer was in time, this callback
          // when Snapshot has already given up. A late surface has no taker, so it is released
          // here too.
          if (w->abandoned) {
            if (w->surface != nullptr) cairo_surface_destroy(w->surface);
            delete w;
          }
        },
        wait);
    // The answer comes from the web process; GLib runs until it is there (10 s at most).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The iteration does not block, since a blocking one could sleep past the deadline. When
    // nothing was pending, a pause of 1 ms keeps the loop from spinning.
    while (!wait->done && std::chrono::steady_clock::now() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    if (!wait->done) {
      wait->abandoned = true;
      return false;
    }
    cairo_surface_t* image = wait->surface;
    delete wait;
    if (image == nullptr) return false;
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(image);
    // Only this layout is a native 32-bit word with alpha on top, as the caller expects, so words
    // can be copied unchanged. Cairo keeps the colours premultiplied by alpha, and they stay so.
    bool ok = cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE &&
              cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
    if (ok) {
      width = cairo_image_surface_get_width(image);
      height = cairo_image_surface_get_height(image);
      const int stride = cairo_image_surface_get_stride(image);
      const unsigned char* data = cairo_image_surface_get_data(image);
      pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      // Rows start stride bytes apart, which may be more than width * 4, while the output is
      // packed. With width 10 and stride 48, row 2 is read from byte 96 and written from pixel 20.
      for (int32_t row = 0; row < height; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        std::copy(src, src + width, pixels.begin() + static_cast<ptrdiff_t>(row) * width);
      }
    }
    cairo_surface_destroy(image);
    return ok;
  }

  void SetOnCloseRequest(std::function<void()> handler) override { onClose_ = std::move(handler); }

  int32_t Popups() const override { return static_cast<int32_t>(popups_.size()); }

  std::vector<std::pair<int32_t, int32_t>> PopupSizes() const override {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (GtkWidget* popup : popups_) {
      int w = 0, h = 0;
      gtk_window_get_size(GTK_WINDOW(popup), &w, &h);
      sizes.emplace_back(w, h);
    }
    return sizes;
  }

  // Every turn of the loop: the overlay keeps to its host's place and state.
  void follow() {
    // An ordinary window is placed by the user and the window manager, so only its visibility is
    // kept in step.
    if (host_ == nullptr) {
      if (wanted_ != gtk_widget_get_visible(window_)) wanted_ ? gtk_widget_show(window_) : gtk_widget_hide(window_);
      return;
    }
    // Measured again on each call, so a filling view grows and shrinks with its host.
    if (fill_) {
      width_ = std::max(host_->ClientWidth(), 1);
      height_ = std::max(host_->ClientHeight(), 1);
    }
    const bool hostShown = host_->IsVisible() && !host_->IsMinimized();
    const bool show = wanted_ && hostShown;
    int32_t hx = 0, hy = 0;
    host_->GetPosition(hx, hy);
    const int32_t x = hx + left_, y = hy + top_;
    // Runs every turn, so the window system is asked only when something changed. A host at 100,
    // 50 with an offset of 10, 20 gives 110, 70, and nothing more is sent until one of the four
    // values differs. This comes before showing, so a view does not first appear at its old place.
    if (x != placedX_ || y != placedY_ || width_ != placedW_ || height_ != placedH_) {
      placedX_ = x;
      placedY_ = y;
      placedW_ = width_;
      placedH_ = height_;
      gtk_window_move(GTK_WINDOW(window_), x, y);
      gtk_window_resize(GTK_WINDOW(window_), width_, height_);
    }
    if (show != static_cast<bool>(gtk_widget_get_visible(window_))) show ? gtk_widget_show(window_) : gtk_widget_hide(window_);
  }

 private:
  // Tells the window manager that the view belongs to the host's window, so that it stays above
  // it. This works on X11 only; elsewhere, or when SDL gives no window, the view simply goes
  // without the link.
  void transientForHost() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to know its layout, and the query fails unless it
    // is filled in first.
    SDL_VERSION(&info.version);
    if (host_->Handle() == nullptr || SDL_GetWindowWMInfo(host_->Handle(), &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
      return;
    GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
    if (foreign == nullptr) return;
    gdk_window_set_transient_for(gtk_widget_get_window(window_), foreign);
    // Frees only GDK's wrapper; the X window itself belongs to SDL.
    g_object_unref(foreign);
  }

  // Owner code that may open boxes runs from the client's loop, not inside GLib's signal.
  template <class F>
  void later(F call) {
    // The queued call holds a bare self, so it must not run once the view is gone. The weak
    // pointer finds the flag freed or false then, and the call is dropped. The locked copy keeps
    // the flag valid even if the call itself deletes the view.
    std::weak_ptr<bool> alive = alive_;
    PostCallTo(0, [alive, call = std::move(call)] {
      if (auto a = alive.lock(); a && *a) call();
    });
  }

  // TRUE tells WebKit that the decision was settled here with use or ignore; FALSE leaves it to
  // WebKit's default. A bridge navigation in this view passes through twice: first as a navigation
  // action, which is let through, then as a response, which names the frame and is refused.
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (isBridgeAddress(uri)) {
          if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            // Let it reach the bridge scheme: its answer's policy tells whose frame asked.
            webkit_policy_decision_use(decision);
            return TRUE;
          }
          // A new-window request would get no response step in this view, so it is reported right
          // away and as not from the main frame. The strings are copies because the call runs
          // after WebKit's request may be gone.
          const std::string url = text(uri), page = text(webkit_web_view_get_uri(view));
          webkit_policy_decision_ignore(decision);
          self->later([self, url, page] { self->events_.WebBridgeCall(url, false, page); });
          return TRUE;
        }
        // Asked directly, not through later: WebKit needs the answer before this handler returns.
        if (self->events_.WebBeforeBrowse(text(uri))) {
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        return FALSE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (!isBridgeAddress(uri)) return FALSE;
        const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(response);
        const std::string url = text(uri), page = text(webkit_web_view_get_uri(view));
        // Refusing the response keeps the page in place; accepting it would replace the page with
        // the empty answer.
        webkit_policy_decision_ignore(decision);
        self->later([self, url, mainFrame, page] { self->events_.WebBridgeCall(url, mainFrame, page); });
        return TRUE;
      }
      default: return FALSE;
    }
  }

  // The earlier stages of a load are skipped. WebKit also reports a failed load as finished, so
  // the owner can get WebLoadEnd after WebLoadError.
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* self = static_cast<WebKitView*>(data);
    const std::string url = text(webkit_web_view_get_uri(view));
    self->later([self, url] { self->events_.WebLoadEnd(url); });
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    // Refusing a navigation, as onDecidePolicy does, can end up here as a policy interruption, so
    // it is marked as cancelled and not as a broken load.
    const bool cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    // The code counts within the error's own domain, which is not passed on, so equal numbers can
    // mean different errors. The message is copied because WebKit owns the error.
    const int code = error != nullptr ? error->code : 0;
    // The engine's own words are English; the owner decides what the user sees.
    const std::string message = error != nullptr ? text(error->message) : std::string();
    (void)uri;
    self->later([self, code, message, cancelled] { self->events_.WebLoadError(code, message, cancelled); });
    // No error page of the engine's own: the owner tells the user, and that page's load
    // would replace whatever the owner loads next.
    return TRUE;
  }

  // Answers window.open and the like with a new web view, into which WebKit loads the address
  // itself. The owner is asked directly because the size is needed now; it starts from the
  // opener's current size.
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    int32_t width = gtk_widget_get_allocated_width(GTK_WIDGET(view));
    int32_t height = gtk_widget_get_allocated_height(GTK_WIDGET(view));
    self->events_.WebBeforePopup(text(uri), width, height);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Our own reference, given back by closePopup or the destructor.
    g_object_ref_sink(window);
    // WebKit requires the view returned from "create" to be related to the one that asked.
    GtkWidget* popup = webkit_web_view_new_with_related_view(view);
    gtk_container_add(GTK_CONTAINER(window), popup);
    gtk_window_set_default_size(GTK_WINDOW(window), std::max(width, 1), std::max(height, 1));
    gtk_widget_show(popup);
    self->popups_.push_back(window);
    // The window stays hidden until WebKit says the pop-up is ready. The handler takes no data, so
    // it does not depend on this view.
    g_signal_connect(popup, "ready-to-show", G_CALLBACK(+[](WebKitWebView* v, gpointer) {
                       gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(v)));
                     }),
                     nullptr);
    g_signal_connect(popup, "close", G_CALLBACK(onPopupClose), self);
    // A pop-up's own bridge calls are never a main frame of this view.
    g_signal_connect(popup, "decide-policy", G_CALLBACK(onPopupPolicy), self);
    // closePopup has already destroyed the window, so TRUE stops GTK from destroying it again.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer d) -> gboolean {
                       static_cast<WebKitView*>(d)->closePopup(w);
                       return TRUE;
                     }),
                     self);
    return popup;
  }

  // Reports bridge calls at the navigation step already, since the frame does not matter here:
  // mainFrame is false in any case. The page address is the pop-up's, not its opener's. Other
  // navigations go ahead without WebBeforeBrowse.
  static gboolean onPopupPolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!isBridgeAddress(uri)) return FALSE;
    auto* self = static_cast<WebKitView*>(data);
    const std::string url = text(uri), page = text(webkit_web_view_get_uri(view));
    webkit_policy_decision_ignore(decision);
    self->later([self, url, page] { self->events_.WebBridgeCall(url, false, page); });
    return TRUE;
  }

  static void onPopupClose(WebKitWebView* popup, gpointer data) {
    static_cast<WebKitView*>(data)->closePopup(gtk_widget_get_toplevel(GTK_WIDGET(popup)));
  }

  // Reached both when the page closes itself and when the user closes the window. Taking the
  // window off the list first makes a second call for it return at once, so it is released once
  // only.
  void closePopup(GtkWidget* window) {
    auto it = std::find(popups_.begin(), popups_.end(), window);
    if (it == popups_.end()) return;
    popups_.erase(it);
    GtkWidget* popup = gtk_bin_get_child(GTK_BIN(window));
    if (popup != nullptr) g_signal_handlers_disconnect_by_data(popup, this);
    g_signal_handlers_disconnect_by_data(window, this);
    gtk_widget_destroy(window);
    g_object_unref(window);
  }

  // The script waits for this answer, so the owner is asked directly. Nothing here sets a confirm
  // or prompt result, so a dialog the owner handles goes back with WebKit's defaults.
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    return self->events_.WebScriptDialog(text(webkit_script_dialog_get_message(dialog))) ? TRUE : FALSE;
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    if (self->onClose_) self->later([self] {
        // Checked again because the owner may have cleared the handler while the call was queued.
        if (self->onClose_) self->onClose_();
      });
    return TRUE;  // the owner closes it
  }

  // Borrowed, like host_: both are used until the view is destroyed, so they must outlive it.
  IWebViewEvents& events_;
  PlatformWindow* host_;
  GtkWidget* window_ = nullptr;
  // Held by window_ as its child; no reference of our own is taken.
  GtkWidget* view_ = nullptr;
  std::vector<GtkWidget*> popups_;
  // True while the view lives; later hands out weak pointers to it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::function<void()> onClose_;
  TGtkWaitCap waitCap_;
  // What the owner asked for with SetVisible.
  bool wanted_ = false;
  bool fill_ = false;
  int32_t left_ = 0, top_ = 0, width_ = 1, height_ = 1;
  // The place last sent to the window system. The starting values match no real rectangle, as
  // sizes are at least 1, so the first follow with a host always places the window.
  int32_t placedX_ = INT32_MIN, placedY_ = INT32_MIN, placedW_ = 0, placedH_ = 0;
};

void followHosts() {
  // A copy: nothing here frees a view, but stay safe if a later change does.
  const std::set<WebKitView*> views = liveViews();
  // Looked up in the live set before use, so a view removed earlier in the walk is skipped without
  // being touched.
  for (WebKitView* v : views)
    if (liveViews().contains(v)) v->follow();
}

#endif

}  // namespace

// Once started, later calls return true and ignore their settings. The prefix and the scheme are
// in place before this returns, so views made afterwards can rely on them.
bool StartWebEngine(const TWebEngineSettings& settings, std::string& error) {
#if KORVATH_HAVE_WEBKIT
  Engine& e = engine();
  if (e.context != nullptr) return true;
  if (!GtkStarted()) {
    error = "GTK is not started";
    return false;
  }
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-cache-directory", settings.CacheFolder.c_str(), "base-data-directory", settings.CacheFolder.c_str(), nullptr);
  e.context = webkit_web_context_new_with_website_data_manager(data);
  // The context keeps its own reference to the data manager.
  g_object_unref(data);
  const char* languages[] = {settings.Language.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(e.context, languages);
  e.bridgePrefix = Utf8LowerAscii(settings.BridgeScheme) + ":";
  // Bridge addresses end here: an empty answer, whose policy decision the view refuses.
  webkit_web_context_register_uri_scheme(
      e.context, settings.BridgeScheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer) {
        // An answer has to be sent even though it is empty: without one there would be no response
        // step in onDecidePolicy, and the owner would not hear the call.
        GInputStream* empty = g_memory_input_stream_new();
        webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
        g_object_unref(empty);
      },
      nullptr, nullptr);
  SetGtkTurnHook(followHosts);
  return true;
#else
  (void)settings;
  error = "built without WebKitGTK";
  return false;
#endif
}

// The macro is used as a value here, so the build must define it even when the engine is left out.
bool WebEngineBuiltIn() { return KORVATH_HAVE_WEBKIT != 0; }

bool WebEngineStarted() {
#if KORVATH_HAVE_WEBKIT
  return engine().context != nullptr;
#else
  return false;
#endif
}

// A set factory wins even while the engine runs, and its result is passed on as it is.
std::unique_ptr<IWebView> CreateWebView(IWebViewEvents& events, const TWebViewOptions& options) {
  if (viewFactory()) return viewFactory()(events, options);
#if KORVATH_HAVE_WEBKIT
  if (engine().context != nullptr) return std::make_unique<WebKitView>(events, options);
#else
  (void)events;
  (void)options;
#endif
  return nullptr;
}

// Only views made from now on are affected; existing ones stay as they are.
void SetWebViewFactory(TWebViewFactory factory) { viewFactory() = std::move(factory); }

// Tests what CreateWebView tests, but a factory may still return null.
bool WebViewsAvailable() { return static_cast<bool>(viewFactory()) || WebEngineStarted(); }
