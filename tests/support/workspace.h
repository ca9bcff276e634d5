// A temporary directory for one end-to-end run: a drive (the directory VEMRA_DRIVE names, whose
// root holds app.txt) and a separate current directory, removed again at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vemra::test_support {

class Workspace {
 public:
  Workspace();

  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path drive() const { return root() / "drive"; }
  std::filesystem::path currentDirectory() const { return root() / "cwd"; }

  // app.txt on the drive, each line ended by CR LF.
  void writeAppointments(const std::vector<std::string>& lines) const;
  // app.txt on the drive with exactly these bytes.
  void writeAppointmentBytes(std::string_view bytes) const;
  // A shell script in the current directory; executable unless told otherwise.
  std::filesystem::path writeScript(const std::string& name, std::string_view body,
                                    bool executable = true) const;
  // A file's contents, or empty text when it does not exist.
  std::string read(const std::filesystem::path& file) const;

 private:
  TempFolder root_;
};

}  // namespace vemra::test_support
