// The configuration cache write failed at each of its file operations (ENOSPC, EIO, EACCES): the
// cache left on disk is the old one or the new one, whole, and the error is logged once.
#include "config/config_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/faulty_file_system_calls.h"
#include "platform/files.h"
#include "platform/platform_test_util.h"
#include "platform/service_slot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

TEST(ConfigCacheFaultsTest, AFailedCacheWriteKeepsAWholeCacheAndIsLoggedOnce) {
  platform_test::TempDir dir;
  auto files = std::make_shared<platform::Files>(dir.path(), PI_SOURCE_DIR "/assets");
  platform::ScopedService<platform::Files> filesSlot(files);
  auto world = std::make_unique<engine::World>();
  ConfigManager* manager = world->CreateObject("ConfigManager")->AddComponent<ConfigManager>();
  const std::string oldText = "panel A\n";
  const std::string newText = "panel B\n";
  auto cached = [&] { return ConfigManager::Decrypt(files->ReadData(manager->CacheFileName())); };
  int injected = 0;
  for (int error : {ENOSPC, EIO, EACCES}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(std::strerror(error)) + ", call " + std::to_string(n));
      manager->SaveToCache(oldText);
      ASSERT_EQ(cached(), oldText);
      std::string failed;
      {
        platform_test::FaultyFileSystemCalls faults;
        faults.FailAt(n, error);
        engine::LogCapture capture;
        EXPECT_NO_THROW(manager->SaveToCache(newText));
        failed = faults.Failed();
        if (failed.empty()) break;
        int reports = 0;
        for (const auto& line : capture.Lines())
          if (line.text.find(std::strerror(error)) != std::string::npos) ++reports;
        // A directory sync only hardens the rename that already happened.
        EXPECT_EQ(reports, failed == "directory sync" ? 0 : 1) << failed;
      }
      ++injected;
      std::string onDisk = cached();
      EXPECT_TRUE(onDisk == oldText || onDisk == newText) << failed;
      EXPECT_TRUE(manager->TryLoadingFromCache()) << failed;
    }
  }
  std::cout << "configuration cache write: " << injected << " faults injected\n";
  EXPECT_GT(injected, 0);
}

}  // namespace
