/*
 * Lets a test write the configuration file, load it into a store and read it back after a save;
 * repeated loads refill the same store, so its earlier records carry over.
 */
#pragma once
// A fresh system folder with a halvane.dat of the test's own text.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "common/config/config_file.h"
#include "common/config/config_store.h"
#include "platform/win/tests/temp_root.h"

class ConfigTest : public ::testing::Test {
 protected:
  void WriteConfig(std::string_view text) {
    // The temporary stream closes at the end of this statement, before the store opens the file.
    std::ofstream(dvr::config::ConfigFilePath(), std::ios::binary) << text;
  }
  std::string ReadConfig() const {
    std::ifstream in(dvr::config::ConfigFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A store loaded from `text`.
  dvr::config::CConfigStore& Load(std::string_view text) {
    WriteConfig(text);
    store.SetFilePath("halvane.dat");
    store.Load();
    return store;
  }
  const dvr::config::tagSYSTEM_CONFIG& System() const { return *store.GetSystemRecord(); }

  // Declared before the store, so it is set up first and removed last.
  TempRoot root;
  dvr::config::CConfigStore store;
};
