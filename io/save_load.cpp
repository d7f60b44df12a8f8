#include "io/save_load.h"

#include "io/data_file.h"
#include "ui/device/device.h"
#include "ui/device/keys.h"
#include "ui/popups.h"
#include "ui/read_field.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

/// Shows the chosen name beside "File in use:" on the main screen.
void ShowFileInUse() {
  bar(529, 269, 629, 277);
  outtextxy(530, 270, FileInUse);
}

// A text the field can hold: 1 to FileNameFieldLength characters it takes.
bool Typable(std::string_view typed) {
  if (typed.empty() || typed.size() > static_cast<size_t>(FileNameFieldLength)) return false;
  for (const char ch : typed) {
    if (!FieldTakes(ch)) return false;
  }
  return true;
}

}  // namespace

bool LoadReaches(std::string_view name) {
  // The name itself typed, or its base when the rule adds the ".mol": nothing else typed can
  // complete to it. A folder part names no file of the working folder.
  const std::string full(name);
  if (full.find_first_of("\\:/") != std::string::npos) return false;
  constexpr std::string_view kAdded = ".mol";
  const bool added = full.size() > kAdded.size() && full.compare(full.size() - kAdded.size(), kAdded.size(), kAdded) == 0;
  for (const std::string& typed : {full, added ? full.substr(0, full.size() - kAdded.size()) : std::string()}) {
    if (Typable(typed) && DataFileName(typed) == full) return true;
  }
  return false;
}

void SaveLoadData(const std::string& mode) {
  const bool save = mode == "save";
  MouseHide();
  SavedImage = SaveScreenArea(200, 150, 400, 350, "SaveLoadData");

  setfillstyle(SOLID_FILL, DarkGray);
  bar(200, 150, 400, 350);
  setcolor(White);
  rectangle(200, 150, 400, 350);
  DrawButton(buttons::Ok, 0);
  MouseSetRange(20, 20, 639, 380);

  setcolor(Cyan);
  outtextxy(210, 170, save ? "Saving Data " : "Loading Data");
  setcolor(White);
  outtextxy(220, 190, "If you want to load");
  outtextxy(220, 200, "save enter the name");
  outtextxy(220, 210, "of the file..");
  outtextxy(220, 230, "File [*.mol]:");

  ReadField(320, 230, FileInUse, FileNameFieldLength, false, device::FieldKind::Name);
  FileInUse = DataFileName(FileInUse);

  do {
    outtextxy(220, 250, save ? "Save a file ? " : "Load a file ?  ");
    ReadField(320, 250, WorkText, 1, false, device::FieldKind::Name);
  } while (WorkText != "y" && WorkText != "n");

  if (WorkText == "n") {
    FileInUse.assign(1, ' ');
  } else {
    setfillstyle(SOLID_FILL, Black);
    MouseSetRange(10, 10, 632, 370);
    setcolor(Red);
    if (save) {
      // A failed save leaves the state and any file under that name as they were.
      const DataFileError written = WriteDataFile(FileInUse);
      if (written == DataFileError::None) {
        outtextxy(230, 280, "saved... ");
        ShowFileInUse();
      } else if (written == DataFileError::NotFinite) {
        // Not the disk's fault: a run has driven a value past every number (a huge loaded
        // velocity, say), and such a file could not be loaded again.
        outtextxy(220, 280, "Values not finite !");
      } else {
        outtextxy(220, 280, "Cannot write file !");
      }
    } else if (FileExists(FileInUse)) {
      // The file is read completely and checked before any of it reaches the state.
      if (ReadDataFile(FileInUse).Ok()) {
        outtextxy(230, 280, "loaded...");
        ShowFileInUse();
      } else {
        outtextxy(220, 280, "Bad data file !");
      }
    } else {
      outtextxy(220, 280, "File doesnot exists!");
    }
  }

  MouseShow();
  do {
    ReadMouseState();
    ReadWaitingKey();
  } while (LastKey != keys::Enter && !LeftClickIn(ButtonFaceArea(buttons::Ok)));

  CloseDialog(200, 150, SavedImage);
}
