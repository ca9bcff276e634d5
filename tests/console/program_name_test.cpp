/*
 * Runs tables of typed program names and error codes through programFileName and
 * programStartFailure, checking the completed name, the refusal of bad names and the failure kind
 * of a failed start.
 */
#include "console/program_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

namespace vemra {
namespace {

TEST(ProgramName, ValidNamesAreCompleted) {
  struct Case {
    const char* name;
    const char* fileName;
  };
  // Without a dot the name gains ".EXE" in capitals whatever its own case; with one it stays as
  // typed, except that a bare trailing dot goes, so "ML." gives "ML".
  const Case cases[] = {
      {"ml", "ml.EXE"},       {"ml.exe", "ml.exe"},         {"VEMRA.EXE", "VEMRA.EXE"},
      {"vemra", "vemra.EXE"}, {"ABCDEFGH", "ABCDEFGH.EXE"}, {"A.B", "A.B"},
      {"ML.", "ML"},          {"run-1_$", "run-1_$.EXE"},   {"NAME.C", "NAME.C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programFileName(c.name), c.fileName) << c.name;
  }
}

TEST(ProgramName, InvalidNamesAreBadFileNames) {
  // The limits are eight characters before the dot and three after: "ABCDEFGHI" has nine,
  // "ml.exee" four, and ".exe" has nothing before the dot.
  const char* const cases[] = {
      "",      ".exe",    "ABCDEFGHI",  "ABCDEFGHI.EXE", "ml.exee",
      "a.b.c", "m l.exe", "ml*.exe",    "ml?",           "sub\\ml.exe",
      "a:ml",  "sub/ml",  "ml\x01.exe", "ml.e\"x",       "ml;1",
  };
  for (const char* name : cases) {
    try {
      programFileName(name);
      ADD_FAILURE() << "accepted \"" << name << "\"";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.kind(), FailureKind::BadFileName) << name;
    }
  }
}

TEST(ProgramName, SystemErrorsMapToFailureKinds) {
  struct Case {
    int error;
    FailureKind kind;
  };
  // EIO and ELOOP stand for codes without a kind of their own, which fall back to FileNotFound.
  const Case cases[] = {
      {ENOENT, FailureKind::FileNotFound},        {ENOTDIR, FailureKind::FileNotFound},
      {EACCES, FailureKind::PathFileAccessError}, {EPERM, FailureKind::PathFileAccessError},
      {EMFILE, FailureKind::TooManyFiles},        {ENFILE, FailureKind::TooManyFiles},
      {ENAMETOOLONG, FailureKind::BadFileName},   {EIO, FailureKind::FileNotFound},
      {ELOOP, FailureKind::FileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(programStartFailure(std::error_code(c.error, std::generic_category())), c.kind)
        << "errno " << c.error;
    EXPECT_EQ(programStartFailure(std::error_code(c.error, std::system_category())), c.kind)
        << "errno " << c.error;
  }
}

TEST(ProgramName, ErrorsOfOtherCategoriesAreFileNotFound) {
  EXPECT_EQ(programStartFailure(std::make_error_code(std::future_errc::no_state)),
            FailureKind::FileNotFound);
}

}  // namespace
}  // namespace vemra
