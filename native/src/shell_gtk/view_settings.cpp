/*
 * Switches off WebKit's throttling of DOM timers in hidden pages, finding the feature by its
 * identifier among all those WebKit lists.
 */
#include "view_settings.h"

#include <string_view>

namespace pelkin {

void apply_view_settings(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    // If WebKit lists no such identifier, the settings stay unchanged.
    if (std::string_view(webkit_feature_get_identifier(feature)) == "HiddenPageDOMTimerThrottling")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

}  // namespace pelkin
