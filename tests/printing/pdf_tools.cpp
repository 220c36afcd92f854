/*
 * Runs the poppler command-line tools on a finished PDF and turns what they print into strings,
 * word boxes and pixels that tests can compare. The text helpers build a shell command with the
 * path quoted, run it through one pipe reader and pick their values out of its output. Page
 * rendering goes through a temporary PPM file beside the PDF instead. Errors are not thrown: a
 * tool that fails typically shows up as an empty string, list or image, so callers should check
 * for content they expect.
 */
#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orva::test {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orva-print-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the path is taken from the pattern
  // only afterwards.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports file system errors there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string quoted(const std::string& path) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // The exit status is dropped; callers see only what the command printed.
  pclose(pipe);
  return out;
}

std::string pdf_info(const std::string& pdf, const std::string& field) {
  std::istringstream lines(command_output("pdfinfo " + quoted(pdf) + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    // Matches only at the start of a line and with the colon, so "Page" does not pick up the
    // "Pages:" line.
    if (line.rfind(field + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(' ', field.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

std::string pdf_text(const std::string& pdf, int page) {
  // Page 3 gives " -f 3 -l 3", a range of one page; 0 gives no range.
  const std::string pages = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return command_output("pdftotext" + pages + " " + quoted(pdf) + " - 2>/dev/null");
}

std::string pdf_fonts(const std::string& pdf) { return command_output("pdffonts " + quoted(pdf) + " 2>/dev/null"); }

std::vector<WordBox> pdf_words(const std::string& pdf) {
  const std::string html = command_output("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  std::vector<WordBox> words;
  size_t at = 0;
  while ((at = html.find("<word ", at)) != std::string::npos) {
    WordBox w;
    const size_t close = html.find('>', at);
    const size_t end = html.find("</word>", close);
    // A search that starts at npos finds nothing, so checking both results after the two searches
    // is enough.
    if (close == std::string::npos || end == std::string::npos) break;
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.x_min, &w.y_min,
                &w.x_max, &w.y_max);
    // The text is taken as it stands in the HTML, so entities such as &amp; stay encoded.
    w.word = html.substr(close + 1, end - close - 1);
    words.push_back(w);
    at = end;
  }
  return words;
}

uint32_t PageImage::at(int x, int y) const {
  // Real pixels never exceed 0xFFFFFF, so a point off the page equals no colour, not even white.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const size_t i = (size_t(y) * width + x) * 3;
  return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

PageImage render_page(const std::string& pdf, int page, int dpi) {
  PageImage image;
  const std::string out = pdf + ".page";
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -singlefile " + quoted(pdf) + " " + quoted(out) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return image;
  std::ifstream in(out + ".ppm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> image.width >> image.height >> max;
  // Exactly one whitespace byte separates the header from the pixels; leaving it unread would
  // shift every channel by one.
  in.get();
  if (magic != "P6" || max != 255) return PageImage{};
  image.rgb.resize(size_t(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  std::filesystem::remove(out + ".ppm");
  return image;
}

}  // namespace orva::test
