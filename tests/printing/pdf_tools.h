// Reading printed documents back with poppler-utils (pdfinfo, pdftotext,
// pdftoppm, pdffonts), and a temporary data folder for the documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orva::test {

// A folder made with mkdtemp, removed with its contents at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The standard output of a command line (its arguments already quoted).
std::string command_output(const std::string& command);
// `path` quoted for the command line.
std::string quoted(const std::string& path);

// The value of a field of pdfinfo's report ("Pages", "Page size").
std::string pdf_info(const std::string& pdf, const std::string& field);
// The text of one page (0: all pages), as pdftotext reads it.
std::string pdf_text(const std::string& pdf, int page = 0);
// The fonts pdffonts lists.
std::string pdf_fonts(const std::string& pdf);

struct WordBox {
  std::string word;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the top-left
};
std::vector<WordBox> pdf_words(const std::string& pdf);

// One page rendered at `dpi`.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const;  // 0xRRGGBB
};
PageImage render_page(const std::string& pdf, int page, int dpi);

}  // namespace orva::test
