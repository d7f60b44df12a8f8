#include "io/lab/configuration.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/lab/observables.h"
#include "io/text_file.h"

namespace {

constexpr const char* Heading = "hardspheres-lab configuration 1";

// The lines of a text without their ends and without comments, each with its number.
struct Line {
  int Number;
  std::string Text;
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back({number, line});
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t from = 0;
  while (from < line.size()) {
    const size_t space = line.find(' ', from);
    const size_t to = space == std::string::npos ? line.size() : space;
    if (to > from) words.push_back(line.substr(from, to - from));
    from = to + 1;
  }
  return words;
}

bool Real(const std::string& text, double& value) {
  return textfile::ParseReal(text, value) && std::isfinite(value);
}

}  // namespace

std::string ConfigurationText(const LabConfiguration& c) {
  const DiscStart& d = c.Discs;
  std::string text = std::string(Heading) + "\n";
  text += "discs " + std::to_string(d.X.size()) + "\n";
  text += "side " + textfile::ShortestReal(d.Side) + "\n";
  text += "diameter " + textfile::ShortestReal(d.Diameter) + "\n";
  text += "time " + textfile::ShortestReal(c.Time) + "\n";
  text += "collisions " + std::to_string(c.Collisions) + "\n";
  text += "seed " + std::to_string(c.Seed) + "\n";
  text += "discs-follow\n";
  for (size_t i = 0; i < d.X.size(); ++i) {
    text += textfile::ShortestReal(d.X[i]) + " " + textfile::ShortestReal(d.Y[i]) + " " +
            textfile::ShortestReal(d.Vx[i]) + " " + textfile::ShortestReal(d.Vy[i]) + "\n";
  }
  return text + "end\n";
}

bool ReadConfiguration(std::string_view text, LabConfiguration& out, std::string& error) {
  const std::vector<Line> lines = Lines(text);
  const auto fail = [&error](int number, const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  if (lines.empty() || lines[0].Text != Heading) {
    return fail(lines.empty() ? 1 : lines[0].Number, std::string("not \"") + Heading + "\"");
  }
  LabConfiguration c;
  uint64_t discs = 0, collisions = 0;
  const char* keys[] = {"discs", "side", "diameter", "time", "collisions", "seed"};
  for (size_t k = 0; k < 6; ++k) {
    if (k + 1 >= lines.size()) return fail(lines.back().Number, std::string("no ") + keys[k] + " line");
    const Line& line = lines[k + 1];
    const std::vector<std::string> w = Words(line.Text);
    if (w.size() != 2 || w[0] != keys[k]) return fail(line.Number, std::string("not \"") + keys[k] + " ...\"");
    bool ok = true;
    switch (k) {
      case 0: ok = textfile::ParseCount(w[1], 10000000, discs) && discs >= 3; break;
      case 1: ok = Real(w[1], c.Discs.Side) && c.Discs.Side >= 3; break;
      case 2: ok = Real(w[1], c.Discs.Diameter) && c.Discs.Diameter == 1.0; break;
      case 3: ok = Real(w[1], c.Time) && c.Time >= 0; break;
      case 4: ok = textfile::ParseCount(w[1], INT64_MAX, collisions); break;
      case 5: ok = textfile::ParseCount(w[1], UINT64_MAX, c.Seed); break;
    }
    if (!ok) return fail(line.Number, std::string("cannot use '") + w[1] + "' for " + keys[k]);
  }
  c.Collisions = static_cast<int64_t>(collisions);
  if (lines.size() < 8 || lines[7].Text != "discs-follow") {
    return fail(lines.size() < 8 ? lines.back().Number : lines[7].Number, "not \"discs-follow\"");
  }
  if (lines.size() != 8 + discs + 1) {
    return fail(lines.back().Number, "not " + std::to_string(discs) + " disc lines and \"end\"");
  }
  DiscStart& d = c.Discs;
  for (size_t i = 0; i < discs; ++i) {
    const Line& line = lines[8 + i];
    const std::vector<std::string> w = Words(line.Text);
    double v[4];
    bool ok = w.size() == 4;
    for (size_t k = 0; ok && k < 4; ++k) ok = Real(w[k], v[k]);
    if (!ok) return fail(line.Number, "not \"x y vx vy\"");
    if (!(v[0] >= 0 && v[0] < d.Side && v[1] >= 0 && v[1] < d.Side)) return fail(line.Number, "a centre outside the room");
    d.X.push_back(v[0]);
    d.Y.push_back(v[1]);
    d.Vx.push_back(v[2]);
    d.Vy.push_back(v[3]);
  }
  if (lines.back().Text != "end") return fail(lines.back().Number, "not \"end\"");
  if (2 * d.Diameter > d.Side) return fail(lines[2].Number, "a room narrower than two diameters");
  // Discs in contact (a configuration taken at a collision) are a rounding from a diameter
  // apart, either way; an overlap is more than that.
  int overlapping = -1;
  const double touching = d.Diameter * (1 - 1e-9);
  ForEachPairWithin(d, d.Diameter, [&](int i, int, double dx, double dy) {
    if (overlapping < 0 && dx * dx + dy * dy < touching * touching) overlapping = i;
  });
  if (overlapping >= 0) return fail(lines[8 + overlapping].Number, "a disc overlapping another");
  out = std::move(c);
  return true;
}
