// Data files: the state of an experiment as text, 5 + 3K + 4N lines (K history samples,
// N molecules), one value per line, CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Largest data file read [bytes]: a file of 1000 molecules and 1000 samples has about 175 kB;
/// generous room for blank lines and trailing words, while a huge file is not taken into memory.
inline constexpr size_t MaxDataFileBytes = size_t{64} << 20;

/// Why a data file could not be written or read.
enum class DataFileError {
  None,            ///< success
  CannotWrite,     ///< the file (or its temporary) could not be created, written or renamed
  NotWritable,     ///< the state holds a count or a number of samples the reader refuses
  NotFinite,       ///< the state holds an infinite or undefined value, which cannot be read back
  CannotRead,      ///< the file could not be opened or read
  EndsEarly,       ///< the file ends before all its values
  Malformed,       ///< a value does not match its syntax
  BadCount,        ///< molecule count outside 1 to 1000
  TooManySamples,  ///< the step number asks for more than 1000 history samples
};

/// Everything a data file holds, read completely before any of it reaches SimState.
struct DataFileContents {
  int32_t NumSteps = 0;            ///< steps a run is to make
  int32_t StepNumber = 0;          ///< steps made; gives the number of samples K
  int16_t NumMolecules = 0;        ///< N, 1..1000
  double RoomSize = 0;             ///< side of the room [length]
  double Diameter = 0;             ///< molecule diameter [length]
  std::vector<double> GkxHistory;  ///< samples 1..K at index 0..K-1 [momentum]
  std::vector<double> GkyHistory;  ///< samples 1..K at index 0..K-1 [momentum]
  std::vector<double> WkHistory;   ///< samples 1..K at index 0..K-1 [energy]
  std::vector<double> Vx, Vy, X, Y;  ///< molecules 1..N at index 0..N-1 [length/time, length]
};

/// Outcome of a read, with the line of the offending value for a malformed or missing one.
struct DataFileStatus {
  DataFileError Error = DataFileError::None;
  int Line = 0;  ///< line of the value concerned (counted from 1); 0 when none
  bool Ok() const { return Error == DataFileError::None; }
};

/// Number of history samples a step number carries: trunc(StepNumber / 100) as reals.
int SampleCount(int32_t stepNumber);

/// Text of a data file for the current SimState; NotWritable or NotFinite when it could not
/// be read back.
DataFileError FormatDataFile(std::string& text);
/// Parses a data file held in memory; nothing outside contents is touched.
DataFileStatus ParseDataFile(std::string_view text, DataFileContents& contents);
/// Copies read contents into SimState (the fields of the file only; RoomDensity and the rest
/// keep their values).
void CommitDataFile(const DataFileContents& contents);

/// The typed name completed by the extension rule: directory part (through the last "\",
/// ":" or "/", at most 67 characters), base name (to the first ".", at most 8) and extension
/// (from that ".", at most 4), with ".mol" when the extension is empty.
std::string DataFileName(const std::string& typed);

/// Writes the current state into the file (fileaccess::ReplaceFile); a failed write leaves a
/// file that stood there as it was.
DataFileError WriteDataFile(const std::string& name);
/// Reads the file completely and, only when all of it is sound, replaces the state's fields.
DataFileStatus ReadDataFile(const std::string& name);
/// Reads the file into contents without touching SimState.
DataFileStatus ReadDataFileContents(const std::string& name, DataFileContents& contents);
