// Standard input, output and error that the program was started without.
#pragma once

namespace vemra::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file or pipe the
// program opens later takes its number and is read as the keyboard or written as the screen; on
// standard output for reading only, so that a write there fails (EBADF) as it would have. To be
// called before anything opens a file.
void openClosedStandardDescriptors();

}  // namespace vemra::platform
