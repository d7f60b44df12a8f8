/*
 * Carries an experiment between SimState and a text without labels, so FormatDataFile and
 * ParseDataFile must keep the same order of values. Writing builds the whole text in memory before
 * the file is replaced. Reading goes through a DataFileContents, which is committed to SimState
 * only after the whole parse has succeeded. SimState's arrays are used from index 1, the vectors
 * from index 0.
 */
#include "io/data_file.h"

#include <cmath>

#include "core/sim_state.h"
#include "io/file_access.h"
#include "io/text_file.h"

namespace {

void AppendReal(std::string& text, double value) {
  text += textfile::FormatReal(value);
  text += textfile::LineEnd;
}

void AppendInteger(std::string& text, int64_t value) {
  text += textfile::FormatInteger(value);
  text += textfile::LineEnd;
}

}  // namespace

int SampleCount(int32_t stepNumber) {
  // Truncates towards zero: 99 gives 0, 250 gives 2 and -250 gives -2. Callers must expect a
  // negative result; loops from 1 to k then make no pass.
  return static_cast<int>(std::trunc(static_cast<double>(stepNumber) / 100));
}

DataFileError FormatDataFile(std::string& text) {
  const SimStateRecord& s = SimState;
  const int k = SampleCount(s.StepNumber);
  const int n = s.NumMolecules;
  // Only what the reader takes back is written, so a saved file always loads.
  if (n < 1 || n > MaxMolecules || k > MaxSamples) return DataFileError::NotWritable;
  bool finite = textfile::IsWritable(s.RoomSize) && textfile::IsWritable(s.Diameter);
  for (int i = 1; i <= k; ++i) {
    finite = finite && textfile::IsWritable(s.GkxHistory[i]) &&
             textfile::IsWritable(s.GkyHistory[i]) && textfile::IsWritable(s.WkHistory[i]);
  }
  for (int j = 1; j <= n; ++j) {
    finite = finite && textfile::IsWritable(s.Vx[j]) && textfile::IsWritable(s.Vy[j]) &&
             textfile::IsWritable(s.X[j]) && textfile::IsWritable(s.Y[j]);
  }
  if (!finite) return DataFileError::NotFinite;

  // The text is cleared only after all checks, so a refusal leaves the caller's string as it was.
  text.clear();
  // Reserves 25 bytes a line, enough for a real of 23 characters and its CR LF. With k = 2 and n =
  // 10 that is 51 lines, 1275 bytes. A negative k counts as 0 so that it does not shrink the sum.
  text.reserve(static_cast<size_t>(5 + 3 * (k > 0 ? k : 0) + 4 * n) * 25);
  AppendInteger(text, s.NumSteps);
  AppendInteger(text, s.StepNumber);
  AppendInteger(text, s.NumMolecules);
  AppendReal(text, s.RoomSize);
  AppendReal(text, s.Diameter);
  for (int i = 1; i <= k; ++i) {
    AppendReal(text, s.GkxHistory[i]);
    AppendReal(text, s.GkyHistory[i]);
    AppendReal(text, s.WkHistory[i]);
  }
  for (int j = 1; j <= n; ++j) {
    AppendReal(text, s.Vx[j]);
    AppendReal(text, s.Vy[j]);
    AppendReal(text, s.X[j]);
    AppendReal(text, s.Y[j]);
  }
  return DataFileError::None;
}

DataFileStatus ParseDataFile(std::string_view text, DataFileContents& contents) {
  textfile::TextReader reader(text);
  DataFileStatus status;
  // Every value must be present and well formed; the first one that is not decides.
  auto take = [&](textfile::ReadStatus read) {
    // The read has already happened when this runs, so ValueLine still belongs to the value being
    // judged. Callers chain the calls with || and stop at the first failure.
    if (status.Ok() && read != textfile::ReadStatus::Value) {
      status.Error = read == textfile::ReadStatus::Missing ? DataFileError::EndsEarly
                                                           : DataFileError::Malformed;
      status.Line = reader.ValueLine();
    }
    return status.Ok();
  };
  // Values are gathered in a local, so each early return leaves the caller's contents untouched.
  DataFileContents c;
  // Read at 32 bits and narrowed only after the range check; 65537 narrowed first would pass as 1.
  int32_t count = 0;
  if (!take(reader.ReadInteger(c.NumSteps)) || !take(reader.ReadInteger(c.StepNumber))) {
    return status;
  }
  // Kept because the sample limit is tested only after three more values have been read, when
  // ValueLine has moved on.
  const int stepLine = reader.ValueLine();
  if (!take(reader.ReadInteger(count))) return status;
  if (count < 1 || count > MaxMolecules) {
    return {DataFileError::BadCount, reader.ValueLine()};
  }
  c.NumMolecules = static_cast<int16_t>(count);
  if (!take(reader.ReadReal(c.RoomSize)) || !take(reader.ReadReal(c.Diameter))) return status;

  const int k = SampleCount(c.StepNumber);
  // Tested before the loop so that a huge step number cannot make the vectors grow. Step 100099
  // still gives 1000 samples, 100100 gives 1001 and is refused.
  if (k > MaxSamples) return {DataFileError::TooManySamples, stepLine};
  for (int i = 1; i <= k; ++i) {
    double gkx = 0, gky = 0, wk = 0;
    if (!take(reader.ReadReal(gkx)) || !take(reader.ReadReal(gky)) || !take(reader.ReadReal(wk))) {
      return status;
    }
    c.GkxHistory.push_back(gkx);
    c.GkyHistory.push_back(gky);
    c.WkHistory.push_back(wk);
  }
  for (int j = 1; j <= count; ++j) {
    double vx = 0, vy = 0, x = 0, y = 0;
    if (!take(reader.ReadReal(vx)) || !take(reader.ReadReal(vy)) || !take(reader.ReadReal(x)) ||
        !take(reader.ReadReal(y))) {
      return status;
    }
    c.Vx.push_back(vx);
    c.Vy.push_back(vy);
    c.X.push_back(x);
    c.Y.push_back(y);
  }
  // Anything after the last expected value is not looked at.
  contents = std::move(c);
  return status;
}

void CommitDataFile(const DataFileContents& c) {
  SimStateRecord& s = SimState;
  s.NumSteps = c.NumSteps;
  s.StepNumber = c.StepNumber;
  s.NumMolecules = c.NumMolecules;
  s.RoomSize = c.RoomSize;
  s.Diameter = c.Diameter;
  // The loops take their lengths from GkxHistory and Vx, so the sibling vectors must be as long
  // and both lengths within the array limits, as ParseDataFile ensures. Array entries past K and N
  // keep their old values.
  const int k = static_cast<int>(c.GkxHistory.size());
  for (int i = 1; i <= k; ++i) {
    s.GkxHistory[i] = c.GkxHistory[static_cast<size_t>(i - 1)];
    s.GkyHistory[i] = c.GkyHistory[static_cast<size_t>(i - 1)];
    s.WkHistory[i] = c.WkHistory[static_cast<size_t>(i - 1)];
  }
  const int n = static_cast<int>(c.Vx.size());
  for (int j = 1; j <= n; ++j) {
    s.Vx[j] = c.Vx[static_cast<size_t>(j - 1)];
    s.Vy[j] = c.Vy[static_cast<size_t>(j - 1)];
    s.X[j] = c.X[static_cast<size_t>(j - 1)];
    s.Y[j] = c.Y[static_cast<size_t>(j - 1)];
  }
}

DataFileError WriteDataFile(const std::string& name) {
  std::string text;
  const DataFileError formatted = FormatDataFile(text);
  if (formatted != DataFileError::None) return formatted;
  return fileaccess::ReplaceFile(name, text) == 0 ? DataFileError::None
                                                  : DataFileError::CannotWrite;
}

DataFileStatus ReadDataFileContents(const std::string& name, DataFileContents& contents) {
  std::string bytes;
  if (fileaccess::ReadWholeFile(name, bytes, MaxDataFileBytes) != 0) {
    return {DataFileError::CannotRead, 0};
  }
  return ParseDataFile(bytes, contents);
}

DataFileStatus ReadDataFile(const std::string& name) {
  DataFileContents contents;
  const DataFileStatus status = ReadDataFileContents(name, contents);
  if (status.Ok()) CommitDataFile(contents);
  return status;
}

std::string DataFileName(const std::string& typed) {
  // "/" separates folders here as "\" and ":" do on the system the rule comes from.
  const size_t separator = typed.find_last_of("\\:/");
  const size_t restStart = separator == std::string::npos ? 0 : separator + 1;
  const std::string directory = typed.substr(0, restStart).substr(0, 67);
  const std::string rest = typed.substr(restStart);
  // Searched only behind the last separator, so a point in a folder name does not start an
  // extension.
  const size_t point = rest.find('.');
  const std::string base = rest.substr(0, point).substr(0, 8);
  // The 4 characters include the point: "C:\data\experiment.results" becomes
  // "C:\data\experime.res".
  std::string extension = point == std::string::npos ? std::string() : rest.substr(point, 4);
  // A typed "run" becomes "run.mol", but "run." keeps its bare point as the extension.
  if (extension.empty()) extension = ".mol";
  return directory + base + extension;
}
