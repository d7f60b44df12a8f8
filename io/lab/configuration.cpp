#include "io/lab/configuration.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/lab/observables.h"
#include "io/text_file.h"

namespace {

// The heading of each version; a file is written in the last.
constexpr const char* Heading1 = "hardspheres-lab configuration 1";
constexpr const char* Heading = "hardspheres-lab configuration 2";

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

// A run's reals are written as hexadecimal floating point ("0x1.8p+1" is 3, "-0x0p+0" is -0,
// "inf" a time that never comes): exact like the shortest decimal, and some twenty times
// faster to write and read, which a checkpoint of a million discs needs.
std::string HexReal(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string text = bits >> 63 ? "-0x" : "0x";
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) return text + "0p+0";
  // A normal number is 1.f x 2^(e - 1023), a subnormal one 0.f x 2^-1022.
  text += biased == 0 ? "0" : "1";
  if (fraction != 0) {
    text += '.';
    for (int digit = 12; digit >= 0 && fraction != 0; --digit) {
      text += "0123456789abcdef"[(fraction >> (4 * digit)) & 0xf];
      fraction &= (uint64_t{1} << (4 * digit)) - 1;
    }
  }
  const int exponent = biased == 0 ? -1022 : biased - 1023;
  return text + (exponent < 0 ? "p-" : "p+") + std::to_string(exponent < 0 ? -exponent : exponent);
}

// Reads what HexReal writes (and only that: at most 13 fraction digits, lower case); false
// for anything else, NaN included.
bool ParseHexReal(std::string_view text, double& value) {
  if (text == "inf" || text == "-inf") {
    value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.size() < 6 || text.substr(0, 2) != "0x" || (text[2] != '0' && text[2] != '1')) return false;
  const bool normal = text[2] == '1';
  text.remove_prefix(3);
  uint64_t fraction = 0;
  if (!text.empty() && text[0] == '.') {
    text.remove_prefix(1);
    int digits = 0;
    while (!text.empty() && text[0] != 'p') {
      const char c = text[0];
      const int v = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
      if (v < 0 || ++digits > 13) return false;
      fraction |= static_cast<uint64_t>(v) << (4 * (13 - digits));
      text.remove_prefix(1);
    }
    if (digits == 0) return false;
  }
  if (text.size() < 3 || text[0] != 'p' || (text[1] != '+' && text[1] != '-')) return false;
  uint64_t magnitude;
  if (!textfile::ParseCount(text.substr(2), 1074, magnitude)) return false;
  const int exponent = text[1] == '-' ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  uint64_t bits;
  if (normal) {
    if (exponent < -1022 || exponent > 1023) return false;
    bits = (static_cast<uint64_t>(exponent + 1023) << 52) | fraction;
  } else {
    // Zero is written "0x0p+0"; a subnormal "0x0.fffp-1022".
    if (fraction == 0 ? exponent != 0 : exponent != -1022) return false;
    bits = fraction;
  }
  bits |= static_cast<uint64_t>(negative) << 63;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}


// A signed 64-bit integer in decimal.
bool Signed(const std::string& text, int64_t& value) {
  uint64_t magnitude;
  const bool negative = !text.empty() && text[0] == '-';
  if (!textfile::ParseCount(negative ? std::string_view(text).substr(1) : std::string_view(text),
                            negative ? uint64_t{1} << 63 : INT64_MAX, magnitude)) {
    return false;
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

template <class T>
bool SignedAs(const std::string& text, T& value) {
  int64_t v;
  if (!Signed(text, v) || static_cast<int64_t>(static_cast<T>(v)) != v) return false;
  value = static_cast<T>(v);
  return true;
}

// FNV-1a (64 bits) of the lines, each with an LF: the checksum of a version 2 file, taken
// over the lines as read (without comments and blank lines, CR LF ends as LF), so that a
// comment or a change of line ends leaves it whole.
uint64_t Checksum(const std::vector<Line>& lines, size_t count) {
  uint64_t h = 1469598103934665603ULL;
  for (size_t k = 0; k < count; ++k) {
    for (char c : lines[k].Text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    h = (h ^ static_cast<unsigned char>('\n')) * 1099511628211ULL;
  }
  return h;
}

uint64_t Checksum(std::string_view text) {
  const std::vector<Line> lines = Lines(text);
  return Checksum(lines, lines.size());
}

std::string RunText(const SavedRun& run) {
  std::string text = "run-follows\n";
  // Words appended one by one, each after a blank but the first of its line.
  const auto word = [&text](const std::string& w) {
    if (!text.empty() && text.back() != '\n') text += ' ';
    text += w;
  };
  const auto real = [&word](double v) { word(HexReal(v)); };
  const auto count = [&word](int64_t v) { word(std::to_string(v)); };
  for (const SavedItem& item : run.Items) {
    word(item.Count ? "count" : "real");
    word(item.Name);
    count(static_cast<int64_t>(item.Count ? item.Counts.size() : item.Reals.size()));
    for (int64_t v : item.Counts) count(v);
    for (double v : item.Reals) real(v);
    text += '\n';
  }
  const EngineState& e = run.Engine;
  word("engine");
  count(static_cast<int64_t>(e.Discs.size()));
  real(e.Now);
  real(e.Origin);
  count(e.Collisions);
  count(e.Events);
  count(e.NextUpkeep);
  text += '\n';
  for (const EngineDisc& d : e.Discs) {
    count(d.Id);
    for (double v : {d.X, d.Y, d.Vx, d.Vy, d.T}) real(v);
    for (int64_t v : {int64_t{d.Changes}, int64_t{d.Partner}, int64_t{d.PartnerChanges}, int64_t{d.Cx}, int64_t{d.Cy},
                      int64_t{d.Place}}) {
      count(v);
    }
    real(d.Event);
    real(d.KeptTime);
    count(d.KeptPartner);
    count(d.KeptChanges);
    text += '\n';
  }
  return text;
}

// Reads the run of a version 2 file from lines[at] on (its "run-follows" line) up to `end`
// (the checksum line); false with the line and what is wrong.
bool ReadRun(const std::vector<Line>& lines, size_t at, size_t end, size_t discs, SavedRun& run,
             std::string& error) {
  const auto fail = [&error](int number, const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  size_t k = at + 1;
  for (; k < end; ++k) {
    const std::vector<std::string> w = Words(lines[k].Text);
    if (w.empty() || (w[0] != "count" && w[0] != "real")) break;
    SavedItem item;
    item.Count = w[0] == "count";
    uint64_t count = 0;
    if (w.size() < 3 || !textfile::ParseCount(w[2], w.size(), count) || w.size() != 3 + count) {
      return fail(lines[k].Number, "not \"" + w[0] + " NAME K\" and K numbers");
    }
    item.Name = w[1];
    for (size_t j = 3; j < w.size(); ++j) {
      int64_t c;
      double r;
      if (item.Count ? !Signed(w[j], c) : !ParseHexReal(w[j], r)) {
        return fail(lines[k].Number, "cannot use '" + w[j] + "' in " + item.Name);
      }
      if (item.Count) {
        item.Counts.push_back(c);
      } else {
        item.Reals.push_back(r);
      }
    }
    run.Items.push_back(std::move(item));
  }
  if (k == end) return fail(lines[k].Number, "no \"engine ...\" line");
  EngineState& e = run.Engine;
  const std::vector<std::string> w = Words(lines[k].Text);
  uint64_t n = 0;
  if (w.size() != 7 || w[0] != "engine" || !textfile::ParseCount(w[1], 10000000, n) || n != discs ||
      !ParseHexReal(w[2], e.Now) || !ParseHexReal(w[3], e.Origin) || !SignedAs(w[4], e.Collisions) || !SignedAs(w[5], e.Events) ||
      !SignedAs(w[6], e.NextUpkeep)) {
    return fail(lines[k].Number, "not \"engine " + std::to_string(discs) + " now origin collisions events next-upkeep\"");
  }
  if (end - k - 1 != n) return fail(lines[end].Number, "not " + std::to_string(n) + " engine disc lines before the checksum");
  e.Discs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Line& line = lines[k + 1 + i];
    const std::vector<std::string> d = Words(line.Text);
    EngineDisc& o = e.Discs[i];
    const bool ok = d.size() == 16 && SignedAs(d[0], o.Id) && ParseHexReal(d[1], o.X) && ParseHexReal(d[2], o.Y) &&
                    ParseHexReal(d[3], o.Vx) && ParseHexReal(d[4], o.Vy) && ParseHexReal(d[5], o.T) &&
                    SignedAs(d[6], o.Changes) &&
                    SignedAs(d[7], o.Partner) && SignedAs(d[8], o.PartnerChanges) && SignedAs(d[9], o.Cx) &&
                    SignedAs(d[10], o.Cy) && SignedAs(d[11], o.Place) && ParseHexReal(d[12], o.Event) &&
                    ParseHexReal(d[13], o.KeptTime) && SignedAs(d[14], o.KeptPartner) && SignedAs(d[15], o.KeptChanges);
    if (!ok) return fail(line.Number, "not an engine disc line of 16 numbers");
  }
  return true;
}

}  // namespace

std::string ConfigurationText(const LabConfiguration& c) {
  // A configuration only is written as version 1, as it always was; a checkpoint needs 2.
  const DiscStart& d = c.Discs;
  std::string text = std::string(c.Run ? Heading : Heading1) + "\n";
  text += "discs " + std::to_string(d.X.size()) + "\n";
  text += "side " + textfile::ShortestReal(d.Side) + "\n";
  text += "diameter " + textfile::ShortestReal(d.Diameter) + "\n";
  text += "time " + textfile::ShortestReal(c.Time) + "\n";
  text += "collisions " + std::to_string(c.Collisions) + "\n";
  text += "seed " + std::to_string(c.Seed) + "\n";
  text += "discs-follow\n";
  // A checkpoint's discs in hexadecimal too: a million discs take seconds instead of a minute.
  const auto real = c.Run ? HexReal : textfile::ShortestReal;
  for (size_t i = 0; i < d.X.size(); ++i) {
    text += real(d.X[i]);
    text += ' ';
    text += real(d.Y[i]);
    text += ' ';
    text += real(d.Vx[i]);
    text += ' ';
    text += real(d.Vy[i]);
    text += '\n';
  }
  if (!c.Run) return text + "end\n";
  text += RunText(*c.Run);
  text += "checksum " + std::to_string(Checksum(text)) + "\n";
  return text + "end\n";
}

uint64_t ConfigurationChecksum(std::string_view text) { return Checksum(text); }

bool ReadConfiguration(std::string_view text, LabConfiguration& out, std::string& error) {
  const std::vector<Line> lines = Lines(text);
  const auto fail = [&error](int number, const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  if (lines.empty() || (lines[0].Text != Heading && lines[0].Text != Heading1)) {
    return fail(lines.empty() ? 1 : lines[0].Number, std::string("not \"") + Heading + "\" (or version 1)");
  }
  const bool second = lines[0].Text == Heading;
  bool damaged = false;  // told after the lines' own faults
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
  if (lines.back().Text != "end") return fail(lines.back().Number, "not \"end\": the file is cut short");
  // Version 2: a checksum line before the end, and a run between it and the disc lines.
  size_t checksum = lines.size() - 1;
  if (second) {
    checksum = lines.size() - 2;
    const std::vector<std::string> w = Words(lines[checksum].Text);
    uint64_t sum = 0;
    if (lines.size() < 10 || w.size() != 2 || w[0] != "checksum" || !textfile::ParseCount(w[1], UINT64_MAX, sum)) {
      return fail(lines[checksum].Number, "not \"checksum H\"");
    }
    damaged = sum != Checksum(lines, checksum);
  }
  if (8 + discs > checksum || (8 + discs < checksum && (!second || lines[8 + discs].Text != "run-follows"))) {
    return fail(lines.back().Number, "not " + std::to_string(discs) + " disc lines and \"" +
                                         (second ? "checksum" : "end") + "\"");
  }
  if (8 + discs < checksum) {
    c.Run.emplace();
    if (!ReadRun(lines, 8 + discs, checksum, discs, *c.Run, error)) return false;
    c.Run->Engine.Side = c.Discs.Side;  // the room's lines are the engine's too
    c.Run->Engine.Diameter = c.Discs.Diameter;
  }
  DiscStart& d = c.Discs;
  for (size_t i = 0; i < discs; ++i) {
    const Line& line = lines[8 + i];
    const std::vector<std::string> w = Words(line.Text);
    double v[4];
    bool ok = w.size() == 4;
    for (size_t k = 0; ok && k < 4; ++k) ok = (ParseHexReal(w[k], v[k]) && std::isfinite(v[k])) || Real(w[k], v[k]);
    if (!ok) return fail(line.Number, "not \"x y vx vy\"");
    if (!(v[0] >= 0 && v[0] < d.Side && v[1] >= 0 && v[1] < d.Side)) return fail(line.Number, "a centre outside the room");
    d.X.push_back(v[0]);
    d.Y.push_back(v[1]);
    d.Vx.push_back(v[2]);
    d.Vy.push_back(v[3]);
  }
  if (2 * d.Diameter > d.Side) return fail(lines[2].Number, "a room narrower than two diameters");
  // Discs in contact (a configuration taken at a collision) are a rounding from a diameter
  // apart, either way; an overlap is more than that.
  int overlapping = -1;
  const double touching = d.Diameter * (1 - 1e-9);
  ForEachPairWithin(d, d.Diameter, [&](int i, int, double dx, double dy) {
    if (overlapping < 0 && dx * dx + dy * dy < touching * touching) overlapping = i;
  });
  if (overlapping >= 0) return fail(lines[8 + overlapping].Number, "a disc overlapping another");
  if (damaged) return fail(lines[checksum].Number, "the checksum does not match: the file is damaged or was changed");
  if (c.Run) {
    // The engine must be one, and at the disc lines' positions and velocities.
    try {
      const DiscStart now = EventDiscs(c.Run->Engine).State();
      if (now.Side != d.Side || now.X != d.X || now.Y != d.Y || now.Vx != d.Vx || now.Vy != d.Vy) {
        return fail(lines[8 + discs].Number, "the run's engine is not where the disc lines are");
      }
    } catch (const std::invalid_argument& e) {
      return fail(lines[8 + discs].Number, std::string("the run's engine is in no state an engine can be: ") + e.what());
    }
  }
  out = std::move(c);
  return true;
}
