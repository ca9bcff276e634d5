/*
 * Lays out the drive and current directories under one temporary root, then writes and reads files
 * as exact bytes. Both kinds of written file go through writeFile, which replaces earlier contents
 * and throws when the stream fails.
 */
#include "tests/support/workspace.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vemra::test_support {

namespace {

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

Workspace::Workspace() : root_("vemra-e2e") {
  // create_directory makes a single level, so root_ must exist by now.
  std::filesystem::create_directory(drive());
  std::filesystem::create_directory(currentDirectory());
}

void Workspace::writeAppointments(const std::vector<std::string>& lines) const {
  std::string bytes;
  for (const auto& line : lines) {
    // "a" and "b" become "a\r\nb\r\n"; an empty list leaves an empty file.
    bytes += line + "\r\n";
  }
  writeAppointmentBytes(bytes);
}

void Workspace::writeAppointmentBytes(std::string_view bytes) const {
  writeFile(drive() / "app.txt", bytes);
}

std::filesystem::path Workspace::writeScript(const std::string& name, std::string_view body,
                                             bool executable) const {
  const auto file = currentDirectory() / name;
  writeFile(file, "#!/bin/sh\n" + std::string(body) + "\n");
  using std::filesystem::perms;
  // Sets mode 755 or 644 outright, whatever the umask gave the new file.
  std::filesystem::permissions(
      file, executable
                ? perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                      perms::others_exec
                : perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  return file;
}

std::string Workspace::read(const std::filesystem::path& file) const {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream contents;
  // A file that did not open inserts nothing, so the result stays empty.
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace vemra::test_support
