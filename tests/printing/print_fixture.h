// A runtime whose data folder is a fresh temporary folder, with no viewer,
// for print jobs checked by reading their documents back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/print_drawing.h"
#include "graphics/print_job.h"
#include "pdf_tools.h"
#include "shell/owned_runtime.h"

namespace orva::test {

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() {
    rt.files.folders.data_folder = (folder.path() / "data").string() + "/";
    rt.files.folders.display_name = "Test Game";
    rt.print.viewer.enabled = false;
  }

  std::filesystem::path printouts() const { return folder.path() / "data" / "Printouts"; }
  std::vector<std::filesystem::path> documents() const {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(printouts(), ignored)) found.push_back(entry.path());
    return found;
  }

  // Opens a job and a page.
  void begin_page() {
    ASSERT_TRUE(print_begin(rt));
    ASSERT_TRUE(print_page_begin(rt));
  }
  // Ends the page and the job; returns the document's path.
  std::string finish() {
    print_page_end(rt);
    print_end(rt);
    return rt.print.last_document;
  }

  ScratchFolder folder;
  std::unique_ptr<OwnedRuntime> holder = std::make_unique<OwnedRuntime>();
  Runtime& rt = *holder;
};

}  // namespace orva::test
