// A folder of its own under the system's temporary folder, made when the object is and removed
// with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string_view>

namespace vemra::test_support {

class TempFolder {
 public:
  // The folder's name is `prefix`, a dash and six random characters. Throws std::system_error
  // when it cannot be made.
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vemra::test_support
