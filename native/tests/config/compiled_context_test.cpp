/*
 * Builds the context from an empty asset store and checks the window settings, version, updater
 * settings and icon that are compiled into the program, so none of them can come from the assets.
 */
#include "config/compiled_context.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

TEST(CompiledContext, WindowsAndIdentity) {
  AssetStore none({}, {});
  CompiledContext ctx = build_context(none);
  // Stops the test here on a wrong count, since the two references below index the list.
  ASSERT_EQ(ctx.config.windows.size(), 2u);
  const auto& login = ctx.config.windows[0];
  const auto& main = ctx.config.windows[1];
  EXPECT_EQ(login.label, "login");
  EXPECT_EQ(login.title, "Pelkin Login");
  EXPECT_TRUE(!login.resizable && login.min_width == 420 && login.max_width == 420 && login.min_height == 600 &&
              login.max_height == 600);
  EXPECT_TRUE(login.always_on_top && login.visible && !login.decorations && login.center);
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.resizable && main.min_width == 900 && main.min_height == 600 && !main.max_width);
  EXPECT_TRUE(!main.always_on_top && !main.visible && !main.decorations && main.center);
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(ctx.package.version, (SemVer{0, 4, 0, ""}));
  EXPECT_EQ(ctx.config.plugins["updater"]["endpoints"][0],
            "http://127.0.0.1:3005/api/update/check/{{target}}/{{arch}}/{{current_version}}");
  EXPECT_EQ(ctx.config.plugins["updater"]["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(ctx.icon.rgba.size(), 128u * 128u * 4u);
  EXPECT_EQ(ctx.icon.rgba[3], 0) << "corners are transparent";
  // Four bytes per pixel with alpha last: row 64, column 64 gives (64 * 128 + 64) * 4 + 3 = 33027.
  EXPECT_EQ(ctx.icon.rgba[(64 * 128 + 64) * 4 + 3], 255);
}

}  // namespace
}  // namespace pelkin
