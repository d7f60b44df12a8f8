// Makes the installed manual's HTML page from docs/manual.md at build time. cmark (Debian's
// package of the CommonMark reference converter) converts the Markdown; the pipe tables,
// which CommonMark has not, become HTML tables whose cells cmark converts one by one.
// Usage: hs_manual_html CMARK MANUAL.md OUT.html
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_cmark;  // the converter's path, from the command line

/// Ends the tool with a message.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "hs_manual_html: %s\n", what.c_str());
  std::exit(1);
}

/// The HTML cmark makes of markdown.
std::string Convert(const std::string& markdown) {
  char name[] = "/tmp/hs_manual_html.XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) Fail("no temporary file");
  if (::write(fd, markdown.data(), markdown.size()) != static_cast<ssize_t>(markdown.size())) {
    Fail("cannot write a temporary file");
  }
  ::close(fd);
  const std::string command = "'" + g_cmark + "' '" + name + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) Fail("cannot run " + g_cmark);
  std::string html;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) html.append(buffer, got);
  const int status = ::pclose(pipe);
  ::unlink(name);
  if (status != 0) Fail(g_cmark + " failed");
  return html;
}

/// The inline HTML of one table cell (cmark's paragraph without its <p>).
std::string CellHtml(const std::string& text) {
  std::string html = Convert(text);
  if (html.rfind("<p>", 0) == 0) html = html.substr(3);
  while (!html.empty() && html.back() == '\n') html.pop_back();
  if (html.size() >= 4 && html.compare(html.size() - 4, 4, "</p>") == 0) html.resize(html.size() - 4);
  return html;
}

/// The cells of a table row "| a | b |".
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string rest = row.substr(1);
  if (!rest.empty() && rest.back() == '|') rest.pop_back();
  std::string cell;
  bool code = false;
  for (const char c : rest) {
    if (c == '`') code = !code;
    if (c == '|' && !code) {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  cells.push_back(cell);
  for (std::string& each : cells) {
    const size_t first = each.find_first_not_of(' ');
    const size_t last = each.find_last_not_of(' ');
    each = first == std::string::npos ? "" : each.substr(first, last - first + 1);
  }
  return cells;
}

/// True for the line under a table's head: "|---|:--|".
bool IsSeparator(const std::string& line) {
  return line.size() > 2 && line[0] == '|' && line.find_first_not_of("|-: ") == std::string::npos;
}

/// The HTML table of the pipe-table lines.
std::string Table(const std::vector<std::string>& lines) {
  std::string html = "<table>\n<thead>\n<tr>";
  for (const std::string& cell : Cells(lines[0])) html += "<th>" + CellHtml(cell) + "</th>";
  html += "</tr>\n</thead>\n<tbody>\n";
  for (size_t i = 2; i < lines.size(); ++i) {
    html += "<tr>";
    for (const std::string& cell : Cells(lines[i])) html += "<td>" + CellHtml(cell) + "</td>";
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: hs_manual_html CMARK MANUAL.md OUT.html");
  g_cmark = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) Fail(std::string("cannot read ") + argv[2]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // Each table is replaced by a paragraph of a mark, and the mark's paragraph in cmark's
  // HTML by the table.
  std::string markdown;
  std::vector<std::string> tables;
  bool fenced = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A table may be indented, as the content of a list item.
    const size_t indent = lines[i].find_first_not_of(' ');
    const std::string line = indent == std::string::npos ? "" : lines[i].substr(indent);
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (!fenced && line.rfind("|", 0) == 0 && i + 1 < lines.size() &&
        IsSeparator(lines[i + 1].substr(std::min(indent, lines[i + 1].size())))) {
      std::vector<std::string> table;
      while (i < lines.size() && lines[i].size() > indent && lines[i].compare(0, indent, std::string(indent, ' ')) == 0 &&
             lines[i][indent] == '|') {
        table.push_back(lines[i++].substr(indent));
      }
      --i;
      markdown += "\n" + std::string(indent, ' ') + "HSMANUALTABLE" + std::to_string(tables.size()) + "\n\n";
      tables.push_back(Table(table));
      continue;
    }
    markdown += lines[i] + "\n";
  }
  std::string body = Convert(markdown);
  // (Counted down, so that the mark of table 1 is never taken for a part of table 12's.)
  for (size_t t = tables.size(); t-- > 0;) {
    const std::string mark = "HSMANUALTABLE" + std::to_string(t);
    std::string paragraph = "<p>" + mark + "</p>\n";
    size_t at = body.find(paragraph);
    // In a tight list an item's text stands without a paragraph.
    if (at == std::string::npos) at = body.find(paragraph = mark);
    if (at == std::string::npos) Fail("a table was lost");
    body.replace(at, paragraph.size(), tables[t]);
  }

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Hard spheres — user manual</title>\n<style>\n"
         "body { max-width: 52em; margin: 0 auto; padding: 1em; font-family: sans-serif; "
         "line-height: 1.45; }\n"
         "table { border-collapse: collapse; }\n"
         "th, td { border: 1px solid #999; padding: 0.2em 0.5em; vertical-align: top; "
         "text-align: left; }\n"
         "code, pre { background: #f3f3f3; }\npre { padding: 0.5em; overflow-x: auto; }\n"
         "img { max-width: 100%; }\n</style>\n</head>\n<body>\n"
      << body << "</body>\n</html>\n";
  if (!out.flush()) Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
