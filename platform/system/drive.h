// The current drive: a directory of the Linux file system that stands for the root of the DOS
// drive. It is named by VEMRA_DRIVE; without it, it is the home folder (HOME), or else /.
#pragma once

#include <filesystem>
#include <string_view>

namespace vemra::platform {

class Drive {
 public:
  explicit Drive(std::filesystem::path root);
  // The drive named by the environment.
  static Drive fromEnvironment();
  // The root that the values of VEMRA_DRIVE and HOME choose: the first that is set and not
  // empty, or else /. A null pointer stands for a variable that is not set.
  static std::filesystem::path chooseRoot(const char* vemraDrive, const char* home);

  const std::filesystem::path& root() const { return root_; }

  // Completes a DOS path on this drive ("\app.txt" or "\dir\file"): backslashes separate the
  // parts, which are matched to existing entries without regard to case. A part that matches no
  // entry is kept as written, so that opening the result fails as it should.
  std::filesystem::path complete(std::string_view dosPath) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vemra::platform
