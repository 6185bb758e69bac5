// POSIX only: the settings have nothing to set and succeed whatever the layout says.
#include <gtest/gtest.h>

#include "process_settings.h"

namespace lumenstack {
namespace {

TEST(ProcessSettingsOnPosix, BothSucceedAndDoNothing) {
  EXPECT_TRUE(applyProcessIdentity());
  installLayout layout;
  layout.bin = "/does-not-exist/bin";
  layout.lib = "/does-not-exist/lib";
  EXPECT_TRUE(configurePackageDLLSearch(layout));
}

}  // namespace
}  // namespace lumenstack
